// The hydrotope time step of one catchment: land-use values of the date,
// interception, depressions, the soil layers and the crop-water sub-areas,
// then either the routing through the hydrotope flow network or the
// area-weighted hand-over of the runoff depths to the catchment.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/lanes.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/hydrology/interception.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/hydrotope/irrigation.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_step.h"

namespace qx {
namespace {

using zero_based::at;

double ratio01(double x, float lo, float hi) {
  const float span = hi - lo;
  if (!(span != 0.0f)) return x > lo ? 1.0 : 0.0;
  return std::clamp((x - lo) / static_cast<double>(span), 0.0, 1.0);
}

void build_values_of(const void* record, BfStepInput& in);

// The soil step's input that every hydrotope of the catchment's step
// shares: the date, the step, the key, the switches and the temperature.
void soil_step_input(const EflStepArgs& a, BfStepInput& in) {
  in.AKTDATUM = a.aktdatum;
  in.month = a.month;
  in.step = a.dt;
  in.KENSYS = a.kensys;
  in.interflow_by_kind = a.lsoila;
  in.layer2_interflow = a.lint2;
  in.fixed_input = false;
  in.T = a.tair;
  in.build_values = build_values_of;
}

// The layer tables of the soil step's input from the record's: the step
// reads the first NL <= BF_STEP_MAX_LAYERS values of each, so the first
// four are moved as one 16-byte block (the rest keep what an earlier
// hydrotope of the step left, read by nothing).
template <typename T>
void layers_into(std::array<T, BOD_MAX_LAYERS>& to, const std::array<T, EFL_MAXLAYER>& from) {
  static_assert(sizeof(T) == 4 && EFL_MAXLAYER >= 4 && BOD_MAX_LAYERS >= 4 && BF_STEP_MAX_LAYERS <= 4);
  std::memcpy(to.data(), from.data(), 4 * sizeof(T));
}

// The values of the soil step's input that only the build of a layer's
// functions and the output of its tables read, from the record (the
// step's build_values): the record holds them through its step.
void build_values_of(const void* record, BfStepInput& in) {
  const EFL_RECORD& h = *static_cast<const EFL_RECORD*>(record);
  layers_into(in.BOART, h.BOART);
  layers_into(in.INWP, h.WP);
  layers_into(in.INFK, h.FK);
  layers_into(in.INGPV, h.GPV);
  layers_into(in.INMAXKAP, h.MAXKAP);
  in.p = h.PTAW;
}

// The rest of the soil step's input for record h but the water of the step;
// the values that only the build of the functions reads stay in the record.
// The plain form's uptake factors are the catchment's, set once for the
// step (plain_input).
template <bool Plain>
void soil_input(EFL_RECORD& h, int32_t k, const std::array<float, 3>& f, BfStepInput& in) {
  in.hydrotope = k;
  layers_into(in.BODSCHID, h.BODSCHID);
  in.NL = h.NLAYER;
  in.slope = static_cast<double>(h.SLOPE * 100.0f);
  layers_into(in.INDICKE, h.DICKE);
  layers_into(in.INMAXINF, h.MAXINF);
  layers_into(in.INKF, h.KF);
  if constexpr (!Plain) {
    in.kfint1_factor = f[0];
    in.kfint2_factor = f[1];
    in.kf3_factor = f[2];
  }
  in.build_source = &h;
}

void plain_inflows(const EflStepArgs& a, BfStepInput& in) {
  in.lateral = {0.0 + a.quplayer[0], 0.0 + a.quplayer[1], 0.0 + a.quplayer[2]};
  in.lateral_switch = a.soil_interconnected;
}

// The soil step's input that is the same for every hydrotope of a plain
// step without crop-water sub-areas: the uptake factors, the layer inflows
// (the catchment's added to the zero inflows of upstream hydrotopes, as
// soil_water forms them) and whether the layers take them. The sub-areas
// set their own inflows and switch, and put these back after them.
void plain_input(const EflStepArgs& a, BfStepInput& in) {
  in.kfint1_factor = a.flayer[0];
  in.kfint2_factor = a.flayer[1];
  in.kf3_factor = a.flayer[2];
  plain_inflows(a, in);
}

// The hydrotopes' land uses resolved at the start of the run and their
// own run values, as the catchment's step finds them: the records that
// have both.
struct StepLandUse {
  HydrotopeRunState::LandUseOf* of = nullptr;
  const LnzRunValues* values = nullptr;
  const uint32_t* slots = nullptr;
  size_t n = 0;
  LnzDate date{};
  LnzStepKey key;  // the land uses' kept values of the step
  uint32_t pass = 0;  // the pass of the values taken in the step (0: none kept)
};

// The cycle numbers the kept values are compared with, two at a time
// where they lie side by side.
static_assert(offsetof(LNZ_RECORD, LAI_JGG) == offsetof(LNZ_RECORD, BEDGRAD_JGG) + 4 &&
                  offsetof(LNZ_RECORD, FAKTOR2_JGG) == offsetof(LNZ_RECORD, FAKTOR1_JGG) + 4,
              "the cycle numbers' pairs lie side by side");

// The last pass number given out: not given out again while an entry
// may hold it. Past the largest number every kept entry is emptied and
// the numbers start again at 1.
uint32_t g_land_use_passes = 0;

uint32_t next_land_use_pass(HydrotopeRunState& run) {
  if (g_land_use_passes == std::numeric_limits<uint32_t>::max()) {
    for (HydrotopeRunState::LandUseOf& of : run.land_use_record) of.pass = 0;
    g_land_use_passes = 0;
  }
  return ++g_land_use_passes;
}

// The values the step keeps of a look-up.
LandUseDay land_use_day(const LnzDateParams& p) {
  return {hyo_uncovered_share(p.bedgrad), p.maxintc, p.lai, std::max(10.0f, p.bedgrad), p.faktor1, p.faktor2, p.we};
}

StepLandUse step_land_use(const EflStepArgs& a) {
  HydrotopeRunState& run = hydrotope_run_state();
  StepLandUse u;
  u.of = run.land_use_record.data();
  u.values = run.land_use.data();
  u.slots = run.land_use_slot.data();
  u.n = std::min({run.land_use_record.size(), run.land_use.size(), run.land_use_slot.size()});
  u.date = LnzDate{a.month, a.day, a.weekday};
  // No cycle changes within the catchment's step.
  u.key = lnz_step_key();
  if (u.key.keep) {
    HydrotopeRunState::LandUsePass& last = run.land_use_pass;
    if (last.pass == 0 || last.generation != u.key.generation || last.date.month != u.date.month ||
        last.date.day != u.date.day || last.date.weekday != u.date.weekday)
      last = {next_land_use_pass(run), u.date, u.key.generation};
    u.pass = last.pass;
  }
  return u;
}

// The land-use values of the date for record h, with its depletion
// fraction and roughness: its own run copy when the start made one, else
// the land use as the run holds it; nullptr when the land use cannot be
// read. A hydrotope of a resolved land use takes the values it took last
// again where they were taken in the same pass (the same date and cycles'
// generation: the other steps of a day) with the same cycle numbers: they
// are what the look-up gives, and the land use's current values are set
// from them as the look-up sets them. Otherwise the look-up forms them and
// they are kept. `spare` holds the values of a land use the start did not
// resolve.
const LandUseDay* land_use_values(const StepLandUse& u, int32_t ih, const EFL_RECORD& h, const EflStepArgs& a,
                                  LandUseDay& spare, float& ptaw, float& kst) {
  const size_t i = at(ih);
  if (i < u.n && u.of[i].record != nullptr) {
    HydrotopeRunState::LandUseOf& of = u.of[i];
    LNZ_RECORD& r = *of.record;
    if (u.pass != 0 &&
        (static_cast<uint64_t>(of.pass ^ u.pass) |
         (lnz_pair(&of.cycles[0]) ^ lnz_pair_at(r, offsetof(LNZ_RECORD, BEDGRAD_JGG))) |
         (lnz_pair(&of.cycles[2]) ^ lnz_pair_at(r, offsetof(LNZ_RECORD, FAKTOR1_JGG))) |
         static_cast<uint64_t>(std::bit_cast<uint32_t>(of.cycles[4]) ^ std::bit_cast<uint32_t>(r.WE_JGG))) == 0) {
      const LandUseDay& d = of.day;
      if (r.FAKTOR1_JGG > 0) r.FAKTOR1_AKT = d.faktor1;
      if (r.FAKTOR2_JGG > 0) r.FAKTOR2_AKT = d.faktor2;
      if (r.WE_JGG > 0) r.WE_AKT = d.we;
      ptaw = r.PTAW;
      kst = r.KST;
      return &d;
    }
    LnzDateParams p;
    LNZ_GETPARAMS(r, u.slots[i], u.values[i], u.date, u.key, p);
    of.day = land_use_day(p);
    of.pass = u.pass;
    // The look-up writes no cycle number.
    of.cycles = {r.BEDGRAD_JGG, r.LAI_JGG, r.FAKTOR1_JGG, r.FAKTOR2_JGG, r.WE_JGG};
    ptaw = p.ptaw;
    kst = p.kst;
    return &of.day;
  }
  LnzDateParams p;
  if (!LNZ_GETPARAMS(h.ILNZ, a.month, a.day, a.weekday, p.maxintc, p.lai, p.bedgrad, p.faktor1, p.faktor2,
                     p.bd_shift, p.ptaw, p.we, &p.kst))
    return nullptr;
  spare = land_use_day(p);
  ptaw = p.ptaw;
  kst = p.kst;
  return &spare;
}

// The console line of a hydrotope computed: "+", 17 blanks, the key in 8
// columns, "-EFL" and the position k in 6.
void step_message(const EflStepArgs& a, int32_t k) {
  std::string line = "+";
  put_X(line, 17);
  put_A(line, a.kensys, 8);
  line += "-EFL";
  put_I(line, k, 6);
  console_write_record(line);
}

// The test-file line of a hydrotope: its soil water at the start, the
// water of the step and the balance error E of the soil layers.
void test_line(const EflStepArgs& a, int32_t k, const EFL_RECORD& h, double w0, const std::array<double, 3>& dup) {
  const double e = w0 + dup[0] + dup[1] + dup[2] + h.INFIL - (h.EVASOIL + h.TRANSP) - h.EXCESS - h.DINT1 - h.DINT2 -
                   h.DBAS1 - h.DBAS2 - h.BFSUM;
  std::string line = " ";
  put_A(line, a.kensys, 4);
  put_X(line, 1);
  put_I(line, k, 4);
  for (double v : {w0, a.dexcess, dup[0], dup[1], dup[2], h.INFIL, h.RUNOFF, h.EXCESS, h.EVASOIL + h.TRANSP, h.DINT1,
                   h.DINT2, h.DBAS1, h.DBAS2, h.BFSUM, e}) {
    put_X(line, 1);
    put_F(line, v, 10, 5);
  }
  unit_write_line(EFL_TESTUNIT, line);
}

// The slots of the positions the step is at and reads ahead of, with the
// record of each slot once it was looked up: the look-ups made for reading
// ahead serve the position when its turn comes (the step changes no slot's
// record number). Position p lies at [p & 3].
// With them the soil-layer objects by slot, for the hints alone: a hint
// on an object of a slot that is no longer taken asks for memory the
// soil step then does not read, and no more.
// The records by slot are bounded once per step, as EFL_GET bounds them
// (within the created count and the slots): a slot's record pointer is
// set only while the slot is created (the container empties it on
// release), and the step creates and releases none, so a slot within the
// bound costs one comparison and one load.
struct StepRing {
  std::array<EFL_RECORD*, 4> slot{}, record{};
  std::span<const std::unique_ptr<BODSCH_RECORD>> layer_objects;
  const std::unique_ptr<EFL_RECORD>* records = nullptr;
  uint32_t records_n = 0;
  static size_t at(int32_t p) { return static_cast<size_t>(p) & 3u; }
  void bound_records() {
    ObjectContainer<std::unique_ptr<EFL_RECORD>>& c = hydrotope_state_detail::state.EFLCONT;
    const std::span<std::unique_ptr<EFL_RECORD>> all = c.records();
    records = all.data();
    records_n = static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(c.count(), std::ssize(all))));
  }
  // EFL_GET(i) without its checks, for slots 1..records_n.
  EFL_RECORD* get(int32_t i) const {
    const uint32_t k = static_cast<uint32_t>(i) - 1u;
    return k < records_n ? records[k].get() : nullptr;
  }
};

// The step's two forms: the plain one, of a catchment without a flow
// network, test output or console lines (all fixed for the run), has no
// branches on them; the other asks each.
template <bool Plain>
bool with_network(const EflStepArgs& a) {
  return !Plain && a.network;
}

// The first three layers' objects of record h by their slots, whatever
// the count of layers: a layer beyond it names slot 0 or an object the
// step does not read, and a hint asks for memory and no more.
void prefetch_layer_objects(const EFL_RECORD* h, const StepRing& ring) {
  const std::unique_ptr<BODSCH_RECORD>* const objects = ring.layer_objects.data();
  const size_t nobjects = ring.layer_objects.size();
#pragma GCC unroll 3
  for (size_t l = 0; l < 3; ++l) {
    // Slot 0 and below wrap past the end.
    const size_t i = static_cast<size_t>(h->BODSCHID[l]) - 1;
    if (i < nobjects)
      if (const BODSCH_RECORD* o = objects[i].get()) bodsch_prefetch_step_lines(o);
  }
}

// Asks the memory for what the step of the hydrotope in position k reads:
// its soil-layer objects and its record, and for the record of the one
// after it, so that finding the objects of the next call does not wait for
// that record. The step of one hydrotope is long enough for them to
// arrive; without this the soil step waits for each object in turn. Of a
// soil-layer object the step reads two cache lines (its basic scales and
// capacity, and its tables' pointers, counts and switches); the solve
// takes the tables' values from the set and layout the layers share. The positions run on past the catchment's
// range into the slots after it, which are the next catchment's where
// the network steps the catchments in the order of their hydrotopes. The
// slot of position k is in the ring from the call before; the slot of
// position k + 1 and the record of position k go into it.
template <bool Plain>
void prefetch_next(const EflStepArgs& a, int32_t k, StepRing& ring) {
  EFL_RECORD* later = k + 1 <= a.nslot + 3 ? ring.get(a.ifirst + k) : nullptr;
  ring.slot[StepRing::at(k + 1)] = later;
  if (later != nullptr) prefetch_lines(later, efl_step_bytes());
  EFL_RECORD* slot = ring.slot[StepRing::at(k)];
  EFL_RECORD* h = nullptr;
  if (slot != nullptr) h = slot->IEFLVAL == a.ifirst + k - 1 ? slot : ring.get(slot->IEFLVAL);
  ring.record[StepRing::at(k)] = h;
  if (h == nullptr) return;
  // Without a flow network the step reads the record up to its amounts
  // of the step, which the call before asked for where the slot holds its
  // own values; the flows, the set-up's and the output's values after them
  // only the flow network reads.
  if (with_network<Plain>(a))
    prefetch_lines(h, sizeof(EFL_RECORD));
  else if (h != slot)
    prefetch_lines(h, efl_step_bytes());
  // The first three layers' objects whatever the count of layers: a
  // layer beyond it names slot 0 or an object the step does not read,
  // and a hint asks for memory and no more.
  static_assert(BF_STEP_MAX_LAYERS == 3 && EFL_MAXLAYER >= 3 && BF_STEP_LAYER_HINTS == 3);
  // Where the start found them one after the other, from the record's
  // hint at constant distances; else looked up by slot.
  if (const int32_t hint = h->LAYER_HINT; hint != 0) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(h) + static_cast<uintptr_t>(static_cast<intptr_t>(hint));
#pragma GCC unroll 3
    for (size_t l = 0; l < 3; ++l)
      bodsch_prefetch_step_lines(reinterpret_cast<const BODSCH_RECORD*>(first + l * sizeof(BODSCH_RECORD)));
  } else {
    prefetch_layer_objects(h, ring);
  }
  // The rating table of a flow-network hydrotope's surface storage.
  if (const EFL_CSTABLE* t = with_network<Plain>(a) ? h->CSPTR.get() : nullptr) {
    prefetch_lines(t, sizeof(EFL_CSTABLE));
    prefetch_lines(t->S.data(), t->S.size() * sizeof(double));
    prefetch_lines(t->Y.data(), t->Y.size() * sizeof(double));
    prefetch_lines(t->M.data(), t->M.size() * sizeof(double));
    prefetch_lines(t->H.data(), t->H.size() * sizeof(float));
  }
}

// A repeated pass of a flow-network step starts from the flows the last
// step left: the hydrotopes later in the range are read as they were then.
void restore_committed(const EflStepArgs& a, const HydrotopeRunState& run) {
  for (int32_t s = a.ifirst; s < a.ifirst + a.nslot; ++s) {
    const EFL_RECORD* slot = EFL_GET(s);
    if (slot == nullptr || !slot->LACTIVE || slot->HRUKIND != 2) continue;
    EFL_RECORD* h = EFL_GET(slot->IEFLVAL);
    if (h == nullptr || at(slot->IEFLVAL) >= run.committed.size()) continue;
    const HydrotopeRunState::Committed& c = run.committed[at(slot->IEFLVAL)];
    h->SURFACEFLOW = c.SURFACEFLOW;
    h->QINT1 = c.QINT1;
    h->QINT2 = c.QINT2;
    h->QBAS1 = c.QBAS1;
    h->QBAS2 = c.QBAS2;
    if (h->CSPTR) h->CSPTR->QINF = c.QINF;
  }
}

// The values of the catchment's step that every hydrotope shares.
struct StepRates {
  double T = 0.0;    // [h] step length
  double GT = 0.0;   // 1 - exp(-T): the share of the way to its target the interception storage moves in the step
  double EP = 0.0;   // [mm] potential evapotranspiration with the hydrotope factor
  double EPR = 0.0;  // [mm/h] the same as a rate
  double PR = 0.0;   // [mm/h] the water reaching the ground as a rate
  double pnet = 0.0, pinflow = 0.0;  // [mm] the catchment's pnet and pinflow
  bool testout = false;
  StepLandUse land_use;
  LandUseDay* spare_land_use = nullptr;  // the values of a land use the start did not resolve
  // [-] the deep share of percolation of catchment i at [i - 1]
  const float* bas2_fraction = nullptr;
  size_t bas2_n = 0;
};

// The values of one hydrotope's step that pass between its phases. Left
// unset: the step sets each before it reads it.
struct HydrotopeWork {
  std::array<float, 3> f;     // [-] the layers' uptake factors
  std::array<double, 3> dup;  // [mm] layer inflows of the upstream hydrotopes
  float qsurfup;              // [m3/s] surface inflow of the upstream hydrotopes
  // The land use of the date: interception capacity, leaf-area index,
  // coverage, crop coefficients (faktor1, faktor2), depletion fraction,
  // root depth (we) and kst.
  const LandUseDay* lu;
  float ptaw, kst;
  double EPC, ECR;       // [mm], [mm/h] crop evapotranspiration
  size_t nl;             // layers
  float frac_bas2;       // [-] deep share of percolation
  double thd;            // [mm] throughfall
  double w0;             // [mm] soil water at the start of the step
  double lateral_in;     // [mm] layer inflows from outside the hydrotope
  double lateral_taken;  // [-] share of the hydrotope whose layers took them
  double taken_in;       // [mm] lateral_taken * lateral_in
  double retained;       // [mm] water the depressions retained
};

// The hydrotope's inputs of the step: the catchment's water and, in a flow
// network, the upstream hydrotopes' flows and the uptake of the hydrotope
// below.
template <bool Plain>
void hydrotope_inputs(const EflStepArgs& a, int32_t iefl, EFL_RECORD& h, HydrotopeWork& w) {
  h.ETPOT = a.epot;
  h.NIED = a.pbrutto;
  h.ETCROP = a.epot;
  h.IRRDEMAND = h.IRRAPPLIED = 0.0f;
  w.f = a.flayer;
  if (with_network<Plain>(a)) {
    EFL_UPSTREAMINFLOW(iefl, w.qsurfup, w.dup[0], w.dup[1], w.dup[2]);
    for (int32_t l = 1; l <= 3; ++l) {
      const float fl = h.IDOWN > 0 ? EFL_LAYERVALUES(h.IDOWN, l, a.first_pass) : 1.0f;
      w.f[at(l - 1)] = std::min(a.flayer[at(l - 1)], fl);
    }
  }
}

// The land use of the date and what follows from it. False when the land
// use cannot be read.
template <bool Plain>
bool hydrotope_land_use(const EflStepArgs& a, const StepRates& q, int32_t iefl, EFL_RECORD& h, HydrotopeWork& w) {
  w.lu = land_use_values(q.land_use, iefl, h, a, *q.spare_land_use, w.ptaw, w.kst);
  if (w.lu == nullptr) return false;
  h.PTAW = w.ptaw;
  const std::array<float, 2> crop = CWR_TIMES2(q.EP, q.EPR, w.lu->faktor1);
  w.EPC = crop[0];
  w.ECR = crop[1];
  w.nl = at(std::clamp(h.NLAYER, 0, EFL_MAXLAYER));
  // The per-catchment arrays hold catchment i at [i - 1].
  // (An IEZG of 0 or below wraps past the end.)
  const size_t iezg = static_cast<size_t>(h.IEZG) - 1;
  w.frac_bas2 = iezg < q.bas2_n ? q.bas2_fraction[iezg] : 0.0f;
  if (!Plain && q.testout)
    for (size_t l = 0; l < w.nl; ++l) w.w0 += static_cast<double>(h.DICKE[l]) * h.BF[l][1];
  return true;
}

// Interception, depressions and the soil layers of a hydrotope without
// crop-water sub-areas. False when the soil step fails.
template <bool Plain>
bool soil_water(EflStepArgs& a, const StepRates& q, EFL_RECORD& h, HydrotopeWork& w, BfStepInput& in,
                BfStepResult& out) {
  if constexpr (!Plain) {
    in.lateral = {w.dup[0] + a.quplayer[0], w.dup[1] + a.quplayer[1], w.dup[2] + a.quplayer[2]};
    // No irrigation reaches a hydrotope without sub-areas.
    in.lateral_switch = a.soil_interconnected || with_network<Plain>(a);
  }
  // The plain form's inflows and switch are the step's: so is what the
  // layers took of them (set by the step).
  if constexpr (!Plain) {
    if (in.lateral_switch) w.lateral_taken = 1.0;
    w.taken_in = w.lateral_taken * w.lateral_in;
  }
  double er = 0.0, s1 = 0.0, u = 0.0;
  const double th = hyo_storage_balance_g(q.T, q.GT, w.lu->maxintc, w.lu->uncovered, q.PR, w.ECR, h.INTC[1], er, s1, u);
  h.INTC[0] = s1;
  w.thd = th * q.T;
  h.ETINTC = u * q.T;
  h.DEPIN[0] = static_cast<float>(w.thd);
  const double water = w.thd + a.qupsurf + q.pinflow;
  a.dexcess = a.dexcess2 = efl_depression(&h, water, a.smuld, a.dretain);
  w.retained = a.dretain;
  in.P = a.dexcess;
  in.Q = std::max(0.0, q.T * q.EPR - h.ETINTC);
  in.R = q.T * er;
  in.coverage = w.lu->coverage;
  in.lai = w.lu->lai;
  in.BF = &h.BF;
  if (!BF_STEP(in, out)) return false;
  // RUNOFF, EXCESS, EVASOIL, TRANSP, INFIL, DINT1 and DINT2 in one block.
  static_assert(offsetof(BfStepResult, surface_excess) == 0 && offsetof(BfStepResult, overflow) == 8 &&
                    offsetof(BfStepResult, evaporation) == 16 && offsetof(BfStepResult, transpiration) == 24 &&
                    offsetof(BfStepResult, infiltration) == 32 && offsetof(BfStepResult, interflow1) == 40 &&
                    offsetof(BfStepResult, interflow2) == 48,
                "the soil step's amounts lie one after the other");
  static_assert(offsetof(EFL_RECORD, EXCESS) == offsetof(EFL_RECORD, RUNOFF) + 8 &&
                    offsetof(EFL_RECORD, EVASOIL) == offsetof(EFL_RECORD, RUNOFF) + 16 &&
                    offsetof(EFL_RECORD, TRANSP) == offsetof(EFL_RECORD, RUNOFF) + 24 &&
                    offsetof(EFL_RECORD, INFIL) == offsetof(EFL_RECORD, RUNOFF) + 32 &&
                    offsetof(EFL_RECORD, DINT1) == offsetof(EFL_RECORD, RUNOFF) + 40 &&
                    offsetof(EFL_RECORD, DINT2) == offsetof(EFL_RECORD, RUNOFF) + 48,
                "the record's amounts lie in the order of the soil step's");
  std::memcpy(&h.RUNOFF, &out.surface_excess, 7 * sizeof(double));
  h.DBAS1 = (1.0f - w.frac_bas2) * out.percolation;
  h.DBAS2 = w.frac_bas2 * out.percolation;
  return true;
}

// The same for each crop-water sub-area with its irrigation; the
// hydrotope's values are the sub-areas' weighted by their shares. False
// when a soil step fails.
bool sub_area_water(EflStepArgs& a, const StepRates& q, EFL_RECORD& h, HydrotopeWork& w, BfStepInput& in,
                    BfStepResult& out) {
  const size_t nl = w.nl;
  h.INTC[0] = 0.0;
  h.DEPIN[0] = 0.0f;
  h.ETINTC = h.RUNOFF = h.EXCESS = h.EVASOIL = h.TRANSP = h.INFIL = 0.0;
  h.DINT1 = h.DINT2 = h.DBAS1 = h.DBAS2 = 0.0;
  for (size_t l = 0; l < nl; ++l) h.BF[l][0] = 0.0;
  const bool irrigate = a.irrigation && h.LIRR && h.IRRPTR != nullptr && h.IRRPTR->TYPE > 0;
  for (int32_t j = 1; j <= static_cast<int32_t>(h.PTRCWR.size()); ++j) {
    CWR_RECORD& g = *h.PTRCWR[at(j - 1)];
    bool flag = false;
    double irrr = 0.0, irr1 = 0.0, irr2 = 0.0;
    // Every pass of the step owes the backlog the last step left.
    g.VOL[0] = g.VOL[1];
    if (irrigate) IRR_CALC(*h.IRRPTR, g, a.dt, a.rirrsurf, a.iirrgrw, a.groundwater, flag, irrr, irr1, irr2);
    in.lateral = {w.dup[0] + a.quplayer[0] + irr1, w.dup[1] + a.quplayer[1] + irr2, w.dup[2] + a.quplayer[2]};
    // The sub-area's own irrigation decides whether its layers take inflows.
    in.lateral_switch = a.soil_interconnected || a.network || flag;
    if (in.lateral_switch) w.lateral_taken += g.SHARE;
    double er = 0.0, s1 = 0.0, u = 0.0;
    const double th =
        hyo_storage_balance_g(q.T, q.GT, w.lu->maxintc, w.lu->uncovered, q.PR + irrr, w.ECR, g.INTSTORE[1], er, s1, u);
    g.INTSTORE[0] = s1;
    w.thd = th * q.T;
    g.INC = u * q.T;
    const double water = w.thd + a.qupsurf + q.pinflow;
    a.dexcess = a.dexcess2 = efl_depression(&h, water, a.smuld, a.dretain);
    h.DEPIN[0] += static_cast<float>(g.SHARE * w.thd);
    w.retained += g.SHARE * a.dretain;
    const double erest = q.T * er;
    h.ETCROP = static_cast<float>(erest);
    for (size_t l = 0; l < nl; ++l) g.BF[l][0] = 0.0;
    BfMoistureTable bf{};
    for (size_t l = 0; l < nl && l < g.BF.size(); ++l) bf[l] = g.BF[l];
    in.P = a.dexcess;
    in.Q = std::max(0.0, q.T * q.EPR - g.INC);
    in.R = erest;
    in.coverage = w.lu->coverage;
    in.lai = w.lu->lai;
    in.BF = &bf;
    if (!BF_STEP(in, out)) return false;
    for (size_t l = 0; l < nl && l < g.BF.size(); ++l) g.BF[l][0] = bf[l][0];
    g.OUT = {out.surface_excess, out.overflow, out.infiltration, out.interflow1, out.interflow2, out.percolation};
    g.EVA = out.evaporation;
    g.ETR = out.transpiration;
    const double ws = g.SHARE;
    for (size_t l = 0; l < nl; ++l) h.BF[l][0] += ws * g.BF[l][0];
    h.INTC[0] += ws * g.INTSTORE[0];
    h.ETINTC += ws * g.INC;
    h.RUNOFF += ws * g.OUT[0];
    h.EXCESS += ws * g.OUT[1];
    h.EVASOIL += ws * g.EVA;
    h.TRANSP += ws * g.ETR;
    h.INFIL += ws * g.OUT[2];
    h.DINT1 += ws * g.OUT[3];
    h.DINT2 += ws * g.OUT[4];
    h.DBAS1 += ws * g.OUT[5] * (1.0 - w.frac_bas2);
    h.DBAS2 += ws * g.OUT[5] * static_cast<double>(w.frac_bas2);
    if (irrigate) {
      if (j == h.ICWR) {
        IRR_THRESHOLDS(*h.IRRPTR, g, a.pbrutto, q.EP, w.EPC, w.lu->faktor1, w.lu->faktor2, h.PTAW, w.lu->we,
                       first3(h.DICKE), first3(h.WP), first3(h.FK), first3(h.GPV));
      } else {
        CWR_CLEARDEMAND(g);
      }
      h.IRRDEMAND += static_cast<float>(ws * CWR_GETDEMAND(g));
      h.IRRAPPLIED += static_cast<float>(ws * CWR_GETAPPLIED(g));
    }
  }
  w.taken_in = w.lateral_taken * w.lateral_in;
  return true;
}

// The catchment's layer statistics of a three-layer hydrotope, each
// layer's four values two at a time: the share of the moisture and of the
// water [mm], then the two ratios of ratio01 with the same operations per
// value (float spans, the double difference over the span, the clamp to
// 0..1 that keeps a -0.0 or a NaN as std::clamp does). False, with nothing
// added, when a span is zero: the general form then answers for the layer.
bool layer_statistics3(EflStepArgs& a, const EFL_RECORD& h, double share) {
  static_assert(EFL_MAXLAYER >= 4, "four floats of each layer table are read");
  const double bf[3] = {h.BF[0][0], h.BF[1][0], h.BF[2][0]};
  double* const rows[3] = {a.bflayer[0].data(), a.bflayer[1].data(), a.bflayer[2].data()};
  return lanes::ratio_sums3(h.WP.data(), h.FK.data(), h.GPV.data(), bf, h.DICKE.data(), share, rows);
}

// The hydrotope's soil water and its share of the catchment's layer
// statistics; N layers, or nl of them for N = 0.
template <size_t N>
void layer_sums(EflStepArgs& a, EFL_RECORD& h, size_t nl_any, double share) {
  const size_t nl = N > 0 ? N : nl_any;
  h.BFSUM = 0.0;
  for (size_t l = 0; l < nl; ++l) h.BFSUM += static_cast<double>(h.DICKE[l]) * h.BF[l][0];
  if (!a.layer_statistics) return;
  if constexpr (N == 3) {
    if (layer_statistics3(a, h, share)) return;
  }
  for (size_t l = 0; l < std::min<size_t>(3, nl); ++l) {
    const double bf = h.BF[l][0];
    a.bflayer[l][0] += share * bf;
    a.bflayer[l][1] += share * bf * static_cast<double>(h.DICKE[l]);
    a.bflayer[l][2] += share * ratio01(bf, h.WP[l], h.FK[l]);
    a.bflayer[l][3] += share * ratio01(bf, h.WP[l], h.GPV[l]);
  }
}

// The hydrotope's soil statistics, its share of the catchment's sums and
// its balance sums of the run.
template <bool Plain>
void hydrotope_sums(EflStepArgs& a, const StepRates& q, int32_t iefl, EFL_RECORD& h, const HydrotopeWork& w) {
  const double share = h.AEFRAC;
  // Three layers are the usual soil: their loops unrolled.
  if (w.nl == 3) {
    layer_sums<3>(a, h, 3, share);
  } else {
    layer_sums<0>(a, h, w.nl, share);
  }
  h.ETACT = h.ETINTC + h.EVASOIL + h.TRANSP;
  if (h.DICKESUM > 0.0f) a.sumbf += share * h.BFSUM / static_cast<double>(h.DICKESUM);
  a.suminfil += share * h.INFIL;
  a.sumetintc += share * h.ETINTC;
  a.sumretain += share * w.retained;
  a.sumeta += share * (h.EVASOIL + h.TRANSP);
  const auto add = [](Sums2& s, double v) { s[0] = s[1] + v; };
  add(h.SUMMEHNBRUTTO, a.pbrutto);
  add(h.SUMMEHNSCHNEEAKK, a.psnowacc);
  add(h.SUMMEHNSCHNEEAB, a.psnowmelt);
  add(h.SUMMENIED, q.pnet);
  add(h.SUMMEETP, q.EP);
  add(h.SUMMEIRR, q.pinflow);
  add(h.SUMMEUPSTREAM, with_network<Plain>(a) ? a.qupsurf + static_cast<double>(w.qsurfup * EFL_UNITFACTOR(iefl, 0)) : a.qupsurf);
  add(h.SUMMEUIS, w.taken_in);
  add(h.SUMMEDURCHNIED, w.thd);
  add(h.SUMMEETA, h.EVASOIL + h.TRANSP);
  add(h.SUMMEETA_INTC, h.ETINTC);
  add(h.SUMMEINFIL, h.INFIL);
  add(h.SUMMERUNOFF, h.RUNOFF);
  add(h.SUMMEEXCESS, h.EXCESS);
  add(h.SUMMEINT, h.DINT1 + (a.lint2 ? h.DINT2 : 0.0));
  add(h.SUMMEEXX, h.DBAS1 + h.DBAS2);
}

// The hand-over: in a flow network the hydrotope routes its runoff and the
// outlet's flows are the catchment's; otherwise its depths join the
// catchment's area-weighted sums.
template <bool Plain>
void hand_over(EflStepArgs& a, int32_t iefl, EFL_RECORD& h, const HydrotopeWork& w, double& runoff_sum) {
  const double share = h.AEFRAC;
  if (with_network<Plain>(a)) {
    EFL_ROUTE(h, a.kensys, a.aktdatum, w.kst, static_cast<float>(w.EPC), a.qzuexternal, w.qsurfup);
    if (h.LOUTLET) {
      const float uf = EFL_UNITFACTOR(iefl, 1);
      a.qoutsurf = h.SURFACEFLOW[0];
      a.qoutint1 = h.QINT1 * uf;
      a.qoutint2 = h.QINT2 * uf;
      a.qoutbas1 = h.QBAS1 * uf;
      a.qoutbas2 = h.QBAS2 * uf;
      runoff_sum = a.sumexcess = a.sumint1 = a.sumint2 = a.sumbas = 0.0;
    }
  } else {
    h.QSURFIN = 0.0;
    runoff_sum += share * h.RUNOFF;
    a.sumexcess += share * h.EXCESS;
    a.sumint1 += share * h.DINT1;
    a.sumint2 += share * h.DINT2;
    a.sumbas += share * h.DBAS1 + share * h.DBAS2;
  }
}

// The hydrotopes of the step in their order, in one of the step's forms.
template <bool Plain>
bool step_slots(EflStepArgs& a, const StepRates& q, BfStepInput& in, BfStepResult& out) {
  double runoff_sum = 0.0;
  // A failing hydrotope ends the step; the depressions of the hydrotopes
  // after it are still brought up to date, as a sweep before the step
  // would have done.
  const auto fail = [&a](int32_t k) {
    if (a.depressions && k < a.nslot)
      EFL_SUMDEPRESSION(a.nslot - k, a.ifirst + k, a.depression_water, a.depression_evap, a.smuld);
    return false;
  };
  const bool depressions = a.depressions;
  const float depression_water = a.depression_water, depression_evap = a.depression_evap;
  const DepressionCaps smuld(a.smuld);
  // Without a flow network no upstream hydrotope adds to the layer inflows:
  // their sum is the same for every hydrotope of the step (formed as the
  // loop forms it, from the zero upstream inflows).
  const double lateral_plain = 0.0 + 0.0 + 0.0 + a.quplayer[0] + a.quplayer[1] + a.quplayer[2];
  // What the layers of a plain hydrotope without sub-areas take of them:
  // all where the step's switch (plain_input) is on, as soil_water forms it.
  const double plain_taken_in = Plain ? (in.lateral_switch ? 1.0 : 0.0) * lateral_plain : 0.0;
  // The slots of the first three positions and the records of the first
  // two; each call ahead adds a slot and a record.
  StepRing ring;
  ring.layer_objects = soil_state_detail::state.BODSCHCONT.records();
  ring.bound_records();
  for (int32_t p = 1; p <= 3; ++p) ring.slot[StepRing::at(p)] = ring.get(a.ifirst + p - 1);
  for (int32_t p = 1; p <= 2; ++p) {
    EFL_RECORD* slot = ring.slot[StepRing::at(p)];
    ring.record[StepRing::at(p)] =
        slot == nullptr ? nullptr : slot->IEFLVAL == a.ifirst + p - 1 ? slot
                                                                      : ring.get(slot->IEFLVAL);
  }
  // The plain form's commit right after each hydrotope (see commit_iezg):
  // every slot that the catchment's commit moves on is moved on here, or
  // `all` turns false and the catchment's commit follows (moving a record
  // on twice gives the same bits).
  const int32_t commit_iezg = Plain ? a.commit_iezg : 0;
  const EflRecordCommit commit = commit_iezg > 0 ? efl_record_commit() : nullptr;
  bool all = true;
  for (int32_t k = 1; k <= a.nslot; ++k) {
    prefetch_next<Plain>(a, k + 2, ring);
    if (!Plain && a.simstepmsg) step_message(a, k);
    const EFL_RECORD* slot = ring.slot[StepRing::at(k)];
    if (slot == nullptr || !slot->LACTIVE || slot->HRUKIND != 2) {
      if (slot != nullptr && slot->LACTIVE && slot->IEZG == commit_iezg) all = false;
      continue;
    }
    const int32_t iefl = slot->IEFLVAL;
    EFL_RECORD* hp = ring.record[StepRing::at(k)];
    if (hp == nullptr) continue;
    EFL_RECORD& h = *hp;
    if (depressions) efl_depression_update(h, depression_water, depression_evap, smuld);
    // Only what a path may leave unwritten starts at zero.
    HydrotopeWork w;
    w.dup = {0.0, 0.0, 0.0};
    w.qsurfup = 0.0f;
    w.w0 = w.lateral_taken = w.retained = w.thd = 0.0;
    hydrotope_inputs<Plain>(a, iefl, h, w);
    if (!hydrotope_land_use<Plain>(a, q, iefl, h, w)) return fail(k);
    soil_input<Plain>(h, k, w.f, in);
    // The layer inflows from outside the hydrotope count as its input only
    // where its layers take them: share of the hydrotope that took them.
    w.lateral_in = with_network<Plain>(a) ? w.dup[0] + w.dup[1] + w.dup[2] + a.quplayer[0] + a.quplayer[1] + a.quplayer[2]
                                          : lateral_plain;
    w.taken_in = plain_taken_in;
    bool soil_ok = true;
    if (h.PTRCWR.empty() || h.NCWR < 1) {
      soil_ok = soil_water<Plain>(a, q, h, w, in, out);
    } else {
      soil_ok = sub_area_water(a, q, h, w, in, out);
      if constexpr (Plain) plain_inflows(a, in);
    }
    if (!soil_ok) return fail(k);
    hydrotope_sums<Plain>(a, q, iefl, h, w);
    if (!Plain && q.testout) test_line(a, k, h, w.w0, w.dup);
    hand_over<Plain>(a, iefl, h, w, runoff_sum);
    a.sumrunoff = runoff_sum;
    if (commit != nullptr && slot->IEZG == commit_iezg) {
      if (h.PTRCWR.empty())
        commit(h);
      else
        all = false;
    }
  }
  a.committed = commit != nullptr && all;
  return true;
}

}  // namespace

// The phases are inlined into the step, as one routine would be.
[[gnu::flatten]] bool EFL_STEP(EflStepArgs& a) {
  a.committed = false;
  a.dexcess = a.sumexcess = a.sumeta = a.sumetintc = a.sumbf = a.suminfil = a.sumretain = 0.0;
  a.sumint1 = a.sumint2 = a.sumbas = 0.0;
  a.qoutsurf = a.qoutint1 = a.qoutint2 = a.qoutbas1 = a.qoutbas2 = 0.0f;
  const HydrotopeState& hs = hydrotope_state();
  HydrotopeRunState& run = hydrotope_run_state();
  LandUseDay spare_land_use;
  StepRates q;
  q.spare_land_use = &spare_land_use;
  q.T = a.dt / 3600.0;
  // The decay of the step length as last formed, by the bits of T.
  if (!run.decay_formed || std::bit_cast<uint64_t>(run.decay_T) != std::bit_cast<uint64_t>(q.T)) {
    run.decay = std::exp(-q.T);
    run.decay_T = q.T;
    run.decay_formed = true;
  }
  q.GT = 1.0 - run.decay;
  q.EP = static_cast<double>(a.epot) * static_cast<double>(hs.cal.EFL_FACTORETP);
  q.EPR = q.EP * (3600.0 / a.dt);
  q.pnet = static_cast<double>(a.pnet);
  q.pinflow = static_cast<double>(a.pinflow);
  q.PR = q.pnet * (3600.0 / a.dt);
  q.testout = hs.sys.eflout;
  q.land_use = step_land_use(a);
  q.bas2_fraction = hs.EFL_BAS2_FRACTION.data();
  q.bas2_n = hs.EFL_BAS2_FRACTION.size();
  if (q.testout) EFL_TESTOUT(EFL_TESTUNIT);
  if (a.nslot < 1) return true;
  if (a.network) restore_committed(a, run);

  BfStepInput& in = run.soil_input;
  soil_step_input(a, in);
  in.month_values = bf_step_month_values(in);
  BfStepResult out;
  if (a.network || q.testout || a.simstepmsg) return step_slots<false>(a, q, in, out);
  plain_input(a, in);
  return step_slots<true>(a, q, in, out);
}

}  // namespace qx
