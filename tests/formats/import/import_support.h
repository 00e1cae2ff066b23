// Shared pieces of the import tests: a fixture that runs in its own working
// folder with an open log, ZRE files written by hand, and a reader of the
// records of a binary series.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"

namespace qx::test {

struct BinRecord {
  double date;
  float value;
};

// The data records of a binary series file.
inline std::vector<BinRecord> import_records(const std::string& path) {
  const std::string bytes = TempDir::read(path);
  std::vector<BinRecord> out;
  for (size_t p = 12; p + 12 <= bytes.size(); p += 12) {
    BinRecord r{};
    std::memcpy(&r.date, bytes.data() + p, 8);
    std::memcpy(&r.value, bytes.data() + p + 8, 4);
    out.push_back(r);
  }
  return out;
}

// A ZRE header, then the lines.
inline std::string zre_text(const std::vector<std::string>& lines) {
  std::string s = "*ZRE\r\nPEGEL A        m3/s \r\nKEY1               0.0       0.0       0.0\r\n"
                  "20000101 00:00 20001231 00:00\r\n";
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A value line: the date text, a blank, the value in 14 columns.
inline std::string zre_line(const std::string& date, const std::string& value) {
  std::string v = value;
  if (v.size() < 14) v.insert(0, 14 - v.size(), ' ');
  return date + " " + v;
}

class ImportTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    LOG_INIT();
    int32_t unit = 9;
    ASSERT_TRUE(LOG_OPEN(unit, dir_.file("import.log"), "TASK-SERVER"));
  }
  void TearDown() override {
    FreshJobTest::TearDown();
    std::filesystem::current_path(old_cwd_);
  }
  std::string log() {
    unit_flush(LOG_UNIT());
    return TempDir::read(dir_.file("import.log"));
  }
  bool logged(const std::string& text) { return log().find(text) != std::string::npos; }
  TempDir dir_;
  std::filesystem::path old_cwd_;
};

// The DATE_VALUE of a date.
inline double at(int y, int mo, int d, int h = 0, int mi = 0) { return DATE_JOIN(y, mo, d, h, mi, 0); }

}  // namespace qx::test
