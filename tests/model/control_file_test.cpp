// The control file: counting, the lines of an element in both layouts and
// the checks of a control line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "model/control_fixture.h"
#include "network/state_vector.h"
#include "support/test_paths.h"

namespace qx {
namespace {

using test::Cols;
using test::ktr_file;
using test::ktr_line;

class ControlFile : public test::ControlsTest {};

// Each element takes the first line with its key and the blank-keyed lines
// after it; a second line with the same key is neither read nor reported,
// but counted, so the start fails with 2127.
TEST_F(ControlFile, ElementsTakeTheirFirstRunOfLines) {
  const std::string text = ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}}),
                                     ktr_line({{"KEY", "A002"}, {"ID", "K012"}}),
                                     ktr_line({{"KEY", "A001"}, {"ID", "3"}, {"AKTIV", "N"}, {"WEL", "J"}})});
  open(text);
  EXPECT_EQ(count_and_allocate(), 3);
  EXPECT_EQ(nkakt_, 3);
  EXPECT_TRUE(read_elements({"A002", "A001"}));
  EXPECT_FALSE(error_);
  ASSERT_EQ(KTR_COUNT(), 2);
  const KTR_RECORD* a = KTR_GETPTR(1);
  EXPECT_EQ(a->KEY.view(), "A002");
  EXPECT_EQ(a->ID, 12);
  EXPECT_EQ(a->CID.full(), "012");
  EXPECT_EQ(a->IELEM, 1);
  EXPECT_EQ(a->KOBJID, 1);
  const KTR_RECORD* b = KTR_GETPTR(2);
  EXPECT_EQ(b->ID, 1);
  EXPECT_EQ(b->CID.full(), "1  ");
  EXPECT_EQ(b->IELEM, 2);
  EXPECT_FALSE(KTR_START("20010101 00:00:00"));
  EXPECT_EQ(errors(), std::vector<int>({2127}));
}

// A blank-keyed line after an element's line is a further control of it;
// the counting pass stops at that line, so creating it exhausts the
// container (message 50).
TEST_F(ControlFile, BlankKeyContinuesTheElement) {
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}}), ktr_line({{"KEY", " "}, {"ID", "2"}})}));
  EXPECT_EQ(count_and_allocate(), 1);
  EXPECT_FALSE(read_elements({"A001"}));
  EXPECT_EQ(errors(), std::vector<int>({50}));
}

// 28 items are no record (the reading ends there); of 35 items the first
// 29 count.
TEST_F(ControlFile, ItemCounts) {
  std::string line28 = ktr_line({{"KEY", "A002"}, {"ID", "2"}});
  line28 = line28.substr(0, line28.rfind('|'));
  const std::string text = ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}}) + "|x|y|z|u|v|w",
                                     line28, ktr_line({{"KEY", "A003"}, {"ID", "3"}})});
  open(text);
  EXPECT_EQ(count_and_allocate(), 1);
  EXPECT_TRUE(read_elements({"A001", "A002", "A003"}));
  ASSERT_EQ(KTR_COUNT(), 1);
  EXPECT_EQ(KTR_GETPTR(1)->BESCHREIBUNG.view(), "text");
}

// The checks of a control line, each with its message; failing checks end
// the element's reading with false.
TEST_F(ControlFile, LineChecks) {
  struct Case {
    const char* what;
    Cols cols;
    std::vector<int> errors;
  };
  const std::vector<Case> cases = {
      {"no ID", {{"ID", "0"}}, {2115}},
      {"type", {{"TYP", "Q"}}, {2101}},
      {"function mode", {{"FKTART", "6"}}, {2313}},
      {"annual cycle", {{"SOLLJGG", "2"}}, {157}},
      {"calc mode", {{"CALCINTMODE", "4"}}, {2121}},
      {"interval unit", {{"CALCINTMODE", "1"}, {"CALCINTTYP", "7"}}, {2122}},
      {"interval factor", {{"CALCINTMODE", "1"}, {"CALCINTFAKTOR", "0"}}, {2123}},
      {"reference date", {{"CALCINTMODE", "1"}, {"CALCINTDATUM", "31.02.2001 00:00"}}, {2124}},
      {"cycles", {{"CALCINTJGG", "1"}, {"CALCINTTGG", "1"}}, {157, 157}},
      {"substance", {{"STOFFKEY", "NO3"}}, {2125}},
      {"type B mode", {{"TYP", "B"}, {"ISTCALCMODE", "5"}}, {2104}},
      {"type B blank steps", {{"TYP", "B"}, {"ISTZSCHR", " "}}, {2118}},
      {"type B too many steps", {{"TYP", "B"}, {"ISTNZSCHR", "1201"}}, {2117}},
      {"type B days", {{"TYP", "B"}, {"ISTFIXSTART", "30.02"}, {"ISTFIXEND", "01.13"}}, {2108, 2108}},
      {"type C register of mode 1", {{"TYP", "C"}, {"ISTNZSCHR", "5000"}}, {2117}},
      {"type C register of mode 4", {{"TYP", "C"}, {"ISTCALCMODE", "4"}, {"ISTZSCHR", "0"}}, {2118}},
  };
  for (const Case& c : cases) {
    reset();
    Cols cols = c.cols;
    cols["KEY"] = "A001";
    open(ktr_file({ktr_line(cols)}));
    count_and_allocate();
    error_ = false;
    EXPECT_FALSE(read_elements({"A001"})) << c.what;
    EXPECT_TRUE(error_) << c.what;
    EXPECT_EQ(errors(), c.errors) << c.what;
    EXPECT_EQ(KTR_COUNT(), 0) << c.what;
  }
}

// A substance code is looked up among the run's substances.
TEST_F(ControlFile, SubstanceOfTheRun) {
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  ASSERT_TRUE(ZUST_ALLOCATE(1));
  ZUST_SETSTOFF(1, "NO3");
  const struct {
    const char* code;
    std::vector<int> errors;
  } cases[] = {{"NO3", {}}, {"PO4", {2125}}};
  for (const auto& c : cases) {
    reset();
    open(ktr_file({ktr_line({{"KEY", "A001"}, {"STOFFKEY", c.code}})}));
    count_and_allocate();
    error_ = false;
    EXPECT_EQ(read_elements({"A001"}), c.errors.empty()) << c.code;
    EXPECT_EQ(errors(), c.errors) << c.code;
  }
  state_vector_reset();
}

// A key whose first letter names no kind of the controls (P, a gauge) and an
// ID already taken by another element's control.
TEST_F(ControlFile, KeyKindAndDuplicateIds) {
  open(ktr_file({ktr_line({{"KEY", "P001"}, {"ID", "1"}})}));
  count_and_allocate();
  EXPECT_FALSE(read_elements({"P001"}));
  EXPECT_EQ(errors(), std::vector<int>({2102}));

  reset();
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "5"}}), ktr_line({{"KEY", "A002"}, {"ID", "5"}})}));
  count_and_allocate();
  EXPECT_FALSE(read_elements({"A001", "A002"}));
  EXPECT_EQ(errors(), std::vector<int>({2116}));
}

// The interval's unit, count and reference date are checked only where
// the evaluation at intervals (CALCINTMODE 1) uses them: modes 0, 2 and 3
// take a line with none of them sound.
TEST_F(ControlFile, IntervalValuesAreCheckedOnlyForEvaluationAtIntervals) {
  const struct {
    const char* mode;
    std::vector<int> errors;
  } cases[] = {{"0", {}}, {"1", {2122, 2123, 2124}}, {"2", {}}, {"3", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    reset();
    open(ktr_file({ktr_line({{"KEY", "A001"},
                             {"CALCINTMODE", c.mode},
                             {"CALCINTTYP", "0"},
                             {"CALCINTFAKTOR", "0"},
                             {"CALCINTDATUM", "no date"}})}));
    count_and_allocate();
    error_ = false;
    EXPECT_EQ(read_elements({"A001"}), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
  }
}

// Without a CALCINTTYP column its default 0 fails where the line evaluates
// at intervals (CALCINTMODE 1).
TEST_F(ControlFile, MissingIntervalUnitColumn) {
  std::vector<std::string> cols = test::ktr_columns();
  std::erase(cols, "CALCINTTYP");
  std::string line = "A001|J|1|J| |1|A|1ZU| | |0|0|1|1|01.01|31.12|1|0|0| |m3/s|1|1|01.01.2001 00:00|0|0|0|t|x";
  const std::string text = "[SETTINGS]\nVERSION=1.3\n[KTR]\nFields=" + test::fields_of(cols) + "\nStart=\n" +
                           line + "\n";
  open(text);
  EXPECT_EQ(count_and_allocate(), 1);
  EXPECT_FALSE(read_elements({"A001"}));
  EXPECT_EQ(errors(), std::vector<int>({2122}));
}

// "N" switches AKTIV and FKTSTZ off (blank keeps the default, "J" sets);
// an inactive control writes no results.
TEST_F(ControlFile, FlagsOfTheTableLayout) {
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}, {"AKTIV", "N"}, {"WEL", "J"}}),
                 ktr_line({{"KEY", "A002"}, {"ID", "2"}, {"AKTIV", " "}, {"WEL", "J"}}),
                 ktr_line({{"KEY", "A003"}, {"ID", "3"}, {"AKTIV", "X"}, {"WEL", "N"}})}));
  count_and_allocate();
  ASSERT_TRUE(read_elements({"A001", "A002", "A003"}));
  EXPECT_FALSE(KTR_GETPTR(1)->AKTIV);
  EXPECT_FALSE(KTR_GETPTR(1)->WEL);
  EXPECT_TRUE(KTR_GETPTR(2)->AKTIV);
  EXPECT_TRUE(KTR_GETPTR(2)->WEL);
  EXPECT_TRUE(KTR_GETPTR(3)->AKTIV);
  EXPECT_FALSE(KTR_GETPTR(3)->WEL);
}

// Version "1.1": the lines are counted, the first element fails.
TEST_F(ControlFile, OlderVersionIsNotRead) {
  std::string fixed = std::string(3, ' ') + "A001";
  fixed.resize(14, ' ');
  fixed += "1";
  open("[SETTINGS]\nVERSION=1.1\n" + fixed + "\n");
  EXPECT_EQ(count_and_allocate(), 1);
  EXPECT_FALSE(read_elements({"A001"}));
  EXPECT_TRUE(errors().empty());
}

// A line of the fixed layout: columns as the layout gives them.
std::string fixed_line(const std::string& key, int id, char typ, const std::string& state, char marker = 'Y') {
  std::string l(260, ' ');
  auto put = [&](size_t col, const std::string& v) { l.replace(col - 1, v.size(), v); };
  put(4, key);
  put(9, "J");
  put(12, std::string(1, marker));
  std::string ids = std::to_string(id);
  put(16 - ids.size(), ids);
  put(22, "1");
  put(26, std::string(1, typ));
  put(30, state);
  put(48, "J");
  put(210, "0");
  put(214, "4");
  put(221, "1");
  put(223, "01.01.2001 00:00");
  put(253, "fixed " + key);
  return l;
}

TEST_F(ControlFile, FixedLayout) {
  const std::string text = "[SETTINGS]\nVERSION=1.2\n" + fixed_line("A001", 7, 'A', "1zu") + "\n" +
                           fixed_line("A002", 8, 'A', "VOL") + "\n* end\n" + fixed_line("A001", 9, 'A', "VOL") +
                           "\n";
  open(text);
  EXPECT_EQ(count_and_allocate(), 3);
  EXPECT_TRUE(read_elements({"A001", "A002"}));
  EXPECT_FALSE(error_);
  // A "*" line ends the lines of A001: its third line is not read.
  ASSERT_EQ(KTR_COUNT(), 2);
  const KTR_RECORD* a = KTR_GETPTR(1);
  EXPECT_EQ(a->ID, 7);
  EXPECT_EQ(a->CID.full(), "007");
  EXPECT_EQ(a->SYSZUST.view(), "1ZU");
  EXPECT_TRUE(a->WEL);
  EXPECT_EQ(a->BESCHREIBUNG.view(), "fixed A001");
  EXPECT_EQ(KTR_GETPTR(2)->ID, 8);
  EXPECT_EQ(KTR_GETPTR(2)->KEY.view(), "A002");

  reset();
  open("[SETTINGS]\nVERSION=1.4\n" + fixed_line("A001", 1, 'A', "VOL", 'N') + "\n");
  count_and_allocate();
  EXPECT_FALSE(read_elements({"A001"}));
  EXPECT_EQ(errors(), std::vector<int>({2120}));
}

}  // namespace
}  // namespace qx
