// The basins file: the container, the record search, the basin line, the
// storage curve and the release-function lines with their checks, and the
// start contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/basin/basin_fixture.h"

namespace qx::test {
namespace {

class BasinRead : public BasinTest {};

TEST_F(BasinRead, AnEmptyContainerHasNoSlotToGive) {
  ASSERT_TRUE(BEK_ALLOCATE(0));
  EXPECT_EQ(BEK_NEWID(), -1);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_EQ(BEK_FIND("B001"), 0);
}

// Capacity 20 and start 5 thousand m3, the curve of three points scaled by
// the capacity, two functions: an own table (its request names the code
// digit, the capacity as the X scale and the two letters) and a weir.
TEST_F(BasinRead, ABasinWithItsCurveAndTwoFunctions) {
  hya_file({hya_weir({.id = "7", .ktr = "0", .crest = "101.5"})});
  ASSERT_TRUE(read_all());
  run_context_fill().has_hya = true;
  bek_file({"* a comment", bek_line("B001", "2", "20.0", "2", "5.0"), bek_curve()[0], bek_curve()[1], bek_curve()[2],
            bek_curve()[3], bek_function({.code = "q01", .letter1 = "J", .letter2 = "j", .digit = "4"}),
            bek_function({.target = "", .code = "Q02", .source = "3", .structure = "7"})});
  ASSERT_TRUE(read_one("B001")) << error_text();
  EXPECT_TRUE(errors().empty());
  const BEK_RECORD& r = *BEK_GETPTR(1);
  EXPECT_EQ(r.KENSYS.view(), "B001");
  EXPECT_DOUBLE_EQ(r.VOLMAX, 20000.0);
  EXPECT_DOUBLE_EQ(r.VOLSTART, 5000.0);
  EXPECT_EQ(r.NFUN, 2);
  EXPECT_EQ(r.NPRE, 1);
  EXPECT_EQ(r.KENFUN[0].view(), "Q01");
  EXPECT_EQ(r.KENFUN[1].view(), "Q02");
  EXPECT_EQ(r.IABSYS[0], 1);
  EXPECT_EQ(r.IABSYS[1], 0);
  EXPECT_EQ(r.SKALTYP[1], 3);
  EXPECT_EQ(r.HYAID[1], 7);
  EXPECT_EQ(r.FKTTMPID[1], 0);
  EXPECT_EQ(r.VORZ[0], -1);
  EXPECT_EQ(r.VORZ[1], -1);
  EXPECT_EQ(BEK_FIND("B001"), 1);
  // The curve definition: volumes as fractions, scaled by the capacity.
  const FKNLRecord* c = FKNLTMP_GETPTR(r.FKNLID);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->NPKT, 3);
  EXPECT_TRUE(c->LVOLFAKTOR);
  EXPECT_DOUBLE_EQ(c->VOLFAKTOR, 20000.0);
  EXPECT_DOUBLE_EQ(c->VOL[1], 0.5);
  EXPECT_FLOAT_EQ(c->WSP[2], 102.0f);
  // The request of the own table.
  ASSERT_EQ(r.FKTTMPID[0], 1);
  const FKTTMPRecord* q = FKTTMP_GETPTR(1);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->FKTTYP, 4);
  EXPECT_TRUE(q->LXFAKTOR);
  EXPECT_DOUBLE_EQ(q->XFAKTOR, 20000.0);
  EXPECT_TRUE(q->LINTERPOLSTZ);
  EXPECT_TRUE(q->LINTERPOLTIME);
  EXPECT_TRUE(q->LPOSITIV);
  EXPECT_TRUE(q->LXRELATIV);
  EXPECT_EQ(q->KENSYS.view(), "B001");
  EXPECT_EQ(q->FKTKNG.view(), "Q01");
}

// The first record from the top with the key counts; a comment line that
// holds the key, and another basin, are passed over; keys are compared
// upper-cased.
TEST_F(BasinRead, TheRecordSearch) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    double capacity;
  } cases[] = {
      {"comment passed over", {"*  B001     1      99.0   0", bek_line("B001", "1", "30.0", "0", "")}, 30000.0},
      {"another basin first",
       {bek_line("B002", "1", "50.0", "0", ""), bek_curve()[0], bek_curve()[2], bek_curve()[3],
        bek_line("B001", "1", "40.0", "0", "")},
       40000.0},
      {"lower-case key", {bek_line("b001", "1", "10.0", "0", "")}, 10000.0},
      {"the first of two",
       {bek_line("B001", "1", "10.0", "0", ""), bek_curve()[0], bek_curve()[2], bek_curve()[3],
        bek_line("B001", "1", "60.0", "0", "")},
       10000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    basin_reset();
    storage_curve_reset();
    clear_messages();
    std::vector<std::string> lines = c.lines;
    for (const std::string& p : bek_curve()) lines.push_back(p);
    bek_file(lines);
    ASSERT_TRUE(read_one("B001")) << error_text();
    EXPECT_DOUBLE_EQ(BEK_GETPTR(1)->VOLMAX, c.capacity);
    FILE_CLOSE(BEK_FILE_UNIT);
  }
}

// Every fault of the file stops the basin with its message (0: none) and
// creates no record.
TEST_F(BasinRead, FaultyRecordsGiveTheirMessages) {
  const std::vector<std::string> curve = bek_curve();
  const auto with_curve = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
    for (const std::string& p : curve) head.push_back(p);
    for (const std::string& t : tail) head.push_back(t);
    return head;
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int message;
  } cases[] = {
      {"key missing", {bek_line("B002", "1", "10.0", "0", "")}, 150},
      // There but unreadable: no message 150 (the log names the line and the columns).
      {"capacity unreadable", with_curve({bek_line("B001", "1", "1x.0", "0", "")}), 0},
      {"mode 0", with_curve({bek_line("B001", "0", "10.0", "0", "")}), 1600},
      {"mode 3", with_curve({bek_line("B001", "3", "10.0", "0", "")}), 1600},
      {"mode blank", with_curve({bek_line("B001", "", "10.0", "0", "")}), 1600},
      {"capacity 0", with_curve({bek_line("B001", "1", "0.0", "0", "")}), 2000},
      {"start below 0", with_curve({bek_line("B001", "1", "10.0", "0", "-1.0")}), 2000},
      {"three functions", with_curve({bek_line("B001", "1", "10.0", "3", "")}), 2200},
      {"file ends in the curve", {bek_line("B001", "1", "10.0", "0", ""), curve[0], curve[1]}, 161},
      {"no curve", {bek_line("B001", "1", "10.0", "0", "")}, 161},
      {"one point", {bek_line("B001", "1", "10.0", "0", ""), curve[0], bek_end()}, 2234},
      {"not ascending",
       {bek_line("B001", "1", "10.0", "0", ""), curve[0], bek_point("101.0", "0.5", "1"),
        bek_point("101.5", "0.5", "1"), curve[2], bek_end()},
       2230},
      {"last volume 0.999",
       {bek_line("B001", "1", "10.0", "0", ""), curve[0], bek_point("101.0", "0.999", "1"), bek_end()},
       2231},
      {"file ends in the functions", with_curve({bek_line("B001", "1", "10.0", "1", "")}), 161},
      {"source 2", with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.source = "2"})}), 2201},
      {"receiver not below the basin",
       with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.target = "A009"})}), 2208},
      {"control without controls",
       with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.control = "5"})}), 2243},
      {"code digit 7", with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.digit = "7"})}), 2313},
      {"weir without structures file",
       with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.source = "3", .structure = "1"})}), 157},
      {"unreadable function line",
       with_curve({bek_line("B001", "1", "10.0", "1", "")}, {bek_function({.source = "x"})}), 161},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    basin_reset();
    storage_curve_reset();
    functions_reset();
    clear_messages();
    bek_file(c.lines);
    EXPECT_FALSE(read_one("B001"));
    EXPECT_TRUE(status_);
    EXPECT_EQ(errors(), c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
    EXPECT_EQ(BEK_GETPTR(1), nullptr);
    EXPECT_EQ(basin_state().NBEKUSED, 0);
    FILE_CLOSE(BEK_FILE_UNIT);
  }
}

// More than 200 curve points: message 153 with "BEK " and 200.
TEST_F(BasinRead, ACurveOfMoreThan200Points) {
  for (const int points : {200, 201}) {
    SCOPED_TRACE(points);
    basin_reset();
    storage_curve_reset();
    clear_messages();
    std::vector<std::string> lines{bek_line("B001", "1", "10.0", "0", "")};
    for (int j = 0; j < points; ++j)
      lines.push_back(bek_point(std::to_string(100 + j), std::to_string(j / double(points - 1)), "0"));
    lines.push_back(bek_end());
    bek_file(lines);
    EXPECT_EQ(read_one("B001"), points == 200) << error_text();
    if (points == 201) {
      EXPECT_EQ(errors(), std::vector<int>{153});
      EXPECT_NE(error_text().find("BEK"), std::string::npos);
      EXPECT_NE(error_text().find("200"), std::string::npos);
    }
    FILE_CLOSE(BEK_FILE_UNIT);
  }
}

// The structure of a weir or pipe function must be one of that kind.
TEST_F(BasinRead, AStructureOfAnotherKindGives2240) {
  hya_file({hya_weir({.id = "1", .ktr = "0"}), hya_pipe("2", "0", {})});
  ASSERT_TRUE(read_all());
  run_context_fill().has_hya = true;
  for (const auto& [source, structure, ok] : {std::tuple{"3", "2", false}, std::tuple{"4", "1", false},
                                             std::tuple{"3", "9", false}, std::tuple{"4", "2", true}}) {
    SCOPED_TRACE(std::string(source) + " " + structure);
    basin_reset();
    storage_curve_reset();
    clear_messages();
    std::vector<std::string> lines{bek_line("B001", "1", "10.0", "1", "")};
    for (const std::string& p : bek_curve()) lines.push_back(p);
    lines.push_back(bek_function({.source = source, .structure = structure}));
    bek_file(lines);
    EXPECT_EQ(read_one("B001"), ok);
    EXPECT_EQ(errors(), ok ? std::vector<int>{} : std::vector<int>{2240});
    FILE_CLOSE(BEK_FILE_UNIT);
  }
}

// A first volume and area other than 0 become 0 with a warning each.
TEST_F(BasinRead, TheCurvesFirstPointStartsAtZero) {
  bek_file({bek_line("B001", "1", "10.0", "0", ""), bek_point("100.0", "0.1", "3.0"),
            bek_point("101.0", "1.0", "4.0"), bek_end()});
  ASSERT_TRUE(read_one("B001")) << error_text();
  EXPECT_TRUE(warning_);
  const FKNLRecord* c = FKNLTMP_GETPTR(BEK_GETPTR(1)->FKNLID);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->VOL[0], 0.0);
  EXPECT_DOUBLE_EQ(c->A[0], 0.0);
}

// The start content: at least 1 m3, never above the capacity; the
// scenario start sets it in thousand m3.
TEST_F(BasinRead, StartContents) {
  BEK_RECORD& r = basin(10000.0, 0.0, 0, 1);
  const struct {
    double start, expected;
  } cases[] = {{0.0, 1.0}, {0.5, 1.0}, {4000.0, 4000.0}, {20000.0, 10000.0}};
  for (const auto& c : cases) {
    r.VOLSTART = c.start;
    r.VOLZU = {3.0, 3.0};
    ASSERT_TRUE(BEK_START(1));
    EXPECT_DOUBLE_EQ(r.VOLBEK[0], c.expected) << c.start;
    EXPECT_DOUBLE_EQ(r.VOLBEK[1], c.expected) << c.start;
    EXPECT_DOUBLE_EQ(r.VOLZU[0] + r.VOLZU[1], 0.0);
  }
  BEK_SETSTARTVOL(1, 2.5);
  EXPECT_DOUBLE_EQ(r.VOLSTART, 2500.0);
  BEK_SETSTARTVOL(1, 25.0);
  EXPECT_DOUBLE_EQ(r.VOLSTART, 10000.0);
  BEK_SETSTARTVOL(1, 0.0);
  EXPECT_DOUBLE_EQ(r.VOLSTART, 1.0);
  BEK_SETSTARTVOL(1, 2.5);
  BEK_RESETVOL(1);
  EXPECT_DOUBLE_EQ(r.VOLBEK[0], 2500.0);
  EXPECT_DOUBLE_EQ(r.VOLBEK[1], 2500.0);
  BEK_SETSTARTVOL(2, 5.0);  // outside: nothing
  EXPECT_DOUBLE_EQ(r.VOLSTART, 2500.0);
}

// The start waits for every record of the container.
TEST_F(BasinRead, TheStartNeedsEveryRecord) {
  basin(10000.0, 0.0, 0, 2);
  EXPECT_FALSE(BEK_START(1));
}

}  // namespace
}  // namespace qx::test
