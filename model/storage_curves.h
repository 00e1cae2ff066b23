// Storage curves: water level, volume and surface area of a reservoir or
// basin. Reservoir definitions file each curve as a definition
// (FKNLTMPCONT); while the system is read, FKNL_FROMTMP turns every
// definition into the storage curve of the same number (FKNLCONT). The
// element kinds look levels, volumes and areas up on the curves, or copy a
// curve (whole or thinned) into tables of their own.
//
// Volumes are read as VOL · f, with f = VOLFAKTOR when LVOLFAKTOR is set and
// 1 otherwise; the stored volumes are never changed. The factored volumes
// are formed once when a curve is created, so no look-up scales a curve.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/object_container.h"

namespace qx {

inline constexpr int32_t FKNL_MAX_POINTS = 8000;
inline constexpr int32_t FKNLTMP_SLOTS = 1000;

// One storage curve (or definition). Positions beyond NPKT read as 0: the
// arrays hold the NPKT points only.
struct FKNLRecord {
  std::vector<double> VOL;   // volume of each point [1000 m3]
  std::vector<double> A;     // surface area of each point
  double VOLFAKTOR = 0.0;    // factor on the volumes
  std::vector<float> WSP;    // water level of each point [mNN]
  int32_t NPKT = 0;          // number of points, at most 8000
  bool LVOLFAKTOR = false;   // the look-ups use VOL · VOLFAKTOR
  std::vector<double> VOLF;  // VOL · f, the volumes the look-ups read
};

// The curve share of the function module's state: the storage curves and
// the curve definitions, with their counts.
struct StorageCurveState {
  ObjectContainer<FKNLRecord> FKNLCONT;     // its identifier table is FKNL_ID
  ObjectContainer<FKNLRecord> FKNLTMPCONT;  // its identifier table is FKNLTMP_ID
  int32_t NFKNL = 0;                        // slots of FKNLCONT as asked for
  int32_t NFKNLNEW = 0;                     // storage curves created
  bool LTMPALLOC = false;                   // the definition list is allocated
};
StorageCurveState& storage_curve_state();
// The state itself, for the inline look-up below.
extern StorageCurveState g_storage_curves;
// Grows at every write of the storage curves (a curve created, the
// container allocated or reset); never repeats within a process.
extern uint64_t g_storage_curve_writes;
inline uint64_t fknl_writes() { return g_storage_curve_writes; }
// Releases both containers and clears the counts (the curve share of FKT_FREE).
void storage_curve_reset();

// Allocation and slots (message 50 with "FKT " on every failure).
bool FKNL_ALLOCATE(int32_t n);
int32_t FKNL_FREESLOT();
// Allocates the definition list on first use; the lowest free slot of
// 1..1000, or 0.
int32_t FKNLTMP_CREATE();
// The allocation of the definition list alone.
bool fknltmp_allocate();
// Releases the definition list (the curve share of FKTTMP_FREE).
void fknltmp_free();

// Creation: n points (0..8000) copied from the arrays, which hold at least n.
bool FKNLTMP_SET(int32_t slot, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n, std::span<const float> WSP,
                 std::span<const double> VOL, std::span<const double> A);
bool FKNL_CREATE(int32_t slot, bool LVOLFAKTOR, double VOLFAKTOR, int32_t n, std::span<const float> WSP,
                 std::span<const double> VOL, std::span<const double> A);
bool FKNL_FROMTMP(int32_t slot);

// Counts.
int32_t FKNLTMP_COUNT();
int32_t FKNL_NPOINTS(int32_t i);
int32_t FKNLTMP_NPOINTS(int32_t i);
int32_t FKNL_MAXPOINTS();

// Look-ups on curve id (0 for an id that holds no curve).
float FKNL_WSP_AT_VOL(int32_t id, double V);
double FKNL_VOL_AT_WSP(int32_t id, float W);
double FKNL_AREA_AT_VOL(int32_t id, double V);

// Copies of a curve into the caller's arrays. Nothing is written beyond an
// array: the count returned is the number of positions filled in all three
// (or two) of them. With N (thinning) at most N + 1 positions are filled.
int32_t FKNL_GETCURVE(int32_t id, std::span<float> WSP, std::span<double> VOL, std::span<double> A,
                      std::optional<int32_t> N = std::nullopt);
int32_t FKNL_GETWSPVOL(int32_t id, std::span<float> WSP, std::span<double> VOL);
double FKNL_GETFACTOR(int32_t id);

// Appends point n + 1 = 10 · X(n) on the extended last segment (slopes at
// the upper point of each segment), floored at Y = 0; n and m become n + 1.
// Nothing happens when n < 1 or the arrays cannot hold n + 1 points.
void FKT_EXTEND_TABLE(int32_t& n, int32_t& m, std::span<double> X, std::span<double> Y, std::span<double> M);

// A definition copied unfactored (at most as many points as the arrays
// hold); its NPKT, 0 for an empty slot.
int32_t FKNLTMP_GET(int32_t slot, bool& LVOLFAKTOR, double& VOLFAKTOR, std::span<float> WSP,
                    std::span<double> VOL, std::span<double> A);
// The storage curve of id (nullptr for an id that holds none); inline, as
// a reservoir reads its curve every step.
inline const FKNLRecord* FKNL_GETPTR(int32_t id) { return g_storage_curves.FKNLCONT.GET(id); }
const FKNLRecord* FKNLTMP_GETPTR(int32_t slot);

}  // namespace qx
