// Reservoirs in the system set-up: the kind's row reads the reservoir file
// of a project and passes the set-up guard with its start and step; a
// reservoir with dependent releases is refused, naming what is missing.
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/system_network.h"
#include "app_fixture.h"
#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_fixture.h"
#include "elements/reservoir/reservoir_kind.h"
#include "support/network_lines.h"

namespace qx {
namespace {

class ReservoirSetup : public test::SetupTest {
 protected:
  // Gauge P1 above reservoir T001 above the outlet, with the reservoir file.
  void reservoir_project(const std::vector<std::string>& tal) {
    ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                       "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[FILES]\r\nMax=N\r\n"),
              1);
    dir_.write("Sys.SYS", test::sys_file({{.key = "P1", .out1 = "T001"}, {.key = "T001", .out1 = "ZPG1"},
                                          {.key = "ZPG1"}}));
    std::string text = "[SETTINGS]\r\nVERSION=1.8\r\n";
    for (const std::string& l : tal) text += l + "\r\n";
    dir_.write("Sys.TAL", text);
  }
  void every_record_project() {
    reservoir_project({});
    dir_.write("Sys.TAL", test::tal_every_record_file());
    dir_.write("Sys.QAB", test::qab_every_record_file());
  }
  std::vector<std::string> valid_reservoir(const std::string& start = "500") {
    std::vector<std::string> lines = {test::tal_main({.start = start}), test::tal_count("T001", 0, 1, 0, 0)};
    for (const std::string& l : test::tal_curve()) lines.push_back(l);
    lines.push_back(test::tal_release({}));
    return lines;
  }
  void set_up_the_network() {
    KindFiles kinds{};
    read_network(kinds);
  }
  // The reservoir row with the bare reader (dependent releases taken) and a
  // start and a step that do nothing.
  void with_stand_in_run() {
    register_reservoir_kind(element_kind_table());
    element_kind_table().tal.READ = TAL_READ_ELEMENT;
    element_kind_table().tal.START = [](int32_t, const ElementStartArgs&) { return true; };
    element_kind_table().tal.STEP = [](int32_t, ElementStepArgs&) { return true; };
  }
};

TEST_F(ReservoirSetup, RowFillsTheSetUpAndTheRun) {
  register_reservoir_kind(element_kind_table());
  const ElementKindOps& tal = element_kind_table().tal;
  EXPECT_TRUE(tal.ALLOCATE && tal.PREPARE && tal.NEWID && tal.READ && tal.FREE);
  EXPECT_TRUE(tal.START && tal.STEP && tal.STATE_WRITE && tal.STATE_READ);
  ASSERT_NE(tal.storage, nullptr);
  EXPECT_TRUE(tal.storage->GETVOL && tal.storage->GETWSP);
}

TEST_F(ReservoirSetup, SystemWithAReservoirPassesTheGuard) {
  register_reservoir_kind(element_kind_table());
  reservoir_project(valid_reservoir());
  set_up_the_network();
  EXPECT_FALSE(error_) << console_.str();
  EXPECT_EQ(console_.str().find("is not available"), std::string::npos);
  EXPECT_TRUE(errors().empty());
}

// A reservoir with dependent releases is set up like any other.
TEST_F(ReservoirSetup, DependentReleasesAreSetUp) {
  register_reservoir_kind(element_kind_table());
  every_record_project();
  set_up_the_network();
  EXPECT_FALSE(error_) << console_.str();
  EXPECT_EQ(console_.str().find("is not available"), std::string::npos);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReservoirSetup, TheSetUpReadsTheReservoirsThroughTheRow) {
  with_stand_in_run();
  reservoir_project(valid_reservoir());
  set_up_the_network();
  EXPECT_FALSE(error_) << console_.str();
  const TAL_RECORD* t = TAL_GET(ELEM_GETOBJ(2));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ELEMNR, 2);
  EXPECT_EQ(TFKT_GET(t->FUNID[0])->IABNR, 1);  // the outlet below the reservoir
  EXPECT_EQ(reservoir_state().KNG_FKT.size(), 11u);
}

TEST_F(ReservoirSetup, FileOfEveryRecordKindPassesTheReading) {
  with_stand_in_run();
  every_record_project();
  set_up_the_network();
  EXPECT_FALSE(error_) << console_.str();
  EXPECT_TRUE(errors().empty());
  const TAL_RECORD* t = TAL_GET(ELEM_GETOBJ(2));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NFUN, 3);
  EXPECT_EQ(t->NGRZ, 1);
  EXPECT_EQ(t->NABH, 1);
  EXPECT_EQ(t->NQUAL, 1);
  EXPECT_EQ(TFKT_GET(t->FUNID[1])->QAB, (std::vector<float>{1.5f, 2.0f}));
  EXPECT_EQ(TFKT_GET(t->FUNID[2])->IGRZ, t->GRZID[0]);
  EXPECT_EQ(TAL_GETABHREC(t->ABHID[0])->FUNNR, 3);
}

TEST_F(ReservoirSetup, FaultyReservoirFailsTheSetUpWithItsMessage) {
  with_stand_in_run();
  reservoir_project(valid_reservoir("1500"));
  set_up_the_network();
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{2001});
}

}  // namespace
}  // namespace qx
