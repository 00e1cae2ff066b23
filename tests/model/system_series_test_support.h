// A project folder with message files, the domain catalogue and helpers for
// the tests of the system time series.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fresh_job.h"
#include "support/test_paths.h"
#include "core/console.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_test_support.h"
#include "timeseries/date_value.h"

namespace qx::test {

// The bytes of a series file: header and one record per (date, value).
inline std::string series_bytes(const std::vector<std::pair<double, float>>& recs) { return bin_bytes(recs); }

// Records every `step_h` hours from `start` with the given values.
inline std::vector<std::pair<double, float>> records(double start, double step_h, const std::vector<float>& v) {
  std::vector<std::pair<double, float>> r;
  for (size_t i = 0; i < v.size(); ++i) r.emplace_back(start + step_h * static_cast<double>(i), v[i]);
  return r;
}

class SeriesTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
    path_ = dir_.path().string() + "/";
    for (const char* f : {"Sys.err", "Sys.wrn"}) std::remove((path_ + f).c_str());
    msg_set_file_names(path_ + "Sys.err", path_ + "Sys.wrn");
    MSG_SET_UNITS(7, 8);
  }
  void load_catalogue() { ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini")); }
  std::vector<int> errors() {
    unit_flush(7);
    return message_numbers(path_ + "Sys.err");
  }
  std::vector<int> warnings() {
    unit_flush(8);
    return message_numbers(path_ + "Sys.wrn");
  }
  std::string error_text() {
    unit_flush(7);
    return TempDir::read(path_ + "Sys.err");
  }
  // Writes the definitions file and reads it on unit 28.
  bool read_ext(const std::string& text, int32_t step_seconds = 3600) {
    dir_.write("Sys.EXT", text);
    EXPECT_EQ(FILE_OPEN_TEXT(28, path_ + "Sys.EXT", 1), 1);
    error_ = warning_ = false;
    return ZRE_READ(28, step_seconds, "", 0, error_, warning_);
  }
  ZRE_RECORD& series(int32_t slot) {
    ZRE_RECORD* r = ZRE_GETRECORD(slot);
    EXPECT_NE(r, nullptr) << slot;
    static ZRE_RECORD none;
    return r != nullptr ? *r : none;
  }

  TempDir dir_;
  std::string path_;
  std::ostringstream console_;
  bool error_ = false;
  bool warning_ = false;
};

}  // namespace qx::test
