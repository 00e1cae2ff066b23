// The soil calibration: defaults, the soil sections of the calibration file
// with their log entries, the parameter updates and the test-file heading.
#include "elements/soil/soil_calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

// Each test writes a calibration text to the temporary directory, reads it with BF_READKAL and
// compares the calibration state and the log with what the text should give. The state and the log
// live on between reads of one test, so a second read shows which values fall back to their
// defaults and which are kept. Loops over cases therefore open a fresh log for each case.
class SoilCalibration : public test::SoilTest {
 protected:
  // Writes Sys.KAL and reads it.
  bool read(const std::string& text) {
    // BF_READKAL gets the directory with its closing slash and the bare name Sys, to which it adds
    // .KAL itself. A later read in the same test replaces the file.
    dir_.write("Sys.KAL", text);
    return BF_READKAL(dir_.path().string() + "/", "Sys", false);
  }
  // The log entries that mention the text.
  std::vector<std::string> entries_with(const std::string& text) {
    // The match is a case-sensitive substring anywhere in the entry, and the order of the log is
    // kept, so back() of the result is the latest match.
    std::vector<std::string> out;
    for (const std::string& e : log_entries())
      if (e.find(text) != std::string::npos) out.push_back(e);
    return out;
  }
  // This is a reference to the live state, not a snapshot: the same call gives other values after
  // the next read.
  const SoilCalibrationState& cal() { return soil_calibration_state(); }
};

// A missing file counts as success, but initialised stays false. Reading a file that exists sets
// it, as the version test checks.
TEST_F(SoilCalibration, WithoutAFileEveryDefaultStandsAndNothingIsLogged) {
  EXPECT_TRUE(BF_READKAL(dir_.path().string() + "/", "Sys", false));
  EXPECT_TRUE(log_entries().empty());
  EXPECT_FALSE(soil_state().initialised);
  EXPECT_TRUE(cal().BF_USE_DICKE_FACTOR && cal().BF_INF_PLUS_KF && cal().BF_KFINT1_TIMES_KF1);
  // The default is a float widened to double. 0.7f widened differs from the double 0.7, and
  // EXPECT_EQ compares exactly, so the cast is needed.
  EXPECT_EQ(cal().BF_FKT_STARTX[1][1], static_cast<double>(0.7f));
  EXPECT_EQ(cal().BF_FKT_ENDEX[2][6], static_cast<double>(1.01f));
  EXPECT_EQ(cal().BF_FKT_EXPO[2][1], 9.0);
  // The tables are indexed from 0 by class and then function: [0][6] is function 7 of class 1.
  EXPECT_EQ(cal().BF_FKT_STARTBEZUG[0][6], 4);
  EXPECT_EQ(cal().BF_FKT_ENDEBEZUG[1][3], 3);
  EXPECT_EQ(cal().BF_FKT_STARTY[2][3], 1.0);
  EXPECT_EQ(cal().BF_GPV_THRESHOLD, 0.9f);
  EXPECT_EQ(cal().BF_KFTEMP_A, -500.0);
  EXPECT_EQ(cal().BF_KFTEMP_E, -600.0);
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[11], 1.0);
  EXPECT_EQ(BF_VORZEICHEN(4), 1.0);
  EXPECT_EQ(BF_VORZEICHEN(7), -1.0);
  EXPECT_EQ(BF_FKTNAME(5), "  Evap");
}

// Version 2500 turns off only the kf part of the infiltration, and 3234 turns off all three
// switches. A missing or unreadable version acts and is logged as 2000, while 0 leaves the
// switches on without an entry.
TEST_F(SoilCalibration, VersionSetsTheThreeSwitches) {
  const struct {
    const char* settings;
    bool dicke, inf, kfint;
    const char* logged;  // nullptr: no entry
  } cases[] = {{"", true, true, true, " 2000"},
               {"[SETTINGS]\r\nVERSION=2500\r\n", true, false, true, " 2500"},
               {"[SETTINGS]\r\nVERSION=3234\r\n", false, false, false, " 3234"},
               {"[SETTINGS]\r\nVERSION=0\r\n", true, true, true, nullptr},
               // not a whole number: as if absent, without an error
               {"[SETTINGS]\r\nVERSION=abc\r\n", true, true, true, " 2000"},
               {"[SETTINGS]\r\nVERSION=2500.5\r\n", true, true, true, " 2000"}};
  for (const auto& c : cases) {
    // The log collects entries over all reads. Without the reset and the removal of the file, the
    // search for "Version" would also find the entries of earlier cases.
    log_reset();
    LOG_INIT();
    int32_t unit = 46;
    std::remove(log_name_.c_str());
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
    // With empty settings the file still exists and holds just an empty [BF] section, so the
    // version entry 2000 is expected, unlike with no file at all.
    EXPECT_TRUE(read(std::string(c.settings) + "[BF]\r\n"));
    EXPECT_EQ(cal().BF_USE_DICKE_FACTOR, c.dicke) << c.settings;
    EXPECT_EQ(cal().BF_INF_PLUS_KF, c.inf) << c.settings;
    EXPECT_EQ(cal().BF_KFINT1_TIMES_KF1, c.kfint) << c.settings;
    const std::vector<std::string> v = entries_with("Version");
    if (c.logged == nullptr) {
      EXPECT_TRUE(v.empty()) << c.settings;
    } else {
      EXPECT_EQ(v, std::vector<std::string>{std::string("PROGRESS; - --- Calibration - Version (BF): ") + c.logged});
    }
    EXPECT_TRUE(entries_with("ERROR;").empty()) << c.settings;
  }
  EXPECT_TRUE(soil_state().initialised);
}

// Values above the limit are cut to it (7 to 4, 5 to 1), while negative ones pass unchanged.
TEST_F(SoilCalibration, MethodSwitchesAreLimitedFromAbove) {
  EXPECT_TRUE(read("[BF]\r\nBF_CALC_OPTION=7\r\nBF_CALC_STAU=5\r\nBF_CALC_POTINF=-3\r\n"));
  EXPECT_EQ(cal().BF_CALC_OPTION, 4);
  EXPECT_EQ(cal().BF_CALC_STAU, 1);
  EXPECT_EQ(cal().BF_CALC_POTINF, -3);
  EXPECT_TRUE(read("[BF]\r\nBF_CALC_OPTION=2\r\nBF_CALC_STAU=-1\r\n"));
  EXPECT_EQ(cal().BF_CALC_OPTION, 2);
  EXPECT_EQ(cal().BF_CALC_STAU, -1);
  EXPECT_EQ(cal().BF_CALC_POTINF, 0);  // back to its default
}

// A table is a key with a count, followed by one row of six values for each of the three classes.
// Blanks, commas and line ends all separate values. Function 7 (index 6) cannot be set from the
// file and keeps its default 1.0.
TEST_F(SoilCalibration, FunctionTablesReplaceFunctionsOneToSixOfEveryClass) {
  EXPECT_TRUE(read("[BF_FKT]\r\nBF_FKT_STARTX=1\r\n"
                   "0.11 0.41 0.42 0.9 0.51 0.95 9.9\r\n"  // a seventh value is not taken
                   "0.12 0.71 0.72\r\n0.8 0.52 0.96\r\n"   // continued on the next line
                   "0.13,0.76,0.77,0.7,0.53,0.97\r\n"
                   "BF_FKT_ENDEX=0\r\n1 2 3 4 5 6\r\n"));
  // Table values are read as double, so they equal the plain double literals, unlike the float
  // defaults.
  EXPECT_EQ(cal().BF_FKT_STARTX[0][0], 0.11);
  EXPECT_EQ(cal().BF_FKT_STARTX[0][5], 0.95);
  EXPECT_EQ(cal().BF_FKT_STARTX[1][3], 0.8);
  EXPECT_EQ(cal().BF_FKT_STARTX[2][5], 0.97);
  for (size_t c = 0; c < 3; ++c) EXPECT_EQ(cal().BF_FKT_STARTX[c][6], 1.0);
  EXPECT_EQ(cal().BF_FKT_ENDEX[0][0], 1.0);  // a count of 0 reads no lines
  EXPECT_EQ(entries_with("BF-Function"),
            std::vector<std::string>{"PROGRESS; - --- Calibration - BF-Function-Start (X)"});
}

// Each case spoils one key and must give exactly one error entry, while the read still returns
// true.
TEST_F(SoilCalibration, UnreadableValuesKeepTheDefaultsAndTheReadingGoesOn) {
  const struct {
    std::string text;
    std::string key;
  } cases[] = {
      {"[BF_FKT]\r\nBF_FKT_EXPO=1\r\n1 2 3 4 5 6\r\n1 2 x 4 5 6\r\n1 2 3 4 5 6\r\n", "[BF_FKT] BF_FKT_EXPO"},
      {"[BF_FKT]\r\nBF_FKT_EXPO=1\r\n1 2 3 4 5 6\r\n", "[BF_FKT] BF_FKT_EXPO"},  // the file ends first
      {"[BFKALIB]\r\nMaxInf=abc\r\n", "[BFKALIB] MaxInf"},
      {"[BFKALIB]\r\nSchicht2Dicke=0\r\n", "[BFKALIB] Schicht2Dicke"},
      {"[BFKALIB]\r\nSchicht1kfEXXJGG=1\r\n1 1 1 1 1 1\r\n", "[BFKALIB] Schicht1kfEXXJGG"},
      {"[BF]\r\nBF_CALC_OPTION=1.5\r\n", "[BF] BF_CALC_OPTION"},
  };
  for (const auto& c : cases) {
    log_reset();
    LOG_INIT();
    int32_t unit = 46;
    std::remove(log_name_.c_str());
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
    EXPECT_TRUE(read(c.text)) << c.text;
    // The expected wording is chosen from the key: "Dicke" means a value that must be positive,
    // "Inf" or "OPTION" an unreadable single value, and anything else an unreadable value line.
    // The key of a new case has to fit this choice.
    EXPECT_EQ(entries_with("ERROR;"),
              std::vector<std::string>{"ERROR; --- Calibration - Sys.KAL " + c.key +
                                       (c.key.find("Dicke") != std::string::npos
                                            ? ": the value must be > 0"
                                            : c.key.find("Inf") != std::string::npos ||
                                                      c.key.find("OPTION") != std::string::npos
                                                  ? ": the value cannot be read"
                                                  : ": a value line after the key cannot be read")})
        << c.text;
    // A table is taken whole or not at all: the first row of the EXPO cases is readable and starts
    // with 1, yet the default 1.4 stands.
    EXPECT_EQ(cal().BF_FKT_EXPO[0][0], static_cast<double>(1.4f));
    EXPECT_EQ(cal().BF_FKT_EXPO[1][2], 7.0);
    EXPECT_EQ(cal().BF_FAKTOR_MAXINF, 1.0f);
    EXPECT_EQ(cal().BF_FAKTOR_DICKE[1], 1.0f);
    EXPECT_EQ(cal().BF_FAKTOR_KF1JGG[0], 1.0);
    EXPECT_EQ(cal().BF_CALC_OPTION, 0);
  }
}

TEST_F(SoilCalibration, FactorsPatternsAndTemperatures) {
  EXPECT_TRUE(read("[BFKALIB]\r\nMaxInf=1.2\r\nSchicht3kfExx=0.5\r\nSchicht2kfInt=2\r\n"
                   "Schicht2kfEXXJGG=1\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\nSchicht1Dicke=1.5\r\n"
                   "GPVThresholdReduction=0.8\r\nkfTempA_oC=-2\r\n"));
  EXPECT_EQ(cal().BF_FAKTOR_MAXINF, 1.2f);
  EXPECT_EQ(cal().BF_FAKTOR_KF[2], 0.5f);
  EXPECT_EQ(cal().BF_FAKTOR_KFINT[1], 2.0f);
  // The twelve months are spread over two lines of six, so index 11 holds the last value of the
  // second line.
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[0], 1.0);
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[11], 12.0);
  EXPECT_EQ(cal().BF_FAKTOR_DICKE[0], 1.5f);
  EXPECT_EQ(cal().BF_GPV_THRESHOLD, 0.8f);
  EXPECT_EQ(cal().BF_KFTEMP_A, -2.0);
  EXPECT_EQ(cal().BF_KFTEMP_E, -600.0);  // below -2: unchanged
  const std::vector<std::string> log = log_entries();
  const std::vector<std::string> want = {
      "PROGRESS; - --- Calibration - Version (BF):  2000",
      "PROGRESS; - --- Calibration - Factor Maximum Infiltration:    1.200",
      "PROGRESS; - --- Calibration - Factor kf-Value (Layer 3):    0.500",
      "PROGRESS; - --- Calibration - Factor kf-Interflow (Layer 2):    2.000",
      "PROGRESS; - --- Calibration - Annual Pattern kf-Exx (Layer 2)",
      "PROGRESS; - --- Calibration - Depth (Layer 1):    1.500",
      "PROGRESS; - --- Calibration - Saturation Threshold for upstream reduction:    0.800",
      "PROGRESS; - --- Calibration - Temperature to start decreasing kf1:   -2.000"};
  // The whole log is compared, so an additional, missing or reordered entry fails as well.
  EXPECT_EQ(log, want);
  EXPECT_TRUE(read("[BFKALIB]\r\nkfTempA_oC=-2\r\nkfTempE_oC=0\r\n"));
  // The end temperature must lie below the start. The given 0 is not below -2, so it is replaced
  // by -3, one degree under the start.
  EXPECT_EQ(cal().BF_KFTEMP_E, -3.0);
  EXPECT_EQ(entries_with("set to:").back(), "PROGRESS; - --- Calibration - Temperature for minimum kf1 set to:   -3.000");
  // The threshold keeps what it was given; the temperatures fall back.
  EXPECT_TRUE(read("[BFKALIB]\r\n"));
  EXPECT_EQ(cal().BF_GPV_THRESHOLD, 0.8f);
  EXPECT_EQ(cal().BF_KFTEMP_A, -500.0);
  EXPECT_EQ(cal().BF_KFTEMP_E, -600.0);
}

// A pattern update fills the months from January on, as many as there are values: three values set
// indices 0 to 2, and index 3 keeps 1.0.
TEST_F(SoilCalibration, UpdatesByKey) {
  const std::array<double, 3> v = {0.5, 0.6, 0.7};
  EXPECT_TRUE(BF_UPDATE("KF2EXX_JGG", "", 3, v));
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[0], 0.5);
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[2], 0.7);
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[3], 1.0);
  EXPECT_EQ(cal().BF_FAKTOR_KF1JGG[0], 1.0);
  const std::string head = "PROGRESS; - ---Update - BF - kf-value pattern months (layer 2): aktualisiert zu > ";
  EXPECT_EQ(log_entries(),
            (std::vector<std::string>{head + "          0.500 [-]", head + "          0.600 [-]",
                                      head + "          0.700 [-]"}));
  // More than twelve values are refused as a whole. The array holds zeros, so a partial update
  // would show as 0 instead of 0.5 in January.
  const std::array<double, 13> many{};
  EXPECT_FALSE(BF_UPDATE("KF2EXX_JGG", "", 13, many));
  EXPECT_EQ(cal().BF_FAKTOR_KF2JGG[0], 0.5);
  EXPECT_TRUE(BF_UPDATE("WP", "", 1, v));
  // Trailing blanks of a key do not count.
  EXPECT_TRUE(BF_UPDATE("KF3EXX  ", "", 1, v));
  EXPECT_EQ(cal().BF_FAKTOR_KF[2], 0.5f);
  // A single-valued key takes the first value and ignores the 9.0.
  EXPECT_TRUE(BF_UPDATE("MAXINF", "", 2, std::array<double, 2>{0.1, 9.0}));
  EXPECT_EQ(cal().BF_FAKTOR_MAXINF, 0.1f);
  EXPECT_FALSE(BF_UPDATE("KF1INT", "", 0, v));  // no value
  EXPECT_EQ(cal().BF_FAKTOR_KFINT[0], 1.0f);
  // An unknown key returns true and changes nothing, whereas a known key without a value returns
  // false. Keys are case-sensitive.
  EXPECT_TRUE(BF_UPDATE("kf1int", "", 1, v));  // not a key of the soil model
  EXPECT_EQ(cal().BF_FAKTOR_KFINT[0], 1.0f);
  // Three entries come from the pattern, one from KF3EXX and one from MAXINF; the other calls log
  // nothing.
  EXPECT_EQ(log_entries().size(), 5u);
}

TEST_F(SoilCalibration, TestFileHeadingIsWrittenByEveryCall) {
  // BF_TESTOUT writes TSTBF.TMP to the working directory, so the test moves into its temporary
  // directory and goes back before the checks.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  BF_TESTOUT(BF_TESTOUT_UNIT);
  BF_TESTOUT(BF_TESTOUT_UNIT);
  // The unit is closed before the file is compared, so that both headings are completely written.
  FILE_CLOSE(BF_TESTOUT_UNIT);
  std::filesystem::current_path(was);
  const std::string head =
      " Name  EFL Kng Sch     BF[mm/m]  BFStart[mm]    BFEnd[mm]  Niednet[mm] ExtInput[mm]   Runoff[mm]"
      "    Infil[mm]    Exfil[mm]    Inter[mm]   KapAuf[mm]     Evap[mm]   Transp[mm]   Overfl[mm]    Error[mm]\n";
  EXPECT_EQ(test::TempDir::read(dir_.file("TSTBF.TMP")), head + head);
}

}  // namespace
}  // namespace qx
