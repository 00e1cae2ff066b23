// The program's command line. main stores argc/argv once at start-up with
// command_line_set; the arguments are kept as internal text (UTF-8 from the
// system converted to Windows-1252).
#pragma once
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

struct CommandLineState {
  bool stored = false;
  std::vector<std::string> args;  // args[0] is the program name
};
CommandLineState& command_line_state();
void command_line_reset();
void command_line_set(int argc, const char* const* argv);

// Platform side: the number of arguments (the program name not counted) and
// argument i (0 the program name) into out, cut to limit characters. The
// status is 0 on success, -1 when the argument does not fit the limit, 1
// when the command line was never stored or there is no argument i.
int32_t command_line_count();
int32_t command_line_arg(int32_t i, std::string& out, size_t limit);

// Arguments 1, 2, 3 … (each cut to 512 characters) joined without
// separator, up to the first one that is missing, empty or blank; the
// result is cut to the length of the output text.
void CMDLINE_JOIN(std::span<char> result);
template <size_t N>
void CMDLINE_JOIN(FixedText<N>& result) {
  CMDLINE_JOIN(std::span<char>(result.data(), N));
}

// Every argument, cut to 4096 characters, into texts of one length.
// CARGS[i-1] holds argument i.
// Returns the number of arguments (0 when the command line cannot be read);
// message is blank on success, else says what failed.
int32_t cmd_args_collect(std::vector<std::string>& args, std::string& message);
template <size_t N>
int32_t CMD_ARGS(std::vector<FixedText<N>>& CARGS, std::string& message) {
  std::vector<std::string> args;
  const int32_t n = cmd_args_collect(args, message);
  if (args.empty()) return n;
  try {
    CARGS.assign(args.begin(), args.end());
  } catch (const std::bad_alloc&) {
    CARGS.clear();
    message = "Error while allocating the arguments!";
  }
  return n;
}

}  // namespace qx
