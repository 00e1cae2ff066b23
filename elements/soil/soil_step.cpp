#include "elements/soil/soil_step.h"

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/lanes.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_options.h"
#include "network/run_context.h"

namespace qx {

namespace {

SoilStepState g_step;  // scratch values of one call

// The layer parameters of a hydrotope's step that depend only on the month
// values and on the hydrotope's build values, kept from its last step
// with the bits of those inputs (the key): a step whose inputs have the
// same bits takes them as they are. A key of zeros matches no step (the
// number of month values is never 0).
struct alignas(64) KeptParameters {
  // The key: the inputs of the layer parameters but the month values,
  // which their number stands for; kf, thickness and maximum infiltration
  // of the first four layers as the input holds them (the step reads three
  // and the top layer's maximum infiltration; the rest are the same
  // record's).
  struct Key {
    std::array<float, 4> kf{}, dicke{}, maxinf{};
    std::array<float, 2> kfint12{};  // the interflow factors of layers 1 and 2
    double slope = 0.0;
    uint64_t generation = 0;  // of the month values
    float kf3 = 0.0f;         // the kf factor of layer 3
    uint32_t switches = 0;    // the number of layers and the interflow of layer 2
  } key;
  struct Layer {
    double inf, kfexx, kfint, dicke;
  };
  std::array<Layer, BF_STEP_MAX_LAYERS> layer{};
  double maxinf = 0.0;
};
std::vector<KeptParameters> g_kept;  // by hydrotope slot
KeptParameters* g_kept_at = nullptr;     // g_kept.data()
size_t g_kept_n = 0;                     // g_kept.size()

using one_based::at;

// The signs of the seven functions: +1 adds to the layer, -1 removes.
constexpr std::array<double, BF_NFKT> SIGN = {1.0, -1.0, -1.0, 1.0, -1.0, -1.0, -1.0};

// A monthly pattern value; 1.0 for a month outside 1..12.
double pattern(const BfMonths& m, int32_t month) { return month >= 1 && month <= 12 ? m[at(month)] : 1.0; }

// The refusals and the test output lie off the step's path: they are not
// laid out within its code.
[[gnu::cold, gnu::noinline]] bool refuse(const BfStepInput& in, std::string_view why) {
  LOG_WRITE("Soil-moisture step of catchment " + std::string(in.KENSYS) + ", hydrotope " +
                std::to_string(in.hydrotope) + ": " + std::string(why),
            "ERROR");
  return false;
}

// The input with the values only the build of the functions and the
// output of their tables read: the input itself where it holds them, else
// a copy of it (kept until the next such call) with them written in.
[[gnu::cold, gnu::noinline]] const BfStepInput& with_build_values(const BfStepInput& in) {
  if (in.build_values == nullptr) return in;
  static BfStepInput full;
  full = in;
  in.build_values(in.build_source, full);
  full.build_values = nullptr;
  return full;
}

// The values of one call that the phases share.
// The step's rates are formed in place (form_rates), not set beforehand.
struct Pass {
  Pass(const BfStepInput& in, const SoilCalibrationState& cal, bool bfout, bool bffktout)
      : in(in), cal(cal), bfout(bfout), bffktout(bffktout) {}
  const BfStepInput& in;
  const SoilCalibrationState& cal;
  double Pr, Tp, Ep;  // [um/s]
  std::array<double, BF_STEP_MAX_LAYERS> QL;
  bool limited;          // the top layer's infiltration is limited by its function
  double maxinf;         // [um/s] maximum infiltration of the top layer (set by the layer parameters)
  double inf_scale;      // [um/s] the top layer's scale of infiltration (set by the downward pass)
  bool bfout, bffktout;
  bool restricted = false;  // a layer could not pass on its water in the downward pass
};

// Explicit method in the downward pass.
bool explicit_down(int32_t option, int32_t L, bool restricted, const Pass& p) {
  if (option == 0) return false;  // the run's usual option: the solver throughout
  switch (option) {
    case 1: return L >= 2 && !restricted;
    case 2: return p.in.P <= 0.0 ? L >= 2 : L >= 2 && !restricted;
    case 3: return p.Pr > 0.0 ? L >= 2 : true;
    case 4: return true;
    default: return false;
  }
}

// Explicit method in the upward pass.
bool explicit_up(int32_t option, int32_t L, const Pass& p) {
  if (option == 0) return false;
  switch (option) {
    case 2: return p.in.P <= 0.0 && L >= 2;
    case 3: return p.Pr <= 0.0 || L >= 2;
    case 4: return true;
    default: return false;
  }
}

bool solve(const Pass& p, int32_t L, bool use_explicit) {
  SoilStepState& s = g_step;
  const BODSCH_RECORD& o = *s.objects[at(L)];
  double& v = s.BFAKT[at(L)];
  if (use_explicit) {
    BF_SOLVE_EXPLICIT(p.in.step, o, v, v, s.PROZ, s.scales[at(L)]);
    return true;
  }
  // The layer's terms, made with the state and the step's scales of the
  // layer, pointed at the object of each call: its counts and axis scales,
  // its layout and the views kept with its set of tables.
  // Every call starts from the layer's storage at the start of the step
  // (BFAKT = BFTMP), which the solver leaves as it was: the end goes to
  // BFAKT straight.
  // The terms view the axis scales of a built layer between the calls,
  // which are those of an object of the quickest form: its call leaves
  // them as they are; any other call views the object's own and then the
  // built ones again.
  StorageTerms& terms = s.terms[at(L)];
  if (o.layout_direct) [[likely]] {
    bf_layer_terms_direct(terms, o);
    return bf_solve_layer_direct(s.call, terms, s.results, o, s.BFTMP[at(L)], v);
  }
  bf_layer_terms_step(terms, o);
  const bool ok = bf_solve_layer(s.call, terms, s.results, o, s.BFTMP[at(L)], v);
  terms.BELAX = BF_BUILT_AXIS_SCALES;
  return ok;
}

// Overflow turned into less infiltration, then the signed rates of layer
// L; returns what the layer passes on, |percolation| - |capillary rise|
// (the magnitudes of the signed rates are those of the solver's).
// `overflow`: |q[6]| > 0, as the caller found it.
double settle_rates(int32_t L, int32_t d, bool overflow) {
  SoilStepState& s = g_step;
  BfRates& q = s.PROZ;
  if (overflow) {
    q[0] -= std::fabs(q[6]);
    if (q[0] >= 0.0) {
      q[6] = 0.0;
    } else {
      q[6] = std::fabs(q[0]) * SIGN[6];
      q[0] = 0.0;
    }
  }
  BfRates& r = s.PROZRATE[at(L)];
  r[0] = L >= 2 && d == 4 ? q[0] : std::fabs(q[0]) * SIGN[0];
  // The signs of functions 2..7 are fixed: -1, -1, +1, -1, -1, -1.
  static_assert(SIGN[1] == -1.0 && SIGN[2] == -1.0 && SIGN[3] == 1.0 && SIGN[4] == -1.0 && SIGN[5] == -1.0 &&
                SIGN[6] == -1.0);
  // A magnitude with a sign is the value with its sign bit set (-) or
  // cleared (+): the same bits, formed two by two on the bit patterns.
  lanes::put_signed2<true, true>(&r[1], &q[1]);
  lanes::put_signed2<false, true>(&r[3], &q[3]);
  lanes::put_signed2<true, true>(&r[5], &q[5]);
  return std::fabs(q[1]) - std::fabs(q[3]);
}

[[gnu::cold, gnu::noinline]] void write_tables(const Pass& p, int32_t L) {
  const SoilStepState& s = g_step;
  const BfStepInput& in = with_build_values(p.in);
  for (int32_t f = 1; f <= BF_NFKT; ++f)
    BF_FKT_WRITETABLE(BF_FKTTABLE_UNIT, in.AKTDATUM, f, in.KENSYS, in.hydrotope, L, in.INWP[at(L)], in.INFK[at(L)],
                      in.INGPV[at(L)], s.DICKE[at(L)], *s.objects[at(L)], s.scales[at(L)]);
}

[[gnu::cold, gnu::noinline]] bool test_record(const Pass& p, std::string_view text, std::string_view label, int32_t L,
                                              double a, double b, double c) {
  const SoilStepState& s = g_step;
  return BF_TESTOUT_LAYER(BF_TESTOUT_UNIT, text, p.in.KENSYS, p.in.hydrotope, label, p.in.step, L, s.DICKE[at(L)],
                          s.BFTMP[at(L)], s.BFAKT[at(L)], s.PROZRATE[at(L)], a, b, c);
}

// Fixed exchange of layer 1 with the whole input: the layer again from the
// start of the step, by the solver (its infiltration is then the fixed
// inflow, which the caller marks).
bool restart_layer1(const Pass& p, double inflow) {
  SoilStepState& s = g_step;
  BfLayerScales& c = s.scales[0];
  s.BFAKT[0] = s.BFTMP[0];
  c[0] = inflow;
  c[1] = 0.0;
  return solve(p, 1, false);
}

}  // namespace

void SoilStepState::point_views() {
  for (size_t k = 0; k < terms.size(); ++k) terms[k] = bf_layer_terms_base(scales[k]);
  results.PROZMIT = PROZ;
}

SoilStepState& soil_step_state() { return g_step; }
void soil_step_reset() {
  g_step = SoilStepState();
  g_kept.clear();
  g_kept_at = nullptr;
  g_kept_n = 0;
}

[[gnu::cold, gnu::noinline]] bool BF_TESTOUT_LAYER(int32_t unit, std::string_view text, std::string_view kensys,
                                                   int32_t hydrotope, std::string_view label, int32_t step,
                                                   int32_t layer, double dicke, double bftmp, double bfakt,
                                                   const BfRates& rates, double a, double b, double c) {
  std::string line;
  if (!is_blank_text(text)) {
    line = " ";
    line += text;
    unit_write_line(unit, line);
    line.clear();
  }
  put_X(line, 1);
  put_A(line, kensys, 4);
  put_X(line, 1);
  put_I(line, hydrotope, 4);
  put_X(line, 1);
  put_A(line, label, 3);
  put_X(line, 1);
  put_I(line, layer, 3);
  const double dt = static_cast<double>(step);
  double amounts = 0.0;
  const auto real = [&](double v) {
    put_X(line, 1);
    put_F(line, v, 12, 6);
  };
  real(bfakt / (dicke * 1000.0));
  real(bftmp / 1000.0);
  real(bfakt / 1000.0);
  real(a);
  real(b * dt / 1000.0);
  real(c);
  for (double r : rates) {
    real(r * dt / 1000.0);
    amounts += r * dt / 1000.0;
  }
  real(bfakt / 1000.0 - (bftmp / 1000.0 + b * dt / 1000.0 + amounts));
  unit_write_line(unit, line);
  return true;
}

namespace {

// The step's rates into r (BfStepRates or the step's own Pass, which have
// the same members).
// `interconnected`: the run's soils are interconnected.
template <typename Rates>
[[gnu::always_inline]] inline void form_rates(const BfStepInput& in, Rates& r, bool interconnected) {
  const SoilCalibrationState& cal = soil_calibration_state();
  const bool lateral = interconnected || in.lateral_switch;
  const double dt = static_cast<double>(in.step);
  if (lateral) {
    for (int32_t L = 1; L <= BF_STEP_MAX_LAYERS; ++L) r.QL[at(L)] = 1000.0 * in.lateral[at(L)] / dt;
  } else {
    r.QL = {};
  }
  r.Pr = 1000.0 * in.P / dt;
  const double Ph = 3600.0 * in.P / dt;  // [mm/h]
  r.Tp = 1000.0 * in.R / dt;
  const double E0 = std::max(in.R, in.Q);
  double E = E0;
  const int32_t evaporation_mode = soil_options().evaporation_mode;
  if (evaporation_mode == 2) {
    E = E0 * (86400.0 / dt) * std::exp(-0.6 * static_cast<double>(in.lai));
  } else if (evaporation_mode == 4) {
    E = E0 * (1.0 - static_cast<double>(in.coverage) / 100.0);
  }
  r.Ep = 1000.0 * E / dt;
  r.limited = cal.BF_CALC_POTINF != 0 || !(Ph < static_cast<double>(in.INKF[0]));
}

}  // namespace

BfStepRates bf_step_rates(const BfStepInput& in) {
  BfStepRates r;
  form_rates(in, r, run_context().soil_interconnected);
  return r;
}

namespace {

// The values of layer k that only the build of its functions reads.
void build_values(const BfStepInput& in, size_t k) {
  SoilStepState& s = g_step;
  s.MAXKAP[k] = static_cast<double>(in.INMAXKAP[k]) * 1000.0 / 3600.0;
  s.WP[k] = static_cast<double>(in.INWP[k]) * 1000.0;
  s.FK[k] = static_cast<double>(in.INFK[k]) * 1000.0;
  s.GPV[k] = static_cast<double>(in.INGPV[k]) * 1000.0;
}

// The switches of the key: the number of layers and the interflow of layer 2.
uint32_t key_switches(const BfStepInput& in, int32_t NL) {
  return static_cast<uint32_t>(NL) | static_cast<uint32_t>(in.layer2_interflow) << 8;
}

KeptParameters::Key parameters_key(const BfStepInput& in, uint64_t generation, int32_t NL) {
  KeptParameters::Key k;
  std::memcpy(k.kf.data(), in.INKF.data(), sizeof k.kf);
  std::memcpy(k.dicke.data(), in.INDICKE.data(), sizeof k.dicke);
  std::memcpy(k.maxinf.data(), in.INMAXINF.data(), sizeof k.maxinf);
  k.kfint12 = {in.kfint1_factor, in.kfint2_factor};
  k.slope = in.slope;
  k.generation = generation;
  k.kf3 = in.kf3_factor;
  k.switches = key_switches(in, NL);
  return k;
}

// Whether the key's bits are those of the input's (the same fields as
// parameters_key): the three blocks of four values sixteen bytes at a
// time, the rest eight bytes at a time.
bool key_holds(const KeptParameters::Key& k, const BfStepInput& in, uint64_t generation, int32_t NL) {
  // The input's two factors lie side by side, as the key's; the key's kf3
  // factor and switches fill eight bytes.
  static_assert(offsetof(BfStepInput, kfint2_factor) == offsetof(BfStepInput, kfint1_factor) + sizeof(float));
  static_assert(offsetof(KeptParameters::Key, switches) == offsetof(KeptParameters::Key, kf3) + sizeof(float));
  static_assert(std::endian::native == std::endian::little, "the kf3 factor is the word's low half");
  const void* const given[3] = {in.INKF.data(), in.INDICKE.data(), in.INMAXINF.data()};
  const void* const kept[3] = {k.kf.data(), k.dicke.data(), k.maxinf.data()};
  uint64_t factors = 0, kept_factors = 0, kept_word = 0;
  std::memcpy(&factors, &in.kfint1_factor, 8);
  std::memcpy(&kept_factors, k.kfint12.data(), 8);
  std::memcpy(&kept_word, &k.kf3, 8);
  const uint64_t word =
      std::bit_cast<uint32_t>(in.kf3_factor) | static_cast<uint64_t>(key_switches(in, NL)) << 32;
  const uint64_t rest = (generation ^ k.generation) | (factors ^ kept_factors) |
                        (std::bit_cast<uint64_t>(in.slope) ^ std::bit_cast<uint64_t>(k.slope)) | (word ^ kept_word);
  return (lanes::blocks_differ(given, kept) | rest) == 0;
}

// The step's own month values, where the input's are not of its month and
// temperature: off the step's path, kept until the next such call.
[[gnu::cold, gnu::noinline]] const BfStepInput::MonthValues& own_month_values(const BfStepInput& in) {
  static BfStepInput::MonthValues own;
  own = bf_step_month_values(in);
  return own;
}

// The layer parameters of NL layers; with kBuildValues also those only the
// build of the functions reads (the step forms them for the layers it
// builds). `kept`, where given, receives the parameters of a step that
// succeeds.
template <int32_t NL, bool kBuildValues>
bool form_layer_parameters(const BfStepInput& in, const BfStepInput::MonthValues& m, double& maxinf,
                           KeptParameters* kept) {
  SoilStepState& s = g_step;
  const BfMoistureTable& bf = *in.BF;
  const double g = in.slope;
  const double slope_share = g / std::sqrt(g * g + 1.0);
  // The layer objects by slot, as BODSCH_GET finds them, bounded once.
  const std::span<const std::unique_ptr<BODSCH_RECORD>> objects = soil_state_detail::state.BODSCHCONT.records();
  double mx = 0.0;
#pragma GCC unroll 3
  for (int32_t L = 1; L <= NL; ++L) {
    const size_t k = at(L);
    double kf = static_cast<double>(in.INKF[k] * m.faktor_kf[k]);
    double ki = 0.0;
    if (L == 1) {
      kf *= m.kf1;
      kf *= m.kf1_frozen;
      double mi = static_cast<double>(in.INMAXINF[0] * m.faktor_maxinf);
      if (mi < kf || m.frozen) mi = kf;
      ki = static_cast<double>(in.INKF[0]) * slope_share * m.faktor_kfint[0] * m.kf1int *
           static_cast<double>(in.kfint1_factor);
      ki *= m.kfint1_kf1;
      ki *= m.kfint1_frozen;
      mx = mi * 1000.0 / 3600.0;
    } else if (L == 2) {
      kf *= m.kf2;
      if (in.layer2_interflow)
        ki = static_cast<double>(in.INKF[1]) * slope_share * m.faktor_kfint[1] * m.kf2int *
             static_cast<double>(in.kfint2_factor);
    } else {
      kf *= m.kf3 * static_cast<double>(in.kf3_factor);
    }
    const double kfexx = kf * 1000.0 / 3600.0;
    const double kfint = ki * 1000.0 / 3600.0;
    s.KFEXX[k] = kfexx;
    s.KFINT[k] = kfint;
    if constexpr (kBuildValues) build_values(in, k);
    const double dicke = static_cast<double>(in.INDICKE[k]) * m.dicke[k];
    s.DICKE[k] = dicke;
    if (!(dicke > 0.0)) {
      maxinf = mx;
      return refuse(in, "layer " + std::to_string(L) + " has no thickness");
    }
    const double v = bf[k][1] * dicke * 1000.0;
    s.BFAKT[k] = v;
    s.BFTMP[k] = v;
    // Slot 0 and below wrap past the end.
    const size_t slot = static_cast<size_t>(in.BODSCHID[k]) - 1;
    BODSCH_RECORD* o = slot < objects.size() ? objects[slot].get() : nullptr;
    if (o == nullptr) {
      maxinf = mx;
      return refuse(in, "layer " + std::to_string(L) + " has no soil-layer object");
    }
    s.objects[k] = o;
    // The infiltration table of the top layer is relative to the scale its
    // build gave it: the maximum infiltration, plus kf where infiltration
    // adds the kf. The step keeps these scales with its own; the object's
    // take them where they are asked for alone.
    const double inf = L == 1 && m.inf_plus_kf ? mx + kfexx : mx;
    if constexpr (kBuildValues) {
      o->SKALY_BASIC[0] = inf;
      o->SKALY_BASIC[1] = kfexx;
      o->SKALY_BASIC[2] = kfint;
    } else {
      BfLayerScales& c = s.scales[k];
      c[1] = inf;
      c[2] = kfexx;
      c[3] = kfint;
    }
    if (kept != nullptr) kept->layer[k] = {inf, kfexx, kfint, dicke};
  }
  maxinf = mx;
  if (kept != nullptr) kept->maxinf = mx;
  return true;
}

// The month values the step takes: the input's where they are of its month
// and temperature, else its own.
const BfStepInput::MonthValues& step_month_values(const BfStepInput& in) {
  const BfStepInput::MonthValues& given = in.month_values;
  return given.formed && given.month == in.month && std::bit_cast<uint32_t>(given.T) == std::bit_cast<uint32_t>(in.T)
             ? given
             : own_month_values(in);
}

template <int32_t NL, bool kBuildValues>
bool layer_parameters(const BfStepInput& in, double& maxinf) {
  return form_layer_parameters<NL, kBuildValues>(in, step_month_values(in), maxinf, nullptr);
}

// The kept parameters of hydrotope slot h (1..), the store grown to hold
// it; nullptr for a slot below 1.
[[gnu::cold, gnu::noinline]] KeptParameters* grow_kept(int32_t h) {
  if (h < 1) return nullptr;
  const size_t n = static_cast<size_t>(h);
  g_kept.resize(std::max(n, 2 * g_kept.size()));
  g_kept_at = g_kept.data();
  g_kept_n = g_kept.size();
  return &g_kept[n - 1];
}

// The layer parameters formed and, with `kept`, kept with their key.
template <int32_t NL>
bool form_and_keep(const BfStepInput& in, const BfStepInput::MonthValues& m, double& maxinf, KeptParameters* kept) {
  if (kept == nullptr) return form_layer_parameters<NL, false>(in, m, maxinf, nullptr);
  kept->key = {};
  if (!form_layer_parameters<NL, false>(in, m, maxinf, kept)) return false;
  kept->key = parameters_key(in, m.generation, NL);
  return true;
}

// The step's layer parameters: those kept with the hydrotope of the top
// layer's object where the key holds the bits of their inputs, else formed
// (and kept).
template <int32_t NL>
bool step_layer_parameters(const BfStepInput& in, const BfStepInput::MonthValues& m, double& maxinf) {
  const std::span<const std::unique_ptr<BODSCH_RECORD>> objects = soil_state_detail::state.BODSCHCONT.records();
  // Slot 0 and below wrap past the end; without an object the forming
  // refuses the step.
  const size_t slot0 = static_cast<size_t>(in.BODSCHID[0]) - 1;
  BODSCH_RECORD* o0 = slot0 < objects.size() ? objects[slot0].get() : nullptr;
  if (o0 == nullptr || m.generation == 0) return form_layer_parameters<NL, false>(in, m, maxinf, nullptr);
  const size_t h = static_cast<size_t>(o0->hydrotope) - 1;
  if (h >= g_kept_n) return form_and_keep<NL>(in, m, maxinf, grow_kept(o0->hydrotope));
  // The store's records lie on their alignment (the vector's allocation
  // keeps it): the key is compared with aligned loads.
  KeptParameters* kept =
      static_cast<KeptParameters*>(__builtin_assume_aligned(g_kept_at + h, alignof(KeptParameters)));
  if (!key_holds(kept->key, in, m.generation, NL)) return form_and_keep<NL>(in, m, maxinf, kept);
  SoilStepState& s = g_step;
  const BfMoistureTable& bf = *in.BF;
#pragma GCC unroll 3
  for (int32_t L = 1; L <= NL; ++L) {
    const size_t k = at(L);
    const KeptParameters::Layer& p = kept->layer[k];
    const double inf = p.inf, kfexx = p.kfexx, kfint = p.kfint, dicke = p.dicke;
    s.KFEXX[k] = kfexx;
    s.KFINT[k] = kfint;
    s.DICKE[k] = dicke;
    const double v = bf[k][1] * dicke * 1000.0;
    s.BFAKT[k] = v;
    s.BFTMP[k] = v;
    BODSCH_RECORD* o = o0;
    if (L > 1) {
      const size_t slot = static_cast<size_t>(in.BODSCHID[k]) - 1;
      o = slot < objects.size() ? objects[slot].get() : nullptr;
      if (o == nullptr) {
        maxinf = kept->maxinf;
        return refuse(in, "layer " + std::to_string(L) + " has no soil-layer object");
      }
    }
    s.objects[k] = o;
    BfLayerScales& c = s.scales[k];
    c[1] = inf;
    c[2] = kfexx;
    c[3] = kfint;
  }
  maxinf = kept->maxinf;
  return true;
}

// Whether a and b hold the same bits in every value the layer parameters
// read (the month, the temperature and the number aside).
bool same_month_values(const BfStepInput::MonthValues& a, const BfStepInput::MonthValues& b) {
  using M = BfStepInput::MonthValues;
  static_assert(sizeof(M) == 152, "a value added to the month values is compared here where the layer parameters read it");
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
  return same(a.frozen, b.frozen) && same(a.inf_plus_kf, b.inf_plus_kf) && same(a.faktor_maxinf, b.faktor_maxinf) &&
         same(a.faktor_kf, b.faktor_kf) && same(a.faktor_kfint, b.faktor_kfint) && same(a.kf1, b.kf1) &&
         same(a.kf2, b.kf2) && same(a.kf3, b.kf3) && same(a.kf1int, b.kf1int) && same(a.kf2int, b.kf2int) &&
         same(a.kf1_frozen, b.kf1_frozen) && same(a.kfint1_frozen, b.kfint1_frozen) &&
         same(a.kfint1_kf1, b.kfint1_kf1) && same(a.dicke, b.dicke);
}

}  // namespace

BfStepInput::MonthValues bf_step_month_values(const BfStepInput& in) {
  const SoilCalibrationState& cal = soil_calibration_state();
  BfStepInput::MonthValues m;
  m.formed = true;
  m.month = in.month;
  m.T = in.T;
  m.inf_plus_kf = cal.BF_INF_PLUS_KF;
  m.faktor_maxinf = cal.BF_FAKTOR_MAXINF;
  m.faktor_kf = cal.BF_FAKTOR_KF;
  m.faktor_kfint = {static_cast<double>(cal.BF_FAKTOR_KFINT[0]), static_cast<double>(cal.BF_FAKTOR_KFINT[1])};
  m.kf1 = pattern(cal.BF_FAKTOR_KF1JGG, in.month);
  m.kf2 = pattern(cal.BF_FAKTOR_KF2JGG, in.month);
  m.kf3 = pattern(cal.BF_FAKTOR_KF3JGG, in.month);
  m.kf1int = pattern(cal.BF_FAKTOR_KF1INTJGG, in.month);
  m.kf2int = pattern(cal.BF_FAKTOR_KF2INTJGG, in.month);
  if (cal.BF_KFINT1_TIMES_KF1) m.kfint1_kf1 = static_cast<double>(cal.BF_FAKTOR_KF[0]);
  // The frozen top layer: at or below the end temperature kf keeps 0.5 %,
  // between the two temperatures it falls linearly.
  const double T = static_cast<double>(in.T);
  double r = 0.0;
  m.frozen = true;
  if (T <= cal.BF_KFTEMP_E) {
    r = 0.995;
    m.kf1_frozen = static_cast<double>(1.0f - 0.995f);
  } else if (T <= cal.BF_KFTEMP_A) {
    r = std::min(0.995, (T - cal.BF_KFTEMP_A) / (cal.BF_KFTEMP_E - cal.BF_KFTEMP_A));
    m.kf1_frozen = 1.0 - r;
  } else {
    m.frozen = false;
  }
  if (m.frozen) m.kfint1_frozen = 1.0 - r;
  if (cal.BF_USE_DICKE_FACTOR)
    for (size_t k = 0; k < m.dicke.size(); ++k) m.dicke[k] = static_cast<double>(cal.BF_FAKTOR_DICKE[k]);
  m.soil_interconnected = run_context().soil_interconnected;
  const SoilLayersState& sw = soil_layers_state();
  m.plain = cal.BF_CALC_OPTION == 0 && !sw.bfout && !sw.bffktout;
  // The number of these values: the last forming's where they are the same
  // bits, else the next.
  static BfStepInput::MonthValues last;
  static uint64_t numbered = 0;
  if (numbered == 0 || !same_month_values(m, last)) {
    ++numbered;
    last = m;
  }
  m.generation = numbered;
  return m;
}

bool bf_layer_parameters(const BfStepInput& given, double& maxinf) {
  const BfStepInput& in = with_build_values(given);
  switch (in.NL) {
    case 1: return layer_parameters<1, true>(in, maxinf);
    case 2: return layer_parameters<2, true>(in, maxinf);
    case 3: return layer_parameters<3, true>(in, maxinf);
    default:
      if (in.NL >= 1) return refuse(in, "number of soil layers " + std::to_string(in.NL) + " not 1..3");
      maxinf = 0.0;
      return true;
  }
}

namespace {

// The functions of the layers whose objects are not built yet.
template <int32_t NL>
bool build_functions(const Pass& p) {
  SoilStepState& s = g_step;
  bool any_recalc = false;
#pragma GCC unroll 3
  for (int32_t L = 1; L <= NL; ++L) any_recalc = any_recalc || s.objects[at(L)]->ISRECALC;
  if (!any_recalc) return true;
  const BfStepInput& in = with_build_values(p.in);
  for (int32_t L = 1; L <= NL; ++L) {
    const size_t k = at(L);
    BODSCH_RECORD& o = *s.objects[k];
    if (!o.ISRECALC) continue;
    build_values(in, k);
    BfLayerFunctionInput f;
    f.layer = L;
    f.kind = in.BOART[k];
    f.dicke = s.DICKE[k];
    f.wp = s.WP[k];
    f.fk = s.FK[k];
    f.gpv = s.GPV[k];
    f.ptaw = static_cast<double>(in.p);
    f.maxinf = p.maxinf;
    f.kfexx = s.KFEXX[k];
    f.kfint = s.KFINT[k];
    f.maxkap = s.MAXKAP[k];
    f.interflow_by_kind = in.interflow_by_kind;
    f.layer2_interflow = in.layer2_interflow;
    if (!bf_build_layer_functions(o, f)) return refuse(in, "soil-water functions of layer " + std::to_string(L));
    // The step of a build takes the scales the build gave the layer.
    BfLayerScales& c = s.scales[k];
    c[1] = o.SKALY_BASIC[0];
    c[2] = o.SKALY_BASIC[1];
    c[3] = o.SKALY_BASIC[2];
  }
  return true;
}

// The downward pass: each layer from the top with what the layer above
// passed on; marks the pass restricted where a layer could not take it.
// kPlain: the solver throughout, no test output (the run's usual form).
template <int32_t NL, bool kPlain>
bool downward_pass(Pass& p) {
  SoilStepState& s = g_step;
  const BfStepInput& in = p.in;
  const SoilCalibrationState& cal = p.cal;
  const int32_t option = cal.BF_CALC_OPTION;
  bool& restricted = p.restricted;
  const bool stau_off = cal.BF_CALC_STAU == 0;  // a layer takes at most its kf
  // What the layer above passed on: its percolation less its capillary
  // rise (the magnitudes of its settled rates 2 and 4).
  double passed = 0.0;
#pragma GCC unroll 3
  for (int32_t L = 1; L <= NL; ++L) {
    const size_t k = at(L);
    const BODSCH_RECORD& o = *s.objects[k];
    BfLayerScales& c = s.scales[k];
    const std::array<double, BF_NFKT>& b = o.SKALY_BASIC;
    // The solver's scales of the layer, each entry written once: the
    // inflow (0 plus the lateral inflow, layer 1 the surface water first
    // where its infiltration is not limited), then the scales of the
    // layer parameters with the step's own in place of the infiltration
    // of every layer, the basic scales of the object with the step's own
    // in place of the evaporation of layer 1 and the transpiration of
    // layer 2.
    bool set0 = false;  // the infiltration is the fixed inflow
    int32_t d = 2;
    if (L == 1) {
      set0 = !p.limited;
      p.inf_scale = c[1];
      c[0] = (p.limited ? 0.0 : p.Pr) + p.QL[0];
      if (!p.limited) c[1] = 0.0;
      c[5] = p.Ep;
    } else {
      double x = passed;
      d = x >= 0.0 ? 2 : 4;
      if (stau_off && s.KFEXX[k] <= x) {
        x = s.KFEXX[k];
        restricted = true;
      }
      c[0] = 0.0 + p.QL[k];
      c[1] = x;
    }
    // The basic scales taken as they are, two or four at a time (the same
    // bits).
    if (L == 1) {
      c[4] = b[3];
      std::memcpy(&c[6], &b[5], 2 * sizeof(double));
    } else if (L == 2) {
      std::memcpy(&c[4], &b[3], 2 * sizeof(double));
      c[6] = std::max(0.0, p.Tp - std::fabs(s.PROZRATE[0][4]));
      c[7] = b[6];
    } else {
      std::memcpy(&c[4], &b[3], 4 * sizeof(double));
    }
    if (!kPlain && p.bffktout) write_tables(p, L);
    if (!solve(p, L, !kPlain && explicit_down(option, L, restricted, p))) return false;
    if (L == 1 && p.limited && (std::fabs(s.PROZ[0]) > p.Pr || in.fixed_input)) {
      if (!restart_layer1(p, p.Pr + p.QL[0])) return false;
      set0 = true;
    }
    if (set0) s.PROZ[0] = (L == 1 ? p.Pr : c[0]) * SIGN[0];
    const bool overflow = std::fabs(s.PROZ[6]) > 0.0;
    if (overflow) restricted = true;
    passed = settle_rates(L, d, overflow);
    if (!kPlain && p.bfout) {
      const bool top = L == 1;
      if (!test_record(p, top ? in.AKTDATUM : std::string_view(), "o_u", L, top ? in.P : 0.0, p.QL[k],
                       top ? p.Pr - std::fabs(s.PROZRATE[0][0]) : 0.0))
        return false;
    }
  }
  return true;
}

// The upward pass: a layer whose water the layer below did not take is
// computed again with that exchange fixed.
template <int32_t NL, bool kPlain>
bool upward_pass(const Pass& p) {
  SoilStepState& s = g_step;
  const BfStepInput& in = p.in;
  const SoilCalibrationState& cal = p.cal;
  const int32_t option = cal.BF_CALC_OPTION;
  const double dt = static_cast<double>(in.step);
  s.upward_pass = true;
#pragma GCC unroll 3
  for (int32_t L = NL - 1; L >= 1; --L) {
    const size_t k = at(L);
    const BODSCH_RECORD& o = *s.objects[k];
    BfLayerScales& c = s.scales[k];
    const BfRates& below = s.PROZRATE[at(L + 1)];
    const BfRates& own = s.PROZRATE[k];
    const double x = std::fabs(own[1]) - std::fabs(own[3]);
    if (!(std::fabs(below[0] - x) * dt > 0.001 || std::fabs(below[6]) > 0.0)) continue;
    s.BFAKT[k] = s.BFTMP[k];
    c[0] = 0.0;
    bool set0 = false;  // the infiltration is the fixed inflow
    int32_t d = x >= 0.0 ? 2 : 4;
    bool limited_up = false;
    if (L == 1) {
      if (cal.BF_CALC_POTINF == 0 && !(s.KFEXX[0] < p.Pr)) {
        c[0] = p.Pr;
        c[1] = 0.0;
        set0 = true;
      } else {
        limited_up = true;
        c[1] = p.inf_scale;
      }
      c[0] += p.QL[0];
      c[5] = o.SKALY_BASIC[4] * std::max(0.0, p.Ep - std::fabs(s.PROZRATE[1][5]));
    } else {
      const BfRates& above = s.PROZRATE[at(L - 1)];
      double y = std::fabs(above[1]) - std::fabs(above[3]);
      d = y >= 0.0 ? 2 : 4;
      if (cal.BF_CALC_STAU == 0 && s.KFEXX[k] <= y) y = s.KFEXX[k];
      c[1] = y;
    }
    const double exchange = below[0];  // taken by the layer below (signed)
    c[0] -= exchange;
    c[2] = 0.0;
    c[4] = 0.0;
    // The exchange with the layer below is fixed: as percolation or as
    // capillary rise.
    const bool set1 = d == 2, set3 = d == 4;
    if (L == 2) c[6] = std::max(0.0, p.Tp - std::fabs(s.PROZRATE[0][4])) * o.SKALY_BASIC[5];
    if (!kPlain && p.bffktout) write_tables(p, L);
    const double returned = std::fabs(below[6]);
    c[0] += returned + (L == 2 ? p.QL[1] : 0.0) + (L == 3 ? p.QL[2] : 0.0);
    if (!solve(p, L, !kPlain && explicit_up(option, L, p))) return false;
    if (L == 1 && limited_up && (std::fabs(s.PROZ[0]) > p.Pr || in.fixed_input)) {
      double inflow = p.Pr + std::fabs(s.PROZRATE[1][6]);
      if (set1) inflow -= s.PROZRATE[1][0];
      if (set3) inflow -= s.PROZRATE[1][0];
      if (!restart_layer1(p, inflow + p.QL[0])) return false;
      set0 = true;
    }
    if (set0) s.PROZ[0] = (L == 1 ? p.Pr : c[0]) * SIGN[0];
    if (set1) s.PROZ[1] = std::fabs(exchange) * SIGN[1];
    if (set3) s.PROZ[3] = std::fabs(exchange) * SIGN[3];
    settle_rates(L, d, std::fabs(s.PROZ[6]) > 0.0);
    if (!kPlain && p.bfout) {
      const bool top = L == 1;
      if (!test_record(p, std::string_view(), "u_o", L, top ? in.P : 0.0, p.QL[k],
                       top ? p.Pr - std::fabs(s.PROZRATE[0][0]) : 0.0))
        return false;
    }
  }
  return true;
}

// The layers' moisture at the end of the step and the step's amounts [mm].
template <int32_t NL, bool kPlain>
bool results(const Pass& p, BfMoistureTable& bf, BfStepResult& out) {
  const SoilStepState& s = g_step;
  const BfStepInput& in = p.in;
  const double mm = static_cast<double>(in.step) / 1000.0;
#pragma GCC unroll 3
  for (int32_t L = 1; L <= NL; ++L) bf[at(L)][0] = s.BFAKT[at(L)] / 1000.0 / s.DICKE[at(L)];
  const BfRates& top = s.PROZRATE[0];
  out.surface_excess = std::max(0.0, p.Pr - std::fabs(top[0])) * mm;
  out.overflow = std::fabs(top[6]) * mm;
  const BfRates& bottom = s.PROZRATE[at(NL)];
  out.percolation = (std::fabs(bottom[1]) - std::fabs(bottom[3])) * mm;
  // Evaporation and transpiration (functions 5 and 6, side by side) summed
  // over the layers from 0 in the layers' order, each lane as alone.
  static_assert(sizeof(BfRates) == BF_NFKT * sizeof(double), "the layers' rates lie one after the other");
  lanes::magnitude_sums2(&s.PROZRATE[0][4], BF_NFKT, NL, mm, out.evaporation, out.transpiration);
  out.infiltration = std::fabs(top[0]) * mm;
  out.interflow1 = std::fabs(top[2]) * mm;
  out.interflow2 = NL >= 2 ? std::fabs(s.PROZRATE[1][2]) * mm : 0.0;
  if (!kPlain && p.bfout) {
    for (int32_t L = 1; L <= NL; ++L) {
      const double a = L == 1 ? in.P : 0.0;
      const double b = L <= 2 ? p.QL[at(L)] : 0.0;
      const double c = L == 1 ? out.surface_excess : 0.0;
      if (!test_record(p, std::string_view(), "erg", L, a, b, c)) return false;
    }
  }
  return true;
}

// The step of NL layers: every loop over the layers has a known length.
template <int32_t NL, bool kPlain>
bool layers_step_form(Pass& p, BfStepResult& out) {
  if (!downward_pass<NL, kPlain>(p)) return false;
  if constexpr (NL > 1) {
    if (p.restricted && !upward_pass<NL, kPlain>(p)) return false;
  }
  return results<NL, kPlain>(p, *p.in.BF, out);
}

// The step of NL layers in the form kPlain (the usual run: the solver
// throughout, no test output; its own values, which no routine off the
// step's path sees).
template <int32_t NL, bool kPlain>
bool layers_step_in(const BfStepInput& in, const BfStepInput::MonthValues& m, BfStepResult& out) {
  Pass p(in, soil_calibration_state(), false, false);
  if constexpr (!kPlain) {
    const SoilLayersState& sw = soil_layers_state();
    p.bfout = sw.bfout;
    p.bffktout = sw.bffktout;
    if (p.bfout && !unit_is_connected(BF_TESTOUT_UNIT)) BF_TESTOUT(BF_TESTOUT_UNIT);
  }
  form_rates(in, p, m.soil_interconnected);
  if (!step_layer_parameters<NL>(in, m, p.maxinf)) return false;
  if (!build_functions<NL>(p)) return false;
  return layers_step_form<NL, kPlain>(p, out);
}

template <int32_t NL>
bool layers_step(const BfStepInput& in, BfStepResult& out) {
  // The calculation option and the test switches are fixed for the run
  // (the month values hold them): the usual run takes the form without
  // their branches, and reads no test switch.
  const BfStepInput::MonthValues& m = step_month_values(in);
  if (m.plain) [[likely]] return layers_step_in<NL, true>(in, m, out);
  return layers_step_in<NL, false>(in, m, out);
}

}  // namespace

// The phases are inlined into the step, as one routine would be.
// A step that fails leaves its amounts at zero; one that succeeds writes
// every one of them.
[[gnu::flatten]] bool BF_STEP(const BfStepInput& in, BfStepResult& out) {
  SoilStepState& s = g_step;
  s.upward_pass = false;
  const int32_t NL = in.NL;
  const auto refused = [&out](bool) {
    out = BfStepResult{};
    return false;
  };
  // The calibration, the lateral inflows and the factors know three layers.
  if (NL < 1 || NL > BF_STEP_MAX_LAYERS)
    return refused(refuse(in, "number of soil layers " + std::to_string(NL) + " not 1..3"));
  if (in.step <= 0) return refused(refuse(in, "time step not above 0"));
  if (in.BF == nullptr) return refused(refuse(in, "no soil-moisture table"));
  s.call.KENSYS = in.KENSYS;
  s.call.AKTDATUM = in.AKTDATUM;
  s.call.dt = in.step;
  bool ok = false;
  switch (NL) {
    case 1: ok = layers_step<1>(in, out); break;
    case 2: ok = layers_step<2>(in, out); break;
    default: ok = layers_step<3>(in, out); break;
  }
  return ok || refused(false);
}

}  // namespace qx
