// Shared set-up of the catchment tests: the soil fixture (units, messages,
// log in a temporary folder) plus fresh catchment, hydrotope, snow,
// evapotranspiration, series and run-context modules, and the writing of
// catchment data files in their fixed columns; catchments with hydrotopes
// on the hydrotope fixture; the run values and inputs of one step.
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_units.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrology/design_storm_tables.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "model/run_error.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "elements/soil/soil_fixture.h"

namespace qx::test {

// One record line of layout "1.8"; every field a text placed in its columns
// (numbers right-aligned, characters left-aligned).
struct EzgText {
  std::string key = "E001";
  std::string mode = "1", area_unit = "0", area = "100", vg = "20", hmax = "120", hmin = "100", lg = "2000";
  std::string zren = "1", etp_option = "1", etp = "500", zre_etp = "0", etpid = "0";
  std::string temp_option = "1", tempm = "8", jgg = "0", tgg = "0", zret = "0";
  std::string qbasis = "4", qbjgg = "0", psi = "0.3", cnii = "80", vorregen = "10", bfanf = "50";
  std::string ksp_empiric = "J";
  std::vector<std::string> kobfl = {"1", "2", "3"};
  std::string kint = "10", kbas = "100", scs = "N", kexpo = "0", beta1 = "0.4", beta2 = "0.4", muld = "3";
  std::string withsoil = "0", hruoption = "0", withint2 = "0", kint2 = "0";
  std::vector<std::string> receivers = {"OUT1", "OUT1", "OUT1", "OUT1", "OUT1", "OUT1"};
  std::string withbas2 = "0", kbas2 = "0", betabasis = "0", snow_option = "0", zre_snow = "0", zre_snow_we = "0";
  std::string scale = "1", cwr = "0", grw_key;

  static void num(std::string& l, size_t col, size_t w, const std::string& v) {
    if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
    l.replace(col - 1 + w - v.size(), v.size(), v);
  }
  static void chr(std::string& l, size_t col, size_t w, const std::string& v) {
    if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
    l.replace(col - 1, v.size(), v);
  }
  std::string line() const {
    std::string l;
    chr(l, 4, 4, key);
    num(l, 11, 3, mode);
    num(l, 14, 1, area_unit);
    num(l, 16, 6, area);
    num(l, 22, 6, vg);
    num(l, 28, 6, hmax);
    num(l, 34, 6, hmin);
    num(l, 40, 6, lg);
    num(l, 47, 8, zren);
    num(l, 57, 1, etp_option);
    num(l, 59, 6, etp);
    num(l, 66, 8, zre_etp);
    num(l, 75, 3, etpid);
    num(l, 81, 1, temp_option);
    num(l, 83, 4, tempm);
    num(l, 88, 3, jgg);
    num(l, 92, 3, tgg);
    num(l, 96, 8, zret);
    num(l, 105, 5, qbasis);
    num(l, 111, 3, qbjgg);
    num(l, 115, 5, psi);
    num(l, 121, 5, cnii);
    num(l, 126, 5, vorregen);
    num(l, 132, 5, bfanf);
    chr(l, 139, 1, ksp_empiric);
    for (size_t k = 0; k < 3; ++k) num(l, 141 + 7 * k, 6, kobfl[k]);
    num(l, 162, 6, kint);
    num(l, 169, 6, kbas);
    chr(l, 177, 1, scs);
    num(l, 179, 5, kexpo);
    num(l, 186, 6, beta1);
    num(l, 193, 6, beta2);
    num(l, 201, 5, muld);
    num(l, 207, 3, withsoil);
    num(l, 210, 3, hruoption);
    num(l, 215, 1, withint2);
    num(l, 218, 6, kint2);
    for (size_t k = 0; k < 6; ++k) chr(l, 227 + 5 * k, 4, receivers[k]);
    num(l, 260, 1, withbas2);
    num(l, 263, 6, kbas2);
    num(l, 270, 6, betabasis);
    num(l, 279, 1, snow_option);
    num(l, 282, 8, zre_snow);
    num(l, 291, 8, zre_snow_we);
    num(l, 300, 6, scale);
    num(l, 307, 6, cwr);
    chr(l, 314, 10, grw_key);
    return l;
  }
};

// The run values of an hourly step at 12:00 on 15 June 2020 (hydrological
// day 227, weekday 1); step and pass are left to the caller.
inline void hourly_june_step(RunContext& c) {
  c.dtsec = 3600;
  c.dtmin = 60;
  c.month = 6;
  c.day = 15;
  c.weekday = 1;
  c.hour = 12;
  c.hydro_day = 227;
  c.date_text = "20200615 12:00:00";
}

// Design-storm input of one catchment: `rain` [mm] in one step of an hour,
// air 10 degC, evapotranspiration `etp`; every component to outlet 1.
inline void design_storm_input(EZG_RECORD& r, float rain, float etp) {
  r.ISPROG = true;
  r.PROGTYP = 0;
  r.PROGDAUER = 60;
  r.PROGFAK = 1.0f;
  r.PROGN = rain;
  r.PROGTEMP = 10.0f;
  r.PROGETP = etp;
  r.IQAB.fill(1);
}

// The text of a catchment data file: a [SETTINGS] head with `version`,
// unless empty, then the lines.
inline std::string catchment_file_text(const std::vector<std::string>& lines, const std::string& version = "1.8") {
  std::string text;
  if (!version.empty()) text = "[SETTINGS]\nVERSION=" + version + "\n";
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Reads the element `key` with the given three outlets into the next free
// catchment slot.
inline bool read_catchment_element(const std::string& key, const std::vector<std::string>& outlets, bool& warning) {
  ElementReadArgs a;
  a.object_index = EZG_FIND();
  a.key = key;
  for (size_t i = 0; i < 3; ++i) a.outflow_keys[i] = outlets[i];
  a.warning = &warning;
  return EZG_READ(a);
}

// The reader's arguments for forecast 1 of the design-storm file `file`
// open on `unit`: depth n [mm] over d [min], distribution type nid, the
// window of steps dta to dte.
inline ForecastReadArgs forecast_read_args(int32_t unit, std::string_view file, float n, int32_t d, int32_t nid,
                                           int32_t dta, int32_t dte) {
  ForecastReadArgs a;
  a.unit = unit;
  a.file_name = file;
  a.forecast_id = 1;
  a.N = n;
  a.D = d;
  a.NID = nid;
  a.dtA = dta;
  a.dtE = dte;
  return a;
}

// One step of catchment `idx` with fresh arguments for `element`; the
// arguments refer to `components` for the component inflows.
inline bool step_catchment(int32_t idx, std::array<float, 7>& components, ELEMENT_RECORD& element,
                           ElementStepArgs& args) {
  args = ElementStepArgs{};
  args.element = &element;
  args.component_inflows = components;
  const bool ok = EZG_STEP(idx, args);
  element.RKOMPAB = args.component_outflows;  // as the element pass stores them
  return ok;
}

class CatchmentTest : public SoilTest {
 protected:
  void SetUp() override {
    // Tests that run several cases call SetUp again: start from empty files.
    fresh_job();
    for (const char* f : {"Sys.log", "Sys.err", "Sys.wrn", "TSTELEM.TMP"}) std::remove(dir_.file(f).c_str());
    SoilTest::SetUp();
    warning_ = false;
    run_context_fill().forecast_run = true;  // no series needed unless a test asks
  }
  std::string kal_path() const { return dir_.file("Sys.KAL"); }
  // Writes <System>.KAL.
  void write_kal(const std::string& text) { dir_.write("Sys.KAL", text); }

  // Writes the data file (a [SETTINGS] head with `version`, unless empty,
  // then the lines), opens it on its unit and allocates n catchments and
  // their snow objects.
  void setup_file(const std::vector<std::string>& lines, int32_t n = 1, const std::string& version = "1.8") {
    FILE_CLOSE(EZG_FILE_UNIT);
    open(EZG_FILE_UNIT, "Sys.EZG", catchment_file_text(lines, version));
    ASSERT_TRUE(SNOW_ALLOCATE(n));
    ASSERT_TRUE(EZG_ALLOCATE(n, kal_path()));
  }
  // Writes the design-storm file, opens it on `unit` and reads the forecast
  // values of its [NWERTE] section; false where they cannot be read.
  bool storm_file_on(int32_t unit, const std::string& text, std::string& path) {
    FILE_CLOSE(unit);
    path = open(unit, "Sys.pro", text);
    int32_t status = 0;
    return PROGWERTE_READ(unit, path, status) == 1;
  }
  // Reads the element `key` with outlets OUT1, OUT2 into the next slot.
  bool read(const std::string& key = "E001", std::vector<std::string> outlets = {"OUT1", "OUT2", ""}) {
    return read_catchment_element(key, outlets, warning_);
  }
  bool warning_ = false;
};

// Catchments with hydrotopes: the hydrotope fixture plus fresh catchment,
// snow and run-context modules; a forecast run with soil types, profiles
// and hydrotopes.
class HydrotopeCatchmentTest : public HydrotopeTest {
 protected:
  void SetUp() override {
    HydrotopeTest::SetUp();
    RunContext& c = run_context_fill();
    c.forecast_run = true;
    c.has_boa = c.has_bod = c.has_efl = true;
  }
  // Loads two hydrotopes of catchment `key` on soil profile 1: 60 % of land
  // use 1 and 40 % of land use `second_land_use`.
  void two_hydrotopes(const std::string& key, int second_land_use) {
    HruText a, b;
    a.key = b.key = key;
    a.share = "60.0";
    b.share = "40.0";
    b.lnz = second_land_use;
    load(efl13({settings_line(key, 0, 1, 0)}, {hru_line(a), hru_line(b)}));
  }
  // Writes a data file of version 1.8 holding `t`, allocates one catchment
  // and its snow object and reads the element with outlet OUT1 only.
  bool read_one_catchment(const EzgText& t) {
    FILE_CLOSE(EZG_FILE_UNIT);
    open(EZG_FILE_UNIT, "Sys.EZG", catchment_file_text({t.line()}));
    if (!SNOW_ALLOCATE(1) || !EZG_ALLOCATE(1, dir_.file("Sys.KAL"))) {
      ADD_FAILURE() << "no container for one catchment";
      return false;
    }
    bool warning = false;
    return read_catchment_element(t.key, {"OUT1", "", ""}, warning);
  }
};

}  // namespace qx::test
