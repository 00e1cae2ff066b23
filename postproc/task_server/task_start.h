// The preparation of a task file and the start of each of its tasks.
//
// A task file (folder and name joined without a separator) holds [SETTINGS]
// (CountTask: above 0 the tasks are [TASK1], [TASK2], ..., otherwise the one
// task [TASK]; IgnoreErrorOnTask; CreateHtmlLog and, only then, HtmlLogEntries,
// HtmlLogPath, HtmlLogHeader and HtmlLogFooter, each kept from an earlier task
// file when empty) and the task sections with Key, Name, TemplateFile,
// Template and VariablesFile. The template file holds [VARIABLES] with
// CountVariables and the declarations, and the job list in the section
// Template; the variables file [INPUT] (Count, First, Last) and the value
// sections. One file may be all three. The task file is read on unit 10, the
// variables file on unit 11, the template file on unit 12; each is closed on
// every return.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

inline constexpr int32_t TASK_FILE_UNIT = 10;
inline constexpr int32_t TASK_VARIABLES_UNIT = 11;
inline constexpr int32_t TASK_TEMPLATE_UNIT = 12;
// The open mode of the task server's input files: an existing file, read.
inline constexpr int32_t TASK_OPEN_READ = 1;
// The task server's version, shown in its title box and its log's header.
inline constexpr std::string_view TASK_SERVER_VERSION = "2.1.2";

// Prepares the task file: work files removed, domain catalogue read, its
// [SETTINGS] read and the per-task input counters set up. M_ITASK is 0 after
// it. False after the reason was logged (a catalogue that cannot be read is
// logged by nobody).
bool TASK_INIT(std::string_view folder, std::string_view name);
// Starts task M_ITASK (the caller has counted it up): its section's keys, its
// variables, its job list, its input range and its value lists. False after
// the reason was logged.
bool TASK_START(std::string_view folder, std::string_view name);

// The input range from [INPUT]'s Count, First and Last as read (`*_read`
// false when the settings reader failed on the key, which a WARNING says,
// the value then being the default 1): M_IINPUTFIRST is First within 1..Count,
// M_IINPUTLAST Last within First..Count, M_IINPUTN their span. A Count below 1
// gives the single element Count.
void task_input_range(int32_t count, int32_t first, bool first_read, int32_t last, bool last_read);

// Deletes the task server's work files: the regular files of the working
// folder whose names end in ".tmp$" in any letter case, unless a unit holds
// them.
void task_delete_work_files();

}  // namespace qx
