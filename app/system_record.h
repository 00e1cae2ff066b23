// The system record SYSCONT, its container, the run-information record
// SYSINFO, the run settings of the system module and the test-output
// switches.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "network/link_check.h"
#include "timeseries/date_value.h"

namespace qx {

// One record per simulated system. The element counts (NELEM, NBEK, ...)
// come from the network's ElementCounts, which the flow-network reader fills.
struct SYSCONT : ElementCounts {
  DATE_VALUE R8SIMBEGINN = 0.0;  // [days of the date value]
  DATE_VALUE R8SIMENDE = 0.0;
  float ERRGAUGE = 0.0f;
  float ERROBJECTIVE = 0.0f;
  float EXPO = 0.0f;
  float RESERVOIRFILL = 0.0f;  // start fill of reservoirs [fraction]
  // Start loss of urban areas (UrbanLoss, as read): the catchments' urban
  // depressions and the controls' threshold both take it.
  float URBANLOSS = 0.0f;
  int32_t DTSEC = 0;  // step length [s]
  int32_t DTMIN = 0;  // step length [min]
  int32_t WEEKDAY = 0;
  int32_t NSTEP = 0;  // steps computed in the run
  int32_t MONTHTAB[12] = {};
  int32_t NBALELEM = 0;
  int32_t NBALFUN = 0;
  int32_t SCENR = 0;
  int32_t SCEFIRST = 0;
  int32_t NSCE = 0;
  int32_t SCOUNIT = 0;
  int32_t SCOCOUNT = 0;
  int64_t SIMMINUTES = 0;  // length of the period [min]
  int64_t ELAPSEDMIN = 0;  // time computed in the run [min]
  bool MONTHSTEP = false;
  bool HAS_JGG = false, HAS_WGG = false, HAS_TGG = false;
  bool DAYCHANGED = false, MONTHCHANGED = false, HOURCHANGED = false;
  bool HAS_SCE = false;
  bool HAS_BOA = false, HAS_BOD = false, HAS_LNZ = false, HAS_EFL = false;
  bool OUT_MAX = false;
  bool DO_OBJECTIVE = false;
  bool DO_CONTROL = false;
  bool HAS_HYA = false, HAS_FKT = false, HAS_EXT = false, HAS_PEG = false, HAS_QAB = false;
  bool IsBIL = false;
  bool OUT_PRB = false;
  bool OUT_ANI = false;
  bool IsWEL = false;
  bool OUT_CSV = false;
  bool OUT_BIN = false;
  bool IsSCE = false;
  bool IsKEEPWEL = false;
  bool OUT_SOIL = false, OUT_HRU = false;  // the crop output: RunSettings::out_crop
  Text512 SCOFILE;
  FixedText<40> TEXT1, TEXT2, TEXT3;
  FixedText<19> RUNSTAMP;
  FixedText<17> SIMBEGINN;
  FixedText<17> SIMENDE;
  FixedText<17> AKTDATUM;
  FixedText<4> SYSKEY;
};

struct SYSINFO {
  int32_t id = 0;
  int32_t SysVarId = 0;
  int32_t SimId = 0;
  Text512 caption, text1, text2, text3, SystemName, SysVarName, module_code, disciplines;
};

// The twelve test-output switches of section [RESULT] of the calibration file.
struct TestSwitches {
  bool TSTOUT = false, BFOUT = false, EFLOUT = false, TRSKNLOUT = false, HYAOUT = false,
       TALOUT = false, BFFKTOUT = false, SPEIOUT = false, SNOWOUT = false, ELEMOUT = false,
       SIMSTEPMSG = false, KTROUT = false;
};

// The run settings of the system module read from the simulation
// environment (those not kept in the record). The element kinds' own
// settings are kept by the kinds (their options rows).
struct RunSettings {
  int32_t sim_mode = 0;
  Text512 caption;
  FixedText<17> window_start, window_end;  // the time-series window
  bool window_start_given = false;
  bool use_current_date = false;
  int32_t view_time_step = 1;
  FixedText<4> start_key;
  bool start_element_mode = false;
  bool extent_zre = false;           // handed to the time-series module
  int32_t forecast_id = 0;           // KProgID
  bool forecast_run = false;
  FixedText<1> prestart_step{"w"};
  int32_t prestart_count = 1;
  int32_t time_step_count = 12;      // SIMLOOP TimeStepCount
  int32_t loop_count = 0;            // NLoop of the Monte-Carlo loop
  Text512 loop_name;                 // Name of the Monte-Carlo loop
  Text512 mcs_file;                  // <Path><System>.MCS
  bool use_sim_start = false;
  bool q_generation = true;
  bool postprocessing = false;
  int32_t max_iteration = 1;
  bool soil_interconnected = false;
  float temp_elevation_factor = 0.6f;
  bool apply_wind_elevation_correction = true;
  bool overview_only = false;
  int32_t out_soil = 1, out_hru = 0, out_groundwater = 0, out_storage = 0;
  int32_t out_crop = 0;  // Crop of [FILES]: the crop-water output level (0: off), its one home
  int32_t result_each_time_step = 1;
  int32_t decimals = 5;
  Text512 result_states;             // ResultForStates, for the result output
  int32_t storage_mode = 0;          // shared by the storage solver and reservoirs
  int64_t n_steps = 0;               // steps of the period
  FixedText<3> data_version;
  Text512 system_name;
  Text512 path;
  // Presence switches set by the opening of the data files.
  bool has_qua = false, has_hyo = false, has_res = false, has_irr = false, has_grw = false,
       has_tem = false, has_opf = false, has_rfd = false, has_tmd = false, has_etd = false;
};

// Operations of modules that are not part of the system module, filled by
// the program when those modules exist. Empty slots are not called.
struct SystemHooks {
  // Monte-Carlo inflow generation before the run (all four must be set).
  std::function<int32_t(int32_t count, int32_t unit)> GEN_MONTECARLO_INI;
  std::function<int32_t(int32_t gen, std::string_view key, std::string_view value)> GEN_SET_CHAR;
  std::function<int32_t(int32_t gen, std::string_view key, int32_t value)> GEN_SET_INT;
  std::function<int32_t(int32_t gen, int32_t unit, std::string_view file)> STOCHGEN_RUN;
  // The Monte-Carlo loop's settings of the environment: its run count
  // ("NLoop") and its name ("Name"); the element index is 0.
  std::function<void(int32_t element, std::string_view key, int32_t value)> LOOP_SET_INT;
  std::function<void(int32_t element, std::string_view key, std::string_view value)> LOOP_SET_CHAR;
  // A PROGRESS entry of the log; the run's log when empty.
  std::function<void(std::string_view)> log;
};

struct SystemState {
  int32_t capacity = 0;
  std::vector<std::unique_ptr<SYSCONT>> SYSCONT_;
  std::vector<int32_t> SYS_KNG;
  int32_t n_records = 0;
  std::vector<std::unique_ptr<SYSINFO>> SYSINFOCONT;
  std::vector<int32_t> SYSINFO_ID;
  int32_t n_info = 0;
  TestSwitches switches;
  RunSettings settings;
  SystemHooks hooks;
  // The module's own flags: one of its routines wrote an error / a warning.
  bool error = false;
  bool warning = false;
  // Names formed by the run driver.
  Text512 kal_file;
  Text512 err_file;
  Text512 wrn_file;
};

SystemState& system_state();
void system_reset();

// Sets the module's error flag from a message writer's result.
void sys_error(bool flag);
void sys_warning(bool flag);
// A PROGRESS log entry through the hook or the run's log.
void sys_log(std::string_view text);
// The set-up's console heading: the text and the dashes, 15 blanks in.
void sys_heading(std::string_view text);

bool SYS_INI(int32_t n);
int32_t SYS_CREATE();
bool SYS_NEU(int32_t sysidx);
SYSCONT* SYS_GETPTR(int32_t sysidx);
void SYS_TESTSWITCHES();
void SYS_FREE_DATASETS();
bool SYSINFO_INI(int32_t n);
int32_t SYSINFO_CREATE();
SYSINFO* sysinfo_record();

}  // namespace qx
