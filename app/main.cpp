// quelix: one simulation job per process.
#include "app/sim_main.h"
#include "core/command_line.h"

int main(int argc, char** argv) {
  qx::command_line_set(argc, argv);
  return qx::SIM_MAIN();
}
