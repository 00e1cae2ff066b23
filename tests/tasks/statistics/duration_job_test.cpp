// The DURATION job: its attributes, the curve of a period, its thinning to a
// number of points and the result file.
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "tasks/statistics/duration_job.h"

namespace qx::test {
namespace {

class DurationJobTest : public StatisticsTest {
 protected:
  bool start(const std::vector<std::string>& keys) {
    std::vector<std::string> section = {"[D]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), keys.begin(), keys.end());
    const bool ok = allocate({{"D", "DURATION"}}, section);
    entries();
    return ok;
  }
  bool run(const std::vector<float>& values, const std::vector<std::string>& keys) {
    const std::string in = write_series("in.bin", values, DATE_JOIN(2001, 1, 1, 0, 0, 0));
    return start(keys) && process(1, in, out());
  }
  std::string out() const { return dir_.file("dauer.txt"); }
  // The rows of the curve: Pu and value texts.
  std::vector<std::pair<std::string, std::string>> curve() {
    std::vector<std::pair<std::string, std::string>> c;
    const std::vector<std::string> lines = lines_of(out());
    for (size_t i = 18; i < lines.size(); ++i) c.push_back({lines[i].substr(12, 10), lines[i].substr(23)});
    return c;
  }
};

std::vector<float> ramp(int n) {
  std::vector<float> v;
  for (int i = n; i >= 1; --i) v.push_back(static_cast<float>(i));
  return v;
}

TEST_F(DurationJobTest, ReadWithInputAndOutputOnlyTakesTheDefaults) {
  const std::string tpl = open_template({"[D]", "Input=%1", "Output=%2", "[F]", "Input=%1", "Output=%2", "Key=x",
                                         "CalcMode=alle", "[V]", "Input=%1", "Output=out.txt"});
  ASSERT_TRUE(TDAUER_INI(3));
  for (int i = 0; i < 3; ++i) TDAUER_CREATE();
  entries();
  ASSERT_TRUE(TDAUER_READ(1, "D", kTemplateUnit, tpl));
  const std::vector<LogEntry> expected = {
      {"PROGRESS", " - ---{TDAUER_READ}"},
      {"WARNING", "D:Attribut \"Key\" ist nicht angegeben."},
      {"WARNING", "D:Attribut \"CalcMode\" ist nicht angegeben. Wird auf (0=alle Werte) gesetzt!"},
      {"WARNING", "D:Attribut \"TimeMode\" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""},
      {"WARNING", "D:Attribut \"Interpretation\" ist nicht angegeben. Wird auf \"1=linear Interpolieren\" gesetzt!"},
      {"WARNING", "D:Attribut \"Values\" ist nicht angegeben. Gesamte Zeitreihe wird ausgegeben!"},
  };
  EXPECT_EQ(entries(), expected);
  const DurationJob& d = *TDAUER_FIND(1);
  EXPECT_EQ(d.CalcMode, 0);
  EXPECT_EQ(d.TimeMode.view(), "HYO");
  EXPECT_EQ(d.Interpretation, 1);
  EXPECT_EQ(d.Values, 0);
  EXPECT_FALSE(TDAUER_READ(2, "F", kTemplateUnit, tpl));
  EXPECT_EQ(TDAUER_FIND(2)->Key.view(), "x");
  EXPECT_FALSE(TDAUER_READ(3, "V", kTemplateUnit, tpl));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Falsches Format bei \"CalcMode",
                                                "V:Attribut \"Output\" ist nicht als Variable gesetzt!"}));
}

TEST_F(DurationJobTest, ElevenPointsOfTwentyEqualWeights) {
  ASSERT_TRUE(run(ramp(20), {"CalcMode=0", "TimeMode=ALL", "Interpretation=0", "Values=11"}));
  // Pu(i) = i/20; place p takes the first Pu reaching (p - 1) x 0.1000000015
  // (a Pu of exactly k/10 falls short): the values 1, 3, 5, ..., 19 and 20.
  std::vector<std::pair<std::string, std::string>> expected;
  for (int k = 0; k < 10; ++k) {
    char pu[16];
    char v[20];
    std::snprintf(pu, sizeof pu, "%10.5f", (2 * k + 1) / 20.0);
    std::snprintf(v, sizeof v, "%15.3f", 2.0 * k + 1.0);
    expected.push_back({pu, v});
  }
  expected.push_back({"   1.00000", "         20.000"});
  EXPECT_EQ(curve(), expected);
  const std::vector<std::string> lines = lines_of(out());
  std::vector<std::string> head = matrix_header("DURATION", "K", 11, 2, "INT", "STRING");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), head);
  EXPECT_EQ(lines[17], "  lfdNr\tPu[-]\tWert ");
  EXPECT_EQ(lines[18], "          1\t   0.05000\t          1.000");
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"PROGRESS", " - ---DURATION;D"}}));
}

TEST_F(DurationJobTest, TooManyValuesHoldForTheElementOnly) {
  const std::string small = write_series("small.bin", ramp(100), DATE_JOIN(2001, 1, 1, 0, 0, 0));
  const std::string big = write_series("big.bin", ramp(1000), DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(start({"CalcMode=0", "TimeMode=ALL", "Interpretation=1", "Values=500"}));
  ASSERT_TRUE(process(1, small, out()));
  EXPECT_EQ(entries(), (std::vector<LogEntry>{
                           {"PROGRESS", " - ---DURATION;D"},
                           {"WARNING", utf8_to_cp1252("Angabe für Variable \"Values\" ist > Anzahl Zeitreihenwerte. "
                                                      "Wert wird auf Anzahl Zeitreihenwerte 100 gesetzt! "
                                                      "{TDAUER_PROCESS}")}}));
  EXPECT_EQ(lines_of(out())[7], "CountRow=        98");
  ASSERT_TRUE(process(1, big, out(), 2));
  EXPECT_EQ(lines_of(out())[7], "CountRow=       500");
  EXPECT_EQ(TDAUER_FIND(1)->Values, 500);
  // Without Values every element writes its whole curve.
  fresh_job();
  SetUp();
  ASSERT_TRUE(start({"CalcMode=0", "TimeMode=ALL", "Interpretation=1", "Values=0"}));
  ASSERT_TRUE(process(1, small, out()));
  EXPECT_EQ(lines_of(out()).size(), 118u);
  EXPECT_EQ(lines_of(out()).back().substr(12, 10), "   1.00000");
  ASSERT_TRUE(process(1, write_series("fifty.bin", ramp(50), DATE_JOIN(2001, 1, 1, 0, 0, 0)), out(), 2));
  EXPECT_EQ(lines_of(out()).size(), 68u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DurationJobTest, Refusals) {
  struct Case {
    std::vector<float> values;
    std::vector<std::string> keys;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {"TimeMode=ALL"}, "Zeitreihe aus Datei \"@\" ist zu klein."},
      {ramp(5), {"CalcMode=1", "TimeMode=ALL"}, "Fehler beim Berechnen der Dauerlinie! Fehlernr: -145"},
      {ramp(5), {"Interpretation=4", "TimeMode=ALL"}, "Fehler beim Berechnen der Dauerlinie! Fehlernr: -145"},
      {ramp(5), {"TimeMode=JUL"}, "Fehler beim Berechnen der Dauerlinie! Fehlernr:    0"},
      {ramp(5), {"TimeMode=hyo"}, utf8_to_cp1252("Input für \"TimeMode\" unbekannt! {TDAUER_PROCESS}")},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    EXPECT_FALSE(run(c.values, c.keys)) << c.error;
    std::string error = c.error;
    const size_t at = error.find('@');
    if (at != std::string::npos) error.replace(at, 1, dir_.file("in.bin"));
    EXPECT_EQ(errors(), std::vector<std::string>{error});
  }
}

TEST_F(DurationJobTest, MissingValuesAreNoPointsOfTheCurve) {
  ASSERT_TRUE(run({4, MISSING_VALUE, 2, 3, MISSING_VALUE, 1}, {"TimeMode=KAL", "Interpretation=0", "Values=0"}));
  const std::vector<std::pair<std::string, std::string>> expected = {{"   0.25000", "          1.000"},
                                                                     {"   0.50000", "          2.000"},
                                                                     {"   0.75000", "          3.000"},
                                                                     {"   1.00000", "          4.000"}};
  EXPECT_EQ(curve(), expected);
}

}  // namespace
}  // namespace qx::test
