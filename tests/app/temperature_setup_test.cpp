// The temperature module in the set-up and the run: the step "Temperature"
// builds one system per element of the flow network, the element reading
// attaches the relations, the switch the update sets reaches the kinds and
// the pass, and the element pass computes the temperatures through the
// module's operations. The network: P001 -> P002 -> ZPG1, junctions without
// a step of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/element_pass.h"
#include "app/registry.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_settings.h"
#include "app/sys_read_temperature.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "app_fixture.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_register.h"
#include "network/kind_traits.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "support/network_lines.h"

namespace qx {
namespace {

// A given temperature of 12.5 degC on P001 (fixed columns of layout 1.1).
std::string given_line(const char* key, int type) {
  std::string line(93, ' ');
  line.replace(3, 4, key);
  line[12] = '1';
  line[20] = static_cast<char>('0' + type);
  line[70] = '1';
  line.replace(74, 4, "12.5");
  return line;
}

class TemperatureSetup : public test::SetupTest {
 protected:
  // Reads the project as the set-up does, up to the element parameters;
  // `tem` empty: no temperature file.
  void set_up(const std::string& tem) {
    error_ = warning_ = false;
    register_modules();
    ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                       "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[FILES]\r\nMax=N\r\n"),
              1);
    dir_.write("Sys.SYS", test::sys_file({{.key = "P001", .out1 = "P002"}, {.key = "P002", .out1 = "ZPG1"},
                                          {.key = "ZPG1"}}));
    if (!tem.empty()) dir_.write("Sys.TEM", tem);
    settings().path = path_;
    settings().system_name = "Sys";
    sim_job_state().base_name = path_ + "Sys";
    KindFiles kinds{};
    SYS_OPEN_FILES(1, kinds, error_, warning_);
    ASSERT_FALSE(error_);
    SYS_COUNTNET(error_, warning_);
    SYS_READNET(1, error_, warning_);
    ASSERT_FALSE(error_);
    SYS_READTEMP(1, error_);
    if (!error_) SYS_READPAR(1, kinds, error_, warning_);
  }
  static std::string tem(const std::string& relations, const std::string& aktiv = "1") {
    return "[SETTINGS]\r\nVERSION=1.1\r\nAKTIV=" + aktiv + "\r\nSTARTTEMP=6.0\r\n[TEMPERATUR]\r\nStart=0\r\n" +
           relations + "\r\n";
  }
};

TEST_F(TemperatureSetup, EveryElementGetsItsSystemAndItsRelation) {
  set_up(tem(given_line("P001", 1)));
  ASSERT_FALSE(error_);
  EXPECT_TRUE(sim_temperature_on());
  EXPECT_TRUE(run_context().temperature_on);
  ASSERT_EQ(TEMP_COUNT(), 1);
  ASSERT_EQ(TEMP_GETOBJ(1)->NSYS, 3);
  EXPECT_EQ(TEMP_GETSYS(1)->CKENSYS.view(), "P001");
  EXPECT_EQ(TEMP_GETSYS(1)->KSYS, KSYS_P);
  EXPECT_EQ(TEMP_GETSYS(1)->IAB[0], 2);
  EXPECT_EQ(TEMP_GETSYS(1)->ITYP, 1);
  EXPECT_EQ(TEMP_GETSYS(2)->IZU[0], 1);
  EXPECT_EQ(TEMP_GETSYS(2)->ITYP, 0);
  EXPECT_EQ(TEMP_GETSYS(3)->KSYS, KSYS_ZPG);
  EXPECT_EQ(TEMP_GETSYS(3)->TVOL[0], 6.0f);

  // One step: P001 gives 12.5 degC without water, P002 takes it as the
  // mean of its one dry contribution and hands it on.
  ASSERT_TRUE(module_object_ops(ModuleObject::TEMP).START());
  bool iteration = false;
  ASSERT_TRUE(SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, true, iteration));
  EXPECT_EQ(TEMP_GETSYS(1)->TAB[0][0], 12.5f);
  EXPECT_EQ(TEMP_GETSYS(2)->TZU[0], 12.5f);
  EXPECT_EQ(TEMP_GETSYS(3)->TZU[0], TEMP_GETSYS(2)->TAB[0][0]);
}

TEST_F(TemperatureSetup, SetUpFailsOnWhatItCannotCompute) {
  const struct {
    const char* name;
    std::string tem;
    const char* console;  // what the console names, empty: nothing
  } cases[] = {
      {"unreadable AKTIV", tem("", "on"), ""},
      {"reach passage of a junction", tem(given_line("P001", 2)), ""},
      {"layered model of a junction", tem(given_line("P002", 3)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    set_up(c.tem);
    EXPECT_TRUE(error_);
    if (*c.console != '\0') {
      EXPECT_NE(console_.str().find(c.console), std::string::npos) << console_.str();
    }
  }
}

TEST_F(TemperatureSetup, NoComputationWithoutAnActiveFile) {
  for (const std::string& text : {std::string(), tem("", "0")}) {
    SCOPED_TRACE(text.empty() ? "no file" : "AKTIV 0");
    reset();
    set_up(text);
    EXPECT_FALSE(error_);
    EXPECT_FALSE(sim_temperature_on());
    EXPECT_FALSE(run_context().temperature_on);
  }
}

// A file whose AKTIV is off switches the computation off with one warning
// naming it; the settings' switch goes off with the module's.
TEST_F(TemperatureSetup, AnInactiveFileIsNamedInTheLog) {
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, path_ + "Sys.log", "TEST"));
  set_up(tem("", "0"));
  EXPECT_FALSE(error_);
  EXPECT_FALSE(settings().has_tem);
  unit_flush_file(path_ + "Sys.log");
  const std::string log = test::TempDir::read(path_ + "Sys.log");
  EXPECT_NE(log.find("WARNING;" + path_ + "Sys.TEM: AKTIV is off"), std::string::npos) << log;
  EXPECT_NE(console_.str().find("    Reading Temperature Objects  "), std::string::npos);
}

// The update's switch is the one the kinds and the pass read, and the one
// the update service logs.
TEST_F(TemperatureSetup, UpdateSwitchesTheRunContextToo) {
  set_up(tem(""));
  ASSERT_FALSE(error_);
  const ModuleObjectOps& m = module_object_ops(ModuleObject::TEMP);
  ASSERT_TRUE(m.UPDATE);
  EXPECT_EQ(m.UPDATE("TEMPERATURE", "", 1, 0.0), 1);
  EXPECT_FALSE(run_context().temperature_on);
  ASSERT_NE(module_update_ops().TEMP_CALC, nullptr);
  EXPECT_FALSE(*module_update_ops().TEMP_CALC);
  EXPECT_EQ(m.UPDATE("TEMPERATURE", "", 1, 0.5), 1);
  EXPECT_TRUE(run_context().temperature_on);
  EXPECT_TRUE(sim_temperature_on());
  EXPECT_EQ(m.COUNT(), 1);
}

// The readers of the switch see every writer at once: the data-file switch,
// the update, the reset of the module (after which the flag they read is
// still the module's own).
TEST_F(TemperatureSetup, EveryWriterOfTheSwitchReachesItsReaders) {
  set_up(tem(""));
  ASSERT_FALSE(error_);
  ASSERT_TRUE(sim_temperature_on());
  const ModuleSetupOps& setup = module_setup_ops(ModuleObject::TEMP);
  const ModuleObjectOps& m = module_object_ops(ModuleObject::TEMP);
  ASSERT_TRUE(setup.SWITCH);
  ASSERT_TRUE(m.UPDATE);
  const struct {
    const char* writer;
    std::function<void()> write;
    bool on;
  } cases[] = {
      {"data-file switch off", [&] { setup.SWITCH(false); }, false},
      {"data-file switch on", [&] { setup.SWITCH(true); }, true},
      {"update off", [&] { m.UPDATE("TEMPERATURE", "", 1, 0.0); }, false},
      {"update on", [&] { m.UPDATE("TEMPERATURE", "", 1, 1.0); }, true},
      {"reset", [] { temperature_reset(); }, false},
  };
  for (const auto& c : cases) {
    c.write();
    EXPECT_EQ(sim_temperature_on(), c.on) << c.writer;
  }
}

}  // namespace
}  // namespace qx
