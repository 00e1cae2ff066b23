// The run as the element kinds see it: read-only for them, filled by the
// program once at set-up, once per run start, once per step and once per
// pass. A kind reads the step length, the date and calendar of the step,
// the pass and the run's switches here instead of receiving them with every
// call; the per-call arguments of network/element_kinds.h carry only what
// belongs to the one element.
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

struct RunContext {
  // --- Set-up (the simulation environment) ---------------------------------
  int32_t dtsec = 0;  // step length [s]
  int32_t dtmin = 0;  // step length [min]
  bool month_step = false;
  // Presence of the system's data files.
  bool has_jgg = false, has_wgg = false, has_tgg = false;
  bool has_boa = false, has_bod = false, has_efl = false, has_hyo = false;
  bool has_ext = false, has_hya = false;
  bool has_rfd = false, has_tmd = false, has_etd = false;
  bool do_control = false;    // controls switched on
  bool do_objective = false;  // objectives switched on
  bool forecast_run = false;
  // The simulation mode is the forecast run ("SIMPROG", code 2), whether or
  // not it names a forecast number (forecast_run).
  bool forecast_mode = false;
  bool temperature_on = false;  // water temperatures are computed
  bool quality_on = false;      // water quality is computed
  bool subsystem_run = false;   // the run computes the sub-system above a start element
  // Run-wide switches of the simulation environment, those that more than
  // one kind or the program itself reads. A kind's own settings are not
  // here: the kind keeps them (its options row, network/element_kinds.h).
  bool soil_interconnected = false;  // SoilInterconnected
  float urban_loss = 0.0f;           // UrbanLoss (also the controls' threshold)
  // Output switches.
  int32_t crop = 0;               // Crop of [FILES]: the crop-water output level (0: off)
  bool out_hru = false;           // Hru of [FILES] above 0: the hydrotope output
  int32_t soil_output_level = 1;  // Soil of [FILES]: columns per layer group of the soil output
  // The run's calibration file <Path><System>.KAL.
  std::string_view calibration_file;
  // Whether the run's result selection asks for state `key` of the kind
  // named `kind` (nullptr: nothing is selected).
  bool (*result_selected)(std::string_view kind, std::string_view key) = nullptr;
  // The unit of the routing reaches' channel test output, 0 when it is off.
  int32_t trs_test_unit = 0;
  // The unit of the weir tables' test output, 0 when it is off.
  int32_t hya_test_unit = 0;
  // The unit of the reservoirs' test output, 0 when it is off.
  int32_t tal_test_unit = 0;

  // --- Run start ----------------------------------------------------------------
  std::string_view sim_start;  // simulation start, internal date text 17
  int32_t start_hydro_day = 0;  // hydrological day of the start

  // --- Step -----------------------------------------------------------------------
  DATE_VALUE date = 0.0;   // the step's date
  int32_t step_no = 0;     // number of the step in the run, from 1
  bool first_step = false;
  int32_t month = 0, day = 0, weekday = 0, hour = 0;
  int32_t hydro_day = 0;    // day of the hydrological year
  int32_t day_of_year = 0;  // calendar day of the year
  bool day_changed = false;
  // The step's date as internal date text 17, only while a kind or an
  // output needs the text (empty otherwise).
  std::string_view date_text;

  // --- Pass -----------------------------------------------------------------------
  int32_t pass = 0;       // number of the pass of the step, from 1
  bool repeated = false;  // a repeated pass of the step
  // The step has one pass (no controls, objectives, pass requests,
  // interconnected soil or crop-water iteration), and after an element's
  // own step in it only the element itself and the readers of its published
  // state values (the balances) look at it: a kind whose published values
  // do not change with its commit may then move its two-level values on
  // right after its step, while they are in cache, in place of after the
  // whole pass.
  bool commit_after_step = false;
};

// The context every kind reads.
const RunContext& run_context();
// The program's side: where it fills the context.
RunContext& run_context_fill();
void run_context_reset();

}  // namespace qx
