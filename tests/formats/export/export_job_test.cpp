// The EXPORT job type: its container, its attributes and header block, its
// self-description, and its runs through the task server's dispatchers
// (allocation of a template's job list, a process per input element with the
// variables bound, the terminate).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "formats/export/export_job.h"
#include "formats/export/export_module.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"
#include "postproc/task_server/task_fixture.h"
#include "support/text_lines.h"
#include "timeseries/bin_copy_range.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

// Used by the tests themselves, to write input series and to read binary output back. It is closed
// after each use, before the job works on the same file.
constexpr int32_t kBinUnit = 80;
constexpr int32_t kInfoOut = 81;
const float kMiss = MISSING_VALUE;

using Lines = std::vector<std::string>;

// Log entries and written texts are compared as CP1252 bytes, while the literals here are UTF-8.
// Expected strings with umlauts must pass through this, since "ü" is two bytes in UTF-8 and one in
// CP1252.
std::string cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }

// The output and exit status of a command.
int run_status(const std::string& command) {
  // Only the status is returned. It is the wait status from pclose, 0 for a command that ended
  // normally with exit code 0; a pipe that cannot be started gives -1, so a comparison with 0
  // fails in that case too.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  // The output is read to its end and dropped; a command whose output nobody reads could block on
  // a full pipe or be stopped by a signal.
  while (fread(buf, 1, sizeof buf, p) > 0) {
  }
  return pclose(p);
}

// Drives EXPORT jobs the way the task server does: allocate() builds a template and reads its
// jobs, run() binds input and output and processes one job, terminate() ends them all. The log is
// the second result besides the output file. Its readers hand out only what was logged since the
// previous read, so a bare entries() call discards earlier entries, and a result needed twice has
// to be kept in a variable.
class ExportJobTest : public TaskServerTest {
 protected:
  // The base class comes first, because dir_ and the job state must be ready before the modules
  // are registered and the working folder is changed. The old folder is kept so that TearDown can
  // return to it.
  void SetUp() override {
    TaskServerTest::SetUp();
    register_modules();
    // The job's temporary file lies in the working folder.
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // Leaves the temporary folder before the base class tears down, so the process does not stay
    // in a folder that belongs to the test.
    std::filesystem::current_path(old_cwd_);
    TaskServerTest::TearDown();
  }
  // A fresh job for the next case of a table, with a log of its own.
  void restart() {
    // The modules are registered again after the job state is renewed, as in SetUp. The counter in
    // the log's name gives each case a new file, so entries of an earlier case cannot satisfy a
    // check of a later one.
    fresh_job();
    register_modules();
    LOG_INIT();
    int32_t unit = 9;
    log_path_ = dir_.file("tasksrv." + std::to_string(++logs_) + ".log");
    ASSERT_TRUE(LOG_OPEN(unit, log_path_, "TASK-SERVER 2.1.2"));
    skip_ = 1;
  }

  // A binary series of values `step` minutes apart from the start (01.01.2001 00:00).
  std::string series(const std::string& name, const std::vector<float>& v, int step = 60,
                     double start = DATE_JOIN(2001, 1, 1, 0, 0)) {
    std::vector<double> d;
    // Dates count in hours, so minutes are divided by 60: with a step of 30 the fourth value (i =
    // 3) lies 1.5 hours after the start. The cast keeps the whole product in floating point.
    for (size_t i = 0; i < v.size(); ++i) d.push_back(start + static_cast<double>(i) * step / 60.0);
    const std::string path = dir_.file(name);
    EXPECT_EQ(BIN_WRITESERIES(kBinUnit, path, false, static_cast<int32_t>(v.size()), d, v),
              static_cast<int32_t>(v.size()));
    FILE_CLOSE(kBinUnit);
    return path;
  }

  // The template of one or more EXPORT jobs: variable 1 the input, 2 the
  // output, 3 and on plain variables of the given data types; each job's
  // section from its keys. Allocated through the task server.
  bool allocate(const std::vector<Lines>& jobs, const std::vector<std::string>& more_types = {}) {
    // Variables 1 and 2 are fixed as input and output, so the first extra type becomes variable 3
    // and is written as %3 in the keys.
    const int32_t nv = 2 + static_cast<int32_t>(more_types.size());
    Lines t = {"[VARIABLES]", "CountVariables=" + std::to_string(nv), "1;INPUT;FILE;in", "2;OUTPUT;FILE;out"};
    for (size_t k = 0; k < more_types.size(); ++k)
      t.push_back(std::to_string(k + 3) + ";PARAM;" + more_types[k] + ";v");
    // Each job line names its section, EXP1 for the first job, EXP2 for the second; the sections
    // follow below in the same order. Those names come back as the prefix of the jobs' log
    // entries.
    t.insert(t.end(), {"", "[JOBS]", "CountJobs=" + std::to_string(jobs.size())});
    for (size_t j = 0; j < jobs.size(); ++j)
      t.push_back(std::to_string(j + 1) + ";1;0;EXP" + std::to_string(j + 1) + ";EXPORT;export");
    for (size_t j = 0; j < jobs.size(); ++j) {
      t.push_back("");
      t.push_back("[EXP" + std::to_string(j + 1) + "]");
      t.insert(t.end(), jobs[j].begin(), jobs[j].end());
    }
    const std::string path = open_template(t);
    // The variables are created and read before the jobs, whose keys refer to them by number.
    // TVARIA_CREATE must return 1, 2, 3 in turn, or the %n in the keys would point at the wrong
    // variable.
    EXPECT_TRUE(TVARIA_INI(nv));
    for (int32_t i = 1; i <= nv; ++i) {
      EXPECT_EQ(TVARIA_CREATE(), i);
      EXPECT_TRUE(TVARIA_READ(i, kTemplateUnit, path, "VARIABLES", "CountVariables"));
    }
    tasksrv_state().M_CTEMPLATE = "JOBS";
    return TASK_JOB_ALLOCATE(kTemplateUnit, path);
  }
  bool allocate(const Lines& keys, const std::vector<std::string>& more_types = {}) {
    // The vector type is spelled out so that the overload for several jobs is chosen. Callers with
    // more than one job do the same, since bare nested braces could fit both overloads.
    return allocate(std::vector<Lines>{keys}, more_types);
  }

  // Job `job` for one input element: the input and output bound first.
  bool run(const std::string& in, const std::string& out, int32_t job = 1, int32_t input = 1) {
    // The values are bound before each process call and stay until they are set again, so one
    // allocated job can serve several inputs. `job` counts from 1 in the order of the template;
    // `input` is the number of the input element, 2 for a second file given to the same job.
    TVARIA_LET_STRING(1, in);
    TVARIA_LET_STRING(2, out);
    return TASK_JOB_PROCESS(0, job, input);
  }
  void terminate() {
    for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  }

  // The values of a ZRE file (the field after the date).
  static std::vector<float> zre_values(const std::string& path) {
    std::vector<float> v;
    // The date takes 14 characters ("20010101 00:00"), and stof skips the blanks before the
    // number. Each line must hold a value: a header line would make substr or stof throw.
    for (const std::string& l : lines_of(TempDir::read(path))) v.push_back(std::stof(l.substr(15)));
    return v;
  }
  std::vector<LogEntry> of_kind(const std::string& kind) {
    std::vector<LogEntry> out;
    // Reading goes through entries(), so entries of other kinds are used up as well. A test that
    // needs warnings and errors of the same run takes entries() once and searches that.
    for (const LogEntry& e : entries())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  bool has(const std::vector<LogEntry>& all, const LogEntry& e) {
    return std::find(all.begin(), all.end(), e) != all.end();
  }

  std::filesystem::path old_cwd_;
  int logs_ = 0;
};

const Lines kInOut = {"Input=%1", "Output=%2"};
// Input and Output come first, so keys[2] is the first key of a case's own; the failure messages
// below print that one.
Lines with(Lines more) {
  Lines l = kInOut;
  l.insert(l.end(), more.begin(), more.end());
  return l;
}

// --- Container, version -----------------------------------------------------------

TEST_F(ExportJobTest, RoomCreateFindAndVersion) {
  // Room for no job at all: the first create already fails with -301 and logs an error.
  ASSERT_TRUE(TEXPORT_INI(0));
  EXPECT_EQ(TEXPORT_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"alle TASK-CONVERT Types bereits besetzt {Create}!"}));
  ASSERT_TRUE(TEXPORT_INI(2));
  // Identifiers count from 1 and are given in turn until the room is used up; the third create of
  // two is refused.
  EXPECT_EQ(TEXPORT_CREATE(), 1);
  EXPECT_EQ(TEXPORT_CREATE(), 2);
  EXPECT_EQ(TEXPORT_CREATE(), -301);
  const ExportJob* job = TEXPORT_GET(2);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->index, 2);
  EXPECT_EQ(job->ID, 2);
  EXPECT_EQ(job->Factor, 1.0f);
  EXPECT_EQ(job->Expo, 1.0f);
  // A newly created job has 0 decimals here; the 2 decimals of a job without DecimalOut are set
  // only when its section is read.
  EXPECT_EQ(job->DecimalOut, 0);
  EXPECT_TRUE(job->Finalize);
  EXPECT_TRUE(job->ErrorWhenNoInput);
  EXPECT_EQ(TEXPORT_GET(3), nullptr);
  ExportJob* found = nullptr;
  EXPECT_FALSE(TEXPORT_FIND(3, found));
  EXPECT_EQ(found, nullptr);
  TEXPORT_SETSECTION(1, "SEC");
  ASSERT_TRUE(TEXPORT_FIND(1, found));
  EXPECT_EQ(found->section.view(), "SEC");
  FixedText<8> v;
  EXPECT_EQ(TEXPORT_VERSION(v), 1.0f);
  EXPECT_EQ(v.view(), "1.0");
  TEXPORT_FREE();
  // TEXPORT_FREE empties the container, so pointers taken from TEXPORT_GET or TEXPORT_FIND before
  // it must not be used afterwards.
  EXPECT_EQ(TEXPORT_GET(1), nullptr);
}

// --- READ --------------------------------------------------------------------------

TEST_F(ExportJobTest, AbsentAttributesTakeTheirDefaultsWithTheirTails) {
  ASSERT_TRUE(allocate(kInOut));
  const ExportJob* job = TEXPORT_GET(1);
  EXPECT_EQ(job->Input_var, 1);
  EXPECT_EQ(job->Output_var, 2);
  EXPECT_EQ(job->DecimalOut, 2);
  EXPECT_EQ(job->HeaderLines, 0);
  EXPECT_FALSE(job->Append);
  EXPECT_FALSE(job->MultiVariant);
  EXPECT_TRUE(job->Finalize);
  EXPECT_TRUE(job->ErrorWhenNoInput);
  EXPECT_EQ(job->Key.view(), "");
  EXPECT_EQ(job->OutputFormat.view(), "");
  // Kept in a variable because the log can be read only once; a second of_kind() call would find
  // nothing of the allocation.
  const std::vector<LogEntry> w = of_kind("WARNING");
  for (const char* text :
       {"In section EXP1:Attribute <Key> could not be found.",
        "In section EXP1:Attribute <StartDate> could not be found.",
        "In section EXP1:Attribute <UseHeaderInfo> could not be found. Wird auf 0=FALSE gesetzt!",
        "In section EXP1:Attribute <Factor> could not be found. Wird zu 1.0 gesetzt!",
        "In section EXP1:Attribute <AddValue> could not be found. Wird zu 0.0 gesetzt!",
        "In section EXP1:Attribute <TimeStep> could not be found. Original Reihe wird verwendet!",
        "In section EXP1:Attribute <TimeStepCount> could not be found. Wird zu 1.0 gesetzt!",
        "In section EXP1:Attribute <DecimalOut> could not be found. Wird auf 2 gesetzt!",
        "In section EXP1:Attribute <Finalize> could not be found. Wird auf 1=TRUE gesetzt!",
        "In section EXP1:Attribute <Interpretation> could not be found. Set to 1=INTERPOLATION !",
        "In section EXP1:Attribute <HeaderLines> could not be found. Wird auf 0 gesetzt!"})
    EXPECT_TRUE(has(w, {"WARNING", text})) << text;
}

// A literal value is judged when the section is read: Factor=0 only warns, Expo=-1 refuses the
// job. The same attribute given as %3 has no value yet at that time, so READ accepts it and
// PROCESS has to deal with what it finds.
TEST_F(ExportJobTest, ReadChecksInputOutputFactorAndExpo) {
  struct Case {
    Lines keys;
    bool ok;
    LogEntry last;  // the last entry of kind WARNING or ERROR
  };
  const std::vector<Case> cases = {
      {{"Input=in.bin", "Output=%2"}, false, {"ERROR", "EXP1:Attribut {Input} ist nicht als Variable gesetzt!"}},
      {{"Input=%1"}, false, {"ERROR", "EXP1:Attribut {Output} ist nicht als Variable gesetzt!"}},
      {with({"Factor=0"}), true, {"WARNING", "EXP1:Attribut: Factor setzt alle Werte auf 0!"}},
      {with({"Expo=-1"}), false, {"ERROR", cp("EXP1:Attribut: Expo < 0 ist unzulässig!")}},
      // A variable is not tested at READ.
      {with({"Expo=%3"}), true, {"WARNING", "In section EXP1:Attribute <HeaderLines> could not be found. Wird auf 0 gesetzt!"}},
  };
  for (const Case& c : cases) {
    restart();
    // A variable of type SNGL is supplied to every case, although only the last one refers to it
    // as %3.
    EXPECT_EQ(allocate(c.keys, {"SNGL"}), c.ok) << c.keys[0];
    std::vector<LogEntry> all;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING" || e.kind == "ERROR") all.push_back(e);
    // The task server's own entry of a failed READ follows the job's.
    if (!c.ok) {
      ASSERT_GE(all.size(), 2u);
      EXPECT_EQ(all[all.size() - 2], c.last) << c.keys[0];
    } else {
      ASSERT_FALSE(all.empty());
      // After a successful READ the expected entry only has to be present, wherever it stands;
      // only the failing cases check the position.
      EXPECT_TRUE(has(all, c.last)) << c.keys[0];
    }
  }
}

// The result is HeaderLines limited to the range from 0 to the lines in the block. A count above
// the block (3 for 2 lines) or below 0 is corrected with a warning; a smaller positive one (1 for
// 2) is kept, also with a warning. Without the attribute the count is 0 and neither warning
// appears.
TEST_F(ExportJobTest, HeaderBlockAndHeaderLines) {
  const std::string corrected =
      "EXP1:Anzahl an Headerlines ist ungleich der Anzahl wie die Endmarkierung {EndHeader} ergibt! Anzahl an "
      "Headerlines wird korrigiert.";
  const std::string kept =
      "EXP1:Anzahl an Headerlines ist ungleich der Anzahl wie die Endmarkierung {EndHeader} ergibt! Anzahl an "
      "Headerlines wird nicht korrigiert.";
  struct Case {
    Lines keys;
    int32_t header_lines;
    std::string warning;  // "" for none of the two
  };
  const Lines block = {"StartHeader=", "a", "b", "EndHeader"};
  // Appends a header block to a case's own keys and puts Input and Output in front. StartHeader
  // comes after HeaderLines in the section.
  const auto plus = [&](Lines l, const Lines& b) {
    l.insert(l.end(), b.begin(), b.end());
    return with(l);
  };
  const std::vector<Case> cases = {
      {plus({"HeaderLines=2"}, block), 2, ""},
      {plus({"HeaderLines=3"}, block), 2, corrected},
      {plus({"HeaderLines=1"}, block), 1, kept},
      {plus({}, block), 0, ""},
      // Bad input: more lines than the block has, or a negative count.
      {plus({"HeaderLines=5"}, {"StartHeader=", "a", "b"}), 2, corrected},
      {with({"HeaderLines=2"}), 0, corrected},
      {plus({"HeaderLines=-3"}, block), 0, corrected},
  };
  for (const Case& c : cases) {
    restart();
    ASSERT_TRUE(allocate(c.keys)) << c.keys[2];
    const ExportJob* job = TEXPORT_GET(1);
    EXPECT_EQ(job->HeaderLines, c.header_lines) << c.keys[2];
    const std::vector<LogEntry> w = of_kind("WARNING");
    // Both warnings are tested for presence and absence, so a case with "" demands that neither
    // was logged.
    EXPECT_EQ(has(w, {"WARNING", corrected}), c.warning == corrected) << c.keys[2];
    EXPECT_EQ(has(w, {"WARNING", kept}), c.warning == kept) << c.keys[2];
  }
  // Looks at the job of the last case, which is still allocated. CHEADER counts from 0, and the
  // text of the block is stored there even though HeaderLines was corrected to 0.
  EXPECT_EQ(TEXPORT_GET(1)->CHEADER[0].view(), "a");
}

TEST_F(ExportJobTest, EndMarkerAfterNinetyEightLinesAtMost) {
  // With 98 lines EndHeader is the 99th line after StartHeader and is still found; with 99 lines
  // it would be the 100th, and READ fails.
  for (int lines : {98, 99}) {
    restart();
    Lines keys = with({"StartHeader="});
    for (int i = 1; i <= lines; ++i) keys.push_back("line " + std::to_string(i));
    keys.push_back("EndHeader");
    // Puts something behind the block. A block without EndHeader is accepted in the test above,
    // where the template ends with it.
    keys.push_back("[NEXT]");
    EXPECT_EQ(allocate(keys), lines == 98) << lines;
    if (lines == 99) {
      const std::vector<std::string> e = errors();
      EXPECT_TRUE(std::find(e.begin(), e.end(),
                            "EXP1:Endmarkierung Headerzeilen {EndHeader} fehlt oder ergibt zuviele Headerzeilen! "
                            "<TEXPORT_READ>") != e.end());
    }
  }
}

TEST_F(ExportJobTest, ReadOfAnUnknownIdentifierOpensNothing) {
  ASSERT_TRUE(TEXPORT_INI(1));
  // An identifier without a job makes READ return true and do nothing. The file does not exist, so
  // an attempt to open it would fail, as it does below once job 1 exists.
  EXPECT_TRUE(TEXPORT_READ(7, "EXP1", 33, dir_.file("missing.tpl")));
  EXPECT_FALSE(unit_is_connected(33));
  ASSERT_EQ(TEXPORT_CREATE(), 1);
  EXPECT_FALSE(TEXPORT_READ(1, "EXP1", 33, dir_.file("missing.tpl")));
  EXPECT_EQ(errors().back(), "\"" + dir_.file("missing.tpl") + cp(" kann nicht geöffnet werden!"));
}

// --- The self-description ------------------------------------------------------------

TEST_F(ExportJobTest, SelfDescriptionByteForByte) {
  const std::string path = dir_.file("TaskSrv_Info.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(kInfoOut, path, 3), 1);
  TEXPORT_INFO(kInfoOut);
  FILE_CLOSE(kInfoOut);
  // The whole text is compared, including the order of the attributes and the blank line after
  // JOBEND. One line contains an umlaut ("für"), which is why the text is converted to CP1252. The
  // letters in the TimeStep list are the values a job writes, such as TimeStep=h; 'm' stands for
  // months and 'n' for minutes.
  const std::string expected = cp(
      "JOBSTART\n"
      "JOBNAME=EXPORT\n"
      "Description=Exportiert Orvel-Binaer-Format in verschiedene ASCII-Formate\n"
      "Key|%|STRING|||Schluesselwort zum Einlesen und zur Identifikation|Allgemein\n"
      "Input|%|FILE|||Datei, die importiert werden soll|Ein-/Ausgabe\n"
      "Output|%|FILE|||Ausgabe-Datei im Fremd-Format|Ein-/Ausgabe\n"
      "OutputFormat|N|STRING|||Format fuer die Ausgabe|Ein-/Ausgabe\n"
      "UseHeaderInfo|N|BOOL|0||Soll eine HeaderInfo-Datei verwendet werden [0/1]|Ein-/Ausgabe\n"
      "HeaderInfoFile|N|STRING|||HeaderInfo-Datei|Ein-/Ausgabe\n"
      "StartDate|N|DATE|01.01.1901 00:00||Datum fuer Beginn des Exports (leer=ab Anfang)|Berechnung\n"
      "EndDate|N|DATE|01.01.2099 00:00||Datum fuer Ende des Exports (leer=bis Ende)|Berechnung\n"
      "TimeStep|N|STRING|Tag(e)|EXPORT+TimeStep|Zeitschrittweite bei Umwandlung in konstante Zeitschritte|"
      "Berechnung\n"
      "TimeStepCount|N|INT|1||Anzahl der Zeitschrittweiten für konstante Zeitschritte|Berechnung\n"
      "DecimalOut|N|INT|3||Anzahl der Dezimalstellen bei der Ausgabe|Ein-/Ausgabe\n"
      "Factor|N|SNGL|1.0||Faktor mit dem die Werte multipliziert werden|Berechnung\n"
      "AddValue|N|SNGL|0.0||Faktor mit dem die Werte addiert werden|Ein-/Ausgabe\n"
      "Expo|N|SNGL|1.0||Exponent mit dem die Werte veraendert werden|Ein-/Ausgabe\n"
      "HeaderLines|N|INT|1||Anzahl der Kopfzeilen|Ein-/Ausgabe\n"
      "StartHeader|N|STRING|||Eintrag der Kopfzeile(n)|Ein-/Ausgabe\n"
      "STOP\n"
      "{EXPORT+OutputFormat}\n"
      "Orvel-Binaer Format|BIN\n"
      "Orvel-Ascii Format|ZRE\n"
      "UVF-Ascii Format|UVF\n"
      "Regenreihe 5-Minuten-Werte|REG\n"
      "AQZ-Ascii Format|AQZ\n"
      "{EXPORT+TimeStep}\n"
      "Jahr(e)|y\n"
      "Monat(e)|m\n"
      "Woche(e)|w\n"
      "Tag(e)|d\n"
      "Stunde(n)|h\n"
      "Minute(n)|n\n"
      "Sekunde(n)|s\n"
      "STOP\n"
      "JOBEND\n"
      "\n");
  EXPECT_EQ(TempDir::read(path), expected);
}

// --- PROCESS -------------------------------------------------------------------------

TEST_F(ExportJobTest, ZreLinesWithHeaderLinesFromTextAndVariable) {
  const std::string in = series("q.bin", {1.5f, kMiss, -2.25f});
  const std::string out = dir_.file("q.zre");
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE", "HeaderLines=2", "StartHeader=", "Pegel A", "%3", "EndHeader"}),
                       {"STRING"}));
  // Set only after the template was read, so the second header line can get its text no earlier
  // than PROCESS. The value lines have the date, then a field 15 wide with 5 decimals; a missing
  // value is written as the number -9999.99902.
  TVARIA_LET_STRING(3, "Abfluss [m3/s]");
  ASSERT_TRUE(run(in, out));
  EXPECT_EQ(TempDir::read(out),
            "Pegel A\nAbfluss [m3/s]\n"
            "20010101 00:00        1.50000\n"
            "20010101 01:00    -9999.99902\n"
            "20010101 02:00       -2.25000\n");
  // StartDate and EndDate blank: the whole series, with one WARNING each.
  const std::vector<LogEntry> w = of_kind("WARNING");

  EXPECT_TRUE(has(w, {"WARNING",
                      "Attribut \"StartDate\" ist unzulaessig! Einlesen ab Beginn der Zeitreihe\" {TEXPORT_PROCESS}!"}));
  EXPECT_TRUE(has(w, {"WARNING",
                      "Attribut \"EndDate\" ist unzulaessig! Einlesen bis Ende der Zeitreihe\" {TEXPORT_PROCESS}!"}));
  EXPECT_TRUE(errors().empty());
  terminate();
}

TEST_F(ExportJobTest, InputAndOutputVariablesWithoutValue) {
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE"})));
  EXPECT_FALSE(run("", dir_.file("o.zre")));
  // Just one error for each failed run: the read here uses it up, so the comparison below sees
  // only the entry about the output.
  EXPECT_EQ(errors(), (std::vector<std::string>{cp("Input für Variable \"%1\" nicht gesetzt! {TEXPORT_PROCESS}!")}));
  EXPECT_FALSE(run(series("q.bin", {1.0f}), ""));
  EXPECT_EQ(errors(), (std::vector<std::string>{cp("Input für Variable \"%2\" nicht gesetzt! {TEXPORT_PROCESS}")}));
}

TEST_F(ExportJobTest, PeriodFromTheDates) {
  // Hourly records from 00:00 to 04:00, so an end date of 02:00 leaves out the values 4 and 5.
  const std::string in = series("q.bin", {1, 2, 3, 4, 5});
  const std::string out = dir_.file("q.zre");
  // 31 February is no date: the series from its start.
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE", "StartDate=31.02.2001 00:00", "EndDate=01.01.2001 02:00"})));
  ASSERT_TRUE(run(in, out));
  // The period ends with the last record up to the end date: 00:00 to 02:00.
  EXPECT_EQ(zre_values(out), (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(has(of_kind("WARNING"),
                  {"WARNING",
                   "Attribut \"StartDate\" ist unzulaessig! Einlesen ab Beginn der Zeitreihe\" {TEXPORT_PROCESS}!"}));
}

// Factor is applied before AddValue: 1 becomes 1 * 2 + 1 = 3, and 3 becomes 7. Interpretation says
// what the input holds, InterpretationTarget what the output shall hold; from 1 to 4 the values
// are summed up, from 4 to 1 they are turned back into differences (5, 7 - 5 = 2, 10 - 7 = 3).
TEST_F(ExportJobTest, TransformOfTheValues) {
  struct Case {
    Lines keys;
    std::vector<float> in, out;
  };
  // From 5 to 4 nothing is summed: 2 and 3 with Factor 2 give 4 and 6, not 4 and 10. With the
  // unknown interpretation 7 even the factor is left out, so 1 and 2 stay as they are.
  const std::vector<Case> cases = {
      {{}, {1, kMiss, 3}, {1, kMiss, 3}},
      {{"Factor=2", "AddValue=1"}, {1, kMiss, 3}, {3, kMiss, 7}},
      // Running sum; a missing value stays and adds nothing.
      {{"Interpretation=1", "InterpretationTarget=4"}, {1, 2, kMiss, 3}, {1, 3, kMiss, 6}},
      // Differences of a cumulative series.
      {{"Interpretation=4", "InterpretationTarget=1"}, {5, 7, 10}, {5, 2, 3}},
      {{"Interpretation=5", "InterpretationTarget=4", "Factor=2"}, {2, 3}, {4, 6}},
      // V^0.5: a negative value has none and stays out of the sum; sqrt(4) = 2.
      {{"Expo=0.5", "InterpretationTarget=4"}, {1, -4, 4}, {1, kMiss, 3}},
      // An unknown interpretation leaves the values.
      {{"Interpretation=7", "Factor=3"}, {1, 2}, {1, 2}},
  };
  int k = 0;
  for (const Case& c : cases) {
    restart();
    Lines keys = with({"OutputFormat=ZRE"});
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_TRUE(allocate(keys));
    const std::string out = dir_.file("t" + std::to_string(++k) + ".zre");
    ASSERT_TRUE(run(series("t.bin", c.in), out));
    const std::vector<float> got = zre_values(out);
    // The sizes must agree before the loop compares by index. The values are compared with a
    // tolerance because they went through the power function and through text with 5 decimals.
    ASSERT_EQ(got.size(), c.out.size()) << k;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-4) << k << " " << i;
  }
}

TEST_F(ExportJobTest, ANegativeExponentFromAVariableGivesNoValueForZero) {
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE", "Expo=%3"}), {"SNGL"}));
  // READ would refuse a literal Expo=-1, but the value of a variable arrives only at PROCESS. 0 to
  // the power of -1 is not finite and becomes the missing value, while 2 gives 0.5.
  TVARIA_LET_SNGL(3, -1.0f);
  const std::string out = dir_.file("e.zre");
  ASSERT_TRUE(run(series("e.bin", {0, 2}), out));
  // An exact comparison works here, because the text -9999.99902 reads back as the same float as
  // the missing value.
  EXPECT_EQ(zre_values(out), (std::vector<float>{kMiss, 0.5f}));
}

TEST_F(ExportJobTest, ResamplingTakesTheJobsInterpretation) {
  // Half-hourly amounts over three hours.
  const std::vector<float> v = {0, 1, 2, 3, 4, 5, 6};
  const std::string in = series("r.bin", v, 30);
  // Makes the reference file by calling the copy function directly, for the whole series on hourly
  // steps; the job with TimeStep=h and the default TimeStepCount must reach the same bytes.
  const auto copy = [&](int16_t interpretation, const std::string& name) {
    int32_t gaps = 0;
    EXPECT_GT(BIN_COPYRANGE(90, 91, in, dir_.file(name), DateParts{}, DateParts{}, 5, 1, interpretation, 0, kMiss,
                            kMiss, gaps, false),
              0);
    return TempDir::read(dir_.file(name));
  };
  const std::string with5 = copy(5, "c5.bin"), with1 = copy(1, "c1.bin");
  // The two interpretations must give different files, otherwise the comparisons below could not
  // tell which one the job used.
  ASSERT_NE(with5, with1);
  ASSERT_TRUE(allocate(std::vector<Lines>{with({"OutputFormat=BIN", "TimeStep=h", "Interpretation=5"}),
                                          with({"OutputFormat=BIN", "TimeStep=h", "Interpretation=9"})}));
  // Discards the entries of the allocation, so what is printed if the run fails belongs to that
  // run.
  entries();
  ASSERT_TRUE(run(in, dir_.file("j5.bin"), 1)) << ::testing::PrintToString(entries());
  EXPECT_EQ(TempDir::read(dir_.file("j5.bin")), with5);
  // The copy on constant steps passes through this file in the working folder and leaves it there,
  // which is why the fixture works inside its temporary folder. The "%1" is literally part of the
  // name.
  EXPECT_TRUE(std::filesystem::exists(dir_.file("%1taskexpConstBin   .tmp$")));
  // Another interpretation resamples with 1, after a WARNING.
  ASSERT_TRUE(run(in, dir_.file("j9.bin"), 2));
  EXPECT_EQ(TempDir::read(dir_.file("j9.bin")), with1);
  EXPECT_TRUE(has(of_kind("WARNING"), {"WARNING",
                                       "Attribut \"Interpretation\" ist unzulaessig! Konstante Zeitschritte mit "
                                       "1=INTERPOLATION {TEXPORT_PROCESS_READBIN}!"}));
  // The letter in capitals is no time step: the series as stored.
  restart();
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE", "TimeStep=H"})));
  ASSERT_TRUE(run(in, dir_.file("h.zre")));
  EXPECT_EQ(zre_values(dir_.file("h.zre")), v);
}

TEST_F(ExportJobTest, FailuresOfTheExport) {
  const std::string in = series("q.bin", {1, 2});
  const std::string out = dir_.file("o.txt");
  ASSERT_TRUE(allocate(std::vector<Lines>{
      with({"OutputFormat=XYZ"}),
      with({"OutputFormat=ZRE", "UseHeaderInfo=1"}),
      with({"OutputFormat=ZRE", "StartDate=01.02.2001 00:00"}),
      with({"OutputFormat=ZRE", "StartDate=01.02.2001 00:00", "ErrorWhenNoInput=0"}),
      with({"OutputFormat=QUELIXVAR", "Key=S1", "StartDate=01.02.2001 00:00", "ErrorWhenNoInput=0"}),
  }));
  // Discards the warnings about absent attributes, so the exact comparisons below see only what
  // the runs log. The unknown format passed READ and is noticed only at PROCESS.
  entries();
  EXPECT_FALSE(run(in, out, 1));
  // A word no writer has is named with the words there are, beside the
  // failure it leads to.
  const std::string no_writer =
      "OutputFormat \"XYZ\" names no format this export writes; the formats it writes: BIN, HYD, ZRE, UVF, MER, "
      "AQZ, URBS, M_D, REG, SET, FEWS, QUELIXVAR";
  EXPECT_EQ(errors(), (std::vector<std::string>{no_writer,
                                                "Fehler beim Schreiben der Werte in Datei \"" + out +
                                                    "{TEXPORT_PROCESS_EXPORT}!"}));
  // UseHeaderInfo without its file: the input (which is missing) is not read.
  EXPECT_FALSE(run(dir_.file("missing.bin"), out, 2));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Attribut {HeaderInfoFile} muss gesetzt sein wenn {UseHeaderInfo} "
                                                "aktiv ist {TEXPORT_PROCESS}!"}));
  // No values in the period.
  const std::string none = cp("Keine Werte gelesen aus Binärdatei \"") + in + "{TEXPORT_PROCESS_READBIN}!";
  EXPECT_FALSE(run(in, out, 3));
  EXPECT_EQ(errors(), (std::vector<std::string>{none}));
  // The same empty period as in job 3, but ErrorWhenNoInput=0 turns the reader's error into a
  // warning. The run still fails, now because nothing was written.
  EXPECT_FALSE(run(in, out, 4));
  // Both kinds are needed, so the log is read once and searched twice.
  const std::vector<LogEntry> all = entries();
  EXPECT_TRUE(has(all, {"WARNING", none}));
  EXPECT_TRUE(has(all, {"ERROR", "Keine Werte geschrieben in Datei \"" + out + "{TEXPORT_PROCESS_EXPORT}!"}));
  // The section XML writes its placeholder line and succeeds.
  EXPECT_TRUE(run(in, out, 5));
  EXPECT_NE(TempDir::read(out).find("<section name=\"S1\">"), std::string::npos) << TempDir::read(out);
  // An output that cannot be opened.
  const std::string nowhere = dir_.file("no/such/folder/o.txt");
  // Job 1 also has an unknown format, yet only the error about the file is logged: the output is
  // opened before the format word is looked up.
  EXPECT_FALSE(run(in, nowhere, 1));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Datei \"" + nowhere + "\"" +
                                                cp(" kann nicht geöffnet werden{TEXPORT_PROCESS_EXPORT}!")}));
}

TEST_F(ExportJobTest, AnUnsoundDateIsAnErrorAlsoWhenMissingInputIsOnlyWarned) {
  // Hourly dates from 01.01.2001, the fourth record dated like the third.
  std::vector<double> d;
  // Dates count in hours, so adding i gives hourly records from 00:00 to 05:00; the next statement
  // then gives records 3 and 4 the same date, 02:00.
  for (int i = 0; i < 6; ++i) d.push_back(DATE_JOIN(2001, 1, 1, 0, 0) + i);
  d[3] = d[2];
  const std::vector<float> v = {1, 2, 3, 4, 5, 6};
  const std::string in = dir_.file("bad.bin");
  ASSERT_EQ(BIN_WRITESERIES(kBinUnit, in, false, 6, d, v), 6);
  FILE_CLOSE(kBinUnit);
  // The whole series as read, a period, and the copy on constant steps.
  ASSERT_TRUE(allocate(std::vector<Lines>{
      with({"OutputFormat=ZRE", "ErrorWhenNoInput=0"}),
      with({"OutputFormat=ZRE", "ErrorWhenNoInput=0", "StartDate=01.01.2001 04:00"}),
      with({"OutputFormat=ZRE", "ErrorWhenNoInput=0", "TimeStep=h", "TimeStepCount=2"}),
  }));
  // Each job must name record 4. The period of job 2 starts at 04:00, which is record 5, so the
  // check of the dates also covers records before the period. ErrorWhenNoInput=0 softens only
  // missing input and leaves this an error.
  const std::string bad = "Ungueltiges Datum in Binaerdatei \"" + in + "\", Datensatz 4: nicht aufsteigend!";
  const std::string out = dir_.file("o.zre");
  const std::string none = "Keine Werte geschrieben in Datei \"" + out + "{TEXPORT_PROCESS_EXPORT}!";
  for (int32_t job = 1; job <= 3; ++job) {
    // Discards what is left of the allocation, so errors() holds only the entries of this run.
    entries();
    EXPECT_FALSE(run(in, out, job)) << job;
    EXPECT_EQ(errors(), (std::vector<std::string>{bad, none})) << job;
  }
}

TEST_F(ExportJobTest, AppendOrReplace) {
  const std::string out = dir_.write("o.zre", "old line\n");
  ASSERT_TRUE(allocate(std::vector<Lines>{with({"OutputFormat=ZRE", "Append=%3"})}, {"BOOL"}));
  // The job is allocated once and asks for the variable at each run, so the same job first
  // replaces the old file and then appends to it.
  TVARIA_LET_BOOL(3, false);
  ASSERT_TRUE(run(series("a.bin", {1}), out));
  EXPECT_EQ(TempDir::read(out), "20010101 00:00        1.00000\n");
  TVARIA_LET_BOOL(3, true);
  ASSERT_TRUE(run(series("b.bin", {2}), out, 1, 2));
  EXPECT_EQ(TempDir::read(out), "20010101 00:00        1.00000\n20010101 00:00        2.00000\n");
}

// --- Faults mended --------------------------------------------------------------------

TEST_F(ExportJobTest, FewsWithoutHeaderInfoFailsBeforeTheFileIsOpened) {
  ASSERT_TRUE(allocate(with({"OutputFormat=FEWS"})));
  const std::string out = dir_.file("o.xml");
  EXPECT_FALSE(run(series("q.bin", {1}), out));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Export im FEWS Format verlangt eine HeaderInfo Datei!   1"}));
  // Other failures leave an output file behind; here the missing header information is found
  // before the output is opened, so no file may exist.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ExportJobTest, AFailedHeadWritesNoValues) {
  // The ExchangeId has no bar and so cannot be split into location and parameter, as "P1|Q" in the
  // next test can.
  const std::string info = dir_.write("q.BININFO", "[ORVELHEADERINFO]\nExchangeId=NOBAR\nTimeStepMin=60\n");
  ASSERT_TRUE(allocate(with({"OutputFormat=FEWS", "UseHeaderInfo=1", "HeaderInfoFile=" + info})));
  const std::string out = dir_.file("o.xml");
  EXPECT_FALSE(run(series("q.bin", {1, 2}), out));
  EXPECT_EQ(errors(), (std::vector<std::string>{"PI head without locationId: the header information's ExchangeId "
                                                "\"NOBAR\" is no location|parameter (" + info + ")",
                                                "Fehler beim Schreiben des Headers mit Fehlernummer: -145"}));
  // The failed head ends the export before the first value. The file itself has been opened by
  // then, so its content is checked rather than its absence.
  EXPECT_EQ(TempDir::read(out).find("<event"), std::string::npos);
}

TEST_F(ExportJobTest, FewsDocumentOverTwoInputsWithFinalizeFromAVariable) {
  const std::string info = dir_.write(
      "q.BININFO", "[ORVELHEADERINFO]\nExchangeId=P1|Q\nTimeStepMin=60\nUnit=m3/s\nStation=Pegel A\n");
  ASSERT_TRUE(allocate(with({"OutputFormat=FEWS", "UseHeaderInfo=1", "HeaderInfoFile=" + info, "Append=1",
                             "Finalize=%3", "DecimalOut=3"}),
                       {"BOOL"}));
  const std::string out = dir_.file("o.xml");
  // Finalize decides whether a run ends the document. The first input leaves it open, the second
  // adds its events and then closes it; closing after the first would put the later events behind
  // the end of the document.
  TVARIA_LET_BOOL(3, false);
  ASSERT_TRUE(run(series("a.bin", {1, kMiss}), out, 1, 1));
  TVARIA_LET_BOOL(3, true);
  ASSERT_TRUE(run(series("b.bin", {2.5f}), out, 1, 2));
  const std::string text = TempDir::read(out);
  // The first and the last place found agree only if the opening element occurs once, so the
  // second input did not write another head.
  EXPECT_EQ(text.find("<TimeSeries"), text.rfind("<TimeSeries"));
  EXPECT_NE(text.find("<event date=\"2001-01-01\" time=\"00:00:00\" value=\"2.500\"/>"), std::string::npos) << text;
  // A missing closing element would make xmllint report an error. The program must be installed
  // for the test to pass.
  EXPECT_EQ(run_status("xmllint --noout '" + out + "'"), 0) << text;
  // No values: neither a head nor a closing line without its opening.
  restart();
  ASSERT_TRUE(allocate(with({"OutputFormat=FEWS", "UseHeaderInfo=1", "HeaderInfoFile=" + info, "Append=1",
                             "ErrorWhenNoInput=0", "StartDate=01.02.2001 00:00"})));
  // Finalize is not given and defaults to true, so only the lack of values keeps the closing line
  // from being written. The file must stay as the two runs above left it.
  EXPECT_FALSE(run(series("a.bin", {1}), out));
  EXPECT_EQ(TempDir::read(out), text);
}

TEST_F(ExportJobTest, BinaryOutputTakesNoHeaderLinesAndMergesWithAppend) {
  const std::string out = dir_.file("o.bin");
  // The header block is given on purpose: text lines would damage a binary file, so the job skips
  // them and warns.
  ASSERT_TRUE(allocate(with({"OutputFormat=BIN", "Append=1", "HeaderLines=1", "StartHeader=", "Kopf", "EndHeader"})));
  ASSERT_TRUE(run(series("a.bin", {1, 2, 3}), out)) << ::testing::PrintToString(errors());
  EXPECT_TRUE(has(of_kind("WARNING"),
                  {"WARNING", "Headerzeilen werden im Format BIN nicht geschrieben {TEXPORT_PROCESS_EXPORT}!"}));
  // A later series replaces the span it covers.
  ASSERT_TRUE(run(series("b.bin", {7, 8}), out, 1, 2));
  int32_t first = 0, last = 0;
  // Merging leaves 3 records where appending would give 5: the second series covers 00:00 and
  // 01:00 and replaces 1 and 2 by 7 and 8, and the 3 at 02:00 stays. The vectors below have room
  // for exactly this number.
  ASSERT_EQ(BIN_OPEN(kBinUnit, out, DateParts{}, DateParts{}, first, last), 3);
  std::vector<double> d(3);
  std::vector<float> v(3);
  int32_t gaps = 0;
  ASSERT_EQ(BIN_READRANGE(kBinUnit, out, 1, 3, 1, 0, kMiss, kMiss, gaps, 3, d, v), 3);
  FILE_CLOSE(kBinUnit);
  EXPECT_EQ(v, (std::vector<float>{7, 8, 3}));
  EXPECT_EQ(TempDir::read(out).find("Kopf"), std::string::npos);
}

TEST_F(ExportJobTest, MdFileOfTheNextInputBeginsWithoutFillers) {
  ASSERT_TRUE(allocate(with({"OutputFormat=M_D", "Key=ST001"})));
  // Twelve values five minutes apart fill one hour in each file. The same job processes both, so a
  // last date remembered from the first series would show as filler lines in the second file.
  std::vector<float> day(12, 0.5f);
  ASSERT_TRUE(run(series("a.bin", day, 5), dir_.file("a.md")));
  // The next input's series begins three days after the last one: its own
  // file has no filler lines for the days between.
  ASSERT_TRUE(run(series("b.bin", day, 5, DATE_JOIN(2001, 1, 4, 0, 0)), dir_.file("b.md"), 1, 2));
  const Lines b = lines_of(TempDir::read(dir_.file("b.md")));
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0].substr(0, 6), "ST001 ");
  // A filler line would end in 'N'. back() needs a line that is not empty.
  for (const std::string& l : b) EXPECT_NE(l.back(), 'N') << l;
}

TEST_F(ExportJobTest, HeaderLinesFromAVariableAreLimitedToTheBlock) {
  ASSERT_TRUE(allocate(with({"OutputFormat=ZRE", "HeaderLines=%3", "StartHeader=", "eins", "EndHeader"}), {"INT"}));
  // READ cannot compare a count that comes from a variable with the block, so the limit is applied
  // at PROCESS: 150 lines wanted, one in the block, one written, with the same warning as at READ.
  TVARIA_LET_INT(3, 150);
  const std::string out = dir_.file("o.zre");
  ASSERT_TRUE(run(series("q.bin", {1}), out));
  EXPECT_EQ(TempDir::read(out), "eins\n20010101 00:00        1.00000\n");
  EXPECT_TRUE(has(of_kind("WARNING"), {"WARNING",
                                       "EXP1:Anzahl an Headerlines ist ungleich der Anzahl wie die Endmarkierung "
                                       "{EndHeader} ergibt! Anzahl an Headerlines wird korrigiert."}));
}

TEST_F(ExportJobTest, SectionXmlFromTheKeyWithRunningNumbers) {
  ASSERT_TRUE(allocate(with({"OutputFormat=QUELIXVAR", "Key=Abschnitt 1", "MultiVariant=1", "DecimalOut=1"})));
  const std::string out = dir_.file("v.xml");
  ASSERT_TRUE(run(series("q.bin", {1.25f, kMiss, 3}), out));
  const std::string text = TempDir::read(out);
  EXPECT_NE(text.find("<section name=\"Abschnitt 1\">"), std::string::npos) << text;
  // The missing value counts as well: three records, of which two have a value.
  EXPECT_NE(text.find("Values=3"), std::string::npos) << text;
  EXPECT_EQ(run_status("xmllint --noout '" + out + "'"), 0) << text;
  terminate();
  // The job uses a unit of its own besides the output's; after the terminate it must no longer be
  // connected.
  EXPECT_FALSE(unit_is_connected(EXPORT_INFO_UNIT));
  // With header info the section name is the sidecar's exchange id.
  restart();
  const std::string info = dir_.write("v.BININFO", "[ORVELHEADERINFO]\nExchangeId=Abschnitt 2\n");
  // Key is given as well, so the result shows which of the two names wins. Append is absent and
  // defaults to false, so the file of the first part is replaced.
  ASSERT_TRUE(allocate(with({"OutputFormat=QUELIXVAR", "Key=Abschnitt 1", "UseHeaderInfo=1", "HeaderInfoFile=" + info})));
  ASSERT_TRUE(run(series("q.bin", {1.25f}), out));
  EXPECT_NE(TempDir::read(out).find("<section name=\"Abschnitt 2\">"), std::string::npos) << TempDir::read(out);
}

}  // namespace
}  // namespace qx::test
