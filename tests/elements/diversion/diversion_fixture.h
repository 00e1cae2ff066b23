// Shared set-up of the diversion tests: the soil fixture (units, messages,
// log in a temporary folder) with a fresh diversion module and run context,
// and diversion-file lines written in their fixed columns.
#pragma once
#include <initializer_list>
#include <string>

#include "elements/diversion/diversion.h"
#include "elements/soil/soil_fixture.h"
#include "network/run_context.h"
#include "support/column_line.h"

namespace qx::test {

// One line of a diversions file.
using VerLineText = ColumnLine;

inline VerLineText ver_head(const std::string& key, int method, const std::string& active = " ") {
  return VerLineText{}.chr(4, key).chr(10, active).num(11, 3, std::to_string(method));
}
inline std::string ver_threshold(const std::string& key, const std::string& q, const std::string& accuracy = "") {
  return ver_head(key, 1).num(17, 6, q).num(23, 6, accuracy).l;
}
inline std::string ver_share(const std::string& key, const std::string& percent) {
  return ver_head(key, 2).num(32, 14, percent).l;
}
inline std::string ver_curve(const std::string& key, const std::string& qz, const std::string& qa) {
  return ver_head(key, 3).num(49, 6, qz).num(55, 6, qa).l;
}
inline std::string ver_point(const std::string& qz, const std::string& qa) {
  return VerLineText{}.num(49, 6, qz).num(55, 6, qa).l;
}
inline std::string ver_rule(const std::string& key, const std::string& q, int outlet, int control = 0, int jgg = 0,
                            int wgg = 0, int tgg = 0) {
  return ver_head(key, 4)
      .num(65, 3, std::to_string(control))
      .num(69, 5, std::to_string(outlet))
      .num(76, 6, q)
      .num(83, 3, std::to_string(jgg))
      .num(87, 3, std::to_string(wgg))
      .num(91, 3, std::to_string(tgg))
      .l;
}

class DiversionTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    clear_messages();  // a case of a table starts with no messages
    warning_ = false;
    diversion_reset();
    run_context_reset();
  }
  void TearDown() override {
    diversion_reset();
    run_context_reset();
    SoilTest::TearDown();
  }

  // The diversions file of the lines, open on its unit, and n diversions.
  void ver_file(std::initializer_list<std::string> lines, int32_t n = 1) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    open(VER_FILE_UNIT, "Sys.VER", text);
    ASSERT_TRUE(VER_ALLOCATE(n));
  }
  // Takes a new slot and reads the key into it.
  bool read(const std::string& key) {
    ElementReadArgs a;
    a.object_index = VER_NEWID();
    a.element_index = a.object_index + 10;
    a.key = key;
    a.warning = &warning_;
    last_ = a.object_index;
    return VER_READ(a);
  }
  // One step of the diversion last read on 1 June 12:00, a Friday.
  struct Split {
    float q1 = -1.0f, q2 = -1.0f, t1 = -1.0f, t2 = -1.0f, q3 = -1.0f;
  };
  Split step(float q, float qt, int32_t i = 0) {
    std::array<float, 3> out{-1.0f, -1.0f, -1.0f}, out2{-1.0f, -1.0f, -1.0f};
    EXPECT_TRUE(VER_STEP(i > 0 ? i : last_, 6, 1, 5, 12, q, qt, out, out2));
    return {out[0], out[1], out2[0], out2[1], out[2]};
  }

  bool warning_ = false;
  int32_t last_ = 0;
};

}  // namespace qx::test
