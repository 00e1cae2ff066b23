// The frame of the readers' tests: one import run through the driver as the
// IMPORT job runs it, with a chosen header-line count and block size.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_formats.h"
#include "import_support.h"

namespace qx::test {

class ReaderRunTest : public ImportTest {
 protected:
  // The driver called until the import is finished: the result of each call.
  std::vector<int32_t> drive(int32_t code, int32_t header, const std::string& src, int32_t block = 10000) {
    bool first = true;
    std::array<int32_t, 6> parts{};
    std::vector<int32_t> results;
    int32_t lines = header;
    do {
      results.push_back(TIMPORT_DRIVER(first, lines, block, parts, 111, src, code, 112, out_, false, state_));
    } while (state_.finished == 0 && results.size() < 1000);
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return results;
  }
  // The row's header reader as the IMPORT job calls it, its record in the
  // running values of the import's slot: the header lines it counted.
  int32_t row_header(int32_t code, const std::string& src) {
    const ImportFormatRow& row = *import_format_row(code);
    return row.header(import_running(row), 111, src);
  }
  std::vector<BinRecord> records() { return import_records(out_); }
  std::vector<float> values() {
    std::vector<float> v;
    for (const BinRecord& r : records()) v.push_back(r.value);
    return v;
  }
  std::vector<double> dates() {
    std::vector<double> d;
    for (const BinRecord& r : records()) d.push_back(r.date);
    return d;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
};

}  // namespace qx::test
