// The groundwater storages in the program: read in the set-up's first walk
// with their outlet and spill elements, and reached through their row of
// the module-wide objects, their kind's storage columns and exchange slots.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/system_network.h"
#include "app_fixture.h"
#include "elements/groundwater/groundwater.h"
#include "elements/groundwater/groundwater_kind.h"
#include "network/element_container.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "support/column_line.h"
#include "support/network_lines.h"

namespace qx {
namespace {

class GroundwaterWiring : public test::SetupTest {
 protected:
  void project(const std::string& grw) {
    ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                       "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[FILES]\r\nMax=N\r\n"),
              1);
    // G1 drains into the point P1 and spills to the point P2.
    dir_.write("Sys.SYS", test::sys_file({{.key = "P2", .out1 = "P1"},
                                          {.key = "P1", .out1 = "ZPG1"},
                                          {.key = "G1", .out1 = "P1", .out2 = "P2"},
                                          {.key = "ZPG1"}}));
    if (!grw.empty()) dir_.write("Sys.GRW", grw);
  }
  static std::string grw_file() {
    const std::string line = test::ColumnLine{}
                                 .chr(3, "G1")
                                 .num(36, 6, "2")
                                 .num(43, 6, "500")
                                 .num(50, 6, "20")
                                 .num(57, 6, "8")
                                 .num(64, 6, "5")
                                 .num(71, 6, "1")
                                 .chr(78, "Aquifer")
                                 .l;
    return "[SETTINGS]\r\nVERSION=1.0\r\n" + line + "\r\n";
  }
};

TEST_F(GroundwaterWiring, TheFirstWalkReadsTheStoragesWithTheirElements) {
  register_groundwater_kind(element_kind_table(), module_object_ops(ModuleObject::GRW));
  project(grw_file());
  KindFiles kinds{};
  read_network(kinds);
  ASSERT_FALSE(error_) << errors().size();
  ASSERT_EQ(GRW_COUNT(), 1);
  const GRW_OBJECT& g = *GRW_GET(1);
  EXPECT_EQ(g.CKENSYS.view(), "G1");
  EXPECT_EQ(g.OUTIDX, ELEM_FIND("P1"));
  EXPECT_EQ(g.SPILLIDX, ELEM_FIND("P2"));
  EXPECT_EQ(ELEM_GET(ELEM_FIND("G1"))->IDOBJ, 1);

  // The run: its start, a pass, and the outflow at P1.
  run_context_fill().dtsec = 3600;
  const ModuleObjectOps& h = module_object_ops(ModuleObject::GRW);
  ASSERT_TRUE(h.START());
  ASSERT_TRUE(h.PRESTEP());
  // A withdrawal of 1 m3/s over the hour through the row's exchange slots,
  // which also tell the volume the storage holds.
  const GroundwaterExchangeOps& x = *element_kind_table().grw.groundwater;
  EXPECT_EQ(x.VOLUME(1), 24000.0);
  EXPECT_EQ(x.WITHDRAW(1, 1.0f), 1.0f);
  EXPECT_NEAR(g.VOL, 24000.0 - 3.6, 1e-6);  // 3.6 in single precision
  EXPECT_EQ(x.VOLUME(1), g.VOL);
  EXPECT_EQ(x.VOLUME(2), 0.0);  // no such storage
  ASSERT_TRUE(h.STEP());
  EXPECT_GT(g.QGW, 0.0f);
  EXPECT_EQ(h.INFLOW(ELEM_FIND("P1")), g.QGW);
  EXPECT_EQ(h.INFLOW(ELEM_FIND("P2")), 0.0f);  // below the spill height

  EXPECT_EQ(module_object_ops(ModuleObject::GRW).COUNT(), 1);
  EXPECT_TRUE(module_object_ops(ModuleObject::GRW).STATE_WRITE(false, 0.0, 0.0));
  EXPECT_EQ(g.VOLSTART, g.VOL);
  std::vector<ResultName> names(150), units(150);
  FixedText<23> name;
  EXPECT_EQ(h.columns.OUTPUT(1, 150, names, units, name), 6);
  EXPECT_EQ(name.view(), "Aquifer");
  const ExtraOutputColumns& storage = element_kind_table().grw.extra_outputs->storage;
  EXPECT_EQ(storage.COUNT(1), 1);
  std::array<float, 1> vol{};
  EXPECT_EQ(storage.VALUES(1, vol), 1);
  EXPECT_EQ(vol[0], static_cast<float>(g.VOL));
}

TEST_F(GroundwaterWiring, AStorageWithoutTheGroundwaterFile) {
  register_groundwater_kind(element_kind_table(), module_object_ops(ModuleObject::GRW));
  project("");
  KindFiles kinds{};
  read_network(kinds);
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{11});
}

}  // namespace
}  // namespace qx
