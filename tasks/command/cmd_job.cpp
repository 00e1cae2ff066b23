#include "tasks/command/cmd_job.h"

#include <string>

#include "core/file_units.h"
#include "core/shell_command.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/command/command_module.h"
#include "tasks/common/task_log.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kCmdJobsTexts = {
    "TASK-CMD",
    "Unable to allocate TASK-CMD {Container} {Ini}!",
    "all TASK-CMD Types already set {Create}!",
    "",
    "Unable to allocate TASK-CMD {ID} {Ini}!",
    "Unable to allocate TASK-CMD {objptr} {Create}!"};
JobContainer<CmdJob> g_cmd_jobs{kCmdJobsTexts};

}  // namespace

JobContainer<CmdJob>& cmd_jobs() { return g_cmd_jobs; }

namespace {

// Room for an attribute's value: more than a line of the task file holds, so
// that nothing read is cut.
constexpr size_t kValueRoom = 2048;

// "<section>:Attribute <key><why> {TCMD_READ}!"
std::string cmd_read_failed(std::string_view section, std::string_view key, std::string_view why) {
  return std::string(trim_right_blanks(section)) + ":Attribute " + std::string(key) + std::string(why) +
         " {TCMD_READ}!";
}
std::string cmd_not_readable(std::string_view section, std::string_view key, std::string_view) {
  return cmd_read_failed(section, key, " could not be read");
}
std::string cmd_not_given(std::string_view section, std::string_view key, std::string_view) {
  return cmd_read_failed(section, key, " must be given");
}
std::string cmd_not_used(std::string_view section, std::string_view key, std::string_view) {
  std::string m(TASK_MSG_NOTFOUND(section, key).view());
  m += " is not used  !";
  return m;
}

// A held text read whole: the reader writes into a room of kValueRoom
// blanks, and the row's check takes the value from it trimmed (empty for a
// variable or an absent key).
std::string& cmd_room() {
  static std::string room;
  return room;
}
TextOut cmd_field(CmdJob&) {
  cmd_room().assign(kValueRoom, ' ');
  return TextOut(cmd_room());
}
void cmd_keep(std::string& text, const AttrContext& at) {
  text = at.outcome == AttrOutcome::value ? std::string(trim_right_blanks(cmd_room())) : std::string();
}
template <size_t K>
bool cmd_arg_trimmed(CmdJob& job, const AttrContext& at) {
  cmd_keep(job.CARG[K], at);
  return true;
}
bool cmd_key_trimmed(CmdJob& job, const AttrContext& at) {
  if (at.outcome != AttrOutcome::value) job.Key = Text512();
  return true;
}

template <size_t K>
constexpr JobAttribute<CmdJob> cmd_arg_row(std::string_view key) {
  return {.key = key,
          .target = {.text = cmd_field, .variable = TCMD_ARG_VARS[K]},
          .not_found = cmd_not_used,
          .read_error = cmd_not_readable,
          .check = cmd_arg_trimmed<K>,
          .described = false,
          .doc = "An argument of the command, as Arg says. Empty: left out, with a WARNING."};
}

constexpr JobAttribute<CmdJob> kCmdAttributes[] = {
    {.key = "Key",
     .target = {.text = [](CmdJob& j) { return TextOut(j.Key); }, .variable = &CmdJob::key_var},
     .read_error = cmd_not_readable,
     .check = cmd_key_trimmed,
     .info_mark = "%",
     .info_type = "STRING",
     .info_description = "name of the job",
     .info_group = "Identification",
     .doc = "A label of the job; the run does not use it. Empty: blank with a WARNING."},
    {.key = "Command",
     .target = {.text = cmd_field, .variable = &CmdJob::command_var},
     .absent = AttrAbsent::fail_error,
     .read_error = cmd_not_readable,
     .absent_error = cmd_not_given,
     .check = [](CmdJob& job, const AttrContext& at) {
       cmd_keep(job.Command, at);
       return true;
     },
     .info_mark = "%",
     .info_type = "STRING",
     .info_description = "program or command to run",
     .info_group = "Command line",
     .doc = "The program or command to run through the system's command interpreter; the job succeeds when it "
            "ends with exit code 0 (the exit status is logged). Empty: the job fails; a task variable whose value "
            "is blank fails the run for that input element. A command line (with its arguments) longer than 512 "
            "characters is not run: the run fails."},
    // One line of the description stands for Arg1 to Arg10.
    {.key = "Arg",
     .read = false,
     .info_mark = "%",
     .info_type = "STRING",
     .info_description = "argument of the command (Arg1 to Arg10)",
     .info_group = "Command line",
     .doc = "Stands for the keys Arg1 to Arg10 below (the self-description's one line for them; a key `Arg` "
            "itself is not read): the arguments of the command, each literal or from a task variable. Those that "
            "are not blank follow the command in the order Arg1 to Arg10, one blank apart, as they stand (nothing "
            "is quoted; leading blanks of a variable's value stay)."},
    cmd_arg_row<0>("Arg1"),
    cmd_arg_row<1>("Arg2"),
    cmd_arg_row<2>("Arg3"),
    cmd_arg_row<3>("Arg4"),
    cmd_arg_row<4>("Arg5"),
    cmd_arg_row<5>("Arg6"),
    cmd_arg_row<6>("Arg7"),
    cmd_arg_row<7>("Arg8"),
    cmd_arg_row<8>("Arg9"),
    cmd_arg_row<9>("Arg10"),
};
static_assert(job_attributes_valid<CmdJob>(kCmdAttributes));
static_assert(std::size(kCmdAttributes) == 3 + TCMD_ARG_COUNT);

std::string cmd_resolved(const std::string& text, int32_t var) {
  return var > 0 ? std::string(TVARIA_GET_STRING(var).view()) : text;
}

std::string cmd_not_opened(std::string_view file) {
  return "Unable to open \"" + std::string(trim_right_blanks(file)) + "!";
}

constexpr JobKit<CmdJob> kCmdKit = {
    .jobs = cmd_jobs,
    .terminate = TCMD_TERMINATE,
    .number = &CmdJob::object_number,
    .id = &CmdJob::id,
    .preamble = {.progress = series_progress, .not_opened = cmd_not_opened, .error = series_error},
    .read_mark = "{TCMD_READ}",
    .section = &CmdJob::section,
    .attributes = kCmdAttributes,
    .process = [](int32_t id, const JobCall&) { return TCMD_PROCESS(id); },
    .info = {.keyword = "CMD", .description = "Executes a command line"},
    .doc = JobDoc<CmdJob>{
        .summary = "Runs an outside command line once per input element: a command and up to ten arguments, each "
                   "literal or from a task variable, so that the command line can carry the file names bound for "
                   "the current input element. The job succeeds when the command ends with exit code 0; it writes "
                   "no file of its own."},
};
using CmdLife = JobLife<CmdJob, kCmdKit>;

}  // namespace

JobTypeOps TCMD_OPS() { return CmdLife::ops(); }
bool TCMD_INI(int32_t n) { return CmdLife::INI(n); }
int32_t TCMD_CREATE() { return CmdLife::CREATE(); }
CmdJob* TCMD_FIND(int32_t id) { return CmdLife::FIND(id); }
void TCMD_FREE() { cmd_jobs().FREE(); }
CmdJob* TCMD_GETPTR(int32_t slot) { return CmdLife::FIND(slot); }
void TCMD_SETSECTION(int32_t id, std::string_view text) {
  if (CmdJob* job = TCMD_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TCMD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return CmdLife::READ(id, section, unit, file);
}

bool TCMD_PROCESS(int32_t id) {
  CmdJob* job = TCMD_FIND(id);
  if (job == nullptr) return true;
  series_progress("CMD." + std::string(job->section.view()));
  if (job->key_var > 0) job->Key = TVARIA_GET_STRING(job->key_var);
  const std::string command = cmd_resolved(job->Command, job->command_var);
  std::array<std::string, TCMD_ARG_COUNT> args;
  for (size_t k = 0; k < args.size(); ++k) args[k] = cmd_resolved(job->CARG[k], job->*TCMD_ARG_VARS[k]);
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

void TCMD_INFO(int32_t unit) { CmdLife::INFO(unit); }

}  // namespace qx
