// The life cycle of a job type, written once: a job type describes itself by
// one constant JobKit (its container, its module's terminate, the texts and
// the progress mark of its READ, its attribute table and what no row can say,
// its process and its self-description) and takes its row of operations from
// JobLife<Job, Kit>::ops():
//   INI(n)      the kit's release of an earlier task, then room for n jobs
//               (none for n <= 0) in the container;
//   CREATE()    a job with its start values in the first free slot, its
//               number and id set to the slot; the slot, or -301 after the
//               container's entry;
//   READ(...)   the READ preamble (the progress entry, the job of the slot
//               (none: nothing to read), the template file opened once on the
//               unit (else the kit's ERROR)), the section stored in the job,
//               then the attribute table through the one reader, then the
//               kit's rest;
//   PROCESS     the kit's process; before it (the server calls
//               CLEAR_OUTPUTS) the files the job's output rows name at this
//               input are removed (remove_job_outputs);
//   INPUT_NAMES the texts the job's input rows name at this input;
//   TERMINATE   the module's terminate;
//   INFO        the self-description block from the same table (only with a
//               description).
//
//   constexpr JobKit<MomentJob> kMomentKit = {...};
//   table.at("MOMENT") = JobLife<MomentJob, kMomentKit>::ops();
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/output_files.h"
#include "core/platform/file_names.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

// What READ does before the table: the module's progress entry of the mark,
// and the ERROR when the template file does not open.
struct ReadPreamble {
  void (*progress)(std::string_view text) = nullptr;
  std::string (*not_opened)(std::string_view file) = nullptr;
  void (*error)(std::string_view text) = task_log_error;
};

// The READ preamble: the progress entry, the look-up of the slot's job, the
// template file opened once on the unit. The job to read, or nullptr with
// `ok` telling whether READ succeeds (true: the slot holds no job, nothing to
// read; false: the file did not open, the ERROR logged).
template <class Job, class Find>
Job* job_read_preamble(const ReadPreamble& p, std::string_view mark, Find find, int32_t slot, int32_t unit,
                       std::string_view file, bool& ok) {
  if (p.progress != nullptr) p.progress(mark);
  ok = true;
  Job* job = find(slot);
  if (job == nullptr) return nullptr;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    p.error(p.not_opened(file));
    ok = false;
    return nullptr;
  }
  return job;
}

// A job's say on one of its output files at this input: true when the job
// writes on after or into the file (it appends, or rewrites it in place), so
// that it stays.
template <class Job>
using KeepsOutput = bool (*)(Job& job, std::string_view key, std::string_view file);

// The ERROR of an output that names a file the run reads as its input, or a
// special file; false after it, true for the other outcomes.
bool job_output_allowed(OutputRemoval outcome, std::string_view key, std::string_view file);

// Before a job's PROCESS: the file that each of its output rows names at this
// input (the task variable's current value where one stands for the row) is
// removed through remove_output_file, so that a job that fails leaves none of
// an earlier run. `inputs` are the texts that the input rows of every job of
// the task name at this input; with the job's own, they keep the files they
// name. A file the job keeps (`keeps`) is checked but stays. False after the
// ERROR of an output that must not be written (the job does not run).
template <class Job>
bool remove_job_outputs(std::span<const JobAttribute<Job>> table, Job& job, std::span<const std::string> inputs,
                        KeepsOutput<Job> keeps = nullptr) {
  std::vector<std::string> names(inputs.begin(), inputs.end());
  const std::vector<std::string> own = attr_named_texts<Job>(table, job, false);
  names.insert(names.end(), own.begin(), own.end());
  const size_t kept_at = names.size();
  for (const JobAttribute<Job>& row : table) {
    if (!row.read || !row.output) continue;
    const std::string file = attr_named_text(row, job);
    if (file.empty()) continue;
    // A file the job writes on after is named among the inputs: checked
    // like every output, never removed.
    const bool kept = keeps != nullptr && keeps(job, row.key, file);
    if (kept) names.push_back(file);
    if (!job_output_allowed(remove_output_file(file, names), row.key, file)) return false;
    names.resize(kept_at);
  }
  return true;
}

// The texts the input rows of a job name at this input (a list row: each of
// its texts).
template <class Job>
void job_input_names(std::span<const JobAttribute<Job>> table, Job& job, std::vector<std::string>& names) {
  const std::vector<std::string> own = attr_named_texts<Job>(table, job, false);
  names.insert(names.end(), own.begin(), own.end());
}

// The self-description block of a job type: its keyword, its description,
// the attribute lines of its table and, when it has them, its value lists
// (written by `lists`, after the STOP that closes the attribute lines).
struct JobInfo {
  std::string_view keyword = {};
  std::string_view description = {};
  void (*lists)(int32_t unit) = nullptr;
  std::span<const uint8_t> order = {};  // the rows in the description's order (empty: table order)
};

template <class Job>
void job_info_block(int32_t unit, const JobInfo& info, std::span<const JobAttribute<Job>> table) {
  TASK_INFO_JOBSTART(unit, info.keyword);
  TASK_INFO_KEYVALUE(unit, "Description", info.description);
  task_info_attributes<Job>(unit, table, info.order);
  if (info.lists != nullptr) {
    TASK_INFO_STOP(unit);
    info.lists(unit);
  }
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

// What the page of the job types says of a job type beside its attribute
// rows: what it does; the rows it reads outside the kit's table (a second
// table read after the first, alternative tables; a key in several of them
// is shown once); its row sections and its output files.
template <class Job>
struct JobDoc {
  std::string_view summary = {};
  std::array<std::span<const JobAttribute<Job>>, 2> more_rows = {};
  std::span<const JobDocEntry> sections = {};
  std::span<const JobDocEntry> outputs = {};
};

// One row as the page shows it.
template <class Job>
AttrReference attr_reference(const JobAttribute<Job>& row) {
  AttrReference r;
  r.key = std::string(trim_right_blanks(row.key));
  r.type = std::string(!row.doc_type.empty()    ? row.doc_type
                       : !row.info_type.empty() ? row.info_type
                                                : task_info_type(row.kind));
  switch (row.kind) {
    case AttrKind::R4ARR:
    case AttrKind::R8ARR:
    case AttrKind::I4ARR:
    case AttrKind::CARR:
    case AttrKind::BARR: r.type += " list"; break;
    default: break;
  }
  const bool plain = row.lookup != AttrLookup::readers;
  r.default_value = std::string(!row.doc_default.empty()           ? row.doc_default
                                : !row.info_default.empty()        ? row.info_default
                                : plain || row.absent_sets         ? row.absent_value
                                                                   : row.default_text);
  r.unit = std::string(row.doc_unit);
  r.values = std::string(row.doc_values);
  r.doc = std::string(row.doc);
  r.variable = row.target.variable != nullptr && (plain || row.variable);
  r.required = row.mandatory || row.absent == AttrAbsent::fail || row.absent == AttrAbsent::fail_error;
  r.output = row.output;
  return r;
}

// The reference of a job type: its summary, sections and outputs, and every
// row of its tables (a key once, where it first stands).
template <class Job>
void job_reference(JobReference& ref, const JobDoc<Job>& doc, std::span<const JobAttribute<Job>> table) {
  ref.summary = std::string(doc.summary);
  ref.sections = doc.sections;
  ref.outputs = doc.outputs;
  const auto add = [&ref](std::span<const JobAttribute<Job>> rows) {
    for (const JobAttribute<Job>& row : rows) {
      AttrReference r = attr_reference(row);
      bool seen = false;
      for (const AttrReference& e : ref.rows) seen = seen || e.key == r.key;
      if (!seen) ref.rows.push_back(std::move(r));
    }
  };
  add(table);
  for (const std::span<const JobAttribute<Job>> more : doc.more_rows) add(more);
}

// Whether a row of the table names a file the job writes anew.
template <class Job>
constexpr bool has_output_rows(std::span<const JobAttribute<Job>> table) {
  for (const JobAttribute<Job>& row : table)
    if (row.output && row.read) return true;
  return false;
}

template <class Job>
struct JobKit {
  JobContainer<Job>& (*jobs)() = nullptr;  // the job type's container, kept in its job file
  void (*terminate)() = nullptr;           // the module's one terminate
  // Run before INI sizes the container: what the module or the job type
  // releases of an earlier task (nullptr: nothing).
  void (*release)() = nullptr;
  // The members that CREATE sets to the slot (the job's number and its id).
  int32_t Job::*number = nullptr;
  int32_t Job::*id = nullptr;
  void (*created)(Job& job, int32_t slot) = nullptr;  // further start values of a new job
  ReadPreamble preamble = {};
  std::string_view read_mark = {};  // the progress mark of READ ("{TMOM_READ}")
  // The member that keeps the job's section; READ stores it there and reads
  // the table from it.
  Text512 Job::*section = nullptr;
  std::span<const JobAttribute<Job>> attributes = {};
  // What no row can say, after the table (false after the reason was logged).
  bool (*read_rest)(Job& job, int32_t unit, std::string_view section, std::string_view file) = nullptr;
  bool (*process)(int32_t slot, const JobCall& call) = nullptr;
  JobInfo info = {};  // a keyword: the job type describes itself
  // The job's say on one of its output files (nullptr: every output file
  // that no other row names is written anew).
  KeepsOutput<Job> keeps_output = nullptr;
  JobDoc<Job> doc = {};  // the page of the job types
};

template <class Job, const JobKit<Job>& Kit>
struct JobLife {
  static bool INI(int32_t n) {
    if (Kit.release != nullptr) Kit.release();
    return Kit.jobs().INI(n > 0 ? n : 0);
  }
  static int32_t CREATE() {
    JobContainer<Job>& jobs = Kit.jobs();
    const int32_t slot = jobs.CREATE();
    if (slot < 1) return slot;
    Job& job = *jobs.find(slot);
    if (Kit.number != nullptr) job.*Kit.number = slot;
    if (Kit.id != nullptr) job.*Kit.id = slot;
    if (Kit.created != nullptr) Kit.created(job, slot);
    return slot;
  }
  // The job of a slot (slots are taken in order, so a created job's slot lies
  // in 1..count); nullptr, without an entry, when there is none.
  static Job* FIND(int32_t slot) {
    JobContainer<Job>& jobs = Kit.jobs();
    return slot >= 1 && slot <= jobs.count() ? jobs.find(slot) : nullptr;
  }
  static bool READ(int32_t slot, std::string_view section, int32_t unit, std::string_view file) {
    bool ok = true;
    Job* job = job_read_preamble<Job>(Kit.preamble, Kit.read_mark, FIND, slot, unit, file, ok);
    if (job == nullptr) return ok;
    std::string_view from = section;
    if (Kit.section != nullptr) {
      job->*Kit.section = Text512(trim_right_blanks(section));
      from = (job->*Kit.section).view();
    }
    if (!read_job_attributes<Job>(Kit.attributes, *job, unit, from, file)) return false;
    return Kit.read_rest == nullptr || Kit.read_rest(*job, unit, section, file);
  }
  static void INFO(int32_t unit) { job_info_block<Job>(unit, Kit.info, Kit.attributes); }
  static bool CLEAR_OUTPUTS(int32_t slot, std::span<const std::string> inputs) {
    Job* job = FIND(slot);
    return job == nullptr || remove_job_outputs<Job>(Kit.attributes, *job, inputs, Kit.keeps_output);
  }
  static void INPUT_NAMES(int32_t slot, std::vector<std::string>& names) {
    if (Job* job = FIND(slot)) job_input_names<Job>(Kit.attributes, *job, names);
  }
  static void REFERENCE(JobReference& ref) { job_reference<Job>(ref, Kit.doc, Kit.attributes); }
  static JobTypeOps ops() {
    return {INI, CREATE, READ, Kit.process, Kit.terminate, Kit.info.keyword.empty() ? nullptr : INFO,
            has_output_rows<Job>(Kit.attributes) ? CLEAR_OUTPUTS : nullptr, INPUT_NAMES, REFERENCE};
  }
};

}  // namespace qx
