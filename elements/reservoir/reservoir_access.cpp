// The reservoir module's further accessors: counts and constants, single
// values of reservoirs, release functions, limits and dependent releases,
// the order check of the dependent releases, the held-release table, the
// head of the test table and the fixed-column sequence reader's
// companions. The run itself reaches a reservoir through the operations of
// reservoir_results.h.
#include <algorithm>
#include <string>

#include "core/unit_table.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "model/storage_curves.h"

namespace qx {

// Accessors that look up a reservoir, function, limit or dependent-release record by id and read
// or change it in place. Where the lookup finds nothing, readers answer 0 or false and setters do
// nothing, so a returned 0 can also mean a missing record. The order check instead passes a
// missing reservoir.
int32_t TAL_GETNTAL() { return reservoir_state().NTAL; }
int32_t TAL_MAXNFUN() { return TAL_NFUN_MAX; }
float TAL_VERSION() { return 1.6f; }

float TAL_GETQZU(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  return r != nullptr ? r->QZU : 0.0f;
}

float TAL_GETSTARTWSP(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0.0f;
  // Only a negative start volume is replaced; 0 goes to the curve unchanged.
  const double V = r->VOLSTART < 0.0 ? 1e-6 : r->VOLSTART;
  return FKNL_WSP_AT_VOL(r->FKNLID, V);
}

int32_t TAL_GETFUNQMS(int32_t i, std::span<float> QM) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0;
  const int32_t n = std::clamp(r->NFUN, 0, TAL_NFUN_MAX);
  // The return value can exceed the entries written: a clamped count of 5 with a span of 3 fills
  // three and returns 5. A missing function still takes its place as 0, keeping positions aligned.
  for (size_t j = 0; j < static_cast<size_t>(n) && j < QM.size(); ++j) {
    const TFKT_RECORD* f = TFKT_GET(r->FUNID[j]);
    QM[j] = f != nullptr ? f->QM : 0.0f;
  }
  return n;
}

void TAL_SETFUN(int32_t id, int32_t FKTTYP, int32_t SKALTYP, int32_t IABNR, int32_t IGRZ, int32_t KTRID,
                int32_t HYAID) {
  TFKT_RECORD* f = TFKT_GET(id);
  if (f == nullptr) return;
  // Reached only when the id has a record, so an unknown id announces no change.
  tal_pass_facts_changed();
  f->FKTTYP = FKTTYP;
  f->SKALTYP = SKALTYP;
  f->IABNR = IABNR;
  f->IGRZ = IGRZ;
  f->KTRID = KTRID;
  f->HYAID = HYAID;
}

void TAL_GETFUNCYC(int32_t id, int32_t& JGGID, int32_t& WGGID, int32_t& TGGID) {
  const TFKT_RECORD* f = TFKT_GET(id);
  JGGID = f != nullptr ? f->JGGID : 0;
  WGGID = f != nullptr ? f->WGGID : 0;
  TGGID = f != nullptr ? f->TGGID : 0;
}

int32_t TAL_GETFUNOUTNR(int32_t id) {
  const TFKT_RECORD* f = TFKT_GET(id);
  return f != nullptr ? f->IABNR : 0;
}

int32_t TAL_GETFUNFKTID(int32_t id) {
  const TFKT_RECORD* f = TFKT_GET(id);
  return f != nullptr ? f->FKTID : 0;
}

float TAL_GETQABVALUE(int32_t id, int32_t k) {
  const TFKT_RECORD* f = TFKT_GET(id);
  if (f == nullptr) return 0.0f;
  const int32_t n = std::min(f->NQAB, static_cast<int32_t>(f->QAB.size()));
  if (n < 1) return 0.0f;
  // k counts from 1, and anything outside 1..n gives the last value: with n = 4, k = 2 reads
  // QAB[1], while k = 0 and k = 7 both read QAB[3].
  return f->QAB[static_cast<size_t>(k >= 1 && k <= n ? k - 1 : n - 1)];
}

void TAL_SETFUNQ(int32_t id, double q) {
  TFKT_RECORD* f = TFKT_GET(id);
  if (f == nullptr) return;
  // The old current value must move to slot 0 before slot 1 is overwritten. Each call shifts, so a
  // second call in the same step drops the earlier previous value.
  f->QFKT[0] = f->QFKT[1];
  f->QFKT[1] = q;
}

double TAL_GETFUNQCUR(int32_t id) {
  const TFKT_RECORD* f = TFKT_GET(id);
  return f != nullptr ? f->QFKT[1] : 0.0;
}

void TAL_GETGRZSET(int32_t id, int32_t& GRZMODE, int32_t& FKTID, int32_t& GRZCODE) {
  const TGRZ_RECORD* z = TGRZ_GET(id);
  GRZMODE = z != nullptr ? z->GRZMODE : 0;
  FKTID = z != nullptr ? z->FKTID : 0;
  GRZCODE = z != nullptr ? z->GRZCODE : 0;
}

bool TAL_GETABH(int32_t id, TalDependentSettings& out) {
  const TABH_RECORD* a = TAL_GETABHREC(id);
  // Cleared before the lookup result is tested, so a false return leaves defaults, not old
  // contents.
  out = {};
  if (a == nullptr) return false;
  out.FUNNR = a->FUNNR;
  out.IFUNABH = a->IFUNABH;
  out.VOLABH = a->ABHWERT;
  out.QABH = a->ABHQM;
  out.JGGQ = a->JGGID;
  out.WGGQ = a->WGGID;
  out.TGGQ = a->TGGID;
  // The solve uses ABHP1 and ABHP2 as cycle ids scaling the volume threshold; a nonzero ABHP3
  // switches the listed releases off without testing thresholds.
  out.JGGV = a->ABHP1;
  out.WGGV = a->ABHP2;
  out.LOFF = a->ABHP3 != 0;
  return true;
}

// False when a rule acts on a release that controls an earlier rule. The solve walks rules in
// stored order, so that controller would be changed after its own rule was evaluated. If rule 1 is
// controlled by release 2, rule 2 may not list release 2; the reverse order passes.
bool TAL_CHECKABHORDER(int32_t i) {
  if (i < 1 || i > reservoir_state().NTAL) return true;
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return true;
  const size_t nabh = static_cast<size_t>(std::clamp(r->NABH, 0, TAL_NABH_MAX));
  for (size_t k = 1; k < nabh; ++k) {
    const TABH_RECORD* a = TAL_GETABHREC(r->ABHID[k]);
    if (a == nullptr) continue;
    for (size_t e = 0; e < k; ++e) {
      const TABH_RECORD* b = TAL_GETABHREC(r->ABHID[e]);
      if (b == nullptr || b->FUNNR < 1) continue;
      if (std::find(a->IFUNABH.begin(), a->IFUNABH.end(), b->FUNNR) != a->IFUNABH.end()) return false;
    }
  }
  return true;
}

// A ramp to 1 over the first thousandth of V, then constant: V = 1000 gives X 0, 1, 1000 and
// slopes 1, 0, 0. Each slope belongs to the segment starting at its point.
int32_t TAL_TABLE3(double V, std::span<double, 3> X, std::span<double, 3> Y, std::span<double, 3> M) {
  const double x2 = 0.001 * V;
  X[0] = 0.0;
  X[1] = x2;
  X[2] = V;
  Y[0] = 0.0;
  Y[1] = 1.0;
  Y[2] = 1.0;
  // A volume of 0 leaves the steep segment without a slope.
  M[0] = 0.0;
  M[1] = x2 != 0.0 ? 1.0 / x2 : 0.0;
  M[2] = 0.0;
  return 3;
}

bool TAL_TESTHEAD() {
  if (!unit_is_connected(TAL_TEST_UNIT) &&
      unit_connect(TAL_TEST_UNIT, "TSTTAL.tmp", unit_request_write()) != UnitError::None)
    return false;
  std::string t = " HYAID";
  // Right-aligns each name in 15 columns, so names must not be longer than that.
  for (std::string_view h : {"WSPmn", "WSPmx"}) t += std::string(15 - h.size(), ' ') + std::string(h);
  unit_write_line(TAL_TEST_UNIT, t);
  return true;
}

}  // namespace qx
