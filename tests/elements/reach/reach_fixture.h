// Shared set-up of the routing-reach tests: the soil fixture (units,
// messages, log in a temporary folder) with fresh reach, run-context and
// element-kind modules, and reach-file lines written in their fixed columns.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "core/file_units.h"
#include "elements/reach/reach.h"
#include "elements/soil/soil_fixture.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "support/column_line.h"

namespace qx::test {

// One line of a reach file.
using TrsLineText = ColumnLine;

// First lines of layout "2.0".
inline std::string trs_tfik(const std::string& key, const std::string& length, const std::string& t,
                            const std::string& loss = "0", const std::string& mq = "1") {
  return TrsLineText{}.chr(4, key).num(11, 3, "1").num(16, 6, length).num(23, 6, t).num(29, 5, loss).num(135, 6, mq).l;
}
inline std::string trs_tror(const std::string& key, const std::string& length, const std::string& d,
                            const std::string& a, const std::string& js, const std::string& kb,
                            const std::string& mq = "1", const std::string& loss = "0") {
  return TrsLineText{}.chr(4, key).num(11, 3, "2").num(16, 6, length).num(36, 5, d).num(41, 5, a).num(46, 5, js).num(51, 5, kb).num(56, 5, loss).num(135, 6, mq).l;
}
// A channel row of layout "2.0": level, widths and Strickler values, loss
// and mark; the first line also carries kind, length, slope and base level.
struct TrsChannelRow {
  std::string level, bl, kl, br, kr, loss = "0", mark = " ";
};
inline std::string trs_channel_row(const TrsChannelRow& r, size_t loss_col = 97) {
  return TrsLineText{}.chr(64, r.mark).num(66, 6, r.level).num(72, 6, r.bl).num(78, 5, r.kl).num(84, 6, r.br).num(90, 5, r.kr).num(loss_col, 5, r.loss).l;
}
inline std::string trs_tger(const std::string& key, const std::string& length, const std::string& slope,
                            const std::string& base, const TrsChannelRow& row1, const std::string& mq = "1") {
  TrsLineText t{trs_channel_row(row1, 96)};
  return t.chr(4, key).num(11, 3, "3").num(16, 6, length).num(101, 5, slope).num(109, 6, base).num(135, 6, mq).l;
}
// A curve point of layout "2.0".
inline std::string trs_curve_row(const std::string& level, const std::string& a, const std::string& q,
                                 const std::string& loss = "0") {
  return TrsLineText{}.num(109, 6, level).num(115, 6, a).num(121, 6, q).num(127, 5, loss).l;
}
inline std::string trs_tknl(const std::string& key, const std::string& length, const std::string& base,
                            const std::string& a, const std::string& q, const std::string& loss = "0",
                            const std::string& mq = "1") {
  return TrsLineText{}.chr(4, key).num(11, 3, "4").num(16, 6, length).num(66, 6, base).num(115, 6, a).num(121, 6, q).num(127, 5, loss).num(135, 6, mq).l;
}

class ReachTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    reach_reset();
    run_context_reset();
    element_kind_table_reset();
    run_context_fill().dtsec = 3600;
    run_context_fill().dtmin = 60;
  }
  void TearDown() override {
    reach_reset();
    run_context_reset();
    element_kind_table_reset();
    SoilTest::TearDown();
  }

  std::string kal_path() { return dir_.file("Sys.KAL"); }
  void write_kal(const std::string& text) { dir_.write("Sys.KAL", text); }

  // The reach file of the given layout and records, open on its unit.
  void trs_file(const std::string& version, std::initializer_list<std::string> lines) {
    std::string text = "[SETTINGS]\r\nVERSION=" + version + "\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    open(TRS_FILE_UNIT, "Sys.TRS", text);
  }
  // Allocates n reaches (no calibration file).
  void allocate(int32_t n) { ASSERT_TRUE(TRS_ALLOCATE(n, kal_path())); }
  // Takes a new reach number and reads the key; the outlet-2 key optional.
  bool read(const std::string& key, const std::string& out2 = "") {
    ElementReadArgs a;
    a.object_index = TRS_NEWID();
    a.element_index = a.object_index + 10;
    a.key = key;
    a.outflow_keys[0] = "ZPG1";
    a.outflow_keys[1] = out2;
    a.warning = &warning_;
    last_ = a.object_index;
    return TRS_READ(a);
  }
  TRS_RECORD* reach() { return TRS_GET(last_); }
  TFIK_RECORD* tfik() { return reach_state().TFIKCONT.GET(reach()->KINDIDX); }
  TROR_RECORD* tror() { return reach_state().TRORCONT.GET(reach()->KINDIDX); }
  TGER_RECORD* tger() { return reach_state().TGERCONT.GET(reach()->KINDIDX); }
  TKNL_RECORD* tknl() { return reach_state().TKNLCONT.GET(reach()->KINDIDX); }

  bool warning_ = false;
  int32_t last_ = 0;
};

}  // namespace qx::test
