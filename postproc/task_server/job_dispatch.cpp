#include "postproc/task_server/job_dispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "core/nearest_word.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

namespace {

// The built row of a keyword; nullptr when it matches none or is not built.
const JobTypeOps* built_row(std::string_view keyword) {
  const JobTypeOps* ops = job_type_table().row(job_type_number(keyword));
  return ops != nullptr && ops->built() ? ops : nullptr;
}

// The call context of a job's process after its row's call form.
JobCall job_call(JobCallForm form, int32_t mode, int32_t input) {
  const TaskServerState& s = tasksrv_state();
  JobCall call;
  call.mode = mode;
  call.input = input;
  const bool whole_range = form == JobCallForm::range || (form == JobCallForm::merge && mode == 1);
  if (whole_range) {
    call.n_inputs = s.M_IINPUTN;
    call.first = s.M_IINPUTFIRST;
    call.last = s.M_IINPUTLAST;
  } else if (form == JobCallForm::merge) {
    call.n_inputs = call.first = call.last = input;
  }
  return call;
}

}  // namespace

bool TASK_JOB_ALLOCATE(int32_t unit, std::string_view file) {
  TaskServerState& s = tasksrv_state();
  const std::string_view templ = s.M_CTEMPLATE.view();
  int32_t status = 0;
  s.M_ICOUNTJOBS = INI_GET_INT(unit, file, templ, "CountJobs", 0, status);
  if (status < 0) {
    task_log_error(task_msg({templ, ": ", "Attribut \"CountJobs", " kann nicht gelesen werden!"}));
    return false;
  }
  // Every job needs a line of its own in the file: a count above the file's
  // lines cannot be met and is refused before it sizes the list.
  const bool too_many = s.M_ICOUNTJOBS > static_cast<int64_t>(unit_line_count(unit));
  if (too_many) {
    s.M_ICOUNTJOBS = 0;
    task_log_error(task_msg({"TASKSRV {Job} konnte nicht ", " allokiert werden {Ini}!"}));
  }
  if (too_many || !TASK_JOBLIST_INI(s.M_ICOUNTJOBS)) {
    task_log_error("Jobs {Template} konnten nicht allokiert werden!");
    return false;
  }

  bool lines_read = true;
  for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) {
    const int32_t job = TASK_JOBLIST_CREATE();
    if (!TASK_JOB_READ(job, unit, file)) lines_read = false;
  }
  if (!lines_read) return false;

  s.job_type_counts.fill(0);
  for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) {
    const JobRecord* r = TASK_JOBLIST_GET(j);
    const int32_t k = r != nullptr ? job_type_number(r->JobType.view()) : 0;
    if (k > 0) ++s.job_type_counts[static_cast<size_t>(k - 1)];
  }
  bool ini_ok = true;
  for (const JobTypeTraits& t : JOB_TYPE_TRAITS) {
    const int32_t count = s.job_type_counts[static_cast<size_t>(t.number - 1)];
    if (count <= 0) continue;
    const JobTypeOps* ops = job_type_table().row(t.number);
    if (!ops->built()) {
      task_log_error("Job type \"" + std::string(trim_right_blanks(t.keyword)) +
                     "\" is not available in this build {TASK_JOB_ALLOCATE}!");
      ini_ok = false;
    } else if (!ops->INI(count)) {
      ini_ok = false;
    }
  }
  if (!ini_ok) {
    task_log_error("JOB_ALLOCATE Fehler!");
    return false;
  }

  int32_t last_failed = 0;
  for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) {
    JobRecord* r = TASK_JOBLIST_GET(j);
    r->TypeSlot = TASK_JOB_CREATE(r->JobType.view());
    if (r->TypeSlot < 1 ||
        !TASK_JOB_READPARA(r->JobType.view(), r->TypeSlot, unit, file, r->Identifier.view()))
      last_failed = j;
  }
  if (last_failed > 0) {
    task_log_error(task_msg_number("Job XXX konnte nicht eingelesen werden!", last_failed));
    return false;
  }
  return true;
}

int32_t TASK_JOB_CREATE(std::string_view keyword) {
  const JobTypeOps* ops = built_row(keyword);
  return ops != nullptr ? ops->CREATE() : 0;
}

bool TASK_JOB_READPARA(std::string_view keyword, int32_t slot, int32_t unit, std::string_view file,
                       std::string_view section) {
  const JobTypeOps* ops = built_row(keyword);
  if (ops == nullptr) return false;
  // The keys the READ asks for are recorded: a key of the job's section
  // that it never asked for has no effect. One near a key it asked for is
  // named, as the misspelling it most likely is. Any other is named when the
  // job type has no such attribute in any setting (its reference lists every
  // attribute it reads), with the attribute it comes near; in a job type
  // whose section also holds rows of its own (a header block, a profile)
  // only one near an attribute is.
  settings_trace_keys(unit);
  const bool read = ops->READ(slot, section, unit, file);
  {
    const std::string_view sec = trim_right_blanks(section);
    JobReference reference;
    std::vector<std::string> known;
    for (const SettingsStrayKey& k : settings_stray_keys(unit)) {
      if (k.key.empty() || k.section != sec) continue;
      // A key the job type reads in another setting (or after the row
      // at which this READ stopped) is no mistake.
      if (ops->REFERENCE != nullptr && known.empty()) {
        ops->REFERENCE(reference);
        for (const AttrReference& r : reference.rows) known.push_back(r.key);
      }
      std::string_view key = k.key;
      while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
      if (std::find(known.begin(), known.end(), key) != known.end()) continue;
      std::string nearest = k.nearest;
      if (nearest.empty()) {
        if (ops->REFERENCE == nullptr) continue;
        nearest = nearest_word(key, known);
        if (nearest.empty() && !reference.sections.empty()) continue;
      }
      task_log_warning(std::string(sec) + ":Attribut \"" + k.key + "\" wird vom Job-Type " +
                       std::string(trim_right_blanks(keyword)) + " nicht gelesen und bleibt ohne Wirkung" +
                       (nearest.empty() ? std::string() : " (gemeint ist wohl \"" + nearest + "\")") + "!");
    }
  }
  settings_trace_keys(0);
  return read;
}

bool TASK_JOB_PROCESS(int32_t mode, int32_t job, int32_t input) {
  const JobRecord* r = TASK_JOBLIST_GET(job);
  if (r == nullptr) return false;
  const int32_t k = job_type_number(r->JobType.view());
  const JobTypeOps* ops = built_row(r->JobType.view());
  if (ops == nullptr) return false;
  // A job run for one input element writes what the variables name now; a
  // merge run sets the inputs itself, so what they name before it belongs to
  // another element (or job) and stays.
  if (mode == 0 && ops->CLEAR_OUTPUTS != nullptr && !ops->CLEAR_OUTPUTS(r->TypeSlot, task_input_names()))
    return false;
  // The pass that only removes the outputs runs no job.
  if (tasksrv_state().remove_only) return true;
  return ops->PROCESS(r->TypeSlot, job_call(job_type_traits(k).call, mode, input));
}

std::vector<std::string> task_input_names() {
  std::vector<std::string> names;
  // The values of the task's INPUT variables, of every input element.
  const TaskVariablesState& v = tvaria_state();
  for (int32_t n = 1; n <= v.created; ++n) {
    const TVARIA_REC* var = TVARIA_GETPTR(n);
    const TINPUT_REC* list = TINPUT_GETPTR(n);
    if (var == nullptr || list == nullptr || var->Typ.view() != "INPUT") continue;
    for (const Text512& value : list->PTRSTR)
      if (value.len() > 0) names.emplace_back(value.view());
  }
  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) {
    const JobRecord* r = TASK_JOBLIST_GET(j);
    if (r == nullptr || r->TypeSlot < 1) continue;
    const JobTypeOps* ops = built_row(r->JobType.view());
    if (ops != nullptr && ops->INPUT_NAMES != nullptr) ops->INPUT_NAMES(r->TypeSlot, names);
  }
  return names;
}

void TASK_JOB_TERMINATE(int32_t job) {
  const JobRecord* r = TASK_JOBLIST_GET(job);
  if (r == nullptr) return;
  const JobTypeOps* ops = job_type_table().row(job_type_number(r->JobType.view()));
  if (ops != nullptr && ops->TERMINATE != nullptr) ops->TERMINATE();
}

}  // namespace qx
