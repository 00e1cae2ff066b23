/*
 * Feeds small semicolon-separated logs to HTML_TABLE_WRITE and compares the HTML it produces line
 * by line. The fixture's run() stores the log, connects the output unit, calls the writer,
 * disconnects and reads the file back; head(), row() and join() build the lines expected. The
 * caller connects the output unit and finds it still connected afterwards, whereas the input unit
 * goes in free and must come back free.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/html_table.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "output_lines.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

constexpr int32_t kIn = 61;
constexpr int32_t kOut = 62;

using Lines = std::vector<std::string>;

// Eleven lines, so the first data row begins at index 11 of the output. Both texts go in as given,
// without escaping.
Lines head(const std::string& caption_name, const std::string& page) {
  return {"<table cellpadding=\"4\" cellspacing=\"0\">",
          "<caption align=\"left\"><h5><a name=\"" + caption_name + "\">" + caption_name +
              "</a> / <a href=\"" + page + ".html\">zum Seitenanfang</a></h5></caption>",
          "<tr>",
          "<th align=\"center\">Nr</th>",
          "<th align=\"center\">Eintrag</th>",
          "<th>Bemerkung</th>",
          "<th align=\"center\">Datum</th>",
          "<th align=\"center\">Rohdaten</th>",
          "<th align=\"center\">Produktion</th>",
          "<th align=\"left\">Identifikation</th>",
          "</tr>"};
}

// Nine lines: row k, counted from 0, begins at index 11 + 9k, with its number at +1 and its entry
// at +2. The caller passes nr already padded to three characters.
Lines row(const std::string& nr, const std::string& entry, const std::string& remark,
          const std::string& date, const std::string& raw, const std::string& prod,
          const std::string& ident) {
  return {"<tr>",
          "<td align=\"center\">" + nr + "</td>",
          "<td align=\"center\">" + entry + "</td>",
          "<td>" + remark + "</td>",
          "<td align=\"center\">" + date + "</td>",
          "<td align=\"center\">" + raw + "</td>",
          "<td align=\"center\">" + prod + "</td>",
          "<td align=\"left\">" + ident + "</td>",
          "</tr>"};
}

Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The first line has an empty item between separators, the third holds WARN only in its remark and
// ends in CR LF, and the last is empty.
const std::string kLog =
    "7;INFO;Start;Task begun;14.12.2026;;x;T1\n"
    "12;WARNING;Disk;Low space;15.12.2026;a;b;T2\n"
    "13;INFO;Note;saw WARN here\r\n"
    "14;warning;lower case\n"
    "\n";

class HtmlTable : public test::FreshJobTest {
 protected:
  // Runs the writer on `log` and returns the result and the lines written.
  int32_t run(const std::string& log, std::string_view filter, Lines& out,
              std::string_view page = "tasksrv", bool count_only = false) {
    const std::string in = dir_.write("tasksrv.log", log);
    const std::string html = dir_.file("out.html");
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_EQ(unit_connect(kOut, html, UnitRequest{.action = UnitAction::Write}), UnitError::None);
    const int32_t n = HTML_TABLE_WRITE(page, kIn, in, kOut, filter, count_only);
    EXPECT_FALSE(unit_is_connected(kIn));
    EXPECT_TRUE(unit_is_connected(kOut));
    // Disconnecting before the read leaves the file finished and frees kOut for the next run() of
    // the same test.
    unit_disconnect(kOut);
    out = test::output_lines(test::TempDir::read(html));
    return n;
  }
  test::TempDir dir_;
};

TEST_F(HtmlTable, EveryLineWithTheFilterStar) {
  Lines out;
  EXPECT_EQ(run(kLog, "*  ", out), 5);
  // In the first log line the two separators after the date count as one, so x lands under
  // Rohdaten, T1 under Produktion, and Identifikation stays empty.
  EXPECT_EQ(out, join({head("Alles", "tasksrv"),
                       row("  1", "Start", "Task begun", "14.12.2026", "x", "T1", ""),
                       row("  2", "Disk", "Low space", "15.12.2026", "a", "b", "T2"),
                       row("  3", "Note", "saw WARN here", "", "", "", ""),
                       row("  4", "lower case", "", "", "", "", ""),
                       row("  5", "", "", "", "", "", ""),
                       {"</table>"}}));
}

TEST_F(HtmlTable, OnlyLinesHoldingTheFilterShowingItemTwo) {
  Lines out;
  EXPECT_EQ(run(kLog, "WARN", out, "log"), 2);
  // Rows are numbered by match, not by log line: the log's second line becomes row 1. Its third
  // line matches through the remark, although its item 2 is INFO.
  EXPECT_EQ(out, join({head("WARN", "log"),
                       row("  1", "WARNING", "Low space", "15.12.2026", "a", "b", "T2"),
                       row("  2", "INFO", "saw WARN here", "", "", "", ""),
                       {"</table>"}}));
  // Letter case counts: "warn" finds only the line written in lower case.
  EXPECT_EQ(run(kLog, "warn", out), 1);
  EXPECT_EQ(out, join({head("warn", "tasksrv"), row("  1", "warning", "", "", "", "", ""),
                       {"</table>"}}));
}

// The cells are the line's items as the item reader gives them: runs of
// separators after the first item count as one, tabs are blanks, leading and
// trailing blanks go.
TEST_F(HtmlTable, CellsAreTheItemsOfTheItemReader) {
  const std::vector<std::string> lines = {"  9 ;\tINFO\t;;a\tb  ;; ; x;y;z;w", ";;E;R;;", "1;2;3;4;5;6;7;8;9",
                                          "; \t ;"};
  std::string log;
  for (const std::string& l : lines) log += l + "\n";
  Lines out;
  ASSERT_EQ(run(log, "*", out), 4);
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string nr = std::to_string(k + 1);
    // The subtraction is unsigned, so this padding holds only for numbers of at most three digits.
    nr.insert(0, 3 - nr.size(), ' ');
    const auto item = [&](int32_t n) { return STR_ITEM(lines[k], ";", n).str(); };
    const Lines expected = row(nr, item(3), item(4), item(5), item(6), item(7), item(8));
    EXPECT_EQ(Lines(out.begin() + 11 + static_cast<std::ptrdiff_t>(9 * k),
                    out.begin() + 20 + static_cast<std::ptrdiff_t>(9 * k)),
              expected)
        << lines[k];
  }
}

TEST_F(HtmlTable, CountsWithoutWriting) {
  Lines out;
  EXPECT_EQ(run(kLog, "*", out, "p", true), 5);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(run(kLog, "INFO", out, "p", true), 2);
  EXPECT_EQ(run(kLog, " ", out, "p", true), 4);  // a blank filter: every line that is not blank
  EXPECT_TRUE(out.empty());
}

TEST_F(HtmlTable, EmptyAndMissingInput) {
  Lines out;
  EXPECT_EQ(run("", "*", out), 0);
  // An empty log still gives a complete table without rows; the missing log below leaves the
  // output empty.
  EXPECT_EQ(out, join({head("Alles", "tasksrv"), {"</table>"}}));

  const std::string html = dir_.file("missing.html");
  ASSERT_EQ(unit_connect(kOut, html, UnitRequest{.action = UnitAction::Write}), UnitError::None);
  EXPECT_EQ(HTML_TABLE_WRITE("p", kIn, dir_.file("nothing.log"), kOut, "*"), 0);
  EXPECT_FALSE(unit_is_connected(kIn));
  unit_disconnect(kOut);
  EXPECT_EQ(test::TempDir::read(html), "");
}

TEST_F(HtmlTable, OutputThatCannotBeWrittenGivesZero) {
  const std::string in = dir_.write("tasksrv.log", kLog);
  // Nothing has connected kOut here: the result is 0 although the star matches five lines, and the
  // input unit must still be free.
  EXPECT_EQ(HTML_TABLE_WRITE("p", kIn, in, kOut, "*"), 0);
  EXPECT_FALSE(unit_is_connected(kIn));
}

TEST_F(HtmlTable, TextsFromTheLogAreEscaped) {
  Lines out;
  EXPECT_EQ(run("1;E;<script>alert(\"x\")</script>;a & b > c;\"q\"\n", "*", out), 1);
  ASSERT_EQ(out.size(), 11u + 9u + 1u);
  EXPECT_EQ(out[13], "<td align=\"center\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</td>");
  EXPECT_EQ(out[14], "<td>a &amp; b &gt; c</td>");
  EXPECT_EQ(out[15], "<td align=\"center\">&quot;q&quot;</td>");
  // The filter and the page name reach the caption escaped too.
  EXPECT_EQ(run("1;a<b;x\n", "<", out, "a\"b"), 1);
  EXPECT_EQ(out[1],
            "<caption align=\"left\"><h5><a name=\"&lt;\">&lt;</a> / <a href=\"a&quot;b.html\">zum "
            "Seitenanfang</a></h5></caption>");
  EXPECT_EQ(out[12], "<td align=\"center\">  1</td>");
  EXPECT_EQ(out[13], "<td align=\"center\">a&lt;b</td>");
}

TEST_F(HtmlTable, LongLinesAndManyRows) {
  // A line is read up to its 512th character; an output line is cut at 512
  // characters of its unescaped text, never inside a character reference.
  Lines out;
  // The log line has 4 + 489 + 10 = 503 characters and is read whole. The opening cell tag takes
  // 19, so after the letters four ampersands fit into 512, and the closing tag is cut off.
  const std::string long_item = std::string(489, 'a') + "&&&&&&&&&&";
  EXPECT_EQ(run("1;E;" + long_item + "\n", "*", out), 1);
  ASSERT_EQ(out.size(), 21u);
  EXPECT_EQ(out[13], "<td align=\"center\">" + std::string(489, 'a') + "&amp;&amp;&amp;&amp;");
  // Eight characters precede the c's, so reading ends after 504 of them and tail is lost, hence
  // the empty next cell. Writing then keeps 512 - 19 = 493.
  EXPECT_EQ(run("1;E;x;y;" + std::string(600, 'c') + ";tail\n", "*", out), 1);
  ASSERT_EQ(out.size(), 21u);
  EXPECT_EQ(out[15], "<td align=\"center\">" + std::string(493, 'c'));
  EXPECT_EQ(out[16], "<td align=\"center\"></td>");

  std::string many;
  for (int i = 0; i < 1000; ++i) many += "n;e;r\n";
  EXPECT_EQ(run(many, "*", out), 1000);
  ASSERT_EQ(out.size(), 11u + 9000u + 1u);
  EXPECT_EQ(out[11 + 998 * 9 + 1], "<td align=\"center\">999</td>");
  // Row 1000 does not fit the three-character number and shows asterisks, while the returned count
  // stays exact.
  EXPECT_EQ(out[11 + 999 * 9 + 1], "<td align=\"center\">***</td>");
}

}  // namespace
}  // namespace qx
