/*
 * Reduces a mesh dataset of many time steps to one maximum per node and the time at which it was
 * reached. TSMSMAX_PROCESS binds the job's attributes, then runs TSMSMAX_PROCESS_READ and, if that
 * succeeds, TSMSMAX_PROCESS_WRITE. The two steps hand over their results through mesh_state(): the
 * unit numbers, the node count, the maxima in M_R8ALLOC and their times in M_R4ALLOC. The write
 * therefore needs a completed read before it. The remaining functions connect the job type to the
 * task server through the attribute table, the kit and JobLife.
 */
#include "tasks/mesh/sms_max_job.h"

#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/text_util.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_attributes.h"
#include "tasks/mesh/mesh_dataset.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSmsMaxJobsTexts = {
    "TASK-SMS-MAX",
    "TASK-SMS-MAX {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SMS-MAX Types bereits besetzt {Create}!",
    ""};
JobContainer<TSMSMAX> g_sms_max_jobs{kSmsMaxJobsTexts};

}  // namespace

JobContainer<TSMSMAX>& sms_max_jobs() { return g_sms_max_jobs; }

namespace {

// Each row ties a key of the job's section to the member that takes its value and to the member
// for its task variable. The kit gets this table, and TSMSMAX_PROCESS binds the same rows, so a
// new key needs a row here and members in TSMSMAX.
constexpr JobAttribute<TSMSMAX> kMaxAttributes[] = {
    mesh_row<TSMSMAX>({.key = "Input", .kind = AttrKind::VARIABLE, .target = {.text = [](TSMSMAX& j) { return TextOut(j.Input); }, .variable = &TSMSMAX::IVAR_INPUT},
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSMSMAX_PROCESS}"),
     .doc = "The mesh dataset to evaluate (SCALAR or VECTOR; of a VECTOR dataset the magnitude of each node's vector). Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value of the variable when the job runs too.",
     .doc_type = "FILE"}),
    mesh_row<TSMSMAX>({.key = "Output",
                       .kind = AttrKind::VARIABLE,
                       .target = {.text = [](TSMSMAX& j) { return TextOut(j.Output); }, .variable = &TSMSMAX::IVAR_OUTPUT},
                       .output = true,
     .temporary = kMeshTemporary,
     .doc = "The maxima dataset written; the times of the maxima go to a second file beside it (see the files below). Must be a task variable (`%n`); when its value is blank, the job writes the work file `%<n>tasksmsOut.tmp$` and stores that name in the variable, so that a later job of the task can read it.",
     .doc_type = "FILE"}),
    mesh_row<TSMSMAX>({.key = "StartTS",
                       .kind = AttrKind::SNGL,
                       .target = {.sngl = &TSMSMAX::StartTS, .variable = &TSMSMAX::IVAR_STARTTS},
                       .not_found = AttrText(attr_head_none, SMS_START_TAIL),
                       .absent_value = "0.0",
     .doc = "The start of the window of time steps: a step takes part when StartTS <= its time <= EndTS. A number or a task variable; empty: 0.0 with a WARNING.",
     .doc_unit = "the dataset's time unit"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSMAX>({.key = "EndTS",
                       .kind = AttrKind::SNGL,
                       .target = {.sngl = &TSMSMAX::EndTS, .variable = &TSMSMAX::IVAR_ENDTS},
                       .not_found = AttrText(attr_head_none, SMS_END_TAIL),
                       .check = mesh_end_check<TSMSMAX, &TSMSMAX::EndTS>,
     .doc = "The end of the window of time steps (included). A number or a task variable; empty, or a number of magnitude below 1e-6: no end, every step from StartTS on takes part (a WARNING when empty).",
     .doc_unit = "the dataset's time unit",
     .doc_default = "no end"}, MeshIfEmpty::DEFAULT),
};
static_assert(job_attributes_valid<TSMSMAX>(kMaxAttributes));

// A node that no step of the window reached.
constexpr double kNoMaximum = -1.0e15;

// "<first piece>"<file>"" and either the plain tail or the step in 7 columns.
std::string max_msg(std::string_view first, std::string_view file, int32_t step = 0) {
  // Steps count from 1, so the default 0 means that the message concerns no particular step and
  // the tail is left out.
  std::string m = sms_text(first) + "\"" + std::string(trim_right_blanks(file)) + "\"";
  if (step > 0) m += " bei Zeitschritt " + sms_int(step, 7);
  return m;
}

// Usable only once the input unit is open, because it closes that unit; a failed open reports its
// error itself. It returns false so that a caller can report, close and leave in one statement.
bool max_read_fail(std::string_view first, const TSMSMAX& job, int32_t step = 0) {
  sms_error(max_msg(first, job.Input.view(), step) + " {TSMSMAX_PROCESS_READ}!");
  mesh_close(mesh_state().SMS_UNIT_IN);
  return false;
}

// Takes the finished text, since the write errors differ in form. The work arrays are emptied here
// as well as on the success path, so they do not outlive a write, whichever way it ends.
bool max_write_fail(std::string message) {
  MeshModuleState& s = mesh_state();
  sms_error(message);
  mesh_close(s.SMS_UNIT_OUT);
  s.M_R8ALLOC = {};
  s.M_R4ALLOC = {};
  return false;
}

// Heads of the messages that occur more than once. kM2 also reports a failure at the start of a
// later step, and kM8 also a node count that does not fit the file.
constexpr std::string_view kM2 = "Fehler beim Lesen der ersten Headerzeile in Datei ";
constexpr std::string_view kM4 = "Fehler beim Lesen der zweiten Headerzeile in Datei ";
constexpr std::string_view kM7 = "Fehler beim Lesen der dritten Headerzeile in Datei ";
constexpr std::string_view kM8 = "Fehler beim Lesen der Werte in Datei ";
constexpr std::string_view kOpen = "Fehler beim Öffnen der Datei ";

// The maxima dataset (`times` false) or the times dataset of the maxima.
bool max_write_dataset(int32_t unit, bool times) {
  // Both result files share this routine, so their headers and node order stay the same. The
  // header carries the time 0.0 because the result is a single step without a time of its own.
  const MeshModuleState& s = mesh_state();
  if (!sms_write_header(unit, true, 0.0, s.SMS_NODES)) return false;
  SmsLineWriter out(unit);
  for (int32_t i = 0; i < s.SMS_NODES; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (times) {
      put_F(out.line(), s.M_R4ALLOC[k], 13, 2);
    } else {
      // Ten characters with four decimals hold values up to 99999.9999. The start value -1.0e15
      // does not fit, which is how an unreached node turns into asterisks.
      put_F(out.line(), s.M_R8ALLOC[k], 10, 4);
    }
    if (!out.end_line()) return false;
  }
  // Lines may still be waiting in the writer, so the flush decides whether the dataset was written
  // and must come before the caller closes the unit.
  return out.flush();
}

}  // namespace

namespace {

constexpr JobDocEntry kMaxOutputs[] = {
    {"Output",
     "A SCALAR mesh dataset of one time step (` SCALAR`, `ND` and the node count, ` ST  0`, `TS` with the time "
     "0.00), then one line per node: the largest value the node reached in the window (4 decimals, 10 "
     "characters; in the dataset's unit). A node that no step of the window reached is written as ten asterisks."},
    {"<Output without extension>_ts.dat",
     "Beside Output (its folder and name without extension, `_ts.dat` appended): a dataset of the same layout "
     "with, per node, the time of the step that reached the maximum (2 decimals, 13 characters; the later step "
     "when two reach the same value; 0.00 for a node no step reached)."},
};

// The process entry drops the JobCall: this job needs no input range, as its one input comes from
// a task variable.
constexpr JobKit<TSMSMAX> kMaxKit = {
    .jobs = sms_max_jobs,
    .terminate = TSMS_TERMINATE,
    .release = TSMS_TERMINATE,
    .number = &TSMSMAX::OBJNR,
    .id = &TSMSMAX::ID,
    .preamble = kMeshReadPreamble,
    .read_mark = "{TSMSMAX_READ}",
    .section = &TSMSMAX::SECTION,
    .attributes = kMaxAttributes,
    .process = [](int32_t id, const JobCall&) { return TSMSMAX_PROCESS(id); },
    .doc = JobDoc<TSMSMAX>{
        .summary = "Finds, for every node of a two-dimensional mesh dataset, the largest value reached within a "
                   "window of its time steps (of a VECTOR dataset the largest magnitude), and writes these maxima "
                   "and the times at which they were reached as two SCALAR datasets of one time step. The input "
                   "and output files are named by task variables, so that one job serves every input element.",
        .outputs = kMaxOutputs},
};
using MaxLife = JobLife<TSMSMAX, kMaxKit>;

}  // namespace

JobTypeOps TSMSMAX_OPS() { return MaxLife::ops(); }
bool TSMSMAX_INI(int32_t n) { return MaxLife::INI(n); }
int32_t TSMSMAX_CREATE() { return MaxLife::CREATE(); }
void TSMSMAX_RELEASE_ALL() {
  TSMS_TERMINATE();
  sms_max_jobs().FREE();
}
TSMSMAX* TSMSMAX_GETBYINDEX(int32_t slot) { return MaxLife::FIND(slot); }
TSMSMAX* TSMSMAX_GET(int32_t id) { return MaxLife::FIND(id); }
void TSMSMAX_SETSECTION(int32_t id, std::string_view text) {
  if (TSMSMAX* job = TSMSMAX_GET(id)) job->SECTION = Text512(text);
}

bool TSMSMAX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return MaxLife::READ(id, section, unit, file);
}

bool TSMSMAX_PROCESS(int32_t id) {
  TSMSMAX* found = TSMSMAX_GET(id);
  // An id without a job is not an error here: the shared state is released and the run counts as
  // done.
  if (found == nullptr) {
    TSMS_RELEASE();
    return true;
  }
  TSMSMAX& job = *found;
  MeshModuleState& s = mesh_state();
  const std::string section(job.SECTION.view());
  sms_progress("SMS_MAX;" + section);
  // Job 3 gets base + 3 for input and base + 4 for output, and job 4 would read on base + 4.
  // Neighbouring jobs thus share a number, which works because a run closes both units before it
  // ends.
  s.SMS_UNIT_IN = job.OBJNR + SMS_UNIT_BASE;
  s.SMS_UNIT_OUT = job.OBJNR + SMS_UNIT_BASE + 1;
  // Bound on each run and not just when the section is read, because the values of the task
  // variables can differ from run to run.
  if (!bind_job_attributes<TSMSMAX>(kMaxAttributes, job)) {
    TSMS_RELEASE();
    return false;
  }
  sms_progress("SMS_MAX;" + section + ";" + std::string(job.Output.view()));
  const bool ok = TSMSMAX_PROCESS_READ(job) && TSMSMAX_PROCESS_WRITE(job);
  TSMS_RELEASE();
  return ok;
}

bool TSMSMAX_PROCESS_READ(TSMSMAX& job) {
  MeshModuleState& s = mesh_state();
  const int32_t unit = s.SMS_UNIT_IN;
  if (!sms_open_text(unit, job.Input.view(), false)) {
    sms_error(max_msg(kOpen, job.Input.view()) + " {TSMSMAX_PROCESS_READ}!");
    return false;
  }
  std::string word;
  double xy[2] = {0.0, 0.0};
  for (int32_t k = 1;; ++k) {
    const int32_t rc = sms_read_word(unit, word);
    if (k == 1) {
      // An empty file ends up here too: end of input is an error before the first step and a
      // normal end only after it.
      if (rc != EDIT_OK) return max_read_fail(kM2, job, k);
      if (word == "VECTOR") {
        s.SMS_DATATYPE = SMS_TYPE_VECTOR;
      } else if (word == "SCALAR") {
        s.SMS_DATATYPE = SMS_TYPE_SCALAR;
      } else {
        return max_read_fail("Falscher Datentyp in erster Headerzeile in Datei ", job, k);
      }
    } else if (rc == EDIT_END_OF_INPUT) {
      // The one successful way out of the loop. Input that ends later within a step, in its header
      // or its values, is reported as a read error.
      mesh_close(unit);
      return true;
    } else if (rc != EDIT_OK) {
      return max_read_fail(kM2, job, k);
    }
    int32_t nodes = 0;
    if (sms_read_word_int(unit, nodes) != EDIT_OK || nodes < 0) return max_read_fail(kM4, job, k);
    if (k == 1) {
      // A count that the rest of the file cannot hold never sizes an array.
      if (!sms_nodes_fit(unit, s.SMS_DATATYPE, nodes)) return max_read_fail(kM8, job, k);
      s.SMS_NODES = nodes;
      try {
        // The start value lies far below ordinary data, so the first step in the window replaces
        // it. A value below -1.0e15 would never be recorded.
        s.M_R8ALLOC.assign(static_cast<size_t>(nodes), kNoMaximum);
        s.M_R4ALLOC.assign(static_cast<size_t>(nodes), 0.0f);
      } catch (const std::bad_alloc&) {
        s.M_R8ALLOC = {};
        s.M_R4ALLOC = {};
        return max_read_fail("Fehler beim Allokieren der Werte aus Datei ", job);
      }
    } else if (nodes != s.SMS_NODES) {
      // The arrays are sized once, from the first step, and the value loop indexes them by that
      // count, so every later step must repeat it.
      return max_read_fail("Anzahl der Knoten ist nicht gleich in Datei ", job, k);
    }
    float t = 0.0f;
    // The skipped line is the one between the node count and the time (` ST  0` in the layout this
    // job writes).
    if (sms_skip_line(unit) != EDIT_OK || sms_read_word_real(unit, t) != EDIT_OK) return max_read_fail(kM7, job, k);
    const bool in_window = job.StartTS <= t && t <= job.EndTS;
    const int kinds = s.SMS_DATATYPE == SMS_TYPE_VECTOR ? 2 : 1;
    // The values of steps outside the window are read as well, since that is what moves the file
    // on to the next header.
    for (size_t i = 0; i < static_cast<size_t>(s.SMS_NODES); ++i) {
      if (sms_read_reals(unit, xy, kinds) != EDIT_OK) return max_read_fail(kM8, job, k);
      const double v = kinds == 2 ? std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]) : xy[0];
      // The squares of a vector's components can overflow.
      if (in_window && !std::isfinite(v)) {
        // Only steps in the window are checked. A component of 1e200 squares to 1e400, beyond the
        // range of a double, and so gives infinity.
        sms_error(sms_range_msg(job.Input.view(), k, static_cast<int64_t>(i) + 1, "TSMSMAX_PROCESS_READ"));
        mesh_close(unit);
        return false;
      }
      // With <= a later step wins a tie: for 2.0 at time 1 and 2.0 at time 5 the stored time is 5.
      if (in_window && s.M_R8ALLOC[i] <= v) {
        s.M_R8ALLOC[i] = v;
        s.M_R4ALLOC[i] = t;
      }
    }
  }
}

bool TSMSMAX_PROCESS_WRITE(TSMSMAX& job) {
  MeshModuleState& s = mesh_state();
  const int32_t unit = s.SMS_UNIT_OUT;
  const std::string output(job.Output.view());
  if (!sms_open_text(unit, output, true)) {
    return max_write_fail(max_msg(kOpen, output) + " {TSMSMAX_PROCESS_WRITE}!");
  }
  if (!max_write_dataset(unit, false)) {
    return max_write_fail("Fehler beim Schreiben der Werte in Datei \"" + output + "{TSMSMAX_PROCESS_WRITE}!");
  }
  // The times file is opened on the same unit, so the maxima file has to be closed first.
  mesh_close(unit);
  // An output of out/max.dat gives out/max_ts.dat.
  const std::string times = std::string(PATH_DIR(output).view()) + std::string(PATH_FILE(output, true).view()) + "_ts.dat";
  if (!sms_open_text(unit, times, true)) {
    return max_write_fail(max_msg(kOpen, times) + " {TSMSMAX_PROCESS_WRITE}!");
  }
  if (!max_write_dataset(unit, true)) {
    return max_write_fail("Fehler beim Schreiben der Werte in Datei \"" + times + "{TSMSMAX_PROCESS_WRITE}!");
  }
  mesh_close(unit);
  s.M_R8ALLOC = {};
  s.M_R4ALLOC = {};
  return true;
}

}  // namespace qx
