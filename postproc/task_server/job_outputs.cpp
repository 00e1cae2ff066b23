/*
 * Decides from an OutputRemoval outcome whether a job may write an output file, and logs the
 * reason when it may not.
 */
#include <string>
#include <string_view>

#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

bool job_output_allowed(OutputRemoval outcome, std::string_view key, std::string_view file) {
  const std::string head = "Attribute " + std::string(trim_right_blanks(key)) + " names \"" +
                           std::string(trim_right_blanks(file)) + "\", ";
  switch (outcome) {
    case OutputRemoval::RunInput:
      task_log_error(head + "a file the run reads as its input: the job does not write it!");
      return false;
    case OutputRemoval::Special:
      task_log_error(head + "a special file (pipe, device): the job does not write it!");
      return false;
    // Every other outcome permits the write, including one added to the enum without its own case.
    default: return true;
  }
}

}  // namespace qx
