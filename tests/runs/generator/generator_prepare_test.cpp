// The checks of the whole input and the preparation of the generation.
#include <gtest/gtest.h>

#include "generator_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenPrepare : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    one_generator();
    new_entries();
  }
  GenRecord& gen() { return *GEN_GET(1); }
  // A sound mode-1 record with n parameters of distribution 99.
  void mode1(int32_t n) {
    GenRecord& g = gen();
    g.Mode = 1;
    g.tA_MinZeit_min = 60;
    g.tA_Multiplikator = g.dQ_HQ_QBasis = 1.0f;
    g.Zschr_min = 60;
    g.SimStart = "01.01.2000 00:00";
    g.SimEnd = "02.01.2000 00:00";
    g.NParameter = n;
    ASSERT_EQ(PAR_INI(n), 1);
    for (int32_t k = 1; k <= n; ++k) {
      ASSERT_EQ(PAR_CREATE(), k);
      PAR_GET(k)->VerteilungID = 99;
      PAR_GET(k)->Rang = gen_int16(k);
    }
  }
};

TEST_F(GenPrepare, TheParameterCountAndTheMode) {
  mode1(99);
  EXPECT_EQ(GEN_CHECK(1), 1);
  EXPECT_EQ(gen().NRang, 99);
  EXPECT_EQ(gen().I2ANZAHLRANG[99], 1);
  gen().NParameter = 100;
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{"Anzahl an Parametern zu hoch! Maximal erlaubt sind:    99"});
  gen().NParameter = 0;
  gen().Mode = 0;
  gen().SimEnd = "";
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"Der Parameter Mode muss zwischen 1 bis 6 sein!",
                                                          "Der Parameter SimEnd darf nicht leer sein!"}));
  gen().Mode = 1;
  gen().Zschr_min = 0;
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"Der Parameter Zschr_min muss > 0 sein  !",
                                                          "Der Parameter SimEnd darf nicht leer sein!"}));
}

TEST_F(GenPrepare, ParameterTests) {
  mode1(3);
  PAR_GET(1)->Rang = 0;
  EXPECT_EQ(GEN_CHECK(1), 1);
  PAR_GET(1)->Rang = -1;
  EXPECT_EQ(GEN_CHECK_PAR(1, 3, 0), GEN_RC_INVALID);
  PAR_GET(1)->Rang = 1;
  PAR_GET(2)->MaxGrenzwert = PAR_GET(2)->MinGrenzwert;
  EXPECT_EQ(GEN_CHECK_PAR(2, 3, 0), GEN_RC_INVALID);
  PAR_GET(2)->MaxGrenzwert = 1.0;
  PAR_GET(2)->VerteilungID = 4;
  PAR_GET(2)->XMIN = PAR_GET(2)->XGAMMA = PAR_GET(2)->XUA = PAR_GET(2)->XBETA = PAR_GET(2)->XALPHA = 2.0;
  EXPECT_EQ(GEN_CHECK_PAR(2, 3, 0), 1);  // XGAMMA = XMIN passes
  PAR_GET(2)->VerteilungID = 0;
  EXPECT_EQ(GEN_CHECK_PAR(2, 3, 0), GEN_RC_INVALID);
  PAR_GET(2)->VerteilungID = 99;
  PAR_GET(2)->Berechnungsart = 4;
  PAR_GET(2)->PafReaderID = -3;
  EXPECT_EQ(GEN_CHECK_PAR(2, 3, 0), 1);
  PAR_GET(3)->Berechnungsart = 2;
  PAR_GET(3)->Rang = 2;
  PAR_GET(3)->MasterRang = 2;
  new_entries();
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{
                w("Beim Parameter     3 ist der eigene Rang     2 im Vergleich zum Masterrang     2 unzulässig!")});
}

TEST_F(GenPrepare, MonthlyObjects) {
  GenRecord& g = gen();
  g.Mode = 4;
  g.SimStart = "01.11.2010 00:00";
  g.NCountProg = 6;
  g.NCount = 1;
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  g.NQMonat = 1;
  g.NParameter = 12;
  ASSERT_EQ(PAR_INI(12), 1);
  for (int k = 1; k <= 12; ++k) ASSERT_EQ(PAR_CREATE(), k);
  ASSERT_EQ(QMON_INI(1), 1);
  ASSERT_EQ(QMON_CREATE(), 1);
  PAR_GET(1)->NMarkov = 2;
  PAR_GET(1)->R8ANTEIL = {0.0, 0.5, 0.5, 0.0};
  EXPECT_EQ(GEN_CHECK(1), 1);
  PAR_GET(1)->R8ANTEIL[2] = 0.4999;
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  PAR_GET(1)->R8ANTEIL[2] = 0.5;
  PAR_GET(5)->R8AUTOKORREL[1] = 1.5;
  g.NCountProg = 13;
  new_entries();
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            (std::vector<std::string>{"Der Parameter NCountProg muss zwischen 1 bis 12 sein!",
                                      w("Beim Monatsobjekt     1 bei Monat     5 ist AutoKor(t-1) > 1 unzulässig!")}));
}

TEST_F(GenPrepare, TheSetCountFitsTheColumnsOfItsLines) {
  // A forecast line numbers its set in five columns, a flood wave's line
  // in seven with a minus sign for a rejected set.
  mode1(1);
  for (const auto& [count, error] : std::vector<std::pair<int32_t, std::string>>{
           {999999, ""}, {1000000, "Der Parameter NCount darf h\xF6" "chstens 999999 sein!"},
           {2147483647, "Der Parameter NCount darf h\xF6" "chstens 999999 sein!"}}) {
    gen().NCount = count;
    new_entries();
    EXPECT_EQ(GEN_CHECK(1), error.empty() ? 1 : GEN_RC_INVALID) << count;
    EXPECT_EQ(new_texts("ERROR"), error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error});
  }
  GenRecord& g = gen();
  g.Mode = 4;
  g.NCountProg = 6;
  g.NQMonat = 1;
  g.NParameter = 12;
  ASSERT_EQ(PAR_INI(12), 1);
  for (int k = 1; k <= 12; ++k) ASSERT_EQ(PAR_CREATE(), k);
  ASSERT_EQ(QMON_INI(1), 1);
  ASSERT_EQ(QMON_CREATE(), 1);
  for (const int16_t mode : {int16_t{4}, int16_t{5}}) {
    g.Mode = mode;
    for (const auto& [count, error] : std::vector<std::pair<int32_t, std::string>>{
             {99999, ""}, {100000, "Der Parameter NCount darf h\xF6" "chstens 99999 sein!"},
             {2147483647, "Der Parameter NCount darf h\xF6" "chstens 99999 sein!"}}) {
      g.NCount = count;
      new_entries();
      EXPECT_EQ(GEN_CHECK(1), error.empty() ? 1 : GEN_RC_INVALID) << mode << " " << count;
      EXPECT_EQ(new_texts("ERROR"), error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error});
    }
  }
}

TEST_F(GenPrepare, EachModeNeedsItsDischargeObject) {
  GenRecord& g = gen();
  g.SimStart = "01.01.2000 00:00";
  g.SimEnd = "01.01.2001 00:00";
  g.OutputFile = "out.txt";
  g.NCountProg = 6;
  g.NCount = 1;
  for (int16_t mode : {2, 3, 4, 5, 6}) {
    g.Mode = mode;
    EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
    EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Beim gewählten Modus ") + "    " +
                                                           std::to_string(mode) + " ist kein " +
                                                           (mode == 3 ? "Jahresobjekt" : "Monatsobjekt") +
                                                           " angegeben!"});
  }
  // Mode 4 needs no SimEnd; a yearly object with |r(1)| above 1 fails mode 3.
  g.SimEnd = "";
  g.Mode = 3;
  g.NQJahr = 1;
  g.NParameter = 1;
  ASSERT_EQ(PAR_INI(1), 1);
  ASSERT_EQ(PAR_CREATE(), 1);
  PAR_GET(1)->R8AUTOKORREL[1] = -1.01;
  g.SimEnd = "01.01.2001 00:00";
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{w("Beim Jahresobjekt     1 ist AutoKor(t-1) > 1 unzulässig!")});
  g.Mode = 3;
  g.OutputFile = "";
  PAR_GET(1)->R8AUTOKORREL[1] = 1.0;
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Keine Ausgabedatei gesetzt!"});
}

TEST_F(GenPrepare, ModeFourWithoutEndAndInactiveWaves) {
  GenRecord& g = gen();
  g.Mode = 4;
  g.SimStart = "01.01.2000 00:00";
  g.NCountProg = 6;
  g.NCount = 1;
  g.NQMonat = 1;
  g.NParameter = 12;
  ASSERT_EQ(PAR_INI(12), 1);
  for (int k = 1; k <= 12; ++k) ASSERT_EQ(PAR_CREATE(), k);
  ASSERT_EQ(QMON_INI(1), 1);
  ASSERT_EQ(QMON_CREATE(), 1);
  EXPECT_EQ(GEN_CHECK(1), 1);
  // Mode 1: an inactive wave is passed by and keeps its shape code.
  mode1(2);
  g.NWellen = 1;
  ASSERT_EQ(WEL_INI(1), 1);
  ASSERT_EQ(WEL_CREATE(48), 1);
  WEL_GET(1)->Aktiv = false;
  EXPECT_EQ(GEN_CHECK(1), 1);
  EXPECT_EQ(WEL_GET(1)->WellenForm, 0);
  g.NWellen = 2;  // a wave that was never created
  EXPECT_EQ(GEN_CHECK(1), GEN_RC_INVALID);
}

TEST_F(GenPrepare, PeriodAndSteps) {
  GenRecord& g = gen();
  // Mode 4 from 01.11.2010 with six months and no step: ends 01.05.2011.
  g.Mode = 4;
  g.SimStart = "01.11.2010 00:00";
  g.NCountProg = 6;
  EXPECT_EQ(GEN_PREPARE(1), 1);
  EXPECT_EQ(g.NSteps, 6);
  EXPECT_EQ(generator_state().end_date, DATE_JOIN(2011, 5, 1, 0, 0));
  // 10 days: 14400 minutes / 1440 = 10, / 1441 = 9.993 -> 10; one day of 15 minutes: 96.
  struct Case {
    int16_t mode;
    const char* start;
    const char* end;
    int32_t step;
    int32_t rc, steps, count;
  };
  const Case cases[] = {
      {3, "01.01.2000 00:00", "11.01.2000 00:00", 1440, 1, 10, 0},
      {3, "01.01.2000 00:00", "11.01.2000 00:00", 1441, 1, 10, 0},
      {1, "01.01.2000 00:00", "02.01.2000 00:00", 15, 1, 96, -1},
      {2, "01.01.2000 00:00", "01.12.2000 00:00", 0, 1, 60, 10},
      {2, "01.01.2000 00:00", "01.01.2001 00:00", 0, 1, 60, 11},
      {3, "01.01.2000 00:00", "01.01.2009 00:00", 0, GEN_RC_INVALID, -1, -1},
      {3, "01.01.2000 00:00", "01.01.2009 00:00", 60, 1, -1, 9},
      {3, "01.01.2000 00:00", "01.01.2010 00:00", 60, 1, -1, 10},
      {2, "01.01.2001 00:00", "01.01.2000 00:00", 60, GEN_RC_INVALID, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + std::to_string(c.step));
    g.Mode = c.mode;
    g.SimStart = c.start;
    g.SimEnd = c.end;
    g.Zschr_min = c.step;
    g.NCount = 0;
    EXPECT_EQ(GEN_PREPARE(1), c.rc);
    if (c.steps >= 0) {
      EXPECT_EQ(g.NSteps, c.steps);
    }
    if (c.count >= 0) {
      EXPECT_EQ(g.NCount, c.count);
    }
  }
  g.SimStart = "31.02.2000 00:00";
  new_entries();
  EXPECT_EQ(GEN_PREPARE(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Der Parameter SimStart ist kein gültiges Datum!")});
  // Moving by months holds the day to the month's length.
  EXPECT_EQ(gen_add_months(DATE_JOIN(2000, 5, 31, 0, 0), -3), DATE_JOIN(2000, 2, 29, 0, 0));
  EXPECT_EQ(gen_add_months(DATE_JOIN(2001, 5, 31, 0, 0), -3), DATE_JOIN(2001, 2, 28, 0, 0));
}

TEST_F(GenPrepare, AFailedHeaderMarksTheLaterReaders) {
  GenRecord& g = gen();
  g.Mode = 2;
  g.SimStart = "01.01.2000 00:00";
  g.SimEnd = "01.01.2001 00:00";
  g.NPafReader = 2;
  ASSERT_EQ(PAF_INI(2), 1);
  for (int k = 1; k <= 2; ++k) {
    ASSERT_EQ(PAF_CREATE(248), k);
    PAF_GET(k)->Aktiv = true;
  }
  PAF_GET(1)->PafFile = dir_.file("none.txt");
  PAF_GET(2)->PafFile = dir_.file("p.txt");
  dir_.write("nohead.txt", "1 2\n");
  dir_.write("p.txt", "*SCE1ZU A\n1\n");
  EXPECT_EQ(GEN_PREPARE(1), 1);
  EXPECT_EQ(PAF_GET(2)->header_status, GEN_RC_CANNOT_OPEN);
  EXPECT_FALSE(PAF_GET(2)->is_open);
  PAF_GET(1)->PafFile = dir_.file("nohead.txt");
  new_entries();
  EXPECT_EQ(GEN_PREPARE(1), 1);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Dateiende erreicht bevor Header *SCE1ZU in Datei " +
                                                         dir_.file("nohead.txt") + " gefunden wurde!"});
  EXPECT_EQ(PAF_GET(2)->header_status, GEN_RC_END_OF_FILE);
  EXPECT_EQ(PAF_CHECKFILE(2), 1);
  PAF_GET(1)->PafFile = dir_.file("none.txt");
  EXPECT_EQ(PAF_CHECKFILE(1), GEN_RC_CANNOT_OPEN);
}

}  // namespace
}  // namespace qx::test
