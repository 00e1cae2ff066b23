#include "postproc/task_server/task_run.h"

#include <ostream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "core/text_search.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_loops.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_start.h"
#include "postproc/task_server/task_status.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// A task line counts up to this many characters.
constexpr size_t kTaskLineLength = 1000;

// The value after the marker (or after the marker without its dash).
std::string marker_value(std::string_view line, std::string_view marker) {
  std::string v(STR_BETWEEN(line, marker, " -").view());
  if (v.empty()) v = STR_BETWEEN(line, marker.substr(1), " -").view();
  return v;
}

// A folder ends in a separator ("/" is one here as well as "\").
void end_in_separator(Text512& folder) {
  const std::string_view f = folder.view();
  if (!f.empty() && f.back() != '\\' && f.back() != '/') folder = std::string(f) + "\\";
}

// The log of the task file: opened on unit 9 only, so that it never takes a
// unit of the task files.
bool open_log(const std::string& name) {
  if (unit_is_connected(TASK_LOG_UNIT)) return false;
  int32_t unit = TASK_LOG_UNIT;
  const std::string header = "TASK-SERVER " + std::string(TASK_SERVER_VERSION);
  return LOG_OPEN(unit, name, header) && unit == TASK_LOG_UNIT;
}

// The task loop of a task file; true when its last task was reached. A failure
// that ends the task file leaves its message in `message`.
bool run_tasks(std::string_view folder, std::string_view name, std::string& message) {
  TaskServerState& s = tasksrv_state();
  while (true) {
    ++s.M_ITASK;
    if (!TASK_START(folder, name)) {
      message = "Error while processing TASK_START!";
      if (!s.M_LIGNOREERRORONTASK) return false;
    } else {
      TASK_PRERUN();
      if (!TASK_PROCESS()) {
        message = "Error while processing TASK_PROCESS!";
        if (!s.M_LIGNOREERRORONTASK) return false;
      }
    }
    if (s.M_ITASK >= s.M_ICOUNTTASK) return true;
    TASK_TERMINATE();
  }
}

}  // namespace

bool TASK_RUN_FILE(int32_t log_no_date_time, std::string_view folder, std::string_view name) {
  TaskServerState& s = tasksrv_state();
  s.M_ILOGNODATETIME = log_no_date_time;
  std::string message;
  LOG_INIT();
  if (s.remove_only) {
    const bool to_end = TASK_INIT(folder, name) && run_tasks(folder, name, message);
    TASK_TERMINATE();
    return to_end;
  }
  FixedText<15> stamp;
  DATE_NOWSTAMP15(stamp);
  // The log is written in the working folder, whatever folder the name holds.
  const std::string base = PATH_FILE(name).str();
  const std::string log_name =
      log_no_date_time > 0 ? "tasksrv." + base + ".log" : "tasksrv." + base + "." + stamp.str() + ".log";

  bool to_end = false;
  if (!open_log(log_name)) {
    // The log that should hold the message is the one that failed.
    message = "Error while opening Log-File \"" + log_name + "\"";
    CONSOLE_WRITE(message, 17, 0, false, false);
    LOG_INIT();
    // No page for a log that does not exist (the settings are an earlier task
    // file's).
    s.M_LCREATEHTMLLOG = false;
  } else {
    LOG_WRITE("{TASK_RUN}");
    if (!TASK_INIT(folder, name))
      message = "Error while processing TASK_INIT!";
    else
      to_end = run_tasks(folder, name, message);
  }
  if (!to_end) task_log_error(message);
  TASK_TERMINATE();
  LOG_WRITE("{TASK_FINISHED}");
  LOG_CLOSE();
  TASK_WRITE_STATUS(s.M_ILOGNODATETIME);
  TASK_WRITE_HTMLLOG();
  return to_end;
}

int32_t TASK_RUN(int32_t unit, std::string_view file) {
  // The log service goes on with the caller's log afterwards; every task file
  // switches it to its own.
  const LogState caller_log = log_state();
  TaskServerState& s = tasksrv_state();
  const std::string pop(trim_right_blanks(file));
  int32_t done = 0;
  if (FILE_OPEN_TEXT(unit, pop, TASK_OPEN_READ) == FILE_RC_OK) {
    int32_t count_status = 0;
    const int32_t count = INI_GET_INT(unit, pop, "TASKSRV", "CountTask", 0, count_status);
    int32_t log_status = 0;
    s.M_ILOGNODATETIME = INI_GET_INT(unit, pop, "TASKSRV", "LogNoDateTime", 0, log_status);
    // The task lines follow the line of LogNoDateTime, where its look-up left
    // the file.
    std::string line;
    for (int32_t t = 1; count_status >= 0 && log_status >= 0 && t <= count; ++t) {
      if (!unit_read_line(unit, line)) break;
      if (line.size() > kTaskLineLength) line.resize(kTaskLineLength);
      const std::string folder = marker_value(line, "-tskpath");
      if (folder.empty()) break;
      const std::string name = marker_value(line, "-tskname");
      if (name.empty()) break;
      // The task files use other units; this one stays where it was.
      const size_t next = unit_line_pos(unit);
      if (TASK_RUN_FILE(s.M_ILOGNODATETIME, folder, name)) ++done;
      unit_set_line_pos(unit, next);
    }
  }
  FILE_CLOSE(unit);
  log_state() = caller_log;
  return done;
}

void TASK_REMOVE_OUTPUTS(int32_t unit, std::string_view file) {
  TaskServerState& s = tasksrv_state();
  // The pass shows nothing on the console either.
  const ConsoleState console = console_state();
  std::ostream nowhere(nullptr);
  console_redirect(nowhere, false);
  s.remove_only = true;
  TASK_RUN(unit, file);
  s.remove_only = false;
  console_state() = console;
}

bool TASK_READ_TASKSRV(int32_t unit, std::string_view file, Text512& folder, Text512& name,
                       int32_t& log_no_date_time, int32_t& status) {
  status = 0;
  if (FILE_OPEN_TEXT(unit, file, TASK_OPEN_READ) != FILE_RC_OK) {
    FILE_CLOSE(unit);
    return false;
  }
  int32_t st = 0;
  INI_GET_STRING(unit, file, "TASKSRV", "Path", " ", folder, st);
  if (st < 0) status = st;
  end_in_separator(folder);
  INI_GET_STRING(unit, file, "TASKSRV", "System", " ", name, st);
  if (st < 0) status = st;
  if (!name.empty()) {
    log_no_date_time = INI_GET_INT(unit, file, "TASKSRV", "LogNoDateTime", 0, st);
    if (st < 0) status = st;
  }
  FILE_CLOSE(unit);
  return !name.empty() && status >= 0;
}

std::vector<std::string> TASK_OUTPUTS(int32_t unit, std::string_view file) {
  std::vector<std::string> files;
  const std::string pop(trim_right_blanks(file));
  if (FILE_OPEN_TEXT(unit, pop, TASK_OPEN_READ) == FILE_RC_OK) {
    int32_t count_status = 0, log_status = 0;
    const int32_t count = INI_GET_INT(unit, pop, "TASKSRV", "CountTask", 0, count_status);
    const int32_t log_no_date_time = INI_GET_INT(unit, pop, "TASKSRV", "LogNoDateTime", 0, log_status);
    // Stamped logs and status files are new files each run.
    if (count_status >= 0 && log_status >= 0 && count >= 1 && log_no_date_time > 0)
      files.push_back("tasksrv.status.log");
    std::string line;
    for (int32_t t = 1; count_status >= 0 && log_status >= 0 && t <= count; ++t) {
      if (!unit_read_line(unit, line)) break;
      if (line.size() > kTaskLineLength) line.resize(kTaskLineLength);
      const std::string folder = marker_value(line, "-tskpath");
      const std::string name = marker_value(line, "-tskname");
      if (folder.empty() || name.empty()) break;
      if (log_no_date_time > 0) files.push_back("tasksrv." + PATH_FILE(name).str() + ".log");
      // The HTML log that the task file's settings ask for.
      const std::string task_file = std::string(trim_right_blanks(folder)) + std::string(trim_right_blanks(name));
      if (FILE_OPEN_TEXT(TASK_FILE_UNIT, task_file, TASK_OPEN_READ) == FILE_RC_OK) {
        int32_t st = 0;
        if (INI_GET_BOOL(TASK_FILE_UNIT, task_file, "SETTINGS", "CreateHtmlLog", false, st)) {
          Text512 path;
          INI_GET_STRING(TASK_FILE_UNIT, task_file, "SETTINGS", "HtmlLogPath", " ", path, st);
          std::string dir(trim_right_blanks(path.view()));
          if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
          files.push_back(dir + PATH_FILE(name, true).str() + ".html");
        }
      }
      FILE_CLOSE(TASK_FILE_UNIT);
    }
  }
  FILE_CLOSE(unit);
  return files;
}

bool TASK_PRERUN() {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_PRERUN}"));
  if (int32_t* c = tasksrv_input_success(s.M_ITASK)) *c = 0;
  if (int32_t* c = tasksrv_input_error(s.M_ITASK)) *c = 0;
  s.M_LTASKDONE = false;
  return true;
}

bool TASK_PROCESS() {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_PROCESS}"));
  CONSOLE_WRITE("Process " + s.M_CKEY.str(), 17, 1, false, false);
  s.M_IJOB = 1;
  while (true) {
    const JobRecord* r = TASK_JOBLIST_GET(s.M_IJOB);
    if (r == nullptr) return true;
    int32_t out = 0;
    if (r->RUNMODE == 0) {
      if (!TASK_PROCESS_LOOPINPUT(out)) return false;
    } else if (r->RUNMODE == 1) {
      if (!TASK_PROCESS_MERGEINPUT(out)) return false;
    } else {
      return true;
    }
    if (s.M_LTASKDONE || s.M_IJOB > s.M_ICOUNTJOBS) return true;
  }
}

bool TASK_POSTRUN(int32_t& out) {
  LOG_WRITE(task_dash_text("{TASK_POSTRUN}"));
  out = 0;
  return true;
}

void TASK_TERMINATE() {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_TERMINATE}"));
  for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
  task_delete_work_files();
}

}  // namespace qx
