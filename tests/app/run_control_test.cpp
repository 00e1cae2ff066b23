/*
 * Checks how a run is told what to do and how it reports its end: the scenario number from the
 * command line, the keys of the run control file, and the end marker written when a run closes.
 * The inputs go in as literal text or as files in a temporary folder, and the results are read
 * back from output arguments, shared job, log and message state, and the disk. The end marker
 * depends on the run marker's lock, so those tests set the names and take the lock before
 * SIM_ENDMARKER is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/end_marker.h"
#include "app/run_control_file.h"
#include "app/run_state.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/platform/file_lock.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class RunControl : public test::FreshJobTest {
 protected:
  // gtest builds a new fixture for each test, so marker files of one test are not seen by the
  // next.
  test::TempDir dir_;
};

TEST_F(RunControl, ScenarioNumberOfTheCommandLine) {
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {{"-sce=3", 3}, {"-sce=x1", 0}, {"-sce= 12", 12}, {"-sce=-4", -4}, {"-sce=3.5", 0}};
  // The state is not reset between cases, so "-sce=x1" giving 0 right after 3 shows that
  // unreadable text overwrites the earlier number.
  for (const auto& c : cases) {
    CMDLINE_SCE(c.text);
    EXPECT_EQ(sim_job_state().SCE_CMDLINE, c.number) << c.text;
  }
  // A hundred digits do not fit an int32_t; the result is 0, not a wrapped or clamped number.
  CMDLINE_SCE("-sce=" + std::string(100, '1'));
  EXPECT_EQ(sim_job_state().SCE_CMDLINE, 0);
}

TEST_F(RunControl, RunControlFileKeys) {
  const struct {
    const char* content;
    bool ok;
    const char* path;
    const char* system;
    int32_t variation;
    bool english;
  } cases[] = {
      {"[QUELIX]\nPath=D:\\proj\nSystem=Sys\nVariationId=4\nLanguage=en\n", true, "D:\\proj\\", "Sys", 4,
       true},
      {"[QUELIX]\nPath=D:\\proj\\\nSystem=Sys\nLanguage=EN\n", true, "D:\\proj\\", "Sys", 0, false},
      {"[QUELIX]\nPath=D:\\proj\n", false, "D:\\proj\\", "", 0, false},
      {"[OTHER]\nPath=D:\\proj\nSystem=Sys\n", false, "", "", 0, false},
  };
  // The third case fails for want of System but still returns its path, with the backslash added;
  // "EN" in capitals does not select English.
  for (const auto& c : cases) {
    const std::string name = dir_.write("QUELIX.RUN", c.content);
    // The language is shared state: without this, English from the first case would carry over
    // into the second.
    MSG_SET_LANGUAGE(false);
    Text512 path, system, why;
    // Starting at -1 shows that a missing VariationId is written as 0, not merely left alone.
    int32_t variation = -1, post = -1, status = -1;
    EXPECT_EQ(RUNFILE_READ(UNIT_RUN_CONTROL, name, path, system, variation, post, status, &why), c.ok)
        << c.content;
    EXPECT_EQ(path.view(), c.path);
    EXPECT_EQ(system.view(), c.system);
    EXPECT_EQ(variation, c.variation);
    if (c.ok) {
      EXPECT_EQ(message_state().MSG_LANGUAGE, c.english);
    } else {
      EXPECT_FALSE(why.empty());
    }
    // The unit must be free after a failed read too, since the next case opens the same one.
    EXPECT_FALSE(unit_is_connected(UNIT_RUN_CONTROL));
  }
  Text512 path, system, why;
  int32_t variation = 0, post = 0, status = 0;
  EXPECT_FALSE(RUNFILE_READ(UNIT_RUN_CONTROL, dir_.file("missing.RUN"), path, system, variation, post,
                            status, &why));
  EXPECT_EQ(why.view(), "cannot be opened");
}

TEST_F(RunControl, DebugAndSeriesFolderSwitches) {
  const std::string name =
      dir_.write("QUELIX.RUN", "[QUELIX]\nPath=p\nSystem=S\nDebug=1\nZrePath=/data/series\n");
  Text512 path, system;
  int32_t variation = 0, post = 0, status = 0;
  ASSERT_TRUE(RUNFILE_READ(UNIT_RUN_CONTROL, name, path, system, variation, post, status));
  EXPECT_TRUE(log_state().debug);
  EXPECT_TRUE(sim_job_state().zre_path_on);
  EXPECT_EQ(sim_job_state().zre_path.view(), "/data/series");
}

TEST_F(RunControl, EndMarkerLinesAndRunMarker) {
  const struct {
    int32_t run_result, run_state;
    const char* line;
    int32_t result;
  } cases[] = {{1, 1, "Simulation-End", 0},
               {0, 1, "Simulation-End with Error", 2},
               {1, -1, "Simulation-End with Error", 2},
               {0, -2, "Simulation-End with Cancel", 1}};
  // A run state of -1 outweighs a run result of 1, and -2 gives the cancel line even with result
  // 0.
  for (const auto& c : cases) {
    SimJobState& job = sim_job_state();
    job.end_marker = dir_.file("Sys.SIMEND");
    job.run_marker = dir_.file("Sys.SIMRUN");
    ASSERT_EQ(file_lock_acquire(job.run_marker.view(), job.run_marker_lock), FileLockResult::Held);
    job.run_marker_held = true;
    // The marker is also connected to a unit, so the checks below cover both closing the unit and
    // deleting the file.
    ASSERT_EQ(FILE_OPEN_UNIT(55, job.run_marker.view(), 2, 1, 1), 1);
    EXPECT_EQ(SIM_ENDMARKER(c.run_result, c.run_state), c.result);
    EXPECT_EQ(test::TempDir::read(dir_.file("Sys.SIMEND")), std::string(c.line) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("Sys.SIMRUN")));
    EXPECT_FALSE(unit_is_connected(55));
  }
}

TEST_F(RunControl, EndMarkerWithoutNameGoesToTheWorkingFolder) {
  const std::filesystem::path old = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back before the marker is read.
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(SIM_ENDMARKER(1, 0), 0);
  std::filesystem::current_path(old);
  EXPECT_EQ(test::TempDir::read(dir_.file("quelix.simend")), "Simulation-End\n");
}

TEST_F(RunControl, JobWithoutTheRunMarkerWritesNoEndMarker) {
  FileLock other;
  ASSERT_EQ(file_lock_acquire(dir_.file("Sys.SIMRUN"), other), FileLockResult::Held);
  SimJobState& job = sim_job_state();
  job.end_marker = dir_.file("Sys.SIMEND");
  job.run_marker = dir_.file("Sys.SIMRUN");
  // The lock is refused even though its holder is in the same process, which lets one test play
  // both jobs.
  EXPECT_EQ(file_lock_acquire(job.run_marker.view(), job.run_marker_lock), FileLockResult::Busy);
  EXPECT_EQ(SIM_ENDMARKER(0, -1), ENDMARKER_FAILED);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("Sys.SIMEND")));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("Sys.SIMRUN")));
  // Passing true removes the marker file along with the lock, as the next check shows.
  file_lock_release(other, true);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("Sys.SIMRUN")));
}

}  // namespace
}  // namespace qx
