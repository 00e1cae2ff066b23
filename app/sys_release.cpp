/*
 * Ends a job and serves small requests on the system record and its elements. SYS_RESET closes the
 * output files according to the record's switches, and SYS_DEALLOCATE releases the modules' data
 * and clears the records. Both need the record while it still exists, so the closing has to come
 * before the clearing. The remaining functions set or read single values, build the line of
 * element values and supply the figures for a display.
 */
#include "app/sys_release.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/element_pass.h"
#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "network/result_output_hooks.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/system_states.h"
#include "core/unit_table.h"
#include "elements/hydrology/design_storm_tables.h"
#include "model/balances.h"
#include "model/controls.h"
#include "model/functions.h"
#include "model/objectives.h"
#include "model/cycles.h"
#include "model/system_series.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/state_definition.h"
#include "network/parameter_updates.h"
#include "network/state_vector.h"
#include "runs/scenarios/scenario_objects.h"

namespace qx {

namespace {

SystemOutputState g_system_output;  // the module's one state

// Upper limit of the values in one output line; SYS_OUTVARLINE drops what goes beyond it.
constexpr size_t VARLINE_MAX = 1000;

}  // namespace

SystemOutputState& system_output_state() { return g_system_output; }
void system_output_reset() { g_system_output = SystemOutputState(); }

void SYS_RESET(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  // Called once, when the job's runs are over: a scenario series, which
  // keeps its files from run to run, closes them here too, so that none is
  // left unfinished when the job returns.
  if (sys == nullptr) return;
  // Units 162 and 62 are closed whatever the switches say. The others follow the switches of the
  // record, so these must not change between opening and closing.
  FILE_CLOSE(162);
  if (sys->OUT_MAX) FILE_CLOSE(10);
  if (sys->IsWEL) FILE_CLOSE(163);
  if (sys->IsWEL && sys->DO_CONTROL) FILE_CLOSE(141);
  if (sys->IsBIL) FILE_CLOSE(11);
  if (sys->OUT_PRB) FILE_CLOSE(12);
  if (sys->DO_OBJECTIVE) FILE_CLOSE(13);
  if (sys->OUT_ANI) FILE_CLOSE(14);
  if (sys->SCOUNIT > 0) FILE_CLOSE(sys->SCOUNIT);
  FILE_CLOSE(62);
  FKT_CLOSEUNITS();
  ZRE_RESET();
  // The files of the further outputs.
  for (const SubmodelOutputRow& row : result_output_hooks().rows)
    if (row.end && submodel_switch_on(row.setup_on, *sys)) row.end();
  // The column arrays of the result output.
  if (result_output_state().columns_allocated) result_output_reset();
}

void SYS_DEALLOCATE(int32_t system) {
  ZRE_DEALLOCATE();
  SYSCONT* sys = SYS_GETPTR(system);
  // Only the file closing needs the record. Without one, the releases below still run.
  if (sys != nullptr) {
    if (sys->IsKEEPWEL && sys->IsWEL) {
      FILE_CLOSE(163);
      if (sys->DO_CONTROL) FILE_CLOSE(141);
    }
    if (sys->IsSCE && sys->SCOUNIT > 0) FILE_CLOSE(sys->SCOUNIT);
  }
  MAX_FREE();
  ZIEL_FREE();
  BIL_FREE();
  KTR_FREE();
  GG_FREE();
  // The snow objects with the flood-wave parameters, and the forecast
  // values of the design-storm file.
  if (const ModuleObjectOps& snow = module_object_ops(ModuleObject::SNOW); snow.FREE) snow.FREE();
  // The groundwater storages.
  if (const ModuleObjectOps& grw = module_object_ops(ModuleObject::GRW); grw.FREE) grw.FREE();
  PROGWERTE_FREE();
  // The module-wide objects of the kinds (the catchments' soil types,
  // soils, land uses and soil layers).
  for (int32_t ksys : KINDS_IN_RELEASE_ORDER)
    if (const KindObjectsOps* ops = element_kind_table().objects[static_cast<size_t>(ksys)]; ops && ops->FREE)
      ops->FREE();
  // Functions and storage curves.
  FKT_FREE();
  // The scenario objects.
  SCE_FREE();
  // The hydraulic structures.
  if (sim_hooks().structures.HYA_FREE) sim_hooks().structures.HYA_FREE();
  // The element kinds in the order of their release.
  for (int32_t ksys : KINDS_IN_RELEASE_ORDER) {
    ElementKindOps* ops = element_kind_ops(ksys);
    if (ops != nullptr && ops->FREE) ops->FREE();
  }
  // The system records and the run-information record.
  SystemState& s = system_state();
  // The record pointer is not used after this point. Anything that depends on the record's
  // switches belongs above.
  s.SYSCONT_.clear();
  s.SYS_KNG.clear();
  s.n_records = 0;
  s.capacity = 0;
  s.SYSINFOCONT.clear();
  s.SYSINFO_ID.clear();
  s.n_info = 0;
  ELEM_FREE();
  // The substances and their element records.
  if (const ModuleObjectOps& qual = module_object_ops(ModuleObject::QUAL); qual.FREE) qual.FREE();
  ZUST_DEALLOCATE();
  UPD_FREE();
  STATE_FREE();
  // The switch lies in the run settings, which the clearing of the records leaves alone, so it can
  // still be read here.
  if (const ModuleObjectOps& temp = module_object_ops(ModuleObject::TEMP); system_state().settings.has_tem && temp.FREE)
    temp.FREE();
  RESULT_FREE();
  element_pass_reset();
}

bool SYS_SCE_DONE(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  // The comparison is strict, so the last scenario still runs: with a last number of 5, the answer
  // is false at 5 and true at 6. A missing system gives false.
  return sys != nullptr && sys->SCENR > sim_job_state().scenario_last;
}

int32_t SYS_GETNELEM(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  return sys != nullptr ? sys->NELEM : 0;
}

void SYS_SETRUNSTAMP(int32_t system, std::string_view stamp) {
  SYSCONT* sys = SYS_GETPTR(system);
  // SYS_UPDSETTINGS converts this stamp from the German date form when CURDATE_RESULT is on, so it
  // must be set before that update is read.
  if (sys != nullptr) sys->RUNSTAMP = stamp;
}

void SYS_GETAKTELEM(int32_t /*system*/, FixedText<4>& key) { key = element_pass_state().AKTELEM; }

bool SYS_STATEKEY_EXISTS(std::string_view key) { return SYSZUST_EXISTS(key); }

bool SYS_SETNELEM(int32_t system, int32_t& n) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) {
    n = 0;
    return false;
  }
  sys->NELEM = n;
  const bool ok = ELEM_ALLOCATE(n);
  // The caller's n doubles as the result: it drops to 0 when the element records could not be
  // allocated.
  if (!ok) n = 0;
  return ok;
}

ELEMENT_RECORD* SYS_SETELEMOBJ(int32_t /*system*/, int32_t element, int32_t object) {
  ELEMENT_RECORD* e = ELEM_GET(element);
  // The record is returned so that the caller can go on filling it; null means that there is no
  // such element.
  if (e != nullptr) e->IDOBJ = object;
  return e;
}

ELEMENT_RECORD* SYS_SETELEMBIL(int32_t /*system*/, int32_t element, int32_t balance) {
  ELEMENT_RECORD* e = ELEM_GET(element);
  if (e != nullptr) e->IDBIL = balance;
  return e;
}

void SYS_OUTVARLINE(const SYSCONT& sys, int32_t unit, int32_t i, int32_t& count) {
  std::vector<float>& values = g_system_output.VAR_ALLOC;
  // One call per element is expected, in ascending order: element 1 empties the collected values,
  // and the last one, NELEM, writes the line. Starting elsewhere would mix in values of the
  // previous line.
  if (i == 1) {
    count = 0;
    values.clear();
  }
  auto add = [&](float v) {
    // Once 1000 values are held, further ones are skipped and count stays at 1000.
    if (values.size() < VARLINE_MAX) values.push_back(v);
    count = static_cast<int32_t>(values.size());
  };
  const ELEMENT_RECORD* e = ELEM_GET(i);
  if (sys.OUT_PRB && e != nullptr && e->LKNGBIL) {
    if (kind_traits(e->KSYS).has_volume) {
      // The level is asked for at the volume 0, not at the volume just taken.
      const ElementKindOps* ops = element_kind_ops(e->KSYS);
      const StorageOps* storage = ops != nullptr ? ops->storage : nullptr;
      const double volume = (storage != nullptr && storage->GETVOL) ? storage->GETVOL(e->IDOBJ, 0.0f) : 0.0;
      double at = 0.0;
      const float level = (storage != nullptr && storage->GETWSP) ? storage->GETWSP(e->IDOBJ, at) : 0.0f;
      add(static_cast<float>(volume));
      add(level);
    }
    for (size_t k = 0; k < 3; ++k)
      if (e->IAB[k] > 0) add(e->QQAB[0][k]);
  }
  if (i != sys.NELEM) return;
  std::string line = "*";
  put_A(line, sys.AKTDATUM.full(), 14);
  for (float v : values) {
    line.push_back(' ');
    // Each value takes 13 characters with its blank, so two values after the star and the 14
    // characters of the date make a line of 41.
    put_F(line, v, 12, 5);
  }
  unit_write_line(unit, line);
}

bool SYS_DISPLAYVALUES(int32_t system, int32_t n, std::span<float> WERT, std::span<float> WERTMIN,
                       std::span<float> WERTMAX) {
  const SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return true;
  // The smallest of the request, the element count and the three spans limits the loop, and
  // entries beyond it stay untouched. Negative counts become 0 first, since the cast would turn
  // them into huge ones.
  const size_t limit = std::min({static_cast<size_t>(std::max(n, 0)), static_cast<size_t>(std::max(sys->NELEM, 0)),
                                 WERT.size(), WERTMIN.size(), WERTMAX.size()});
  for (size_t k = 0; k < limit; ++k) {
    const int32_t i = static_cast<int32_t>(k) + 1;
    // These defaults remain for a missing element or a kind without a display value, giving a
    // range from 0 to 1.
    float value = 0.0f, maximum = 1.0f;
    const ELEMENT_RECORD* e = ELEM_GET(i);
    // Null while the maxima are off; the outflow display then keeps its maximum of 1.
    const MAXRECORD* rec = sys->OUT_MAX ? MAX_GET(i) : nullptr;
    ElementKindOps* ops = e != nullptr ? element_kind_ops(e->KSYS) : nullptr;
    const CapacityOps* cap = ops != nullptr ? ops->capacity : nullptr;
    if (e != nullptr) {
      switch (kind_traits(e->KSYS).display) {
        case DisplayValue::outflow:
          value = e->QQAB[0][0];
          if (rec != nullptr) maximum = rec->QAB[0][0];
          break;
        case DisplayValue::reach_outflow:
          value = e->QQAB[0][0];
          if (cap != nullptr && cap->QMAX) maximum = cap->QMAX(e->IDOBJ);
          break;
        case DisplayValue::volume: {
          const StorageOps* storage = ops != nullptr ? ops->storage : nullptr;
          // Volume and maximum are divided by the same 1000, which keeps their ratio: 12500 is
          // shown as 12.5.
          if (storage != nullptr && storage->GETVOL) value = static_cast<float>(storage->GETVOL(e->IDOBJ, 0.0f) / 1000.0);
          if (cap != nullptr && cap->VOLMAX) maximum = static_cast<float>(cap->VOLMAX(e->IDOBJ) / 1000.0);
          break;
        }
        case DisplayValue::inflow_element:
          if (ops != nullptr && ops->GETQ) value = ops->GETQ(e->IDOBJ, 1, 1);
          if (sys->OUT_MAX) {
            // The reference discharge, or the outflow maximum of outlet 1
            // when there is none.
            const float ref = cap != nullptr && cap->REFQ ? cap->REFQ(e->IDOBJ) : 0.0f;
            // A reference within 1e-6 of zero counts as none. If there is no maximum record
            // either, the result is 0. While OUT_MAX is off, this step is skipped and the maximum
            // stays 1, even for an element with a reference.
            maximum = std::fabs(ref) > 1e-6f ? ref : (rec != nullptr ? rec->QAB[0][0] : 0.0f);
          }
          break;
        case DisplayValue::none:
          break;
      }
    }
    WERT[k] = value;
    WERTMIN[k] = 0.0f;
    WERTMAX[k] = maximum;
  }
  return true;
}

}  // namespace qx
