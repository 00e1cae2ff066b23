/*
 * Prepares a task file and then each of its tasks for the job loops. TASK_INIT runs once per task
 * file and sets the task count, the settings and the input counters; TASK_START runs once per task
 * and follows the chain from the task's section to the template file and on to the variables file.
 * Results go into the shared task server state, the variable records and the job list. The inner
 * functions return at the first failure, and their public callers close the units on every path.
 */
#include "postproc/task_server/task_start.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/console.h"
#include "core/domain_catalogue.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/output_files.h"
#include "core/platform/file_names.h"
#include "core/platform/folders.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_replace.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

namespace {


// '"<file> kann nicht geöffnet werden!'
void log_open_failure(std::string_view file) {
  // The literal is split because a hex escape takes every hex digit after it, and the "f" of
  // "ffnet" is one. F6 is the o-umlaut in Latin-1.
  task_log_error(task_msg({"\"", trim_right_blanks(file), " kann nicht ge\xF6" "ffnet werden!"}));
}

// '<SECTION>:Attribut "<key> kann nicht gelesen werden!'
std::string attribute_message(std::string_view section_word, std::string_view key) {
  return task_msg({section_word, "Attribut \"", key, " kann nicht gelesen werden!"});
}

// The folder and the name joined, both trimmed.
std::string task_file_name(std::string_view folder, std::string_view name) {
  // No separator is put between the two, so the folder must already end in one.
  return std::string(trim_right_blanks(folder)) + std::string(trim_right_blanks(name));
}

// A settings text that replaces the kept one only when the file gives one.
void keep_unless_empty(int32_t unit, std::string_view file, std::string_view key, Text512& target) {
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, "SETTINGS", key, " ", value, status);
  // An empty value leaves the target alone, so the text of an earlier task file in the same run
  // stays in force.
  if (!value.empty()) target = value;
}

bool init_settings(std::string_view file) {
  TaskServerState& s = tasksrv_state();
  constexpr int32_t u = TASK_FILE_UNIT;
  int32_t status = 0;
  const int32_t count = INI_GET_INT(u, file, "SETTINGS", "CountTask", 0, status);
  s.M_LTASKNUMBERED = count > 0;
  // A CountTask of 0 or less still means one task, whose section is plain TASK without a number.
  s.M_ICOUNTTASK = count > 0 ? count : 1;
  // run_tasks raises M_ITASK before each start, so the first task becomes 1.
  s.M_ITASK = 0;
  s.M_LIGNOREERRORONTASK = INI_GET_BOOL(u, file, "SETTINGS", "IgnoreErrorOnTask", false, status);
  s.M_LCREATEHTMLLOG = INI_GET_BOOL(u, file, "SETTINGS", "CreateHtmlLog", false, status);
  if (s.M_LCREATEHTMLLOG) {
    keep_unless_empty(u, file, "HtmlLogEntries", s.M_CTASKHTMLLOGENTRIES);
    keep_unless_empty(u, file, "HtmlLogPath", s.M_CTASKHTMLLOGPATH);
    keep_unless_empty(u, file, "HtmlLogHeader", s.M_CTASKHTMLLOGHEADER);
    keep_unless_empty(u, file, "HtmlLogFooter", s.M_CTASKHTMLLOGFOOTER);
    // A folder ends in a separator ("/" is one here as well as "\").
    const std::string_view path = s.M_CTASKHTMLLOGPATH.view();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') s.M_CTASKHTMLLOGPATH = std::string(path) + "\\";
  }

  // Every task has a section of its own in the file: a count above the file's
  // lines cannot be met and is refused before the counters are sized.
  const std::string refused = task_msg({"Fehler beim Allokieren der Input-Zaehler", " in <TASK_INIT>"});
  s.M_ICOUNTINPUTSUCCESS.clear();
  s.M_ICOUNTINPUTERROR.clear();
  // M_ICOUNTTASK is at least 1 here, so a file without lines is refused as well.
  bool sized = s.M_ICOUNTTASK <= static_cast<int64_t>(unit_line_count(u));
  if (sized) {
    try {
      s.M_ICOUNTINPUTSUCCESS.assign(static_cast<size_t>(s.M_ICOUNTTASK), 0);
      s.M_ICOUNTINPUTERROR.assign(static_cast<size_t>(s.M_ICOUNTTASK), 0);
    } catch (const std::bad_alloc&) {
      sized = false;
    }
  }
  if (!sized) {
    // No task runs: the status file then lists none.
    s.M_ICOUNTTASK = 0;
    // When the second assign runs out of memory the first vector is already filled; clearing both
    // keeps them in step with the task count of 0.
    s.M_ICOUNTINPUTSUCCESS.clear();
    s.M_ICOUNTINPUTERROR.clear();
    task_log_error(refused);
  }
  return sized;
}

// The task's section: its keys; false after the attribute message.
bool read_task_section(std::string_view file) {
  TaskServerState& s = tasksrv_state();
  Text512 section = "TASK";
  if (s.M_LTASKNUMBERED) STR_NAME_NUMBER("TASK", s.M_ITASK, section);
  struct Key {
    std::string_view key;
    Text512* target;
    bool file_name;  // a failure takes the task file's name instead
  };
  const Key keys[] = {{"Key", &s.M_CKEY, false},
                      {"Name", &s.M_CNAME, false},
                      {"TemplateFile", &s.M_CTEMPLATEFILE, true},
                      {"Template", &s.M_CTEMPLATE, false},
                      {"VariablesFile", &s.M_CVARIABLESFILE, true}};
  for (const Key& k : keys) {
    int32_t status = 0;
    // Cleared first so that no value of the previous task can remain in the state.
    k.target->clear();
    INI_GET_STRING(TASK_FILE_UNIT, file, section.view(), k.key, " ", *k.target, status);
    if (status >= 0) continue;
    // Key, Name and Template have no substitute, so a failure there ends the start of the task.
    // The two file keys fall back to the task file, which can then hold the template and variables
    // sections itself.
    if (!k.file_name) {
      task_log_error(attribute_message("TASK: ", k.key));
      return false;
    }
    *k.target = file;
  }
  return true;
}

// The task variables from [VARIABLES] of the template file open on unit 12.
bool read_variables(std::string_view file) {
  constexpr int32_t u = TASK_TEMPLATE_UNIT;
  int32_t status = 0;
  const int32_t count = INI_GET_INT(u, file, "VARIABLES", "CountVariables", 0, status);
  if (status < 0) {
    task_log_error(attribute_message("VARIABLES: ", "CountVariables"));
    return false;
  }
  // Every declaration needs a line of its own.
  if (count > static_cast<int64_t>(unit_line_count(u)) || !TVARIA_INI(count)) {
    task_log_error("Variablen {Template} konnten nicht allokiert werden!");
    return false;
  }
  // A declaration that fails does not stop the loop: the ones behind it are still created and
  // read, and only the result turns false.
  bool all_read = true;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t nr = TVARIA_CREATE();
    if (!TVARIA_READ(nr, u, file, "VARIABLES", "CountVariables")) all_read = false;
  }
  return all_read;
}

// The input range from [INPUT] of the variables file open on unit 11; false
// after a WARNING when Count cannot be read.
bool read_input_range(std::string_view file) {
  TaskServerState& s = tasksrv_state();
  constexpr int32_t u = TASK_VARIABLES_UNIT;
  int32_t status = 0;
  s.M_IINPUTCOUNT = INI_GET_INT(u, file, "INPUT", "Count", 0, status);
  // Count has no default to go on with, so despite the WARNING kind this fails the task start.
  if (status < 0) {
    task_log_warning(attribute_message("INPUT: ", "Count"));
    return false;
  }
  int32_t first_status = 0;
  const int32_t first = INI_GET_INT(u, file, "INPUT", "First", 1, first_status);
  int32_t last_status = 0;
  const int32_t last = INI_GET_INT(u, file, "INPUT", "Last", 1, last_status);
  // An unreadable First or Last does not fail the start: it enters the range as 1, and
  // task_input_range logs a warning for it.
  task_input_range(s.M_IINPUTCOUNT, first_status < 0 ? 1 : first, first_status >= 0, last_status < 0 ? 1 : last,
                   last_status >= 0);
  return true;
}

// The order is fixed by what each step needs: the task section names the other two files, the
// template declares the variables, and the value lists can only be read for declared variables. An
// early return may leave a unit open; TASK_START closes it.
bool start_task(std::string_view folder, std::string_view name) {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_START}"));
  CONSOLE_WRITE("Start - Reading Input ", 17, 0, false, false);

  const std::string file = task_file_name(folder, name);
  if (FILE_OPEN_TEXT(TASK_FILE_UNIT, file, TASK_OPEN_READ) != FILE_RC_OK) {
    log_open_failure(file);
    return false;
  }
  run_input_add(file);
  if (!read_task_section(file)) return false;
  // The template or variables file may be this same file under the fallback, so it is closed
  // before they are opened.
  FILE_CLOSE(TASK_FILE_UNIT);

  const std::string templ = s.M_CTEMPLATEFILE.str();
  if (FILE_OPEN_TEXT(TASK_TEMPLATE_UNIT, templ, TASK_OPEN_READ) != FILE_RC_OK) {
    log_open_failure(templ);
    return false;
  }
  run_input_add(templ);
  if (!read_variables(templ)) return false;
  FILE_CLOSE(TASK_TEMPLATE_UNIT);
  // Opening the template again gives the job list a fresh unit instead of one standing where the
  // variable declarations left it.
  if (FILE_OPEN_TEXT(TASK_TEMPLATE_UNIT, templ, TASK_OPEN_READ) != FILE_RC_OK) {
    log_open_failure(templ);
    return false;
  }
  if (!TASK_JOB_ALLOCATE(TASK_TEMPLATE_UNIT, templ)) return false;
  FILE_CLOSE(TASK_TEMPLATE_UNIT);

  const std::string variables = s.M_CVARIABLESFILE.str();
  if (FILE_OPEN_TEXT(TASK_VARIABLES_UNIT, variables, TASK_OPEN_READ) != FILE_RC_OK) {
    log_open_failure(variables);
    return false;
  }
  run_input_add(variables);
  if (!read_input_range(variables)) return false;
  // The lists are read for the full Count, not just for First..Last, because binding picks a value
  // by its element number.
  return TINPUT_READ(TASK_VARIABLES_UNIT, variables, s.M_IINPUTCOUNT);
}

}  // namespace

void task_delete_work_files() {
  for (const std::string& f : folder_file_names("")) {
    // For a shorter name, size() - 5 would wrap around and substr would throw.
    if (f.size() < 5) continue;
    // The ending is compared in upper case, so "run.tmp$" is deleted as well as "RUN.TMP$".
    if (STR_UPPER_COPY(std::string_view(f).substr(f.size() - 5)) == ".TMP$") FILE_DELETE(f);
  }
}

bool TASK_INIT(std::string_view folder, std::string_view name) {
  TaskServerState& s = tasksrv_state();
  // Reset before anything can fail, so that a failed start of this task file does not leave the
  // previous file's task count behind.
  s.M_ITASK = 0;
  s.M_ICOUNTTASK = 0;
  s.M_LTASKNUMBERED = false;
  task_delete_work_files();
  s.M_CTASKFILENAME = trim_right_blanks(name);
  LOG_WRITE(task_dash_text("{TASK_INIT}"));
  if (!DOMAIN_READ("OrvelDomain.ini")) {
    // The not-found text is logged only when neither look-up finds the file; a domain file that
    // exists but cannot be read fails without it.
    if (!resolve_existing_path("OrvelDomain.ini") && !domain_installed_copy("OrvelDomain.ini"))
      LOG_WRITE(domain_not_found_text("OrvelDomain.ini"), "ERROR");
    return false;
  }
  CONSOLE_TITLE("Task-Srv", TASK_SERVER_VERSION);

  const std::string file = task_file_name(folder, name);
  LOG_WRITE(task_dash_text("open") + " " + file);
  bool ok = FILE_OPEN_TEXT(TASK_FILE_UNIT, file, TASK_OPEN_READ) == FILE_RC_OK;
  if (!ok)
    log_open_failure(file);
  else
    ok = init_settings(file);
  // Closed after success too, since every TASK_START opens the task file anew.
  FILE_CLOSE(TASK_FILE_UNIT);
  return ok;
}

// Closes all three units whatever start_task returned, so the next task can open its files on them
// again.
bool TASK_START(std::string_view folder, std::string_view name) {
  const bool ok = start_task(folder, name);
  FILE_CLOSE(TASK_FILE_UNIT);
  FILE_CLOSE(TASK_VARIABLES_UNIT);
  FILE_CLOSE(TASK_TEMPLATE_UNIT);
  return ok;
}

void task_input_range(int32_t count, int32_t first, bool first_read, int32_t last, bool last_read) {
  TaskServerState& s = tasksrv_state();
  // The range is clamped to hold at least one element. With Count 10, First 0 and Last 99 give
  // 1..10, and First 8 with Last 3 gives 8..8. With Count 0 both ends become 0 and M_IINPUTN is
  // still 1.
  s.M_IINPUTFIRST = std::min(count, std::max(first, 1));
  s.M_IINPUTLAST = std::max(s.M_IINPUTFIRST, std::min(count, last));
  s.M_IINPUTN = s.M_IINPUTLAST - s.M_IINPUTFIRST + 1;
  if (!first_read)
    task_log_warning(task_msg({attribute_message("INPUT: ", "First"), " Verarbeitung beginnt bei 1"}));
  if (!last_read) {
    std::string m = task_msg({attribute_message("INPUT: ", "Last"), " Verarbeitung endet bei"});
    // The clamped end is reported, not the substitute 1: with Count 10, First 4 and an unreadable
    // Last, the range is 4..4 and the text names 4.
    put_I(m, s.M_IINPUTLAST, 6);
    m += " Elementen.";
    task_log_warning(m);
  }
}

}  // namespace qx
