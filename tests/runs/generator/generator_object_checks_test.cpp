// The checks of regressions, functions and flood waves with their messages.
#include <gtest/gtest.h>

#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenObjectChecks : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    one_generator();
    new_entries();
  }
  // A sound piece of regression `reg` at `position`.
  static void piece(int32_t reg, int32_t position, double from, double to) {
    const int32_t slot = REGOBJ_CREATE(reg, position);
    ASSERT_GT(slot, 0);
    RegObjRecord* o = REGOBJ_GET(slot);
    o->XWert_von = from;
    o->XWert_bis = to;
    o->Residuen_VertlgID = 1;
    o->Regression_Steigung = o->Regression_Achsenabschnitt = o->Residuen_Mittel = o->Residuen_StdAbw = 1.0;
  }
  // A sound active wave against highest rank 12.
  WelRecord* wave() {
    EXPECT_EQ(WEL_INI(2), 1);
    EXPECT_EQ(WEL_CREATE(48), 1);
    EXPECT_EQ(WEL_CREATE(48), 2);
    WelRecord* w = WEL_GET(2);
    w->OutputFile = dir_.file("w2.txt");
    w->HQ_Rang = w->tA_Rang = w->man_Rang = 1;
    w->QMax1_m3s = 100.0f;
    w->QBasis_m3s = 1.0f;
    return w;
  }
};

TEST_F(GenObjectChecks, RegressionsCheckTheirOwnPieces) {
  ASSERT_EQ(REG_INI(2, 4), 1);
  ASSERT_EQ(REG_CREATE(), 1);
  ASSERT_EQ(REG_CREATE(), 2);
  EXPECT_EQ(REG_CHECK(1), GEN_RC_INVALID);
  REG_GET(1)->NOBJ = 1;
  REG_GET(2)->NOBJ = 2;
  piece(1, 1, 0.0, 10.0);
  piece(2, 1, 0.0, 10.0);
  piece(2, 2, 10.0, 10.0);  // an empty interval
  EXPECT_EQ(REG_CHECK(1), 1);
  EXPECT_EQ(REG_CHECK(2), GEN_RC_INVALID);
  // A piece that was never created fails on its creation values.
  REG_GET(1)->NOBJ = 2;
  EXPECT_EQ(REG_CHECK(1), GEN_RC_INVALID);
  REGOBJ_GET(1)->Residuen_VertlgID = 2;
  REG_GET(1)->NOBJ = 1;
  EXPECT_EQ(REG_CHECK(1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            (std::vector<std::string>{
                "Bei der Regression     1muss der Parameter \"NObj\" > 0 sein!",
                "Bei der Regression     2 und dem Objekt     3 ist der XWerte-Bereich sinnlos!",
                "Bei der Regression     1 und dem Objekt     2 ist der XWerte-Bereich sinnlos!",
                w("Bei der Regression     1 und dem Objekt     1ist der Parameter \"Residuen_VertlgID\" nicht "
                  "vorhanden bzw. unzulässig!")}));
}

TEST_F(GenObjectChecks, FunctionsAndTheirTables) {
  ASSERT_EQ(FKT_INI(2, 2), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  ASSERT_EQ(FKT_CREATE(), 2);
  FktRecord* f = FKT_GET(1);
  f->Berechnungsart = 1;
  f->ObjID_oben = 1;
  f->ObjID_unten = 2;
  f->MittelProz = 99.0f;
  EXPECT_EQ(FKT_CHECK(1, 2), 1);  // its tables cannot be found: passes
  f->MittelProz = 99.5f;
  EXPECT_EQ(FKT_CHECK(1, 2), GEN_RC_INVALID);
  f->MittelProz = 50.0f;
  f->ObjID_unten = 3;
  EXPECT_EQ(FKT_CHECK(1, 2), GEN_RC_INVALID);
  FKT_GET(2)->Berechnungsart = 7;
  EXPECT_EQ(FKT_CHECK(2, 2), GEN_RC_INVALID);
  // A table with two equal X values.
  f->ObjID_unten = 2;
  ASSERT_EQ(FKTOBJ_CREATE(1, 1), 1);
  FktObjRecord* t = FKTOBJ_GET(1);
  t->NStz = 3;
  t->R8X = {0.0, 1.0, 1.0};
  t->R4Y = {0.0f, 1.0f, 2.0f};
  EXPECT_EQ(FKT_CHECK(1, 2), GEN_RC_INVALID);
  EXPECT_EQ(FKTOBJ_CHECK(1, 2), 0);
  t->NStz = 1;
  EXPECT_EQ(FKTOBJ_CHECK(1, 1), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            (std::vector<std::string>{
                "Bei der Funktion     1muss fuer den Parameter \"MittelProz\" der Wert zwischen 1 und 99 liegen!",
                "Bei der Funktion     1ist der Parameter \"ObjID_unten\" unzulaessig!",
                "Bei der Funktion     2ist der Parameter \"Berechnungsart\" unzulaessig!",
                "Bei der Funktion     1 und dem Objekt     1 ist der X-Werte-Bereich nicht aufsteigend!",
                w("Bei der Funktion     1 und dem Objekt     1 muss die Anzahl der Stützstellen > 1 sein!")}));
}

TEST_F(GenObjectChecks, FloodWaves) {
  WelRecord* wv = wave();
  EXPECT_EQ(WEL_CHECK(2, 12), 1);
  EXPECT_EQ(wv->WellenForm, 1);
  wv->WellenTyp = 3;
  EXPECT_EQ(WEL_CHECK(2, 12), 1);
  EXPECT_EQ(wv->WellenForm, 5);
  wv->RETb_Rang = 2;
  EXPECT_EQ(WEL_CHECK(2, 12), 1);
  EXPECT_EQ(wv->WellenForm, 6);
  EXPECT_TRUE(new_entries().empty());
  struct Case {
    void (*spoil)(WelRecord&);
    const char* message;
  };
  const Case cases[] = {
      {[](WelRecord& x) { x.tA_Rang = 14; }, "\"tA_Rang\" <=    12 sein!"},
      {[](WelRecord& x) { x.tA_Rang = 0; }, "\"tA_Rang\" <=    12 sein!"},
      {[](WelRecord& x) { x.HQ_Rang = 0; }, "\"HQ_Rang\" > 0 sein!"},
      {[](WelRecord& x) { x.QMax1_m3s = 0.0f; }, "\"QMax1_m3s\" > 0 sein!"},
      {[](WelRecord& x) { x.WellenTyp = 2; }, "\"WellenTyp\" entweder 0 (Dyck) oder 1 (Extended) sein"},
      {[](WelRecord& x) { x.WellenTyp = -1; }, "\"WellenTyp\" entweder 0 (Dyck) oder 1 (Extended) sein"},
      {[](WelRecord& x) { x.QMax2_m3s = 5.0f; }, "\"mab2_Rang\" <=    12 sein!"},
      {[](WelRecord& x) { x.QBasis_m3s = 0.0f; }, "\"QBasis_m3s\" > 0 sein!"},
  };
  for (const Case& c : cases) {
    WelRecord saved = *wv;
    c.spoil(*wv);
    EXPECT_EQ(WEL_CHECK(2, 12), GEN_RC_INVALID) << c.message;
    EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Bei der Welle     2 muss der Parameter " +
                                                           std::string(c.message)});
    *wv = saved;
  }
  // mab1_Rang 0 and zero optional ranks pass.
  wv->mab1_Rang = 0;
  wv->QsDauer_Rang = 0;
  EXPECT_EQ(WEL_CHECK(2, 12), 1);
  // An inactive wave passes even without an output file.
  WEL_GET(1)->Aktiv = false;
  EXPECT_EQ(WEL_CHECK(1, 12), 1);
  WEL_GET(1)->Aktiv = true;
  EXPECT_EQ(WEL_CHECK(1, 12), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{w("Bei der Welle     1 kann die Ausgabedatei nicht geöffnet werden!")});
}

}  // namespace
}  // namespace qx::test
