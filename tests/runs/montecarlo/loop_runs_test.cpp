// The runs of the loop: the input elements' records chosen run by run and
// handed over by calendar month, the progress lines, and the output side:
// the values recorded per step, the run lines and the statistics after the
// last run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "loop_fixture.h"
#include "model/cycles.h"
#include "network/element_container.h"
#include "network/kind_traits.h"

namespace qx::test {
namespace {

// The start stamp is YYYYMMDD hh:mm:ss. Its month digits matter: they give the first month where
// the input file names none.
constexpr std::string_view kJanuary = "20010101 00:00:00";

// The helpers write the files and load the loop, and each test then calls LOOP_OPENFILES itself
// before the first run. Values for the annual cycle end up in updates_ of the base fixture, one
// entry per update, unless a test installs other functions.
class LoopRuns : public LoopTest {
 protected:
  // A loop of one input element on annual cycle 4 whose input file holds `text`.
  void input_element(const std::string& text, const std::string& extra = {}) {
    dir_.write("in.txt", text);
    std::vector<std::string> lines = {"[SETTINGS]", log_line(), "NElemente=1", "[ELEMENT1]", "Name=Cycle", "Modus=1",
                                      "Element=JGG", "Kng=GGL", "ObjID=4", "InputDatei=" + dir_.file("in.txt")};
    if (!extra.empty()) lines.push_back(extra);
    loop_file(lines);
    // ASSERT_EQ leaves just this helper, which is why the helper has to return void. The calling
    // test goes on after such a failure.
    ASSERT_EQ(read_loop(), 1);
  }
  // A loop of one output element recording `kng` of P001 (not in the
  // network); its statistics file unless `stat` is false.
  void output_element(const std::string& kng, const std::vector<std::string>& extra = {}, bool stat = true) {
    std::vector<std::string> lines = {"[SETTINGS]", log_line(), "NElemente=1", "[ELEMENT1]", "Name=Gauge", "Modus=0",
                                      "Element=P001", "Kng=" + kng, "OutputDatei=" + dir_.file("out.txt")};
    if (stat) lines.push_back("OutputDateiStat=" + dir_.file("out.sta"));
    // The extra lines come last and so still belong to the ELEMENT1 section.
    lines.insert(lines.end(), extra.begin(), extra.end());
    loop_file(lines);
    ASSERT_EQ(read_loop(), 1);
  }
  // One run: its start, the recorded steps (state values of codes 1AB,
  // VOL, WSP) and its lines; whether the loop is complete.
  bool run(const std::vector<std::array<float, 3>>& steps) {
    // The order is that of a job: start the run, store the steps, write the line, then ask for
    // completion, where the last run also makes the statistics. EXPECT is used because ASSERT does
    // not compile in a function that returns a value.
    EXPECT_EQ(LOOP_PREPARE_RUN(), 1);
    // The codes stand three characters each in one string, in the order of the values: "1AB"
    // belongs to v[0], "VOL" to v[1] and "WSP" to v[2].
    for (const auto& v : steps) EXPECT_EQ(LOOP_STORE_OUTPUT(1, 3, v, "1ABVOLWSP"), 1);
    LOOP_WRITE_RUN();
    return LOOP_DURATIONCURVE();
  }
  // The twelve values handed over, by calendar month.
  std::vector<double> months(size_t update) const {
    // A missing update gives an empty vector, so the comparison fails instead of reading past the
    // end.
    return update < updates_.size() ? updates_[update].values : std::vector<double>{};
  }
};

// Twelve values from `first` by one.
std::string record(int run, double first) {
  // record(1, 10) is "1 10 11 ... 21": the run number, then twelve values, the same ones as
  // ascending(10).
  std::ostringstream s;
  s << run;
  for (int k = 0; k < 12; ++k) s << ' ' << first + k;
  return s.str();
}

std::vector<double> ascending(double first) {
  std::vector<double> v;
  for (int k = 0; k < 12; ++k) v.push_back(first + k);
  return v;
}

TEST_F(LoopRuns, ARunTakesTheFirstRecordOfItsNumberOrAboveAndTheEndOfTheFileStops) {
  input_element("* runs 1, 2 and 5\nStartmonat 1\n" + record(1, 10) + "\n" + record(2, 20) + "\n" +
                record(5, 50) + "\n");
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  // Records exist for runs 1, 2 and 5. Run 3 finds no 3 and takes record 5, the next one above;
  // runs 4 and 5 take it again. Run 6 has no record of its number or above and ends with the end
  // of the file.
  const double firsts[] = {10, 20, 50, 50, 50};
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(LOOP_PREPARE_RUN(), 1);
    ASSERT_EQ(updates_.size(), static_cast<size_t>(r));
    EXPECT_EQ(updates_.back().id, 4);
    EXPECT_EQ(months(r - 1), ascending(firsts[r - 1]));
  }
  EXPECT_EQ(LOOP_PREPARE_RUN(), LOOP_RC_END_OF_FILE);
  // The failed sixth run handed nothing over.
  EXPECT_EQ(updates_.size(), 5u);
  const std::vector<std::string> log = loop_log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], " Bei Element  1 wurde bei Datei " + dir_.file("in.txt"));
  EXPECT_EQ(log.back(), " das Dateiende erreicht!");
}

TEST_F(LoopRuns, TheStartMonthOrdersTheValuesAndRecordsMaySpanLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string_view start;
    int first_month;  // calendar month of a record's first value
  };
  // The first month comes from Startmonat, with a blank or a comma after it, and otherwise from
  // the start stamp, here April. In the last case the line with "x" is dropped together with its
  // readable numbers, and the record starts anew on the next line: run 1 with six values, then six
  // more.
  const Case cases[] = {
      {"Startmonat 10", "Startmonat 10\n" + record(1, 1) + "\n", kJanuary, 10},
      {"a record first", record(1, 1) + "\n", "20010401 00:00:00", 4},
      {"over two lines, a bad line skipped", "#\nStartmonat, 3\n1 1 2 3 x\n1 1 2 3 4 5 6\n7 8 9 10 11 12\n", kJanuary,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    // SetUp clears updates_ and installs the catching function again, so months(0) below is the
    // record of this case.
    SetUp();
    input_element(c.text);
    ASSERT_EQ(LOOP_OPENFILES(1, c.start), 1);
    EXPECT_EQ(LOOP_PREPARE_RUN(), 1);
    // With first month 10, value 1 goes to index (10 + 1 - 2) mod 12 = 9, October, and value 4 to
    // index 12 mod 12 = 0, January.
    const std::vector<double> v = months(0);
    ASSERT_EQ(v.size(), 12u);
    // The k-th value (k = 1..12) is that of month (first + k - 2) mod 12 + 1.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(v[static_cast<size_t>((c.first_month + k - 2) % 12)], k) << k;
  }
}

// A kind code names its object by number; any other text is looked up as
// the key of a network element, which gives the position and the object.
TEST_F(LoopRuns, OnlyKeysThatAreNoKindCodesAreLookedUpInTheNetwork) {
  ASSERT_TRUE(ELEM_ALLOCATE(2));
  const int32_t izu[8] = {};
  const int32_t iab[3] = {};
  const ElementKey absys[3] = {};
  // EZG is made a network key on purpose. It is also a kind code, and the code has to win, so
  // element 1 must stay without a position.
  for (const char* key : {"EZG", "E001"}) {
    const int32_t slot = ELEM_NEWID();
    ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "Element", key, KSYS_EIN, 0, 0, 0, false, false, izu, iab, absys));
  }
  // The 7 differs from the ObjID=3 of the loop file and from the position 2, so the result shows
  // where each number came from.
  ELEM_GET(2)->IDOBJ = 7;
  loop_file({"[SETTINGS]", log_line(), "NElemente=2", "[ELEMENT1]", "Element=EZG", "Kng=1AB", "ObjID=3",
             "[ELEMENT2]", "Element=E001", "Kng=1AB", "ObjID=3"});
  ASSERT_EQ(read_loop(), 1);
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  EXPECT_EQ(LOOP_GET(1)->ElementIndex, 0);
  EXPECT_EQ(LOOP_GET(1)->ObjID, 3);
  EXPECT_EQ(LOOP_GET(2)->ElementIndex, 2);
  // The object found in the network replaces the ObjID written in the file.
  EXPECT_EQ(LOOP_GET(2)->ObjID, 7);
}

TEST_F(LoopRuns, InputFilesThatCannotServeFailTheFirstRun) {
  struct Case {
    const char* name;
    std::string text;  // empty: the element names no input file
    int32_t rc;
    std::vector<std::string> log_tail;
  };
  const std::string name = dir_.file("in.txt");
  // A start month of 13 is refused and does not fall back to the month of the start stamp. A file
  // of comments fails at opening already, before a run asks for a record.
  const Case cases[] = {
      {"no input file", "", LOOP_RC_CANNOT_OPEN, {" Bei Element  1 kann ", " nicht geöffnet werden!"}},
      {"a month outside 1..12", "Startmonat 13\n" + record(1, 1) + "\n", LOOP_RC_BAD_KEY,
       {name + " kann nicht gelesen werden!"}},
      {"only comments", "* nothing\n# else\n", LOOP_RC_BAD_KEY, {name + " kann nicht gelesen werden!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    SetUp();
    if (c.text.empty()) {
      // This element names an output file although it is an input element, which gives the check
      // at the end of the loop something to catch.
      loop_file({"[SETTINGS]", log_line(), "NElemente=1", "[ELEMENT1]", "Modus=1", "Element=JGG", "ObjID=4",
                 "OutputDatei=" + dir_.file("out.txt")});
      ASSERT_EQ(read_loop(), 1);
    } else {
      input_element(c.text);
    }
    EXPECT_EQ(LOOP_OPENFILES(1, kJanuary), c.rc);
    const std::vector<std::string> log = loop_log();
    ASSERT_GE(log.size(), c.log_tail.size());
    // Just the tail is compared, because the lines before it include the head with its changing
    // time stamp.
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.log_tail.size()), log.end()), c.log_tail);
    // An input element opens no output file.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.txt")));
  }
}

TEST_F(LoopRuns, ProgressLinesOnlyWithARunCount) {
  for (const int32_t nloop : {0, 2}) {
    SCOPED_TRACE(nloop);
    fresh_job();
    SetUp();
    // The run count is set before the loop file is read, and the reading leaves it in place.
    LOOP_SET_INT(0, "NLoop", nloop);
    input_element("Startmonat 1\n" + record(1, 1) + "\n" + record(2, 1) + "\n");
    ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
    std::ostringstream console;
    console_redirect(console, false);
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(LOOP_PREPARE_RUN(), 1);
      LOOP_PROGRESS(true);
    }
    // The redirection has to end within the pass, as the stream it writes to is a local of the
    // loop body.
    console_reset();
    const std::vector<std::string> log = loop_log();
    if (nloop == 0) {
      EXPECT_EQ(log.size(), 2u);
      EXPECT_EQ(console.str().find("MONTE-CARLO"), std::string::npos);
    } else {
      // Two head lines, "LOOP= " once for the whole loop, then one line per run with the number
      // right-aligned in ten columns.
      ASSERT_EQ(log.size(), 5u);
      EXPECT_EQ(log[2], "LOOP= ");
      EXPECT_EQ(log[3], "         1");
      EXPECT_EQ(log[4], "         2");
      EXPECT_NE(console.str().find("<MONTE-CARLO Simulation>"), std::string::npos);
    }
  }
}

// Each run hands its values over after the start conditions: an
// interpolated annual cycle computes with them from the run's first step.
TEST_F(LoopRuns, AnInterpolatedCycleUsesEachRunsValuesFromItsFirstStep) {
  // The real functions replace the catching one of the fixture, so the values reach the cycle and
  // updates_ stays empty here.
  module_update_ops().JGG_SETVALUES = JGG_SETVALUES;
  module_update_ops().JGG_REBUILD = JGG_REBUILD;
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 1));
  std::vector<int32_t> days(12, 1), mons;
  for (int m = 1; m <= 12; ++m) mons.push_back(m);
  // Cycle 4, the ObjID of the input element, has a support point on the first of each month. Its
  // factors are all 1.0, a value no run hands over, so a 1.0 below would mean the old values were
  // still in use.
  ASSERT_TRUE(JGG_CREATE(1, 4, 12, JGG_TYP_INTERPOLATED, days, mons, std::vector<float>(12, 1.0f)));
  // Each record is constant: 2 for run 1 and 3 for run 2. Interpolating between equal values gives
  // that value on any date, hence the expected r + 1.
  input_element("Startmonat 1\n1 2 2 2 2 2 2 2 2 2 2 2 2\n2 3 3 3 3 3 3 3 3 3 3 3 3\n");
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  for (const bool monthstep : {true, false}) {
    SCOPED_TRACE(monthstep);
    // Setting the counter back makes the second pass start at run 1 again. Without it the next run
    // would be number 3, for which the file has no record.
    loop_state().run = 0;
    for (int r = 1; r <= 2; ++r) {
      cycles_set_time_step(monthstep ? 0 : 3600, monthstep);
      ASSERT_TRUE(JGG_START(2001, 1, 1, 0));
      ASSERT_EQ(LOOP_PREPARE_RUN(), 1);
      EXPECT_EQ(JGG_GETFACTOR(4, 1, 1, 0), static_cast<float>(r + 1)) << r;
      // Mid-June lies between two support points, so this also checks the interpolation, not just
      // a stored point.
      EXPECT_EQ(JGG_GETFACTOR(4, 6, 15, 12), static_cast<float>(r + 1)) << r;
    }
  }
}

TEST_F(LoopRuns, OutputElementsWriteOneLinePerRunAndStatisticsAfterTheLast) {
  LOOP_SET_INT(0, "NLoop", 3);
  output_element("VOL", {"Zuordnung=VOL"});
  ASSERT_EQ(LOOP_OPENFILES(1, "20010301 00:00:00"), 1);
  // Both are preset to 9 so that the zeros below prove they were written.
  int32_t object = 9, position = 9;
  // P001 is no element of the network: position 0, the time loop skips it.
  EXPECT_TRUE(LOOP_GET_FLAG(1, object, position));
  EXPECT_EQ(object, 0);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(LOOP_GET_FLAG(2, object, position));
  // The VOL values 2500, 5000 and 7500 (run r: 2500 r, 5000 r) become
  // thousands.
  EXPECT_FALSE(run({{1.0f, 2500.0f, 3.0f}, {1.0f, 5000.0f, 3.0f}}));
  EXPECT_FALSE(run({{1.0f, 5000.0f, 3.0f}, {1.0f, 10000.0f, 3.0f}}));
  EXPECT_TRUE(run({{1.0f, 7500.0f, 3.0f}, {1.0f, 15000.0f, 3.0f}}));
  // Completing the last run releases the elements. Anything a test wants from LOOP_GET has to be
  // read before that run.
  EXPECT_EQ(LOOP_COUNT(), 0);
  EXPECT_TRUE(LOOP_ISACTIVE());
  EXPECT_EQ(lines_of(TempDir::read(dir_.file("out.txt"))),
            (std::vector<std::string>{"*P001_VOL            0           0", "Startmonat:     3",
                                      "     1           2.500           5.000",
                                      "     2           5.000          10.000",
                                      "     3           7.500          15.000"}));
  // Columns March and April over three runs: P = 1/4, 2/4, 3/4 take the
  // sorted values; mean 5.0 and 10.0, standard deviation 2.5 and 5.0.
  const std::vector<std::string> sta = lines_of(TempDir::read(dir_.file("out.sta")));
  // Rebuilds a row of the duration curve: a blank, P in five columns with two decimals, then for
  // each column a blank and the value in fifteen columns with three decimals. P is rank / (runs +
  // 1), so three runs give quarters.
  auto row = [](double p, double a, double b) {
    std::string l = " ";
    put_F(l, p, 5, 2);
    for (const double v : {a, b}) {
      l += ' ';
      put_F(l, v, 15, 3);
    }
    return l;
  };
  for (const std::string& expected : {row(0.25, 2.5, 5.0), row(0.5, 5.0, 10.0), row(0.75, 7.5, 15.0)})
    EXPECT_NE(std::find(sta.begin(), sta.end(), expected), sta.end()) << expected;
  // Row 1 holds the means and row 2 the standard deviations. For 2.5, 5.0 and 7.5 the squared
  // deviations add up to 12.5, and 12.5 / (3 - 1) = 6.25 has the root 2.5. Dividing by 3 would
  // give about 2.04.
  EXPECT_NE(std::find(sta.begin(), sta.end(), "     1           5.000          10.000"), sta.end());
  EXPECT_NE(std::find(sta.begin(), sta.end(), "     2           2.500           5.000"), sta.end());
}

TEST_F(LoopRuns, AStateCodeTheElementLacksRecordsZerosInEveryRunWithOneWarning) {
  LOOP_SET_INT(0, "NLoop", 2);
  // "QAB" is not among the codes "1ABVOLWSP" that run() passes, so no value can be matched to it.
  output_element("QAB");
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  EXPECT_FALSE(run({{1.0f, 2.0f, 3.0f}}));
  // The repeat count is the number of recorded steps, one here, in ten columns. It is checked
  // between the runs because the element is gone after the second.
  EXPECT_EQ(LOOP_GET(1)->RunFormat, "(1X,I5,         1(1X,F15.3))");
  EXPECT_TRUE(run({{4.0f, 5.0f, 6.0f}}));
  const std::vector<std::string> out = lines_of(TempDir::read(dir_.file("out.txt")));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2], "     1           0.000");
  EXPECT_EQ(out[3], "     2           0.000");
  const std::string log = run_log();
  const size_t first = log.find("QAB");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("WARNING"), std::string::npos);
  // The code must not occur a second time in the run's log, although both runs lack it.
  EXPECT_EQ(log.find("QAB", first + 1), std::string::npos);
}

// A job without a run count makes one run, which is the last: its one line
// gives the statistics; the element that is no network element is named.
TEST_F(LoopRuns, WithoutRunCountTheOneRunGivesTheStatistics) {
  output_element("1AB");
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  EXPECT_TRUE(run({{1.5f, 2.0f, 3.0f}}));
  const std::vector<std::string> sta = lines_of(TempDir::read(dir_.file("out.sta")));
  // With a single run P is 1 / (1 + 1) = 0.50, and the curve consists of that one value.
  EXPECT_NE(std::find(sta.begin(), sta.end(), "  0.50           1.500"), sta.end());
  // Still just the two head lines: statistics from one run count as no failure.
  EXPECT_EQ(loop_log().size(), 2u);
  const std::string log = run_log();
  EXPECT_NE(log.find("WARNING"), std::string::npos);
  EXPECT_NE(log.find("\"P001\""), std::string::npos);
}

TEST_F(LoopRuns, WithoutStatisticsFileTheOutputFileIsOnlyClosed) {
  output_element("1AB", {}, false);
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  // The unit is kept in a local because the element is released by the one run below, while its
  // closing is checked afterwards.
  const int32_t unit = LOOP_GET(1)->UnitOut;
  EXPECT_EQ(unit, LOOP_BASE_UNIT + 1 + 1);
  EXPECT_TRUE(unit_is_connected(unit));
  EXPECT_TRUE(run({{1.0f, 2.0f, 3.0f}}));
  EXPECT_FALSE(unit_is_connected(unit));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("out.sta")));
  EXPECT_EQ(lines_of(TempDir::read(dir_.file("out.txt"))).back(), "     1           1.000");
}

TEST_F(LoopRuns, ARunLineThatCannotBeWrittenIsMessage5005) {
  // No OutputDatei is given. Opening still succeeds, and the lack shows up first when the run line
  // is written.
  loop_file({"[SETTINGS]", log_line(), "NElemente=1", "[ELEMENT1]", "Name=Gauge", "Modus=0", "Element=P001",
             "Kng=1AB"});
  ASSERT_EQ(read_loop(), 1);
  ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
  // The loop completes all the same; the failure is reported through Sys.err.
  EXPECT_TRUE(run({{1.0f, 2.0f, 3.0f}}));
  const std::vector<std::string> err = lines_of(error_text());
  ASSERT_EQ(err.size(), 4u);
  EXPECT_EQ(err[0].substr(0, 48), " 5005 Bei der Monte-Carlo-Simulation Element .. ");
  EXPECT_NE(err[0].find("Gauge"), std::string::npos);
  EXPECT_EQ(err[1], "      kann bei Loop ...........................     1");
  EXPECT_EQ(err[2].substr(0, 48), "      die Ausgabe nicht in Datei .............. ");
  EXPECT_EQ(err[3], "      geschrieben werden!");
}

TEST_F(LoopRuns, EachFailureOfTheStatisticsIsOneLineOfTheLoopLog) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    int steps;
    std::string line;
  };
  const std::string out = dir_.file("out.txt");
  // Zero and thirteen values per run are both refused by the curve; thirteen is one more than the
  // months of a year. In the last case the run line itself is written, as asterisks, and the
  // failure appears when the statistics read the output file back.
  const Case cases[] = {
      {"no run value", {}, 0, " Fehler bei der Berechnung Dauerlinie! beim Element    1"},
      {"thirteen run values", {}, 13, " Fehler bei der Berechnung Dauerlinie! beim Element    1"},
      {"statistics file in no folder",
       {"OutputDateiStat=" + dir_.file("none/out.sta")},
       1,
       out + " oder " + dir_.file("none/out.sta") + " kann nicht geöffnet werden!"},
      // 1.0 in two columns with one decimal is "**".
      {"a value too wide for its columns", {"LenOut=2", "DecimalOut=1"}, 1,
       " Fehler beim Lesen der Werte aus der Datei " + out},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    SetUp();
    std::vector<std::string> extra = c.extra;
    // The default statistics line is left out when the case brings its own, so the key occurs once
    // in the section. The rfind call at position 0 tests whether the text starts with the key.
    output_element("1AB", extra, extra.empty() || extra[0].rfind("OutputDateiStat", 0) != 0);
    ASSERT_EQ(LOOP_OPENFILES(1, kJanuary), 1);
    // No run count is set, so this run is the last and run() returns true even though the
    // statistics fail. The vector holds c.steps copies of the same step.
    EXPECT_TRUE(run(std::vector<std::array<float, 3>>(static_cast<size_t>(c.steps), {1.0f, 2.0f, 3.0f})));
    EXPECT_EQ(loop_log().back(), c.line);
  }
}

TEST(LoopRunLine, WidthsAndDecimalsAreHeldToTheirPlaces) {
  struct Case {
    std::vector<float> values;
    int32_t width, decimals;
    std::string line;
  };
  // The run number takes six columns and stands alone without values. Width 0 gives a single
  // asterisk. Twelve decimals are cut to nine. Width 120 is cut to 99: 97 blanks and "2.", the 1.5
  // rounded to no decimals with its point kept.
  const Case cases[] = {
      {{1.5f, -2.25f}, 15, 3, "     7           1.500          -2.250"},
      {{1.5f}, 0, 3, "     7 *"},
      {{1.5f}, 15, 12, "     7     1.500000000"},
      {{}, 15, 3, "     7"},
      {{1.5f}, 120, 0, "     7 " + std::string(97, ' ') + "2."},
  };
  for (const Case& c : cases) EXPECT_EQ(loop_run_line(7, c.values, c.width, c.decimals), c.line) << c.line;
}

}  // namespace
}  // namespace qx::test
