// The task server's messages: texts of 512 characters built from pieces, each
// piece appended after the trailing blanks of the text so far are removed, and
// "XXX" replaced by a number right-aligned in three columns (three asterisks
// above 999). They are written to the current log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qx {

// Lines of the template and variables files count up to this many characters.
inline constexpr size_t TASK_LINE_LENGTH = 512;

// Appends a piece after the message's trailing blanks; the message stays
// within 512 characters.
void task_msg_append(std::string& message, std::string_view piece);
// The pieces joined so.
std::string task_msg(std::initializer_list<std::string_view> pieces);
// The text with its first "XXX" replaced by the number in three columns.
std::string task_msg_number(std::string_view text, int32_t number);

// The text of a phase's entry: the log's dash text without its trailing
// blank, then the text (" -{TASK_START}").
std::string task_dash_text(std::string_view text);

// The message as one entry of the current log.
void task_log_error(std::string_view message);
void task_log_warning(std::string_view message);

}  // namespace qx
