/*
 * Builds the task server's message texts and hands them to the current log under the error or
 * warning kind.
 */
#include "postproc/task_server/task_messages.h"

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"

namespace qx {

namespace {
constexpr size_t kMessageLength = 512;
}

void task_msg_append(std::string& message, std::string_view piece) {
  // Trailing blanks of the text so far are lost, so a blank between two pieces must lead the
  // second one: "Count " and "fehlt" give "Countfehlt".
  message.resize(trim_right_blanks(message).size());
  message.append(piece);
  if (message.size() > kMessageLength) message.resize(kMessageLength);
}

std::string task_msg(std::initializer_list<std::string_view> pieces) {
  std::string m;
  for (std::string_view p : pieces) task_msg_append(m, p);
  return m;
}

std::string task_msg_number(std::string_view text, int32_t number) {
  std::string m(text);
  const size_t at = m.find("XXX");
  if (at == std::string::npos) return m;
  std::string digits;
  put_I(digits, number, 3);
  // The replacement keeps the text's length while the number fits: 7 becomes two blanks and the 7.
  m.replace(at, 3, digits);
  if (m.size() > kMessageLength) m.resize(kMessageLength);
  return m;
}

std::string task_dash_text(std::string_view text) {
  return std::string(trim_right_blanks(LOG_DASH())) + std::string(text);
}

void task_log_error(std::string_view message) { LOG_WRITE(message, LOG_KIND_ERROR()); }
void task_log_warning(std::string_view message) { LOG_WRITE(message, LOG_KIND_WARNING()); }

}  // namespace qx
