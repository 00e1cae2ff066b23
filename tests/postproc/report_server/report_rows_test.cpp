// The rows of an item: the value taken from another program's text file,
// its factor, the value line and the table rows in text and HTML, the entries
// in the result file, and HTML escaping of what comes from the input.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace qx::test {
namespace {

class ReportRows : public ReportTest {
 protected:
  // A report of the given items on out.txt (or out.html) with result file
  // out.res; `settings` and the item sections follow.
  int32_t run(const std::vector<std::string>& settings, const std::vector<std::string>& items,
              const std::vector<std::string>& sections) {
    std::vector<std::string> l = {"[SETTINGS]", key("ReportFile", "out.res"), "PageRows=0"};
    l.insert(l.end(), settings.begin(), settings.end());
    bool html = false;
    for (const std::string& s : settings) html = html || s == "CreateHtml=1";
    l.push_back(key("OutputFile", html ? "out.html" : "out.txt"));
    l.insert(l.end(), {"[ITEMLIST]", "Start="});
    l.insert(l.end(), items.begin(), items.end());
    l.push_back("");
    l.insert(l.end(), sections.begin(), sections.end());
    return generate(l);
  }
  // The report's item rows: the lines between the header's empty line and
  // the footer's, without the page breaks between items (PageRows 0: no
  // filler, a break after every item).
  std::vector<std::string> rows(const std::string& file = "out.txt") {
    std::vector<std::string> all = lines_in(file);
    if (all.size() < 2) return {};
    std::vector<std::string> out;
    for (size_t i = 1; i + 1 < all.size(); ++i) {
      if (all[i] == "" && i + 2 < all.size() - 1 && all[i + 1] == "\f" && all[i + 2] == "") {
        i += 2;
        continue;
      }
      out.push_back(all[i]);
    }
    return out;
  }
  std::string input(const std::vector<std::string>& lines) { return "InputFile=" + write("in.txt", lines); }
};

// Qmax in columns 3-6, 123.45 in columns 13-18.
const std::string k_qmax_line = "  Qmax      123.45";

TEST_F(ReportRows, AValueLineFromTheLineOfTheSearchString) {
  const std::string in = input({"head", k_qmax_line, "tail"});
  const std::vector<std::string> qmax = {"[Qmax]", in, "SearchString=Qmax", "IsValue=1", "ValuePosLeft=9",
                                         "ValueLength=10", "Label=Qmax:", "Blank=2", "IsRptResult=1"};
  ASSERT_EQ(run({"StartCol=5"}, {"Qmax"}, qmax), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"     Qmax:  123.45 "}));
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{"", "[Qmax]", "type=string", "value=123.45"}));

  // 123.45 read as single 123.449997, times 1000 is 123449.997: 123450.0 in F10.1.
  std::vector<std::string> scaled = qmax;
  scaled.insert(scaled.end(), {"Factor=1000", "LenOut=10", "DecimalOut=1"});
  ASSERT_EQ(run({"StartCol=5"}, {"Qmax"}, scaled), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"     Qmax:    123450.0 "}));
  EXPECT_EQ(lines_in("out.res")[3], "value=  123450.0");

  // Not found, or no value asked for: the label alone; the result takes the label.
  scaled[2] = "SearchString=Qmin";
  scaled[6] = "Label=Maximum";
  ASSERT_EQ(run({}, {"Qmax"}, scaled), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Maximum   "}));
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{"", "[Qmax]", "type=string", "value=Maximum"}));
}

TEST_F(ReportRows, ValueRowsBelowTheSearchString) {
  const std::vector<std::string> item = {"[V]", "SearchString=S", "RowsBelowSearchString=2", "ValueRows=3",
                                         "IsValue=1", "ValuePosLeft=1", "ValueLength=2", "Blank=0"};
  // The line with the search string is the 1st; values from the 3rd, 4th and 5th.
  std::vector<std::string> with_input = item;
  with_input.push_back(input({"x", "S here", "l2", "v3", "v4", "v5", "v6"}));
  ASSERT_EQ(run({}, {"V"}, with_input), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"v3 ", "v4 ", "v5 "}));
  with_input.back() = input({"S here", "l2", "v3"});
  ASSERT_EQ(run({}, {"V"}, with_input), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"v3 "}));
  // The file ends while the rows below are skipped: no value.
  with_input.back() = input({"S here", "l2"});
  ASSERT_EQ(run({}, {"V"}, with_input), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{" "}));
  // Empty rows above and below the item, and a start column beyond the line.
  with_input.back() = input({"S", "", "ab"});
  with_input.insert(with_input.end(), {"EmptyRowsAbove=1", "EmptyRowsBelow=2", "RelativeCol=-9", "ValuePosLeft=-3"});
  ASSERT_EQ(run({"StartCol=4"}, {"V"}, with_input), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"", "     ", "", ""}));
}

TEST_F(ReportRows, TwoItemsOfOneNameTakeTheFirstOnesSettings) {
  ASSERT_EQ(run({}, {"Q", "Q"}, {"[Q]", input({"Q 12"}), "SearchString=Q", "IsValue=1", "ValuePosLeft=3",
                                 "ValueLength=2", "Label=q", ""}),
            1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"q 12 ", "q 12 "}));
}

TEST_F(ReportRows, TextTableRowsByDelimiterAndByPositions) {
  const std::vector<std::string> table = {"[T]", "SearchString=#", "RowsBelowSearchString=1", "ValueRows=2",
                                          "IsValue=1", "ValuePosLeft=1", "ValueLength=40", "HTMLCreateTable=1",
                                          "IsRptResult=1", "Label=L", "Delimiter=;"};
  std::vector<std::string> t = table;
  t.push_back(input({"#", "a;b;c", "a;;c"}));
  ASSERT_EQ(run({}, {"T"}, t), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"L|a|b|c", "L|a|c"}));
  // Without a table header: rows only, numbered from RptNumber (0) on.
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{" 0=L|a|b|c", " 1=L|a|c"}));

  t.back() = input({"#", "a;b;", ";b"});
  t[9] = "Label=";
  ASSERT_EQ(run({"StartCol=2"}, {"T"}, t), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"  a|b", "  -|b"}));

  // Positions 1|11|21, length 10 for all: three cells of 10 columns.
  t = table;
  t[10] = "ItemPosLeft=1|11|21";
  t.insert(t.end(), {"ItemLength=10", "ValueRows=1", input({"#", "  1.5       22.25     333.0  "})});
  ASSERT_EQ(run({}, {"T"}, t), 1);
  // The value lost its leading blanks before the cells are cut.
  EXPECT_EQ(rows(), (std::vector<std::string>{"L1.5       22.25     333.0"}));
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{" 0=L|1.5|22.25|333.0"}));

  // One cell: position and length 1 or more, else no row.
  t[10] = "ItemPosLeft=3";
  t.back() = input({"#", "abcdef"});
  ASSERT_EQ(run({}, {"T"}, t), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"L|cdef"}));
  t[10] = "ItemPosLeft=0";
  ASSERT_EQ(run({}, {"T"}, t), 1);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{" 0="}));
}

TEST_F(ReportRows, ABlankSeparatorIsDroppedAfterTheLabel) {
  ASSERT_EQ(read_input({"[SETTINGS]", key("OutputFile", "out.txt"), key("ReportFile", "out.res"), "[ITEMLIST]",
                        "Start=", "T", "", "[T]", input({"1.2;3.4"}), "SearchString=.", "IsValue=1",
                        "ValuePosLeft=1", "ValueLength=9", "HTMLCreateTable=1", "Delimiter=;", "Label=Max",
                        "IsRptResult=1"}),
            1);
  RPT_GET(1)->ReportSeperator = " ";
  RPT_GET(1)->PageRows = 0;
  RPT_START(1);
  ASSERT_EQ(RPT_GENERATE(1), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Max1.2 3.4"}));
  EXPECT_EQ(lines_in("out.res"), (std::vector<std::string>{" 0=Max1.2 3.4"}));
}

TEST_F(ReportRows, HtmlRowsEscapeWhatComesFromTheInput) {
  const std::string in = input({"V <b>&;x", "W a;b"});
  ASSERT_EQ(run({"CreateHtml=1"}, {"V", "W"},
                {"[V]", in, "SearchString=V", "IsValue=1", "ValuePosLeft=3", "ValueLength=8", "HTMLStart=<p>",
                 "HTMLEnd=</p>", "Label=<i>V</i>", "Blank=0", "", "[W]", in, "SearchString=W", "IsValue=1",
                 "ValuePosLeft=3", "ValueLength=3", "HTMLCreateTable=1", "HTMLStart=<td>", "HTMLEnd=</td>",
                 "Delimiter=;", "HTMLTableHeader=<table>", "HTMLTableFooter=</table>", "IsRptResult=1",
                 "TableRows=1", "RptNumber=5"}),
            1);
  EXPECT_EQ(rows("out.html"), (std::vector<std::string>{"<p><i>V</i>&lt;b&gt;&amp;;x </p>", "<table>", "<tr>",
                                                        "<td>a</td>", "<td>b</td>", "</tr>", "</table>"}));
  // The result file keeps the bytes.
  EXPECT_EQ(lines_in("out.res"),
            (std::vector<std::string>{"", "[W]", "type=table", "dataRows= 1", "separator=|", " 5=a|b"}));
  // A cell from the input is escaped too.
  write("in.txt", {"W <b>&;c"});
  ASSERT_EQ(run({"CreateHtml=1"}, {"W"},
                {"[W]", "InputFile=" + dir_.file("in.txt"), "SearchString=W", "IsValue=1", "ValuePosLeft=3",
                 "ValueLength=9", "HTMLCreateTable=1", "Delimiter=;", "HTMLStart=<td>", "HTMLEnd=</td>"}),
            1);
  EXPECT_EQ(rows("out.html"), (std::vector<std::string>{"<tr>", "<td>&lt;b&gt;&amp;</td>", "<td>c</td>", "</tr>"}));
}

TEST_F(ReportRows, TableResultRowsAreNumberedFromRptNumber) {
  struct Case {
    int32_t first;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{5, {" 5=Lv|1", " 6=Lv|2"}}, Case{1, {" 1=Lv|1", " 2=Lv|2"}},
                        Case{100, {"**=Lv|1", "**=Lv|2"}}, Case{-9, {"-9=Lv|1", "-8=Lv|2"}}}) {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(run({}, {"Levels"},
                  {"[Levels]", input({"#", "1", "2", "3"}), "SearchString=#", "RowsBelowSearchString=1",
                   "ValueRows=2", "IsValue=1", "ValuePosLeft=1", "ValueLength=1", "HTMLCreateTable=1",
                   "Delimiter=;", "Label=Lv", "IsRptResult=1", "HTMLTableHeader=<table>", "TableRows=3",
                   "RptNumber=" + std::to_string(c.first)}),
              1);
    std::vector<std::string> want = {"", "[Levels]", "type=table", "dataRows= 3", "separator=|"};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(lines_in("out.res"), want);
  }
}

TEST_F(ReportRows, AMissingInputIsAnErrorAndTheRowKeepsItsLabel) {
  ASSERT_EQ(run({}, {"Q"}, {"[Q]", key("InputFile", "none.txt"), "SearchString=Q", "IsValue=1", "Label=q",
                            "ValuePosLeft=1", "ValueLength=3"}),
            1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"q  "}));
  EXPECT_EQ(entries("ERROR"), (std::vector<std::string>{"Input-Datei " + dir_.file("none.txt") + " bei Item ` Q`" +
                                                         cp(" kann nicht geöffnet werden!")}));
}

TEST_F(ReportRows, AnItemNeverReadsOnAUnitThatHoldsAnotherFile) {
  // Item 1 reads on unit 13, which holds another file here.
  const std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(13, other, unit_request_write()), UnitError::None);
  ASSERT_EQ(unit_write_line(13, "kept"), UnitError::None);
  ASSERT_EQ(run({}, {"Q"}, {"[Q]", input({"Q 7"}), "SearchString=Q", "IsValue=1", "ValuePosLeft=3",
                            "ValueLength=1", "Label=q"}),
            1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"q 7 "}));
  ASSERT_TRUE(unit_is_connected(13));
  EXPECT_EQ(unit_connection(13)->name, other);
  unit_flush(13);
  EXPECT_EQ(TempDir::read(other), "kept\n");
}

}  // namespace
}  // namespace qx::test
