// Starting another program with an argument vector, and waiting for it.
// No shell is involved: every argument reaches the program as it is, blanks,
// quotes and semicolons included.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct ProcessOutcome {
  enum class Kind {
    Exited,      // the program ran and ended; `code` is its exit status
    Signalled,   // the program was ended by signal `code`
    NotStarted,  // the program could not be started; `reason` tells why
  };
  Kind kind = Kind::NotStarted;
  int code = 0;
  std::string reason;
};

// Runs `program` with `args` (argument 1 onwards; argument 0 is the program)
// and waits for it to end. A program name without "/" is searched for in
// the folders of PATH; any other name is taken as the path of the program.
// The program shares the console and the working folder of this process.
ProcessOutcome process_run(std::string_view program, const std::vector<std::string>& args);

}  // namespace qx
