// A catchment of calculation mode 3 takes its hydrotopes: the aggregation
// runs for it and the entry holds its hydrotope chain.
#include <gtest/gtest.h>

#include <string>

#include "elements/catchment/catchment_fixture.h"

namespace {

using namespace qx;
using qx::test::EzgText;

using CatchmentHydrotopes = qx::test::HydrotopeCatchmentTest;

TEST_F(CatchmentHydrotopes, ModeThreeLinksTheCatchmentsHydrotopes) {
  two_hydrotopes("E001", 2);
  EzgText t;
  t.mode = "3";
  ASSERT_TRUE(read_one_catchment(t)) << error_text();
  const EZG_RECORD* e = EZG_GET(1);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->NEFL, 2);
  int32_t first = 0, n = 0;
  EFL_RANGE(1, first, n);
  EXPECT_EQ(e->EFLFIRST, first);
  ASSERT_EQ(e->PTREFL.size(), 2u);
  EXPECT_EQ(e->PTREFL[0], EFL_GET(first));
  EXPECT_EQ(e->PTREFL[1], EFL_GET(first + 1));
  EXPECT_EQ(EFL_GET(first)->IEFLVAL, first + 1);  // chained in container order
}

}  // namespace
