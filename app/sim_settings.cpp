/*
 * Answers questions about the settings and switches in the system state, and writes test output
 * lines. The values are read anew on each call, so a changed setting takes effect at the next
 * question. Temperature is the exception: its switch comes from the module operations.
 */
#include "app/sim_settings.h"

#include "app/system_record.h"
#include "core/unit_table.h"
#include "network/module_objects.h"

namespace qx {

int32_t sim_view_timestep() { return system_state().settings.view_time_step; }

int32_t sim_max_iteration() {
  // Held within 1 to 25: 0 or a negative setting gives 1, 40 gives 25.
  const int32_t n = system_state().settings.max_iteration;
  return n < 1 ? 1 : (n > 25 ? 25 : n);
}

bool sim_soil_interconnected() { return system_state().settings.soil_interconnected; }
int32_t sim_crop_level() { return system_state().settings.out_crop; }
int32_t sim_forecast_id() { return system_state().settings.forecast_id; }
bool sim_overview_only() { return system_state().settings.overview_only; }
bool sim_postproc_switch() { return system_state().settings.postprocessing; }
bool sim_opt_switch() { return system_state().settings.has_opf; }

DateText17 sim_zre_start() {
  return DateText17(system_state().settings.window_start.view());
}

bool sim_tstout() { return system_state().switches.TSTOUT; }
bool sim_simstepmsg() { return system_state().switches.SIMSTEPMSG; }
bool sim_temperature_on() {
  // A null pointer counts as switched off.
  const bool* on = module_update_ops().TEMP_CALC;
  return on != nullptr && *on;
}
bool sim_quality_on() { return system_state().settings.has_qua; }
bool sim_groundwater_on() { return system_state().settings.has_grw; }

}  // namespace qx

namespace qx {

void sim_tstout_line(std::string_view line) {
  // Without the switch or a connected unit the line is dropped silently.
  if (sim_tstout() && unit_is_connected(UNIT_TSTOUT)) unit_write_line(UNIT_TSTOUT, line);
}

std::string sim_tstout_a20(std::string_view label) {
  // Right-aligned to exactly 20 characters: a label of 6 gets 14 blanks in front, a longer one
  // loses its end.
  if (label.size() >= 20) return std::string(label.substr(0, 20));
  return std::string(20 - label.size(), ' ') + std::string(label);
}

}  // namespace qx
