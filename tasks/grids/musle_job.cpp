// The run of a GIS_MUSLE job: its variables, its grids, the soil loss
// R K LS C P of every cell and the load carried down the flow paths with
// the sediment traps.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/grids/flow_paths.h"
#include "tasks/grids/grids_module.h"
#include "tasks/grids/musle_output.h"

namespace qx {

namespace {

GRIDHEADER g_musle_header;

void mu_console(std::string_view text, int32_t blank_lines) { CONSOLE_WRITE(text, 20, blank_lines, false, false); }

bool mu_fail(const std::string& message) {
  task_log_error(message);
  return false;
}

bool mu_not_set(int32_t variable) {
  std::string m = "Input for variable \"%";
  put_I(m, variable, 0);
  return mu_fail(m + "\" not set! {TMUSLE_PROCESS}");
}

// The file name of an attribute: its variable's value when it names one.
bool mu_file(int32_t variable, Text512& name) {
  if (variable > 0) name = TVARIA_GET_STRING(variable);
  return !is_blank_text(name.view()) || mu_not_set(variable);
}

int32_t mu_nodata_int(const GRIDHEADER& h) { return static_cast<int32_t>(std::lround(h.NODATA)); }
bool mu_missing(float nodata, float v) { return std::abs(nodata - v) < 0.0001f; }

// " (row r, column c)" of a cell, both 1-based.
std::string mu_cell(int64_t r, int64_t c) {
  std::string m = " (row ";
  put_I(m, r, 0);
  m += ", column ";
  put_I(m, c, 0);
  return m + ")";
}

// A result beyond the range of single precision has no value to write: the
// inputs of its cell are refused.
bool mu_too_large(std::string_view what, int64_t r, int64_t c, std::string_view where) {
  return mu_fail("The " + std::string(what) + " of cell" + mu_cell(r, c) +
                 " exceeds the range of single-precision numbers: the input grids' values there are too large " +
                 std::string(where) + "!");
}

bool mu_run(TMUSLE& job) {
  GisWorkArrays& w = grids_state().work;
  const bool has_grid_attribute = job.IVAR_RainfallErosivityGrid > 0 || !is_blank_text(job.RainfallErosivityGrid.view());
  if (!has_grid_attribute) {
    if (job.IVAR_RainfallErosivityFactor > 0) {
      job.RainfallErosivityFactor = TVARIA_GET_SNGL(job.IVAR_RainfallErosivityFactor);
      if (!(job.RainfallErosivityFactor > 0.0f)) return mu_not_set(job.IVAR_RainfallErosivityFactor);
    }
  } else if (!mu_file(job.IVAR_RainfallErosivityGrid, job.RainfallErosivityGrid)) {
    return false;
  }
  if (!musle_bind(job)) return false;
  if (!(job.RainfallErosivityFactor > 0.0f) && is_blank_text(job.RainfallErosivityGrid.view())) {
    return mu_fail("Input for variable \"RainfallErosivityFactor\" must be > 0 or provide a R-factor grid! "
                   "{TMUSLE_PROCESS}");
  }
  GRIDHEADER& header = g_musle_header;
  if (!TMUSLE_PROCESS_READ(job, header)) return false;
  if (job.FlowDirToArcGis) {
    for (int32_t& code : w.M_I4FLOWDIR2D.cells()) code = musle_d8_code(code);
  }
  if (!TMUSLE_PROCESS_CALC(job, header) || !TMUSLE_PROCESS_CALC_ACC(job, header)) return false;
  if (!TMUSLE_PROCESS_WRITE_EROS(job, header) || !TMUSLE_PROCESS_WRITE_ACC(job, header) ||
      !TMUSLE_PROCESS_WRITE(job, header)) {
    return false;
  }
  mu_console(" Processing finished ...", 1);
  return true;
}

}  // namespace

GRIDHEADER& musle_header() { return g_musle_header; }

int32_t musle_d8_code(int32_t code) {
  // The 1-to-8 coding numbers the neighbours counter-clockwise from
  // north-east; a negative code is the same direction.
  static constexpr int32_t kD8[9] = {0, 128, 64, 32, 16, 8, 4, 2, 1};
  const int32_t a = code < 0 ? -code : code;
  return a >= 1 && a <= 8 ? kD8[a] : code;
}

float musle_cell_size(const GRIDHEADER& h) { return h.BDXDY ? (h.CELLSIZE + h.DY) * 0.5f : h.CELLSIZE; }

float musle_ls(int32_t acc, float s, float cs) {
  // The exponent by slope class: up to 1 %, to 3 %, to 5 %, above.
  const float m = s > 5.0f ? 0.5f : s > 3.0f ? 0.4f : s > 1.0f ? 0.3f : 0.2f;
  const float length = (cs / 22.13f) * static_cast<float>(acc);
  return std::pow(length, m) * ((0.045f * s + 0.065f) + 0.0065f * s * s);
}

bool TMUSLE_PROCESS(int32_t id) {
  TMUSLE* job = nullptr;
  bool ok = true;
  if (TMUSLE_FIND(id, job)) {
    gis_progress("GIS_MUSLE;" + std::string(trim_right_blanks(job->SECTION.view())));
    ok = mu_run(*job);
  }
  TGIS_FREE_GRIDS();
  return ok;
}

bool TMUSLE_PROCESS_READ(TMUSLE& job, GRIDHEADER& header) {
  GisWorkArrays& w = grids_state().work;
  const int32_t n = job.OBJNR;
  const auto reset = [&] {
    GRIDHEADER_RESET(header);
    header.BDXDY = false;
    header.DY = 0.0f;
    header.BIGNORECOORD = job.IgnoreHeaderCoord;
  };
  mu_console(" Reading <FlowDir> grid ...", 0);
  reset();
  if (!TGIS_READ_GRD(header, job.FlowDir.view(), n + 2510, true) ||
      !TGIS_READ_GRD_INT(header, job.FlowDir.view(), n + 2510, true, header.NCOLS, header.NROWS, w.M_I4FLOWDIR2D)) {
    return false;
  }
  mu_console(" Reading <FlowAcc> grid ...", 0);
  reset();
  if (!TGIS_READ_GRD(header, job.FlowAcc.view(), n + 2510, true)) return false;
  // The flow directions are used with the FlowAcc grid's extents.
  if (w.M_I4FLOWDIR2D.rows() != header.NROWS || w.M_I4FLOWDIR2D.cols() != header.NCOLS) {
    return mu_fail(GRID_MESSAGES_INT.header_differs.with(job.FlowDir.view()));
  }
  if (!TGIS_READ_GRD_INT(header, job.FlowAcc.view(), n + 2510, true, header.NCOLS, header.NROWS, w.M_I4FLOWACC2D)) {
    return false;
  }
  const struct {
    const char* line;
    const Text512* file;
    int32_t unit;
    Grid2D<float>* cells;
  } grids[] = {{" Reading <Slope> grid ...", &job.Slope, n + 2511, &w.M_R4SLOPE2D},
               {" Reading <R-factor> grid ...", &job.RainfallErosivityGrid, n + 2512, &w.M_R4R2D},
               {" Reading <K-factor> grid ...", &job.SoilErodibilityGrid, n + 2512, &w.M_R4K2D},
               {" Reading <C-factor> grid ...", &job.LanduseCoverGrid, n + 2513, &w.M_R4C2D},
               {" Reading <P-factor> grid ...", &job.PracticeGrid, n + 2514, &w.M_R4P2D},
               {" Reading <Sediment Traps Grid> grid ...", &job.SedimentTrapsGrid, n + 2515, &w.M_R4SEDTRAP2D}};
  for (const auto& g : grids) {
    if (g.cells == &w.M_R4R2D && is_blank_text(g.file->view())) continue;
    mu_console(g.line, 0);
    if (!TGIS_READ_GRD(header, g.file->view(), g.unit, false) ||
        !TGIS_READ_GRD_SNGL(header, g.file->view(), g.unit, true, header.NCOLS, header.NROWS, *g.cells)) {
      return false;
    }
  }
  return true;
}

bool TMUSLE_PROCESS_CALC(TMUSLE& job, const GRIDHEADER& header) {
  GisWorkArrays& w = grids_state().work;
  mu_console(" Calculate Erosion ...", 1);
  mu_console(" ... ", 1);
  const float cs = musle_cell_size(header);
  const double area_ha = static_cast<double>(cs * cs / (100.0f * 100.0f));
  if (!w.M_R4EROS2D.allocate(header.NROWS, header.NCOLS)) {
    return mu_fail("Unable to allocate \"" + std::string(trim_right_blanks(job.OutErosionGrid.view())) +
                   "\" {TMUSLE_PROCESS_CALC}!");
  }
  if (!w.M_R4LS2D.allocate(header.NROWS, header.NCOLS)) {
    return mu_fail("Unable to allocate \"" + std::string(trim_right_blanks(job.OutLSGrid.view())) +
                   "\" {TMUSLE_PROCESS_CALC}!");
  }
  const float nodata = header.NODATA;
  const int32_t nd = mu_nodata_int(header);
  const bool r_grid = w.M_R4R2D.allocated();
  for (int32_t r = 1; r <= header.NROWS; ++r) {
    std::string line = " Processing row (erosion): ";
    put_I(line, r, 8);
    mu_console(line, 0);
    for (int32_t c = 1; c <= header.NCOLS; ++c) {
      const int32_t acc = w.M_I4FLOWACC2D(r, c);
      const float s = w.M_R4SLOPE2D(r, c);
      const float rf = r_grid ? w.M_R4R2D(r, c) : job.RainfallErosivityFactor;
      const float k = w.M_R4K2D(r, c), cf = w.M_R4C2D(r, c), p = w.M_R4P2D(r, c);
      if (acc == nd || w.M_I4FLOWDIR2D(r, c) == nd || mu_missing(nodata, s) || (r_grid && mu_missing(nodata, rf)) ||
          mu_missing(nodata, k) || mu_missing(nodata, cf) || mu_missing(nodata, p)) {
        w.M_R4EROS2D(r, c) = nodata;
        w.M_R4LS2D(r, c) = nodata;
        continue;
      }
      // A cell cannot drain a negative number of cells: its slope length
      // would have no real power.
      if (acc < 0) {
        return mu_fail("Negative flow accumulation in cell" + mu_cell(r, c) + " of file \"" +
                       std::string(trim_right_blanks(job.FlowAcc.view())) + "\" {TMUSLE_PROCESS_CALC}!");
      }
      const float ls = musle_ls(acc, s, cs);
      const float a = rf * k * ls * cf * p;
      const float loss = static_cast<float>(static_cast<double>(a) * area_ha);
      if (!std::isfinite(ls)) return mu_too_large("LS factor", r, c, "{TMUSLE_PROCESS_CALC}");
      if (!std::isfinite(loss)) return mu_too_large("soil loss", r, c, "{TMUSLE_PROCESS_CALC}");
      w.M_R4LS2D(r, c) = ls;
      w.M_R4EROS2D(r, c) = loss;
    }
  }
  return true;
}

bool TMUSLE_PROCESS_CALC_ACC(TMUSLE& job, const GRIDHEADER& header) {
  GisWorkArrays& w = grids_state().work;
  mu_console(" Calculate Accumulated Erosion ...", 1);
  mu_console(" ... ", 1);
  const int32_t nrows = header.NROWS, ncols = header.NCOLS;
  const auto no_room = [&] {
    return mu_fail("Unable to allocate \"" + std::string(trim_right_blanks(job.OutAccumulatedErosionGrid.view())) +
                   "\" {TMUSLE_PROCESS_CALC_ACC}!");
  };
  if (!w.M_R4ACCEROS2D.allocate(nrows, ncols)) return no_room();
  const float nodata = header.NODATA;
  const std::span<const int32_t> dir = w.M_I4FLOWDIR2D.cells();
  const std::span<const float> eros = w.M_R4EROS2D.cells();
  const std::span<const float> traps = w.M_R4SEDTRAP2D.cells();
  // Every cell drains into its D8 neighbour inside the grid, whatever that
  // neighbour holds.
  FlowGraph graph;
  int32_t row_shown = 0;
  const bool built = graph.build(static_cast<int64_t>(nrows) * ncols, [&](int32_t c) {
    const int32_t r = c / ncols + 1, col = c % ncols + 1;
    if (r != row_shown) {
      row_shown = r;
      std::string line = " Processing row (accumulation): ";
      put_I(line, r, 8);
      mu_console(line, 0);
    }
    int32_t dr = 0, dc = 0;
    if (!d8_step(dir[static_cast<size_t>(c)], dr, dc)) return -1;
    const int32_t nr = r + dr, nc = col + dc;
    if (nr < 1 || nr > nrows || nc < 1 || nc > ncols) return -1;
    return flow_cell(nr, nc, ncols);
  });
  const size_t cells = static_cast<size_t>(nrows) * static_cast<size_t>(ncols);
  // D: the load that arrives at a cell; U: the same without any trap.
  std::vector<double> arrived, unreduced;
  try {
    if (built) {
      arrived.assign(cells, 0.0);
      unreduced.assign(cells, 0.0);
    }
  } catch (const std::bad_alloc&) {
  }
  if (!built || arrived.size() != cells || unreduced.size() != cells) return no_room();
  const auto own = [&](int32_t c) {
    const float v = eros[static_cast<size_t>(c)];
    return mu_missing(nodata, v) ? 0.0 : static_cast<double>(v);
  };
  const auto is_trap = [&](int32_t c) { return !mu_missing(nodata, traps[static_cast<size_t>(c)]); };
  const auto passed = [&](int32_t c) {
    return static_cast<double>(std::max(0.0f, std::min(1.0f, 1.0f - traps[static_cast<size_t>(c)])));
  };
  // Upstream cells first: each hands its own and its arrived load on; a trap
  // cell lets its share of the whole upstream load pass.
  for (const int32_t c : graph.order()) {
    const int32_t d = graph.next(c);
    if (d < 0) continue;
    const double whole = own(c) + unreduced[static_cast<size_t>(c)];
    unreduced[static_cast<size_t>(d)] += whole;
    arrived[static_cast<size_t>(d)] += is_trap(d) ? passed(d) * whole : own(c) + arrived[static_cast<size_t>(c)];
  }
  // A ring: the load entering at a ring cell (from upstream, and the cell's
  // own) goes once round and arrives at its entry cell once more. Laid out
  // twice in a row, the ring cell at position p receives the loads that
  // entered at positions p-k .. p-1, each reduced by the last trap between
  // its entry and p when there is one: prefix sums make that one pass.
  std::vector<double> sum_reduced, sum_whole;
  int32_t long_rings = 0, ring_cells = 0, first_ring_cell = -1;
  for (int32_t ring = 0; ring < graph.ring_count(); ++ring) {
    const int32_t a = graph.ring_start()[static_cast<size_t>(ring)];
    const int32_t k = graph.ring_start()[static_cast<size_t>(ring) + 1] - a;
    const int32_t* cell = graph.ring_cells().data() + a;
    if (k >= 3) {
      ++long_rings;
      ring_cells += k;
      if (first_ring_cell < 0 || cell[0] < first_ring_cell) first_ring_cell = cell[0];
    }
    try {
      sum_reduced.assign(static_cast<size_t>(k) + 1, 0.0);
      sum_whole.assign(static_cast<size_t>(k) + 1, 0.0);
    } catch (const std::bad_alloc&) {
      return no_room();
    }
    for (int32_t i = 0; i < k; ++i) {
      const int32_t c = cell[i];
      sum_reduced[static_cast<size_t>(i) + 1] = sum_reduced[static_cast<size_t>(i)] + arrived[static_cast<size_t>(c)] + own(c);
      sum_whole[static_cast<size_t>(i) + 1] = sum_whole[static_cast<size_t>(i)] + unreduced[static_cast<size_t>(c)] + own(c);
    }
    const auto range = [](const std::vector<double>& s, int32_t lo, int32_t hi) {
      return hi < lo ? 0.0 : s[static_cast<size_t>(hi) + 1] - s[static_cast<size_t>(lo)];
    };
    int32_t last_trap = -1;
    for (int32_t p = 0; p < 2 * k; ++p) {
      const int32_t c = cell[p % k];
      if (is_trap(c)) last_trap = p;
      const int32_t lo = std::max(0, p - k), hi = std::min(k - 1, p - 1);
      if (hi < lo) continue;
      double load = range(sum_reduced, std::max(lo, last_trap), hi);
      if (last_trap > lo) load += passed(cell[last_trap % k]) * range(sum_whole, lo, std::min(hi, last_trap - 1));
      arrived[static_cast<size_t>(c)] += load;
    }
  }
  if (long_rings > 0) {
    std::string m = "Flow directions in file \"" + std::string(trim_right_blanks(job.FlowDir.view())) +
                    "\" lead round in ";
    put_I(m, long_rings, 0);
    m += " rings of ";
    put_I(m, ring_cells, 0);
    m += " cells (first ring cell: row ";
    put_I(m, first_ring_cell / ncols + 1, 0);
    m += ", column ";
    put_I(m, first_ring_cell % ncols + 1, 0);
    task_log_warning(m + "); each path ends at the first cell it reaches twice {TMUSLE_PROCESS_CALC_ACC}!");
  }
  graph.release();
  const std::span<float> out = w.M_R4ACCEROS2D.cells();
  for (size_t c = 0; c < cells; ++c) {
    out[c] = mu_missing(nodata, eros[c]) ? nodata : static_cast<float>(static_cast<double>(eros[c]) + arrived[c]);
    if (!std::isfinite(out[c])) {
      const int64_t cell = static_cast<int64_t>(c);
      return mu_too_large("accumulated soil load", cell / ncols + 1, cell % ncols + 1, "{TMUSLE_PROCESS_CALC_ACC}");
    }
  }
  return true;
}

}  // namespace qx
