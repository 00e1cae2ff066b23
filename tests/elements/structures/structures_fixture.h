// Shared set-up of the hydraulic-structure tests: the soil fixture (units,
// messages, log in a temporary folder) with a fresh structures module and
// run context, structure lines written in their fixed columns, the reading
// of a whole file as the set-up does it, and controls with given values.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "elements/soil/soil_fixture.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "network/run_context.h"

namespace qx::test {

// One line of a structures file: numbers right-aligned in their columns.
struct HyaLineText {
  std::string l = " ";
  HyaLineText& num(size_t col, size_t w, const std::string& v) {
    if (v.empty()) return *this;
    if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
    l.replace(col - 1 + w - v.size(), v.size(), v);
    return *this;
  }
  HyaLineText& head(const std::string& id, const std::string& ktr, const std::string& kind) {
    return num(4, 3, id).num(11, 3, ktr).num(17, 3, kind);
  }
};

struct HyaWeir {
  std::string id = "1", ktr = "5", type = "1", crest = "100.0", width = "10.0", mu = "0.6", crest_ktr = "";
};
inline std::string hya_weir(const HyaWeir& w) {
  return HyaLineText{}.head(w.id, w.ktr, "1").num(23, 3, w.type).num(27, 7, w.crest).num(35, 5, w.width).num(41, 4, w.mu).num(47, 3, w.crest_ktr).l;
}

struct HyaSection {
  std::string inlet = "100.0", length = "100.0", diameter = "1000", area = "", perimeter = "", kb = "1.0",
              zeta = "0.5";
};
inline HyaLineText& hya_section_columns(HyaLineText& t, const HyaSection& s) {
  return t.num(51, 6, s.inlet).num(58, 6, s.length).num(65, 5, s.diameter).num(71, 5, s.area).num(77, 5, s.perimeter).num(83, 5, s.kb).num(89, 5, s.zeta);
}
inline std::string hya_pipe(const std::string& id, const std::string& ktr, const HyaSection& s) {
  HyaLineText t;
  t.head(id, ktr, "2");
  return hya_section_columns(t, s).l;
}
inline std::string hya_section(const HyaSection& s) {
  HyaLineText t;
  return hya_section_columns(t, s).l;
}

struct HyaPower {
  std::string id = "3", ktr = "5", P = "1000", qmax = "10", qmin = "1", wspmin = "100.0", c = "0", share = "0",
              eta = "0.9";
};
inline std::string hya_power(const HyaPower& p) {
  return HyaLineText{}.head(p.id, p.ktr, "3").num(96, 6, p.P).num(103, 5, p.qmax).num(109, 5, p.qmin).num(115, 7, p.wspmin).num(123, 5, p.c).num(129, 5, p.share).num(135, 5, p.eta).l;
}
inline std::string hya_point(const std::string& share, const std::string& eta) {
  return HyaLineText{}.num(129, 5, share).num(135, 5, eta).l;
}

class StructuresTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    // A case that a test starts again begins without the messages before.
    clear_messages();
    structures_reset();
    run_context_reset();
  }
  void TearDown() override {
    structures_reset();
    run_context_reset();
    SoilTest::TearDown();
  }

  // The structures file of these lines, open on its unit.
  void hya_file(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    open(HYA_FILE_UNIT, "Sys.HYA", text);
  }
  // Counts, allocates and reads the open file as the set-up does; the
  // result of the reading.
  bool read_all() {
    int32_t nwer = 0, nror = 0, npow = 0;
    const int32_t n = HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow);
    EXPECT_EQ(n, nwer + nror + npow);
    EXPECT_TRUE(HYA_ALLOCATE(n));
    EXPECT_TRUE(nwer == 0 || HWER_ALLOCATE(nwer));
    EXPECT_TRUE(nror == 0 || HROR_ALLOCATE(nror));
    EXPECT_TRUE(npow == 0 || HPOW_ALLOCATE(npow));
    error_ = warning_ = false;
    return HYA_READ(HYA_FILE_UNIT, error_, warning_);
  }
  // Controls with these ids and current values (index 1).
  void controls(std::initializer_list<std::pair<int32_t, float>> values) {
    ASSERT_TRUE(KTR_ALLOCATE(static_cast<int32_t>(values.size())));
    for (const auto& [id, value] : values) {
      KTR_LINE l;
      l.ID = id;
      l.KEY.assign("P001");
      l.TYP.assign("A");
      const int32_t slot = KTR_NEWSLOT();
      ASSERT_GT(slot, 0);
      ASSERT_TRUE(KTR_CREATE(slot, l));
      KTR_SETFAKTOR(slot, value);
    }
  }
  // The lines of the error file.
  std::vector<std::string> error_lines() {
    std::vector<std::string> out;
    std::string t = error_text();
    for (size_t p = 0; p < t.size();) {
      const size_t e = t.find('\n', p);
      out.push_back(t.substr(p, e == std::string::npos ? std::string::npos : e - p));
      if (e == std::string::npos) break;
      p = e + 1;
    }
    return out;
  }

  bool error_ = false, warning_ = false;
};

}  // namespace qx::test
