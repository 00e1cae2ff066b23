// Substances carried through a whole network in a job built in-process: the
// rainfall-runoff example's catchments A001 and A002, the storage basin B001
// below A001, both draining into A003, the channel S003 (3 sections) below
// it and the outlet ZPG1, over 200 hourly steps of changing flow. A002's
// outflow carries 20 mg/l, set in its step through the inflow elements'
// operation; the basin starts with 5 mg/l in its start content. After every
// step the mass that came in and that the basin started with equals the
// mass that left the network plus the mass the elements hold, and a second
// run of the same job computes the same loads.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/registry.h"
#include "network/result_output_hooks.h"
#include "app/run_state.h"
#include "app/sim_init.h"
#include "app/start_conditions.h"
#include "app/result_output.h"
#include "app/system_record.h"
#include "app/time_loop.h"
#include "core/file_units.h"
#include "elements/quality/quality.h"
#include "elements/reach/reach.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

constexpr float kInflowConcentration = 20.0f;  // [mg/l] of A002's outflow
constexpr float kBasinConcentration = 5.0f;    // [mg/l] of the basin's start content

std::string read_text(const fs::path& p) { return test::TempDir::read(p.string()); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The mass balance over the run so far [kg].
struct Balance {
  double entered = 0.0;  // loads set at A002, times dt
  double start = 0.0;    // the basin's start mass
  double left = 0.0;     // loads of outlets that lead nowhere, times dt
  double held = 0.0;     // stored masses at the end of the step
  int32_t steps = 0;
  double worst = 0.0;    // largest relative misfit seen
  std::vector<float> outlet_loads;  // S003's load at outlet 1 of every step
};

// The catchments' own step, and the element whose outflow the stand-in
// step gives a concentration.
bool (*g_quality_mass_step)(int32_t, ElementStepArgs&) = nullptr;
int32_t g_quality_mass_a002 = 0;

class QualityMass : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_job();
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_);
    const fs::path reaches = fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "reaches";
    const fs::path basins = fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "basins";
    for (const char* f : {"Demo.BOA", "Demo.BOD", "Demo.EFL", "Demo.EXT", "Demo.EZG", "Demo.JGG", "Demo.KAL",
                          "Demo.LNZ"})
      fs::copy_file(reaches / f, proj_ / f);
    // The example's series of its whole year.
    for (const char* f : {"precip01.bin", "precip02.bin", "precip03.bin", "temp.bin"})
      fs::copy_file(fs::path(QX_SOURCE_DIR) / "examples" / "demo" / f, proj_ / f);
    for (const char* f : {"Demo.BEK", "Demo.FKT", "Demo.HYA"}) fs::copy_file(basins / f, proj_ / f);
    // 200 hourly steps from 1 October 2000.
    write("Demo.ALL", replaced(read_text(reaches / "Demo.ALL"), "SimEnd=05.10.2000 00:00", "SimEnd=09.10.2000 07:00"));
    // The network: A001 -> B001 -> A003, A002 -> A003 -> S003 -> ZPG1.
    const std::string sys = read_text(reaches / "Demo.SYS");
    std::string head;
    size_t pos = 0;
    for (int i = 0; i < 7; ++i) {
      const size_t nl = sys.find('\n', pos);
      head += sys.substr(pos, nl - pos + 1);
      pos = nl + 1;
    }
    const auto line = [](const std::string& name, const std::string& key, const std::string& out) {
      std::string l(93, ' ');
      l.replace(2, name.size(), name);
      l.replace(28, 4, key);
      if (!out.empty()) l.replace(52, 4, out);
      l[69] = 'J';
      l[73] = 'N';
      l.replace(76, 7, "   10.0");
      l.replace(84, 7, "   20.0");
      l[92] = '1';
      return l + "\r\n";
    };
    write("Demo.SYS", head + line("Catchment 1", "A001", "B001") + line("Basin", "B001", "A003") +
                          line("Catchment 2", "A002", "A003") + line("Catchment 3", "A003", "S003") +
                          line("Channel", "S003", "ZPG1") + line("Outlet", "ZPG1", ""));
    // The reach file with the channel alone: its record line and the row
    // after it.
    std::vector<std::string> lines;
    const std::string trs = read_text(reaches / "Demo.TRS");
    for (size_t p = 0; p < trs.size();) {
      const size_t nl = std::min(trs.find('\n', p), trs.size());
      lines.push_back(trs.substr(p, nl - p + 1));
      p = nl + 1;
    }
    std::string channel = lines[0] + lines[1];
    for (size_t i = 2; i + 1 < lines.size(); ++i)
      if (lines[i].find("S003") != std::string::npos && lines[i][0] == ' ') channel += lines[i] + lines[i + 1];
    write("Demo.TRS", channel);
  }
  void TearDown() override {
    test::fresh_job();
    if (!old_cwd_.empty()) fs::current_path(old_cwd_);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(proj_ / name, std::ios::binary) << text;
  }

  // The set-up of the job; then the substances file on its unit.
  void set_up() {
    register_modules();
    // The series file names are relative to the working folder.
    old_cwd_ = fs::current_path();
    fs::current_path(proj_);
    int32_t run_state = 0;
    const std::string path = proj_.string() + "/";
    ASSERT_GE(SIM_INIT(path, "Demo", 0, run_state), 1) << read_text(proj_ / "Demo.log") << read_text(proj_ / "Demo.err");
    write("Demo.QUA", "[SETTINGS]\r\nVERSION=1.1\r\nAKTIV=1\r\n[STOFF]\r\nFields=ID|KENNUNG|AKTIV|BESCHREIBUNG\r\n"
                      "Start=\r\n1|NO3|1|Nitrate\r\n2|PO4|0|Phosphate\r\n");
    ASSERT_EQ(FILE_OPEN_TEXT(QUAL_FILE_UNIT, (proj_ / "Demo.QUA").string(), 1), 1);
    bool on = false;
    ASSERT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Demo.QUA", on));
    ASSERT_TRUE(on);
    system_state().settings.has_qua = true;
    // The result files of the substances are not part of this job.
    result_output_hooks()[SubmodelOutput::quality].setup = [](const SubmodelOutputArgs&) { return true; };
    for (int32_t e = 1; e <= ELEM_COUNT(); ++e) index_[ELEM_KEY(e).str()] = e;
    ASSERT_EQ(index_.size(), 6u);
    // A002 gives its outflow 20 mg/l in its step, as an inflow element does.
    ElementKindOps& ezg = element_kind_table().of(KSYS_EZG);
    g_quality_mass_step = ezg.STEP;
    g_quality_mass_a002 = index_["A002"];
    ezg.STEP = [](int32_t idobj, ElementStepArgs& a) {
      const bool ok = g_quality_mass_step(idobj, a);
      if (a.element_index == g_quality_mass_a002)
        QUAL_SETCONC(1, g_quality_mass_a002, 1, run_context().dtsec, a.outflows[0], kInflowConcentration);
      return ok;
    };
    // Before every commit: the balance of the step.
    ModuleObjectOps& qual = module_object_ops(ModuleObject::QUAL);
    const auto commit = qual.STATE_WRITE;
    qual.STATE_WRITE = [this, commit](bool write_now, double v1, double v2) {
      check_balance();
      return commit(write_now, v1, v2);
    };
  }

  // Start conditions and results; the basin's start mass: 5 mg/l in its
  // start content, C * 0.001 * V / dt [kg/s].
  void start() {
    ASSERT_TRUE(SYS_STARTCOND(1));
    ASSERT_TRUE(SYS_OUTINIT(1, 0));
    const int32_t b = index_["B001"];
    const ElementKindOps* bek = element_kind_ops(KSYS_BEK);
    ASSERT_NE(bek->storage, nullptr);
    const double v0 = bek->storage->GETVOL(ELEM_GET(b)->IDOBJ, 0.0f);
    EXPECT_NEAR(v0, 2000.0, 1e-6);  // 2.0 thousand m3 in Demo.BEK
    const float dt = static_cast<float>(run_context().dtsec);
    const std::array<QualCode, 1> codes = {QualCode("NO3")};
    const std::array<float, 1> mass = {static_cast<float>(kBasinConcentration * 0.001 * v0 / dt)};
    ASSERT_TRUE(QUAL_SETSTARTVOL(b, 1, codes, mass));
    balance_ = Balance{};
    balance_.start = static_cast<double>(dt) * mass[0];
  }

  void run() {
    DateText17 date = SYS_GETPTR(1)->SIMBEGINN;
    int32_t code = 0;
    ASSERT_TRUE(SYS_TIMELOOP(1, date, SYS_GETPTR(1)->SIMENDE.full(), code)) << read_text(proj_ / "Demo.log");
  }

  void check_balance() {
    Balance& b = balance_;
    const double dt = run_context().dtsec;
    b.entered += dt * QUAL_GETREC(1, index_["A002"])->FAB[0][0];
    b.held = 0.0;
    for (int32_t e = 1; e <= ELEM_COUNT(); ++e) {
      const QUAL_ELEM_RECORD& r = *QUAL_GETREC(1, e);
      for (size_t k = 0; k < 3; ++k)
        if (r.IAB[k] == 0) b.left += dt * r.FAB[k][0];
      if (r.KSYS == KSYS_TRS) {
        const int32_t sections = reach_state().TGERCONT.GET(TRS_GET(ELEM_GET(e)->IDOBJ)->KINDIDX)->NSECT;
        for (int32_t j = 0; j < sections; ++j) b.held += dt * r.FREAC[static_cast<size_t>(j)][0];
      } else {
        b.held += dt * r.FVOL[0];
      }
    }
    const double in = b.entered + b.start;
    const double misfit = std::fabs(in - b.left - b.held) / in;
    b.worst = std::max(b.worst, misfit);
    EXPECT_LE(misfit, 1e-6) << "step " << b.steps + 1 << " in " << in << " left " << b.left << " held " << b.held;
    b.outlet_loads.push_back(QUAL_GETREC(1, index_["S003"])->FAB[0][0]);
    ++b.steps;
  }

  test::TempDir dir_;
  fs::path proj_, old_cwd_;
  std::map<std::string, int32_t> index_;
  Balance balance_;
};

TEST_F(QualityMass, MassClosesAfterEveryStepAndASecondRunComputesTheSame) {
  set_up();
  ASSERT_FALSE(HasFatalFailure());
  // The channel routes through 3 sections, and the cascade is handed each.
  const TRS_RECORD* s003 = TRS_GET(ELEM_GET(index_["S003"])->IDOBJ);
  ASSERT_NE(s003, nullptr);
  ASSERT_EQ(reach_state().TGERCONT.GET(s003->KINDIDX)->NSECT, 3);
  start();
  run();
  ASSERT_EQ(balance_.steps, 200);

  // Substance came in, left the network, and was held along the way.
  EXPECT_GT(balance_.entered, 0.0);
  EXPECT_GT(balance_.left + QUAL_GETREC(1, index_["ZPG1"])->FVOL[0] * 3600.0, 0.0);
  EXPECT_GT(balance_.outlet_loads.back(), 0.0f);
  // The inactive substance has no records.
  EXPECT_EQ(QUAL_GETREC(2, 1), nullptr);
  const std::vector<float> first = balance_.outlet_loads;

  // A second run of the job starts from the records as created.
  start();
  run();
  EXPECT_EQ(balance_.outlet_loads, first);
}

}  // namespace
}  // namespace qx
