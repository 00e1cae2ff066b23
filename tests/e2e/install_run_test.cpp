// The installed program: `cmake --install` (what `make install` runs) puts
// quelix in <prefix>/bin and the domain catalogue in <prefix>/share/quelix,
// and the installed program runs the example from a folder of its own; the
// user's scripts stand beside it and run from any folder. A copy of the
// program with no catalogue anywhere says where it looked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs `cmake --install <build> --prefix <prefix>` with DESTDIR set; the exit code.
int cmake_install(const fs::path& destdir, const std::string& prefix) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DESTDIR", destdir.c_str(), 1);
    const std::string build = QX_BINARY_DIR;
    execlp("cmake", "cmake", "--install", build.c_str(), "--prefix", prefix.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallRun, TheInstalledProgramRunsTheExampleFromAnotherFolder) {
  TempDir dir;
  const fs::path stage = dir.path() / "stage";
  ASSERT_EQ(cmake_install(stage, "/opt/qx"), 0);
  const fs::path bin = stage / "opt/qx/bin/quelix";
  ASSERT_TRUE(fs::exists(bin));
  ASSERT_TRUE(fs::exists(stage / "opt/qx/share/quelix/OrvelDomain.ini"));

  // The example holds no catalogue of its own: the installed one is found
  // beside the installed program.
  const fs::path proj = qx::test::copy_demo_project(dir);
  ASSERT_FALSE(fs::exists(proj / "OrvelDomain.ini"));
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj, {}, 0, bin.string());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_TRUE(fs::exists(proj / "Demo.SIMEND"));
  EXPECT_TRUE(fs::exists(proj / "Demo.WEL"));
}

TEST(InstallRun, TheUsersScriptsStandBesideTheProgramAndRunFromAnotherFolder) {
  TempDir dir;
  const fs::path stage = dir.path() / "stage";
  ASSERT_EQ(cmake_install(stage, "/opt/qx"), 0);
  const fs::path bin = stage / "opt/qx/bin";
  for (const char* name : {"quelix-csv-to-bin", "quelix-plot-results", "quelix-task-jobs-page", "quelix-task-info"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(bin / name));
    EXPECT_NE(fs::status(bin / name).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  // Two days of rain into a series: a head record and two of 12 bytes.
  const fs::path work = dir.path() / "work";
  fs::create_directories(work);
  qx::test::write_text_file(work / "rain.csv", "Date;P\n01.03.2001 00:00;9.2\n02.03.2001 00:00;0.0\n");
  qx::ProcessOutcome o = qx::process_run(
      (bin / "quelix-csv-to-bin").string(), {(work / "rain.csv").string(), (work / "rain.bin").string()});
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited) << o.reason;
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(fs::file_size(work / "rain.bin"), 36u);
  // The page of the job types, from the installed self-description.
  o = qx::process_run((bin / "quelix-task-jobs-page").string(), {"-o", (work / "jobs.md").string()});
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited) << o.reason;
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(TempDir::read((work / "jobs.md").string()).find("## IMPORT"), std::string::npos);
}

TEST(InstallRun, AProgramWithoutItsCatalogueNamesTheFoldersItSearched) {
  TempDir dir;
  const fs::path lone = dir.path() / "lone";
  fs::create_directories(lone / "bin");
  fs::copy_file(QX_QUELIX_BIN, lone / "bin/quelix");
  fs::permissions(lone / "bin/quelix", fs::perms::owner_all);
  const fs::path proj = qx::test::copy_demo_project(dir);

  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj, {}, 0, (lone / "bin/quelix").string());
  EXPECT_EQ(job.exit_code, 1);
  const std::string log = TempDir::read((proj / "Demo.log").string());
  const std::string expected = "The domain catalogue OrvelDomain.ini was not found; searched: the working folder, " +
                               (lone / "share/quelix").string() + ", " + (lone / "bin/data").string() + ", " +
                               (lone / "data").string();
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  EXPECT_NE(job.out.find("was not found; searched: the working folder"), std::string::npos) << job.out;
}

}  // namespace
