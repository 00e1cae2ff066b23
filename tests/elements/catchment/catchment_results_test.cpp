// The catchment's result columns: key tables, main result names, units,
// counts and values, the soil-moisture and storage columns, the hydrotope
// count, and indexes that are no catchment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "core/domain_catalogue.h"
#include "elements/catchment/catchment_results.h"
#include "network/state_vector.h"
#include "support/catalogue_text.h"

namespace qx::test {
namespace {

using Names = std::vector<FixedText<15>>;

// The codes of the main columns in their order when every column is written.
const std::vector<std::string> ALL_CODES = {"1ZU", "NIE", "NEF", "TEM", "ETP", "ETA", "INC", "DEL", "SCH", "BOF",
                                            "EXC", "INF", "UIS", "INT", "ITT", "EXX", "QOB", "QUO", "QNO", "QIN",
                                            "QIT", "QBA", "QGW", "1AB", "SNA", "SNE", "STA", "2AB", "3AB"};

// Checks the column names, units, counts and values that a catchment delivers as results. A test
// builds catchment 1 by hand, sets the two things that admit a main column, the selection flag and
// the slot in the state table, and then calls the output functions. Names and values are produced
// by separate calls that have to agree on number and order of columns, so the tests compare both
// against the same code lists. Flags and slots are shared state outside the record, which lets a
// test change them without rebuilding the catchment. Lists are often prefilled with a marker to
// show what was not written.
class CatchmentResults : public CatchmentTest {
 protected:
  // Catchment 1 "A001" with snow object 1, made by hand.
  EZG_RECORD& make() {
    // The catchment allocation below is given the path of this file, so it is written first. The
    // snow object is likewise created before the catchment that refers to it through SNOWID.
    write_kal("");
    EXPECT_TRUE(SNOW_ALLOCATE(1));
    EXPECT_EQ(SNOW_NEWID(), 1);
    EXPECT_TRUE(SNOW_CREATE(1));
    EXPECT_TRUE(EZG_ALLOCATE(1, kal_path()));
    const int32_t idx = EZG_FIND();
    // EXPECT is used throughout because the ASSERT macros return without a value and so do not
    // compile in a function that returns a reference.
    EXPECT_EQ(idx, 1);
    EzgDeriveInput in;
    in.SNOWID = 1;
    EXPECT_TRUE(EZG_DERIVE(idx, "A001", EZG_KSYS, in));
    return *EZG_GET(1);
  }
  // Every key asked for and present in the state table.
  static void select_all() {
    EZG_OUTFLAGS([](std::string_view, std::string_view) { return true; });
    // What counts is that the slot is not 0, the mark of a key missing from the state table. Other
    // tests use other numbers and get the same columns.
    for (int32_t& s : catchment_result_state().state_slot) s = 7;
  }
  static std::vector<std::string> codes(const Names& names, int32_t n) {
    std::vector<std::string> out;
    // A name is 15 characters with the code in the last three: seven blanks, "A001", "_" and "NIE"
    // put the code at position 12.
    for (int32_t i = 0; i < n; ++i) out.emplace_back(names[static_cast<size_t>(i)].full().substr(12, 3));
    return out;
  }
};

TEST_F(CatchmentResults, SelectionAsksForEachResultKeyOfTheCatchmentKindOnce) {
  std::vector<std::string> asked;
  EZG_OUTFLAGS([&](std::string_view kind, std::string_view key) {
    EXPECT_EQ(kind, "EZG");
    asked.emplace_back(key);
    return key == "NIE" || key == "SNA" || key == "2AB";
  });
  std::vector<std::string> want = ALL_CODES;  // the 29 result keys, no state-only code
  // Sorting both lists leaves the order of the questions open, but a key asked twice or left out
  // still makes the lists differ.
  std::sort(want.begin(), want.end());
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, want);

  EZG_RECORD& r = make();
  // With two further outlets and a slot for every key, 3AB can be missing below only because its
  // flag was refused. The flags were set before make() and have to survive it.
  r.NQAB = 2;
  for (int32_t& s : catchment_result_state().state_slot) s = 3;
  Names names(40), units(40);
  const int32_t n = EZG_OUTPUT(1, "A001", 40, names, units);
  EXPECT_EQ(codes(names, n), (std::vector<std::string>{"NIE", "SNA", "2AB"}));
}

TEST_F(CatchmentResults, KeysMissingFromTheStateTableGiveNoColumnExceptSnowReleaseAndWater) {
  ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", catalogue_with_states({state_row(1, "NIE"), state_row(2, "QOB"),
                                                                               state_row(3, "SNA"), state_row(4, "DEL")}))));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  // Fills the slots from the catalogue read above, so the catalogue has to be in place first.
  EZG_STATEIDX();
  EXPECT_EQ(EZG_STATESLOT(EzgKey::NIE), 1);
  EXPECT_EQ(EZG_STATESLOT(EzgKey::QOB), 2);
  EXPECT_EQ(EZG_STATESLOT(EzgKey::DEL), 4);
  EXPECT_EQ(EZG_STATESLOT(EzgKey::SNA), 0);  // SNA is no state key of the catchment
  EXPECT_EQ(EZG_STATESLOT(EzgKey::Q1ZU), 0);

  make();
  EZG_OUTFLAGS([](std::string_view, std::string_view) { return true; });
  Names names(30), units(30);
  const int32_t n = EZG_OUTPUT(1, "A001", 30, names, units);
  // The columns keep their fixed order, not that of the catalogue: DEL has slot 4 and QOB slot 2,
  // yet DEL comes first. Three keys with slots plus SNA and SNE make the five columns.
  EXPECT_EQ(codes(names, n), (std::vector<std::string>{"NIE", "DEL", "QOB", "SNA", "SNE"}));
  EXPECT_EQ(EZG_NOUTVALUES(1), 5);
}

TEST_F(CatchmentResults, NamesAndUnitsAreFifteenCharactersRightAligned) {
  make();
  select_all();
  Names names(30), units(30);
  // Without further outlets and without a snow series, STA, 2AB and 3AB drop out of the 29 codes,
  // which leaves 26.
  ASSERT_EQ(EZG_OUTPUT(1, "A001", 30, names, units), 26);
  // Looks the unit up by code instead of by position. A code without a column returns "missing",
  // so the comparison fails with a readable text.
  const auto unit_of = [&](const std::string& code) {
    for (size_t i = 0; i < 26; ++i)
      if (names[i].full().substr(12, 3) == code) return std::string(units[i].full());
    return std::string("missing");
  };
  EXPECT_EQ(names[1].full(), "       A001_NIE");
  EXPECT_EQ(unit_of("NIE"), std::string(13, ' ') + "mm");
  // The snow units carry a trailing blank: 12 blanks and "mm " fill the 15 characters, where NIE
  // has 13 blanks and "mm". The full text is compared, so the two forms are not interchangeable.
  EXPECT_EQ(unit_of("SNA"), std::string(12, ' ') + "mm ");
  EXPECT_EQ(unit_of("SNE"), std::string(12, ' ') + "mm ");
  EXPECT_EQ(unit_of("1ZU"), std::string(11, ' ') + "m3/s");
  EXPECT_EQ(unit_of("BOF"), std::string(11, ' ') + "mm/m");
  EXPECT_EQ(unit_of("TEM"), std::string(13, ' ') + "oC");
  EXPECT_EQ(unit_of("DEL"), std::string(13, ' ') + "mm");
  // The entries after the columns are blank up to the room.
  EXPECT_EQ(names[26].full(), std::string(15, ' '));
  EXPECT_EQ(units[29].full(), std::string(15, ' '));
}

TEST_F(CatchmentResults, FurtherOutletsAndSnowSeriesDecideTheLastColumnsAndTheRoom) {
  struct Case {
    int32_t nqab, izresnow;
    std::vector<std::string> tail;  // codes after SNE
  };
  const Case cases[] = {
      {0, 0, {}},
      {1, 0, {"2AB"}},
      {2, 0, {"2AB", "3AB"}},
      {0, 4, {"STA"}},
      {2, 4, {"STA", "2AB", "3AB"}},
  };
  EZG_RECORD& r = make();
  select_all();
  for (const Case& c : cases) {
    r.NQAB = c.nqab;
    r.IZRESNOW = c.izresnow;
    std::vector<std::string> want(ALL_CODES.begin(), ALL_CODES.begin() + 26);
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    const int32_t n = static_cast<int32_t>(want.size());
    // The room asked for grows with the further outlets but not with the snow series, so the base
    // already includes the STA column. The last case needs 29 entries with two outlets, hence the
    // base is at least 27.
    const int32_t room = EZG_MAIN_COLUMNS_BASE + c.nqab;

    Names names(room), units(room);
    EXPECT_EQ(EZG_OUTPUT(1, "A001", room, names, units), n) << c.nqab << " " << c.izresnow;
    EXPECT_EQ(codes(names, n), want) << c.nqab << " " << c.izresnow;
    EXPECT_EQ(EZG_NOUTVALUES(1), n);
    std::vector<float> values(30, -1.0f);
    EXPECT_EQ(EZG_OUTVALUES(1, values), n);

    // One entry less than the room asked for: refused, lists untouched.
    Names small(room - 1, FixedText<15>("x")), small_units(room - 1, FixedText<15>("y"));
    // The check is against the room, not against the columns really written. In the first case 26
    // columns would still fit into one entry less, and the call is refused all the same. The first
    // name and the last unit keep their markers.
    EXPECT_EQ(EZG_OUTPUT(1, "A001", room - 1, small, small_units), -1);
    EXPECT_EQ(small[0].view(), "x");
    EXPECT_EQ(small_units[room - 2].view(), "y");
  }
}

TEST_F(CatchmentResults, ValuesOfTheStepInColumnOrder) {
  EZG_RECORD& r = make();
  select_all();
  r.NQAB = 2;
  r.IZRESNOW = 1;
  r.Q1ZU = 1.5f;
  // In the two-position members the first position belongs to the current step. The 99 in the
  // second must not turn up in any column.
  r.HN = {2.25f, 99.0f};  // the current step's value, not the committed one
  r.NEF = 1.75f;
  r.TEM = -3.5f;
  r.ETpot = {0.125f, 99.0f};
  r.ETa = {1.0 / 3.0, 99.0};  // rounded to single precision
  r.Inc = {0.5, 99.0};
  r.Del = {0.875f, 99.0f};
  r.Bof = {250.0, 99.0};
  r.Runoff = {0.75, 99.0};
  r.Inf = {1.25, 99.0};
  r.UiS = {0.0625, 99.0};
  r.Int = {0.375, 99.0};
  r.Int2 = {0.1875, 99.0};
  r.Exx = {0.625, 99.0};
  r.QOB = 3.0f, r.QUO = 4.0f, r.QNO = 5.0f, r.QIN = 6.0f, r.QIT = 7.0f, r.QBA = 8.0f, r.QGW = 9.0f;
  // The three outflows are not adjacent in the output: the first becomes 1AB, while the second and
  // third follow after STA as 2AB and 3AB.
  r.QEZG = {{{10.0f, 99.0f}, {11.0f, 99.0f}, {12.0f, 99.0f}}};
  r.STA = true;
  // SCH, SNA and SNE are taken from the snow object linked to the catchment, not from the
  // catchment record.
  SNOW_RECORD& s = *SNOW_GET(1);
  s.SCHNEEH = {120.0f, 99.0f};
  s.SNOWABG = {13.0f, 99.0f};
  s.WASSERGEHALT = {14.0f, 99.0f};

  std::vector<float> v(40, -1.0f);
  ASSERT_EQ(EZG_OUTVALUES(1, v), 29);
  const std::vector<float> want = {1.5f, 2.25f, 1.75f, -3.5f, 0.125f, static_cast<float>(1.0 / 3.0), 0.5f, 0.875f,
                                   120.0f, 250.0f, 0.75f, 1.25f, 0.0625f, 0.375f, 0.1875f, 0.625f, 3.0f,
                                   4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 13.0f, 14.0f, 1.0f, 11.0f, 12.0f};
  // Exact comparison works because the inputs are either exactly representable in single precision
  // or, like 1/3, rounded the same way in the expected list.
  EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 29), want);
  EXPECT_EQ(v[29], -1.0f);

  r.STA = false;
  ASSERT_EQ(EZG_OUTVALUES(1, v), 29);
  // Index 26 is STA. A false flag gives the value 0 and keeps its column, so the count stays 29.
  EXPECT_EQ(v[26], 0.0f);
}

TEST_F(CatchmentResults, ValuesFollowTheSelectionAsItChangesBetweenSteps) {
  // Every column's value is its position in ALL_CODES plus one (STA, true,
  // gives 1), so the values name the columns written.
  EZG_RECORD& r = make();
  r.Q1ZU = 1, r.HN = {2, 0}, r.NEF = 3, r.TEM = 4, r.ETpot = {5, 0}, r.ETa = {6, 0}, r.Inc = {7, 0}, r.Del = {8, 0};
  r.Bof = {10, 0}, r.Runoff = {11, 0}, r.Inf = {12, 0}, r.UiS = {13, 0}, r.Int = {14, 0}, r.Int2 = {15, 0};
  r.Exx = {16, 0}, r.QOB = 17, r.QUO = 18, r.QNO = 19, r.QIN = 20, r.QIT = 21, r.QBA = 22, r.QGW = 23;
  r.QEZG = {{{24, 0}, {28, 0}, {29, 0}}};
  r.STA = true;
  SNOW_RECORD& s = *SNOW_GET(1);
  s.SCHNEEH = {9, 0}, s.SNOWABG = {25, 0}, s.WASSERGEHALT = {26, 0};

  struct Case {
    std::vector<std::string> flagged;  // empty: every key
    std::vector<std::string> slotted;  // empty: every key has a slot
    int32_t nqab, izresnow;
    std::vector<float> want;
  };
  std::vector<float> first26(26);
  for (size_t i = 0; i < 26; ++i) first26[i] = static_cast<float>(i + 1);
  // A column needs its flag, its slot except for SNA and SNE, and its condition in the record. In
  // the first case NIE, SNA, STA and 2AB pass and give 2, 25, 1 and 28, in column order rather
  // than in the order listed.
  const Case cases[] = {
      {{"NIE", "SNA", "2AB", "STA"}, {}, 1, 1, {2, 25, 1, 28}},
      // SNA and SNE need no slot; STA, 2AB and 3AB do.
      {{}, {"QOB", "DEL"}, 2, 1, {8, 17, 25, 26}},
      {{}, {}, 0, 0, first26},
      {{"NIE", "3AB"}, {}, 2, 0, {2, 29}},
      {{"QGW"}, {"NIE"}, 2, 1, {}},
  };
  // An empty list stands for no restriction, so the lambda serves both the flags and the slots.
  const auto has = [](const std::vector<std::string>& list, std::string_view code) {
    return list.empty() || std::find(list.begin(), list.end(), code) != list.end();
  };
  for (const Case& c : cases) {
    EZG_OUTFLAGS([&](std::string_view, std::string_view key) { return has(c.flagged, key); });
    for (size_t k = 0; k < EZG_KEY_CODES.size(); ++k)
      catchment_result_state().state_slot[k] = has(c.slotted, EZG_KEY_CODES[k]) ? static_cast<int32_t>(k + 1) : 0;
    r.NQAB = c.nqab;
    r.IZRESNOW = c.izresnow;
    const int32_t n = static_cast<int32_t>(c.want.size());
    std::vector<float> v(30, -1.0f);
    // No names are requested in this test, so the values have to follow the flags, slots and
    // record as they are at the moment of the call.
    ASSERT_EQ(EZG_OUTVALUES(1, v), n) << c.want.size();
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + n), c.want);
    EXPECT_EQ(v[static_cast<size_t>(n)], -1.0f);
    EXPECT_EQ(EZG_NOUTVALUES(1), n);

    // Room for fewer values than the columns: the count stays, nothing is
    // written past the room.
    std::vector<float> small(4, -1.0f);
    // The span covers one of the four elements, so a write past the room would land in small[1]
    // and be seen, still inside the vector. With no columns, small[0] keeps its marker as well.
    EXPECT_EQ(EZG_OUTVALUES(1, std::span<float>(small).first(1)), n);
    EXPECT_EQ(small[0], n > 0 ? c.want[0] : -1.0f);
    EXPECT_EQ(small[1], -1.0f);
  }
}

TEST_F(CatchmentResults, SoilColumnsFollowTheOutputLevel) {
  struct Case {
    int32_t level;
    std::vector<std::string> codes;
  };
  const std::vector<std::string> b1 = {"B11", "B12", "B13"};
  const std::vector<std::string> b2 = {"B11", "B12", "B13", "B21", "B22", "B23"};
  const std::vector<std::string> b3 = {"B11", "B12", "B13", "B21", "B22", "B23", "B31", "B32", "B33"};
  // Levels 0 and 1 both give the first group of three, 2 adds the second group, and 3 adds the
  // third. A level above 3 behaves like 3.
  const Case cases[] = {{0, b1}, {1, b1}, {2, b2}, {3, b3}, {4, b3}};
  const std::vector<float> ALL_VALUES = {210.0f, 220.0f, 230.0f, 21.0f, 22.0f, 23.0f, 0.1f, 0.2f, 0.3f};
  const std::string mm_m = std::string(11, ' ') + "mm/m", mm = std::string(13, ' ') + "mm",
                    pct = std::string(14, ' ') + "%";
  const std::vector<std::string> ALL_UNITS = {mm_m, mm_m, mm_m, mm, mm, mm, pct, pct, pct};
  EZG_RECORD& r = make();
  // The first digit of a code names the group and the second the position within it: B23 is the
  // third value of BFLAYERMM, 23 mm.
  r.BFLAYER = {210.0, 220.0, 230.0};
  r.BFLAYERMM = {21.0, 22.0, 23.0};
  r.BFLAYERPROZ = {0.1, 0.2, 0.3};
  for (const Case& c : cases) {
    Names names(9), units(9);
    const int32_t n = EZG_OUTPUT_SOIL(1, "A001", 9, names, units, c.level);
    EXPECT_EQ(codes(names, n), c.codes) << c.level;
    // One element more than the nine columns of the highest level, so that even there a marker
    // follows the last value.
    std::vector<float> v(10, -1.0f);
    EXPECT_EQ(EZG_OUTVALUES_SOIL(1, v, c.level), n) << c.level;
    std::vector<float> want(ALL_VALUES.begin(), ALL_VALUES.begin() + n);
    want.push_back(-1.0f);  // nothing written after the columns
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + n + 1), want) << c.level;
    std::vector<std::string> unit_texts;
    for (int32_t k = 0; k < n; ++k) unit_texts.emplace_back(units[static_cast<size_t>(k)].full());
    EXPECT_EQ(unit_texts, std::vector<std::string>(ALL_UNITS.begin(), ALL_UNITS.begin() + n)) << c.level;
  }
  // The argument is the output level, not a catchment index.
  EXPECT_EQ(EZG_NOUTVALUES_SOIL(2), 6);
  EXPECT_EQ(EZG_NOUTVALUES_SOIL(3), 9);
}

TEST_F(CatchmentResults, StorageColumnsSumAllFivePositionsOfTheCurrentStep) {
  EZG_RECORD& r = make();
  // Positions 4 and 5 count even for a cascade of three storages.
  for (size_t k = 0; k < 5; ++k) {
    r.UFINT[k] = {static_cast<float>(k + 1), 99.0f};         // 1+2+3+4+5 = 15
    r.UFINT2[k] = {0.5f, 99.0f};                             // 2.5
    r.UFBAS[k] = {static_cast<float>(10 * (k + 1)), 99.0f};  // 150
    // Only the fifth position is filled, so a sum that stopped at the fourth would give 0 instead
    // of 7.
    r.UFBAS2[k] = {k == 4 ? 7.0f : 0.0f, 99.0f};             // 7
  }
  // This is the room to provide, not the number of columns: four are written and the name after
  // them comes back blank.
  EXPECT_EQ(EZG_NOUTVALUES_STORAGE(), 26);
  Names names(26), units(26);
  ASSERT_EQ(EZG_OUTPUT_STORAGE(1, "A001", 26, names, units), 4);
  EXPECT_EQ(codes(names, 4), (std::vector<std::string>{"SIN", "SIT", "SBA", "SGW"}));
  EXPECT_EQ(units[3].full(), std::string(9, ' ') + "Tsd.m3");
  EXPECT_EQ(names[4].full(), std::string(15, ' '));
  std::vector<float> v(26, -1.0f);
  ASSERT_EQ(EZG_OUTVALUES_STORAGE(1, v), 4);
  EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 5), (std::vector<float>{15.0f, 2.5f, 150.0f, 7.0f, -1.0f}));
}

TEST_F(CatchmentResults, AnIndexOutsideTheCatchmentsGivesNothing) {
  EZG_RECORD& r = make();
  r.NEFL = 4;
  select_all();
  // Shows that a valid index does return the count, so the zeros below are due to the index alone.
  EXPECT_EQ(EZG_NHRU(1), 4);
  // Only catchment 1 exists, so 0 and 2 are its direct neighbours and -1 covers negative values.
  // The result is 0 here, unlike the -1 for too little room.
  for (int32_t idx : {0, 2, -1}) {
    Names names(30, FixedText<15>("x")), units(30);
    std::vector<float> v(30, -1.0f);
    EXPECT_EQ(EZG_OUTPUT(idx, "FKA1", 30, names, units), 0) << idx;
    EXPECT_EQ(EZG_NOUTVALUES(idx), 0) << idx;
    EXPECT_EQ(EZG_OUTVALUES(idx, v), 0) << idx;
    EXPECT_EQ(EZG_OUTPUT_SOIL(idx, "FKA1", 30, names, units, 3), 0) << idx;
    EXPECT_EQ(EZG_OUTVALUES_SOIL(idx, v, 3), 0) << idx;
    EXPECT_EQ(EZG_OUTPUT_STORAGE(idx, "FKA1", 30, names, units), 0) << idx;
    EXPECT_EQ(EZG_OUTVALUES_STORAGE(idx, v), 0) << idx;
    EXPECT_EQ(EZG_NHRU(idx), 0) << idx;
    EXPECT_EQ(EZG_BLZ(idx, 60, "|", 1.0f), 0) << idx;
    // The names are not even blanked for such an index, whereas a valid one blanks the entries
    // after its columns.
    EXPECT_EQ(names[0].view(), "x");
    EXPECT_EQ(v[0], -1.0f);
  }
}

}  // namespace
}  // namespace qx::test
