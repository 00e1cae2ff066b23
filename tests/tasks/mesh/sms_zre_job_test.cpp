// SMS_ZRE: the series of the input elements First to Last as one SCALAR
// dataset, the time of each step in the TimeStep unit, the window, series of
// unequal length, and the refusals (the open-file limit among them).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "mesh_fixture.h"
#include "tasks/mesh/sms_zre_job.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

class SmsZreTest : public MeshTest {
 protected:
  // n series of the given lengths, series e holding 10 e + k at record k,
  // `hours` apart from 2000-01-01; variable 1 the series of the inputs.
  void series(const std::vector<int>& lengths, double hours = 1.0) {
    std::vector<std::string> paths;
    for (size_t e = 0; e < lengths.size(); ++e) {
      std::vector<float> v;
      for (int k = 1; k <= lengths[e]; ++k) v.push_back(static_cast<float>(10 * (e + 1) + k));
      paths.push_back(write_series("s" + std::to_string(e + 1) + ".bin", v, DATE_JOIN(2000, 1, 1, 0, 0, 0), hours));
    }
    paths_ = paths;
  }
  // One job with the attribute lines (Input %1, Output %3) read.
  void job(const std::vector<std::string>& attributes) {
    std::vector<std::string> a = {"Input=%1", "Output=%3"};
    a.insert(a.end(), attributes.begin(), attributes.end());
    ASSERT_TRUE(allocate_one("SMS_ZRE", a));
    set_inputs(1, paths_);
    TVARIA_LET_STRING(3, dir_.file("zre.dat"));
    entries();
  }
  std::vector<std::string> paths_;
  std::vector<std::string> dataset() { return lines_of(dir_.file("zre.dat")); }

  // The header lines of every step block and the blocks' values as numbers.
  struct Parsed {
    std::vector<std::string> heads;
    std::vector<std::vector<float>> values;
  };
  Parsed parse(int nodes) {
    Parsed p;
    const std::vector<std::string> lines = dataset();
    for (size_t b = 0; b + 4 <= lines.size(); b += 4 + static_cast<size_t>(nodes)) {
      p.heads.insert(p.heads.end(), lines.begin() + b, lines.begin() + b + 4);
      std::vector<float> v;
      for (size_t i = b + 4; i < b + 4 + static_cast<size_t>(nodes) && i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][0], ' ') << lines[i];
        v.push_back(std::stof(lines[i]));
      }
      p.values.push_back(v);
    }
    return p;
  }
  static std::vector<std::string> head(int nodes, const std::string& ts) {
    char nd[16];
    std::snprintf(nd, sizeof nd, "ND%7d", nodes);
    return {" SCALAR", nd, " ST  0", ts};
  }
};

TEST_F(SmsZreTest, ElementsFirstToLastAreTheNodes) {
  series({3, 3, 3, 3, 3});
  job({"TimeStep=h"});
  // Inputs 3 to 5: node 1 is element 3.
  ASSERT_TRUE(TSMSZRE_PROCESS(1, 3, 3, 5));
  const Parsed p = parse(3);
  EXPECT_EQ(p.heads, join({head(3, "TS         0.00"), head(3, "TS         1.00"), head(3, "TS         2.00")}));
  EXPECT_EQ(p.values, (std::vector<std::vector<float>>{{31, 41, 51}, {32, 42, 52}, {33, 43, 53}}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(SmsZreTest, TimesInTheTimeStepUnit) {
  struct Case {
    std::string attribute;
    std::vector<std::string> times;
  };
  // Hourly records: 1/24 day = 0.0417 and 2/24 = 0.0833 written with two
  // decimals; a letter that is no unit makes every time 0.
  const std::vector<Case> cases = {
      {"TimeStep=d=Tag", {"TS         0.00", "TS         0.04", "TS         0.08"}},
      {"", {"TS         0.00", "TS         0.04", "TS         0.08"}},
      {"TimeStep=n", {"TS         0.00", "TS        60.00", "TS       120.00"}},
      {"TimeStep=x", {"TS         0.00", "TS         0.00", "TS         0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    series({3});
    job(c.attribute.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.attribute});
    ASSERT_TRUE(TSMSZRE_PROCESS(1, 1, 1, 1));
    const Parsed p = parse(1);
    ASSERT_EQ(p.heads.size(), 12u);
    EXPECT_EQ((std::vector<std::string>{p.heads[3], p.heads[7], p.heads[11]}), c.times);
    terminate();
  }
}

TEST_F(SmsZreTest, WindowAndUnequalSeries) {
  // Daily records, StartTS 2 to EndTS 5: the blocks of times 2 to 5 whole.
  series({7, 7}, 24.0);
  job({"StartTS=2", "EndTS=5"});
  ASSERT_TRUE(TSMSZRE_PROCESS(1, 2, 1, 2));
  Parsed p = parse(2);
  EXPECT_EQ(p.heads, join({head(2, "TS         2.00"), head(2, "TS         3.00"), head(2, "TS         4.00"),
                           head(2, "TS         5.00")}));
  EXPECT_EQ(p.values, (std::vector<std::vector<float>>{{13, 23}, {14, 24}, {15, 25}, {16, 26}}));
  terminate();
  // A shorter series gives the missing value beyond its end; a longer one is
  // read only as far as the first.
  series({3, 1, 5});
  job({"TimeStep=h"});
  ASSERT_TRUE(TSMSZRE_PROCESS(1, 3, 1, 3));
  p = parse(3);
  EXPECT_EQ(p.values.size(), 3u);
  EXPECT_EQ(p.values, (std::vector<std::vector<float>>{{11, 21, 31}, {12, -9999.999f, 32}, {13, -9999.999f, 33}}));
  terminate();
  // A first series without values: an empty dataset and success.
  series({0, 2});
  job({"TimeStep=h"});
  EXPECT_TRUE(TSMSZRE_PROCESS(1, 2, 1, 2));
  EXPECT_EQ(TempDir::read(dir_.file("zre.dat")), "");
  EXPECT_TRUE(errors().empty());
}

TEST_F(SmsZreTest, Refusals) {
  ASSERT_FALSE(allocate_one("SMS_ZRE", {"Input=s.bin", "Output=%3"}));
  EXPECT_EQ(errors().front(), "J:Attribut \"Input\" kann nicht gelesen werden!");
  terminate();
  series({2, 2});
  job({"TimeStep=h"});
  TVARIA_LET_STRING(3, "");
  EXPECT_FALSE(TSMSZRE_PROCESS(1, 2, 1, 2));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Input für Variable \"%3\" nicht gesetzt! {TSMSZRE_PROCESS}")});
  TVARIA_LET_STRING(3, dir_.file("zre.dat"));
  set_inputs(1, {dir_.file("s1.bin"), dir_.file("none.bin")});
  EXPECT_FALSE(TSMSZRE_PROCESS(1, 2, 1, 2));
  EXPECT_EQ(errors(), std::vector<std::string>{"Datei \"" + dir_.file("none.bin") + cp("\" kann nicht geöffnet werden!")});
  // Nothing was written; the series opened before are closed again.
  EXPECT_EQ(TempDir::read(dir_.file("zre.dat")), "");
  EXPECT_TRUE(mesh_state().opened.empty());
  set_inputs(1, {dir_.file("s1.bin"), ""});
  EXPECT_FALSE(TSMSZRE_PROCESS(1, 2, 1, 2));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Input für Variable \"%1\" nicht gesetzt! {TSMSZRE_PROCESS}")});
  // An infinite value of node 2 at its second record is no dataset value.
  const std::string inf = write_series("inf.bin", {1.0f, INFINITY}, DATE_JOIN(2000, 1, 1, 0, 0, 0), 1.0);
  set_inputs(1, {dir_.file("s1.bin"), inf});
  EXPECT_FALSE(TSMSZRE_PROCESS(1, 2, 1, 2));
  EXPECT_EQ(errors(), std::vector<std::string>{"Wert an Knoten 2 in Datei \"" + inf +
                                               "\" bei Zeitschritt       2 liegt ausserhalb des Zahlenbereichs "
                                               "{TSMSZRE_PROCESS}!"});
}

TEST_F(SmsZreTest, MoreSeriesThanTheProcessMayOpenAreRefusedBeforeOpening) {
  series({2, 2, 2});
  job({"TimeStep=h"});
  // In a child: a hard limit of 34 files leaves no room for 3 series beside
  // the 32 the process keeps for itself.
  const auto refused_under_limit = [this]() {
    rlimit lim{34, 34};
    if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
    const bool ok = TSMSZRE_PROCESS(1, 3, 1, 3);
    const std::vector<std::string> expected = {
        cp("Zu viele Eingangszeitreihen (3) für gleichzeitig offene Dateien (Grenze 34) {TSMSZRE_PROCESS}!")};
    return !ok && errors() == expected && !std::filesystem::exists(dir_.file("zre.dat"));
  };
  EXPECT_EXIT(std::_Exit(refused_under_limit() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  // With the limit as it is, the same run goes through.
  EXPECT_TRUE(TSMSZRE_PROCESS(1, 3, 1, 3));
}

}  // namespace
}  // namespace qx::test
