// The soil-type, soil-profile and land-use files: counting, every layout,
// the checks and their messages, and how the records are stored.
#include "elements/soil/soil_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "elements/soil/soil_types.h"
#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

// One unit number for each kind of file. soil_read_files is given no units, so it depends on the
// files being open under these numbers. A test that opens a second file of a kind closes the unit
// first.
constexpr int32_t kBoa = 31, kBod = 32, kLnz = 33;

// A soil-type line of layout 2.0.
std::string boa20(int id, const char* tex, int bd, int kind, float wp, float fk, float gpv, float kf, float inf,
                  float kap = 0.0f) {
  // The identifier fills columns 4 to 7, and the values are written with one decimal. A test value
  // with more decimals would be rounded before the reader sees it.
  char b[128];
  std::snprintf(b, sizeof b, "   %4d  %-4s %1d  %1d %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f", id, tex, bd, kind, wp, fk,
                gpv, kf, inf, kap);
  return b;
}
// A soil-type line of the older layout.
std::string boa(int id, int kind, float wp, float fk, float gpv, float kf, float inf, float kap = 0.0f) {
  // This layout has neither texture nor bulk density class; the kind follows the identifier
  // directly.
  char b[128];
  std::snprintf(b, sizeof b, "   %4d   %1d %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f", id, kind, wp, fk, gpv, kf, inf, kap);
  return b;
}
// A soil-profile line with its layers (thickness, soil type).
std::string bod(int id, std::initializer_list<std::pair<double, int>> layers, int m = -1) {
  // With m below 0 the line states the true number of layers. Another m states a number that does
  // not match the layers written, which the check of the layer count needs.
  char b[128];
  std::snprintf(b, sizeof b, "   %4d   %3d ", id, m < 0 ? static_cast<int>(layers.size()) : m);
  std::string s = b;
  for (const auto& [d, t] : layers) {
    // Thicknesses keep two decimals, so 0.11 survives, but a finer value would be rounded.
    std::snprintf(b, sizeof b, " %4.2f %4d", d, t);
    s += b;
  }
  return s;
}
// A land-use line of version 2.2 (16 items) or 2.1 (14 items).
std::string lnz22(int id, const std::string& coverage = "90", const std::string& kst = "25",
                  const std::string& cycle = "0", int items = 16) {
  // The bar and the seven-wide number put the last digit of the identifier in column 8.
  char b[16];
  std::snprintf(b, sizeof b, "|%7d", id);
  std::string s = b;
  const std::string rest[] = {"0.8", "0", coverage, cycle, "3.5", "0", "0", "0", "10", kst, "-1", "0.02", "1.5", "2.5",
                              "Meadow"};
  // The identifier is the first item, so items - 1 entries of rest follow: 16 takes all fifteen,
  // 15 drops the name. More than 16 would read past the array.
  for (int i = 0; i < items - 1; ++i) s += "|" + rest[i];
  return s + "|";
}
std::string lnz21(int id, const std::string& kst = "25") {
  // The same start as version 2.2, but the 0.5 is followed directly by the name, which makes 14
  // items.
  char b[16];
  std::snprintf(b, sizeof b, "|%7d", id);
  return std::string(b) + "|0.8|0|90|0|3.5|0|0|0|10|" + kst + "|-1|0.5|Field|";
}
// A land-use line of the fixed layout.
std::string lnz_fixed(int id, float we, float cov, float lai, float vers, float kst) {
  // This layout has no columns for the density shift or PTAW, so the reader has to supply both.
  char b[128];
  std::snprintf(b, sizeof b, "   %4d  %5.2f %5.1f %3d %5.2f %3d %3d %3.0f %5.1f Forest", id, we, cov, 0, lai, 0, 0, vers,
                kst);
  return b;
}
std::string lines(std::initializer_list<std::string> l) {
  std::string s;
  for (const std::string& x : l) s += x + "\r\n";
  return s;
}

// The helpers open a text under its unit, count its records, allocate that many and read them. The
// outcome is then checked in three places: the return value, the error_ flag and the collected
// message numbers. Tests that need a record the count would pass over allocate by hand instead.
class SoilFiles : public test::SoilTest {
 protected:
  // Counts, allocates and reads the soil-type file.
  bool read_boa(const std::string& text) {
    // The count comes first because it gives the size of the container, and the reading then
    // starts from the top of the file again. A failed allocation skips the reading.
    open(kBoa, "Sys.BOA", text);
    const int32_t n = BOA_COUNTREC(kBoa);
    return BOA_ALLOCATE(n) && BOA_READ(kBoa, error_, warning_);
  }
  bool read_bod(const std::string& text) {
    open(kBod, "Sys.BOD", text);
    return BOD_ALLOCATE(BOD_COUNTREC(kBod)) && BOD_READ(kBod, error_, warning_);
  }
  // jgg tells the reader whether annual cycles are available; without them a land use that names a
  // cycle is an error.
  bool read_lnz(const std::string& text, bool jgg = true) {
    open(kLnz, "Sys.LNZ", text);
    return LNZ_ALLOCATE(LNZ_COUNTREC(kLnz)) && LNZ_READ(kLnz, error_, warning_, jgg);
  }
  // Tests that loop over cases clear error_ themselves, so that an error of one case is not taken
  // for one of the next.
  bool error_ = false, warning_ = false;
};

TEST_F(SoilFiles, CountingPassesOverCommentsUnreadableLinesAndIdentifierZero) {
  open(kBoa, "Sys.BOA", lines({"[SETTINGS]", "VERSION=2.0", "*  1 comment", boa(0, 1, 1, 2, 3, 4, 5)}));
  EXPECT_EQ(BOA_COUNTREC(kBoa), 0);
  // The heading line has no number in the identifier columns and the empty line has none at all,
  // so just the two profiles count.
  open(kBod, "Sys.BOD", lines({"* profiles", "  ID  N", bod(1, {{0.5, 1}}), "", bod(2, {{0.5, 1}})}));
  EXPECT_EQ(BOD_COUNTREC(kBod), 2);
  EXPECT_EQ(BOD_COUNTREC(kBod), 2);  // rewound after the count
  // The land-use identifier: columns 3-8 from version 2.1 on, else 4-7.
  const std::string in_col8 = "       5";   // 5 in column 8 only
  const std::string in_col4 = "   5   x";   // 5 in column 4, a letter in column 8
  const struct {
    const char* settings;
    int col8_count, col4_count;
  } cases[] = {{"[SETTINGS]\r\nVERSION=2.1\r\n", 1, 0},
               {"[SETTINGS]\r\nVERSION=2.2\r\n", 1, 0},
               {"[SETTINGS]\r\nVERSION=2.0\r\n", 0, 1},
               {"", 0, 1}};
  for (const auto& c : cases) {
    for (const auto& [line, want] : {std::pair{in_col8, c.col8_count}, std::pair{in_col4, c.col4_count}}) {
      soil_reset();
      FILE_CLOSE(kLnz);
      open(kLnz, "Sys.LNZ", std::string(c.settings) + line + "\r\n");
      EXPECT_EQ(LNZ_COUNTREC(kLnz), want) << c.settings << "/" << line;
    }
  }
}

// A line whose values are all 0 but whose texture is known is filled from the catalogue, with one
// warning 3302 for each soil type and no error.
TEST_F(SoilFiles, CatalogueGivesTheValuesOfEmptySoilTypes) {
  read_catalogue();
  // The catalogue's rows Ss and Sl2: WP, FC, SAT, KF of the class.
  ASSERT_TRUE(read_boa(lines({"[SETTINGS]", "VERSION=2.0", boa20(1, "Ss", 3, 2, 0, 0, 0, 0, 0),
                              boa20(2, "Sl2", 1, 2, 0, 0, 0, 0, 0, 7)})));
  EXPECT_FALSE(error_);
  EXPECT_TRUE(warning_);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(warnings(), (std::vector<int>{3302, 3302}));
  const BOA_RECORD* a = BOA_BYINDEX(1);
  ASSERT_NE(a, nullptr);
  // The line gives kind 2; the filling replaces it along with the values.
  EXPECT_EQ(a->BOART, 1);
  EXPECT_EQ(a->WP, 40.0f);
  EXPECT_EQ(a->FK, 110.0f);
  EXPECT_EQ(a->GPV, 420.0f);
  EXPECT_EQ(a->KF, 12.0f);
  EXPECT_EQ(a->MAXINF, 60.0f);  // 5 kf
  EXPECT_EQ(a->MAXKAP, 0.0f);
  EXPECT_EQ(a->BD, 3);
  EXPECT_EQ(a->TEXTURE.view(), "Ss");
  const BOA_RECORD* b = BOA_BYINDEX(2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->WP, 56.4f);
  EXPECT_EQ(b->FK, 172.8f);
  EXPECT_EQ(b->GPV, 459.2f);
  EXPECT_EQ(b->KF, 12.8f);
  // The product is formed in float like the stored value, since the comparison is exact.
  EXPECT_EQ(b->MAXINF, 5.0f * 12.8f);
  // The 7 given in the line is not kept when the values come from the catalogue.
  EXPECT_EQ(b->MAXKAP, 0.0f);
}

TEST_F(SoilFiles, SoilTypeChecksAndTheirMessages) {
  read_catalogue();
  // The checks go on after a failure, so one line can give several numbers. 3302 stands for each
  // of the five values that is not positive, and 3303 for each broken order: WP < FK, FK < GPV, KF
  // < MAXINF. Equal values break it too, as with WP = FK = 110. With only kf given, four values
  // are missing and all three orders fail.
  const struct {
    std::string line;
    std::vector<int> errors;
  } cases[] = {
      // Only kf given: incomplete, then each missing value.
      {boa20(1, "Ss", 3, 1, 0, 0, 0, 12, 0), {3327, 3302, 3302, 3302, 3302, 3303, 3303, 3303}},
      {boa20(1, "Ss", 6, 1, 40, 110, 420, 12, 60), {3324}},
      {boa20(1, "Ss", 3, 6, 40, 110, 420, 12, 60), {}},
      {boa20(1, "Ss", 3, 7, 40, 110, 420, 12, 60), {3301}},
      {boa20(1, "Ss", 3, 1, 110, 110, 420, 12, 60), {3303}},
      {boa20(-4, "Ss", 3, 1, 40, 110, 420, 12, 12), {3300, 3303}},
      // An unknown texture with no values: every value stays 0.
      {boa20(1, "Qq", 3, 1, 0, 0, 0, 0, 0), {3325, 3302, 3302, 3302, 3302, 3302, 3303, 3303, 3303}},
  };
  for (const auto& c : cases) {
    soil_reset();
    clear_messages();
    error_ = false;
    FILE_CLOSE(kBoa);
    EXPECT_EQ(read_boa(lines({"[SETTINGS]", "VERSION=2.0", c.line})), c.errors.empty()) << c.line;
    EXPECT_EQ(errors(), c.errors) << c.line;
    EXPECT_EQ(error_, !c.errors.empty());
  }
}

// A file without a version is read in this layout. The capillary rise given in the line is kept
// here, since nothing is filled from the catalogue.
TEST_F(SoilFiles, OlderSoilTypeLayoutHasClassThreeAndNoTexture) {
  ASSERT_TRUE(read_boa(lines({"* soil types", boa(3, 2, 50, 150, 400, 10, 30, 0.5f)})));
  const BOA_RECORD* r = BOA_BYINDEX(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ID, 3);
  EXPECT_EQ(r->BOART, 2);
  EXPECT_EQ(r->BD, 3);
  EXPECT_EQ(r->TEXTURE.view(), "");
  EXPECT_EQ(r->MAXINF, 30.0f);
  EXPECT_EQ(r->MAXKAP, 0.5f);
}

// Profiles refer to soil types by identifier, so the soil types are read first. They are not reset
// between the cases, because each case looks them up again.
TEST_F(SoilFiles, SoilProfilesAreCheckedAgainstAllSoilTypes) {
  ASSERT_TRUE(read_boa(lines({boa(1, 1, 50, 150, 400, 10, 30), boa(2, 1, 50, 150, 400, 10, 30),
                              boa(2, 3, 60, 160, 410, 11, 31)})));
  // Two soil types of one identifier: the first is found.
  EXPECT_EQ(BOA_INDEX(2), 2);
  EXPECT_EQ(BOA_BYINDEX(BOA_INDEX(2))->BOART, 1);
  // A profile needs one to six layers, each with a thickness and a known soil type, and more than
  // 0.3 m in total. The stated seven layers give 3311, then 3312 and 3313 for each of the five
  // empty layers 2 to 6; the seventh is not checked. The 0.5 m of the first layer is thick enough,
  // so 3314 is absent.
  const struct {
    std::string line;
    std::vector<int> errors;
  } cases[] = {
      {bod(1, {{0.1, 1}, {0.1, 2}, {0.1, 1}}), {3314}},  // 0.3 m is too thin
      {bod(1, {{0.1, 1}, {0.1, 2}, {0.11, 1}}), {}},
      {bod(1, {{0.5, 9}}), {3313}},
      {bod(1, {{0.5, 1}, {0.0, 2}}), {3312}},
      // Seven layers: layers 2 to 6 are checked as well.
      {bod(1, {{0.5, 1}}, 7), {3311, 3312, 3313, 3312, 3313, 3312, 3313, 3312, 3313, 3312, 3313}},
      {bod(-1, {{0.5, 1}}), {3310}},
      {"", {3310, 3311, 3314}},  // a blank line is a record with identifier 0
  };
  for (const auto& c : cases) {
    clear_messages();
    error_ = false;
    FILE_CLOSE(kBod);
    open(kBod, "Sys.BOD", lines({bod(5, {{1.0, 2}}), c.line}));
    // Two places are allocated without counting, because the count would pass over the blank line
    // that the last case needs as a record.
    ASSERT_TRUE(BOD_ALLOCATE(2));
    EXPECT_EQ(BOD_READ(kBod, error_, warning_), c.errors.empty()) << c.line;
    EXPECT_EQ(errors(), c.errors) << c.line;
    EXPECT_TRUE(BOD_EXISTS(5));  // the record before stays
  }
  const BOD_RECORD* p = BOD_BYINDEX(2);
  ASSERT_EQ(p, nullptr);  // the last case failed
}

TEST_F(SoilFiles, SoilProfileStoresItsLayers) {
  ASSERT_TRUE(read_boa(lines({boa(1, 1, 50, 150, 400, 10, 30), boa(2, 1, 50, 150, 400, 10, 30)})));
  ASSERT_TRUE(read_bod(lines({bod(4, {{0.1, 1}, {0.1, 2}, {0.11, 1}})})));
  const BOD_RECORD* p = BOD_BYINDEX(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->NSCHICHT, 3);
  // The thickness is held as double and equals the literal exactly; the unused layers after it
  // hold 0.
  EXPECT_EQ(p->DICKE[2], 0.11);
  EXPECT_EQ(p->BOAID[1], 2);
  EXPECT_EQ(p->DICKE[3], 0.0);
  EXPECT_EQ(p->BOAID[3], 0);
}

TEST_F(SoilFiles, LandUsesOfVersion22) {
  ASSERT_TRUE(read_lnz(lines({"[SETTINGS]", "VERSION=2.2", "* comment", lnz22(1), lnz22(2, "100"), lnz22(1)})));
  EXPECT_TRUE(errors().empty());
  const LNZ_RECORD* r = LNZ_BYINDEX(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->WE, 0.8f);
  EXPECT_EQ(r->BEDGRAD, 90.0f);
  EXPECT_EQ(r->LAI, 3.5f);
  EXPECT_EQ(r->VERSIEGELUNG, 10.0f);
  EXPECT_EQ(r->KST, 25.0f);
  EXPECT_EQ(r->BD_SHIFT, -1);
  EXPECT_EQ(r->PTAW, 0.05f);  // 0.02 accepted, stored as 0.05
  EXPECT_EQ(r->LNZWERT14, 1.5f);
  EXPECT_EQ(r->LNZWERT15, 2.5f);
  EXPECT_EQ(LNZ_BYINDEX(2)->BEDGRAD, 100.0f);  // 100 passes
  // A repeated identifier is no error: the look-up finds the first record, and the later one is
  // still stored at its own index.
  EXPECT_EQ(LNZ_INDEX(1), 1);
  EXPECT_EQ(LNZ_BYINDEX(3)->ID, 1);
}

// The tested line stands between two valid ones. After an error the first land use is kept and the
// third is never read, which shows that the reading stopped there.
TEST_F(SoilFiles, LandUseErrorsStopTheReading) {
  const struct {
    const char* version;
    std::string line;
    bool jgg;
    std::vector<int> errors;
  } cases[] = {
      {"2.2", lnz22(2, "90", "25", "0", 15), true, {3326}},
      {"2.2", lnz22(2, "100.5"), true, {3322}},
      {"2.2", lnz22(2, "90", "-1"), true, {3322}},
      {"2.2", lnz22(2, "90", "25", "4"), false, {157}},
      {"2.2", lnz22(2, "90", "25", "4"), true, {}},
      {"2.2", lnz22(0), true, {3320}},
      {"2.1", "", true, {}},  // a blank line is passed over
      {"1.0", "", true, {3320, 3322, 3322, 3322}},  // in the fixed layout it is a record
  };
  for (const auto& c : cases) {
    soil_reset();
    clear_messages();
    error_ = false;
    FILE_CLOSE(kLnz);
    const std::string head = std::string("[SETTINGS]\r\nVERSION=") + c.version + "\r\n";
    // The neighbouring lines must be in the layout of the version, or they would cause errors of
    // their own.
    const std::string first = std::string(c.version) == "1.0" ? lnz_fixed(1, 0.8f, 90, 3, 0, 20)
                              : std::string(c.version) == "2.1" ? lnz21(1)
                                                                 : lnz22(1);
    open(kLnz, "Sys.LNZ", head + lines({first, c.line, first}));
    // Three places are set by hand, since counting passes over identifier 0 and blank lines.
    ASSERT_TRUE(LNZ_ALLOCATE(3));
    EXPECT_EQ(LNZ_READ(kLnz, error_, warning_, c.jgg), c.errors.empty()) << c.line;
    EXPECT_EQ(errors(), c.errors) << c.version << " " << c.line;
    EXPECT_TRUE(LNZ_EXISTS(1));
    // In version 2.1 the blank line takes no place, so the last land use lands at index 2 and
    // index 3 stays empty without any error.
    EXPECT_EQ(LNZ_BYINDEX(3) != nullptr, c.errors.empty() && !c.line.empty()) << c.line;
  }
  EXPECT_NE(error_text().find(" 3320"), std::string::npos);
}

// An item that is not a number drops just its own line, without an error message, and the next
// land use moves up to index 1. Values that can be read but are out of range stop the reading
// instead.
TEST_F(SoilFiles, UnreadableItemPassesOverTheLandUse) {
  ASSERT_TRUE(read_lnz(lines({"[SETTINGS]", "VERSION=2.1", lnz21(1, "abc"), lnz21(2)})));
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(LNZ_EXISTS(1));
  EXPECT_EQ(LNZ_INDEX(2), 1);
  EXPECT_EQ(LNZ_BYINDEX(1)->PTAW, 0.5f);
}

TEST_F(SoilFiles, LandUsesOfVersion20AndOfTheFixedLayout) {
  ASSERT_TRUE(read_lnz(lines({"[SETTINGS]", "VERSION=2.0", " |    7|0.6|80|0|2.5|0|0|0|5|30|2|0.4|Field",
                              "|   8|0.6|80|0|2.5|0|0|0|5|30|2|0.4|Field"})));
  ASSERT_NE(LNZ_BYINDEX(1), nullptr);
  EXPECT_EQ(LNZ_BYINDEX(1)->ID, 7);
  EXPECT_EQ(LNZ_BYINDEX(1)->BD_SHIFT, 2);
  EXPECT_EQ(LNZ_BYINDEX(1)->PTAW, 0.4f);
  EXPECT_EQ(LNZ_BYINDEX(2), nullptr);  // no blank in column 1
  soil_reset();
  FILE_CLOSE(kLnz);
  ASSERT_TRUE(read_lnz(lines({"* fixed", lnz_fixed(3, 0.8f, 90, 3, 20, 0)})));
  const LNZ_RECORD* r = LNZ_BYINDEX(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PTAW, 0.05f);
  EXPECT_EQ(r->BD_SHIFT, 0);
  // The line gives 0 for KST, which is stored as 7.
  EXPECT_EQ(r->KST, 7.0f);
  EXPECT_EQ(r->VERSIEGELUNG, 20.0f);
  EXPECT_TRUE(errors().empty());
}

// The three flags are both input and output: a file without records sets its flag to false, leaves
// its container unallocated and does not stop the step.
TEST_F(SoilFiles, ReadingStepSwitchesEmptyFilesOffAndFailsOnAnError) {
  open(kBoa, "Sys.BOA", lines({"* nothing"}));
  open(kBod, "Sys.BOD", lines({"* nothing"}));
  open(kLnz, "Sys.LNZ", lines({lnz_fixed(1, 0.8f, 90, 3, 0, 20)}));
  bool has_boa = true, has_bod = true, has_lnz = true;
  EXPECT_TRUE(soil_read_files(has_boa, has_bod, has_lnz, false, error_, warning_));
  EXPECT_FALSE(has_boa);
  EXPECT_FALSE(has_bod);
  EXPECT_TRUE(has_lnz);
  EXPECT_FALSE(soil_state().BOACONT.allocated());
  EXPECT_TRUE(LNZ_EXISTS(1));
  soil_reset();
  FILE_CLOSE(kBod);
  open(kBod, "Sys.BOD", lines({bod(1, {{0.5, 3}})}));
  // The first call cleared this flag, so it is set again to have the new profile file read. The
  // soil types stay switched off, so type 3 of the profile is unknown and gives 3313.
  has_bod = true;
  EXPECT_FALSE(soil_read_files(has_boa, has_bod, has_lnz, false, error_, warning_));
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{3313});
}

}  // namespace
}  // namespace qx
