// The hydrotopes of the catchments: their records and containers, their
// calibration settings, the reading of the hydrotope file <System>.EFL, the
// building of each hydrotope, the hydrotope flow network of a catchment and
// the rating tables of the flow paths.
//
// Three containers: the hydrotope records EFLCONT, the hydrotope settings of
// the catchments EFLSETCONT and the monthly land-use records EFLMCONT, plus
// seven per-catchment arrays. The hydrotopes of one catchment occupy
// consecutive slots; the catchment keeps its first slot and its count, and
// every per-catchment operation visits that range only.
//
// Before the start of a run IDOWN and BRANCHID hold hydrotope numbers
// (HRUID) as read; the values the reader and builder made stay as each
// record's read values, from which every run derives its own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/irrigation.h"

namespace qx {

inline constexpr int32_t EFL_UNIT = 34;        // the hydrotope file while the system is read
inline constexpr int32_t EFL_TESTUNIT = 9952;  // TSTEFL.TMP
inline constexpr int32_t EFL_MAXHRU = 2000;    // hydrotopes per catchment
inline constexpr int32_t EFL_MAXLAYER = 6;     // soil layers per hydrotope
inline constexpr int32_t EFL_MAXUP = 8;        // upstream hydrotopes and branches per hydrotope
inline constexpr int32_t EFL_MAXCWR = 10'000;  // crop-water objects per hydrotope
inline constexpr int32_t EFL_MAXLEVELS = 14;   // levels of a flow-path geometry
// The layers whose soil-layer objects the step asks for ahead (LAYER_HINT).
inline constexpr size_t BF_STEP_LAYER_HINTS = 3;

// Rating table of a hydrotope's flow path: functions of the stored volume.
// S, Y and M hold NROW rows of three columns, column-major with leading
// dimension NROW (row r of column c at (c-1)*NROW + r-1): column 1 the
// relative discharge, column 2 the constant 1, column 3 the water-surface
// area [m2].
struct EFL_CSTABLE {
  std::vector<float> H;                          // depth above ZBOTTOM per row [m]
  std::vector<double> S;                         // stored volume [m3]
  std::vector<double> Y;                         // function value
  std::vector<double> M;                         // slope of Y over S towards the row before
  std::array<double, 2> STORAGE{};               // [m3] (1) current, (2) start of step
  float QMAX = 0.0f;                             // discharge of the top level [m3/s]
  float QOUT = 0.0f, QINF = 0.0f, QEVAP = 0.0f;  // [m3/s]
  int32_t NROW = 0;

  double& s(int32_t r, int32_t c) { return S[static_cast<size_t>((c - 1) * NROW + r - 1)]; }
  double& y(int32_t r, int32_t c) { return Y[static_cast<size_t>((c - 1) * NROW + r - 1)]; }
  double& m(int32_t r, int32_t c) { return M[static_cast<size_t>((c - 1) * NROW + r - 1)]; }
};

using Sums2 = std::array<double, 2>;
using Linear5x2 = std::array<std::array<float, 2>, 5>;
using Layers = std::array<float, EFL_MAXLAYER>;

// One hydrotope. (…,1) is the end of the step, (…,2) its start.
//
// The members lie in the order in which a step visits them: first what the
// depression update and the end-of-step commit read and write (the slot's
// flags, then every two-level state value, one after the other), then what
// the hydrotope step reads and writes beyond them, and last what only the
// crop-water sub-areas, the set-up, the flow network or the output read. A
// step and a commit then touch as few cache lines of the record as they
// can; a record starts on a cache line.
struct alignas(64) EFL_RECORD {
  // The slot's flags and links.
  int32_t IEZG = 0;
  int32_t IEFLVAL = 0;
  int32_t HRUKIND = 1;
  int32_t NLAYER = 3;
  bool LACTIVE = true;
  bool LIRR = false;
  bool LOUTLET = true;
  bool LCHANNEL = false;
  bool LEFLM = false;
  std::vector<std::unique_ptr<CWR_RECORD>> PTRCWR;  // crop-water objects of the sub-areas
  // The two-level state values.
  std::array<std::array<float, 2>, 3> SUNVAB{};  // depression contents [mm]
  std::array<float, 2> DEPIN{};                  // [mm] water the interception passed on to the depressions
  std::array<float, 2> WL_M{};                   // surface water level [m]
  std::array<double, 2> INTC{};                  // interception storage [mm]
  std::array<std::array<double, 2>, EFL_MAXLAYER> BF{};  // soil moisture [mm/m], BF[l-1][t-1]
  Sums2 SUMMENIED{}, SUMMEDURCHNIED{}, SUMMEETP{}, SUMMEETA{}, SUMMEETA_INTC{}, SUMMERUNOFF{}, SUMMEEXCESS{},
      SUMMEINFIL{}, SUMMEINT{}, SUMMEEXX{}, SUMMEHNBRUTTO{}, SUMMEHNSCHNEEAKK{}, SUMMEHNSCHNEEAB{}, SUMMEIRR{},
      SUMMEUPSTREAM{}, SUMMEUIS{};  // running sums [mm]
  // What the step reads beyond them: the soil layers, the land use and
  // the share, then the step's amounts.
  std::array<int32_t, EFL_MAXLAYER> BODSCHID{};
  std::array<int32_t, EFL_MAXLAYER> BOART{};
  Layers DICKE{};   // [m]
  Layers WP{};      // [mm/m]
  Layers FK{};      // [mm/m]
  Layers GPV{};     // [mm/m]
  Layers KF{};      // [mm/h]
  Layers MAXINF{};  // [mm/h]
  Layers MAXKAP{};  // [mm/h]
  float SLOPE = 0.0f;     // [-]
  float PTAW = 0.0f;
  float AEFRAC = 0.0f;    // area share [-]
  float DICKESUM = 0.0f;  // [m]
  double ETINTC = 0.0;                                                      // [mm]
  // The soil step's amounts from RUNOFF to DINT2 lie in the order of its
  // result (BfStepResult), so that the step moves them in one block.
  double RUNOFF = 0.0, EXCESS = 0.0, EVASOIL = 0.0, TRANSP = 0.0, INFIL = 0.0;  // [mm]
  double DINT1 = 0.0, DINT2 = 0.0, DBAS1 = 0.0, DBAS2 = 0.0;                    // [mm]
  double NIED = 0.0, ETPOT = 0.0, ETACT = 0.0;                                  // [mm]
  double BFSUM0 = 0.0, BFSUM = 0.0;                                         // soil water [mm]
  double QSURFIN = 0.0;                                                     // [m3/s]
  float IRRDEMAND = 0.0f, IRRAPPLIED = 0.0f, ETCROP = 0.0f;                 // [mm]
  // Where the soil-layer objects of layers 1 to 3 (BODSCHID) lie, for the
  // step's requests to the memory alone: the bytes from the record to the
  // first of them where the three lie one after the other, each at the
  // next object's place; 0 where they do not (the step then looks them up).
  // The start sets it; a hint that no longer holds asks for memory the
  // step does not read, and no more.
  int32_t LAYER_HINT = 0;
  // What only the crop-water sub-areas (NCWR is read where the record has
  // sub-areas), the land use's look-up without a run copy and the flow
  // network read.
  int32_t ILNZ = 0;
  int32_t IDOWN = 0;
  int32_t NCWR = 0;
  int32_t ICWR = 0;
  IRR_RECORD* IRRPTR = nullptr;        // irrigation object (shared, not owned)
  std::unique_ptr<EFL_CSTABLE> CSPTR;  // rating table of the flow path
  // The flow network's linear storages (two-level values that only the
  // flow network's routing changes), its flows, the set-up's values and
  // the output's.
  Linear5x2 UF_NAT{}, UF_INT1{}, UF_INT2{}, UF_BAS1{}, UF_BAS2{};
  float QINT1 = 0.0f, QINT2 = 0.0f, QBAS1 = 0.0f, QBAS2 = 0.0f;  // [mm]
  std::array<float, 9> SURFACEFLOW{};                            // [m3/s] (0) downstream, (j) to BRANCHID(j)
  float TCONC = 1.0f;                                            // concentration time [h]
  float ZBOTTOM = 0.0f;                                          // ground level [m]
  float AE = 0.0f;                                               // area [ha]
  float FVALUE8 = 0.0f;
  int32_t IEFL = 0;
  int32_t HRUID = 0;
  int32_t IQZUEXT = 0;
  int32_t NBRANCH = 0;
  int32_t NUPSTREAM = 0;
  std::array<int32_t, EFL_MAXUP> UPSTREAMHRU{};
  std::array<int32_t, EFL_MAXUP> BRANCHID{};
  std::array<int32_t, EFL_MAXUP> UPBRANCHID{};
  int32_t IEFLM = 0;
  int32_t IBOD = 0;
  int32_t IEFLSET = 0;

  // The records lie in the arena of the soil-layer objects, each before
  // its layers' objects, as the set-up makes them (hydrotope_record_arena).
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
};

// The bytes from the start of a record to the end of the two-level values
// that every step moves on (the flow network's linear storages lie behind
// the step's amounts).
inline constexpr size_t efl_state_bytes() { return offsetof(EFL_RECORD, SUMMEUIS) + sizeof(Sums2); }
// The bytes of the flow network's linear storages, from UF_NAT on.
inline constexpr size_t efl_storage_bytes() {
  return offsetof(EFL_RECORD, UF_BAS2) + sizeof(Linear5x2) - offsetof(EFL_RECORD, UF_NAT);
}
// The bytes from the start of a record to the end of what a step without a
// flow network reads and writes.
inline constexpr size_t efl_step_bytes() { return offsetof(EFL_RECORD, LAYER_HINT) + sizeof(int32_t); }
static_assert(efl_step_bytes() <= 13 * 64, "a step without a flow network touches 13 cache lines of a record");
// The commit reads the flags and moves the two-level values of that front
// block only, and without a flow network nothing else.
static_assert(offsetof(EFL_RECORD, SUNVAB) < offsetof(EFL_RECORD, DEPIN) &&
                  offsetof(EFL_RECORD, DEPIN) < offsetof(EFL_RECORD, WL_M) &&
                  offsetof(EFL_RECORD, WL_M) < offsetof(EFL_RECORD, INTC) &&
                  offsetof(EFL_RECORD, INTC) < offsetof(EFL_RECORD, BF) &&
                  offsetof(EFL_RECORD, BF) < offsetof(EFL_RECORD, SUMMENIED) &&
                  offsetof(EFL_RECORD, SUMMEUIS) < offsetof(EFL_RECORD, BODSCHID) &&
                  offsetof(EFL_RECORD, UF_NAT) >= efl_step_bytes() &&
                  offsetof(EFL_RECORD, CSPTR) >= efl_step_bytes(),
              "the two-level values of a hydrotope lie together at the front of its record");

// Hydrotope settings of one catchment.
struct EFLSET_RECORD {
  float PTAWSET = 0.5f;
  int32_t ISET = 0;
  int32_t NBRANCHES = 0;
  int32_t MAXBRANCHES = 1;
  int32_t SURFMODE = 1;
  int32_t LAYERMODE = 0;
  bool LBRANCHES = false;
  bool LBRANCHFREE = false;
  bool LCHANNELINF = false;
  bool LPTAWSET = false;
  FixedText<4> KENSYS;
};

// Monthly land-use values (made, never filled by a simulation).
struct EFLM_RECORD {
  std::array<double, 12> MAXINTC{}, LAI{}, BEDGRAD{};
  int32_t ISLOT = 0;
};

// The calibration settings of the hydrotopes.
struct EflCalibration {
  bool EFL_AGGREGATEALL = false;
  double EFL_LNZDELTAPROZ = 0.0;  // [%]
  float EFL_KFTOLERANCE = 0.0f;
  float EFL_AEMINPROZ = 0.0f;  // [%]
  float EFL_FACTORCHANNELWIDTH = 0.1f;
  float EFL_FACTORCHANNELMAXWIDTH = 1.0f;
  float EFL_MINSLOPE = 1.0e-5f;
  float EFL_FACTORETP = 1.0f;
  float EFL_FACTORBF0 = 1.0f;
  float EFL_FACTORWP = 1.0f;
  float EFL_FACTORNFK = 1.0f;
  float EFL_FACTORLK = 1.0f;
  int32_t EFL_SOILTYPESHIFT = 0;
  int32_t EFL_SOILDENSITYSHIFT = 0;
};

// What the set-up hands the module (the module reads nothing of app/).
struct EflSystem {
  std::string path;         // project folder, ending in the separator
  std::string system;       // system name
  bool irrigation = false;  // the system's irrigation objects were read
  bool eflout = false;      // test file TSTEFL.TMP
};

struct HydrotopeState {
  ObjectContainer<std::unique_ptr<EFL_RECORD>> EFLCONT;
  ObjectContainer<EFLSET_RECORD> EFLSETCONT;
  ObjectContainer<EFLM_RECORD> EFLMCONT;
  int32_t EFL_NMAX = 0, EFLSET_NMAX = 0, EFLM_NMAX = 0;
  int32_t EFL_STATUS = 0;
  std::vector<float> EFL_EZG_AE_HA, EFL_NAT_RATIO, EFL_INT1_RATIO, EFL_INT2_RATIO, EFL_BAS1_RATIO, EFL_BAS2_RATIO,
      EFL_BAS2_FRACTION;
  EflCalibration cal;
  EflSystem sys;
  // The reader: the version text, once read, and the catchment being read.
  bool version_read = false;
  FixedText<5> VERSION;
  std::vector<int32_t> EFLID;  // slots of the catchment's hydrotopes, in line order
  bool catchment_irrigated = false;
  // First slot and count of each catchment's hydrotopes (index = catchment).
  std::vector<int32_t> first_slot, slot_count;
  // The file indexed once per connection of its unit (by the connection's
  // serial), as every catchment reads its own lines: the first settings line
  // of each key after [CALCOPTION] Start, and the first line of each key
  // from where the hydrotope lines begin (hru_from). lines_read counts the
  // lines the reader looks at, which grows with the file, not with the
  // number of catchments times its length.
  uint64_t settings_serial = 0, hru_serial = 0;
  std::unordered_map<std::string, size_t> settings_first, hru_first;
  size_t hru_from = 0;
  size_t lines_read = 0;
};

HydrotopeState& hydrotope_state();
// The module's one state, reached by the inline look-ups of the time loop.
namespace hydrotope_state_detail {
extern HydrotopeState state;
}
// Everything back to program start.
void hydrotope_reset();
// The values the module takes from the system record.
void EFL_SETSYSTEM(const EflSystem& s);

// --- Containers ------------------------------------------------------------

// With a hydrotope file: nhru + ncatch slots. Without one: ncatch added to
// a positive EFL_NMAX. Then the calibration and 6 x EFL_NMAX soil-layer
// objects. False after message 50.
bool EFL_ALLOCATE(int32_t nhru, int32_t ncatch, int32_t unit);
bool EFL_ALLOCATE(int32_t ncatch, int32_t unit);
// True, or false after message 50.
bool EFLSET_ALLOCATE(int32_t n);
bool EFLM_ALLOCATE(int32_t n);
void EFL_SETCOUNT(int32_t n);
int32_t EFL_GETCOUNT();
// First free slot, marked; 0 after message 50.
int32_t EFL_NEWID();
int32_t EFLSET_NEWID();
int32_t EFLM_NEWID();
// The record of slot i; nullptr outside 1..EFL_N() or for a free slot.
// Inline: the time loop asks for every hydrotope's slot and record.
inline EFL_RECORD* EFL_GET(int32_t i) {
  ObjectContainer<std::unique_ptr<EFL_RECORD>>& c = hydrotope_state_detail::state.EFLCONT;
  if (i < 1 || i > c.count()) return nullptr;
  std::unique_ptr<EFL_RECORD>* r = c.GET(i);
  return r ? r->get() : nullptr;
}
EFLSET_RECORD* EFLSET_GET(int32_t i);
EFLM_RECORD* EFLM_GET(int32_t i);
int32_t EFL_FIND(int32_t id);
int32_t EFL_N();
void EFL_FREE();
void EFLM_FREE();
// IEFL of the upstream hydrotopes by ascending ZBOTTOM (the later of equal
// levels first); a level not below 99999 or not a number comes last, in
// list order.
std::array<int32_t, EFL_MAXUP> EFL_SORTUPSTREAM(const EFL_RECORD& hru);
float EFL_VERSIONVALUE();
int32_t EFLM_CREATE(int32_t slot);

// --- Calibration -----------------------------------------------------------

// The entry values, then <path><system>.KAL on the unit, with one log
// entry per value found.
void EFL_READKAL(int32_t unit);

// --- Hydrotope file --------------------------------------------------------

// Lines of the hydrotope file that parse in the counting layout and are no
// comments. The unit is rewound.
int32_t EFL_READHRU(int32_t unit);
// The settings record of a catchment; its slot, 0 on failure.
int32_t EFL_READSETTINGS(int32_t unit, std::string_view key);

// Reads, builds and checks the hydrotopes of one catchment (see the source
// for the phases). `network` tells whether a hydrotope flow network was
// found.
bool EFL_AGGREGATE(int32_t unit, int32_t iezg, std::string_view key, int32_t switch_value, int32_t method,
                   float area_ha, float flow_length_m, bool& error, bool& warning, bool& network);
int32_t EFL_LINKCATCHMENT(int32_t iezg, int32_t& first, int32_t& last);
int32_t EFL_COUNTHRU(int32_t iezg);
void EFL_RATIOS(int32_t iezg, float ae_ha, float nat, float int1, float int2, float bas1, float bas2,
                float bas2_fraction);
// First slot and count of the catchment's hydrotopes (0, 0 when none).
void EFL_RANGE(int32_t iezg, int32_t& first, int32_t& count);

// --- Building --------------------------------------------------------------

struct EflLine {
  int32_t slot = 0, iefl = 0, iezg = 0, iset = 0;
  float area_ha = 0.0f, flow_length_m = 0.0f;
  bool profile_layers = false;
  int32_t hrukind = 1;
  float aefrac = 0.0f, fvalue8 = 0.0f, slope = 0.0f;
  int32_t ibod = 0, ilnz = 0, iirr = 0, hruid = 0, idown = 0, iqzuext = 0;
  bool outlet = true, channel = false;
  float zbottom = 0.0f;
  std::array<int32_t, EFL_MAXUP> branch{};
  std::string key;  // catchment key and file line, for the messages
  size_t line = 0;
};
int32_t EFL_BUILDHRU(const EflLine& a);
// The hydrotope's irrigation object: IRR_GET(id) (empty for an unknown id).
bool EFL_SETIRR(EFL_RECORD& hru, int32_t irrigation_id);
// Makes PTRCWR with NCWR objects: AE / NCWR each, the last the remainder.
// False after message 50 (also when an object cannot be made).
bool EFL_ALLOCCWR(EFL_RECORD& hru);
// A value of the hydrotope file that the set-up cannot use: a log ERROR
// naming the file, the catchment key and the line. Always false.
bool EFL_BADINPUT(std::string_view key, size_t line, std::string_view what);
// Kerby's overland-flow time [h] for roughness kst, length [m] and slope.
float EFL_KERBY(float kst, float length_m, float slope);
void EFL_TESTOUT(int32_t unit);

// --- Flow paths ------------------------------------------------------------

int32_t HYA_TRAPEZTABLE(float hc, float b, float t, float kst, float slope, int32_t n, float* h, float* q,
                        float* aecs, float* width, float* wetperimeter);
struct EflGeometry {
  std::array<float, EFL_MAXLEVELS> H{}, Q{}, AECS{}, WIDTHCS{}, MYWIDTHCS{}, WETPERIMETER{};
};
int32_t EFL_CSGEOMETRY(const EFL_RECORD& hru, EflGeometry& g);
int32_t EFL_CSTRAPEZ(const EFL_RECORD& hru, EflGeometry& g);
bool EFL_CROSSSECTION(int32_t hru, bool network);

}  // namespace qx
