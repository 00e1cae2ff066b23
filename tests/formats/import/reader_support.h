// A fixture for the line readers of the driver: a source written by hand, the
// driver called until the import is finished, the records of the target, and
// helpers for fixed-column lines.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "import_support.h"

namespace qx::test {

// The text right-aligned in w columns.
inline std::string rjust(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
// The text left-aligned in w columns.
inline std::string ljust(const std::string& s, size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }
// Two digits with a leading zero.
inline std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Lines joined with CR LF.
inline std::string lines_text(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

class ReaderTest : public ImportTest {
 protected:
  // The driver on the source with the given header count until finished;
  // the result of every call.
  std::vector<int32_t> drive(const std::string& src, int32_t code, int32_t header, bool abort_on_order = true) {
    TIMPORT_SET_ERROREQUALDATE(abort_on_order ? 1 : 0);
    bool first = true;
    parts_ = {};
    std::vector<int32_t> counts;
    int32_t lines = header;
    do {
      counts.push_back(TIMPORT_DRIVER(first, lines, 10000, parts_, 111, src, code, 112, out_, false, state_));
    } while (state_.finished == 0 && counts.size() < 20);
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return counts;
  }
  std::vector<BinRecord> records() { return import_records(out_); }
  std::vector<double> dates() {
    std::vector<double> d;
    for (const BinRecord& r : records()) d.push_back(r.date);
    return d;
  }
  std::vector<float> values() {
    std::vector<float> v;
    for (const BinRecord& r : records()) v.push_back(r.value);
    return v;
  }
  // Every five minutes from `from` (excluded) to `to` (included).
  static std::vector<double> five_minutes(double from, double to) {
    std::vector<double> d;
    for (int i = 1; from + i * 5 / 60.0 <= to + 1e-9; ++i) d.push_back(at_minutes(from, 5 * i));
    return d;
  }
  // `from` plus n minutes, exact: the date of its fields.
  static double at_minutes(double from, int n) {
    const DateSplit f = date_split_fields(from + n / 60.0);
    return DATE_JOIN(f.year, f.month, f.day, f.hour, f.minute, f.second);
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
  std::array<int32_t, 6> parts_{};  // the date parts of the last value written
};

}  // namespace qx::test
