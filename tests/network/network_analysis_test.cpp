#include "network/network_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// One element: key, kind, own area in hectares (catchments), inflow
// elements and outlets (1-based, 0 none), downstream keys and name.
struct AnalysisElem {
  AnalysisElem(std::string k, int32_t kind, float ha = 0.0f, std::array<int32_t, 8> in = {}, std::array<int32_t, 3> out = {},
    std::array<std::string, 3> out_keys = {}, std::string n = "")
      : key(std::move(k)), ksys(kind), hectares(ha), izu(in), iab(out), absys(std::move(out_keys)), name(std::move(n)) {}
  std::string key;
  int32_t ksys = 0;
  float hectares = 0.0f;
  std::array<int32_t, 8> izu{};
  std::array<int32_t, 3> iab{};
  std::array<std::string, 3> absys{};
  std::string name;
};

// The catchments' own areas by object index, as the area row reads them.
std::map<int32_t, float>* g_analysis_areas = nullptr;
constexpr AreaOps kAnalysisAreas{.GETAREA = [](int32_t idobj) { return g_analysis_areas->at(idobj); }};

class NetworkAnalysis : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    // The catchments' own areas by object index.
    g_analysis_areas = &areas_;
    element_kind_table().of(KSYS_EZG).area = &kAnalysisAreas;
  }
  // The records in network order; each element's object index is its
  // element number.
  void build(const std::vector<AnalysisElem>& es) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(es.size())));
    for (const AnalysisElem& e : es) {
      const int32_t slot = ELEM_NEWID();
      std::array<ElementKey, 3> absys;
      for (size_t k = 0; k < 3; ++k) absys[k] = e.absys[k];
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, e.name, e.key, e.ksys, 0, 0, 0, false, false, e.izu, e.iab,
                              absys));
      ELEM_GET(slot)->IDOBJ = slot;
      areas_[slot] = e.hectares;
    }
  }
  std::vector<int> messages() {
    unit_flush(7);
    return test::message_numbers(err_);
  }
  static float ae(int32_t i) { return ELEM_GET(i)->AE; }
  static float aet(int32_t i) { return ELEM_GET(i)->AET; }

  test::TempDir dir_;
  std::string err_;
  std::map<int32_t, float> areas_;
};

TEST_F(NetworkAnalysis, CatchmentSizesFollowTheWalkUpstream) {
  build({
      {"A1", KSYS_EZG, 200.0f},
      {"A2", KSYS_EZG, 300.0f},
      {"A3", KSYS_EZG, 100.0f, {1, 2}},  // 1 + 2 + 3 km2
      {"S1", KSYS_TRS, 0.0f, {3}},
      // An inflow element is marked but not walked through.
      {"A4", KSYS_EZG, 700.0f},
      {"E1", KSYS_EIN, 0.0f, {5}},
      {"T1", KSYS_TAL, 0.0f, {6}},
      // Catchments above a groundwater element do not count below it.
      {"A5", KSYS_EZG, 400.0f},
      {"G1", KSYS_GRW, 0.0f, {8}},
      {"A6", KSYS_EZG, 50.0f},
      {"S2", KSYS_TRS, 0.0f, {9, 10}},
      {"S3", KSYS_TRS, 0.0f, {11}},
      // A catchment reached along two paths counts once.
      {"A7", KSYS_EZG, 100.0f},
      {"S4", KSYS_TRS, 0.0f, {13}},
      {"S5", KSYS_TRS, 0.0f, {13}},
      {"S6", KSYS_TRS, 0.0f, {14, 15, 13}},
  });
  ELEMENT_RECORD* g = ELEM_GET(9);
  g->AE = 9.0f;
  g->AET = 0.5f;
  ELEM_CATCHSIZE(ELEM_COUNT());
  const struct {
    int32_t i;
    float ae, aet;
  } want[] = {{1, 2.0f, 2.0f}, {2, 3.0f, 3.0f}, {3, 1.0f, 6.0f}, {4, 0.0f, 6.0f}, {6, 0.0f, 0.0f},
              {7, 0.0f, 0.0f}, {9, 0.0f, 0.5f}, {11, 0.0f, 0.5f}, {12, 0.0f, 0.5f}, {16, 0.0f, 1.0f}};
  for (const auto& w : want) {
    EXPECT_EQ(ae(w.i), w.ae) << ELEM_KEY(w.i).view();
    EXPECT_EQ(aet(w.i), w.aet) << ELEM_KEY(w.i).view();
  }

  // One element alone.
  for (int32_t i = 1; i <= ELEM_COUNT(); ++i) ELEM_GET(i)->AE = ELEM_GET(i)->AET = -1.0f;
  ELEM_CATCHSIZE(ELEM_COUNT(), 3);
  EXPECT_EQ(ae(3), 1.0f);
  EXPECT_EQ(aet(3), 6.0f);
  EXPECT_EQ(aet(4), -1.0f);
  // Outside 1..n: all of them.
  ELEM_CATCHSIZE(ELEM_COUNT(), 0);
  EXPECT_EQ(aet(4), 6.0f);
  EXPECT_EQ(messages(), std::vector<int>{});
}

// The areas are added in index order, whatever order the walk meets them
// in: 1e8 + 1 rounds to 1e8 in single precision (its spacing there is 8),
// so 1e8 + 1 - 1e8 gives 0 where -1e8 + 1e8 + 1 would give 1. Links to no
// element (9, -1) are passed over.
TEST_F(NetworkAnalysis, AreasAreSummedInIndexOrder) {
  for (const std::array<int32_t, 8> izu : {std::array<int32_t, 8>{1, 2, 3}, std::array<int32_t, 8>{3, 2, 1},
                                           std::array<int32_t, 8>{3, 1, 2}, std::array<int32_t, 8>{2, 0, 3, 9, -1, 1}}) {
    element_reset();
    build({{"A1", KSYS_EZG, 1e10f}, {"A2", KSYS_EZG, 100.0f}, {"A3", KSYS_EZG, -1e10f}, {"S1", KSYS_TRS, 0.0f, izu}});
    ELEM_CATCHSIZE(4);
    EXPECT_EQ(aet(4), 0.0f) << izu[0] << izu[1] << izu[2];
  }
}

TEST_F(NetworkAnalysis, ListingOfTheNetwork) {
  build({{"A1", KSYS_EZG, 0.0f, {}, {2, 0, 0}, {"S1", "", ""}, "Upper catchment"},
         {"S1", KSYS_TRS, 0.0f, {1}, {}, {}, "Reach to the outlet of it all"}});
  const std::string path = dir_.path().string() + "/";
  // An existing listing is replaced.
  dir_.write("Sys.S1.sys", "old listing\nwith more lines than the new one\n\n\n\n\n");
  ELEM_WRITESYS(1000, "  ", path, "Sys  ");
  EXPECT_EQ(test::TempDir::read(dir_.file("Sys.S1.sys")),
            "#    ID, Key,Downstream elements,Name of element\n"
            "#     -,   -,   1,     1,   2,     2,   3,     3, ,-\n"
            "      1,  A1,  S1,     2,    ,     0,    ,     0, ,Upper catchment        \n"
            "      2,  S1,    ,     0,    ,     0,    ,     0, ,Reach to the outlet of \n");
  EXPECT_FALSE(unit_is_connected(1000));

  // A name given names the file.
  ELEM_WRITESYS(1000, "A1", path, "Sys");
  EXPECT_TRUE(std::filesystem::exists(dir_.file("Sys.A1.sys")));
  // A file that cannot be opened is skipped without a message.
  ELEM_WRITESYS(1000, "", path + "missing/", "Sys");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("missing")));
  EXPECT_EQ(messages(), std::vector<int>{});
}

}  // namespace
}  // namespace qx
