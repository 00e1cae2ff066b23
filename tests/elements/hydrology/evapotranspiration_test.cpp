// Evapotranspiration objects: the reader of <System>.HYO, the climate inputs
// and radiation of a step, the four formulas and the hourly factor.
#include "elements/hydrology/evapotranspiration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrology/snow.h"
#include "model/system_series.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

// One quantity of a record: source kind, mean, the three cycles, series.
struct Q {
  int kind = 1;
  float mean = 1.0f;
  int jgg = 0, wgg = 0, tgg = 0, zre = 0;
};

// A record line in its fixed columns.
std::string rec(int id, int mode, float lat, Q hum, Q sun, Q wind, const char* name = "Station") {
  char b[256];
  int n = std::snprintf(b, sizeof b, "   %3d   %3d  %7.2f", id, mode, lat);
  for (const Q& q : {hum, sun, wind})
    n += std::snprintf(b + n, sizeof b - static_cast<size_t>(n), "   %3d %5.1f %3d %3d %3d %5d", q.kind, q.mean,
                       q.jgg, q.wgg, q.tgg, q.zre);
  std::snprintf(b + n, sizeof b - static_cast<size_t>(n), "  %s", name);
  return b;
}

class Etp : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
  }
  // Reads a .HYO of the given records; the reader's result.
  bool read(const std::vector<std::string>& records, bool& error, bool has_jgg = false) {
    std::string text = "[SETTINGS]\nVERSION=1.0\n* comment\n[ETP]\n";
    for (const auto& r : records) text += r + "\n";
    FILE_CLOSE(ETP_UNIT);
    const std::string file = dir_.write("Sys.HYO", text);
    EXPECT_EQ(FILE_OPEN_TEXT(ETP_UNIT, file, 1), 1);
    error = false;
    return ETP_READ(ETP_UNIT, has_jgg, false, false, error);
  }
  std::vector<int> messages() {
    FILE_CLOSE(7);
    return test::message_numbers(err_);
  }
  std::string error_text() {
    FILE_CLOSE(7);
    return test::TempDir::read(err_);
  }
  // Series: number 3 in slot 1, number 7 in slot 2, with their values.
  void two_series(float v1, float v2) {
    ASSERT_TRUE(ZRE_ALLOCATE(2));
    const int numbers[] = {3, 7};
    for (int k = 0; k < 2; ++k) {
      ZRE_DEFINITION d;
      d.number = numbers[k];
      d.active = true;
      d.file_name = "wind.zre";
      const int32_t slot = ZRE_NEWSLOT();
      ASSERT_TRUE(ZRE_CREATE(slot, d));
    }
    ZRE_GETRECORD(1)->VALUE = v1;
    ZRE_GETRECORD(2)->VALUE = v2;
  }
  test::TempDir dir_;
  std::string err_;
};

// Humidity 70 %, sunshine 8 h, wind 3 m/s from their means.
const Q kHum{1, 70.0f}, kSun{1, 8.0f}, kWind{1, 3.0f};

TEST_F(Etp, RadiationAndFormulasAtMidsummer) {
  bool error = false;
  ASSERT_TRUE(read({rec(1, ETP_PENMAN, 51.0f, kHum, kSun, kWind), rec(2, ETP_HAUDE, 51.0f, {1, 50.0f}, {}, {}),
                    rec(3, ETP_TURC, 51.0f, {1, 60.0f}, kSun, {}), rec(4, ETP_BLANEY_CRIDDLE, 51.0f, {}, {}, {})},
                   error));
  EXPECT_FALSE(error);
  ASSERT_EQ(ETP_COUNT(), 4);
  etp_start();
  // 21 June (J 172), a May month for the Haude factor.
  ASSERT_TRUE(ETP_STEP(5, 21, 172, 1, 12));
  const ETP_RECORD* r = ETP_GET(1);
  ASSERT_NE(r, nullptr);
  // sin(0.0172*172 - 1.39) = 0.99998: R0 = (7.08 + 9.9) 245, S0 = 4.3 + 12.3,
  // Rg = (8/16.6 * 0.55 + 0.19) R0.
  EXPECT_NEAR(r->R0, 4160.1f, 0.05f);
  EXPECT_NEAR(r->S0, 16.600f, 0.0005f);
  EXPECT_NEAR(r->RG, 1893.1f, 0.05f);
  EXPECT_FLOAT_EQ(r->R4HUM, 70.0f);
  EXPECT_FLOAT_EQ(r->R4SUN, 8.0f);
  EXPECT_FLOAT_EQ(r->R4WIND, 3.0f);
  // Penman at 2 m and at 7 m (the wind reduced by 4.2/(ln h + 3.5)).
  EXPECT_NEAR(ETP_CALC(1, 86400, 20.0f, 2.0f), 4.178f, 0.0005f);
  EXPECT_NEAR(ETP_CALC(1, 86400, 20.0f, 7.0f), 4.020f, 0.0005f);
  // Haude: 0.29 (May) * es(20)(1 - 0.5), es(20) = 23.319 hPa.
  EXPECT_NEAR(ETP_CALC(2, 86400, 20.0f, 2.0f), 3.381f, 0.0005f);
  // Turc: 0.00341 * (1893.1 + 209) * 20/35.
  EXPECT_NEAR(ETP_CALC(3, 86400, 20.0f, 2.0f), 4.096f, 0.0005f);
  // Blaney-Criddle: p = 1660/4651.5, 0.96 * 17.268 * p - 1.55.
  EXPECT_NEAR(ETP_CALC(4, 86400, 20.0f, 2.0f), 4.366f, 0.0005f);
  // A 3600 s step gives 1/24 of the daily amount.
  EXPECT_NEAR(ETP_CALC(4, 3600, 20.0f, 2.0f), ETP_CALC(4, 86400, 20.0f, 2.0f) / 24.0f, 1e-6f);
  // Nothing the calculation changes: a second call gives the same.
  EXPECT_EQ(ETP_CALC(1, 86400, 20.0f, 2.0f), ETP_CALC(1, 86400, 20.0f, 2.0f));
  EXPECT_EQ(ETP_CALC(9, 86400, 20.0f, 2.0f), 0.0f);
}

TEST_F(Etp, FormulaBranches) {
  bool error = false;
  ASSERT_TRUE(read({rec(1, ETP_HAUDE, 51.0f, {1, 40.0f}, {}, {}), rec(2, ETP_TURC, 51.0f, {1, 50.0f}, kSun, {}),
                    rec(3, ETP_TURC, 51.0f, {1, 29.0f}, kSun, {}), rec(4, ETP_PENMAN, 51.0f, kHum, kSun, kWind),
                    rec(5, ETP_BLANEY_CRIDDLE, 51.0f, {}, {}, {})},
                   error));
  etp_start();
  const float es20 = 6.11f * std::exp(17.62f * 20.0f / 263.12f);
  // Haude: March 0.22, May 0.29.
  ETP_STEP(3, 1, 60, 1, 0);
  EXPECT_NEAR(ETP_CALC(1, 86400, 20.0f, 2.0f), 0.22f * 0.6f * es20, 1e-4f);
  ETP_STEP(5, 1, 121, 1, 0);
  EXPECT_NEAR(ETP_CALC(1, 86400, 20.0f, 2.0f), 0.29f * 0.6f * es20, 1e-4f);
  // Turc: U 50 gives c = 1, U 29 gives c = 1 + 21/70 = 1.3.
  const float rg = ETP_GET(2)->RG;
  const float base = 1.1f * 0.0031f * (rg + 209.0f) * 20.0f / 35.0f;
  EXPECT_NEAR(ETP_CALC(2, 86400, 20.0f, 2.0f), base, 1e-4f);
  EXPECT_NEAR(ETP_CALC(3, 86400, 20.0f, 2.0f), 1.3f * base, 1e-4f);
  // Turc gives nothing at 0 degC and in hard frost (where T/(T + 15) would
  // turn positive again).
  EXPECT_EQ(ETP_CALC(2, 86400, 0.0f, 2.0f), 0.0f);
  EXPECT_EQ(ETP_CALC(2, 86400, -20.0f, 2.0f), 0.0f);
  EXPECT_EQ(ETP_CALC(2, 86400, -15.0f, 2.0f), 0.0f);
  // Penman at T = 0 takes the slope es*6123/272.62^2 (es(0) = 6.11).
  {
    const ETP_RECORD* r = ETP_GET(4);
    const float es = 6.11f, d = 0.3f * es;
    const float s = es * 6123.0f / (272.62f * 272.62f);
    const float v = 4.2f / (std::log(2.0f) + 3.5f) * 3.0f;
    const float expect = s / (s + 0.65f) * (0.6f * r->RG / 249.8f) + 0.65f / (s + 0.65f) * (0.136f + 0.105f * v) * d;
    EXPECT_NEAR(ETP_CALC(4, 86400, 0.0f, 2.0f), expect, 1e-5f);
  }
  // A negative formula value gives 0: Blaney-Criddle at -30 degC.
  EXPECT_EQ(ETP_CALC(5, 86400, -30.0f, 2.0f), 0.0f);
}

TEST_F(Etp, HourFactor) {
  // Sine branch up to day 300, linear after it; hour 9 has the factor 1.
  EXPECT_NEAR(ETP_HOURFACTOR(9, 300), 2.5574f, 0.00005f);
  EXPECT_NEAR(ETP_HOURFACTOR(9, 301), 2.5365f, 0.00005f);
  EXPECT_NEAR(ETP_HOURFACTOR(13, 301), 2.0f * 2.5365f, 0.0001f);
  double sum = 0.0;
  for (int j = 1; j <= 366; ++j) sum += ETP_HOURFACTOR(9, j);
  EXPECT_NEAR(sum, 655.289, 0.001);
}

TEST_F(Etp, SeriesAndSourceKinds) {
  two_series(1.5f, 4.0f);
  bool error = false;
  // Object 1: humidity of source kind 1 with series 7 takes its mean. Object
  // 2 (Turc) does not check the wind, keeps its series 7 and reads it: series
  // number 7 stands in slot 2.
  ASSERT_TRUE(read({rec(1, ETP_HAUDE, 51.0f, {1, 65.0f, 0, 0, 0, 7}, {}, {}),
                    rec(2, ETP_TURC, 51.0f, {1, 60.0f}, kSun, {1, 2.0f, 0, 0, 0, 7})},
                   error));
  EXPECT_EQ(ETP_GET(1)->ZREID[ETP_HUM], 0);
  EXPECT_EQ(ETP_GET(2)->ZREID[ETP_WIND], 7);
  etp_start();
  ETP_STEP(6, 1, 152, 1, 0);
  EXPECT_FLOAT_EQ(ETP_GET(1)->R4HUM, 65.0f);
  EXPECT_FLOAT_EQ(ETP_GET(2)->R4WIND, 4.0f);
  // A humidity series of source kind 2.
  etp_reset();
  ASSERT_TRUE(read({rec(1, ETP_HAUDE, 51.0f, {2, 0.0f, 0, 0, 0, 3}, {}, {})}, error));
  etp_start();
  ETP_STEP(6, 1, 152, 1, 0);
  EXPECT_FLOAT_EQ(ETP_GET(1)->R4HUM, 1.5f);
}

TEST_F(Etp, RunStartClearsInputs) {
  bool error = false;
  ASSERT_TRUE(read({rec(1, ETP_PENMAN, 51.0f, kHum, kSun, kWind)}, error));
  etp_start();
  ETP_STEP(6, 21, 172, 1, 12);
  const float first = ETP_CALC(1, 86400, 20.0f, 2.0f);
  etp_start();
  const ETP_RECORD* r = ETP_GET(1);
  EXPECT_EQ(r->R4HUM, 0.0f);
  EXPECT_EQ(r->R4SUN, 0.0f);
  EXPECT_EQ(r->R4WIND, 0.0f);
  EXPECT_EQ(r->R0, 0.0f);
  EXPECT_EQ(r->S0, 0.0f);
  EXPECT_EQ(r->RG, 0.0f);
  ETP_STEP(6, 21, 172, 1, 12);
  EXPECT_EQ(ETP_CALC(1, 86400, 20.0f, 2.0f), first);
}

TEST_F(Etp, LatitudeLimits) {
  bool error = false;
  EXPECT_TRUE(read({rec(1, ETP_BLANEY_CRIDDLE, 90.0f, {}, {}, {})}, error));
  EXPECT_FALSE(error);
  for (float lat : {0.0f, 90.5f}) {
    etp_reset();
    EXPECT_FALSE(read({rec(1, ETP_BLANEY_CRIDDLE, lat, {}, {}, {})}, error)) << lat;
    EXPECT_TRUE(error);
  }
  const std::string text = error_text();
  EXPECT_EQ(messages(), (std::vector<int>{8101, 8101}));
  EXPECT_NE(text.find("Breitengrad"), std::string::npos);
}

TEST_F(Etp, FaultyRecords) {
  struct Case {
    std::vector<std::string> records;
    std::vector<int> numbers;
    const char* parameter;
    int created;
  };
  const std::vector<Case> cases = {
      // A number met before, and a number above the count of records.
      {{rec(1, 4, 51.0f, {}, {}, {}), rec(1, 4, 51.0f, {}, {}, {}), rec(2, 4, 51.0f, {}, {}, {})}, {8101}, "ID", 1},
      {{rec(1, 4, 51.0f, {}, {}, {}), rec(4, 4, 51.0f, {}, {}, {}), rec(2, 4, 51.0f, {}, {}, {})}, {8101}, "ID", 1},
      // Number 0 with a mode: no slot, and it does not count.
      {{rec(0, 4, 51.0f, {}, {}, {})}, {8101}, "ID", 0},
      {{rec(1, 5, 51.0f, {}, {}, {})}, {8101}, "Calc-Mode", 0},
      {{rec(1, 2, 51.0f, {1, 0.0f}, {}, {})}, {8101}, "Luftfeuchte-Mean", 0},
      {{rec(1, 1, 51.0f, kHum, {1, 8.0f, 2, 0, 0, 0}, kWind)}, {8102}, "Sonnenschein-JGG", 0},
      {{rec(1, 1, 51.0f, kHum, kSun, {1, 3.0f, 0, 1, 0, 0})}, {8103}, "Wind-WGG", 0},
      {{rec(1, 2, 51.0f, {1, 50.0f, 0, 0, 1, 0}, {}, {})}, {8104}, "Luftfeuchte-TGG", 0},
      // A series of source kind 2 without a number, and one not loaded.
      {{rec(1, 2, 51.0f, {2, 50.0f, 0, 0, 0, 0}, {}, {})}, {8101, 8105}, "Luftfeuchte-ZREID", 0},
      {{rec(1, 2, 51.0f, {2, 50.0f, 0, 0, 0, 9}, {}, {}, "Hilltop")}, {8105}, "Hilltop", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    bool error = false;
    EXPECT_FALSE(read(c.records, error)) << c.parameter;
    EXPECT_TRUE(error);
    const std::string text = error_text();
    EXPECT_EQ(messages(), c.numbers) << c.parameter;
    EXPECT_NE(text.find(c.parameter), std::string::npos) << text;
    EXPECT_EQ(ETP_COUNT(), c.created) << c.parameter;
    // The file is rewound for whoever reads it next.
    std::string line;
    ASSERT_TRUE(unit_read_line(ETP_UNIT, line));
    EXPECT_EQ(line, "[SETTINGS]");
  }
}

TEST_F(Etp, CyclesAllowedWhenTheSystemHasThem) {
  bool error = false;
  EXPECT_TRUE(read({rec(1, ETP_HAUDE, 51.0f, {1, 50.0f, 3, 0, 0, 0}, {}, {})}, error, true));
  EXPECT_EQ(ETP_GET(1)->CYCLES[ETP_HUM][0], 3);
}

TEST_F(Etp, NoRecordsCreatesNothing) {
  bool error = false;
  EXPECT_TRUE(read({"   0     0", rec(0, 0, 51.0f, {}, {}, {})}, error));
  EXPECT_FALSE(error);
  EXPECT_EQ(ETP_COUNT(), 0);
  EXPECT_TRUE(ETP_STEP(1, 1, 1, 1, 0));
  EXPECT_EQ(messages(), std::vector<int>{});
}

}  // namespace
