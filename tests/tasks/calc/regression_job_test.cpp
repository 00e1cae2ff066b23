// The REGRESSION job's attributes and its self-description.
#include <gtest/gtest.h>

#include <functional>

#include "calc_fixture.h"
#include "core/file_units.h"
#include "tasks/calc/regression_job.h"

namespace qx::test {
namespace {

class RegressionJobTest : public CalcTest {
 protected:
  bool read(const std::vector<std::string>& keys, const std::string& input_x = "%1") {
    std::vector<std::string> section = {"[R]", "InputX=" + input_x, "InputY=%2", "Output=%3"};
    section.insert(section.end(), keys.begin(), keys.end());
    return allocate({{"R", "REGRESSION"}}, section, 8);
  }
  std::vector<std::string> kinds(const std::string& kind) {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == kind) w.push_back(e.text);
    return w;
  }
  RegressionJob& job() { return *TREG_FIND(1); }
};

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
  EXPECT_EQ(j.Xbis, 1.7976931348623157e308);
  EXPECT_EQ(j.Lag, 0);
  EXPECT_EQ(j.section.view(), "R");
}

TEST_F(RegressionJobTest, LiteralInputXStopsTheReading) {
  EXPECT_FALSE(read({"CalcMode=abc"}, "x.bin"));
  EXPECT_EQ(kinds("ERROR").front(), "R:Attribut \"InputX\" ist nicht als Variable gesetzt!");
  EXPECT_TRUE(kinds("WARNING").empty());  // nothing after InputX was read
}

// One attribute line and what it leaves, or the format error it makes.
struct ReadCase {
  std::string line;
  bool ok;
  std::function<bool(const RegressionJob&)> check;
};

TEST_F(RegressionJobTest, LiteralValuesAndFormatErrors) {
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
    entries();
    const bool ok = read({c.line});
    ASSERT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_TRUE(c.check(job()));
    } else {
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
  ASSERT_EQ(lines.size(), expected.size() + 17 + 3);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  const size_t end = expected.size() + 17;
  EXPECT_EQ(lines[expected.size()], "kompletter Zeitraum|ALL");  // the first of the 17 period lines
  EXPECT_EQ(lines[end - 1], "Winter (Nov-Apr)|WIN");
  EXPECT_EQ(lines[end], "STOP");
  EXPECT_EQ(lines[end + 1], "JOBEND");
  EXPECT_EQ(lines[end + 2], "");
}

}  // namespace
}  // namespace qx::test
