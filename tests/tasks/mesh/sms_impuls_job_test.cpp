// SMS_IMPULS: the impulse force 1000 h v^2 and the moment 500 h^2 v^2 per
// node, the pairing of the depth and velocity steps, the window and the
// refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "mesh_fixture.h"
#include "tasks/mesh/sms_impuls_job.h"

namespace qx::test {
namespace {

class SmsImpulsTest : public MeshTest {
 protected:
  // The two datasets written, one job with the further attribute lines read
  // and run; variables 1 depth, 3 velocity, 2 the output.
  bool run(const std::vector<std::string>& depth, const std::vector<std::string>& veloc,
           const std::vector<std::string>& attributes = {}) {
    const std::string veloc_file = write_lines("veloc.dat", veloc);
    std::vector<std::string> a = {"DepthFile=%1", "VelocFile=%3", "Output=%2"};
    a.insert(a.end(), attributes.begin(), attributes.end());
    EXPECT_TRUE(allocate_one("SMS_IMPULS", a));
    TVARIA_LET_STRING(3, veloc_file);
    entries();
    return process(1, write_lines("depth.dat", depth), dir_.file("out.dat"));
  }
  std::vector<std::string> result() { return lines_of(dir_.file("out.dat")); }
  static std::vector<std::string> head(const std::string& ts, const std::string& nd) {
    return {"SCALAR", nd, "ST  0", ts};
  }
};

TEST_F(SmsImpulsTest, ForceAndMoment) {
  // h = 2, v = |(3,4)| = 5: 1000 * 2 * 25 = 50000 and 500 * 4 * 25 = 50000;
  // h = 1, v = |(0.6,0.8)| = 1: 1000 and 500; h = 3, v = 10: 300000 and
  // 450000, too wide for F10.4.
  const auto depth = block("SCALAR", "3600.0", {"2.0", "1.0", "3.0"});
  const auto veloc = block("VECTOR", "3600.0", {"3 4", "0.6 0.8", "6 8"});
  ASSERT_TRUE(run(depth, veloc, {"CalcMode=1"}));
  EXPECT_EQ(result(), join({head("TS      3600.00", "ND      3"), {"50000.0000", " 1000.0000", "**********"}}));
  terminate();
  ASSERT_TRUE(run(depth, veloc, {"CalcMode=2"}));
  EXPECT_EQ(result(), join({head("TS      3600.00", "ND      3"), {"50000.0000", "  500.0000", "**********"}}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(SmsImpulsTest, Attributes) {
  ASSERT_TRUE(allocate_one("SMS_IMPULS", {"DepthFile=%1", "VelocFile=%3", "Output=%2", "EndTS=0"}));
  const TSMSIMPULS& j = *TSMSIMPULS_GET(1);
  EXPECT_EQ(j.CalcMode, 1);
  EXPECT_EQ(j.EndTS, SMS_NO_END);
  bool w3 = false;
  for (const LogEntry& e : entries())
    w3 = w3 || (e.kind == "WARNING" && e.text == "J:Attribut \"CalcMode\" ist nicht angegeben. Wird zu (1=IMPULS) gesetzt.");
  EXPECT_TRUE(w3);
  terminate();
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"DepthFile=d.dat", "VelocFile=%3", "Output=%2"}, "J:Attribut \"DepthFile\" kann nicht gelesen werden!"},
      {{"DepthFile=%1", "Output=%2"}, "J:Attribut \"VelocFile\" kann nicht gelesen werden!"},
      {{"DepthFile=%1", "VelocFile=%3", "Output=%2", "CalcMode=Impuls"}, "Falsches Format bei \"CalcMode"},
  };
  for (const auto& [lines, error] : bad) {
    SCOPED_TRACE(error);
    EXPECT_FALSE(allocate_one("SMS_IMPULS", lines));
    const std::vector<std::string> e = errors();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), error);
    terminate();
  }
}

TEST_F(SmsImpulsTest, StepsPairUpByTime) {
  const auto v = [](const std::string& t) { return block("VECTOR", t, {"1 0"}); };
  const auto d = [](const std::string& t) { return block("SCALAR", t, {"1.0"}); };
  // 3600.0005 is within 0.001 of 3600.0.
  ASSERT_TRUE(run(d("3600.0"), v("3600.0005")));
  EXPECT_EQ(result(), join({head("TS      3600.00", "ND      1"), {" 1000.0000"}}));
  terminate();
  struct Bad {
    std::vector<std::string> depth, veloc;
    std::string error;
    size_t kept;  // lines of the result written before
  };
  const std::string steps = "Anzahl der Zeitschritte ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!";
  const std::vector<Bad> bad = {
      {d("3600.0"), v("3600.01"), "Zeitschritt ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!", 0},
      {d("0.0"), block("SCALAR", "0.0", {"1.0"}), "Datentyp ist bei VELOC nicht VECTOR {TSMSIMPULS_PROCESS}!", 0},
      {block("VECTOR", "0.0", {"1 0"}), v("0.0"), "Datentyp ist bei DEPTH nicht SCALAR {TSMSIMPULS_PROCESS}!", 0},
      {d("0.0"), block("VECTOR", "0.0", {"1 0", "1 0"}),
       "Knotenanzahl ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!", 0},
      // One dataset ends before the other, whichever it is: the steps written stay.
      {join({d("0.0"), d("1.0")}), v("0.0"), steps, 5},
      {d("0.0"), join({v("0.0"), v("1.0")}), steps, 5},
      // A later step with more nodes than the arrays hold.
      {join({d("0.0"), block("SCALAR", "1.0", {"1.0", "2.0"})}), join({v("0.0"), block("VECTOR", "1.0", {"1 0", "1 0"})}),
       "Anzahl der Knoten ist nicht gleich in Datei \"" + dir_.file("depth.dat") +
           "\" bei Zeitschritt       2 {TSMSIMPULS_PROCESS}!",
       5},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.error);
    EXPECT_FALSE(run(b.depth, b.veloc));
    EXPECT_EQ(errors(), std::vector<std::string>{b.error});
    EXPECT_EQ(result().size(), b.kept);
    terminate();
  }
  // A later step with fewer nodes uses the first entries.
  ASSERT_TRUE(run(join({block("SCALAR", "0.0", {"1.0", "2.0"}), d("1.0")}),
                  join({block("VECTOR", "0.0", {"1 0", "1 0"}), block("VECTOR", "1.0", {"2 0"})})));
  EXPECT_EQ(result(), join({head("TS         0.00", "ND      2"), {" 1000.0000", " 2000.0000"},
                            head("TS         1.00", "ND      1"), {" 4000.0000"}}));
}

TEST_F(SmsImpulsTest, WindowAndRunTimeVariables) {
  const auto steps = [](std::string type, const std::string& value) {
    return join({block(type, "0.0", {value}), block(type, "3600.0", {value}), block(type, "7200.0", {value})});
  };
  ASSERT_TRUE(run(steps("SCALAR", "1.0"), steps("VECTOR", "1 0"), {"StartTS=3600.0", "EndTS=3600.0"}));
  EXPECT_EQ(result(), join({head("TS      3600.00", "ND      1"), {" 1000.0000"}}));
  terminate();
  // No step in the window: an empty result and success.
  ASSERT_TRUE(run(steps("SCALAR", "1.0"), steps("VECTOR", "1 0"), {"StartTS=10000"}));
  EXPECT_TRUE(result().empty());
  terminate();
  // CalcMode from variable 4 at each run; an empty output variable 5.
  ASSERT_TRUE(allocate_one("SMS_IMPULS", {"DepthFile=%1", "VelocFile=%3", "Output=%5", "CalcMode=%4"}));
  TVARIA_LET_STRING(1, write_lines("depth.dat", block("SCALAR", "0.0", {"2.0"})));
  TVARIA_LET_STRING(3, write_lines("veloc.dat", block("VECTOR", "0.0", {"3 4"})));
  TVARIA_LET_INT(4, 3);
  entries();
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "Eintrag bei CalcMode ist unbekannt! (muss 1=Impuls oder 2=Moment sein) {TSMSIMPULS_PROCESS}!"});
  TVARIA_LET_INT(4, 2);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  std::filesystem::current_path(here);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TVARIA_GET_STRING(5).view(), "%5tasksmsOut.tmp$");
  EXPECT_EQ(lines_of(dir_.file("%5tasksmsOut.tmp$")), join({head("TS         0.00", "ND      1"), {"50000.0000"}}));
  // Blank file variables and a file that is not there.
  TVARIA_LET_STRING(3, "");
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Input für Variable \"%3\" nicht gesetzt! {TSMSIMPULS_PROCESS}")});
  TVARIA_LET_STRING(3, dir_.file("none.dat"));
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Fehler beim Öffnen der Datei \"") + dir_.file("none.dat") +
                                               "\" {TSMS_READ_HEADER}!"});
}

// Finite inputs whose products overflow: h = 1e306 with v = 10 gives
// 1000 * 1e306 * 100 = 1e311, beyond the doubles (1.8e308); h = 1 with
// v = |(1e160, 0)| too.
// The larger factor's file is named with the node and the step.
TEST_F(SmsImpulsTest, AForceBeyondTheNumbersIsRefused) {
  const std::string depth_file = dir_.file("depth.dat");
  const std::string veloc_file = dir_.file("veloc.dat");
  const auto refusal = [](const std::string& file, int node) {
    return "Wert an Knoten " + std::to_string(node) + " in Datei \"" + file +
           "\" bei Zeitschritt       1 liegt ausserhalb des Zahlenbereichs {TSMSIMPULS_PROCESS}!";
  };
  EXPECT_FALSE(run(block("SCALAR", "60.0", {"1.0", "1.0e306"}), block("VECTOR", "60.0", {"1 0", "6 8"})));
  EXPECT_EQ(errors(), std::vector<std::string>{refusal(depth_file, 2)});
  terminate();
  EXPECT_FALSE(run(block("SCALAR", "60.0", {"1.0", "1.0"}), block("VECTOR", "60.0", {"1e160 0", "1 0"}),
                   {"CalcMode=2"}));
  EXPECT_EQ(errors(), std::vector<std::string>{refusal(veloc_file, 1)});
}

TEST_F(SmsImpulsTest, ACountTheFileCannotHoldSizesNothing) {
  EXPECT_FALSE(run({"SCALAR", "ND 1500000000", "ST  0", "TS 60.0", "1.0"}, block("VECTOR", "60.0", {"1 0"})));
  // The values message, not the allocation message: nothing was sized.
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen der Werte bei Zeitschritt       60.0 {TSMS_READ_VALUES}!"});
  EXPECT_TRUE(mesh_state().M_R8DEPTH.empty());
}

}  // namespace
}  // namespace qx::test
