/*
 * Copies switches, step lengths and output choices from the system record, the run settings and
 * the global system state into the one run context, so a later change to a copied value shows
 * there only after another call.
 */
#include "app/run_context_setup.h"

#include "app/result_states.h"
#include "app/system_record.h"
#include "app/run_info.h"
#include "app/sim_settings.h"
#include "core/unit_table.h"
#include "elements/structures/structures.h"
#include "network/run_context.h"

namespace qx {

void run_context_setup(const SYSCONT& sys, const RunSettings& r) {
  RunContext& c = run_context_fill();
  c.dtsec = sys.DTSEC;
  c.dtmin = sys.DTMIN;
  c.month_step = sys.MONTHSTEP;
  c.has_jgg = sys.HAS_JGG;
  c.has_wgg = sys.HAS_WGG;
  c.has_tgg = sys.HAS_TGG;
  c.has_boa = sys.HAS_BOA;
  c.has_bod = sys.HAS_BOD;
  c.has_efl = sys.HAS_EFL;
  c.has_hyo = r.has_hyo;
  c.has_ext = sys.HAS_EXT;
  c.has_hya = sys.HAS_HYA;
  c.has_rfd = r.has_rfd;
  c.has_tmd = r.has_tmd;
  c.has_etd = r.has_etd;
  c.do_control = sys.DO_CONTROL;
  c.do_objective = sys.DO_OBJECTIVE;
  c.forecast_run = r.forecast_run;
  c.temperature_on = sim_temperature_on();
  c.forecast_mode = r.sim_mode == 2;
  c.quality_on = r.has_qua;
  // A start key that is not empty marks the run as one of a subsystem.
  c.subsystem_run = !r.start_key.empty();
  c.soil_interconnected = r.soil_interconnected;
  c.crop = r.out_crop;
  c.urban_loss = sys.URBANLOSS;
  c.out_hru = sys.OUT_HRU;
  c.soil_output_level = r.out_soil;
  c.calibration_file = system_state().kal_file.view();
  // Hands over the function itself, not an answer, so the state selection is consulted at the time
  // of each question.
  c.result_selected = RESULT_KINDHASSTATE;
  // A test unit is passed on only when its switch is on and the unit is connected at this moment;
  // otherwise 0 stands for no test output.
  c.trs_test_unit = system_state().switches.TRSKNLOUT && unit_is_connected(TRSGER_UNIT) ? TRSGER_UNIT : 0;
  c.hya_test_unit = system_state().switches.HYAOUT && unit_is_connected(TSTHYA_UNIT) ? TSTHYA_UNIT : 0;
  c.tal_test_unit = system_state().switches.TALOUT && unit_is_connected(TSTTAL_UNIT) ? TSTTAL_UNIT : 0;
}

}  // namespace qx
