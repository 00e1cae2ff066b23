// Setting parameters of elements, controls and annual cycles by key.
#include "network/element_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

// The updates the stand-in kinds receive, under their kind names; each
// reports the update as applied.
std::vector<std::string>* g_parameter_calls = nullptr;
// The kind is a template argument because a plain function in the kind table has no other way to
// know under which kind it was entered. For the same reason the calls go to a global list.
template <int32_t K>
int32_t record_update(int32_t idobj, std::string_view key, std::string_view, int32_t n, std::span<const double> v) {
  // Gives for example "TAL 1 VOL 1 2.500000"; std::to_string writes six decimals. The value is
  // added only for n > 0, so an empty span is not read. The name argument is left out of the text.
  g_parameter_calls->push_back(std::string(KIND_NAME(K)) + " " + std::to_string(idobj) + " " + std::string(key) +
                               " " + std::to_string(n) + (n > 0 ? " " + std::to_string(v[0]) : ""));
  return 1;
}

// Six elements whose ways of being found cannot be confused: slots run from 1 to 6, element
// numbers from 11 to 16, and object index 3 occurs in a reach, a catchment and a reservoir, so
// only the kind can tell these apart.
class ElementParameters : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    // Slot: key, kind, object index, element number.
    const struct {
      const char* key;
      int32_t ksys, idobj, nrelem;
    } es[] = {{"S001", KSYS_TRS, 3, 11}, {"T001", KSYS_TAL, 1, 12}, {"A001", KSYS_EZG, 3, 13}, {"T002", KSYS_TAL, 2, 14}, {"T003", KSYS_TAL, 3, 15}, {"V001", KSYS_VER, 1, 16}};
    const std::array<int32_t, 8> izu{};
    const std::array<int32_t, 3> iab{};
    const std::array<ElementKey, 3> absys{};
    ASSERT_TRUE(ELEM_ALLOCATE(6));
    for (const auto& e : es) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, e.nrelem, "n", e.key, e.ksys, 0, 0, 0, false, false, izu, iab, absys));
      ELEM_GET(slot)->IDOBJ = e.idobj;
    }
    ElementKindTable& t = element_kind_table();
    // The setters write through this pointer, so it must lead to the running test's list before
    // the first update.
    g_parameter_calls = &calls_;
    t.tal.UPDATE = record_update<KSYS_TAL>;
    t.of(KSYS_EZG).UPDATE = record_update<KSYS_EZG>;  // applied, yet counted as not done
    t.trs.UPDATE = record_update<KSYS_TRS>;  // never called: reaches have no setter
    // Static, because the kind table keeps only a pointer to it and uses it after SetUp has
    // returned. The same holds for the curve table below.
    static constexpr StorageOps reservoir_functions{
        .FKTFORKEY = [](int32_t idobj, std::string_view key, std::string_view name) {
          // Reservoir 2 has function 40 with the key "F01".
          return (idobj == 2 && name == "F01" && (key == "FKT" || key == "FKT_REPLACE")) ? 40 : 0;
        }};
    // Accepts one object and one key only, so a refusal can be caused by either.
    static constexpr CurveOps diversion_curve{
        .SETKNL = [](int32_t idobj, std::string_view key, std::string_view, int32_t, std::span<const double>) {
          return idobj == 1 && key == "VER_KNL";
        }};
    t.tal.storage = &reservoir_functions;
    t.ver.curve = &diversion_curve;
  }
  std::vector<std::string> calls_;
};

TEST_F(ElementParameters, TheElementIsFoundByIndexNumberOrObjectAndKind) {
  const std::array<double, 1> v{2.5};
  const struct {
    const char* family;
    // A 0 means that this way of finding the element is not used. In the second case element 1 is
    // the reach S001; object index 2 and number 14 would both lead to T002, yet the result stays 0
    // because the index decides.
    int32_t element, idobj, iddb;
    int32_t result;
    const char* call;  // nullptr: no setter called
  } cases[] = {
      {"TAL", 2, 0, 0, 1, "TAL 1 VOL 1 2.500000"},
      // A reach by index has no setter; the look-up does not go on.
      {"TAL", 1, 2, 14, 0, nullptr},
      {"TAL", 0, 0, 14, 1, "TAL 2 VOL 1 2.500000"},
      // The third reservoir, not the reach or the catchment with object index 3.
      {"TAL", 0, 3, 0, 1, "TAL 3 VOL 1 2.500000"},
      {"EZG", 0, 3, 0, 0, "EZG 3 VOL 1 2.500000"},
      {"", 0, 3, 0, 0, nullptr},
      {"TAL", 0, 0, 99, 0, nullptr},  // no element has the number
      {"TAL", 7, 0, 0, 0, nullptr},
  };
  // Result and call are compared separately: the catchment case expects its setter to be called
  // and the result still to be 0.
  for (const auto& c : cases) {
    calls_.clear();
    EXPECT_EQ(ELEM_SETPARAM(c.family, c.element, c.idobj, c.iddb, "VOL", "Volume", 1, v), c.result)
        << c.family << c.element << c.idobj << c.iddb;
    EXPECT_EQ(calls_, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.family << c.element << c.idobj << c.iddb;
  }
}

TEST_F(ElementParameters, FamiliesOutsideTheNetwork) {
  std::vector<std::string> seen;
  // The functions set here capture the local list by reference, so they must not be called once
  // this test has ended.
  ModuleUpdateOps& m = module_update_ops();
  // The parameter key arrives as the kind, with 3 as its length for "FKT", and the parameter name
  // XSKAL arrives as the key.
  m.KTR_UPDATE = [&](int32_t iobj, int32_t iddb, int32_t len, std::string_view kind, std::string_view key,
                     double v) {
    seen.push_back("KTR " + std::to_string(iobj) + " " + std::to_string(iddb) + " " + std::to_string(len) + " " +
                   std::string(kind) + " " + std::string(key) + " " + std::to_string(v));
    return iobj == 4;
  };
  m.JGG_SETVALUES = [&](int32_t id, int32_t n, std::span<const int32_t> flags, std::span<const double> v) {
    std::string s = "JGG " + std::to_string(id) + " " + std::to_string(n);
    // One flag stands before each value, so two values give "1:7 1:8".
    for (int32_t k = 0; k < n; ++k) s += " " + std::to_string(flags[static_cast<size_t>(k)]) + ":" +
                                         std::to_string(static_cast<int>(v[static_cast<size_t>(k)]));
    seen.push_back(s);
    // Stands for a cycle of two values: three are passed on and recorded but refused, while none
    // at all is accepted.
    return id == 5 && n <= 2;
  };
  const std::array<double, 3> v{7, 8, 9};
  const struct {
    const char* family;
    int32_t idobj;
    const char* key;
    int32_t n;
    int32_t result;
    const char* call;
  } cases[] = {
      {"KTR", 4, "FKT", 1, 1, "KTR 4 0 3 FKT XSKAL 7.000000"},
      {"KTR", 9, "FKT", 1, 0, "KTR 9 0 3 FKT XSKAL 7.000000"},
      {"KTR", 4, "FKT", 0, 1, "KTR 4 0 3 FKT XSKAL 1.000000"},  // without a value: 1.0
      {"JGG", 5, "GGL_VALU", 2, 1, "JGG 5 2 1:7 1:8"},
      {"JGG", 5, "GGL_VALU", 3, 0, "JGG 5 3 1:7 1:8 1:9"},  // more values than the cycle holds
      {"JGG", 5, "GGL_VALU", 0, 1, "JGG 5 0"},
      {"JGG", 5, "GGL_VAL", 2, 0, nullptr},
      {"BOA", 1, "VOL", 1, 0, nullptr},
      {"EFL", 1, "VOL", 1, 0, nullptr},
  };
  // Element index and number are 0 throughout, so only family, object index and key choose the
  // target. GGL_VAL is one letter short of the accepted key and reaches no function.
  for (const auto& c : cases) {
    seen.clear();
    calls_.clear();
    EXPECT_EQ(ELEM_SETPARAM(c.family, 0, c.idobj, 0, c.key, "XSKAL", c.n, v), c.result) << c.family << c.n;
    EXPECT_EQ(seen, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.family << c.n;
    EXPECT_TRUE(calls_.empty());
  }
}

TEST_F(ElementParameters, ReservoirFunctionsAndForwarding) {
  // By index only when the reservoir has the function; else on by number.
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 4, 0, 0, "FKT_REPLACE", "F01"), 40);
  // Slot 2 is T001 with object 1, which has no F01, so the search goes on to number 14, T002 with
  // object 2, and finds 40. Without a number, as in the next line, it ends at 0. ELEM_SETPARAM
  // does not go on in this way.
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 2, 0, 14, "FKT_REPLACE", "F01"), 40);
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 2, 0, 0, "FKT_REPLACE", "F01"), 0);
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 0, 2, 0, "FKT", "F01"), 40);
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 0, 0, 13, "FKT", "F01"), 0);  // a catchment
  EXPECT_EQ(ELEM_FKTFORKEY("KTR", 4, 0, 0, "FKT_REPLACE", "F01"), 0);
  // The reservoir in slot 4 has F01, but QAB is not a key that asks for a function.
  EXPECT_EQ(ELEM_FKTFORKEY("TAL", 4, 0, 0, "QAB", "F01"), 0);

  const std::array<double, 1> v{1.0};
  EXPECT_EQ(ELEM_TALUPDATE(2, "QM", "", 1, v), 1);
  EXPECT_EQ(ELEM_TALUPDATE(3, "QM", "", 1, v), 0);  // a catchment
  EXPECT_EQ(ELEM_TALUPDATE(0, "QM", "", 1, v), 0);
  EXPECT_EQ(ELEM_TALUPDATE(7, "QM", "", 1, v), 0);
  // One entry for four attempts: the catchment and the two slots out of range are turned away
  // before any setter runs. Slot 2 appears as object 1.
  EXPECT_EQ(calls_, std::vector<std::string>{"TAL 1 QM 1 1.000000"});
  EXPECT_EQ(ELEM_TALFKTFORKEY(4, "FKT", "F01"), 40);
  EXPECT_EQ(ELEM_TALFKTFORKEY(6, "FKT", "F01"), 0);
  // Slot 6 is the diversion V001 with object 1. Of the two refusals below, the first is due to the
  // key, the second to slot 2 being a reservoir.
  EXPECT_TRUE(ELEM_VERSETKNL(6, "VER_KNL", "", 1, v));
  EXPECT_FALSE(ELEM_VERSETKNL(6, "QAB", "", 1, v));
  EXPECT_FALSE(ELEM_VERSETKNL(2, "VER_KNL", "", 1, v));
}

}  // namespace
}  // namespace qx
