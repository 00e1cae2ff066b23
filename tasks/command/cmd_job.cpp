#include "tasks/command/cmd_job.h"

#include <string>

#include "core/file_units.h"
#include "core/shell_command.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/command/command_module.h"

namespace qx {

namespace {

// The attributes' lines of the self-description file.
struct CmdInfoRow {
  std::string_view key;
  std::string_view description;
  std::string_view group;
};
constexpr CmdInfoRow kCmdInfo[] = {
    {"Key", "name of the job", "Identification"},
    {"Command", "program or command to run", "Command line"},
    {"Arg", "argument of the command (Arg1 to Arg10)", "Command line"},
};

// Room for an attribute's value: more than a line of the task file holds, so
// that nothing read is cut.
constexpr size_t kValueRoom = 2048;

std::string cmd_arg_key(int32_t i) { return "Arg" + std::to_string(i); }

// One attribute: the reader's status, the text (trimmed) or the variable.
int32_t cmd_read_attr(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                  std::string_view not_found_tail, std::string& text, int32_t& var) {
  std::string not_found(TASK_MSG_NOTFOUND(section, key).view());
  not_found += not_found_tail;
  std::string value(kValueRoom, ' ');
  const int32_t r = TASK_GETATTR_STRING(unit, section, key, file, "", TASK_MSG_NOTREAD(section, key).view(),
                                        not_found, var, TextOut(value));
  text = r > 0 && var == 0 ? std::string(trim_right_blanks(value)) : std::string();
  return r;
}

void cmd_read_failed(std::string_view section, std::string_view key, std::string_view why) {
  series_error(std::string(trim_right_blanks(section)) + ":Attribute " + std::string(key) + std::string(why) + " {TCMD_READ}!");
}

std::string cmd_resolved(const std::string& text, int32_t var) {
  return var > 0 ? std::string(TVARIA_GET_STRING(var).view()) : text;
}

}  // namespace

bool TCMD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TCMD_READ}");
  CmdJob* job = TCMD_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    series_error("Unable to open \"" + std::string(trim_right_blanks(file)) + "!");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  const std::string_view sec = job->section.view();
  std::string key;
  if (cmd_read_attr(unit, sec, "Key", file, "", key, job->key_var) < 0) {
    cmd_read_failed(sec, "Key", " could not be read");
    return false;
  }
  job->Key = Text512(key);
  const int32_t r = cmd_read_attr(unit, sec, "Command", file, "", job->Command, job->command_var);
  if (r <= 0) {
    cmd_read_failed(sec, "Command", r < 0 ? " could not be read" : " must be given");
    return false;
  }
  for (int32_t i = 1; i <= TCMD_ARG_COUNT; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    if (cmd_read_attr(unit, sec, cmd_arg_key(i), file, " is not used  !", job->CARG[k], job->arg_var[k]) < 0) {
      cmd_read_failed(sec, cmd_arg_key(i), " could not be read");
      return false;
    }
  }
  return true;
}

bool TCMD_PROCESS(int32_t id) {
  CmdJob* job = TCMD_FIND(id);
  if (job == nullptr) return true;
  series_progress("CMD." + std::string(job->section.view()));
  if (job->key_var > 0) job->Key = TVARIA_GET_STRING(job->key_var);
  const std::string command = cmd_resolved(job->Command, job->command_var);
  std::array<std::string, TCMD_ARG_COUNT> args;
  for (size_t k = 0; k < args.size(); ++k) args[k] = cmd_resolved(job->CARG[k], job->arg_var[k]);
  if (is_blank_text(command)) {
    series_error("Attribut \"Command\" must not be empty!\" {TCMD_PROCESS}!");
    return false;
  }
  // The command and every argument that is not blank, one blank apart; an
  // argument keeps its leading blanks and nothing is quoted.
  std::string line(trim_right_blanks(command));
  for (const std::string& a : args) {
    if (is_blank_text(a)) continue;
    line += ' ';
    line += trim_right_blanks(a);
  }
  job->command_line = line;
  // A cut line could be another command: a line that is too long is not run.
  if (line.size() > TCMD_LINE_LENGTH) {
    series_error("Command line longer than 512 characters is not executed! {TCMD_PROCESS}!");
    return false;
  }
  series_progress("{TCMD_PROCESS}");
  series_progress("CommandLine: " + line);
  ShellStatus status;
  const bool ok = SHELL_RUN(line, &status);
  switch (status.kind) {
    case ShellStatus::Kind::exited:
      series_info("CommandLine exit status: " + std::to_string(status.code));
      break;
    case ShellStatus::Kind::signalled:
      series_info("CommandLine terminated by signal " + std::to_string(status.code));
      break;
    case ShellStatus::Kind::not_started:
      series_info("CommandLine could not be started");
      break;
  }
  return ok;
}

void TCMD_INFO(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "CMD");
  TASK_INFO_KEYVALUE(unit, "Description", "Executes a command line");
  for (const CmdInfoRow& r : kCmdInfo) TASK_INFO_ATTR(unit, r.key, "%", "STRING", "", "", r.description, r.group);
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

}  // namespace qx
