/*
 * Runs SYS_OUTOPINFO on small item definitions and compares the Sys.OPINFO it writes, where an
 * item takes 16 lines. The helper run() stores the definition as Sys.OPI, calls the output and
 * reads the result back, so one test can run several definitions in the same folder. Element
 * values come from stub sources registered in SetUp. Tests reach a field by its offset within the
 * item: item * 16 + 2 is the Value line and item * 16 + 4 the DecimalOut line.
 */
#include "app/operational_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace qx {
namespace {

// The 16 lines of one item's section.
std::vector<std::string> item_lines(const std::string& section, const std::vector<std::string>& values) {
  // The order of the keys is the order in the file; values must hold 14 entries in the same order,
  // since the loop does not check its size.
  const char* keys[] = {"Label=", "Value=", "Unit=", "DecimalOut=", "Element=", "State=", "ValueMode=",
                        "Factor=", "ThresholdLow=", "ThresholdHigh=", "X=", "Y=", "Section=", "FileExt="};
  std::vector<std::string> out = {"[" + section + "]"};
  for (size_t i = 0; i < 14; ++i) out.push_back(keys[i] + values[i]);
  out.push_back("");
  return out;
}

// Numeric values are right-aligned in 15 columns; v must not be longer, or the unsigned difference
// wraps round.
std::string right15(const std::string& v) { return std::string(15 - v.size(), ' ') + v; }

class OperationalOutput : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The order gives the element numbers the stubs test for: T001 is 1, S002 is 2.
    network({{"T001"}, {"S002"}});
    OPINFO_SOURCES src;
    // Three states for T001 and none for S002, in step with the count that SYS_ELEMSTATES returns.
    src.SYS_NSTATE = [](int32_t, int32_t elem, int32_t) { return elem == 1 ? 3 : 0; };
    src.SYS_ELEMSTATES = [](int32_t, int32_t elem, int32_t& count, std::span<float, OPI_MAX_STATES> v,
                            int32_t& width, Text512& names, std::string_view) {
      if (elem != 1) return;
      v[0] = 7.0f;
      v[1] = 3.0f;
      v[2] = 11.0f;
      // The empty name between the two bars is deliberate: three values belong to three names, so
      // 1AB has to get the third, 11.
      names = "1ZU|VOL||1AB";
      width = 4;
      count = 3;
    };
    // Returning false stands for an element without maxima.
    src.maxima = [](int32_t elem, double& vol, float& q) {
      if (elem != 1) return false;
      vol = 1234567.0;
      q = 42.126f;
      return true;
    };
    operational_output_register(src);
  }
  std::vector<std::string> run(const std::string& opi) {
    dir_.write("Sys.OPI", opi);
    SYS_OUTOPINFO(1, OPI_UNIT, OPINFO_UNIT);
    // All three units must be free again after a run, however it ended, or the next run in the
    // same test would find them in use.
    EXPECT_FALSE(unit_is_connected(OPI_UNIT));
    EXPECT_FALSE(unit_is_connected(OPINFO_UNIT));
    EXPECT_FALSE(unit_is_connected(OPINFO_UNIT + 1));
    return file_lines("Sys.OPINFO");
  }
};

TEST_F(OperationalOutput, TwoItemsFactorLastMinAndDefaults) {
  // The first item gives 3 x 0.5 = 1.5 with one decimal, and its X loses the text after the
  // semicolon. The second asks for MIN, which yields the missing value -9999 and replaces the old
  // "alt".
  const std::vector<std::string> lines = run(
      "[ITEMS]\n"
      "Count=2\n"
      "Pegel\n"
      "Fuellung\n"
      "\n"
      "[Pegel]\n"
      "Element=T001\n"
      "State=VOL\n"
      "ValueMode=LAST\n"
      "Label=Inhalt\n"
      "Unit=hm3\n"
      "Factor=0.5\n"
      "DecimalOut=1\n"
      "X=10 ; Spalte\n"
      "\n"
      "[Fuellung]\n"
      "Element=T001\n"
      "State=1ZU\n"
      "ValueMode=MIN\n"
      "Value=alt\n");
  std::vector<std::string> expected =
      item_lines("Pegel", {"Inhalt", right15("1.5"), "hm3", "1", "T001", "VOL", "LAST", "0.5", "", "", "10", "",
                           "", ""});
  // No Factor and no DecimalOut: 1 and 2 written back, the missing value with two decimals.
  const std::vector<std::string> second = item_lines(
      "Fuellung", {"", right15("-9999.00"), "", "2", "T001", "1ZU", "MIN", "1", "", "", "", "", "", ""});
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(lines, expected);
  const std::vector<std::string> console = console_lines();
  ASSERT_EQ(console.size(), 3u);
  EXPECT_EQ(console[1], std::string(14, ' ') + "       Operationeller Betrieb");
}

// SYS items give dates, or "-" for an unknown state. A KTR item keeps its old value for MAX and
// gives the factor for LAST. For T001 the maxima callback supplies the numbers: 1234567 / 1000 =
// 1234.567, printed without decimals as "1235.", and 42.126 as 42.13.
TEST_F(OperationalOutput, ValuesByElementKind) {
  sys().SIMBEGINN = "19900101 00:00:00";
  sys().SIMENDE = "19901231 23:00:00";
  const std::vector<std::string> lines = run(
      "[ITEMS]\nCount=8\nA\nB\nC\nD\nE\nF\nG\nH\n"
      "[A]\nElement=SYS\nState=SIMSTART\n"
      "[B]\nElement=SYS\nState=SIM\n"
      "[C]\nElement=SYS\nState=WHAT\n"
      "[D]\nElement=KTR\nState=T001_QAB\nValueMode=MAX\nValue=unchanged\n"
      "[E]\nElement=KTR\nState=T001_QAB\nValueMode=LAST\nDecimalOut=3\n"
      "[F]\nElement=T001\nState=VOL\nValueMode=MAX\nDecimalOut=0\n"
      "[G]\nElement=T001\nState=QAB\nValueMode=MAX\n"
      "[H]\nElement=X999\nState=1AB\nValueMode=LAST\n");
  ASSERT_EQ(lines.size(), 8u * 16u);
  auto value_of = [&](size_t item) { return lines[item * 16 + 2]; };
  EXPECT_EQ(value_of(0), "Value=01.01.1990 00:00:00");
  EXPECT_EQ(value_of(1), "Value=05.03.2024 07:04:09");
  EXPECT_EQ(value_of(2), "Value=-");
  EXPECT_EQ(value_of(3), "Value=unchanged");
  EXPECT_EQ(value_of(4), "Value=" + right15("1.000"));  // no controls: factor 1
  EXPECT_EQ(value_of(5), "Value=" + right15("1235."));   // volume / 1000
  EXPECT_EQ(value_of(6), "Value=" + right15("42.13"));
  EXPECT_EQ(value_of(7), "Value=" + right15("0.00"));    // no such element
}

// T001 has no state 2AB, so item C gives 0.00 rather than a neighbour's value.
TEST_F(OperationalOutput, StateNamesSkipRunsOfSeparators) {
  const std::vector<std::string> lines = run(
      "[ITEMS]\nCount=3\nA\nB\nC\n"
      "[A]\nElement=T001\nState=1AB\nValueMode=LAST\n"
      "[B]\nElement=S002\nState=1ZU\nValueMode=LAST\n"
      "[C]\nElement=T001\nState=2AB\nValueMode=LAST\n");
  ASSERT_EQ(lines.size(), 3u * 16u);
  EXPECT_EQ(lines[2], "Value=" + right15("11.00"));
  EXPECT_EQ(lines[16 + 2], "Value=" + right15("0.00"));  // a kind without state values
  EXPECT_EQ(lines[32 + 2], "Value=" + right15("0.00"));
}

// Item K stands between the two INFO items to show that reading the definition goes on after the
// other file was used. A key that is not found empties the value, so "x" does not survive.
TEST_F(OperationalOutput, InfoItemsReadAnotherFileOfTheProject) {
  dir_.write("Sys.PRG", "[Stand]\nDatum=01.02.2024\n");
  const std::vector<std::string> lines = run(
      "[ITEMS]\nCount=3\nI\nK\nJ\n"
      "[I]\nElement=INFO\nState=Datum\nSection=Stand\nFileExt=PRG\n"
      "[K]\nElement=T001\nState=VOL\nValueMode=LAST\n"
      "[J]\nElement=INFO\nState=Fehlt\nSection=Stand\nFileExt=PRG\nValue=x\n");
  ASSERT_EQ(lines.size(), 3u * 16u);
  EXPECT_EQ(lines[2], "Value=01.02.2024");
  EXPECT_EQ(lines[16 + 2], "Value=" + right15("3.00"));
  EXPECT_EQ(lines[32 + 2], "Value=");
}

TEST_F(OperationalOutput, AnInfoFileThatCannotBeOpenedEndsTheOutput) {
  struct Case {
    std::string ext;
    bool logged;
  };
  // NONE is a well-formed extension without a file and ends the output without this log message;
  // the others are refused for their form, and the log says so.
  const Case cases[] = {{"NONE", false}, {"../x", true}, {"OPI/..", true}, {"", true}, {"a.b", true}};
  for (const Case& c : cases) {
    // A new log for each case, so that a message from the case before is not found again.
    log_reset();
    open_log();
    const std::vector<std::string> lines = run(
        "[ITEMS]\nCount=3\nA\nI\nB\n"
        "[A]\nElement=T001\nState=VOL\nValueMode=LAST\n"
        "[I]\nElement=INFO\nState=k\nSection=s\nFileExt=" + c.ext + "\n"
        "[B]\nElement=T001\nState=VOL\nValueMode=LAST\n");
    // Item B has a valid definition but is not written, because the output stops at item I.
    EXPECT_EQ(lines.size(), 16u) << c.ext;  // the item before the INFO item only
    EXPECT_EQ(log_text().find("Dateiendung") != std::string::npos, c.logged) << c.ext;
  }
  // An underscore and a digit are accepted, a blank is not.
  EXPECT_TRUE(opinfo_ext_is_safe("WEL_2"));
  EXPECT_FALSE(opinfo_ext_is_safe("WEL 2"));
}

// An unreadable number is logged and the item is still written: a bad factor counts as 1, a bad
// DecimalOut leaves the 3 of item A in force for B. The DecimalOut text is written back as given,
// even where 12 is cut to 9 for the value. In D, 3 x 1e20 does not fit 15 columns and gives
// asterisks.
TEST_F(OperationalOutput, NumbersThatAreNoNumbersAndWideLayouts) {
  open_log();
  const std::vector<std::string> lines = run(
      "[ITEMS]\nCount=4\nA\nB\nC\nD\n"
      "[A]\nElement=T001\nState=VOL\nValueMode=LAST\nFactor=abc\nDecimalOut=3\n"
      "[B]\nElement=T001\nState=VOL\nValueMode=LAST\nDecimalOut=x\n"
      "[C]\nElement=T001\nState=VOL\nValueMode=LAST\nDecimalOut=12\n"
      "[D]\nElement=T001\nState=VOL\nValueMode=LAST\nFactor=1e20\n");
  ASSERT_EQ(lines.size(), 4u * 16u);
  const std::string log = log_text();
  EXPECT_NE(log.find("Fehler bei der Umwandlung von abc in eine Zahl bei der Vearbeitung der OP-Ausgaben "
                     "<SYS_OUTOPINFO>!"),
            std::string::npos);
  EXPECT_NE(log.find("Fehler bei der Umwandlung von x in eine Zahl"), std::string::npos);
  EXPECT_EQ(lines[2], "Value=" + right15("3.000"));        // factor stays 1
  EXPECT_EQ(lines[16 + 2], "Value=" + right15("3.000"));   // decimals of the item before
  EXPECT_EQ(lines[16 + 4], "DecimalOut=x");
  EXPECT_EQ(lines[32 + 2], "Value=" + right15("3.000000000"));  // at most 9 decimals
  EXPECT_EQ(lines[32 + 4], "DecimalOut=12");
  EXPECT_EQ(lines[48 + 2], "Value=" + std::string(15, '*'));
}

// Without a Sys.OPI, and with a count of 0, the old Sys.OPINFO stays as it was. The last run also
// has its item's section before [ITEMS], so the order of sections does not matter.
TEST_F(OperationalOutput, MissingDefinitionShortListAndNoItems) {
  dir_.write("Sys.OPINFO", "old\n");
  SYS_OUTOPINFO(1, OPI_UNIT, OPINFO_UNIT);
  EXPECT_EQ(file_lines("Sys.OPINFO"), std::vector<std::string>{"old"});
  EXPECT_EQ(console_lines().size(), 3u);

  EXPECT_EQ(run("[ITEMS]\nCount=0\n"), std::vector<std::string>{"old"});
  // The item names are whole lines after the Count line; fewer than announced: the ones there.
  EXPECT_EQ(run("[A]\nElement=T001\nState=VOL\nValueMode=LAST\n[ITEMS]\nCount=5\nA\n").size(), 16u);
}

}  // namespace
}  // namespace qx
