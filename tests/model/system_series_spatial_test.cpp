// The distribution files, the catchments' distribution objects and the
// distance-weighted values.
#include <string>

#include "model/system_series_test_support.h"

namespace qx::test {
namespace {

class SpatialTest : public SeriesTest {
 protected:
  // Series numbered 1..n, each with the given value and elevation.
  void series_with(const std::vector<std::pair<float, float>>& value_elevation) {
    ASSERT_TRUE(ZRE_ALLOCATE(static_cast<int32_t>(value_elevation.size())));
    for (const auto& [v, e] : value_elevation) {
      const int32_t slot = ZRE_NEWSLOT();
      ZRE_DEFINITION d;
      d.number = slot;
      d.elevation = e;
      d.active = true;
      ASSERT_TRUE(ZRE_CREATE(slot, d));
      ZRE_GETRECORD(slot)->VALUE = v;
    }
  }
  // Writes the kind's file, marks it present and reads it.
  bool read_file(ZredKind kind, const std::string& text) {
    static const char* ext[] = {".rfd", ".tmd", ".etd"};
    const int32_t unit = 59 + static_cast<int32_t>(kind);
    dir_.write(std::string("Sys") + ext[static_cast<int>(kind)], text);
    EXPECT_EQ(FILE_OPEN_TEXT(unit, path_ + "Sys" + ext[static_cast<int>(kind)], 1), 1);
    series_distribution_state().kinds[static_cast<size_t>(kind)].present = true;
    status_ = 0;
    return ZRED_READFILE(kind, status_);
  }
  static std::string matrix(const std::string& rows, const std::string& power = "2") {
    return "[SETTINGS]\nVERSION=2.0\n[PARAMETER]\nMaxDistance=5000\nPower=" + power +
           "\n[DistanceMatrix]\nType=Distance\n" + rows;
  }
  int32_t status_ = 0;
};

TEST_F(SpatialTest, FileVersionsParametersAndRows) {
  series_with({{1, 0}, {1, 0}});
  // Version 1.0 is refused and nothing is used.
  EXPECT_FALSE(read_file(ZredKind::Rain, "[SETTINGS]\nVERSION=1.0\n[DistanceMatrix]\nType=x\nA001 1 1.0\n"));
  EXPECT_EQ(errors(), std::vector<int>{2824});
  EXPECT_EQ(status_, -1);
  EXPECT_TRUE(series_distribution_state().kinds[0].rows.empty());
  // No settings, no parameters: version "0" and the defaults; a remark after
  // the distance, a quoted key, a five-character key and a row over two lines.
  ASSERT_TRUE(read_file(ZredKind::Etp,
                        "[DistanceMatrix]\nType=x\nA001 1 2.5 remark\n\n'A002',2,3.0\nA0031\n1\n4.0\n"));
  const ZredKindState& k = series_distribution_state().kinds[2];
  EXPECT_FLOAT_EQ(k.MaxDistance, 1000.0f);
  EXPECT_FLOAT_EQ(k.Power, 2.0f);
  ASSERT_EQ(k.rows.size(), 3u);
  EXPECT_EQ(k.rows[0].key.view(), "A001");
  EXPECT_FLOAT_EQ(k.rows[0].distance, 2.5f);
  EXPECT_EQ(k.rows[1].key.view(), "A002");
  EXPECT_EQ(k.rows[1].number, 2);
  EXPECT_EQ(k.rows[2].key.view(), "A003");
  EXPECT_FLOAT_EQ(k.rows[2].distance, 4.0f);
  // The Type line last: no rows. The parameters of the file are read.
  ASSERT_TRUE(read_file(ZredKind::Temp, matrix("", "1.5")));
  EXPECT_TRUE(series_distribution_state().kinds[1].rows.empty());
  EXPECT_FLOAT_EQ(series_distribution_state().kinds[1].Power, 1.5f);
  EXPECT_FLOAT_EQ(series_distribution_state().kinds[1].MaxDistance, 5000.0f);
}

TEST_F(SpatialTest, RowsThatDoNotReadAreError2826) {
  const struct {
    const char* rows;
    const char* key;  // the key of the message
    int before;       // rows read before
  } cases[] = {{"A001 1 1.0\nA002 x 1.0\n", "A002", 1},
               {"A001 1 1.0\nA001 2 2.0\n[Next]\n", "[Nex", 2},
               {"A001 1 -3.0\n", "A001", 0}};
  for (const auto& c : cases) {
    SetUp();
    series_with({{1, 0}, {1, 0}});
    EXPECT_FALSE(read_file(ZredKind::Rain, matrix(c.rows))) << c.rows;
    EXPECT_EQ(errors(), std::vector<int>{2826}) << c.rows;
    EXPECT_NE(error_text().find(std::string(c.key)), std::string::npos) << error_text();
    EXPECT_NE(error_text().find(" " + std::to_string(c.before) + "\n"), std::string::npos) << error_text();
    EXPECT_TRUE(series_distribution_state().kinds[0].rows.empty());
    TearDown();
  }
}

TEST_F(SpatialTest, CatchmentsLinkTheFirstRunOfTheirRows) {
  series_with({{1, 0}, {1, 0}, {1, 0}});
  ASSERT_TRUE(read_file(ZredKind::Rain, matrix("A001 1 1.0\nA001 2 2.0\nA002 3 1.0\nA001 3 9.0\nA003 7 1.0\n"
                                               "A003 2 2.0\n")));
  ASSERT_TRUE(ZRED_ALLOCATE(4));
  int32_t status = 0;
  EXPECT_EQ(ZRED_LINKRAIN("A002", status), 1);
  EXPECT_EQ(ZRED_LINKRAIN("A001", status), 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ZRED_GETRAIN(1)->count, 1);
  ASSERT_EQ(ZRED_GETRAIN(2)->count, 2);
  EXPECT_EQ(ZRED_GETRAIN(2)->PTRZREDOBJ[1].number, 2);
  EXPECT_FLOAT_EQ(ZRED_GETRAIN(2)->PTRZREDOBJ[1].distance, 2.0f);
  // An undefined series: 2825 for that station, which stays in the object.
  EXPECT_EQ(ZRED_LINKRAIN("A003", status), 3);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(errors(), std::vector<int>{2825});
  EXPECT_EQ(ZRED_GETRAIN(3)->count, 2);
  // The objects' catchment key stays blank, so a look-up by key finds none;
  // a key set by hand is found.
  EXPECT_EQ(ZRED_FINDRAIN("A001"), 0);
  series_distribution_state().kinds[0].objects.GET(2)->CKENSYS = "A001";
  EXPECT_EQ(ZRED_FINDRAIN("A001 "), 2);
  EXPECT_EQ(ZRED_FINDTEMP("A001"), 0);
  EXPECT_EQ(ZRED_FINDETP("A001"), 0);
  // A catchment without rows: no object, its own series, a log warning.
  status = 0;
  EXPECT_EQ(ZRED_LINKRAIN("A009", status), 0);
  EXPECT_EQ(status, 0);
  // Kinds whose file is absent, or present but not read, create nothing.
  EXPECT_EQ(ZRED_LINKTEMP("A001", status), 0);
  series_distribution_state().kinds[2].present = true;
  ASSERT_TRUE(ZRED_ALLOCETP(4));
  EXPECT_EQ(ZRED_LINKETP("A001", status), 0);
  EXPECT_EQ(series_distribution_state().kinds[2].objects.count(), 0);
  // The rows go at the run start; the objects stay.
  ASSERT_TRUE(ZRE_SIMSTART("20010101 00:00:00", "20010101 00:00:00"));
  EXPECT_TRUE(series_distribution_state().kinds[0].rows.empty());
  EXPECT_EQ(ZRED_GETRAIN(2)->count, 2);
}

TEST_F(SpatialTest, AllocationOnlyForPresentKinds) {
  ZRED_SETPRESENT(false, true, false);
  ASSERT_TRUE(ZRED_ALLOCATE(3));
  EXPECT_FALSE(series_distribution_state().kinds[0].objects.allocated());
  EXPECT_TRUE(series_distribution_state().kinds[1].objects.allocated());
  EXPECT_EQ(series_distribution_state().kinds[1].objects.capacity(), 3);
  EXPECT_FALSE(series_distribution_state().kinds[2].objects.allocated());
}

// Stations with the values 8, 4 and 2 at the distances d, 2d and 4d.
TEST_F(SpatialTest, InverseDistanceWeights) {
  const struct {
    const char* distances;
    const char* power;
    float expect;
  } cases[] = {
      // (8/1 + 4/4 + 2/16) / (1/1 + 1/4 + 1/16) = 9.125 / 1.3125
      {"1 2 4", "2", 6.9524f},
      // The same weights times 1e-6: W = 1.3125e-6 is still above 1e-6.
      {"1000 2000 4000", "2", 6.9524f},
      // W = 1.3125e-8: the plain mean 14 / 3.
      {"10000 20000 40000", "2", 4.6667f},
      {"1 2 4", "0", 4.6667f},
      // A station at distance 0 gives its own value.
      {"3 0 4", "2", 4.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    series_with({{8, 0}, {4, 0}, {2, 0}});
    std::istringstream in(c.distances);
    std::string d1, d2, d3;
    in >> d1 >> d2 >> d3;
    ASSERT_TRUE(read_file(ZredKind::Rain, matrix("A001 1 " + d1 + "\nA001 2 " + d2 + "\nA001 3 " + d3 + "\n", c.power)));
    ASSERT_TRUE(ZRED_ALLOCATE(1));
    int32_t status = 0;
    ASSERT_EQ(ZRED_LINKRAIN("A001", status), 1);
    EXPECT_NEAR(ZRED_RAINVALUE(2, 1), c.expect, 5e-5f) << c.distances;
    EXPECT_NEAR(ZRED_RAINOBJVALUE(1), c.expect, 5e-5f) << c.distances;
    // Object 0: the own series; an object beyond those created: 0.
    EXPECT_FLOAT_EQ(ZRED_RAINVALUE(2, 0), 4.0f);
    EXPECT_FLOAT_EQ(ZRED_RAINVALUE(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(ZRED_RAINVALUE(2, 2), 0.0f);
    TearDown();
  }
}

TEST_F(SpatialTest, AMissingStationEntersTheWeightsAndAMissingOwnSeriesEndsTheStep) {
  // Stations 8, missing, 2 at distances 1, 2, 4 (power 2): the distribution
  // takes every station's value as it stands,
  // (8/1 - 9999.999/4 + 2/16) / (1/1 + 1/4 + 1/16) = -2491.8748 / 1.3125.
  series_with({{8, 0}, {MISSING_VALUE, 0}, {2, 0}});
  ASSERT_TRUE(read_file(ZredKind::Rain, matrix("A001 1 1\nA001 2 2\nA001 3 4\n")));
  ASSERT_TRUE(ZRED_ALLOCATE(1));
  int32_t status = 0;
  ASSERT_EQ(ZRED_LINKRAIN("A001", status), 1);
  EXPECT_NEAR(ZRED_RAINVALUE(2, 1), -2491.8748f / 1.3125f, 0.01f);
  EXPECT_TRUE(ZRE_CHECKSTEP());
  // The catchment's own series 2 is missing: 0 reaches the computation and
  // the step is refused with error 2830 for series 2.
  EXPECT_FLOAT_EQ(ZRED_RAINVALUE(2, 0), 0.0f);
  EXPECT_FALSE(ZRE_CHECKSTEP());
  EXPECT_EQ(errors(), std::vector<int>{2830});
  // The refusal is reported once.
  EXPECT_TRUE(ZRE_CHECKSTEP());
}

TEST_F(SpatialTest, TemperatureIsCorrectedToTheCatchmentElevation) {
  series_with({{10.0f, 300.0f}, {10.0f, MISSING_VALUE}});
  const struct {
    int slot;
    float catchment, wind_in;
    bool wind_correction;
    float expect, wind;
  } cases[] = {
      // dh = (800 - 300) / 100 = 5: 10 - 5 * 0.6 = 7, wind 2 + 5.
      {1, 800.0f, 0.0f, true, 7.0f, 7.0f},
      // Below the station: warmer, wind 2.
      {1, 100.0f, 0.0f, true, 11.2f, 2.0f},
      // No station elevation: unchanged, wind 2 also without the correction.
      {2, 800.0f, 5.0f, true, 10.0f, 2.0f},
      {2, 800.0f, 5.0f, false, 10.0f, 2.0f},
      // Correction off: the wind keeps the larger of its value and 2.
      {1, 800.0f, 5.0f, false, 7.0f, 5.0f},
      {1, 800.0f, 1.0f, false, 7.0f, 2.0f},
  };
  for (const auto& c : cases) {
    ZRED_SETCALC(0.6f, c.wind_correction);
    float wind = c.wind_in;
    EXPECT_NEAR(ZRED_TEMPVALUE(c.slot, c.catchment, wind), c.expect, 1e-5f) << c.slot << " " << c.catchment;
    EXPECT_FLOAT_EQ(wind, c.wind) << c.slot << " " << c.catchment;
  }
  // An own series outside the slots: 0 and the wind as it was.
  float wind = 3.0f;
  EXPECT_EQ(ZRED_TEMPVALUE(9, 800.0f, wind), 0.0f);
  EXPECT_EQ(wind, 3.0f);
}

}  // namespace
}  // namespace qx::test
