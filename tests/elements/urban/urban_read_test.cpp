// The urban-area file: layouts, the record search, curve lines, every
// check with its message, the completion of the values and the groundwater
// link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/urban/urban_fixture.h"
#include "support/message_numbers.h"

namespace {

using namespace qx;
using qx::test::UrbanTest;
using qx::test::UrbRec;
using qx::test::urb_point;

// Each case writes a small urban-area file, opens it on its unit, reads a key into a new slot
// through the fixture's read(), and compares the stored records and the numbers of the messages
// collected. The fixture starts each test afresh, but cases inside a test share the module, the
// message list and the run context. They therefore call urban_reset() and mostly clear_messages()
// before the next file is written, as slots and messages would otherwise carry over. Expected
// values hold either what was written, its completed form or what stands in for a column the
// layout does not read.
class UrbanRead : public UrbanTest {};

// A record that fills every column, also those only some layouts read.
UrbRec full_record() {
  // The values differ from what the fields hold when their column is not read: a consumed share of
  // 0.5 against 1, a factor of 3 against 1. The supply of 0.5 has to stay between 0 and 1, because
  // mode 1 takes it as a share and refuses 1.5.
  UrbRec r;
  r.mode = "1";
  r.zumean = "0.5";
  r.gwmode = "4";
  r.qm = "1";
  r.useshare = "0.5";
  r.gwmax = "0.3";
  r.zrefactor = "3";
  r.gwshare = "0.25";
  return r;
}

TEST_F(UrbanRead, TheLayoutTextDecidesWhichColumnsAreRead) {
  struct Case {
    std::string version;  // empty: no [SETTINGS] at all
    UrbLayout layout;
  };
  // The layouts do not follow the size of the version: 2.2 gets layout C like 1.2 and a file
  // without settings, not the layout of 2.1. The text 2.10 counts as 2.1.
  for (const Case& c : std::vector<Case>{{"", UrbLayout::C},
                                         {"1.0", UrbLayout::C},
                                         {"1.2", UrbLayout::C},
                                         {"2.2", UrbLayout::C},
                                         {"2.0", UrbLayout::B},
                                         {"2.1", UrbLayout::A},
                                         {"2.10", UrbLayout::A}}) {
    SCOPED_TRACE(c.version);
    urban_reset();
    urb_file({full_record().line()}, c.version);
    ASSERT_TRUE(read("U001"));
    EXPECT_EQ(URB_LAYOUT_OF(urban_state().file.VERSION), c.layout);
    const URB_RECORD& r = rec();
    const UDE_RECORD& d = *URB_GETDEMAND(last_);
    // The mode, groundwater use mode and consumed share are read in layouts A and B, the last
    // three demand values in A alone. Where a column is not read, the share and the factor become
    // 1 and the others 0, whatever the record says there.
    const bool ab = c.layout != UrbLayout::C, a = c.layout == UrbLayout::A;
    EXPECT_EQ(r.URBMODE, ab ? 1 : 0);
    EXPECT_EQ(r.GWMODE, ab ? 4 : 0);
    EXPECT_EQ(r.USESHARE, ab ? 0.5f : 1.0f);
    EXPECT_EQ(d.ZREFACTOR, a ? 3.0f : 1.0f);
    EXPECT_EQ(d.GWMAX, a ? 0.3f : 0.0f);
    EXPECT_EQ(d.GWSHARE, a ? 0.25f : 0.0f);
    EXPECT_EQ(URB_GETPROZ(last_)->SHARE, 0.25f);
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(UrbanRead, TheFirstRecordOfAKeyInAnyLetterCaseIsFound) {
  UrbRec lower;
  lower.key = "u002";
  lower.qm = "4";
  UrbRec second = lower;
  second.qm = "9";
  // Three areas are announced because each read() takes a new slot, also the one that fails; U003
  // thus fails in the search and not for want of a slot. U001 stands above u002 but is read after
  // it, so the search must not depend on where the last one ended.
  urb_file({"* a line that does not read: 1 2 3 x", UrbRec{}.line(), lower.line(), second.line()}, "2.1", 3);
  ASSERT_TRUE(read("U002"));
  EXPECT_EQ(URB_GETDEMAND(last_)->QM, 4.0f);
  ASSERT_TRUE(read("U001"));
  EXPECT_FALSE(read("U003"));
  EXPECT_EQ(errors(), std::vector<int>{150});
}

TEST_F(UrbanRead, CurveLines) {
  UrbRec c;
  c.splitkind = "3";
  c.qz = "-1";  // the first point is raised to 0
  c.qa = "-1";
  // Thirty lines below the record: 26 points, the line of point 27 read and
  // dropped, no message.
  std::vector<std::string> lines{c.line()};
  // The record itself carries point 1, so k is the number of the point and its values are k - 1.
  // Point 26, the last one kept, is index 25 with 25.0.
  for (int k = 2; k <= 31; ++k) lines.push_back(urb_point(std::to_string(k - 1), std::to_string(k - 1)));
  UrbRec next;
  next.key = "U002";
  lines.push_back(next.line());
  std::string text = "[SETTINGS]\r\nVERSION=2.1\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  // The lines are built at run time and urb_file() takes only an initializer list, so the text is
  // opened directly and the areas are allocated here.
  urb_open(text);
  ASSERT_TRUE(URB_ALLOCATE(2));
  ASSERT_TRUE(read("U001"));
  const UKNL_RECORD& k = *URB_GETKNL(last_);
  EXPECT_EQ(k.NPOINTS, 26);
  EXPECT_EQ(k.QZST[0], 0.0f);
  EXPECT_EQ(k.QAST[0], 0.0f);
  EXPECT_EQ(k.QZST[25], 25.0f);
  EXPECT_FALSE(k.LKNLExpol);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());

  // Two points end at the next record; one point is too few.
  struct Case {
    std::vector<std::string> below;
    int32_t points;
  };
  // The record counts as the first point, so one line below it makes two. In the third case the
  // unreadable x ends the curve, and the good point after it is not picked up. The end of the file
  // ends a curve as a next record does.
  for (const Case& cs : std::vector<Case>{{{urb_point("1", "0.5"), next.line()}, 2},
                                          {{urb_point("1", "0.5")}, 2},
                                          {{urb_point("1", "0.5"), urb_point("x", "1"), urb_point("2", "1")}, 2},
                                          {{next.line()}, 1},
                                          {{}, 1}}) {
    SCOPED_TRACE(cs.points);
    urban_reset();
    clear_messages();
    std::string t = "[SETTINGS]\r\nVERSION=2.1\r\n" + c.line() + "\r\n";
    for (const std::string& l : cs.below) t += l + "\r\n";
    urb_open(t);
    ASSERT_TRUE(URB_ALLOCATE(1));
    const bool ok = read("U001");
    EXPECT_EQ(ok, cs.points >= 2);
    if (ok) {
      EXPECT_EQ(URB_GETKNL(last_)->NPOINTS, cs.points);
      EXPECT_TRUE(errors().empty());
    } else {
      EXPECT_EQ(errors(), std::vector<int>{154});
      // A refused area is not counted as created.
      EXPECT_EQ(urban_state().NURBREC, 0);
    }
  }
}

TEST_F(UrbanRead, CurveOutflowsAboveOneOnlyInLayoutTwoZero) {
  UrbRec c;
  c.splitkind = "3";
  c.qz = "0";
  c.qa = "0";
  // The same curve, with an outflow of 5 at an inflow of 10, is kept as written in 2.1 and refused
  // with 163 in 2.0.
  for (const std::string version : {"2.1", "2.0"}) {
    SCOPED_TRACE(version);
    urban_reset();
    clear_messages();
    urb_file({c.line(), urb_point("10", "5")}, version);
    const bool ok = read("U001");
    if (version == "2.1") {
      EXPECT_TRUE(ok);
      EXPECT_EQ(URB_GETKNL(last_)->QAST[1], 5.0f);
      EXPECT_TRUE(errors().empty());
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(errors(), std::vector<int>{163});
    }
  }
  // Inflows that do not rise.
  urban_reset();
  clear_messages();
  // Two equal inflows of 1 are enough for the refusal: the inflows have to rise strictly, whatever
  // the outflows do.
  urb_file({c.line(), urb_point("1", "0.5"), urb_point("1", "0.7")});
  EXPECT_FALSE(read("U001"));
  EXPECT_EQ(errors(), std::vector<int>{155});
}

TEST_F(UrbanRead, SplitValuesCompleted) {
  struct Case {
    std::string splitkind, threshold, sharpness, percent;
    std::vector<int> warnings, errors;
    float value;  // threshold, or the share
    float sharpness_stored = 0.0f;
  };
  // A threshold of 0 and one of -1 both end as 1.01e-4, and a sharpness of 0 or -2 as 1, but only
  // the negative ones warn. A sharpness between 0 and 1 is an error. Number 1803 is a warning for
  // the percentage and an error for the sharpness, so the two lists are compared apart.
  for (const Case& c : std::vector<Case>{
           {"2", "", "", "-20", {1803}, {}, 0.0f},
           {"2", "", "", "150", {1805}, {}, 1.0f},
           {"2", "", "", "25", {}, {}, 0.25f},
           {"1", "0", "0", "", {}, {}, 1.01e-4f, 1.0f},
           {"1", "-1", "-2", "", {1801, 1802}, {}, 1.01e-4f, 1.0f},
           {"1", "2", "1.5", "", {}, {}, 2.0f, 1.5f},
           {"1", "2", "6", "", {}, {}, 2.0f, 6.0f},
           {"1", "2", "0.5", "", {}, {1803}, 0.0f},
       }) {
    SCOPED_TRACE(c.splitkind + " " + c.threshold + " " + c.sharpness + " " + c.percent);
    urban_reset();
    clear_messages();
    // The flag belongs to the fixture and read() only hands out its address; without this a
    // warning of an earlier case would still be set.
    warning_ = false;
    UrbRec r;
    r.splitkind = c.splitkind;
    r.threshold = c.threshold;
    r.sharpness = c.sharpness;
    r.percent = c.percent;
    urb_file({r.line()});
    const bool ok = read("U001");
    EXPECT_EQ(ok, c.errors.empty());
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warning_, !c.warnings.empty());
    if (!ok) continue;
    if (c.splitkind == "2") {
      EXPECT_EQ(URB_GETPROZ(last_)->SHARE, c.value);
    } else {
      EXPECT_EQ(URB_GETSCHW(last_)->SCHWELLE, c.value);
      EXPECT_EQ(URB_GETSCHW(last_)->TRENN, c.sharpness_stored);
      // This look-up takes no slot number; with a single area read it gives that area's threshold.
      EXPECT_EQ(URB_GETSCHWELLE1(), c.value);
    }
  }
}

TEST_F(UrbanRead, EveryCheckIsReportedBeforeTheAreaIsRefused) {
  // Supply kind 3, demand kind 0, mode 2, groundwater use mode 5 and a
  // retention of 0: five errors, in the order of the checks.
  UrbRec r;
  r.zukind = "3";
  r.dekind = "0";
  r.mode = "2";
  r.gwmode = "5";
  r.retention = "0";
  urb_file({r.line()});
  EXPECT_FALSE(read("U001"));
  // The comparison covers order and repeats. The supply kind and the demand kind share number
  // 1800, so it has to appear twice.
  EXPECT_EQ(errors(), (std::vector<int>{1800, 1800, 1807, 1808, 1805}));
  EXPECT_EQ(urban_state().NURBREC, 0);
  const std::string text = error_text();
  EXPECT_NE(text.find("(=default source/sink)"), std::string::npos);
  EXPECT_NE(text.find("is the value for retention invalid!"), std::string::npos);
}

TEST_F(UrbanRead, ValueChecksWithTheirMessages) {
  struct Case {
    std::string name;
    UrbRec r;
    bool jgg, wgg;
    std::vector<int> errors, warnings;
  };
  // Builds a record from the defaults and lets the lambda change only the columns a case is about.
  const auto with = [](auto f) {
    UrbRec r;
    f(r);
    return r;
  };
  // The flags jgg and wgg say whether the run has annual and weekly cycles. A share of -0.5 in
  // mode 1 gives the warning for negative means and is refused as well, while -2 in the
  // source/sink form only warns. A blank series number is refused like -1 when the kind is 2.
  const std::vector<Case> cases{
      {"negative means", with([](UrbRec& r) { r.zumean = "-2"; r.qm = "-1"; }), false, false, {}, {1800, 1800}},
      {"loss share above 1", with([](UrbRec& r) { r.mode = "1"; r.zumean = "1.5"; }), false, false, {1806}, {}},
      {"loss share below 0", with([](UrbRec& r) { r.mode = "1"; r.zumean = "-0.5"; }), false, false, {1806}, {1800}},
      {"supply cycles missing", with([](UrbRec& r) { r.zu_wgg = "1"; r.zu_jgg = "2"; }), false, false, {157, 157}, {}},
      {"demand cycles missing", with([](UrbRec& r) { r.de_wgg = "1"; r.de_jgg = "2"; }), false, false, {157, 157}, {}},
      {"cycles present", with([](UrbRec& r) { r.de_wgg = "1"; r.de_jgg = "2"; }), true, true, {}, {}},
      {"series cycles not checked", with([](UrbRec& r) { r.zukind = "2"; r.zu_series = "3"; r.zu_wgg = "1"; }), false,
       false, {}, {}},
      {"series numbers below 1", with([](UrbRec& r) { r.zukind = "2"; r.dekind = "2"; r.de_series = "-1"; }), false,
       false, {1801, 1801}, {}},
      // The groundwater cycle is an annual cycle.
      {"groundwater cycle, no annual cycles", with([](UrbRec& r) { r.gwcycle = "3"; }), false, true, {157}, {}},
      {"groundwater cycle, no weekly cycles", with([](UrbRec& r) { r.gwcycle = "3"; }), true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    urban_reset();
    clear_messages();
    // The check happens during the read and urban_reset() is not relied on for the run context, so
    // both flags are set for each case before it.
    run_context_fill().has_jgg = c.jgg;
    run_context_fill().has_wgg = c.wgg;
    urb_file({c.r.line()});
    EXPECT_EQ(read("U001"), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
  }
  // The annual cycle of the groundwater is named in its message.
  urban_reset();
  clear_messages();
  run_context_fill().has_jgg = false;
  run_context_fill().has_wgg = true;
  urb_file({with([](UrbRec& r) { r.gwcycle = "3"; }).line()});
  EXPECT_FALSE(read("U001"));
  // Number 157 is the same for annual and weekly cycles; only the text tells which one is missing.
  EXPECT_NE(error_text().find("*. JGG"), std::string::npos);
}

TEST_F(UrbanRead, MeansSharesAndFactorsCompleted) {
  // None of these values refuses the area. Negative means change their sign (-2 becomes 2),
  // whereas shares and factors are cut to their limits: 3 and 1.5 become 1, -1 and -2 become 0.
  UrbRec r;
  r.zumean = "-2";
  r.zu_series = "5";  // not kept for a mean
  r.qm = "-1.5";
  r.useshare = "3";
  r.gwmax = "-1";
  r.zrefactor = "-2";
  r.gwshare = "1.5";
  urb_file({r.line()});
  ASSERT_TRUE(read("U001"));
  const UZU_RECORD& z = *URB_GETSUPPLY(last_);
  const UDE_RECORD& d = *URB_GETDEMAND(last_);
  EXPECT_EQ(z.ZUMEAN, 2.0f);
  EXPECT_EQ(z.ZRENR, 0);
  EXPECT_EQ(d.QM, 1.5f);
  EXPECT_EQ(rec().USESHARE, 1.0f);
  EXPECT_EQ(d.GWMAX, 0.0f);
  EXPECT_EQ(d.ZREFACTOR, 0.0f);
  EXPECT_EQ(d.GWSHARE, 1.0f);

  // A blank consumed share is the smallest one; in mode 1 a supply share
  // of 0 keeps the whole inflow.
  urban_reset();
  UrbRec l;
  l.mode = "1";
  l.zumean = "0";
  l.useshare = "";
  // Layout 2.0 is enough here, as it reads the mode and the consumed share; a layout C file would
  // ignore both and give a share of 1.
  urb_file({l.line()}, "2.0");
  ASSERT_TRUE(read("U001"));
  EXPECT_EQ(URB_GETSUPPLY(last_)->ZUMEAN, 1.0f);
  EXPECT_EQ(rec().USESHARE, 2e-6f);
}

TEST_F(UrbanRead, GroundwaterBelowOutletTwoFirst) {
  groundwater_stubs();
  struct Case {
    std::string out1, out2;
    int32_t igrw;
  };
  // With both outlets on storages, outlet 2 wins (G002, storage 7). S001 is unknown to the look-up
  // and gives 0, so the second case falls back to outlet 1 and storage 4.
  for (const Case& c : std::vector<Case>{{"G001", "G002", 7}, {"G001", "S001", 4}, {"S001", "", 0}, {"", "G001", 4}}) {
    SCOPED_TRACE(c.out1 + "/" + c.out2);
    urban_reset();
    urb_file({UrbRec{}.line()});
    ASSERT_TRUE(read("U001", c.out1, c.out2));
    EXPECT_EQ(rec().IGRW, c.igrw);
  }
  // A loss-type area linked to a storage needs the groundwater exchanges.
  urban_reset();
  UrbRec loss;
  loss.mode = "1";
  loss.zumean = "0.5";
  loss.gwmode = "4";
  urb_file({loss.line()});
  ASSERT_TRUE(read("U001", "", "G002"));
  // Keeps the stub table, since the row's pointer is replaced several times below; the copy also
  // supplies the slots of the reduced table and is put back at the end.
  const GroundwaterExchangeOps* exchanges = element_kind_table().grw.groundwater;
  element_kind_table().grw.groundwater = nullptr;
  urban_reset();
  urb_file({loss.line()});
  EXPECT_FALSE(read("U001", "", "G002"));
  EXPECT_EQ(log_count("ERROR", "Groundwater exchange of urban areas (element U001) is not available"), 1);
  // A row that cannot tell a storage's volume cannot answer a withdrawal;
  // an area that only returns water needs no more than the inflow.
  const GroundwaterExchangeOps no_volume{.ADDINFLOW = exchanges->ADDINFLOW, .WITHDRAW = exchanges->WITHDRAW};
  // The row holds only a pointer, so the local table has to outlive the reads that follow; the
  // pointer is cleared again after them.
  element_kind_table().grw.groundwater = &no_volume;
  urban_reset();
  urb_file({loss.line()});
  EXPECT_FALSE(read("U001", "", "G002"));
  // The log is not emptied between the cases, so the count includes the entry of the first
  // refusal.
  EXPECT_EQ(log_count("ERROR", "Groundwater exchange of urban areas (element U001) is not available"), 2);
  UrbRec returns = loss;
  returns.gwmode = "";
  urban_reset();
  urb_file({returns.line()});
  EXPECT_TRUE(read("U001", "", "G002"));
  element_kind_table().grw.groundwater = nullptr;
  // Not linked, or the source/sink form: no exchange needed.
  urban_reset();
  urb_file({loss.line()});
  EXPECT_TRUE(read("U001", "", "S001"));
  urban_reset();
  UrbRec sink;
  sink.gwmode = "4";
  urb_file({sink.line()});
  EXPECT_TRUE(read("U001", "", "G002"));
  element_kind_table().grw.groundwater = exchanges;

  // Without a groundwater look-up no storage is linked.
  element_kind_table_reset();
  urban_reset();
  urb_file({UrbRec{}.line()});
  ASSERT_TRUE(read("U001", "G001", "G002"));
  EXPECT_EQ(rec().IGRW, 0);
}

TEST_F(UrbanRead, SlotsCreationAndTheSetUpsErrorFlag) {
  urb_file({UrbRec{}.line()}, "2.1", 2);
  // With the set-up's error flag set, the record is read and tested but
  // nothing is created.
  ElementReadArgs a;
  // This takes slot 1 of 2. It is kept for both reads below, which shows that a read creating
  // nothing leaves the slot usable.
  a.object_index = URB_NEWID();
  a.key = "U001";
  // The flag goes in as well as out: already true, it stops the creation, so the start of slot 1
  // fails too.
  bool error = true;
  EXPECT_FALSE(URB_READ(a, error));
  EXPECT_EQ(urban_state().NURBREC, 0);
  EXPECT_FALSE(URB_START(1));
  error = false;
  EXPECT_TRUE(URB_READ(a, error));
  EXPECT_FALSE(error);
  EXPECT_EQ(URB_NEWID(), 2);
  EXPECT_EQ(URB_NEWID(), 0);  // full
  EXPECT_EQ(errors(), std::vector<int>{50});
  // A slot counts as used once it is handed out, even with no record read into it; 3 lies beyond
  // the two announced.
  EXPECT_TRUE(URB_ISUSED(2));
  EXPECT_FALSE(URB_ISUSED(3));
  // One of the two announced was created.
  EXPECT_FALSE(URB_START(1));
  URB_FREE();
  EXPECT_EQ(urban_state().NURB, 0);
  EXPECT_EQ(URB_GET(1), nullptr);
  // Allocating no areas succeeds, and a request for a slot then gives 0 as it does when all are
  // taken.
  EXPECT_TRUE(URB_ALLOCATE(0));
  EXPECT_EQ(URB_NEWID(), 0);
}

}  // namespace
