// The hydrotopes in a run: the step components that serve the hydrotope
// time step and the catchment's step before it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_step.h"
#include "network/groundwater_exchange.h"

namespace qx {

struct EFL_RECORD;

// A sweep over the slots first … first+count-1 that reads ahead: the slot
// four on and the record of the slot two on are asked for from the memory
// while the current one is worked on. Each slot and each slot's record is
// looked up once: the look-ups made for reading ahead serve the slot when
// its turn comes (a sweep changes no slot's record number).
template <typename Get, typename Ahead4, typename Ahead2>
class SlotSweep {
 public:
  SlotSweep(int32_t first, int32_t count, Get get, Ahead4 ahead4, Ahead2 ahead2)
      : first_(first), end_(first + count), get_(get), ahead4_(ahead4), ahead2_(ahead2) {
    for (int32_t s = first; s < first + 4 && s < end_; ++s) slots_[ring(s)] = get_(s);
  }
  // Reads ahead of slot s and gives its slot and its record (nullptr when
  // either is missing).
  template <typename Slot>
  Slot* record(int32_t s, Slot*& slot) {
    if (s + 4 < end_) {
      slots_[ring(s + 4)] = get_(s + 4);
      if (slots_[ring(s + 4)] != nullptr) ahead4_(slots_[ring(s + 4)]);
    }
    if (s + 2 < end_) {
      Slot* ahead = static_cast<Slot*>(slots_[ring(s + 2)]);
      records_[ring(s + 2)] = ahead != nullptr ? get_(ahead->IEFLVAL) : nullptr;
      if (records_[ring(s + 2)] != nullptr) ahead2_(records_[ring(s + 2)]);
    }
    slot = static_cast<Slot*>(slots_[ring(s)]);
    if (slot == nullptr) return nullptr;
    return s >= first_ + 2 ? static_cast<Slot*>(records_[ring(s)]) : get_(slot->IEFLVAL);
  }

 private:
  static size_t ring(int32_t s) { return static_cast<size_t>(s) & 7u; }
  int32_t first_, end_;
  Get get_;
  Ahead4 ahead4_;
  Ahead2 ahead2_;
  std::array<EFL_RECORD*, 8> slots_{}, records_{};
};

// Asks the memory for the cache lines of the `bytes` bytes from p, one
// hint a line, as core/prefetch.h does; the sizes the hydrotope sweeps ask
// for are constants, for which the compiler writes the hints out without a
// loop. (A loop of four hints a round with a second loop for the rest was
// taken by the optimiser for dead code and left no hint at all.)
inline void prefetch_lines(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(c + o);
}

// Brings the three depression classes of every computed hydrotope of the
// slot range IFIRST … IFIRST+NSLOT-1 up to date with the previous step's
// water and potential evapotranspiration EVAP [mm]: start content + water
// - EVAP, kept within 0 … SMULD(j). The water is what reached the
// depressions: the catchment's liquid water PIN (rain and snow release,
// not the snow that fell) as far as the hydrotope's interception passed it
// on (DEPIN(2)). Repeated calls give the same result.
void EFL_SUMDEPRESSION(int32_t nslot, int32_t ifirst, float pin, float evap, const std::array<float, 3>& smuld);
// The same for the one hydrotope h; the three classes at once where the
// processor has the vector instructions.
void efl_depression_update(EFL_RECORD& h, float pin, float evap, const std::array<float, 3>& smuld);
// The capacities SMULD(1..3) as the update reads them, the third twice: a
// step that updates many hydrotopes forms them once.
struct DepressionCaps {
  alignas(16) std::array<float, 4> cap;
  explicit DepressionCaps(const std::array<float, 3>& smuld) : cap{smuld[0], smuld[1], smuld[2], smuld[2]} {}
};
void efl_depression_update(EFL_RECORD& h, float pin, float evap, const DepressionCaps& caps);
// The same class by class: the same bits.
void efl_depression_update_plain(EFL_RECORD& h, float pin, float evap, const std::array<float, 3>& smuld);

// The overflow [mm] of the water W [mm] reaching hydrotope h's unsealed
// surface: the mean over the three equal-area classes of max(0, W - free
// capacity). DRETAIN gets the retained water, the mean of min(W, free
// capacity). Reads SUNVAB(j,1) only.
double EFL_DEPRESSION(int32_t h, double w, const std::array<float, 3>& smuld, double& dretain);
// The same for the record r of the hydrotope (none: no depressions filled).
double efl_depression(const EFL_RECORD* r, double w, const std::array<float, 3>& smuld, double& dretain);

// The factor by which layer l (1 … 3) of the receiving hydrotope IRECV
// accepts subsurface water: 1 for IRECV 0 or a start-of-step moisture at
// or below the threshold, falling linearly to 0 at the pore volume, never
// outside 0 … 1. The threshold is 0.99 WP in the first pass of a step and
// min(0.99 WP, 0.9 GPV) in later ones.
float EFL_LAYERVALUES(int32_t irecv, int32_t l, bool first_pass);

// AE / (dt·6/60) for DIR not 0 (depth per step to flow), its inverse for
// DIR 0, in single precision; dt the step length [s]. AE is read from the
// record with the hydrotope's own index.
float EFL_UNITFACTOR(int32_t h, int32_t dir);
// The same with an area [ha] of the caller's.
float EFL_UNITFACTOR_AREA(float area_ha, int32_t dir);
// As EFL_UNITFACTOR for hydrotope i, with *area in place of its AE when given.
float EFL_UNITFACTOR_IDX(int32_t i, int32_t dir, const float* area = nullptr);
// The three acceptance factors of the hydrotope IDOWN(h) receives into;
// all 1 without one.
void EFL_LAYERVALUES3(int32_t h, float& f1, float& f2, float& f3, bool first_pass);

}  // namespace qx

namespace qx {

// What the start of a run hands a catchment's hydrotopes and what it gets
// back. The per-layer sums are added to, never cleared.
struct EflStartArgs {
  int32_t iezg = 0;               // catchment number
  std::string_view kensys;        // catchment key
  bool network = false;           // the hydrotopes form a flow network
  bool all_layers = false;        // layers 1 … NLAYER, else 1 … 3
  double bf0run = 1.0;            // base start moisture, fraction of field capacity
  double bf0ezg = 0.0;            // the catchment's own fraction, used when above 0
  float unvfrac = 0.0f;           // start-loss fraction
  std::array<float, 3> unvcap{};  // depression capacities [mm]
  // Out.
  double bf0used = 0.0;
  int32_t ifirst = 0;
  int32_t nhru = 0;  // active hydrotopes
  bool irrigated = false;
  std::array<std::array<double, 4>, 3> bflayer{};  // (l, 1..4) area-weighted moisture values
  std::array<double, 3> ezgwp{}, ezgfk{}, ezggpv{}, ezgkf{};
};

// Start values of one catchment's hydrotopes for a run: merging of similar
// and small hydrotopes (without a flow network), active slots first, start
// moisture and calibrated soil values, empty storages and sums, and the
// flow-network references as container indices. Every run starts from the
// values the hydrotopes were built with. False after error 238.
bool EFL_START(EflStartArgs& a);
// First and last computed layer of record r (0, 0 for none).
void EFL_LAYERRANGE(int32_t r, bool all_layers, int32_t& first, int32_t& last);
// Start moisture of layer l of record r for fraction f of the calibrated
// field capacity, at most the calibrated pore volume (warning 202 above it).
void EFL_STARTMOISTURE(std::string_view key, int32_t r, int32_t l, double f);

// The values of a land use at a date that the hydrotope step takes from
// its look-up (LnzDateParams) beside the land use's fixed ones, with what
// the step forms of the coverage: the uncovered share for the
// interception (1 - bedgrad/100) and the coverage the soil step takes
// (bedgrad, at least 10 %).
struct LandUseDay {
  double uncovered = 1.0;
  float maxintc = 0.0f, lai = 0.0f, coverage = 10.0f, faktor1 = 1.0f, faktor2 = 1.0f, we = 0.0f;
};

struct HydrotopeRunState {
  // The values each record was built with, taken at its first run start.
  struct Built {
    const void* of = nullptr;  // the record the values were taken from
    bool taken = false, LACTIVE = true;
    float AEFRAC = 0.0f, SLOPE = 0.0f;
    int32_t ILNZ = 0, NLAYER = 0, IDOWN = 0, NBRANCH = 0;
    std::array<float, 6> DICKE{}, WP{}, FK{}, GPV{}, KF{}, MAXINF{}, MAXKAP{};
    std::array<int32_t, 6> BOART{};
    std::array<int32_t, 8> BRANCHID{};
  };
  std::vector<Built> built;  // index = container slot
  // Each computed record's own land-use values of the run: those of its
  // land use, as merging of similar hydrotopes changes them for this record
  // only (the shared land use stays as read).
  std::vector<LnzRunValues> land_use;  // index = container slot
  // Each computed record's layer values of the run before calibration (after
  // merging): the start moisture of an update is formed from them.
  struct Uncalibrated {
    bool set = false;
    std::array<float, 6> WP{}, FK{}, GPV{};
  };
  std::vector<Uncalibrated> uncalibrated;  // index = container slot
  // The flow-network values each computed record had at the end of the
  // last step: a repeated pass of a step starts from them again.
  struct Committed {
    std::array<float, 9> SURFACEFLOW{};
    float QINT1 = 0.0f, QINT2 = 0.0f, QBAS1 = 0.0f, QBAS2 = 0.0f, QINF = 0.0f;
  };
  std::vector<Committed> committed;  // index = container slot
  // Each computed record's land use, resolved at the start of the run: the
  // record and its slot in the land-use container (0-based). With them the
  // values of the date the hydrotope step took last, the pass of the land
  // uses' values they were taken in (0: none taken; see LandUsePass) and
  // the land use's cycle numbers then: the rest of what they depend on, the
  // record's own run values, the start sets with this entry. One cache
  // line each.
  struct alignas(64) LandUseOf {
    LNZ_RECORD* record = nullptr;
    uint32_t pass = 0;
    std::array<int32_t, 5> cycles{};  // BEDGRAD, LAI, FAKTOR1, FAKTOR2, WE
    LandUseDay day{};
  };
  static_assert(sizeof(LandUseOf) == 64);
  std::vector<LandUseOf> land_use_record;  // index = container slot
  // The slot of each computed record's land use in the land-use container
  // (0-based), set with its entry: only a look-up reads it.
  std::vector<uint32_t> land_use_slot;  // index = container slot
  // The pass of the land uses' values of the last catchment step that kept
  // them: the date and the cycles' generation it was for. A step of another
  // date or generation starts a new pass, numbered on from the last
  // number given out (a number is not given out again while an entry may
  // hold it: past the largest one the entries are emptied first).
  struct LandUsePass {
    uint32_t pass = 0;  // 0: none yet
    LnzDate date{};
    uint64_t generation = 0;
  } land_use_pass;
  // Work arrays of the crop-water output, kept between calls.
  std::vector<FixedText<15>> work_txt, work_units;
  std::vector<float> work_values;
  // The soil step's input of the hydrotope step, kept between catchment
  // steps so that no step clears it: each step sets every value of it
  // that the soil step reads before the soil step reads it.
  BfStepInput soil_input;
  // The interception storage's decay exp(-T) over a step of T hours, for
  // the T it was formed for (the step length rarely changes).
  bool decay_formed = false;
  double decay_T = 0.0, decay = 0.0;
};
HydrotopeRunState& hydrotope_run_state();
void hydrotope_run_reset();

}  // namespace qx

namespace qx {

// The inputs of one catchment's hydrotope step and its outputs.
struct EflStepArgs {
  std::string_view kensys;
  int32_t ifirst = 0, nslot = 0;
  bool network = false;
  int32_t dt = 0;  // [s]
  std::string_view aktdatum;
  int32_t month = 1, day = 1, weekday = 1;
  bool lsoila = false;  // handed to the soil step
  bool lint2 = false;   // second interflow counts in the interflow sum
  bool first_pass = true;
  bool irrigation = false;  // the system's irrigation objects were read
  bool soil_interconnected = false;
  std::array<float, 3> smuld{};
  std::array<float, 8> qzuexternal{};  // [m3/s]
  float tair = 0.0f;
  double pbrutto = 0.0, psnowacc = 0.0, psnowmelt = 0.0;  // [mm]
  float pnet = 0.0f;                                      // [mm]
  double qupsurf = 0.0;                                   // [mm]
  std::array<double, 3> quplayer{};                       // [mm]
  float epot = 0.0f, pinflow = 0.0f, rirrsurf = 0.0f;
  std::array<float, 3> flayer{1.0f, 1.0f, 1.0f};
  int32_t iirrgrw = 0;
  // Where the irrigation asks storage iirrgrw for water (the catchment
  // step's exchange); nullptr: it takes nothing from groundwater.
  GroundwaterExchange* groundwater = nullptr;
  bool simstepmsg = false;  // one console line per hydrotope computed
  // With `depressions` on, the step brings each hydrotope's depressions up
  // to date first, as EFL_SUMDEPRESSION(nslot, ifirst, depression_water,
  // depression_evap, smuld) does for the range: each in its turn, while its
  // record is at hand, and every one of the range also when the step fails.
  bool depressions = false;
  float depression_water = 0.0f, depression_evap = 0.0f;  // [mm]
  // Off where nothing reads the catchment's layer statistics of the step
  // (bflayer): no soil output and no soil-layer uptake between catchments.
  // The step then adds nothing to them.
  bool layer_statistics = true;
  // Above 0 where the hydrotopes of catchment commit_iezg move on right
  // after the step (the catchment's EFL_COMMIT with the linear storages
  // left alone): a step without flow network, test output or console
  // lines then moves each hydrotope without sub-areas on right after its
  // own step, while its record is at hand; `committed` tells whether that
  // left none of the commit's slots of the range to move on.
  int32_t commit_iezg = 0;
  // Out.
  bool committed = false;
  double dexcess = 0.0, dexcess2 = 0.0, dretain = 0.0;
  double sumrunoff = 0.0, sumexcess = 0.0, sumeta = 0.0, sumetintc = 0.0, sumbf = 0.0, suminfil = 0.0;
  double sumretain = 0.0;  // [mm] Σ AEFRAC · the water the depressions retained
  double sumint1 = 0.0, sumint2 = 0.0, sumbas = 0.0;
  float qoutsurf = 0.0f, qoutint1 = 0.0f, qoutint2 = 0.0f, qoutbas1 = 0.0f, qoutbas2 = 0.0f;
  std::array<std::array<double, 4>, 3> bflayer{};  // added to
};

// The water balance of every computed hydrotope of the range for one step,
// from the start-of-step values; a repeated pass gives the same result for
// the same inputs. False when the land use or the soil step of a hydrotope
// fails. In a catchment whose hydrotopes form a flow network each
// hydrotope takes its upstream hydrotopes' flows and routes its own runoff;
// only the outlet's flows are handed over. A failing hydrotope ends the
// step there.
bool EFL_STEP(EflStepArgs& a);

// The single-storage step of the active hydrotopes of kind 1 of a range:
// interception, then the soil as one storage (the second layer's pore
// volume, field capacity and wilting point over its thickness) with three
// outflows that are tabulated functions of its content, solved over the
// step by the storage solver.
struct EflStepSingleArgs {
  std::string_view kensys;
  int32_t ifirst = 0, nslot = 0;
  int32_t dt = 0;  // [s]
  std::string_view aktdatum;
  int32_t month = 1, day = 1, weekday = 1;
  double pin = 0.0;   // [mm] water reaching the hydrotopes in the step
  double epot = 0.0;  // [mm] potential evapotranspiration of the step
  // Out: the area-weighted amounts of the step [mm]. The three outflows
  // of the soil storage: evapotranspiration, percolation and interflow;
  // beside them the interception's evaporation and the water the soil
  // could not take (runoff).
  double eta = 0.0, percolation = 0.0, interflow = 0.0;
  double etintc = 0.0, runoff = 0.0;
};
// Per hydrotope: its land use of the date gives the interception capacity
// and coverage; what passes the interception infiltrates as far as the
// pore volume free at the step's start takes it, the rest runs off. The
// storage loses, with S its content [mm]:
//   evapotranspiration: the demand the interception left, times 0 up to
//     the wilting point, rising to 1 half way to field capacity, 1 above;
//   percolation: KF of layer 2 times 0 up to two thirds of the way from
//     the wilting point to field capacity, rising linearly to 1 at the
//     pore volume (field capacity a support point on that line);
//   interflow: the same with KF times the hydrotope's slope.
// BF(2,1) becomes the end content over the thickness (the other layers
// keep their start), and the step's amounts join the running sums. False
// when a hydrotope's land use cannot be read or the solver fails. A
// hydrotope without a second layer of positive thickness passes what
// passes its interception on as runoff.
bool EFL_STEPSINGLE(EflStepSingleArgs& a);

// The flow network of a catchment's hydrotopes.
//
// Surface flow from the upstream and branching hydrotopes of hydrotope IEFL
// [m3/s], and the interflow-1, interflow-2 and base-flow inputs of its
// upstream hydrotopes as depths on it [mm] (with channel losses, its own
// surface storage's loss of its last computation joins the interflow 1).
void EFL_UPSTREAMINFLOW(int32_t iefl, float& qsurfup, double& dint1up, double& dint2up, double& dbasup);
// The surface storage of hydrotope h over the step: a linear storage, then
// the flow path with its rating table; sets TCONC, the level WL_M(1) and
// the outflow SURFACEFLOW(0 … NBRANCH) split by the levels of the targets.
void EFL_SURFACEFLOW(EFL_RECORD& h, std::string_view kensys, std::string_view aktdatum, float kst, float epot,
                     float qin);
// The routing of one hydrotope step: inflow of the surface storage from
// the step's runoff, the upstream inflow and the external inflow, the
// surface flow, then the four subsurface linear storages.
void EFL_ROUTE(EFL_RECORD& h, std::string_view kensys, std::string_view aktdatum, float kst, float epot,
               const std::array<float, 8>& qzuexternal, float qsurfup);
// A flow of hydrotope IEFL [m3/s]: code 2 SURFACEFLOW(slot), 3 … 6 QINT1,
// QINT2, QBAS1, QBAS2 as flows; 0 for any other code.
double EFL_GETBRANCHFLOW(int32_t iefl, int32_t code, int32_t slot = 0);
double EFL_GETFLOW(int32_t iefl, int32_t code);
// WL_M(iwl) of hydrotope IEFL, -9 for IEFL 0.
float EFL_GETLEVEL(int32_t iefl, int32_t iwl = 2);

}  // namespace qx

namespace qx {

// End of a step for the catchment's active slots: every double-buffered
// value of the step becomes the start of the next (soil moisture of all
// the hydrotope's layers), the crop-water sub-areas move on and the turn
// ICWR passes to the next one. With `write` on, the state blocks follow.
bool EFL_STATE_WRITE(int32_t iezg, std::string_view key, bool network, bool write, int32_t first, int32_t count);
// How a commit walks the records: a caller that knows that the linear
// storages have not changed (only a flow network's routing changes them)
// leaves them out, so that the commit does not touch their part of the
// records; a caller right after the catchment's step, whose records are
// still in cache, does not fetch the records ahead.
struct EflCommitUse {
  bool linear_storages = true;
  bool fetch_ahead = true;
};
// The commit of EFL_STATE_WRITE alone: the same end of a step for the
// catchment's active slots, without the state blocks.
void EFL_COMMIT(int32_t iezg, bool network, int32_t first, int32_t count, EflCommitUse use = {});
// The commit has a form for processors with AVX, chosen where the processor
// has it, and a pair-by-pair form: `wide` false makes every commit take the
// latter, true the former where the processor has it (so that a test can
// compare them). Returns whether the commit now takes the wide form.
bool efl_commit_use_wide(bool wide);
// The commit of one record r of a catchment without a flow network and
// without crop-water sub-areas, with the linear storages left alone, in
// the form the commits take now: what EFL_COMMIT(iezg, false, ...) does for
// r's slot. A caller that commits many records asks for the form once.
using EflRecordCommit = void (*)(EFL_RECORD& r);
EflRecordCommit efl_record_commit();
// One block per slot of the range, right after the catchment's own, in the
// direction of the state file. False on a block line of another name, a
// failing crop-water block or once the state routines report a fault.
bool EFL_STATE_IO(int32_t iezg, std::string_view key, int32_t first, int32_t count);
// The older commit and state output: every record 1..EFL_N of catchment
// iezg (active flags and value links aside) commits the soil moisture of
// layers 1 to 3 and its sixteen sums; with `write` each then writes, list-
// directed on `unit`, its head "[ key _ EFL _ n ]", "Zustand = 00000001",
// the ten step sums of column 1 and of column 2 one a line,
// "EFL_Bodenfeuchte = 10000000" and the six values BF(1..3, 1..2). True.
bool EFL_STATE(int32_t iezg, std::string_view key, bool write, int32_t unit);
// A new start moisture ("BF0", values[0] a fraction of field capacity) for
// every layer of the active slots of the range, formed from the layer
// values the hydrotopes were built with. Always true.
bool EFL_SETPARAM(std::string_view key, bool all_layers, int32_t first, int32_t count, std::string_view param,
                  std::span<const float> values);
// Irrigation demand and irrigation applied of the catchment's sub-areas,
// area-weighted, as flows [m3/s].
float EFL_GETIDQ(int32_t iezg);
float EFL_GETIAQ(int32_t iezg);
// True when every crop-water sub-area of the catchment has settled.
bool EFL_CWRREADY(int32_t iezg);

}  // namespace qx

namespace qx {

// The water-balance report's rows of a catchment's hydrotopes: one row per
// active slot (its type the slot's position) and one summary row of the
// area-weighted means (type ROWCODE, share 1). The run sums are scaled by
// FACTOR, the soil water columns not. 0, or the status of the failed write.
int32_t EFL_BLZ(int32_t unit, int32_t rowcode, int32_t iezg, std::string_view kensys, std::string_view delim,
                int32_t nhru, int32_t ifirst, float factor);
// The head of a water-balance row: FIRST, the delimiter, a blank, the key
// (4), the delimiter, the type (I4), a blank and the delimiter.
void balance_row_head(std::string& row, char first, char delim, std::string_view key, int32_t type);

}  // namespace qx

namespace qx {

// The hydrotope output: 13 values per active hydrotope when the output is
// on (0 otherwise); names "     k.KENS_NIE" … and units; the values of the
// step. The name operations return -1, arrays untouched, when it is off.
int32_t EFL_NOUTVALUES_HRU();
int32_t EFL_OUTPUT_HRU(int32_t iezg, std::string_view kensys, int32_t n, std::span<FixedText<15>> txt,
                       std::span<FixedText<15>> txtunits);
int32_t EFL_OUTVALUES_HRU(int32_t iezg, int32_t n, std::span<float> values);
// The crop-water output: per hydrotope record its sub-areas' values and its
// own IDQ, IAQ and ETC.
int32_t EFL_NOUTVALUES_CWR(int32_t iezg);
int32_t EFL_OUTPUT_CWR(int32_t iezg, std::string_view kensys, int32_t n, std::span<FixedText<15>> txt,
                       std::span<FixedText<15>> txtunits);
int32_t EFL_OUTVALUES_CWR(int32_t iezg, int32_t n, std::span<float> values);
// Ponding depth [m] above ground, or the soil-wetness class 0.01, -1, -2, -3.
float EFL_WETNESS(const EFL_RECORD& h);
float EFL_WETNESS(int32_t iefl);  // of the hydrotope with this index, 0 for none
// SURFACEFLOW(0) + SURFACEFLOW(1) + ... + SURFACEFLOW(b) in single precision
// in this order (b cut to 0..8).
float efl_surface_flow_sum(const EFL_RECORD& h, int32_t b);
// Total outflow [m3/s] of the hydrotope in slot i: its surface flows over
// the branches of its settings, then the interflows and base flows, each
// depth over the area as a flow added in double precision and the total
// rounded to single precision after each addition; 0 for no hydrotope.
float EFL_QTOTAL(int32_t i);

}  // namespace qx

namespace qx {

struct CWR_RECORD;

// The irrigation of sub-area g of hydrotope h through its irrigation object
// (nothing without one; its groundwater share through the exchange, as
// IRR_CALC), and the thresholds and demand of the sub-area with the
// hydrotope's layers.
void EFL_IRRCALC(const EFL_RECORD& h, CWR_RECORD& g, int32_t dt, float r, int32_t grw, GroundwaterExchange* groundwater,
                 bool& irrigated, double& intensity, double& depth1, double& depth2);
void EFL_IRRTHRESHOLDS(const EFL_RECORD& h, CWR_RECORD& g, double pbrutto, double ep, double epc, double kc,
                       double kc2, float ptaw, float rd);
// A concentration time [h]: the travel time over the diagonal of the
// hydrotope's share of the catchment area at the velocity of flow QFLOW
// through the ponded depth, when there is ponding, or else (and at least)
// Kerby's time with the slope bounded below by 1e-4.
float EFL_CONCTIME(const EFL_RECORD& h, float kst, float qflow);
// The hydrotopes of catchment IEZ whose share is below the minimum share
// merged into hydrotope IEFL, weighted by share (made inactive), with their
// monthly land-use values into monthly record IEFLM. Always true.
bool EFL_MERGESMALL(int32_t ieflm, int32_t iefl, int32_t iez);

}  // namespace qx
