// The hydrotope output reaches the result output through the catchment
// kind's extra-output row.
#include <gtest/gtest.h>

#include "app/registry.h"
#include "network/result_output_hooks.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "support/fresh_job.h"

namespace {

using namespace qx;

TEST(HydrotopeOutputWiring, NamesAndValuesOfACatchmentBuiltHere) {
  test::fresh_job();
  register_modules();
  run_context_fill().out_hru = true;
  run_context_fill().dtsec = 3600;
  ASSERT_TRUE(EFL_ALLOCATE(2, 1, 43));
  for (int32_t i = 1; i <= 2; ++i) {
    EflLine a;
    a.slot = a.iefl = EFL_NEWID();
    a.iezg = 1;
    a.hrukind = 2;
    a.aefrac = 0.5f;
    a.area_ha = 72.0f;
    ASSERT_EQ(EFL_BUILDHRU(a), 1);
    EFL_GET(i)->IEFLVAL = i;
  }
  hydrotope_state().first_slot[1] = 1;
  hydrotope_state().slot_count[1] = 2;
  EFL_GET(2)->NIED = 3.0;
  EFL_GET(2)->DBAS1 = 1.0;  // 1 mm on 36 ha in an hour: 0.1 m3/s

  // They are the hydrotope and crop-water outputs of the catchment kind's
  // extra-output row.
  const ExtraOutputOps* row = element_kind_table().of(KSYS_EZG).extra_outputs;
  ASSERT_NE(row, nullptr);
  const ExtraOutputColumns& hru = row->hydrotopes;
  const ExtraOutputColumns& crop = row->crop;
  ASSERT_TRUE(hru.COUNT && hru.NAMES && hru.VALUES);
  ASSERT_TRUE(crop.COUNT && crop.NAMES && crop.VALUES);
  ASSERT_EQ(EFL_NOUTVALUES_HRU(), 13);
  std::vector<ResultName15> names(26), units(26);
  ASSERT_EQ(hru.NAMES(1, "A001", 26, names, units), 26);
  EXPECT_EQ(names[13].view(), "     2.A001_NIE");
  EXPECT_EQ(names[25].view(), "     2.A001_QGW");
  std::vector<float> v(26);
  ASSERT_EQ(hru.VALUES(1, v), 26);
  EXPECT_EQ(v[13], 3.0f);
  EXPECT_FLOAT_EQ(v[24], 0.1f);
  test::fresh_job();
}

}  // namespace
