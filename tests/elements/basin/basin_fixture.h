// Shared set-up of the basin tests: the structures fixture (units,
// messages, log, structures and controls) with fresh basin, function and
// curve modules, the lines of a basins file in their columns, and basins
// made directly with a storage curve and release tables.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "elements/basin/basin.h"
#include "elements/structures/structures_fixture.h"
#include "model/functions.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "timeseries/date_value.h"

namespace qx::test {

// A field right-aligned (or left-aligned) in columns col..col+w-1.
inline std::string bek_put(std::string l, size_t col, size_t w, const std::string& v, bool left = false) {
  if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
  const std::string f = left ? v + std::string(w > v.size() ? w - v.size() : 0, ' ')
                             : std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
  l.replace(col - 1, w, f.substr(0, w));
  return l;
}
inline std::string bek_line(const std::string& key, const std::string& mode, const std::string& capacity,
                            const std::string& nfun, const std::string& start) {
  std::string l = bek_put(" ", 4, 4, key, true);
  l = bek_put(l, 11, 3, mode);
  l = bek_put(l, 17, 8, capacity);
  l = bek_put(l, 26, 3, nfun);
  return bek_put(l, 41, 10, start);
}
inline std::string bek_point(const std::string& level, const std::string& volume, const std::string& area) {
  return bek_put(bek_put(bek_put(" ", 42, 7, level), 50, 10, volume), 61, 8, area);
}
inline std::string bek_end() { return bek_put(" ", 35, 4, "END", true); }
struct BekFunctionText {
  std::string target = "A003", control = "0", code = "Q01", letter1 = "J", letter2 = "N", digit = "3",
              source = "1", structure = "0";
};
inline std::string bek_function(const BekFunctionText& f) {
  std::string l = bek_put(" ", 31, 4, f.target, true);
  l = bek_put(l, 37, 3, f.control);
  l = bek_put(l, 42, 3, f.code, true);
  l = bek_put(l, 48, 1, f.letter1);
  l = bek_put(l, 50, 1, f.letter2);
  l = bek_put(l, 52, 1, f.digit);
  l = bek_put(l, 59, 3, f.source);
  return bek_put(l, 64, 3, f.structure);
}
// The storage curve of the reader tests: 100, 101, 102 mNN at 0, 0.5, 1.
inline std::vector<std::string> bek_curve() {
  return {bek_point("100.0", "0.0", "0.0"), bek_point("101.0", "0.5", "1.0"), bek_point("102.0", "1.0", "2.0"),
          bek_end()};
}

class BasinTest : public StructuresTest {
 protected:
  void SetUp() override {
    StructuresTest::SetUp();
    basin_reset();
    functions_reset();
    storage_curve_reset();
    run_error_reset();
  }
  void TearDown() override {
    basin_reset();
    functions_reset();
    storage_curve_reset();
    run_error_reset();
    StructuresTest::TearDown();
  }
  // The basins file of these lines, open on its unit.
  void bek_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    open(BEK_FILE_UNIT, "Sys.BEK", text);
  }
  // Reads basin `key` into a new slot of a container of one; its result.
  bool read_one(const std::string& key, const std::string& below = "A003") {
    EXPECT_TRUE(BEK_ALLOCATE(1));
    const int32_t slot = BEK_NEWID();
    EXPECT_EQ(slot, 1);
    const std::array<FixedText<4>, 3> outflows{FixedText<4>(below), FixedText<4>(), FixedText<4>()};
    status_ = warning_ = false;
    return BEK_READ(slot, key, BEK_FILE_UNIT, outflows, status_, warning_);
  }

  // A basin in slot 1 of `nbasins` with a two-point curve 100 mNN (0) to
  // 104 mNN (capacity), content `content` [m3] at the start of the step.
  BEK_RECORD& basin(double capacity, double content, int32_t nfun, int32_t nbasins = 1) {
    EXPECT_TRUE(BEK_ALLOCATE(nbasins));
    EXPECT_EQ(BEK_NEWID(), 1);
    EXPECT_TRUE(FKNL_ALLOCATE(1));
    const std::array<float, 2> wsp{100.0f, 104.0f};
    const std::array<double, 2> vol{0.0, 1.0}, area{0.0, 0.0};
    EXPECT_TRUE(FKNL_CREATE(1, true, capacity, 2, wsp, vol, area));
    EXPECT_TRUE(BEK_CREATE(true, 1, capacity, content, 1, "B001", nfun));
    BEK_RECORD& r = *BEK_GETPTR(1);
    r.VOLBEK = {content, content};
    for (size_t k = 0; k < BEK_MAXFUN; ++k) {
      r.VORZ[k] = -1;
      r.IABSYS[k] = 1;
      r.SKALTYP[k] = BEK_SOURCE_TABLE;
    }
    r.KENFUN = {FixedText<3>("Q01"), FixedText<3>("Q02")};
    return r;
  }
  // Own tables of the functions module, linear between their points;
  // function i gets id i.
  void tables(const std::vector<std::pair<std::vector<double>, std::vector<double>>>& xy) {
    ASSERT_TRUE(FKT_ALLOCATE(static_cast<int32_t>(xy.size())));
    const std::array<double, 1> mmtt{DATE_JOIN(1990, 1, 1, 0, 0)};
    for (size_t k = 0; k < xy.size(); ++k) {
      const int32_t id = FKT_FREESLOT();
      ASSERT_TRUE(FKT_NEW(id, id, 0, 0, false, 0.0, 3, true, false, 1, mmtt, false, "B001", k == 0 ? "Q01" : "Q02"));
      ASSERT_TRUE(FKT_SETTABLE(id, 1, static_cast<int32_t>(xy[k].first.size()), xy[k].first, xy[k].second));
    }
    ASSERT_TRUE(FKT_START(DATE_JOIN(1990, 1, 1, 0, 0)));
  }
  // One step of basin 1 as the pass makes it.
  bool step(float inflow, int32_t dt = 3600) {
    q_ = {-1.0f, -1.0f};
    qt_ = {-1.0f, -1.0f};
    return BEK_STEP(1, "01.01.2001 00:00", dt, inflow, 2, q_, qt_);
  }

  bool status_ = false;
  std::array<float, 2> q_{}, qt_{};
};

}  // namespace qx::test
