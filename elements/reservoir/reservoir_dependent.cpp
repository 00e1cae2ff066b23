// The dependent releases of a reservoir: rules that switch releases off or
// cut them while a controlling release runs, re-solved until they hold.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "elements/reservoir/reservoir_run.h"
#include "model/cycles.h"

namespace qx {
namespace {

constexpr int32_t kMaxRestarts = 100;

bool debug_logged() { return log_state().debug; }

std::string entry_head(const TAL_RECORD& r, const TalStepInput& in, size_t m) {
  std::string t = "Timestep ";
  t += FixedText<17>(in.AKTDATUM).full();
  t += ": dependent release ";
  t += r.KENSYS.full();
  t += '_';
  t += r.KENFUN[m].full();
  return t;
}

}  // namespace

bool TAL_DEPRELEASE(TAL_RECORD& r, const TalStepInput& in, TalWork& w) { return tal_deprelease(r, in, w, true); }

namespace {

// A rule that takes part, with its controlling release and its thresholds:
// neither the records nor the date change while the rules are solved, so
// the cycle factors are taken once.
struct DepRule {
  const TABH_RECORD* a;
  size_t f;
  double QL, VL;
};
using DepRules = std::array<DepRule, TAL_NABH_MAX>;

// The rules acting on the step's solve: the releases they switch off or
// cut, re-solved until they hold; then the signed discharges and the
// content after the step (only when `content` asks for it).
[[gnu::noinline]] bool deprelease_solve(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool content,
                                        const DepRules& rules, size_t nrules,
                                        const std::array<bool, TAL_NFUN_MAX>& idle) {
  const size_t un = static_cast<size_t>(std::clamp(r.NFUN, 0, TAL_NFUN_MAX));
  const size_t npre = static_cast<size_t>(std::clamp(r.NPRE, 1, TAL_NPRE_MAX));
  const size_t nbela = npre + un;
  std::array<double, TAL_NFUN_MAX>& QORG = w.PROZMIT;
  // Only the first npre + un entries and un functions are used: the rest
  // of each list stays unset.
  std::array<double, TAL_NBELA> BELA2;
  std::array<bool, TAL_NFUN_MAX> LFIX, LBELA;
  std::array<double, TAL_NFUN_MAX> Q, QNEU;
  auto surface = [&](size_t i) { return w.surface[i]; };
  auto vorz = [&](size_t i) { return static_cast<double>(w.VORZFUN[i]); };

  // The last re-solve by the reservoir's own route: every re-solve starts
  // from the content at the start of the step over the same tables, so one
  // with the same entries bit for bit gives the same content and rates (and
  // leaves the same interval hints behind).
  std::array<double, TAL_NBELA> solved_bela;
  std::array<double, TAL_NFUN_MAX> solved_q;
  double solved_vol = 0.0;
  bool solved = false;

  double VOL = r.VOLTAL[0];
  int32_t restarts = 0;
  // The re-solves' method (the guard lives until the function returns).
  const TalPulsMode puls(r);
  for (;;) {
    // A release that releases nothing is held at 0 in every re-solve.
    for (size_t i = 0; i < un; ++i) {
      LFIX[i] = surface(i);
      LBELA[i] = idle[i];
      Q[i] = QNEU[i] = QORG[i];
    }
    bool changed = false;
    for (size_t k = 0; k < nrules; ++k) {
      const DepRule& u = rules[k];
      const TABH_RECORD* a = u.a;
      const size_t f = u.f;
      LFIX[f] = true;
      if (a->ABHP3 != 0) {
        changed = true;
        for (int32_t mm : a->IFUNABH) {
          if (mm < 1 || mm > static_cast<int32_t>(un)) continue;
          const size_t m = static_cast<size_t>(mm - 1);
          if (std::fabs(Q[m]) <= 0.0) continue;
          Q[m] = 0.0;
          LBELA[m] = true;
          if (debug_logged()) LOG_WRITE(entry_head(r, in, m) + " was switched off.", LOG_KIND_DEBUG());
        }
        continue;
      }
      const double QL = u.QL, VL = u.VL;
      if (!(VL > VOL && std::fabs(Q[f]) > QL)) continue;
      changed = true;
      float E = static_cast<float>(std::fabs(Q[f]) - QL);
      for (int32_t mm : a->IFUNABH) {
        if (E <= 0.0f) break;
        if (mm < 1 || mm > static_cast<int32_t>(un)) continue;
        const size_t m = static_cast<size_t>(mm - 1);
        if (LFIX[m] || std::fabs(Q[m]) == 0.0) continue;
        const float R = static_cast<float>(std::fabs(Q[m])) - E;
        LBELA[m] = true;
        if (R > 0.0f) {
          Q[m] = vorz(m) * R;
          E = 0.0f;
        } else {
          Q[m] = 0.0;
          E = std::fabs(R);
        }
        if (debug_logged()) {
          std::string t = entry_head(r, in, m) + " was reduced to ";
          put_F(t, std::fabs(Q[m]), 8, 3);
          LOG_WRITE(t, LOG_KIND_DEBUG());
        }
      }
    }
    if (!changed) break;

    // The re-solve from the start of the step: releases set by a rule and
    // the surface functions are held fixed as part of the inflow.
    for (size_t k = 0; k < nbela; ++k) BELA2[k] = w.BELA[k];
    for (size_t i = 0; i < un; ++i) {
      if (LBELA[i] || surface(i)) {
        BELA2[0] += vorz(i) * std::fabs(surface(i) ? QORG[i] : Q[i]);
        BELA2[npre + i] = 0.0;
      }
    }
    double VOL1 = r.VOLTAL[1];
    if (solved && std::memcmp(BELA2.data(), solved_bela.data(), nbela * sizeof(double)) == 0) {
      std::copy_n(solved_q.begin(), un, QNEU.begin());
      VOL1 = solved_vol;
    } else {
      bool own = false;
      const int32_t rc = tal_route(r, in, w, BELA2, r.VOLTAL[1], VOL1, QNEU, &own);
      if ((rc & 1) != 0) return false;
      solved = own;
      if (own) {
        std::copy_n(BELA2.begin(), nbela, solved_bela.begin());
        std::copy_n(QNEU.begin(), un, solved_q.begin());
        solved_vol = VOL1;
      }
    }
    VOL = VOL1;
    r.VOLTAL[0] = VOL1;

    bool restart = false;
    for (size_t i = 0; i < un && !restart; ++i) {
      if (surface(i)) continue;
      if (LBELA[i]) QNEU[i] = vorz(i) * std::fabs(Q[i]);
      const float D = static_cast<float>(std::fabs(Q[i])) - static_cast<float>(std::fabs(QNEU[i]));
      if (std::fabs(static_cast<double>(D)) <= 0.001) continue;
      QORG[i] = QNEU[i];
      ++restarts;
      if (restarts < kMaxRestarts) {
        restart = true;
      } else {
        LOG_WRITE("Timestep " + std::string(FixedText<17>(in.AKTDATUM).full()) +
                      ": max iterations for solving dependent releases of " + std::string(r.KENSYS.full()) +
                      " exceeded!",
                  LOG_KIND_WARNING());
      }
    }
    if (!restart) break;
  }
  // The signed discharges and, in the same loop, the content after the
  // step as TAL_VOLUME forms it (the inflow first, then each function in
  // its order).
  const double dt = static_cast<double>(static_cast<float>(in.DT));
  double v = r.VOLTAL[1] + dt * w.BELA[0];
  for (size_t i = 0; i < un; ++i) {
    QORG[i] = surface(i) ? vorz(i) * std::fabs(QORG[i]) : vorz(i) * std::fabs(QNEU[i]);
    v += dt * QORG[i];
  }
  if (content) r.VOLTAL[0] = v;
  return true;
}

}  // namespace

namespace {

// tal_deprelease; `LeaveSigns`: without the content, and where no rule acts
// the signs are left to the caller (`signs` set).
template <bool LeaveSigns>
[[gnu::always_inline]] inline bool deprelease_body(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool content,
                                                   bool& signs) {
  if (r.NABH <= 0) return true;
  const size_t un = static_cast<size_t>(std::clamp(r.NFUN, 0, TAL_NFUN_MAX));
  const size_t nabh = static_cast<size_t>(std::clamp(r.NABH, 0, TAL_NABH_MAX));
  std::array<double, TAL_NFUN_MAX>& QORG = w.PROZMIT;
  auto vorz = [&](size_t i) { return static_cast<double>(w.VORZFUN[i]); };

  // The rules that take part, with their controlling release and their
  // thresholds.
  DepRules rules;
  size_t nrules = 0;
  for (size_t k = 0; k < nabh; ++k) {
    const TABH_RECORD* a = TAL_GETABHREC(r.ABHID[k]);
    if (a == nullptr || a->FUNNR < 1 || a->FUNNR > static_cast<int32_t>(un)) continue;
    const size_t f = static_cast<size_t>(a->FUNNR - 1);
    if (w.F[f] == nullptr || !w.F[f]->LAKTIV) continue;
    DepRule& u = rules[nrules++];
    u.a = a;
    u.f = f;
    if (a->ABHP3 != 0) continue;
    u.QL = a->ABHQM * (a->JGGID > 0 ? tal_annual_factor(a->JGGID, in.MONTH, in.DAY, in.HOUR) : 1.0) *
           (a->WGGID > 0 ? WGG_GETFACTOR(a->WGGID, in.WEEKDAY) : 1.0) *
           (a->TGGID > 0 ? TGG_GETFACTOR(a->TGGID, in.HOUR) : 1.0);
    u.VL = static_cast<double>(static_cast<float>(a->ABHWERT)) *
           (a->ABHP1 > 0 ? tal_annual_factor(a->ABHP1, in.MONTH, in.DAY, in.HOUR) : 1.0) *
           (a->ABHP2 > 0 ? WGG_GETFACTOR(a->ABHP2, in.WEEKDAY) : 1.0);
  }

  // A release whose solved discharge would add water (a negative release
  // value) releases nothing, as it does without rules: it neither takes
  // part in a rule nor keeps the magnitude of its value. Where the signs
  // are left to the caller, the caller also sets such a release to 0 (with
  // its sign) where no rule acts.
  const auto idle_at = [&](size_t i) { return !w.surface[i] && w.VORZFUN[i] < 0 && QORG[i] > 0.0; };
  std::array<bool, TAL_NFUN_MAX> idle;
  const auto set_idle = [&] {
    for (size_t i = 0; i < un; ++i) {
      idle[i] = idle_at(i);
      if (idle[i]) QORG[i] = 0.0;
    }
  };
  if (!LeaveSigns) set_idle();

  double VOL = r.VOLTAL[0];
  // Where no rule acts on the releases of the solve, the re-solves would
  // change nothing in their first round: only the signs are set.
  bool acts = false;
  for (size_t k = 0; k < nrules && !acts; ++k) {
    const DepRule& u = rules[k];
    acts = u.a->ABHP3 != 0 || (u.VL > VOL && std::fabs(LeaveSigns && idle_at(u.f) ? 0.0 : QORG[u.f]) > u.QL);
  }
  if (acts) {
    if (LeaveSigns) set_idle();
    return deprelease_solve(r, in, w, content, rules, nrules, idle);
  }
  // The signed discharges and, in the same loop, the content after the
  // step as TAL_VOLUME forms it (the inflow first, then each function in
  // its order).
  if (LeaveSigns) {
    signs = true;
    return true;
  }
  if (!content) {
    for (size_t i = 0; i < un; ++i) QORG[i] = vorz(i) * std::fabs(QORG[i]);
    return true;
  }
  const double dt = static_cast<double>(static_cast<float>(in.DT));
  double v = r.VOLTAL[1] + dt * w.BELA[0];
  for (size_t i = 0; i < un; ++i) {
    QORG[i] = vorz(i) * std::fabs(QORG[i]);
    v += dt * QORG[i];
  }
  r.VOLTAL[0] = v;
  return true;
}

}  // namespace

bool tal_deprelease(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool content) {
  bool signs = false;
  return deprelease_body<false>(r, in, w, content, signs);
}

bool tal_deprelease_signs_left(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool& signs) {
  signs = false;
  return deprelease_body<true>(r, in, w, false, signs);
}

}  // namespace qx
