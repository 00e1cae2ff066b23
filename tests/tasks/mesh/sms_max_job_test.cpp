// SMS_MAX: its attributes, the maxima and their times over a window of the
// steps, work files for an empty output variable, and the refusals of its
// reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>

#include "mesh_fixture.h"
#include "tasks/mesh/sms_max_job.h"

namespace qx::test {
namespace {

using SmsMaxTest = MeshTest;

// The head of both result datasets for n nodes.
std::vector<std::string> result_head(int n) {
  char nd[16];
  std::snprintf(nd, sizeof nd, "ND%7d", n);
  return {" SCALAR", nd, " ST  0", "TS         0.00"};
}

class SmsMaxRun : public MeshTest {
 protected:
  // The dataset written, one SMS_MAX job with the window lines read and run.
  bool run(const std::vector<std::string>& dataset, const std::vector<std::string>& window) {
    const std::string in = write_lines("in.dat", dataset);
    std::vector<std::string> a = {"Input=%1", "Output=%2"};
    a.insert(a.end(), window.begin(), window.end());
    EXPECT_TRUE(allocate_one("SMS_MAX", a));
    entries();
    return process(1, in, dir_.file("max.dat"));
  }
  std::vector<std::string> maxima() { return lines_of(dir_.file("max.dat")); }
  std::vector<std::string> times() { return lines_of(dir_.file("max_ts.dat")); }
  std::string in() { return dir_.file("in.dat"); }
  std::string read_error(const std::string& first, int step) {
    char k[16];
    std::snprintf(k, sizeof k, "%7d", step);
    return first + "\"" + in() + "\" bei Zeitschritt " + k + " {TSMSMAX_PROCESS_READ}!";
  }
};

TEST_F(SmsMaxTest, Attributes) {
  ASSERT_TRUE(allocate_one("SMS_MAX", {"Input=%1", "Output=%2"}));
  const TSMSMAX& j = *TSMSMAX_GET(1);
  EXPECT_EQ(j.IVAR_INPUT, 1);
  EXPECT_EQ(j.IVAR_OUTPUT, 2);
  EXPECT_EQ(j.StartTS, 0.0f);
  EXPECT_EQ(j.EndTS, FLT_MAX);
  EXPECT_EQ(j.SECTION.view(), "J");
  std::vector<std::string> warnings;
  for (const LogEntry& e : entries())
    if (e.kind == "WARNING") warnings.push_back(e.text);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "J:Attribut \"StartTS\" ist nicht angegeben. Es wird ab 1.Zeitschritt gelesen!",
                          "J:Attribut \"EndTS\" ist nicht angegeben. Es wird bis zum letzten Zeitschritt gelesen!"}));
  terminate();
  // EndTS 0 is no upper end; numbers with and without a decimal point.
  ASSERT_TRUE(allocate_one("SMS_MAX", {"Input=%1", "Output=%2", "StartTS=2", "EndTS=0"}));
  EXPECT_EQ(TSMSMAX_GET(1)->StartTS, 2.0f);
  EXPECT_EQ(TSMSMAX_GET(1)->EndTS, FLT_MAX);
  terminate();
  ASSERT_TRUE(allocate_one("SMS_MAX", {"Input=%1", "Output=%2", "StartTS=%5", "EndTS=1.5E2"}));
  EXPECT_EQ(TSMSMAX_GET(1)->IVAR_STARTTS, 5);
  EXPECT_EQ(TSMSMAX_GET(1)->EndTS, 150.0f);
  terminate();

  struct Bad {
    std::vector<std::string> lines;
    std::string error;
  };
  const std::vector<Bad> bad = {
      {{"Input=in.dat", "Output=%2"}, "J:Attribut \"Input\" kann nicht gelesen werden!"},
      {{"Output=%2"}, "J:Attribut \"Input\" kann nicht gelesen werden!"},
      {{"Input=%1"}, "J:Attribut \"Output\" kann nicht gelesen werden!"},
      {{"Input=%1", "Output=%2", "StartTS=soon"}, "Falsches Format bei \"StartTS"},
      {{"Input=%1", "Output=%2", "EndTS=x1"}, "Falsches Format bei \"EndTS"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.error);
    EXPECT_FALSE(allocate_one("SMS_MAX", b.lines));
    const std::vector<std::string> e = errors();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), b.error);
    terminate();
  }
}

TEST_F(SmsMaxRun, OnlyStepsInsideTheWindowCount) {
  // Times 0.0, 1.5 and 3.0 in the window 1.0 to 2.0: the step at 1.5 alone.
  ASSERT_TRUE(run(join({block("SCALAR", "0.0", {"9.0", "9.0"}), block("SCALAR", "1.5", {"2.5", "-1.0"}),
                        block("SCALAR", "3.0", {"9.0", "9.0"})}),
                  {"StartTS=1.0", "EndTS=2.0"}));
  EXPECT_EQ(maxima(), join({result_head(2), {"    2.5000", "   -1.0000"}}));
  EXPECT_EQ(times(), join({result_head(2), {"         1.50", "         1.50"}}));
}

TEST_F(SmsMaxRun, EqualMaximaKeepTheLaterTimeAndVectorsTheirMagnitude) {
  // Node 1: |(3,4)| = 5 at 10 and |(4,3)| = 5 again at 20; node 2: 2 at 10,
  // 1 at 20. Blank lines after the last step end the dataset normally.
  ASSERT_TRUE(run(join({block("VECTOR", "10.0", {"3 4", "0 2"}), block("VECTOR", "20.0", {"4 3", "1 0"}), {"", ""}}),
                  {}));
  EXPECT_EQ(maxima(), join({result_head(2), {"    5.0000", "    2.0000"}}));
  EXPECT_EQ(times(), join({result_head(2), {"        20.00", "        10.00"}}));
}

TEST_F(SmsMaxRun, AWindowWithoutStepsGivesAsterisks) {
  ASSERT_TRUE(run(block("SCALAR", "5.0", {"1.0", "2.0"}), {"StartTS=6", "EndTS=7"}));
  EXPECT_EQ(maxima(), join({result_head(2), {"**********", "**********"}}));
  EXPECT_EQ(times(), join({result_head(2), {"         0.00", "         0.00"}}));
}

TEST_F(SmsMaxRun, DamagedDatasets) {
  const std::string m2 = "Fehler beim Lesen der ersten Headerzeile in Datei ";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, read_error(m2, 1)},
      {{"scalar", "ND 1", "ST  0", "TS 0", "1"}, read_error("Falscher Datentyp in erster Headerzeile in Datei ", 1)},
      {{"SCALAR"}, read_error("Fehler beim Lesen der zweiten Headerzeile in Datei ", 1)},
      {{"SCALAR", "ND -1", "ST  0", "TS 0"}, read_error("Fehler beim Lesen der zweiten Headerzeile in Datei ", 1)},
      {join({block("SCALAR", "0", {"1"}), {"SCALAR", "ND 2", "ST  0", "TS 1", "1", "2"}}),
       read_error("Anzahl der Knoten ist nicht gleich in Datei ", 2)},
      {join({block("SCALAR", "0", {"1"}), {"SCALAR", "ND 1", "ST  0"}}),
       read_error("Fehler beim Lesen der dritten Headerzeile in Datei ", 2)},
      {{"VECTOR", "ND 2", "ST  0", "TS 0", "1 2", "3"}, read_error("Fehler beim Lesen der Werte in Datei ", 1)},
      // A count the file cannot hold is refused before the arrays are sized.
      {{"SCALAR", "ND 2000000000", "ST  0", "TS 0", "1"}, read_error("Fehler beim Lesen der Werte in Datei ", 1)},
  };
  for (const auto& [lines, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_FALSE(run(lines, {}));
    EXPECT_EQ(errors(), std::vector<std::string>{error});
    EXPECT_TRUE(mesh_state().M_R8ALLOC.empty());
    terminate();
  }
  // An input file that is not there.
  ASSERT_TRUE(allocate_one("SMS_MAX", {"Input=%1", "Output=%2"}));
  entries();
  EXPECT_FALSE(process(1, dir_.file("none.dat"), dir_.file("max.dat")));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Fehler beim Öffnen der Datei \"") + dir_.file("none.dat") +
                                               "\" {TSMSMAX_PROCESS_READ}!"});
}

// Components of 1e200 are finite, their squares are not: the magnitude of
// such a vector is refused with its node and step, never written as Infinity.
// Outside the window the same vector counts for nothing.
TEST_F(SmsMaxRun, AVectorWhoseMagnitudeOverflowsIsRefused) {
  const auto dataset = join({block("VECTOR", "0.0", {"1 0", "0 1"}), block("VECTOR", "5.0", {"2 0", "1e200 1e200"})});
  EXPECT_FALSE(run(dataset, {}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Wert an Knoten 2 in Datei \"" + in() +
                                               "\" bei Zeitschritt       2 liegt ausserhalb des Zahlenbereichs "
                                               "{TSMSMAX_PROCESS_READ}!"});
  terminate();
  ASSERT_TRUE(run(dataset, {"StartTS=0", "EndTS=1"}));
  EXPECT_EQ(maxima(), join({result_head(2), {"    1.0000", "    1.0000"}}));
}

TEST_F(SmsMaxRun, VariablesAtRunTime) {
  const std::string in = write_lines("in.dat", block("SCALAR", "1.0", {"1.0"}));
  ASSERT_TRUE(allocate_one("SMS_MAX", {"Input=%3", "Output=%4"}));
  entries();
  // An empty input variable.
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Input für Variable \"%3\" nicht gesetzt! {TSMSMAX_PROCESS}")});
  // An empty output variable: work files in the working folder, the name
  // stored in the variable; the times dataset is no work file.
  TVARIA_LET_STRING(3, in);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  std::filesystem::current_path(here);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TVARIA_GET_STRING(4).view(), "%4tasksmsOut.tmp$");
  EXPECT_EQ(lines_of(dir_.file("%4tasksmsOut.tmp$")), join({result_head(1), {"    1.0000"}}));
  EXPECT_EQ(lines_of(dir_.file("%4tasksmsOut_ts.dat")), join({result_head(1), {"         1.00"}}));
}

TEST_F(SmsMaxRun, AResultFileThatCannotBeOpened) {
  // A folder stands where the times dataset would go.
  std::filesystem::create_directory(dir_.file("max_ts.dat"));
  EXPECT_FALSE(run(block("SCALAR", "1.0", {"1.0"}), {}));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Fehler beim Öffnen der Datei \"") + dir_.file("max_ts.dat") +
                                               "\" {TSMSMAX_PROCESS_WRITE}!"});
  EXPECT_TRUE(mesh_state().M_R8ALLOC.empty());
}

}  // namespace
}  // namespace qx::test
