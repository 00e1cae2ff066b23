// Fixtures of the post-processing tests: a fresh job in a temporary folder
// with the console captured, text result files of given columns, and a
// stand-in of the export writer that records its calls and writes one line
// per value.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"

namespace qx::test {

// A text result file: the stamp line, the heading of the keys, the unit line
// and one hourly row per value from 01.01.2000 00:00, three decimals.
inline std::string wel_text(const std::vector<std::string>& keys, const std::vector<std::vector<double>>& columns) {
  std::string s = "*WEL;14.12.2026 20:30:15\n;      Datum_Zeit";
  char cell[64];
  for (const std::string& k : keys) {
    std::snprintf(cell, sizeof cell, ";%15s", k.c_str());
    s += cell;
  }
  s += "\n;               -";
  for (size_t i = 0; i < keys.size(); ++i) s += ";           m3/s";
  s += "\n";
  const size_t rows = columns.empty() ? 0 : columns[0].size();
  const DATE_VALUE start = DATE_JOIN(2000, 1, 1, 0, 0);
  for (size_t r = 0; r < rows; ++r) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(start + static_cast<double>(r), y, mo, d, h, mi);
    std::snprintf(cell, sizeof cell, ";%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
    s += cell;
    for (const std::vector<double>& c : columns) {
      std::snprintf(cell, sizeof cell, ";%15.3f", c[r]);
      s += cell;
    }
    s += "\n";
  }
  return s;
}

// Lines joined as a file from Windows.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// One call of the export writer as the stand-in saw it.
struct ExportCall {
  int32_t first = 0, last = 0, unit = 0, code = 0, n = 0;
  bool unit_open = false;
};

class PostTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
  }

  // A fresh job within the test, the console captured again.
  void fresh() {
    fresh_job();
    console_.str("");
    console_redirect(console_, false);
    calls_.clear();
  }

  std::string console() const { return console_.str(); }
  std::string read(std::string_view name) const { return TempDir::read(dir_.file(name)); }
  std::vector<std::string> lines(std::string_view name) const { return lines_of(read(name)); }

  // The stand-in writer: records the call and writes "DD.MM.YYYY hh:mm
  // value" lines (the value to nine digits); fails with `fail_with` when set.
  void install_writer(int32_t fail_with = 0) {
    post_step_ops().ZRE_EXPORT_WRITE = [this, fail_with](int32_t first, int32_t& last, int32_t unit, int32_t code,
                                                          int32_t n, std::span<const DATE_VALUE> dates,
                                                          std::span<const float> values) {
      calls_.push_back({first, last, unit, code, n, unit_is_connected(unit)});
      if (fail_with != 0) return fail_with;
      char line[96];
      for (int32_t i = first; i <= last; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        DATE_SPLIT(dates[k], y, mo, d, h, mi);
        std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d:%02d %.9g", d, mo, y, h, mi,
                      static_cast<double>(values[k]));
        unit_write_line(unit, line);
      }
      return last;
    };
  }

  TempDir dir_;
  std::ostringstream console_;
  std::vector<ExportCall> calls_;
};

}  // namespace qx::test
