// The report run of the post-processing: the report lines of [REPORT], one
// log per report beside its report-input file, the banner, the count of the
// reports generated, and the run's log going on afterwards.
#include <gtest/gtest.h>

#include "postproc/report_server/report_server.h"
#include "report_fixture.h"

namespace qx::test {
namespace {

class ReportServer : public ReportTest {
 protected:
  // A report-input file <name>.ini writing <name>.txt; `fail` names a report
  // file in a missing folder.
  std::string report_input(const std::string& name, bool fail = false) {
    return write(name + ".ini", {"[SETTINGS]", key("OutputFile", (fail ? "none/" : "") + name + ".txt"),
                                 key("ReportFile", name + ".res"), "PageRows=3", "[ITEMLIST]", "Start=", "A", "",
                                 "[A]", "Label=" + name});
  }
  // The post-processing file with its [REPORT] section.
  std::string pop(const std::vector<std::string>& report) {
    std::vector<std::string> l = {"[SETTINGS]", "Mode=4", "[REPORT]"};
    l.insert(l.end(), report.begin(), report.end());
    l.insert(l.end(), {"[TASKSRV]", "x=1"});
    return write("Sys.pop", l);
  }
  int32_t run(const std::vector<std::string>& report) { return REPORT_SERVER(48, pop(report)); }
  std::vector<std::string> report_log(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& l : lines_in(name + ".log")) out.push_back(l.size() > 26 ? l.substr(26) : l);
    return out;
  }
  std::string d() const { return dir_.path().string(); }
  size_t banners() const {
    size_t n = 0;
    const std::string s = console_.str();
    for (size_t p = s.find("REPORT-SERVER"); p != std::string::npos; p = s.find("REPORT-SERVER", p + 1)) ++n;
    return n;
  }
};

TEST_F(ReportServer, EveryReportLineRunsAReportWithItsOwnLog) {
  report_input("r1");
  report_input("r2");
  LOG_WRITE("before");
  EXPECT_EQ(run({"CountReports=2", "-tpl " + d() + "/r1.ini", "-tpl " + d() + "/r2.ini -nomsg"}), 2);
  for (const std::string r : {"r1", "r2"}) {
    SCOPED_TRACE(r);
    const std::string ini = d() + "/" + r + ".ini";
    EXPECT_EQ(report_log(r), (std::vector<std::string>{
                                 "INFO;Report-Server 1.0",
                                 "PROGRESS; -Start: " + d() + "/" + r,
                                 "PROGRESS; -Report-Input lesen ...",
                                 "PROGRESS; -Datei \"" + ini + "\"" + cp(" öffnen  ..."),
                                 "PROGRESS; -Datei \"" + ini + "\"" + cp(" geöffnet  ..."),
                                 "PROGRESS; -Settings lesen ...",
                                 "PROGRESS; -Sub-Objekte allokieren ...",
                                 "PROGRESS; -Main-Objekt allokieren ...",
                                 "PROGRESS; -Report-Input pruefen ...",
                                 "PROGRESS; -Report Start ...",
                                 "PROGRESS; -Report generieren ...",
                                 "PROGRESS; -Report erfolgreich generiert ...",
                                 "PROGRESS; -Report beenden ...",
                             }));
    EXPECT_EQ(lines_in(r + ".txt")[1], r + "  ");
  }
  // The banner before the first report only.
  EXPECT_EQ(banners(), 1u);
  EXPECT_NE(console_.str().find(std::string(18, ' ') + "**           Version    1.0          **\n"), std::string::npos);
  // The run's log goes on, numbered on.
  LOG_WRITE("after");
  const std::vector<std::string> run_log = lines_of(TempDir::read(dir_.file("log.txt")));
  ASSERT_EQ(run_log.size(), 3u);
  EXPECT_EQ(run_log[2].substr(0, 6), "    3;");
  EXPECT_EQ(run_log[2].substr(26), "PROGRESS; -after");
  EXPECT_FALSE(unit_is_connected(48));
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_LOG));
}

TEST_F(ReportServer, ReportLinesWithoutPathOrThatFailDoNotCount) {
  report_input("r1");
  report_input("r2", true);
  report_input("r3");
  EXPECT_EQ(run({"CountReports=5", "tpl " + d() + "/r1.ini -nomsg", "-tpl -nomsg", "-tpl " + d() + "/r2.ini",
                 "no report here", "-tpl " + d() + "/r3.ini"}),
            2);
  EXPECT_EQ(report_log("r2").back(), "ERROR;Datei " + d() + "/none/r2.txt fuer Bericht" +
                                         cp(" kann nicht geöffnet werden!"));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("r3.txt")));
  // More reports announced than lines follow: the file's end ends the list
  // (the lines of the next section count as report lines).
  EXPECT_EQ(run({"CountReports=9", "-tpl " + d() + "/r1.ini"}), 1);
  // A report-input file that cannot be read still gets its log.
  EXPECT_EQ(run({"CountReports=1", "-tpl " + d() + "/missing.ini"}), 0);
  EXPECT_EQ(report_log("missing").back(),
            "ERROR;\"" + d() + "/missing.ini\"" + cp(" kann nicht geöffnet werden!"));
}

TEST_F(ReportServer, WithoutReportListNothingRuns) {
  report_input("r1");
  EXPECT_EQ(REPORT_SERVER(48, write("Sys.pop", {"[SETTINGS]", "Mode=4"})), 0);
  EXPECT_EQ(run({"-tpl " + d() + "/r1.ini"}), 0);
  EXPECT_EQ(run({"CountReports=0", "-tpl " + d() + "/r1.ini"}), 0);
  EXPECT_EQ(REPORT_SERVER(48, dir_.file("none.pop")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("r1.log")));
  EXPECT_EQ(banners(), 0u);
}

TEST_F(ReportServer, ManyItemsMeetTheUnitsOfTheRunAndOfThePostProcessingFile) {
  // Item 34 would read on unit 46 (the run's log), item 36 on 48 (the
  // post-processing file being read).
  std::vector<std::string> l = {"[SETTINGS]", key("OutputFile", "big.txt"), key("ReportFile", "big.res"),
                                "PageRows=100", "[ITEMLIST]", "Start="};
  for (int k = 1; k <= 40; ++k) l.push_back("I" + std::to_string(k));
  l.push_back("");
  const std::string in = write("in.txt", {"V 1", "W 2"});
  for (int k = 1; k <= 40; ++k) {
    l.insert(l.end(), {"[I" + std::to_string(k) + "]", "InputFile=" + in, "SearchString=V", "IsValue=1",
                       "ValuePosLeft=3", "ValueLength=1", "Label=i", ""});
  }
  write("big.ini", l);
  report_input("r1");
  EXPECT_EQ(run({"CountReports=2", "-tpl " + d() + "/big.ini -nomsg", "-tpl " + d() + "/r1.ini -nomsg"}), 2);
  const std::vector<std::string> out = lines_in("big.txt");
  ASSERT_GE(out.size(), 41u);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(out[static_cast<size_t>(k)], "i 1 ") << k;
  EXPECT_TRUE(std::filesystem::exists(dir_.file("r1.txt")));
  EXPECT_EQ(lines_in("log.txt").size(), 1u);
}

TEST_F(ReportServer, OneLineAlone) {
  report_input("r1");
  EXPECT_EQ(REPORT_SERVER_LINE("-nomsg -tpl " + d() + "/r1.ini"), 1);
  EXPECT_EQ(REPORT_SERVER_LINE("-tpl " + d() + "/r2.ini -nomsg"), 0);
  EXPECT_EQ(REPORT_SERVER_LINE("   "), 0);
  EXPECT_EQ(RPT_VERSION(), "1.0");
}

}  // namespace
}  // namespace qx::test
