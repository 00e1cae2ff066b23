/*
 * Sets up one simulated system: it counts and reads the flow network, reads the module-wide
 * hydrological objects and the hydraulic structures, then gives the elements their objects and
 * parameters through the operations of their kinds. SYS_COUNTNET leaves its count in g_net for
 * SYS_READNET, whose reader fills the element counts of the SYSCONT record. SYS_READHYO and
 * SYS_READPAR size their work from those counts, so they come after it. A step reports failure by
 * raising the caller's error flag and returning early.
 */
#include "app/system_network.h"

#include <string>

#include "app/maxima_report.h"
#include "app/run_context_setup.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/calibration_file.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/balances.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/flow_network.h"
#include "network/module_objects.h"
#include "network/network_analysis.h"

namespace qx {

namespace {

// The structures file <System>.HYA, opened with the system's data files.
constexpr int32_t HYA_UNIT = 19;

struct NetworkSetupState {
  int32_t n = 0;
};
NetworkSetupState g_net;

// Only raises the caller's flags and never clears them, so an error found earlier in the step
// survives. The state's own flags also stay set, so an error raised in one step shows up again in
// the next step that calls this.
void copy_module_flags(bool& error, bool& warning) {
  const SystemState& s = system_state();
  if (s.error) error = true;
  if (s.warning) warning = true;
}

void object_specs_box() {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                                !!!!!",
                             "!!!!! Error in Object-Specs File     !!!!!", "!!!!!                                !!!!!",
                             "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
    CONSOLE_WRITE(t, 17, 0, false, false);
}

// A capability of the system description that this program does not have.
void missing_capability(std::string_view what, bool& error) {
  CONSOLE_WRITE(std::string(what) + " is not available in this program.", 17, 0, false, false);
  LOG_WRITE(std::string(what) + " is not available in this program.", LOG_KIND_ERROR());
  error = true;
}

std::string kind_file_text(int32_t ksys) { return std::string(KIND_NAME(ksys)) + " "; }

// What every element reader is given: the object and element, the keys and
// the run's warning flag (the run's settings are in the run context).
ElementReadArgs read_args_of(int32_t obj, int32_t i, const ELEMENT_RECORD& e, bool& warning) {
  ElementReadArgs a;
  a.object_index = obj;
  a.element_index = i;
  a.key = e.KENSYS;
  a.outflow_keys = e.ABSYS;
  a.warning = &warning;
  return a;
}

}  // namespace

int32_t sys_network_count() { return g_net.n; }
void system_network_reset() { g_net = NetworkSetupState{}; }

int32_t SYS_COUNTNET(bool& error, bool& warning) {
  const int32_t n = flow_network_count(SYS_FILE_UNIT, error);
  if (!error) copy_module_flags(error, warning);
  // The count is stored even when counting failed, so the caller has to look at error before going
  // on to SYS_READNET.
  g_net.n = n;
  return n;
}

void SYS_READNET(int32_t sysidx, bool& error, bool& warning) {
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) {
    error = true;
    return;
  }
  const SystemState& s = system_state();
  FlowNetworkReadArgs a;
  a.n = g_net.n;
  a.start_key = s.settings.start_key.full();
  a.out_max = sys->OUT_MAX;
  // Maxima slot i belongs to element i.
  MaximaHooks maxima;
  maxima.MAX_ALLOCATE = [](int32_t n) { return MAX_ALLOCATE(n); };
  maxima.MAX_NEWID = [] { return MAX_NEWID(); };
  maxima.MAX_CREATE = [](int32_t slot, std::string_view key, int32_t ksys) { return MAX_CREATE(slot, key, ksys); };
  a.maxima = &maxima;
  // SYSCONT derives from ElementCounts, so the reader writes NELEM and the counts per kind
  // straight into the system record.
  a.counts = sys;
  a.log = [](std::string_view t) { sys_log(t); };
  flow_network_read(a, error);
  copy_module_flags(error, warning);
}

void SYS_READHYO(int32_t sysidx, bool& error, bool& warning) {
  sys_heading("     Reading Hydrological Objects ");
  SYSCONT* sys = SYS_GETPTR(sysidx);
  const RunSettings& r = system_state().settings;
  if (!sys) {
    error = true;
    return;
  }
  // The module-wide objects of the kinds that have any (the catchments'
  // soils, irrigation, hydrotopes, snow and evapotranspiration objects).
  const TestSwitches& t = system_state().switches;
  for (int32_t k : KINDS_IN_SETUP_ORDER) {
    const KindObjectsOps* ops = element_kind_table().objects[static_cast<size_t>(k)];
    if (ops == nullptr || !ops->READ) continue;
    // Settings such as has_hyo and has_jgg go in as values, while irrigation, has_boa, has_bod,
    // has_lnz and has_efl are pointers into the settings and the record, through which a reader
    // can change what later kinds and steps see.
    const KindObjectsReadArgs objects{.path = r.path.view(),
                                      .system_name = r.system_name.view(),
                                      .elements = sys->*kind_traits(k).count,
                                      .crop_output = r.out_crop,
                                      .calibration_unit = CALIBRATION_UNIT,
                                      .has_hyo = r.has_hyo,
                                      .has_jgg = sys->HAS_JGG,
                                      .has_wgg = sys->HAS_WGG,
                                      .has_tgg = sys->HAS_TGG,
                                      .hydrotope_test = t.EFLOUT,
                                      .soil_test = t.BFOUT,
                                      .soil_function_test = t.BFFKTOUT,
                                      .irrigation = &system_state().settings.has_irr,
                                      .has_boa = &sys->HAS_BOA,
                                      .has_bod = &sys->HAS_BOD,
                                      .has_lnz = &sys->HAS_LNZ,
                                      .has_efl = &sys->HAS_EFL,
                                      .error = &error,
                                      .warning = &warning};
    // A false result also ends the pass for the remaining kinds. This return does not touch error,
    // so the reader must have raised it through the pointer it was given.
    if (!ops->READ(objects)) return;
  }
}

void SYS_READHYA(int32_t sysidx, bool& error, bool& warning) {
  sys_heading("      Reading Hydraulic Objects   ");
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) {
    error = true;
    return;
  }
  if (!sys->HAS_HYA) return;
  const StructureSetupOps& hya = sim_hooks().structures;
  // All six operations are required before anything is counted, even if the file holds only one
  // kind of structure.
  if (!hya.HYA_COUNT || !hya.HYA_ALLOCATE || !hya.HWER_ALLOCATE || !hya.HROR_ALLOCATE || !hya.HPOW_ALLOCATE ||
      !hya.HYA_READ) {
    missing_capability("Hydraulic structures (.HYA)", error);
    return;
  }
  int32_t nwer = 0, nror = 0, npow = 0, unknown_kind = 0;
  // The counter returns the total and splits it into the three known kinds. With 5 structures, of
  // which 2 are weirs, 1 a pipe outlet and 1 a power plant, the sum is 4, so one structure is of
  // another kind and unknown_kind goes into the message.
  const int32_t n = hya.HYA_COUNT(HYA_UNIT, nwer, nror, npow, &unknown_kind);
  // A structure of a kind other than weir, pipe outlet and power plant.
  if (n != nwer + nror + npow) {
    error = MSG_ERROR(MSG_HYA_KIND, "    ", "    ", unknown_kind);
    return;
  }
  if (n == 0) {
    // An empty file counts as having no structures: the flag is cleared, so code that tests
    // HAS_HYA afterwards skips them.
    sys->HAS_HYA = false;
    return;
  }
  if (!hya.HYA_ALLOCATE(n) || (nwer > 0 && !hya.HWER_ALLOCATE(nwer)) || (nror > 0 && !hya.HROR_ALLOCATE(nror)) ||
      (npow > 0 && !hya.HPOW_ALLOCATE(npow))) {
    error = true;
    return;
  }
  bool hya_warning = false;
  if (!hya.HYA_READ(HYA_UNIT, error, hya_warning)) error = true;
  if (hya_warning) warning = true;
  // Done after a failed read as well, so the unit stands at its start for the next reader.
  unit_rewind(HYA_UNIT);
}

// Runs in phases: run context, result keys, output flags, groundwater storages, the remaining
// elements, then the work on the whole network. A return through fail leaves the record and the
// containers partly filled, so the system must not be run after an error.
void SYS_READPAR(int32_t sysidx, const KindFiles& kindfiles, bool& error, bool& warning) {
  SystemState& s = system_state();
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) {
    error = true;
    return;
  }
  auto fail = [&]() {
    error = true;
    object_specs_box();
  };
  sys_heading("          System Parameters       ");
  CONSOLE_WRITE("", 15, 0, false, false);

  // The readers see the run's settings in the run context.
  run_context_setup(*sys, s.settings);
  // Result keys of every kind, in a fixed order.
  for (int32_t k : KINDS_IN_SETUP_ORDER)
    if (ElementKindOps* ops = element_kind_ops(k); ops && ops->STATEIDX) ops->STATEIDX();
  BIL_REGISTER_KEYS();
  for (ModuleObject m : {ModuleObject::QUAL, ModuleObject::TEMP})
    if (const ModuleSetupOps& ops = module_setup_ops(m); ops.STATEIDX) ops.STATEIDX();
  // Output flags follow only when the kinds, the balances and both modules have registered their
  // keys, so a flag routine can count on the full set.
  for (int32_t k : KINDS_IN_SETUP_ORDER)
    if (ElementKindOps* ops = element_kind_ops(k); ops && ops->OUTFLAGS) ops->OUTFLAGS();
  for (ModuleObject m : {ModuleObject::QUAL, ModuleObject::TEMP})
    if (const ModuleSetupOps& ops = module_setup_ops(m); ops.OUTFLAGS) ops.OUTFLAGS();

  const int32_t nelem = sys->NELEM;
  // Beyond 100 elements the console names only every 50th: 100 elements give 100 lines, 120 give
  // two, for elements 50 and 100.
  const bool sparse = nelem > 100;

  // Groundwater storages first, whatever their place in the network.
  CONSOLE_WRITE("Processing Groundwater objects ", 17, 0, false, false);
  bool first_grw = true;
  for (int32_t i = 1; i <= nelem; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (!e || !kind_traits(e->KSYS).read_first) continue;
    if (!s.settings.has_grw) {
      sys_error(error = MSG_ERROR(MSG_FILE_MISSING, "GRW ", "GRW ", 0));
      return fail();
    }
    ElementKindOps& g = *element_kind_ops(e->KSYS);
    if (!g.ALLOCATE || !g.NEWID || !g.READ) {
      missing_capability("Element kind GRW (element " + std::string(e->KENSYS.view()) + ")", error);
      return fail();
    }
    // The container is made at the first storage met and sized for all NGRW of them, so a system
    // without groundwater needs neither the file nor the operations.
    if (first_grw) {
      first_grw = false;
      if (!g.ALLOCATE(sys->NGRW)) return fail();
    }
    const int32_t obj = g.NEWID();
    if (obj < 1) return fail();
    e->IDOBJ = obj;
    ElementReadArgs a = read_args_of(obj, i, *e, warning);
    if (!g.READ(a)) {
      // Every storage is read, so that all faulty ones are reported.
      error = true;
      continue;
    }
    const GroundwaterExchangeOps* x = g.groundwater;
    if (x != nullptr && x->GETSPILLKEY) {
      // A key of blanks only means no spill. Otherwise the target may stand before or after the
      // storage, because SYS_READNET has already entered the elements. An unknown target is
      // reported and the loop goes on.
      const std::string spill(trim_right_blanks(x->GETSPILLKEY(obj)));
      if (!spill.empty()) {
        const int32_t target = ELEM_FIND(spill);
        if (target > 0) {
          if (x->SETELEMIDX) x->SETELEMIDX(obj, target);
        } else {
          const std::string gkey = x->GETKEY ? std::string(x->GETKEY(obj)) : std::string(e->KENSYS.view());
          sys_error(error = MSG_ERROR(MSG_SPILL_ELEMENT_UNKNOWN, gkey, spill, obj));
        }
      }
    }
  }
  // Stops only after the full pass: if the second of three storages is faulty, the third is still
  // read, and no surface element is started.
  if (error) return fail();

  CONSOLE_WRITE("Processing Surface Flow Network objects ", 17, 0, false, false);
  // Elements met so far of each kind, indexed with the kind code itself, so a kind with a reader
  // needs a code from 0 to 11; kindfiles below is indexed with the code less one.
  int32_t met[12] = {};
  for (int32_t i = 1; i <= nelem; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (!e) continue;
    if (!sparse || i % 50 == 0)
      CONSOLE_WRITE("Processing Element: " + std::string(e->KENSYS.view()), 17, 0, false, false);
    const int32_t k = e->KSYS;
    const KindTraits& kind = kind_traits(k);
    if (!kind.extension.empty() && !kindfiles[static_cast<size_t>(k - 1)]) {
      sys_error(error = MSG_ERROR(MSG_FILE_MISSING, kind_file_text(k), kind_file_text(k), 0));
      return fail();
    }
    int32_t nfun = 0;
    if (kind.has_reader) {
      ElementKindOps& ops = *element_kind_ops(k);
      // A computed kind without its start or step would hand on nothing.
      if (!ops.ALLOCATE || !ops.NEWID || !ops.READ || (kind.computed && (!ops.START || !ops.STEP))) {
        missing_capability("Element kind " + std::string(KIND_NAME(k)) + " (element " +
                               std::string(e->KENSYS.view()) + ")",
                           error);
        return fail();
      }
      // The first element of a kind allocates for all of them and then runs PREPARE; later ones
      // only take numbers. With four elements of a kind, ALLOCATE gets 4 once. A kind without a
      // count in the record gets 0.
      if (++met[k] == 1) {
        int32_t* count = element_count_of_kind(*sys, k);
        if (!ops.ALLOCATE(count ? *count : 0)) return fail();
        if (ops.PREPARE && !ops.PREPARE(count ? *count : 0)) return fail();
      }
      const int32_t obj = ops.NEWID();
      if (obj < 1) return fail();
      e->IDOBJ = obj;
      ElementReadArgs a = read_args_of(obj, i, *e, warning);
      // Unlike in the groundwater pass, the first faulty element ends the set-up.
      if (!ops.READ(a)) return fail();
      // The element's maxima record takes its flood base discharge.
      float flood_base = 0.0f;
      if (sys->OUT_MAX && ops.GETFLOODQBASE && ops.GETFLOODQBASE(obj, "FloodQBase", flood_base))
        MAX_SETFLOODQBASE(i, "FloodQBase", flood_base);
      if (ops.storage != nullptr && ops.storage->NFUN) nfun = ops.storage->NFUN(obj);
    }
    if (kind.has_area) {
      const ElementKindOps* ops = element_kind_ops(k);
      if (!ops || !ops->area || !ops->area->GETAREA) {
        missing_capability("Catchment areas (element " + std::string(e->KENSYS.view()) + ")", error);
        return fail();
      }
    }
    if (error) return fail();
    // The element's temperature relation, while temperatures are computed.
    if (const ModuleSetupOps& temp = module_setup_ops(ModuleObject::TEMP);
        temp.READ_ELEMENT && !temp.READ_ELEMENT(i, e->KENSYS.view())) {
      error = true;
      return fail();
    }
    // Both sums are added to what the record holds, so they must start at 0, as in a record fresh
    // from SYS_NEU. Flagged elements with 3, 1 and no functions add 3 to NBALELEM and 4 to
    // NBALFUN; nfun stays 0 for a kind without storage operations.
    if (sys->IsBIL && e->LKNGBIL) {
      ++sys->NBALELEM;
      sys->NBALFUN += nfun;
    }
  }
  // These calls work on the whole network, so they wait until the loop has read the last element;
  // a failure above has returned before this point.
  ELEM_CATCHSIZE(nelem);
  ELEM_SETCOMPLINKS();
  ELEM_WRITESYS(1000, s.settings.start_key.view(), s.settings.path.view(), s.settings.system_name.view());
  // A run that only gives the overview shows the catchment areas in the
  // maxima report.
  if (s.settings.overview_only) SYS_OUTMAX(sysidx, 3002);
  CONSOLE_WRITE("   -------------------------------", 15, 0, false, false);
  // Picks up errors that were recorded only in the module's flag; the early returns skip this,
  // having raised error themselves.
  copy_module_flags(error, warning);
}

}  // namespace qx
