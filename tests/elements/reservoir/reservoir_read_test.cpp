// The reservoir file: layouts by version, the search of the reservoir's
// records, the checks of the reservoir, count and curve records with their
// messages, the storage-curve definition and the start-quality block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/reservoir/reservoir_fixture.h"
#include "model/storage_curves.h"

namespace {

using namespace qx;
using qx::test::ReservoirTest;
using qx::test::TalMain;
using qx::test::TalRelease;

class ReservoirRead : public ReservoirTest {
 protected:
  // A reservoir of one release function, its records after the given main
  // record.
  std::vector<std::string> simple(const std::string& main, const std::string& key = "T001") {
    std::vector<std::string> lines = {main, test::tal_count(key, 0, 1, 0, 0)};
    for (const std::string& l : test::tal_curve()) lines.push_back(l);
    lines.push_back(test::tal_release({}));
    return lines;
  }
};

TEST_F(ReservoirRead, VersionSelectsTheLayout) {
  // Every field of the newer layouts is given; each layout takes its own.
  const TalMain full{.wspmin = "98.5", .wspmax = "111", .zre = "17", .solver = "y", .isolver = "1", .active = "0"};
  const struct {
    const char* version;
    float wspmin;
    int32_t zre;
    bool solver;
    int16_t isolver;
    bool active;
  } cases[] = {
      {"1.10", 0.0f, 17, false, 0, true},  // read as "1.1"
      {"2.0", 0.0f, 0, false, 0, true},    // the basic layout
      {"1.2", 98.5f, 17, false, 0, true},  {"1.5", 98.5f, 17, true, 0, true},
      {"1.6", 98.5f, 17, true, 1, true},   {"1.8", 98.5f, 17, true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    tal_file(c.version, simple(test::tal_main(full)));
    ASSERT_TRUE(read()) << error_text();
    EXPECT_EQ(tal()->WSPMIN, c.wspmin);
    EXPECT_EQ(tal()->WSPMAX, c.wspmin == 0.0f ? 0.0f : 111.0f);
    EXPECT_EQ(tal()->ZREVOLID, c.zre);
    EXPECT_EQ(tal()->LSOLVEJN, c.solver);
    EXPECT_EQ(tal()->ISOLVER, c.isolver);
    EXPECT_EQ(tal()->LAKTIV, c.active);
    EXPECT_EQ(tal()->VOLSTART, 500000.0);
    EXPECT_EQ(tal()->VOLMAX, 1000000.0);
    EXPECT_EQ(tal()->ELEMNR, 11);
    EXPECT_EQ(tal()->NFUN, 1);
    TearDown();
  }
}

TEST_F(ReservoirRead, SolverDigitsAndActiveMark) {
  const struct {
    const char* isolver;
    const char* active;
    bool ok;
    int16_t expected_isolver;
    bool expected_active;
  } cases[] = {{"2", "1", true, 0, true}, {" ", " ", true, 0, true}, {"1", "7", true, 1, true},
               {"0", "x", false, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.isolver) + c.active);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    tal_file("1.7", simple(test::tal_main({.isolver = c.isolver, .active = c.active})));
    EXPECT_EQ(read(), c.ok);
    if (c.ok) {
      EXPECT_EQ(tal()->ISOLVER, c.expected_isolver);
      EXPECT_EQ(tal()->LAKTIV, c.expected_active);
    } else {
      // The record is there but does not read: not message 150.
      EXPECT_TRUE(errors().empty());
    }
    TearDown();
  }
}

TEST_F(ReservoirRead, WithoutVersionTheFileIsSearchedFromItsTop) {
  // Once every reservoir failed with 150 here, the search starting at the
  // end of the file.
  ASSERT_TRUE(TAL_ALLOCATE(1));
  std::vector<std::string> lines = {"[SETTINGS]", "OTHER=1"};
  for (const std::string& l : simple(test::tal_main({.zre = "17"}))) lines.push_back(l);
  tal_file("", lines);
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(tal()->ZREVOLID, 0);  // the basic layout
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReservoirRead, CommentsKeysAndMissingReservoirs) {
  ASSERT_TRUE(TAL_ALLOCATE(3));
  std::vector<std::string> lines = {"*" + test::tal_main({.start = "1"}).substr(1)};
  for (const std::string& l : simple(test::tal_main({.key = "t001", .start = "700"}))) lines.push_back(l);
  for (const std::string& l : simple(test::tal_main({.key = "T002"}), "T002")) lines.push_back(l);
  tal_file("1.8", lines);
  ASSERT_TRUE(read("T002"));
  ASSERT_TRUE(read("T001"));
  EXPECT_EQ(tal()->VOLSTART, 700000.0);
  EXPECT_FALSE(read("T009"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  EXPECT_NE(error_text().find(" not found among the specific elementgroup!"), std::string::npos);
  EXPECT_EQ(unit_line_pos(TAL_FILE_UNIT), 0u);  // rewound
}

TEST_F(ReservoirRead, VolumesOfTheReservoirRecord) {
  const struct {
    const char *start, *capacity;
    std::vector<int> errors;
  } cases[] = {{"0", "400", {2000}}, {"500", "400", {2001}}, {"500", "0", {2000, 2001}}, {"400", "400", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.capacity);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    tal_file("1.8", simple(test::tal_main({.start = c.start, .capacity = c.capacity})));
    EXPECT_EQ(read(), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
  SetUp();
  ASSERT_TRUE(TAL_ALLOCATE(1));
  tal_file("1.8", simple(test::tal_main({.start = "500", .capacity = "400"})));
  EXPECT_FALSE(read());
  EXPECT_EQ(error_text(), " 2001 Initial storage volume at ............... T001\n"
                          "      is larger than max. storage volume!\n");
}

TEST_F(ReservoirRead, CountsAreCheckedBeforeTheyBoundALoop) {
  const struct {
    int nob, nabg, ngrz, nabh;
    std::vector<int> errors;
  } cases[] = {
      {10, 6, 5, 0, {2200}},  {0, 1, 0, 5, {}},       {0, 1, 0, 6, {2244}},   {0, 21, 0, 0, {2200, 2216}},
      {0, 2, 6, 0, {2217}},   {3, 0, 0, 0, {2245}},   {-4, 1, -1, -3, {}},    {999, 1, 0, 0, {2200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nob << " " << c.nabg << " " << c.ngrz << " " << c.nabh);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    // Records for the accepted cases: one release, five dependent releases
    // on it.
    std::vector<std::string> records = {test::tal_release({})};
    for (int a = 0; a < c.nabh; ++a) records.push_back(test::tal_dependent("QAA", "1", "1", {}));
    one_reservoir(c.nob, c.nabg, c.ngrz, c.nabh, records);
    EXPECT_EQ(read(), c.errors.empty()) << error_text();
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
  SetUp();
  ASSERT_TRUE(TAL_ALLOCATE(1));
  one_reservoir(10, 6, 5, 0, {});
  EXPECT_FALSE(read());
  EXPECT_EQ(error_text(), " 2200 The element ............................. T001\n"
                          "      has more functions assigned to it ....... \n"
                          "      than the max. possible number ........... \n"
                          "      of ......................................  20\n");
}

TEST_F(ReservoirRead, TheEndOfTheFileAfterTheReservoirRecord) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  tal_file("1.8", {test::tal_main({})});
  EXPECT_FALSE(read());
  EXPECT_EQ(errors(), std::vector<int>{161});
  EXPECT_NE(error_text().find("*. TAL"), std::string::npos);
}

TEST_F(ReservoirRead, StorageCurveChecks) {
  using test::tal_point;
  const std::string end = tal_point("0", "0", "0", "ENDE");
  const struct {
    const char* name;
    std::vector<std::string> curve;
    std::vector<int> errors;
  } cases[] = {
      {"end mark first", {end}, {2234}},
      {"one point", {tal_point("100", "0", "0"), end}, {2234, 2231}},
      {"volume repeated", {tal_point("100", "0", "0"), tal_point("101", "0.5", "1"), tal_point("102", "0.5", "2"), tal_point("103", "1", "3"), end}, {2230}},
      {"level falls", {tal_point("100", "0", "0"), tal_point("99", "0.5", "1"), tal_point("98", "1", "3"), end}, {2230}},
      {"last below 1", {tal_point("100", "0", "0"), tal_point("101", "0.999", "1"), end}, {2231}},
      // An unreadable line ends the curve, the end of the file too.
      {"unreadable end", {tal_point("100", "0", "0"), tal_point("101", "1", "1"), test::TalLine{}.num(42, 7, "x1")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> lines = {test::tal_main({}), test::tal_count("T001", 0, 1, 0, 0)};
    lines.insert(lines.end(), c.curve.begin(), c.curve.end());
    lines.push_back(test::tal_release({}));
    tal_file("1.8", lines);
    EXPECT_EQ(read(), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
}

TEST_F(ReservoirRead, FirstVolumeAndAreaBecomeZeroWithWarnings2228And2221) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  std::vector<std::string> lines = {test::tal_main({}), test::tal_count("T001", 0, 1, 0, 0),
                                    test::tal_point("100", "0.1", "5"), test::tal_point("110", "1", "20"),
                                    test::tal_point("0", "0", "0", "ENDE"), test::tal_release({})};
  tal_file("1.8", lines);
  ASSERT_TRUE(read());
  // Each reaches the warning file with its text.
  const std::string w = warning_text();
  EXPECT_NE(w.find(" 2228 At element .............................  T001"), std::string::npos) << w;
  EXPECT_NE(w.find(" 2221 At element .............................  T001"), std::string::npos) << w;
  EXPECT_LT(w.find(" 2228 "), w.find(" 2221 ")) << w;
  EXPECT_TRUE(errors().empty());
  // The curve's definition: the capacity as its factor, volumes as fractions.
  bool lfactor = false;
  double factor = 0.0;
  std::vector<float> wsp(8);
  std::vector<double> vol(8), area(8);
  ASSERT_EQ(FKNLTMP_GET(tal()->FKNLID, lfactor, factor, wsp, vol, area), 2);
  EXPECT_TRUE(lfactor);
  EXPECT_EQ(factor, 1e6);
  EXPECT_EQ(vol[0], 0.0);
  EXPECT_EQ(area[0], 0.0);
  EXPECT_EQ(wsp[1], 110.0f);
}

TEST_F(ReservoirRead, CurveOfMoreThanTheLargestNumberOfPointsIsRefused) {
  // The points beyond the last one held would be passed over unseen.
  for (const int n : {TAL_CURVE_MAX, TAL_CURVE_MAX + 1}) {
    SCOPED_TRACE(n);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> lines = {test::tal_main({}), test::tal_count("T001", 0, 1, 0, 0)};
    for (int i = 0; i < n; ++i)
      lines.push_back(test::tal_point(std::to_string(100 + i), i == 0 ? "0" : (i == n - 1 ? "1" : "0." + std::to_string(1000 + i)), "0"));
    lines.push_back(test::tal_point("0", "0", "0", "ENDE"));
    lines.push_back(test::tal_release({}));
    tal_file("1.8", lines);
    EXPECT_EQ(read(), n == TAL_CURVE_MAX) << error_text();
    EXPECT_EQ(log_errors({"Sys.TAL", "T001", "7999"}), n == TAL_CURVE_MAX ? 0 : 1);
    TearDown();
  }
}

TEST_F(ReservoirRead, StartQualityBlockFromLayout14On) {
  // 12.5 mg/l in 2000 m3 over 3600 s: 12.5 * 0.001 * 2000 / 3600 = 0.0069444 kg/s.
  for (const char* version : {"1.3", "1.4", "1.8"}) {
    SCOPED_TRACE(version);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> lines = simple(test::tal_main({.start = "2", .capacity = "4"}));
    for (const char* l : {"[QUAL+T001]", "Start=01.01.2001 00:00", "* comment", "   T001   O2     12.5",
                          "   T002   NO3     4.0", "   T001   NO3    0.36", "", "   T001   PO4      1.0"})
      lines.push_back(l);
    tal_file(version, lines);
    ASSERT_TRUE(read()) << error_text();
    if (std::string(version) == "1.3") {
      EXPECT_EQ(tal()->NQUAL, 0);
      TearDown();
      continue;
    }
    ASSERT_EQ(tal()->NQUAL, 2);
    EXPECT_EQ(tal()->CQUAL[0].view(), "O2");
    EXPECT_NEAR(tal()->R4FVOL[0], 0.0069444f, 1e-7f);
    EXPECT_EQ(tal()->CQUAL[1].view(), "NO3");
    EXPECT_NEAR(tal()->R4FVOL[1], 0.36 * 0.001 * 2000 / 3600, 1e-9);
    TearDown();
  }
}

TEST_F(ReservoirRead, FiftyFirstSubstanceEndsTheReservoir) {
  // The block has room for 50; a further one would be lost unseen.
  for (const int n : {50, 51}) {
    SCOPED_TRACE(n);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> lines = simple(test::tal_main({}));
    lines.push_back("[QUAL+T001]");
    lines.push_back("Start=0");
    for (int i = 0; i < n; ++i) lines.push_back("   T001   S" + std::to_string(10 + i) + "    1.0");
    tal_file("1.8", lines);
    EXPECT_EQ(read(), n == 50);
    EXPECT_EQ(tal()->NQUAL, 50);
    EXPECT_EQ(log_errors({"Sys.TAL", "T001", "50 substances"}), n == 50 ? 0 : 1);
    TearDown();
  }
}

}  // namespace
