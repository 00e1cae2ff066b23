#include "tasks/grids/gis_extrem_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/platform/file_names.h"
#include "core/result_codes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_variables.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kExtremJobsTexts = {
    "TASK-EXTREM",
    "TASK-EXTREM {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-EXTREM Types bereits besetzt {Create}!",
    "",
    "TASK-EXTREM {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-EXTREM {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<TEXTREM> g_extrem_jobs{kExtremJobsTexts};

}  // namespace

JobContainer<TEXTREM>& extrem_jobs() { return g_extrem_jobs; }

namespace {

// The life cycle of the container (READ reads row sections and registers its
// own row).
constexpr JobKit<TEXTREM> kExtremKit = {
    .jobs = extrem_jobs,
    .release = TEXTREM_RELEASE_WORK,
    .number = &TEXTREM::OBJNR,
    .id = &TEXTREM::ID,
};
using ExtremLife = JobLife<TEXTREM, kExtremKit>;

}  // namespace

bool TEXTREM_INI(int32_t n) { return ExtremLife::INI(n); }
int32_t TEXTREM_CREATE() { return ExtremLife::CREATE(); }
TEXTREM* TEXTREM_GET(int32_t slot) { return ExtremLife::FIND(slot); }
bool TEXTREM_FIND(int32_t id, TEXTREM*& job) {
  job = ExtremLife::FIND(id);
  return job != nullptr;
}
void TEXTREM_RELEASE() {
  TEXTREM_RELEASE_WORK();
  extrem_jobs().FREE();
}

namespace {

using EXT = TEXTREM;

std::string extrem_not_read(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_attribut(section, key, " kann nicht gelesen werden!");
}
std::string extrem_count(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "CountGrids", " ist nicht angegeben. Wird auf \"1\" gesetzt!");
}
std::string extrem_false(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_attribut(section, key, " ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!");
}
std::string extrem_output(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "Output", " ist nicht gesetzt!");
}
std::string extrem_grd(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "RelatedFormat", " ist nicht gesetzt. Wird zu \"GRD\" gesetzt!");
}

constexpr GisLookupTexts kEXTTexts = {extrem_not_read, extrem_not_read, gis_msg_format};

constexpr JobAttribute<EXT> kEXTAttributes[] = {
    gis_lookup_row<EXT>({.key = "CountGrids",
         .kind = AttrKind::INT,
         .target = {.int4 = &EXT::CountGrids, .variable = &EXT::IVAR_CountGrids},
         .not_found = extrem_count,
         .absent_value = "1",
     .doc = "The number of source grids (SourceGrid1 ...), and of related files with UseRelatedGrid; at most 9, a larger number makes the job fail, 0 or less reads no grid and writes the table's header line alone. A task variable or an integer; empty: 1 with a WARNING.",
     .doc_default = "1"}, kEXTTexts, AttrAbsent::go_on),
    gis_lookup_row<EXT>({.key = "UseRelatedGrid",
         .kind = AttrKind::FLAG,
         .target = {.boolean = &EXT::UseRelatedGrid, .variable = &EXT::IVAR_UseRelatedGrid},
         .not_found = extrem_false,
     .doc = "Whether the table shows, in place of the extreme, the value the same cell has in the related file of the source grid that gave the extreme (RelatedGrid1 ... beside SourceGrid1 ...). A task variable or an integer; empty: 0 with a WARNING.",
     .doc_values = "0: the extreme itself (also any number below 1)\n1: the related value (also any larger number)",
     .doc_default = "0"}, kEXTTexts, AttrAbsent::go_on),
    gis_lookup_row<EXT>({.key = "UseMin",
         .kind = AttrKind::FLAG,
         .target = {.boolean = &EXT::UseMin, .variable = &EXT::IVAR_UseMin},
         .not_found = extrem_false,
     .doc = "Whether the smallest value of a cell is sought instead of the largest. A task variable or an integer; empty: 0 with a WARNING.",
     .doc_values = "0: the largest value (also any number below 1)\n1: the smallest value (also any larger number)",
     .doc_default = "0"}, kEXTTexts, AttrAbsent::go_on),
    gis_lookup_row<EXT>({.key = "Output",
         .kind = AttrKind::STRING,
         .target = {.text = [](EXT& j) { return TextOut(j.Output); }, .variable = &EXT::IVAR_Output},
         .not_found = extrem_output,
         .output = true,
     .doc = "The table written, anew by every run (see the files below). A task variable or a file name; empty: the job fails.",
     .doc_type = "FILE"}, kEXTTexts),
    gis_lookup_row<EXT>({.key = "RelatedFormat",
         .kind = AttrKind::STRING,
         .target = {.text = [](EXT& j) { return TextOut(j.RelatedFormat); }, .variable = &EXT::IVAR_RelatedFormat},
         .not_found = extrem_grd,
         .absent_value = "GRD",
     .doc = "The kind of the related files and the layout of the table (also without UseRelatedGrid); exactly as written, letter case included. A task variable or a text; empty: GRD with a WARNING; another text makes the job fail.",
     .doc_values = "GRD: the related files are ASCII grids of the source grids' layout; the table has four columns\nXYZ: the related files are point files with a value and a direction per point; the table has the direction as a fifth column"}, kEXTTexts, AttrAbsent::go_on),
};

bool extrem_fail(const std::string& message) {
  task_log_error(message);
  return false;
}

}  // namespace

bool TEXTREM_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TEXTREM_READ}");
  TEXTREM* job = nullptr;
  if (!TEXTREM_FIND(id, job)) return true;
  GridsModuleState& s = grids_state();
  s.extrem_unit = unit;
  s.extrem_file = file;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    return extrem_fail(utf8_to_cp1252("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!"));
  }
  job->SECTION = trim_right_blanks(section);
  if (!read_job_attributes<EXT>(kEXTAttributes, *job, unit, section, file)) return false;
  if (job->CountGrids > TEXTREM_MAX_GRIDS) {
    // The last two pieces are joined in one step: the blank before the
    // limit stays.
    std::string m = gis_msg_attribut(section, "CountGrids", utf8_to_cp1252(" ist zu groß!"));
    m += " Maximal erlaubt sind: ";
    put_I(m, TEXTREM_MAX_GRIDS, 2);
    return extrem_fail(m);
  }
  if (job->IVAR_RelatedFormat == 0) {
    const std::string_view format = job->RelatedFormat.view();
    if (format != "GRD" && format != "XYZ") {
      return extrem_fail(utf8_to_cp1252(std::string(trim_right_blanks(section)) +
                                 ":Formatangabe bei Attribut \"RelatedFormat\" ist unbekannt! Möglich sind: "
                                 "\"GRD\", \"XYZ\"."));
    }
  }
  if (job->CountGrids >= 1 && !TEXTREM_READ_GRID(*job, unit, "SOURCE")) return false;
  if (job->CountGrids >= 1 && job->UseRelatedGrid && !TEXTREM_READ_GRID(*job, unit, "RELATED")) return false;
  return true;
}

namespace {

constexpr JobDocEntry kExtremSections[] = {
    {"SourceGrid1 ... SourceGrid<CountGrids>",
     "Keys of the job's section, one per source grid (the number one digit, 1 to 9): each must be a task "
     "variable (`%n`) whose value is an ASCII raster grid file. All source grids must share the header of "
     "SourceGrid1 (ncols, nrows and an integer cellsize equal, corners and no-data value within 1e-6). A missing "
     "or empty key is an ERROR, the rest of the list is still read, and the job fails."},
    {"RelatedGrid1 ... RelatedGrid<CountGrids>",
     "Read only with UseRelatedGrid: one per source grid, as SourceGrid. With RelatedFormat GRD an ASCII grid with "
     "the header of SourceGrid1. With XYZ a point file: its first line is skipped; then one point per line (ID, x, "
     "y, value, direction, separated by blanks, commas or tabs); blank lines are skipped, a line beginning with "
     "`END` or holding fewer than five values ends the data. Each point falls into the grid cell that contains it "
     "(a later point in the same cell wins); a point on or outside the grid's border makes the run fail."},
};
constexpr JobDocEntry kExtremOutputs[] = {
    {"Output",
     "A tab-separated text table: a header line (` ID`, `X`, `Y` and `Extrem`, with XYZ `GRID_CODE` and "
     "`Direction` in place of `Extrem`), then one line per cell in which at least one source grid holds a value "
     "(the no-data value rounded to a whole number leaves a value out), row by row from the north, west to east: "
     "the running number from 0 (7 characters), the x and y of the cell centre (1 decimal, 12 characters), the "
     "value (4 decimals, 12 characters): the largest (smallest with UseMin) source value of the cell, or the "
     "related value of the grid that gave it (the lowest grid number among equal values), in the grids' unit; "
     "with XYZ the point's direction after it. A cell whose value to write is the no-data value gets no line."},
};
constexpr JobDoc<TEXTREM> kExtremDoc = {
    .summary = "Compares up to nine ASCII raster grids of one layout cell by cell and writes, for every cell that "
               "holds a value in at least one of them, the largest value (or the smallest) into a tab-separated "
               "table with the cell's centre coordinates. With related grids or point files, one per source grid, "
               "it writes instead the value of the related file that belongs to the grid that gave the extreme.",
    .more_rows = {kEXTAttributes, {}},
    .sections = kExtremSections,
    .outputs = kExtremOutputs};

}  // namespace

void TEXTREM_REFERENCE(JobReference& reference) { job_reference<TEXTREM>(reference, kExtremDoc, {}); }

void TEXTREM_INPUT_NAMES(int32_t id, std::vector<std::string>& names) {
  TEXTREM* job = nullptr;
  if (!TEXTREM_FIND(id, job)) return;
  job_input_names<TEXTREM>(kEXTAttributes, *job, names);
  // The source and related grids are named in lines of their own, not by
  // rows.
  for (size_t k = 0; k < TEXTREM_MAX_GRIDS; ++k) {
    names.push_back(job->IDSOURCEGRID[k] > 0 ? attr_variable_text(job->IDSOURCEGRID[k])
                                             : std::string(job->CSOURCEGRID[k].view()));
    names.push_back(job->IDRELATEDGRID[k] > 0 ? attr_variable_text(job->IDRELATEDGRID[k])
                                              : std::string(job->CRELATEDGRID[k].view()));
  }
}

bool TEXTREM_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs) {
  TEXTREM* job = nullptr;
  if (!TEXTREM_FIND(id, job)) return true;
  // An Output that names one of the grids the job reads stays.
  std::vector<std::string> names(inputs.begin(), inputs.end());
  TEXTREM_INPUT_NAMES(id, names);
  return remove_job_outputs<TEXTREM>(kEXTAttributes, *job, names);
}

bool TEXTREM_READ_GRID(TEXTREM& job, int32_t unit, std::string_view mode) {
  gis_progress("{TEXTREM_READ_GRID}");
  const GridsModuleState& s = grids_state();
  if (!unit_of_file(s.extrem_file.view())) {
    if (FILE_OPEN_TEXT(s.extrem_unit, s.extrem_file.view(), 1) != 1) {
      return extrem_fail(utf8_to_cp1252("Fehler beim Öffnen der Datei \"" + std::string(s.extrem_file.view()) +
                                 "\" {TEXTREM_READ_GRID}!"));
    }
  }
  if (job.CountGrids < 1) return true;
  const bool source = mode == "SOURCE";
  if (!source && mode != "RELATED") return false;
  // The list never runs beyond the nine entries the job holds.
  const int32_t n = job.CountGrids < TEXTREM_MAX_GRIDS ? job.CountGrids : TEXTREM_MAX_GRIDS;
  bool ok = true;
  for (int32_t i = 1; i <= n; ++i) {
    std::string key = source ? "SourceGrid" : "RelatedGrid";
    put_I(key, i, 1);
    const size_t k = static_cast<size_t>(i - 1);
    Text512 value;
    if (!gis_lookup(unit, "", job.SECTION.view(), key, value)) {
      task_log_error(extrem_not_read(job.SECTION.view(), key, {}));
      ok = false;
      continue;
    }
    const std::string_view v = value.view();
    if (v.empty()) {
      task_log_error(gis_msg_attribut(job.SECTION.view(), key, " ist nicht angegeben!"));
      ok = false;
      continue;
    }
    const int32_t var = TASK_PARAM_NUMBER(v);
    if (var >= 1) {
      (source ? job.IDSOURCEGRID : job.IDRELATEDGRID)[k] = var;
    } else {
      (source ? job.CSOURCEGRID : job.CRELATEDGRID)[k] = v;
    }
  }
  return ok;
}

namespace {

// A message of pieces: each piece follows the text so far without its
// trailing blanks.
class ExtremMessage {
 public:
  ExtremMessage& operator<<(std::string_view piece) {
    text_.resize(trim_right_blanks(text_).size());
    text_ += piece;
    return *this;
  }
  ExtremMessage& number(int32_t v, int w) {
    std::string n;
    put_I(n, v, w);
    return *this << n;
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

std::string extrem_quoted(std::string_view file) { return "\"" + std::string(trim_right_blanks(file)) + "\""; }

std::string extrem_cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }

// The grid reader's messages: the header's, the values'; the allocation
// is checked before the reader runs.
struct ExtremGridTexts {
  std::string open_before = utf8_to_cp1252("Fehler beim Öffnen der Datei \"");
  GridMessages messages{
      {open_before, "\" {TEXTREM_PROCESS_READ}!"},
      {"Fehler beim Lesen des Headers aus Datei \"", "\" {TEXTREM_PROCESS_READ}!"},
      {"", ""},
      {"Fehler beim Lesen der Werte aus Datei \"", "\" {TEXTREM_PROCESS_READ}!"},
      {open_before, "\" {TEXTREM_PROCESS_READ}!"},
      {"Fehler beim Lesen der Werte aus Datei \"", "\" {TEXTREM_PROCESS_READ}!"},
      {"Fehler beim Lesen der Werte aus Datei \"", "\" {TEXTREM_PROCESS_READ}!"},
  };
};

const ExtremGridTexts kExtremGridTexts;
const GridReadOptions kExtremReadOptions{.messages = &kExtremGridTexts.messages,
                                         .dxdy = false,
                                         .integer_cellsize = true,
                                         .flip = false,
                                         .compose = {}};

const GridReadOptions& extrem_read_options() { return kExtremReadOptions; }

void extrem_console(std::string_view text, int32_t blank_lines) { CONSOLE_WRITE(text, 20, blank_lines, false, true); }

// The header of grid file into `got`; with `first` it becomes the job's.
bool extrem_header(TEXTREM& job, std::string_view file, int32_t unit, bool first, GRIDHEADER& got,
                   std::string_view first_file) {
  got = GRIDHEADER{};
  if (!grid_read_header(got, file, unit, true, extrem_read_options())) return false;
  if (first) {
    job.NCOLS = got.NCOLS;
    job.NROWS = got.NROWS;
    job.XLLCORNER = got.XLLCORNER;
    job.YLLCORNER = got.YLLCORNER;
    job.CELLSIZE = got.CELLSIZE;
    job.NODATA = got.NODATA;
    for (size_t k = 0; k < 5; ++k) job.CKEYWORD[k] = got.CKEYWORD[k];
    job.CKEYWORD[5] = got.CKEYWORD[7];
    return true;
  }
  const double tolerance = static_cast<double>(1e-6f);
  const bool agrees = got.NCOLS == job.NCOLS && got.NROWS == job.NROWS && got.CELLSIZE == job.CELLSIZE &&
                      std::abs(got.XLLCORNER - job.XLLCORNER) <= tolerance &&
                      std::abs(got.YLLCORNER - job.YLLCORNER) <= tolerance &&
                      std::abs(got.NODATA - job.NODATA) <= 1e-6f;
  if (agrees) return true;
  ExtremMessage m;
  m << "In Datei " + extrem_quoted(file) + " sind Angaben im Header"
    << " unterschiedlich zum Header in " + extrem_quoted(first_file) + "!";
  task_log_error(m.str());
  return false;
}

bool extrem_no_room(std::string_view file, std::string_view routine) {
  ExtremMessage m;
  m << extrem_quoted(file) << " konnte nicht allokiert" << " werden {" + std::string(routine) + "}!";
  task_log_error(m.str());
  return false;
}

// Whether (nrows, ncols, CountGrids) cells stay within the extents the
// job's grids may have; false after the no-room entry of the file.
bool extrem_extents_fit(const TEXTREM& job, std::string_view file, std::string_view routine) {
  const int64_t cells = static_cast<int64_t>(job.NROWS > 0 ? job.NROWS : 0) * (job.NCOLS > 0 ? job.NCOLS : 0);
  const int64_t total = cells * job.CountGrids;
  if (cells <= std::numeric_limits<int32_t>::max() && total <= std::numeric_limits<int32_t>::max()) return true;
  return extrem_no_room(file, routine);
}

// The running state of the cells: the extremes at the start value of the
// search, no winner, and the row being read; false after the no-room entry.
bool extrem_allocate(const TEXTREM& job, std::string_view file) {
  if (!extrem_extents_fit(job, file, "TEXTREM_PROCESS_READ")) return false;
  GisWorkArrays& w = grids_state().work;
  bool ok = w.extrem_value.allocate(job.NROWS, job.NCOLS) && w.extrem_winner.allocate(job.NROWS, job.NCOLS);
  if (ok) {
    try {
      w.extrem_row.assign(static_cast<size_t>(w.extrem_value.cols()), 0.0f);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) {
    const std::span<float> v = w.extrem_value.cells();
    std::fill(v.begin(), v.end(), job.UseMin ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());
    return true;
  }
  w.extrem_value.release();
  w.extrem_winner.release();
  return extrem_no_room(file, "TEXTREM_PROCESS_READ");
}

// A grid body that cannot hold nrows x ncols values ends the run before
// any array is sized by its header.
bool extrem_body_fits(const TEXTREM& job, std::string_view file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(std::string(trim_right_blanks(file)), ec);
  const int64_t cells = static_cast<int64_t>(job.NROWS > 0 ? job.NROWS : 0) * (job.NCOLS > 0 ? job.NCOLS : 0);
  if (ec || cells == 0 || 2 * cells - 1 <= static_cast<int64_t>(size)) return true;
  task_log_error(extrem_read_options().messages->values_eof.with(file));
  return false;
}

// One grid's row against the extremes so far: a value takes part when it
// differs from the test value by more than 1e-6, and wins when strictly
// beyond the extreme, so among equal values the lower grid number stays.
// Without branches, so that the cells are compared several at once.
template <bool Min>
[[gnu::noinline]] void extrem_take_row(const float* __restrict v, size_t ncols, float test, uint8_t number,
                                       float* __restrict best, uint8_t* __restrict winner) {
  for (size_t j = 0; j < ncols; ++j) {
    const float x = v[j], b = best[j];
    const bool better = Min ? x < b : x > b;
    const bool take = (std::fabs(x - test) > 1e-6f) & better;
    best[j] = take ? x : b;
    winner[j] = take ? number : winner[j];
  }
}

// The values of the cells of a row that grid `number` won, from its row.
[[gnu::noinline]] void extrem_pick_row(const float* __restrict v, size_t ncols, uint8_t number,
                                       const uint8_t* __restrict winner, float* __restrict out) {
  for (size_t j = 0; j < ncols; ++j) {
    const float mine = v[j], kept = out[j];
    out[j] = winner[j] == number ? mine : kept;
  }
}

// The source grids (or the related grids) one after the other, each
// streamed row by row into the running state: a source grid's rows into
// the extremes and winners, a related grid's values into the cells that
// its source grid won. Grid by grid, each cell meets the grids in their
// order, as the search over a cell's values.
bool extrem_read_set(TEXTREM& job, bool source, std::string_view first_source) {
  GisUnits& u = grids_state().units;
  GisWorkArrays& w = grids_state().work;
  // The test value of the source cells: the no-data value rounded to a
  // whole number, kept as a real so that no value is beyond its range.
  float test = 0.0f;
  for (int32_t i = 1; i <= job.CountGrids; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    const std::string_view file = trim_right_blanks((source ? job.CSOURCEGRID : job.CRELATEDGRID)[k].view());
    const int32_t unit = source ? u.source[k] : u.related[k];
    extrem_console(" Einlesen von: " + std::string(file), 1);
    GRIDHEADER got;
    const bool first = source && i == 1;
    if (!extrem_header(job, file, unit, first, got, first_source)) return false;
    if (i == 1) {
      if (!extrem_body_fits(job, file)) return false;
      if (source ? !extrem_allocate(job, file) : !extrem_extents_fit(job, file, "TEXTREM_PROCESS_READ")) return false;
      test = static_cast<float>(std::round(static_cast<double>(job.NODATA)));
    }
    const size_t width = static_cast<size_t>(w.extrem_value.cols());
    const auto number = static_cast<uint8_t>(i);
    const float* row = w.extrem_row.data();
    const auto take = [&](int32_t r) {
      float* best = w.extrem_value.row(r).data();
      uint8_t* winner = w.extrem_winner.row(r).data();
      if (!source) {
        extrem_pick_row(row, width, number, winner, best);
      } else if (job.UseMin) {
        extrem_take_row<true>(row, width, test, number, best, winner);
      } else {
        extrem_take_row<false>(row, width, test, number, best, winner);
      }
    };
    if (!grid_read_value_rows(got, file, unit, job.NCOLS, job.NROWS, w.extrem_row, take, extrem_read_options())) {
      return false;
    }
  }
  return true;
}

void extrem_close_related(const TEXTREM& job) {
  const GisUnits& u = grids_state().units;
  for (int32_t i = 1; i <= job.CountGrids && i <= TEXTREM_MAX_GRIDS; ++i) FILE_CLOSE(u.related[i - 1]);
}

// The next word of a point line at p: blanks and tabs skipped, the word up
// to the next blank, tab, comma or slash. False at the end of the line, at
// a comma or a slash, and when the word ends at a comma or a slash though
// more words are to come: such lines go to the list reader.
bool extrem_point_word(const char*& p, const char* e, std::string_view& word, bool last) {
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  if (p == e || *p == ',' || *p == '/') return false;
  const char* b = p;
  while (p < e && *p != ' ' && *p != '\t' && *p != ',' && *p != '/') ++p;
  word = std::string_view(b, static_cast<size_t>(p - b));
  return last || p == e || *p == ' ' || *p == '\t';
}

// A number written plainly, converted as the list reader converts it: an
// optional minus and a digit (or, for a real, a point) first, and the whole
// word read by from_chars (a short decimal by the quotient above, which
// gives the same value).
template <class T>
bool extrem_plain_number(std::string_view word, T& v) {
  const char* b = word.data();
  const char* e = b + word.size();
  const char* d = b < e && *b == '-' ? b + 1 : b;
  if constexpr (std::is_integral_v<T>) {
    if (!(b < e && (*b == '-' || (*b >= '0' && *b <= '9')))) return false;
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
  } else {
    if (!(d < e && ((*d >= '0' && *d <= '9') || *d == '.'))) return false;
    if (read_short_decimal(b, e, v)) return true;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e;
  }
}

}  // namespace

// The five values of a point line whose first five words are plain numbers
// separated by blanks or tabs, the usual form, without the list reader's
// general machinery; false leaves the line to the list reader, which reads
// every other form (and these alike).
bool extrem_plain_point(std::string_view line, int32_t& id, double& x, double& y, float& value, float& direction) {
  const char* p = line.data();
  const char* e = p + line.size();
  std::string_view w;
  return extrem_point_word(p, e, w, false) && extrem_plain_number(w, id) && extrem_point_word(p, e, w, false) &&
         extrem_plain_number(w, x) && extrem_point_word(p, e, w, false) && extrem_plain_number(w, y) &&
         extrem_point_word(p, e, w, false) && extrem_plain_number(w, value) && extrem_point_word(p, e, w, true) &&
         extrem_plain_number(w, direction);
}

namespace {

// The running number of the lines as the text of its seven columns,
// counted up in place: a line costs one digit step in place of a
// conversion. Seven asterisks from 10,000,000 on.
class ExtremCounter {
 public:
  ExtremCounter() { std::fill_n(text_, 7, ' '); text_[6] = '0'; }
  const char* text() const { return text_; }
  void next() {
    if (stars_) return;
    int k = 6;
    while (k >= 0 && text_[k] == '9') text_[k--] = '0';
    if (k < 0) {
      std::fill_n(text_, 7, '*');
      stars_ = true;
    } else {
      text_[k] = text_[k] == ' ' ? '1' : static_cast<char>(text_[k] + 1);
    }
  }

 private:
  char text_[7];
  bool stars_ = false;
};

// Before the first related point file: every cell's value and direction
// the no-data value, the winners kept (none when no source grid was read
// into this job's extents); false when there is no room.
bool extrem_points_start(const TEXTREM& job) {
  GisWorkArrays& w = grids_state().work;
  const int64_t cells = static_cast<int64_t>(job.NROWS > 0 ? job.NROWS : 0) * (job.NCOLS > 0 ? job.NCOLS : 0);
  if (static_cast<int64_t>(w.extrem_winner.cells().size()) != cells &&
      !(w.extrem_winner.allocate(job.NROWS, job.NCOLS) && w.extrem_value.allocate(job.NROWS, job.NCOLS))) {
    return false;
  }
  if (!w.extrem_direction.allocate(job.NROWS, job.NCOLS)) return false;
  for (Grid2D<float>* g : {&w.extrem_value, &w.extrem_direction}) {
    const std::span<float> c = g->cells();
    std::fill(c.begin(), c.end(), job.NODATA);
  }
  return true;
}

}  // namespace

bool TEXTREM_PROCESS_READ(TEXTREM& job) {
  const std::string first(trim_right_blanks(job.CSOURCEGRID[0].view()));
  if (!extrem_read_set(job, true, first)) return false;
  if (!job.UseRelatedGrid || job.RelatedFormat.view() == "XYZ") return true;
  const bool ok = extrem_read_set(job, false, first);
  extrem_close_related(job);
  return ok;
}

bool TEXTREM_PROCESS_READ_XYZ(TEXTREM& job) {
  if (!job.UseRelatedGrid) {
    extrem_close_related(job);
    return true;
  }
  GisWorkArrays& w = grids_state().work;
  const GisUnits& u = grids_state().units;
  const auto done = [&](bool ok) {
    extrem_close_related(job);
    return ok;
  };
  const float cs = job.CELLSIZE;
  const float half = cs / 2.0f;
  const double x0 = job.XLLCORNER + static_cast<double>(half);
  const double y0 = job.YLLCORNER + static_cast<double>(half);
  for (int32_t i = 1; i <= job.CountGrids; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    const std::string file(trim_right_blanks(job.CRELATEDGRID[k].view()));
    const int32_t unit = u.related[k];
    extrem_console(" Einlesen von: " + file, 1);
    if (FILE_OPEN_TEXT(unit, file, 1) != 1) {
      task_log_error(extrem_cp("Fehler beim Öffnen der Datei \"") + file + "\" {TEXTREM_PROCESS_READ_XYZ}!");
      return done(false);
    }
    const auto unreadable = [&] {
      task_log_error("Fehler beim Lesen des Headers aus Datei \"" + file + "\" {TEXTREM_PROCESS_READ_XYZ}!");
      return done(false);
    };
    std::string_view line;
    if (!unit_read_line_view(unit, line)) return unreadable();
    // The grids of the job must fit the cell numbering. From here on a
    // cell's value and direction are its winner's point's, the no-data
    // value where that file has no point in the cell.
    if (i == 1) {
      if (!extrem_extents_fit(job, file, "TEXTREM_PROCESS_READ_XYZ")) return done(false);
      if (!extrem_points_start(job)) {
        extrem_no_room(file, "TEXTREM_PROCESS_READ_XYZ");
        return done(false);
      }
    }
    const auto number = static_cast<uint8_t>(i);
    const std::span<const uint8_t> winner = w.extrem_winner.cells();
    const std::span<float> values = w.extrem_value.cells();
    const std::span<float> directions = w.extrem_direction.cells();
    int32_t count = 0;
    while (unit_read_line_view(unit, line)) {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > 512) line = line.substr(0, 512);
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      if (line.substr(0, 3) == "END") break;
      int32_t id = 0;
      double x = 0.0, y = 0.0;
      float value = 0.0f, direction = 0.0f;
      if (!extrem_plain_point(line, id, x, y, value, direction)) {
        TextLines one(line);
        ValueScanner scan(one);
        scan.next_record();
        int32_t rc = scan.read(id);
        if (rc == EDIT_OK) rc = scan.read(x);
        if (rc == EDIT_OK) rc = scan.read(y);
        if (rc == EDIT_OK) rc = scan.read(value);
        if (rc == EDIT_OK) rc = scan.read(direction);
        if (rc == EDIT_END_OF_INPUT) break;
        if (rc != EDIT_OK) return unreadable();
      }
      // The cell in double precision: a point far outside the grid has a
      // column or row beyond any integer, and is outside.
      const double colf = static_cast<double>(std::round(static_cast<float>(x - x0) / cs)) + 1.0;
      const double rowf = static_cast<double>(job.NROWS) - static_cast<double>(std::round(static_cast<float>(y - y0) / cs));
      const auto outside = [&](std::string_view axis, std::string_view label, double n) {
        ExtremMessage m;
        m << "In " + extrem_quoted(file) + " liegt die " + std::string(axis) << label;
        // Beyond the seven places (asterisks) when it is no integer.
        m.number(n >= -2147483647.0 && n <= 2147483647.0 ? static_cast<int32_t>(n) : std::numeric_limits<int32_t>::max(), 7) << ") bei ID ";
        m.number(id, 7) << extrem_cp(" außerhalb des Rasters") << " {TEXTREM_PROCESS_READ_XYZ}!";
        task_log_error(m.str());
        return done(false);
      };
      if (!(colf >= 1.0 && colf <= static_cast<double>(job.NCOLS))) return outside("X-Koordinate", "(Zeile: ", colf);
      if (!(rowf >= 1.0 && rowf <= static_cast<double>(job.NROWS))) return outside("Y-Koordinate", "(Spalte: ", rowf);
      const auto col = static_cast<int32_t>(colf);
      const auto row = static_cast<int32_t>(rowf);
      const size_t at = static_cast<size_t>(row - 1) * static_cast<size_t>(job.NCOLS) + static_cast<size_t>(col - 1);
      // A later point of the file in the same cell overwrites an earlier.
      if (winner[at] == number) {
        values[at] = value;
        directions[at] = direction;
      }
      if (++count % 100 == 0) {
        std::string t = " XYZ-Zeile gelesen: ";
        put_I(t, id, 7);
        extrem_console(t, 0);
      }
    }
    FILE_CLOSE(unit);
  }
  return done(true);
}

namespace {

// A block of the table: its text up to `used`, and the row whose lines were
// being laid out when it was handed on.
struct ExtremBlock {
  std::unique_ptr<char[]> text;
  size_t used = 0;
  int32_t row = 0;
};

// A cell of a row that gives a line: its column (from 0), value and
// direction.
struct ExtremCell {
  uint32_t col = 0;
  float value = 0.0f;
  float direction = 0.0f;
};

// The cells of row `row` that give lines, the first `used` of `cells`.
struct ExtremRow {
  std::unique_ptr<ExtremCell[]> cells;
  size_t used = 0;
  int32_t row = 0;
};

}  // namespace

bool TEXTREM_PROCESS_WRITE(TEXTREM& job) {
  GisWorkArrays& w = grids_state().work;
  const int32_t unit = grids_state().units.extrem_out;
  extrem_console(" Ermittlung der Maximalwerte ...", 1);
  extrem_console(" ... ", 1);
  const std::string out(trim_right_blanks(job.Output.view()));
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    FILE_CLOSE(unit);
    task_log_error(extrem_cp("Fehler beim Öffnen der Datei \"") + out + "\" {TEXTREM_PROCESS_WRITE}!");
    return false;
  }
  const bool xyz = job.RelatedFormat.view() == "XYZ";
  const bool related = job.UseRelatedGrid;
  // Directions exist only when related point files were read.
  const bool with_direction = xyz && related;
  std::string head;
  const auto right = [&](std::string_view t, size_t w12) {
    if (t.size() < w12) head.append(w12 - t.size(), ' ');
    head += t;
  };
  head += ' ';
  right("ID", 7);
  head += '\t';
  right("X", 12);
  head += '\t';
  right("Y", 12);
  head += '\t';
  right(xyz ? "GRID_CODE" : "Extrem", 12);
  if (xyz) {
    head += '\t';
    right("Direction", 12);
  }
  head += '\n';
  const float nodata = job.NODATA;
  const float cs = job.CELLSIZE;
  const float half = cs / 2.0f;
  const int32_t n = job.CountGrids > 0 ? job.CountGrids : 0;
  // Without grids there is no cell to visit.
  const int32_t nrows = n > 0 ? job.NROWS : 0, ncols = job.NCOLS;
  // The cells that the readers left: rows of a run without them have no
  // cell that gives a line.
  const bool cells_read = w.extrem_winner.rows() == nrows && w.extrem_winner.cols() == ncols &&
                          w.extrem_value.rows() == nrows && w.extrem_value.cols() == ncols &&
                          (!with_direction || (w.extrem_direction.rows() == nrows && w.extrem_direction.cols() == ncols));
  // The x fields of the columns, made once per run: a line copies its x
  // and its row's y field and formats only its number and values.
  std::string x_fields(static_cast<size_t>(ncols > 0 ? ncols : 0) * 12, ' ');
  for (int32_t j = 1; j <= ncols && n > 0; ++j) {
    const double x = job.XLLCORNER + static_cast<double>(half) + static_cast<double>(static_cast<float>(j - 1) * cs);
    put_F_at(x_fields.data() + static_cast<size_t>(j - 1) * 12, x, 12, 1);
  }
  const size_t line_width = xyz ? 61 : 48;  // the fields, their tabs and the line feed
  const size_t width = static_cast<size_t>(ncols > 0 ? ncols : 0);
  // The cells of row k that give lines, with their values: those with a
  // winner whose value (and direction) is not the no-data value.
  const auto cells_of = [&](int32_t k, ExtremRow& r) {
    ExtremCell* c = r.cells.get();
    size_t used = 0;
    r.row = k;
    r.used = 0;
    if (!cells_read) return;
    const uint8_t* winners = w.extrem_winner.row(k).data();
    const float* out_values = w.extrem_value.row(k).data();
    const float* out_directions = with_direction ? w.extrem_direction.row(k).data() : nullptr;
    for (size_t j = 0; j < width; ++j) {
      if (winners[j] == 0) continue;
      const float out_value = out_values[j];
      const float out_direction = with_direction ? out_directions[j] : nodata;
      if (!(std::fabs(out_value - nodata) >= 1e-6f)) continue;
      if (with_direction && !(std::fabs(out_direction - nodata) >= 1e-6f)) continue;
      c[used++] = {static_cast<uint32_t>(j), out_value, out_direction};
    }
    r.used = used;
  };
  // The lines of a row's cells into blocks of about kBlock bytes handed on
  // by `hand` (which gives the next block to fill, or nullptr to stop);
  // the block being filled, or nullptr.
  constexpr size_t kBlock = size_t{1} << 20;
  ExtremCounter number;
  const auto lines_of = [&](const ExtremRow& r, ExtremBlock* b, const auto& hand) -> ExtremBlock* {
    char y_field[12];
    const double y =
        job.YLLCORNER + static_cast<double>(half) + static_cast<double>(static_cast<float>(nrows - r.row) * cs);
    put_F_at(y_field, y, 12, 1);
    for (size_t m = 0; m < r.used; ++m) {
      const ExtremCell& c = r.cells[m];
      char* p = b->text.get() + b->used;
      p[0] = ' ';
      // Fixed sizes: the copies are a few moves, no call.
      std::memcpy(p + 1, number.text(), 7);
      p[8] = '\t';
      std::memcpy(p + 9, x_fields.data() + static_cast<size_t>(c.col) * 12, 12);
      p[21] = '\t';
      std::memcpy(p + 22, y_field, 12);
      p[34] = '\t';
      put_F_at(p + 35, c.value, 12, 4);
      if (xyz) {
        p[47] = '\t';
        put_F_at(p + 48, c.direction, 12, 4);
      }
      p[line_width - 1] = '\n';
      b->used += line_width;
      number.next();
      if (b->used >= kBlock) {
        b->row = r.row;
        b = hand(b);
        if (b == nullptr) return nullptr;
      }
    }
    return b;
  };
  // Row by row: a row's cells, then their lines into the block, which is
  // written whenever it is full; after a failed write nothing further is
  // written, the console still naming every row.
  ExtremRow row;
  row.cells = std::make_unique_for_overwrite<ExtremCell[]>(width);
  ExtremBlock first;
  first.text = std::make_unique_for_overwrite<char[]>(kBlock + 128);
  std::copy(head.begin(), head.end(), first.text.get());
  first.used = head.size();
  bool ok = true;
  int32_t shown = 0;
  const auto show = [&](int32_t upto) {
    for (; shown < upto; ++shown) {
      std::string t = " Verarbeitung von Zeile: ";
      put_I(t, shown + 1, 8);
      extrem_console(t, 0);
    }
  };
  const auto write = [&](const ExtremBlock& b) {
    show(b.row);
    ok = ok && unit_write_text(unit, std::string_view(b.text.get(), b.used)) == UnitError::None;
  };
  ExtremBlock* b = &first;
  for (int32_t k = 1; k <= nrows; ++k) {
    cells_of(k, row);
    b = lines_of(row, b, [&](ExtremBlock* full) {
      write(*full);
      full->used = 0;
      return full;
    });
  }
  b->row = nrows;
  write(*b);
  show(nrows);
  FILE_CLOSE(unit);
  if (!ok) {
    task_log_error(extrem_cp("Fehler beim Öffnen der Datei \"") + out + "\" {TEXTREM_PROCESS_WRITE}!");
    return false;
  }
  return true;
}

bool TEXTREM_PROCESS(int32_t id) {
  TEXTREM* found = nullptr;
  if (!TEXTREM_FIND(id, found)) {
    TGIS_FREE_GRIDS();
    return true;
  }
  TEXTREM& job = *found;
  const bool ok = [&] {
    gis_progress("GIS_EXTREM;" + std::string(trim_right_blanks(job.SECTION.view())));
    GisUnits& u = grids_state().units;
    for (int32_t i = 1; i <= TEXTREM_MAX_GRIDS; ++i) {
      u.source[i - 1] = job.OBJNR + 1110 + i;
      u.related[i - 1] = job.OBJNR + 1119 + i;
    }
    u.extrem_out = job.OBJNR + 1129;
    if (job.IVAR_CountGrids > 0) job.CountGrids = TVARIA_GET_INT(job.IVAR_CountGrids);
    if (job.IVAR_UseRelatedGrid > 0) job.UseRelatedGrid = TVARIA_GET_BOOL(job.IVAR_UseRelatedGrid);
    if (job.IVAR_UseMin > 0) job.UseMin = TVARIA_GET_BOOL(job.IVAR_UseMin);
    if (job.IVAR_Output > 0) job.Output = TVARIA_GET_STRING(job.IVAR_Output);
    if (job.IVAR_RelatedFormat > 0) job.RelatedFormat = TVARIA_GET_STRING(job.IVAR_RelatedFormat);
    if (job.CountGrids > TEXTREM_MAX_GRIDS) {
      std::string m = gis_msg_attribut(job.SECTION.view(), "CountGrids", utf8_to_cp1252(" ist zu groß!"));
      m += " Maximal erlaubt sind: ";
      put_I(m, TEXTREM_MAX_GRIDS, 2);
      return extrem_fail(m);
    }
    const std::string_view format = job.RelatedFormat.view();
    if (format != "GRD" && format != "XYZ") {
      return extrem_fail(utf8_to_cp1252(std::string(trim_right_blanks(job.SECTION.view())) +
                                        ":Formatangabe bei Attribut \"RelatedFormat\" ist unbekannt! Möglich sind: "
                                        "\"GRD\", \"XYZ\"."));
    }
    const int32_t task_unit = grids_state().extrem_unit;
    if (job.IVAR_CountGrids > 0 && job.CountGrids >= 1 && !TEXTREM_READ_GRID(job, task_unit, "SOURCE")) return false;
    if (job.UseRelatedGrid && job.CountGrids >= 1 && (job.IVAR_CountGrids > 0 || job.IVAR_UseRelatedGrid > 0) &&
        !TEXTREM_READ_GRID(job, task_unit, "RELATED")) {
      return false;
    }
    const auto bind = [&](std::array<int32_t, TEXTREM_MAX_GRIDS>& ids, std::array<Text512, TEXTREM_MAX_GRIDS>& files) {
      for (int32_t i = 1; i <= job.CountGrids; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        files[k] = TVARIA_GET_STRING(ids[k]);
        if (files[k].empty()) {
          std::string m = "Input ";
          m += extrem_cp("für");
          m += " Variable \"%";
          put_I(m, ids[k], 0);
          return extrem_fail(m + "\" nicht gesetzt! {TEXTREM_PROCESS}");
        }
      }
      return true;
    };
    if (!bind(job.IDSOURCEGRID, job.CSOURCEGRID)) return false;
    if (job.UseRelatedGrid && !bind(job.IDRELATEDGRID, job.CRELATEDGRID)) return false;
    if (!TEXTREM_PROCESS_READ(job)) return false;
    if (format == "XYZ" && !TEXTREM_PROCESS_READ_XYZ(job)) return false;
    if (!TEXTREM_PROCESS_WRITE(job)) return false;
    extrem_console(" Verarbeitung abgeschlossen ...", 1);
    return true;
  }();
  TGIS_FREE_GRIDS();
  return ok;
}

}  // namespace qx
