/*
 * Turns a table of temperature profiles into a series with one boundary position per date. Reading
 * the job checks its attributes and loads the positions of the profile points into the job.
 * THYPOGRZ_PROCESS then binds the attributes, opens the input and has THYPOGRZ_PROCESS_CALC go
 * through the rows, where THYPOGRZ_BOUNDARY reduces each profile to one position. Dates and
 * positions collect in the shared work area of hyo_work(), from which the binary series is written
 * before the arrays are freed. Several steps rely on where a settings lookup leaves the unit, so
 * the order of lookups and line reads matters.
 */
#include "tasks/yearbook/hypolimgrz_job.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/yearbook/yearbook_module.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kHypolimgrzJobsTexts = {
    "TASK-HYPOGRZ",
    "TASK-HYPOGRZ {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-HYPOGRZ Types bereits besetzt {Create}!",
    "",
    "TASK-HYPOGRZ {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-HYPOGRZ {objptr} konnte nicht allokiert werden {Create}!"};
// Defined after its texts, since objects in one source file are initialised in the order of their
// definitions.
JobContainer<THYPOGRZ> g_hypolimgrz_jobs{kHypolimgrzJobsTexts};

}  // namespace

JobContainer<THYPOGRZ>& hypolimgrz_jobs() { return g_hypolimgrz_jobs; }

namespace {

// The shortest data row: a date of 16 characters and its line end.
constexpr int64_t kHypoShortestRow = 17;
// Data rows are cut to this length before their items are taken, so the date and all temperatures
// of a row must lie within the first 512 characters. Profile lines are not cut.
constexpr size_t kHypoLineLength = 512;

// The first number of a line read as free-form input; false when the line
// does not begin with one.
bool hypo_first_number(std::string_view line, float& value) {
  // The reader stops after one value, so a remark behind the number does no harm: "12.5 bottom"
  // gives 12.5.
  TextLines lines(line);
  ListReader reader(lines);
  return reader.read(value) == EDIT_OK;
}

// A number item of a data row: blank reads as 0.
bool hypo_item_number(std::string_view item, float& value) {
  // For an all-blank item find_first_not_of returns npos, and substr would throw on that; the min
  // turns it into the item's size and so into an empty text. The same pattern recurs below
  // wherever leading blanks are removed.
  const std::string_view t = trim_right_blanks(item.substr(std::min(item.find_first_not_of(' '), item.size())));
  if (t.empty()) {
    // A missing temperature therefore takes part as a real 0 and, with a boundary of 10, counts as
    // a point that is not warmer.
    value = 0.0f;
    return true;
  }
  return read_F(t, 0, value) == EDIT_OK;
}

// The bytes of the lines from the unit's position to its end.
int64_t hypo_remaining_bytes(int32_t unit) {
  // Counts from the current line, not from the top, so the unit must already stand behind the
  // Start line. Each line adds 1 for its line end: lines of 16 and 40 characters make 17 + 41 = 58
  // bytes.
  const size_t n = unit_line_count(unit);
  int64_t bytes = 0;
  for (size_t i = unit_line_pos(unit); i < n; ++i) bytes += static_cast<int64_t>(unit_line(unit, i).size()) + 1;
  return bytes;
}

// The positions of a braces section: its Count, then the lines after the
// Count line, comment and empty lines passed over.
bool hypo_read_profile_section(THYPOGRZ& job, int32_t unit, std::string_view file, std::string_view section,
                               std::string_view name) {
  int32_t status = 0;
  // The lookup also places the unit: the loop below reads on from the line after Count, so no
  // other lookup may come between them.
  const int32_t n = INI_GET_INT(unit, file, name, "Count", 0, status);
  // Tested before anything is stored, because the loop writes into the job's fixed array by index
  // without a further check.
  if (n > THYPOGRZ_PROFILE_MAX) {
    std::string m = hyo_attr_msg(section, "Profile", " Anzahl zu hoch!");
    task_msg_append(m, " Erlaubt sind maximal:");
    put_I(m, THYPOGRZ_PROFILE_MAX, 5);
    hyo_error(m);
    return false;
  }
  // A Count of 0 or less gives an empty profile and still succeeds here; the run later compares
  // the number with CountCol of the input.
  job.profile_count = std::max(n, 0);
  std::string line;
  // k moves on only after a position has been stored, so passed-over lines do not count: Count=3
  // with one remark line between the positions reads four lines. If the file ends first, the
  // section fails.
  for (int32_t k = 0; k < job.profile_count;) {
    bool ok = unit_read_line(unit, line);
    if (ok) {
      // Only the part before the first semicolon is examined, so a remark may follow the position
      // there.
      const Text512 item = STR_ITEM(line, ";", 1);
      const std::string_view v = item.view().substr(std::min(item.view().find_first_not_of(' '), item.view().size()));
      if (v.empty() || v[0] == '*' || v[0] == '#') continue;
      ok = hypo_first_number(v, job.R4WSPPROFILE[static_cast<size_t>(k)]);
    }
    if (!ok) {
      hyo_error(task_msg({name, ":", " Fehler beim Lesen", " der Profile-Zeilen!"}));
      return false;
    }
    ++k;
  }
  return true;
}

// The positions of the lines after the StartProfile line of the job's section.
bool hypo_read_profile_lines(THYPOGRZ& job, int32_t unit, int32_t n) {
  // n must already lie between 0 and THYPOGRZ_PROFILE_MAX, which hypo_read_profile ensures; the
  // array is written without another check.
  job.profile_count = n;
  std::string line;
  for (int32_t k = 0; k < n;) {
    bool ok = unit_read_line(unit, line);
    if (ok) {
      // Unlike in a braces section, only blank lines are passed over here. A remark line that
      // begins with * or # is read as a position and makes the job fail.
      if (trim_right_blanks(line).empty()) continue;
      ok = hypo_first_number(line, job.R4WSPPROFILE[static_cast<size_t>(k)]);
    }
    if (!ok) {
      hyo_error("Fehler beim Lesen der Profile-Zeilen");
      return false;
    }
    ++k;
  }
  return true;
}

// Profile: the positions of the profile's points, from a braces section or
// as a count of the lines after the StartProfile line; never a variable.
bool hypo_read_profile(THYPOGRZ& job, const AttrContext& at) {
  // Runs as the check of the Profile row, while the task file's unit is at hand; the positions are
  // read at this point and not at the run. This is why a task variable is refused: its value would
  // come too late.
  const std::string_view s = at.section;
  if (at.outcome == AttrOutcome::variable) {
    hyo_error(task_msg({hyo_attr_msg(s, "Profile", " darf nicht als Variable"), " gesetzt sein!"}));
    return false;
  }
  const std::string_view v = job.Profile.view();
  // Needs a text of at least one character; the row's AttrAbsent::fail stands for the rule that an
  // empty Profile ends the job.
  if (v[0] == '{') {
    // Takes off the first and the last character: {Depths} has 8 characters, and the 6 from index
    // 1 give Depths. A lone brace gives an empty name.
    const std::string name(v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view{});
    return hypo_read_profile_section(job, at.unit, at.file, s, name);
  }
  int32_t n = 0;
  if (!attr_read_int(v, n)) {
    hyo_error("Falsches Format bei \"Profile");
    return false;
  }
  // The same limit as for a braces section, again ahead of any write into the array.
  if (n > THYPOGRZ_PROFILE_MAX) {
    std::string m = hyo_attr_msg(s, "Profile", " Anzahl zu hoch!");
    task_msg_append(m, " Erlaubt sind maximal:");
    put_I(m, THYPOGRZ_PROFILE_MAX, 5);
    hyo_error(m);
    return false;
  }
  Text512 unused;
  int32_t status = 0;
  // Called for its effect on the unit, not for the value: the positions are the lines that follow
  // the key StartProfile, and the text it returns is dropped.
  INI_GET_STRING(at.unit, at.file, s, "StartProfile", "", TextOut(unused), status);
  if (status < 0) {
    hyo_error(hyo_attr_msg(s, "StartProfile", " kann nicht gelesen werden!"));
    return false;
  }
  // A negative number is treated as 0 positions.
  return hypo_read_profile_lines(job, at.unit, std::max(n, 0));
}

// "<S>:Attribut<key><what> Es wird auf<value> gesetzt!" (the pieces joined as
// the task server joins them).
std::string hypo_set_to(std::string_view s, std::string_view k, std::string_view v, std::string_view what,
                        std::string_view set) {
  return task_msg({s, ":", "Attribut ", k, what, set, v, " gesetzt!"});
}

// Used twice, by the kit when the job is read and by THYPOGRZ_PROCESS when values are bound for
// the run. A check function in a row can fail the job by returning false, as the one for Profile
// does.
constexpr JobAttribute<THYPOGRZ> kHypoAttributes[] = {
    hyo_variable_row<THYPOGRZ>("Input", [](THYPOGRZ& j) { return TextOut(j.Input); }, &THYPOGRZ::input_var, false,
                               "The Matrix result file of the temperature profiles, one row per date (see the "
                               "sections below). Must be a task variable (`%n`); a plain value makes the job fail, "
                               "a blank value when the job runs too.",
                               "\" nicht gesetzt! {THYPOGRZ_PROCESS}"),
    hyo_variable_row<THYPOGRZ>("Output", [](THYPOGRZ& j) { return TextOut(j.Output); }, &THYPOGRZ::output_var, true,
                               "The binary series of the boundary positions written (no .BININFO beside it). Must "
                               "be a task variable (`%n`); when its value is blank, the job writes the work file "
                               "`%<n>taskhyoOut.tmp$` and stores that name in the variable."),
    hyo_text_row<THYPOGRZ>("Key", [](THYPOGRZ& j) { return TextOut(j.Key); }, &THYPOGRZ::key_var, {},
                           {.doc = "A label kept with the job; the run does not use it. Empty: blank with a "
                                   "WARNING."}),
    {.key = "THypolimnion",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &THYPOGRZ::THypolimnion, .variable = &THYPOGRZ::temperature_var},
     .not_read = [](std::string_view s, std::string_view k, std::string_view v) {
       return hypo_set_to(s, k, v, " kann nicht gelesen werden!", " Es wird auf ");
     },
     .not_found = [](std::string_view s, std::string_view k, std::string_view v) {
       return hypo_set_to(s, k, v, "\" ist nicht angegeben.", " Es wird auf ");
     },
     .lookup = AttrLookup::plain,
     .absent_value = "10.0",
     .unreadable_warns = true,
     .doc = "The boundary temperature: the boundary lies at the first profile point, in the order of the points, that is "
            "warmer than it (strictly), interpolated linearly between the point before and that "
            "point; at the first point when that one is already warmer, at the last when none is. A number or a "
            "task variable; empty: 10.0 with a WARNING.",
     .doc_unit = "the profiles' temperature unit"},
    {.key = "Profile",
     .target = {.text = [](THYPOGRZ& j) { return TextOut(j.Profile); }, .variable = &THYPOGRZ::profile_var},
     .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
     .not_found = {hyo_attr_head, " ist nicht gesetzt!"},
     .lookup = AttrLookup::plain,
     .absent = AttrAbsent::fail,
     .check = hypo_read_profile,
     .doc = "The positions (depths) of the profile points, at most 100, in the order in which the temperatures "
            "stand in each row; never a task variable. Empty: the job fails.",
     .doc_values = "<N>: N positions, one per line, on the lines after the key StartProfile of the job's section\n"
                   "{<name>}: the positions of the section [name] (see the sections below)"},
    {.key = "Delimiter",
     .target = {.text = [](THYPOGRZ& j) { return TextOut(j.Delimiter); }, .variable = &THYPOGRZ::delimiter_var},
     .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
     .not_found = [](std::string_view s, std::string_view k, std::string_view v) {
       return hypo_set_to(s, k, v, " ist nicht angegeben.", " Wird auf ");
     },
     .lookup = AttrLookup::plain,
     .absent_value = ";",
     // A tabulator by name, else the semicolon.
     .check =
         [](THYPOGRZ& job, const AttrContext& at) {
           // Settles plain values only, so that anything but TAB becomes a semicolon. The text of
           // a task variable passes unchanged and is mapped at the run, in THYPOGRZ_PROCESS_CALC.
           if (at.outcome == AttrOutcome::value && job.Delimiter.view() != "TAB") job.Delimiter = Text512(";");
           return true;
         },
     .doc = "The delimiter of the items of the Input file's rows (a run of delimiters counts as one). A text or a "
            "task variable; empty: `;` with a WARNING.",
     .doc_values = ";: a semicolon\nTAB: a tab\n<any other>: a semicolon"},
};
// Breaks the build when a row of the table is invalid.
static_assert(job_attributes_valid<THYPOGRZ>(kHypoAttributes));

constexpr JobDocEntry kHypoSections[] = {
    {"StartProfile",
     "With Profile=<N>: a key of the job's section (its value is not used); each of the N lines after its line "
     "gives one position, its first number (text after it is ignored). A missing line or one that does not read "
     "makes the job fail."},
    {"[<name>] of Profile={<name>}",
     "A section of the task file: `Count=` the number of positions (at most 100), then one position per line, "
     "the line's first item; a line whose item is empty or begins with `*` or `#` is passed over."},
    {"the Input file",
     "A Matrix result file: `[MatrixHeader]` with `CountCol` (must equal the number of profile points), "
     "`CountRow` (the rows, at least 1) and `ColHeader` (the head lines to skip), `[MATRIX]` with `Start` (the "
     "item of each row at which the temperatures begin). After the Start line the head lines, then one row per "
     "date: its first item the date DD.MM.YYYY hh:mm, then from item Start on the temperatures of the profile "
     "points (a missing item reads as 0)."},
};
constexpr JobDocEntry kHypoOutputs[] = {
    {"Output",
     "A binary series with one value per row of the Input file: the row's date and the position of the "
     "hypolimnion boundary, in the unit of the profile positions."},
};

// Ties the table, the container and the run function together for JobLife; the process entry
// passes on the ID and ignores the JobCall.
constexpr JobKit<THYPOGRZ> kHypoKit = {
    .jobs = hypolimgrz_jobs,
    .terminate = THYO_TERMINATE,
    .number = &THYPOGRZ::slot,
    .id = &THYPOGRZ::id,
    .preamble = kHyoReadPreamble,
    .read_mark = "{THYPOGRZ_READ}",
    .section = &THYPOGRZ::section,
    .attributes = kHypoAttributes,
    .process = [](int32_t id, const JobCall&) { return THYPOGRZ_PROCESS(id); },
    .doc = JobDoc<THYPOGRZ>{
        .summary = "Finds, for every date of a series of water-temperature profiles, the position of the "
                   "hypolimnion boundary: the depth of the first profile point, in the order of the points, that is "
                   "warmer than the boundary temperature THypolimnion, interpolated linearly between it and the "
                   "point before. The result is a binary series with one value per profile.",
        .sections = kHypoSections,
        .outputs = kHypoOutputs},
};
using HypoLife = JobLife<THYPOGRZ, kHypoKit>;

}  // namespace

// The functions down to THYPOGRZ_READ only forward to HypoLife or the container, so their
// behaviour is changed through the kit and the table above.
JobTypeOps THYPOGRZ_OPS() { return HypoLife::ops(); }
bool THYPOGRZ_INI(int32_t n) { return HypoLife::INI(n); }
int32_t THYPOGRZ_CREATE() { return HypoLife::CREATE(); }
THYPOGRZ* THYPOGRZ_FIND(int32_t number) { return HypoLife::FIND(number); }
THYPOGRZ* THYPOGRZ_GET(int32_t slot) { return HypoLife::FIND(slot); }
void THYPOGRZ_DELETE() { hypolimgrz_jobs().FREE(); }

bool THYPOGRZ_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file) {
  return HypoLife::READ(number, section, unit, file);
}

// Walks the points in their given order to the first one warmer than the boundary and interpolates
// between it and its predecessor. Temperatures 6, 8, 12 at positions 20, 15, 10 with a boundary of
// 10 stop at the third point: 15 + (10 - 15) / (12 - 8) * (10 - 8) = 12.5. The positions may rise
// or fall, but the order decides which crossing is found when there are several.
float THYPOGRZ_BOUNDARY(float t_boundary, int32_t n, std::span<const float> temperatures,
                        std::span<const float> positions) {
  // Keeps the index inside both spans even if n is larger than either or negative.
  const int32_t count = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(temperatures.size(), positions.size())));
  if (positions.empty()) return 0.0f;
  int32_t k = 0;  // 0-based index of the first warmer point
  while (k < count && !(temperatures[static_cast<size_t>(k)] > t_boundary)) ++k;
  // Also catches a count of 0, where the loop never runs; the emptiness test above makes the first
  // position available. Past this line count is at least 1, which the next line needs for count -
  // 1.
  if (k == 0) return positions[0];
  if (k >= count) return positions[static_cast<size_t>(count - 1)];
  const float d0 = positions[static_cast<size_t>(k - 1)];
  const float d1 = positions[static_cast<size_t>(k)];
  const float t0 = temperatures[static_cast<size_t>(k - 1)];
  const float t1 = temperatures[static_cast<size_t>(k)];
  // The divisor cannot be zero: the point before was passed over as not warmer and this one is
  // warmer, so t0 <= t_boundary < t1 for ordinary numbers.
  return d0 + (d1 - d0) / (t1 - t0) * (t_boundary - t0);
}

// Needs the input unit open and the attributes bound. It checks the header values first, then
// sizes the arrays, then reads row by row; the first bad row ends it with false, and the rows
// stored so far are not used.
bool THYPOGRZ_PROCESS_CALC(THYPOGRZ& job) {
  HyoWork& w = hyo_work();
  const int32_t unit = hyo_input_unit();
  const std::string file(job.Input.view());
  const std::string tail = " {THYPOGRZ_PROCESS_CALC}!";
  int32_t status = 0;
  const int32_t cols = INI_GET_INT(unit, "", "MatrixHeader", "CountCol", 0, status);
  // Each temperature is paired with the position of the same index, so the table must have exactly
  // as many columns as the profile has points.
  if (status < 0 || cols != job.profile_count) {
    hyo_error("MatrixHeader: Anzahl der Spalten in der Inputdatei " + file +
              hyo_text(" ist ungleich der Profilstützstellen!") + tail);
    return false;
  }
  status = 0;
  const int32_t rows = INI_GET_INT(unit, "", "MatrixHeader", "CountRow", 0, status);
  if (status < 0 || rows < 1) {
    hyo_error("MatrixHeader: Keine Werte in der Inputdatei " + file + " angegeben (siehe: CountRow)" + tail);
    return false;
  }
  status = 0;
  // The one header value whose status is not examined; a negative number counts as no head lines.
  const int32_t headers = std::max(INI_GET_INT(unit, "", "MatrixHeader", "ColHeader", 0, status), 0);
  status = 0;
  // Has to be the last lookup in this function: it leaves the unit behind the Start line, where
  // the head lines and the rows are read from.
  const int32_t start = INI_GET_INT(unit, "", "MATRIX", "Start", 0, status);
  if (status < 0 || start < 1) {
    hyo_error("MATRIX: AttributStart kann nicht gelesen werden" + tail);
    return false;
  }
  // Built once for three places: the size test, the head lines and the data rows.
  const std::string end_of_file =
      "MATRIX: Beim Lesen der Werte aus Datei " + file + hyo_text(" wurde das Dateiende überraschend erreicht!") + tail;
  // The rows must fit into what follows the Start line before they size the arrays.
  if (static_cast<int64_t>(rows) * kHypoShortestRow > hypo_remaining_bytes(unit)) {
    // A CountRow of 1000 needs at least 17000 bytes. The product is formed in 64 bits, as it would
    // overflow 32 bits from 126322568 rows on. Head lines and longer rows also take up bytes, so
    // passing this test does not prove that all rows are there, and the loops still watch for the
    // end of the file.
    hyo_error(end_of_file);
    return false;
  }
  // Emptied together with the count, so that a failed allocation does not leave a count that
  // promises values.
  w.M_R8ARR.clear();
  w.M_R4ARR.clear();
  w.value_count = 0;
  try {
    w.M_R8ARR.assign(static_cast<size_t>(rows), 0.0);
    w.M_R4ARR.assign(static_cast<size_t>(rows), 0.0f);
  } catch (const std::bad_alloc&) {
    hyo_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei " + file + tail);
    return false;
  }
  // Set only after both arrays have their full size, so the count never exceeds what they hold.
  w.value_count = rows;
  std::string line;
  for (int32_t h = 0; h < headers; ++h) {
    if (!unit_read_line(unit, line)) {
      hyo_error(end_of_file);
      return false;
    }
  }
  // Maps the text anew because a task variable's value skips the normalising in the attribute
  // check; it may be the word TAB or a tab character. Everything else means a semicolon.
  const std::string_view delimiter = job.Delimiter.view() == "TAB" || job.Delimiter.view() == "\t" ? "\t" : ";";
  const int32_t n = job.profile_count;
  // The dates must rise strictly, so a repeated date fails just like an earlier one. The start
  // value 0.0 is never compared, since the test begins with the second row.
  DATE_VALUE previous = 0.0;
  for (int32_t i = 0; i < rows; ++i) {
    if (!unit_read_line(unit, line)) {
      hyo_error(end_of_file);
      return false;
    }
    if (line.size() > kHypoLineLength) line.resize(kHypoLineLength);
    // Returns false so that a caller can report and leave in one statement. The row in the message
    // is the one already cut to kHypoLineLength.
    const auto bad_row = [&]() {
      hyo_error("MATRIX: Fehler beim Lesen der Werte aus Datei " + file + " bei Zeile " +
                std::string(trim_right_blanks(line)) + " !" + tail);
      return false;
    };
    const Text512 first = STR_ITEM(line, delimiter, 1);
    const std::string_view item = first.view().substr(std::min(first.view().find_first_not_of(' '), first.view().size()));
    DateText17 intern;
    // At most 16 characters go in, the length of DD.MM.YYYY hh:mm; anything behind the minutes,
    // such as seconds, is ignored.
    DATE_GER2INTERN(item.substr(0, std::min<size_t>(item.size(), 16)), MutableText(intern));
    // The text is checked before it is converted, and an invalid one becomes the error value that
    // the next test rejects.
    const DATE_VALUE date = DATE_CHECK(MutableText(intern)) ? DATE_TEXT2R8(intern.full()) : DATE_ERROR_VALUE;
    // A row without a valid date, or one not after the row before, has no place in the series.
    if (date == DATE_ERROR_VALUE || (i > 0 && !(date > previous))) return bad_row();
    previous = date;
    w.M_R8ARR[static_cast<size_t>(i)] = date;
    // With Start=2 and three points, items 2, 3 and 4 are read. n is at most THYPOGRZ_PROFILE_MAX
    // from reading the Profile attribute, and each pass overwrites all n entries, so nothing
    // carries over from the row before.
    for (int32_t l = 0; l < n; ++l) {
      // A column past the largest item number is no item of any line.
      const int32_t column = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + l, INT32_MAX));
      const Text512 t = STR_ITEM(line, delimiter, column);
      if (!hypo_item_number(t.view(), job.R4TPROFILE[static_cast<size_t>(l)])) return bad_row();
    }
    // Stored under the same index as its date; the two arrays together form the series.
    w.M_R4ARR[static_cast<size_t>(i)] = THYPOGRZ_BOUNDARY(job.THypolimnion, n, job.R4TPROFILE, job.R4WSPPROFILE);
  }
  return true;
}

// An unknown number returns true with nothing done. For a job that is found, true means that the
// rows were computed and the series was written.
bool THYPOGRZ_PROCESS(int32_t number) {
  THYPOGRZ* found = THYPOGRZ_FIND(number);
  if (found == nullptr) return true;
  THYPOGRZ& job = *found;
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "HYO_HYPOLIMGRZ;" + std::string(job.section.view()),
            LOG_KIND_INFO());
  // Set before the calculation, which fetches its unit from hyo_input_unit() and not from a
  // parameter.
  hyo_input_unit() = THYPOGRZ_UNIT_BASE + job.slot;
  hyo_output_unit() = THYPOGRZ_UNIT_BASE + 1 + job.slot;
  bool ok = false;
  if (bind_job_attributes<THYPOGRZ>(kHypoAttributes, job)) {
    if (FILE_OPEN_TEXT(hyo_input_unit(), job.Input.view(), 1) != 1) {
      hyo_error("Datei \"" + std::string(job.Input.view()) + "\"" + hyo_text(" kann nicht geöffnet werden!"));
    } else {
      // The writer receives only the file name and takes the series from the shared work area, so
      // it may run only after a successful calculation and before the arrays are freed.
      ok = THYPOGRZ_PROCESS_CALC(job) && THYO_PROCESS_WRITEBIN(job.Output.view());
    }
  }
  // Closing and freeing follow every outcome above, so a failed job leaves neither an open input
  // nor its series in the shared work area.
  FILE_CLOSE(hyo_input_unit());
  THYO_FREE_ARRAYS();
  return ok;
}

}  // namespace qx
