// Set-up of the function tests: fresh module states and a helper that
// creates functions directly in the container.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/functions.h"
#include "model_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {

// One dated curve; x and y need equal lengths, since make() passes x.size() as the count for both.
struct TestVariant {
  int32_t month = 1, day = 1;
  std::vector<double> x, y;
};

struct TestFunction {
  std::string kensys = "T001", fktkng = "Q01";
  std::vector<TestVariant> variants;
  bool linear = true, interpol_time = false, lxfaktor = false, aktout = false;
  double xfaktor = 0.0;
  int32_t type = 3;
};

inline DATE_VALUE day1990(int32_t month, int32_t day, int32_t hour = 0) { return DATE_JOIN(1990, month, day, hour, 0); }

class FunctionsTest : public ModelTest {
 protected:
  // Allocates room for all functions and creates them in order; ids 1..n.
  void make(const std::vector<TestFunction>& functions) {
    // A failed ASSERT leaves make() only; the calling test runs on.
    ASSERT_TRUE(FKT_ALLOCATE(static_cast<int32_t>(functions.size())));
    for (size_t k = 0; k < functions.size(); ++k) {
      const TestFunction& s = functions[k];
      std::vector<double> mmtt;
      for (const TestVariant& v : s.variants) mmtt.push_back(day1990(v.month, v.day));
      const int32_t slot = FKT_FREESLOT();
      // The slot doubles as the function's id, so the container must be empty when make() starts;
      // a function left over would shift the numbers the tests pass to rec().
      ASSERT_EQ(slot, static_cast<int32_t>(k + 1));
      // FKT_NEW gets the number of variants and their dates first; the points follow through
      // FKT_SETTABLE, which counts variants from 1.
      ASSERT_TRUE(FKT_NEW(slot, slot, 0, 0, s.lxfaktor, s.xfaktor, s.type, s.linear, s.interpol_time,
                          static_cast<int32_t>(s.variants.size()), mmtt, s.aktout, s.kensys, s.fktkng));
      for (size_t v = 0; v < s.variants.size(); ++v)
        ASSERT_TRUE(FKT_SETTABLE(slot, static_cast<int32_t>(v + 1), static_cast<int32_t>(s.variants[v].x.size()),
                                 s.variants[v].x, s.variants[v].y));
    }
  }
  // id must be one that make() created, as the pointer is dereferenced directly.
  const FKTRecord& rec(int32_t id) { return *FKT_GETREC(id); }
};

}  // namespace qx::test
