// Containers of soil types, soil profiles, land uses and soil layers: slots,
// creation, look-ups by identifier and position, and the release.
#include "elements/soil/soil_types.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

// Fills small containers of land uses, soil profiles and soil layer objects and checks their slot
// numbers, stored values and message 50 for a full container. A container is first allocated for a
// number of records; a NEWID call then hands out a slot, counted from 1, for CREATE to fill, while
// BODSCH_FIND finds or makes a layer object in one call. Slot 0 and a null pointer stand for
// "none". The containers are module state, which BF_FREE empties.
class SoilTypes : public test::SoilTest {};

TEST_F(SoilTypes, SoilLayerObjectsTakeTheFreeSlotsUntilTheContainerIsFull) {
  ASSERT_TRUE(BODSCH_ALLOCATE(3));
  EXPECT_EQ(BODSCH_FIND(7, 1), 1);
  EXPECT_EQ(BODSCH_FIND(7, 2), 2);
  EXPECT_EQ(BODSCH_FIND(8, 1), 3);
  EXPECT_TRUE(errors().empty());
  // With the three slots taken, a fourth pair of hydrotope and layer gets slot 0 and message 50.
  EXPECT_EQ(BODSCH_FIND(8, 2), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("BSCH"), std::string::npos);
  // A new object: unit ordinate scales, its owner, to be built, no function set.
  const BODSCH_RECORD* o = BODSCH_GET(2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->hydrotope, 7);
  EXPECT_EQ(o->layer, 2);
  EXPECT_TRUE(o->ISRECALC);
  for (double v : o->SKALY_BASIC) EXPECT_EQ(v, 1.0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(o->SKALY_CALC[static_cast<size_t>(i)], 0.0);
  for (bool b : o->ISSETFKT) EXPECT_FALSE(b);
  // Each object starts on a cache line, so that the step's members lie in
  // the four lines the read-ahead asks for.
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(BODSCH_GET(i)) % 64, 0u);
  EXPECT_EQ(BODSCH_GET(4), nullptr);
}

TEST_F(SoilTypes, EmptyContainersRefuseTheFirstObject) {
  ASSERT_TRUE(BOA_ALLOCATE(0));
  // A count of zero or below is accepted and leaves no slots, so the failure shows only at the
  // first object: one message 50 from BOA_NEWID and one from BODSCH_FIND.
  ASSERT_TRUE(BODSCH_ALLOCATE(-2));
  EXPECT_EQ(BOA_NEWID(), 0);
  EXPECT_EQ(BODSCH_FIND(1, 1), 0);
  EXPECT_EQ(errors(), (std::vector<int>{50, 50}));
}

TEST_F(SoilTypes, LandUseCreationLimitsRoughnessAndDepletionFraction) {
  ASSERT_TRUE(LNZ_ALLOCATE(2));
  const int32_t slot = LNZ_NEWID();
  ASSERT_EQ(slot, 1);
  // Roughness 0.0 is stored as 7 and depletion fraction 0.02 as 0.05. The second record keeps its
  // roughness of 25, but its fraction of 1.5 is cut to 1.
  ASSERT_TRUE(LNZ_CREATE(slot, 12, 0.8, 90.0, 0, 3.0, 0, 5.0, 0.0, -1, 0, 0, 0.02, 0, 0.0, 0.0));
  const LNZ_RECORD* r = LNZ_BYINDEX(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->KST, 7.0f);
  EXPECT_EQ(r->PTAW, 0.05f);
  EXPECT_EQ(r->WE_AKT, 0.8f);
  EXPECT_EQ(r->BD_SHIFT, -1);
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 13, 0.8, 90.0, 0, 3.0, 0, 5.0, 25.0, 0, 0, 0, 1.5, 0, 0.0, 0.0));
  EXPECT_EQ(LNZ_BYINDEX(2)->KST, 25.0f);
  EXPECT_EQ(LNZ_BYINDEX(2)->PTAW, 1.0f);
}

TEST_F(SoilTypes, LookUpsFindTheFirstRecordOfAnIdentifier) {
  // Nothing read yet.
  EXPECT_FALSE(LNZ_EXISTS(5));
  EXPECT_EQ(LNZ_INDEX(5), 0);
  EXPECT_EQ(BOD_BYINDEX(1), nullptr);
  ASSERT_TRUE(LNZ_ALLOCATE(3));
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 5, 0.5, 50.0, 0, 1.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 9, 0.6, 50.0, 0, 1.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  // Identifier 9 now lies in slots 2 and 3; the value 0.6 against 0.7 tells which of them the
  // look-up gave.
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 9, 0.7, 50.0, 0, 1.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  EXPECT_TRUE(LNZ_EXISTS(9));
  EXPECT_EQ(LNZ_INDEX(9), 2);
  EXPECT_EQ(LNZ_BYINDEX(LNZ_INDEX(9))->WE, 0.6f);
  EXPECT_EQ(LNZ_INDEX(4), 0);

  ASSERT_TRUE(BOD_ALLOCATE(2));
  const std::array<double, 2> d = {0.3, 0.5};
  const std::array<int32_t, 2> t = {1, 2};
  ASSERT_TRUE(BOD_CREATE(BOD_NEWID(), 4, 2, d, t));
  const BOD_RECORD* p = BOD_BYINDEX(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DICKE[1], 0.5);
  EXPECT_EQ(p->BOAID[1], 2);
  EXPECT_EQ(p->DICKE[2], 0.0);
  EXPECT_EQ(p->BOAID[5], 0);
  EXPECT_EQ(BOD_BYINDEX(0), nullptr);
  EXPECT_EQ(BOD_BYINDEX(2), nullptr);  // the count plus 1
  EXPECT_TRUE(BOD_EXISTS(4));

  ASSERT_TRUE(BODSCH_ALLOCATE(6));
  ASSERT_EQ(BODSCH_FIND(1, 1), 1);
  // Set by hand, so that the check after BF_FREE shows the flag being cleared.
  soil_state().initialised = true;
  BF_FREE();
  EXPECT_FALSE(LNZ_EXISTS(9));
  EXPECT_EQ(LNZ_INDEX(9), 0);
  EXPECT_EQ(LNZ_BYINDEX(1), nullptr);
  EXPECT_FALSE(BOD_EXISTS(4));
  EXPECT_EQ(BODSCH_GET(1), nullptr);
  EXPECT_FALSE(soil_state().initialised);
  BF_FREE();  // nothing left to release
  EXPECT_TRUE(errors().empty());
}

TEST_F(SoilTypes, Constants) {
  EXPECT_EQ(BF_CONST_0_3(), static_cast<double>(0.3f));
  // 0.3f widened to double is about 0.300000012, so a constant held as the double 0.3 would fail
  // here.
  EXPECT_NE(BF_CONST_0_3(), 0.3);
  EXPECT_EQ(BF_CONST_1(), 1.0f);
}

}  // namespace
}  // namespace qx
