/*
 * Checks the look-ups in the catalogue's tables of units, origins, series types, soils, element
 * kinds and state variables, including what they leave untouched when nothing is found. Many of
 * them share one protocol: a position above 0 names the entry directly, a position of 0 asks for a
 * search by key, and the position found is handed back. The tests therefore set the position to 0
 * again before each search by key. Outputs are often preset to odd values, so that an unwanted
 * write shows.
 */
#include "core/catalogue_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue_test_support.h"
#include "core/system_states.h"

namespace qx {
namespace {

using test::CatalogueTest;

// Reads the fixture's catalogue before each test, so a test may change entries without disturbing
// the next. A fatal failure in SetUp keeps the test body from running on unread tables.
class LookupTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    ASSERT_TRUE(read_fixture());
  }
};

// The outputs of UNIT_GET, preset so that an untouched output shows.
struct UnitOut {
  int32_t ID = 0, IDINTEG = -5, IDDIFF = -5;
  FixedText<10> TYPE{"unset"}, KEY{"unset"}, UNITINTEG{"unset"}, UNITDIFF{"unset"};
  float fb = -1, fz = -1, fn = -1, tf = -1, sim = -1;
  bool istime = false, simstep = false;
  // The members are passed as outputs, so they keep the values of the previous call when a search
  // finds nothing.
  bool get(int32_t& pos, std::string_view key) {
    return UNIT_GET(pos, key, ID, TYPE, KEY, UNITINTEG, UNITDIFF, fb, fz, fn, tf, IDINTEG, IDDIFF, sim, istime,
                    simstep);
  }
};

// Uses the base fixture, which has read no catalogue yet. Plain look-ups then fail, while factors
// fall back to a neutral 1, so a calculation that multiplies by them is unchanged.
TEST_F(CatalogueTest, LookupsBeforeTheCatalogueIsRead) {
  int32_t pos = 0;
  UnitOut u;
  EXPECT_FALSE(u.get(pos, "m3/s"));
  EXPECT_FALSE(UNIT_EXISTS(1, ""));
  EXPECT_FLOAT_EQ(UNIT_SIMFACTOR(pos, "m3/s", 60), 1.0f);
  EXPECT_FALSE(VARIAOPTION_ALLOWED("SIM", "", "INT"));
  int32_t id = 7;
  Text512 key("k");
  EXPECT_FALSE(TSTYPE_FIND("Discharge", id, key));
  EXPECT_EQ(id, 7);
  int32_t layer = 9;
  int32_t type = 0;
  float wp = 0, fc = 0, sat = 0, kf = 0;
  FixedText<3> soil("Ss");
  EXPECT_FALSE(SOILPROP_GET(pos, soil, layer, type, id, wp, fc, sat, kf));
  EXPECT_EQ(layer, 9);  // no table: the layer is not corrected
  EXPECT_EQ(SYSZUST_COUNT(), 0);
  EXPECT_FLOAT_EQ(SYSZUSTTYP_SUMFACTOR(1), 1.0f);
  EXPECT_TRUE(SYSZUSTTYP_ISINTENS(1));
  EXPECT_FLOAT_EQ(SYSZUST_CALCFACTOR_BYKEY("VOL"), 1.0f);
  EXPECT_EQ(SYSZUST_KEY(1).view(), "");
}

// True does not mean that the unit was found: an unknown key in a table that was read gives true
// as well. Only the position or the outputs tell. False stands for a missing table or a position
// out of range.
TEST_F(LookupTest, UnitGetByPositionOrKey) {
  UnitOut u;
  int32_t pos = 0;
  // Not found: true, nothing written, the position stays.
  EXPECT_TRUE(u.get(pos, "furlong"));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(u.ID, 0);
  EXPECT_EQ(u.KEY.view(), "unset");
  EXPECT_FLOAT_EQ(u.fb, -1.0f);
  // By key: the position found comes back.
  EXPECT_TRUE(u.get(pos, "Tsd.m3   "));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(u.ID, 3);
  EXPECT_EQ(u.TYPE.view(), "VOLUME");
  EXPECT_EQ(u.UNITINTEG.view(), "");
  EXPECT_EQ(u.UNITDIFF.view(), "m3/s");
  EXPECT_FLOAT_EQ(u.fb, 1000.0f);
  EXPECT_EQ(u.IDDIFF, 1);
  EXPECT_FALSE(u.istime);
  EXPECT_TRUE(u.simstep);
  // By position the key is not used.
  pos = 2;
  EXPECT_TRUE(u.get(pos, "Tsd.m3"));
  EXPECT_EQ(u.KEY.view(), "mm/h");
  EXPECT_FLOAT_EQ(u.tf, 3600.0f);
  // The table has seven units. A position beyond them fails at once; the key is not tried instead,
  // although m3/s exists.
  pos = 8;
  EXPECT_FALSE(u.get(pos, "m3/s"));
  // Case and leading blanks count.
  for (const char* key : {"M3/S", " m3/s"}) {
    pos = 0;
    // The search by position above left an ID here, which would otherwise look like a hit.
    u.ID = 0;
    EXPECT_TRUE(u.get(pos, key));
    EXPECT_EQ(u.ID, 0) << key;
  }
}

TEST_F(LookupTest, ExistsByPositionOrKey) {
  EXPECT_TRUE(UNIT_EXISTS(5, "no such unit"));
  EXPECT_FALSE(UNIT_EXISTS(8, "m3/s"));
  EXPECT_TRUE(UNIT_EXISTS(0, "km2"));
  // A negative position is treated like 0, so the key decides.
  EXPECT_TRUE(UNIT_EXISTS(-3, "km2 "));
  EXPECT_FALSE(UNIT_EXISTS(0, "KM2"));
  EXPECT_TRUE(ORIGIN_EXISTS(0, "SONST"));
  EXPECT_FALSE(ORIGIN_EXISTS(4, "SIM"));
  EXPECT_TRUE(TSTYPE_EXISTS(0, "?"));
  // Existence goes by key, whereas TSTYPE_FIND compares descriptions.
  EXPECT_FALSE(TSTYPE_EXISTS(0, "Discharge"));
}

TEST_F(LookupTest, SimulationFactorWithAndWithoutTheStep) {
  const struct {
    const char* key;
    std::optional<int32_t> step;
    // mm/h gives 2.5 * 3600 = 9000 and Tsd.m3 gives 1000 / 3600, about 0.278. An unknown unit
    // yields a neutral 1, a known one without a usable factor yields -9999; the position tells
    // whether the 1 belongs to an entry.
    float expected;
    int32_t position;
  } cases[] = {
      {"mm/h", 3600, 9000.0f, 2},                          // factor times the step
      {"mm/h", std::nullopt, 2.5f, 2},                     // no step: 1
      {"Tsd.m3", 3600, 1000.0f / 3600.0f, 3},              // divided, single precision
      {"m3/s", 86400, 1.0f, 1},                            // not by the step
      {"l/s", 60, 0.001f, 5},                              // SIMTIMESTEP "1" is false
      {"km2", 3600, -9999.0f, 4},                          // no factor
      {"m3", 3600, -9999.0f, 6},                           // -9999.0
      {"mm", 600, 0.0f, 7},                                // empty factor
      {"furlong", 3600, 1.0f, 0},                          // not found, position stays 0
      {"Tsd.m3", 0, -9999.0f, 3},                          // a step of 0 cannot divide
  };
  for (const auto& c : cases) {
    int32_t pos = 0;
    EXPECT_FLOAT_EQ(UNIT_SIMFACTOR(pos, c.key, c.step), c.expected) << c.key;
    EXPECT_EQ(pos, c.position) << c.key;
  }
  int32_t pos = 9;
  EXPECT_FLOAT_EQ(UNIT_SIMFACTOR(pos, "m3/s", 1), 1.0f);  // beyond
}

TEST_F(LookupTest, SoilValuesOfOneLayer) {
  int32_t type = 0, id = 0;
  float wp = -1, fc = -1, sat = -1, kf = -1;
  // Valid layers are 1 to 5. Any of these others is replaced by layer 3, and the replacement is
  // written back to the caller's variable.
  for (int32_t bad : {0, 6, -1}) {
    int32_t pos = 0, layer = bad;
    FixedText<3> key("Ss");
    ASSERT_TRUE(SOILPROP_GET(pos, key, layer, type, id, wp, fc, sat, kf));
    EXPECT_EQ(layer, 3);
    EXPECT_FLOAT_EQ(wp, 3.0f);
    EXPECT_FLOAT_EQ(kf, 300.0f);
  }
  // By position; the key receives the entry's key.
  int32_t pos = 2, layer = 5;
  FixedText<3> key("zz");
  ASSERT_TRUE(SOILPROP_GET(pos, key, layer, type, id, wp, fc, sat, kf));
  EXPECT_EQ(key.view(), "Lt2");
  EXPECT_EQ(type, 3);
  EXPECT_EQ(id, 2);
  EXPECT_FLOAT_EQ(wp, 16.0f);
  EXPECT_FLOAT_EQ(fc, 31.0f);
  EXPECT_FLOAT_EQ(sat, 40.0f);
  EXPECT_FLOAT_EQ(kf, 10.0f);
  // Not found: false, nothing written but the corrected layer.
  pos = 0;
  // The layer is corrected before the soil is searched, so 7 becomes 3 even though no soil is
  // found.
  layer = 7;
  key = "Qq";
  wp = -1;
  EXPECT_FALSE(SOILPROP_GET(pos, key, layer, type, id, wp, fc, sat, kf));
  EXPECT_EQ(layer, 3);
  EXPECT_EQ(key.view(), "Qq");
  EXPECT_EQ(pos, 0);
  EXPECT_FLOAT_EQ(wp, -1.0f);
  // Ratios and the scaling from the reference layer.
  pos = 0;
  layer = 1;
  key = "Ss";
  ASSERT_TRUE(SOILRATIO_GET(pos, key, layer, id, wp, fc, sat, kf));
  EXPECT_FLOAT_EQ(kf, 2.0f);
  float v_wp = 10, v_fc = 10, v_sat = 10, v_kf = 10;
  // Without the last argument, the layer the values belong to, there is nothing to scale from: the
  // result is false and the values stay.
  EXPECT_FALSE(SOILRATIO_SCALE(0, "Ss", 1, 0, v_wp, v_fc, v_sat, v_kf));
  EXPECT_FLOAT_EQ(v_kf, 10.0f);
  // The values are given for layer 5 and wanted for layer 1, so each is multiplied by the ratio of
  // layer 1 and divided by that of layer 5, in place: 10 * 2.0 / 0.25 = 80 for kf and 10 * 1.2 /
  // 0.8 = 15 for wp.
  EXPECT_TRUE(SOILRATIO_SCALE(0, "Ss", 1, 0, v_wp, v_fc, v_sat, v_kf, 5));
  EXPECT_FLOAT_EQ(v_kf, 10.0f * 2.0f / 0.25f);
  EXPECT_FLOAT_EQ(v_wp, 10.0f * 1.2f / 0.8f);
  // Lt2 has soil values and a texture, but that does not make it scalable; the ratios are looked
  // up separately.
  EXPECT_FALSE(SOILRATIO_SCALE(0, "Lt2", 1, 0, v_wp, v_fc, v_sat, v_kf, 5));
  float sand = 0, silt = 0, clay = -1;
  pos = 0;
  key = "Lt2";
  EXPECT_TRUE(SOILTEXTURE_GET(pos, key, sand, silt, clay));
  EXPECT_EQ(pos, 2);
  key = "Xx";
  pos = 0;
  EXPECT_FALSE(SOILTEXTURE_GET(pos, key, sand, silt, clay));
}

TEST_F(LookupTest, AllowedVariations) {
  const struct {
    // All three texts must match one allowed combination, with case counting and trailing blanks
    // ignored. One name can be allowed for several types: VOLMAX takes SNGL and INT, but not DBLE.
    const char *key, *name, *type;
    bool allowed;
  } cases[] = {
      {"SIM", "", "INT", true},         {"SIM", "   ", "INT", true},  // "<>" stands for no name
      {"SIM", "Start", "INT", false},   {"SIM", "", "SNGL", false},
      {"FKT", "F01", "DBLE", true},     {"FKT", "F0", "DBLE", false},   // "<Kenfun>": three characters
      {"FKT", "F012", "DBLE", false},   {"TAL", "VOLMAX", "SNGL", true},  // inactive options allow too
      {"TAL", "VOLMAX", "INT", true},   {"TAL", "VOLMAX", "DBLE", false},
      {"TAL", "volmax", "SNGL", false}, {"TAL ", "VOLMAX ", "SNGL  ", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VARIAOPTION_ALLOWED(c.key, c.name, c.type), c.allowed) << c.key << "/" << c.name << "/" << c.type;
  }
}

TEST_F(LookupTest, SeriesTypeByDescriptionFallsBackToQuestionMark) {
  int32_t id = 0;
  FixedText<50> key;
  ASSERT_TRUE(TSTYPE_FIND("Water level", id, key));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(key.view(), "WSP");
  // True does not prove that the description was known: "WSP" matches none, so the entry "?" with
  // ID 99 answers.
  ASSERT_TRUE(TSTYPE_FIND("WSP", id, key));  // the key is never compared
  EXPECT_EQ(id, 99);
  EXPECT_EQ(key.view(), "?");
  // Without a type "?" nothing is written.
  catalogue_reset();
  // This catalogue has a single series type and no "?", so the fallback has nothing to return.
  ASSERT_TRUE(read_text(test::domain_with("TimeSeriesType", "[TimeSeriesType]\nFields=ID|KEY|DESCRIPTION\n"
                                                            "CountValues=1\n1|QQQ|Discharge\n\n")));
  id = 5;
  EXPECT_FALSE(TSTYPE_FIND("Rain", id, key));
  EXPECT_EQ(id, 5);
}

TEST_F(LookupTest, AccessorFamilies) {
  int32_t pos = 0, id = 0, maxout = 0;
  FixedText<1> key("T");
  Text512 bez;
  ASSERT_TRUE(SYSOBJ_GET(pos, key, id, bez, maxout));
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(bez.view(), "Reservoir");
  SysobjRecord r;
  r.ID = 40;
  // The table's key holds one character, so "XY" ends up as "X".
  r.KEY = "XY";
  EXPECT_TRUE(SYSOBJ_SET(1, r));
  EXPECT_EQ(SYSOBJ_ENTRY(1)->KEY.view(), "X");
  // Setting an entry does not extend the table: it has two entries, and position 3 is refused.
  EXPECT_FALSE(SYSOBJ_SET(3, r));
  // An existing entry is put back to its defaults, so the ID 40 just stored becomes 0; no entry is
  // appended.
  EXPECT_TRUE(SYSOBJ_NEWENTRY(1));
  EXPECT_EQ(SYSOBJ_ENTRY(1)->ID, 0);
  EXPECT_FALSE(SYSOBJ_NEWENTRY(0));
  EXPECT_EQ(SYSOBJ_ENTRY(3), nullptr);

  UnitRecord u;
  u.KEY = "x";
  // -9999 marks a missing factor, and the flag of the stored entry has to agree with it.
  u.QUELIXSIMFACTOR = -9999.0f;
  ASSERT_TRUE(UNIT_SET(1, u));
  EXPECT_FALSE(UNIT_ENTRY(1)->ISSIMFACTOR);

  Text512 desc;
  FixedText<50> k50("MAN");
  pos = 0;
  ASSERT_TRUE(ORIGIN_GET(pos, k50, id, desc));
  EXPECT_EQ(desc.view(), "Entered by hand");
  pos = 4;
  EXPECT_FALSE(ORIGIN_GET(pos, k50, id, desc));
  EXPECT_EQ(PARNAME_COUNT(), 1);
  EXPECT_EQ(SOILTEXTURE_COUNT(), 2);

  // The state table grows and keeps its entries.
  ASSERT_TRUE(SYSZUST_RESIZE(10));
  EXPECT_EQ(SYSZUST_COUNT(), 10);
  EXPECT_EQ(SYSZUST_KEY(5).view(), "VOL");
  EXPECT_EQ(SYSZUST_KEY(10).view(), "");
  EXPECT_FALSE(SYSZUST_RESIZE(4));
  EXPECT_FALSE(catalogue_state().SYSZUSTCONTTMP.made());
}

TEST_F(LookupTest, StateVariables) {
  EXPECT_EQ(SYSZUST_COUNT(), 8);
  Text512 unit("x");
  SYSZUST_UNIT("Q17", unit);
  EXPECT_EQ(unit.view(), "m3/s");
  // An unknown key blanks the output, unlike UNIT_GET, which leaves its outputs as they were.
  SYSZUST_UNIT("X17", unit);
  EXPECT_EQ(unit.view(), "");
  SYSZUST_UNIT("VOLx", unit);  // cut to three characters
  EXPECT_EQ(unit.view(), "Tsd.m3");

  FixedText<3> base("zz");
  // Here the key is cut to three characters, so "2ABC" counts as outlet 2 of "2AB". SYSZUST_EXISTS
  // compares the whole key and ignores only trailing blanks.
  EXPECT_EQ(SYSZUST_ABLAUF("2ABC", base), 2);
  EXPECT_EQ(base.view(), "QQQ");
  EXPECT_FALSE(SYSZUST_EXISTS("2ABC"));
  EXPECT_TRUE(SYSZUST_EXISTS("2AB  "));
  base = "zz";
  EXPECT_EQ(SYSZUST_ABLAUF("QAB", base), 1);  // the "QQQ" entry
  // The base is preset again, so that the next call shows it is written only when an outlet is
  // recognised.
  base = "zz";
  EXPECT_EQ(SYSZUST_ABLAUF("XAB", base), 0);
  EXPECT_EQ(base.view(), "zz");

  // The first of two entries with one key.
  int32_t pos = -1;
  EXPECT_EQ(SYSZUST_ID("1ZU", &pos), 1);
  EXPECT_EQ(pos, 1);
  pos = -1;
  // Case counts for state keys, and the position is written only on a hit.
  EXPECT_EQ(SYSZUST_ID("1zu", &pos), 0);
  EXPECT_EQ(pos, -1);
  Text512 text;
  SYSZUST_DESCRIPTION("1ZU", text);
  EXPECT_EQ(text.view(), "Inflow");
  SYSZUST_TSTYPE("F1Z", text);
  EXPECT_EQ(text.view(), "STO");

  EXPECT_EQ(SYSZUST_SELECT("VOL"), 2);
  EXPECT_EQ(SYSZUST_SELECT("1AB", true), 2);
  EXPECT_EQ(SYSZUST_SELECT("1AB", false), 1);
  EXPECT_EQ(SYSZUST_SELECT("XYZ"), 0);
  EXPECT_FLOAT_EQ(SYSZUST_CALCFACTOR_BYKEY("VOL"), 1000.0f);
  EXPECT_FLOAT_EQ(SYSZUST_CALCFACTOR_BYKEY("XYZ"), 1.0f);
  EXPECT_FLOAT_EQ(SYSZUSTTYP_SUMFACTOR(1), 3.6f);
  EXPECT_FALSE(SYSZUSTTYP_ISINTENS(2));
  EXPECT_TRUE(SYSZUSTTYP_ISINTENS(3));

  // By ID the "TEM" entry with ID 20 is passed over for the "FRA" one.
  EXPECT_EQ(SYSZUST_SUBID(20), 1);
  EXPECT_EQ(SYSZUST_SUBID_TEM(20), 7);
  // A position as second argument replaces the ID: 6 is the "TEM" entry, so its 7 comes back
  // although the ID is 0. Position 9 lies behind the eight entries and gives 0, even though ID 20
  // exists.
  EXPECT_EQ(SYSZUST_SUBID(0, 6), 7);
  EXPECT_EQ(SYSZUST_SUBID(20, 9), 0);
  EXPECT_EQ(SYSZUST_INDEX(20), 6);

  int32_t id = 0, typid = 0, sumtypid = 0, ablauf = 0, zulauf = 0, subid = 0, unittype = 0;
  float calc = 0;
  Text512 key("F1Z"), d, u, m, b, v, t;
  pos = 0;
  ASSERT_TRUE(SYSZUST_GET(pos, key, id, d, u, m, b, v, typid, sumtypid, ablauf, zulauf, subid, unittype, calc, t));
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(m.view(), "t");
  EXPECT_EQ(zulauf, 1);
  pos = 9;
  EXPECT_FALSE(SYSZUST_GET(pos, key, id, d, u, m, b, v, typid, sumtypid, ablauf, zulauf, subid, unittype, calc, t));
}

TEST_F(LookupTest, StateValidForElementKind) {
  const struct {
    const char* key;
    std::optional<int32_t> kind;
    // The word, when given, replaces the kind number: kind 9 is blank, but "TALSPERRE" makes it
    // TAL.
    std::optional<std::string_view> word;
    // The outlet is checked against the kind's outlets, not against the digit in the key: 1AB with
    // outlet 3 is valid for TAL. Left out, it is not checked, so 2AB passes for kind 12 without an
    // outlet and fails with outlet 1.
    std::optional<int32_t> outlet;
    bool valid;
  } cases[] = {
      {"2AB", 3, std::nullopt, 2, false},  // TRS has one outlet
      {"2AB", 2, std::nullopt, 2, true},
      {"2AB", 2, std::nullopt, 4, false},
      {"VOL", 12, std::nullopt, std::nullopt, false},  // "Z" is not in "BEK,TAL"
      {"2AB", 12, std::nullopt, std::nullopt, true},   // but in "EZG"
      {"2AB", 12, std::nullopt, 1, false},             // GRW and Z have no outlet table
      {"1AB", 9, std::nullopt, std::nullopt, false},   // the blank kind
      {"1AB", 9, "TALSPERRE", 3, true},                // the word, cut to three
      {"1AB", 13, "BEK", 3, true},
      {"1AB", 0, std::nullopt, std::nullopt, false},
      {"XYZ", 2, std::nullopt, std::nullopt, false},
      {"VOL", 5, std::nullopt, std::nullopt, true},
      {"VOL", 2, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SYSZUST_ISVALID(c.key, c.kind, c.word, c.outlet), c.valid)
        << c.key << " kind " << c.kind.value_or(-1) << " outlet " << c.outlet.value_or(-1);
  }
}

TEST_F(LookupTest, UnitTextPlacedByAlignment) {
  // Type 2 is the first entry "VOL" with the unit "Tsd.m3" (six characters).
  const struct {
    // Only the first width characters are written; the x behind them must survive. Code 0 puts the
    // text left, 1 right and 2 in the middle: six characters in ten leave four blanks, two on each
    // side. The row with code 7 relies on the places left by the row before it, so the order of
    // the rows matters.
    int32_t width, align;
    const char* expected;
  } cases[] = {
      {10, 0, "Tsd.m3    xx"}, {10, 1, "    Tsd.m3xx"}, {10, 2, "  Tsd.m3  xx"},
      {10, 7, "  Tsd.m3  xx"},  // another code: the places of the last call
      {5, 0, "     xxxxxxx"},   // too long: only blanks
  };
  for (const auto& c : cases) {
    std::string out(12, 'x');
    SYSZUST_TYPETEXT(2, c.width, out, c.align);
    EXPECT_EQ(out, c.expected) << c.width << "/" << c.align;
  }
  std::string out(4, 'x');
  // An unknown type still blanks its three places.
  SYSZUST_TYPETEXT(77, 3, out, 0);
  EXPECT_EQ(out, "   x");
}

TEST_F(LookupTest, StateValueFromTheValuesPassed) {
  const double fkt[] = {12.5};
  // Each code names the value at the same index of fkt, so "VOL" is answered with 12.5 from there.
  const FixedText<3> codes[] = {"VOL"};
  const float out[] = {1.0f, 2.0f};
  const float st[] = {10, 20, 30, 40, 50, 60};
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("VOL", fkt, codes, 7.0f, out, 1, st), 12.5);
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("1ZU", fkt, codes, 7.0f, out, 1, st), 7.0);
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("2AB", fkt, codes, 7.0f, out, 2, st), 2.0);
  // The fallback takes the third of the passed states, 30, so IDs count from 1.
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("2AB", fkt, codes, 7.0f, out, 3, st), 30.0);  // outlet not passed: by ID
  // -777 is the answer when no source has a value; ID 20 lies outside the six states.
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("TEM", {}, {}, 7.0f, out, 1, st), -777.0);    // ID 20 beyond the values
  EXPECT_DOUBLE_EQ(SYSZUST_VALUE("XYZ", {}, {}, 7.0f, out, 1, st), -777.0);
}

TEST(UnitSeconds, WordsAndMonths) {
  // A month given as 1 to 12 decides the length of a month: 28 days give 28 * 86400 = 2419200 s
  // for February. Without a month, or with 13, it has 30 days, and a year has 365. Spelling
  // matters, as "m" is a month, "n" a minute and "MIN" unknown. An unknown word returns false but
  // still sets the seconds to 1.
  const struct {
    const char* word;
    std::optional<int32_t> month;
    bool ok;
    double seconds;
  } cases[] = {
      {"sec", std::nullopt, true, 1},          {"n", std::nullopt, true, 60},
      {"Minute", std::nullopt, true, 60},      {"MIN", std::nullopt, false, 1},
      {"hrs  ", std::nullopt, true, 3600},     {"Day", std::nullopt, true, 86400},
      {"mon", 2, true, 2419200},               {"Month", std::nullopt, true, 2592000},
      {"m", 11, true, 2592000},                {"M", 12, true, 2678400},
      {"month", 13, true, 2592000},            {"a", std::nullopt, true, 31536000},
      {"w", std::nullopt, false, 1},
  };
  for (const auto& c : cases) {
    double s = -1;
    EXPECT_EQ(UNIT_SECONDS(c.word, s, c.month), c.ok) << c.word;
    EXPECT_DOUBLE_EQ(s, c.seconds) << c.word;
  }
}

}  // namespace
}  // namespace qx
