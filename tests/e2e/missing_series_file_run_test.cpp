// A series file that the time-series definitions name but that neither of
// their folders holds: error 2803 in the error file, and a log ERROR that
// names the file and the folders searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(MissingSeriesFileRun, TheLogNamesTheFileAndTheFoldersSearched) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  fs::remove(proj / "precip02.bin");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  EXPECT_EQ(job.exit_code, 1);
  const std::string err = TempDir::read((proj / "Demo.err").string());
  EXPECT_NE(err.find(" 2803 The time series ........................... Precipitation 2"), std::string::npos) << err;
  // Demo.EXT names PATHLocal=.\ and PATHNet=.\ (one folder, named once).
  const std::string log = TempDir::read((proj / "Demo.log").string());
  EXPECT_NE(log.find(";ERROR;Time series 2: the file precip02.bin was not found; searched: .\\ (PATHLocal)\n"),
            std::string::npos)
      << log;
}

}  // namespace
