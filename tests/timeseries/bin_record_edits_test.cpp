#include "timeseries/bin_record_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bin_test_support.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_merge.h"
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
constexpr float kMissing = MISSING_VALUE;
constexpr float kKeepMark = BIN_MERGE_KEEP_MARKER;
constexpr double HALF = BIN_MERGE_SAME_DATE;

class BinRecordEditsTest : public test::FreshJobTest {
 protected:
  // Stored: 10, 11, 12, 13, 14 at t .. t+4.
  std::string stored(const std::string& file = "s.bin") {
    return dir.write(file, bin_bytes(hourly(t, {10, 11, 12, 13, 14})));
  }
  void split(const Recs& add) {
    dates.clear();
    wert.clear();
    for (const auto& r : add) {
      dates.push_back(r.first);
      wert.push_back(r.second);
    }
  }
  void expect_closed() {
    EXPECT_FALSE(unit_is_connected(u1));
    EXPECT_FALSE(unit_is_connected(u2));
  }
  int32_t merge_to(const std::string& f, const std::string& g, const Recs& add) {
    split(add);
    const int32_t rc = BIN_MERGE_TO_FILE(u1, f, u2, g, static_cast<int32_t>(dates.size()), dates, wert);
    expect_closed();
    return rc;
  }
  int32_t merge2(const std::string& f, const std::string& g, const Recs& add, bool& second) {
    split(add);
    const int32_t rc = BIN_MERGE_TO_FILE2(u1, f, u2, g, second, static_cast<int32_t>(dates.size()), dates, wert);
    expect_closed();
    return rc;
  }
  int32_t cut(const std::string& f, const std::string& g, double from, double to, bool& removed) {
    const DateParts p0 = from == 0 ? DateParts{} : date_parts(from);
    const DateParts p1 = to == 0 ? DateParts{} : date_parts(to);
    const int32_t rc = BIN_CUTRANGE(u1, f, u2, g, p0, p1, removed);
    expect_closed();
    return rc;
  }
  int32_t del(const std::string& f, std::vector<double> d) {
    const int32_t rc = BIN_DELETEDATES(u1, f, static_cast<int32_t>(d.size()), d);
    expect_closed();
    EXPECT_TRUE(bin_series_state().work.M_R8DATUMARR.empty());
    return rc;
  }
  // Blocks the work file beside `f`: a folder that holds a file.
  void block_work_file(const std::string& f) {
    std::filesystem::create_directory(f + ".new$");
    std::ofstream(f + ".new$/keep") << "x";
  }

  TempDir dir;
  const double t = day0();
  const int32_t u1 = 80, u2 = 81;
  std::vector<double> dates;
  std::vector<float> wert;
};

TEST_F(BinRecordEditsTest, MergeToFileWritesTheSecondFile) {
  struct Case {
    Recs add;
    Recs expect;
  } cases[] = {
      {{{t - 2, 1}, {t - 1, 2}}, {{t - 2, 1}, {t - 1, 2}, {t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {{{t + 5, 1}}, {{t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}, {t + 5, 1}}},
      {{{t + 1, 1}, {t + 2.5, 2}}, {{t, 10}, {t + 1, 1}, {t + 2.5, 2}, {t + 3, 13}, {t + 4, 14}}},
      {{{t - 1, 1}, {t + 9, 2}}, {{t - 1, 1}, {t + 9, 2}}},
      {{{t + 1, kKeepMark}, {t + 3, kKeepMark}}, {{t, 10}, {t + 1, 11}, {t + 3, 13}, {t + 4, 14}}},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    const std::string before = TempDir::read(f);
    const std::string g = dir.write("out.bin", "old");
    EXPECT_EQ(merge_to(f, g, c.add), static_cast<int32_t>(c.expect.size()));
    EXPECT_EQ(TempDir::read(g), bin_bytes(c.expect));
    EXPECT_EQ(TempDir::read(f), before);
  }
  // A missing first file counts as empty; the second may be the first.
  const std::string g = dir.file("new.bin");
  EXPECT_EQ(merge_to(dir.file("none.bin"), g, {{t, 1}, {t + 1, kKeepMark}}), 2);
  EXPECT_EQ(TempDir::read(g), bin_bytes({{t, 1}, {t + 1, kMissing}}));
  const std::string f = stored();
  EXPECT_EQ(merge_to(f, f, {{t + 4, 7}}), 5);
  EXPECT_EQ(bin_records(TempDir::read(f)).back(), std::make_pair(t + 4, 7.0f));
  // A second file that cannot be replaced: refused, nothing left behind.
  const std::string folder = dir.file("folder.bin");
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/keep") << "x";
  EXPECT_EQ(merge_to(f, folder, {{t + 9, 1}}), FILE_RC_WRITE_FAILED);
  EXPECT_FALSE(std::filesystem::exists(folder + ".new$"));
  EXPECT_EQ(merge_to(f, g, {{t + 2, 1}, {t + 1, 2}}), BIN_RC_NOT_ASCENDING);
}

TEST_F(BinRecordEditsTest, MergeToFile2PlacesOrInterleaves) {
  struct Case {
    const char* what;
    Recs add;
    bool second;
    Recs expect;  // of the first file when !second, else of the second file
  } cases[] = {
      {"in front", {{t - 2, 1}, {t - 1, 2}}, false,
       {{t - 2, 1}, {t - 1, 2}, {t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {"appended", {{t + 5, 1}}, false, {{t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}, {t + 5, 1}}},
      {"interleaved", {{t + 0.5, 1}, {t + 2, 2}, {t + 6, 3}}, true,
       {{t, 10}, {t + 0.5, 1}, {t + 1, 11}, {t + 2, 2}, {t + 3, 13}, {t + 4, 14}, {t + 6, 3}}},
      {"half a second is one record", {{t + 1 + HALF * 0.9, 1}, {t + 3 - HALF * 0.9, 2}}, true,
       {{t, 10}, {t + 1 + HALF * 0.9, 1}, {t + 2, 12}, {t + 3 - HALF * 0.9, 2}, {t + 4, 14}}},
      {"a missing new value keeps the stored one", {{t + 1, kMissing}, {t + 1.5, kMissing}, {t + 2, 5}}, true,
       {{t, 10}, {t + 1, 11}, {t + 1.5, kMissing}, {t + 2, 5}, {t + 3, 13}, {t + 4, 14}}},
      {"just before the first record", {{t - 3, 1}, {t - HALF * 0.5, 2}}, true,
       {{t - 3, 1}, {t - HALF * 0.5, 2}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {"more than half a second before", {{t - 3, 1}, {t - HALF * 1.5, 2}}, false,
       {{t - 3, 1}, {t - HALF * 1.5, 2}, {t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    const std::string before = TempDir::read(f);
    const std::string g = dir.file("second.bin");
    std::filesystem::remove(g);
    bool second = !c.second;
    EXPECT_EQ(merge2(f, g, c.add, second), static_cast<int32_t>(c.expect.size())) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
    if (c.second) {
      EXPECT_EQ(bin_records(TempDir::read(g)), c.expect) << c.what;
      EXPECT_EQ(TempDir::read(f), before) << c.what;
    } else {
      EXPECT_EQ(bin_records(TempDir::read(f)), c.expect) << c.what;
      EXPECT_FALSE(std::filesystem::exists(g)) << c.what;
    }
  }
  // An empty or missing file takes the series unchanged.
  bool second = true;
  for (const std::string& f : {dir.write("h.bin", bin_header()), dir.file("missing.bin")}) {
    EXPECT_EQ(merge2(f, dir.file("g.bin"), {{t, kMissing}, {t + 1, 2}}, second), 2);
    EXPECT_FALSE(second);
    EXPECT_EQ(TempDir::read(f), bin_bytes({{t, kMissing}, {t + 1, 2}}));
  }
}

TEST_F(BinRecordEditsTest, MergeToFile2Refusals) {
  const std::string f = stored();
  const std::string before = TempDir::read(f);
  bool second = true;
  EXPECT_EQ(merge2(f, dir.file("g.bin"), {{t + 2, 1}, {t + 1, 2}}, second), BIN_RC_NOT_ASCENDING);
  EXPECT_FALSE(second);
  EXPECT_EQ(merge2(f, dir.file("g.bin"), {}, second), FILE_RC_BAD_ARGUMENT);
  ASSERT_EQ(FILE_OPEN_CHECKED(90, f, 1), FILE_RC_OK);
  split({{t, 1}});
  EXPECT_EQ(BIN_MERGE_TO_FILE2(u1, f, u2, dir.file("g.bin"), second, 1, dates, wert), FILE_RC_ALREADY_OPEN);
  unit_table_reset();
  // Interleaved stored dates that fall back are refused.
  const std::string bad = dir.write("bad.bin", bin_bytes({{t, 1}, {t + 2, 2}, {t + 1, 3}}));
  EXPECT_EQ(merge2(bad, dir.file("g.bin"), {{t + 0.5, 1}, {t + 1.5, 2}}, second), BIN_RC_NOT_ASCENDING);
  EXPECT_FALSE(std::filesystem::exists(dir.file("g.bin")));
  EXPECT_EQ(merge2(dir.write("t.bin", "text\n"), dir.file("g.bin"), {{t, 1}}, second), FILE_RC_ACCESS_MISMATCH);
  // The new content of the stored file cannot be written: it stays whole.
  block_work_file(f);
  EXPECT_LT(merge2(f, dir.file("g.bin"), {{t - 1, 1}}, second), 0);
  EXPECT_EQ(TempDir::read(f), before);
}

TEST_F(BinRecordEditsTest, CutRangeRemovesThePeriod) {
  struct Case {
    double from, to;  // 0: open end
    Recs left;
  } cases[] = {
      {t + 1, t + 2.5, {{t, 10}, {t + 3, 13}, {t + 4, 14}}},
      {0, t + 1, {{t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {t + 3, 0, {{t, 10}, {t + 1, 11}, {t + 2, 12}}},
      {0, 0, {}},
      {t + 1.2, t + 1.8, {{t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 3, 13}, {t + 4, 14}}},
      {t + 3, t + 3, {{t, 10}, {t + 1, 11}, {t + 2, 12}, {t + 4, 14}}},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    const std::string g = dir.write("copy.bin", "old");
    bool removed = false;
    EXPECT_EQ(cut(f, g, c.from, c.to, removed), static_cast<int32_t>(c.left.size()));
    EXPECT_EQ(removed, c.left.size() < 5);
    EXPECT_EQ(TempDir::read(f), bin_bytes(c.left));
    EXPECT_EQ(TempDir::read(g), bin_bytes(c.left));
  }
}

TEST_F(BinRecordEditsTest, CutRangeRefusals) {
  const std::string f = stored();
  const std::string before = TempDir::read(f);
  const std::string g = dir.file("copy.bin");
  bool removed = true;
  EXPECT_EQ(cut(f, g, t + 3, t + 1, removed), BIN_RC_NOT_ASCENDING);
  EXPECT_FALSE(removed);
  EXPECT_EQ(BIN_CUTRANGE(u1, f, u2, g, DateParts{2020, 2, 31, 0, 0, 0}, DateParts{}, removed),
            FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(cut(dir.write("h.bin", bin_header()), g, t, t + 1, removed), FILE_RC_NO_DATA);
  EXPECT_LT(cut(dir.file("none.bin"), g, t, t + 1, removed), 0);
  // The second file cannot be replaced (a folder holds its name): the first
  // file is left byte for byte.
  const std::string folder = dir.file("folder.bin");
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/keep") << "x";
  EXPECT_EQ(cut(f, folder, t + 1, t + 2, removed), FILE_RC_WRITE_FAILED);
  EXPECT_FALSE(removed);
  EXPECT_EQ(TempDir::read(f), before);
  EXPECT_FALSE(std::filesystem::exists(folder + ".new$"));
  // The first file's new content cannot be written: it stays whole.
  block_work_file(f);
  EXPECT_LT(cut(f, g, t + 1, t + 2, removed), 0);
  EXPECT_FALSE(removed);
  EXPECT_EQ(TempDir::read(f), before);
  EXPECT_TRUE(std::filesystem::exists(dir.file("folder.bin/keep")));
}

TEST_F(BinRecordEditsTest, DeleteDates) {
  struct Case {
    std::vector<double> dates;
    int32_t rc;
    Recs left;  // empty: the file unchanged
  } cases[] = {
      {{t + 1, t + 3}, 3, {{t, 10}, {t + 2, 12}, {t + 4, 14}}},
      {{t, t + 4}, 3, {{t + 1, 11}, {t + 2, 12}, {t + 3, 13}}},
      {{t + 2.5}, 4, {{t, 10}, {t + 1, 11}, {t + 3, 13}, {t + 4, 14}}},  // the record at or before
      {{}, 5, {}},
      {{t + 3, t + 1}, BIN_RC_NOT_ASCENDING, {}},
      {{t + 1, t + 1.5}, BIN_RC_NOT_ASCENDING, {}},  // both locate record 2
      {{t + 1, t - 1}, FILE_RC_BEFORE_FIRST, {}},
      {{t + 1, t + 9}, FILE_RC_AFTER_LAST, {}},
  };
  for (const auto& c : cases) {
    const std::string f = stored();
    const std::string before = TempDir::read(f);
    EXPECT_EQ(del(f, c.dates), c.rc);
    if (c.left.empty()) {
      EXPECT_EQ(TempDir::read(f), before);
    } else {
      EXPECT_EQ(TempDir::read(f), bin_bytes(c.left));
    }
  }
  const std::string f = stored();
  EXPECT_EQ(del(f, {t, t + 1, t + 2, t + 3, t + 4}), 0);
  EXPECT_EQ(TempDir::read(f), bin_header());
  EXPECT_EQ(del(dir.write("h.bin", bin_header()), {t}), FILE_RC_NO_DATA);
  const std::string g = stored("g.bin");
  const std::string before = TempDir::read(g);
  block_work_file(g);
  EXPECT_LT(del(g, {t + 1}), 0);
  EXPECT_EQ(TempDir::read(g), before);
}

}  // namespace
}  // namespace qx
