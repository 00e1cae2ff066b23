// The three result grids of a GIS_MUSLE run: the soil loss in the unit of
// area asked for, the accumulated load and the LS factor, each under the
// header of the run's FlowAcc grid.
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "postproc/task_server/task_messages.h"
#include "tasks/grids/flowtime_zfl.h"
#include "tasks/grids/grids_module.h"
#include "tasks/grids/musle_output.h"

namespace qx {

namespace {

// One header line: the keyword, blanks up to column 14, the value without
// its blanks.
std::string mo_header_line(std::string_view keyword, const std::string& value) {
  std::string line(trim_right_blanks(keyword));
  // A keyword of 5 characters gets 9 blanks, so its value starts in column 15; one of 14
  // characters or more gets none.
  if (line.size() < 14) line.append(14 - line.size(), ' ');
  for (char c : value)
    if (c != ' ') line += c;
  return line;
}

// The grid of the array on the unit: the header, then one line of ncols
// fields (a blank and Fw.d) per row.
bool mo_write(std::string_view console, std::string_view file, int32_t unit, const GRIDHEADER& header,
              Grid2D<float>& cells, int w, int d) {
  CONSOLE_WRITE(console, 20, 1, false, false);
  const std::string message = "Error while opening file \"" + std::string(trim_right_blanks(file)) +
                              "\" {TMUSLE_PROCESS_WRITE}!";
  // The unit is closed on this path too, so every return of this function passes through
  // FILE_CLOSE.
  if (FILE_OPEN_TEXT(unit, file, 3) != 1) {
    task_log_error(message);
    FILE_CLOSE(unit);
    return false;
  }
  bool ok = TMUSLE_WRITE_GRIDHEADER(header, unit, file);
  if (ok) {
    // One buffer serves all rows: 3 columns of F10.2 need 3 * 11 = 33 characters. put_F_run gets
    // only a pointer to it, so the rows of cells must not be wider than header.NCOLS. A negative
    // NCOLS counts as 0, since the cast to size_t would make it a huge length.
    std::string line(static_cast<size_t>(header.NCOLS > 0 ? header.NCOLS : 0) * static_cast<size_t>(w + 1), ' ');
    for (int32_t r = 1; ok && r <= header.NROWS; ++r) {
      put_F_run(line.data(), cells.row(r), w, d, ' ');
      if (!grid_write_line(unit, line)) {
        task_log_error(message);
        ok = false;
      }
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

}  // namespace

// Writes counts, corner, cell size and no-data value in this fixed order and stops at the first
// line that fails, which put has logged by then. The unit must already be open and is left open;
// mo_write closes it whatever comes back.
bool TMUSLE_WRITE_GRIDHEADER(const GRIDHEADER& h, int32_t unit, std::string_view file) {
  const auto put = [&](const Text512& keyword, const std::string& value) {
    if (grid_write_line(unit, mo_header_line(keyword.view(), value))) return true;
    task_log_error("Error while writing header of file \"" + std::string(trim_right_blanks(file)) +
                   "\" {TMUSLE_WRITE_GRIDHEADER}!");
    return false;
  };
  std::string v;
  const auto f = [&](double x, int w, int d) {
    v.clear();
    put_F(v, x, w, d);
    return v;
  };
  const auto i = [&](int32_t x) {
    v.clear();
    put_I(v, x, 8);
    return v;
  };
  if (!put(h.CKEYWORD[0], i(h.NCOLS)) || !put(h.CKEYWORD[1], i(h.NROWS)) || !put(h.CKEYWORD[2], f(h.XLLCORNER, 15, 6)) ||
      !put(h.CKEYWORD[3], f(h.YLLCORNER, 15, 6))) {
    return false;
  }
  // CELLSIZE carries dx in the dx/dy form, so a header has either the single cell size line or
  // these two.
  if (h.BDXDY) {
    if (!put(h.CKEYWORD[5], f(h.CELLSIZE, 12, 3)) || !put(h.CKEYWORD[6], f(h.DY, 12, 3))) return false;
  } else if (!put(h.CKEYWORD[4], f(h.CELLSIZE, 12, 3))) {
    return false;
  }
  return put(h.CKEYWORD[7], f(h.NODATA, 10, 0));
}

// Converts the soil loss in the shared work array in place before writing it. A second call on the
// same array would apply the factor again, and later readers of M_R4EROS2D see converted values.
bool TMUSLE_PROCESS_WRITE_EROS(TMUSLE& job, const GRIDHEADER& header) {
  GisWorkArrays& w = grids_state().work;
  const float cs = musle_cell_size(header);
  // Cells of 10 m give 100 / 10000 = 0.01 ha, hence a factor of 100 for ha and of 1 / 0.0001 =
  // 10000 for km2.
  const double area_ha = static_cast<double>(cs * cs / (100.0f * 100.0f));
  const std::string_view unit_text = trim_right_blanks(job.OutUnitOfArea.view());
  double factor = 1.0;
  if (unit_text == "ha" || unit_text == "HA") {
    factor = 1.0 / area_ha;
  } else if (unit_text == "km2" || unit_text == "KM2") {
    factor = 1.0 / (area_ha / 100.0);
  } else {
    task_log_warning("Unit of area \"" + std::string(unit_text) +
                     "\" unknown: the soil loss is written per cell, unconverted {TMUSLE_PROCESS_WRITE_EROS}!");
  }
  // No-data cells must keep their value: with a factor of 100 a marker of -9999 would become
  // -999900 and no longer match the header.
  for (float& v : w.M_R4EROS2D.cells())
    if (std::abs(header.NODATA - v) >= 0.0001f) v = static_cast<float>(static_cast<double>(v) * factor);
  return mo_write(" Writing: OutErosionGrid", job.OutErosionGrid.view(), job.OBJNR + 2517, header, w.M_R4EROS2D, 10, 2);
}

// Writes the loads as they stand, without a conversion of area. F15.1 leaves 13 places before the
// point, against 7 in the F10.2 of the other two grids.
bool TMUSLE_PROCESS_WRITE_ACC(TMUSLE& job, const GRIDHEADER& header) {
  return mo_write(" Writing: OutAccumulatedErosionGrid", job.OutAccumulatedErosionGrid.view(), job.OBJNR + 2518,
                  header, grids_state().work.M_R4ACCEROS2D, 15, 1);
}

// Shares its unit number with the soil loss grid, which works because mo_write closes the unit
// before it returns.
bool TMUSLE_PROCESS_WRITE(TMUSLE& job, const GRIDHEADER& header) {
  return mo_write(" Writing: OutLSGrid", job.OutLSGrid.view(), job.OBJNR + 2517, header, grids_state().work.M_R4LS2D,
                  10, 2);
}

}  // namespace qx
