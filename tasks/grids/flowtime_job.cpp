// The run of a GIS_FLOWTIME job: its variables, the five grids, the flow
// times along the D8 paths and the two output grids.
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/grids/flow_paths.h"
#include "tasks/grids/flowtime_zfl.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// Pairs of system element id and flow time in hours, in cell order. TFLOWTIME_PROCESS_CALCFLOWTIME
// fills the list, and TFLOWTIME_PROCESS frees it at the end of the run.
std::vector<std::pair<int32_t, float>> g_flowtime_entries;
int32_t g_grid_write_fault = -1;  // writes left before one fails; -1: none

void ft_console(std::string_view text, int32_t blank_lines) { CONSOLE_WRITE(text, 20, blank_lines, false, false); }

std::string ft_cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }

// before, the file name without trailing blanks, after.
std::string ft_named(std::string_view before, std::string_view file, std::string_view after) {
  // Only the fixed texts are converted from UTF-8; the file name is appended with its bytes
  // unchanged.
  std::string m = ft_cp(before);
  m.append(trim_right_blanks(file));
  m += ft_cp(after);
  return m;
}

// These texts are already in code page 1252, where D6 is the capital O umlaut. The literal is
// split after the escape because the following "ff" would otherwise be read as more hex digits.
// The empty entries are not needed: headers are read as first ones, and value failures are worded
// by `compose`.
const GridMessages kFlowtimeGridTexts = {
    {"Fehler beim \xD6""ffnen der Datei \"", "\" {TFLOWTIME_PROCESS_READ}!"},
    {"Fehler beim Lesen des Headers aus Datei \"", "\" {TFLOWTIME_PROCESS_READ}!"},
    {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
};

// The grid's header and cells; the header of every grid after the first
// must agree with the FlowDir grid's.
template <class T>
bool ft_read_grid(TFLOWTIME& job, std::string_view name, std::string_view file, int32_t unit, Grid2D<T>& cells,
                  GRIDHEADER& reference, bool is_reference) {
  ft_console(std::string(" Einlesen von: ") + std::string(name), 1);
  GridReadOptions options;
  options.messages = &kFlowtimeGridTexts;
  options.dxdy = false;
  options.integer_cellsize = true;
  GRIDHEADER header;
  // Read as a first header into a fresh record, so the reader has nothing to compare it with; the
  // comparison follows below, where the message can name the FlowDir file.
  if (!grid_read_header(header, file, unit, true, options)) return false;
  if (is_reference) {
    // The FlowDir grid must therefore be read before the others: it sets the reference and the
    // job's extents, from which the result arrays are sized.
    reference = header;
    job.NCOLS = header.NCOLS;
    job.NROWS = header.NROWS;
    job.XLLCORNER = header.XLLCORNER;
    job.YLLCORNER = header.YLLCORNER;
    job.CELLSIZE = header.CELLSIZE;
    job.NODATA = header.NODATA;
    for (size_t k = 0; k < 5; ++k) job.CKEYWORD[k] = header.CKEYWORD[k];
    // The job keeps six keywords without the dx/dy pair, so the no-data keyword moves from index 7
    // to 5, where TFLOWTIME_WRITE_GRIDHEADER expects it.
    job.CKEYWORD[5] = header.CKEYWORD[7];
  } else if (!grid_header_agrees(reference, header, false)) {
    task_log_error(ft_named("In Datei \"", file, "\" sind Angaben im Header unterschiedlich zum Header in \"") +
                   std::string(trim_right_blanks(job.FlowDir.view())) + "\"!");
    return false;
  }
  // Captures `name` and `file` by reference, which holds because `options` does not outlive this
  // call.
  options.compose = [&](GridValueFailure what, int32_t row) {
    switch (what) {
      case GridValueFailure::alloc:
        return "\"" + std::string(name) + "\" konnte nicht allokiert werden {TFLOWTIME_PROCESS_READ}!";
      case GridValueFailure::open:
        return ft_named("Fehler beim Öffnen der Datei \"", file, "\" {TFLOWTIME_PROCESS_READ}!");
      case GridValueFailure::read:
      case GridValueFailure::eof: break;
    }
    std::string m = ft_named("Fehler beim Lesen der Werte aus Datei \"", file, "\" bei Zeile ");
    put_I(m, row, 0);
    return m + " {TFLOWTIME_PROCESS_READ}!";
  };
  return grid_read_values(header, file, unit, true, header.NCOLS, header.NROWS, cells, options);
}

bool ft_fail(std::string_view utf8) {
  task_log_error(ft_cp(utf8));
  return false;
}

// The keyword, blanks up to column 14 and the value without its blanks.
std::string ft_header_line(std::string_view keyword, const std::string& value) {
  // "ncols" and "  120" give "ncols", nine blanks and "120": the value starts in column 15,
  // whatever padding the number edit put before it.
  std::string line(trim_right_blanks(keyword));
  if (line.size() < 14) line.append(14 - line.size(), ' ');
  for (char c : value)
    if (c != ' ') line += c;
  return line;
}

bool ft_run(TFLOWTIME& job) {
  GridsModuleState& s = grids_state();
  const int32_t n = job.OBJNR;
  // For OBJNR 1 the inputs are units 911 to 916, the outputs 918 to 920 and the flow time unit
  // 921. TFLOWTIME_PROCESS_READ and TFLOWTIME_PROCESS_WRITE form their numbers from OBJNR again,
  // so a change of the offsets must be made there too.
  for (int32_t k = 0; k < 6; ++k) s.units.input[k] = n + 910 + k;
  for (int32_t k = 0; k < 3; ++k) s.units.output[k] = n + 917 + k;
  s.units.flowtime = n + 920;
  job.WORKFILE = flowtime_work_name();

  // A blank time-area file would be opened without a name: refused, as every
  // file a variable leaves blank, before any grid is read.
  if (!flowtime_bind(job)) return false;
  // The coefficients a variable gives are its double value, in single precision.
  if (job.IVAR_kst > 0) job.kst = static_cast<float>(TVARIA_GET_DBLE(job.IVAR_kst));
  // Without a variable index above 0 the job keeps the value it already has.
  if (job.IVAR_rhy > 0) job.rhy = static_cast<float>(TVARIA_GET_DBLE(job.IVAR_rhy));
  if (job.IVAR_deltaT_h > 0) job.deltaT_h = static_cast<float>(TVARIA_GET_DBLE(job.IVAR_deltaT_h));
  if (job.CountEzg <= 0) return ft_fail("Input für Variable \"CountEzg\" ist unzulässig (muss >0 sein)! {TFLOWTIME_PROCESS}");
  // Time classes of no width would never reach the largest flow time.
  if (!(job.deltaT_h > 0.0f)) {
    // The negated comparison above also refuses NaN, which a test for <= 0 would let through.
    return ft_fail("Input für Variable \"deltaT_h\" ist unzulässig (muss >0 sein)! {TFLOWTIME_PROCESS}");
  }
  // The order matters: the reading also allocates the node and time grids, and the flow times need
  // the finished node grid, since a path stops before a cell marked 1.
  if (!TFLOWTIME_PROCESS_READ(job) || !TLOWTIME_PROCESS_CALCNODES(job) || !TFLOWTIME_PROCESS_CALCFLOWTIME(job)) {
    return false;
  }
  // The result is kept for a moment so that the output units are closed after a failed write too;
  // the writer returns from its failures without closing.
  const bool written = TFLOWTIME_PROCESS_WRITE(job);
  for (int32_t unit : s.units.output) FILE_CLOSE(unit);
  if (!written || !TFLOWTIME_PROCESS_CALCZFL(job)) return false;
  ft_console(" Verarbeitung abgeschlossen ...", 1);
  return true;
}

}  // namespace

std::vector<std::pair<int32_t, float>>& flowtime_entries() { return g_flowtime_entries; }

// The integer grids are compared with this number, while the header gives the no-data value as a
// float: -9999.0 becomes -9999.
int32_t flowtime_nodata_int(const TFLOWTIME& job) { return static_cast<int32_t>(std::lround(job.NODATA)); }

std::string flowtime_work_name() { return "%1taskgistmpout.tmp$"; }

bool grid_write_line(int32_t unit, std::string_view line) {
  // With 2 set, two writes go through and the third fails. That failure takes the counter to -1,
  // so later writes work normally again.
  if (g_grid_write_fault >= 0 && g_grid_write_fault-- == 0) return false;
  return unit_write_line(unit, line) == UnitError::None;
}

void grid_write_fail_after(int32_t lines) { g_grid_write_fault = lines; }

// The part of the velocity that is the same for all cells, computed once per run. With kst 30 and
// rhy 0.125 it is 30 * 0.25 = 7.5.
float flowtime_velocity_factor(float kst, float rhy) { return kst * std::pow(rhy, 2.0f / 3.0f); }

float flowtime_step_hours(float length, float slope_percent, float factor) {
  // A length of 100, a slope of 4 percent and a factor of 10 give v = 10 * 0.2 = 2, so 50 seconds
  // or about 0.0139 hours. On flat ground v is 0 and the step takes 2 * 100 = 200 seconds. A
  // negative slope makes the root NaN and takes the same branch.
  const float v = factor * std::sqrt(slope_percent / 100.0f);
  const float seconds = v > 1e-6f ? length / v : 2.0f * length;  // NaN compares false
  return seconds / 3600.0f;
}

float flowtime_step_hours(float length, float slope_percent, float kst, float rhy) {
  return flowtime_step_hours(length, slope_percent, flowtime_velocity_factor(kst, rhy));
}

// An id without a job does no work and returns true. The entry list and the shared grids are
// released on success and failure alike, so results must be used within the run.
bool TFLOWTIME_PROCESS(int32_t id) {
  TFLOWTIME* job = nullptr;
  bool ok = true;
  if (TFLOWTIME_FIND(id, job)) {
    gis_progress("GIS_FLOWTIME;" + std::string(trim_right_blanks(job->SECTION.view())));
    ok = ft_run(*job);
  }
  std::vector<std::pair<int32_t, float>>().swap(g_flowtime_entries);
  TGIS_FREE_GRIDS();
  return ok;
}

bool TFLOWTIME_PROCESS_READ(TFLOWTIME& job) {
  GisWorkArrays& w = grids_state().work;
  const int32_t n = job.OBJNR;
  GRIDHEADER reference;
  if (!ft_read_grid(job, "FlowDir", job.FlowDir.view(), n + 912, w.M_I4FLOWDIR2D, reference, true) ||
      !ft_read_grid(job, "EzgId", job.EzgId.view(), n + 910, w.M_I4EZGID2D, reference, false) ||
      !ft_read_grid(job, "SystemelementId", job.SystemelementId.view(), n + 911, w.M_I4SYSELEMID2D, reference,
                    false) ||
      !ft_read_grid(job, "FlowAcc", job.FlowAcc.view(), n + 914, w.M_I4FLOWACC2D, reference, false) ||
      !ft_read_grid(job, "Slope", job.Slope.view(), n + 913, w.M_R4SLOPE2D, reference, false)) {
    return false;
  }
  // Sized from the FlowDir header once all inputs agree with it. The new cells are 0.
  if (!w.M_R4FLOWTIME2D.allocate(job.NROWS, job.NCOLS)) {
    return ft_fail("\"FlowTime\" konnte nicht allokiert werden {TFLOWTIME_PROCESS_READ}!");
  }
  if (!w.M_I4EZGNODES2D.allocate(job.NROWS, job.NCOLS)) {
    return ft_fail("\"EzgNodes\" konnte nicht allokiert werden {TFLOWTIME_PROCESS_READ}!");
  }
  return true;
}

// Gives each cell the hours from it to the end of its path. The paths become a FlowGraph, so a
// cell's time is its own step plus the finished time of the next cell, and no path is walked
// twice. Sums are kept in double and rounded to float at the end.
bool TFLOWTIME_PROCESS_CALCFLOWTIME(TFLOWTIME& job) {
  GisWorkArrays& w = grids_state().work;
  ft_console(" Berechnung der Fliesszeiten ...", 1);
  ft_console(" ... ", 1);
  const int32_t nrows = job.NROWS, ncols = job.NCOLS;
  const int32_t nd = flowtime_nodata_int(job);
  const std::span<const int32_t> dir = w.M_I4FLOWDIR2D.cells();
  const std::span<const int32_t> nodes = w.M_I4EZGNODES2D.cells();
  // The downstream cell of every cell, where the walk goes on: the next cell
  // lies in the grid, has a flow direction and is no outlet.
  FlowGraph graph;
  // The graph asks for the cells in ascending order, so the progress line appears once per row.
  int32_t row_shown = 0;
  const bool built = graph.build(static_cast<int64_t>(nrows) * ncols, [&](int32_t c) {
    // With 5 columns, cell 7 is row 2, column 3.
    const int32_t r = c / ncols + 1, col = c % ncols + 1;
    if (r != row_shown) {
      row_shown = r;
      std::string line = " Verarbeitung von Zeile: ";
      put_I(line, r, 8);
      ft_console(line, 0);
    }
    int32_t dr = 0, dc = 0;
    const int32_t code = dir[static_cast<size_t>(c)];
    if (code == nd || !d8_step(code, dr, dc)) return -1;
    const int32_t nr = r + dr, nc = col + dc;
    // The column must be tested by itself: in row-major numbering a step east from the last column
    // would land on the first cell of the next row.
    if (nr < 1 || nr > nrows || nc < 1 || nc > ncols) return -1;
    const int32_t next = flow_cell(nr, nc, ncols);
    // The path then ends in the current cell, whose time stays 0; the step into the outlet is not
    // counted.
    if (dir[static_cast<size_t>(next)] == nd || nodes[static_cast<size_t>(next)] == 1) return -1;
    return next;
  });
  std::vector<double> hours;
  try {
    if (built) hours.assign(static_cast<size_t>(nrows) * static_cast<size_t>(ncols), 0.0);
  } catch (const std::bad_alloc&) {
  }
  // A failed allocation leaves `hours` empty, which the size test finds. A grid without cells
  // passes it.
  if (!built || hours.size() != static_cast<size_t>(nrows) * static_cast<size_t>(ncols)) {
    return ft_fail("\"FlowTime\" konnte nicht allokiert werden {TFLOWTIME_PROCESS_CALCFLOWTIME}!");
  }
  const std::span<const float> slope = w.M_R4SLOPE2D.cells();
  // A diagonal step is longer by the square root of 2: 141.42 for a cell size of 100.
  const float straight = job.CELLSIZE, diagonal = job.CELLSIZE * 1.4142135f;
  const float factor = flowtime_velocity_factor(job.kst, job.rhy);
  const auto step = [&](int32_t c) {
    const int32_t code = dir[static_cast<size_t>(c)];
    const bool diag = code == 2 || code == 8 || code == 32 || code == 128;
    // The slope is that of the cell flowed into, so `step` may only be called for a cell that has
    // a next one. Ring cells have one, and the loop over the order tests for it.
    return static_cast<double>(flowtime_step_hours(diag ? diagonal : straight,
                                                   slope[static_cast<size_t>(graph.next(c))], factor));
  };
  // A ring: each of its cells walks once round and stops before itself, so
  // its time is the ring's time without the step into it.
  const std::vector<int32_t>& ring = graph.ring_cells();
  // The rings come before the loop over the order, because cells that drain into a ring add the
  // time of the ring cell they reach.
  for (int32_t k = 0; k < graph.ring_count(); ++k) {
    const int32_t a = graph.ring_start()[static_cast<size_t>(k)], b = graph.ring_start()[static_cast<size_t>(k) + 1];
    // For a ring a, b, c with steps 1, 2 and 3 the total is 6; a gets 6 - 3 = 3, its own step and
    // that of b.
    double total = 0.0;
    for (int32_t i = a; i < b; ++i) total += step(ring[static_cast<size_t>(i)]);
    for (int32_t i = a; i < b; ++i) {
      // The cell that flows into the ring's first cell is its last one.
      const int32_t before = ring[static_cast<size_t>(i == a ? b - 1 : i - 1)];
      hours[static_cast<size_t>(ring[static_cast<size_t>(i)])] = total - step(before);
    }
  }
  if (!ring.empty()) {
    // The rings are listed by their lowest cell, so this is the lowest-numbered ring cell of the
    // grid. Rings are reported once as a warning and do not fail the run.
    const int32_t first = ring.front();
    std::string m = ft_named("In Datei \"", job.FlowDir.view(), "\" laufen die Fliessrichtungen von ");
    put_I(m, static_cast<int64_t>(ring.size()), 0);
    m += " Zellen in ";
    put_I(m, graph.ring_count(), 0);
    m += " Ringe (erste Ringzelle: Zeile ";
    put_I(m, first / ncols + 1, 0);
    m += ", Spalte ";
    put_I(m, first % ncols + 1, 0);
    m += ft_cp("); die Fliesswege enden vor der ersten schon durchlaufenen Zelle! {TFLOWTIME_PROCESS_CALCFLOWTIME}");
    task_log_warning(m);
  }
  // Downstream cells first: a cell's time is its step and the time of the
  // cell it drains into.
  const std::vector<int32_t>& order = graph.order();
  // The order lists a cell before the one it drains into, so it is walked backwards. Cells without
  // a next one keep 0.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t c = *it;
    const int32_t next = graph.next(c);
    if (next >= 0) hours[static_cast<size_t>(c)] = step(c) + hours[static_cast<size_t>(next)];
  }
  // Frees the graph's arrays before the entry list is allocated. `ring` and `order` refer into the
  // graph and must not be used below.
  graph.release();
  const std::span<float> out = w.M_R4FLOWTIME2D.cells();
  const std::span<const int32_t> ids = w.M_I4SYSELEMID2D.cells();
  // Counted first so that the list is reserved in full inside the try block; the emplace_back
  // calls below then need no further memory and cannot throw for lack of it.
  size_t with_id = 0;
  for (size_t c = 0; c < out.size(); ++c)
    if (dir[c] != nd && ids[c] != nd) ++with_id;
  try {
    g_flowtime_entries.clear();
    g_flowtime_entries.reserve(with_id);
  } catch (const std::bad_alloc&) {
    return ft_fail("\"FlowTime\" konnte nicht allokiert werden {TFLOWTIME_PROCESS_CALCFLOWTIME}!");
  }
  for (size_t c = 0; c < out.size(); ++c) {
    if (dir[c] == nd) {
      out[c] = static_cast<float>(nd);
      continue;
    }
    out[c] = static_cast<float>(hours[c]);
    // The entry takes the rounded float, so the list and the grid hold the same number.
    if (ids[c] != nd) g_flowtime_entries.emplace_back(ids[c], out[c]);
  }
  return true;
}

bool TFLOWTIME_WRITE_GRIDHEADER(const TFLOWTIME& job, int32_t unit, std::string_view file) {
  std::string v[6];
  put_I(v[0], job.NCOLS, 0);
  put_I(v[1], job.NROWS, 0);
  put_F(v[2], job.XLLCORNER, 15, 6);
  put_F(v[3], job.YLLCORNER, 15, 6);
  // The cell size was read as a whole number, so the cast loses nothing.
  put_I(v[4], static_cast<int64_t>(job.CELLSIZE), 0);
  put_F(v[5], job.NODATA, 10, 0);
  for (size_t k = 0; k < 6; ++k) {
    // Keywords and values are paired by index, and the lines follow the order in which the header
    // reader takes them.
    if (!grid_write_line(unit, ft_header_line(job.CKEYWORD[k].view(), v[k]))) {
      return ft_fail(ft_named("Fehler beim Schreiben des Headers in Datei \"", file,
                              "\" {TFLOWTIME_WRITE_GRIDHEADER}!"));
    }
  }
  return true;
}

bool TFLOWTIME_PROCESS_WRITE(TFLOWTIME& job) {
  GisWorkArrays& w = grids_state().work;
  const int32_t n = job.OBJNR;
  const size_t ncols = static_cast<size_t>(job.NCOLS > 0 ? job.NCOLS : 0);
  std::string line;
  // Mode 3 opens for writing, where the readers pass 1. The failure returns below leave the unit
  // open, and ft_run closes it.
  const auto open = [&](std::string_view file, int32_t unit) {
    if (FILE_OPEN_TEXT(unit, file, 3) == 1) return true;
    return ft_fail(ft_named("Fehler beim Öffnen der Datei \"", file, "\" {TFLOWTIME_PROCESS_WRITE}!"));
  };
  const auto values_failed = [&](std::string_view file) {
    return ft_fail(ft_named("Fehler beim Schreiben der Werte in Datei \"", file, "\" {TFLOWTIME_PROCESS_WRITE}!"));
  };

  ft_console(" Schreiben von: FlowTime", 1);
  const std::string_view times = job.OutputFlowTime.view();
  if (!open(times, n + 917)) return false;
  // A header that fails leaves a grid that cannot be read: the run fails.
  if (!TFLOWTIME_WRITE_GRIDHEADER(job, n + 917, times)) return false;
  // A value takes a separating blank and ten columns, so 4 columns make a line of 44 characters.
  // The length stays the same, and put_F_run overwrites the line for each row.
  line.assign(ncols * 11, ' ');
  for (int32_t r = 1; r <= job.NROWS; ++r) {
    put_F_run(line.data(), w.M_R4FLOWTIME2D.row(r), 10, 2, ' ');
    if (!grid_write_line(n + 917, line)) return values_failed(times);
  }
  FILE_CLOSE(n + 917);

  ft_console(" Schreiben von: EzgNodes", 0);
  const std::string_view nodes = job.OutputEzgNodes.view();
  if (!open(nodes, n + 918)) return false;
  if (!TFLOWTIME_WRITE_GRIDHEADER(job, n + 918, nodes)) return false;
  for (int32_t r = 1; r <= job.NROWS; ++r) {
    // The same layout of a blank and ten columns, but built anew for each row, so the line has to
    // be emptied first.
    line.clear();
    for (int32_t v : w.M_I4EZGNODES2D.row(r)) {
      line += ' ';
      put_I(line, v, 10);
    }
    if (!grid_write_line(n + 918, line)) return values_failed(nodes);
  }
  FILE_CLOSE(n + 918);
  return true;
}

}  // namespace qx
