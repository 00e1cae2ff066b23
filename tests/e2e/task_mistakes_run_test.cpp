// Whole jobs whose task files hold one mistake each (tests/e2e/task_mistakes):
// the task server's log names the mistake itself. A key that the job type
// does not read, near one it asked for and did not find, is a WARNING with
// the key, the job and the key meant; a
// format word or a job type that does not exist is an ERROR with the word
// as written and the words there are; a missing source names the file as
// the task variable gives it; a value that does not read names the line and
// the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(TaskMistakesRun, TheLogNamesEachMistake) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("task_mistakes", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string p = proj.string();

  struct Case {
    const char* task;
    std::string entry;
  };
  const Case cases[] = {
      {"KEY",
       "WARNING;KEY:Attribut \"Ouptut\" wird vom Job-Type IMPORT nicht gelesen und bleibt ohne Wirkung (gemeint ist "
       "wohl \"Output\")!"},
      {"SPELLING",
       "WARNING;SPELLING:Attribut \"InputFormt\" wird vom Job-Type IMPORT nicht gelesen und bleibt ohne Wirkung "
       "(gemeint ist wohl \"InputFormat\")!"},
      // A key far from every attribute the job type reads is named too.
      {"SPELLING",
       "WARNING;SPELLING:Attribut \"Colour\" wird vom Job-Type IMPORT nicht gelesen und bleibt ohne Wirkung!"},
      // Beside the attribute it misspells the key is named with it as well.
      {"FORMAT",
       "WARNING;FORMAT:Attribut \"InputFormt\" wird vom Job-Type IMPORT nicht gelesen und bleibt ohne Wirkung "
       "(gemeint ist wohl \"InputFormat\")!"},
      {"FORMAT",
       "ERROR;Attribut \"InputFormat\": das Format \"CSV\" gibt es nicht; die Formate: BIN, ZRE, UVF, WEL, WMX, ZRX, "
       "M_D, REG, MER, DVW, AQZ, GEO, SET, IGN, IGQ, HMZ, TSP, NIE, KLI, MR, ZRXP, FEWS, FEWSPARA, SCO, TXT "
       "{TIMPORT_PROCESS}!"},
      {"FORMAT", "das Format \"CSV\" von Attribut \"InputFormat\" gibt es nicht {TIMPORT_PROCESS_IMPORT}!"},
      // The export fails on the word as on values it cannot write.
      {"EXPORT", "ERROR;Fehler beim Schreiben der Werte in Datei \"" + p + "/result.txt"},
      {"EXPORT",
       "ERROR;OutputFormat \"CSV\" names no format this export writes; the formats it writes: BIN, HYD, ZRE, UVF, "
       "MER, AQZ, URBS, M_D, REG, SET, FEWS, QUELIXVAR"},
      {"FILTER",
       "WARNING;FILTER:Attribut \"FilterMinMx\" wird vom Job-Type EXTREMSTAT nicht gelesen und bleibt ohne Wirkung "
       "(gemeint ist wohl \"FilterMinMax\")!"},
      {"TYPE", "ERROR;ID:   1 -} unbekannter \"Job-Type\" angegeben!"},
      {"TYPE", "ERROR;ID:   1 -} Job-Type \"EXTREMSTATS\" gibt es nicht (gemeint ist wohl \"EXTREMSTAT\")"},
      {"MISSING", "ERROR;Die Datei \"" + p + "/Rain.txt\" von Attribut \"Input\" gibt es nicht {TIMPORT_PROCESS}!"},
      {"VALUES", "ERROR;Fehler beim Lesen der Werte aus Datei \"" + p + "/Bad.zre\" {TIMPORT_PROCESS_IMPORT}!    1"},
      // Line 6 of Bad.zre holds "x.5" where the value stands.
      {"VALUES", "ERROR;Das Lesen von \"" + p +
                     "/Bad.zre\" endete in Zeile 6: der Wert in Spalte 16 bis 29 (\"x.5\") ist keine Zahl "
                     "{TIMPORT_PROCESS_IMPORT}!"},
  };
  for (const Case& c : cases) {
    const std::string log = TempDir::read(dir.file(std::string("tasksrv.") + c.task + ".tsk.log"));
    EXPECT_NE(log.find(c.entry), std::string::npos) << c.task << ": " << c.entry << "\n" << log;
  }
  // No temporary file of the import stands for the missing source.
  EXPECT_EQ(TempDir::read(dir.file("tasksrv.MISSING.tsk.log")).find("taskimpImport"), std::string::npos);
  // The keys that are right draw no warning.
  for (const char* task : {"VALUES"})
    EXPECT_EQ(TempDir::read(dir.file(std::string("tasksrv.") + task + ".tsk.log")).find("nicht gelesen und bleibt"),
              std::string::npos)
        << task;
}

}  // namespace
