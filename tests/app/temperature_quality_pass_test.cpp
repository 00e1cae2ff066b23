// Temperature and water quality in the element pass, through a recording
// stand-in of both modules: the order of their calls around an element, in
// which passes an element's inflow is mixed, what the outflow side is
// handed, what the controls and objectives see of their values, and where
// the run's switches come from. The shipped catalogue gives the slots
// ("VOL" 14, "T1Z" 54; "C1A" is value 13 of a substance block).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/element_pass.h"
#include "app/run_context_setup.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app_fixture.h"
#include "core/domain_catalogue.h"
#include "elements/temperature/temperature_register.h"
#include "network/element_inflow.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "network/temperature_quality_ops.h"
#include "support/test_paths.h"

namespace qx {
namespace {

// What the outflow side of a module was handed for one element.
struct OutflowCall {
  std::string key;
  float inflow;
  std::array<float, 3> outflows;
  std::optional<float> volume;
  bool operator==(const OutflowCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const OutflowCall& c) {
  os << c.key << " in " << c.inflow << " out " << c.outflows[0] << "," << c.outflows[1] << ","
     << c.outflows[2] << " vol ";
  if (c.volume) return os << *c.volume;
  return os << "none";
}

// What the stand-in kind of a kind code does: the key it notes, its
// outflows, its volume [1000 m3], and whether it passes its inflow on.
struct TqStandIn {
  std::string key;
  std::array<float, 3> out{};
  float volume = 0.0f;
  bool pass_inflow = false;
};
std::array<TqStandIn, KSYS_TABLE_SIZE> g_tq_stand_ins;
class TemperatureQualityPass;
TemperatureQualityPass* g_tq_fixture = nullptr;

class TemperatureQualityPass : public test::SetupTest {
 protected:
  void SetUp() override {
    test::SetupTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(2));
    ZUST_SETSTOFF(1, "NO3");
    ZUST_SETSTOFF(2, "PO4");
    slot_vol_ = ZUST_FINDKEY("VOL");
    slot_t1z_ = ZUST_FINDKEY("T1Z");
    sub_c1a_ = ZUST_FINDKEY("C1A", 1);
    ASSERT_EQ(slot_vol_, 14);
    ASSERT_EQ(slot_t1z_, 54);
    ASSERT_EQ(sub_c1a_, 13);
    // In stored order: F1 (kind 1) -> S1; E1 (inflow) -> A1 (catchment) ->
    // S1 (routing reach) -> B1 (basin) -> T1 (reservoir) -> P1 (junction).
    ASSERT_TRUE(ELEM_ALLOCATE(7));
    const std::array<ElementKey, 3> absys{};
    const struct {
      const char* key;
      int32_t ksys;
      std::array<int32_t, 8> izu;
      std::array<int32_t, 3> iab;
    } es[] = {{"F1", KSYS_FKA, {}, {4, 0, 0}}, {"E1", KSYS_EIN, {}, {3, 0, 0}},
              {"A1", KSYS_EZG, {2}, {4, 0, 0}}, {"S1", KSYS_TRS, {1, 3}, {5, 0, 0}},
              {"B1", KSYS_BEK, {4}, {6, 0, 0}}, {"T1", KSYS_TAL, {5}, {7, 0, 0}},
              {"P1", KSYS_P, {6}, {}}};
    for (int32_t n = 1; n <= 7; ++n) {
      const auto& e = es[n - 1];
      ASSERT_TRUE(ELEM_CREATE(n, n, n, "x", e.key, e.ksys, 0, 0, 0, true, false, e.izu, e.iab, absys));
      ELEM_GET(n)->IDOBJ = 1;
      ELEM_GET(n)->IDBIL = n;
    }
    sys().NELEM = 7;
    settings().max_iteration = 1;
    install_kinds();
  }

  // Steps of the stand-in kinds: E1 gives 4 m3/s, A1 splits its inflow
  // 3 + 1 (outlet 2 leads nowhere), S1 passes its inflow on, B1 and T1 give
  // fixed outflows. Every kind reports a volume [1000 m3]: 7 for the inflow
  // and the catchment, 30, 50 and 100 for the reach, basin and reservoir,
  // as its state value "VOL" and, in m3, as the new volume of its budget.
  void install_kinds() {
    g_tq_fixture = this;
    ElementKindTable& t = element_kind_table();
    g_tq_stand_ins[KSYS_EIN] = {"E1", {4.0f, 0.0f, 0.0f}, 7.0f, false};
    g_tq_stand_ins[KSYS_EZG] = {"A1", {3.0f, 1.0f, 0.0f}, 7.0f, false};
    g_tq_stand_ins[KSYS_TRS] = {"S1", {0.0f, 0.0f, 0.0f}, 30.0f, true};
    g_tq_stand_ins[KSYS_BEK] = {"B1", {2.5f, 0.5f, 0.0f}, 50.0f, false};
    g_tq_stand_ins[KSYS_TAL] = {"T1", {1.0f, 1.0f, 0.5f}, 100.0f, false};
    install_kind<KSYS_EIN>(t.ein);
    install_kind<KSYS_EZG>(t.of(KSYS_EZG));
    install_kind<KSYS_TRS>(t.trs);
    install_kind<KSYS_BEK>(t.bek);
    install_kind<KSYS_TAL>(t.tal);
  }
  // The stand-in of the row of kind code K, with the figures of its entry.
  template <int32_t K>
  static void install_kind(ElementKindOps& ops) {
    ops.STEP = [](int32_t, ElementStepArgs& a) {
      const TqStandIn& k = g_tq_stand_ins[K];
      g_tq_fixture->note("step", k.key);
      a.outflows = k.out;
      if (k.pass_inflow) a.outflows[0] = a.inflow;
      // The budget ends with the same volume, in m3.
      a.budget.has_volume = true;
      a.budget.volume_end = 1000.0 * static_cast<double>(k.volume);
      return true;
    };
    ops.STATEVALUES = [](int32_t, std::span<float> v) {
      v[static_cast<size_t>(g_tq_fixture->slot_vol_ - 1)] = g_tq_stand_ins[K].volume;
      return 1;
    };
  }

  // The stand-in modules: two temperature objects, two substances. Their
  // values carry the side they were written on: 100 + element index before
  // the outflow side has run for the element in this pass, 200 + index after.
  void install_modules(bool temperature_mix = true) {
    TemperatureQualityOps& m = temperature_quality_ops();
    if (temperature_mix) m.temperature.TEMP_STEP = [this](int32_t i, float) { note("temp mix", i); };
    m.temperature.TEMP_STATEVALUES = [this](int32_t object, int32_t i, std::span<float> v) {
      note("temp values " + std::to_string(object), i);
      v[static_cast<size_t>(slot_t1z_ - 1)] = side_value(i);
      return 1;
    };
    m.temperature.TEMP_STEP_OUTFLOW = [this](int32_t i, float inflow, std::span<const float, 3> q,
                                             std::optional<float> volume) {
      note("temp outflow", i);
      temp_out_.push_back({key_of(i), inflow, {q[0], q[1], q[2]}, volume});
      outflow_done_.at(static_cast<size_t>(i)) = true;
    };
    m.quality.QUAL_MIXINFLOW = [this](int32_t i, float) { note("qual mix", i); };
    m.quality.QUAL_STATEVALUES = [this](int32_t substance, int32_t i, std::span<float> v) {
      note("qual values " + std::to_string(substance), i);
      v[static_cast<size_t>(sub_c1a_ - 1)] = side_value(i) + static_cast<float>(substance) / 10.0f;
      return 1;
    };
    m.quality.QUAL_CALCOUTPUT_ELEM = [this](int32_t i, float inflow, std::span<const float, 3> q,
                                            std::optional<float> volume) {
      note("qual outflow", i);
      qual_out_.push_back({key_of(i), inflow, {q[0], q[1], q[2]}, volume});
    };
    module_object_ops(ModuleObject::TEMP).COUNT = [] { return 2; };
    module_object_ops(ModuleObject::QUAL).COUNT = [] { return 2; };
  }

  void switches(bool temperature, bool quality) {
    run_context_fill().temperature_on = temperature;
    run_context_fill().quality_on = quality;
  }

  bool step() {
    std::fill(outflow_done_.begin(), outflow_done_.end(), false);
    bool iteration = false;
    return SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration);
  }

  static std::string key_of(int32_t i) { return std::string(ELEM_GET(i)->KENSYS.view()); }
  static int32_t pass() { return sim_job_state().STEP_PASS; }
  float side_value(int32_t i) const {
    return static_cast<float>((outflow_done_.at(static_cast<size_t>(i)) ? 200 : 100) + i);
  }
  void note(const std::string& what, int32_t i) { note(what, key_of(i)); }
  void note(const std::string& what, const std::string& key) {
    calls_.push_back(std::to_string(pass()) + " " + what + " " + key);
  }

  int32_t slot_vol_ = 0, slot_t1z_ = 0, sub_c1a_ = 0;
  std::array<bool, 8> outflow_done_{};
  std::vector<std::string> calls_;
  std::vector<OutflowCall> temp_out_, qual_out_;
};

const std::vector<std::string> kKeys = {"F1", "E1", "A1", "S1", "B1", "T1", "P1"};
bool has_step(const std::string& key) { return key != "F1" && key != "P1"; }

// Around each element: the mixing and the values of temperature, then of
// quality, after the inflow; then the control before and the kind's step;
// then the outflow temperature and quality, the values of both again after
// the publication, the objective, the balance and the control after.
TEST_F(TemperatureQualityPass, CallsAroundAnElementComeInTheirOrder) {
  install_modules();
  switches(true, true);
  sys().DO_CONTROL = true;
  sys().DO_OBJECTIVE = true;
  sys().IsBIL = true;
  SimHooks& h = sim_hooks();
  h.KTR_PRESTEP = [this](bool, bool, int32_t i, float, std::span<float>, std::span<float>) {
    note("control pre", i);
    return true;
  };
  h.KTR_POSTSTEP = [this](bool, bool, int32_t i, float, std::span<float>, std::span<float>) {
    note("control post", i);
    return true;
  };
  h.ZIEL_EVAL = [this](int32_t i, float, std::string_view, const StepCalendar&, float) {
    note("objective", i);
    return true;
  };
  h.BIL_STEP = [this](int32_t i, float, std::span<const float>, std::string_view, const StepCalendar&, int32_t,
                      float, bool) {
    note("balance", i);
    return true;
  };
  ASSERT_TRUE(step());
  std::vector<std::string> expected;
  for (const std::string& k : kKeys) {
    auto add = [&](const std::string& what) { expected.push_back("1 " + what + " " + k); };
    auto values = [&](const char* module) {
      add(std::string(module) + " values 1");
      add(std::string(module) + " values 2");
    };
    add("temp mix");
    values("temp");
    add("qual mix");
    values("qual");
    add("control pre");
    if (has_step(k)) add("step");
    add("temp outflow");
    add("qual outflow");
    values("temp");
    values("qual");
    add("objective");
    add("balance");
    add("control post");
  }
  EXPECT_EQ(calls_, expected);
}

// The pass rule: while a switch is on, its module mixes every element's
// inflow in the first pass and in a repeated pass only the inflow of kinds
// other than 1, 2 and 6; its outflow side runs for every element in every
// pass. A switch that is off, or a slot that is not built, calls nothing.
TEST_F(TemperatureQualityPass, InflowIsMixedAgainOnlyWhereTheKindRemixes) {
  // A catchment that asks for a second pass.
  element_kind_table().of(KSYS_EZG).PASS_WANTED = [](int32_t) { return pass() <= 1; };
  settings().max_iteration = 2;
  // Mixed in a repeated pass: the reach (3), basin (5), reservoir (10) and
  // junction (9); not the kind-1 element, the inflow (6), the catchment (2).
  const std::vector<std::string> remixed = {"S1", "B1", "T1", "P1"};
  const struct {
    const char* what;
    bool temperature, quality;
    bool temperature_mix_built;
  } cases[] = {
      {"both off", false, false, true},
      {"temperature", true, false, true},
      {"quality", false, true, true},
      {"both", true, true, true},
      {"temperature without its mixing", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temperature_quality_ops_reset();
    install_modules(c.temperature_mix_built);
    switches(c.temperature, c.quality);
    calls_.clear();
    ASSERT_TRUE(step());
    ASSERT_EQ(pass(), 2);
    std::vector<std::string> got;
    for (const std::string& s : calls_)
      if (s.find("mix") != std::string::npos || s.find("outflow") != std::string::npos) got.push_back(s);
    std::vector<std::string> expected;
    for (const char* p : {"1", "2"}) {
      for (const std::string& k : kKeys) {
        const bool mix = std::string(p) == "1" || std::find(remixed.begin(), remixed.end(), k) != remixed.end();
        if (c.temperature && c.temperature_mix_built && mix) expected.push_back(std::string(p) + " temp mix " + k);
        if (c.quality && mix) expected.push_back(std::string(p) + " qual mix " + k);
        if (c.temperature) expected.push_back(std::string(p) + " temp outflow " + k);
        if (c.quality) expected.push_back(std::string(p) + " qual outflow " + k);
      }
    }
    EXPECT_EQ(got, expected);
    const size_t values = static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const std::string& s) {
      return s.find("values") != std::string::npos;
    }));
    // Each temperature object twice per element and pass; the substances'
    // values go into the state vector only while a control, an objective
    // or a balance reads it, and none does here.
    EXPECT_EQ(values, (c.temperature ? 2u : 0u) * 2 * 7 * 2);
  }
}

// The outflow side gets the summed inflow, the three outflows the step left
// and a volume: the new volume of the step's budget [m3], for temperature
// of the reach, basin and reservoir, for quality of the basin and reservoir
// (the kinds with a volume), absent for the rest (whose kinds report 7
// there). No reader but temperature and quality takes the state values here:
// they are computed for them.
TEST_F(TemperatureQualityPass, OutflowSideGetsOutflowsAndTheVolumeOfStorageKinds) {
  install_modules();
  switches(true, true);
  ASSERT_TRUE(step());
  // Inflows by hand: A1 4 (E1); S1 3 (A1's outlet 1, F1 gives 0); B1 3 (S1
  // passes its inflow on); T1 2.5 (B1's outlet 1); P1 1 (T1's outlet 1).
  const std::vector<OutflowCall> temperature = {
      {"F1", 0.0f, {0.0f, 0.0f, 0.0f}, std::nullopt}, {"E1", 0.0f, {4.0f, 0.0f, 0.0f}, std::nullopt},
      {"A1", 4.0f, {3.0f, 1.0f, 0.0f}, std::nullopt}, {"S1", 3.0f, {3.0f, 0.0f, 0.0f}, 30000.0f},
      {"B1", 3.0f, {2.5f, 0.5f, 0.0f}, 50000.0f},     {"T1", 2.5f, {1.0f, 1.0f, 0.5f}, 100000.0f},
      {"P1", 1.0f, {0.0f, 0.0f, 0.0f}, std::nullopt}};
  std::vector<OutflowCall> quality = temperature;
  quality[3].volume = std::nullopt;  // the reach hands its volume to temperature only
  quality[4].volume = 50000.0f;      // the budgets' volumes [m3]
  quality[5].volume = 100000.0f;
  EXPECT_EQ(temp_out_, temperature);
  EXPECT_EQ(qual_out_, quality);
}

// Before the kind's step the control sees the inflow-side temperature in the
// state buffer and the inflow-side quality published in the substance part;
// after the publication the objective sees the outflow-side quality and the
// control after the element the outflow-side temperature.
TEST_F(TemperatureQualityPass, ReadersSeeTheValuesOfTheirSide) {
  install_modules();
  switches(true, true);
  sys().DO_CONTROL = true;
  sys().DO_OBJECTIVE = true;
  std::vector<std::string> seen_by;
  auto c1a = [](const char* substance) { return std::to_string(ZUST_GETBYKEY("C1A", substance)); };
  SimHooks& h = sim_hooks();
  h.KTR_PRESTEP = [&, this](bool, bool, int32_t i, float, std::span<float>, std::span<float> v) {
    seen_by.push_back("pre " + key_of(i) + " T1Z " + std::to_string(v[static_cast<size_t>(slot_t1z_ - 1)]) +
                      " C1A " + c1a("NO3") + " " + c1a("PO4"));
    return true;
  };
  h.ZIEL_EVAL = [&](int32_t i, float, std::string_view, const StepCalendar&, float) {
    seen_by.push_back("objective " + key_of(i) + " C1A " + c1a("NO3") + " " + c1a("PO4"));
    return true;
  };
  h.KTR_POSTSTEP = [&, this](bool, bool, int32_t i, float, std::span<float>, std::span<float> v) {
    seen_by.push_back("post " + key_of(i) + " T1Z " + std::to_string(v[static_cast<size_t>(slot_t1z_ - 1)]));
    return true;
  };
  ASSERT_TRUE(step());
  std::vector<std::string> expected;
  for (int32_t i = 1; i <= 7; ++i) {
    const std::string k = kKeys[static_cast<size_t>(i - 1)];
    auto v = [](float x) { return std::to_string(x); };
    const float in = static_cast<float>(100 + i), out = static_cast<float>(200 + i);
    expected.push_back("pre " + k + " T1Z " + v(in) + " C1A " + v(in + 0.1f) + " " + v(in + 0.2f));
    expected.push_back("objective " + k + " C1A " + v(out + 0.1f) + " " + v(out + 0.2f));
    expected.push_back("post " + k + " T1Z " + v(out));
  }
  EXPECT_EQ(seen_by, expected);
}

// The switches of the run context follow the system's temperature and
// water-quality files.
TEST_F(TemperatureQualityPass, SwitchesFollowTheSystemsFiles) {
  const struct {
    bool tem, qua;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tem ? "TEM" : "-") + (c.qua ? " QUA" : " -"));
    test::SetupTest::SetUp();
    // The file switches the computation through the module's row.
    register_temperature(temperature_quality_ops(), module_object_ops(ModuleObject::TEMP),
                         module_setup_ops(ModuleObject::TEMP), module_update_ops(),
                         result_output_hooks());
    dir_.write("Sys.SYS", "");
    if (c.tem) dir_.write("Sys.TEM", "");
    if (c.qua) dir_.write("Sys.QUA", "");
    settings().path = path_;
    settings().system_name = "Sys";
    KindFiles files{};
    bool error = false, warning = false;
    SYS_OPEN_FILES(1, files, error, warning);
    ASSERT_FALSE(error);
    run_context_setup(sys(), settings());
    EXPECT_EQ(run_context().temperature_on, c.tem);
    EXPECT_EQ(run_context().quality_on, c.qua);
    test::SetupTest::TearDown();
    std::filesystem::remove(path_ + "Sys.TEM");
    std::filesystem::remove(path_ + "Sys.QUA");
  }
}

}  // namespace
}  // namespace qx
