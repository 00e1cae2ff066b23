// The substances of routing reaches: the translation buffer that delays the
// inflow load by whole steps, and the cascade of completely mixed reactors
// of a reach with storage.
#include <algorithm>
#include <new>

#include "elements/quality/quality.h"
#include "elements/quality/quality_internal.h"

namespace qx {

namespace {

// The records of element e, one per active substance; nullptr when none.
QUAL_ELEM_RECORD* records_of(int32_t e) {
  // Records lie element by element, substances side by side: with 3 active substances, element 2
  // starts at index 3.
  QualityState& st = quality_state();
  if (st.n_active <= 0 || e < 1 || e > st.nsys) return nullptr;
  return st.records.data() + static_cast<size_t>(e - 1) * static_cast<size_t>(st.n_active);
}

}  // namespace

// Gives each substance a zeroed delay line of n + 1 cells; a negative n empties it, so the load
// passes undelayed. When an allocation fails, the substances before it already have their new
// buffer.
bool QUAL_ALLOC_REACTORS(int32_t e, int32_t n) {
  QUAL_ELEM_RECORD* rec = records_of(e);
  if (rec == nullptr) return true;
  for (int32_t a = 0; a < quality_state().n_active; ++a) {
    QUAL_ELEM_RECORD& r = rec[a];
    try {
      if (n >= 0) {
        r.PTRCOMP.assign(static_cast<size_t>(n) + 1, 0.0f);
      } else {
        r.PTRCOMP.clear();
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    r.NCOMP = std::max(n, 0);
    r.LTRANS = true;
  }
  return true;
}

int32_t QUAL_PASSTHROUGH(int32_t e, int32_t dt, float, int32_t m, std::span<const float> q) {
  QUAL_ELEM_RECORD* rec = records_of(e);
  if (rec == nullptr) return 1;
  m = std::clamp(m, 0, std::min<int32_t>(3, static_cast<int32_t>(q.size())));
  // Every outlet takes its share under its own number: what leaves by an
  // outlet that leads nowhere leaves with its load.
  float qsum = 0.0f;
  for (int32_t j = 0; j < m; ++j) qsum += q[static_cast<size_t>(j)];
  const float fdt = static_cast<float>(dt);
  for (int32_t a = 0; a < quality_state().n_active; ++a) {
    QUAL_ELEM_RECORD& r = rec[a];
    for (size_t j = 0; j < 3; ++j) r.QAB[j][0] = r.FAB[j][0] = r.CAB[j][0] = 0.0f;
    float f_out = r.FZU[0];
    // Cell 0 takes this step's load and cell NCOMP gives the one that leaves. The cells are not
    // shifted here, so a repeated call within a step only overwrites cell 0. With NCOMP 0 both are
    // the same cell.
    if (r.LTRANS && !r.PTRCOMP.empty()) {
      r.PTRCOMP[0] = r.FZU[0];
      f_out = r.PTRCOMP[static_cast<size_t>(r.NCOMP)];
    }
    for (int32_t j = 0; j < m; ++j) {
      const size_t k = static_cast<size_t>(j);
      r.QAB[k][0] = q[k];
      // Outflows of 3 and 1 m3/s split a load of 0.4 kg/s into 0.3 and 0.1 kg/s; both get the same
      // concentration, 1e6 * 0.3 / 3000 = 100 mg/l.
      const float share = qsum > QUAL_TINY ? q[k] / qsum : 0.0f;
      r.FAB[k][0] = f_out * share;
      const float w = 1000.0f * fdt * q[k];
      r.CAB[k][0] = w > QUAL_TINY ? 1.0e6f * fdt * r.FAB[k][0] / w : 0.0f;
    }
    // Keeps QUAL_CALCOUTPUT_ELEM from recomputing the record as a single reactor; QUAL_MIXINFLOW
    // clears the mark, so it must run first in a step.
    r.LQUALSET = true;
  }
  return 1;
}

int32_t QUAL_WEL_REACTORKASKADE(int32_t e, int32_t dt, float q_in, int32_t n_reactors, int32_t m,
                                std::span<const float> discharges, std::span<const float> volumes) {
  QUAL_ELEM_RECORD* rec = records_of(e);
  if (rec == nullptr) return 1;
  // Each reactor needs three discharges and one volume: 7 discharges and 3 volumes serve min(2, 3)
  // = 2 reactors.
  const int32_t r_max = std::min<int32_t>(QUAL_NREAC_MAX, static_cast<int32_t>(
                                                               std::min(discharges.size() / 3, volumes.size())));
  // The inner max keeps the bounds of std::clamp in order when r_max is 0.
  const int32_t nr = std::clamp(n_reactors, 1, std::max(r_max, 1));
  if (r_max < 1) return 1;
  m = std::clamp(m, 0, 3);
  for (int32_t a = 0; a < quality_state().n_active; ++a) {
    QUAL_ELEM_RECORD& r = rec[a];
    r.NREAC_COMMIT = static_cast<uint8_t>(std::max<int32_t>(r.NREAC_COMMIT, nr));
    float sum_f = 0.0f, sum_c = 0.0f, sum_v = 0.0f;
    std::array<float, 3> loads{};
    for (int32_t j = 0; j < nr; ++j) {
      const size_t s = static_cast<size_t>(j);
      const std::span<const float> q = discharges.subspan(3 * s, 3);
      float qj = q_in, f_in = r.FZU[0];
      if (j > 0) {
        qj = 0.0f;
        // A later reactor receives the loads of the one before it, summed here before
        // QUAL_MIXREACTOR overwrites them.
        f_in = 0.0f;
        for (int32_t k = 0; k < m; ++k) {
          qj += q[static_cast<size_t>(k)];
          f_in += loads[static_cast<size_t>(k)];
        }
      }
      float f_new = 0.0f, c_new = 0.0f;
      // Index 1 holds the state at the start of the step and index 0 receives its end, so the
      // start values stay intact.
      QUAL_MIXREACTOR(dt, qj, m, q, volumes[s], r.FREAC[s][1], r.CREAC[s][1], f_in, f_new, c_new, loads);
      r.CREAC[s][0] = c_new;
      r.FREAC[s][0] = f_new;
      sum_f += f_new;
      sum_c += c_new;
      sum_v += volumes[s];
    }
    const float fr = static_cast<float>(nr);
    r.FVOL[0] = sum_f / fr;
    // A plain mean: reactors at 8 and 4 mg/l give 6, whatever their volumes.
    r.CVOL[0] = sum_c / fr;
    r.VOL[0] = sum_v / fr;
    for (int32_t k = 0; k < m; ++k) {
      const size_t j = static_cast<size_t>(k);
      r.FAB[j][0] = loads[j];
      r.CAB[j][0] = r.CREAC[static_cast<size_t>(nr - 1)][0];
    }
    r.LQUALSET = true;
  }
  return 1;
}

}  // namespace qx
