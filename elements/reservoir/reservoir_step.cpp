// The reservoir's step of one pass: the release evaluation, the surface
// functions, the storage solver, the outlets and the volume sums, and the
// hand-over to the layered temperature model; and the end-of-step commit.
//
// Every pass starts from the content and the sums at the start of the
// step, so a repeated pass replaces the earlier one.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/reservoir/reservoir_links_checked.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_temperature.h"
#include "network/run_context.h"

namespace qx {

namespace {

TalTemperatureOps g_tal_temperature;

[[gnu::noinline]] void test_bela_lines(const TAL_RECORD& r, std::string_view what, double bela1) {
  tal_test_line(std::string(r.KENSYS.full()) + std::string(what));
  std::string t;
  put_list_R(t, bela1);
  tal_test_line(t);
}
// The first solver entry around the release evaluation in the test output,
// when it is on (`on`, the switch as the pass found it).
inline void test_bela(bool on, const TAL_RECORD& r, std::string_view what, double bela1) {
  if (on) test_bela_lines(r, what, bela1);
}

}  // namespace

TalTemperatureOps& tal_temperature_ops() { return g_tal_temperature; }

namespace {

// A release never brings water into the reservoir, and the releases of a
// step never take more than the reservoir holds at its start and receives
// during it: a negative release (a negative sequence value, or the rule
// between releases turning one) releases nothing, and releases that would
// leave a negative content are scaled down so that the content ends at 0.
// The surface functions (precipitation on and evaporation from the surface)
// stay as computed; they vanish with the surface.
//
// The step's sums of the functions' discharges: each outlet's in r.QOUT,
// the volumes of all functions, of the surface functions and of the
// releases [m3].
struct TalOutletSums {
  double released = 0.0, surface = 0.0, VOLFUN = 0.0;
};

// The discharge q of function j handed to its record (the previous one
// moved on when `shift`) and its outlet's sum, and to the layered model;
// `complete`: w.F[j] is a record.
inline void tal_function_outflow(TAL_RECORD& r, TalWork& w, size_t j, double q, bool shift, bool layers,
                                 bool complete = false) {
  if (TFKT_RECORD* f = w.F[j]; complete || f != nullptr) {
    if (shift) f->QFKT[0] = f->QFKT[1];
    f->QFKT[1] = q;
    const int32_t outlet = f->IABNR;
    if (outlet >= 1 && outlet <= 3) {
      float& sum = r.QOUT[static_cast<size_t>(outlet - 1)];
      sum = sum + static_cast<float>(q);
    }
  }
  if (layers) w.R4QAB[j] = static_cast<float>(q);
}

// The releases scaled down by held / out and every function's outflow and
// sums formed again from them (each record's previous discharge already
// moved on).
[[gnu::noinline]] TalOutletSums tal_scale_releases(TAL_RECORD& r, TalWork& w, size_t un, double DT, double held,
                                                   double out, bool layers) {
  const double share = held > 0.0 ? held / out : 0.0;
  for (size_t j = 0; j < un; ++j) {
    if (w.surface[j] || r.VORZ[j] >= 0) continue;
    w.PROZMIT[j] *= share;
  }
  r.QOUT = {0.0f, 0.0f, 0.0f};
  TalOutletSums s;
  for (size_t j = 0; j < un; ++j) {
    tal_function_outflow(r, w, j, r.VORZ[j] * w.PROZMIT[j], false, layers);
    const double v = DT * w.PROZMIT[j];
    s.VOLFUN += v;
    if (w.surface[j])
      s.surface += v;
    else
      s.released += v;
  }
  return s;
}

// The limit on the releases and, in the same loop, every function's
// outflow and the sums; only where the releases are scaled down are the
// outflows and sums formed again. `Layers`: whether the layered model
// takes the discharges; `Signs`: whether each discharge takes its sign
// (VORZFUN) first, as the rules between releases leave it to the step;
// `Complete`: each of the un entries of w.F is a record.
template <bool Layers, bool Signs, bool Complete>
TalOutletSums tal_limited_outflows(TAL_RECORD& r, TalWork& w, size_t un, double DT, double QIN) {
  double held = DT * QIN + r.VOLTAL[1];  // [m3]
  double out = 0.0;                      // [m3]
  double released = 0.0, surface_sum = 0.0, VOLFUN = 0.0;
  r.QOUT = {0.0f, 0.0f, 0.0f};
  for (size_t j = 0; j < un; ++j) {
    const bool surface = w.surface[j];
    const bool release = !surface && r.VORZ[j] < 0;
    // A release that would add water releases nothing. Where the signs are
    // the step's, this is the release that tal_deprelease_signs_left
    // leaves to it (VORZFUN is TAL_SKAL's copy of VORZ for the pass), and
    // the signed value of a release (VORZFUN < 0 times a magnitude) is then
    // never above 0.
    if (release && w.PROZMIT[j] > 0.0) w.PROZMIT[j] = 0.0;
    if (Signs) w.PROZMIT[j] = static_cast<double>(w.VORZFUN[j]) * std::fabs(w.PROZMIT[j]);
    const double p = w.PROZMIT[j];
    tal_function_outflow(r, w, j, r.VORZ[j] * p, true, Layers, Complete);
    const double v = DT * p;
    VOLFUN += v;
    if (surface) {
      held += v;
      surface_sum += v;
    } else {
      released += v;
      if (release) out -= v;
    }
  }
  if (out > held && out > 0.0) [[unlikely]]
    return tal_scale_releases(r, w, un, DT, held, out, Layers);
  return TalOutletSums{released, surface_sum, VOLFUN};
}

template <bool Layers>
TalOutletSums tal_outflows_of(TAL_RECORD& r, TalWork& w, size_t un, double DT, double QIN, bool signs, bool complete) {
  if (complete)
    return signs ? tal_limited_outflows<Layers, true, true>(r, w, un, DT, QIN)
                 : tal_limited_outflows<Layers, false, true>(r, w, un, DT, QIN);
  return signs ? tal_limited_outflows<Layers, true, false>(r, w, un, DT, QIN)
               : tal_limited_outflows<Layers, false, false>(r, w, un, DT, QIN);
}

}  // namespace

namespace {

// TAL_STEPSOLVE; the content after the step only when `content` asks for
// it (the step's own sum replaces it where no rule between releases reads
// it first).
bool stepsolve(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool content) {
  const TalPulsMode puls(r);
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  const size_t un = static_cast<size_t>(nfun);
  const size_t npre = static_cast<size_t>(std::clamp(r.NPRE, 0, TAL_NPRE_MAX));
  // The inflow signs stay 1 and the functions' signs are TAL_SKAL's.
  for (size_t k = 0; k < npre; ++k) w.MYBELA[k] = w.BELA[k];
  for (size_t j = 0; j < un; ++j) {
    const double b = w.BELA[npre + j];
    w.MYBELA[npre + j] = w.surface[j] ? 0.0 : b;
    w.FAKFUN[j] = b;
    w.PROZMIT[j] = 0.0;
    if (w.ANZSTZ[j] <= 0) {
      MSG_ERROR(MSG_TAL_TABLE_NODES, r.KENSYS.view(), r.KENFUN[j].view(), w.ANZSTZ[j]);
      return false;
    }
  }
  // The surface functions act ahead of the solve, which starts from the
  // content they leave; their discharges are written for every surface
  // function, the only ones read from w.PROZMITSPE.
  double VOL0 = r.VOLTAL[1];
  double VOL1 = VOL0;
  tal_surface(r, w, in.DT, std::span<const double>(w.FAKFUN.data(), un), VOL0, VOL1,
              std::span<double>(w.PROZMITSPE.data(), un));
  VOL0 = VOL1;
  const int32_t rc = tal_route(r, in, w, w.MYBELA, VOL0, VOL1, w.PROZMIT);
  if ((rc & 1) != 0) return false;
  // The content after the step from the content at its start, as
  // TAL_VOLUME forms it (the inflow, then each function in its order): the
  // surface functions are among the discharges and count once.
  const double dt = static_cast<double>(static_cast<float>(in.DT));
  double v = r.VOLTAL[1] + dt * (npre > 0 ? w.BELA[0] : 0.0);
  for (size_t j = 0; j < un; ++j) {
    if (w.surface[j]) w.PROZMIT[j] = w.PROZMITSPE[j];
    v += dt * w.PROZMIT[j];
  }
  if (content) r.VOLTAL[0] = v;
  return true;
}

}  // namespace

bool TAL_STEPSOLVE(TAL_RECORD& r, const TalStepInput& in, TalWork& w) { return stepsolve(r, in, w, true); }

bool TAL_STEP(int32_t i, const TalStepInput& in, std::span<float> QQAB, std::span<float> QTAB) {
  TAL_RECORD* r = TAL_GET(i);
  return r != nullptr && tal_step_record(*r, i, in, QQAB, QTAB);
}

namespace {

// The step of r into the first nab (at most 3) outlets of QQAB and QTAB.
[[gnu::always_inline]] inline bool tal_step_body(TAL_RECORD& r, int32_t i, const TalStepInput& in,
                                                 const RunContext& ctx, float* QQAB, float* QTAB, size_t nab) {
  if (!r.LAKTIV) {
    // A reservoir not computed passes its inflow on.
    for (size_t k = 0; k < nab; ++k) QQAB[k] = QTAB[k] = 0.0f;
    if (nab > 0) QQAB[0] = in.QIN;
    r.QOUT = {in.QIN, 0.0f, 0.0f};
    r.QZU = in.QIN;
    return true;
  }
  TalWork& w = tal_work();
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  const size_t un = static_cast<size_t>(nfun);
  // TAL_SKAL sets the solver entries of the pass's inflows and functions;
  // the first is shown before it.
  w.BELA[0] = 1.0;
  r.QZU = in.QIN;

  const bool test_out = ctx.tal_test_unit > 0;
  test_bela(test_out, r, " vor TAL_SKAL", w.BELA[0]);
  if (!TAL_SKAL(r, i, in, w)) return false;
  // TAL_SKAL took w.F from the function links; these are records all
  // where their count is the function count. Nothing below writes w.F.
  const bool complete = r.function_links.nfun == nfun;
  test_bela(test_out, r, " nach TAL_SKAL", w.BELA[0]);

  // The rules between releases test the content the solve leaves; the
  // content after them is the step's own sum below.
  if (!stepsolve(r, in, w, r.NABH > 0)) return false;
  bool signs = false;
  if (!tal_deprelease_signs_left(r, in, w, signs)) return false;

  const double DT = in.DT;
  // The outlets summed in r.QOUT (the first nab of them handed on after);
  // the single-precision discharges only for the layered model, their one
  // reader.
  const bool layers = ctx.temperature_on && r.LHYPO;
  const TalOutletSums s = layers ? tal_outflows_of<true>(r, w, un, DT, in.QIN, signs, complete)
                                 : tal_outflows_of<false>(r, w, un, DT, in.QIN, signs, complete);
  if (nab == 3) {
    QTAB[0] = QTAB[1] = QTAB[2] = 0.0f;
    QQAB[0] = r.QOUT[0];
    QQAB[1] = r.QOUT[1];
    QQAB[2] = r.QOUT[2];
  } else {
    for (size_t k = 0; k < nab; ++k) {
      QTAB[k] = 0.0f;
      QQAB[k] = r.QOUT[k];
    }
  }
  r.VOLTAL[0] = DT * in.QIN + r.VOLTAL[1] + s.VOLFUN;
  r.VOLZU[0] = static_cast<double>(static_cast<float>(in.DT) * in.QIN / 1000.0f) + r.VOLZU[1];
  r.VOLAB[0] = s.released / 1000.0 + r.VOLAB[1];
  r.VOLSURFACE[0] = s.surface / 1000.0 + r.VOLSURFACE[1];

  const TalTemperatureOps& t = tal_temperature_ops();
  if (layers) {
    if (t.TEMP_HYPO_INFLOW) t.TEMP_HYPO_INFLOW(r.ELEMNR, in.QIN, std::span<const float>(w.R4QAB.data(), un));
    if (t.TEMP_HYPO_STEP &&
        !t.TEMP_HYPO_STEP(r.ELEMNR, in.AKTDATUM, in.DT, in.MONTH, in.DAY, in.WEEKDAY, in.HOUR))
      return false;
  }
  return true;
}

}  // namespace

bool tal_step_record(TAL_RECORD& r, int32_t i, const TalStepInput& in, std::span<float> QQAB, std::span<float> QTAB) {
  const size_t nab = std::min({QQAB.size(), QTAB.size(), size_t{3}});
  return tal_step_body(r, i, in, run_context(), QQAB.data(), QTAB.data(), nab);
}

bool tal_step_outlets(TAL_RECORD& r, int32_t i, const TalStepInput& in, const RunContext& ctx,
                      std::array<float, 3>& QQAB, std::array<float, 3>& QTAB) {
  return tal_step_body(r, i, in, ctx, QQAB.data(), QTAB.data(), 3);
}

namespace {

// Moves the step's discharges of r's functions F to the previous step's;
// `complete`: every F[j] is a record.
template <bool complete>
[[gnu::always_inline]] inline void tal_commit_functions(TAL_RECORD& r, std::span<TFKT_RECORD* const> F) {
  for (size_t j = 0; j < F.size(); ++j) {
    TFKT_RECORD* f = F[j];
    if (!complete && f == nullptr) continue;
    r.QOUTLAST[j] = static_cast<float>(f->QFKT[1]);
    tfkt_commit(*f);
  }
}

// The same for links not marked: compared (and linked again) first, out
// of the common path.
[[gnu::noinline]] void tal_commit_functions_unmarked(TAL_RECORD& r) {
  tal_commit_functions<false>(r, tal_function_records(r));
}

}  // namespace

bool TAL_STATE_WRITE(int32_t i, bool state_file) {
  TAL_RECORD* rp = TAL_GET(i);
  if (rp == nullptr) return false;
  TAL_RECORD& r = *rp;
  state_pairs_commit<TalPairs>(r);
  // The function records as the kind's step of this step found them, else
  // as kept from the pass (TFKT_GET's, one comparison of the identifiers).
  const RunContext& ctx = run_context();
  if (tal_links_marked(r, ctx.step_no)) [[likely]]
    tal_commit_functions<true>(r, tal_marked_records(r));
  else
    tal_commit_functions_unmarked(r);
  // The step's results and the network read the level at the end content,
  // the results and the next step's surface functions the area there.
  tal_keep_level_area(r, r.VOLTAL[0]);
  if (state_file && !TAL_STATE_IO(i)) return false;
  const TalTemperatureOps& t = tal_temperature_ops();
  if (ctx.temperature_on && r.LHYPO && t.TEMP_HYPO_STEPEND && !t.TEMP_HYPO_STEPEND(r.ELEMNR, r))
    return false;
  return true;
}

}  // namespace qx
