#include "app/run_info.h"

#include <algorithm>
#include <string>

#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/structures/structures.h"

namespace qx {

namespace {

// Opens a test file in the project folder (created or rewritten) and writes
// its heading lines.
bool open_test_file(int32_t unit, std::string_view name, std::initializer_list<std::string_view> heading) {
  const SystemState& s = system_state();
  const std::string file = std::string(s.settings.path.view()) + std::string(name);
  if (FILE_OPEN_TEXT(unit, file, 3) != 1) return false;
  for (std::string_view line : heading) unit_write_line(unit, line);
  return true;
}

}  // namespace

bool SYS_SIMINFO(int32_t sysidx, const SimInfoValues& v) {
  SystemState& s = system_state();
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) return false;
  RunSettings& r = s.settings;
  r.data_version = v.version.view();
  r.system_name = v.system;
  r.path = v.path;
  sys->TEXT1 = v.text1.view();
  sys->TEXT2 = v.text2.view();
  sys->TEXT3 = v.text3.view();
  sys->SIMBEGINN = v.sim_start.view();
  sys->SIMENDE = v.sim_end.view();
  sys->DTSEC = v.dtsec;
  sys->DTMIN = v.dtmin;
  sys->MONTHSTEP = v.month_step;
  sys->URBANLOSS = v.urban_loss;
  sys->RESERVOIRFILL = v.reservoir_fill;
  sys->DO_CONTROL = v.do_control;
  sys->DO_OBJECTIVE = v.do_objective;
  sys->EXPO = v.expo;
  sys->ERRGAUGE = v.err_gauge;
  sys->ERROBJECTIVE = std::max(v.err_objective, 0.001f);
  r.max_iteration = v.max_iteration;
  r.decimals = v.decimals;
  sys->OUT_MAX = v.out_max;
  sys->IsBIL = v.is_bil;
  sys->OUT_PRB = v.out_prb;
  sys->IsWEL = v.is_wel;
  sys->OUT_CSV = v.out_csv;
  sys->OUT_BIN = v.out_bin;
  sys->OUT_ANI = v.out_ani;
  r.result_each_time_step = v.result_each_time_step;
  sys->OUT_SOIL = r.out_soil > 0;
  sys->OUT_HRU = r.out_hru > 0;
  sys->IsKEEPWEL = false;

  const TestSwitches& t = s.switches;
  if (t.TSTOUT && !open_test_file(TSTOUT_UNIT, "TSTOUT.TMP", {})) return false;
  if (t.TRSKNLOUT && !open_test_file(TRSGER_UNIT, "TRSGER.TMP", {})) return false;
  if (t.HYAOUT && !open_test_file(TSTHYA_UNIT, "TSTHYA.TMP", {"Hydraulik-Ausgabe"})) return false;
  if (t.TALOUT && !open_test_file(TSTTAL_UNIT, "TSTTAL.TMP", {"Speicher-Ausgabe"})) return false;
  if (t.EFLOUT) {
    const std::string head = utf8_to_cp1252("Elementarflächen-Ausgabe");
    if (!open_test_file(TSTHRU_UNIT, "TSTEFL.TMP",
                        {head, "EZGID EFLID Schicht Boart AProz Dicke   WP        FK"
                               "       GPV       kf     MaxInf    MaxKap"}))
      return false;
  }
  if (t.ELEMOUT && !open_test_file(TSTELEM_UNIT, "TSTELEM.TMP", {"Element-Attrubite-Ausgabe", " "})) return false;
  if (t.KTROUT && !open_test_file(TSTKTR_UNIT, "TSTKTR.TMP",
                                  {"Kontrollpunkt-Ausgabe (KTR/KGRP)",
                                   "Datum;Aktion;ID;Name;Step;FaktorOld;Faktor(0);Faktor(1)"}))
    return false;

  FILE_DELETE(s.err_file.view());
  FILE_DELETE(s.wrn_file.view());
  // The block setting goes to the maxima module, which keeps it.
  MAX_SETSIMBLOCK(v.sim_block);
  SYS_READSIMINFO(sysidx);
  return true;
}

void SYS_READSIMINFO(int32_t sysidx) {
  SystemState& s = system_state();
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  SYSINFO* info = sysinfo_record();
  const std::string file = std::string(s.settings.path.view()) + std::string(s.settings.system_name.view()) + ".SIMINFO";
  if (FILE_OPEN_TEXT(SIMINFO_UNIT, file, 1) == 1 && info) {
    int32_t status = 0;
    info->SysVarId = INI_GET_INT(SIMINFO_UNIT, "", "SETTINGS", "SysVarId", 0, status);
    info->SimId = INI_GET_INT(SIMINFO_UNIT, "", "SETTINGS", "SimId", 0, status);
    INI_GET_STRING(SIMINFO_UNIT, "", "SETTINGS", "SystemName", "", info->SystemName, status);
    INI_GET_STRING(SIMINFO_UNIT, "", "SETTINGS", "SysVarName", "", info->SysVarName, status);
    info->caption = s.settings.caption.view();
    if (sys) {
      info->text1 = sys->TEXT1.view();
      info->text2 = sys->TEXT2.view();
      info->text3 = sys->TEXT3.view();
    }
    info->module_code = "HYO";
    info->disciplines = "Hydrology,Hydraulics";
  }
  FILE_CLOSE(SIMINFO_UNIT);
}

int32_t SYSINFO_PUT(const SYSINFO& in) {
  SYSINFO* info = sysinfo_record();
  if (!info) return 1;
  const int32_t id = info->id;
  *info = in;
  info->id = id;
  return 1;
}

}  // namespace qx
