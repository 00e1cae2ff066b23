// Shared set-up of the reservoir's run tests: a reservoir made directly
// with a storage curve of constant area, its functions over tables of the
// function module, limits, and the passes of a step as the time loop makes
// them (hourly steps from 1 January 2001).
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_fixture.h"
#include "elements/reservoir/reservoir_run.h"
#include "model/functions.h"
#include "model/storage_curves.h"
#include "network/run_context.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_value.h"

namespace qx::test {

using TalTable = std::pair<std::vector<double>, std::vector<double>>;

class ReservoirRunTest : public ReservoirTest {
 protected:
  // Reservoir 1 (of 1) "T001" of capacity `cap` and start content `start`
  // [m3], with the storage curve 100 mNN (empty) to 110 mNN (full) of
  // `area` ha at every content.
  TAL_RECORD& reservoir(double cap, double start, int32_t nfun, double area = 100.0) {
    EXPECT_TRUE(TAL_ALLOCATE(1));
    EXPECT_EQ(TAL_NEWID(), 1);
    EXPECT_TRUE(FKNL_ALLOCATE(1));
    const std::array<float, 2> wsp{100.0f, 110.0f};
    const std::array<double, 2> vol{0.0, 1.0}, a{area, area};
    EXPECT_TRUE(FKNL_CREATE(1, true, cap, 2, wsp, vol, a));
    TalCreateInput c;
    c.VOLMAX = cap;
    c.VOLSTART = start;
    c.NFUN = nfun;
    c.FKNLID = 1;
    EXPECT_TRUE(TAL_CREATE(true, 1, 1, c, "T001"));
    return *TAL_GET(1);
  }
  // The function module's tables; table k gets id k + 1.
  void tables(const std::vector<TalTable>& xy) {
    ASSERT_TRUE(FKT_ALLOCATE(static_cast<int32_t>(xy.size())));
    const std::array<double, 1> mmtt{DATE_JOIN(1990, 1, 1, 0, 0)};
    for (size_t k = 0; k < xy.size(); ++k) {
      const int32_t id = FKT_FREESLOT();
      ASSERT_TRUE(FKT_NEW(id, id, 0, 0, false, 0.0, 1, true, false, 1, mmtt, false, "T001", "F" + std::to_string(k)));
      ASSERT_TRUE(FKT_SETTABLE(id, 1, static_cast<int32_t>(xy[k].first.size()), xy[k].first, xy[k].second));
    }
    ASSERT_TRUE(FKT_START(DATE_JOIN(1990, 1, 1, 0, 0)));
  }
  // The table of a constant release: full above 0.1 % of the capacity.
  static TalTable constant(double cap) { return {{0.0, 0.001 * cap, cap}, {0.0, 1.0, 1.0}}; }
  // A release function j to outlet 1 of `amount` m3/s over table `fktid`.
  static TalFunctionInput release(int32_t j, const std::string& code, float amount, int32_t fktid) {
    TalFunctionInput f;
    f.j = j;
    f.code = FixedText<3>(code);
    f.FKTTYP = TAL_FKTTYP_RELEASE;
    f.SKALTYP = TAL_SOURCE_CYCLES;
    f.IABNR = 1;
    f.QM = amount;
    f.FKTID = fktid;
    return f;
  }
  // A surface function j of `rate` m3/s per hectare over table `fktid`.
  static TalFunctionInput surface(int32_t j, const std::string& code, float rate, int32_t fktid) {
    TalFunctionInput f = release(j, code, rate, fktid);
    f.FKTTYP = TAL_FKTTYP_SURFACE;
    f.IABNR = 0;
    return f;
  }
  TFKT_RECORD& function(const TalFunctionInput& f) {
    const int32_t id = TAL_CREATE_FKT(1, f);
    EXPECT_GT(id, 0);
    return *TFKT_GET(id);
  }
  // A limit of the reservoir over table `fktid` with its minimum; its GRZNR.
  int32_t limit(int32_t fktid, float minimum) {
    TAL_RECORD& r = *TAL_GET(1);
    const int32_t slot = reservoir_state().TGRZCONT.NEWID_CREATE();
    EXPECT_GT(slot, 0);
    TGRZ_RECORD& z = *TGRZ_GET(slot);
    z.GRZNR = z.ZEIGID = slot;
    z.FKTID = fktid;
    z.GRZWERT = minimum;
    r.GRZID[static_cast<size_t>(r.NGRZ++)] = slot;
    return slot;
  }

  // Back to no reservoir, function or curve, for the next case of a table.
  void fresh_case() {
    reservoir_reset();
    functions_reset();
    storage_curve_reset();
    clear_messages();
  }
  // The start of the run on 1 January 2001 00:00.
  bool start() {
    run_context_fill().sim_start = kStart;
    return TAL_START(1, kStart);
  }
  // Pass `pass` of step `n` (from 1) with the inflow.
  bool step(int32_t n, float qin, bool repeat = false) {
    in_ = TalStepInput{};
    in_.FIRST = n == 1;
    in_.REPEAT = repeat;
    in_.AKTDATUM = kStart;
    in_.date = DATE_JOIN(2001, 1, 1, 0, 0) + (n - 1);
    const DateSplit d = date_split_fields(in_.date);
    in_.STEPNO = n;
    in_.MONTH = d.month;
    in_.DAY = d.day;
    in_.HOUR = d.hour;
    in_.WEEKDAY = date_weekday(in_.date);
    in_.DT = 3600;
    in_.QIN = qin;
    q_ = {-1.0f, -1.0f, -1.0f};
    qt_ = {-1.0f, -1.0f, -1.0f};
    return TAL_STEP(1, in_, q_, qt_);
  }
  // A step and its commit.
  bool full_step(int32_t n, float qin) { return step(n, qin) && TAL_STATE_WRITE(1, false); }

  static constexpr std::string_view kStart = "20010101 00:00:00";
  TalStepInput in_;
  std::array<float, 3> q_{}, qt_{};
};

}  // namespace qx::test
