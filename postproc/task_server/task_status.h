// The two summaries the task server leaves after every task file, read from
// the task server's log (the log the log service opened last, closed by
// then) and its state:
//
// - the status file "tasksrv.status.log" (with LogNoDateTime 0
//   "tasksrv.status.<YYYYMMDD-hhmmss>.log") in the working folder: the task
//   file, the date of the log's first entry, the last task's Name and Key,
//   the number of log entries of each kind, and per task of the file the
//   input elements that succeeded and failed;
// - the HTML log <HtmlLogPath><task file name without folder and
//   extension>.html, when the task file asks for it: the header file, a
//   select box, the task file's identity, the entry counts and one table per
//   item of HtmlLogEntries ("*" is every entry, labelled "Alles"), the footer
//   file with "${Version}" replaced.
//
// Neither reports a failure: what cannot be opened or read ends the file
// where it stands.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

inline constexpr int32_t TASK_STATUS_UNIT = 14;
inline constexpr int32_t TASK_STATUS_LOG_UNIT = 13;
inline constexpr int32_t TASK_HTML_UNIT = 15;
inline constexpr int32_t TASK_HTML_READ_UNIT = 14;
// The version the footer's "${Version}" becomes.
inline constexpr std::string_view TASK_HTMLLOG_VERSION = "2.1.0";

void TASK_WRITE_STATUS(int32_t log_no_date_time);
void TASK_WRITE_HTMLLOG();

}  // namespace qx
