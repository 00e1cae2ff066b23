// Containers, requests, evaluation and look-ups of the tabulated functions.
#include "model/functions.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/storage_curves.h"

namespace qx {

namespace {

// Holds the functions, the requests for them and the counters in one shared state that the methods
// below read and change. Requests collect in a list of their own, filled by FKTTMP_CREATE and then
// FKTTMP_SET; functions take a slot from FKT_FREESLOT, are set up by FKT_NEW and get their points
// from FKT_SETTABLE. Look-ups address a function by its 1-based id and go through FKT_GETREC,
// while FKT_EVAL interpolates in the record's current table, not in its variants. FKT_KEEP_SETUP
// and FKT_RESTORE bring the variants back to a kept state.
FunctionState g_fkt;

constexpr std::string_view kFunctionsModule = "FKT ";

}  // namespace

FunctionState& function_state() { return g_fkt; }

// The units are disconnected first because the assignment below discards their numbers. The
// generation counter is carried over the reset: starting it again would hand out numbers already
// used, and a stale copy could then pass for a current one.
void functions_reset() {
  FKT_CLOSEUNITS();
  g_fkt.FKTCONT.FREE();
  g_fkt.FKTTMPCONT.FREE();
  const uint64_t generation = g_fkt.akt_generation;
  g_fkt = FunctionState{};
  g_fkt.akt_generation = generation;
  g_fkt.records_generation = g_fkt.step_generation = fkt_next_generation();
}

// Numbers rise by one and are not reused, so comparing for equality is enough to notice a change.
// records_generation moves when the function container is allocated or freed; step_generation
// moves then too, and also in FKT_NEW, FKT_SETNVARIANTS and FKT_RESTORE.
uint64_t fkt_next_generation() { return ++g_fkt.akt_generation; }
uint64_t fkt_records_generation() { return g_fkt.records_generation; }

// --- Containers -------------------------------------------------------------

bool FKT_ALLOCATE(int32_t n) {
  g_fkt.NFKT = n;
  g_fkt.setup.clear();
  g_fkt.debug_units.clear();
  g_fkt.records_generation = g_fkt.step_generation = fkt_next_generation();
  return g_fkt.FKTCONT.ALLOCATE(std::max(n, 0), kFunctionsModule);
}

// Returns 0, with a message logged, both when no functions were allocated and when the container
// has no slot left. The slot is filled only by a later FKT_NEW.
int32_t FKT_FREESLOT() {
  const int32_t slot = g_fkt.NFKT < 1 ? 0 : g_fkt.FKTCONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kFunctionsModule, "    ", g_fkt.NFKT);
  return slot;
}

// All or nothing: the storage curves' request list is allocated along with this one unless it
// exists already, and if that fails this list is freed again. LTMPALLOC therefore becomes true
// only when both lists are there.
bool FKTTMP_ALLOCATE() {
  if (!g_fkt.FKTTMPCONT.ALLOCATE(FKTTMP_SLOTS, kFunctionsModule)) return false;
  if (!storage_curve_state().LTMPALLOC && !fknltmp_allocate()) {
    g_fkt.FKTTMPCONT.FREE();
    return false;
  }
  g_fkt.LTMPALLOC = true;
  return true;
}

bool fkt_request_lists_allocated() { return g_fkt.LTMPALLOC; }

// The first request allocates the lists, so callers need no separate FKTTMP_ALLOCATE.
int32_t FKTTMP_CREATE() {
  if (!g_fkt.LTMPALLOC && !FKTTMP_ALLOCATE()) return 0;
  const int32_t slot = g_fkt.FKTTMPCONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kFunctionsModule, "    ", FKTTMP_SLOTS);
  return slot;
}

bool FKT_NEW(int32_t slot, int32_t IDFKTTMP, int32_t IDREF, int32_t IDFKNL, bool LXFAKTOR, double XFAKTOR,
             int32_t FKTTYP, bool LINTERPOLSTZ, bool LINTERPOLTIME, int32_t NVAR, std::span<const double> MMTT,
             bool LAKTOUT, std::string_view KENSYS, std::string_view FKTKNG) {
  // Rejected arguments leave the container untouched, since the record is created only after this
  // check.
  if (slot < 1 || slot > g_fkt.FKTCONT.capacity() || NVAR < 0 || NVAR > FKT_VAR_MAX) return false;
  FKTRecord* r = g_fkt.FKTCONT.CREATE(slot);
  if (r == nullptr) return false;
  try {
    r->MMTT.assign(static_cast<size_t>(NVAR), 0.0);
    r->NSTZ.assign(static_cast<size_t>(NVAR), 0);
    r->VAR.resize(static_cast<size_t>(NVAR));
    // One place from the start: the tables of a function without points are
    // still there for the readers of the current table.
    r->XAKT.assign(1, 0.0);
    r->YAKT.assign(1, 0.0);
    r->MAKT.assign(1, 0.0);
    r->AKTGEN = fkt_next_generation();
  } catch (const std::bad_alloc&) {
    *r = FKTRecord{};
    MSG_ERROR(MSG_NO_MEMORY, kFunctionsModule, "    ", 0);
    return false;
  }
  // Dates beyond NVAR are ignored, and variants without a date keep the 0 assigned above: with
  // NVAR 4 and two dates given, variants 3 and 4 stay at 0.
  const size_t copied = std::min(MMTT.size(), static_cast<size_t>(NVAR));
  std::copy_n(MMTT.begin(), copied, r->MMTT.begin());
  r->IDFKTTMP = IDFKTTMP;
  r->IDREF = IDREF;
  r->IDFKNL = IDFKNL;
  r->LXFAKTOR = LXFAKTOR;
  r->XFAKTOR = XFAKTOR;
  r->FKTTYP = FKTTYP;
  r->LINTERPOLSTZ = LINTERPOLSTZ;
  r->LINTERPOLTIME = LINTERPOLTIME;
  r->NVAR = NVAR;
  r->LAKTOUT = LAKTOUT;
  g_fkt.step_generation = fkt_next_generation();
  r->KENSYS = KENSYS;
  r->FKTKNG = FKTKNG;
  r->FKTKIND = (!FKTKNG.empty() && FKTKNG[0] == 'Y') ? 2 : 1;
  // The key joins the two stored fixed-length texts. FKT_FIND builds its search key the same way,
  // so the two must be changed together.
  g_fkt.FKTCONT.set_key(slot, std::string(r->KENSYS.full()) + std::string(r->FKTKNG.full()));
  ++g_fkt.NFKTNEW;
  return true;
}

bool FKTTMP_SET(int32_t slot, int32_t IDREF, int32_t IDFKNL, int32_t FKTTYP, bool LXFAKTOR, double XFAKTOR,
                bool LINTERPOLSTZ, bool LINTERPOLTIME, bool LPOSITIV, bool LXRELATIV, std::string_view KENSYS,
                std::string_view FKTKNG) {
  // Unlike FKTTMP_CREATE, this does not allocate the lists; it fails until they exist.
  if (!g_fkt.LTMPALLOC || slot < 1 || slot > FKTTMP_SLOTS) return false;
  FKTTMPRecord* r = g_fkt.FKTTMPCONT.CREATE(slot);
  if (r == nullptr) return false;
  r->IDREF = IDREF;
  r->IDFKNL = IDFKNL;
  r->FKTTYP = FKTTYP;
  r->LXFAKTOR = LXFAKTOR;
  r->XFAKTOR = XFAKTOR;
  r->LINTERPOLSTZ = LINTERPOLSTZ;
  r->LINTERPOLTIME = LINTERPOLTIME;
  r->LPOSITIV = LPOSITIV;
  r->LXRELATIV = LXRELATIV;
  r->KENSYS = KENSYS;
  r->FKTKNG = FKTKNG;
  return true;
}

// Counts the unbroken run of used slots from slot 1 and stops at the first free one: with slots 1,
// 2 and 4 used the result is 2.
int32_t FKTTMP_COUNT() {
  if (!g_fkt.LTMPALLOC) return 0;
  int32_t n = 0;
  while (n < FKTTMP_SLOTS && g_fkt.FKTTMPCONT.ID(n + 1) != 0) ++n;
  return n;
}

// Returns the request's IDREF. Without a record the result is 0 and the output arguments keep
// their old values.
int32_t FKTTMP_GET(int32_t slot, int32_t& IDFKNL, int32_t& FKTTYP, bool& LXFAKTOR, double& XFAKTOR,
                   bool& LINTERPOLSTZ, bool& LINTERPOLTIME, bool& LPOSITIV, bool& LXRELATIV,
                   FixedText<4>& KENSYS, FixedText<3>& FKTKNG) {
  const FKTTMPRecord* r = FKTTMP_GETPTR(slot);
  if (r == nullptr) return 0;
  IDFKNL = r->IDFKNL;
  FKTTYP = r->FKTTYP;
  LXFAKTOR = r->LXFAKTOR;
  XFAKTOR = r->XFAKTOR;
  LINTERPOLSTZ = r->LINTERPOLSTZ;
  LINTERPOLTIME = r->LINTERPOLTIME;
  LPOSITIV = r->LPOSITIV;
  LXRELATIV = r->LXRELATIV;
  KENSYS = r->KENSYS.view();
  FKTKNG = r->FKTKNG.view();
  return r->IDREF;
}

const FKTTMPRecord* FKTTMP_GETPTR(int32_t slot) {
  if (!g_fkt.LTMPALLOC) return nullptr;
  return g_fkt.FKTTMPCONT.GET(slot);
}

int32_t FKT_MAXNSTZ() { return FKT_NSTZ_MAX; }
int32_t FKT_MAXVAR() { return FKT_VAR_MAX; }

void FKTTMP_FREE() {
  if (g_fkt.LTMPALLOC) g_fkt.FKTTMPCONT.FREE();
  g_fkt.LTMPALLOC = false;
  fknltmp_free();
}

void FKT_FREE() {
  g_fkt.FKTCONT.FREE();
  g_fkt.records_generation = g_fkt.step_generation = fkt_next_generation();
  FKTTMP_FREE();
  storage_curve_reset();
  g_fkt.NFKT = 0;
  g_fkt.NFKTNEW = 0;
  g_fkt.setup.clear();
  g_fkt.debug_units.clear();
}

// A number of 0 means no unit. Clearing each entry after the disconnect makes a second call
// harmless.
void FKT_CLOSEUNITS() {
  for (int32_t& u : g_fkt.debug_units) {
    if (u != 0) unit_disconnect(u);
    u = 0;
  }
}

int32_t FKT_COUNT() { return g_fkt.NFKT; }
int32_t FKT_COUNTNEW() { return g_fkt.NFKTNEW; }

// Ids run from 1 to NFKT; callers must test for null, as an id outside this range has no record.
FKTRecord* FKT_GETREC(int32_t id) {
  if (id < 1 || id > g_fkt.NFKT) return nullptr;
  return g_fkt.FKTCONT.GET(id);
}

// --- Evaluation and look-ups ----------------------------------------------------

float FKT_EVAL(int32_t id, bool LPROZ, float x, float r, bool LQUOT) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || f->NAKT < 1) return 0.0f;
  const int32_t n = f->NAKT;
  const double xd = x, rd = r;
  // With LPROZ the table's X are percent deviations from r: for r = 200 an entry of -50 stands at
  // 100 and an entry of 10 at 220.
  const auto X = [&](int32_t i) {
    const double v = f->XAKT[static_cast<size_t>(i - 1)];
    return LPROZ ? v / 100.0 * rd + rd : v;
  };
  const auto Y = [&](int32_t i) { return f->YAKT[static_cast<size_t>(i - 1)]; };
  // The quotient of the last point is taken before the range checks, so x has no influence on it.
  if (LQUOT) return static_cast<float>(Y(n) / X(n));
  // Outside the table the end values hold; nothing is extrapolated. A table of one point is also
  // settled by these two checks.
  if (X(1) >= xd) return static_cast<float>(Y(1));
  if (X(n) <= xd) return static_cast<float>(Y(n));
  int32_t i = 2;
  // The scan compares the scaled X, which the raw array used by the bisection does not contain.
  // Both searches stop at n without testing it, because the check above has already shown X(n) to
  // be above x.
  if (LPROZ) {
    while (i < n && !(X(i) > xd)) ++i;
  } else {
    // The X of a current table ascend: the first X above x by bisection.
    const double* xs = f->XAKT.data();
    // Only points 2 to n-1 are searched; if none is above x the result is n. For X = 0, 10, 20, 30
    // and x = 15 the offset is 2, so i = 3 and the interval is 10 to 20.
    i = static_cast<int32_t>(std::upper_bound(xs + 1, xs + n - 1, xd) - xs) + 1;
  }
  // X(i) is above x and X(i-1) is not, so the divisor is positive even where the table repeats an
  // X.
  const double slope = (Y(i) - Y(i - 1)) / (X(i) - X(i - 1));
  return static_cast<float>((xd - X(i - 1)) * slope + Y(i - 1));
}

// Copies as many points as the shortest array holds but returns the full count: 12 points into
// arrays of 10 copy 10 and return 12. A result above the array size tells the caller that the copy
// is cut.
int32_t FKT_GETAKTTABLE(int32_t id, std::span<double> X, std::span<double> Y, std::span<double> M) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return 0;
  const size_t n = std::min({static_cast<size_t>(std::max(f->NAKT, 0)), X.size(), Y.size(), M.size()});
  for (size_t k = 0; k < n; ++k) {
    X[k] = f->XAKT[k];
    Y[k] = f->YAKT[k];
    M[k] = f->MAKT[k];
  }
  return f->NAKT;
}

// A variant number outside the held ones, such as 0, scales all of them. The factors work on the
// stored values, so two calls with 2 give a factor of 4. The current table is not touched.
void FKT_SCALE(int32_t id, float XSKAL, float YSKAL, int32_t variant) {
  FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return;
  const auto scale = [&](int32_t v) {
    FktVariant& var = f->VAR[static_cast<size_t>(v - 1)];
    for (double& x : var.X) x *= static_cast<double>(XSKAL);
    for (double& y : var.Y) y *= static_cast<double>(YSKAL);
  };
  // NVAR can exceed the tables held, because FKT_SETNVARIANTS stores its argument as given but
  // limits the arrays to FKT_VAR_MAX.
  const int32_t held = std::min<int32_t>(f->NVAR, static_cast<int32_t>(f->VAR.size()));
  if (variant >= 1 && variant <= held) {
    scale(variant);
  } else {
    for (int32_t v = 1; v <= held; ++v) scale(v);
  }
}

void FKT_SETNVARIANTS(int32_t id, int32_t n) {
  FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return;
  f->NVAR = n;
  g_fkt.step_generation = fkt_next_generation();
  // The arrays grow but never shrink: going from 5 variants to 2 hides tables 3 to 5, and going
  // back to 5 shows them again. VAR, MMTT and NSTZ are resized together, as one index serves all
  // three.
  const size_t held = static_cast<size_t>(std::clamp(n, 0, FKT_VAR_MAX));
  if (f->VAR.size() < held) {
    f->VAR.resize(held);
    f->MMTT.resize(held, 0.0);
    f->NSTZ.resize(held, 0);
  }
}

// A missing function gives -1, which keeps it apart from a function with 0 variants.
int32_t FKT_GETNVARIANTS(int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  return f ? f->NVAR : -1;
}

int32_t FKT_GETNSTZ0(int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  return (f != nullptr && !f->NSTZ.empty()) ? f->NSTZ[0] : 0;
}

int32_t FKT_GETKIND(int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  return f ? f->FKTKIND : 0;
}

int32_t FKT_FIND(std::string_view KENSYS, std::string_view FKTKNG) {
  if (g_fkt.NFKT < 1) return 0;
  const FixedText<4> k(KENSYS);
  const FixedText<3> f(FKTKNG);
  return g_fkt.FKTCONT.FIND(std::string(k.full()) + std::string(f.full()));
}

// Searches upwards, so the lowest id wins if several functions carry the same k; 0 means none.
int32_t FKT_FINDBYIDFKTTMP(int32_t k) {
  for (int32_t id = 1; id <= g_fkt.NFKT; ++id) {
    const FKTRecord* f = g_fkt.FKTCONT.GET(id);
    if (f != nullptr && f->IDFKTTMP == k) return id;
  }
  return 0;
}

int32_t FKT_GETVARIANT(int32_t id, int32_t variant, std::span<double> X, std::span<double> Y) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || variant < 1 || variant > f->NVAR || variant > static_cast<int32_t>(f->VAR.size()))
    return 0;
  const FktVariant& v = f->VAR[static_cast<size_t>(variant - 1)];
  // The length of v.Y is not tested: X and Y of a variant have equal length because FKT_SETTABLE
  // assigns both with n points. The returned count can be larger than the number of points copied.
  const size_t n = std::min({v.X.size(), X.size(), Y.size()});
  std::copy_n(v.X.begin(), n, X.begin());
  std::copy_n(v.Y.begin(), n, Y.begin());
  return f->NSTZ[static_cast<size_t>(variant - 1)];
}

double FKT_GETMMTT(int32_t id, int32_t variant) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || variant < 1 || variant > f->NVAR || variant > static_cast<int32_t>(f->MMTT.size()))
    return 0.0;
  return f->MMTT[static_cast<size_t>(variant - 1)];
}

void FKT_SETXFAKTOR(int32_t id, double value) {
  if (FKTRecord* f = FKT_GETREC(id)) f->XFAKTOR = value;
}

double FKT_GETXFAKTOR(int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  return f ? f->XFAKTOR : 0.0;
}

bool FKT_GETLXFAKTOR(int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  return f ? f->LXFAKTOR : false;
}

// Picks the variant in force at the date; MMTT must ascend. For starts 100, 200 and 300, date 250
// gives 2 and date 350 gives 3, while date 50 lies before the first start and wraps round to the
// last variant, 3. With n of 1 or less, n itself comes back.
int32_t VARIANT_AT_DATE(DATE_VALUE date, int32_t n, std::span<const double> MMTT) {
  n = std::min<int32_t>(n, static_cast<int32_t>(MMTT.size()));
  if (n <= 1) return n;
  // Near-equal starts are matched first; otherwise a date that rounding put just below a start
  // would fall to the variant before it.
  for (int32_t i = 1; i <= n; ++i)
    if (std::fabs(MMTT[static_cast<size_t>(i - 1)] - date) < static_cast<double>(1e-6f)) return i;
  for (int32_t i = 1; i <= n; ++i)
    if (MMTT[static_cast<size_t>(i - 1)] > date) return i > 1 ? i - 1 : n;
  return n;
}

int32_t FKT_VARIANT_AT_DATE(int32_t id, DATE_VALUE date) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return 0;
  if (f->NVAR <= 1) return f->NVAR;
  return VARIANT_AT_DATE(date, f->NVAR, f->MMTT);
}

void FKT_SETMMTT(int32_t id, int32_t variant, DATE_VALUE date) {
  FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || variant < 1 || variant > f->NVAR || variant > FKT_VAR_MAX) return;
  if (static_cast<int32_t>(f->MMTT.size()) < variant) {
    f->VAR.resize(static_cast<size_t>(variant));
    f->MMTT.resize(static_cast<size_t>(variant), 0.0);
    f->NSTZ.resize(static_cast<size_t>(variant), 0);
  }
  f->MMTT[static_cast<size_t>(variant - 1)] = date;
}

// The variant may lie above NVAR, which stays unchanged; FKT_GETVARIANT refuses such a table until
// FKT_SETNVARIANTS raises the count.
bool FKT_SETTABLE(int32_t id, int32_t variant, int32_t n, std::span<const double> x, std::span<const double> y) {
  FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || variant < 1 || variant > FKT_VAR_MAX || n < 1 || n > FKT_NSTZ_MAX) return false;
  const size_t un = static_cast<size_t>(n);
  if (x.size() < un || y.size() < un) return false;
  try {
    if (static_cast<int32_t>(f->VAR.size()) < variant) {
      f->VAR.resize(static_cast<size_t>(variant));
      f->MMTT.resize(static_cast<size_t>(variant), 0.0);
      f->NSTZ.resize(static_cast<size_t>(variant), 0);
    }
    FktVariant& v = f->VAR[static_cast<size_t>(variant - 1)];
    v.X.assign(x.begin(), x.begin() + static_cast<ptrdiff_t>(un));
    v.Y.assign(y.begin(), y.begin() + static_cast<ptrdiff_t>(un));
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, kFunctionsModule, "    ", 0);
    return false;
  }
  // The count is written only after both assignments succeeded, so a failed allocation does not
  // announce points that were not stored.
  f->NSTZ[static_cast<size_t>(variant - 1)] = n;
  return true;
}

// Call this once the functions are filled: a slot still empty here keeps a default copy, and
// FKT_RESTORE would empty the tables of a function created in it later. The current table is not
// part of the copy.
void FKT_KEEP_SETUP() {
  g_fkt.setup.assign(static_cast<size_t>(std::max(g_fkt.NFKT, 0)), FktSetupCopy{});
  for (int32_t id = 1; id <= g_fkt.NFKT; ++id) {
    const FKTRecord* f = g_fkt.FKTCONT.GET(id);
    if (f == nullptr) continue;
    FktSetupCopy& c = g_fkt.setup[static_cast<size_t>(id - 1)];
    c.VAR = f->VAR;
    c.MMTT = f->MMTT;
    c.NSTZ = f->NSTZ;
    c.NVAR = f->NVAR;
    c.XFAKTOR = f->XFAKTOR;
    c.FKTTYP = f->FKTTYP;
    c.LINTERPOLSTZ = f->LINTERPOLSTZ;
    c.LINTERPOLTIME = f->LINTERPOLTIME;
  }
}

void FKT_RESTORE() {
  // Without a kept setup the list is empty and nothing is restored; FKT_ALLOCATE and FKT_FREE both
  // clear it.
  const int32_t n = std::min<int32_t>(g_fkt.NFKT, static_cast<int32_t>(g_fkt.setup.size()));
  for (int32_t id = 1; id <= n; ++id) {
    FKTRecord* f = g_fkt.FKTCONT.GET(id);
    if (f == nullptr) continue;
    const FktSetupCopy& c = g_fkt.setup[static_cast<size_t>(id - 1)];
    // Same sizes as at the last run in the usual case: assign reuses the storage.
    f->VAR.resize(c.VAR.size());
    for (size_t v = 0; v < c.VAR.size(); ++v) {
      f->VAR[v].X.assign(c.VAR[v].X.begin(), c.VAR[v].X.end());
      f->VAR[v].Y.assign(c.VAR[v].Y.begin(), c.VAR[v].Y.end());
    }
    f->MMTT.assign(c.MMTT.begin(), c.MMTT.end());
    f->NSTZ.assign(c.NSTZ.begin(), c.NSTZ.end());
    f->NVAR = c.NVAR;
    // The variants have changed under an unchanged container, so only the step generation moves
    // and records_generation stays.
    g_fkt.step_generation = fkt_next_generation();
    f->XFAKTOR = c.XFAKTOR;
    f->FKTTYP = c.FKTTYP;
    f->LINTERPOLSTZ = c.LINTERPOLSTZ;
    f->LINTERPOLTIME = c.LINTERPOLTIME;
  }
}

}  // namespace qx
