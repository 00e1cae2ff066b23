// The system-wide settings of the simulation environment and the data-file
// switches that the run driver, the time loop and the element pass read,
// in one place over the system module's state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

int32_t sim_view_timestep();       // ViewTimeStep
int32_t sim_max_iteration();       // MaxIteration, 1 … 25
bool sim_soil_interconnected();    // SoilInterconnected
int32_t sim_crop_level();          // Crop of [FILES]
int32_t sim_forecast_id();         // SIM_KPROGID
bool sim_overview_only();          // SIM_OVERVIEWONLY
bool sim_postproc_switch();        // SIM_POSTPROC_SWITCH
bool sim_opt_switch();             // SIM_OPT_SWITCH
DateText17 sim_zre_start();        // SimStartZre
bool sim_tstout();                 // test-output switch TSTOUT
bool sim_simstepmsg();             // test-output switch SIMSTEPMSG
bool sim_temperature_on();
bool sim_quality_on();
bool sim_groundwater_on();

// The test file "TSTOUT.TMP" on unit 9950, open while TSTOUT is on. A line
// goes there only while the switch is on and the file is open.
inline constexpr int32_t UNIT_TSTOUT = 9950;
void sim_tstout_line(std::string_view line);
// A label in an A20 field of the test file: right-adjusted, cut to 20.
std::string sim_tstout_a20(std::string_view label);

}  // namespace qx
