// The PDF of an HTML report through a stand-in converter (a script named
// htmldoc in the test folder that notes its arguments): the argument vector,
// no shell between, and the exit status and start failures that keep the
// report from counting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "postproc/report_server/report_pdf.h"
#include "report_fixture.h"

namespace qx::test {
namespace {

class ReportPdf : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // One argument a line; the last but one (the PDF) is created unless the
    // file no_pdf exists; the exit status is that of the file exit_code.
    const std::string stub = dir_.write("htmldoc",
        "#!/bin/sh\n"
        "d=$(dirname \"$0\")\n"
        ": > \"$d/args.txt\"\n"
        "prev=; last=\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/args.txt\"; prev=$last; last=$a; done\n"
        "[ -e \"$d/no_pdf\" ] || : > \"$prev\"\n"
        "exit $(cat \"$d/exit_code\" 2>/dev/null | tr -d '\\r' || echo 0)\n");
    chmod(stub.c_str(), 0755);
  }
  // An HTML report r.html with one item and the PDF options given.
  int32_t pdf_report(const std::string& options, const std::string& pdf = "r.pdf",
                     const std::string& folder = "") {
    return generate({"[SETTINGS]", key("OutputFile", "r.html"), key("ReportFile", "r.res"), "CreateHtml=1",
                     "CreatePdf=1", key("OutputPdf", pdf), "PdfOptions=" + options,
                     "PdfSrvPath=" + (folder.empty() ? dir_.path().string() + "/" : folder), "[ITEMLIST]",
                     "Start=", "A", "", "[A]", "Label=<p>a</p>"});
  }
};

TEST_F(ReportPdf, TheConverterGetsItsArgumentsOneByOne) {
  ASSERT_EQ(pdf_report("--webpage --header \"a b\" -f", "my out.pdf"), 1);
  const std::string d = dir_.path().string();
  EXPECT_EQ(lines_in("args.txt"), (std::vector<std::string>{"--webpage", "--header", "a b", "-f",
                                                             d + "/my out.pdf", d + "/r.html"}));
  EXPECT_TRUE(std::filesystem::exists(d + "/my out.pdf"));
  const std::vector<std::string> e = entries();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[e.size() - 3], "PROGRESS; -PDF-Report erzeugen ...");
  EXPECT_EQ(e[e.size() - 2], "PROGRESS; -Creating PDF Report ...");
  EXPECT_EQ(e.back(), "PROGRESS; -" + d + "/htmldoc --webpage --header a b -f " + d + "/my out.pdf " + d + "/r.html");
}

TEST_F(ReportPdf, OptionsAreNeverRunAsCommands) {
  const std::string d = dir_.path().string();
  ASSERT_EQ(pdf_report("-f ; touch " + d + "/x"), 1);
  ASSERT_EQ(pdf_report("$(touch " + d + "/y) `touch " + d + "/z` | touch " + d + "/w"), 1);
  EXPECT_FALSE(std::filesystem::exists(d + "/x"));
  EXPECT_FALSE(std::filesystem::exists(d + "/y"));
  EXPECT_FALSE(std::filesystem::exists(d + "/z"));
  EXPECT_FALSE(std::filesystem::exists(d + "/w"));
  EXPECT_EQ(lines_in("args.txt")[0], "$(touch");
}

TEST_F(ReportPdf, AFailedConversionKeepsTheReportFromCounting) {
  const std::string d = dir_.path().string();
  write("exit_code", {"3"});
  EXPECT_EQ(pdf_report("-f"), 0);
  EXPECT_EQ(entries("WARNING"), (std::vector<std::string>{"PDF-Report nicht erzeugt (Exit-Status 3): " + d + "/r.pdf"}));
  // The HTML report and the result file stay; the result file is closed.
  EXPECT_TRUE(std::filesystem::exists(d + "/r.html"));
  EXPECT_TRUE(std::filesystem::exists(d + "/r.res"));
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_RESULT));

  // Status 0 without a PDF: an old PDF was removed first, so nothing is made.
  write("exit_code", {"0"});
  write("no_pdf", {});
  write("r.pdf", {"old"});
  EXPECT_EQ(pdf_report("-f"), 0);
  EXPECT_FALSE(std::filesystem::exists(d + "/r.pdf"));
  EXPECT_EQ(entries("WARNING").back(), "PDF-Report nicht erzeugt (Exit-Status 0): " + d + "/r.pdf");

  EXPECT_EQ(pdf_report("-f", "r.pdf", d + "/nothere/"), 0);
  EXPECT_EQ(entries("WARNING").back(),
            "PDF-Konverter " + d + "/nothere/htmldoc kann nicht gestartet werden: No such file or directory");
}

TEST_F(ReportPdf, OptionWords) {
  EXPECT_EQ(rpt_pdf_words("  --a  \"b c\" d\"e f\"g \"\" "),
            (std::vector<std::string>{"--a", "b c", "de fg", ""}));
  EXPECT_TRUE(rpt_pdf_words("").empty());
}

}  // namespace
}  // namespace qx::test
