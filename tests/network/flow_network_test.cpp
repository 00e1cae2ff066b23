/*
 * Writes small network files and takes them through the two passes of the reader. load() connects
 * the file to its unit, has the records counted and, if that raised no error, has them read into
 * the element container with the count as size. Tests then compare the container, the counts per
 * kind, the log lines and the message numbers. A rejected file must leave the container without
 * elements.
 */
#include "network/flow_network.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_kinds.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/network_lines.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::SysLine;

// Holds what load() gave: the counts, the number of records and the log. The log is only appended
// to, so two loads within one SetUp would add up.
class FlowNetwork : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
  }
  // Counts and reads the network; returns the error flag.
  bool load(const std::string& text, std::string_view start_key = "") {
    const std::string path = dir_.write("Sys.SYS", text);
    UnitRequest props;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
    EXPECT_EQ(unit_connect(SYS_FILE_UNIT, path, props), UnitError::None);
    bool error = false;
    n_ = flow_network_count(SYS_FILE_UNIT, error);
    // Reading needs the number from the counting pass, so it is skipped when counting fails; the
    // messages then come from counting alone.
    if (!error) {
      FlowNetworkReadArgs a;
      a.n = n_;
      a.start_key = start_key;
      a.counts = &counts_;
      a.log = [this](std::string_view t) { log_.emplace_back(t); };
      flow_network_read(a, error);
    }
    // Flushed after success and failure alike, because messages() reads the file without flushing
    // it.
    unit_flush(7);
    return error;
  }
  std::vector<int> messages() const { return test::message_numbers(err_); }

  test::TempDir dir_;
  std::string err_;
  std::ostringstream console_;
  ElementCounts counts_;
  std::vector<std::string> log_;
  int32_t n_ = 0;
};

TEST_F(FlowNetwork, ReadsElementsKindsFlagsAndLinks) {
  // Keys are matched in upper case: a001 is stored as A001 and its outlet s001 finds S001. Both
  // 'j' and 'J' set a flag, 'N' leaves it off.
  std::vector<SysLine> lines = {
      {.key = "a001", .out1 = "s001", .name = "Upper catchment", .wel = 'j', .bil = 'J'},
      {.key = "S001", .out1 = "T001", .out2 = "G001", .wel = 'N', .x = "  1.5  ", .orient = '3'},
      // A groundwater storage may discharge to an element before it.
      {.key = "G001", .out1 = "S001"},
      {.key = "T001", .out1 = "ZPG1"},
      {.key = "P001"},
      {.key = "ZPG1"},
  };
  // A comment line below the header and a line with a blank key.
  ASSERT_FALSE(load(test::sys_file(lines, {"*  comment below the header", ""})))
      << ::testing::PrintToString(messages()) << test::TempDir::read(err_);
  // Six records; neither the comment line nor the line with a blank key is counted.
  EXPECT_EQ(n_, 6);
  EXPECT_TRUE(messages().empty());
  ASSERT_EQ(ELEM_COUNT(), 6);
  EXPECT_EQ(counts_.NELEM, 6);
  EXPECT_EQ(counts_.NEZG, 1);
  EXPECT_EQ(counts_.NTRS, 1);
  EXPECT_EQ(counts_.NTAL, 1);
  EXPECT_EQ(counts_.NGRW, 1);

  const ELEMENT_RECORD* a = ELEM_GET(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->KENSYS.view(), "A001");
  EXPECT_EQ(a->KSYS, KSYS_EZG);
  EXPECT_EQ(a->NAMSYS.view(), "Upper catchment");
  EXPECT_TRUE(a->LKNGWEL);
  EXPECT_TRUE(a->LKNGBIL);
  EXPECT_EQ(a->IAB[0], 2);
  EXPECT_FLOAT_EQ(a->XKOORD, 10.0f);
  EXPECT_FLOAT_EQ(a->YKOORD, 20.0f);

  const ELEMENT_RECORD* s = ELEM_GET(ELEM_FIND("S001"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->IDELEM, 2);
  EXPECT_FALSE(s->LKNGWEL);
  EXPECT_EQ(s->ORIENT, 3);
  EXPECT_FLOAT_EQ(s->XKOORD, 1.5f);
  // Inflows in file order: the catchment, then the groundwater storage.
  EXPECT_EQ(s->IZU[0], 1);
  EXPECT_EQ(s->IZU[1], 3);
  EXPECT_EQ(s->IAB[1], 3);  // the outlet into the groundwater storage
  // The groundwater storage receives no inflow entries.
  EXPECT_EQ(ELEM_GET(3)->IZU[0], 0);
  // S001 and G001 name each other as outlets, but only S001 gets an inflow entry from it, so
  // following the inflows does not run in a circle between them.
  EXPECT_EQ(ELEM_GETKSYS(6), KSYS_ZPG);
  EXPECT_EQ(ELEM_GETKSYS(5), KSYS_P);
  EXPECT_EQ(ELEM_GET(6)->IZU[0], 4);
}

TEST_F(FlowNetwork, CommentLineBelowHeaderLosesNoElement) {
  const std::vector<SysLine> lines = {{.key = "A1", .out1 = "ZPG1"}, {.key = "ZPG1"}};
  // A complete record for A9 whose first character is replaced by the star. The columns stay in
  // place, so only the star keeps it from being read as an element.
  std::vector<std::string> extra = {"*" + test::sys_line({.key = "A9"}).substr(1)};
  ASSERT_FALSE(load(test::sys_file(lines, extra)));
  EXPECT_EQ(n_, 2);
  ASSERT_EQ(ELEM_COUNT(), 2);
  EXPECT_EQ(ELEM_KEY(2).view(), "ZPG1");
  EXPECT_EQ(ELEM_FIND("A9"), 0);
}

TEST_F(FlowNetwork, CountingPassSkipsKeysWithoutKind) {
  // "Z" names no kind and a line with a letter in a number column is no record.
  std::vector<SysLine> lines = {{.key = "A1"}, {.key = "ZA01"}, {.key = "S1", .x = "  abc  "}, {.key = "-S2"}};
  // Connects the file itself instead of using load(), which would go on to the reading pass and
  // hide where counting left the unit.
  const std::string path = dir_.write("Sys.SYS", test::sys_file(lines));
  UnitRequest props;
  props.status = UnitStatus::Old;
  props.action = UnitAction::Read;
  ASSERT_EQ(unit_connect(SYS_FILE_UNIT, path, props), UnitError::None);
  bool error = false;
  EXPECT_EQ(flow_network_count(SYS_FILE_UNIT, error), 1);
  EXPECT_FALSE(error);
  // Counting leaves the unit at the start of the file again, where the reading pass has to begin.
  EXPECT_EQ(unit_line_pos(SYS_FILE_UNIT), 0u);
}

// One faulty file and the message numbers it must give, in order. Faults found while reading end
// with 50; a file without any usable record stops at counting and gives 96 alone.
struct FileCase {
  const char* what;
  std::vector<SysLine> lines;
  std::vector<int> messages;
};

TEST_F(FlowNetwork, FaultsOfTheFileGiveTheirMessages) {
  std::vector<SysLine> nine;
  // An element has eight inflow slots, so the ninth feeder of S1 is one too many.
  for (int i = 1; i <= 9; ++i) nine.push_back({.key = "A" + std::to_string(i), .out1 = "S1"});
  nine.push_back({.key = "S1"});
  const std::vector<FileCase> cases = {
      {"no element", {}, {96}},
      {"only keys without kind", {{.key = "Z001"}}, {96}},
      {"outflow to an element before", {{.key = "S1"}, {.key = "A1", .out1 = "S1"}}, {103, 50}},
      {"outflow to a missing element", {{.key = "A1", .out1 = "S9"}}, {103, 50}},
      {"nine feeders", nine, {113, 50}},
      {"F key", {{.key = "A1", .out1 = "F1"}, {.key = "F1"}}, {100, 50}},
      {"R key", {{.key = "R1"}}, {100, 50}},
      {"three equal keys", {{.key = "A1"}, {.key = "a1"}, {.key = "A1"}}, {99, 99, 99, 50}},
      {"a validation fault", {{.key = "V1", .out1 = "S1"}, {.key = "S1"}}, {108, 50}},
  };
  for (const auto& c : cases) {
    // SetUp and TearDown are run for each case, so that the messages and elements compared belong
    // to this case only. Among the cases, a1 counts as equal to A1, and an outlet to an earlier
    // element gives the same 103 as one to a missing element.
    SetUp();
    EXPECT_TRUE(load(test::sys_file(c.lines))) << c.what;
    EXPECT_EQ(messages(), c.messages) << c.what;
    EXPECT_EQ(ELEM_COUNT(), 0) << c.what;
    TearDown();
  }
}

TEST_F(FlowNetwork, StartKeyCutsTheSubSystem) {
  const std::vector<SysLine> lines = {{.key = "A1", .out1 = "S1"},
                                      {.key = "S1", .out1 = "T1"},
                                      {.key = "T1", .out1 = "S2"},
                                      {.key = "S2"}};
  // The sub-system is the start element with everything upstream of it: A1, S1 and T1 stay, S2
  // below is cut off.
  ASSERT_FALSE(load(test::sys_file(lines), "T1"));
  ASSERT_EQ(ELEM_COUNT(), 3);
  EXPECT_EQ(counts_.NELEM, 3);
  // The counts are those of the sub-system: the file has two reaches, but S2 is gone.
  EXPECT_EQ(counts_.NTRS, 1);
  EXPECT_EQ(ELEM_KEY(3).view(), "T1");
  EXPECT_EQ(ELEM_GET(3)->IAB[0], 0);
  // The outlet that led to S2 has no element index any more, but its key is kept.
  EXPECT_EQ(ELEM_GET(3)->ABSYS[0].view(), "S2");
  EXPECT_EQ(ELEM_GET(3)->IZU[0], 2);
  const std::vector<std::string> expected = {"Extracting Sub-System for start element: T1",
                                             "Number of sub-system elements detected: 3",
                                             "(     1) A1", "(     2) S1", "(     3) T1"};
  EXPECT_EQ(log_, expected);
}

TEST_F(FlowNetwork, StartKeyNotFoundOrGroundwaterFails) {
  const std::vector<SysLine> lines = {{.key = "G1", .out1 = "A1"}, {.key = "A1"}};
  EXPECT_TRUE(load(test::sys_file(lines), "X1"));
  EXPECT_EQ(messages(), std::vector<int>{3});
  EXPECT_EQ(ELEM_COUNT(), 0);
  // Starts a fresh job between the two loads; otherwise the 3 of the unknown key would still
  // precede the 2 expected for the groundwater storage.
  TearDown();
  SetUp();
  EXPECT_TRUE(load(test::sys_file(lines), "G1"));
  EXPECT_EQ(messages(), std::vector<int>{2});
}

}  // namespace
}  // namespace qx
