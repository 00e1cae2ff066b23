// The control groups of the control file.
#include <gtest/gtest.h>

#include "core/log_file.h"
#include "model/control_fixture.h"

namespace qx {
namespace {

using test::Cols;
using test::ktr_file;
using test::ktr_line;

// The flag true marks a line for the group section; the [KTR] lines are built without it.
std::string group(const Cols& c) { return ktr_line(c, true); }

class ControlGroups : public test::ControlsTest {};

TEST_F(ControlGroups, TwoGroupsOfThreeAndOneMembers) {
  // A KGRP line opens a group and carries its first member, and each line with a blank KEY after
  // it adds one more. The first group therefore has three members from three lines, with the
  // comment between them ignored.
  const std::vector<std::string> groups = {
      group({{"KEY", "KGRP"}, {"ID", "7"}, {"VORZEICHEN", "+"}, {"KTRKNG", "1"}}),
      group({{"KEY", " "}, {"VORZEICHEN", "-"}, {"KTRKNG", "2"}, {"FAKTOR", "0"}}),
      "# a comment between members",
      group({{"KEY", " "}, {"VORZEICHEN", "mx"}, {"KTRKNG", "K003"}, {"FAKTOR", "2.5"}}),
      group({{"KEY", "A009"}, {"ID", "99"}}),  // no group line: passed over
      group({{"KEY", "KGRP"}, {"ID", "8"}, {"VORZEICHEN", "<="}, {"KTRKNG", "3"}}),
  };
  // Each [KTR] line with its own key: all three counted.
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}}), ktr_line({{"KEY", "A003"}, {"ID", "2"}}),
                 ktr_line({{"KEY", "A002"}, {"ID", "3"}})},
                groups));
  // Three [KTR] lines plus one own control for each of the two groups make 5; member lines, the
  // comment and the A009 line add nothing.
  EXPECT_EQ(count_and_allocate(), 5);
  // The element controls must be read before the groups, because the members name controls by ID
  // and an unknown ID fails the reading.
  ASSERT_TRUE(read_elements({"A001", "A003", "A002"}));
  ASSERT_TRUE(KGRP_READ(21, false, error_, warning_));
  EXPECT_FALSE(error_);
  ASSERT_EQ(KTR_COUNT(), 5);
  // The groups' own controls take the slots after the three element controls, in file order.
  const KTR_RECORD* own1 = KTR_GETPTR(4);
  const KTR_RECORD* own2 = KTR_GETPTR(5);
  EXPECT_EQ(own1->KEY.view(), "KGRP");
  EXPECT_EQ(own1->SYSZUST2.view(), "GRP");
  EXPECT_EQ(own1->CID.full(), "007");
  EXPECT_EQ(own1->ABLAUF, 1);
  EXPECT_EQ(own1->KGRPID, 1);
  EXPECT_EQ(own2->KGRPID, 2);
  const KGRP_RECORD* g1 = KGRP_GETPTR(1);
  const KGRP_RECORD* g2 = KGRP_GETPTR(2);
  EXPECT_EQ(g1->NMEMBER, 3);
  EXPECT_EQ(g1->KTRINDEX, 4);
  // KTRKNG may be a plain number or the form K003, which gives 3. Unused places stay 0.
  EXPECT_EQ(g1->KTRID, (std::array<int32_t, 5>{1, 2, 3, 0, 0}));
  EXPECT_EQ(g1->VORZID, (std::array<int32_t, 5>{1, 2, 10, 0, 0}));
  // A multiplier of 0 is valid and kept as it stands; only the test with -1 expects a message.
  EXPECT_EQ(g1->MULTI[1], 0.0f);
  EXPECT_EQ(g1->MULTI[2], 2.5f);
  EXPECT_EQ(g2->NMEMBER, 1);
  EXPECT_EQ(g2->KTRINDEX, 5);
  EXPECT_EQ(g2->VORZID[0], 6);
  EXPECT_TRUE(KTR_START("20010101 00:00:00"));
}

TEST_F(ControlGroups, OperatorCodes) {
  // Codes are case-sensitive: "mx" gives 10 but "MX" gives 0, the result for text that is no
  // operator.
  const std::pair<const char*, int32_t> cases[] = {{"+", 1}, {"-", 2}, {"*", 3}, {"<", 4}, {">", 5}, {"<=", 6}, {">=", 7}, {"/", 8}, {"mn", 9}, {"mx", 10}, {"MX", 0}, {"", 0}};
  for (const auto& [text, code] : cases) EXPECT_EQ(KGRP_OPCODE(text), code) << text;
}

TEST_F(ControlGroups, GroupChecks) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // The complete list of expected messages, so a follow-up message fails the case too.
    std::vector<int> errors;
  };
  // The controls have IDs 1 and 3, so member 4 is unknown and a group with ID 3 collides. "MX" and
  // "x" both have operator code 0 and give 2111, on a group line and on a member line alike.
  const std::vector<Case> cases = {
      {"sign", {group({{"KEY", "KGRP"}, {"ID", "7"}, {"VORZEICHEN", "MX"}, {"KTRKNG", "1"}})}, {2111}},
      {"multiplier", {group({{"KEY", "KGRP"}, {"ID", "7"}, {"KTRKNG", "1"}, {"FAKTOR", "-1"}})}, {2119}},
      {"unknown member", {group({{"KEY", "KGRP"}, {"ID", "7"}, {"KTRKNG", "4"}})}, {2110}},
      {"ID taken", {group({{"KEY", "KGRP"}, {"ID", "3"}, {"KTRKNG", "1"}})}, {2116}},
      {"type P", {group({{"KEY", "KGRP"}, {"ID", "7"}, {"TYP", "P"}, {"KTRKNG", "1"}})}, {2101}},
      {"type B mode 4", {group({{"KEY", "KGRP"}, {"ID", "7"}, {"TYP", "B"}, {"ISTCALCMODE", "4"}})}, {2104}},
      {"member line sign",
       {group({{"KEY", "KGRP"}, {"ID", "7"}, {"KTRKNG", "1"}}), group({{"KEY", " "}, {"VORZEICHEN", "x"}})},
       {2111}},
  };
  for (const Case& c : cases) {
    // Messages accumulate within a job, so each case must start afresh for its list to hold only
    // its own.
    reset();
    open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}}), ktr_line({{"KEY", "A002"}, {"ID", "3"}})}, c.lines));
    count_and_allocate();
    ASSERT_TRUE(read_elements({"A001", "A002"})) << c.what;
    EXPECT_FALSE(KGRP_READ(21, false, error_, warning_)) << c.what;
    EXPECT_EQ(errors(), c.errors) << c.what;
  }
}

// A group line with too few items ends the groups: a group counted after
// it is missing at the start (2128), and the reading does not loop.
TEST_F(ControlGroups, ShortLineEndsTheGroups) {
  std::string short_line = group({{"KEY", "KGRP"}, {"ID", "8"}, {"KTRKNG", "1"}});
  // Cutting at the last separator leaves a line that still begins as a KGRP line but lacks an
  // item.
  short_line = short_line.substr(0, short_line.rfind('|'));
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}})},
                {group({{"KEY", "KGRP"}, {"ID", "7"}, {"KTRKNG", "1"}}), short_line,
                 group({{"KEY", "KGRP"}, {"ID", "9"}, {"KTRKNG", "1"}})}));
  // One element control and the groups 7 and 9; the short line is not counted.
  EXPECT_EQ(count_and_allocate(), 3);
  EXPECT_EQ(ngroup_, 2);
  ASSERT_TRUE(read_elements({"A001"}));
  // The short line ends the reading without an error, so only group 7 is created and 2 of the 3
  // counted controls exist. The shortfall first shows at KTR_START.
  EXPECT_TRUE(KGRP_READ(21, false, error_, warning_));
  EXPECT_EQ(KGRP_GETPTR(1)->NMEMBER, 1);
  EXPECT_EQ(KTR_COUNT(), 2);
  EXPECT_FALSE(KTR_START("20010101 00:00:00"));
  EXPECT_EQ(errors(), std::vector<int>({2128}));
}

// A sixth member line fails the reading with a log entry naming the file,
// the group and the line.
TEST_F(ControlGroups, SixthMemberFails) {
  std::vector<std::string> lines = {group({{"KEY", "KGRP"}, {"ID", "7"}, {"KTRKNG", "1"}})};
  // The KGRP line already holds one member, so the line described as m4 is the sixth. Naming
  // control 1 repeatedly is no error in itself.
  for (int i = 0; i < 5; ++i) lines.push_back(group({{"KEY", " "}, {"KTRKNG", "1"}, {"BESCHREIBUNG", "m" + std::to_string(i)}}));
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "1"}})}, lines));
  count_and_allocate();
  ASSERT_TRUE(read_elements({"A001"}));
  LOG_INIT();
  int32_t log_unit = 12;
  // The log must be open before the reading that writes the entry.
  ASSERT_TRUE(LOG_OPEN(log_unit, dir_.file("Sys.log"), "test"));
  EXPECT_FALSE(KGRP_READ(21, false, error_, warning_));
  EXPECT_TRUE(error_);
  // The five members read before the failure stay in the record.
  EXPECT_EQ(KGRP_GETPTR(1)->NMEMBER, 5);
  // Without the flush the entry might not yet be in the file when it is read back.
  unit_flush(log_unit);
  const std::string log = test::TempDir::read(dir_.file("Sys.log"));
  // Only the text from the last ERROR on is searched, so earlier log lines cannot satisfy the
  // checks.
  const std::string entry = log.substr(log.rfind("ERROR"));
  EXPECT_NE(entry.find("Sys.KTR"), std::string::npos);
  EXPECT_NE(entry.find(" 7 "), std::string::npos);
  EXPECT_NE(entry.find("|m4|"), std::string::npos);
}

}  // namespace
}  // namespace qx
