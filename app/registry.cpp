#include "app/registry.h"
#include "app/scenario_runs.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/control_results.h"
#include "app/element_pass.h"
#include "app/extra_outputs.h"
#include "app/forecast_definition.h"
#include "app/objective_report.h"
#include "app/operational_output.h"
#include "app/probability_report.h"
#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "network/result_output_hooks.h"
#include "app/result_states.h"
#include "app/run_info.h"
#include "app/run_state.h"
#include "app/generator_hooks.h"
#include "app/montecarlo_hooks.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/sim_settings.h"
#include "app/step_results.h"
#include "app/sys_read_functions.h"
#include "app/sys_read_series.h"
#include "app/sys_release.h"
#include "app/system_network.h"
#include "app/system_record.h"
#include "core/array_scans.h"
#include "core/command_line.h"
#include "core/console.h"
#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/output_files.h"
#include "core/messages.h"
#include "core/platform/clock.h"
#include "core/random.h"
#include "core/safe_array_text.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/basin/basin_kind.h"
#include "elements/catchment/catchment_kind.h"
#include "elements/diversion/diversion_kind.h"
#include "elements/groundwater/groundwater_kind.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrology/design_storm_tables.h"
#include "elements/quality/quality_register.h"
#include "elements/inflow/inflow_kind.h"
#include "elements/reach/reach_kind.h"
#include "elements/reservoir/reservoir_kind.h"
#include "elements/structures/structures.h"
#include "elements/urban/urban_kind.h"
#include "elements/temperature/temperature_register.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_pi_xml.h"
#include "formats/export/export_module.h"
#include "formats/import/import_job.h"
#include "formats/import/import_module.h"
#include "model/balances.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "model/design_storm.h"
#include "model/functions.h"
#include "model/objectives.h"
#include "model/optimisation_functions.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "model/storage_puls.h"
#include "model/storage_solver.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "network/element_container.h"
#include "network/element_inflow.h"
#include "network/element_kinds.h"
#include "network/flow_network.h"
#include "network/module_objects.h"
#include "network/network_analysis.h"
#include "network/parameter_updates.h"
#include "network/run_context.h"
#include "network/scenario_wave_ops.h"
#include "network/state_definition.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "network/system_states_run.h"
#include "network/temperature_quality_ops.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_run.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"
#include "postproc/post_driver.h"
#include "stats/stat_hydro_year.h"
#include "stats/stat_month_table.h"
#include "stats/stat_pearson3_sampling.h"
#include "stats/stat_random.h"
#include "stats/stat_work.h"
#include "runs/generator/generator.h"
#include "runs/montecarlo/monte_carlo.h"
#include "runs/scenarios/scenario_objects.h"
#include "runs/scenarios/scenario_steps.h"
#include "runs/waves/discharge_waves.h"
#include "postproc/report_server/report_objects.h"
#include "postproc/report_server/report_server.h"
#include "tasks/checks/checks_jobs.h"
#include "tasks/command/command_jobs.h"
#include "tasks/save/save_jobs.h"
#include "tasks/series/series_jobs.h"
#include "tasks/calc/calc_jobs.h"
#include "tasks/drought/drought_jobs.h"
#include "tasks/yearbook/yearbook_jobs.h"
#include "tasks/merge/merge_jobs.h"
#include "tasks/class_matrix/class_matrix_jobs.h"
#include "tasks/grids/grids_jobs.h"
#include "tasks/mesh/mesh_jobs.h"
#include "tasks/statistics/statistics_jobs.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"
#include "timeseries/result_convert.h"
#include "timeseries/result_reader.h"
#include "timeseries/sqlite_binding.h"
#include "timeseries/sqlite_ts_reader.h"
#include "timeseries/ts_constants.h"
#include "timeseries/ts_service.h"

namespace qx {

namespace {

// The probability report reads the heads of the run's main result series and
// the series themselves back through the result-file reader.
PRB_SOURCES probability_sources() {
  PRB_SOURCES src;
  src.CWEL_ALLOC = [] { return result_output_state().CWEL_ALLOC; };
  src.WEL_READSERIES_RANGE = WEL_READSERIES_RANGE;
  // The report wants no column extremes and no failed key.
  src.read_columns = [](int32_t unit, std::string_view name, std::span<const std::string> keys, int32_t first,
                        int32_t last, int32_t n, std::span<DATE_VALUE> dates, std::span<float> values) {
    return wel_read_columns(unit, name, keys, first, last, n, dates, values);
  };
  return src;
}

// The operational output takes the element states of the step results and
// the maxima records.
OPINFO_SOURCES operational_sources() {
  OPINFO_SOURCES src;
  // The report asks by element; the step results take the object ID first.
  src.SYS_NSTATE = [](int32_t sysidx, int32_t elem, int32_t objid) {
    int32_t index = elem;
    return SYS_NSTATE(sysidx, objid, index);
  };
  src.SYS_ELEMSTATES = SYS_ELEMSTATES;
  src.maxima = [](int32_t elem, double& max_volume, float& max_outflow1) {
    const MAXRECORD* r = MAX_GET(elem);
    if (r == nullptr) return false;
    max_volume = r->VOL[0];
    max_outflow1 = r->QAB[0][0];
    return true;
  };
  src.KTR_IDBYNAME = KTR_IDBYNAME;
  src.KTR_GETFAKTOR = KTR_GETFAKTOR;
  return src;
}

// The controls: their start before every run and the saved factors of
// every step.
void register_controls(SimHooks& hooks) {
  hooks.KTR_START = [](std::string_view sim_start, int32_t) {
    const RunContext& ctx = run_context();
    KTR_SETTHRESHOLD(ctx.urban_loss < 0.0f ? 0.0f : ctx.urban_loss);
    KTR_SETTESTUNIT(system_state().switches.KTROUT && unit_is_connected(TSTKTR_UNIT) ? TSTKTR_UNIT : 0);
    return KTR_START(sim_start);
  };
  hooks.KTR_SAVEFAKTOR = KTR_SAVEFAKTOR;
  // The checks read the step from the run context: date, calendar, step
  // length and pass, and the date text while a test output takes it.
  const auto info = [](bool first, bool passreq) {
    const RunContext& ctx = run_context();
    KTR_STEPINFO s;
    s.first = first;
    s.passreq = passreq;
    s.date = ctx.date;
    s.date_text = ctx.date_text.empty() ? ctx.sim_start : ctx.date_text;
    s.month = ctx.month;
    s.day = ctx.day;
    s.weekday = ctx.weekday;
    s.hour = ctx.hour;
    s.dt = ctx.dtsec;
    s.pass = ctx.pass;
    return s;
  };
  hooks.KTR_PRESTEP = [info](bool first, bool passreq, int32_t element, float, std::span<float>,
                             std::span<float>) { return KTR_PRESTEP(info(first, passreq), element); };
  hooks.KTR_POSTSTEP = [info](bool first, bool passreq, int32_t element, float, std::span<float>,
                              std::span<float>) { return KTR_POSTSTEP(info(first, passreq), element); };
  hooks.KGRP_STEP = [info](bool final_pass, bool first, bool passreq, const StepCalendar& cal) {
    KTR_STEPINFO s = info(first, passreq);
    s.month = cal.month;
    s.day = cal.day;
    s.weekday = cal.weekday;
    s.hour = cal.hour;
    return KGRP_STEP(final_pass, s);
  };
  ModuleObjectOps& ktr = module_object_ops(ModuleObject::KTR);
  ktr.STATE_WRITE = [](bool write_now, double, double) { return KTR_STATEWRITE(write_now); };
  ktr.STATE_READ = KTR_STATEREAD;
  SubmodelOutputRow& out = result_output_hooks()[SubmodelOutput::controls];
  out.setup = KTR_OUTPUT;
  out.values = [](int32_t unit, DATE_VALUE date, std::string_view date_text, int32_t) {
    return KTR_OUTVALUES(unit, date, date_text);
  };
}

// The hydrological objects: their start before every run, the climate
// inputs of every step, and the snow objects in the table of module-wide
// objects.
void register_hydrology(SimHooks& hooks) {
  hooks.HYO_START = [] {
    const SystemState& s = system_state();
    snow_set_trace(s.switches.SNOWOUT);
    return HYO_START(s.kal_file.view());
  };
  hooks.ETP_STEP = [](const StepCalendar& cal, int32_t day_of_year) {
    return ETP_STEP(cal.month, cal.day, day_of_year, cal.weekday, cal.hour);
  };
  ModuleObjectOps& snow = module_object_ops(ModuleObject::SNOW);
  snow.UPDATE = SNOW_UPDATE;
  // The two values of the state definition are not the snow block's.
  snow.STATE_WRITE = [](bool write_now, double, double) { return SNOW_STATE_WRITE(write_now); };
  snow.STATE_READ = SNOW_STATE_READ;
  snow.COUNT = SNOW_COUNT;
  snow.FREE = HYO_FREE;
}

// The system states: the state definition and the reading of a state file
// with the start conditions, the writing of state files in the time loop,
// and the state file's record routines for the module-wide objects.
void register_system_states(SimHooks& hooks) {
  hooks.STATE_INI = [](std::string_view path, std::string_view system) {
    return STATE_INIT(STATE_UNIT_DEFINITION, STATE_UNIT_FURTHER, STATE_UNIT_FILE, path, system);
  };
  hooks.STATE_READDEF = [](std::string_view sim_end) {
    return STATE_READDEF(sim_end, system_state().settings.n_steps);
  };
  hooks.STATE_READ = [] { return STATE_READ(sim_temperature_on(), sim_quality_on()); };
  hooks.STATE_WRITE = [](DATE_VALUE date, int64_t step) {
    const SYSCONT* sys = SYS_GETPTR(sim_job_state().system_index);
    return STATE_WRITE(sys != nullptr ? sys->RUNSTAMP.full() : std::string_view(), date, step);
  };
  hooks.STATE_CLOSE = STATE_CLOSE;
  StateRecordOps& records = state_record_ops();
  records.STATE_BLOCK = [](std::string_view key, FixedText<17>& text) { return STATE_BLOCK(key, text); };
  records.STATE_R4ARR = [](std::string_view key, std::string_view name, std::span<float> values) {
    return STATE_R4ARR(key, name, values);
  };
  records.STATE_ERROR = STATE_ERROR;
}

// The objectives and the balances: their starts, their evaluation in every
// pass, their step close and the rows of the objective report.
void register_objectives(SimHooks& hooks) {
  hooks.ZIEL_START = [](std::string_view date) { return ZIEL_START(date); };
  hooks.BIL_START = [](std::string_view date) { return BIL_START(date); };
  hooks.ZIEL_EVAL = [](int32_t element, float inflow, std::string_view date, const StepCalendar& cal, float tol) {
    return ziel_eval_element(element, date, cal.month, cal.day, cal.weekday, cal.hour, tol, inflow);
  };
  hooks.BIL_STEP = [](int32_t balance, float inflow, std::span<const float> outflows, std::string_view date,
                      const StepCalendar& cal, int32_t dtsec, float tol, bool objectives) {
    return BIL_STEP(balance, date, cal.month, cal.day, cal.weekday, cal.hour, dtsec, tol, objectives, inflow, 3,
                    outflows);
  };
  hooks.ZIEL_ANYACTIVE = [] { return ZIEL_ANYACTIVE(); };
  hooks.ZIEL_COMMIT = [] { return ZIEL_SAVESTEP(); };
  hooks.BIL_COMMIT = [] { return BIL_SAVESTEP(); };
  OBJECTIVE_REPORT_OPS ops;
  ops.count = [] { return ZIEL_NUMBER(); };
  ops.row = [](int32_t k, ZIEL_PENALTY_ROW& out) {
    const ZIEL_RECORD* z = ZIEL_GET(k);
    if (z == nullptr) return false;
    out.KENSYS = z->KENSYS;
    out.FKTKNG = z->SYSZUST;
    out.penalty_below = z->FUNKWERT[0][0];
    out.penalty_above = z->FUNKWERT[1][0];
    out.weight_below = z->GEWICHT[0];
    out.weight_above = z->GEWICHT[1];
    out.max_deviation = z->MAXWERT[0];
    out.max_date = z->DATUM[0];
    out.active = z->LAKTIV;
    return true;
  };
  objective_report_register(ops);
}

// The parameter updates: their phases in the start conditions, and the
// targets they reach of the modules that are built.
void register_updates(SimHooks& hooks) {
  hooks.UPD_PRESENT = UPD_ISACTIVE;
  hooks.UPD_RUN = [](std::string_view phase) { return UPD_RUN(phase); };
  ModuleUpdateOps& upd = module_update_ops();
  upd.JGG_SETVALUES = JGG_SETVALUES;
  upd.JGG_REBUILD = JGG_REBUILD;
  upd.FKT_READFILE = FKT_READFILE;
  upd.KTR_UPDATE = KTR_UPDATE;
  upd.KTR_FINDID = KTR_FINDID;
  upd.KTR_GETFKTID = KTR_GETFKTID;
}

}  // namespace

void register_modules() {
  element_kind_table_reset();
  sim_hooks_reset();
  module_objects_reset();
  result_output_hooks_reset();
  register_system_series(sim_hooks());
  register_functions(sim_hooks());
  register_hydrology(sim_hooks());
  register_system_states(sim_hooks());
  register_updates(sim_hooks());
  register_controls(sim_hooks());
  // The cycles get the run's step length with their start.
  sim_hooks().JGG_START = [](int32_t year, int32_t month, int32_t day, int32_t hour) {
    cycles_set_time_step(run_context().dtsec, run_context().month_step);
    return JGG_START(year, month, day, hour);
  };
  // One line per element kind: each fills its own row from its own folder.
  register_catchment_kind(element_kind_table(), module_update_ops());
  register_reach_kind(element_kind_table());
  register_basin_kind(element_kind_table());
  register_diversion_kind(element_kind_table());
  register_urban_kind(element_kind_table());
  register_reservoir_kind(element_kind_table());
  register_quality(temperature_quality_ops(), module_object_ops(ModuleObject::QUAL), module_setup_ops(ModuleObject::QUAL),
                   result_output_hooks());
  register_groundwater_kind(element_kind_table(), module_object_ops(ModuleObject::GRW));
  register_inflow_kind(element_kind_table());
  register_temperature(temperature_quality_ops(), module_object_ops(ModuleObject::TEMP),
                       module_setup_ops(ModuleObject::TEMP), module_update_ops(), result_output_hooks());
  // The structures' set-up and the discharge waves of the inflow elements.
  sim_hooks().structures = {HYA_COUNT,     HYA_ALLOCATE, HWER_ALLOCATE,      HROR_ALLOCATE,
                            HPOW_ALLOCATE, HYA_READ,     HYA_CHECK_CONTROLS, HYA_FREE};
  scenario_wave_ops().QWELLE_CALC = QWELLE_CALC;
  scenario_wave_ops().SCE_APPLY = SCE_APPLY;
  sim_hooks().SCE_COUNT = SCE_COUNT;
  sim_hooks().SCE_ISREADY = SCE_ISREADY;
  register_montecarlo(sim_hooks(), system_state().hooks);
  register_generator(system_state().hooks);
  objective_report_reset();
  register_objectives(sim_hooks());
  probability_report_register(probability_sources());
  operational_output_register(operational_sources());
  sim_hooks().POST_RUN = [](std::string_view pop, int32_t counter, int32_t& run_state) {
    return POST_RUN(48, pop, counter, run_state);
  };
  // The steps of post-processing that lie in higher layers: the conversion
  // writes through the export writer (a PI XML document with its head and
  // closing tags), the reports through the report server.
  post_step_ops().ZRE_EXPORT_WRITE = [](int32_t first, int32_t& last, int32_t unit, int32_t code, int32_t n,
                                        std::span<const DATE_VALUE> dates, std::span<const float> values) {
    const PostConvertSettings& c = post_state().convert;
    return export_conversion_write(c.key.view(), c.output.view(), first, last, unit, code, n, dates, values);
  };
  post_step_ops().REPORT_SERVER = REPORT_SERVER;
  post_step_ops().TASK_RUN = TASK_RUN;
  post_step_ops().REPORT_OUTPUTS = REPORT_OUTPUTS;
  post_step_ops().TASK_OUTPUTS = TASK_OUTPUTS;
  post_step_ops().TASK_REMOVE_OUTPUTS = TASK_REMOVE_OUTPUTS;
  // The task server's job types: one line per job-type module, each filling
  // its own rows from its own folder.
  job_type_table_reset();
  register_statistics_jobs(job_type_table());
  register_calc_jobs(job_type_table());
  register_drought_jobs(job_type_table());
  register_merge_jobs(job_type_table());
  register_class_matrix_jobs(job_type_table());
  register_mesh_jobs(job_type_table());
  register_export_jobs(job_type_table());
  register_import_jobs(job_type_table());
  register_save_jobs(job_type_table());
  register_checks_jobs(job_type_table());
  register_command_jobs(job_type_table());
  register_series_jobs(job_type_table());
  register_yearbook_jobs(job_type_table());
  register_grids_jobs(job_type_table());
}

// A module that keeps state between calls adds its reset here, one line in
// its layer's group; an element kind adds the one reset of its registration
// header, which resets the modules of its own folder (the catchment's also
// those of its hydrotopes and soils). Nothing else calls a list of resets.
void reset_all_modules() {
  // core: units first, so that every file of the last job is closed before
  // the modules that named them forget them.
  unit_table_reset();
  array_scan_reset();
  command_line_reset();
  console_reset();
  catalogue_reset();
  log_reset();
  run_inputs_reset();
  message_reset();
  clock_reset();
  random_reset();
  safe_array_text_reset();
  settings_reset();
  // timeseries
  date_arithmetic_reset();
  bin_series_reset();
  result_convert_reset();
  result_reader_reset();
  sqlite_binding_reset();
  sqlts_reset();
  ts_constants_reset();
  ts_service_reset();
  // network
  element_reset();
  element_inflow_reset();
  element_kind_table_reset();
  flow_network_reset();
  run_context_reset();
  module_objects_reset();
  result_output_hooks_reset();
  temperature_quality_ops_reset();
  scenario_wave_ops_reset();
  parameter_updates_reset();
  state_vector_reset();
  network_analysis_reset();
  state_definition_reset();
  state_file_reset();
  // model
  run_error_reset();
  storage_curve_reset();
  functions_reset();
  topf_reset();
  fknltmp_free();
  storage_solver_reset();
  storage_puls_reset();
  cycles_reset();
  controls_reset();
  design_storm_reset();
  objectives_reset();
  balances_reset();
  system_series_reset();
  series_distribution_reset();
  // elements
  design_storm_tables_reset();
  etp_reset();
  snow_reset();
  catchment_kind_reset();
  reach_kind_reset();
  structures_reset();
  diversion_kind_reset();
  urban_kind_reset();
  reservoir_kind_reset();
  basin_kind_reset();
  quality_reset();
  groundwater_kind_reset();
  inflow_kind_reset();
  temperature_reset();
  // stats
  stat_work_reset();
  hydro_year_reset();
  stat_random_reset();
  stat_pearson3_reset();
  stat_month_table_reset();
  // runs
  waves_reset();
  scenarios_reset();
  scenario_runs_reset();
  loop_reset();
  generator::generator_reset();
  // postproc
  post_reset();
  report_server_reset();
  tasksrv_reset();
  tvaria_reset();
  job_type_table_reset();
  // formats
  export_reset();
  import_reset();
  // tasks
  statistics_reset();
  save_reset();
  checks_reset();
  command_reset();
  series_reset();
  calc_reset();
  drought_reset();
  yearbook_reset();
  merge_reset();
  class_matrix_reset();
  grids_reset();
  mesh_reset();
  // app
  forecast_definition_reset();
  sim_job_reset();
  system_reset();
  system_output_reset();
  system_network_reset();
  element_pass_reset();
  maxima_reset();
  result_reset();
  result_output_reset();
  result_states_reset();
  extra_output_reset();
  objective_report_reset();
  operational_output_reset();
  probability_report_reset();
  sim_hooks_reset();
}

}  // namespace qx
