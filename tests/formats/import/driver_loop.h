// The driver called until the import is finished, as the IMPORT job calls
// it, for the reader tests of formats without a header reader of their own
// in the job (or with one whose count the test passes).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_driver.h"

namespace qx::test {

struct DriverRun {
  std::vector<int32_t> results;  // one per call
  TIMPORT_STATE state;
};

inline DriverRun run_driver(const std::string& source, int32_t code, const std::string& target,
                            int32_t header_lines = 0, bool abort_on_order = false, TIMPORT_STATE state = {},
                            int32_t block_size = 10000) {
  DriverRun run;
  run.state = state;
  TIMPORT_SET_ERROREQUALDATE(abort_on_order ? 1 : 0);
  bool first = true;
  std::array<int32_t, 6> parts{};
  int32_t lines = header_lines;
  do {
    run.results.push_back(
        TIMPORT_DRIVER(first, lines, block_size, parts, 111, source, code, 112, target, false, run.state));
  } while (run.state.finished == 0 && run.results.size() < 50);
  FILE_CLOSE(111);
  FILE_CLOSE(112);
  return run;
}

}  // namespace qx::test
