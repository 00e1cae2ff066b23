// The task-server fixture of the statistics tasks (variables 1 the input, 2
// the output, 3 and on plain ones; a task run through the dispatchers), with
// the job types of series processing and a reader of binary series.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "tasks/statistics/statistics_fixture.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::test {

struct Series {
  std::vector<double> dates;
  std::vector<float> values;
};

class SeriesTasksTest : public StatisticsTest {
 protected:
  static constexpr int32_t kReadUnit = 78;

  // The records of a binary series (missing values read as -9999.999).
  static Series read_series(const std::string& path) {
    Series s;
    int32_t first = 0;
    int32_t last = 0;
    const int32_t n = BIN_OPEN(kReadUnit, path, DateParts{}, DateParts{}, first, last);
    if (n > 0) {
      s.dates.resize(static_cast<size_t>(n));
      s.values.resize(static_cast<size_t>(n));
      int32_t gaps = 0;
      const int32_t m = BIN_READRANGE(kReadUnit, path, first, last, 1, 0, MISSING_VALUE_WIDE, MISSING_VALUE, gaps, n,
                                      s.dates, s.values);
      s.dates.resize(static_cast<size_t>(m > 0 ? m : 0));
      s.values.resize(static_cast<size_t>(m > 0 ? m : 0));
    }
    FILE_CLOSE(kReadUnit);
    return s;
  }

  // Hourly dates from the start.
  static std::vector<double> hours(DATE_VALUE start, size_t n) {
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = start + static_cast<double>(i);
    return d;
  }

  // The kinds and texts of the entries since the last call, as "KIND;text".
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const LogEntry& e : entries()) out.push_back(e.kind + ";" + e.text);
    return out;
  }
  std::vector<std::string> of_kind(const std::vector<std::string>& all, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& l : all)
      if (l.rfind(kind + ";", 0) == 0) out.push_back(l.substr(kind.size() + 1));
    return out;
  }
};

}  // namespace qx::test
