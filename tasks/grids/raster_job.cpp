/*
 * Reduces a chosen block of cells of an ASCII grid to a single number and writes that number to a
 * text file. One attribute table describes the job's settings; the generic life cycle uses it
 * through the kit, and TASCGRD_PROCESS binds it again at the start of a run. A run then goes one
 * way: check the modes and the date, read the grid into the work arrays of grids_state(), build
 * the list of selected cells, reduce it and write the file. The reduction looks at the raw cells
 * again, so the work array filled by the reading must stay untouched until it is done. Each step
 * that fails logs its own message and returns false, which ends the run.
 */
#include "tasks/grids/raster_job.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kRasterJobsTexts = {
    "TASK-ASCGRD",
    "Unable to allocate TASK-ASCGRD {Container}!",
    "no empty TASK-ASCGRD Type left {Create}!",
    "",
    "Unable to allocate TASK-ASCGRD {ID}!",
    "Unable to allocate ASCGRD {Create}!"};
JobContainer<TASCGRD> g_raster_jobs{kRasterJobsTexts};

}  // namespace

JobContainer<TASCGRD>& raster_jobs() { return g_raster_jobs; }

namespace {

using ASC = TASCGRD;

// V: the key must name a task variable.
std::string ascgrd_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}
// The tail is a template parameter so that each instance is a plain function with the signature
// the not_found entries take. A string literal cannot be a template argument, which is why the
// tails below are named arrays with static storage.
template <const char* Tail>
std::string ascgrd_set_to(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key, Tail);
}
constexpr char kInteger[] = " Set to 0=INTEGER  !";
constexpr char kAverage[] = " Set to 0=AVERAGE  !";
constexpr char kValuesOnly[] = " Set to 0=Values only!";
constexpr char kFalse[] = " Set to FALSE  !";
constexpr char kScaling[] = " Set to 1.0  !";

// At PROCESS an Input or Output variable without text ends the job.
constexpr AttrText kRasterUnset = AttrText(
    [](std::string_view, std::string_view, std::string_view number) { return "Variable \"%" + std::string(number); },
    "\" not set! {TASCGRD_PROCESS}");

// Each entry ties a key to the member that receives its value and to the IVAR_ member for the task
// variable. The same table serves the kit below and the binding in TASCGRD_PROCESS, so a new
// setting needs its member, its IVAR_ member and one entry here.
constexpr JobAttribute<ASC> kASCAttributes[] = {
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](ASC& j) { return TextOut(j.Key); }, .variable = &ASC::IVAR_Key},
     .not_found = gis_msg_notfound_plain,
     .absent_sets = true,
     .doc = "A label of the job, written into the result file's header (OutMode 1)."},
    {.key = "Input",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](ASC& j) { return TextOut(j.Input); }, .variable = &ASC::IVAR_Input},
     .not_found = ascgrd_variable,
     .absent = AttrAbsent::fail_error,
     .absent_sets = true,
     .unset = kRasterUnset,
     .doc = "The ASCII raster grid to read. Must be a task variable (`%n`); a plain value, or a variable whose value is blank, makes the job fail.",
     .doc_type = "FILE"},
    {.key = "Output",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](ASC& j) { return TextOut(j.Output); }, .variable = &ASC::IVAR_Output},
     .not_found = ascgrd_variable,
     .absent = AttrAbsent::fail_error,
     .absent_sets = true,
     .unset = kRasterUnset,
     .doc = "The result file, written anew by every run. Must be a task variable (`%n`), as Input.",
     .doc_type = "FILE"},
    {.key = "ReadCols",
     .kind = AttrKind::STRING,
     .target = {.text = [](ASC& j) { return TextOut(j.ReadCols); }, .variable = &ASC::IVAR_ReadCols},
     .not_found = gis_msg_notfound_plain,
     .absent = AttrAbsent::fail,
     .absent_value = "ALL",
     .absent_sets = true,
     .doc = "The columns of the cells to combine; column 1 is the western edge. A position outside the grid, or an item that is no number, makes the run fail. Absent or empty: the job fails.",
     .doc_values = "ALL: every column (the word may stand anywhere in the text, in any case)\n<n>,<n>,...: the columns listed, repeats counting again\n<first>-<last>: the columns first to last (a last below first selects nothing)\n<n>: that column alone"},
    {.key = "ReadRows",
     .kind = AttrKind::STRING,
     .target = {.text = [](ASC& j) { return TextOut(j.ReadRows); }, .variable = &ASC::IVAR_ReadRows},
     .not_found = gis_msg_notfound_plain,
     .absent = AttrAbsent::fail,
     .absent_value = "ALL",
     .absent_sets = true,
     .doc = "The rows of the cells to combine, as ReadCols; row 1 is the southern edge (the last data line of the grid file). Absent or empty: the job fails.",
     .doc_values = "ALL: every row\n<n>,<n>,...: the rows listed\n<first>-<last>: the rows first to last\n<n>: that row alone"},
    {.key = "RasterType",
     .kind = AttrKind::INT,
     .target = {.int4 = &ASC::RasterType, .variable = &ASC::IVAR_RasterType},
     .not_found = ascgrd_set_to<kInteger>,
     .absent_sets = true,
     .doc = "The kind of the grid's cells. Any other value makes the run fail. With integer cells the factor Scaling is rounded to a whole number first.",
     .doc_values = "0: integer cells\n1: real cells",
     .doc_default = "0"},
    {.key = "CalcMode",
     .kind = AttrKind::INT,
     .target = {.int4 = &ASC::CalcMode, .variable = &ASC::IVAR_CalcMode},
     .not_found = ascgrd_set_to<kAverage>,
     .absent_sets = true,
     .doc = "How the selected cells that hold data are combined into the one result (a cell holding the grid's no-data value is left out). When no cell holds data, average, minimum and maximum give -9999.999 (a WARNING). Any other value makes the run fail.",
     .doc_values = "0: average\n1: sum (0.0 when no cell holds data)\n2: minimum\n3: maximum",
     .doc_default = "0"},
    {.key = "OutMode",
     .kind = AttrKind::INT,
     .target = {.int4 = &ASC::OutMode, .variable = &ASC::IVAR_OutMode},
     .not_found = ascgrd_set_to<kValuesOnly>,
     .absent_sets = true,
     .doc = "The form of the result file. Any other value makes the run fail.",
     .doc_values = "0: the value line only\n1: a header naming the job, then the value line",
     .doc_default = "0"},
    {.key = "Date",
     .kind = AttrKind::STRING,
     .target = {.text = [](ASC& j) { return TextOut(j.Date); }, .variable = &ASC::IVAR_Date},
     .not_found = gis_msg_notfound_plain,
     .absent = AttrAbsent::fail,
     .absent_sets = true,
     .doc = "The grid's date, written before the value in the form YYYY-MM-DDThh:mm:00Z (the seconds always 00). Its form is told by its length; a text of another length (e.g. one character) means no date, and the value line holds the value alone. A date that is not valid makes the run fail. Absent or empty: the job fails.",
     .doc_values = "YYYYMMDD hh:mm: 14 characters\nYYYYMMDD hh:mm:ss: 17 characters\nDD.MM.YYYY hh:mm: 16 characters\nDD.MM.YYYY hh:mm:ss: 19 characters\nYYYY-MM-DDThh:mm:ssZ: 20 characters",
     .doc_type = "DATE"},
    {.key = "CommentHeader",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ASC::CommentHeader, .variable = &ASC::IVAR_CommentHeader},
     .not_found = ascgrd_set_to<kFalse>,
     .absent_sets = true,
     .doc = "With OutMode 1: the header lines after the first begin with `#` as well, so that the file reads as a value line behind comments.",
     .doc_values = "0: header lines as they are\n1: header lines begin with `#`",
     .doc_default = "0"},
    {.key = "Scaling",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &ASC::Scaling, .variable = &ASC::IVAR_Scaling},
     .not_found = ascgrd_set_to<kScaling>,
     .absent_value = "1.0",
     .absent_sets = true,
     .doc = "The factor every selected cell value is multiplied by before the cells are combined; with integer cells (RasterType 0) it is rounded to the nearest whole number first (0.4 gives 0, 2.6 gives 3)."},
};

}  // namespace

namespace {

// The job's own header; without it the job stays in its slot and cannot run.
void raster_created(TASCGRD& job, int32_t) {
  // The fault flag is cleared as it is used, so it costs one job its header and the next job
  // created gets one again. TASCGRD_PROCESS_HEADER later stops the job that went without.
  GridsModuleState& s = grids_state();
  if (s.raster_header_fault) {
    s.raster_header_fault = false;
    task_log_error("Unable to allocate GRIDHEADER {Create}!");
  } else {
    job.HEADER.emplace();
  }
}

constexpr JobDocEntry kRasterOutputs[] = {
    {"Output",
     "A text file written anew by every run. With OutMode 1 it begins with a header: `#RASTER Result` and the "
     "date and time of the run; `[HEADER]`; `Key=`, `Input=`, `ReadCols=`, `ReadRows=` with their values (the "
     "selections upper-cased); `NODATA_value=` and the grid's no-data value; `[VALUES]` (with CommentHeader 1 "
     "these lines begin with `#`). Then the value line: a blank, the date as YYYY-MM-DDThh:mm:00Z when a Date was "
     "given, and the result in 15 characters (seven significant digits, the scientific form below 0.1 and from "
     "10 000 000, 0 included), in the grid's unit times Scaling."},
};

// Connects the generic life cycle to this job type: its container, the members for number, ID and
// section, the attribute table and the hooks. The kit is a template argument of JobLife, so it
// must stay a constant with static storage. The process hook passes on only the ID and ignores the
// JobCall.
constexpr JobKit<TASCGRD> kRasterKit = {
    .jobs = raster_jobs,
    .terminate = TGIS_TERMINATE,
    .release = TASCGRD_RELEASE_WORK,
    .number = &TASCGRD::OBJNR,
    .id = &TASCGRD::ID,
    .created = raster_created,
    .preamble = {gis_progress, [](std::string_view file) { return std::string("Unable to open \"" + std::string(trim_right_blanks(file)) + "!"); }, task_log_error},
    .read_mark = "{TASCGRD_READ}",
    .section = &TASCGRD::SECTION,
    .attributes = kASCAttributes,
    .process = [](int32_t id, const JobCall&) { return TASCGRD_PROCESS(id); },
    .doc = JobDoc<TASCGRD>{
        .summary = "Combines a block of cells of one ASCII raster grid into one value and writes it, with the "
                   "grid's date, to a small result file. The cells are chosen by column and row, their values "
                   "multiplied by Scaling, and their average, sum, minimum or maximum taken, leaving out the "
                   "grid's no-data cells. The grid and the result file are named by task variables, so that one "
                   "job serves every input element of the task.",
        .outputs = kRasterOutputs},
};
using RasterLife = JobLife<TASCGRD, kRasterKit>;

}  // namespace

JobTypeOps TASCGRD_OPS() { return RasterLife::ops(); }
bool TASCGRD_INI(int32_t n) { return RasterLife::INI(n); }
int32_t TASCGRD_CREATE() { return RasterLife::CREATE(); }
TASCGRD* TASCGRD_GET(int32_t slot) { return RasterLife::FIND(slot); }
bool TASCGRD_FIND(int32_t id, TASCGRD*& job) {
  job = RasterLife::FIND(id);
  return job != nullptr;
}
void TASCGRD_RELEASE() {
  TASCGRD_RELEASE_WORK();
  raster_jobs().FREE();
}

bool TASCGRD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return RasterLife::READ(id, section, unit, file);
}

// Must run before any other step of the processing, because the steps that follow dereference
// job.HEADER without a test of their own.
bool TASCGRD_PROCESS_HEADER(const TASCGRD& job) {
  if (job.HEADER) return true;
  task_log_error("RASTER job without grid header {TASCGRD_PROCESS}!");
  return false;
}

namespace {

// Returns false in every case, so a caller can log and leave in one return statement.
bool ascgrd_fail(std::string message) {
  task_log_error(message);
  return false;
}

// The positions of one axis of the selection: all, a list or a range.
struct AxisSelection {
  bool all = false;
  int32_t first = 0;  // a range
  int32_t last = -1;
  bool range = false;
  std::vector<int32_t> list;
  // Both ends of a range count: 3 to 7 gives 5. A range that runs backwards gives zero or less (7
  // to 3 gives -3), so callers must test for a positive count before they multiply or allocate.
  // The 64-bit sum keeps the + 1 from overflowing.
  int64_t count() const {
    if (range) return static_cast<int64_t>(last) - first + 1;
    return static_cast<int64_t>(list.size());
  }
  // Takes k from 0 to count() - 1 and does not check it; for the range 3 to 7, k = 2 gives
  // position 5.
  int32_t at(int64_t k) const { return range ? first + static_cast<int32_t>(k) : list[static_cast<size_t>(k)]; }
};

// An item of the selection text read as an integer from its first 8
// characters; a blank item is 0.
bool ascgrd_item(std::string_view item, int32_t& v) {
  // Set first so that the result does not depend on what the caller's variable held before.
  v = 0;
  return read_I(item.substr(0, 8), v) == EDIT_OK;
}

// The positions of the text for an axis of the extent; false after message
// 6 for an item that does not read or a position outside 1..extent.
bool ascgrd_axis(std::string_view text, int32_t extent, std::string_view name, AxisSelection& sel) {
  const std::string_view t = trim_right_blanks(text);
  const auto bad = [&] {
    return ascgrd_fail("Invalid entry found in variable: " + std::string(name) + " {TASCGRD_PROCESS_READ_PTS}!");
  };
  const auto inside = [&](int32_t v) { return v >= 1 && v <= extent; };
  bool list = true;
  bool range = false;
  bool all = false;
  // The search is for capitals only, so the text must have been upper-cased, as TASCGRD_PROCESS
  // does. The three tests run from weak to strong, each clearing the flags of those before it: a
  // comma overrules ALL, and a dash overrules both. A text with none of the marks, such as "7", is
  // taken as a list of one item.
  if (t.find("ALL") != std::string_view::npos) all = true, list = false;
  if (t.find(',') != std::string_view::npos) list = true, all = false;
  if (t.find('-') != std::string_view::npos) range = true, list = false, all = false;
  sel = AxisSelection{};
  // ALL is stored as the range 1 to extent, so a large grid needs no list of positions and the
  // users of the selection have one case less.
  if (all) {
    sel.range = true;
    sel.first = 1;
    sel.last = extent;
    return true;
  }
  // With an extent of 10, "3-7" selects five positions, "8-12" fails on its upper end and "7-3" is
  // accepted as an empty selection.
  if (range) {
    int32_t a = 0, b = 0;
    if (!ascgrd_item(STR_ITEM(t, "-", 1).view(), a) || !ascgrd_item(STR_ITEM(t, "-", 2).view(), b)) return bad();
    sel.range = true;
    sel.first = a;
    sel.last = b;
    // An empty range names no cell and needs no test of its ends.
    if (b >= a && (!inside(a) || !inside(b))) return bad();
    return true;
  }
  (void)list;
  // The end flag is tested only after the item has been stored, so the last item is kept. Nothing
  // removes duplicates or sorts: "5,2,5" gives 5, 2, 5, and position 5 then weighs twice in a sum
  // or an average.
  for (int32_t n = 1;; ++n) {
    bool at_end = false;
    const Text512 item = STR_ITEM(t, ",", n, &at_end);
    int32_t v = 0;
    if (!ascgrd_item(item.view(), v)) return bad();
    // This also turns away a blank item, because it was read as 0.
    if (!inside(v)) return bad();
    sel.list.push_back(v);
    if (at_end) break;
  }
  return true;
}

// The date of the job into its date value; false after message 5.
bool ascgrd_date(TASCGRD& job) {
  // The length alone picks the form. Every form is brought to the 17 characters of YYYYMMDD
  // hh:mm:ss: 14 characters lack only the seconds and get ":00", 16 and 19 are the German forms,
  // 17 fits already and 20 is the ISO form. Any other length leaves intern empty, which means no
  // date and is not an error.
  const std::string_view d = trim_right_blanks(job.Date.view());
  FixedText<17> intern;
  switch (d.size()) {
    case 14:
      intern = std::string(d) + ":00";
      break;
    case 16:
    case 19:
      DATE_GER2INTERN(d, intern);
      break;
    case 17:
      intern = d;
      break;
    case 20:
      intern = DATE_ISO2INTERN(d).view();
      break;
    default:
      break;
  }
  if (!intern.empty()) {
    if (!DATE_CHECK(intern)) {
      return ascgrd_fail("Variable \"Date\" is not a valid format! {TASCGRD_PROCESS}");
    }
  }
  // The negative number marks a job without a date; TASCGRD_PROCESS_WRITE prints a date only when
  // DATE is above 0. It is set in every run, so the date of an earlier run cannot linger.
  job.DATE = intern.empty() ? -16777216.0 : DATE_TEXT2R8(intern.view());
  return true;
}

}  // namespace

// Appends exactly 15 characters on either path: 11 plus 4 blanks in the fixed form, or 15 in the
// scientific form. Zero, and a NaN, for which the first comparison is false, take the scientific
// form.
void tascgrd_put_value(std::string& out, float v) {
  const double a = std::fabs(static_cast<double>(v));
  // The small margin lets in values that seven digits would round up to 0.1.
  if (a >= 0.1 - 0.5e-8) {
    double bound = 1.0;
    for (int k = 0; k <= 7; ++k, bound *= 10.0) {
      // Finds the decade of the value and gives it the decimals that make seven digits: 123.456 is
      // below 1000 at k = 3, gets 4 decimals and prints as 123.4560. Half a unit of the last digit
      // is taken off the bound, so a value that would round up to the next power of ten moves on
      // to the next k and does not print with eight digits. At k = 7 the limit is 9999999.5 with
      // no decimals left; anything from there on goes to the scientific form.
      if (a < bound - 0.5 * bound * 1e-7) {
        put_F(out, v, 11, 7 - k);
        out.append(4, ' ');
        return;
      }
    }
  }
  put_ES(out, v, 15, 7);
}

// Needs the extents of the grid in job.HEADER, so it runs after the grid has been read. Both axes
// are checked before the old selection is dropped; from then on a failure leaves an empty list
// with NPOINTS 0.
bool TASCGRD_PROCESS_READ_PTS(TASCGRD& job) {
  const GRIDHEADER& h = *job.HEADER;
  AxisSelection cols, rows;
  if (!ascgrd_axis(job.ReadCols.view(), h.NCOLS, "ReadCols", cols)) return false;
  if (!ascgrd_axis(job.ReadRows.view(), h.NROWS, "ReadRows", rows)) return false;
  const int64_t nc = cols.count();
  const int64_t nr = rows.count();
  // Both counts are tested first because two backward ranges would multiply to a positive number:
  // -3 * -3 = 9. The product of two positive counts fits in 64 bits, as neither exceeds the 32-bit
  // range.
  const int64_t n = nc > 0 && nr > 0 ? nc * nr : 0;
  // Swapping with an empty vector gives the old memory back, which clear() would not do, so the
  // old and new lists are never held together.
  std::vector<XY_CELL>().swap(job.PTRXY);
  job.NPOINTS = 0;
  const auto no_room = [] {
    return ascgrd_fail("Unable to allocate the points to be extracted {TASCGRD_PROCESS_READ_PTS}!");
  };
  // NPOINTS and the NUMBER of a cell are 32-bit, so a larger selection could not be numbered.
  if (n > std::numeric_limits<int32_t>::max()) return no_room();
  try {
    job.PTRXY.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return no_room();
  }
  size_t k = 0;
  // Columns run fastest. Rows "2,4" with columns "1-3" give (2,1), (2,2), (2,3), (4,1), (4,2),
  // (4,3), so the cell with NUMBER 5 is row 4, column 2. NUMBER counts from 1, k from 0.
  for (int64_t r = 0; r < nr && n > 0; ++r) {
    const int32_t row = rows.at(r);
    for (int64_t c = 0; c < nc; ++c, ++k) {
      XY_CELL& cell = job.PTRXY[k];
      cell.ROW = row;
      cell.COL = cols.at(c);
      cell.NUMBER = static_cast<int32_t>(k + 1);
    }
  }
  job.NPOINTS = static_cast<int32_t>(n);
  return true;
}

// Reads the header first, because its NCOLS and NROWS size the reading of the cells. On success
// the work array of the job's RasterType is filled and each entry of PTRXY carries its scaled
// value; TASCGRD_REDUCE relies on both.
bool TASCGRD_PROCESS_READ(TASCGRD& job, int32_t unit) {
  GRIDHEADER& h = *job.HEADER;
  const std::string_view input = job.Input.view();
  if (!TGIS_READ_GRD(h, input, unit, true)) return false;
  // The cells are read before the selection is built: the reader's checks
  // of the header's extents against the file come first, so no selection
  // is sized by a header that the file cannot hold.
  GisWorkArrays& w = grids_state().work;
  // The array of the other cell type is released before the reading, so a run does not hold an
  // earlier grid next to its own.
  if (job.RasterType == 0) {
    w.M_R4GRD2D.release();
    if (!TGIS_READ_GRD_INT(h, input, unit, true, h.NCOLS, h.NROWS, w.M_IGRD2D, true)) return false;
  } else {
    w.M_IGRD2D.release();
    if (!TGIS_READ_GRD_SNGL(h, input, unit, true, h.NCOLS, h.NROWS, w.M_R4GRD2D, true)) return false;
  }
  if (!TASCGRD_PROCESS_READ_PTS(job)) return false;
  // The scaled value: the cell (an integer converted to single precision)
  // times Scaling.
  const float s = job.Scaling;
  // The indexing is within the grid because the selection was checked against the extents the
  // array was read with. No-data cells are scaled like the rest, so VALUE can no longer tell them
  // apart.
  if (job.RasterType == 0) {
    for (XY_CELL& c : job.PTRXY) c.VALUE = static_cast<float>(w.M_IGRD2D(c.ROW, c.COL)) * s;
  } else {
    for (XY_CELL& c : job.PTRXY) c.VALUE = w.M_R4GRD2D(c.ROW, c.COL) * s;
  }
  return true;
}

bool TASCGRD_REDUCE(TASCGRD& job) {
  const GRIDHEADER& h = *job.HEADER;
  const GisWorkArrays& w = grids_state().work;
  const float nodata = h.NODATA;
  // Tests the raw cell and not VALUE: with Scaling 0.1 a no-data cell of -9999 has the VALUE
  // -999.9 and would pass as data. Near -9999 neighbouring single precision numbers lie about
  // 0.001 apart, so there the tolerance amounts to equality. A NaN cell fails the comparison and
  // is left out.
  const auto counts = [&](const XY_CELL& c) {
    const float raw = job.RasterType == 0 ? static_cast<float>(w.M_IGRD2D(c.ROW, c.COL)) : w.M_R4GRD2D(c.ROW, c.COL);
    return std::fabs(raw - nodata) >= 1e-6f;
  };
  float sum = 0.0f;
  float low = 1e15f;
  float high = -1e15f;
  int32_t n = 0;
  for (const XY_CELL& c : job.PTRXY) {
    if (!counts(c)) continue;
    ++n;
    sum += c.VALUE;
    if (c.VALUE < low) low = c.VALUE;
    if (c.VALUE > high) high = c.VALUE;
  }
  // The sum is settled before the test for an empty selection, because a sum over no cells is a
  // valid 0.0, whereas the other modes have no result then.
  if (job.CalcMode == 1) {
    job.RESULT = sum;
    return true;
  }
  // False here means "nothing to combine" and is no failure: RESULT is set, and the caller warns
  // and still writes the file.
  if (n == 0) {
    job.RESULT = MISSING_VALUE;
    return false;
  }
  switch (job.CalcMode) {
    case 0:
      job.RESULT = sum / static_cast<float>(n);
      break;
    case 2:
      job.RESULT = low;
      break;
    // Stands for mode 3, the maximum; TASCGRD_PROCESS has already refused values outside 0 to 3.
    default:
      job.RESULT = high;
      break;
  }
  return true;
}

bool TASCGRD_PROCESS_WRITE(const TASCGRD& job, int32_t unit) {
  const std::string_view out = job.Output.view();
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    return ascgrd_fail("Unable to write file \"" + std::string(trim_right_blanks(out)) +
                       "\" for variableOutput {TASCGRD_PROCESS_WRITE}!");
  }
  bool ok = true;
  // After the first failed line the rest are skipped, as ok is tested before the write. The
  // function still runs on to FILE_CLOSE and reports the failure once at the end.
  const auto put = [&](std::string_view line) { ok = ok && unit_write_line(unit, line) == UnitError::None; };
  if (job.OutMode == 1) {
    const std::string p = job.CommentHeader ? "#" : "";
    // This first line begins with # whatever CommentHeader says; the prefix p applies to the
    // header lines after it.
    put("#RASTER Result " + std::string(trim_right_blanks(DATETIME_TEXT().view())));
    put(p + "[HEADER]");
    put(p + "Key=" + std::string(trim_right_blanks(job.Key.view())));
    put(p + "Input=" + std::string(trim_right_blanks(job.Input.view())));
    put(p + "ReadCols=" + std::string(trim_right_blanks(job.ReadCols.view())));
    put(p + "ReadRows=" + std::string(trim_right_blanks(job.ReadRows.view())));
    std::string nodata = p + "NODATA_value=";
    // The header keeps the no-data value as a real number, so for an integer grid it is cut to a
    // whole one: -9999.0 is written as -9999 in 8 columns.
    if (job.RasterType == 0) {
      put_I(nodata, static_cast<int64_t>(std::trunc(job.HEADER->NODATA)), 8);
    } else {
      put_F(nodata, job.HEADER->NODATA, 12, 3);
    }
    put(nodata);
    put(p + "[VALUES]");
  }
  std::string line = " ";
  // Skipped for a job without a date, whose line is then the leading blank and the value field
  // alone.
  if (job.DATE > 0.0) {
    FixedText<17> intern;
    DATE_R82TEXT(job.DATE, intern);
    FixedText<20> iso;
    DATE_INTERN2ISO(intern.view(), iso);
    line += iso.view();
  }
  // No separator is added after the date: the value field is right-aligned with at least one blank
  // in front, even for a negative number with all seven digits.
  tascgrd_put_value(line, job.RESULT);
  put(line);
  FILE_CLOSE(unit);
  if (!ok) {
    return ascgrd_fail("Unable to write file \"" + std::string(trim_right_blanks(out)) +
                       "\" for variableOutput {TASCGRD_PROCESS_WRITE}!");
  }
  return true;
}

// An ID without a job returns true, so it does not count as a failed run.
bool TASCGRD_PROCESS(int32_t id) {
  TASCGRD* found = nullptr;
  if (!TASCGRD_FIND(id, found)) return true;
  TASCGRD& job = *found;
  gis_progress("RASTER;" + std::string(trim_right_blanks(job.SECTION.view())));
  if (!TASCGRD_PROCESS_HEADER(job)) return false;
  // Binding at each run, and not only at READ, is what lets one job serve changing task variables.
  // The mode checks below have to follow it, since they test the values it has just set.
  if (!bind_job_attributes<ASC>(kASCAttributes, job)) return false;
  if (job.RasterType != 0 && job.RasterType != 1) {
    return ascgrd_fail("Variable \"RasterType\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}");
  }
  if (job.CalcMode < 0 || job.CalcMode > 3) {
    return ascgrd_fail("Variable \"CalcMode\" is invalid. Must be 0 or 3! {TASCGRD_PROCESS}");
  }
  if (job.OutMode != 0 && job.OutMode != 1) {
    return ascgrd_fail("Variable \"OutMode\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}");
  }
  if (!ascgrd_date(job)) return false;
  // ascgrd_axis looks for ALL in capitals, so this must come before the reading. The result file
  // shows the upper-cased texts as well.
  job.ReadCols = STR_UPPER_COPY(job.ReadCols.view());
  job.ReadRows = STR_UPPER_COPY(job.ReadRows.view());
  gis_progress("RASTER; Processing cols: " + std::string(trim_right_blanks(job.ReadCols.view())) +
               " / rows: " + std::string(trim_right_blanks(job.ReadRows.view())));
  // The two numbers of a job are neighbours, so those of consecutive jobs overlap: OBJNR 1 writes
  // on 622 and OBJNR 2 reads on 622. A job must therefore have closed its units before the next
  // one runs.
  const int32_t read_unit = 620 + job.OBJNR;
  const int32_t write_unit = 621 + job.OBJNR;
  // A bad selection ends up here too, since the reading step also builds the list of cells; its
  // own message is then followed by this one.
  if (!TASCGRD_PROCESS_READ(job, read_unit)) {
    return ascgrd_fail("Error while reading header of file \"" + std::string(trim_right_blanks(job.Input.view())) +
                       "\" {TASCGRD_PROCESS_READ}!");
  }
  // Only a warning, because the missing value in RESULT is still written, so the result file
  // exists for this run as well.
  if (!TASCGRD_REDUCE(job)) {
    task_log_warning("No valid cell selected in \"" + std::string(trim_right_blanks(job.Input.view())) +
                     "\", result set to -9999.999 {TASCGRD_PROCESS}");
  }
  return TASCGRD_PROCESS_WRITE(job, write_unit);
}

}  // namespace qx
