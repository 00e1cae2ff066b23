// The control containers and records, the factor look-up and the accessors.
#include <gtest/gtest.h>

#include <array>

#include "model/control_fixture.h"

namespace qx {
namespace {

class ControlObjects : public test::ControlsTest {
 protected:
  // Creates controls with the IDs and keys given, type A, in slots 1..n.
  void make(const std::vector<std::pair<int32_t, std::string>>& controls) {
    ASSERT_TRUE(KTR_ALLOCATE(static_cast<int32_t>(controls.size())));
    for (const auto& [id, key] : controls) {
      KTR_LINE l;
      l.ID = id;
      l.KEY.assign(key);
      l.TYP.assign("A");
      l.CID = ktr_cid_of_number(id);
      const int32_t slot = KTR_NEWSLOT();
      ASSERT_GT(slot, 0);
      ASSERT_TRUE(KTR_CREATE(slot, l));
    }
  }
};

// A container of size 0 has no free slot: message 50 with the size 0. A
// container whose slots 1 and 2 are taken gives slot 3 next.
TEST_F(ControlObjects, FreeSlotsAndAnEmptyContainer) {
  ASSERT_TRUE(KAKT_ALLOCATE(0));
  EXPECT_EQ(KAKT_NEWSLOT(), 0);
  EXPECT_EQ(errors(), std::vector<int>({50}));
  const std::string text = test::TempDir::read(err_);
  EXPECT_NE(text.find("KTR"), std::string::npos);

  ASSERT_TRUE(KBIL_ALLOCATE(3));
  EXPECT_EQ(KBIL_NEWSLOT(), 1);
  EXPECT_EQ(KBIL_NEWSLOT(), 2);
  EXPECT_EQ(KBIL_ID(3), 0);
  EXPECT_EQ(KBIL_NEWSLOT(), 3);
  EXPECT_EQ(KBIL_ID(3), 3);
  EXPECT_EQ(KBIL_NEWSLOT(), 0);  // full: message 50 with the size 3
  EXPECT_EQ(errors(), std::vector<int>({50, 50}));
}

// The register length and mode by ISTCALCMODE, and the DD.MM texts with
// each part right-aligned in two columns.
TEST_F(ControlObjects, BalanceRecordRegisterAndFixedDays) {
  struct Case {
    int32_t mode, nzschr, zschr, istnz, istmodus;
  };
  const Case cases[] = {
      {1, 7, 3, 7, 1},    // ISTNZSCHR
      {2, 7, 3, 2, 2},    // annual period
      {3, 7, 3, 2, 2},    // monthly period
      {4, 7, 10, 11, 0},  // ISTZSCHR + 1
      {9, 7, 3, 1, 0},    // no actual value: one entry
  };
  ASSERT_TRUE(KBIL_ALLOCATE(5));
  for (const Case& c : cases) {
    const int32_t slot = KBIL_NEWSLOT();
    ASSERT_TRUE(KBIL_CREATE(slot, 2.5f, 0, c.mode, c.nzschr, c.zschr, 1, 11, 31, 3));
    const KBIL_RECORD* r = KBIL_GETPTR(slot);
    EXPECT_EQ(r->ISTNZ, c.istnz) << c.mode;
    EXPECT_EQ(r->ISTMODUS, c.istmodus) << c.mode;
    EXPECT_EQ(r->ISTFIXSTART.full(), " 1.11");
    EXPECT_EQ(r->ISTFIXEND.full(), "31. 3");
  }
}

// CALCINTMODE 0 leaves the interval empty whatever the line says; mode 2
// takes the unit letter and the reference date.
TEST_F(ControlObjects, IntervalFieldsOnlyWithAMode) {
  ASSERT_TRUE(KTR_ALLOCATE(2));
  KTR_LINE l;
  l.ID = 1;
  l.TYP.assign("A");
  l.CALCINTMODE = 0;
  l.CALCINTTYP = 2;
  l.CALCINTFAKTOR = 3;
  l.CALCINTDATUM.assign("15.03.2001 06:00");
  l.BEZYACHSE.assign("  m3/s");
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  l.ID = 2;
  l.CALCINTMODE = 1;
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  const KTR_RECORD* a = KTR_GETPTR(1);
  EXPECT_EQ(a->CALCINTTYP, 0);
  EXPECT_EQ(a->R8CALCINTDATUM, 0.0);
  EXPECT_TRUE(a->CALCINTEINHEIT.empty());
  EXPECT_EQ(a->CALCINTFAKTOR, 0);
  EXPECT_EQ(a->BEZYACHSE.full(), std::string("m3/s") + std::string(11, ' '));
  const KTR_RECORD* b = KTR_GETPTR(2);
  EXPECT_EQ(b->CALCINTTYP, 2);
  EXPECT_EQ(b->CALCINTEINHEIT.view(), "m");
  EXPECT_EQ(b->CALCINTFAKTOR, 3);
  EXPECT_EQ(b->R8CALCINTDATUM, DATE_JOIN(2001, 3, 15, 6, 0));
}

TEST_F(ControlObjects, FactorLookUp) {
  EXPECT_EQ(KTR_GETFAKTOR(1, 1), 1.0f);  // no controls at all
  make({{4, "A001"}, {9, "A001"}, {2, "B001"}});
  KTR_GETPTR(1)->FAKTOR = {0.25f, 0.5f, 0.75f};
  struct Case {
    int32_t id, index;
    float want;
  };
  const Case cases[] = {{4, 0, 0.25f}, {4, 1, 0.5f}, {4, 2, 0.75f}, {4, 3, 1.0f}, {4, -1, 1.0f}, {7, 1, 1.0f}, {0, 1, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(KTR_GETFAKTOR(c.id, c.index), c.want) << c.id << " " << c.index;

  // The step start saves the current factor; a later change leaves it.
  KTR_SAVEFAKTOR();
  KTR_SETFAKTOR(1, 2.0f);
  EXPECT_EQ(KTR_GETFAKTOR(4, 0), 0.5f);
  EXPECT_EQ(KTR_GETFAKTOR(4, 1), 2.0f);
  KTR_SETFAKTOR(4, 9.0f);  // index outside 1..3: nothing
  EXPECT_EQ(KTR_GETFAKTOR(4, 1), 2.0f);

  // Identifiers by position, factors by identifier (1.0 where none).
  std::array<int32_t, 3> ids{};
  std::array<float, 3> f{};
  EXPECT_FALSE(KTR_GETFAKTORS(0, 3, ids, f));
  EXPECT_FALSE(KTR_GETFAKTORS(1, 4, ids, f));
  EXPECT_EQ(ids, (std::array<int32_t, 3>{}));
  ASSERT_TRUE(KTR_GETFAKTORS(1, 3, ids, f));
  EXPECT_EQ(ids, (std::array<int32_t, 3>{4, 9, 2}));
  EXPECT_EQ(f, (std::array<float, 3>{1.0f, 0.0f, 1.0f}));
}

TEST_F(ControlObjects, LookUpsAndGettersOutsideTheRange) {
  make({{4, "A001"}, {9, "A001"}, {2, "B001"}});
  EXPECT_EQ(KTR_FINDKEY("A001"), 1);
  EXPECT_EQ(KTR_FINDKEY("B001  "), 3);
  EXPECT_EQ(KTR_FINDKEY("C001"), 0);
  EXPECT_TRUE(KTR_NEXTSAMEKEY(1));
  EXPECT_FALSE(KTR_NEXTSAMEKEY(2));
  EXPECT_FALSE(KTR_NEXTSAMEKEY(3));
  EXPECT_EQ(KTR_FINDID(9), 2);
  EXPECT_EQ(KTR_FINDID(5), 0);
  EXPECT_EQ(KTR_IDBYNAME("A001_009"), 9);
  EXPECT_EQ(KTR_IDBYNAME("A001_9"), 0);
  for (int32_t i : {0, 4, -1}) {
    EXPECT_EQ(KTR_GETKOBJID(i), 0);
    EXPECT_EQ(KTR_GETFKTID(i), 0);
    EXPECT_FALSE(KTR_GETAKTIV(i));
    EXPECT_TRUE(KTR_GETKEY(i).empty());
    EXPECT_FALSE(KTR_ISPEG(i));
    EXPECT_EQ(KTR_GETR4MAX(i), 0.0f);
    EXPECT_EQ(KTR_GETPTR(i), nullptr);
  }
  KTR_SETZIELBEZUG(0, true, 2);
  EXPECT_TRUE(KTR_GETZIELBEZUG(3));
  EXPECT_TRUE(KTR_GETZIELBEZUG(0, 2));
  EXPECT_FALSE(KTR_GETZIELBEZUG(1));
}

// A group of three members keeps three; group membership checks.
TEST_F(ControlObjects, GroupMembersAndOrder) {
  make({{1, "A001"}, {2, "A001"}, {3, "KGRP"}, {4, "KGRP"}});
  ASSERT_TRUE(KGRP_ALLOCATE(2));
  ASSERT_TRUE(KGRP_SETMEMBER(1, 3, 1, 1, 1.0f, 1));
  ASSERT_TRUE(KGRP_SETMEMBER(1, 3, 2, 2, 0.5f, 2));
  ASSERT_TRUE(KGRP_SETMEMBER(1, 3, 3, 10, 2.0f, 4));
  EXPECT_FALSE(KGRP_SETMEMBER(1, 3, 6, 1, 1.0f, 1));
  const KGRP_RECORD* g = KGRP_GETPTR(1);
  EXPECT_EQ(g->NMEMBER, 3);
  EXPECT_EQ(g->KTRID, (std::array<int32_t, 5>{1, 2, 4, 0, 0}));
  EXPECT_EQ(g->VORZID, (std::array<int32_t, 5>{1, 2, 10, 0, 0}));
  ASSERT_TRUE(KGRP_SETMEMBER(2, 4, 1, 1, 1.0f, 1));
  KTR_SETGROUP(3, 1);
  KTR_SETGROUP(4, 2);
  KTR_GETPTR(4)->AKTIV = true;
  // Group 1 takes the own control (ID 4) of the later active group 2.
  EXPECT_FALSE(KGRP_CHECKORDER());
  KTR_GETPTR(4)->AKTIV = false;
  EXPECT_TRUE(KGRP_CHECKORDER());

  // Rows (group, member): 1 -> 2, 1 -> 3, 3 -> 5; known IDs 1..5.
  const std::array<int32_t, 5> known{1, 2, 3, 4, 5};
  const std::array<int32_t, 3> grp{1, 1, 3}, mem{2, 3, 5};
  std::array<int32_t, 5> neu{};
  EXPECT_EQ(KGRP_MEMBERS(5, known, 3, grp, mem, 1, 5, neu), 2);
  EXPECT_EQ(neu[0], 2);
  EXPECT_EQ(neu[1], 3);
  int32_t target = 5;
  EXPECT_TRUE(KGRP_REACHES(5, known, 3, grp, mem, 1, target));
  target = 4;
  EXPECT_FALSE(KGRP_REACHES(5, known, 3, grp, mem, 1, target));
  target = 1;
  EXPECT_TRUE(KGRP_REACHES(5, known, 3, grp, mem, 1, target));
}

}  // namespace
}  // namespace qx
