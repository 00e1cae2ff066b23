// A whole job whose post-processing file runs the task server: one task file
// of two tasks over three input elements, with its log, its status file and
// its HTML log. Each task runs a MOMENT and an EXPORT (ZRE) job over the
// binary series of every input element.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(TaskServerRun, PostProcessingStepFiveRunsTheTaskFile) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  // The task server's files, "@DIR@" standing for the project folder.
  qx::test::copy_test_folder("tasks", proj);
  // The daily binary series of the three gauges from 1 January 2001.
  const std::vector<std::vector<float>> series = {{1, 2, 3, 4}, {2, 4, 6, 8}, {5, qx::MISSING_VALUE, 7}};
  for (size_t g = 0; g < series.size(); ++g) {
    std::vector<double> dates;
    for (size_t i = 0; i < series[g].size(); ++i) dates.push_back(qx::DATE_JOIN(2001, 1, 1, 0, 0) + 24.0 * i);
    const std::string name = (proj / ("G" + std::to_string(g + 1) + ".bin")).string();
    ASSERT_EQ(qx::BIN_WRITESERIES(77, name, false, static_cast<int32_t>(dates.size()), dates, series[g]),
              static_cast<int32_t>(dates.size()));
    qx::FILE_CLOSE(77);
  }
  // PostProcessing is read and has no effect: the .pop switches it on.
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(job.out.find("       POST - PROCESSING - END    "), std::string::npos) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  EXPECT_EQ(TempDir::read((proj / "Demo.SIMEND").string()), "Simulation-End\n");

  // The log, in the working folder, entry by entry (number and date left out).
  std::vector<std::string> log;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Demo.tsk.log"))))
    log.push_back(l.size() > 26 ? l.substr(26) : l);
  std::vector<std::string> expected = {"INFO;TASK-SERVER 2.1.2", "PROGRESS; -{TASK_RUN}", "PROGRESS; - -{TASK_INIT}",
                                       "PROGRESS; - -open " + proj.string() + "/Demo.tsk"};
  // Each task reads its two jobs (an empty ValueMode, HeaderInfoFile and
  // TimeStep are each reported once as not given), then runs both for every
  // element.
  const std::string zre = "WARNING;In section ZRE:Attribute <";
  for (int task = 1; task <= 2; ++task) {
    expected.insert(expected.end(),
                    {"PROGRESS; - -{TASK_START}", "PROGRESS; - ---{TMOM_READ}",
                     "WARNING;MOM:Attribut \"ValueMode\" ist nicht angegeben. Wird auf (\" \"=alle Werte) gesetzt!",
                     "PROGRESS; - ---{TEXPORT_READ}", zre + "HeaderInfoFile> could not be found.",
                     zre + "TimeStep> could not be found. Original Reihe wird verwendet!",
                     "PROGRESS; - -{TASK_PRERUN}", "PROGRESS; - -{TASK_PROCESS}",
                     "PROGRESS; - -{TASK_PROCESS_LOOPINPUT}"});
    for (int n = 1; n <= 3; ++n) {
      const std::string i = std::to_string(n);
      expected.insert(expected.end(), {"PROGRESS; - -INPUT: " + i, "PROGRESS; - ---MOMENT;MOM",
                                       "PROGRESS; - ---EXPORT.ZRE",
                                       "PROGRESS; - ---EXPORT.ZRE." + (proj / ("G" + i + ".zre")).string(),
                                       "INPUT; - Input " + i + ";SUCCESS"});
    }
    expected.push_back("PROGRESS; - -{TASK_TERMINATE}");
  }
  expected.push_back("PROGRESS; -{TASK_FINISHED}");
  EXPECT_EQ(log, expected);

  const std::vector<std::string> status = qx::test::lines_of(TempDir::read(dir.file("tasksrv.status.log")));
  ASSERT_EQ(status.size(), 18u);
  EXPECT_EQ(status[0], "Task-Datei=Demo.tsk");
  EXPECT_EQ(status[2], "Task-Name=Gauges of the reaches");
  EXPECT_EQ(status[3], "Task-Key=Reaches");
  const std::vector<std::string> rest(status.begin() + 4, status.end());
  // PROGRESS: 3 before the tasks, 19 per task (6 + 4 per element + 1), 1 after.
  EXPECT_EQ(rest, (std::vector<std::string>{"PROGRESS=    42", "INFO=     1", "WARNING=     6", "ERROR=     0",
                                            "INPUT=     6", "DEBUG=     0", "", "TASK - RESULT:", "Task\t1",
                                            "\tINPUT\tSUCCESS\t3", "\tINPUT\tERROR\t0", "Task\t2",
                                            "\tINPUT\tSUCCESS\t3", "\tINPUT\tERROR\t0"}));

  // The results of the last task (the second writes the same files).
  // G1 = 1, 2, 3, 4: mean 10/4, s = sqrt((30 - 100/4)/3) = 1.29099, s/mean
  // 0.51640, a symmetric sample's skewness 0.
  const auto row = [](const std::string& name, int n, const std::string& v) {
    return std::string(11 - name.size(), ' ') + name + "\t    " + std::to_string(n) + "\t" +
           std::string(25 - v.size(), ' ') + v;
  };
  EXPECT_EQ(qx::test::lines_of(TempDir::read((proj / "G1.mom").string())),
            (std::vector<std::string>{"[TASK-SERVER]", "Version=2.1.0  ", "[MatrixHeader]", "Job=MOMENT", "Key=Q",
                                      "RowHeader=  1", "ColHeader=  1", "CountRow=         9",
                                      "CountCol=         2", "RowHeaderType=STRING", "ColHeaderType=STRING",
                                      "Delimiter=TAB", "MatrixValueType=SNGL", "CountMatrix=    1", "", "[MATRIX]",
                                      "Start=  2", " Attribut\tID\tWert", row("Mittel", 1, "2.500"),
                                      row("StdAbw", 2, "1.291"), row("Summe", 3, "10.000"),
                                      row("Varianz", 4, "1.667"), row("VarKoeff", 5, "0.516"),
                                      row("Schiefe", 6, "0.000"), row("Min", 7, "1.000"), row("Max", 8, "4.000"),
                                      row("Anzahl", 9, "4.000")}));
  // G2 = 2, 4, 6, 8: mean 5, s = sqrt(20/3) = 2.58199, variance 6.66667.
  // G3 = 5, missing, 7: the missing value left out, mean 6, s = sqrt(2).
  const std::vector<std::string> g2 = qx::test::lines_of(TempDir::read((proj / "G2.mom").string()));
  const std::vector<std::string> g3 = qx::test::lines_of(TempDir::read((proj / "G3.mom").string()));
  ASSERT_EQ(g2.size(), 27u);
  ASSERT_EQ(g3.size(), 27u);
  EXPECT_EQ(g2[18], row("Mittel", 1, "5.000"));
  EXPECT_EQ(g2[19], row("StdAbw", 2, "2.582"));
  EXPECT_EQ(g2[21], row("Varianz", 4, "6.667"));
  EXPECT_EQ(g2[25], row("Max", 8, "8.000"));
  EXPECT_EQ(g3[18], row("Mittel", 1, "6.000"));
  EXPECT_EQ(g3[19], row("StdAbw", 2, "1.414"));
  EXPECT_EQ(g3[20], row("Summe", 3, "12.000"));
  EXPECT_EQ(g3[24], row("Min", 7, "5.000"));
  EXPECT_EQ(g3[26], row("Anzahl", 9, "2.000"));
  // The ZRE files: the header line, the gauge from its variable, then the date
  // and the value in F14.5 (the missing value as -9999.99902).
  EXPECT_EQ(TempDir::read((proj / "G1.zre").string()),
            "G1\n20010101 00:00        1.00000\n20010102 00:00        2.00000\n"
            "20010103 00:00        3.00000\n20010104 00:00        4.00000\n");
  EXPECT_EQ(TempDir::read((proj / "G3.zre").string()),
            "G3\n20010101 00:00        5.00000\n20010102 00:00    -9999.99902\n"
            "20010103 00:00        7.00000\n");

  // The HTML log: header, select box, identity, counts, two tables, footer.
  const std::string page = (proj / "Demo.html").string();
  const std::string html = TempDir::read(page);
  EXPECT_NE(html.find("Anzahl an Eintragungen: Alles:   55 | ERROR:    0 |"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>Task-Server 2.1.0</p>"), std::string::npos) << html;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--noout", page},
                                               std::vector<std::string>{"--html", "--noout", page}}) {
    const qx::ProcessOutcome o = qx::process_run("xmllint", args);
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << args[0];
  }
}

}  // namespace
