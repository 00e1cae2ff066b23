// The readers of the generator's objects: their keys, defaults, messages
// and the mended bounds.
#include <gtest/gtest.h>

#include "core/file_units.h"
#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenObjects : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    one_generator();
  }
  // The settings file written and open on its channel, as the settings
  // reader holds it.
  void open(const std::vector<std::string>& lines) {
    FILE_CLOSE(gen_channel_unit(GEN_SETTINGS_CHANNEL));
    settings(lines);
    gen_set_settings_file(file());
    ASSERT_EQ(FILE_OPEN_TEXT(gen_channel_unit(GEN_SETTINGS_CHANNEL), file(), 1), 1);
    new_entries();
  }
  static constexpr int32_t C = GEN_SETTINGS_CHANNEL;
};

TEST_F(GenObjects, RegressionsShareTheirPiecesContainer) {
  open({"[REGRESSION1]", "Name=R1", "NOBJ=2", "[REGRESSION1OBJ1]", "Residuen_VertlgID=3", "XWert_von=0",
        "XWert_bis=10", "[REGRESSION2]", "Name=R2", "NOBJ=2"});
  ASSERT_EQ(REG_INI(2, 2), 1);
  ASSERT_EQ(REG_CREATE(), 1);
  ASSERT_EQ(REG_CREATE(), 2);
  EXPECT_EQ(REG_READ(1, C, file(), true), 1);
  const RegObjRecord* o = REGOBJ_GET(1);
  EXPECT_EQ(o->Residuen_VertlgID, 3);
  EXPECT_EQ(o->XWert_bis, 10.0);
  EXPECT_EQ(o->Residuen_Schiefe, GEN_MISSING);  // absent: no message
  // [REGRESSION1OBJ2] missing: the piece exists with its creation values.
  EXPECT_EQ(REGOBJ_GET(2)->ObjNr, 2);
  EXPECT_EQ(REGOBJ_GET(2)->XWert_von, GEN_MISSING);
  EXPECT_TRUE(new_entries().empty());
  // Regression 2 finds the container full: two entries, still 1.
  EXPECT_EQ(REG_READ(2, C, file(), true), 1);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>(2, w("Kein Objekt mehr zur Verfügung <REGOBJ_CREATE>")));
  EXPECT_EQ(REG_READ(3, C, file(), true), GEN_RC_INVALID);
}

TEST_F(GenObjects, MorePiecesThanTheContainerHoldsAreRefused) {
  open({"[REGRESSION1]", "Name=R1", "NOBJ=1000000000"});
  ASSERT_EQ(REG_INI(1, 2), 1);
  ASSERT_EQ(REG_CREATE(), 1);
  EXPECT_EQ(REG_READ(1, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_EQ(REG_GET(1)->NOBJ, 0);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"REGRESSION1 NOBJ kann nicht gelesen werden!"});
}

TEST_F(GenObjects, FunctionTablesAndTheirPoints) {
  std::vector<std::string> l = {"[FUNKTION1]", "Name=F", "Berechnungsart=1", "ObjID=1", "ObjID_unten=2",
                                "ObjID_oben=3", "[FUNKTION1OBJ1]", "Name=T1", "NStz=150"};
  for (int i = 1; i <= 150; ++i) l.push_back(std::to_string(i) + ", " + std::to_string(2 * i) + ".5");
  l.insert(l.end(), {"[FUNKTION1OBJ2]", "Name=T2", "NStz=151", "[FUNKTION1OBJ3]", "Name=T3", "NStz=3", "1 2", "3 4",
                     "[FUNKTION2]", "Name=G"});
  open(l);
  ASSERT_EQ(FKT_INI(1, 3), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  EXPECT_EQ(FKT_READ(1, C, file(), true), GEN_RC_BAD_KEY);
  // Created in the order ObjID, ObjID_unten, ObjID_oben.
  EXPECT_EQ(FKTOBJ_GET(1)->ObjNr, 1);
  EXPECT_EQ(FKTOBJ_GET(2)->ObjNr, 2);
  EXPECT_EQ(FKTOBJ_GET(3)->ObjNr, 3);
  const FktObjRecord* t1 = FKTOBJ_GET(1);
  EXPECT_EQ(t1->NStz, 150);
  EXPECT_EQ(t1->R8X[149], 150.0);
  EXPECT_EQ(t1->R4Y[149], 300.5f);
  EXPECT_EQ(FKTOBJ_GET(2)->NStz, 0);  // refused: no count left behind
  EXPECT_EQ(FKTOBJ_GET(3)->R8X[1], 3.0);
  EXPECT_EQ(new_texts("ERROR"),
            (std::vector<std::string>{"FUNKTION1OBJ2:  Zu viele X-Y Nodes (  151). Maximale Anzahl is :   150",
                                      w("FUNKTION1OBJ3     3 X-Y Werte können nicht gelesen werden!")}));
}

TEST_F(GenObjects, TablesOfOneNumberAndAFullContainer) {
  open({"[FUNKTION1]", "Name=F", "Berechnungsart=1", "ObjID_unten=3", "ObjID_oben=3", "[FUNKTION1OBJ3]", "Name=T",
        "NStz=2", "0 0", "1 1"});
  ASSERT_EQ(FKT_INI(1, 2), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  EXPECT_EQ(FKT_READ(1, C, file(), true), 1);
  EXPECT_EQ(FKTOBJ_GET(1)->ObjNr, 3);
  EXPECT_EQ(FKTOBJ_GET(2)->ObjNr, 3);
  EXPECT_EQ(FKTOBJ_GET(2)->NStz, 2);
  ASSERT_EQ(FKT_INI(1, 1), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  new_entries();
  EXPECT_EQ(FKT_READ(1, C, file(), true), 1);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Kein Objekt mehr zur Verfügung <FKTOBJ_CREATE>")});
}

TEST_F(GenObjects, ParameterFileHeaders) {
  struct Case {
    const char* content;
    int32_t rc;
    std::vector<std::string> columns;
  };
  const std::vector<Case> cases = {
      {"text\n*SCE1ZU A B C D E F G H I J K\n1 2\n", 1, {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
      {"*SCE1ZU\n", 1, {}},
      {"*SCE1ZUX A\n", 1, {"X", "A"}},
      {" *SCE1ZU A\n", GEN_RC_END_OF_FILE, {}},
  };
  open({"[PAFREADER1]", "PafFile=p.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    dir_.write("p.txt", c.content);
    ASSERT_EQ(PAF_INI(1), 1);
    ASSERT_EQ(PAF_CREATE(248), 1);
    ASSERT_EQ(PAF_READ(1, C, file(), true), 1);
    EXPECT_TRUE(PAF_GET(1)->Aktiv);
    EXPECT_EQ(PAF_READ_HEADER(1), c.rc);
    std::vector<std::string> got;
    for (int i = 0; i < PAF_GET(1)->NColumns; ++i) got.push_back(PAF_GET(1)->PTRPARA[static_cast<size_t>(i)].ColumnName.str());
    EXPECT_EQ(got, c.columns);
  }
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{"Dateiende erreicht bevor Header *SCE1ZU in Datei p.txt gefunden wurde!"});
  // Without PafFile the reader stays inactive; its header read passes it by.
  open({"[PAFREADER1]", "Aktiv=J", "[PAFREADER2]", "PafFile=missing.txt", "[PAFREADER3]", "Aktiv=J"});
  ASSERT_EQ(PAF_INI(3), 1);
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(PAF_CREATE(248), k);
  EXPECT_EQ(PAF_READ(1, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_FALSE(PAF_GET(1)->Aktiv);
  EXPECT_EQ(PAF_READ_HEADER(1), 1);
  EXPECT_EQ(PAF_READ(2, C, file(), true), 1);
  EXPECT_EQ(PAF_READ_HEADER(2), GEN_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_file_exists(dir_.file("missing.txt")));  // never created
  EXPECT_EQ(PAF_READ(3, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"PAFREADER1 PafFile kann nicht gelesen werden!",
                                                          w("missing.txt kann nicht geöffnet werden!"),
                                                          "PAFREADER3 PafFile kann nicht gelesen werden!"}));
}

TEST_F(GenObjects, ParameterSections) {
  open({"[PARAMETER7]", "[PARAMETER1]", "Name=A", "FormelName=B", "[PARAMETER2]", "Name=A", "FormelName=B",
        "Berechnungsart=1", "VerteilungID=99", "MaxGrenzwert=5", "[PARAMETER3]", "Name=A", "FormelName=B",
        "Berechnungsart=1", "[PARAMETER4]", "Name=A", "FormelName=B", "Berechnungsart=1", "VerteilungID=4",
        "XMIN=3", "XGAMMA=1", "XUA=2", "XBETA=2", "[PARAMETER5]", "Name=  ", "[PARAMETER6]", "Name=A",
        "FormelName=B", "Berechnungsart=1", "VerteilungID=14", "Rang=70000"});
  ASSERT_EQ(PAR_INI(7), 1);
  for (int k = 1; k <= 7; ++k) ASSERT_EQ(PAR_CREATE(), k);
  EXPECT_EQ(PAR_READ(7, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_EQ(PAR_READ(1, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_EQ(PAR_READ(2, C, file(), true), 1);
  EXPECT_EQ(PAR_GET(2)->Mittel, 0.0);
  EXPECT_EQ(PAR_GET(2)->StdAbw, 1.0);
  EXPECT_EQ(PAR_GET(2)->MaxGrenzwert, 5.0);
  EXPECT_EQ(PAR_GET(1)->MaxGrenzwert, 0.0);  // the getter's default replaced the creation value
  EXPECT_EQ(PAR_READ(3, C, file(), true), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(PAR_READ(4, C, file(), true), 1);
  EXPECT_EQ(PAR_GET(4)->XMIN, 3.0);
  EXPECT_EQ(PAR_GET(4)->XALPHA, GEN_MISSING);
  EXPECT_EQ(PAR_READ(5, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_EQ(PAR_READ(6, C, file(), true), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(PAR_GET(6)->Rang, 32767);
  EXPECT_EQ(PAR_READ(8, C, file(), true), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{
                                    "PARAMETER7 Name kann nicht gelesen werden!", "Berechnungsart nicht bekannt!",
                                    "VerteilungID nicht bekannt!", "PARAMETER5 Name kann nicht gelesen werden!",
                                    "VerteilungID nicht bekannt!"}));
  // With the flag false the reader opens the file itself and closes it.
  FILE_CLOSE(gen_channel_unit(C));
  EXPECT_EQ(PAR_READ(2, C, file(), false), 1);
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(C)));
  const std::string missing = dir_.file("none.MCS");
  EXPECT_EQ(PAR_READ(2, C, missing, false), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{missing + w(" kann nicht geöffnet werden!")});
}

TEST_F(GenObjects, FloodWaveSections) {
  open({"[WELLE1]", "Name=W", "[WELLE2]", "OutputFile=w.txt", "Name=W", "[WELLE3]", "OutputFile=w.txt", "Name=W",
        "Aktiv=FALSCH", "WellenTyp=3", "HQ_Rang=2"});
  ASSERT_EQ(WEL_INI(3), 1);
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(WEL_CREATE(48), k);
  EXPECT_EQ(WEL_READ(1, C, file(), true), GEN_RC_BAD_KEY);
  EXPECT_TRUE(WEL_GET(1)->Name.empty());
  EXPECT_EQ(WEL_READ(2, C, file(), true), 1);
  const WelRecord* w2 = WEL_GET(2);
  EXPECT_TRUE(w2->Aktiv);
  EXPECT_EQ(w2->QMax1_m3s, MISSING_VALUE);
  EXPECT_EQ(w2->QBasis_m3s, MISSING_VALUE);
  EXPECT_EQ(w2->HQ_Rang + w2->tA_Rang + w2->QsVersatz_Rang, 0);
  EXPECT_EQ(WEL_READ(3, C, file(), true), 1);
  EXPECT_FALSE(WEL_GET(3)->Aktiv);
  EXPECT_EQ(WEL_READ(3, C, dir_.file("none.MCS"), false), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(WEL_GET(3)->WellenTyp, 3);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"WELLE1 OutputFile kann nicht gelesen werden!",
                                                          dir_.file("none.MCS") + " kann nicht gelesen werden!"}));
}

TEST_F(GenObjects, MonthlyAndYearlyParameterFiles) {
  const std::string head = "Monat Mittel\n";
  const auto line = [](int m, double mean) {
    return std::to_string(m) + " " + std::to_string(mean) + " 2 0.1 1 0.5 0.2 0.1 0.6 0.4 0 2\n";
  };
  std::string doubled = head, thirteen = head;
  for (int m = 1; m <= 12; ++m) doubled += line(m == 12 ? 1 : m, 10.0 * m);
  for (int m = 1; m <= 12; ++m) thirteen += line(m, 1.0);
  const std::string month13 = thirteen + line(13, 1.0);
  thirteen += line(5, 1.0);
  dir_.write("bin.dat", "x");
  open({"[QMONAT1]", "InputFile=q1.txt", "InputBinFile=bin.dat", "OutputFile=o1.txt", "OutputStatFile=s1.txt",
        "[QMONAT2]", "InputFile=q2.txt", "InputBinFile=none.dat", "OutputFile=o2.txt", "OutputStatFile=s2.txt",
        "[QJAHR1]", "InputFile=y.txt", "OutputFile=yo.txt", "OutputStatFile=ys.txt"});
  ASSERT_EQ(PAR_INI(24), 1);
  for (int k = 1; k <= 24; ++k) ASSERT_EQ(PAR_CREATE(), k);
  ASSERT_EQ(QMON_INI(2), 1);
  ASSERT_EQ(QMON_CREATE(), 1);
  ASSERT_EQ(QMON_CREATE(), 2);
  // One month twice counts as twelve: the later line wins, the missing
  // month keeps its creation values.
  dir_.write("q1.txt", doubled);
  dir_.write("o1.txt", "kept\n");
  EXPECT_EQ(QMON_READ(1, C, file(), true, 125), 1);
  EXPECT_EQ(PAR_GET(1)->Mittel, 120.0);
  EXPECT_EQ(PAR_GET(1)->NMarkov, 2);
  EXPECT_FLOAT_EQ(static_cast<float>(PAR_GET(1)->R8ANTEIL[2]), 0.4f);
  EXPECT_EQ(PAR_GET(12)->Mittel, 0.0);
  EXPECT_EQ(PAR_GET(13)->Mittel, 0.0);  // object 2's parameters untouched
  EXPECT_EQ(QMON_GET(1)->QMin, MISSING_VALUE);
  EXPECT_EQ(TempDir::read(dir_.file("o1.txt")), "kept\n");  // the check truncates nothing
  EXPECT_TRUE(new_entries().empty());
  // Thirteen lines, or a month-13 line passed over among twelve.
  for (const std::string& t : {thirteen, month13}) {
    dir_.write("q1.txt", t);
    EXPECT_EQ(QMON_READ(1, C, file(), true, 125), t == thirteen ? GEN_RC_INVALID : 1);
  }
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{w("In q1.txt konnten keine Parameter für 12 Monate gelesen werden!")});
  // Object 2's series file is missing.
  dir_.write("q2.txt", thirteen);
  EXPECT_EQ(QMON_READ(2, C, file(), true, 125), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{w("Bei Monat     2 kann die Datei \"none.dat\" nicht geöffnet werden!")});
  // Object 2 fills parameters 13 to 24.
  dir_.write("bin2.dat", "x");
  open({"[QMONAT2]", "InputFile=q2.txt", "InputBinFile=bin2.dat", "OutputFile=o2.txt", "OutputStatFile=s2.txt"});
  dir_.write("q2.txt", doubled);
  EXPECT_EQ(QMON_READ(2, C, file(), true, 125), 1);
  EXPECT_EQ(PAR_GET(13)->Mittel, 120.0);
  EXPECT_EQ(PAR_GET(14)->Name.view(), "QMON 2_ 2");
  EXPECT_EQ(QMON_GET(2)->Unit, 129);
  // The yearly file: its first readable line only.
  open({"[QJAHR1]", "InputFile=y.txt", "OutputFile=yo.txt", "OutputStatFile=ys.txt"});
  dir_.write("y.txt", "Jahr\n4 100 20 0.3 1 0.4 0.1 0\n5 999 1 1 1 1 1 1\n");
  EXPECT_EQ(QJAHR_READ(1, C, file(), true, 125), 1);
  EXPECT_EQ(PAR_GET(1)->Mittel, 100.0);
  EXPECT_EQ(PAR_GET(1)->Name.view(), "QJAHR 1_ 4");
  dir_.write("y.txt", "Jahr\n");
  EXPECT_EQ(QJAHR_READ(1, C, file(), true, 125), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"),
            std::vector<std::string>{w("In y.txt konnten keine Parameter für 1 Jahr gelesen werden!")});
}

}  // namespace
}  // namespace qx::test
