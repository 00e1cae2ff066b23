// A small project's post-processing file with two reports, run by the report
// server as the post-processing calls it: a text report and an HTML report
// converted to PDF by the real converter, both reading the output of another
// program (in.txt, Windows-1252).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/process.h"
#include "postproc/report_server/report_server.h"
#include "report_fixture.h"
#include "support/test_paths.h"

namespace qx::test {
namespace {

class ReportProject : public ReportTest {
 protected:
  // The project's files in the test folder, "@DIR@" standing for that folder.
  void copy_project() {
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(QX_TEST_DIR) / "report_server" /
                                                             "project")) {
      std::string t = TempDir::read(f.path().string());
      for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) {
        t.replace(p, 5, dir_.path().string());
      }
      dir_.write(f.path().filename().string(), t);
    }
  }
  // Runs a program of the machine with its standard output into `out`; its exit status.
  int tool(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
    std::vector<std::string> a = {"-c", "\"$@\" > \"$0\"", out};
    a.insert(a.end(), args.begin(), args.end());
    const ProcessOutcome o = process_run("sh", a);
    return o.kind == ProcessOutcome::Kind::Exited ? o.code : -1;
  }
};

TEST_F(ReportProject, TextAndHtmlReportsWithPdf) {
  copy_project();
  ASSERT_EQ(REPORT_SERVER(48, dir_.file("Sys.pop")), 2);
  const std::string muehle = cp("Pegel Mühle");
  std::vector<std::string> want = {"Hochwasserbericht", "  1", "", "  Qmax [l/s]:    123450.0 ",
                                   "  Station: " + muehle + " ", "  1|2.5|<b>&", "  2|3.5|x"};
  want.insert(want.end(), 5, "");
  EXPECT_EQ(lines_in("text.txt"), want);
  EXPECT_EQ(lines_in("text.res"), (std::vector<std::string>{"", "[Qmax]", "type=string", "value=  123450.0", "",
                                                            "[Levels]", "type=table", "dataRows= 2", "separator=|",
                                                            " 1=1|2.5|<b>&", " 2=2|3.5|x"}));
  for (const std::string log : {"text.log", "html.log"}) {
    const std::vector<std::string> l = lines_in(log);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back().substr(26), "PROGRESS; -Report beenden ...");
  }

  // One page of XHTML: well-formed, the input's text escaped.
  const std::string html = TempDir::read(dir_.file("report.html"));
  EXPECT_NE(html.find("<td>&lt;b&gt;&amp;</td>"), std::string::npos);
  EXPECT_NE(html.find("<p>Station: " + muehle + " </p>"), std::string::npos);
  EXPECT_EQ(tool({"xmllint", "--noout", dir_.file("report.html")}), 0);

  ASSERT_EQ(tool({"pdfinfo", dir_.file("report.pdf")}, dir_.file("info.txt")), 0);
  const std::string info = TempDir::read(dir_.file("info.txt"));
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_GE(std::stoi(info.substr(pages + 6)), 1);
  ASSERT_EQ(tool({"pdftotext", "-enc", "UTF-8", dir_.file("report.pdf"), dir_.file("pdf.txt")}), 0);
  const std::string text = TempDir::read(dir_.file("pdf.txt"));
  for (const char* want_text : {"123450.0", "<b>&", "Pegel Mühle", "Hochwasserbericht"}) {
    EXPECT_NE(text.find(want_text), std::string::npos) << want_text << " in:\n" << text;
  }
}

}  // namespace
}  // namespace qx::test
