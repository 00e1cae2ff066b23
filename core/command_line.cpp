/*
 * Keeps one process-wide list of the program's arguments and hands them out singly, joined into
 * one fixed text, or as a list. command_line_set has to run first; until then the count is 0 and
 * each request for an argument gives status 1.
 */
#include "core/command_line.h"

#include <new>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"

namespace qx {

namespace {

constexpr size_t kArgText = 512;
constexpr size_t kArgsText = 4096;
constexpr int32_t kStatusTooLong = -1;
constexpr int32_t kStatusUnavailable = 1;

CommandLineState g_command_line;

}  // namespace

CommandLineState& command_line_state() { return g_command_line; }

void command_line_reset() { g_command_line = CommandLineState{}; }

void command_line_set(int argc, const char* const* argv) {
  // Built apart and moved in at the end, so an exception during conversion leaves the earlier
  // arguments in place.
  CommandLineState s;
  s.stored = true;
  // A null argv or a null entry ends the list early; the command line still counts as stored.
  for (int i = 0; i < argc && argv && argv[i]; ++i) s.args.push_back(utf8_to_cp1252(argv[i]));
  g_command_line = std::move(s);
}

int32_t command_line_count() {
  const size_t n = g_command_line.args.size();
  return n == 0 ? 0 : static_cast<int32_t>(n - 1);
}

int32_t command_line_arg(int32_t i, std::string& out, size_t limit) {
  out.clear();
  if (!g_command_line.stored || i < 0 || static_cast<size_t>(i) >= g_command_line.args.size())
    return kStatusUnavailable;
  const std::string& a = g_command_line.args[static_cast<size_t>(i)];
  // The cut text is delivered together with status -1; CMDLINE_JOIN relies on this and ignores the
  // status.
  out.assign(a, 0, limit);
  return a.size() > limit ? kStatusTooLong : 0;
}

void CMDLINE_JOIN(std::span<char> result) {
  for (char& c : result) c = ' ';
  std::string arg;
  size_t len = 0;
  for (int32_t i = 1;; ++i) {
    command_line_arg(i, arg, kArgText);
    const std::string_view a = trim_right_blanks(arg);
    // This also ends the loop after the last argument, because command_line_arg empties arg when
    // there is no argument i.
    if (a.empty() || is_blank_text(a)) break;
    for (size_t k = 0; k < a.size() && len < result.size(); ++k) result[len++] = a[k];
    len = trim_right_blanks(std::string_view(result.data(), len)).size();
  }
}

int32_t cmd_args_collect(std::vector<std::string>& args, std::string& message) {
  message.clear();
  args.clear();
  std::string text;
  if (!g_command_line.stored) {
    message = "get_command failed with status = ";
    put_I(message, kStatusUnavailable, 10);
    return 0;
  }
  int32_t status = command_line_arg(0, text, kArgsText);
  if (status != 0) {
    message = "getting command name failed with status = ";
    put_I(message, status, 10);
    return 0;
  }
  const int32_t n = command_line_count();
  if (n < 1) {
    message = "no arguments founds!";
    return n;
  }
  try {
    args.assign(static_cast<size_t>(n), std::string());
    for (int32_t i = 1; i <= n; ++i) {
      status = command_line_arg(i, text, kArgsText);
      if (status != 0) {
        message = "get_command_argument failed: status = ";
        message += std::to_string(status);
        message += " arg = ";
        message += std::to_string(i);
        // The failed argument and those after it stay empty texts, while the function still
        // returns the full count n.
        break;
      }
      args[static_cast<size_t>(i - 1)] = text;
    }
  } catch (const std::bad_alloc&) {
    // The empty list makes CMD_ARGS return at once, so this message reaches its caller.
    args.clear();
    message = "Error while allocating the arguments!";
  }
  return n;
}

}  // namespace qx
