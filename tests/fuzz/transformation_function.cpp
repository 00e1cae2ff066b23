// The function file of TRANSFORMATION: a task whose two jobs map a discharge
// series through the file's yearly function and scale it by its twelve
// monthly functions. A function may claim any count of points.
#include <array>

#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  run_task("calc_task", "Trans.tsk", "Trans.fkt", as_text(data, size), [] {
    // One value a month through 2001, and one beyond every point.
    constexpr std::array<float, 13> q = {5.0f, 15.0f, 30.0f, -2.0f, 0.0f, 10.0f, 20.0f,
                                         1e6f, 0.5f,  7.0f,  12.0f, 3.0f, -9999.999f};
    write_task_series("q.bin", qx::DATE_JOIN(2001, 1, 15, 0, 0, 0), 30.0 * 24.0, q);
  });
  return 0;
}
