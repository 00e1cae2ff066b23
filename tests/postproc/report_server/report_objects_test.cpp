// The report and item containers: creation in the first free slot, the
// values at creation, look-ups by name and index, the start of a report and
// the failures of a full or unallocatable container.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace qx::test {
namespace {

using ReportObjects = ReportTest;

// With room for one report the second create fails. RPT_INI(0) succeeds as well but leaves no
// slot, so the third create fails too, which makes the two equal entries.
TEST_F(ReportObjects, AFullOrEmptyReportContainerCreatesNothing) {
  const std::string full = "ERROR;" + cp("Kein Objekt mehr zur Verfügung <RPT_CREATE>");
  ASSERT_EQ(RPT_INI(1), 1);
  EXPECT_EQ(RPT_CREATE(), 1);
  EXPECT_EQ(RPT_CREATE(), 0);
  ASSERT_EQ(RPT_INI(0), 1);
  EXPECT_EQ(RPT_CREATE(), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{full, full}));
  EXPECT_EQ(RPT_GET(0), nullptr);
  // Index 1 was valid under the first RPT_INI; the second call dropped that report along with its
  // container.
  EXPECT_EQ(RPT_GET(1), nullptr);
  EXPECT_EQ(RPT_CHECK(1), 0);
  EXPECT_EQ(RPT_START(1), 0);
  RPT_END(1);  // nothing to end: the log stays open
  LOG_WRITE("still open");
  EXPECT_EQ(entries().back(), "PROGRESS; -still open");
}

TEST_F(ReportObjects, ValuesAtCreation) {
  ASSERT_EQ(RPT_INI(1), 1);
  ASSERT_EQ(RPT_CREATE(), 1);
  const RPT_REPORT* r = RPT_GET(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Id, 1);
  EXPECT_EQ(r->PageRows, 72);
  EXPECT_EQ(r->UnitReport, 11);
  EXPECT_EQ(r->UnitResult, 12);
  EXPECT_EQ(r->ReportSeperator.full(), "|");
  EXPECT_EQ(r->Header.CountRows, 0);
  EXPECT_EQ(r->Footer.CountRows, 0);
  EXPECT_FALSE(r->IsHeader || r->IsFooter || r->CreateHtml || r->CreatePdf || r->CreateReportResult);
  EXPECT_TRUE(r->OutputFile.empty() && r->ReportFile.empty() && r->PdfSrvPath.empty());

  ASSERT_EQ(RPT_ITEM_INI(1), 1);
  ASSERT_EQ(RPT_ITEM_CREATE("Qmax"), 1);
  const RPT_ITEM* it = RPT_ITEM_GET(1);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->Id, 1);
  EXPECT_EQ(it->Name.view(), "Qmax");
  EXPECT_EQ(it->Blank, 1);
  EXPECT_EQ(it->Factor, 1.0f);
  EXPECT_TRUE(it->AdjustLeft);
  EXPECT_FALSE(it->IsValue || it->HTMLCreateTable || it->IsRptResult);
  EXPECT_EQ(it->ValueRows, 0);
  EXPECT_EQ(it->UnitInput, 0);
  EXPECT_EQ(RPT_ITEM_CREATE("more"), 0);
  // The one slot is taken by "Qmax". With a kind given, entries() returns the bare text, without
  // the "ERROR;" that the unfiltered list carries.
  EXPECT_EQ(entries("ERROR"), (std::vector<std::string>{cp("Kein Objekt mehr zur Verfügung <RPT_ITEM_CREATE>")}));
  EXPECT_EQ(RPT_ITEM_GET(0), nullptr);
  EXPECT_EQ(RPT_ITEM_GET(2), nullptr);
}

TEST_F(ReportObjects, FindGivesTheFirstItemOfANameAndStartSetsTheInputUnits) {
  ASSERT_EQ(RPT_ITEM_INI(3), 1);
  ASSERT_EQ(RPT_ITEM_CREATE("A"), 1);
  ASSERT_EQ(RPT_ITEM_CREATE("X"), 2);
  // Trailing blanks do not count in a name, so this is a second "X". Creation accepts the
  // duplicate and gives it its own slot.
  ASSERT_EQ(RPT_ITEM_CREATE("X   "), 3);
  EXPECT_EQ(RPT_ITEM_FIND(3, "X"), 2);
  EXPECT_EQ(RPT_ITEM_FIND(3, "A  "), 1);
  EXPECT_EQ(RPT_ITEM_FIND(3, "none"), 0);
  // The first argument limits the search: with 1 only slot 1 ("A") is looked at, and the "X" in
  // slot 2 is not found.
  EXPECT_EQ(RPT_ITEM_FIND(1, "X"), 0);

  ASSERT_EQ(RPT_INI(1), 1);
  ASSERT_EQ(RPT_CREATE(), 1);
  EXPECT_EQ(RPT_SETITEMS(1, report_state().M_ITEM), 3);
  EXPECT_EQ(RPT_SETITEMS(2, report_state().M_ITEM), 0);
  RPT_GET(1)->CountItems = 3;
  EXPECT_EQ(RPT_CHECK(1), 1);
  // Values other than the start values, so that the reset to page 1 and row 0 shows.
  report_state().CurrentPage = 7;
  report_state().CurrentRow = 9;
  EXPECT_EQ(RPT_START(1), 1);
  EXPECT_EQ(report_state().CurrentPage, 1);
  EXPECT_EQ(report_state().CurrentRow, 0);
  // Items read on units 13, 14 and 15, directly after 11 and 12, the report and result units set
  // at creation.
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(RPT_ITEM_GET(k)->UnitInput, 12 + k);

  // The end closes the report unit and the log and releases both containers.
  ASSERT_EQ(unit_connect(11, dir_.file("out.txt"), unit_request_write()), UnitError::None);
  RPT_END(1);
  // Unit 11 was connected by hand because no report is generated here; without that, RPT_END would
  // have nothing to close.
  EXPECT_FALSE(unit_is_connected(11));
  EXPECT_FALSE(unit_is_connected(log_unit_));
  EXPECT_EQ(RPT_GET(1), nullptr);
  EXPECT_EQ(RPT_ITEM_GET(1), nullptr);
}

TEST_F(ReportObjects, AContainerThatCannotBeAllocatedEndsTheReadingWithTheTwoEntries) {
  const std::vector<std::string> two_items = {"[ITEMLIST]", "Start=", "A", "B", ""};
  // The limit is the largest count that can still be allocated: two items exceed 1, and further
  // down one report exceeds 0 while zero items fit.
  report_state().allocation_limit = 1;
  EXPECT_EQ(read_input(two_items), 0);
  std::vector<std::string> errors = entries("ERROR");
  EXPECT_EQ(errors, (std::vector<std::string>{"Fehler beim Allokieren der Containier <RPT_ITEM_INI>",
                                              "Fehler beim Allokieren der ITEM-Objekte!"}));
  // A failed reading must also release its input unit, or the next read_input would find it still
  // connected.
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_INPUT));

  // No items, so the item container fits; the report's does not.
  report_state().allocation_limit = 0;
  EXPECT_EQ(read_input({"[SETTINGS]", "PageRows=10"}), 0);
  errors = entries("ERROR");
  // The log keeps the two entries of the first reading, so the new ones are at index 2 and 3.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[2], "Fehler beim Allokieren der Containier <RPT_INI>");
  EXPECT_EQ(errors[3], "Fehler beim Allokieren der REPORT-Objekte!");
}

}  // namespace
}  // namespace qx::test
