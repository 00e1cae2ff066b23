// Flood-wave parameters and forecast values of the design-storm file.
#include "elements/hydrology/design_storm_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

// The readers get this unit already open, so each test calls open() before it reads.
constexpr int32_t kUnit = 42;

// A [HWPARAMETER] record line in its fixed columns.
std::string hw(int kprog, int wave, float p1, int p2, float p3, int p7, float p8) {
  char b[128];
  // p3 fills four columns as p3, p3 + 1, p3 + 2 and p3 + 3, so a swapped column shows up: p3 = 20
  // must come back as HWP3 = 20 and HWP6 = 23.
  std::snprintf(b, sizeof b, "   %4d %6d   %6.2f %6d %6.2f %6.2f %6.2f %6.2f %3d %6.2f", kprog, wave, p1, p2, p3,
                p3 + 1.0f, p3 + 2.0f, p3 + 3.0f, p7, p8);
  return b;
}
// A [NWERTE] record line.
std::string nw(int kprog, int nid, float dt, float value) {
  char b[64];
  std::snprintf(b, sizeof b, "   %4d %3d   %6.1f %6.2f", kprog, nid, dt, value);
  return b;
}

class DesignStormTables : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    // Messages go to a file in the test's own directory, where errors() reads them back.
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
  }
  // Writes the file (lines joined by CR LF) and opens it on unit 42.
  std::string open(const std::string& text) {
    const std::string name = dir_.write("Sys.pro", text);
    EXPECT_EQ(FILE_OPEN_TEXT(kUnit, name, 1), 1);
    return name;
  }
  // The unit table is reset before the file is read, so checks on unit 42, such as its line
  // position, have to come before this call.
  std::string errors() {
    unit_table_reset();
    return test::TempDir::read(err_);
  }
  test::TempDir dir_;
  std::string err_;
};

TEST_F(DesignStormTables, ReadsBothSectionsAndLooksThemUp) {
  // The records are mixed on purpose: forecast 12, wave 1 occurs twice, and quantities 6 and 7
  // alternate. Comment lines before the first record are skipped. The wave list ends at the line
  // [NWERTE], the second list at the closing "*"; without that line the reader would run into the
  // end of the file, which is an error.
  const std::string text = "[KPRO]\r\nN=1\r\n[HWPARAMETER]\r\nN=3\r\n* wave parameters\r\n# forecast 12\r\n" +
                           hw(12, 1, 1.5f, 3, 10.0f, 2, 0.5f) + "\r\n" + hw(12, 2, 2.5f, 4, 20.0f, 3, 0.75f) + "\r\n" +
                           hw(13, 1, 3.5f, 5, 30.0f, 4, 1.25f) + "\r\n" + hw(12, 1, 4.5f, 6, 40.0f, 5, 2.0f) +
                           "\r\n[NWERTE]\r\nN=x\r\n" + nw(12, 6, 5, 1.0f) + "\r\n" + nw(12, 7, 50, 80.0f) + "\r\n" +
                           nw(12, 6, 10, 2.0f) + "\r\n" + nw(12, 6, 15, 3.0f) + "\r\n" + nw(12, 7, 100, 100.0f) +
                           "\r\n" + nw(12, 6, 20, 4.0f) + "\r\n" + nw(12, 6, 30, 5.0f) + "\r\n" +
                           nw(11, 6, 5, 9.0f) + "\r\n*\r\n";
  const std::string name = open(text);
  int32_t status = -5;
  EXPECT_EQ(WELLEN_READ(kUnit, name, status), DST_READ_OK);
  EXPECT_EQ(unit_line_pos(kUnit), 0u);  // rewound
  // Four records although the section says N=3: the lines that read decide the count, not the
  // value of N. The second section has N=x and still gives 8.
  EXPECT_EQ(design_storm_tables_state().WELLENCONT.count(), 4);
  const WELLEN_RECORD* w2 = WELLEN_GET_SLOT(2);
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w2->KPROG, 12);
  EXPECT_EQ(w2->NRWELLE, 2);
  EXPECT_FLOAT_EQ(w2->HWP1, 2.5f);
  EXPECT_EQ(w2->HWP2, 4);
  EXPECT_FLOAT_EQ(w2->HWP3, 20.0f);
  EXPECT_FLOAT_EQ(w2->HWP6, 23.0f);
  EXPECT_EQ(w2->HWP7, 3);
  EXPECT_FLOAT_EQ(w2->HWP8, 0.75f);
  // Slots count from 1, so with four records both 0 and 5 lie outside.
  EXPECT_EQ(WELLEN_GET_SLOT(5), nullptr);
  EXPECT_EQ(WELLEN_GET_SLOT(0), nullptr);

  // Two records of forecast 12, wave 1: the later one gives the values.
  float p1 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0, p8 = 0;
  int32_t p2 = 0, p7 = 0;
  EXPECT_EQ(WELLEN_GET(12, 1, p1, p2, p3, p4, p5, p6, p7, p8), 1);
  EXPECT_FLOAT_EQ(p1, 4.5f);
  EXPECT_EQ(p2, 6);
  EXPECT_FLOAT_EQ(p5, 42.0f);  // HWP3 + 2
  EXPECT_EQ(p7, 5);
  EXPECT_FLOAT_EQ(p8, 2.0f);
  // Preset to -1 to show that a search without a match returns 0 and leaves the caller's variables
  // as they were.
  float q1 = -1.0f, q3 = -1.0f, q4 = -1.0f, q5 = -1.0f, q6 = -1.0f, q8 = -1.0f;
  int32_t q2 = -1, q7 = -1;
  EXPECT_EQ(WELLEN_GET(12, 9, q1, q2, q3, q4, q5, q6, q7, q8), 0);
  EXPECT_EQ(q1, -1.0f);
  EXPECT_EQ(q7, -1);

  EXPECT_EQ(PROGWERTE_READ(kUnit, name, status), DST_READ_OK);
  EXPECT_EQ(unit_line_pos(kUnit), 0u);
  EXPECT_EQ(design_storm_tables_state().PROGWERTECONT.count(), 8);
  EXPECT_EQ(PROGWERTE_GET_SLOT(3)->PNR, 3);
  std::array<float, 10> dt{}, val{};
  int32_t count = -1;
  // Five of the eight records match forecast 12 and quantity 6. They come in file order, with the
  // values 1 to 5.
  EXPECT_EQ(PROGWERTE_GET(12, 6, 10, count, dt, val), 1);
  ASSERT_EQ(count, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(val[static_cast<size_t>(k)], static_cast<float>(k + 1)) << k;
  }
  EXPECT_FLOAT_EQ(dt[4], 30.0f);
  // Unlike WELLEN_GET, a search without a match still returns 1; only the count of 0 tells.
  EXPECT_EQ(PROGWERTE_GET(12, 8, 10, count, dt, val), 1);
  EXPECT_EQ(count, 0);
  // More matches than the capacity: the first ones are stored, the count is full.
  std::array<float, 5> dt3{}, val3{};
  EXPECT_EQ(PROGWERTE_GET(12, 6, 3, count, dt3, val3), 1);
  EXPECT_EQ(count, 5);
  EXPECT_FLOAT_EQ(val3[2], 3.0f);
  EXPECT_FLOAT_EQ(val3[3], 0.0f);
  EXPECT_TRUE(errors().empty());

  WELLEN_FREE();
  PROGWERTE_FREE();
  EXPECT_EQ(WELLEN_GET_SLOT(1), nullptr);
  EXPECT_EQ(PROGWERTE_GET(12, 6, 10, count, dt, val), 1);
  EXPECT_EQ(count, 0);
}

// A blank line in the list is a record of zeros; the list ends at the first
// line that does not read with the layout.
TEST_F(DesignStormTables, BlankLineIsARecordOfZeros) {
  // Wave 3 stands after the line that ends the list, so three records remain: wave 1, the blank
  // one and wave 2.
  const std::string name = open("[HWPARAMETER]\r\nN=1\r\n" + hw(1, 1, 1.0f, 1, 1.0f, 1, 1.0f) + "\r\n\r\n" +
                                hw(1, 2, 1.0f, 1, 1.0f, 1, 1.0f) + "\r\nend of list\r\n" +
                                hw(1, 3, 1.0f, 1, 1.0f, 1, 1.0f) + "\r\n");
  int32_t status = 0;
  EXPECT_EQ(WELLEN_READ(kUnit, name, status), DST_READ_OK);
  ASSERT_EQ(design_storm_tables_state().WELLENCONT.count(), 3);
  const WELLEN_RECORD* blank = WELLEN_GET_SLOT(2);
  EXPECT_EQ(blank->KPROG, 0);
  EXPECT_EQ(blank->NRWELLE, 0);
  EXPECT_EQ(blank->HWP8, 0.0f);
  EXPECT_EQ(WELLEN_GET_SLOT(3)->NRWELLE, 2);
}

TEST_F(DesignStormTables, MissingSectionOrKeyGivesNoObjects) {
  // No section, a section without the key N, and an N with nothing after it. The last counts as a
  // missing key; otherwise its list would reach the end of the file and fail.
  for (const char* text : {"[KPRO]\r\nN=1\r\n", "[HWPARAMETER]\r\nM=1\r\n", "[HWPARAMETER]\r\nN=\r\n*\r\n"}) {
    design_storm_tables_reset();
    const std::string name = open(text);
    int32_t status = 0;
    EXPECT_EQ(WELLEN_READ(kUnit, name, status), DST_READ_OK) << text;
    EXPECT_EQ(design_storm_tables_state().WELLENCONT.count(), 0) << text;
    int32_t count = -1;
    std::array<float, 2> a{}, b{};
    EXPECT_EQ(PROGWERTE_READ(kUnit, name, status), DST_READ_OK) << text;
    EXPECT_EQ(PROGWERTE_GET(1, 6, 2, count, a, b), 1);
    EXPECT_EQ(count, 0);
    FILE_CLOSE(kUnit);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(DesignStormTables, EndOfFileInsideTheSectionIsAnError) {
  const struct {
    const char* section;
    std::string text;
  } cases[] = {
      {"HWPARAMETER", "[HWPARAMETER]\r\nN=2\r\n" + hw(1, 1, 1, 1, 1, 1, 1) + "\r\n" + hw(1, 2, 1, 1, 1, 1, 1)},
      {"HWPARAMETER", "[HWPARAMETER]\r\nN=2\r\n"},
      {"HWPARAMETER", "[HWPARAMETER]\r\nN=2\r\n* only comments\r\n"},
      {"NWERTE", "[NWERTE]\r\nN=2\r\n" + nw(1, 6, 5, 1) + "\r\n"},
  };
  for (const auto& c : cases) {
    // Run again by hand because all cases share one test; each needs a fresh job and message
    // setup.
    SetUp();
    // The directory lasts for the whole test, so a message left from the case before would spoil
    // the comparison with exactly one 150.
    std::remove(err_.c_str());
    const std::string name = open(c.text);
    int32_t status = 0;
    const bool waves = std::string(c.section) == "HWPARAMETER";
    const int32_t rc = waves ? WELLEN_READ(kUnit, name, status) : PROGWERTE_READ(kUnit, name, status);
    EXPECT_EQ(rc, DST_END_OF_FILE) << c.text;
    EXPECT_EQ(status, 1) << c.text;
    EXPECT_EQ(unit_line_pos(kUnit), 0u);
    // Called before message_numbers(), which reads the same file by name and relies on the reset
    // done here.
    const std::string err = errors();
    EXPECT_EQ(test::message_numbers(err_), std::vector<int>{150}) << err;
    // Message 150 prints its first text, "HYO", after its first line.
    EXPECT_NE(err.find(" HYO"), std::string::npos) << err;
  }
}

}  // namespace
