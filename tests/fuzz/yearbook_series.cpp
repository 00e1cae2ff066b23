// The binary series that the yearbook task's jobs read: the first byte picks
// the daily discharge of HYOJAHRBUCH or one of the four climate series of
// HYO_ETPCALC (temperature, humidity, sunshine, wind), the rest is that
// file; the other series are the task's own.
#include <iterator>

#include "yearbook_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  if (size < 1) return 0;
  constexpr std::string_view kFiles[] = {"discharge.bin", "t.bin", "u.bin", "s.bin", "v.bin"};
  run_yearbook_task(kFiles[data[0] % std::size(kFiles)], as_text(data + 1, size - 1));
  return 0;
}
