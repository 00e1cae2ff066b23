// Shared set-up of the groundwater tests: the soil fixture (units,
// messages, log in a temporary folder) with an hourly run, elements of a
// flow network by key, and groundwater-file lines in their fixed columns.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/groundwater/groundwater.h"
#include "elements/soil/soil_fixture.h"
#include "network/element_container.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "support/column_line.h"

namespace qx::test {

// One line of layout "1.0": key at column 3, the six numbers in fields of
// 6 from column 36 on, the name at column 78.
struct GrwValues {
  std::string area = "2", width = "500", bottom = "20", initial = "8", spill = "5", kf = "1";
};
inline std::string grw_line(const std::string& key, const GrwValues& v = {}, const std::string& name = "Aquifer",
                            const std::string& mark = " ") {
  return ColumnLine{}
      .chr(1, mark)
      .chr(3, key)
      .num(36, 6, v.area)
      .num(43, 6, v.width)
      .num(50, 6, v.bottom)
      .num(57, 6, v.initial)
      .num(64, 6, v.spill)
      .num(71, 6, v.kf)
      .chr(78, name)
      .l;
}

class GroundwaterTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    run_context_fill().dtsec = 3600;
    run_context_fill().dtmin = 60;
  }

  // A fresh groundwater module with empty message files, for the next case
  // of a table.
  void restart() {
    groundwater_reset();
    FILE_CLOSE(GRW_FILE_UNIT);
    clear_messages();
    error_ = false;
    warning_ = false;
  }

  // The elements of a flow network, at positions 1, 2, ... in this order.
  void elements(std::initializer_list<std::string> keys) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(keys.size())));
    const std::array<int32_t, 8> izu{};
    const std::array<int32_t, 3> iab{};
    const std::array<ElementKey, 3> absys{};
    int32_t i = 0;
    for (const std::string& k : keys) {
      ++i;
      const int32_t ksys = k[0] == 'G' ? KSYS_GRW : k[0] == 'S' ? KSYS_TRS : KSYS_EZG;
      ASSERT_TRUE(ELEM_CREATE(ELEM_NEWID(), i, i, "Element " + k, k, ksys, 0.0f, 0.0f, 0, false, true, izu, iab,
                              absys));
    }
  }

  // The groundwater file of the layout and lines, open on its unit.
  void grw_file(std::initializer_list<std::string> lines, const std::string& version = "1.0") {
    std::string text = "[SETTINGS]\r\nVERSION=" + version + "\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    open(GRW_FILE_UNIT, "Sys.GRW", text);
  }

  // Creates the next storage and reads the key into it with the outlet
  // keys; the set-up's error status is error_.
  bool read(const std::string& key, const std::string& out1 = "S001", const std::string& out2 = "") {
    last_ = GRW_CREATE();
    return GRW_READ(last_, key, GRW_FILE_UNIT, error_, warning_, out1, out2);
  }

  // n storages of the given lines, each read with its outlet keys.
  struct Storage {
    std::string key, out1 = "S001", out2 = "";
    GrwValues v = {};
  };
  void storages(const std::vector<Storage>& list) {
    std::string text = "[SETTINGS]\r\nVERSION=1.0\r\n";
    for (const Storage& s : list) text += grw_line(s.key, s.v) + "\r\n";
    open(GRW_FILE_UNIT, "Sys.GRW", text);
    ASSERT_TRUE(GRW_ALLOCATE(static_cast<int32_t>(list.size())));
    for (const Storage& s : list) ASSERT_TRUE(read(s.key, s.out1, s.out2)) << s.key;
  }

  GRW_OBJECT& obj(int32_t i) { return *GRW_GET(i); }

  bool error_ = false;
  bool warning_ = false;
  int32_t last_ = 0;
};

}  // namespace qx::test
