/*
 * Writes the values of one mesh node as a dated binary series. The attribute table fills a job
 * when the task file is read and again at run time, when TSMSZREREAD_PROCESS fetches the values of
 * the task variables. After its checks, PROCESS hands over to TSMSZREREAD_PROCESS_READ, which
 * opens both files and lets zrr_read_steps walk the dataset once from front to back. Unit numbers,
 * data type, node count and the record buffers lie in the shared mesh_state(), so PROCESS must set
 * the units first and two runs must not overlap.
 */
#include "tasks/mesh/sms_zreread_job.h"

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_attributes.h"
#include "tasks/mesh/mesh_dataset.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSmsZrereadJobsTexts = {
    "TASK-SMS-ZRE-READ",
    "TASK-SMS-ZRE-READ {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SMS-ZRE-READ Types bereits besetzt {Create}!",
    ""};
JobContainer<TSMSZRER> g_sms_zreread_jobs{kSmsZrereadJobsTexts};

}  // namespace

// The kit below gets this function as its way to the jobs, so the life-cycle functions and outside
// callers work on the same container.
JobContainer<TSMSZRER>& sms_zreread_jobs() { return g_sms_zreread_jobs; }

namespace {

// One row per key, used twice: through kZrrKit when the task file is read, and by
// TSMSZREREAD_PROCESS to bind the variables. A new key needs a value field and a variable field in
// TSMSZRER besides its row. The last argument of mesh_row says whether an empty key takes a
// default or fails the job; Input and Output leave it out.
constexpr JobAttribute<TSMSZRER> kZrrAttributes[] = {
    mesh_row<TSMSZRER>({.key = "Input", .kind = AttrKind::VARIABLE, .target = {.text = [](TSMSZRER& j) { return TextOut(j.Input); }, .variable = &TSMSZRER::IVAR_INPUT},
     .unset = AttrText([](std::string_view, std::string_view, std::string_view n) {
       return "Input f\xFCr Variable <%" + std::string(n) + "> nicht gesetzt! {TSMSZREREAD_PROCESS}";
     }),
     .doc = "The mesh dataset to read (SCALAR or VECTOR). Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too.",
     .doc_type = "FILE"}),
    mesh_row<TSMSZRER>({.key = "Output",
                        .kind = AttrKind::VARIABLE,
                        .target = {.text = [](TSMSZRER& j) { return TextOut(j.Output); }, .variable = &TSMSZRER::IVAR_OUTPUT},
                        .output = true,
     .temporary = kMeshTemporary,
     .doc = "The binary series written anew (no .BININFO beside it). Must be a task variable (`%n`); when its value is blank, the job writes the work file `%<n>tasksmsOut.tmp$` and stores that name in the variable, so that a later job of the task can read it.",
     .doc_type = "FILE"}),
    mesh_row<TSMSZRER>({.key = "Key",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](TSMSZRER& j) { return TextOut(j.Key); }, .variable = &TSMSZRER::IVAR_KEY},
                        .not_found = AttrText(attr_head_none, " ist nicht angegeben. Wird auf \"\" gesetzt!"),
     .doc = "A label kept with the job; the run does not use it. Empty: blank with a WARNING."}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRER>({.key = "StartTS",
                        .kind = AttrKind::SNGL,
                        .target = {.sngl = &TSMSZRER::StartTS, .variable = &TSMSZRER::IVAR_STARTTS},
                        .not_found = AttrText(attr_head_none, SMS_START_TAIL),
                        .absent_value = "0.0",
     .doc = "The start of the window of steps read: a step whose TS time lies between StartTS and EndTS (both included) gives a record. A number or a task variable; empty: 0.0 with a WARNING.",
     .doc_unit = "the dataset's time unit"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRER>({.key = "EndTS",
                        .kind = AttrKind::SNGL,
                        .target = {.sngl = &TSMSZRER::EndTS, .variable = &TSMSZRER::IVAR_ENDTS},
                        .not_found = AttrText(attr_head_none, SMS_END_TAIL),
                        .check = mesh_end_check<TSMSZRER, &TSMSZRER::EndTS>,
     .doc = "The end of the window (included). A number or a task variable; empty, or a number of magnitude below 1e-6: no end (a WARNING when empty); a task variable whose value is 0 ends the window at 0.",
     .doc_unit = "the dataset's time unit",
     .doc_default = "no end"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRER>({.key = "Node",
                        .kind = AttrKind::INT,
                        .target = {.int4 = &TSMSZRER::Node, .variable = &TSMSZRER::IVAR_NODE},
     .doc = "The number of the mesh node whose values are taken (1: the dataset's first node); 0 or a number above the node count writes no record. An integer or a task variable; empty: the job fails."}, MeshIfEmpty::REQUIRED),
    mesh_row<TSMSZRER>({.key = "TimeStep",
                        .kind = AttrKind::LETTER,
                        .target = {.letter = &TSMSZRER::TimeStep, .variable = &TSMSZRER::IVAR_TIMESTEP},
                        .not_found = AttrText(attr_head_none, " ist nicht angegeben. Er wird auf \"d=Tag\" gesetzt!"),
                        .absent_value = "d",
     .doc = "The unit of the dataset's TS times, in which the record dates are counted; only the first character counts, letter case as listed. A letter or a task variable; empty: d with a WARNING; another letter makes the run fail.",
     .doc_values = "d: days (d=Tag)\nh: hours\nn: minutes\ns: seconds (counted as whole minutes: TS / 60, rounded)\nw: weeks\nm: months\ny: years"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRER>({.key = "StartDate",
                        .kind = AttrKind::STRING,
                        .target = {.text = [](TSMSZRER& j) { return TextOut(j.StartDate); }, .variable = &TSMSZRER::IVAR_STARTDATE},
                        .not_found = AttrText(attr_head_none, " ist nicht angegeben. Wert wird auf \"01.01.1990 00:00\" gesetzt!"),
                        .absent_value = "01.01.1990 00:00",
     .doc = "The date the record dates are counted from, DD.MM.YYYY hh:mm[:ss]. The first record is dated StartDate plus its step's TS time, rounded to a whole number of TimeStep units; each further record the previous record's date plus its own step's rounded TS time (so TS values 0, 1, 2 in days give StartDate, +1 day, +3 days). A text or a task variable; empty: 01.01.1990 00:00 with a WARNING; a date that is not valid makes the run fail.",
     .doc_type = "DATE"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSZRER>({.key = "DirectionXY",
                        .kind = AttrKind::LETTER,
                        .target = {.letter = &TSMSZRER::DirectionXY, .variable = &TSMSZRER::IVAR_DIRECTIONXY},
     .doc = "Of a VECTOR dataset the value taken; a SCALAR dataset takes its value, but the key must still be given. Only the first character counts. A letter or a task variable; empty: the job fails.",
     .doc_values = "X: the x component\nY: the y component\n<any other>: the magnitude sqrt(x^2 + y^2)"}, MeshIfEmpty::REQUIRED),
};
static_assert(job_attributes_valid<TSMSZRER>(kZrrAttributes));

// "<first piece>"<input file>" bei Zeitschritt <k> {TSMSZREREAD_PROCESS_READ}!"
std::string zrr_step_msg(std::string_view first, const TSMSZRER& job, int32_t k) {
  return std::string(first) + "\"" + std::string(job.Input.view()) + "\" bei Zeitschritt " + sms_int(k, 7) +
         " {TSMSZREREAD_PROCESS_READ}!";
}

// Gives back false in every case, so that a failing step can log and leave zrr_read_steps in one
// return statement.
bool zrr_fail_step(std::string_view first, const TSMSZRER& job, int32_t k) {
  sms_error(zrr_step_msg(first, job, k));
  return false;
}

// The whole number nearest to t, halves away from zero, within 32 bits.
int32_t zrr_whole(float t) {
  // Widened to double so that both limits below are exact; 2147483647 has no float of its own. 2.5
  // gives 3 and -2.5 gives -3.
  const double r = std::round(static_cast<double>(t));
  // The comparison is negated so that a NaN lands here too and gives INT32_MIN. Casting a NaN or a
  // value outside 32 bits would be undefined behaviour.
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// The dataset's steps read and the node's records written; false after the
// reason was logged.
bool zrr_read_steps(TSMSZRER& job, int32_t in, int32_t out) {
  MeshModuleState& s = mesh_state();
  std::string word;
  double xy[2] = {0.0, 0.0};
  // Counts the records written, not the steps read; it falls behind k as soon as a step lies
  // outside the window.
  int32_t written = 0;
  // The date of the last record written, or StartDate before the first one. It must outlive the
  // single step, because each record is dated from the one before it.
  DATE_VALUE running = 0.0;
  // There is no upper bound: the loop ends where the next step's first word meets the end of the
  // input, or with a failure. k counts the steps from 1 and serves the messages.
  for (int32_t k = 1;; ++k) {
    const int32_t rc = sms_read_word(in, word);
    if (k == 1) {
      // In the first step the end of the input is an error as well, so an empty dataset fails
      // instead of giving an empty series.
      if (rc != EDIT_OK) return zrr_fail_step("Fehler beim Lesen der ersten Headerzeile in Datei ", job, k);
      // The type is taken from the first step alone. Later steps must have a word in this place,
      // but it is not compared, and their values are read with the first step's type.
      if (word == "VECTOR") {
        s.SMS_DATATYPE = SMS_TYPE_VECTOR;
      } else if (word == "SCALAR") {
        s.SMS_DATATYPE = SMS_TYPE_SCALAR;
      } else {
        return zrr_fail_step("Falscher Datentyp in erster Headerzeile in Datei ", job, k);
      }
    } else if (rc == EDIT_END_OF_INPUT) {
      // The only regular end. A file that breaks off later in a step, in its header or among its
      // values, fails.
      return true;
    } else if (rc != EDIT_OK) {
      return zrr_fail_step("Fehler beim Lesen der ersten Headerzeile in Datei ", job, k);
    }
    int32_t nodes = 0;
    if (sms_read_word_int(in, nodes) != EDIT_OK) {
      return zrr_fail_step("Fehler beim Lesen der zweiten Headerzeile in Datei ", job, k);
    }
    if (k == 1) {
      s.SMS_NODES = nodes;
      try {
        // One element each is enough, since a record is written as soon as its value is known and
        // the buffers are used again for the next one.
        s.M_R8ALLOC.assign(1, -1.0e15);
        s.M_R4ALLOC.assign(1, 0.0f);
      } catch (const std::bad_alloc&) {
        sms_error("Fehler beim Allokieren der Werte aus Datei \"" + std::string(job.Input.view()) +
                  "\" {TSMSZREREAD_PROCESS_READ}!");
        return false;
      }
      // StartDate can be converted without a check here because TSMSZREREAD_PROCESS lets no
      // invalid date through.
      running = DATE_TEXT2R8(DATE_GER2INTERN_F(job.StartDate.view()).view());
      // Only a warning: the dataset is still read to its end, no i in the value loop equals Node,
      // and the run succeeds with no record written.
      if (job.Node < 1 || job.Node > nodes) {
        sms_warning("Node " + sms_int(job.Node) + " liegt nicht zwischen 1 und der Knotenanzahl " +
                    sms_int(nodes) + " in Datei \"" + std::string(job.Input.view()) +
                    "\": es wird kein Wert geschrieben {TSMSZREREAD_PROCESS_READ}!");
      }
    } else if (nodes != s.SMS_NODES) {
      // The value loop runs to SMS_NODES of the first step, so a step with another count would put
      // the reader out of place for the next header.
      return zrr_fail_step("Anzahl der Knoten ist nicht gleich in Datei ", job, k);
    }
    float t = 0.0f;
    if (sms_skip_line(in) != EDIT_OK || sms_read_word_real(in, t) != EDIT_OK) {
      return zrr_fail_step("Fehler beim Lesen der dritten Headerzeile in Datei ", job, k);
    }
    // A copy, because job.TimeStep must still say 's' when the next step comes. Seconds are
    // counted as minutes: 90 becomes 1.5, which zrr_whole rounds to 2 minutes.
    char unit_letter = job.TimeStep;
    if (unit_letter == 's') {
      t = t / 60.0f;
      unit_letter = 'n';
    }
    // Both ends belong to the window. A time that is not a number fails the comparisons and gives
    // no record.
    const bool in_window = job.StartTS <= t && t <= job.EndTS;
    const int kinds = s.SMS_DATATYPE == SMS_TYPE_VECTOR ? 2 : 1;
    // The values of all nodes are read even when the step lies outside the window or Node has been
    // passed, because the next step's header follows only after them.
    for (int32_t i = 1; i <= s.SMS_NODES; ++i) {
      if (sms_read_reals(in, xy, kinds) != EDIT_OK) {
        return zrr_fail_step("Fehler beim Lesen der Werte in Datei ", job, k);
      }
      // Must stay behind the read, or the skipped values would remain in the input.
      if (!in_window || i != job.Node) continue;
      double value = xy[0];
      // A SCALAR keeps xy[0] whatever DirectionXY says. For a VECTOR with x = 3 and y = 4, 'X'
      // gives 3, 'Y' gives 4 and any other letter the magnitude 5.
      if (kinds == 2 && job.DirectionXY == 'Y') {
        value = xy[1];
      } else if (kinds == 2 && job.DirectionXY != 'X') {
        value = std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]);
      }
      // The series holds single precision: a value beyond it would be written
      // as an infinity.
      if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        sms_error(sms_range_msg(job.Input.view(), k, i, "TSMSZREREAD_PROCESS_READ"));
        return false;
      }
      int32_t weekday = 0;
      // Counts on from the previous record, and steps outside the window add nothing. With times
      // 0, 1, 2 in days and StartTS 1, the two records are dated StartDate plus 1 day and
      // StartDate plus 3 days.
      running = DATE_ADD(running, zrr_whole(t), std::string_view(&unit_letter, 1), weekday);
      s.M_R8ALLOC[0] = running;
      s.M_R4ALLOC[0] = static_cast<float>(value);
      // Raised before the write, so record numbers start at 1 and have no gaps.
      ++written;
      BIN_WRITEREC(out, written, s.M_R8ALLOC[0], s.M_R4ALLOC[0]);
    }
  }
}

}  // namespace

namespace {

constexpr JobDocEntry kZrrOutputs[] = {
    {"Output",
     "A binary series, replaced by every run: one record per step of the window, the node's value (in the "
     "dataset's unit) dated as StartDate says."},
};

// Ties the table, the container and the run together for JobLife, from which the functions below
// get their behaviour. The process entry ignores the JobCall, since this job takes both of its
// files from its own variables.
constexpr JobKit<TSMSZRER> kZrrKit = {
    .jobs = sms_zreread_jobs,
    .terminate = TSMS_TERMINATE,
    .release = TSMS_TERMINATE,
    .number = &TSMSZRER::OBJNR,
    .id = &TSMSZRER::ID,
    .preamble = kMeshReadPreamble,
    .read_mark = "{TSMSZREREAD_READ}",
    .section = &TSMSZRER::SECTION,
    .attributes = kZrrAttributes,
    .process = [](int32_t id, const JobCall&) { return TSMSZREREAD_PROCESS(id); },
    .doc = JobDoc<TSMSZRER>{
        .summary = "Takes the time series of one node of a two-dimensional mesh dataset and writes it as a binary "
                   "series: every time step of the dataset within the window StartTS to EndTS gives one record, "
                   "dated from StartDate, the step's TS time and TimeStep. Of a VECTOR dataset DirectionXY picks "
                   "the x or y component or the magnitude.",
        .outputs = kZrrOutputs},
};
using ZrrLife = JobLife<TSMSZRER, kZrrKit>;

}  // namespace

JobTypeOps TSMSZREREAD_OPS() { return ZrrLife::ops(); }
bool TSMSZREREAD_INI(int32_t n) { return ZrrLife::INI(n); }
int32_t TSMSZREREAD_CREATE() { return ZrrLife::CREATE(); }
void TSMSZREREAD_RELEASE_ALL() {
  TSMS_TERMINATE();
  sms_zreread_jobs().FREE();
}
// The slot goes through the same lookup as an id in TSMSZREREAD_GET.
TSMSZRER* TSMSZREREAD_GETBYINDEX(int32_t slot) { return ZrrLife::FIND(slot); }
TSMSZRER* TSMSZREREAD_GET(int32_t id) { return ZrrLife::FIND(id); }
// An id without a job is passed over without a message.
void TSMSZREREAD_SETSECTION(int32_t id, std::string_view text) {
  if (TSMSZRER* job = TSMSZREREAD_GET(id)) job->SECTION = Text512(text);
}

bool TSMSZREREAD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ZrrLife::READ(id, section, unit, file);
}

// An id without a job counts as success. Otherwise the result is true only if binding, both checks
// and the whole reading succeeded, and TSMS_RELEASE is called on each of these ways out.
bool TSMSZREREAD_PROCESS(int32_t id) {
  TSMSZRER* found = TSMSZREREAD_GET(id);
  if (found == nullptr) return true;
  TSMSZRER& job = *found;
  MeshModuleState& s = mesh_state();
  const std::string section(job.SECTION.view());
  sms_progress("SMS_ZREREAD;" + section);
  // Neighbouring jobs share a number: OBJNR 3 reads on base + 3 and writes on base + 4, which is
  // also the input unit of OBJNR 4. Both units must therefore be closed before another job runs.
  s.SMS_UNIT_IN = SMS_UNIT_BASE + job.OBJNR;
  s.SMS_UNIT_OUT = SMS_UNIT_BASE + 1 + job.OBJNR;
  // Must come before the progress line and the checks, which use Output, TimeStep and StartDate
  // with the variables' values already in them.
  if (!bind_job_attributes<TSMSZRER>(kZrrAttributes, job)) {
    TSMS_RELEASE();
    return false;
  }
  sms_progress("SMS_ZREREAD;" + section + ";" + std::string(job.Output.view()));
  // Collected instead of returned at once, so that a wrong TimeStep and a wrong StartDate are both
  // logged in the same run.
  bool ok = true;
  if (DATE_UNIT_CODE(std::string_view(&job.TimeStep, 1)) == 0) {
    sms_error(sms_text("Input für <TimeStep> ist unzulaessig! {TSMSZREREAD_PROCESS}"));
    ok = false;
  }
  // A German text that is no date converts to the error date, which the
  // check alone would take for 01.01.0001.
  DateText17 internal = DATE_GER2INTERN_F(job.StartDate.view());
  if (!DATE_CHECK(internal) || DATE_TEXT2R8(internal.view()) == DATE_ERROR_VALUE) {
    sms_error(sms_text("Input für <StartDate> ist unzulaessig! {TSMSZREREAD_PROCESS}"));
    ok = false;
  }
  if (ok) ok = TSMSZREREAD_PROCESS_READ(job);
  TSMS_RELEASE();
  return ok;
}

// The input is opened first, so a dataset that cannot be opened leaves the output of an earlier
// run untouched.
bool TSMSZREREAD_PROCESS_READ(TSMSZRER& job) {
  MeshModuleState& s = mesh_state();
  const int32_t in = s.SMS_UNIT_IN;
  const int32_t out = s.SMS_UNIT_OUT;
  if (FILE_OPEN_TEXT(in, job.Input.view(), 1) != FILE_RC_OK) {
    sms_error(sms_text("Fehler beim Öffnen der Datei {") + std::string(job.Input.view()) +
              "} {TSMSZREREAD_PROCESS_WRITE}!");
    return false;
  }
  // Called only after a successful open; from here on each way out closes the unit with
  // mesh_close.
  mesh_opened(in);
  if (FILE_OPEN_BINARY(out, job.Output.view(), 3) != FILE_RC_OK) {
    sms_error(sms_text("Fehler beim Öffnen der Datei {") + std::string(job.Output.view()) +
              "} {TSMSZREREAD_PROCESS_WRITE}!");
    mesh_close(in);
    return false;
  }
  mesh_opened(out);
  // The result is kept until both units are closed, so a failure in the middle of the dataset
  // closes them too. Records written up to then are not taken back.
  const bool ok = zrr_read_steps(job, in, out);
  mesh_close(in);
  mesh_close(out);
  // The buffers belong to the shared state and are left empty between runs; the first step of the
  // next run sizes them again.
  s.M_R8ALLOC = {};
  s.M_R4ALLOC = {};
  return ok;
}

}  // namespace qx
