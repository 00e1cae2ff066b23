#include "tasks/grids/grid_to_timeseries_job.h"

#include <array>
#include <cmath>
#include <span>
#include <limits>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_merge.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kGridToTimeseriesJobsTexts = {
    "TASK-GRDTOTS",
    "Unable to allocate TASK-GRDTOTS {Container}!",
    "no empty TASK-GRDTOTS Type left {Create}!",
    "",
    "Unable to allocate TASK-GRDTOTS {ID}!",
    "Unable to allocate GRDTOTS {Create}!"};
JobContainer<TGRDTOTS> g_grid_to_timeseries_jobs{kGridToTimeseriesJobsTexts};

}  // namespace

JobContainer<TGRDTOTS>& grid_to_timeseries_jobs() { return g_grid_to_timeseries_jobs; }

namespace {

using G2T = TGRDTOTS;

std::string grdtots_empty(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute \"" + std::string(key) + "\" is empty!";
}
std::string grdtots_integer(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key, " Set to 0=INTEGER  !");
}
std::string grdtots_scaling(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key, " Set to 1.0  !");
}

constexpr JobAttribute<G2T> kG2TAttributes[] = {
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](G2T& j) { return TextOut(j.Key); }, .variable = &G2T::IVAR_Key},
     .not_found = gis_msg_notfound_plain,
     .absent_sets = true,
     .doc = "A label of the job; the run does not use it."},
    {.key = "PointToTimeSeriesList",
     .kind = AttrKind::STRING,
     .target = {.text = [](G2T& j) { return TextOut(j.PointToTimeSeriesList); }, .variable = &G2T::IVAR_PointToTimeSeriesList},
     .not_found = gis_msg_notfound_plain,
     .absent = AttrAbsent::fail_error,
     .absent_sets = true,
     .absent_error = grdtots_empty,
     .doc = "The point list: a text file naming the grid cells to read and, for each, the binary series that takes its values (see the sections below).",
     .doc_type = "FILE"},
    {.key = "InputGridFile",
     .kind = AttrKind::STRING,
     .target = {.text = [](G2T& j) { return TextOut(j.InputGridFile); }, .variable = &G2T::IVAR_InputGridFile},
     .not_found = gis_msg_notfound_plain,
     .absent = AttrAbsent::fail_error,
     .absent_sets = true,
     .absent_error = grdtots_empty,
     .doc = "The date/grid list: a text file naming one ASCII raster grid per date (see the sections below); the dates make the dates of the series written.",
     .doc_type = "FILE"},
    {.key = "RememberInputGridFile",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &G2T::RememberInputGridFile, .variable = &G2T::IVAR_RememberInputGridFile},
     .not_found = gis_msg_notfound_plain,
     .absent_value = "1",
     .absent_sets = true,
     .doc = "Kept with the job; the run does not use it."},
    {.key = "RasterType",
     .kind = AttrKind::INT,
     .target = {.int4 = &G2T::RasterType, .variable = &G2T::IVAR_RasterType},
     .not_found = grdtots_integer,
     .absent_sets = true,
     .doc = "The kind of the grids' cells. Any other value makes the run fail before a file is opened.",
     .doc_values = "0: integer cells\n1: real cells",
     .doc_default = "0"},
    {.key = "Scaling",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &G2T::Scaling, .variable = &G2T::IVAR_Scaling},
     .not_found = grdtots_scaling,
     .absent_value = "1.0",
     .absent_sets = true,
     .doc = "The factor every cell value that is not no-data is multiplied by before it is written; a no-data value stays the missing value."},
};

constexpr JobDocEntry kG2TSections[] = {
    {"date/grid list (InputGridFile)",
     "A text file; a blank line or one with `#` in column 1 is skipped. Every other line holds a date and an "
     "ASCII raster grid file, separated by blanks or a comma (a name with blanks is quoted). The date is read by "
     "position as `YYYY-MM-DDThh:mm:ss` (the characters between the numbers, and a trailing `Z`, may be any); "
     "the dates are taken in the order of the lines and should ascend. A grid that cannot be read makes its date "
     "the missing value at every point (a WARNING), the run goes on."},
    {"point list (PointToTimeSeriesList)",
     "A text file with the same line rules; every other line holds an identifier (not used: the points are "
     "numbered 1, 2, ... in line order), the row and the column of the cell (row 1 is the northern edge, column 1 "
     "the western edge; the grid's coordinates play no part) and the binary series file that takes the cell's "
     "values. A line whose items do not read is skipped; a line that ends before its fourth item ends the list."},
};
constexpr JobDocEntry kG2TOutputs[] = {
    {"the series of each point",
     "One binary series per point, one value per date of the date/grid list: the cell's value times `Scaling`, "
     "the missing value -9999.999 where the cell holds the grid's no-data value or its grid could not be read. "
     "The values are merged into the file (created when missing): stored values from the first to the last date "
     "of the list are replaced, those before and after are kept. A point whose row or column lies outside a grid "
     "(an ERROR per grid) is written to no file."},
    {"<point list>.ignored.txt",
     "Written beside the point list (its name with `.ignored.txt` appended) only when a point was left out: four "
     "head lines beginning with `#` (the date and time of the run, `TASK-SERVER JOB: GRID_TO_TIMESERIES`, the "
     "reason, the column names `ID Row Col TimeSeries`), then one line per point left out: its number, row, "
     "column and series file."},
};

}  // namespace

namespace {

constexpr JobKit<TGRDTOTS> kGridSeriesKit = {
    .jobs = grid_to_timeseries_jobs,
    .terminate = TGIS_TERMINATE,
    .number = &TGRDTOTS::OBJNR,
    .id = &TGRDTOTS::ID,
    .preamble = {gis_progress, [](std::string_view file) { return std::string("Unable to open \"" + std::string(trim_right_blanks(file)) + "!"); }, task_log_error},
    .read_mark = "{TGRDtoTS_READ}",
    .section = &TGRDTOTS::SECTION,
    .attributes = kG2TAttributes,
    .process = [](int32_t id, const JobCall&) { return TGRDTOTS_PROCESS(id); },
    .doc = JobDoc<TGRDTOTS>{
        .summary = "Takes the values of listed cells from a dated sequence of ASCII raster grids and writes them "
                   "as binary time series, one series per cell. For every date of the date/grid list the grid is "
                   "read and the value of every listed cell taken; at the end each cell's series is merged into "
                   "its binary file.",
        .sections = kG2TSections,
        .outputs = kG2TOutputs},
};
using GridSeriesLife = JobLife<TGRDTOTS, kGridSeriesKit>;

}  // namespace

JobTypeOps TGRDTOTS_OPS() { return GridSeriesLife::ops(); }
bool TGRDTOTS_INI(int32_t n) { return GridSeriesLife::INI(n); }
int32_t TGRDTOTS_CREATE() { return GridSeriesLife::CREATE(); }
TGRDTOTS* TGRDTOTS_GET(int32_t slot) { return GridSeriesLife::FIND(slot); }
bool TGRDTOTS_FIND(int32_t id, TGRDTOTS*& job) {
  job = GridSeriesLife::FIND(id);
  return job != nullptr;
}
void TGRDTOTS_RELEASE() { grid_to_timeseries_jobs().FREE(); }

bool TGRDtoTS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return GridSeriesLife::READ(id, section, unit, file);
}

bool GRID_GETCELL_R4(const GRID& grid, int32_t row, int32_t col, float& value) {
  if (grid.RasterType != 1 || !grid.HEADER || !grid.R4CELL.allocated()) return false;
  if (row < 1 || row > grid.R4CELL.rows() || col < 1 || col > grid.R4CELL.cols()) return false;
  value = grid.R4CELL(row, col);
  return true;
}

bool GRID_GETCELL_I4(const GRID& grid, int32_t row, int32_t col, int32_t& value) {
  if (grid.RasterType != 0 || !grid.HEADER || !grid.I4CELL.allocated()) return false;
  if (row < 1 || row > grid.I4CELL.rows() || col < 1 || col > grid.I4CELL.cols()) return false;
  value = grid.I4CELL(row, col);
  return true;
}

bool GRID_ISNODATA_R4(float nodata, float value) { return std::fabs(value - nodata) < 1e-4f; }

bool GRID_ISNODATA_I4(float nodata, int32_t value) {
  return std::round(static_cast<double>(nodata)) == static_cast<double>(value);
}

namespace {

bool grdtots_fail(const std::string& message) {
  task_log_error(message);
  return false;
}

std::string grdtots_name(std::string_view text) { return std::string(trim_right_blanks(text)); }

// A line of a list that holds no entry: blank, or "#" in column 1.
bool grdtots_skipped(std::string_view line) {
  if (!line.empty() && line.front() == '#') return true;
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The next line of the unit, cut to 512 characters and without a carriage
// return; false at the end of the file.
bool grdtots_line(int32_t unit, std::string_view& line) {
  if (!unit_read_line_view(unit, line)) return false;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > 512) line = line.substr(0, 512);
  return true;
}

// The items of a list line, separated by blanks, tabs or a comma: an item
// that begins with a quote runs to the closing quote (a name with blanks),
// any other to the next separator; a slash is part of a name. The number
// of items found, at most out.size().
size_t grdtots_items(std::string_view line, std::span<std::string_view> out) {
  size_t n = 0;
  size_t p = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (n < out.size()) {
    while (p < line.size() && blank(line[p])) ++p;
    if (n > 0 && p < line.size() && line[p] == ',') {
      ++p;
      while (p < line.size() && blank(line[p])) ++p;
    }
    if (p >= line.size()) break;
    if (line[p] == '"' || line[p] == '\'') {
      const char q = line[p];
      const size_t end = line.find(q, p + 1);
      const size_t stop = end == std::string_view::npos ? line.size() : end;
      out[n++] = line.substr(p + 1, stop - p - 1);
      p = stop == line.size() ? stop : stop + 1;
      continue;
    }
    size_t e = p;
    while (e < line.size() && !blank(line[e]) && line[e] != ',') ++e;
    out[n++] = line.substr(p, e - p);
    p = e;
  }
  return n;
}

// The date and the grid file of a date/grid line; false when the line does
// not hold both.
bool grdtots_date_line(std::string_view line, std::string& date, std::string& file) {
  std::array<std::string_view, 2> items;
  if (grdtots_items(line, items) < 2 || trim_right_blanks(items[1]).empty()) return false;
  date = items[0];
  file = items[1];
  return true;
}

// The date read by position: year 1-4, month 6-7, day 9-10, hour 12-13,
// minute 15-16, second 18-19; the characters between them may be anything.
std::string grdtots_iso(std::string_view date) {
  std::string iso(FixedText<20>(date).full().substr(0, 19));
  iso[4] = '-';
  iso[7] = '-';
  iso[10] = ' ';
  iso[13] = ':';
  iso[16] = ':';
  return iso;
}

DATE_VALUE grdtots_date_value(std::string_view date) {
  const FixedText<20> iso(grdtots_iso(date));
  return DATE_TEXT2R8(DATE_ISO2INTERN(iso.full()).view());
}

std::string grdtots_line_no(std::string_view list, int32_t n) {
  std::string m = "Line ";
  put_I(m, n, 0);
  return m + " of \"" + grdtots_name(list) + "\"";
}

}  // namespace

bool TGRDTOTS_PROCESS_READLIST(TGRDTOTS& job, int32_t unit) {
  GisWorkArrays& w = grids_state().work;
  const std::string dates = grdtots_name(job.InputGridFile.view());
  FILE_CLOSE(unit);
  if (FILE_OPEN_TEXT(unit, dates, 1) != 1) return false;
  // The line is a view into the unit's lines: the message is made before
  // the unit is closed.
  const auto wrong = [&](std::string_view line) {
    const std::string m = "{" + dates + "} contains wrong formats in Line \"" + std::string(trim_right_blanks(line)) +
                          "\". Date is not ISO Format YYYYMMDDThh:mm:ssZ and File may have blanks! {TASCGRD_PROCESS}";
    FILE_CLOSE(unit);
    return grdtots_fail(m);
  };
  // First pass: every line is checked and counted; a date must be valid
  // and later than the one before it, as the series files take them in
  // order.
  std::string date, file;
  std::string_view line;
  int64_t count = 0;
  DATE_VALUE previous = 0.0;
  while (grdtots_line(unit, line)) {
    if (grdtots_skipped(line)) continue;
    if (!grdtots_date_line(line, date, file)) return wrong(line);
    const DATE_VALUE d = grdtots_date_value(date);
    if (d == DATE_ERROR_VALUE || (count > 0 && d <= previous)) return wrong(line);
    previous = d;
    ++count;
  }
  if (count == 0) {
    FILE_CLOSE(unit);
    return grdtots_fail("No date/file pairs found in \"" + dates + " {TASCGRD_PROCESS}");
  }
  if (count > std::numeric_limits<int32_t>::max()) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate DATE-FILE array {DATE_ALLOCATE}!");
  }
  job.NDATES = static_cast<int32_t>(count);
  job.PTRINP.clear();
  try {
    job.PTRINP.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate DATE-FILE array {DATE_ALLOCATE}!");
  }
  unit_rewind(unit);
  while (grdtots_line(unit, line)) {
    if (grdtots_skipped(line)) continue;
    if (!grdtots_date_line(line, date, file)) return wrong(line);
    std::unique_ptr<DATE_FILE_CELL> cell = DATE_FILE_CELL_CREATE(grdtots_iso(date), trim_right_blanks(file));
    if (!cell) {
      FILE_CLOSE(unit);
      return false;
    }
    cell->DATE_TEXT = std::string_view(date).substr(0, 17);
    job.PTRINP.push_back(std::move(cell));
  }
  FILE_CLOSE(unit);

  const std::string points = grdtots_name(job.PointToTimeSeriesList.view());
  if (FILE_OPEN_TEXT(unit, points, 1) != 1) return false;
  int64_t lines = 0;
  while (grdtots_line(unit, line)) {
    if (!grdtots_skipped(line)) ++lines;
  }
  if (lines == 0) {
    FILE_CLOSE(unit);
    return grdtots_fail("No Point/Time Series pairs found in \"" + points + " {TASCGRD_PROCESS}");
  }
  // The values of every point at every date are one array: its size is
  // formed in 64 bits and refused before anything is allocated.
  const int64_t values = lines * count;
  job.PTRXYF.clear();
  job.R4VALUE.clear();
  job.I4VALUE.clear();
  job.BISNODATA.clear();
  job.NPAIRS = 0;
  if (values > std::numeric_limits<int32_t>::max()) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate XYF Cell Values {Create}!");
  }
  try {
    job.PTRXYF.resize(static_cast<size_t>(lines));
  } catch (const std::bad_alloc&) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate Point/TimeSeries pairs {TGRDTOTS_PROCESS_READ}!");
  }
  try {
    if (job.RasterType == 1) {
      job.R4VALUE.assign(static_cast<size_t>(values), 0.0f);
    } else {
      job.I4VALUE.assign(static_cast<size_t>(values), 0);
    }
    job.BISNODATA.assign(static_cast<size_t>(values), 0);
  } catch (const std::bad_alloc&) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate XYF Cell Values {Create}!");
  }
  try {
    w.M_R8.assign(static_cast<size_t>(count), 0.0);
    w.r8_allocated = true;
  } catch (const std::bad_alloc&) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate Date(r8) array {TGRDTOTS_PROCESS_READ}!");
  }
  try {
    w.M_R4.assign(static_cast<size_t>(count), 0.0f);
    w.r4_allocated = true;
  } catch (const std::bad_alloc&) {
    FILE_CLOSE(unit);
    return grdtots_fail("Unable to allocate Value(r4) array {TGRDTOTS_PROCESS_READ}!");
  }
  unit_rewind(unit);
  int32_t n = 0;
  int32_t line_no = 0;
  while (grdtots_line(unit, line)) {
    ++line_no;
    if (grdtots_skipped(line)) continue;
    std::array<std::string_view, 4> items;
    const size_t found = grdtots_items(line, items);
    int32_t id = 0, row = 0, col = 0;
    int32_t rc = EDIT_OK;
    for (size_t k = 0; k < 3 && k < found && rc == EDIT_OK; ++k) {
      int32_t& v = k == 0 ? id : (k == 1 ? row : col);
      rc = items[k].empty() ? EDIT_BAD_FIELD : read_I(items[k], v);
    }
    if (rc == EDIT_OK && found < 4) rc = EDIT_END_OF_INPUT;
    const std::string series(rc == EDIT_OK ? items[3] : std::string_view());
    if (rc == EDIT_END_OF_INPUT) {
      task_log_warning(grdtots_line_no(points, line_no) +
                       " ends before its time series file: the list ends there {TGRDTOTS_PROCESS_READLIST}!");
      break;
    }
    if (rc != EDIT_OK) {
      task_log_warning(grdtots_line_no(points, line_no) + " cannot be read and is skipped {TGRDTOTS_PROCESS_READLIST}!");
      continue;
    }
    GRDTOTS_POINT& p = job.PTRXYF[static_cast<size_t>(n)];
    ++n;
    p.NUMBER = n;
    p.ROW = row;
    p.COL = col;
    p.BINSIDE = true;
    p.CFILE = trim_right_blanks(series);
  }
  FILE_CLOSE(unit);
  job.NPAIRS = n;
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += "GRID_TO_TIMESERIES; Reading Point/TimeSeries pairs (";
  put_I(m, job.NPAIRS, 5);
  m += "), Date/Grids pairs (";
  put_I(m, job.NDATES, 5);
  m += ")";
  LOG_WRITE(m);
  return true;
}

bool TGRDTOTS_PROCESS_READ(TGRDTOTS& job, int32_t unit) {
  GisWorkArrays& w = grids_state().work;
  std::unique_ptr<GRID> grid = GRID_CREATE(job.RasterType);
  if (!grid || !grid->HEADER) return false;
  const size_t nd = static_cast<size_t>(job.NDATES);
  const size_t np = static_cast<size_t>(job.NPAIRS);
  const auto at_location = [](std::string m, const GRDTOTS_POINT& p) {
    m += "Row ";
    put_I(m, p.ROW, 8);
    m += "/Col ";
    put_I(m, p.COL, 8);
    return m + " {TGRDTOTS_PROCESS_READ}!";
  };
  for (size_t d = 0; d < nd; ++d) {
    const int32_t k = static_cast<int32_t>(d + 1);
    CONSOLE_PROGRESS("Process Grid", k, job.NDATES, 17, 1, false, false);
    const DATE_FILE_CELL& entry = *job.PTRINP[d];
    w.M_R8[d] = entry.DATE;
    const std::string file = grdtots_name(entry.CFILE.view());
    if (!GRID_READ(*grid, file, unit, job.RasterType)) {
      task_log_warning("Could not open input grid  \"" + file +
                       "  All values are set to NoData {TGRDTOTS_PROCESS_READ}!");
      for (size_t p = 0; p < np; ++p) job.BISNODATA[p * nd + d] = 1;
      continue;
    }
    const float nodata = grid->HEADER->NODATA;
    for (size_t p = 0; p < np; ++p) {
      GRDTOTS_POINT& point = job.PTRXYF[p];
      const size_t at = p * nd + d;
      bool inside = false;
      bool is_nodata = false;
      if (job.RasterType == 1) {
        float v = 0.0f;
        inside = GRID_GETCELL_R4(*grid, point.ROW, point.COL, v);
        if (inside) {
          is_nodata = GRID_ISNODATA_R4(nodata, v);
          if (!is_nodata) job.R4VALUE[at] = v;
        }
      } else {
        int32_t v = 0;
        inside = GRID_GETCELL_I4(*grid, point.ROW, point.COL, v);
        if (inside) {
          is_nodata = GRID_ISNODATA_I4(nodata, v);
          if (!is_nodata) job.I4VALUE[at] = v;
        }
      }
      if (!inside) {
        point.BINSIDE = false;
        task_log_error(at_location("Unable to read value from input grid \"" + file + "\" at location ", point));
      } else if (is_nodata) {
        job.BISNODATA[at] = 1;
        task_log_warning(at_location("NoData value found in input grid \"" + file + "\" at location ", point));
      }
    }
  }
  GRID_DELETE(*grid);

  int32_t written = 0;
  for (size_t p = 0; p < np; ++p) {
    const int32_t k = static_cast<int32_t>(p + 1);
    if (k % 100 == 0) CONSOLE_PROGRESS("Appending TimeSeries", k, job.NPAIRS, 17, 1, false, false);
    const GRDTOTS_POINT& point = job.PTRXYF[p];
    if (!point.BINSIDE) continue;
    FILE_CLOSE(unit);
    for (size_t d = 0; d < nd; ++d) {
      const size_t at = p * nd + d;
      if (job.BISNODATA[at] != 0) {
        w.M_R4[d] = MISSING_VALUE;
      } else {
        const float v = job.RasterType == 1 ? job.R4VALUE[at] : static_cast<float>(job.I4VALUE[at]);
        w.M_R4[d] = v * job.Scaling;
      }
    }
    const std::string series = grdtots_name(point.CFILE.view());
    const int32_t rc = BIN_MERGESERIES(unit, series, job.NDATES, w.M_R8, w.M_R4);
    if (rc < 0) {
      std::string m = "Appending time series " + series + " was unsuccesfull with ErrorNo. = ";
      put_I(m, rc, 3);
      return grdtots_fail(m + "!");
    }
    ++written;
  }
  const std::string sep(trim_right_blanks(LOG_SEPARATOR()));
  if (written < job.NPAIRS) {
    std::string m = sep + "GRID_TO_TIMESERIES;";
    put_I(m, job.NPAIRS - written, 5);
    LOG_WRITE(m + " Point/TimeSeries pairs ignored due to row / col outside the grid!");
    FILE_CLOSE(unit);
    const std::string ignored = grdtots_name(job.PointToTimeSeriesList.view()) + ".ignored.txt";
    if (FILE_OPEN_TEXT(unit, ignored, 3) != 1) return grdtots_fail("Unable to open warning file {" + ignored + "}!");
    bool ok = true;
    const auto put = [&](std::string_view l) { ok = ok && unit_write_line(unit, trim_right_blanks(l)) == UnitError::None; };
    put("#" + std::string(trim_right_blanks(DATETIME_TEXT().view())));
    put("#TASK-SERVER JOB: GRID_TO_TIMESERIES");
    put("#Point/Time Series pairs ignored due to row / col outside the grid");
    put("#ID Row Col TimeSeries");
    std::string l;
    for (const GRDTOTS_POINT& point : job.PTRXYF) {
      if (point.NUMBER == 0 || point.BINSIDE) continue;
      l.clear();
      ListWriter(l).item(point.NUMBER).item(point.ROW).item(point.COL).item(grdtots_name(point.CFILE.view()));
      put(l);
    }
    FILE_CLOSE(unit);
    if (!ok) return grdtots_fail("Error while writing to warning file {" + ignored + "}");
  }
  std::string m = sep + "GRID_TO_TIMESERIES;(";
  put_I(m, written, 5);
  m += " of ";
  put_I(m, job.NPAIRS, 5);
  LOG_WRITE(m + ") Point/Time Series pairs processed ...");
  return true;
}

bool TGRDTOTS_PROCESS(int32_t id) {
  TGRDTOTS* found = nullptr;
  if (!TGRDTOTS_FIND(id, found)) return true;
  TGRDTOTS& job = *found;
  gis_progress("GRID_TO_TIMESERIES;" + grdtots_name(job.SECTION.view()));
  const int32_t unit = 630 + job.OBJNR;
  if (job.IVAR_Key > 0) job.Key = TVARIA_GET_STRING(job.IVAR_Key);
  if (job.IVAR_PointToTimeSeriesList > 0) job.PointToTimeSeriesList = TVARIA_GET_STRING(job.IVAR_PointToTimeSeriesList);
  if (job.IVAR_InputGridFile > 0) job.InputGridFile = TVARIA_GET_STRING(job.IVAR_InputGridFile);
  if (job.IVAR_RasterType > 0) job.RasterType = TVARIA_GET_INT(job.IVAR_RasterType);
  if (job.IVAR_Scaling > 0) job.Scaling = TVARIA_GET_SNGL(job.IVAR_Scaling);
  if (job.IVAR_RememberInputGridFile > 0) job.RememberInputGridFile = TVARIA_GET_BOOL(job.IVAR_RememberInputGridFile);
  if (job.RasterType != 0 && job.RasterType != 1) {
    return grdtots_fail("Variable \"RasterType\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}");
  }
  if (!TGRDTOTS_PROCESS_READLIST(job, unit)) return false;
  return TGRDTOTS_PROCESS_READ(job, unit);
}

}  // namespace qx
