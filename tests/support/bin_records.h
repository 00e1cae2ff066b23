#pragma once
// The data records of a binary series file, for end-to-end tests that check
// a series record by record: a 12-byte header record, then per record a
// date (8 bytes) and a value (4 bytes).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace qx::test {

using BinRecords = std::vector<std::pair<double, float>>;

inline BinRecords bin_records(const std::string& path) {
  const std::string bytes = TempDir::read(path);
  BinRecords out;
  for (size_t p = 12; p + 12 <= bytes.size(); p += 12) {
    double d = 0.0;
    float v = 0.0f;
    std::memcpy(&d, bytes.data() + p, 8);
    std::memcpy(&v, bytes.data() + p + 8, 4);
    out.emplace_back(d, v);
  }
  return out;
}

}  // namespace qx::test
