#include "timeseries/ts_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_service_ops.h"

namespace qx {
namespace {

DATE_VALUE hour(int h) { return DATE_JOIN(2020, 1, 1, 0, 0) + h; }

class TsService : public test::FreshJobTest {
 protected:
  test::TempDir dir;
};

TEST_F(TsService, ObjectLifecycleUnitsAndUninitialisedCalls) {
  {
    TS_BIN raw = TSBIN_INIT();
    EXPECT_EQ(raw.IUNIT, 0);
    EXPECT_EQ(raw.ATTRIB, nullptr);
    const std::string f = dir.file("never.bin");
    std::vector<double> d;
    std::vector<float> v;
    EXPECT_EQ(raw.ops->Create(raw), TS_RC_NOT_INITIALISED);
    EXPECT_EQ(raw.ops->Write(raw, d, v), TS_RC_NOT_INITIALISED);
    EXPECT_EQ(raw.ops->Read(raw, d, v), TS_RC_NOT_INITIALISED);
    EXPECT_EQ(raw.ops->Add(raw, d, v), TS_RC_NOT_INITIALISED);
    EXPECT_EQ(raw.ops->Open(raw, 1), TS_RC_OPEN);
    EXPECT_FALSE(std::filesystem::exists(f));

    raw.ops->New(raw);
    ASSERT_NE(raw.ATTRIB, nullptr);
    EXPECT_EQ(raw.IUNIT, 11001);
    EXPECT_EQ(raw.ATTRIB->R8ERRVALUE, -9999.999);
    EXPECT_EQ(raw.ATTRIB->R4REPLVALUE, 0.0f);
    EXPECT_EQ(raw.ATTRIB->IINTERPRETATION, 1);
    EXPECT_EQ(raw.ATTRIB->IGAPMODE, 0);
    EXPECT_FALSE(raw.ATTRIB->CFILENAME.has_value());
    EXPECT_EQ(raw.ops->Create(raw), TS_RC_NOT_INITIALISED);  // no file name yet
    raw.ATTRIB->CFILENAME = f;
    raw.ops->New(raw);  // a second New takes the next unit; the first slot stays taken
    EXPECT_EQ(raw.IUNIT, 11002);
    EXPECT_EQ(raw.ATTRIB->CFILENAME, f);
    EXPECT_EQ(ts_service_state().M_IFILEHNDL[0], 11001);
    EXPECT_EQ(TS_GETUNIT(), 11003);
    TS_FREEUNIT(3);
  }
  // The object ended: both of its slots are free again.
  EXPECT_EQ(ts_service_state().M_IFILEHNDL[0], 0);
  EXPECT_EQ(ts_service_state().M_IFILEHNDL[1], 0);
  // Any number of objects can be made one after the other.
  for (int i = 0; i < 20000; ++i) {
    TS_BIN b = TSBIN_INIT();
    b.ops->New(b);
    ASSERT_EQ(b.IUNIT, 11001);
  }
  // With every slot taken, New leaves the unit 0 and stores no text.
  for (int i = 0; i < TS_UNIT_SLOTS; ++i) ASSERT_NE(TS_GETUNIT(), 0);
  EXPECT_EQ(TS_GETUNIT(), 0);
  TS_BIN full = TSBIN_INIT();
  full.ops->New(full);
  EXPECT_EQ(full.IUNIT, 0);
  full.ATTRIB->CFILENAME = dir.file("x.bin");
  EXPECT_EQ(full.ops->Create(full), TS_RC_NOT_INITIALISED);
  EXPECT_EQ(full.ops->Open(full, 1), TS_RC_OPEN);
  EXPECT_EQ(ts_service_state().M_ISTATUS, 0);
  TS_FREEUNIT(10000);
  EXPECT_EQ(ts_service_state().M_IFILEHNDL[9999], 0);
  TS_FREEUNIT(0);
  TS_FREEUNIT(10001);
  EXPECT_EQ(TS_GETUNIT(), 21000);
}

TEST_F(TsService, CreateOpenWriteReadAndAdd) {
  TS_BIN b = TSBIN_INIT();
  b.ops->New(b);
  const std::string f = dir.file("s.bin");
  b.ATTRIB->CFILENAME = f;
  EXPECT_EQ(b.ops->Open(b, 1), FILE_RC_CANNOT_OPEN);
  ASSERT_EQ(b.ops->Create(b), 0);
  EXPECT_EQ(std::filesystem::file_size(f), 12u);  // the header record only
  EXPECT_FALSE(unit_is_connected(b.IUNIT));
  EXPECT_EQ(b.ops->Open(b, 1), 0);
  std::vector<double> d;
  std::vector<float> v;
  EXPECT_EQ(b.ops->Read(b, d, v), TS_RC_READ);
  // Add to a file without records: -5 with its text, the file unchanged.
  const std::vector<double> add_d = {hour(1), hour(2)};
  const std::vector<float> add_v = {1.0f, 2.0f};
  EXPECT_EQ(b.ops->Add(b, add_d, add_v), TS_RC_READ);
  EXPECT_EQ(ts_service_state().M_CMESSAGE.view(), "ORVELTS: Error while reading timeseries file");
  EXPECT_EQ(ts_service_state().M_ISTATUS, -1);
  EXPECT_EQ(std::filesystem::file_size(f), 12u);

  const std::vector<double> wd = {hour(3), hour(4), hour(5), hour(6), hour(7), hour(8)};
  const std::vector<float> wv = {3.0f, MISSING_VALUE, 5.0f, 6.0f, 7.0f, 8.0f};
  ASSERT_EQ(b.ops->Write(b, wd, wv), 0);
  ASSERT_EQ(b.ops->Read(b, d, v), 6);
  EXPECT_EQ(d, wd);
  EXPECT_EQ(v, wv);  // gap mode 0 keeps the missing value
  EXPECT_FALSE(unit_is_connected(b.IUNIT));

  // Added 1..5 h over stored 3..8 h: the added series, then 6, 7 and 8 h.
  const std::vector<double> ad = {hour(1), hour(2), hour(3), hour(4), hour(5)};
  const std::vector<float> av = {-1.0f, -2.0f, -3.0f, -4.0f, -5.0f};
  ASSERT_EQ(b.ops->Add(b, ad, av), 0);
  ASSERT_EQ(b.ops->Read(b, d, v), 8);
  EXPECT_EQ(d, (std::vector<double>{hour(1), hour(2), hour(3), hour(4), hour(5), hour(6), hour(7), hour(8)}));
  EXPECT_EQ(v, (std::vector<float>{-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, 6.0f, 7.0f, 8.0f}));

  // A splice that yields nothing leaves the file as it was.
  const auto before = std::filesystem::file_size(f);
  const std::vector<double> nan_d = {std::numeric_limits<double>::quiet_NaN()};
  const std::vector<float> nan_v = {1.0f};
  EXPECT_EQ(b.ops->Add(b, nan_d, nan_v), TS_RC_CREATE);
  EXPECT_EQ(std::filesystem::file_size(f), before);
  ASSERT_EQ(b.ops->Read(b, d, v), 8);
  b.ops->Done(b);
  b.ops->Close(b);
}

TEST_F(TsService, Splicing) {
  const TS_SERVICE s = TSSERVICE_INIT();
  auto series = [](int from, int to) {
    std::vector<double> d;
    for (int h = from; h <= to; ++h) d.push_back(hour(h));
    return d;
  };
  auto vals = [](size_t n, float base) {
    std::vector<float> v;
    for (size_t i = 0; i < n; ++i) v.push_back(base + static_cast<float>(i));
    return v;
  };
  struct Case {
    int sa, sb, aa, ab;                  // stored and added spans (hours)
    std::vector<int> expect_hours;        // output dates
    std::vector<bool> expect_added;       // which of them come from the added series
  } cases[] = {
      {1, 5, 6, 7, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 1, 1}},
      {3, 5, 1, 6, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {3, 8, 1, 5, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 1, 0, 0, 0}},
      {5, 6, 1, 2, {1, 2, 5, 6}, {1, 1, 0, 0}},
      {1, 8, 3, 5, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 1, 1, 1, 0, 0, 0}},  // stored record at 3 h replaced
      {1, 4, 4, 6, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const auto sd = series(c.sa, c.sb), ad = series(c.aa, c.ab);
    const auto sv = vals(sd.size(), 100.0f), av = vals(ad.size(), 200.0f);
    std::vector<double> od;
    std::vector<float> ov;
    s.ops->Add(s, ad, av, sd, sv, od, ov);
    ASSERT_EQ(od.size(), c.expect_hours.size()) << c.sa << ".." << c.sb << " + " << c.aa << ".." << c.ab;
    for (size_t i = 0; i < od.size(); ++i) {
      EXPECT_EQ(od[i], hour(c.expect_hours[i]));
      EXPECT_EQ(ov[i] >= 200.0f, c.expect_added[i]);
    }
  }
  std::vector<double> od = {1.0};
  std::vector<float> ov = {1.0f};
  const std::vector<double> nan_d = {std::numeric_limits<double>::quiet_NaN()};
  const std::vector<float> one = {1.0f};
  const std::vector<double> sd = {hour(1)};
  s.ops->Add(s, nan_d, one, sd, one, od, ov);
  EXPECT_TRUE(od.empty());
  EXPECT_TRUE(ov.empty());
  s.ops->Add(s, sd, one, {}, {}, od, ov);
  EXPECT_TRUE(od.empty());
}

TEST_F(TsService, ResamplingByInterpretation) {
  const TS_SERVICE s = TSSERVICE_INIT();
  TS_BIN b = TSBIN_INIT();
  std::vector<double> od;
  std::vector<float> ov;
  const std::vector<double> d = {hour(0), hour(1), hour(2), hour(3)};
  const std::vector<float> x = {1.0f, 3.0f, 7.0f, 15.0f};
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 4, d, x, od, ov), TS_RC_NOT_INITIALISED);
  b.ops->New(b);
  struct Case {
    int32_t interpretation;
    std::vector<float> values;
  } cases[] = {
      {2, {1, 3, 7, 7}}, {1, {1, 3, 7, 7}}, {3, {0, 3, 7, 15}}, {5, {0, 3, 7, 15}}, {4, {0, 2, 6, 14}},
  };
  for (const Case& c : cases) {
    b.ATTRIB->IINTERPRETATION = c.interpretation | 0x10000;  // only the low 16 bits count
    ASSERT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 4, d, x, od, ov), 4) << c.interpretation;
    EXPECT_EQ(od, d);
    EXPECT_EQ(ov, c.values) << c.interpretation;
  }
  b.ATTRIB->IINTERPRETATION = 0;
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 4, d, x, od, ov), 0);

  // Half-hour steps with linear interpolation: the value at each part's
  // start; the closing record repeats the last step's value.
  b.ATTRIB->IINTERPRETATION = 1;
  ASSERT_EQ(s.ops->Resample(s, b, 6, 30, 0, hour(1), 4, d, x, od, ov), 3);
  EXPECT_EQ(od, (std::vector<double>{hour(0), hour(0) + 0.5, hour(1)}));
  EXPECT_EQ(ov, (std::vector<float>{1.0f, 2.0f, 2.0f}));
  b.ATTRIB->IINTERPRETATION = 2;

  // Start and end outside the input.
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, hour(4), 0, 4, d, x, od, ov), FILE_RC_AFTER_LAST);
  EXPECT_EQ(od.size(), 1u);
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, 0, hour(4), 4, d, x, od, ov), FILE_RC_END_AFTER_LAST);
  // A start equal to the end on the grid: two records with the step's value;
  // the amounts run into the capacity.
  ASSERT_EQ(s.ops->Resample(s, b, 5, 1, hour(2), hour(2), 4, d, x, od, ov), 2);
  EXPECT_EQ(od, (std::vector<double>{hour(2), hour(3)}));
  EXPECT_EQ(ov, (std::vector<float>{7.0f, 7.0f}));
  b.ATTRIB->IINTERPRETATION = 5;
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, hour(2), hour(2), 4, d, x, od, ov), BIN_RC_NO_ROOM);
  // Steps that never advance end at once.
  for (int32_t i : {0, 1, 2, 3, 4, 5}) {
    b.ATTRIB->IINTERPRETATION = i;
    EXPECT_EQ(s.ops->Resample(s, b, 5, 0, 0, 0, 4, d, x, od, ov), BIN_RC_NO_ROOM);
  }
  // A single input record on the grid: the step at the last input date.
  b.ATTRIB->IINTERPRETATION = 2;
  ASSERT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 1, d, x, od, ov), 2);
  EXPECT_EQ(ov[0], 1.0f);
  b.ATTRIB->IINTERPRETATION = 5;
  EXPECT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 1, d, x, od, ov), BIN_RC_NO_ROOM);
}

TEST_F(TsService, MissingValuesAndStepGrid) {
  const TS_SERVICE s = TSSERVICE_INIT();
  TS_BIN b = TSBIN_INIT();
  b.ops->New(b);
  std::vector<double> od;
  std::vector<float> ov;
  const std::vector<double> d = {hour(0), hour(1), hour(2), hour(3), hour(4)};
  const std::vector<float> x = {1.0f, 2.0f, MISSING_VALUE, 4.0f, 5.0f};
  b.ATTRIB->IINTERPRETATION = 2;
  ASSERT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 5, d, x, od, ov), 5);
  // The intervals at 2 h hold the missing value: every step they reach is
  // missing, also the step 0..1 h, which ends where the interval 1..2 h begins.
  EXPECT_FLOAT_EQ(ov[0], MISSING_VALUE);
  EXPECT_FLOAT_EQ(ov[1], MISSING_VALUE);
  EXPECT_FLOAT_EQ(ov[2], MISSING_VALUE);
  EXPECT_EQ(ov[3], 4.0f);
  EXPECT_EQ(ov[4], 4.0f);
  b.ATTRIB->IINTERPRETATION = 4;
  ASSERT_EQ(s.ops->Resample(s, b, 5, 1, 0, 0, 5, d, x, od, ov), 5);
  EXPECT_FLOAT_EQ(ov[1], MISSING_VALUE);
  EXPECT_FLOAT_EQ(ov[4], MISSING_VALUE);  // stays missing for the rest of the series

  // The first step start by the step code.
  const std::vector<double> one = {DATE_JOIN(2020, 5, 4, 5, 30), DATE_JOIN(2020, 5, 9, 0, 0)};
  const std::vector<float> v2 = {1.0f, 1.0f};
  b.ATTRIB->IINTERPRETATION = 2;
  ASSERT_GT(s.ops->Resample(s, b, 4, 1, 0, 0, 2, one, v2, od, ov), 0);
  EXPECT_EQ(od[0], DATE_JOIN(2020, 5, 4, 0, 0));
  const std::vector<double> m1 = {DATE_JOIN(2020, 5, 4, 10, 13), DATE_JOIN(2020, 5, 4, 12, 0)};
  ASSERT_GT(s.ops->Resample(s, b, 6, 15, 0, 0, 2, m1, v2, od, ov), 0);
  EXPECT_EQ(od[0], DATE_JOIN(2020, 5, 4, 10, 15));
  const std::vector<double> m2 = {DATE_JOIN(2020, 5, 4, 10, 58), DATE_JOIN(2020, 5, 4, 12, 0)};
  ASSERT_GT(s.ops->Resample(s, b, 6, 15, 0, 0, 2, m2, v2, od, ov), 0);
  EXPECT_NEAR(od[0], DATE_JOIN(2020, 5, 4, 11, 0), 1e-6);  // minute 59 plus one minute
}

TEST_F(TsService, StepsIsoDatesAndTexts) {
  const DATE_VALUE t = DATE_JOIN(2020, 1, 31, 6, 0);
  struct Case {
    int32_t code, count;
    DATE_VALUE expect;
  } cases[] = {
      {1, 1, DATE_JOIN(2021, 1, 31, 6, 0)}, {2, 2, DATE_JOIN(2020, 3, 31, 6, 0)},
      {3, 1, t + 168.0},                    {4, 2, t + 48.0},
      {5, 3, t + 3.0},                      {6, 30, t + 0.5},
      {7, 3600, t + 1.0},                   {9, 5, t + 24.0},
      {0, 7, t + 24.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TSSERVICE_STEP(t, c.code, c.count), c.expect) << c.code;

  const TS_SERVICE s = TSSERVICE_INIT();
  std::vector<DateTextIso> texts(3);
  const std::vector<double> dates = {0.0, DATE_JOIN(2020, 2, 29, 23, 59)};
  s.ops->IsoDates(s, dates, texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].full(), "1601-01-01T00:00:00 ");
  EXPECT_EQ(texts[1].full(), "2020-02-29T23:59:00 ");

  EXPECT_EQ(TS_ERRORTEXT2(0), "ORVELTS: unknown error number");
  EXPECT_EQ(TS_ERRORTEXT2(-9), "ORVELTS: unknown error number");
  EXPECT_EQ(TS_ERRORTEXT2(-2), "ORVELTS: Error while opening a timeseries file");
  EXPECT_EQ(TS_ERRORTEXT2(-6),
            "ORVELTS: Dimensions of date and values are inhomogeneous, check the allocation of both.");
  EXPECT_EQ(TS_ERRORTEXT(-5), -1);  // no second argument: nothing stored
  EXPECT_EQ(ts_service_state().M_ISTATUS, 0);
  EXPECT_EQ(TS_ERRORTEXT(0, 1), -1);
  EXPECT_TRUE(ts_service_state().M_CMESSAGE.empty());
  EXPECT_EQ(TS_ERRORTEXT(-3, 1), 0);
  EXPECT_EQ(ts_service_state().M_CMESSAGE.view(), "ORVELTS: Allocation error");
  EXPECT_EQ(ts_service_state().M_ISTATUS, -1);
  EXPECT_EQ(TS_ERRORTEXT(-104, 1), 0);
  EXPECT_EQ(ts_service_state().M_CMESSAGE.view(), "ORVELTS: unknown error number");
}

}  // namespace
}  // namespace qx
