// The yearbook job types through the dispatchers: the statistics fixture's
// task (variables 1 the input, 2 the output, 3 and on plain ones), with the
// helpers of the yearbook tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tasks/statistics/statistics_fixture.h"
#include "tasks/yearbook/yearbook_module.h"
#include "tasks/yearbook/yearbook_jobs.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"

namespace qx::test {

class YearbookTest : public StatisticsTest {
 protected:
  // The texts of the entries of one kind since the last call.
  std::vector<std::string> of_kind(const std::vector<LogEntry>& all, const std::string& kind) {
    std::vector<std::string> out;
    for (const LogEntry& e : all)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  // The call run in the test's folder as the working folder (where the work
  // files of blank outputs go); the folder before is restored, or the
  // system's temporary folder when there was none.
  template <class F>
  bool in_work_folder(F call) {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) here = std::filesystem::temp_directory_path();
    std::filesystem::current_path(dir_.file(""));
    const bool ok = call();
    std::filesystem::current_path(here);
    return ok;
  }
  // A binary series read back whole.
  struct Series {
    std::vector<double> dates;
    std::vector<float> values;
  };
  Series read_series(const std::string& path) {
    Series s;
    int32_t first = 0;
    int32_t last = 0;
    const int32_t n = BIN_OPEN(kBinUnit, path, DateParts{}, DateParts{}, first, last);
    if (n > 0) {
      s.dates.assign(static_cast<size_t>(n), 0.0);
      s.values.assign(static_cast<size_t>(n), 0.0f);
      int32_t gaps = 0;
      const int32_t got = BIN_READRANGE(kBinUnit, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n,
                                        s.dates, s.values);
      s.dates.resize(static_cast<size_t>(std::max(got, 0)));
      s.values.resize(static_cast<size_t>(std::max(got, 0)));
    }
    FILE_CLOSE(kBinUnit);
    return s;
  }
};

}  // namespace qx::test
