// Shared set-up of the urban-area tests: the soil fixture (units, messages,
// log in a temporary folder) with a fresh urban module, run context and
// kind table, urban-area records written in their fixed columns, and the
// groundwater row's exchange slots filled with stubs that record their
// calls.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "elements/soil/soil_fixture.h"
#include "elements/urban/urban.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "support/column_line.h"

namespace qx::test {

// The fields of one record of the urban-area file, as texts (blank: not
// written). The defaults make a source/sink area with a mean supply of 0, a
// retention of 2 h, a percentage split of 25 %, a mean demand of 0, all of
// the water used consumed and a demand-series factor of 1.
struct UrbRec {
  std::string mode, key = "U001", zukind = "1", zumean, zu_jgg, zu_wgg, zu_series, retention = "2",
                    splitkind = "2", threshold, sharpness, percent = "25", qz, qa, gwmode, dekind = "1", qm, de_jgg,
                    de_wgg, de_series, useshare = "1", gwmax, gwcycle, zrefactor = "1", gwshare;
  std::string line() const {
    return ColumnLine{}
        .num(3, 1, mode)
        .chr(4, key)
        .num(11, 3, zukind)
        .num(16, 6, zumean)
        .num(23, 3, zu_jgg)
        .num(27, 3, zu_wgg)
        .num(33, 3, zu_series)
        .num(38, 5, retention)
        .num(46, 3, splitkind)
        .num(51, 6, threshold)
        .num(58, 5, sharpness)
        .num(64, 5, percent)
        .num(70, 6, qz)
        .num(76, 6, qa)
        .num(84, 1, gwmode)
        .num(85, 3, dekind)
        .num(89, 6, qm)
        .num(96, 3, de_jgg)
        .num(100, 3, de_wgg)
        .num(106, 3, de_series)
        .num(110, 6, useshare)
        .num(117, 6, gwmax)
        .num(124, 3, gwcycle)
        .num(128, 6, zrefactor)
        .num(134, 6, gwshare)
        .l;
  }
};

// A curve line below a curve record.
inline std::string urb_point(const std::string& qz, const std::string& qa) {
  return ColumnLine{}.num(70, 6, qz).num(76, 6, qa).l;
}

// What the steps asked of and gave to groundwater.
struct UrbGroundwaterCalls {
  std::vector<std::pair<int32_t, float>> withdraw, add;
  float available = 1e9f;  // the most a withdrawal gives over the step [m3/s]
};
inline UrbGroundwaterCalls g_urb_grw;

class UrbanTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    clear_messages();  // a case of a table starts with no messages
    warning_ = false;
    urban_reset();
    run_context_reset();
    element_kind_table_reset();
    g_urb_grw = UrbGroundwaterCalls{};
  }
  void TearDown() override {
    urban_reset();
    run_context_reset();
    element_kind_table_reset();
    SoilTest::TearDown();
  }

  // The urban-area file of the lines (after a [SETTINGS] section with the
  // layout text when `version` is not empty), open on its unit, and n areas.
  void urb_file(std::initializer_list<std::string> lines, const std::string& version = "2.1", int32_t n = 1) {
    std::string text;
    if (!version.empty()) text = "[SETTINGS]\r\nVERSION=" + version + "\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    urb_open(text);
    ASSERT_TRUE(URB_ALLOCATE(n));
  }
  // The text as the urban-area file, open on its unit.
  void urb_open(const std::string& text) {
    FILE_CLOSE(URB_FILE_UNIT);
    open(URB_FILE_UNIT, "Sys.URB", text);
  }
  // Takes a new slot and reads the key into it, with the outlet keys.
  bool read(const std::string& key, const std::string& out1 = "", const std::string& out2 = "") {
    ElementReadArgs a;
    a.object_index = URB_NEWID();
    a.element_index = a.object_index + 10;
    a.key = key;
    a.outflow_keys = {FixedText<4>(out1), FixedText<4>(out2), FixedText<4>("")};
    a.warning = &warning_;
    last_ = a.object_index;
    bool error = false;
    return URB_READ(a, error) && !error;
  }
  // The groundwater row's look-up and exchange slots as stubs: G001 is
  // storage 4, G002 storage 7.
  static void groundwater_stubs() {
    ElementKindOps& g = element_kind_table().grw;
    g.FIND = [](std::string_view key) { return key == "G001" ? 4 : key == "G002" ? 7 : 0; };
    static const GroundwaterExchangeOps ops{
        .ADDINFLOW = [](int32_t, float) {},
        .WITHDRAW = [](int32_t, float) { return 0.0f; },
        .VOLUME = [](int32_t) { return 0.0; },
    };
    g.groundwater = &ops;
  }
  // An exchange whose storages 1..7 each hold what gives `available` over
  // the step, and the step's records of it into g_urb_grw.
  GroundwaterExchange& exchange(int32_t dtsec) {
    volumes_.assign(7, static_cast<double>(g_urb_grw.available) * dtsec / 1000.0);
    exchange_.clear();
    exchange_.start_pass(volumes_, dtsec);
    return exchange_;
  }
  void note_exchange() {
    for (const GroundwaterTransfer& t : exchange_.transfers())
      (t.withdrawal ? g_urb_grw.withdraw : g_urb_grw.add).push_back({t.storage, t.discharge});
    exchange_.clear();
  }

  // One step of area i (the last read when 0) on 1 June 12:00, a Friday,
  // hourly; the two pairs come back.
  struct Out {
    std::array<float, 2> q{-1.0f, -1.0f}, t{-1.0f, -1.0f};
  };
  Out step(float inflow, int32_t step_no, int32_t i = 0, int32_t dtsec = 3600) {
    Out o;
    EXPECT_TRUE(URB_STEP(i > 0 ? i : last_, step_no, dtsec, 6, 1, 5, 12, inflow, 0.0f, 2, o.q, o.t,
                         exchange(dtsec)));
    note_exchange();
    return o;
  }
  URB_RECORD& rec(int32_t i = 0) { return *URB_GET(i > 0 ? i : last_); }

  bool warning_ = false;
  int32_t last_ = 0;
  std::vector<double> volumes_;  // [1000 m3]
  GroundwaterExchange exchange_;
};

}  // namespace qx::test
