// The item list and the item sections of a report-input file: which lines
// are headings, which section lines fill which item, the kinds of the item
// keys, the unreadable values and the limits.
#include <gtest/gtest.h>

#include "postproc/report_server/report_items.h"
#include "report_fixture.h"

namespace qx::test {
namespace {

using ReportItems = ReportTest;

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int32_t k = 1; RPT_ITEM_GET(k) != nullptr; ++k) out.push_back(RPT_ITEM_GET(k)->Name.str());
  return out;
}

TEST_F(ReportItems, HeadingsFollowTheStartLineUpToABlankLine) {
  ASSERT_EQ(read_input({"[ITEMLIST]", "Before", "Start=", "A", "#B", " C  ", "", "D"}), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", " C"}));
  EXPECT_EQ(RPT_GET(1)->CountItems, 2);
  ASSERT_EQ(read_input({"[ITEMLIST]", "Start=abc", "A"}), 1);  // the file ends the list
  EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
  ASSERT_EQ(read_input({"[ITEMLIST]", "A", "B", "", "[X]", "Start=", "C"}), 1);  // no Start line
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(entries("ERROR").empty());
}

TEST_F(ReportItems, ANegativeStartIsReportedAndGivesNoItems) {
  ASSERT_EQ(read_input({"[ITEMLIST]", "Start=-1", "A", ""}), 1);
  EXPECT_TRUE(names().empty());
  // Counted once for the item count, once for the report.
  const std::string e = "Key-Word Start in Section ITEMLIST kann nicht gelesen werden!";
  EXPECT_EQ(entries("ERROR"), (std::vector<std::string>{e, e}));
}

TEST_F(ReportItems, SectionLinesSelectTheFirstItemOfTheirName) {
  ASSERT_EQ(read_input({"[ITEMLIST]", "Start=", "X", "X", "A", "B", "", "[X]", "Label=x1", "", "[A]",
                        "Label=a", "[B]", "Label=b", "", "[ B ]", "Label=none", "", "[B]  ", "#Label=c",
                        "Blank=12"}),
            1);
  EXPECT_EQ(RPT_ITEM_GET(1)->Label.view(), "x1");
  EXPECT_TRUE(RPT_ITEM_GET(2)->Label.empty());
  // [B] directly after A's key lines is a key line of A, the later label wins.
  EXPECT_EQ(RPT_ITEM_GET(3)->Label.view(), "b");
  EXPECT_TRUE(RPT_ITEM_GET(4)->Label.empty());
  // A section that the file ends inside is applied.
  EXPECT_EQ(RPT_ITEM_GET(4)->Blank, 12);
  EXPECT_EQ(RPT_ITEM_GET(1)->Blank, 1);
}

TEST_F(ReportItems, KeyLinesByKind) {
  struct Case {
    std::string line;
    std::function<bool(const RPT_ITEM&)> holds;
  };
  const Case cases[] = {
      {"Label= x", [](const RPT_ITEM& i) { return i.Label.view() == " x"; }},
      {" Label=x", [](const RPT_ITEM& i) { return i.Label.empty(); }},
      {"Label =x", [](const RPT_ITEM& i) { return i.Label.view() == "x"; }},
      {"Label=", [](const RPT_ITEM& i) { return i.Label.empty(); }},
      {"Label", [](const RPT_ITEM& i) { return i.Label.empty(); }},
      {"Delimiter=TAB", [](const RPT_ITEM& i) { return i.Delimiter.view() == "\t"; }},
      {"Delimiter= TAB", [](const RPT_ITEM& i) { return i.Delimiter.view() == " TAB"; }},
      {"Delimiter=;", [](const RPT_ITEM& i) { return i.Delimiter.view() == ";"; }},
      {"IsValue=true", [](const RPT_ITEM& i) { return !i.IsValue; }},
      {"IsValue=TRUE", [](const RPT_ITEM& i) { return i.IsValue; }},
      {"IsValue=1", [](const RPT_ITEM& i) { return i.IsValue; }},
      {"IsValue=WAHR", [](const RPT_ITEM& i) { return !i.IsValue; }},
      {"Factor=1.5", [](const RPT_ITEM& i) { return i.Factor == 1.5f; }},
      {"Factor=2", [](const RPT_ITEM& i) { return i.Factor == 2.0f; }},
      {"Factor=1e3", [](const RPT_ITEM& i) { return i.Factor == 1000.0f; }},
      {"Blank=12", [](const RPT_ITEM& i) { return i.Blank == 12; }},
      {"Blank= - 3", [](const RPT_ITEM& i) { return i.Blank == 0; }},  // limited
      {"ValueRows=1 2", [](const RPT_ITEM& i) { return i.ValueRows == 12; }},
      {"ValueLength=  ", [](const RPT_ITEM& i) { return i.ValueLength == 0; }},
      {"RptNumber=-7", [](const RPT_ITEM& i) { return i.RptNumber == -7; }},
      {"ItemPosLeft=1|11|21", [](const RPT_ITEM& i) { return i.ItemPosLeft.view() == "1|11|21"; }},
      {"SearchString=Qmax ; x", [](const RPT_ITEM& i) { return i.SearchString.view() == "Qmax ; x"; }},
      {"Unknown=5", [](const RPT_ITEM& i) { return i.Blank == 1 && i.Label.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(read_input({"[ITEMLIST]", "Start=", "I", "", "[I]", "Label=seen", "Label=", c.line}), 1);
    // The first Label line sets "seen"; clear it to look at the case alone.
    RPT_ITEM probe = *RPT_ITEM_GET(1);
    if (probe.Label.view() == "seen") probe.Label.clear();
    EXPECT_TRUE(c.holds(probe));
  }
}

TEST_F(ReportItems, AnUnreadableNumberLeavesTheFieldWithAWarning) {
  const std::string hundred(100, '1');
  ASSERT_EQ(read_input({"[ITEMLIST]", "Start=", "I", "", "[I]", "ValueRows=4", "ValueRows=12a", "Factor=3",
                        "Factor=1,5", "LenOut=99999999999", "DecimalOut=" + hundred, "Blank=" + hundred.substr(0, 99)}),
            1);
  const RPT_ITEM* it = RPT_ITEM_GET(1);
  EXPECT_EQ(it->ValueRows, 4);
  EXPECT_EQ(it->Factor, 3.0f);
  EXPECT_EQ(it->LenOut, 0);
  EXPECT_EQ(it->DecimalOut, 0);
  std::vector<std::string> w = entries("WARNING");
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0], "Key-Word ValueRows in Section I kann nicht gelesen werden!");
  EXPECT_EQ(w[1], "Key-Word Factor in Section I kann nicht gelesen werden!");
  EXPECT_EQ(w[2], "Key-Word LenOut in Section I kann nicht gelesen werden!");
  EXPECT_EQ(w[3], "Key-Word DecimalOut in Section I kann nicht gelesen werden!");
  // 99 digits read as a field of 99 columns, and are beyond 32 bits.
  EXPECT_EQ(w[4], "Key-Word Blank in Section I kann nicht gelesen werden!");
}

TEST_F(ReportItems, CountsThatBoundWriteLoopsAreLimited) {
  ASSERT_EQ(read_input({"[ITEMLIST]", "Start=", "I", "", "[I]", "Blank=600", "RelativeCol=-3",
                        "EmptyRowsAbove=20000", "EmptyRowsBelow=-1", "RowsBelowSearchString=-2", "ValueRows=50000"}),
            1);
  const RPT_ITEM* it = RPT_ITEM_GET(1);
  EXPECT_EQ(it->Blank, 512);
  EXPECT_EQ(it->RelativeCol, 0);
  EXPECT_EQ(it->EmptyRowsAbove, 10000);
  EXPECT_EQ(it->EmptyRowsBelow, 0);
  EXPECT_EQ(it->RowsBelowSearchString, 0);
  EXPECT_EQ(it->ValueRows, 50000);
  const std::string head = "Datei \"" + input_ + "\", Section I, Key-Word ";
  EXPECT_EQ(entries("WARNING"), (std::vector<std::string>{
                                    head + "Blank: Wert 600 wird auf 512 begrenzt!",
                                    head + "RelativeCol: Wert -3 wird auf 0 begrenzt!",
                                    head + "EmptyRowsAbove: Wert 20000 wird auf 10000 begrenzt!",
                                    head + "EmptyRowsBelow: Wert -1 wird auf 0 begrenzt!",
                                    head + "RowsBelowSearchString: Wert -2 wird auf 0 begrenzt!",
                                }));
}

TEST_F(ReportItems, TheOlderReaderOfOneSectionByLookUps) {
  const std::string path = write("i.ini", {"[I]", "Label=lab", "Delimiter=TAB", "IsValue=WAHR", "Factor=2.5",
                                           "HTMLCreateTable=1", "ItemPosLeft=1|5", "LenOut=7", "[J]",
                                           "ValueRows=x"});
  ASSERT_EQ(RPT_ITEM_INI(2), 1);
  ASSERT_EQ(RPT_ITEM_CREATE("I"), 1);
  ASSERT_EQ(RPT_ITEM_CREATE("J"), 2);
  EXPECT_EQ(RPT_ITEM_READ(1, 20, path, false, "I"), 1);
  const RPT_ITEM* it = RPT_ITEM_GET(1);
  EXPECT_EQ(it->Label.view(), "lab");
  EXPECT_EQ(it->Delimiter.view(), "TAB");
  EXPECT_EQ(it->Blank, 0);  // missing: the look-up's default
  EXPECT_TRUE(it->IsValue);
  EXPECT_EQ(it->Factor, 2.5f);
  EXPECT_FALSE(it->AdjustLeft);
  EXPECT_EQ(it->ItemPosLeft.view(), "1|5");
  EXPECT_EQ(it->LenOut, 0);  // not a key of this reader
  EXPECT_FALSE(unit_is_connected(20));
  EXPECT_EQ(RPT_ITEM_READ(2, 20, path, false, "J"), 1);
  EXPECT_EQ(RPT_ITEM_GET(2)->Factor, 1.0f);
  EXPECT_TRUE(RPT_ITEM_GET(2)->AdjustLeft);
  EXPECT_EQ(RPT_ITEM_READ(3, 20, path, false, "I"), 0);
  // A unit that does not hold the file makes the first look-up fail.
  ASSERT_EQ(unit_connect(21, dir_.file("other.txt"), unit_request_write()), UnitError::None);
  EXPECT_EQ(RPT_ITEM_READ(1, 21, path, true, "I"), 0);
  EXPECT_EQ(entries("ERROR"), (std::vector<std::string>{"Key-Word InputFile in Section I kann nicht gelesen werden!"}));
  EXPECT_EQ(RPT_ITEM_READ(1, 20, dir_.file("none.ini"), false, "I"), 0);
}

}  // namespace
}  // namespace qx::test
