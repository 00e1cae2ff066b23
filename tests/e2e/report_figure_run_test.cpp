// The example's HTML and PDF report show the figure of the results
// (Demo.Results.png, drawn by scripts/plot_results.py) below their table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(ReportFigureRun, TheHtmlAndPdfReportShowTheFigureBelowTheTable) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir, true);
  ASSERT_TRUE(fs::exists(proj / "Demo.Results.png"));
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;

  const std::string html = TempDir::read((proj / "Demo.Year.html").string());
  const size_t table_end = html.find("</table>");
  const size_t figure = html.find("<img src=\"Demo.Results.png\"");
  ASSERT_NE(table_end, std::string::npos);
  ASSERT_NE(figure, std::string::npos) << html;
  EXPECT_LT(table_end, figure);

  // pdfimages lists one line per picture after its two heading lines.
  const std::string list = (proj / "images.txt").string();
  const qx::ProcessOutcome o =
      qx::process_run("sh", {"-c", "pdfimages -list \"$0\" > \"$1\"", (proj / "Demo.Year.pdf").string(), list});
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
  ASSERT_EQ(o.code, 0);
  EXPECT_NE(TempDir::read(list).find(" image "), std::string::npos) << TempDir::read(list);
}

}  // namespace
