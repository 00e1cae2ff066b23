// The IMPORT job through the task server's dispatchers: a template with its
// variables and job list, each job run for a bound input, the post-treatment
// and the faults of the job's read and run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/import/import_dispatch.h"
#include "formats/import/import_formats.h"
#include "formats/import/import_job.h"
#include "formats/import/import_post.h"
#include "import_support.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;
using test::import_records;
using test::zre_line;
using test::zre_text;

// Kept in single precision because the records hold floats and are compared exactly; the double
// -9999.999 would not be equal to the stored value.
constexpr float kMissing = -9999.999f;

// Takes a job the way the task server does: allocate writes a template, sets up the variables and
// reads the jobs; run binds paths to the variables and starts one job. Jobs are numbered from 1 in
// the order of the sections handed to allocate.
class ImportJobTest : public test::ImportTest {
 protected:
  void SetUp() override {
    test::ImportTest::SetUp();
    // The job list names its module by the word IMPORT, so the modules are registered before a
    // test reads a template.
    register_modules();
    // The four hourly values are chosen for the post-treatment: two plain ones, a missing one that
    // calculations must leave alone, and a negative one whose square root does not exist.
    source_ = dir_.write("in.zre", zre_text({zre_line("20000101 00:00", "1.0"), zre_line("20000101 01:00", "3.0"),
                                              zre_line("20000101 02:00", "-9999.999"),
                                              zre_line("20000101 03:00", "-2.0")}));
  }
  // Reads the template's variables and jobs; the sections follow the job list.
  bool allocate(const std::vector<std::string>& sections, const std::vector<std::string>& bodies) {
    // Variable 1 is the input, 2 the usual output and 4 an output that run leaves blank; 3 is not
    // used by the jobs here. The count in the text, TVARIA_INI(4) and the four TVARIA_CREATE calls
    // must agree.
    std::string t = "[VARIABLES]\r\nCountVariables=4\r\n1;INPUT;FILE;in\r\n2;OUTPUT;FILE;out\r\n3;VAR;STRING;x\r\n"
                    "4;OUTPUT;FILE;tmp\r\n\r\n[JOBS]\r\nCountJobs=" +
                    std::to_string(sections.size()) + "\r\n";
    for (size_t i = 0; i < sections.size(); ++i)
      t += std::to_string(i + 1) + ";1;0;" + sections[i] + ";IMPORT;job\r\n";
    // bodies is indexed by the position in sections, so both lists need the same length.
    for (size_t i = 0; i < sections.size(); ++i) t += "\r\n[" + sections[i] + "]\r\n" + bodies[i];
    tpl_ = dir_.write("import.tpl", t);
    // The template stays open on unit 12, and first the variables, then the jobs are read from it.
    // A failed step ends the set-up with false, which LiteralInputFailsTheRead relies on.
    if (FILE_OPEN_TEXT(12, tpl_, 1) != 1) return false;
    if (!TVARIA_INI(4)) return false;
    for (int i = 1; i <= 4; ++i) TVARIA_CREATE();
    if (!TVARIA_READ(1, 12, tpl_, "VARIABLES", "CountVariables")) return false;
    // Names the section that holds the job list, which has to be known before the jobs are read.
    tasksrv_state().M_CTEMPLATE = "JOBS";
    return TASK_JOB_ALLOCATE(12, tpl_);
  }
  bool run(int32_t job, const std::string& output) {
    // Paths are bound at each run, so one allocated job can be run with another source_ or output.
    // Variable 4 is blanked again because a job that writes to it stores the name of its temporary
    // file there.
    TVARIA_LET_STRING(1, source_);
    TVARIA_LET_STRING(2, output);
    TVARIA_LET_STRING(4, "");
    return TASK_JOB_PROCESS(0, job, 1);
  }
  std::string source_;
  std::string tpl_;
};

// %1 and %2 refer to the variables by number; a plain file name as Input is refused when the job
// is read.
const std::string kIo = "Input=%1\r\nOutput=%2\r\n";

TEST_F(ImportJobTest, DirectCalculatedAndAutoDatedImports) {
  ASSERT_TRUE(allocate({"DIRECT", "CALC", "AUTO"},
                       {kIo + "InputFormat=ZRE\r\n",
                        kIo + "InputFormat=ZRE\r\nFactor=2\r\nAddValue=1\r\nStartDate=01.01.2000 01:00\r\n",
                        kIo + "InputFormat=ZRE\r\nAutoDate=1\r\nAutoStartDate=01.01.2000 00:00\r\nAutoDateInc=d\r\n"}))
      << log();
  const std::string direct = dir_.file("direct.bin");
  // Without calculation, new dates or other post-treatment the reader writes into Output itself,
  // and the missing value at 02:00 passes through unchanged.
  ASSERT_TRUE(run(1, direct)) << log();
  auto r = import_records(direct);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].value, kMissing);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("%1taskimpImport.tmp$")));  // written straight into Output

  const std::string calc = dir_.file("calc.bin");
  // StartDate drops the value of 00:00 before the calculation, so the first record is the 3.0 of
  // 01:00. The missing value is left out of the calculation; otherwise it would become about
  // -19997 and no longer read as missing.
  ASSERT_TRUE(run(2, calc)) << log();
  r = import_records(calc);
  ASSERT_EQ(r.size(), 3u);  // from 01:00 on
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 1));
  EXPECT_EQ(r[0].value, 7.0f);  // 2 * 3 + 1
  EXPECT_EQ(r[1].value, kMissing);
  EXPECT_EQ(r[2].value, -3.0f);  // 2 * -2 + 1

  const std::string autod = dir_.file("auto.bin");
  // The dates of the source are replaced: the values of 00:00 to 03:00 get 1 to 4 January, one day
  // apart, while their order and the gap at the third place are kept.
  ASSERT_TRUE(run(3, autod)) << log();
  r = import_records(autod);
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[static_cast<size_t>(i)].date, at(2000, 1, 1 + i)) << i;
  EXPECT_EQ(r[2].value, kMissing);

  EXPECT_TRUE(logged(";INFO; ---IMPORT;DIRECT")) << log();
  // Two of the three jobs give no StartDate. That is no error: the entry says that reading starts
  // with the beginning of the series.
  EXPECT_TRUE(logged("Attribut \"StartDate\" ist unzulaessig! Einlesen erfolgt ab Beginn der Zeitreihe\""));
  // The jobs are ended before the list, as the loop takes its bound from the job count in the
  // shared state.
  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
}

TEST_F(ImportJobTest, BlankOutputVariableGoesToATemporaryFile) {
  ASSERT_TRUE(allocate({"TEMP"}, {"Input=%1\r\nOutput=%4\r\nInputFormat=ZRE\r\nWriteHeaderInfo=1\r\nHeaderInfoFile=h\r\n"}))
      << log();
  TVARIA_LET_STRING(1, source_);
  TVARIA_LET_STRING(4, "");
  // The blank variable is filled by the job itself, so a later job that refers to %4 finds the
  // file. Header information is asked for as well, but for a temporary output it costs a warning
  // and not the import.
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 1, 1)) << log();
  EXPECT_EQ(TVARIA_GET_STRING(4).view(), "%4taskimpOut.tmp$");
  EXPECT_EQ(import_records(dir_.file("%4taskimpOut.tmp$")).size(), 4u);
  EXPECT_TRUE(logged(";WARNING;Bei temporaerer Ausgabe des Imports kann keine Header-Information geschrieben werden"));
}

TEST_F(ImportJobTest, FailedImportsLogAndDeleteTheirTarget) {
  ASSERT_TRUE(allocate({"LOWER", "EMPTY_OK", "BADDATE"},
                       {kIo + "InputFormat=zre\r\n", kIo + "InputFormat=ZRE\r\nErrorWhenEmpty=0\r\n",
                        kIo + "InputFormat=ZRE\r\nAutoDate=1\r\nAutoStartDate=x\r\n"}))
      << log();
  const std::string out = dir_.write("out.bin", "old");
  // The job is read without complaint although its format word is unknown; the fault shows when it
  // runs.
  EXPECT_FALSE(run(1, out));
  EXPECT_TRUE(logged(";ERROR;Fehler beim Lesen der Werte aus Datei \"" + source_ + "\" {TIMPORT_PROCESS_IMPORT}!    1"))
      << log();
  // The format words compare with their letter case: "zre" is named, with the word meant.
  EXPECT_TRUE(logged(";ERROR;Attribut \"InputFormat\": das Format \"zre\" gibt es nicht (gemeint ist wohl \"ZRE\")"))
      << log();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("%1taskimpImport.tmp$")));
  // No values, but an empty import is no error: a WARNING, no Output.
  source_ = dir_.write("empty.zre", zre_text({}));
  EXPECT_TRUE(run(2, dir_.file("empty.bin")));
  EXPECT_TRUE(logged(";WARNING;Es konnten keine Werte gelesen werden aus Datei \"" + source_ +
                     "\" {TIMPORT_PROCESS_IMPORT}!    2"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("empty.bin")));
  // The source is still the empty one, but the entry looked for is that of the start date: "x" is
  // no date, and with AutoDate=1 the job cannot do without one.
  EXPECT_FALSE(run(3, out));
  EXPECT_TRUE(logged(";ERROR;Attribut \"AutoStartDate\" ist unzulaessig!\" {TIMPORT_PROCESS}!")) << log();
}

TEST_F(ImportJobTest, BrokenPowerBecomesMissingWithOneWarning) {
  ASSERT_TRUE(allocate({"EXPO"}, {kIo + "InputFormat=ZRE\r\nExpo=0.5\r\n"})) << log();
  const std::string out = dir_.file("expo.bin");
  // The job succeeds although one value cannot be calculated. The warning counts 1, for the -2.0;
  // the value that was missing from the start is not counted.
  ASSERT_TRUE(run(1, out)) << log();
  const auto r = import_records(out);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(r[1].value, 1.7320508f);  // sqrt(3)
  EXPECT_EQ(r[3].value, kMissing);          // sqrt(-2)
  EXPECT_TRUE(logged(";WARNING;1 Werte nicht berechenbar (Factor*Wert**Expo), auf -9999.999 gesetzt "
                     "{TIMPORT_PROCESS_CALC}!"))
      << log();
}

TEST_F(ImportJobTest, LiteralInputFailsTheRead) {
  // The fault is found while the job is read, so allocate itself returns false and no run is
  // needed. The second entry names the template, not the input.
  EXPECT_FALSE(allocate({"LIT"}, {"Input=in.zre\r\nOutput=%2\r\n"}));
  EXPECT_TRUE(logged(";ERROR;LIT: Attribut {Input} ist nicht als Variable gesetzt!")) << log();
  EXPECT_TRUE(logged(";ERROR;\"" + tpl_ + utf8_to_cp1252(" kann nicht geöffnet werden!")));
}

TEST_F(ImportJobTest, AttributesDefaultWithTheirWarnings) {
  // Two attributes hold text where a number belongs, the others are left out; the job is accepted
  // all the same and both kinds get defaults.
  ASSERT_TRUE(allocate({"MIN"}, {kIo + "Factor=abc\r\nColYearStart=x\r\n"})) << log();
  const TIMPORT* j = TIMPORT_FIND(1);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->Factor, 1.0f);
  EXPECT_EQ(j->ColYearStart, 7);
  EXPECT_EQ(j->StartRow, 1);
  EXPECT_EQ(j->Interpretation, 1);
  EXPECT_EQ(j->AutoDateCount, 1);
  EXPECT_EQ(j->AutoDateInc.view(), "d");
  EXPECT_EQ(j->Expo, 1.0f);
  // An absent Expo is reported with the value used in its place, while an absent AutoDateCount is
  // set to 1 without an entry.
  EXPECT_TRUE(logged(";WARNING;In section MIN:Attribute <Expo> could not be found. Wird zu 1.0 gesetzt.")) << log();
  EXPECT_FALSE(logged("<AutoDateCount>"));
  // The template announced one job and that place is taken, so a further one is refused with a
  // code rather than by growing the list.
  EXPECT_EQ(TIMPORT_CREATE(), -301);  // one more than announced
  // No job has the number 7; reading and running it both return true and do not stop the caller.
  EXPECT_TRUE(TIMPORT_READ(7, "X", 12, tpl_));
  EXPECT_TRUE(TIMPORT_PROCESS(7));
}

TEST_F(ImportJobTest, KeywordCodesFollowTheImportList) {
  // The import's own list has TSP, NIE, KLI, WMX, FEWSPARA, ZRXP and BIN
  // beside the general list's keywords; the general one's WEB, HYD, URBS and
  // QUELIXVAR are no import keyword.
  struct Case {
    const char* word;
    int32_t imported;
  } cases[] = {{"ZRE", 1},    {"ZRX  ", 3},      {"HYD", 0},  {"BIN", 99},       {"bin", 0},
               {"WMX", 24},   {"FEWSPARA", 29},  {"WEB", 0},  {"QUELIXVAR", 0},  {"URBS", 0},
               {"ZRXP", 31},  {"MR", 25},        {" ZRE", 0}, {"", 0},           {"TXT", 0},
               {"zre", 0},    {"*", 0}};
  // Blanks after the word are ignored, as in "ZRX  ", but a blank before it or another letter case
  // gives 0. TXT gives 0 as well, since the job handles the column import apart from this table.
  for (const Case& c : cases) EXPECT_EQ(import_keyword_code(c.word), c.imported) << c.word;
  int32_t keywords = 0;
  for (const ImportFormatRow& row : import_formats()) {
    if (row.keyword.empty()) continue;
    ++keywords;
    // Addresses are compared, not contents: with a keyword or code used twice, the lookup would
    // return one of the two rows and the check of the other would fail.
    EXPECT_EQ(import_keyword_row(row.keyword), &row) << row.keyword;
    EXPECT_EQ(import_format_row(row.code), &row) << row.keyword;
  }
  EXPECT_EQ(keywords, 24);
  for (std::string_view extra : {"TSP", "NIE", "KLI", "WMX", "FEWSPARA", "ZRXP"}) {
    // These words are unknown to the general list of file types. Looking them up there instead of
    // in the import's list would make their formats unreachable.
    EXPECT_EQ(TS_FILETYPE_CODE(extra), 0) << extra;
    EXPECT_GT(import_keyword_code(extra), 0) << extra;
  }
  // The keyed line format is reached by its code alone.
  ASSERT_NE(import_format_row(13), nullptr);
  EXPECT_TRUE(import_format_row(13)->keyword.empty());
  for (const int32_t none : {0, 5, 19, 98, 100}) EXPECT_EQ(import_format_row(none), nullptr) << none;
}

TEST_F(ImportJobTest, PlaceholderBranchOfTheWriter) {
  // The job is built by hand, without template or source, to reach one branch of the writer: an
  // empty result that is no error gives a file of two records in place of a series, the first
  // dated 1.0 and the second missing. The empty import run through the dispatcher above leaves no
  // Output.
  TIMPORT job;
  job.JobId = 1;
  job.Output = dir_.file("placeholder.bin");
  job.EmptyResult = true;
  job.ErrorWhenEmpty = false;
  ASSERT_TRUE(TIMPORT_PROCESS_WRITEBIN(job));
  const auto r = import_records(dir_.file("placeholder.bin"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, 1.0);
  EXPECT_EQ(r[1].value, kMissing);
}

TEST_F(ImportJobTest, ChecksOfTheRun) {
  struct Case {
    std::string section, body, entry;
    bool ends_run;  // the entry ends the run before any import; else the TXT import follows
  };
  // Each body breaks one rule and is otherwise complete enough to reach its check: TXT_HOUR, for
  // instance, has valid value columns. Equal start and end columns are one column wide, too narrow
  // for a year or an hour.
  const std::vector<Case> cases = {
      {"SCO_PLAIN", "InputFormat=SCO\r\n",
       ";ERROR;Wenn {InputFormat} auf SCO gesetzt ist, muss AutoDateInc aktiv sein {TIMPORT_PROCESS}!", true},
      {"INC_UPPER", "InputFormat=ZRE\r\nAutoDate=1\r\nAutoStartDate=01.01.2000 00:00\r\nAutoDateInc=D\r\n",
       ";ERROR;Attribut \"AutoDateInc\" ist unzulaessig!\" {TIMPORT_PROCESS}!", true},
      {"COUNT0", "InputFormat=ZRE\r\nAutoDate=1\r\nAutoStartDate=01.01.2000 00:00\r\nAutoDateCount=0\r\n",
       ";ERROR;Attribute \"AutoDateCount\" must be > 0!\" {TIMPORT_PROCESS}!", true},
      {"HEADER", "InputFormat=ZRE\r\nWriteHeaderInfo=1\r\n",
       ";ERROR;Wenn {WriteHeaderInfo aktiv ist, muss HeaderInfoFile gesetzt sein {TIMPORT_PROCESS}!", true},
      {"TXT_YEAR", "InputFormat=TXT\r\nColYearStart=7\r\nColYearEnd=7\r\n",
       utf8_to_cp1252(";ERROR;Attribut \"ColYearStart\" und \"ColYearEnd\" ergibt keine Jahresangabe!{TIMPORT_PROCESS}"),
       true},
      {"TXT_HOUR", "InputFormat=TXT\r\nColHourStart=12\r\nColHourEnd=12\r\nColValueStart=21\r\nColValueEnd=30\r\n",
       ";ERROR;Attribut \"ColHourStart\" und \"ColHourEnd\" ergibt keine Stundenangabe!{TIMPORT_PROCESS}", true},
      {"TXT_NOVALUE", "InputFormat=TXT\r\nColMinStart=15\r\nColMinEnd=15\r\n",
       utf8_to_cp1252(";ERROR;Attribut \"ColValueStart\" oder \"ColValueEnd\" ist unzulässig!{TIMPORT_PROCESS}"),
       false},
      {"WEL_ALL", "InputFormat=WEL\r\nKey=*\r\nFactor=2\r\n", ";ERROR;Schreiben der Werte in \"", true},
  };
  std::vector<std::string> sections, bodies;
  for (const Case& c : cases) {
    sections.push_back(c.section);
    bodies.push_back(kIo + c.body);
  }
  ASSERT_TRUE(allocate(sections, bodies)) << log();
  for (size_t i = 0; i < cases.size(); ++i) {
    // All the runs fail, also the one whose entry does not end it at once; the difference shows in
    // the log alone.
    EXPECT_FALSE(run(static_cast<int32_t>(i + 1), dir_.file("o.bin"))) << cases[i].section;
    const std::string text = log();
    // The log grows over all the runs, so the last occurrence is taken; what follows it belongs to
    // the present run.
    const size_t at_entry = text.rfind(cases[i].entry);
    ASSERT_NE(at_entry, std::string::npos) << cases[i].section << "\n" << text;
    EXPECT_EQ(text.find("Start Import", at_entry), std::string::npos) << cases[i].section;
    // Both sides are truth values: no "Binaerdatei" after the entry must go together with ends_run
    // being true. For TXT_NOVALUE the word has to appear, as proof that the run went on.
    EXPECT_EQ(text.find("Binaerdatei", at_entry) == std::string::npos, cases[i].ends_run) << cases[i].section;
  }
  EXPECT_TRUE(logged(";ERROR;Fehler in den Spaltenangaben ! {TIMPORT_PROCESS}"));
  // Equal minute columns pass; the run goes on to the TXT import.
  EXPECT_FALSE(logged("ergibt keine Minutenangabe"));
}

TEST_F(ImportJobTest, NearlyOneAndAZeroStepCountKeepTheDirectWrite) {
  // In single precision 1.0000005 lies about four steps above 1, so it is not equal to 1.0f and a
  // factor counts as 1 within a tolerance. The step count of 0 likewise leaves TimeStep=h without
  // effect.
  ASSERT_TRUE(allocate({"NEAR"}, {kIo + "InputFormat=ZRE\r\nFactor=1.0000005\r\nTimeStep=h\r\nTimeStepCount=0\r\n"}))
      << log();
  const std::string out = dir_.file("near.bin");
  ASSERT_TRUE(run(1, out)) << log();
  // The target in the log is Output itself and not a temporary file: neither attribute has set off
  // a post-treatment.
  EXPECT_TRUE(logged("TargetFile: " + out));
  EXPECT_EQ(import_records(out).size(), 4u);
}

TEST_F(ImportJobTest, SelfDescription) {
  const std::string path = dir_.file("info.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(99, path, 3), 1);
  TIMPORT_INFO(99);
  // Closed before the text is read back, so that all of it is on disk.
  FILE_CLOSE(99);
  const std::string text = test::TempDir::read(path);
  // Searching backwards from position 0 can match at the very start alone, so this tests how the
  // text begins.
  EXPECT_EQ(text.rfind("JOBSTART\nJOBNAME=IMPORT\nDescription=Importiert Fremd-Format in Orvel-Binaer-Format\n"
                       "Key|%|STRING||||Allgemein\nInput|%|FILE||||Ein-/Ausgabe\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\nColSecStart|N|INT|0|||Freies Ascii-Format\n"), std::string::npos);
  // The list of formats is the labelled rows of the format table, in its
  // order; a listed format has a keyword.
  std::string formats = "\n{IMPORT+InputFormat}\n";
  for (const ImportFormatRow& row : import_formats()) {
    // A row may have a keyword and no label; the job reads such a format but does not offer it in
    // the list.
    if (row.label.empty()) continue;
    EXPECT_FALSE(row.keyword.empty()) << row.label;
    formats += std::string(row.label) + "|" + std::string(row.keyword) + "\n";
  }
  // Every format word the job reads: the rows', then the column import's.
  formats += "Freies Ascii-Format|TXT\n";
  // One search for the joined text proves the order of the rows and that nothing stands between
  // them, up to the STOP that closes the list.
  EXPECT_NE(text.find(formats + "STOP\n{IMPORT+Interpretation}\n"), std::string::npos) << text;
  // The expected list comes from the same table as the text, so a row that lost its label would
  // vanish from both unnoticed. These words are therefore asked for by name.
  for (const char* word : {"|ZRXP\n", "|FEWS\n", "|FEWSPARA\n", "|SCO\n", "|MR\n"})
    EXPECT_NE(formats.find(word), std::string::npos) << word;
  EXPECT_NE(text.find("\n{IMPORT+InputFormat}\nOrvel-Binaer Format|BIN\n"), std::string::npos);
  // The attributes the job reads, with their defaults.
  for (const char* line : {"\nStartDate|N|DATE||||Datum-Zeit\n", "\nExchange|N|STRING||||Ein-/Ausgabe\n",
                           "\nErrorWhenEmpty|N|BOOL|TRUE|||Ein-/Ausgabe\n",
                           "\nHasEndOfLineMarker|N|BOOL|TRUE|||Freies Ascii-Format\n",
                           "\nErrorValue|N|SNGL|-777.0|||Freies Ascii-Format\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(ImportJobTest, TxtWithGeneratedDatesKeepsTheDateOfAnUnreadableLine) {
  // Columns 21 to 30 hold the value: 20 blanks, then ten characters. StartRow=2 passes over the
  // heading "Wert".
  ASSERT_TRUE(allocate({"TXT"}, {kIo + "InputFormat=TXT\r\nColValueStart=21\r\nColValueEnd=30\r\nAutoDate=1\r\n"
                                       "AutoStartDate=01.01.2000 00:00\r\nAutoDateInc=d\r\nFactor=2\r\nStartRow=2\r\n"}))
      << log();
  source_ = dir_.write("in.txt", "Wert\r\n" + std::string(20, ' ') + "       1.0\r\n" + std::string(20, ' ') +
                                     "       x.x\r\n" + std::string(20, ' ') + "       3.0\r\n");
  const std::string out = dir_.file("txt.bin");
  ASSERT_TRUE(run(1, out)) << log();
  const auto r = import_records(out);
  // The unreadable line takes its date like any other. If it were dropped instead, 3.0 would move
  // from 3 to 2 January and all later dates would shift with it.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1));
  EXPECT_EQ(r[0].value, 2.0f);
  EXPECT_EQ(r[1].date, at(2000, 1, 2));  // the unreadable line: missing at its date,
  EXPECT_EQ(r[1].value, MISSING_VALUE);  // which the factor leaves missing
  EXPECT_EQ(r[2].date, at(2000, 1, 3));
  EXPECT_EQ(r[2].value, 6.0f);
}

TEST_F(ImportJobTest, ZrxByExchangeAndZrxpByStationName) {
  // Exchange selects by a different field in each format: for ZRX by the text after REXCHANGE,
  // with outer blanks and letter case ignored, so " xyz " finds XYZ; for ZRXP by the station name,
  // here "Pegel A".
  ASSERT_TRUE(allocate({"ZRX", "ZRXP"}, {kIo + "InputFormat=ZRX\r\nExchange= xyz \r\n",
                                         kIo + "InputFormat=ZRXP\r\nExchange=Pegel A\r\nFactor=2\r\n"}))
      << log();
  // The two series differ in year and size of values, 2001 with 1 and 2, 2002 with 10 and 20, so
  // the first record already tells which one was read.
  source_ = dir_.write("in.zrx",
                       "#SANR1|*|SNAMEPegel A|*|\n#REXCHANGEABC|*|CNAMEQ|*|CMW60|*|\n200101010000 1\n200101010100 2\n"
                       "#SANR2|*|SNAMEPegel B|*|\n#REXCHANGEXYZ|*|CNAMEQ|*|CMW60|*|\n200201010000 10\n200201010100 20\n");
  const std::string zrx = dir_.file("zrx.bin");
  ASSERT_TRUE(run(1, zrx)) << log();
  auto r = import_records(zrx);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2002, 1, 1));
  EXPECT_EQ(r[0].value, 10.0f);
  EXPECT_EQ(r[1].date, at(2002, 1, 1, 1));
  EXPECT_EQ(r[1].value, 20.0f);
  const std::string zrxp = dir_.file("zrxp.bin");
  // The second job runs on the same file and must come back to its first series after the first
  // job had read the second one.
  ASSERT_TRUE(run(2, zrxp)) << log();
  r = import_records(zrxp);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1));
  EXPECT_EQ(r[1].value, 4.0f);  // 2 * 2
  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
}

// A reader's running values are made anew for every import: the series the
// first job chose by its Exchange is not the one the next job of the same
// format reads without one (the file's first).
TEST_F(ImportJobTest, AnImportStartsWithoutTheSelectionOfTheOneBefore) {
  // The order matters: the job with Exchange runs first and takes the second series. In the
  // reverse order a selection left over would not show.
  ASSERT_TRUE(allocate({"BY_KEY", "FIRST"}, {kIo + "InputFormat=ZRX\r\nExchange=XYZ\r\n", kIo + "InputFormat=ZRX\r\n"}))
      << log();
  source_ = dir_.write("in.zrx",
                       "#SANR1|*|SNAMEPegel A|*|\n#REXCHANGEABC|*|CNAMEQ|*|CMW60|*|\n200101010000 1\n200101010100 2\n"
                       "#SANR2|*|SNAMEPegel B|*|\n#REXCHANGEXYZ|*|CNAMEQ|*|CMW60|*|\n200201010000 10\n200201010100 20\n");
  const std::string by_key = dir_.file("by_key.bin");
  ASSERT_TRUE(run(1, by_key)) << log();
  auto r = import_records(by_key);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2002, 1, 1));
  const std::string first = dir_.file("first.bin");
  ASSERT_TRUE(run(2, first)) << log();
  r = import_records(first);
  ASSERT_EQ(r.size(), 2u);
  // 2001 is the first series. With XYZ still selected the records would be those of 2002, with 10
  // and 20.
  EXPECT_EQ(r[0].date, at(2001, 1, 1));
  EXPECT_EQ(r[0].value, 1.0f);
  EXPECT_EQ(r[1].date, at(2001, 1, 1, 1));
  EXPECT_EQ(r[1].value, 2.0f);
  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
}

}  // namespace
}  // namespace qx
