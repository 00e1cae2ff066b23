// A catchment of calculation mode 3 takes its hydrotopes: the aggregation
// runs for it and the entry holds its hydrotope chain.
#include <gtest/gtest.h>

#include <string>

#include "catchment_fixture.h"
#include "hydrotope_fixture.h"

namespace {

using namespace qx;
using qx::test::EzgText;
using qx::test::HruText;

class CatchmentHydrotopes : public qx::test::HydrotopeTest {
 protected:
  void SetUp() override {
    HydrotopeTest::SetUp();
    catchment_reset();
    snow_reset();
    run_context_reset();
    run_context_fill().forecast_run = true;
    run_context_fill().has_boa = run_context_fill().has_bod = run_context_fill().has_efl = true;
  }
  void TearDown() override {
    catchment_reset();
    snow_reset();
    run_context_reset();
    HydrotopeTest::TearDown();
  }
};

TEST_F(CatchmentHydrotopes, ModeThreeLinksTheCatchmentsHydrotopes) {
  HruText a, b;
  a.key = b.key = "E001";
  a.share = "60.0";
  b.share = "40.0";
  b.lnz = 2;
  load(qx::test::efl13({qx::test::settings_line("E001", 0, 1, 0)}, {hru_line(a), hru_line(b)}));
  EzgText t;
  t.mode = "3";
  open(EZG_FILE_UNIT, "Sys.EZG", "[SETTINGS]\nVERSION=1.8\n" + t.line() + "\n");
  ASSERT_TRUE(SNOW_ALLOCATE(1));
  ASSERT_TRUE(EZG_ALLOCATE(1, dir_.file("Sys.KAL")));
  bool warning = false;
  ElementReadArgs args;
  args.object_index = EZG_FIND();
  args.key = "E001";
  args.outflow_keys = {FixedText<4>("OUT1"), FixedText<4>(""), FixedText<4>("")};
  args.warning = &warning;
  ASSERT_TRUE(EZG_READ(args)) << error_text();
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
