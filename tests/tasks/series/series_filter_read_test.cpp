// The attribute texts of SEARCH, FLT_PEAKLOW and FLT_THRESHOLD: the WARNINGs
// of a section with only its Input and Output, in the order the attributes
// are read, and the ERRORs that stop the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series_fixture.h"

namespace qx::test {
namespace {

// Allocates one job J1 per case and compares the log entries that reading its section leaves. No
// case processes the job, so the variables %1 and %2 named in the sections need no series behind
// them. told() returns the filtered log and hands back the result of allocate() through ok, so
// texts and outcome are checked together.
class SeriesFilterReadTest : public SeriesTasksTest {
 protected:
  // The WARNING and ERROR entries of reading the section, as "KIND;text".
  std::vector<std::string> told(const std::string& type, const std::vector<std::string>& section, bool& ok) {
    ok = allocate({{"J1", type}}, section, 4);
    std::vector<std::string> out;
    // lines() gives the entries since its last call, so a case sees just its own. Other kinds of
    // entry are dropped, as a comparison of the whole list would fail on them.
    for (const std::string& l : lines())
      if (l.rfind("WARNING;", 0) == 0 || l.rfind("ERROR;", 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(SeriesFilterReadTest, OnlyInputAndOutputWarnInTheOrderRead) {
  // Shared start of the warnings, up to the opening quote of the name. The DateMode and ValueMode
  // entries of SEARCH put the name in braces and so are spelled out.
  const std::string a = "WARNING;J1:Attribut \"";
  struct Case {
    std::string type;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"SEARCH",
       {a + "Key\" ist nicht angegeben.", a + "DateSource\" ist nicht angegeben und wird nicht verwendet!",
        a + "ReturnMode\" ist nicht angegeben und wird zu \"MEAN\" gesetzt!",
        "WARNING;J1:Attribut {DateMode} ist nicht angegeben und wird zu {STARTTIME} gesetzt!",
        "WARNING;J1:Attribut {ValueMode} ist nicht angegeben und wird zu {>} gesetzt!",
        a + "DeltaTime_h\" ist nicht angegeben. Wird auf 1 gesetzt!"}},
      {"FLT_PEAKLOW",
       {a + "OutputPeak\" ist nicht angegeben. Es wird keine Bin\xE4rdatei erzeugt!",
        a + "OutputdtAn\" ist nicht angegeben. Es wird keine Bin\xE4rdatei erzeugt!",
        a + "OutputdtAb\" ist nicht angegeben. Es wird keine Bin\xE4rdatei erzeugt!", a + "Key\" ist nicht angegeben.",
        a + "Threshold\" ist nicht angegeben. Es wird auf 0.0 gesetzt!",
        a + "FactorLowerRight\" ist nicht angegeben. Es wird auf 0.5 gesetzt!",
        a + "FactorLowerLeft\" ist nicht angegeben. Es wird auf 0.5 gesetzt!",
        a + "FactorPeakLower\" ist nicht angegeben. Es wird auf 1.25 gesetzt!",
        a + "FactorPeakPeak\" ist nicht angegeben. Es wird auf 1.25 gesetzt!"}},
      {"FLT_THRESHOLD",
       {a + "Key\" ist nicht angegeben.", a + "ThresholdLow\" ist nicht angegeben. Wird auf 0.0 gesetzt!",
        a + "ThresholdHigh\" ist nicht angegeben. Wird auf unendlich gesetzt!",
        a + "Interpretation\" ist nicht angegeben. Wird gesetzt zu \"1=Interpolieren\"",
        a + "ValueMode\" ist nicht angegeben. Wird auf (0=alle Werte) gesetzt!",
        a + "ReturnMode\" ist nicht angegeben. Alle Werte werden zurueckgegeben!",
        a + "KeepOriginalValues\" ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"",
        a + "ShowDirection\" ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"",
        a + "KeepValidOnly\" ist nicht angegeben. Wird gesetzt zu \"0=FALSE\"",
        a + "DateIncreasing\" ist nicht angegeben. Wird gesetzt zu \"1=TRUE\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    bool ok = false;
    // Comparing whole vectors makes a missing, extra or reordered warning fail. ok starts false
    // and must come back true: falling back to defaults does not stop the job.
    EXPECT_EQ(told(c.type, {"[J1]", "Input=%1", "Output=%2"}, ok), c.warnings);
    EXPECT_TRUE(ok);
  }
}

TEST_F(SeriesFilterReadTest, ErrorsThatStopTheReading) {
  struct Case {
    std::string type;
    std::vector<std::string> section;
    std::string error;
  };
  // The first three rows lack a required Input or Output; the others hold a number that cannot be
  // read. 1.5 is refused for DeltaTime_h and Interpretation, which take whole numbers.
  const Case cases[] = {
      {"SEARCH", {"[J1]", "Output=%2"}, "J1:Attribut \"Input\" kann nicht gelesen werden!"},
      {"FLT_PEAKLOW", {"[J1]", "Input=%1"}, "J1:Attribut \"Output\" kann nicht gelesen werden!"},
      {"FLT_THRESHOLD", {"[J1]", "Output=%2"}, "J1:Attribut \"Input\" kann nicht gelesen werden!"},
      {"SEARCH", {"[J1]", "Input=%1", "Output=%2", "DeltaTime_h=1.5"}, "Falsches Format bei \"DeltaTime_h"},
      {"FLT_PEAKLOW", {"[J1]", "Input=%1", "Output=%2", "Threshold=abc"}, "Falsches Format bei \"Threshold"},
      {"FLT_THRESHOLD", {"[J1]", "Input=%1", "Output=%2", "Interpretation=1.5"}, "Falsches Format bei \"Interpretation"},
      {"FLT_THRESHOLD", {"[J1]", "Input=%1", "Output=%2", "ThresholdLow=x"}, "Falsches Format bei \"ThresholdLow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.section.back());
    bool ok = true;
    const std::vector<std::string> t = told(c.type, c.section, ok);
    EXPECT_FALSE(ok);
    std::vector<std::string> errors;
    // Warnings for attributes left out can precede the error, so they are skipped; substr(6) cuts
    // the six characters of "ERROR;".
    for (const std::string& l : t)
      if (l.rfind("ERROR;", 0) == 0) errors.push_back(l.substr(6));
    // front() on an empty vector is undefined, hence the fatal check. Only the first error is
    // compared, so further ones may follow it.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), c.error);
  }
}

}  // namespace
}  // namespace qx::test
