#include "model/balances.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "model/objectives.h"
#include "network/state_vector.h"

namespace qx {

namespace {

BalanceState g_bil;

constexpr double kUnsetMin = 1.0e15;
constexpr float kUnsetMinF = 1.0e15f;
constexpr double kUnsetLevel = -500.0;

bool no_memory() {
  MSG_ERROR(MSG_NO_MEMORY, "BIL ", "    ", 0);
  return false;
}

template <class R>
bool bil_allocate(ObjectContainer<R>& c, int32_t n) {
  c.FREE();
  if (n < 1) return true;
  return c.ALLOCATE(n, "BIL ");
}

int32_t bil_new_slot(auto& c) { return c.capacity() < 1 ? 0 : c.NEWID(); }

BilDate date14(std::string_view date) { return BilDate(date.substr(0, std::min<size_t>(14, date.size()))); }

// Extremes and time sum of one value (steps 2 to 5).
void track(double v, std::array<double, 2>& mx, std::array<BilDate, 2>& mxdat, std::array<double, 2>& mn,
           std::array<BilDate, 2>& mndat, std::array<double, 2>* sum, float dt_v, const BilDate& date) {
  if (v > mx[1]) {
    mx[0] = v;
    mxdat[0] = date;
  }
  if (v < mn[1]) {
    mn[0] = v;
    mndat[0] = date;
  }
  if (sum != nullptr) (*sum)[0] = (*sum)[1] + static_cast<double>(dt_v);
}

int32_t state_slot(std::string_view code) {
  const int32_t slot = ZUST_FINDKEY(code);
  const StateVectorState& s = state_vector_state();
  if (slot < 1 || slot > STATE_VECTOR_SIZE || s.M_CSTD[static_cast<size_t>(slot - 1)].view() != code) return 0;
  return slot;
}

// A target in deficit: the sum, the minutes and the steps advance.
void deficit(BSOLL_RECORD& r, size_t k, float amount, int32_t DT) {
  r.FEHL[k][0] = amount * static_cast<float>(DT) + r.FEHL[k][1];
  r.FEHLZEIT[k][0] = r.FEHLZEIT[k][1] + static_cast<int32_t>(std::lround(static_cast<float>(DT) / 60.0f));
  r.FEHLINTERV[k][0] = r.FEHLINTERV[k][1] + 1;
}
void no_deficit(BSOLL_RECORD& r, size_t k) {
  r.FEHL[k][0] = r.FEHL[k][1];
  r.FEHLZEIT[k][0] = r.FEHLZEIT[k][1];
  r.FEHLINTERV[k][0] = r.FEHLINTERV[k][1];
}

}  // namespace

BalanceState& balance_state() { return g_bil; }
void balances_reset() { g_bil = BalanceState{}; }

bool BIL_ALLOCATE(int32_t n) { return bil_allocate(g_bil.BILCONT, n); }
bool BFKT_ALLOCATE(int32_t n) { return bil_allocate(g_bil.BFKTCONT, n); }
bool BSOLL_ALLOCATE(int32_t n) {
  g_bil.nsoll_ids = 0;
  return bil_allocate(g_bil.BSOLLCONT, n);
}

int32_t BIL_NEWSLOT() { return bil_new_slot(g_bil.BILCONT); }
int32_t BFKT_NEWSLOT() { return bil_new_slot(g_bil.BFKTCONT); }
int32_t BSOLL_NEWSLOT() {
  const int32_t slot = bil_new_slot(g_bil.BSOLLCONT);
  if (slot > 0) ++g_bil.nsoll_ids;
  return slot;
}

bool BFKT_CREATE(int32_t slot, int32_t position, int32_t outlet) {
  BFKT_RECORD* r = g_bil.BFKTCONT.CREATE(slot);
  if (r == nullptr) return no_memory();
  r->IPOSFKT = position;
  r->IABNR = outlet;
  return true;
}

bool BSOLL_CREATE(int32_t slot, int32_t objective) {
  BSOLL_RECORD* r = g_bil.BSOLLCONT.CREATE(slot);
  if (r == nullptr) return no_memory();
  r->IPOSSOLL = objective;
  return true;
}

bool BIL_CREATE(int32_t slot, int32_t kind, std::string_view key, std::span<const int32_t> outlets,
                std::span<const int32_t> objectives) {
  BIL_RECORD* b = g_bil.BILCONT.CREATE(slot);
  if (b == nullptr) return no_memory();
  b->KSYS = kind;
  b->KENSYS = key;
  const int32_t nfun = static_cast<int32_t>(outlets.size());
  for (int32_t r = 1; r <= nfun; ++r) {
    const int32_t s = BFKT_NEWSLOT();
    if (s == 0) return no_memory();
    if (r == 1) {
      b->IBFKT = s;
      b->NBFKT = nfun;
    }
    if (!BFKT_CREATE(s, r, outlets[static_cast<size_t>(r - 1)])) return false;
  }
  const int32_t nsoll = static_cast<int32_t>(objectives.size());
  for (int32_t r = 1; r <= nsoll; ++r) {
    const int32_t s = BSOLL_NEWSLOT();
    if (s == 0) return no_memory();
    if (r == 1) {
      b->IBSOLL = s;
      b->NBSOLL = nsoll;
    }
    if (!BSOLL_CREATE(s, objectives[static_cast<size_t>(r - 1)])) return false;
  }
  return true;
}

int32_t BIL_BUILD(int32_t kind, std::string_view key, int32_t nfun, std::span<const int32_t> outlets, int32_t nobj,
                  bool& error) {
  // The run of consecutive objectives that the objective reader created
  // for the element; the chain never leaves the element's own objectives.
  std::vector<int32_t> possoll;
  const int32_t h = nobj > 0 ? ZIEL_FINDFIRST(key) : 0;
  if (h > 0) {
    possoll.push_back(h);
    for (int32_t m = 2; m <= nobj && ZIEL_HASNEXT(h + m - 2); ++m) possoll.push_back(h + m - 1);
  }
  const int32_t slot = BIL_NEWSLOT();
  if (slot == 0) {
    no_memory();
    return 0;
  }
  const size_t nf = static_cast<size_t>(std::clamp<int32_t>(nfun, 0, static_cast<int32_t>(outlets.size())));
  if (!BIL_CREATE(slot, kind, key, outlets.first(nf), possoll)) error = true;
  return error ? 0 : slot;
}

BIL_RECORD* BIL_GET(int32_t slot) { return g_bil.BILCONT.GET(slot); }
BFKT_RECORD* BFKT_GET(int32_t slot) { return g_bil.BFKTCONT.GET(slot); }
BSOLL_RECORD* BSOLL_GET(int32_t slot) { return slot > g_bil.nsoll_ids ? nullptr : g_bil.BSOLLCONT.GET(slot); }
int32_t BIL_COUNT() { return g_bil.BILCONT.count(); }

void BIL_REGISTER_KEYS() {
  g_bil.slot_vol = state_slot("VOL");
  g_bil.slot_wsp = state_slot("WSP");
}

void BIL_FREE() {
  g_bil.BILCONT.FREE();
  g_bil.BFKTCONT.FREE();
  g_bil.BSOLLCONT.FREE();
  g_bil.nsoll_ids = 0;
}

bool BIL_START(std::string_view date) {
  if (g_bil.BILCONT.count() != g_bil.BILCONT.capacity()) return false;
  const BilDate d = date14(date);
  for (int32_t i = 1; i <= g_bil.BILCONT.capacity(); ++i) {
    BIL_RECORD* b = BIL_GET(i);
    if (b == nullptr) continue;
    for (size_t k = 0; k < 2; ++k) {
      b->VSUM[k] = b->WSPSUM[k] = b->QZUSUM[k] = b->VMAX[k] = b->QZUMAX[k] = 0.0;
      b->VMIN[k] = b->WSPMIN[k] = b->QZUMIN[k] = kUnsetMin;
      b->WSPMAX[k] = kUnsetLevel;
      b->QABSUM[0][k] = 0.0;
      for (size_t j = 0; j < 3; ++j) {
        b->QABMAX[j][k] = 0.0;
        b->QABMIN[j][k] = kUnsetMin;
        b->QABSUM[j + 1][k] = 0.0;
        b->QABMAXDAT[j][k] = b->QABMINDAT[j][k] = d;
      }
      b->VMINDAT[k] = b->VMAXDAT[k] = b->WSPMAXDAT[k] = b->WSPMINDAT[k] = b->QZUMAXDAT[k] = b->QZUMINDAT[k] = d;
    }
  }
  for (int32_t i = 1; i <= g_bil.BFKTCONT.capacity(); ++i) {
    BFKT_RECORD* f = BFKT_GET(i);
    if (f == nullptr) continue;
    f->QFKTMAX = {0.0f, 0.0f};
    f->QFKTMIN = {kUnsetMinF, kUnsetMinF};
    f->QFKTSUM = {0.0f, 0.0f};
    f->QFKTMAXDAT = f->QFKTMINDAT = {d, d};
  }
  for (int32_t i = 1; i <= g_bil.BSOLLCONT.capacity(); ++i) {
    BSOLL_RECORD* s = g_bil.BSOLLCONT.GET(i);
    if (s == nullptr) continue;
    s->FEHL = {};
    s->FEHLZEIT = {};
    s->FEHLINTERV = {};
  }
  return true;
}

bool BIL_STEP(int32_t slot, std::string_view date, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              int32_t DT, float tol, bool objectives, float inflow, int32_t n_outlets,
              std::span<const float> outflows) {
  BIL_RECORD* b = BIL_GET(slot);
  if (b == nullptr) return true;
  const StateVectorState& zs = state_vector_state();
  const BilDate d = date14(date);
  const float dt = static_cast<float>(DT);
  // The state vector is read in place; a code not in the state table reads 0.
  const float V = g_bil.slot_vol > 0 ? zs.M_R4STD[static_cast<size_t>(g_bil.slot_vol - 1)] : 0.0f;
  const float W = g_bil.slot_wsp > 0 ? zs.M_R4STD[static_cast<size_t>(g_bil.slot_wsp - 1)] : 0.0f;
  track(V, b->VMAX, b->VMAXDAT, b->VMIN, b->VMINDAT, &b->VSUM, dt * V, d);
  track(W, b->WSPMAX, b->WSPMAXDAT, b->WSPMIN, b->WSPMINDAT, &b->WSPSUM, dt * W, d);
  track(inflow, b->QZUMAX, b->QZUMAXDAT, b->QZUMIN, b->QZUMINDAT, &b->QZUSUM, dt * inflow, d);
  const int32_t nout = std::clamp<int32_t>(n_outlets, 0, std::min<int32_t>(3, static_cast<int32_t>(outflows.size())));
  for (int32_t j = 0; j < nout; ++j) {
    const float q = outflows[static_cast<size_t>(j)];
    const size_t k = static_cast<size_t>(j);
    track(q, b->QABMAX[k], b->QABMAXDAT[k], b->QABMIN[k], b->QABMINDAT[k], &b->QABSUM[k + 1], dt * q, d);
  }

  if (b->IBFKT > 0) {
    b->QABSUM[0][0] = b->QABSUM[0][1];
    for (int32_t r = b->IBFKT; r < b->IBFKT + b->NBFKT; ++r) {
      BFKT_RECORD* f = BFKT_GET(r);
      if (f == nullptr || f->IPOSFKT < 1 || f->IPOSFKT > ZUST_FUNCTIONS_MAX) continue;
      const size_t p = static_cast<size_t>(f->IPOSFKT - 1);
      const float v = static_cast<float>(zs.M_R8FKT[p]);
      if (v > f->QFKTMAX[1]) {
        f->QFKTMAX[0] = v;
        f->QFKTMAXDAT[0] = d;
      }
      if (v < f->QFKTMIN[1]) {
        f->QFKTMIN[0] = v;
        f->QFKTMINDAT[0] = d;
      }
      f->QFKTSUM[0] = f->QFKTSUM[1] + dt * v;
      if (f->IABNR == 0) {
        const double part = static_cast<double>(dt * v);
        b->QABSUM[0][0] += zs.M_CFKT[p] == std::string_view("NIQ") ? part : -part;
      }
    }
  }

  if (!objectives || b->IBSOLL <= 0) return true;
  for (int32_t r = b->IBSOLL; r < b->IBSOLL + b->NBSOLL; ++r) {
    BSOLL_RECORD* s = BSOLL_GET(r);
    if (s == nullptr) continue;
    const int32_t o = s->IPOSSOLL;
    const float a = ZIEL_GETIST(o);
    for (int32_t g = 1; g <= 2; ++g) {
      const size_t k = static_cast<size_t>(g - 1);
      const float soll = ZIEL_GETSOLL(o, g, month, day, weekday, hour);
      const int32_t t = ZIEL_GETSOLLTYPE(o, g);
      if (t == 1 || t == 4) {
        const float lim = soll - soll * tol;
        if (lim > a) {
          deficit(*s, k, std::fabs(lim - a), DT);
        } else {
          no_deficit(*s, k);
        }
      } else if (t == 2 || t == 5) {
        const float lim = soll * tol + soll;
        if (a > lim) {
          deficit(*s, k, std::fabs(lim - a), DT);
        } else {
          no_deficit(*s, k);
        }
      } else if (t == 3) {
        const float Q = inflow;
        if (std::fabs(Q) <= 1e-15f) continue;
        const float dev = std::fabs(a - Q) / Q;
        if (dev > soll) {
          const float x = std::fabs(dev - soll);
          if (a > (x + 1.0f) * Q) {
            s->FEHL[k][0] = (a - (x + 1.0f) * Q) * dt + s->FEHL[k][1];
          } else if (a < (1.0f - x) * Q) {
            s->FEHL[k][0] = ((1.0f - x) * Q - a) * dt + s->FEHL[k][1];
          }
          s->FEHLZEIT[k][0] = s->FEHLZEIT[k][1] + static_cast<int32_t>(std::lround(dt / 60.0f));
          s->FEHLINTERV[k][0] = s->FEHLINTERV[k][1] + 1;
        } else {
          no_deficit(*s, k);
        }
      }
    }
  }
  return true;
}

namespace {

// Copies index `from` into index `to` of every statistic.
void copy_all(size_t from, size_t to) {
  for (int32_t i = 1; i <= g_bil.BILCONT.capacity(); ++i) {
    BIL_RECORD* b = BIL_GET(i);
    if (b == nullptr) continue;
    for (auto* p : {&b->VSUM, &b->WSPSUM, &b->VMIN, &b->VMAX, &b->WSPMAX, &b->WSPMIN, &b->QZUMAX, &b->QZUMIN,
                    &b->QZUSUM})
      (*p)[to] = (*p)[from];
    for (auto* p : {&b->VMINDAT, &b->VMAXDAT, &b->WSPMAXDAT, &b->WSPMINDAT, &b->QZUMAXDAT, &b->QZUMINDAT})
      (*p)[to] = (*p)[from];
    for (size_t j = 0; j < 3; ++j) {
      b->QABMAX[j][to] = b->QABMAX[j][from];
      b->QABMIN[j][to] = b->QABMIN[j][from];
      b->QABMAXDAT[j][to] = b->QABMAXDAT[j][from];
      b->QABMINDAT[j][to] = b->QABMINDAT[j][from];
    }
    for (size_t j = 0; j < 4; ++j) b->QABSUM[j][to] = b->QABSUM[j][from];
  }
  for (int32_t i = 1; i <= g_bil.BFKTCONT.capacity(); ++i) {
    BFKT_RECORD* f = BFKT_GET(i);
    if (f == nullptr) continue;
    f->QFKTMAX[to] = f->QFKTMAX[from];
    f->QFKTMIN[to] = f->QFKTMIN[from];
    f->QFKTSUM[to] = f->QFKTSUM[from];
    f->QFKTMAXDAT[to] = f->QFKTMAXDAT[from];
    f->QFKTMINDAT[to] = f->QFKTMINDAT[from];
  }
  for (int32_t i = 1; i <= g_bil.BSOLLCONT.capacity(); ++i) {
    BSOLL_RECORD* s = g_bil.BSOLLCONT.GET(i);
    if (s == nullptr) continue;
    for (size_t k = 0; k < 2; ++k) {
      s->FEHL[k][to] = s->FEHL[k][from];
      s->FEHLZEIT[k][to] = s->FEHLZEIT[k][from];
      s->FEHLINTERV[k][to] = s->FEHLINTERV[k][from];
    }
  }
}

}  // namespace

bool BIL_SAVESTEP() {
  copy_all(0, 1);
  return true;
}

bool BIL_RESTORESTEP() {
  copy_all(1, 0);
  return true;
}

}  // namespace qx
