// The gauges of the gauge controls, with a stand-in reservoir kind whose
// reservoirs T001..T003 have the release functions MIN, MAX and HW2.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/sys_read_gauges.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/controls.h"
#include "network/element_kinds.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// A first line: key, mode, minimum, file number, maximum and the reservoir
// columns; a continuation line has only the reservoir columns.
std::string reservoir(const std::string& tal, int share, const std::string& min_key,
                      const std::vector<std::string>& max_keys, std::string line = std::string(100, ' ')) {
  // Pads the line to 100 columns, which leaves room for five MAX keys of three letters; the fifth
  // ends in column 100.
  line.resize(100, ' ');
  auto put = [&](size_t col, const std::string& v) { line.replace(col - 1, v.size(), v); };
  put(65, tal);
  const std::string s = std::to_string(share);
  // The share is right-aligned to end in column 72: 40 starts in 71, 100 in 70.
  put(73 - s.size(), s);
  put(76, min_key);
  for (size_t k = 0; k < max_keys.size(); ++k) put(82 + 4 * k, max_keys[k]);
  return line;
}
// Fills the columns before 65 and hands the line to reservoir() for the rest, with the first share
// fixed at 100. Minimum, file number and maximum end in columns 22, 40 and 49. An empty string
// leaves its columns blank, as the cases with missing entries need.
std::string gauge(const std::string& key, int mode, const std::string& min, int file, const std::string& max,
                  const std::string& tal, const std::string& min_key, const std::vector<std::string>& max_keys) {
  std::string line(100, ' ');
  auto put = [&](size_t col, const std::string& v) { line.replace(col - 1, v.size(), v); };
  put(4, key);
  put(13, std::to_string(mode));
  put(23 - min.size(), min);
  const std::string f = std::to_string(file);
  put(41 - f.size(), f);
  put(50 - max.size(), max);
  return reservoir(tal, 100, min_key, max_keys, line);
}

class Gauges : public test::FreshJobTest {
 protected:
  // Gives each case fresh message files, units and gauge records, so that the numbers of one case
  // cannot show up in the next. Units 7 and 8 are the ones errors() and warnings() flush before
  // they read the files.
  void reset_case() {
    unit_table_reset();
    message_reset();
    msg_set_file_names(dir_.file("Sys.err"), dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
    std::remove(dir_.file("Sys.err").c_str());
    std::remove(dir_.file("Sys.wrn").c_str());
    controls_reset();
    ASSERT_TRUE(KPEG_ALLOCATE(2));
    error_ = warning_ = false;
  }
  void open(const std::string& text, int32_t unit, const std::string& name) {
    UnitRequest props;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(unit, dir_.write(name, text), props), UnitError::None);
  }
  std::vector<int> errors() {
    unit_flush(7);
    return test::message_numbers(dir_.file("Sys.err"));
  }
  std::vector<int> warnings() {
    unit_flush(8);
    return test::message_numbers(dir_.file("Sys.wrn"));
  }
  test::TempDir dir_;
  bool error_ = false, warning_ = false;

  void SetUp() override {
    FreshJobTest::SetUp();
    reset_case();
    ElementKindOps& tal = element_kind_table().tal;
    // Compares exactly after trimming, so the t002 of a test is found only if the reader passes it
    // on as T002; 0 means unknown.
    tal.FIND = [](std::string_view key) {
      const std::string k(trim_right_blanks(key));
      return (k == "T001") ? 1 : (k == "T002") ? 2
                             : (k == "T003")   ? 3
                                               : 0;
    };
    // Static because the kind table keeps its address after SetUp returns. The order of the keys
    // gives the function numbers expected in the records: MIN 1, MAX 2, HW2 3.
    static constexpr StorageOps gauge_reservoir{
        .GETKENFUN = [](int32_t, std::span<StateName> keys) {
      keys[0].assign("MIN");
      keys[1].assign("MAX");
      keys[2].assign("HW2");
      return 3;
    }};
    tal.storage = &gauge_reservoir;
  }
  // The 4 is the system number that turns up as ISYS in the entries. The result tells whether the
  // gauge was found, not whether its data are sound.
  bool read(const std::string& text, const std::string& key, bool active = true, int32_t slot = 1) {
    open(text, 22, "Sys.PEG");
    return SYS_READPEG(slot, 22, error_, warning_, false, false, false, key, 4, active);
  }
};

TEST_F(Gauges, ThreeReservoirsAndTheirFunctions) {
  // The first line of PG02 ends the reservoirs of PG01, so three entries are expected, not four.
  // Lower-case keys match too, and shares adding up to 150 raise neither flag.
  const std::string text = gauge("PG01", 1, "5", 0, "20", "T001", "MIN", {"MAX"}) + "\n" +
                           reservoir("t002", 40, "min", {"HW2", "MAX"}) + "\n" +
                           reservoir("T003", 10, "MIN", {"MAX"}) + "\n" +
                           gauge("PG02", 1, "1", 0, "2", "T001", "MIN", {"MAX"}) + "\n";
  ASSERT_TRUE(read(text, "pg01"));
  EXPECT_FALSE(error_);
  EXPECT_FALSE(warning_);
  const KPEG_RECORD* p = KPEG_GETPTR(1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->PEGAKTIV);
  EXPECT_EQ(p->NTAL, 3);
  EXPECT_EQ(p->PEGWERT, 5.0f);
  EXPECT_EQ(p->entries[1].TALID, 2);
  EXPECT_EQ(p->entries[1].ISYS, 4);
  EXPECT_EQ(p->entries[1].PROZENT, 40);
  EXPECT_EQ(p->entries[1].PEGMINFKT, 1);
  EXPECT_EQ(p->entries[1].PEGMAXFKT, 3);  // HW2
  EXPECT_EQ(p->entries[2].TALID, 3);
  EXPECT_EQ(p->entries[2].PEGMAXFKT, 2);
}

TEST_F(Gauges, ChecksAndLinks) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> errors, warnings;
    float pegwert;
  };
  // A number means something only together with its file: 1901 is a warning for a negative maximum
  // but an error for a blank reservoir. A minimum of -50 is stored as 50.
  const std::vector<Case> cases = {
      {"negative minimum", gauge("PG01", 1, "-50", 0, "20", "T001", "MIN", {"MAX"}), {}, {1900}, 50.0f},
      {"negative maximum", gauge("PG01", 1, "5", 0, "-20", "T001", "MIN", {"MAX"}), {}, {1901}, 5.0f},
      {"file number of mode 2", gauge("PG01", 2, "5", 0, "20", "T001", "MIN", {"MAX"}), {1904}, {}, 5.0f},
      {"missing MAX key", gauge("PG01", 1, "5", 0, "20", "T001", "MIN", {"MAX", "XX1"}), {1908}, {}, 5.0f},
      {"blank first MAX key", gauge("PG01", 1, "5", 0, "20", "T001", "MIN", {}), {1907}, {}, 5.0f},
      {"MIN key", gauge("PG01", 1, "5", 0, "20", "T001", "XX1", {"MAX"}), {1906}, {}, 5.0f},
      {"unknown reservoir", gauge("PG01", 1, "5", 0, "20", "T009", "MIN", {"MAX"}), {1905}, {}, 5.0f},
      {"no reservoir", gauge("PG01", 1, "5", 0, "20", "", "MIN", {"MAX"}), {1901, 1905}, {}, 5.0f},
  };
  for (const Case& c : cases) {
    reset_case();
    // Faulty data do not make the call fail: the record exists and holds its minimum.
    ASSERT_TRUE(read(c.text + "\n", "PG01")) << c.what;
    EXPECT_EQ(errors(), c.errors) << c.what;
    EXPECT_EQ(warnings(), c.warnings) << c.what;
    EXPECT_EQ(KPEG_GETPTR(1)->PEGWERT, c.pegwert) << c.what;
  }
}

TEST_F(Gauges, SixReservoirsAndAnUnknownGauge) {
  std::string text = gauge("PG01", 1, "5", 0, "20", "T001", "MIN", {"MAX"}) + "\n";
  // With the first line this makes six reservoirs; five are kept and 1900 is reported as an error.
  for (int i = 0; i < 5; ++i) text += reservoir("T002", 10, "MIN", {"MAX"}) + "\n";
  ASSERT_TRUE(read(text, "PG01"));
  EXPECT_EQ(errors(), std::vector<int>({1900}));
  EXPECT_EQ(KPEG_GETPTR(1)->NTAL, 5);
  reset_case();
  // An unknown gauge gives false and no message, so the caller has to act on the result.
  EXPECT_FALSE(read(text, "PG07"));
  EXPECT_TRUE(errors().empty());
}

// An inactive gauge control gets its record without entries, so that the
// records 1..count have no hole.
TEST_F(Gauges, InactiveAndActiveControls) {
  // PG01 has a blank reservoir, which is an error for an active control; for an inactive one it
  // must pass without a message.
  const std::string text = gauge("PG01", 1, "5", 0, "20", "", "MIN", {"MAX"}) + "\n" +
                           gauge("PG02", 1, "6", 0, "20", "T001", "MIN", {"MAX"}) + "\n";
  ASSERT_TRUE(read(text, "PG01", false, 1));
  // Called directly because unit 22 is already connected; read() would write and connect the file
  // again.
  ASSERT_TRUE(SYS_READPEG(2, 22, error_, warning_, false, false, false, "PG02", 4, true));
  EXPECT_FALSE(error_);
  EXPECT_TRUE(errors().empty());
  ASSERT_NE(KPEG_GETPTR(1), nullptr);
  EXPECT_FALSE(KPEG_GETPTR(1)->PEGAKTIV);
  EXPECT_EQ(KPEG_GETPTR(1)->NTAL, 0);
  ASSERT_NE(KPEG_GETPTR(2), nullptr);
  EXPECT_TRUE(KPEG_GETPTR(2)->PEGAKTIV);
  EXPECT_EQ(KPEG_GETPTR(2)->NTAL, 1);
  EXPECT_EQ(KPEG_GETPTR(2)->PEGWERT, 6.0f);
}

}  // namespace
}  // namespace qx
