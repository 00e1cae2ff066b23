// A whole job whose post-processing file runs the report server: a text
// report and an HTML report with its PDF made by the real converter, from the
// output of another program beside the project.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(ReportRun, PostProcessingStepFourWritesTheReports) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  // The reports' files, "@DIR@" standing for the project folder.
  qx::test::copy_test_folder("reports", proj);
  qx::test::write_run_file(dir, proj, "");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(job.out.find("POST - PROCESSING - END    "), std::string::npos) << job.out;

  const std::vector<std::string> text = qx::test::lines_of(TempDir::read((proj / "text.txt").string()));
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text[3], "  Qmax [l/s]:    123450.0 ");
  EXPECT_EQ(text[5], "  1|2.5|<b>&");
  for (const char* log : {"text.log", "html.log"}) {
    const std::vector<std::string> l = qx::test::lines_of(TempDir::read((proj / log).string()));
    ASSERT_GE(l.size(), 2u) << log;
    EXPECT_EQ(l[0].substr(26), "INFO;Report-Server 1.0");
    EXPECT_EQ(l.back().substr(26), "PROGRESS; -Report beenden ...");
  }
  const std::string pdf = (proj / "report.pdf").string();
  const std::string out = (proj / "pdf.txt").string();
  const qx::ProcessOutcome o = qx::process_run("pdftotext", {"-enc", "UTF-8", pdf, out});
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
  ASSERT_EQ(o.code, 0);
  const std::string words = TempDir::read(out);
  for (const char* w : {"123450.0", "<b>&", "Pegel Mühle"}) EXPECT_NE(words.find(w), std::string::npos) << w;
}

}  // namespace
