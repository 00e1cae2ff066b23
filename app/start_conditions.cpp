/*
 * Takes a run from its system record to the point where the first time step can be computed.
 * SYS_STARTCOND works in a fixed order: parameter updates, simulation period, counters, deletion
 * of old results, run context, module starts, element starts, state read, second updates, scenario
 * start and stored substance. A check that fails ends it at once with false, and nothing set
 * before is undone. The names to delete come from two builders, a fixed list and a scan of the
 * project folder, which SYS_DELRESULTS calls with the same two flags.
 */
#include "app/start_conditions.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "app/element_pass.h"
#include "app/run_context_setup.h"
#include "app/run_state.h"
#include "app/scenario_runs.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/sim_settings.h"
#include "app/state_publication.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/platform/file_names.h"
#include "core/platform/folders.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_definition.h"
#include "network/state_vector.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

void phase_line(std::string_view text) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_DASH())) + std::string(text));
}

}  // namespace

std::vector<std::string> delresults_names(bool force, bool keep) {
  const SimJobState& job = sim_job_state();
  // Path and file name are joined without a separator, so Path has to end with one.
  const std::string p = job.Path.str();
  const std::string ps = p + job.System.str();
  // Force overrides keep: force false with keep true leaves the kept group out, while force true
  // with keep true lists it.
  const bool skip_kept = keep && !force;
  static constexpr std::string_view codes[] = {"KTR", "BOF", "TEMP", "HYPO", "QUAL", "CWR", "HRU"};
  std::vector<std::string> n;
  n.push_back(p + "$ANI.TMP");
  n.push_back(p + "$SCRQ.TMP");
  n.push_back(ps + ".MAX");
  n.push_back(ps + ".BLZ");
  n.push_back(ps + ".PRB");
  for (std::string_view c : codes) {
    n.push_back(ps + "." + std::string(c) + ".WEL");
    n.push_back(ps + "." + std::string(c) + ".WBL");
  }
  n.push_back(ps + ".GRW.WEL");
  n.push_back(ps + ".GRW.WBL");
  n.push_back(ps + ".STR.WEL");
  n.push_back(ps + ".STR.WBL");
  n.push_back(ps + ".ZFK");
  n.push_back(ps + ".ANI");
  n.push_back(p + "EZG.BIL");
  n.push_back(p + "EFL.BIL");
  n.push_back(ps + ".err");
  n.push_back(ps + ".wrn");
  n.push_back(ps + ".SIMEND");
  // Unlike the other names in the list, this one carries neither the project path nor the system
  // name.
  n.push_back("quelix.simend");
  n.push_back(ps + ".WMX");
  // The report of the reservoirs' layered temperature model.
  n.push_back(ps + ".HYPO.RPT");
  // Keeping spares the main .WEL series, the descriptions and .OPINFO only; module series such as
  // .BOF.WEL are already in the list by now.
  if (!skip_kept) {
    n.push_back(ps + ".OPINFO");
    n.push_back(ps + ".WELINFO");
    for (std::string_view c : codes) n.push_back(ps + "." + std::string(c) + ".WELINFO");
    n.push_back(ps + ".GRW.WELINFO");
    n.push_back(ps + ".STR.WELINFO");
    n.push_back(ps + ".WEL");
    // These numbers follow the ending without a dot, .WEL1 to .WEL99; the dotted form .WEL.3 is
    // found by the folder scan instead.
    for (int k = 1; k <= 99; ++k) n.push_back(ps + ".WEL" + std::to_string(k));
  }
  n.push_back(ps + ".WBL");
  return n;
}

std::vector<std::string> delresults_folder_names(bool force, bool keep) {
  const SimJobState& job = sim_job_state();
  const std::string p = job.Path.str();
  const std::string system = job.System.str();
  const bool skip_kept = keep && !force;
  // The series endings that a scenario run numbers (".WEL.3"); the main
  // series is kept with the keep flag, as its unnumbered file is.
  static constexpr std::string_view series[] = {
      ".WEL",      ".WBL",      ".KTR.WEL",  ".KTR.WBL", ".BOF.WEL", ".BOF.WBL", ".TEMP.WEL", ".TEMP.WBL",
      ".QUAL.WEL", ".QUAL.WBL", ".CWR.WEL",  ".CWR.WBL", ".HRU.WEL", ".HRU.WBL", ".GRW.WEL",  ".GRW.WBL",
      ".STR.WEL",  ".STR.WBL"};
  const auto all_digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::vector<std::string> n;
  for (const std::string& name : folder_file_names(p)) {
    // A name equal to the system name alone is passed over too, so rest has at least one character
    // below.
    if (name.size() <= system.size() || !names_equal_ignoring_case(name.substr(0, system.size()), system)) continue;
    const std::string_view rest = std::string_view(name).substr(system.size());
    bool match = false;
    for (std::string_view e : series) {
      // The length test comes first, so that the dot can be read and at least one digit follows
      // it. For rest ".KTR.WEL.3" and the ending ".KTR.WEL", 10 exceeds 9, position 8 holds the
      // dot and "3" is all digits.
      if (rest.size() > e.size() + 1 && names_equal_ignoring_case(rest.substr(0, e.size()), e) &&
          rest[e.size()] == '.' && all_digits(rest.substr(e.size() + 1))) {
        match = !(skip_kept && e == ".WEL");
        break;
      }
    }
    // The heads of the numbered series, <System>.3.WELINFO or
    // <System>.BOF.3.WELINFO, go with the unnumbered heads.
    static constexpr std::string_view info = ".WELINFO";
    if (!match && !skip_kept && rest.size() > info.size() &&
        names_equal_ignoring_case(rest.substr(rest.size() - info.size()), info)) {
      const std::string_view head = rest.substr(0, rest.size() - info.size());
      const size_t dot = head.rfind('.');
      // The number stands before the ending here. ".BOF.3.WELINFO" gives head ".BOF.3" and base
      // ".BOF", which equals ".BOF.WEL" without its last four characters; ".3.WELINFO" gives an
      // empty base, which matches ".WEL" cut the same way.
      if (dot != std::string_view::npos && all_digits(head.substr(dot + 1))) {
        const std::string_view base = head.substr(0, dot);
        for (std::string_view e : series)
          if (e.size() >= 4 && names_equal_ignoring_case(base, e.substr(0, e.size() - 4))) match = true;
      }
    }
    // The network listing <System>.<key>.sys, which the set-up writes: only
    // before the set-up (forced), so that a failed set-up leaves none.
    if (!match && force && rest.size() >= 6 && rest.size() <= 9 && rest[0] == '.' &&
        names_equal_ignoring_case(rest.substr(rest.size() - 4), ".sys")) {
      // The length limits of 6 to 9 leave a key of one to four characters: ".ab.sys" gives "ab". A
      // key with a dot in it is not taken for a listing.
      const std::string_view key = rest.substr(1, rest.size() - 5);
      match = key.find('.') == std::string_view::npos;
    }
    if (match) n.push_back(p + name);
  }
  return n;
}

// An omitted flag counts as false, so a call without arguments also deletes the kept group but
// leaves the network listings.
void SYS_DELRESULTS(std::optional<bool> force, std::optional<bool> keep) {
  for (const std::string& name : delresults_names(force.value_or(false), keep.value_or(false)))
    FILE_DELETE(name);
  for (const std::string& name : delresults_folder_names(force.value_or(false), keep.value_or(false)))
    FILE_DELETE(name);
}

bool SYS_STARTCOND(int32_t system) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  // The error code and the finished flag are reset before the system is looked up, so they are
  // cleared even when the lookup fails.
  SIM_ERRCODE() = 0;
  job.SIM_FINISHED = 0;
  // The test file takes list-directed lines (one blank first) and A20 labels.
  sim_tstout_line(" Start");
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  LOG_WRITE("Start Conditions");

  // Every run starts with the step length of the first run, whatever
  // length the monthly steps of the run before left behind.
  if (job.SIM_RUNCOUNT <= 1) {
    job.run_start_dtsec = sys->DTSEC;
    job.run_start_dtmin = sys->DTMIN;
  } else {
    // If the first run began with DTSEC 3600 and a 31-day step left 2678400, this run is set back
    // to 3600. Seconds and minutes are restored together so that they keep describing the same
    // step.
    sys->DTSEC = job.run_start_dtsec;
    sys->DTMIN = job.run_start_dtmin;
  }
  // Every run's updates start from the functions as the set-up left them.
  if (hooks.FKT_RESTORE) hooks.FKT_RESTORE();
  // Asked once and used twice: the updates before the start (PRES) and after it (POST) are either
  // both due or both skipped.
  const bool updates = hooks.UPD_PRESENT && hooks.UPD_PRESENT();
  if (updates) {
    console_write_indented(15, "   Update of Parameters (PreCalc)");
    console_write_indented(15, "   ------------------------------");
    // Updates that are present but have no routine to run them fail the start, as does a result
    // below 1.
    if (!hooks.UPD_RUN || hooks.UPD_RUN("PRES") < 1) return false;
  }
  console_write_indented(15, "          Start Conditions        ");
  console_write_indented(15, "   -------------------------------");
  sim_tstout_line(sim_tstout_a20("Basis init"));

  // The simulation period comes first: the state definitions and every
  // start below read it.
  // The empty start text stands for the date of an extreme not yet reached.
  const DateText17 empty_start_text("           :     ");
  if (!SYS_SCE_PERIOD(system)) return false;
  // A false from STATE_INI only skips the definitions. Once they are to be read, a missing reader
  // or a negative result is a failure, while 0 is accepted.
  if (hooks.STATE_INI && hooks.STATE_INI(job.Path.view(), job.System.view())) {
    if (!hooks.STATE_READDEF || hooks.STATE_READDEF(sys->SIMENDE.view()) < 0) return false;
  }
  sim_tstout_line(" after State_INI");
  std::fill(std::begin(sys->MONTHTAB), std::end(sys->MONTHTAB), 0);
  sys->ELAPSEDMIN = 0;

  sim_tstout_line(" before Initialising");

  sys->NSTEP = 0;
  sys->DAYCHANGED = true;
  sys->MONTHCHANGED = true;
  sys->HOURCHANGED = false;
  // The step number starts at 1 while NSTEP starts at 0; SYS_STEPRESULTS raises the step number
  // after each step it closes.
  job.SIM_STEPNO = 1;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  DATE_TEXT_SPLIT(sys->SIMBEGINN.view(), year, month, day, hour, minute);
  job.ZRE_DATE = sim_zre_start();
  // Without a start of their own, the time series begin with the simulation.
  if (job.ZRE_DATE.empty()) job.ZRE_DATE = sys->SIMBEGINN;

  phase_line("Delete old result files");
  // Force stays off, so IsKEEPWEL decides about the main series, and the network listings the
  // set-up has written survive.
  SYS_DELRESULTS(false, sys->IsKEEPWEL);
  DateFields fields{};
  DATE_TEXT_SPLIT_HM(sys->SIMBEGINN.view(), fields);
  const int32_t hydro_day = DATE_DAYOFYEAR_N(fields);
  // The run as the kinds see it, after the updates that precede the start.
  run_context_setup(*sys, system_state().settings);
  RunContext& ctx = run_context_fill();
  ctx.sim_start = sys->SIMBEGINN.view();
  ctx.start_hydro_day = hydro_day;
  // The checks of the start mode read the start as the step's date.
  ctx.date = DATE_TEXT2R8(sys->SIMBEGINN.view());
  // These parts come from the same split of SIMBEGINN that JGG_START receives, so the context and
  // the patterns agree on the start.
  ctx.month = month;
  ctx.day = day;
  ctx.hour = hour;
  ctx.weekday = sys->WEEKDAY;
  ctx.pass = 0;

  phase_line("Starting patterns (daily, weekly, monthly) ...");
  // An unset hook counts as success; only one that is set and returns false ends the start. The
  // time series, hydrological and function starts follow the same rule.
  if (hooks.JGG_START && !hooks.JGG_START(year, month, day, hour)) return false;
  phase_line("Starting timeseries ...");
  if (hooks.ZRE_SIMSTART && !hooks.ZRE_SIMSTART(sys->SIMBEGINN.view(), job.ZRE_DATE.view())) return false;
  if (sys->OUT_MAX) {
    const SYSINFO* info = sysinfo_record();
    // Without a system info record both identifiers are passed as 0.
    if (!MAX_START(info ? info->SysVarId : 0, info ? info->SimId : 0, empty_start_text.full(), sys->SIMBEGINN.full(),
                   job.Path.str() + job.System.str() + ".WMX", sys->RUNSTAMP.full(), true))
      return false;
  }
  phase_line("Starting hydrological objects ...");
  if (hooks.HYO_START && !hooks.HYO_START()) return false;
  phase_line("Starting groundwater ...");
  if (const ModuleObjectOps& grw = module_object_ops(ModuleObject::GRW); grw.START && !grw.START()) return false;
  phase_line("Starting functions ...");
  if (hooks.FKT_START && !hooks.FKT_START(DATE_REFYEAR(sys->SIMBEGINN.view()))) return false;
  // Start qualities: every substance record as it was created.
  if (const ModuleObjectOps& qual = module_object_ops(ModuleObject::QUAL); ctx.quality_on && qual.START) qual.START();
  if (const ModuleObjectOps& temp = module_object_ops(ModuleObject::TEMP); temp.START && !temp.START())
    return false;
  // The objectives and balances date their reset values with this text.
  const std::string_view start_text = "           :     ";
  if (sys->DO_OBJECTIVE && hooks.ZIEL_START && !hooks.ZIEL_START(start_text)) return false;
  if (sys->IsBIL && hooks.BIL_START && !hooks.BIL_START(start_text)) return false;
  // The controls have to be started before the element loop, which already calls KTR_POSTSTEP.
  if (sys->DO_CONTROL && hooks.KTR_START && !hooks.KTR_START(sys->SIMBEGINN.view(), sys->DTSEC))
    return false;

  sim_tstout_line(sim_tstout_a20("Basis init"));
  phase_line("Starting surface flow elements ...");
  ElementStartArgs start;
  ElementPassState& pass = element_pass_state();
  std::array<float, 3> start_out{};
  for (int32_t i = 1; i <= sys->NELEM; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    // The buffer is shared by all elements. Without clearing, a kind that has no STATEVALUES would
    // publish the values of the element before it.
    pass.VARSNGL.fill(0.0f);
    // The whole flow arrays are cleared, including index 1, where SYS_STEPRESULTS keeps the flows
    // of the previous step.
    e->QQZU = {};
    e->QTZU = {};
    e->QQAB = {};
    e->QTAB = {};
    e->RKOMPZU = {};
    e->RKOMPAB = {};
    start_out = {};
    // Kinds whose states belong to a module get no operations here, so neither START nor
    // STATEVALUES runs for them.
    ElementKindOps* ops = kind_states_by_element(e->KSYS) ? element_kind_ops(e->KSYS) : nullptr;
    start.element_index = i;
    if (ops != nullptr && ops->START) {
      if (!ops->START(e->IDOBJ, start)) return false;
      if (ops->STATEVALUES) ops->STATEVALUES(e->IDOBJ, std::span<float>(pass.VARSNGL));
    }
    // Published before KTR_POSTSTEP, since controls read the current state vector. A kind without
    // START passes no operations and so publishes no release functions.
    if (ZUST_INUSE())
      publish_element_state(pass, kind_traits(e->KSYS), ops != nullptr && ops->START ? ops : nullptr, e->IDOBJ);
    if (sys->DO_CONTROL && hooks.KTR_POSTSTEP &&
        !hooks.KTR_POSTSTEP(true, false, i, e->QQZU[0], start_out, pass.VARSNGL))
      return false;
  }
  pass.dirty = true;
  sim_tstout_line(sim_tstout_a20("START Elem init"));
  // Read after the element starts, which would otherwise overwrite the restored values; a result
  // below 1 fails the start.
  if (hooks.STATE_READ && hooks.STATE_READ() < 1) return false;
  if (updates) {
    console_write_indented(15, "   Update of Parameters (PostCalc)");
    console_write_indented(15, "   -------------------------------");
    if (!hooks.UPD_RUN || hooks.UPD_RUN("POST") < 1) return false;
  }
  if (!SYS_SCESTART(system)) return false;
  SYS_QUALSTART(system);
  sim_tstout_line(sim_tstout_a20("START end"));
  return true;
}

bool SYS_QUALSTART(int32_t /*system*/) {
  // The reservoirs' stored substance from their start concentrations and
  // the volume they start with, however it was set; a system state read
  // brings its own.
  if (run_context().quality_on) {
    // START_STORED receives true only if definition 1 exists and its option is neither none nor
    // write, which means a state was read. A run that only writes its state passes false.
    const STATE_DEFINITION* d = STATE_GET(1);
    if (const ModuleSetupOps& qual = module_setup_ops(ModuleObject::QUAL); qual.START_STORED)
      qual.START_STORED(d != nullptr && d->Option != STATE_OPTION_NONE && d->Option != STATE_OPTION_WRITE);
  }
  return true;
}

}  // namespace qx
