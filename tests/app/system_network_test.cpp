#include "app/system_network.h"

#include <string>

#include "app/data_files.h"
#include "app/sim_maxima.h"
#include "app_fixture.h"
#include "elements/reach/reach_kind.h"
#include "support/network_lines.h"

namespace qx {
namespace {

using test::SysLine;

// The calls the stand-in readers record, and whether the catchment reader ran.
std::vector<std::string>* g_network_calls = nullptr;
bool g_network_read = false;

// A stand-in kind of code K: its calls are recorded under its kind name.
template <int32_t K>
void install_recording_kind(ElementKindOps& ops, int32_t nfun) {
  // K is a template argument, so the lambda can name its kind without a capture. g_network_calls
  // must point to a live vector before this or READ runs.
  ops.ALLOCATE = [](int32_t n) {
    g_network_calls->push_back(std::string(KIND_NAME(K)) + " alloc " + std::to_string(n));
    return true;
  };
  // Gives 1 at every call, which is enough for networks with a single element of the kind.
  ops.NEWID = [] { return 1; };
  ops.READ = [](const ElementReadArgs& a) {
    g_network_calls->push_back(std::string(KIND_NAME(K)) + " read " + std::string(a.key.view()) + " " +
                               std::string(a.outflow_keys[0].view()));
    return true;
  };
  // Static, because the row keeps only the address and is used after this function has returned.
  // Any nfun other than 4 leaves the kind without storage functions.
  static constexpr StorageOps four_functions{.NFUN = [](int32_t) { return 4; }};
  ops.storage = nfun == 4 ? &four_functions : nullptr;
  // Both are needed even though no time step is run: a kind lacking either one is refused before
  // its READ is called.
  ops.START = [](int32_t, const ElementStartArgs&) { return true; };
  ops.STEP = [](int32_t, ElementStepArgs&) { return true; };
}

class SystemNetwork : public test::SetupTest {
 protected:
  // A small project: environment, network and the given data files.
  void project(const std::vector<SysLine>& lines, std::initializer_list<const char*> exts) {
    // A failing ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                       "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[FILES]\r\nMax=N\r\n"),
              1);
    dir_.write("Sys.SYS", test::sys_file(lines));
    // A lone line end is enough, since these tests depend on the files being present and not on
    // their content.
    for (const char* e : exts) dir_.write(std::string("Sys") + e, "\r\n");
  }
};

TEST_F(SystemNetwork, OpensTheDataFilesOfASmallProject) {
  project({{.key = "A1"}}, {".EZG", ".KTR", ".JGG", ".POP", ".GRW"});
  KindFiles kinds{};
  SYS_OPEN_FILES(1, kinds, error_, warning_);
  EXPECT_FALSE(error_);
  // The array counts from 0 and the kind codes from 1, so kind 2 is at index 1 and kind 9 at index
  // 8.
  EXPECT_TRUE(kinds[1]);   // .EZG
  EXPECT_FALSE(kinds[2]);  // .TRS
  EXPECT_TRUE(kinds[8]);   // kind 9 has no file
  EXPECT_TRUE(sys().HAS_JGG);
  EXPECT_FALSE(sys().HAS_WGG);
  EXPECT_TRUE(sys().DO_CONTROL);
  EXPECT_FALSE(sys().DO_OBJECTIVE);
  EXPECT_EQ(warnings(), std::vector<int>{10});
  EXPECT_TRUE(settings().postprocessing);
  EXPECT_FALSE(unit_is_connected(48));
  EXPECT_TRUE(settings().has_grw);
  EXPECT_TRUE(unit_is_connected(10));
  EXPECT_TRUE(unit_is_connected(12));
}

TEST_F(SystemNetwork, MissingNetworkFileStopsTheOpening) {
  // Written out here because project() would create Sys.SYS, the very file that has to be absent.
  ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                     "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n"),
            1);
  dir_.write("Sys.EZG", "\r\n");
  KindFiles kinds{};
  SYS_OPEN_FILES(1, kinds, error_, warning_);
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{11});
  EXPECT_FALSE(unit_is_connected(12));
}

TEST_F(SystemNetwork, ReadsTheNetworkIntoTheRecord) {
  project({{.key = "A1", .out1 = "S1", .bil = 'J'}, {.key = "S1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {});
  KindFiles kinds{};
  SYS_OPEN_FILES(1, kinds, error_, warning_);
  // Clears what the opening may have reported, so that the checks below judge only the counting
  // and reading.
  error_ = warning_ = false;
  EXPECT_EQ(SYS_COUNTNET(error_, warning_), 3);
  SYS_READNET(1, error_, warning_);
  EXPECT_FALSE(error_);
  EXPECT_EQ(sys().NELEM, 3);
  // Of the three elements, A1 is the one EZG and S1 the one TRS; ZPG1 adds to NELEM but to neither
  // of these counts.
  EXPECT_EQ(sys().NEZG, 1);
  EXPECT_EQ(sys().NTRS, 1);
}

TEST_F(SystemNetwork, KindWithoutFileOrReaderFailsNamingIt) {
  project({{.key = "A1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {});
  KindFiles kinds{};
  SYS_OPEN_FILES(1, kinds, error_, warning_);
  error_ = warning_ = false;
  SYS_COUNTNET(error_, warning_);
  SYS_READNET(1, error_, warning_);
  ASSERT_FALSE(error_);
  // The absent .EZG file becomes an error only here; the network itself was read without it.
  SYS_READPAR(1, kinds, error_, warning_);
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{11});
  EXPECT_NE(console_.str().find("Error in Object-Specs File"), std::string::npos);

  // With the file present but no catchment module: a clear error naming the kind.
  reset();
  project({{.key = "A1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {".EZG"});
  read_network(kinds);
  EXPECT_TRUE(error_);
  EXPECT_NE(console_.str().find("Element kind EZG (element A1) is not available"), std::string::npos);
}

TEST_F(SystemNetwork, ElementPassCallsTheKindReaders) {
  project({{.key = "A1", .out1 = "T1", .bil = 'J'}, {.key = "T1", .out1 = "ZPG1", .bil = 'J'}, {.key = "P1"},
           {.key = "ZPG1"}},
          {".EZG", ".TAL"});
  std::vector<std::string> calls;
  g_network_calls = &calls;
  install_recording_kind<KSYS_EZG>(element_kind_table().of(KSYS_EZG), 0);
  install_recording_kind<KSYS_TAL>(element_kind_table().tal, 4);
  // 250 ha divided by 100 gives the 2.5 km2 expected below.
  static constexpr AreaOps hectares{.GETAREA = [](int32_t) { return 250.0f; }};
  element_kind_table().of(KSYS_EZG).area = &hectares;
  KindFiles kinds{};
  read_network(kinds);
  EXPECT_FALSE(error_);
  // Each kind allocates for its number of elements before it reads them. P1 and ZPG1 cause no
  // calls.
  const std::vector<std::string> expected = {"EZG alloc 1", "EZG read A1 T1", "TAL alloc 1", "TAL read T1 ZPG1"};
  EXPECT_EQ(calls, expected);
  // A1 and T1 carry the 'J' mark, which makes two; the four functions all come from T1, as A1's
  // kind was installed without storage.
  EXPECT_EQ(sys().NBALELEM, 2);
  EXPECT_EQ(sys().NBALFUN, 4);
  EXPECT_EQ(ELEM_GETOBJ(2), 1);
  // The catchment sizes in km2 and the listing under the last element's key.
  EXPECT_EQ(ELEM_GET(1)->AE, 2.5f);
  // T1 has no area of its own here: the 2.5 km2 reach it from A1 upstream.
  EXPECT_EQ(ELEM_GET(2)->AET, 2.5f);
  EXPECT_EQ(ELEM_GET(4)->AET, 0.0f);
  EXPECT_NE(test::TempDir::read(path_ + "Sys.ZPG1.sys").find("      1,  A1,  T1,     2,"), std::string::npos);

  // A catchment module without areas cannot set the system up.
  reset();
  // This leaves the area slot alone, so the areas set earlier are gone only because of reset().
  install_recording_kind<KSYS_EZG>(element_kind_table().of(KSYS_EZG), 0);
  project({{.key = "A1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {".EZG"});
  read_network(kinds);
  EXPECT_TRUE(error_);
  EXPECT_NE(console_.str().find("Catchment areas (element A1) is not available"), std::string::npos);
}

TEST_F(SystemNetwork, ComputedKindWithoutStartOrStepFailsNamingIt) {
  // A catchment kind that reads its elements but has no step would hand
  // nothing downstream; the same without a start.
  for (const bool with_start : {true, false}) {
    SCOPED_TRACE(with_start);
    reset();
    ElementKindOps& ezg = element_kind_table().of(KSYS_EZG);
    bool& read = g_network_read;
    read = false;
    ezg.ALLOCATE = [](int32_t) { return true; };
    ezg.NEWID = [] { return 1; };
    // The assignment yields true, so one expression both records the call and reports success.
    ezg.READ = [](const ElementReadArgs&) { return g_network_read = true; };
    // Areas are supplied so that their absence cannot be what stops the set-up.
    static constexpr AreaOps one_hectare{.GETAREA = [](int32_t) { return 1.0f; }};
    ezg.area = &one_hectare;
    if (with_start)
      ezg.START = [](int32_t, const ElementStartArgs&) { return true; };
    else
      ezg.STEP = [](int32_t, ElementStepArgs&) { return true; };
    project({{.key = "A1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {".EZG"});
    KindFiles kinds{};
    read_network(kinds);
    EXPECT_TRUE(error_);
    // The refusal must come before any element is read, not after.
    EXPECT_FALSE(read);
    EXPECT_NE(console_.str().find("Element kind EZG (element A1) is not available"), std::string::npos);
  }

  // A routing-reach row without its step: a system with a reach stops at
  // its first reach element.
  reset();
  register_reach_kind(element_kind_table());
  // Only STEP is taken out of the registered row, and the .TRS file exists, so the missing step
  // alone explains the error.
  element_kind_table().trs.STEP = nullptr;
  project({{.key = "S1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {".TRS"});
  KindFiles kinds{};
  read_network(kinds);
  EXPECT_TRUE(error_);
  EXPECT_NE(console_.str().find("Element kind TRS (element S1) is not available"), std::string::npos);
}

TEST_F(SystemNetwork, MaximaRecordTakesTheFloodBaseDischargeOfAReach) {
  for (const bool max_on : {true, false}) {
    SCOPED_TRACE(max_on);
    reset();
    ElementKindOps& trs = element_kind_table().trs;
    trs.ALLOCATE = [](int32_t) { return true; };
    trs.NEWID = [] { return 1; };
    trs.READ = [](const ElementReadArgs&) { return true; };
    trs.START = [](int32_t, const ElementStartArgs&) { return true; };
    trs.STEP = [](int32_t, ElementStepArgs&) { return true; };
    trs.GETFLOODQBASE = [](int32_t, std::string_view key, float& value) {
      value = 2.5f;
      // Only this exact key is answered with true, so the 2.5 counts only if the set-up asks for
      // it by that name.
      return key == "FloodQBase";
    };
    project({{.key = "S1", .out1 = "ZPG1"}, {.key = "ZPG1"}}, {".TRS"});
    // Set after project(), whose settings contain Max=N, and before the network is read.
    sys().OUT_MAX = max_on;
    KindFiles kinds{};
    read_network(kinds);
    EXPECT_FALSE(error_);
    const MAXRECORD* m = MAX_GET(1);
    if (max_on) {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->FLOODQBASE, 2.5f);
    } else if (m != nullptr) {
      // With the maxima off, either no record at all or one with an untouched zero is accepted.
      EXPECT_EQ(m->FLOODQBASE, 0.0f);
    }
  }
}

}  // namespace
}  // namespace qx
