// The temperature file's settings and hypolimnion values, the temperature
// object as the reader creates it, the building of the systems, the layers
// of a hypolimnion object and the look-ups by key.
#include <gtest/gtest.h>

#include "network/kind_traits.h"
#include "temperature_fixture.h"

namespace qx {
namespace {

using test::TemperatureTest;

// The return value and the switch are separate results. AKTIV=0 gives false for both, while
// version 1.2 reads successfully and still leaves the switch off. With AKTIV=0 the file's
// STARTTEMP=8.0 is not taken over either: the state keeps 4.0.
TEST_F(TemperatureTest, SettingsDecideTheSwitchAndTheStartTemperatures) {
  const struct {
    const char* name;
    std::string text;
    bool result, on;
    const char* version;
    double start, bed;
  } cases[] = {
      {"only AKTIV", "[SETTINGS]\nAKTIV=1\n", true, true, "1.0", 4.0, 4.0},
      {"AKTIV 0", "[SETTINGS]\nAKTIV=0\nSTARTTEMP=8.0\n", false, false, "1.0", 4.0, 4.0},
      {"AKTIV missing", "[SETTINGS]\nVERSION=1.1\n", false, false, "1.1", 4.0, 4.0},
      {"version 1.2", "[SETTINGS]\nVERSION=1.2\nAKTIV=1\nSTARTTEMP=6.5\n", true, false, "1.2", 6.5, 4.0},
      {"all keys", "[SETTINGS]\nVERSION=1.1\nAKTIV=2\nSTARTTEMP=7.25\nSOHLTEMP=3.5\n", true, true, "1.1", 7.25, 3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The module's state is shared by the rows, and a row that leaves out a key expects the
    // default. Without the reset, a value from the row before could stand in for it.
    temperature_reset();
    EXPECT_EQ(read_tem(c.text, 3), c.result);
    const TemperatureState& st = temperature_state();
    EXPECT_EQ(st.on, c.on);
    EXPECT_EQ(st.version.view(), c.version);
    EXPECT_EQ(st.STARTTEMP, c.start);
    EXPECT_EQ(st.SOHLTEMP, c.bed);
    // The object exists and its systems are sized to the network either way.
    ASSERT_EQ(TEMP_COUNT(), 1);
    EXPECT_EQ(TEMP_GETOBJ(1)->NSYS, 3);
    EXPECT_EQ(TEMP_GETOBJ(1)->NUNITRPT, TEMP_REPORT_UNIT);
    EXPECT_EQ(TEMP_GETOBJ(1)->CDATENSATZ.view(), dir_.file("Sys"));
  }
  // The other version is said in the log.
  EXPECT_EQ(log_count("WARNING", "VERSION 1.2"), 1);
}

// A false result alone does not tell bad input from a file that merely switches temperatures off,
// since AKTIV=0 returns false too. The input_error flag makes the difference.
TEST_F(TemperatureTest, UnreadableSettingsFailTheReadingNamingTheKey) {
  for (const char* key : {"AKTIV", "STARTTEMP", "SOHLTEMP"}) {
    SCOPED_TRACE(key);
    std::string text = "[SETTINGS]\nAKTIV=1\n";
    // AKTIV has its own line replaced. The other keys are appended behind a valid AKTIV=1, so that
    // the unreadable number is the sole reason for the failure and for the switch staying off.
    text = std::string(key) == "AKTIV" ? "[SETTINGS]\nAKTIV=yes\n" : text + key + "=warm\n";
    bool input_error = false;
    EXPECT_FALSE(read_tem(text, 2, &input_error));
    EXPECT_TRUE(input_error);
    EXPECT_FALSE(temp_switch_on());
    EXPECT_EQ(log_count("ERROR", std::string("key ") + key), 1);
  }
}

// [TEMP_HYPO]: the values are counted from their lines.
TEST_F(TemperatureTest, HypolimnionValuesAreReadFromTheirLines) {
  const std::string head = "[SETTINGS]\nAKTIV=1\n[TEMP_HYPO]\nCount=0\n";
  const struct {
    const char* name;
    std::string lines;
    // The expected count stops at the first line that cannot be read: with H02 lacking its name,
    // H03 is not reached and 1 remains. Comment lines are passed over without ending the list, and
    // fields may be parted by commas or blanks.
    int32_t n;
  } cases[] = {
      {"three before another section", "T,H01,6.0,'Top'\nV H02 5.5 \"Volume below\"\nx,H03,5,Third\n[OTHER]\nT,H04,4,No\n",
       3},
      {"three at the end", "T,H01,6.0,'Top'\nV H02 5.5 \"Volume below\"\nx,H03,5,Third\n", 3},
      {"a comment between", "T,H01,6.0,One\n# note\n* note\nV,H02,5.0,Two\n", 2},
      {"three values end the list", "T,H01,6.0,One\nV,H02,5.0\nT,H03,4.0,Three\n", 1},
      {"a negative count", "T,H01,6.0,One\n", 0},
      {"a letter in the value", "T,H01,6.0,One\nT,H02,warm,Two\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperature_reset();
    std::string text = head + c.lines;
    // Count=0 in the head does not keep the lines from being read, but a negative count does, so
    // this row needs a head of its own.
    if (std::string(c.name) == "a negative count") text = "[SETTINGS]\nAKTIV=1\n[TEMP_HYPO]\nCount=-1\n" + c.lines;
    EXPECT_TRUE(read_tem(text));
    EXPECT_EQ(TEMP_GETOBJ(1)->NHYP, c.n);
  }
  // The first case's values: "x" and "v" are stored as "T".
  temperature_reset();
  EXPECT_TRUE(read_tem(head + "T,H01,6.0,'Top layer'\nv H02 5.5 Vol\nx,H03,5,Third\n"));
  const TEMP_OBJECT& o = *TEMP_GETOBJ(1);
  EXPECT_EQ(o.CHYPTYP[0].view(), "T");
  EXPECT_EQ(o.CHYPTYP[1].view(), "T");
  EXPECT_EQ(o.CHYPTYP[2].view(), "T");
  EXPECT_EQ(o.CHYPKNG[1].view(), "H02");
  EXPECT_FLOAT_EQ(o.R4HYPVAL[1], 5.5f);
  EXPECT_EQ(o.CHYPNAME[0].view(), "Top layer");
  EXPECT_EQ(log_count("WARNING", "line 6: the hypolimnion value cannot be read"), 1);
}

TEST_F(TemperatureTest, TwentyFirstHypolimnionValueIsAnError) {
  std::string text = "[SETTINGS]\nAKTIV=1\n[TEMP_HYPO]\nCount=21\n";
  // Starting at 10 + k keeps every key at three characters, H11 to H31.
  for (int k = 1; k <= 21; ++k) text += "V,H" + std::to_string(10 + k) + "," + std::to_string(k) + ".0,Name\n";
  EXPECT_TRUE(read_tem(text));
  EXPECT_EQ(TEMP_GETOBJ(1)->NHYP, 20);
  // The value equals its position, so 20.0 at index 19 shows that the 21st line did not overwrite
  // the last place.
  EXPECT_FLOAT_EQ(TEMP_GETOBJ(1)->R4HYPVAL[19], 20.0f);
  // Line 25 of the file holds the 21st value.
  EXPECT_EQ(log_count("ERROR", "line 25: more than 20 hypolimnion values"), 1);
  // The relations are read as before.
  EXPECT_FALSE(temperature_state().error);
}

TEST_F(TemperatureTest, NewObjectHoldsPlaceholdersOnly) {
  ASSERT_TRUE(TEMP_ALLOCATE(1));
  EXPECT_EQ(TEMP_CREATE(), 1);
  const TEMP_OBJECT& o = *TEMP_GETOBJ(1);
  // Each vector has one element while its count is 0, so the size must not be taken for the number
  // of entries.
  EXPECT_EQ(o.PTRSYS.size(), 1u);
  EXPECT_EQ(o.PTRWEL.size(), 1u);
  EXPECT_EQ(o.PTRWELHYP.size(), 1u);
  EXPECT_EQ(o.NSYS, 0);
  EXPECT_EQ(o.NWEL, 0);
  EXPECT_EQ(o.NWELHYP, 0);
  EXPECT_EQ(o.CKEY.view(), "TEMP");
  EXPECT_EQ(o.CKEYHYP.view(), "HYPO");
  EXPECT_TRUE(o.LAKTIV);
  // Every slot taken: no number, and the module's error flag.
  EXPECT_EQ(TEMP_CREATE(), 0);
  EXPECT_TRUE(temperature_state().error);
  EXPECT_EQ(TEMP_COUNT(), 1);
  // The look-ups by key and number.
  EXPECT_EQ(TEMP_FIND("TEMP"), 1);
  EXPECT_EQ(TEMP_FINDOBJ("TEMP"), TEMP_GETOBJ(1));
  EXPECT_EQ(TEMP_FIND("XXXX"), 0);
  // Number 0 is what TEMP_FIND returns for an unknown key; here it yields four blanks.
  EXPECT_EQ(TEMP_GETKEY(0), "    ");
  EXPECT_EQ(TEMP_GETKEY(1), "TEMP");
  // Both outputs start with the opposite of what is expected, which proves that a number beyond
  // the last object overwrites them.
  bool on = true;
  FixedText<4> key = "XXXX";
  TEMP_OBJINFO(2, on, key);
  EXPECT_FALSE(on);
  EXPECT_EQ(key.view(), "");
  TEMP_OBJINFO(1, on, key);
  EXPECT_TRUE(on);
  EXPECT_EQ(key.view(), "TEMP");
  EXPECT_FLOAT_EQ(TEMP_VERSION(), 1.1f);
}

TEST_F(TemperatureTest, BuildingGivesEverySystemItsElementAndTheStartTemperature) {
  temperature_state().STARTTEMP = 4.0;
  // A chain of three, checked at its middle element because that one has both an inflow and an
  // outflow; unused places in IZU and IAB stay 0.
  build({{"A001", KSYS_EZG, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}}, {"P001", KSYS_P, {2}, {}}});
  const TEMP_SYSTEM& s = sys(2);
  EXPECT_EQ(s.ISYS, 2);
  EXPECT_EQ(s.IELEM, 2);
  EXPECT_EQ(s.CKENSYS.view(), "S001");
  EXPECT_EQ(s.CNAMSYS.view(), "Element S001");
  EXPECT_EQ(s.KSYS, KSYS_TRS);
  EXPECT_EQ(s.IZU, (std::array<int32_t, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.IAB, (std::array<int32_t, 3>{3, 0, 0}));
  EXPECT_TRUE(s.LOUT);
  EXPECT_EQ(s.ITYP, 0);
  for (size_t j = 0; j < 2; ++j) {
    EXPECT_EQ(s.TVOL[j], 4.0f);
    EXPECT_EQ(s.TZU[j], 4.0f);
    EXPECT_EQ(s.TAB[j], (std::array<float, 3>{4.0f, 4.0f, 4.0f}));
    for (const float t : s.T[j]) EXPECT_EQ(t, 4.0f);
    EXPECT_EQ(s.QZU[j], 0.0f);
    EXPECT_EQ(s.VOL[j], 0.0f);
    EXPECT_EQ(s.QAB[j], (std::array<float, 3>{}));
  }
}

// An object whose switch is off gets no systems built: the set-up asks first.
TEST_F(TemperatureTest, SystemsOfAnObjectThatIsOffKeepTheirInitialState) {
  EXPECT_TRUE(read_tem("[SETTINGS]\nAKTIV=1\n", 2));
  // This is the object's own switch, apart from the module's, which AKTIV=1 has turned on.
  TEMP_GETOBJ(1)->LAKTIV = false;
  bool on = true;
  FixedText<4> key;
  TEMP_OBJINFO(1, on, key);
  EXPECT_FALSE(on);
  EXPECT_EQ(sys(1).CKENSYS.view(), "");
  EXPECT_EQ(sys(1).KSYS, 0);
  // Still 0.0 and not the start temperature: reading the file sizes the systems, and only building
  // fills them.
  EXPECT_EQ(sys(2).TVOL[0], 0.0f);
}

TEST_F(TemperatureTest, LayersOfAHypolimnionObject) {
  // Differs from the default of 4.0, so a match shows that the bed layer takes its temperature
  // from the state.
  temperature_state().SOHLTEMP = 3.5;
  // Without layers the bed layer stands alone.
  for (const int32_t n : {0, -2}) {
    Hypolimnion_Objekt h;
    EXPECT_TRUE(TEMP_ALLOCLAM(h, n));
    EXPECT_EQ(h.NLAM, 0);
    ASSERT_EQ(h.PTRLAM.size(), 1u);
    EXPECT_EQ(h.PTRLAM[0].R8TOBEN, 3.5);
  }
  Hypolimnion_Objekt h;
  EXPECT_TRUE(TEMP_ALLOCLAM(h, 3));
  EXPECT_EQ(h.NLAM, 3);
  // One more than NLAM: index 0 is the bed, and the water layers run from 1 to NLAM.
  ASSERT_EQ(h.PTRLAM.size(), 4u);
  for (int32_t i = 0; i <= 3; ++i) EXPECT_EQ(h.PTRLAM[static_cast<size_t>(i)].INR, i);
  // The bed layer holds the bed temperature in its three temperatures.
  EXPECT_EQ(h.PTRLAM[0].R8TMITTE, 3.5);
  EXPECT_EQ(h.PTRLAM[0].R8TOBEN, 3.5);
  // Allocation leaves the water layers at 0.0; their profile comes later from TEMP_HYPO_STARTTEMP.
  EXPECT_EQ(h.PTRLAM[1].R8TMITTE, 0.0);
}

}  // namespace
}  // namespace qx
