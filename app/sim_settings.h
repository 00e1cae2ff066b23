// The system-wide settings of the simulation environment and the data-file
// switches that the run driver, the time loop and the element pass read,
// in one place over the system module's state.
#pragma once
#include <cstdint>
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

}  // namespace qx
