/*
 * Supplies the value of a scenario object at each time step. SCE_ALLOC_STEPS makes a table with
 * one column per object, SCE_FILL_STEPS fills the column of an option 3 or 4 object, and SCE_APPLY
 * returns one step's value, from that column or, for options 1 and 2, by computing and combining
 * waves on the spot. Objects are linked through the peak and peak_time in their records, so a
 * referenced object has to be filled or applied before the one that refers to it.
 */
#include "runs/scenarios/scenario_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "core/message_numbers.h"
#include "runs/scenarios/scenario_objects.h"
#include "runs/waves/discharge_waves.h"
#include "timeseries/ts_service.h"
#include "timeseries/ts_service_ops.h"

namespace qx {
namespace {

ScenarioState& steps_state() { return scenario_state(); }

// Form count of a wave type.
int32_t form_count(int32_t type) {
  switch (type) {
    case 0: return 1;
    case 1: return 5;
    case 3: return 6;
    default: return 1;
  }
}

int32_t round_half_away(float x) { return static_cast<int32_t>(std::lround(x)); }

// The peak of an object as the run uses it: an option-3 object prepared
// for this run carries its scaled peak.
float run_peak(const SCE_RECORD& r) { return r.prepared ? r.run_QMAX : r.QMAX; }
float run_tp(const SCE_RECORD& r) { return r.prepared ? r.run_TP : r.TP; }

// The object at position `number`, or `self` when the number names none.
const SCE_RECORD& by_number(const SCE_RECORD& self) {
  const SCE_RECORD* r = SCE_GETPTR(self.number);
  return r != nullptr ? *r : self;
}

// Values lie object after object: with 100 rows, object 3 starts at element 200. Nothing is
// checked here, so column_ok or an equal test must come first.
float* column(int32_t i) {
  ScenarioState& s = steps_state();
  return s.SCE_SNGL_ALLOC.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(s.steps_rows);
}

bool column_ok(int32_t i) {
  const ScenarioState& s = steps_state();
  return s.steps_allocated && i >= 1 && i <= s.steps_cols && s.steps_rows > 0;
}

}  // namespace

bool SCE_ALLOC_STEPS(int32_t rows, int32_t n) {
  ScenarioState& s = steps_state();
  rows = std::max(rows, 0);
  n = std::max(n, 0);
  // A table of the same size is kept with its old values; only a new allocation gives zeros.
  if (s.steps_allocated && s.steps_rows == rows && s.steps_cols == n) return true;
  SCE_FREE_STEPS();
  try {
    s.SCE_SNGL_ALLOC.assign(static_cast<size_t>(rows) * static_cast<size_t>(n), 0.0f);
    s.SCE_SNGL_ALLOC1.assign(static_cast<size_t>(rows), 0.0f);
    s.SCE_SNGL_ALLOC2.assign(static_cast<size_t>(rows), 0.0f);
  } catch (const std::bad_alloc&) {
    SCE_FREE_STEPS();
    return false;
  }
  s.steps_rows = rows;
  s.steps_cols = n;
  s.steps_allocated = true;
  return true;
}

void SCE_FREE_STEPS() {
  ScenarioState& s = steps_state();
  s.SCE_SNGL_ALLOC = {};
  s.SCE_SNGL_ALLOC1 = {};
  s.SCE_SNGL_ALLOC2 = {};
  s.steps_rows = s.steps_cols = 0;
  s.steps_allocated = false;
}

void SCE_FILL_WAVE(int32_t i, int32_t IDT, int32_t rows) {
  SCE_RECORD* rp = SCE_GETPTR(i);
  if (rp == nullptr || IDT < 1) return;
  SCE_RECORD& r = *rp;
  ScenarioState& s = steps_state();
  // The run's wave from the values read: the record keeps them unscaled.
  r.run_QMAX = r.QMAX * r.QFAK[0];
  // TP is taken in hours here: 6 h with time factor 1 gives 360 min, or NTP 6 at steps of 60 min.
  r.run_TP = r.TP * 60.0f * r.TAFAK[0];
  r.NTP = std::max(1.0f, r.run_TP / static_cast<float>(IDT));
  r.peak_time = r.run_TP;
  r.prepared = true;

  const float offset = r.offset_blank ? r.shift * 60.0f : static_cast<float>(r.offset_minutes);
  std::array<float, 7> par{r.a, r.QS, r.B, 1.0f, r.C, r.plateau, offset / 60.0f};

  const int32_t v = r.offset_ref;
  if (v < 1 || v > s.created) {
    r.start_step = 1;
    r.peak_time = run_tp(by_number(r));
  } else {
    const SCE_RECORD* ref = SCE_GETPTR(v);
    const float T = (ref != nullptr ? ref->peak_time : 0.0f) + offset;
    r.peak_time = T;
    // The wave begins NTP steps before its peak, cut to a whole step: a reference peak at 1440 min
    // plus 120 min offset gives T = 1560, and with 60 min steps and NTP 6 the start is step 20.
    r.start_step = static_cast<int32_t>(T / static_cast<float>(IDT) - r.NTP);
  }

  // Peak time and start step are already stored, so objects that refer to this one can use them
  // even when it has no column.
  if (!column_ok(i)) return;
  const int32_t n = std::min(rows, s.steps_rows);
  if (n < 1) return;
  float* col = column(i);
  std::span<float> w1(s.SCE_SNGL_ALLOC1.data(), static_cast<size_t>(n));
  std::span<float> w2(s.SCE_SNGL_ALLOC2.data(), static_cast<size_t>(n));
  const int32_t NTPi = round_half_away(r.NTP);
  const int32_t nform = form_count(r.wave_type);
  if (!QWELLE_CALC_N(r.wave_type, s.routing, IDT, r.QB, r.run_QMAX, NTPi, nform, par, n, w1)) {
    // A rejected wave leaves nothing of an earlier run behind.
    std::fill(col, col + s.steps_rows, 0.0f);
    return;
  }
  std::copy(w1.begin(), w1.end(), col);

  if (r.variant >= 2) {
    std::array<float, 7> par2 = par;
    par2[1] = r.QS2;
    par2[2] = r.B2;
    if (r.run_QMAX <= r.threshold) {
      if (QWELLE_CALC_N(r.wave_type, s.routing, IDT, r.QB, r.run_QMAX, NTPi, nform, par2, n, w2))
        std::copy(w2.begin(), w2.end(), col);
    } else {
      int32_t k = 0;
      // Searching from the end finds the falling side, not the rising limb. With threshold 50 and
      // values 20, 80, 100, 70, 55, 40, k is 5; the second wave is computed with peak 55 and 5
      // steps to peak, and replaces rows 5 and 6.
      for (int32_t row = n; row >= 1; --row)
        if (w1[static_cast<size_t>(row - 1)] >= r.threshold) {
          k = row;
          break;
        }
      // Without a row at the threshold the wave keeps its first part.
      if (k > 0 && QWELLE_CALC_N(r.wave_type, s.routing, IDT, r.QB, w1[static_cast<size_t>(k - 1)], k, nform,
                                 par2, n, w2))
        std::copy(w2.begin() + (k - 1), w2.end(), col + (k - 1));
    }
  }
  for (int32_t row = n; row < s.steps_rows; ++row) col[row] = col[n - 1];
}

bool SCE_FILL_STEPS(int32_t i, int32_t step_minutes, int32_t rows, DATE_VALUE start, DATE_VALUE end) {
  ScenarioState& s = steps_state();
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return !s.error;
  if (r->option == 3) {
    SCE_FILL_WAVE(i, step_minutes, rows);
  } else if (r->option == 4) {
    TS_BIN bin = TSBIN_INIT();
    bin.ops->New(bin);
    bin.ATTRIB->IINTERPRETATION = 2;  // a value holds until the next date
    const TS_SERVICE service = TSSERVICE_INIT();
    std::vector<double> dates_out;
    std::vector<float> values_out;
    // The QIF arrays are shared by the objects and hold the line read last, so this object's entry
    // must be the latest one read. The smaller count keeps within the array.
    const int32_t count = std::min<int32_t>(r->qif_count, static_cast<int32_t>(s.SCE_SNGL_ALLOCQIF.size()));
    const int32_t m = TSSERVICE_RESAMPLE(service, bin, 6, step_minutes, start, end, std::max(count, 0),
                                         s.SCE_DBLE_ALLOCQIFDATE, s.SCE_SNGL_ALLOCQIF, dates_out, values_out);
    bin.ops->Done(bin);
    if (m < rows || static_cast<int32_t>(values_out.size()) < rows) {
      sce_error(MSG_SCE_QIF_SHORT, r->KENSYS.full(), r->ZUSTAND.full());
      return false;
    }
    if (column_ok(i)) {
      const int32_t n = std::min(rows, s.steps_rows);
      std::copy(values_out.begin(), values_out.begin() + n, column(i));
      float* col = column(i);
      for (int32_t row = n; row < s.steps_rows && n > 0; ++row) col[row] = col[n - 1];
    }
  }
  return !s.error;
}

float SCE_APPLY(int32_t i, int32_t IDT, int32_t t) {
  ScenarioState& s = steps_state();
  SCE_RECORD* rp = SCE_GETPTR(i);
  if (rp == nullptr) return 0.0f;
  SCE_RECORD& r = *rp;
  const int32_t rows = s.steps_allocated && i <= s.steps_cols ? s.steps_rows : 0;
  switch (r.option) {
    case 4: {
      if (rows < 1) return 0.0f;
      const int32_t row = std::min(std::max(t, 1), rows);
      return column(i)[row - 1] * r.FAKTOR[0];
    }
    case 3: {
      float value = 0.0f;
      if (t < r.start_step) {
        value = r.QB;
      } else {
        if (rows < 1) return 0.0f;
        // With start_step 20, steps 20 and 21 read row 1 and step 22 reads row 2.
        int32_t row = std::max(1, t - r.start_step);
        row = r.start_step <= rows ? std::min(row, rows) : rows;
        value = column(i)[row - 1];
      }
      return value * r.FAKTOR[0];
    }
    case 1:
    case 2: break;
    default: return 0.0f;
  }
  if (IDT < 1) return 0.0f;
  const bool own = r.option == 1;
  const int32_t nform = form_count(r.wave_type);
  float acc = 0.0f;
  r.start_step = 1;
  const int32_t nlines = std::min(r.nlines, SCE_NPAR);
  for (int32_t j = 0; j < nlines; ++j) {
    const SCE_RECORD* R = SCE_GETPTR(r.SCEPARID[static_cast<size_t>(j)]);
    if (R == nullptr) continue;
    // Option 1 puts this object's own shape parameters on each referenced peak; option 2 takes
    // them from the referenced object.
    const SCE_RECORD& p = own ? r : *R;
    const std::array<float, 7> par{p.a, p.QS, p.B, 1.0f, p.C, p.plateau, own ? r.shift * 60.0f : R->shift};
    float QB = own ? r.QB : R->QB;
    float QMAX = run_peak(*R);
    // With QS set, the peak factor changes the wave itself: peak 200, QFAK 1.5 and FAKTOR 2 give a
    // wave of peak 300, doubled below. Otherwise the wave keeps peak 200 and is multiplied by 3.
    if (own && r.QS > 0.0f) QMAX *= r.QFAK[static_cast<size_t>(j)];
    // Keeps the base flow below the peak: a peak of 10 with QB 12 is computed with QB 9.9.
    if (own ? QMAX <= QB : QB >= QMAX) QB = 0.99f * QMAX;
    // TP, NTP, start_step and peak_time are overwritten for each line, so after the loop they
    // belong to the last line used, and an object referring to this one reads that peak_time.
    r.TP = R->peak_time * r.TAFAK[static_cast<size_t>(j)];
    r.NTP = std::max(1.0f, r.TP / static_cast<float>(IDT));
    float offset = 0.0f;
    if (r.offset_ref >= 1)
      offset = r.offset_blank ? (own ? r.shift : R->shift) * 60.0f : static_cast<float>(r.offset_minutes);
    const int32_t v = r.offset_ref;
    float T = 0.0f;
    if (v < 1 || v > s.created) {
      r.start_step = 1;
      T = by_number(r).TP;
    } else {
      const SCE_RECORD* ref = SCE_GETPTR(v);
      T = (ref != nullptr ? ref->peak_time : 0.0f) + offset;
      r.start_step = static_cast<int32_t>(T / static_cast<float>(IDT) - r.NTP);
    }
    r.peak_time = T;
    float w = QB;
    if (t >= r.start_step) {
      const int32_t n = std::max(1, t - r.start_step);
      w = QWELLE_CALC(r.wave_type, s.routing, IDT, n, QB, QMAX, round_half_away(r.NTP), nform, par);
    }
    const float F = r.FAKTOR[static_cast<size_t>(j)];
    const float Q = r.QFAK[static_cast<size_t>(j)];
    w *= (own && r.QS > 0.0f) ? F : F * Q;
    // Lines act strictly in order on the running result: 10 added, 5 added, then 2 as a multiplier
    // gives 30, not 20.
    switch (r.IVORZ[static_cast<size_t>(j)]) {
      case 2: acc -= w; break;
      case 3: acc *= w; break;
      default: acc += w; break;
    }
  }
  return acc;
}

bool SCE_ISREADY(int32_t) { return false; }

}  // namespace qx
