/*
 * Keeps two containers of point tables, one for definitions and one for finished curves, and
 * interpolates on the finished ones. FKNLTMP_CREATE hands out a definition slot, FKNLTMP_SET fills
 * it, and FKNL_FROMTMP copies it into a curve slot, which needs FKNL_ALLOCATE to have run first.
 * Every new record passes through create_in and fill, where the factored volumes are formed that
 * the look-ups read. One write counter moves along with these changes.
 */
#include "model/storage_curves.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/messages.h"
#include "model/functions.h"
#include "model/table_interpolation.h"

namespace qx {

StorageCurveState g_storage_curves;
uint64_t g_storage_curve_writes = 1;

namespace {

StorageCurveState& g_curves = g_storage_curves;

constexpr std::string_view kCurvesModule = "FKT ";

bool fill(FKNLRecord& r, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n, std::span<const float> WSP,
          std::span<const double> VOL, std::span<const double> A) {
  const size_t un = static_cast<size_t>(n);
  // Counted before the copy, so a failed fill counts as a write too, as does a new definition.
  ++g_storage_curve_writes;
  try {
    r.WSP.assign(WSP.begin(), WSP.begin() + static_cast<ptrdiff_t>(un));
    r.VOL.assign(VOL.begin(), VOL.begin() + static_cast<ptrdiff_t>(un));
    r.A.assign(A.begin(), A.begin() + static_cast<ptrdiff_t>(un));
    r.VOLF.resize(un);
  } catch (const std::bad_alloc&) {
    // A half-copied record would hold arrays of different lengths, so it goes back to empty with
    // NPKT 0.
    r = FKNLRecord{};
    return false;
  }
  r.NPKT = n;
  r.LVOLFAKTOR = LVOLFAKTOR;
  r.VOLFAKTOR = VOLFAKTOR;
  const double f = LVOLFAKTOR ? VOLFAKTOR : 1.0;
  for (size_t i = 0; i < un; ++i) r.VOLF[i] = r.VOL[i] * f;
  return true;
}

bool points_fit(int32_t n, std::span<const float> WSP, std::span<const double> VOL, std::span<const double> A) {
  const size_t un = static_cast<size_t>(n);
  return n >= 0 && n <= FKNL_MAX_POINTS && WSP.size() >= un && VOL.size() >= un && A.size() >= un;
}

bool create_in(ObjectContainer<FKNLRecord>& c, int32_t slot, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n,
               std::span<const float> WSP, std::span<const double> VOL, std::span<const double> A) {
  if (slot < 1 || slot > c.capacity() || !points_fit(n, WSP, VOL, A)) return false;
  FKNLRecord* r = c.CREATE(slot);
  if (r == nullptr) return false;
  if (!fill(*r, LVOLFAKTOR, VOLFAKTOR, n, WSP, VOL, A)) {
    MSG_ERROR(MSG_NO_MEMORY, kCurvesModule, "    ", 0);
    return false;
  }
  return true;
}

const FKNLRecord* curve(int32_t id) { return g_curves.FKNLCONT.GET(id); }

// Only volumes below 0 are replaced: -5 is looked up at STORAGE_EPS6, while 0 stays 0.
double look_up_volume(double V) { return V < 0.0 ? STORAGE_EPS6 : V; }

}  // namespace

StorageCurveState& storage_curve_state() { return g_curves; }

void storage_curve_reset() {
  // The counter lives outside the state and is not reset with it, so a value remembered from
  // before cannot match a later one.
  ++g_storage_curve_writes;
  g_curves.FKNLCONT.FREE();
  g_curves.FKNLTMPCONT.FREE();
  g_curves = StorageCurveState{};
}

bool FKNL_ALLOCATE(int32_t n) {
  ++g_storage_curve_writes;
  // Keeps the count as asked, even below 1; FKNL_FREESLOT and FKNL_FROMTMP then treat the list as
  // having no slots.
  g_curves.NFKNL = n;
  return g_curves.FKNLCONT.ALLOCATE(std::max(n, 0), kCurvesModule);
}

int32_t FKNL_FREESLOT() {
  const int32_t slot = g_curves.NFKNL < 1 ? 0 : g_curves.FKNLCONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kCurvesModule, "    ", g_curves.NFKNL);
  return slot;
}

bool fknltmp_allocate() {
  if (!g_curves.FKNLTMPCONT.ALLOCATE(FKNLTMP_SLOTS, kCurvesModule)) return false;
  g_curves.LTMPALLOC = true;
  return true;
}

void fknltmp_free() {
  if (!g_curves.LTMPALLOC) return;
  g_curves.FKNLTMPCONT.FREE();
  g_curves.LTMPALLOC = false;
}

int32_t FKNLTMP_CREATE() {
  // The first request of either kind allocates both request lists.
  if (!g_curves.LTMPALLOC && !(fkt_request_lists_allocated() ? fknltmp_allocate() : FKTTMP_ALLOCATE())) return 0;
  const int32_t slot = g_curves.FKNLTMPCONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kCurvesModule, "    ", FKNLTMP_SLOTS);
  return slot;
}

bool FKNLTMP_SET(int32_t slot, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n, std::span<const float> WSP,
                 std::span<const double> VOL, std::span<const double> A) {
  return create_in(g_curves.FKNLTMPCONT, slot, LVOLFAKTOR, VOLFAKTOR, n, WSP, VOL, A);
}

bool FKNL_CREATE(int32_t slot, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n, std::span<const float> WSP,
                 std::span<const double> VOL, std::span<const double> A) {
  if (!create_in(g_curves.FKNLCONT, slot, LVOLFAKTOR, VOLFAKTOR, n, WSP, VOL, A)) return false;
  ++g_curves.NFKNLNEW;
  return true;
}

bool FKNL_FROMTMP(int32_t slot) {
  const FKNLRecord* def = g_curves.FKNLTMPCONT.GET(slot);
  if (def == nullptr || def->NPKT == 0) return false;
  // The number comes from NEWID and not from slot, so the two agree when definitions 1, 2, 3 are
  // turned over in that order into an empty container.
  const int32_t i = g_curves.NFKNL < 1 ? 0 : g_curves.FKNLCONT.NEWID();
  if (i == 0) {
    MSG_ERROR(MSG_NO_MEMORY, kCurvesModule, "    ", g_curves.NFKNL);
    return false;
  }
  // The spans point into the definition's own vectors; they stay valid because the new record lies
  // in the other container.
  if (!create_in(g_curves.FKNLCONT, i, def->LVOLFAKTOR, def->VOLFAKTOR, def->NPKT, def->WSP, def->VOL, def->A)) {
    MSG_ERROR(MSG_NO_MEMORY, kCurvesModule, "    ", 0);
    return false;
  }
  ++g_curves.NFKNLNEW;
  return true;
}

int32_t FKNLTMP_COUNT() {
  if (!g_curves.LTMPALLOC) return 0;
  // Counting stops at the first ID of 0: with slots 1, 2 and 4 in use the result is 2.
  int32_t n = 0;
  while (n < FKNLTMP_SLOTS && g_curves.FKNLTMPCONT.ID(n + 1) != 0) ++n;
  return n;
}

int32_t FKNL_NPOINTS(int32_t i) {
  const FKNLRecord* r = curve(i);
  return r ? r->NPKT : 0;
}

int32_t FKNLTMP_NPOINTS(int32_t i) {
  const FKNLRecord* r = g_curves.FKNLTMPCONT.GET(i);
  return r ? r->NPKT : 0;
}

int32_t FKNL_MAXPOINTS() { return FKNL_MAX_POINTS; }

float FKNL_WSP_AT_VOL(int32_t id, double V) {
  const FKNLRecord* r = curve(id);
  if (r == nullptr) return 0.0f;
  return TAB_INTERPOL_R4R8(r->NPKT, r->WSP, r->VOLF, look_up_volume(V));
}

double FKNL_VOL_AT_WSP(int32_t id, float W) {
  const FKNLRecord* r = curve(id);
  if (r == nullptr) return 0.0;
  return TAB_INTERPOL_R8R4(r->NPKT, r->VOLF, r->WSP, W);
}

double FKNL_AREA_AT_VOL(int32_t id, double V) {
  const FKNLRecord* r = curve(id);
  if (r == nullptr) return 0.0;
  return TAB_INTERPOL_R8(r->NPKT, r->A, r->VOLF, look_up_volume(V));
}

int32_t FKNL_GETCURVE(int32_t id, std::span<float> WSP, std::span<double> VOL, std::span<double> A,
                      std::optional<int32_t> N) {
  const FKNLRecord* r = curve(id);
  if (r == nullptr) return 0;
  const int32_t n = r->NPKT;
  const size_t room = std::min({WSP.size(), VOL.size(), A.size()});
  size_t filled = 0;
  const auto put = [&](int32_t point) {
    // Once the shortest array is full nothing more is written, so a short array costs the curve
    // its upper points.
    if (filled >= room) return;
    const size_t p = static_cast<size_t>(point - 1);
    WSP[filled] = r->WSP[p];
    VOL[filled] = r->VOLF[p];
    A[filled] = r->A[p];
    ++filled;
  };
  if (!N || *N >= n) {
    for (int32_t i = 1; i <= n; ++i) put(i);
    return static_cast<int32_t>(filled);
  }
  // Thinned: every s-th point from the first, then the last one.
  const int32_t want = std::max(*N, 1);
  // For 100 points and N = 30 the ratio 3.33 rounds to a stride of 3: points 1, 4 and so on to 88
  // fill 30 positions, and point 100 is the 31st.
  const float c = static_cast<float>(n) / static_cast<float>(want);
  const int32_t s = std::max(1, static_cast<int32_t>(std::floor(c + 0.5f)));
  put(1);
  int32_t positions = 1;
  for (int32_t point = 1 + s; point < n && positions < want; point += s, ++positions) put(point);
  put(n);
  return static_cast<int32_t>(filled);
}

int32_t FKNL_GETWSPVOL(int32_t id, std::span<float> WSP, std::span<double> VOL) {
  const FKNLRecord* r = curve(id);
  if (r == nullptr) return 0;
  const size_t n = std::min({static_cast<size_t>(r->NPKT), WSP.size(), VOL.size()});
  for (size_t i = 0; i < n; ++i) {
    WSP[i] = r->WSP[i];
    VOL[i] = r->VOLF[i];
  }
  return static_cast<int32_t>(n);
}

double FKNL_GETFACTOR(int32_t id) {
  const FKNLRecord* r = curve(id);
  // The stored factor comes back even with LVOLFAKTOR off, when the look-ups use 1.
  return r ? r->VOLFAKTOR : 0.0;
}

void FKT_EXTEND_TABLE(int32_t& n, int32_t& m, std::span<double> X, std::span<double> Y, std::span<double> M) {
  if (n < 1) return;
  const size_t last = static_cast<size_t>(n - 1), next = static_cast<size_t>(n);
  if (next >= X.size() || next >= Y.size() || next >= M.size()) return;
  // M belongs to the segment that ends at its point, so copying it extends the line: X 100, Y 20,
  // M 0.1 becomes X 1000, Y 110.
  X[next] = 10.0 * X[last];
  M[next] = M[last];
  Y[next] = (X[next] - X[last]) * M[next] + Y[last];
  // With M -0.1 the new Y would be -70; it becomes 0, and the slope is recomputed as -20 / 900 so
  // that it still fits the two points.
  if (Y[next] <= 0.0) {
    Y[next] = 0.0;
    const double width = X[next] - X[last];
    M[next] = width == 0.0 ? 0.0 : (Y[next] - Y[last]) / width;
  }
  n = n + 1;
  m = n;
}

int32_t FKNLTMP_GET(int32_t slot, bool& LVOLFAKTOR, double& VOLFAKTOR, std::span<float> WSP,
                    std::span<double> VOL, std::span<double> A) {
  const FKNLRecord* r = g_curves.FKNLTMPCONT.GET(slot);
  if (r == nullptr) return 0;
  LVOLFAKTOR = r->LVOLFAKTOR;
  VOLFAKTOR = r->VOLFAKTOR;
  const size_t n = std::min({static_cast<size_t>(r->NPKT), WSP.size(), VOL.size(), A.size()});
  for (size_t i = 0; i < n; ++i) {
    WSP[i] = r->WSP[i];
    VOL[i] = r->VOL[i];
    A[i] = r->A[i];
  }
  // NPKT is returned even when the arrays took fewer points, so a result above their size shows
  // the copy was cut.
  return r->NPKT;
}

const FKNLRecord* FKNLTMP_GETPTR(int32_t slot) { return g_curves.FKNLTMPCONT.GET(slot); }

}  // namespace qx
