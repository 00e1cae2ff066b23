// quelix: one simulation job per process.
#include <csignal>

#include "app/sim_main.h"
#include "core/command_line.h"

// The job runs under the last-resort catch of sim_main_guarded: an exception
// that no module handles still ends with the end marker and stop code 1.
int main(int argc, char** argv) {
  // A write beyond the file-size limit fails like a write to a full disk and
  // is reported as that; the signal would end the job without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return qx::sim_main_guarded([argc, argv] {
    qx::command_line_set(argc, argv);
    return qx::SIM_MAIN();
  });
}
