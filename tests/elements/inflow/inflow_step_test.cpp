// The inflow element in a run: its start, the discharge of a step by mean
// with cycles, series, forecast wave and scenario, the substance inputs
// handed to the quality module, and the forecast records of the forecast
// file with the mended count of an element listed twice.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/inflow/inflow_fixture.h"

namespace {

using namespace qx;
using qx::test::ein_table;
using qx::test::InflowTest;
using qx::test::slot_calls;
using qx::test::wave_calls;

class InflowStep : public InflowTest {
 protected:
  // Elements of the key lines read in order (E001, E002, ...).
  void elements(std::initializer_list<std::string> lines) {
    int32_t n = 0;
    for (const std::string& l : lines) n += l[0] != ' ' ? 1 : 0;
    ein_file(ein_table("1.2", lines), n);
    for (const std::string& l : lines) {
      if (l[0] != ' ') {
        ASSERT_TRUE(read(l.substr(0, 4))) << l;
      }
    }
  }
};

TEST_F(InflowStep, MeanWithCyclesAndSeriesTimesFactor) {
  run_context_fill().has_jgg = run_context_fill().has_wgg = run_context_fill().has_tgg = true;
  // A step annual cycle of 0.5 from May to July, a weekly cycle of 1.5 on
  // Fridays and a daily cycle of 0.8 at noon; everything else 1.
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 1) && GG_ALLOCATE(GG_KIND_WGG(), 1) && GG_ALLOCATE(GG_KIND_TGG(), 1));
  std::vector<int32_t> days(12, 1), months(12);
  std::vector<float> year(12, 1.0f), week(7, 1.0f), day(24, 1.0f);
  for (int32_t m = 0; m < 12; ++m) months[static_cast<size_t>(m)] = m + 1;
  year[4] = year[5] = year[6] = 0.5f;
  week[4] = 1.5f;
  day[12] = 0.8f;
  ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), 1, 12, JGG_TYP_STEP, days, months, year));
  ASSERT_TRUE(WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 1, 7, week));
  ASSERT_TRUE(TGG_CREATE(GG_FREESLOT(GG_KIND_TGG()), 1, 23, day));
  series({{7, 10.0f}});
  elements({"E001|2|0|0|0|0|7|80| | | |1", "E002|1|2|0|0|0|0|100| | | |1", "E003|1|2|1|1|1|0|100| | | |1"});
  for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(EIN_START(i));
  EXPECT_EQ(rec(1).IZRE, 1);
  EXPECT_FLOAT_EQ(step(1), 8.0f);  // 10 x 0.8
  // Outlet 1 of both vectors takes the discharge; the others stay.
  EXPECT_EQ(out_, (std::array<float, 3>{rec(1).QEIN[0], -1.0f, -1.0f}));
  EXPECT_EQ(out2_, out_);
  EXPECT_EQ(step(2), 2.0f);
  EXPECT_FLOAT_EQ(step(3), 1.2f);  // 2 x 0.5 x 1.5 x 0.8
  // A second computation of the same step changes nothing.
  EXPECT_FLOAT_EQ(step(3), 1.2f);
  EXPECT_EQ(rec(3).QEIN[1], 0.0f);
  EXPECT_EQ(EIN_GETQ(1, 1), rec(1).QEIN[0]);
  EXPECT_EQ(EIN_GETQ(1, 2), 0.0f);
  // The previous step's discharge after the end of the step.
  ASSERT_TRUE(EIN_STATE_WRITE(2, false));
  rec(2).QM = 3.0f;
  step(2);
  EXPECT_EQ(EIN_GETQ(2, 1, 1), 3.0f);
  EXPECT_EQ(EIN_GETQ(2, 1, 2), 2.0f);
  // The start sets both discharges back to 0.
  ASSERT_TRUE(EIN_START(2));
  EXPECT_EQ(rec(2).QEIN, (std::array<float, 2>{0.0f, 0.0f}));
}

TEST_F(InflowStep, ScenarioElementTakesItsScenarioAndItsSubstancesGiveZero) {
  run_context_fill().quality_on = true;
  quality_slots();
  scenario_wave_ops().SCE_APPLY = [](int32_t scenario, int32_t minutes, int32_t step_no) {
    slot_calls().push_back({scenario, minutes, step_no, 0, 0.0f, 0.0f, 'S'});
    return 4.5f;
  };
  series({{7, 10.0f}});
  elements({"E001|2|0|0|0|0|7|80| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C| |1"});
  EXPECT_EQ(EIN_SETSCE(1, "IsSCE", true), 1);
  EXPECT_EQ(EIN_SETSCEID(1, "SCEID", 3), 1);
  EXPECT_EQ(EIN_SETSCE(1, "SCEID", true), -1);
  EXPECT_EQ(EIN_SETSCEID(1, "IsSCE", 3), -1);
  EXPECT_EQ(EIN_SETSCE(2, "IsSCE", true), -1);
  ASSERT_TRUE(EIN_START(1));
  // The start hands each substance's reference: element 11, none, outlet 1.
  ASSERT_EQ(slot_calls().size(), 1u);
  EXPECT_EQ(slot_calls()[0].kind, 'R');
  EXPECT_EQ((std::array<int32_t, 4>{slot_calls()[0].a, slot_calls()[0].b, slot_calls()[0].c, slot_calls()[0].d}),
            (std::array<int32_t, 4>{1, 11, 0, 1}));
  slot_calls().clear();
  EXPECT_EQ(step(1, 4, 1800), 4.5f);
  ASSERT_EQ(slot_calls().size(), 2u);
  EXPECT_EQ(slot_calls()[0].kind, 'S');
  EXPECT_EQ(slot_calls()[0].a, 3);
  EXPECT_EQ(slot_calls()[0].b, 30);
  EXPECT_EQ(slot_calls()[0].c, 4);
  EXPECT_EQ(slot_calls()[1].kind, 'C');
  EXPECT_EQ(slot_calls()[1].v, 0.0f);
  EXPECT_EQ(slot_calls()[1].q, 4.5f);
  EXPECT_EQ(EIN_SCESTEP(1, 4, 1800), 4.5f);
}

TEST_F(InflowStep, SubstanceInputsByType) {
  run_context_fill().quality_on = true;
  quality_slots();
  elements({"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |F| |1", " |1|0.25|0|0|0|0|100|PO4 | | |1",
            " |1|0.75|0|0|0|0|100|NO3 |C| |1", " |1|9|0|0|0|0|100|XX |C| |1"});
  ASSERT_TRUE(EIN_START(1));
  slot_calls().clear();
  EXPECT_EQ(step(1, 1, 900), 2.0f);
  // "F" hands a load, "C" a concentration, with outlet 1, the step and the
  // discharge; a blank type hands nothing but keeps its value; a substance
  // the quality module does not know is not computed.
  ASSERT_EQ(slot_calls().size(), 2u);
  const auto& f = slot_calls()[0];
  EXPECT_EQ(f.kind, 'F');
  EXPECT_EQ((std::array<int32_t, 4>{f.a, f.b, f.c, f.d}), (std::array<int32_t, 4>{1, 11, 1, 900}));
  EXPECT_EQ(f.q, 2.0f);
  EXPECT_EQ(f.v, 0.5f);
  EXPECT_EQ(slot_calls()[1].kind, 'C');
  EXPECT_EQ(slot_calls()[1].v, 0.75f);
  EXPECT_EQ(rec().PTRSTOFF[1].R4STOFF[0], 0.25f);
  EXPECT_EQ(rec().PTRSTOFF[3].R4STOFF[0], 0.0f);
  // Quality off: nothing is handed and the values stay.
  run_context_fill().quality_on = false;
  slot_calls().clear();
  rec().PTRSTOFF[0].QM = 7.0f;
  step(1);
  EXPECT_TRUE(slot_calls().empty());
  EXPECT_EQ(rec().PTRSTOFF[0].R4STOFF[0], 0.5f);
}

TEST_F(InflowStep, ForecastWave) {
  wave_slot(50.0f);
  elements({"E001|1|2|0|0|0|0|100| | | |1"});
  ASSERT_TRUE(EIN_START(1));
  qx::EinWave w;
  w.type = 1;
  w.p1 = 9.0f;
  w.p2 = 2.0f;
  w.p3 = 3.0f;
  w.p4 = 4.0f;
  w.p5 = 5.0f;
  w.p6 = 6.0f;
  w.duration = 600;  // 600 min x 0.5 = 5 steps of an hour
  w.start = 10;
  w.progv2 = 80.0f;
  w.qbase = 7.0f;
  w.q_percent = 100.0f;
  w.t_percent = 50.0f;
  w.prog_start = 5;
  EIN_SETWAVE(1, w);
  // Steps 1 to 5 are forecast steps 5 to 9: the base discharge.
  for (int32_t s = 1; s <= 5; ++s) EXPECT_EQ(step(1, s), 7.0f) << s;
  EXPECT_TRUE(wave_calls().empty());
  EXPECT_EQ(step(1, 6), 50.0f);
  ASSERT_EQ(wave_calls().size(), 1u);
  const qx::test::WaveCall& c = wave_calls()[0];
  EXPECT_EQ(c.type, 1);
  EXPECT_FALSE(c.routed);
  EXPECT_EQ(c.minutes, 60);
  EXPECT_EQ(c.n, 1);
  EXPECT_EQ(c.QB, 7.0f);
  EXPECT_EQ(c.QMAX, 80.0f);
  EXPECT_EQ(c.NTP, 5);
  EXPECT_EQ(c.nform, 5);
  EXPECT_EQ(c.PAR, (std::array<float, 7>{2.0f, 5.0f, 3.0f, 6.0f, 4.0f, 0.0f, 0.0f}));
  step(1, 8);
  EXPECT_EQ(wave_calls().back().n, 3);

  // Type 0 takes one shape value; a wave of 60 min at half its duration is
  // one step long, at least.
  w.type = 0;
  w.duration = 60;
  EIN_SETWAVE(1, w);
  wave_calls().clear();
  step(1, 6);
  ASSERT_EQ(wave_calls().size(), 1u);
  EXPECT_EQ(wave_calls()[0].nform, 1);
  EXPECT_EQ(wave_calls()[0].NTP, 1);
  EXPECT_EQ(wave_calls()[0].PAR, (std::array<float, 7>{2.0f, 0, 0, 0, 0, 0, 0}));

  // The discharge factor only when it differs from 1 by more than 0.0001.
  const struct {
    float percent, q;
  } factors[] = {{100.005f, 50.0f}, {100.1f, 50.0f * 1.001f}, {50.0f, 25.0f}};
  for (const auto& f : factors) {
    w.q_percent = f.percent;
    EIN_SETWAVE(1, w);
    EXPECT_FLOAT_EQ(step(1, 6), f.q) << f.percent;
  }
  // Another type: no wave, the base discharge.
  w.type = -1;
  EIN_SETWAVE(1, w);
  EXPECT_EQ(step(1, 6), 7.0f);
  EXPECT_EQ(EIN_WAVESTEP(1, 6, 3600), 7.0f);
}

class InflowForecast : public InflowStep {
 protected:
  static constexpr int32_t kUnit = 77;
  // A forecast record of the fixed columns.
  static std::string record(int32_t id, const std::string& key, const std::string& wave, const std::string& v1,
                            const std::string& v2, const std::string& v3, const std::string& v4 = "100",
                            const std::string& v5 = "100") {
    return qx::test::ColumnLine{}
        .num(4, 4, std::to_string(id))
        .chr(9, key)
        .num(16, 6, wave)
        .num(23, 6, v1)
        .num(30, 6, v2)
        .num(37, 6, v3)
        .num(44, 6, v4)
        .num(51, 6, v5)
        .l;
  }
  int32_t forecast(const std::string& text, float P1 = 100.0f, float P2 = 100.0f) {
    const std::string name = open(kUnit, "Sys.pro", text);
    const int32_t rc = EIN_READ_FORECAST(3, kUnit, name, 2, 5, 40, P1, P2);
    FILE_CLOSE(kUnit);
    return rc;
  }
  static void waves() {
    ObjectContainer<WELLEN_RECORD>& c = design_storm_tables_state().WELLENCONT;
    ASSERT_TRUE(c.ALLOCATE(1, "HWP "));
    WELLEN_RECORD& w = *c.CREATE(1);
    w = WELLEN_RECORD{2, 4, 1.1f, 120, 2.2f, 3.3f, 4.4f, 5.5f, 1, 6.6f};
  }
};

TEST_F(InflowForecast, RecordsWithAndWithoutWave) {
  elements({"E001|1|2|0|0|0|0|100| | | |1", "E002|1|2|0|0|0|0|100| | | |1", "E003|1|2|0|0|0|0|100| | | |1"});
  waves();
  wave_slot();
  const std::string text = "[EIN]\r\nN=3\r\n* comment\r\n" + record(4, "E001", "", "1", "2", "99") + "\r\n" +
                           record(3, "E001", "4", "12.7", "80", "5", "50", "200") + "\r\n" + "garbage\r\n" +
                           record(3, "E002", "", "1", "2", "3") + "\r\n" + record(3, "E003", "", "1", "2", "4") +
                           "\r\n";
  EXPECT_EQ(forecast(text, 80.0f, 50.0f), 1);
  const EIN_RECORD& r = rec(1);
  EXPECT_TRUE(r.IsPROG);
  EXPECT_EQ(r.WAVETYPE, 1);
  EXPECT_EQ(r.WAVEP1, 1.1f);
  EXPECT_EQ(r.WAVEDUR, 120);
  EXPECT_EQ(r.WAVEP2, 2.2f);
  EXPECT_EQ(r.WAVEP3, 3.3f);
  EXPECT_EQ(r.WAVEP4, 4.4f);
  EXPECT_EQ(r.WAVEP5, 5.5f);
  EXPECT_EQ(r.WAVEP6, 6.6f);
  EXPECT_FLOAT_EQ(r.WAVEQFAK, 0.4f);   // 80 % x 50 %
  EXPECT_FLOAT_EQ(r.WAVETFAK, 1.0f);   // 50 % x 200 %
  EXPECT_EQ(r.WAVESTART, 12);
  EXPECT_EQ(r.PROGV2, 80.0f);
  EXPECT_EQ(r.QBASE, 5.0f);
  EXPECT_EQ(r.PROGSTART, 5);
  EXPECT_EQ(r.PROGEND, 40);
  EXPECT_EQ(rec(2).WAVETYPE, -1);
  EXPECT_EQ(rec(2).QBASE, 3.0f);
  EXPECT_EQ(step(2, 1), 3.0f);
}

TEST_F(InflowForecast, Failures) {
  elements({"E001|1|2|0|0|0|0|100| | | |1", "E002|1|2|0|0|0|0|100| | | |1"});
  const std::string both = record(3, "E001", "", "1", "2", "3") + "\r\n" + record(3, "E002", "", "1", "2", "3");
  const struct {
    const char* name;
    std::string text;
    int32_t rc;
  } cases[] = {
      {"no section", "[XYZ]\r\nN=1\r\n" + both + "\r\n", -107},
      {"blank N", "[EIN]\r\nN=\r\n" + both + "\r\n", -107},
      {"end of file", "[EIN]\r\nN=2\r\n" + record(3, "E001", "", "1", "2", "3") + "\r\n", -106},
      {"unreadable value", "[EIN]\r\nN=2\r\n" + record(3, "E001", "", "1", "x", "3") + "\r\n", -107},
      {"unknown wave", "[EIN]\r\nN=2\r\n" + record(3, "E001", "7", "1", "2", "3") + "\r\n", -107},
  };
  wave_slot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forecast(c.text), c.rc);
  }
  // An element without its record delivers 0.
  EXPECT_TRUE(rec(2).IsPROG);
  EXPECT_EQ(rec(2).WAVESTART, EIN_WAVE_NEVER);
  EXPECT_EQ(step(2, 1), 0.0f);

  // A wave while the program has no wave computation: -107 and the log
  // names what is missing.
  scenario_wave_ops().QWELLE_CALC = nullptr;
  waves();
  EXPECT_EQ(forecast("[EIN]\r\nN=2\r\n" + record(3, "E001", "4", "1", "2", "3") + "\r\n" + both + "\r\n"), -107);
  EXPECT_EQ(log_count("ERROR", "Synthetic discharge waves"), 1);
}

// Mended: an element listed twice counted twice, so that the reading
// ended before another element had its record, which then delivered 0.
TEST_F(InflowForecast, ElementListedTwiceCountsOnce) {
  elements({"E001|1|2|0|0|0|0|100| | | |1", "E002|1|2|0|0|0|0|100| | | |1"});
  const std::string text = "[EIN]\r\nN=2\r\n" + record(3, "E001", "", "1", "2", "3") + "\r\n" +
                           record(3, "E001", "", "1", "2", "4") + "\r\n" + record(3, "E002", "", "1", "2", "5") +
                           "\r\n";
  EXPECT_EQ(forecast(text), 1);
  EXPECT_EQ(rec(1).QBASE, 4.0f);  // the later record replaces the earlier
  EXPECT_EQ(rec(2).QBASE, 5.0f);
  // Too few records stay an error.
  EXPECT_EQ(forecast("[EIN]\r\nN=2\r\n" + record(3, "E001", "", "1", "2", "3") + "\r\n" +
                     record(3, "E001", "", "1", "2", "4") + "\r\n"),
            -106);
}

}  // namespace
