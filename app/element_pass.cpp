#include "app/element_pass.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>
#include <optional>
#include <span>

#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_settings.h"
#include "app/state_publication.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_inflow.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

ElementPassState g_pass;

// The groundwater row's exchange slots, nullptr when there are none.
const GroundwaterExchangeOps* groundwater_exchange_ops() {
  const ElementKindOps* g = element_kind_ops(KSYS_GRW);
  return g != nullptr ? g->groundwater : nullptr;
}

// Hands the steps' exchange the volumes the storages hold at the start of
// a pass (none without storages or without the groundwater's slots).
void groundwater_pass_start(GroundwaterExchange& x, const ModuleObjectOps& grw, int32_t dtsec) {
  const GroundwaterExchangeOps* ops = groundwater_exchange_ops();
  std::vector<double>& v = g_pass.groundwater_volumes;
  const int32_t n = ops != nullptr && ops->VOLUME && grw.COUNT ? std::max(grw.COUNT(), 0) : 0;
  v.resize(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) v[static_cast<size_t>(i - 1)] = ops->VOLUME(i);
  x.start_pass(v, dtsec);
}

// Applies what a step gave to and took from the storages, in the order the
// step made its records, by the groundwater's own operations. A withdrawal
// takes what the exchange granted the step: both answer from the same
// volume by the same rule.
[[gnu::noinline]] void groundwater_apply(GroundwaterExchange& x) {
  if (const GroundwaterExchangeOps* ops = groundwater_exchange_ops()) {
    for (const GroundwaterTransfer& t : x.transfers()) {
      if (!t.withdrawal) {
        if (ops->ADDINFLOW) ops->ADDINFLOW(t.storage, t.discharge);
      } else if (ops->WITHDRAW) {
        [[maybe_unused]] const float taken = ops->WITHDRAW(t.storage, t.discharge);
        assert(std::bit_cast<uint32_t>(taken) == std::bit_cast<uint32_t>(t.granted));
      }
    }
  }
  x.clear();
}

// The kind's step, then, while anything reads the state buffer, its state
// values.
// The kind reads the record; the pass stores what the kind returned.
[[gnu::always_inline]] inline bool kind_step(ElementKindOps& ops, ELEMENT_RECORD& e, const KindTraits& kind,
                                             ElementStepArgs& args, bool repeated, bool state_read) {
  const int32_t obj = e.IDOBJ;
  // The pass's policy matters only when it is repeated.
  if (repeated) [[unlikely]] {
    const RepeatedPass policy = kind.repeated;
    if (policy == RepeatedPass::keep_outflow) {
      // Not computed again: outlet 1 keeps the outflow of the pass before.
      args.outflows = {ops.GETQ ? ops.GETQ(obj, 1, 1) : 0.0f, 0.0f, 0.0f};
      if (state_read && ops.STATEVALUES) ops.STATEVALUES(obj, std::span<float>(g_pass.VARSNGL));
      return true;
    }
    if (policy == RepeatedPass::seed_from_outflows && ops.GETQ) {
      for (int32_t k = 1; k <= 3; ++k) args.outflows[static_cast<size_t>(k - 1)] = ops.GETQ(obj, k, 1);
    }
  }
  args.budget = StepBudget{};
  if (kind.gives_components) args.component_outflows = {};
  const bool ok = ops.STEP(obj, args);
  // What the step gave to and took from groundwater reaches the storages
  // before anything else runs.
  if (!args.groundwater.empty()) [[unlikely]] groundwater_apply(args.groundwater);
  if (!ok) return false;
  if (kind.gives_components) e.RKOMPAB = args.component_outflows;
  if (state_read && ops.STATEVALUES) ops.STATEVALUES(obj, std::span<float>(g_pass.VARSNGL));
  return true;
}

// Month, day and hour from characters 5-6, 7-8 and 10-11 of a date text.
StepCalendar calendar_of_text(std::string_view date) {
  auto field = [&](size_t pos) {
    int32_t v = 0;
    for (size_t c = pos; c < pos + 2 && c < date.size(); ++c)
      if (date[c] >= '0' && date[c] <= '9') v = v * 10 + (date[c] - '0');
    return v;
  };
  return {field(4), field(6), 0, field(9)};
}

// Whether anything can ask for another pass: a kind that may ask with its
// request operation, or the objectives.
bool pass_requests_possible() {
  for (const KindTraits& t : KIND_TRAITS) {
    if (t.pass_request == PassRequest::none) continue;
    const ElementKindOps* ops = element_kind_ops(t.code);
    if (ops != nullptr && ops->PASS_WANTED) return true;
  }
  return static_cast<bool>(sim_hooks().ZIEL_ANYACTIVE);
}

// The kind operations the pass calls for an element: none for a kind the
// pass does not compute (code 1; groundwater, whose storages the
// groundwater steps around the passes compute).
ElementKindOps* pass_ops(int32_t ksys) { return kind_traits(ksys).computed ? element_kind_ops(ksys) : nullptr; }

// Brings the resolved network up to date with the element records.
bool update_entries() {
  if (!inflow_plan_update()) return false;
  const InflowPlan& plan = inflow_plan();
  if (g_pass.generation == plan.generation) return true;
  g_pass.generation = 0;
  try {
    g_pass.entries.assign(plan.records.size(), ElementPassEntry{});
    g_pass.request_elements.clear();
    g_pass.request_catchments.clear();
    for (size_t k = 0; k < plan.records.size(); ++k) {
      ELEMENT_RECORD* e = plan.records[k];
      if (e == nullptr) continue;
      ElementPassEntry& entry = g_pass.entries[k];
      entry.record = e;
      entry.kind = &kind_traits(e->KSYS);
      entry.ops = pass_ops(e->KSYS);
      entry.kind_ops = element_kind_ops(e->KSYS);
      if (entry.kind->gets_reach_list)
        entry.n_reaches = ELEM_PASSDOWN(static_cast<int32_t>(k + 1), entry.kind->code, entry.reaches);
      entry.first_link = plan.first[k];
      entry.n_links = plan.first[k + 1] - plan.first[k];
      entry.clamp_first = plan.clamp_first[k] != 0;
      for (uint32_t l = plan.first[k]; l < plan.first[k + 1]; ++l)
        if (plan.links[l].up() == e) entry.own_inflow = true;
      entry.key = e->KENSYS;
      if (entry.kind->pass_request != PassRequest::none)
        g_pass.request_elements.push_back(static_cast<int32_t>(k + 1));
      if (entry.kind->pass_request == PassRequest::catchment)
        g_pass.request_catchments.push_back(static_cast<int32_t>(k + 1));
    }
  } catch (const std::bad_alloc&) {
    g_pass.entries.clear();
    g_pass.request_elements.clear();
    g_pass.request_catchments.clear();
    return false;
  }
  g_pass.generation = plan.generation;
  return true;
}

// Whether a reservoir or catchment asks for another pass: sets the flag of
// its kind when it does.
void note_request(const ELEMENT_RECORD* e, ElementKindOps* ops, bool& reservoir, bool& catchment) {
  if (ops == nullptr || !ops->PASS_WANTED || !ops->PASS_WANTED(e->IDOBJ)) return;
  const PassRequest request = kind_traits(e->KSYS).pass_request;
  if (request == PassRequest::reservoir) reservoir = true;
  if (request == PassRequest::catchment) catchment = true;
}

bool any_objective_request() {
  const SimHooks& hooks = sim_hooks();
  return hooks.ZIEL_ANYACTIVE ? hooks.ZIEL_ANYACTIVE() : false;
}

// Whether a pass of the step may be repeated: the controls, the objectives,
// interconnected soils and the crop-water iteration repeat it, and so may a
// request of an element other than a catchment (a catchment asks only in
// the crop-water iteration). Without these only an element's request after
// the first pass can repeat it; an element whose kind has no request
// operation never asks, and one whose kind tells that it cannot ask in
// such a step (its step runs in the first pass: it is among the first
// `computed` elements) does not either.
bool pass_may_repeat_walk(int32_t computed) {
  for (const int32_t i : g_pass.request_elements) {
    const ElementPassEntry& entry = g_pass.entries[static_cast<size_t>(i - 1)];
    const ELEMENT_RECORD* e = entry.record;
    if (e == nullptr || entry.kind->pass_request == PassRequest::catchment) continue;
    const ElementKindOps* ops = entry.ops;
    if (ops == nullptr || !ops->PASS_WANTED) continue;
    if (i <= computed && ops->STEP && ops->PASS_POSSIBLE && !ops->PASS_POSSIBLE(e->IDOBJ)) continue;
    return true;
  }
  return false;
}

// What the walk depends on besides the element records: the operations of
// each kind it asked, and the number that kind gives for its facts.
struct PassFactsOfKind {
  const ElementKindOps* ops = nullptr;
  bool (*wanted)(int32_t) = nullptr;
  bool (*step)(int32_t, ElementStepArgs&) = nullptr;
  bool (*possible)(int32_t) = nullptr;
  uint64_t (*facts)() = nullptr;
  uint64_t value = 0;
};

// The walk's answer, kept for the element records of `generation`, the
// first `computed` elements and the kinds' facts as they were.
struct KeptRepeatDecision {
  uint64_t generation = 0;  // 0: none kept
  int32_t computed = 0;
  bool repeat = false;
  int32_t n_kinds = 0;
  std::array<PassFactsOfKind, 4> kinds{};
};

KeptRepeatDecision g_kept_repeat;

bool kept_repeat_holds(int32_t computed) {
  const KeptRepeatDecision& k = g_kept_repeat;
  if (k.generation == 0 || k.generation != g_pass.generation || k.computed != computed) return false;
  for (int32_t m = 0; m < k.n_kinds; ++m) {
    const PassFactsOfKind& f = k.kinds[static_cast<size_t>(m)];
    const ElementKindOps& o = *f.ops;
    if (o.PASS_WANTED != f.wanted || o.STEP != f.step || o.PASS_POSSIBLE != f.possible || o.PASS_FACTS != f.facts)
      return false;
    if (f.facts != nullptr && f.facts() != f.value) return false;
  }
  return true;
}

// Walks the request elements and keeps the answer where every kind that
// tells whether its elements can ask also gives a number for its facts;
// otherwise nothing is kept and the next step walks again.
bool pass_may_repeat_keep(int32_t computed) {
  KeptRepeatDecision& k = g_kept_repeat;
  k.generation = 0;
  k.n_kinds = 0;
  bool keep = g_pass.generation != 0;
  for (const int32_t i : g_pass.request_elements) {
    const ElementPassEntry& entry = g_pass.entries[static_cast<size_t>(i - 1)];
    const ElementKindOps* ops = entry.ops;
    if (!keep) break;
    if (entry.record == nullptr || entry.kind->pass_request == PassRequest::catchment || ops == nullptr) continue;
    bool known = false;
    for (int32_t m = 0; m < k.n_kinds && !known; ++m) known = k.kinds[static_cast<size_t>(m)].ops == ops;
    if (known) continue;
    if ((ops->PASS_POSSIBLE && !ops->PASS_FACTS) || k.n_kinds == static_cast<int32_t>(k.kinds.size())) {
      keep = false;
      continue;
    }
    // The number is taken before the walk reads what it counts.
    k.kinds[static_cast<size_t>(k.n_kinds++)] = PassFactsOfKind{
        ops, ops->PASS_WANTED, ops->STEP, ops->PASS_POSSIBLE, ops->PASS_FACTS, ops->PASS_FACTS ? ops->PASS_FACTS() : 0};
  }
  const bool repeat = pass_may_repeat_walk(computed);
  if (keep) {
    k.generation = g_pass.generation;
    k.computed = computed;
    k.repeat = repeat;
  }
  return repeat;
}

// The walk's answer, formed again only when the element records, the
// number of elements computed or a kind's facts have changed since it was
// kept.
bool pass_may_repeat(bool controls, bool objectives, bool soil, int32_t crop, int32_t computed) {
  if (controls || objectives || soil || crop > 0) return true;
  if (kept_repeat_holds(computed)) return g_kept_repeat.repeat;
  return pass_may_repeat_keep(computed);
}

// SYS_ITERREQUEST over the reservoirs and catchments of the resolved network;
// over its catchments alone (their own list) when every other element is
// known not to ask.
void pass_requests(bool& reservoir, bool& objective, bool& catchment, bool catchments_only) {
  reservoir = objective = catchment = false;
  for (const int32_t i : catchments_only ? g_pass.request_catchments : g_pass.request_elements) {
    const ElementPassEntry& entry = g_pass.entries[static_cast<size_t>(i - 1)];
    note_request(entry.record, entry.ops, reservoir, catchment);
  }
  objective = any_objective_request();
}

// The test-file line of the element being computed, (A,A20), flushed at once
// so that the file shows how far a pass got.
void tst_element(const ElementKey& key) {
  sim_tstout_line("SystemElement: " + sim_tstout_a20(key.view()));
  if (unit_is_connected(UNIT_TSTOUT)) unit_flush(UNIT_TSTOUT);
}

// A labelled test-file line of the pass, (A16,A20) with the step's date text.
void tst_label(std::string_view date16, std::string_view label) {
  std::string line;
  put_A(line, date16, 16);
  sim_tstout_line(line + sim_tstout_a20(label));
}

// The temperature and water-quality calls of one step, resolved once: a
// module takes part while the run computes it and its operations are built.
struct TempQualPass {
  const TemperaturePassOps* temperature = nullptr;  // nullptr: not computed
  const QualityPassOps* quality = nullptr;          // nullptr: not computed
  int32_t n_objects = 0;     // temperature objects
  int32_t n_substances = 0;  // substances
  int32_t slot_vol = 0;      // slot of "VOL" in the state buffer; 0 none
  bool on() const { return temperature != nullptr || quality != nullptr; }
};

int32_t module_count(ModuleObject m) {
  const ModuleObjectOps& ops = module_object_ops(m);
  return ops.COUNT ? std::max(ops.COUNT(), 0) : 0;
}

// The substances' values go into the state vector only while something
// reads it (`publish`).
TempQualPass tempqual_pass(const RunContext& ctx, bool publish) {
  TempQualPass p;
  const TemperatureQualityOps& ops = temperature_quality_ops();
  const TemperaturePassOps& t = ops.temperature;
  if (ctx.temperature_on && (t.TEMP_STEP || t.TEMP_STATEVALUES || t.TEMP_STEP_OUTFLOW)) {
    p.temperature = &t;
    if (t.TEMP_STATEVALUES) p.n_objects = module_count(ModuleObject::TEMP);
  }
  const QualityPassOps& q = ops.quality;
  if (ctx.quality_on && (q.QUAL_MIXINFLOW || q.QUAL_STATEVALUES || q.QUAL_CALCOUTPUT_ELEM)) {
    p.quality = &q;
    if (q.QUAL_STATEVALUES && publish) p.n_substances = module_count(ModuleObject::QUAL);
  }
  if (p.on()) p.slot_vol = state_vector_state().slot_vol;
  return p;
}

// The element's values of every temperature object into the state buffer.
void temperature_values(const TempQualPass& tq, int32_t i) {
  if (tq.n_objects <= 0) return;
  g_pass.dirty = true;
  for (int32_t s = 1; s <= tq.n_objects; ++s)
    tq.temperature->TEMP_STATEVALUES(s, i, std::span<float>(g_pass.VARSNGL));
}

// The element's values of every substance into the substance part of the
// state vector.
void quality_values(const TempQualPass& tq, int32_t i, std::span<float> substance) {
  if (tq.n_substances > 0 && tq.quality->publish_values) {
    tq.quality->publish_values(i, tq.n_substances, substance);
    return;
  }
  for (int32_t s = 1; s <= tq.n_substances; ++s) {
    tq.quality->QUAL_STATEVALUES(s, i, substance);
    ZUST_SETSUBST(s, substance);
  }
}

// Before the controls and the kind's step: the inflow's temperature, then
// its quality, each mixed and then given as the element's values. An inflow
// is mixed in the first pass, and in a repeated pass only where the kind
// mixes its inflow again.
void tempqual_inflow(const TempQualPass& tq, const KindTraits& kind, int32_t i, float inflow, bool repeated,
                     std::span<float> substance) {
  const bool mix = !repeated || kind.remixed;
  if (tq.temperature != nullptr) {
    if (mix && tq.temperature->TEMP_STEP) tq.temperature->TEMP_STEP(i, inflow);
    temperature_values(tq, i);
  }
  if (tq.quality != nullptr) {
    if (tq.n_substances > 0) std::fill(substance.begin(), substance.end(), 0.0f);
    if (mix && tq.quality->QUAL_MIXINFLOW) tq.quality->QUAL_MIXINFLOW(i, inflow);
    if (tq.n_substances > 0) quality_values(tq, i, substance);
  }
}

// After the kind's step: the outflow temperature and quality from the
// inflow, the step's outflows and, for the kinds that hand it on, the
// budget's new volume [m3] (`budget` is nullptr when the kind computed no
// step).
void tempqual_outflow(const TempQualPass& tq, const KindTraits& kind, int32_t i, float inflow,
                      const std::array<float, 3>& out, const StepBudget* budget) {
  const bool volume_known = budget != nullptr && budget->has_volume;
  if (tq.temperature != nullptr && tq.temperature->TEMP_STEP_OUTFLOW) {
    std::optional<float> v;
    if (kind.volume_to_temperature && volume_known) v = static_cast<float>(budget->volume_end);
    tq.temperature->TEMP_STEP_OUTFLOW(i, inflow, out, v);
  }
  if (tq.quality != nullptr && tq.quality->QUAL_CALCOUTPUT_ELEM)
    tq.quality->QUAL_CALCOUTPUT_ELEM(i, inflow, out,
                                     kind.has_volume && volume_known
                                         ? std::optional<float>(static_cast<float>(budget->volume_end))
                                         : std::nullopt);
}

}  // namespace

ElementPassState& element_pass_state() { return g_pass; }
void element_pass_reset() { g_pass = ElementPassState{}; }

const std::vector<ElementPassEntry>* element_pass_entries() {
  return update_entries() ? &g_pass.entries : nullptr;
}

bool SYS_REMIXKIND(int32_t ksys) { return kind_traits(ksys).remixed; }

bool SYS_ITERREQUEST(int32_t system, bool& reservoir, bool& objective, bool& catchment) {
  reservoir = objective = catchment = false;
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  const int32_t n = ELEM_COUNT();
  for (int32_t i = 1; i <= n; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    if (kind_traits(e->KSYS).pass_request == PassRequest::none) continue;
    note_request(e, element_kind_ops(e->KSYS), reservoir, catchment);
  }
  objective = any_objective_request();
  return reservoir || objective || catchment;
}

bool element_pass_needs_dates() {
  const int32_t n = ELEM_COUNT();
  for (int32_t i = 1; i <= n; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    const ElementKindOps* ops = pass_ops(e->KSYS);
    if (ops != nullptr && ops->STEP) return true;
  }
  return false;
}

bool SYS_STEP(int32_t system, DATE_VALUE date, std::string_view date16, int32_t hydro_day,
              int32_t day_of_year, bool first_step, bool& iteration, const StepCalendar* calendar) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  job.STEP_PASS = 0;
  bool final_pass = false;
  bool go_on = true;
  const int32_t n = sys->NELEM;
  const bool controls = sys->DO_CONTROL;
  const bool objectives = sys->DO_OBJECTIVE;
  const bool balances = sys->IsBIL;
  const bool groundwater = sim_groundwater_on();
  const bool stepmsg = sim_simstepmsg();
  const int32_t max_iteration = sim_max_iteration();
  const bool soil = sim_soil_interconnected();
  const int32_t crop = sim_crop_level();
  const std::string_view date_text = sys->AKTDATUM.view();
  StepCalendar cal;
  if (calendar != nullptr) {
    cal = *calendar;
  } else {
    cal = calendar_of_text(date_text);
    cal.weekday = sys->WEEKDAY;
  }
  // The step as the kinds see it.
  RunContext& ctx = run_context_fill();
  ctx.dtsec = sys->DTSEC;
  ctx.date = date;
  ctx.date_text = date_text;
  ctx.step_no = job.SIM_STEPNO;
  ctx.first_step = first_step;
  ctx.month = cal.month;
  ctx.day = cal.day;
  ctx.weekday = cal.weekday;
  ctx.hour = cal.hour;
  ctx.hydro_day = hydro_day;
  ctx.day_of_year = day_of_year;
  ctx.day_changed = sys->DAYCHANGED;

  const bool tstout = sim_tstout();
  const bool any_requests = pass_requests_possible();
  std::array<float, ELEM_NZU_MAX> parts{};
  if (!update_entries()) return false;
  const InflowPlan& plan = inflow_plan();
  // Elements beyond the records have none (ELEM_GET gives nullptr for them).
  const int32_t n_planned = std::min<int32_t>(n, static_cast<int32_t>(plan.records.size()));
  // A catchment asks by the run's crop-water setting, the pass by the system's.
  ctx.commit_after_step = !pass_may_repeat(controls, objectives, soil, std::max(crop, ctx.crop), n_planned);
  const ModuleObjectOps& grw = module_object_ops(ModuleObject::GRW);
  const bool grw_inflow = groundwater && grw.INFLOW;
  const bool ziel_eval = objectives && hooks.ZIEL_EVAL;
  const bool bil_step = balances && hooks.BIL_STEP;
  const float tol = sys->ERROBJECTIVE;
  // Only the controls, objectives and balances read what is published as
  // the current state vector: each element is published while the vector
  // is in use and one of them is on.
  const bool readers = controls || ziel_eval || bil_step;
  const bool publish = readers && ZUST_INUSE();
  // Temperature and water quality, while the run computes them.
  const TempQualPass tq = tempqual_pass(ctx, publish);
  const bool tempqual = tq.on();
  std::array<float, ZUST_SUBSTANCE_VALUES> substance{};
  // Only the readers, the publication and temperature (which writes into
  // it) take the state buffer of the element just computed: without them it
  // is neither filled nor cleared. Water quality neither reads nor writes
  // it: its values go into the substance part of the vector.
  const bool state_read = readers || publish || tq.temperature != nullptr;
  // Without readers of the state, groundwater inflow, temperature, quality
  // and test output, an element without a step of its kind only passes
  // flows on.
  const bool plain = !tstout && !readers && !grw_inflow && !tempqual;
  // The arguments of a kind's step; what belongs to the element is set per
  // element.
  ElementStepArgs& args = g_pass.step_args;
  args.inflow_parts = parts;
  args.groundwater.clear();
  const auto set_args = [&](const ElementPassEntry& entry, int32_t i, ELEMENT_RECORD* e, float inflow) {
    args.element_index = i;
    args.element = e;
    args.inflow = inflow;
    args.inflow2 = e->QTZU[0];
    args.component_inflows = e->RKOMPZU;
    args.n_outlets = entry.kind->n_outlets;
    args.outflows = {};
    args.outflows2 = {};
    args.reach_list = std::span<const int32_t>(entry.reaches.data(), static_cast<size_t>(entry.n_reaches));
  };

  while (true) {
    job.STEP_PASS += 1;
    const bool repeated = iteration;
    ctx.pass = job.STEP_PASS;
    ctx.repeated = repeated;
    if (controls && !first_step && hooks.KGRP_STEP) {
      if (stepmsg) console_write_record("+" + std::string(17, ' ') + "KGRP - PreStep");
      if (!hooks.KGRP_STEP(final_pass, first_step, iteration, cal)) return false;
    }
    if (groundwater && grw.PRESTEP && !grw.PRESTEP()) return false;
    groundwater_pass_start(args.groundwater, grw, ctx.dtsec);
    if (stepmsg) console_write_record(" ");

    const ElementPassEntry* entries = g_pass.entries.data();
    const InflowLink* links = plan.links.data();
    for (int32_t i = 1; i <= n_planned; ++i) {
      const ElementPassEntry& entry = entries[i - 1];
      ELEMENT_RECORD* e = entry.record;
      if (e == nullptr) continue;
      g_pass.AKTELEM = entry.key;
      const InflowLink* first = links + entry.first_link;
      // The table may change between steps: its slot decides, not the entry.
      const bool has_step = entry.ops != nullptr && entry.ops->STEP;
      if (plain && !has_step) {
        // Nothing but the flows: the inflow summed, no outflow. The outflows
        // of the step before matter only to an element that drains into itself.
        if (!repeated && entry.own_inflow) {
          e->QTAB[0] = e->QTAB[1];
          e->QQAB[0] = e->QQAB[1];
        }
        inflow_sum_links(first, first + entry.n_links, entry.clamp_first, *e, nullptr, 0.0f);
        e->QQAB[0] = {};
        e->QTAB[0] = {};
        continue;
      }
      if (plain) {
        // Nothing reads the state buffer and nothing runs around the kind's
        // step: the flows carried over, the inflow summed, the step, its
        // outflows stored.
        if (!repeated) {
          e->QTAB[0] = e->QTAB[1];
          e->QQAB[0] = e->QQAB[1];
        }
        inflow_sum_links(first, first + entry.n_links, entry.clamp_first, *e, &parts, 0.0f);
        set_args(entry, i, e, e->QQZU[0]);
        if (!kind_step(*entry.ops, *e, *entry.kind, args, repeated, false)) return false;
        e->QQAB[0] = args.outflows;
        e->QTAB[0] = args.outflows2;
        continue;
      }
      // Test output is off in the plain passes above.
      if (tstout) tst_element(entry.key);
      // Only a kind or a control writes the buffer: clear it when one may
      // have and something reads it.
      if (state_read && g_pass.dirty) {
        g_pass.VARSNGL.fill(0.0f);
        g_pass.dirty = false;
      }
      if (!repeated) {
        e->QTAB[0] = e->QTAB[1];
        e->QQAB[0] = e->QQAB[1];
      }
      std::array<float, 3> out{}, out2{};
      const float gw = grw_inflow ? grw.INFLOW(i) : 0.0f;
      inflow_sum_links(first, first + entry.n_links, entry.clamp_first, *e, has_step ? &parts : nullptr, gw);
      const float inflow = e->QQZU[0];
      // Until its publication the vector holds the element before, with
      // this element's inflow.
      if (publish) ZUST_SETINFLOW(inflow);
      if (tempqual) [[unlikely]] tempqual_inflow(tq, *entry.kind, i, inflow, repeated, substance);
      if (controls && hooks.KTR_PRESTEP) {
        g_pass.dirty = true;
        if (!hooks.KTR_PRESTEP(first_step, iteration, i, inflow, out, g_pass.VARSNGL)) return false;
      }

      if (has_step) {
        set_args(entry, i, e, inflow);
        if (state_read) g_pass.dirty = true;
        if (!kind_step(*entry.ops, *e, *entry.kind, args, repeated, state_read)) return false;
        out = args.outflows;
        out2 = args.outflows2;
      }
      if (tstout) tst_label(date16, "STEP vorZIEL");
      if (tempqual) [[unlikely]] tempqual_outflow(tq, *entry.kind, i, inflow, out, has_step ? &args.budget : nullptr);

      if (publish) publish_element_state(g_pass, *entry.kind, has_step ? entry.ops : nullptr, e->IDOBJ);
      // Their values again, now of the outflow.
      if (tempqual) [[unlikely]] {
        temperature_values(tq, i);
        if (tq.n_substances > 0) quality_values(tq, i, substance);
      }
      if (ziel_eval && !hooks.ZIEL_EVAL(i, inflow, date_text, cal, tol)) return false;
      if (tstout) tst_label(date16, "STEP vorBIL");
      if (bil_step && e->LKNGBIL && e->IDBIL > 0 &&
          !hooks.BIL_STEP(e->IDBIL, inflow, out, date_text, cal, sys->DTSEC, tol, objectives))
        return false;
      if (tstout) tst_label(date16, "STEP vorKTR");
      if (controls && hooks.KTR_POSTSTEP) {
        g_pass.dirty = true;
        if (!hooks.KTR_POSTSTEP(first_step, iteration, i, inflow, out, g_pass.VARSNGL)) return false;
      }
      e->QQAB[0] = out;
      e->QTAB[0] = out2;
    }

    bool reservoir = false, objective = false, catchment = false;
    // Where the kinds commit after their step, no element but a catchment
    // can ask: the others are not asked.
    if (any_requests) pass_requests(reservoir, objective, catchment, ctx.commit_after_step);
    if ((job.STEP_PASS <= 1 && controls) || soil || crop > 0) {
      iteration = true;
    } else {
      iteration = reservoir || objective || catchment;
    }
    if (!iteration) {
      go_on = false;
      final_pass = true;
    }
    if (go_on && job.STEP_PASS >= max_iteration) {
      if (objective && !final_pass) {
        final_pass = true;
      } else {
        go_on = false;
        final_pass = true;
      }
    }
    if (first_step) final_pass = true;
    if (controls && final_pass && hooks.KGRP_STEP) {
      if (stepmsg) console_write_record("+" + std::string(17, ' ') + "KGRP - PostStep");
      if (!hooks.KGRP_STEP(final_pass, first_step, iteration, cal)) return false;
    }
    if (groundwater && grw.STEP && !grw.STEP()) return false;
    if (!go_on) return true;
  }
}

}  // namespace qx
