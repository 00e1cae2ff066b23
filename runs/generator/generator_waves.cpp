// The synthetic flood waves of the Monte-Carlo sets: the wave of one set,
// its shape tests, and the waves' output files.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_stages.h"
#include "runs/waves/discharge_waves.h"
#include "runs/waves/wave_components.h"
#include "runs/waves/wave_volumes.h"
#include "stats/stat_random.h"

namespace qx::generator {

namespace {

// Nearest integer, halves away from zero, of a single-precision value held
// within the range of the counts it becomes.
int32_t nint_single(float v) {
  // NaN and infinities become 0 here: std::clamp would hand a NaN on, and the result of lround is
  // unspecified for it.
  if (!std::isfinite(v)) return 0;
  // The clamp keeps the rounded value within 32 bits before the cast, so 3.0e10 becomes
  // 1000000000. Within the range, 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(std::lround(std::clamp(v, -1.0e9f, 1.0e9f)));
}

void count(GenRejection r) { ++generator_state().rejections[r]; }

// The work arrays of a wave of n steps; they grow only.
void size_work(GeneratorState& s, int32_t n) {
  // Entries past n may still hold values of a longer wave, which is why WEL_GENERATE works on
  // spans of exactly N steps and not on whole vectors.
  const size_t need = static_cast<size_t>(n);
  for (std::vector<float>* v : {&s.RQZSCHR1, &s.RQZSCHR2, &s.RQZSCHR, &s.RQNA})
    if (v->size() < need) v->resize(need);
}

void wave_line(const WelRecord& w, std::string_view text) {
  gen_listing_line("Welle: {" + std::string(w.Name.view()) + "} " + std::string(text));
}

// The deviate of an exception: outside ±2.33 the violating set passes.
bool passes_as_exception(Text512& mark, GenRejection label) {
  // A number is drawn only once a bound has been violated. A standard normal deviate lies outside
  // ±2.33 in about 2 % of draws, so about one violating set in fifty would be let through.
  const float z = STAT_RAND_NORMAL(STAT_RAND_REJECTION);
  if (z >= -2.33f && z <= 2.33f) {
    count(label);
    return false;
  }
  // A set let through counts as an exception and not under `label`, so one violation raises one of
  // the two counters.
  count(REJ_EXCEPTIONS);
  mark = "*";
  return true;
}

}  // namespace

// Tests the rise: the time of the first step with at least 0.9 * HQ, divided by tA, must not fall
// below a bound formed from dQ. With dt 60, tA 600 and dQ 1 the bound L90 is about 0.571; reaching
// 90 % at step 9 gives 8 * 60 / 600 = 0.8 and passes, while step 6 gives 0.5 and leaves the set to
// the exception draw.
bool WEL_TEST_T90(int32_t dt, int32_t tA, float HQ, float Qbas, Text512& mark, int32_t m, std::span<const float> Q) {
  mark = "";
  const float dQ = HQ - Qbas;
  // No height or no rise time: no bound can be formed.
  if (!(dQ > 0.0f) || tA <= 0) {
    // Written as a negation, the test also catches a dQ that is NaN. The rejection is final here,
    // without an exception draw.
    count(REJ_T90);
    return false;
  }
  const int32_t n = std::min<int32_t>(m, static_cast<int32_t>(Q.size()));
  int32_t k90 = 0;
  for (int32_t k = 1; k <= n && k90 == 0; ++k)
    if (Q[static_cast<size_t>(k - 1)] >= 0.9f * HQ) k90 = k;
  // The wave stays below 90 % of HQ in all n steps, so there is no time to compare and no
  // exception is drawn.
  if (k90 == 0) {
    count(REJ_T90);
    return false;
  }
  const float r90 = static_cast<float>(k90 - 1) * static_cast<float>(dt) / static_cast<float>(tA);
  const float b = 0.66745f * std::pow(dQ, 0.35038f);
  // The spread shrinks as dQ grows, is 0 at 25.424 and turns negative beyond, which lifts L90
  // above b.
  const float spread = (1.0f - dQ / 25.424f) * 0.15f;
  const float L90 = b - b * spread;
  if (L90 > r90) return passes_as_exception(mark, REJ_T90);
  return true;
}

// Tests the recession: the time at which the flow has fallen to the limit, divided by tA, must not
// exceed a bound formed from dQ. With dt 60, tA 600 and dQ 1 the bound U50 is about 2.74; step 21
// gives 20 * 60 / 600 = 2.0 and passes, step 29 gives 2.8 and goes to the exception draw.
bool WEL_TEST_T50(int32_t dt, int32_t tA, float HQ, float Qbas, Text512& mark, int32_t m, std::span<const float> Q) {
  mark = "";
  const float dQ = HQ - Qbas;
  if (!(dQ > 0.0f) || tA <= 0 || dt <= 0) {
    count(REJ_T50);
    return false;
  }
  const int32_t n = std::min<int32_t>(m, static_cast<int32_t>(Q.size()));
  // The search starts at the step of the rise time, 10 for tA 600 and dt 60; starting at step 1
  // would stop at once on the low flows of the rise.
  const int32_t k0 = std::max(1, nint_single(static_cast<float>(tA) / static_cast<float>(dt)));
  // The limit is compared with the total flow and is never below Qbas: with dQ 40 and Qbas 30 it
  // is 30, since a recession that levels out at 30 would never reach 20.
  const float limit = std::max(0.5f * dQ, Qbas);
  int32_t k = k0;
  while (k <= n && Q[static_cast<size_t>(k - 1)] > limit) ++k;
  // Also reached when k0 already lies beyond n. Both counters are raised for the one wave, so the
  // rejection counts need not add up to the number of rejected sets.
  if (k > n) {
    count(REJ_RECESSION_LONG);
    count(REJ_T50);
    return false;
  }
  const float r50 = static_cast<float>(k - 1) * static_cast<float>(dt) / static_cast<float>(tA);
  const float b = 1.8514f * std::pow(dQ, 0.00355f);
  const float U50 = b + b * (1.0f - dQ / 25.424f) * 0.5f;
  if (r50 > U50) return passes_as_exception(mark, REJ_T50);
  return true;
}

// Builds the flow series of one set and tests it. A rejected wave returns 0, invalid input or a
// failed calculation returns its GEN_RC code, and a wave that passes all tests returns what
// QWELLE_EXCEED gives.
int32_t WEL_GENERATE(int32_t wave, const GenRecord& g, int32_t /*n_ranks*/, const std::array<float, 100>& RWERT) {
  WelRecord* w = WEL_GET(wave);
  if (!w) {
    gen_listing_line("ungueltiges Objekt!");
    return GEN_RC_INVALID;
  }
  if (!w->Aktiv) return GEN_RC_OK;
  GeneratorState& s = generator_state();
  // Ranks index RWERT directly and slot 0 is not used; a rank outside 1 to 99 reads as 0.
  const auto value = [&](int16_t rank) { return rank >= 1 && rank <= 99 ? RWERT[static_cast<size_t>(rank)] : 0.0f; };
  const int32_t dt = g.Zschr_min;
  const int32_t N = g.NSteps;
  if (dt < 1 || N < 1) return GEN_RC_INVALID;
  float HQ = value(w->HQ_Rang);
  // The rise time is rounded to whole hours before it becomes minutes: 7.4 h gives 420 minutes,
  // and with dt 60 an NTP of 7.
  const int32_t tA_min = nint_single(value(w->tA_Rang)) * 60;
  int32_t NTP = nint_single(static_cast<float>(tA_min) / static_cast<float>(dt));
  const float QB = w->Qbas_Rang >= 1 ? value(w->Qbas_Rang) : w->QBasis_m3s;

  // The parameter vector afresh: every slot not given is 0.
  std::array<float, 7>& P = s.PAR;
  P.fill(0.0f);
  P[0] = value(w->man_Rang);
  P[1] = w->QMax1_m3s;
  if (w->mab1_Rang >= 1) P[2] = value(w->mab1_Rang);
  P[3] = 1.0f;
  P[4] = w->RETb_Rang >= 1 ? value(w->RETb_Rang) : 1.0f;
  if (w->QsDauer_Rang >= 1) P[5] = value(w->QsDauer_Rang);
  // nform depends on the wave type and on which ranks are set. It is 7 only for type 3 with both
  // RETb and QsVersatz given, and only then is P[6] filled: 2 h at dt 30 become 4 steps.
  int32_t nform = 0;
  if (w->WellenTyp == 0) nform = 1;
  if (w->WellenTyp == 1) nform = w->RETb_Rang == 0 ? 4 : 5;
  if (w->WellenTyp == 3) nform = w->RETb_Rang == 0 ? 5 : (w->QsVersatz_Rang == 0 ? 6 : 7);
  // The shift is given in hours and taken in steps.
  if (nform == 7) P[6] = value(w->QsVersatz_Rang) * 60.0f / static_cast<float>(dt);

  int16_t n = 0;
  // Slots are filled from 1 on, and the order is that of the columns WEL_WRITE_SET prints. Mab1
  // takes a slot only when it has a rank, so later values move up without it.
  const auto out = [&](float v) { w->RWERTOUT[static_cast<size_t>(++n)] = v; };
  out(P[0]);
  if (w->mab1_Rang >= 1) out(P[2]);
  out(P[4]);
  out(QB);
  out(P[5]);
  // The shift is put out in hours, as it was drawn, and not in the steps held in P[6].
  out(w->QsVersatz_Rang >= 1 ? value(w->QsVersatz_Rang) : 0.0f);
  w->NRWERTOUT = n;

  // The product is formed in 64 bits because dt * N can pass the 32-bit range, as 1440 * 2000000
  // does. A rise that fills the whole period is turned away too, with a listing line but without a
  // rejection count.
  if (static_cast<int64_t>(tA_min) >= static_cast<int64_t>(dt) * N) {
    wave_line(*w, "Simulationszeitraum kleiner als Anlaufzeit!");
    return 0;
  }
  size_work(s, N);
  const std::span<float> Q1(s.RQZSCHR1.data(), static_cast<size_t>(N));
  const std::span<float> Q2(s.RQZSCHR2.data(), static_cast<size_t>(N));
  const std::span<float> Q(s.RQZSCHR.data(), static_cast<size_t>(N));
  const std::span<float> QNA(s.RQNA.data(), static_cast<size_t>(N));
  if (!QWELLE_CALC_N(w->WellenTyp, false, dt, QB, HQ, NTP, nform, P, N, Q1)) {
    wave_line(*w, "Berechnung der Welle (Abschnitt 1) endet mit Fehler!");
    return GEN_RC_STEP_FAILED;
  }
  std::copy(Q1.begin(), Q1.end(), Q.begin());
  // The second section reuses P and replaces just the crest factor and the recession value; the
  // other slots keep what the first section used.
  if (w->NScheitel >= 2) {
    P[1] = w->QMax2_m3s;
    P[2] = value(w->mab2_Rang);
    out(P[2]);
    w->NRWERTOUT = n;
    int32_t k0 = 1;
    const bool cut = HQ > w->QGrz_m3s;
    // Looks from the end for the last step of Q1 that is still at QGrz or above. With QGrz 80 and
    // flows 50, 90, 100, 85, 60 this gives k0 = 4, HQ = 85 and NTP = 4. The acceptance tests below
    // work with these replaced values as well.
    if (cut) {
      for (int32_t k = N; k >= 2 && k0 == 1; --k)
        if (Q1[static_cast<size_t>(k - 1)] >= w->QGrz_m3s) k0 = k;
      HQ = Q1[static_cast<size_t>(k0 - 1)];
      NTP = k0;
    }
    if (!QWELLE_CALC_N(w->WellenTyp, false, dt, QB, HQ, NTP, nform, P, N, Q2)) {
      wave_line(*w, "Berechnung der Welle (Abschnitt 2) endet mit Fehler!");
      return GEN_RC_STEP_FAILED;
    }
    // Steps before k0 stay from the first section and the rest comes from the same positions of
    // Q2. Without a cut, Q2 replaces the whole series.
    std::copy(Q2.begin() + (cut ? k0 - 1 : 0), Q2.end(), Q.begin() + (cut ? k0 - 1 : 0));
  }

  // The acceptance tests, the first failing one rejects the wave.
  if (std::none_of(Q.begin(), Q.end(), [&](float q) { return q >= HQ; })) {
    count(REJ_QS_SMALL);
    return 0;
  }
  if (!(QB < HQ)) {
    count(REJ_QS_BELOW_BASE);
    return 0;
  }
  float V1 = 0.0f, V2 = 0.0f, V3 = 0.0f, V4 = 0.0f;
  QWELLE_VOLUMES(dt, NTP, N - NTP, Q, Q, V1, V2, V3, V4);
  // With a factor of 3, V3 = 100 and V4 = 320 the wave is rejected, as 320 exceeds 300.
  if (V1 > V2 || V4 > g.Faktor_Volab_Volan * V3) {
    count(REJ_VOLUMES);
    return 0;
  }
  int32_t IMAX = 0;
  QWELLE_COMPONENTS(dt, N, NTP, HQ, Q, IMAX, QNA);
  if (g.QKritAbCheck) {
    // Qkrit lies between base flow and crest: HQ 100, QB 20 and a factor of 0.5 give 60.
    const float Qkrit = (HQ - QB) * g.dQ_HQ_QBasis + QB;
    // Turns minutes into a step number. The time is first raised to tA_MinZeit_min, then the step
    // is held to 1..N, so the reads at p1 and p2 stay inside the series.
    const auto position = [&](float minutes) {
      const int32_t m = std::max(nint_single(minutes), g.tA_MinZeit_min);
      return std::clamp(nint_single(static_cast<float>(m) / static_cast<float>(dt)), 1, N);
    };
    // For tA 600, a multiplier of 2 and dt 60 this is step 20, where the flow must have fallen to
    // Qkrit or below.
    const int32_t p1 = position(static_cast<float>(tA_min) * g.tA_Multiplikator);
    if (Q[static_cast<size_t>(p1 - 1)] > Qkrit) {
      count(REJ_QKRIT);
      return 0;
    }
    // The same check on QNA, timed from IMAX instead of the rise time; QWELLE_COMPONENTS must have
    // run before, as it supplies both.
    const int32_t p2 = position(static_cast<float>(IMAX * dt) * g.tA_Multiplikator);
    if (QNA[static_cast<size_t>(p2 - 1)] > Qkrit) {
      count(REJ_QKRIT_ROUTED);
      return 0;
    }
  }
  // Times go in as minutes, matching dt. A wave rejected by the first test never reaches the
  // second, so no deviate is drawn for it there.
  if (g.t90Check && !WEL_TEST_T90(dt, tA_min, HQ, QB, s.mark, N, Q)) return 0;
  if (g.t50Check && !WEL_TEST_T50(dt, tA_min, HQ, QB, s.mark, N, Q)) return 0;
  return QWELLE_EXCEED(dt, HQ, QB, NTP, N, Q, w->VolDirekt, w->VolAblauf, w->VolGesamt);
}

// --- Output files ------------------------------------------------------------

int32_t WEL_WRITE_HEADER(int32_t wave, int32_t n_sets) {
  // Opens the wave's output file and leaves it open: the other overload and WEL_WRITE_SET write to
  // the same unit without opening it.
  WelRecord* w = WEL_GET(wave);
  if (!w) return GEN_RC_INVALID;
  if (!w->Aktiv) return GEN_RC_OK;
  const int32_t unit = gen_channel_unit(w->OutputUnit);
  if (FILE_OPEN_TEXT(unit, gen_path(w->OutputFile.view()), 3) != 1) {
    gen_listing_line(std::string(w->OutputFile.view()) + gen_text(" kann nicht geöffnet werden!"));
    return GEN_RC_CANNOT_OPEN;
  }
  unit_write_line(unit, "#" + std::string(w->Name.full()));
  std::string line = "#Werte generiert: ";
  put_I(line, n_sets, 7);
  unit_write_line(unit, line);
  return GEN_RC_OK;
}

int32_t WEL_WRITE_HEADER(int32_t wave, int32_t /*n_ranks*/, const std::array<int16_t, 100>& IDPARARR) {
  WelRecord* w = WEL_GET(wave);
  if (!w) return GEN_RC_INVALID;
  if (!w->Aktiv) return GEN_RC_OK;
  const int32_t unit = gen_channel_unit(w->OutputUnit);
  bool ok = true;
  // After the first failed write `ok` stays false, the remaining writes are skipped and the
  // function returns -133.
  const auto write = [&](std::string_view text) {
    if (ok) ok = unit_write_line(unit, trim_right_blanks(text)) == UnitError::None;
  };
  write("#benutzt:");
  write("#PARAMETER Name FormelName Rang");
  std::string names = " SceNr";
  std::string units = "# -";
  // Writes the parameter's own line at once but only collects the heading and the unit, which go
  // out after all parameter lines. An entry with `listed` false, or whose parameter record is not
  // found, still gets its heading.
  const auto column = [&](int16_t rank, bool listed, const char* label, std::string_view unit_text) {
    if (listed && rank >= 1 && rank <= 99) {
      const int32_t p = IDPARARR[static_cast<size_t>(rank)];
      if (const ParRecord* par = PAR_GET(p)) {
        std::string line = "#";
        put_I(line, p, 3);
        line += ": " + std::string(par->Name.view()) + " " + std::string(par->FormelName.view()) + " ";
        put_I(line, par->Rang, 3);
        write(line);
      }
    }
    names = std::string(trim_right_blanks(names)) + " " + label + " ";
    units = std::string(trim_right_blanks(units)) + " " + std::string(unit_text) + " ";
  };
  const std::string m3s = gen_text("[m³/s]");
  column(w->HQ_Rang, true, "HQ", m3s);
  column(w->tA_Rang, true, "tA", "[h]");
  column(w->man_Rang, true, "Anstieg", "[-]");
  if (w->mab1_Rang >= 1) column(w->mab1_Rang, true, "Abstieg1", "[-]");
  if (w->mab2_Rang >= 1) column(w->mab2_Rang, true, "Abstieg2", "[-]");
  if (w->RETb_Rang >= 1) column(w->RETb_Rang, true, "RETb", "[-]");
  if (w->Qbas_Rang >= 1) column(w->Qbas_Rang, true, "Qbas", m3s);
  if (w->WellenTyp == 3 && w->QsDauer_Rang >= 1) column(w->QsDauer_Rang, true, "QsDauer", "[min]");
  if (w->WellenTyp == 3) column(w->QsVersatz_Rang, w->QsVersatz_Rang >= 1, "QsVersatz", "[h]");
  names = std::string(trim_right_blanks(names)) + " VolDirekt VolAblauf VolGesamt SceNr";
  units = std::string(trim_right_blanks(units)) + " [m3] [m3] [m3] [-]";
  write(units);
  write("*SCE1ZU" + names);
  return ok ? GEN_RC_OK : -133;
}

void WEL_WRITE_SET(int32_t wave, int32_t set, int32_t /*n_ranks*/, const std::array<float, 100>& RWERT, bool accepted) {
  const WelRecord* w = WEL_GET(wave);
  if (!w || !w->Aktiv) return;
  const auto value = [&](int16_t rank) { return rank >= 1 && rank <= 99 ? RWERT[static_cast<size_t>(rank)] : 0.0f; };
  std::string& line = generator_state().line;
  line.assign(1, ' ');
  put_I(line, set, 7);
  for (const float v : {value(w->HQ_Rang), value(w->tA_Rang)}) {
    line += ' ';
    put_F(line, v, 12, 3);
  }
  // WEL_GENERATE fills at most 7 slots; the clamp keeps a count outside 0 to 10 from driving the
  // loop.
  const int32_t n = std::clamp<int32_t>(w->NRWERTOUT, 0, 10);
  for (int32_t k = 1; k <= n; ++k) {
    line += ' ';
    put_F(line, w->RWERTOUT[static_cast<size_t>(k)], 12, 3);
  }
  for (const double v : {w->VolDirekt, w->VolAblauf, w->VolGesamt}) put_E(line, v, 15, 7);
  line += ' ';
  // The sign carries the verdict: set 12 ends its line with 12 when accepted and with -12 when
  // not.
  put_I(line, accepted ? set : -set, 7);
  unit_write_line(gen_channel_unit(w->OutputUnit), line);
}

// Writes a set to the listing and not to the wave's file. Values and volumes come from the shared
// state, so it has to be called before the next set overwrites them.
void WEL_WRITE_REJECTED(int32_t wave, int32_t set, int32_t n_ranks) {
  GeneratorState& s = generator_state();
  std::string& line = s.line;
  line.assign(1, ' ');
  put_I(line, set, 7);
  put_I(line, wave, 2);
  // Rank 99 is the last slot of the arrays, whose slot 0 is unused.
  for (int32_t m = 1; m <= std::min(n_ranks, 99); ++m) {
    // A rank without a parameter record is still printed, with no decimals, so the columns keep
    // their places.
    const ParRecord* p = PAR_GET(s.IDPARARR[static_cast<size_t>(m)]);
    // One digit of decimals.
    const int d = p ? std::clamp<int>(p->Dezimalstellen, 0, 9) : 0;
    put_F(line, s.RWERT[static_cast<size_t>(m)], 12, d);
  }
  for (const double v : s.last_volumes) {
    line += ' ';
    put_E(line, v, 15, 7);
  }
  line += ' ';
  put_I(line, set, 7);
  line += ' ';
  put_I(line, wave, 3);
  gen_listing_line(line);
}

}  // namespace qx::generator
