// The small accessors and output routines of the system module: element
// container and element fields set through the system, the variable-result
// line of a step and the display values.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "network/result_output_hooks.h"
#include "app/sim_maxima.h"
#include "app/sys_release.h"
#include "core/file_units.h"
#include "network/element_kinds.h"
#include "report_fixture.h"

namespace qx {
namespace {

// Builds small networks whose elements have chosen kinds. The operations of a kind are set in the
// element kind table by each test, so the system routines run without real reservoirs or reaches.
class SystemAccessors : public test::ReportTest {
 protected:
  // Elements of the given kinds, object index = element index.
  void kinds(std::initializer_list<std::pair<const char*, int32_t>> elems) {
    std::vector<Elem> list;
    for (const auto& [key, ksys] : elems) list.push_back({key, true, true});
    // Creates the elements first; only then can the second pass overwrite kind and object index in
    // their records.
    network(list);
    int32_t i = 0;
    for (const auto& [key, ksys] : elems) {
      ++i;
      ELEM_GET(i)->KSYS = ksys;
      ELEM_GET(i)->IDOBJ = i;
    }
  }
};

TEST_F(SystemAccessors, ElementContainerAndFieldsThroughTheSystem) {
  int32_t n = 3;
  EXPECT_TRUE(SYS_SETNELEM(1, n));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(sys().NELEM, 3);
  int32_t m = 2;
  EXPECT_FALSE(SYS_SETNELEM(5, m));  // no such system
  // The count is passed by reference and set to 0 when the system does not exist, so a caller
  // loses its old value.
  EXPECT_EQ(m, 0);

  // Clears what the calls above left behind before a network of two elements is built.
  element_reset();
  kinds({{"T001", KSYS_TAL}, {"S002", KSYS_TRS}});
  ELEMENT_RECORD* e = SYS_SETELEMOBJ(1, 2, 17);
  ASSERT_EQ(e, ELEM_GET(2));
  EXPECT_EQ(e->IDOBJ, 17);
  ASSERT_EQ(SYS_SETELEMBIL(1, 1, 4), ELEM_GET(1));
  EXPECT_EQ(ELEM_GET(1)->IDBIL, 4);
  // Index 3 lies past the two elements and 0 before the first; both give a null pointer, so
  // callers have to test the result.
  EXPECT_EQ(SYS_SETELEMOBJ(1, 3, 1), nullptr);
  EXPECT_EQ(SYS_SETELEMBIL(1, 0, 1), nullptr);
}

TEST_F(SystemAccessors, VariableLineOfAStep) {
  // A balance reservoir feeding a reach, the reach (no balance flag) and a
  // balance junction without downstream element.
  kinds({{"T001", KSYS_TAL}, {"S002", KSYS_TRS}, {"ZPG3", 9}});
  ELEM_GET(2)->LKNGBIL = false;
  // Only the first of the three outlets leads to an element, so of the outflows only 3.0 may
  // appear in the line; the 9.0 values must not.
  ELEM_GET(1)->IAB = {2, 0, 0};
  ELEM_GET(1)->QQAB[0] = {3.0f, 9.0f, 9.0f};
  ElementKindOps& tal = element_kind_table().tal;
  // The table stores the address of this object, hence static. GETWSP answers 301.5 only for a
  // volume passed in as 0, so any other value would show up as -1.
  static constexpr StorageOps reservoir{.GETVOL = [](int32_t, float) { return 2500.0; },
                                        .GETWSP = [](int32_t, double& volume) { return volume == 0.0 ? 301.5f : -1.0f; }};
  tal.storage = &reservoir;
  sys().AKTDATUM = "20010101 05:00:00";
  const struct {
    bool prob;
    std::string line;
  } cases[] = {{true, "*20010101 05:00   2500.00000    301.50000      3.00000"}, {false, "*20010101 05:00"}};
  for (const auto& c : cases) {
    sys().OUT_PRB = c.prob;
    ASSERT_EQ(FILE_OPEN_TEXT(30, path_ + "var.txt", 3), 1);
    // Starts at a wrong value to show that the first element resets the count.
    int32_t count = 99;
    // The three calls build one line together, and the last element completes it. The reservoir
    // gives volume, level and outflow, three values; the reach and the junction add none.
    for (int32_t i = 1; i <= 3; ++i) SYS_OUTVARLINE(sys(), 30, i, count);
    EXPECT_EQ(count, c.prob ? 3 : 0);
    FILE_CLOSE(30);
    EXPECT_EQ(file_lines("var.txt"), std::vector<std::string>{c.line});
  }
}

TEST_F(SystemAccessors, DisplayValuesByKind) {
  kinds({{"A001", KSYS_EZG}, {"S002", KSYS_TRS}, {"T003", KSYS_TAL}, {"E004", KSYS_EIN}, {"P005", 9}});
  sys().OUT_MAX = true;
  ASSERT_TRUE(MAX_ALLOCATE(5));
  for (int32_t i = 1; i <= 5; ++i) ASSERT_TRUE(MAX_CREATE(MAX_NEWID(), ELEM_KEY(i).full(), ELEM_GET(i)->KSYS));
  // Only the catchment and the inflow get maxima, as the other two kinds take their upper value
  // from a capacity.
  MAX_GET(1)->QAB[0][0] = 7.0f;
  MAX_GET(4)->QAB[0][0] = 2.5f;
  ELEM_GET(1)->QQAB[0][0] = 3.0f;
  ELEM_GET(2)->QQAB[0][0] = 4.0f;
  static constexpr CapacityOps reach_capacity{.QMAX = [](int32_t) { return 50.0f; }};
  static constexpr CapacityOps reservoir_capacity{.VOLMAX = [](int32_t) { return 5.0e6; }};
  element_kind_table().trs.capacity = &reach_capacity;
  element_kind_table().tal.capacity = &reservoir_capacity;
  static constexpr StorageOps reservoir_volume{.GETVOL = [](int32_t, float) { return 2.5e6; }};
  element_kind_table().tal.storage = &reservoir_volume;
  element_kind_table().ein.GETQ = [](int32_t, int32_t, int32_t) { return 1.5f; };
  std::array<float, 4> value{}, low{}, high{};
  // Filled with -1 so that the zeros expected below must have been written by the call.
  low.fill(-1.0f);
  // Four list places: the fifth element is left out.
  EXPECT_TRUE(SYS_DISPLAYVALUES(1, 5, value, low, high));
  // The reservoir volume is shown in thousands: 2.5e6 becomes 2500, and its capacity of 5.0e6
  // becomes 5000.
  EXPECT_EQ(value, (std::array<float, 4>{3.0f, 4.0f, 2500.0f, 1.5f}));
  EXPECT_EQ(low, (std::array<float, 4>{}));
  // The inflow without a reference discharge takes its outflow maximum.
  EXPECT_EQ(high, (std::array<float, 4>{7.0f, 50.0f, 5000.0f, 2.5f}));
  static constexpr CapacityOps inflow_reference{.REFQ = [](int32_t) { return 12.0f; }};
  element_kind_table().ein.capacity = &inflow_reference;
  sys().OUT_MAX = false;
  EXPECT_TRUE(SYS_DISPLAYVALUES(1, 4, value, low, high));
  // Without recorded maxima, catchment and inflow fall back to 1.0, even though the inflow now has
  // a reference discharge.
  EXPECT_EQ(high, (std::array<float, 4>{1.0f, 50.0f, 5000.0f, 1.0f}));
  sys().OUT_MAX = true;
  EXPECT_TRUE(SYS_DISPLAYVALUES(1, 4, value, low, high));
  // With maxima switched on again, the reference discharge of 12 takes precedence over the
  // recorded maximum of 2.5.
  EXPECT_FLOAT_EQ(high[3], 12.0f);
}

}  // namespace
}  // namespace qx
