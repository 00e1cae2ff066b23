/*
 * Merges the binary series of all input elements into one SCALAR mesh dataset, in which each
 * element is a node and each record a time step. TSMSZRE_PROCESS sets the units, calls zre_run and
 * afterwards closes and releases everything, whatever the result. zre_run binds the job, opens the
 * output and then every series, and walks the records in step order and, within a step, in element
 * order. ZreBlocks supplies the values from one buffer that holds the same range of records for
 * all series. The first element leads: its record count sets the number of steps and its dates set
 * their times.
 */
#include "tasks/mesh/sms_zre_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/platform/open_files.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_attributes.h"
#include "tasks/mesh/mesh_dataset.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSmsZreJobsTexts = {
    "TASK-SMS-ZRE",
    "TASK-SMS-ZRE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SMS-ZRE Types bereits besetzt {Create}!",
    ""};
JobContainer<TSMSZRE> g_sms_zre_jobs{kSmsZreJobsTexts};

}  // namespace

JobContainer<TSMSZRE>& sms_zre_jobs() { return g_sms_zre_jobs; }

namespace {

// Input has to stay the first row, because the two spans below cut the table by position.
constexpr JobAttribute<TSMSZRE> kZreAttributes[] = {
    mesh_row<TSMSZRE>({.key = "Input", .kind = AttrKind::VARIABLE, .target = {.text = [](TSMSZRE& j) { return TextOut(j.Input); }, .variable = &TSMSZRE::IVAR_INPUT},
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSMSZRE_PROCESS}"),
     .doc = "The task variable whose value, bound for each input element in turn, is that element's binary series: one node of the dataset. Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too.",
     .doc_type = "FILE"}),
    mesh_row<TSMSZRE>({.key = "Output",
                       .kind = AttrKind::VARIABLE,
                       .target = {.text = [](TSMSZRE& j) { return TextOut(j.Output); }, .variable = &TSMSZRE::IVAR_OUTPUT},
                       .output = true,
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSMSZRE_PROCESS}"),
     .doc = "The mesh dataset written. Must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}),
    mesh_row<TSMSZRE>({.key = "TimeStep",
                       .kind = AttrKind::LETTER,
                       .target = {.letter = &TSMSZRE::TimeStep, .variable = &TSMSZRE::IVAR_TIMESTEP},
                       .not_found = AttrText(attr_head_none, " ist nicht angegeben. Er wird auf \"d=Tag\" gesetzt!"),
                       .absent_value = "d",
     .doc = "The unit in which the time of each step (its TS value) is counted from the first record of the first element's series; only the first character counts, letter case as listed. A letter or a task variable; empty: d with a WARNING.",
     .doc_values = "d: days (d=Tag)\nh: hours\nn: minutes\ns: seconds\nw: weeks\nm: months\ny: years\n<any other>: every step has the time 0"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRE>({.key = "StartTS",
                       .kind = AttrKind::SNGL,
                       .target = {.sngl = &TSMSZRE::StartTS, .variable = &TSMSZRE::IVAR_STARTTS},
                       .not_found = AttrText(attr_head_none, SMS_START_TAIL),
                       .absent_value = "0.0",
     .doc = "The start of the window of steps written: a record whose time lies between StartTS and EndTS (both included) becomes a step of the dataset. A number or a task variable; empty: 0.0 with a WARNING.",
     .doc_unit = "TimeStep"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRE>({.key = "EndTS",
                       .kind = AttrKind::SNGL,
                       .target = {.sngl = &TSMSZRE::EndTS, .variable = &TSMSZRE::IVAR_ENDTS},
                       .not_found = AttrText(attr_head_none, SMS_END_TAIL),
                       .check = mesh_end_check<TSMSZRE, &TSMSZRE::EndTS>,
     .doc = "The end of the window of steps written (included). A number or a task variable; empty, or a number of magnitude below 1e-6: no end (a WARNING when empty); a task variable whose value is 0 ends the window at 0.",
     .doc_unit = "TimeStep",
     .doc_default = "no end"}, MeshIfEmpty::DEFAULT),
};
static_assert(job_attributes_valid<TSMSZRE>(kZreAttributes));

// The rows a run binds once, and the Input row, bound for each input element.
constexpr std::span<const JobAttribute<TSMSZRE>> kZreJobRows = std::span(kZreAttributes).subspan(1);
// Bound once per element after TVARIA_SET_INPUT, while the other rows keep the values bound at the
// start of the run.
constexpr std::span<const JobAttribute<TSMSZRE>> kZreInputRow = std::span(kZreAttributes).first(1);

// The dataset's name stands without a closing double quote, a series' with one.
std::string zre_cannot_open(std::string_view name, bool series) {
  return "Datei \"" + std::string(trim_right_blanks(name)) + (series ? "\"" : "") +
         sms_text(" kann nicht geöffnet werden!");
}

// The record blocks of all series: element e's records base .. base + per - 1
// at bytes [e * per * 12, (e + 1) * per * 12). Records a series does not hold
// read as missing values.
class ZreBlocks {
 public:
  // Keeps references only: the buffer and the unit list must outlive this object, keep their size,
  // and the buffer must already hold per * 12 bytes for each unit.
  ZreBlocks(std::vector<char>& bytes, const std::vector<int32_t>& units, int32_t per)
      : bytes_(bytes), units_(units), per_(per) {}

  // Record k (from 1) of element e (from 0).
  void at(size_t e, int64_t k, DATE_VALUE& date, float& value) {
    // Only element 0 can move the block, so a caller must ask for record k of element 0 before
    // record k of the others. With base_ 101 and per_ 100, records 101 to 200 are served from
    // memory and record 201 of element 0 loads the next block. The initial base_ of 0 forces the
    // first load.
    if (base_ < 1 || k < base_ || k >= base_ + per_) {
      if (e == 0) {
        load(k);
      } else {
        // Every element moves with the first one.
        date = 0.0;
        // Reached when another element is asked for a record outside the block that element 0
        // loaded; it gets a missing value and no read takes place.
        value = MISSING_VALUE;
        return;
      }
    }
    // With per_ 100 and base_ 101, record 103 of element 2 is entry 2 * 100 + 2 = 202 and starts
    // at byte 2424.
    const char* p = bytes_.data() + (e * static_cast<size_t>(per_) + static_cast<size_t>(k - base_)) * BIN_RECL;
    // Copied bytewise because a record is 12 bytes long, so the 8-byte date is not aligned in
    // every record.
    std::memcpy(&date, p, sizeof date);
    std::memcpy(&value, p + sizeof date, sizeof value);
    // Turns both a NaN stored in the series and the filler from load() into the one missing value
    // that the dataset uses.
    if (std::isnan(value)) value = MISSING_VALUE;
  }

 private:
  // Records k .. k + per - 1 of every series.
  void load(int64_t k) {
    base_ = k;
    const size_t block = static_cast<size_t>(per_) * BIN_RECL;
    for (size_t e = 0; e < units_.size(); ++e) {
      char* p = bytes_.data() + e * block;
      // Data record k is file record k + 1: its first byte is at position k * 12 + 1.
      const int64_t got = unit_stream_read(units_[e], k * BIN_RECL + 1, std::span<char>(p, block));
      // Only whole records count. If 30 bytes arrive, two records (24 bytes) are kept and the rest
      // of the block, including the partly read third record, is filled. A failed read (negative)
      // fills the whole block.
      const size_t whole = got < 0 ? 0 : static_cast<size_t>(got / BIN_RECL) * BIN_RECL;
      // The fill is necessary because the buffer still holds the previous block, whose values
      // would otherwise appear as data of this one.
      for (size_t b = whole; b < block; b += BIN_RECL) {
        const double date = 0.0;
        const float nan = std::nanf("");
        std::memcpy(p + b, &date, sizeof date);
        std::memcpy(p + b + sizeof date, &nan, sizeof nan);
      }
    }
  }

  std::vector<char>& bytes_;
  const std::vector<int32_t>& units_;
  int32_t per_;
  int64_t base_ = 0;  // the first record held, 0 before the first load
};

// Closes nothing itself: zre_run may return from any point, as TSMSZRE_PROCESS does the closing
// and releasing.
bool zre_fail(std::string_view message) {
  sms_error(message);
  return false;
}

bool zre_run(TSMSZRE& job, int32_t count, int32_t first, int32_t last) {
  MeshModuleState& s = mesh_state();
  if (!bind_job_attributes<TSMSZRE>(kZreJobRows, job)) return false;
  // The elements run from first to last; count sizes the list of their units.
  if (count < 0) count = 0;
  // The smaller of count and the length of the range wins. For first 3, last 7 and count 10, five
  // elements are taken; with count 3, last becomes 5. With count 0, last lies before first and the
  // open loop does not run.
  if (last - first + 1 < count) count = std::max(last - first + 1, 0);
  last = first + count - 1;
  // Every series stays open to the end of the run.
  const int64_t limit = raise_open_file_limit();
  // The margin leaves room for files other than the series. A negative limit skips the check.
  if (limit >= 0 && count + SMS_ZRE_FILE_MARGIN > limit) {
    return zre_fail(sms_text("Zu viele Eingangszeitreihen (" + sms_int(count) +
                             ") für gleichzeitig offene Dateien (Grenze " + sms_int(limit) + ") {TSMSZRE_PROCESS}!"));
  }
  const std::string output(job.Output.view());
  // Opened before the series, so a run that finds no records still leaves an output file, though
  // an empty one.
  if (!sms_open_text(s.SMS_UNIT_OUT, output, true)) return zre_fail(zre_cannot_open(output, false));
  try {
    s.M_I4ALLOC.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return zre_fail("Fehler beim Allokieren der Dateinummern {TSMSZRE_PROCESS}!");
  }
  int32_t n_steps = 0;
  std::vector<std::string> names;
  for (int32_t i = first; i <= last; ++i) {
    // Must precede the binding of the Input row, which then yields the path of element i.
    if (!TVARIA_SET_INPUT(i)) return zre_fail("Fehler beim Einlesen des Inputs " + sms_int(i, 5));
    if (!bind_job_attributes<TSMSZRE>(kZreInputRow, job)) return false;
    const Text512& path = job.Input;
    // The series units follow directly on the output unit, so i has to be at least 1; at 0 the
    // series would take the output's own number.
    const int32_t unit = s.SMS_UNIT_OUT + i;
    if (FILE_OPEN_BINARY(unit, path.view(), 1) != 1) return zre_fail(zre_cannot_open(path.view(), true));
    // The next pass rebinds job.Input, so the name is copied here for a range message during the
    // later value loop.
    names.emplace_back(path.view());
    mesh_opened(unit);
    // Entered as soon as the series is open, so that TSMSZRE_PROCESS also closes it when a later
    // element fails.
    s.M_I4ALLOC[static_cast<size_t>(i - first)] = unit;
    // A longer series is cut to the first one's record count, and a shorter one is filled up with
    // missing values.
    if (i == first) n_steps = BIN_COUNT(unit, path.view());
  }
  // Nothing to merge is a success; it also keeps a count of 0 away from the division below.
  if (n_steps < 1 || count < 1) return true;

  // One bounded buffer for the record blocks of all series.
  const int64_t per = std::clamp<int64_t>(SMS_ZRE_BLOCK_BYTES / (BIN_RECL * static_cast<int64_t>(count)), 1,
                                          BIN_BLOCK_RECORDS);
  // The more series there are, the fewer records of each fit into a block. The count per series
  // never drops below 1, so the buffer then grows with the number of series.
  try {
    s.M_ZREBLOCK.assign(static_cast<size_t>(per * BIN_RECL * count), 0);
  } catch (const std::bad_alloc&) {
    return zre_fail("Fehler beim Allokieren der Dateinummern {TSMSZRE_PROCESS}!");
  }
  ZreBlocks blocks(s.M_ZREBLOCK, s.M_I4ALLOC, static_cast<int32_t>(per));
  // A view of the single character in the job, without a terminating zero.
  const std::string_view unit_letter(&job.TimeStep, 1);
  const double start = job.StartTS;
  const double end = job.EndTS;
  SmsLineWriter out(s.SMS_UNIT_OUT);
  double time = 0.0;
  DATE_VALUE previous = 0.0;
  bool in_window = false;
  std::string header;
  for (int32_t k = 1; k <= n_steps; ++k) {
    CONSOLE_PROGRESS("Process Values", k, n_steps, 20, 0, false, false);
    // Element 0 comes first in each step: it loads the block, sets the time and writes the header
    // that must stand before the values.
    for (size_t e = 0; e < static_cast<size_t>(count); ++e) {
      DATE_VALUE date = 0.0;
      float value = MISSING_VALUE;
      blocks.at(e, k, date, value);
      if (e == 0) {
        // The time is a running sum of the distances between successive records, also for steps
        // outside the window. Hourly records with TimeStep h give 0, 1, 2 and so on, whatever the
        // date of the first record.
        if (k > 1) time += DATE_DIFF(previous, date, unit_letter);
        previous = date;
        // Decided once per step by element 0 and kept for the other elements, so a step is written
        // for all nodes or for none.
        in_window = start <= time && time <= end;
        if (in_window) {
          header.clear();
          sms_put_header(header, true, time, count);
          out.put(header);
        }
      }
      if (in_window) {
        // A series value of +-Infinity is no value of the dataset (a gap reads
        // as the missing value).
        if (std::isinf(value)) return zre_fail(sms_range_msg(names[e], k, static_cast<int64_t>(e) + 1, "TSMSZRE_PROCESS"));
        ListWriter(out.line()).item(value);
        out.end_line();
      }
    }
  }
  out.flush();
  return true;
}

}  // namespace

namespace {

constexpr JobDocEntry kZreOutputs[] = {
    {"Output",
     "A SCALAR mesh dataset, one step per record of the first input element's series within the window: "
     "` SCALAR`, `ND` and the number of input elements, ` ST  0`, `TS` and the step's time in TimeStep units "
     "(2 decimals), then one value per input element in input order (node 1 is the first element), in the "
     "series' own unit. The values are taken by record number, not by date; a record a series does not hold, "
     "or cannot be read, is -9999.999. A first series without records leaves the file empty."},
};

constexpr JobKit<TSMSZRE> kZreKit = {
    .jobs = sms_zre_jobs,
    .terminate = TSMS_TERMINATE,
    .release = TSMS_TERMINATE,
    .number = &TSMSZRE::OBJNR,
    .id = &TSMSZRE::ID,
    .preamble = kMeshReadPreamble,
    .read_mark = "{TSMSZRE_READ}",
    .section = &TSMSZRE::SECTION,
    .attributes = kZreAttributes,
    .process = [](int32_t id, const JobCall& call) {
      // A single call covers the task's whole input range, whose bounds zre_run needs in order to
      // bind the elements itself.
      return TSMSZRE_PROCESS(id, call.n_inputs, call.first, call.last);
    },
    .doc = JobDoc<TSMSZRE>{
        .summary = "Turns the binary series of all input elements of the task into one SCALAR dataset of a "
                   "two-dimensional mesh: every input element is one node, in input order, and every record of "
                   "the series one time step. A merge job (the merging run mode of the job list): it runs once "
                   "over the task's whole input range and binds each input element itself.",
        .outputs = kZreOutputs},
};
using ZreLife = JobLife<TSMSZRE, kZreKit>;

}  // namespace

JobTypeOps TSMSZRE_OPS() { return ZreLife::ops(); }
bool TSMSZRE_INI(int32_t n) { return ZreLife::INI(n); }
int32_t TSMSZRE_CREATE() { return ZreLife::CREATE(); }
void TSMSZRE_RELEASE_ALL() {
  TSMS_TERMINATE();
  sms_zre_jobs().FREE();
}
TSMSZRE* TSMSZRE_GETBYINDEX(int32_t slot) { return ZreLife::FIND(slot); }
TSMSZRE* TSMSZRE_GET(int32_t id) { return ZreLife::FIND(id); }
void TSMSZRE_SETSECTION(int32_t id, std::string_view text) {
  if (TSMSZRE* job = TSMSZRE_GET(id)) job->SECTION = Text512(text);
}

bool TSMSZRE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ZreLife::READ(id, section, unit, file);
}

bool TSMSZRE_PROCESS(int32_t id, int32_t count, int32_t first, int32_t last) {
  TSMSZRE* job = TSMSZRE_GET(id);
  // Unlike a run without inputs, an id without a job is a failure.
  if (job == nullptr) return false;
  MeshModuleState& s = mesh_state();
  sms_progress("SMS_ZRE;" + std::string(job->SECTION.view()));
  s.SMS_UNIT_IN = SMS_ZRE_UNIT_BASE + job->OBJNR;
  s.SMS_UNIT_OUT = SMS_ZRE_UNIT_BASE + 1 + job->OBJNR;
  const bool ok = zre_run(*job, count, first, last);
  // Runs after success and failure alike. The unit list belongs to the shared mesh state, so it is
  // walked before TSMS_RELEASE.
  for (int32_t unit : s.M_I4ALLOC) mesh_close(unit);
  mesh_close(s.SMS_UNIT_OUT);
  TSMS_RELEASE();
  return ok;
}

}  // namespace qx
