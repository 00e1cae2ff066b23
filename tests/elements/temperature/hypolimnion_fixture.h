// Shared set-up of the layered reservoir model's tests: the temperature
// fixture with one reservoir system (element 1, "T001") whose layered model
// is made from a relation line, over a prismatic storage curve of 10 ha
// from `zmin` to `zmin` + 10 m holding 10^6 m3 (so every metre holds
// 10^5 m3), and the steps of the model as the reservoir calls them.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "elements/temperature/hypolimnion.h"
#include "model/storage_curves.h"
#include "network/kind_traits.h"
#include "temperature_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {

// One function of the reservoir as the model sees it.
struct HypoFunction {
  std::string code;
  int32_t outlet = 1;
  float level = 0.0f;  // [mNN]
};

// The layered model's relation line.
struct HypoRelation {
  int type = 4;
  double t_top = 12.0, t_bottom = 4.0;
  int n_layers = 4;
  double depth = 0.0, k_upper = 0.0, k_lower = 0.0;
  int method = 1;
  double air = 20.0;
};

class HypolimnionTest : public TemperatureTest {
 protected:
  // The object, the reservoir system and its model, started and laid out
  // over `volume` [m3] with the start profile; the bed at `bed` degC.
  Hypolimnion_Objekt& model(const HypoRelation& r, const std::vector<HypoFunction>& functions = {},
                            double volume = 1e6, float zmin = 100.0f, double bed = 4.0,
                            const std::vector<std::pair<std::string, int32_t>>& relations = {}) {
    temperature_state().SOHLTEMP = bed;
    build({{"T001", KSYS_TAL, {}, {2, 0, 0}}});
    temperature_state().SOHLTEMP = bed;
    EXPECT_TRUE(FKNL_ALLOCATE(1));
    const std::array<float, 2> wsp{zmin, zmin + 10.0f};
    const std::array<double, 2> vol{0.0, 1.0}, area{10.0, 10.0};
    EXPECT_TRUE(FKNL_CREATE(1, true, 1e6, 2, wsp, vol, area));
    TempRelationLine line;
    line.key = "T001";
    line.active = 1;
    line.type = r.type;
    line.t_top = r.t_top;
    line.t_bottom = r.t_bottom;
    line.n_layers = r.n_layers;
    line.par1 = r.depth;
    line.par2 = r.k_upper;
    line.par3 = r.k_lower;
    line.mode = r.method;
    line.tval = r.air;
    auto h = std::make_unique<Hypolimnion_Objekt>();
    EXPECT_TRUE(TEMP_HYPO_CREATE(*h, line, bed));
    h->NREL = static_cast<int32_t>(relations.size());
    for (size_t j = 0; j < relations.size(); ++j) {
      h->CFKTKNG[j + 1] = relations[j].first;
      h->KTRID[j + 1] = relations[j].second;
    }
    sys(1).PTRHYP = std::move(h);
    sys(1).ITYP = r.type;
    functions_ = functions;
    start(volume, zmin);
    return hyp();
  }
  // The reservoir's start of the model.
  bool start(double volume, float zmin = 100.0f) {
    std::vector<FixedText<3>> codes;
    std::vector<int32_t> outlets;
    std::vector<float> levels;
    for (const HypoFunction& f : functions_) {
      codes.emplace_back(f.code);
      outlets.push_back(f.outlet);
      levels.push_back(f.level);
    }
    const bool ok = TEMP_HYPO_START(1, zmin, zmin + 10.0f, 1, static_cast<int32_t>(functions_.size()), codes,
                                    outlets, levels);
    return TEMP_HYPO_LAYERS(1, volume) && TEMP_HYPO_STARTTEMP(1) && ok;
  }
  // A pass of the step of hour n (from 0) of 1 January 2001: the inflow at
  // `t_in` degC and the discharges of the functions [m3/s].
  bool pass(int32_t n, float inflow, std::vector<float> q = {}, float t_in = 20.0f) {
    q.resize(functions_.size(), 0.0f);
    sys(1).TZU[0] = t_in;
    TEMP_HYPO_INFLOW(1, inflow, q);
    date_text_ = "20010101 " + std::string(n < 10 ? "0" : "") + std::to_string(n) + ":00:00";
    const HypoStepDate d{DATE_JOIN(2001, 1, 1, 0, 0) + n, 1, date_text_};
    return TEMP_HYPO_STEP(1, d, 3600, 1, 1, 1, n);
  }
  Hypolimnion_Objekt& hyp() { return *TEMP_GETHYP(1); }
  Hypolimnion_Lamelle& lam(int32_t i) { return hyp().PTRLAM[static_cast<size_t>(i)]; }

  std::vector<HypoFunction> functions_;
  std::string date_text_;
};

}  // namespace qx::test
