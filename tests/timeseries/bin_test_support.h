// Small helpers of the binary-series tests: series files built from bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/unit_table.h"
#include "timeseries/date_value.h"

namespace qx::test {

// The header record of a series file.
inline std::string bin_header() {
  std::string h(12, '\0');
  h[0] = static_cast<char>(0xF7);
  h[1] = 12;
  return h;
}

// A whole series file: the header and one record per (date, value).
inline std::string bin_bytes(const std::vector<std::pair<double, float>>& recs) {
  std::string s = bin_header();
  for (const auto& [d, v] : recs) {
    char r[12];
    std::memcpy(r, &d, 8);
    std::memcpy(r + 8, &v, 4);
    s.append(r, 12);
  }
  return s;
}

// Hourly records from `start` with the given values.
inline std::vector<std::pair<double, float>> hourly(double start, const std::vector<float>& values) {
  std::vector<std::pair<double, float>> r;
  for (size_t i = 0; i < values.size(); ++i) r.emplace_back(start + static_cast<double>(i), values[i]);
  return r;
}

// The records of a series file's bytes (after its header).
inline std::vector<std::pair<double, float>> bin_records(const std::string& bytes) {
  std::vector<std::pair<double, float>> r;
  for (size_t off = 12; off + 12 <= bytes.size(); off += 12) {
    double d;
    float v;
    std::memcpy(&d, bytes.data() + off, 8);
    std::memcpy(&v, bytes.data() + off + 8, 4);
    r.emplace_back(d, v);
  }
  return r;
}

inline double day0() { return DATE_JOIN(2020, 1, 1, 0, 0, 0); }

}  // namespace qx::test
