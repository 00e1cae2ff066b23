// The reservoir containers: sizes of the pools, slots, look-ups outside
// their ranges, the code lists, and the values the records are created
// with.
#include <gtest/gtest.h>

#include <vector>

#include "elements/reservoir/reservoir_fixture.h"

namespace {

using namespace qx;
using qx::test::ReservoirTest;

// Adds nothing to ReservoirTest; it only gives these tests a suite name of their own.
class ReservoirRecords : public ReservoirTest {};

TEST_F(ReservoirRecords, NoReservoirsGiveEmptyContainersAndNoNumber) {
  ASSERT_TRUE(TAL_ALLOCATE(0));
  const ReservoirState& s = reservoir_state();
  // Capacities cannot be negative, so a sum of 0 proves that each of the four containers is empty.
  EXPECT_EQ(s.TALCONT.capacity() + s.TFKTCONT.capacity() + s.TGRZCONT.capacity() + s.TABHCONT.capacity(), 0);
  // Numbers start at 1, so 0 is the answer for "none left"; error 50 goes with it.
  EXPECT_EQ(TAL_NEWID(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("TAL "), std::string::npos);
}

TEST_F(ReservoirRecords, PoolsServeAllReservoirsAndNumbersRunOut) {
  ASSERT_TRUE(TAL_ALLOCATE(2));
  const ReservoirState& s = reservoir_state();
  // The function pool is shared: 2 reservoirs with 20 functions each make 40 slots.
  EXPECT_EQ(s.NTFKT, 40);
  EXPECT_EQ(s.NTGRZ, 10);
  EXPECT_EQ(s.NTABH, 10);
  EXPECT_EQ(TAL_NEWID(), 1);
  EXPECT_EQ(TAL_NEWID(), 2);
  // Checked before the third request, so that the 50 found afterwards can only come from that
  // request.
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(TAL_NEWID(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});

  // Both reservoirs reach 20 functions; a 21st cannot be listed, and the
  // pool is then full.
  ASSERT_TRUE(TAL_CREATE(true, 1, 5, {}, "T001"));
  ASSERT_TRUE(TAL_CREATE(true, 2, 6, {}, "T002"));
  // Reservoir 2 is filled first to show that slots go out in order of creation, not by reservoir
  // number: it takes 1 to 20, and reservoir 1 takes 21 to 40.
  for (int32_t ital : {2, 1})
    for (int32_t j = 1; j <= 20; ++j) {
      TalFunctionInput f;
      f.j = j;
      f.code = "QAA";
      f.FKTTYP = TAL_FKTTYP_RELEASE;
      f.SKALTYP = 1;
      EXPECT_GT(TAL_CREATE_FKT(ital, f), 0) << ital << " " << j;
    }
  TalFunctionInput extra;
  extra.j = 21;
  EXPECT_EQ(TAL_CREATE_FKT(1, extra), 0);
  extra.j = 20;
  EXPECT_EQ(TAL_CREATE_FKT(1, extra), 0);  // no free slot
  // Function j stands at FUNID[j - 1], while the ids held there count from 1. The first function
  // created has id 1 and the fortieth, function 20 of reservoir 1, has id 40.
  EXPECT_EQ(TAL_GET(2)->FUNID[0], 1);
  EXPECT_EQ(TAL_GET(1)->FUNID[19], 40);
}

TEST_F(ReservoirRecords, LookUpsOutsideTheirRangesGiveNothing) {
  ASSERT_TRUE(TAL_ALLOCATE(2));
  ASSERT_EQ(TAL_NEWID(), 1);
  TalCreateInput c;
  c.NFUN = 3;
  c.VOLMAX = 7000.0;
  ASSERT_TRUE(TAL_CREATE(true, 1, 4, c, "T001"));
  // 0 and -1 lie below the range and 3 beyond the two allocated. 2 is allocated but was never
  // created, and must look just as absent.
  for (int32_t i : {0, -1, 2, 3}) {
    EXPECT_EQ(TAL_GET(i), nullptr) << i;
    EXPECT_EQ(TAL_NFUN(i), 0) << i;
    EXPECT_EQ(TAL_GETVOLMAX(i), 0.0) << i;
  }
  EXPECT_EQ(TAL_NFUN(1), 3);
  EXPECT_EQ(TAL_GETVOLMAX(1), 7000.0);
  // Id 1 lies inside the pool of 40 but has no record yet: NFUN = 3 at creation sets the count
  // without taking function slots. 41 is the first id past the pool.
  for (int32_t id : {0, -1, 1, 41}) EXPECT_EQ(TFKT_GET(id), nullptr) << id;
  // Just below and just above the 10 slots that two reservoirs get in each of these pools.
  for (int32_t id : {0, 11}) {
    EXPECT_EQ(TGRZ_GET(id), nullptr) << id;
    EXPECT_EQ(TAL_GETABHREC(id), nullptr) << id;
  }
}

TEST_F(ReservoirRecords, CodeListsTakeOneCharacterPerEntry) {
  ASSERT_TRUE(TAL_SETKNG_FKT(11, "AWRHSMNTBUD", 1));
  EXPECT_EQ(std::string(reservoir_state().KNG_FKT.begin(), reservoir_state().KNG_FKT.end()), "AWRHSMNTBUD");
  // Entries of two characters are cut to their first.
  ASSERT_TRUE(TAL_SETKNG_GRZTYP(2, "GxZy", 2));
  // Two entries of width 2 start at characters 0 and 2 of "GxZy", which leaves G and Z.
  EXPECT_EQ(reservoir_state().KNG_GRZTYP, (std::vector<char>{'G', 'Z'}));
  // The count decides, not the text: 0 entries leave the list empty although three characters are
  // given.
  ASSERT_TRUE(TAL_SETKNG_GRZ(0, "GBA", 1));
  EXPECT_TRUE(reservoir_state().KNG_GRZ.empty());
}

TEST_F(ReservoirRecords, NewRecordsStartWithTheirCreationValues) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  ASSERT_EQ(TAL_NEWID(), 1);
  TalCreateInput c;
  c.active_digit = 0;
  c.VOLMAX = 2e6;
  c.VOLSTART = 1e6;
  ASSERT_TRUE(TAL_CREATE(true, 1, 9, c, "T001"));
  const TAL_RECORD& t = *TAL_GET(1);
  EXPECT_EQ(reservoir_state().NTALUSED, 1);
  EXPECT_EQ(t.TALNR, 1);
  EXPECT_EQ(t.ELEMNR, 9);
  EXPECT_EQ(t.NPRE, 1);
  EXPECT_FALSE(t.LAKTIV);
  EXPECT_FALSE(t.LSTARTUPD);
  // The first and last of the 20 signs stand for the whole row, which is negative before a
  // function exists.
  EXPECT_EQ(t.VORZ[0], -1);
  EXPECT_EQ(t.VORZ[19], -1);
  // full() includes the padding blanks, view() leaves them off; an unused code is therefore three
  // blanks.
  EXPECT_EQ(t.KENFUN[0].full(), "   ");
  EXPECT_EQ(t.KENSYS.view(), "T001");

  // A precipitation surface function counts positive; a release of the same
  // code does not.
  TalFunctionInput f;
  f.j = 1;
  f.code = "NIQ";
  f.FKTTYP = TAL_FKTTYP_SURFACE;
  f.SKALTYP = 1;
  f.LFKTJN = {false, true};
  const int32_t id = TAL_CREATE_FKT(1, f);
  ASSERT_GT(id, 0);
  f.j = 2;
  f.FKTTYP = TAL_FKTTYP_RELEASE;
  f.HYAID = 4;  // a structure's table: the switches are fixed
  f.SKALTYP = 3;
  ASSERT_GT(TAL_CREATE_FKT(1, f), 0);
  EXPECT_EQ(TAL_GET(1)->VORZ[0], 1);
  EXPECT_EQ(TAL_GET(1)->VORZ[1], -1);
  EXPECT_EQ(TAL_GET(1)->KENFUN[1].view(), "NIQ");
  const TFKT_RECORD& r = *TFKT_GET(id);
  EXPECT_EQ(r.TFKT, (std::array<double, 3>{4.0, 4.0, 4.0}));
  EXPECT_EQ(r.QFKT, (std::array<double, 3>{}));
  EXPECT_EQ(r.LFKTJN, (std::array<bool, 2>{false, true}));
  // The second function was given the same {false, true} as the first, so {true, false} here shows
  // that the input was replaced because of HYAID.
  EXPECT_EQ(TFKT_GET(TAL_GET(1)->FUNID[1])->LFKTJN, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(r.QABDATE.full(), std::string(16, ' '));
  EXPECT_EQ(r.QABUNITCH, ' ');
}

TEST_F(ReservoirRecords, SequenceTimingAndUnitLetters) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  ASSERT_TRUE(TAL_CREATE(true, TAL_NEWID(), 1, {}, "T001"));
  const struct {
    int32_t unit;
    char letter;
  } cases[] = {{1, ' '}, {2, 'm'}, {3, 'w'}, {4, 'd'}, {5, 'h'}, {6, 'n'}};
  int32_t j = 0;
  for (const auto& c : cases) {
    TalFunctionInput f;
    // Each case takes the next function number, so the six records exist side by side in one
    // reservoir.
    f.j = ++j;
    f.code = "QAB";
    f.FKTTYP = TAL_FKTTYP_RELEASE;
    f.SKALTYP = 1;
    f.QABMODE = 1;
    f.QABUNIT = c.unit;
    f.QABNSTEP = 2;
    f.date = "15.03.2001 06:30";
    const TFKT_RECORD& r = *TFKT_GET(TAL_CREATE_FKT(1, f));
    EXPECT_EQ(r.QABUNITCH, c.letter) << c.unit;
    // The date is turned from day.month.year into year, month, day without dots; QABSTART is the
    // number for that converted text.
    EXPECT_EQ(r.QABDATE.view(), "20010315 06:30");
    EXPECT_EQ(r.QABSTART, DATE_TEXT2R8("20010315 06:30"));
    EXPECT_EQ(r.QABNSTEP, 2);
  }
}

TEST_F(ReservoirRecords, SequencesRepeatTheValueBeforeAMissingOne) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  ASSERT_TRUE(TAL_CREATE(true, TAL_NEWID(), 1, {}, "T001"));
  TalFunctionInput f;
  f.j = 1;
  f.code = "QAB";
  f.FKTTYP = TAL_FKTTYP_RELEASE;
  const std::vector<float> given = {5.0f, 3.0f, TAL_QAB_MISSING};
  f.sequence = given;
  const int32_t id = TAL_CREATE_FKT(1, f);
  EXPECT_EQ(TFKT_GET(id)->QAB, (std::vector<float>{5.0f, 3.0f, 3.0f}));
  EXPECT_EQ(TFKT_GET(id)->NQAB, 3);
  const std::vector<float> first_missing = {TAL_QAB_MISSING, 2.0f};
  TAL_SETQAB(id, 2, first_missing);
  // A missing first value has nothing before it to repeat and becomes 0. The new sequence also
  // replaces the three earlier values instead of overwriting two of them.
  EXPECT_EQ(TFKT_GET(id)->QAB, (std::vector<float>{0.0f, 2.0f}));
  // A count of 0 clears the sequence even though two values are passed.
  TAL_SETQAB(id, 0, first_missing);
  EXPECT_TRUE(TFKT_GET(id)->QAB.empty());
  EXPECT_EQ(TFKT_GET(id)->NQAB, 0);
}

TEST_F(ReservoirRecords, DependentReleasesClearTheEntriesBeyondTheCount) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  const std::vector<int32_t> on = {3, 4, 5, 6};
  const int32_t id = TAL_CREATE_ABH(2, 1.5f, 1, 0, 0, 4000.0, 0, 0, 1, 2, on);
  // No reservoir has been created here: the allocated pool is enough, and its first id is 1.
  ASSERT_EQ(id, 1);
  // Four function numbers are offered but FUNNR is 2, so 3 and 4 stay and the 5 and 6 become 0.
  EXPECT_EQ(TAL_GETABHREC(id)->IFUNABH, (std::array<int32_t, 4>{3, 4, 0, 0}));
  EXPECT_EQ(TAL_GETABHREC(id)->FUNNR, 2);
  EXPECT_EQ(TAL_GETABHREC(id)->ABHWERT, 4000.0);
}

}  // namespace
