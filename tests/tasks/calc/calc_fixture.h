// The calculation job types through the dispatchers: binary series in the
// test's folder, a unit table of an integrable unit, and the result series
// read back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../statistics/statistics_fixture.h"
#include "core/catalogue_lookups.h"
#include "core/domain_catalogue.h"
#include "tasks/calc/calc_module.h"
#include "tasks/calc/calc_jobs.h"
#include "tasks/calc/regression_job.h"
#include "tasks/calc/transformation_job.h"
#include "tasks/calc/calculate_job.h"
#include "tasks/calc/serie_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"
#include <algorithm>

namespace qx::test {

struct CalcSeries {
  std::vector<double> dates;
  std::vector<float> values;
};

class CalcTest : public StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    // "m3/s": integrable, a rate per second; "mm": not integrable.
    CatalogueState& c = catalogue_state();
    ASSERT_TRUE(c.UNITCONT.make(2));
    ASSERT_TRUE(UNIT_NEWENTRY(1));
    ASSERT_TRUE(UNIT_NEWENTRY(2));
    UnitRecord rate;
    rate.KEY = "m3/s";
    rate.ID = 1;
    rate.IDINTEG = 2;
    rate.ISTIME = true;
    rate.TIMEFACTOR_N = 1.0f;
    ASSERT_TRUE(UNIT_SET(1, rate));
    UnitRecord depth;
    depth.KEY = "mm";
    depth.ID = 2;
    depth.TIMEFACTOR_N = 1.0f;
    ASSERT_TRUE(UNIT_SET(2, depth));
  }

  static CalcSeries read_series(const std::string& path) {
    CalcSeries s;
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
  std::string out() const { return dir_.file("out.bin"); }
};

}  // namespace qx::test
