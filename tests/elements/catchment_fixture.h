// Shared set-up of the catchment tests: the soil fixture (units, messages,
// log in a temporary folder) plus fresh catchment, hydrotope, snow,
// evapotranspiration, series and run-context modules, and the writing of
// catchment data files in their fixed columns.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/evapotranspiration.h"
#include "elements/catchment/snow.h"
#include "elements/hydrotopes.h"
#include "model/run_error.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "soil_fixture.h"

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

class CatchmentTest : public SoilTest {
 protected:
  void SetUp() override {
    // Tests that run several cases call SetUp again: start from empty files.
    unit_table_reset();
    for (const char* f : {"Sys.log", "Sys.err", "Sys.wrn", "TSTELEM.TMP"}) std::remove(dir_.file(f).c_str());
    SoilTest::SetUp();
    reset_modules();
    warning_ = false;
    run_context_fill().forecast_run = true;  // no series needed unless a test asks
  }
  void TearDown() override {
    reset_modules();
    SoilTest::TearDown();
  }
  static void reset_modules() {
    catchment_reset();
    hydrotope_reset();
    snow_reset();
    etp_reset();
    system_series_reset();
    series_distribution_reset();
    run_context_reset();
    element_kind_table_reset();
    run_error_reset();
  }
  std::string kal_path() const { return dir_.file("Sys.KAL"); }
  // Writes <System>.KAL.
  void write_kal(const std::string& text) { dir_.write("Sys.KAL", text); }

  // Writes the data file (a [SETTINGS] head with `version`, unless empty,
  // then the lines), opens it on its unit and allocates n catchments and
  // their snow objects.
  void setup_file(const std::vector<std::string>& lines, int32_t n = 1, const std::string& version = "1.8") {
    std::string text;
    if (!version.empty()) text = "[SETTINGS]\nVERSION=" + version + "\n";
    for (const std::string& l : lines) text += l + "\n";
    FILE_CLOSE(EZG_FILE_UNIT);
    open(EZG_FILE_UNIT, "Sys.EZG", text);
    ASSERT_TRUE(SNOW_ALLOCATE(n));
    ASSERT_TRUE(EZG_ALLOCATE(n, kal_path()));
  }
  // Reads the element `key` with outlets OUT1, OUT2 into the next slot.
  bool read(const std::string& key = "E001", std::vector<std::string> outlets = {"OUT1", "OUT2", ""}) {
    ElementReadArgs a;
    a.object_index = EZG_FIND();
    a.key = key;
    for (size_t i = 0; i < 3; ++i) a.outflow_keys[i] = outlets[i];
    a.warning = &warning_;
    return EZG_READ(a);
  }
  bool warning_ = false;
};

}  // namespace qx::test
