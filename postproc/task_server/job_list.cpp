/*
 * Keeps the current task's job records in the shared task server state and fills a record from its
 * line of the template file. The list is first set up with a number of slots, then records are
 * created one at a time; only created jobs can be fetched or read, because both tests go by
 * M_IJOBLISTSIZE. Reading looks up CountJobs, searches forward for the job's ID and takes the
 * remaining fields in order. Several field errors are only remembered, so one pass can log more
 * than one before it returns false.
 */
#include "postproc/task_server/job_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/nearest_word.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/field_scan.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

namespace {


// An integer from the first five characters of a field; an empty field is 0.
bool read_small_int(std::string_view field, int32_t& value) {
  int32_t v = 0;
  if (read_I(field.substr(0, std::min<size_t>(field.size(), 5)), v) != EDIT_OK) return false;
  value = v;
  return true;
}

void job_error(std::string_view text, int32_t job) { task_log_error(task_msg_number(text, job)); }

}  // namespace

bool TASK_JOBLIST_INI(int32_t n) {
  TaskServerState& s = tasksrv_state();
  // The release comes before M_ICOUNTJOBS is set, because TASK_JOBLIST_TERMINATE sets that count
  // to 0.
  if (s.JOBCON.allocated()) TASK_JOBLIST_TERMINATE();
  s.M_ICOUNTJOBS = n;
  const int32_t slots = std::max(n, 0);
  if (slots > OBJECT_CONTAINER_MAX || !s.JOBCON.ALLOCATE(slots, "TASKSRV")) {
    task_log_error(task_msg({"TASKSRV {Job} konnte nicht ", " allokiert werden {Ini}!"}));
    return false;
  }
  s.M_IJOBLISTSIZE = 0;
  return true;
}

int32_t TASK_JOBLIST_CREATE() {
  TaskServerState& s = tasksrv_state();
  // A list set up for no jobs gets 0 here without asking JOBCON, and so ends in the same error as
  // a full one.
  const int32_t j = s.M_ICOUNTJOBS < 1 ? 0 : s.JOBCON.NEWID();
  if (j < 1) {
    task_log_error("alle TASKSRV Job-Types bereits besetzt {Create}!");
    return BIN_RC_NO_ROOM;
  }
  JobRecord* r = s.JOBCON.CREATE(j);
  r->JobNo = j;
  ++s.M_IJOBLISTSIZE;
  return j;
}

JobRecord* TASK_JOBLIST_GET(int32_t job) {
  TaskServerState& s = tasksrv_state();
  // The bound is the number of jobs created, not of slots: with 5 slots and 2 jobs, job 3 gives
  // nullptr.
  if (job < 1 || job > s.M_IJOBLISTSIZE) return nullptr;
  return s.JOBCON.GET(job);
}

void TASK_JOBLIST_TERMINATE() {
  TaskServerState& s = tasksrv_state();
  s.JOBCON.FREE();
  s.M_ICOUNTJOBS = 0;
  s.M_IJOBLISTSIZE = 0;
}

bool TASK_JOB_READ(int32_t n, int32_t unit, std::string_view file) {
  TaskServerState& s = tasksrv_state();
  if (n < 1 || n > s.M_IJOBLISTSIZE) {
    task_log_error(task_msg({"falsches Job-Objekt soll gelesen werden", " {TASK_JOB_READ}!"}));
    return false;
  }
  JobRecord& job = *TASK_JOBLIST_GET(n);
  Text512 value;
  int32_t status = 0;
  // Only the status and the place in the file matter here: value is not used, and the loop below
  // reads on from where this call leaves the unit.
  INI_GET_STRING(unit, file, s.M_CTEMPLATE.view(), "CountJobs", " ", value, status);
  if (status < 0) {
    task_log_error("TASK:Attribut \"CountJobs kann nicht gelesen werden!");
    return false;
  }

  // The job's line: the first candidate line whose ID is n.
  bool failed = false;
  std::string raw;
  std::string_view line;
  FieldScan scan;
  while (true) {
    if (!unit_read_line(unit, raw)) {
      job_error("Template-Zeile mit ID XXX nicht gefunden!", n);
      return false;
    }
    if (raw.size() > TASK_LINE_LENGTH) raw.resize(TASK_LINE_LENGTH);
    line = trim_right_blanks(raw);
    if (line.empty() || line[0] == '#') continue;
    scan = FieldScan{line};
    bool closed = false;
    std::string_view field = scan.next(closed);
    if (!closed) {
      job_error("ID: XXX -} \"ID\" kann nicht gelesen werden!", n);
      failed = true;
      // The emptied field reads as ID 0, which cannot equal n, as n is at least 1. The search goes
      // on, but the result stays false even if the job's line is found later.
      field = {};
    }
    int32_t id = 0;
    if (!read_small_int(field, id)) {
      job_error("ID: XXX -} \"ID\" kann nicht gelesen werden!", n);
      return false;
    }
    if (id == n) break;
  }
  job.ID = n;

  // Active and RUNMODE: integers, a missing ";" fails the job, a field that is
  // no integer ends the reading.
  const auto int_field = [&](std::string_view name, auto&& store) {
    bool closed = false;
    const std::string_view field = trim_right_blanks(scan.next(closed));
    const std::string text = "ID: XXX -} \"" + std::string(name) + "\" kann nicht gelesen werden!";
    if (!closed) {
      job_error(text, n);
      failed = true;
      // True lets the caller go on to the next field, so later errors are logged too; failed
      // already settles the result.
      return true;
    }
    // Without a number store is not called, and the record keeps its earlier value.
    if (field.empty()) return true;
    int32_t v = 0;
    if (!read_small_int(field, v)) {
      job_error(text, n);
      return false;
    }
    store(v);
    return true;
  };
  if (!int_field("Active", [&](int32_t v) { job.Active = v > 0; })) return false;
  if (!int_field("RUNMODE", [&](int32_t v) { job.RUNMODE = v; })) return false;

  bool closed = false;
  std::string_view field = trim_right_blanks(scan.next(closed));
  if (!closed) {
    job_error("ID: XXX -} \"Identifier\" kann nicht gelesen werden!", n);
    failed = true;
  } else if (field.empty()) {
    job_error("ID: XXX -} \"Identifier\" unzul\xE4ssig!", n);
    failed = true;
  } else {
    job.Identifier = field;
  }
  field = trim_right_blanks(scan.next(closed));
  if (!closed) {
    job_error("ID: XXX -} \"Job-Type\" kann nicht gelesen werden!", n);
    failed = true;
  } else if (!field.empty()) {
    job.JobType = field;
  }
  // The last field needs no closing ";", so closed is not looked at.
  field = trim_right_blanks(scan.next(closed));
  if (!field.empty()) job.Beschreibung = field;

  // The test takes the record's text, not the field: after an empty or unclosed field it judges
  // what JobType held before.
  if (!TASK_JOBTYPE_VALID(job.JobType.view())) {
    job_error("ID: XXX -} unbekannter \"Job-Type\" angegeben!", n);
    // The type as written, and the keyword it most likely means.
    const std::string_view written = trim_right_blanks(job.JobType.view());
    if (!written.empty()) {
      // The keywords are trimmed because some table texts, such as "SERIE      ", carry trailing
      // blanks.
      std::vector<std::string_view> keywords;
      for (const JobTypeTraits& t : JOB_TYPE_TRAITS) keywords.push_back(job_types_detail::trimmed(t.keyword));
      const std::string nearest = nearest_word(written, keywords);
      job_error("ID: XXX -} Job-Type \"" + std::string(written) + "\" gibt es nicht" +
                    (nearest.empty() ? std::string() : " (gemeint ist wohl \"" + nearest + "\")"),
                n);
    }
    failed = true;
  }
  return !failed;
}

}  // namespace qx
