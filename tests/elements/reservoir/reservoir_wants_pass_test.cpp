// When a reservoir can ask for another pass of a step in which no control
// moves: its check after the pass is compared with what its step built.
#include <gtest/gtest.h>

#include <string>

#include "core/unit_table.h"
#include "elements/reservoir/reservoir_run_fixture.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "elements/structures/structures.h"

namespace qx {
namespace {

class ReservoirPassRequest : public test::ReservoirRunTest {
 protected:
  static constexpr double kCap = 1e7;
  // Structure 1, a weir of 10 m at 108 mNN, mu 0.6, without controls; a
  // reservoir filled to 90 % (109 mNN) whose one release of `kind` names it.
  TFKT_RECORD& structure_function(int32_t kind) {
    open(HYA_FILE_UNIT, "Sys.HYA", "     1      0     1     1   108.0  10.0  0.6\r\n");
    int32_t nwer = 0, nror = 0, npow = 0;
    EXPECT_EQ(HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow), 1);
    EXPECT_TRUE(HYA_ALLOCATE(1) && HWER_ALLOCATE(1));
    bool error = false, warning = false;
    EXPECT_TRUE(HYA_READ(HYA_FILE_UNIT, error, warning));
    reservoir(kCap, 0.9 * kCap, 1);
    // A function of another kind releases by a table of its own.
    const bool weir = kind == TAL_SOURCE_WEIR;
    if (!weir) tables({constant(kCap)});
    TalFunctionInput f = release(1, "QUE", 1.0f, weir ? 0 : 1);
    f.SKALTYP = kind;
    f.HYAID = 1;
    return function(f);
  }
};

// A computed weir function's table is built in every pass with the factor
// the check reads after it (-490 for a structure without control): no pass
// is asked for, the first or a repeated one. A reservoir that does not
// exist asks for none either.
TEST_F(ReservoirPassRequest, AComputedWeirFunctionCannotAsk) {
  TFKT_RECORD& f = structure_function(TAL_SOURCE_WEIR);
  EXPECT_FALSE(tal_pass_possible(1));
  EXPECT_FALSE(tal_pass_possible(2));
  ASSERT_TRUE(start());
  for (const bool repeat : {false, true}) {
    ASSERT_TRUE(step(1, 0.0f, repeat));
    EXPECT_EQ(f.HYAFAK, -490.0f);
    EXPECT_FALSE(TAL_HYAFKT_CHANGED(1)) << repeat;
  }
  // Without a structure there is nothing to compare.
  f.HYAID = 0;
  EXPECT_FALSE(tal_pass_possible(1));
}

// Where no table is built, the function keeps the factor it was made with
// (0), which differs from the structure's -490 by more than 0.03: a
// structure named by a function of another kind, and a weir function of a
// reservoir that is not computed, ask after every pass.
TEST_F(ReservoirPassRequest, AStructureOnAFunctionOfAnotherKindCanAsk) {
  TFKT_RECORD& f = structure_function(TAL_SOURCE_CYCLES);
  EXPECT_TRUE(tal_pass_possible(1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  EXPECT_EQ(f.HYAFAK, 0.0f);
  EXPECT_TRUE(TAL_HYAFKT_CHANGED(1));
}

TEST_F(ReservoirPassRequest, AWeirOfAReservoirNotComputedCanAsk) {
  TFKT_RECORD& f = structure_function(TAL_SOURCE_WEIR);
  TAL_GET(1)->LAKTIV = false;
  EXPECT_TRUE(tal_pass_possible(1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  EXPECT_EQ(f.HYAFAK, 0.0f);
  EXPECT_TRUE(TAL_HYAFKT_CHANGED(1));
}

}  // namespace
}  // namespace qx
