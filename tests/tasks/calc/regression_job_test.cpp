// The REGRESSION job's attributes and its self-description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "calc_fixture.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/date_value.h"
#include "tasks/calc/regression_job.h"

namespace qx::test {
namespace {

// Checks a REGRESSION job from its attribute lines through to the file it writes. The first
// fixture builds a section whose inputs and output are the variables %1 to %3, has it parsed, and
// looks at the parsed job and the logged messages. The derived fixture adds the second half: it
// writes two series, fills those three variables, processes the job and reads the output back as
// lines. Both halves share the log and the job registry, so a section must be read successfully
// before job() is used, and the log is emptied between reading and running. Expected coefficients
// come from small data sets that can be worked out by hand.
class RegressionJobTest : public CalcTest {
 protected:
  // The extra keys go after the three variable lines, so a test can add attributes but replaces
  // InputX through its own parameter. The result is that of allocate: false when an attribute is
  // rejected.
  bool read(const std::vector<std::string>& keys, const std::string& input_x = "%1") {
    std::vector<std::string> section = {"[R]", "InputX=" + input_x, "InputY=%2", "Output=%3"};
    section.insert(section.end(), keys.begin(), keys.end());
    return allocate({{"R", "REGRESSION"}}, section, 8);
  }
  // Filters by exact kind and keeps the log order, so comparing with a full vector checks number,
  // order and wording of the messages together.
  std::vector<std::string> kinds(const std::string& kind) {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == kind) w.push_back(e.text);
    return w;
  }
  // Dereferences the registry entry for job 1 directly, so it may be called just after a read()
  // that returned true.
  RegressionJob& job() { return *TREG_FIND(1); }
};

// The whole vector is compared, so an additional warning, a missing one or a changed order fails
// the test. Absent optional attributes do not make reading fail; each gets a default and a
// warning.
TEST_F(RegressionJobTest, InputsAndOutputAloneReadWithElevenWarnings) {
  ASSERT_TRUE(read({}));
  const std::string a = "R:Attribut \"";
  EXPECT_EQ(kinds("WARNING"),
            (std::vector<std::string>{
                a + "Key\" ist nicht angegeben.",
                a + "CalcMode\" ist nicht angegeben. Wird auf 0=\"Linear\" gesetzt!",
                a + "TimeMode\" ist nicht angegeben. Wird auf 0=\"alle Werte\" gesetzt!",
                a + "KoordTrans\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!",
                a + "WriteInput\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!",
                a + "Residuen\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!",
                a + "X0\" ist nicht angegeben. Es wird auf 0.0 gesetzt!",
                a + "Y0\" ist nicht angegeben. Es wird auf 0.0 gesetzt!",
                a + "Xvon\" ist nicht angegeben. Es wird auf 0.0 gesetzt!",
                a + "Xbis\" ist nicht angegeben. Es wird auf \"Unendlich\" gesetzt!",
                a + "Lag\" ist nicht angegeben. Wird auf 0 gesetzt!",
            }));
  const RegressionJob& j = job();
  EXPECT_EQ(j.Key.view(), "");
  // "%1" is stored as the variable number 1, not as text; the file name behind it is supplied
  // later, before the run.
  EXPECT_EQ(j.inputx_var, 1);
  EXPECT_EQ(j.inputy_var, 2);
  EXPECT_EQ(j.output_var, 3);
  EXPECT_EQ(j.calc_code, 0);
  EXPECT_EQ(j.time_code, 0);
  EXPECT_FALSE(j.KoordTrans);
  EXPECT_FALSE(j.WriteInput);
  EXPECT_FALSE(j.Residuen);
  EXPECT_EQ(j.X0, 0.0);
  EXPECT_EQ(j.Y0, 0.0);
  EXPECT_EQ(j.Xvon, 0.0);
  // "Unendlich" is the largest finite double, so no finite X value can lie above the default
  // bound.
  EXPECT_EQ(j.Xbis, 1.7976931348623157e308);
  EXPECT_EQ(j.Lag, 0);
  EXPECT_EQ(j.section.view(), "R");
}

// CalcMode=abc is there as bait: had reading gone on past InputX, it would meet a second malformed
// value. InputX must be a variable such as %1, and a plain file name is refused.
TEST_F(RegressionJobTest, LiteralInputXStopsTheReading) {
  EXPECT_FALSE(read({"CalcMode=abc"}, "x.bin"));
  EXPECT_EQ(kinds("ERROR").front(), "R:Attribut \"InputX\" ist nicht als Variable gesetzt!");
  EXPECT_TRUE(kinds("WARNING").empty());  // nothing after InputX was read
}

// One attribute line and what it leaves, or the format error it makes.
struct ReadCase {
  std::string line;
  bool ok;
  // Left null for lines that must be rejected; the loop calls it in the ok branch, where a parsed
  // job exists.
  std::function<bool(const RegressionJob&)> check;
};

TEST_F(RegressionJobTest, LiteralValuesAndFormatErrors) {
  // The flags are read as integers: 1 and 2 switch on, 0 and -1 switch off, and the word TRUE is a
  // format error. CalcMode=7 and TimeMode=16 are stored as given, because their range is checked
  // at run time. A variable reference such as Lag=%4 leaves the value at its default and puts 4 in
  // lag_var.
  const ReadCase cases[] = {
      {"KoordTrans=TRUE", false, nullptr},
      {"KoordTrans=1", true, [](const RegressionJob& j) { return j.KoordTrans; }},
      {"KoordTrans=0", true, [](const RegressionJob& j) { return !j.KoordTrans; }},
      {"KoordTrans=-1", true, [](const RegressionJob& j) { return !j.KoordTrans; }},
      {"Residuen=1", true, [](const RegressionJob& j) { return j.Residuen && !j.WriteInput; }},
      {"WriteInput=2", true, [](const RegressionJob& j) { return j.WriteInput; }},
      {"CalcMode=1.5", false, nullptr},
      {"CalcMode=7", true, [](const RegressionJob& j) { return j.calc_code == 7; }},
      {"TimeMode=16", true, [](const RegressionJob& j) { return j.time_code == 16; }},
      {"Xbis=250.5", true, [](const RegressionJob& j) { return j.Xbis == 250.5; }},
      {"Xbis=250", true, [](const RegressionJob& j) { return j.Xbis == 250.0; }},
      {"Xvon=abc", false, nullptr},
      {"X0=-1.25", true, [](const RegressionJob& j) { return j.X0 == -1.25 && j.Y0 == 0.0; }},
      {"Lag=-2", true, [](const RegressionJob& j) { return j.Lag == -2; }},
      {"Lag=%4", true, [](const RegressionJob& j) { return j.Lag == 0 && j.lag_var == 4; }},
      {"Key=%7", true, [](const RegressionJob& j) { return j.key_var == 7 && j.Key.view().empty(); }},
      {"Key=Pegel 1", true, [](const RegressionJob& j) { return j.Key.view() == "Pegel 1"; }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The result is discarded on purpose: the call empties the log, so that front() below finds
    // this case's error and not one from an earlier case.
    entries();
    const bool ok = read({c.line});
    // An ASSERT, since job() must not be looked at when a line that should parse did not.
    ASSERT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_TRUE(c.check(job()));
    } else {
      // For "Xvon=abc" this gives "Xvon", and the message expected is the fixed text followed by
      // that name.
      const std::string key = c.line.substr(0, c.line.find('='));
      EXPECT_EQ(kinds("ERROR").front(), "Falsches Format bei \"" + key);
    }
  }
}

TEST_F(RegressionJobTest, SelfDescriptionLineByLine) {
  constexpr int32_t kInfo = 93;
  const std::string path = dir_.file("info.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(kInfo, path, 3), 1);
  TREG_INFO(kInfo);
  // The unit has to be closed before lines_of reads the same path, so that all the text written is
  // in the file.
  FILE_CLOSE(kInfo);
  const std::vector<std::string> expected = {
      "JOBSTART",
      "JOBNAME=REGRESSION",
      "Description=Regression zwischen zwei Zeitreihen (Orvel-Binaer-Format)",
      "Key|%|STRING|||Schluesselwort zur Identifikation|Allgemein",
      "InputX|%|FILE|||Zeitreihe fuer X-Werte|Ein-/Ausgabe",
      "InputY|%|FILE|||Zeitreihe fuer Y-Werte|Ein-/Ausgabe",
      "Output|%|FILE|||Ausgabe-Datei im Orvel-Binaer-Format|Ein-/Ausgabe",
      "CalcMode|N|INT|y = m*x + b|REGRESSION+CalcMode|Art der Regression|Berechnung",
      "TimeMode|N|STRING|Hydrologisches Jahr|REGRESSION+TimeMode|Zeitintervall der Verarbeitung|Berechnung",
      "Lag|N|INT|0||Verschiebung um i-Zeitschritte der Y-Zeitreihe(+ = nach vorne, - = zurueck)|Berechnung",
      "Xvon|N|SNGL|-9000.0||Untere Begrenzung der X-Werte|Berechnung",
      "Xbis|N|SNGL|9000.0||Obere Begrenzung der X-Werte|Berechnung",
      "KoordTrans|N|BOOL|FALSE||Koordinatentransformation|Berechnung",
      "X0|N|DBLE|0.0||X-Wert Verschiebung bei Koordinatentransformation|Berechnung",
      "Y0|N|DBLE|0.0||Y-Wert Verschiebung bei Koordinatentransformation|Berechnung",
      "Residuen|N|BOOL|FALSE||Ausgabe der Residuen|Ein-/Ausgabe",
      "WriteInput|N|BOOL|FALSE||Input (mit Residuen) ausgeben|Ein-/Ausgabe",
      "STOP",
      "{REGRESSION+CalcMode}",
      "y = m*x + b|Linear",
      "LOG(y) = m*x + b|Exponentiell",
      "LOG(y) = m*LOG(x) + b|Potentiell",
      "STOP",
      "{REGRESSION+TimeMode}",
  };
  const std::vector<std::string> lines = lines_of(path);
  // 24 lines are spelled out, 17 period lines follow, and three lines close the text: 44 in all.
  // The size is asserted first because the fixed indexes below depend on it.
  ASSERT_EQ(lines.size(), expected.size() + 17 + 3);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  // Index just past the period lines: 24 + 17 = 41. So 40 is the last period and 41 to 43 are
  // STOP, JOBEND and the empty last line.
  const size_t end = expected.size() + 17;
  EXPECT_EQ(lines[expected.size()], "kompletter Zeitraum|ALL");  // the first of the 17 period lines
  EXPECT_EQ(lines[end - 1], "Winter (Nov-Apr)|WIN");
  EXPECT_EQ(lines[end], "STOP");
  EXPECT_EQ(lines[end + 1], "JOBEND");
  EXPECT_EQ(lines[end + 2], "");
}

// Adds the run to the reading tests. Because it inherits from that fixture, read(), kinds() and
// job() work on the same job that is processed here.
class RegressionRunTest : public RegressionJobTest {
 protected:
  // X and Y daily from 2001-01-01; the attribute lines after the three
  // variables. True when the job ran.
  bool run(const std::vector<float>& x, const std::vector<float>& y, const std::vector<std::string>& keys,
           const std::string& output = "") {
    // Both series start at the same moment, so equal positions mean equal dates unless a test sets
    // a lag or puts gaps in.
    x_ = write_series("x.bin", x, kStart);
    y_ = write_series("y.bin", y, kStart);
    return run_files(keys, output);
  }
  // Expects x_ and y_ to hold the series paths already. It returns false both when the section is
  // rejected and when processing fails; tests tell these apart by the logged error.
  bool run_files(const std::vector<std::string>& keys, const std::string& output = "") {
    if (!read(keys)) return false;
    // Throws away the warnings about absent attributes, so that kinds() afterwards shows what the
    // run itself logged.
    entries();
    TVARIA_LET_STRING(1, x_);
    TVARIA_LET_STRING(2, y_);
    // An empty output argument stands for the fixture's own file, so a truly blank Output variable
    // cannot be tested through this helper.
    TVARIA_LET_STRING(3, output.empty() ? out() : output);
    return TASK_JOB_PROCESS(0, 1, 1);
  }
  std::vector<std::string> result() const { return lines_of(out()); }
  // The line after the header's "Start=" line, and so on.
  std::vector<std::string> body() const {
    std::vector<std::string> r = result();
    auto start = std::find_if(r.begin(), r.end(), [](const std::string& l) { return l.rfind("Start=", 0) == 0; });
    // Without a "Start=" line the result is empty; otherwise start + 1 is valid even when that is
    // the last line.
    return start == r.end() ? std::vector<std::string>{} : std::vector<std::string>(start + 1, r.end());
  }
  // Date values count in hours: the month test steps one day by adding 24.0.
  const DATE_VALUE kStart = DATE_JOIN(2001, 1, 1, 0, 0);
  std::string x_, y_;
};

const std::string kTab = "\t";
// F15.3 fields: right-aligned in 15 columns.
std::string f15(const std::string& v) { return std::string(15 - v.size(), ' ') + v; }

// Explicit bounds are given so that both fit into their 15 columns and the complete row can be
// compared.
TEST_F(RegressionRunTest, ExactLineGivesItsCoefficientsAndTheMatrixHeader) {
  // y = 2x + 1 through (1,3) (2,5) (3,7) (4,9).
  ASSERT_TRUE(run({1, 2, 3, 4}, {3, 5, 7, 9}, {"CalcMode=0", "Xvon=-100", "Xbis=100"}));
  const RegressionJob& j = job();
  EXPECT_NEAR(j.slope, 2.0, 1e-9);
  EXPECT_NEAR(j.intercept, 1.0, 1e-9);
  EXPECT_NEAR(j.correlation, 1.0, 1e-9);
  const std::vector<std::string> r = result();
  // CountCol is 5 although the heading has six names: the numeric columns are counted, without the
  // label under Funktion.
  for (const char* line : {"Job=REGRESSION", "Delimiter=TAB", "CountRow=         1", "CountCol=         5",
                                  "Start=  2"})
    EXPECT_NE(std::find(r.begin(), r.end(), line), r.end()) << line;
  const std::vector<std::string> b = body();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], " Funktion\tX-von\tX-bis\tAchsenAb\tSteigung\tKorrelation\t");
  // The intercept comes before the slope: 1.000, then 2.000. The row has no tab at its end, while
  // the heading does.
  EXPECT_EQ(b[1], " " + f15("Linear") + kTab + f15("-100.000") + kTab + f15("100.000") + kTab + f15("1.000") +
                      kTab + f15("2.000") + kTab + f15("1.000"));
}

// A number of more than 300 digits does not fit an F15.3 field, which is then filled with
// asterisks. The 48 characters compared are the leading blank and three fields with two tabs
// between them.
TEST_F(RegressionRunTest, DefaultUpperBoundIsWrittenAsAsterisks) {
  ASSERT_TRUE(run({1, 2, 3, 4}, {3, 5, 7, 9}, {}));
  EXPECT_EQ(body()[1].substr(0, 1 + 15 + 1 + 15 + 1 + 15),
            " " + f15("Linear") + kTab + f15("0.000") + kTab + std::string(15, '*'));
}

// Lag and lengths: which X pairs with which Y, read from the pair table.
struct PairCase {
  std::string name;
  // A lag L pairs X at position i with Y at position i + L. With 2, X 1 meets Y 3, which is 30;
  // with -2, X 3 is the first to have a partner, Y 1, which is 10.
  int32_t lag;
  size_t nx, ny;
  // The length of the overlap: 10 - 2 = 8 for either sign of the lag, and the shorter series, 10,
  // for lengths 12 and 10.
  size_t pairs;
  // Complete lines of the pair table. The date belongs to the X value, so lag -2 begins on
  // 03.01.2001.
  std::string first, last;
  std::string intercept;
};

TEST_F(RegressionRunTest, PairsByPositionWithLag) {
  // X_i = i, Y_i = 10 i (i = 1..n): the pair table shows x and y directly;
  // with lag L the pairs lie on y = 10 x + 10 L.
  const PairCase cases[] = {
      {"lag 2", 2, 10, 10, 8, " 01.01.2001 00:00        1.000       30.000", " 08.01.2001 00:00        8.000      100.000", "20.000"},
      {"lag -2", -2, 10, 10, 8, " 03.01.2001 00:00        3.000       10.000",
       " 10.01.2001 00:00       10.000       80.000", "-20.000"},
      {"12 and 10", 0, 12, 10, 10, " 01.01.2001 00:00        1.000       10.000",
       " 10.01.2001 00:00       10.000      100.000", "0.000"},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x(c.nx), y(c.ny);
    for (size_t i = 0; i < c.nx; ++i) x[i] = static_cast<float>(i + 1);
    for (size_t i = 0; i < c.ny; ++i) y[i] = 10.0f * static_cast<float>(i + 1);
    ASSERT_TRUE(run(x, y, {"WriteInput=1", "Lag=" + std::to_string(c.lag)}));
    const std::vector<std::string> b = body();
    auto in = std::find(b.begin(), b.end(), "[Input]");
    ASSERT_NE(in, b.end());
    // [Input] is the last block, so everything after its title is a pair.
    ASSERT_EQ(static_cast<size_t>(b.end() - in - 1), c.pairs);
    EXPECT_EQ(*(in + 1), c.first);
    EXPECT_EQ(b.back(), c.last);
    // A blank line stands between the result row and the [Input] title, hence two steps back.
    EXPECT_EQ(*(in - 2), " " + f15("Linear") + kTab + f15("0.000") + kTab + std::string(15, '*') + kTab +
                             f15(c.intercept) + kTab + f15("10.000") + kTab + f15("1.000"));
  }
}

// Xvon defaults to 0.0, so the pair with x = -5 is below the range. Its y of 100 is far off the
// line and would change both coefficients if it stayed in.
TEST_F(RegressionRunTest, NegativeXDropOutWithTheDefaultLowerBound) {
  // (-5, 100) leaves; y = 3x - 2 through the rest.
  ASSERT_TRUE(run({-5, 1, 2, 3}, {100, 1, 4, 7}, {"WriteInput=1"}));
  EXPECT_NEAR(job().slope, 3.0, 1e-9);
  EXPECT_NEAR(job().intercept, -2.0, 1e-9);
  const std::vector<std::string> b = body();
  // The dropped pair is missing from the written table too, not just from the fit.
  EXPECT_EQ(b.end() - std::find(b.begin(), b.end(), "[Input]") - 1, 3);
}

// The fit is a straight line through ln(y), where a zero has no logarithm. The stored intercept is
// the factor 2 itself, not ln 2 = 0.693.
TEST_F(RegressionRunTest, ExponentialDropsZerosAndWritesTheFactor) {
  // y = 2 e^(0.5 x) at x = 1, 2, 3; the zero at x = 4 drops out.
  std::vector<float> y;
  for (int i = 1; i <= 3; ++i) y.push_back(static_cast<float>(2.0 * std::exp(0.5 * i)));
  y.push_back(0.0f);
  ASSERT_TRUE(run({1, 2, 3, 4}, y, {"CalcMode=1"}));
  // The tolerances are wider than elsewhere because the exponentials were rounded to float.
  EXPECT_NEAR(job().slope, 0.5, 1e-6);
  EXPECT_NEAR(job().intercept, 2.0, 1e-5);
  EXPECT_EQ(body()[1].substr(0, 16), " " + f15("Exponentiell"));
}

TEST_F(RegressionRunTest, TimeModeSelectsTheMonths) {
  // A daily year; x = day index, y = 1 in July, 2 in November to April, 0
  // otherwise: with only July (or only the winter months) y is constant, so
  // the slope is 0 and the intercept the constant.
  std::vector<float> x, y;
  // 2001 has 365 days, so every month is complete; July, for instance, is x = 182 to 212.
  for (int d = 0; d < 365; ++d) {
    const int month = DATE_MONTH(kStart + 24.0 * d);
    x.push_back(static_cast<float>(d + 1));
    // The zeros in the other months matter: one wrongly selected day would move the intercept or
    // tilt the line.
    y.push_back(month == 7 ? 1.0f : (month >= 11 || month <= 4) ? 2.0f : 0.0f);
  }
  ASSERT_TRUE(run(x, y, {"TimeMode=7"}));
  EXPECT_NEAR(job().intercept, 1.0, 1e-6);
  EXPECT_NEAR(job().slope, 0.0, 1e-9);
  // The warning about the value 16 does not stop the run, and the intercept of 2 shows that
  // November to April were used.
  ASSERT_TRUE(run(x, y, {"TimeMode=16"}));
  EXPECT_EQ(kinds("WARNING"),
            (std::vector<std::string>{"R:Attribut \"TimeMode\" ist zu gro\xDFMaximal erlaubt ist 15"}));
  EXPECT_NEAR(job().intercept, 2.0, 1e-6);
  EXPECT_NEAR(job().slope, 0.0, 1e-9);
}

TEST_F(RegressionRunTest, ResidualsAndPairsBlocks) {
  // Not on one line, so the residuals spread.
  ASSERT_TRUE(run({1, 2, 3, 4, 5, 6}, {2, 5, 5, 9, 9, 14}, {"Residuen=1", "WriteInput=1"}));
  const std::vector<std::string> r = result();
  EXPECT_NE(std::find(r.begin(), r.end(), "CountRow=         2"), r.end());
  const std::vector<std::string> b = body();
  // One heading, two result rows, a blank line and title with 100 distribution lines, then a blank
  // line and title with six pairs. So the distribution is b[5] to b[104] and the pairs begin at
  // b[107].
  ASSERT_EQ(b.size(), 1u + 2u + 2u + 100u + 2u + 6u);
  // Each heading serves two rows: in the residual row, the columns for intercept, slope and
  // correlation hold mean, standard deviation and skewness.
  EXPECT_EQ(b[0], " Funktion (Residuen)\tX-von\tX-bis\tAchsenAb (Res=Mittel)\tSteigung (Res=StdAbw)\t"
                  "Korrelation (Res=Schiefe)\t");
  EXPECT_EQ(b[2].substr(0, 16), " " + f15("Residuen"));
  EXPECT_EQ(b[3], "");
  EXPECT_EQ(b[4], "[ResiduenVerteilung]");
  // Line i of the block carries the probability i/101, which keeps 0 and 1 themselves out of the
  // table.
  EXPECT_EQ(b[5].substr(0, 11), " 0.00990099");  // 1/101
  EXPECT_EQ(b[104].substr(0, 11), " 0.99009901");  // 100/101
  // The first two columns take 11 and 13 characters, so the density starts at offset 24.
  EXPECT_EQ(b[104].substr(24), "        0.000");  // entry 100 has density 0
  EXPECT_EQ(b[106], "[Input]");
  // By hand: n = 6, sums x 21, y 44, xy 192, xx 91: m = (6*192 - 21*44) /
  // (6*91 - 21^2) = 228/105, b = (44 - 21 m)/6 = -4/15; pair 1's residual
  // 2 - (m + b) = 10/105 = 0.095.
  EXPECT_EQ(b[107], " 01.01.2001 00:00        1.000        2.000        0.095");
  EXPECT_NEAR(job().slope, 228.0 / 105.0, 1e-9);
  EXPECT_NEAR(job().intercept, -4.0 / 15.0, 1e-9);
  // The residuals in exact fractions: 10/105, 97/105, -131/105, 61/105,
  // -167/105, 130/105. Their mean is 0; the sum of squares 716/105, so the
  // variance with n - 1 is 716/525 and s = sqrt(716/525) = 1.16782256. The
  // sum of cubes is -6796/2205, so the skewness n / ((n-1)(n-2)) * sum / s^3
  // = 6/20 * (-6796/2205) / 1.16782256^3 = -0.58054442 (the adjusted
  // Fisher-Pearson coefficient).
  EXPECT_NEAR(job().res_mean, 0.0, 1e-9);
  EXPECT_NEAR(job().res_std, 1.1678225566452825, 1e-9);
  EXPECT_NEAR(job().res_variance, 716.0 / 525.0, 1e-9);
  EXPECT_NEAR(job().res_skew, -0.5805444168429711, 1e-9);
  // The last 31 characters are two 15-column fields and the tab between them: standard deviation
  // and skewness.
  EXPECT_EQ(b[2].substr(b[2].size() - 31), f15("1.168") + kTab + f15("-0.581"));
}

// A fit that fails costs a warning, not the job: the run still returns true and the block keeps
// its 100 lines.
TEST_F(RegressionRunTest, FailedFitStillWritesTheTable) {
  // Residuals all zero: no distribution fits.
  ASSERT_TRUE(run({1, 2, 3, 4}, {3, 5, 7, 9}, {"Residuen=1"}));
  EXPECT_EQ(kinds("WARNING"),
            (std::vector<std::string>{"R:Verteilung der Residuen konnte nicht angepasst werden! {TREG_PROCESS_WRITE}"}));
  const std::vector<std::string> b = body();
  ASSERT_EQ(b.size(), 1u + 2u + 2u + 100u);
  // The probability is still written; the value column holds -9999.999 and the density 0.
  EXPECT_EQ(b[5], " 0.00990099    -9999.999        0.000");
  EXPECT_EQ(b[104], " 0.99009901    -9999.999        0.000");
}

TEST_F(RegressionRunTest, BlankOutputMakesTheWorkFileName) {
  x_ = write_series("x.bin", {1, 2, 3}, kStart);
  y_ = write_series("y.bin", {3, 5, 7}, kStart);
  ASSERT_TRUE(read({}));
  TVARIA_LET_STRING(1, x_);
  TVARIA_LET_STRING(2, y_);
  TVARIA_LET_STRING(3, "");
  const std::string cwd = std::filesystem::current_path().string();
  // The generated name is relative, so the test moves into its own directory to keep the work file
  // there.
  std::filesystem::current_path(dir_.file(""));
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  // Must be asked before the directory is changed back, as the path is relative. Both results are
  // kept in variables and checked after the restore, so a failed check cannot leave the process in
  // the wrong directory.
  const bool made = std::filesystem::exists("%3taskcalcOut.tmp$");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(made);
  // The generated name is also stored in variable 3, where later users of that variable can find
  // it.
  EXPECT_EQ(TVARIA_GET_STRING(3).view(), "%3taskcalcOut.tmp$");
}

TEST_F(RegressionRunTest, CalcModeAboveTwoWarnsAndCannotBeFitted) {
  EXPECT_FALSE(run({1, 2, 3}, {3, 5, 7}, {"CalcMode=7"}));
  std::vector<std::string> told;
  // One pass collects both kinds, which keeps their order relative to each other; two calls of
  // kinds() could not show that the warning comes first.
  for (const LogEntry& e : entries())
    if (e.kind == "WARNING" || e.kind == "ERROR") told.push_back(e.kind + ":" + e.text);
  ASSERT_GE(told.size(), 2u);
  // The limit is printed two characters wide, so 2 appears with an extra blank where 15 does not.
  EXPECT_EQ(told[0], "WARNING:R:Attribut \"CalcMode\" ist zu gro\xDFMaximal erlaubt ist  2");
  EXPECT_EQ(told[1], "ERROR:Fehler beim Berechnen der Regression {TREG_PROCESS_CALC}");
}

// One point does not determine a line: n*sum(xx) - sum(x)^2 is 1*1 - 1^2 = 0, the divisor of the
// slope.
TEST_F(RegressionRunTest, OneValueCannotBeFitted) {
  EXPECT_FALSE(run({1}, {3}, {}));
  EXPECT_EQ(kinds("ERROR").front(), "Fehler beim Berechnen der Regression {TREG_PROCESS_CALC}");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(RegressionRunTest, LagBeyondTheSeriesLeavesNoPair) {
  // With four values, 4 is the smallest lag without a pair, as X 1 would need Y 5; -9 overshoots
  // in the other direction.
  for (const char* lag : {"Lag=4", "Lag=-9"}) {
    SCOPED_TRACE(lag);
    EXPECT_FALSE(run({1, 2, 3, 4}, {3, 5, 7, 9}, {lag}));
    EXPECT_EQ(kinds("ERROR").front(), "Fehler beim Berechnen der Regression {TREG_PROCESS_CALC}");
    EXPECT_FALSE(std::filesystem::exists(out()));
  }
}

// The intercept tells the two ways of pairing apart: by position the points are (1,5), (2,7),
// (3,9) and give 3, while by date X 3 to 5 would give y = 2x - 1.
TEST_F(RegressionRunTest, YStartingWithGapsIsPairedByPositionWithAWarning) {
  x_ = write_series("x.bin", {1, 2, 3, 4, 5}, kStart);
  y_ = write_series("y.bin", {-9999.999f, -9999.999f, 5, 7, 9}, kStart);
  ASSERT_TRUE(run_files({}));
  EXPECT_EQ(kinds("WARNING"),
            (std::vector<std::string>{"R:Zeitreihen \"" + x_ + "\" und \"" + y_ +
                                      "\" haben ab Position 1 verschiedene Daten! Werte werden nach Position "
                                      "gepaart. {TREG_PROCESS_READBIN}"}));
  // Y's three values pair with X 1..3: y = 2x + 3.
  EXPECT_NEAR(job().slope, 2.0, 1e-9);
  EXPECT_NEAR(job().intercept, 3.0, 1e-9);
}

}  // namespace
}  // namespace qx::test
