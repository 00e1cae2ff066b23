#include "timeseries/bin_merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "bin_test_support.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_values_at.h"
#include "timeseries/period_reader.h"

namespace qx {
namespace {

using test::bin_bytes;
using test::bin_header;
using test::bin_records;
using test::day0;
using test::hourly;
using test::TempDir;

using Recs = std::vector<std::pair<double, float>>;
constexpr float kMiss = MISSING_VALUE;
constexpr float kKeep = BIN_MERGE_KEEP_MARKER;

class BinMergeTest : public test::FreshJobTest {
 protected:
  // Stored: 10, 11, 12, 13, 14 at t .. t+4.
  std::string stored() { return dir.write("s.bin", bin_bytes(hourly(t, {10, 11, 12, 13, 14}))); }
  int32_t merge(const std::string& f, Recs add) {
    std::vector<double> d;
    for (auto& r : add) d.push_back(r.first);
    wert.clear();
    for (auto& r : add) wert.push_back(r.second);
    int32_t rc = BIN_MERGESERIES(unit, f, static_cast<int32_t>(d.size()), d, wert);
    EXPECT_FALSE(unit_is_connected(unit));
    EXPECT_TRUE(bin_series_state().work.M_R8DATUMARR.empty());
    return rc;
  }
  TempDir dir;
  const double t = day0();
  const int32_t unit = 90;
  std::vector<float> wert;
};

TEST_F(BinMergeTest, HeadAndTailCases) {
  struct Case {
    Recs add;
    Recs expect;
  } cases[] = {
      // Wholly before, wholly after.
      {{{t - 3, 1}, {t - 2, 2}}, {{t - 3, 1}, {t - 2, 2}, {t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {{{t + 6, 1}, {t + 7, 2}}, {{t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}, {t + 6, 1}, {t + 7, 2}}},
      // Covering the whole stored span.
      {{{t - 1, 1}, {t + 5, 2}}, {{t - 1, 1}, {t + 5, 2}}},
      // From before into the stored span: the record at the last date goes.
      {{{t - 1, 1}, {t + 2, 2}}, {{t - 1, 1}, {t + 2, 2}, {t + 3, 13}, {t + 4, 14}}},
      // From between two records to after the end: the earlier one stays.
      {{{t + 1.5, 1}, {t + 6, 2}}, {{t, 10}, {t + 1, 11}, {t + 1.5, 1}, {t + 6, 2}}},
      // Within, on stored dates.
      {{{t + 1, 1}, {t + 3, 2}}, {{t, 10}, {t + 1, 1}, {t + 3, 2}, {t + 4, 14}}},
      // Within, the last date between two records: the later one stays.
      {{{t + 1, 1}, {t + 2.5, 2}}, {{t, 10}, {t + 1, 1}, {t + 2.5, 2}, {t + 3, 13}, {t + 4, 14}}},
      // Only the last stored record lies after the span.
      {{{t - 1, 1}, {t + 3.5, 2}}, {{t - 1, 1}, {t + 3.5, 2}, {t + 4, 14}}},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    EXPECT_EQ(merge(f, c.add), static_cast<int32_t>(c.expect.size()));
    EXPECT_EQ(bin_records(TempDir::read(f)), c.expect);
  }
  // A missing file and a header-only file take the new series.
  const std::string f = dir.file("new.bin");
  EXPECT_EQ(merge(f, {{t, 1}, {t + 1, 2}}), 2);
  EXPECT_EQ(TempDir::read(f), bin_bytes({{t, 1}, {t + 1, 2}}));
  const std::string h = dir.write("h.bin", bin_header());
  EXPECT_EQ(merge(h, {{t, 3}}), 1);
  EXPECT_EQ(TempDir::read(h), bin_bytes({{t, 3}}));
}

TEST_F(BinMergeTest, KeepMarkers) {
  struct Case {
    Recs add;
    float first, last;
  } cases[] = {
      {{{t + 1, kKeep}, {t + 3, kKeep}}, 11, 13},
      {{{t + 1.5, kKeep}, {t + 2.5, kKeep}}, kMiss, kMiss},
      {{{t - 2, kKeep}, {t + 9, kKeep}}, kMiss, kMiss},
      {{{t + 2, kKeep}}, 12, 12},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    EXPECT_GT(merge(f, c.add), 0);
    EXPECT_EQ(wert.front(), c.first);
    EXPECT_EQ(wert.back(), c.last);
  }
}

TEST_F(BinMergeTest, RefusalsLeaveTheFile) {
  const std::string f = stored();
  const std::string before = TempDir::read(f);
  ASSERT_EQ(FILE_OPEN_CHECKED(unit, f, 1), FILE_RC_OK);
  EXPECT_EQ(BIN_MERGESERIES(unit, f, 1, std::vector<double>{t}, wert = {1}), FILE_RC_ALREADY_OPEN);
  unit_table_reset();
  ASSERT_EQ(FILE_OPEN_CHECKED(91, f, 1), FILE_RC_OK);
  EXPECT_EQ(merge(f, {{t, 1}}), FILE_RC_ALREADY_OPEN);
  unit_table_reset();
  EXPECT_EQ(merge(f, {{t + 2, 1}, {t + 1, 2}}), BIN_RC_NOT_ASCENDING);
  EXPECT_EQ(merge(f, {}), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(TempDir::read(f), before);
  EXPECT_EQ(merge(dir.write("t.bin", "text\n"), {{t, 1}}), FILE_RC_ACCESS_MISMATCH);
}

class BinValuesAtTest : public BinMergeTest {
 protected:
  int32_t at(const std::string& f, int16_t interp, bool extra, bool back, std::vector<double> d) {
    out.assign(d.size(), 0.0f);
    int32_t rc = BIN_VALUES_AT(unit, f, interp, extra, back, static_cast<int32_t>(d.size()), d, out);
    EXPECT_FALSE(unit_is_connected(unit));
    return rc;
  }
  std::vector<float> out;
};

TEST_F(BinValuesAtTest, ByInterpretation) {
  const std::string f = dir.write("v.bin", bin_bytes({{t, 2}, {t + 1, 6}, {t + 2, 8}}));
  struct Case {
    int16_t interp;
    float mid;
  } cases[] = {{TS_INTERPOL, 4}, {TS_BLOCKR, 2}, {TS_BLOCKL, 6}, {TS_SUMDT, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(at(f, c.interp, false, false, {t + 0.5, t + 1, t + 2}), 3);
    EXPECT_EQ(out, (std::vector<float>{c.mid, 6, 8})) << c.interp;
  }
  EXPECT_EQ(at(f, TS_INTERPOL, true, false, {t + 5}), 1);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(at(f, TS_INTERPOL, false, false, {t + 1, t + 5, t}), FILE_RC_READ_FAILED);
  EXPECT_EQ(out, (std::vector<float>{6, 0, 0}));
  EXPECT_EQ(at(f, TS_INTERPOL, true, true, {t - 1}), FILE_RC_READ_FAILED);
  EXPECT_EQ(at(f, TS_INTERPOL, true, true, {}), 0);
  EXPECT_EQ(at(dir.file("none.bin"), TS_INTERPOL, true, true, {t}), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(at(dir.write("h.bin", bin_header()), TS_INTERPOL, true, true, {t}), FILE_RC_READ_FAILED);
}

TEST_F(BinValuesAtTest, BackOffOverMissingValues) {
  const std::string f = dir.write("b.bin", bin_bytes({{t, 5}, {t + 1, kMiss}, {t + 2, kMiss}, {t + 3, kMiss}}));
  EXPECT_EQ(at(f, TS_INTERPOL, true, true, {t + 2.5, t + 9}), 2);
  EXPECT_EQ(out, (std::vector<float>{5, 5}));
  EXPECT_EQ(at(f, TS_INTERPOL, true, false, {t + 2.5}), 1);
  EXPECT_EQ(out[0], kMiss);
  const std::string g = dir.write("c.bin", bin_bytes({{t, kMiss}, {t + 1, kMiss}, {t + 2, 1}}));
  EXPECT_EQ(at(g, TS_INTERPOL, true, true, {t + 0.5}), 1);
  EXPECT_EQ(out[0], kMiss);
}

}  // namespace
}  // namespace qx
