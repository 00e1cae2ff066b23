// The HYOJAHRBUCH job through the dispatchers: its attributes, its dates, the
// complete hydrological years of a daily series, and the report and matrix
// file it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/yearbook_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

// Runs yearbook jobs over synthetic daily series and compares the report, the matrix file and the
// log. A test allocates a section, writes a series whose values follow a simple rule, and
// processes the job with the paths of input and output. The job takes only complete hydrological
// years, 1 November to 31 October, and forms the mean, minimum and maximum over the years for each
// day count from 1 to 365. The rules for the values are chosen so that these results can be worked
// out by hand. Reading the log empties it, so each check sees only what came after the last one.
class HyojahrbuchTest : public YearbookTest {
 protected:
  // The section holds nothing but the given keys. vars is the number of variables, so a template
  // that uses %7 has to pass 7.
  bool read(const std::vector<std::string>& keys, int32_t vars = 4) {
    std::vector<std::string> lines = {"[Y]"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    return allocate({{"Y", "HYOJAHRBUCH"}}, lines, vars);
  }
  // Daily values from the first date to the last, both included: the value
  // of each day from the function of its index.
  template <class F>
  std::string daily(DATE_VALUE first, DATE_VALUE last, F value) {
    std::vector<float> v;
    // Dates count in hours, hence 24.0 for a day. The size before the push is the index of the
    // day, starting at 0.
    for (DATE_VALUE d = first; d <= last; d += 24.0) v.push_back(value(static_cast<int32_t>(v.size()), d));
    // The file name is fixed, so a second call within a test overwrites the first series.
    return write_series("in.bin", v, first);
  }
  std::string out() const { return dir_.file("gauge.txt"); }
  // The report lies beside the output and takes its name without the extension: gauge.txt gives
  // gauge_Report.txt.
  std::string report() const { return dir_.file("gauge_Report.txt"); }
};

const DATE_VALUE kNov2000 = DATE_JOIN(2000, 11, 1, 0, 0, 0);
const DATE_VALUE kOct2003 = DATE_JOIN(2003, 10, 31, 0, 0, 0);

// The year of the hydrological year a date lies in: 1 for 2000/01, ...
int32_t hydro_year(DATE_VALUE d) {
  // November and December already belong to the next year: 1 November 2000 gives 2000 - 1999 = 1,
  // 31 October 2001 gives 2001 - 2000 = 1, and 1 November 2001 gives 2.
  const int32_t y = DATE_YEAR(d);
  return DATE_MONTH(d) >= 11 ? y - 1999 : y - 2000;
}

TEST_F(HyojahrbuchTest, OnlyInputAndOutputTakeTheDefaults) {
  ASSERT_TRUE(read({"Input=%1", "Output=%7"}, 7));
  const std::vector<LogEntry> read_entries = entries();
  EXPECT_EQ(of_kind(read_entries, "WARNING"),
            (std::vector<std::string>{"Y:Attribut \"Key\" ist nicht angegeben.",
                                      "Y:Attribut \"Interpretation\" ist nicht angegeben. Wird gesetzt zu <2=Block Rechts>",
                                      "Y:Attribut \"StartDate\" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe",
                                      "Y:Attribut \"EndDate\" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe"}));
  EXPECT_EQ(THYOBUCH_FIND(1)->interpretation, 2);

  const std::string in = daily(kNov2000, kOct2003, [](int32_t, DATE_VALUE d) { return hydro_year(d) * 1.0f; });
  TVARIA_LET_STRING(1, in);
  // A blank output is no error: the job forms a name from the variable's number, writes to the
  // current folder and puts the name into the variable.
  TVARIA_LET_STRING(7, "");
  EXPECT_TRUE(in_work_folder([] { return TASK_JOB_PROCESS(0, 1, 1); }));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("%7taskhyoOut.tmp$")));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("%7taskhyoOut_Report.txt")));
  EXPECT_EQ(TVARIA_GET_STRING(7).view(), "%7taskhyoOut.tmp$");
  // The absent dates are warned about twice, once on reading and again in the run, where the blank
  // text is no valid date. The whole series is then used.
  EXPECT_EQ(of_kind(entries(), "WARNING"),
            (std::vector<std::string>{
                "Attribut \"StartDate\" ist unzulaessig! Einlesen erfolgt ab Beginn der Zeitreihe\" {THYOBUCH_PROCESS}!",
                "Attribut \"EndDate\" ist unzulaessig! Einlesen erfolgt bis Ende der Zeitreihe\" {THYOBUCH_PROCESS}!"}));
  EXPECT_EQ(THYOBUCH_FIND(1)->year_count, 3);
}

TEST_F(HyojahrbuchTest, AttributeValues) {
  struct Case {
    std::string line;
    bool ok;
    std::string error;
  };
  // The default's warning shows <2=Block Rechts>, but that form is not accepted as a value; a
  // plain number is, and so is a variable.
  const std::vector<Case> cases = {
      {"Interpretation=3", true, ""},
      {"Interpretation=2=Block Rechts", false, "Falsches Format bei \"Interpretation"},
      {"Interpretation=%3", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read({"Input=%1", "Output=%2", "Key=K", c.line}), c.ok) << c.line;
    const std::vector<std::string> e = errors();
    EXPECT_EQ(e.empty() ? "" : e[0], c.error) << c.line;
    terminate();
  }
  ASSERT_TRUE(read({"Input=%1", "Output=%2", "Interpretation=3"}));
  EXPECT_EQ(THYOBUCH_FIND(1)->interpretation, 3);
  terminate();
  // The attribute has to name a variable; a file name is refused while reading, before any file is
  // opened.
  EXPECT_FALSE(read({"Input=in.bin", "Output=%2"}));
  EXPECT_EQ(errors().at(0), "Y:Attribut \"Input\" nicht als Variable gesetzt!");
  terminate();
  EXPECT_FALSE(read({"Input=%1"}));
  EXPECT_EQ(errors().at(0), "Y:Attribut \"Output\" nicht als Variable gesetzt!");
}

TEST_F(HyojahrbuchTest, CompleteHydrologicalYears) {
  struct Case {
    DATE_VALUE first, last;
    int32_t years;
    std::string first_year, last_year;
  };
  // The second series misses one day at each end, which costs the first and the last year and
  // leaves 2001/02. The third starts six weeks late but ends exactly on 31 October 2002, so only
  // its first year is lost.
  const std::vector<Case> cases = {
      {kNov2000, kOct2003, 3, "01.11.2000 00:00", "31.10.2003 00:00"},
      {DATE_JOIN(2000, 11, 2, 0, 0, 0), DATE_JOIN(2003, 10, 30, 0, 0, 0), 1, "01.11.2001 00:00", "31.10.2002 00:00"},
      {DATE_JOIN(2000, 12, 15, 0, 0, 0), DATE_JOIN(2002, 10, 31, 0, 0, 0), 1, "01.11.2001 00:00", "31.10.2002 00:00"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(read({"Input=%1", "Output=%2", "Key=Gauge"}));
    const std::string in = daily(c.first, c.last, [](int32_t i, DATE_VALUE) { return static_cast<float>(i % 17); });
    EXPECT_TRUE(process(1, in, out()));
    const std::vector<std::string> r = lines_of(report());
    // Guards the fixed indexes below; the year lines stand at 7 to 9 of the report.
    ASSERT_GE(r.size(), 11u);
    char years[32];
    // The count is right-aligned in seven places, as the report prints it.
    std::snprintf(years, sizeof years, "Anzahl Hyo-Jahre  =%7d", c.years);
    EXPECT_EQ(r[7], years);
    EXPECT_EQ(r[8], "Erstes Hyo-Jahr   =" + c.first_year);
    EXPECT_EQ(r[9], "Letztes Hyo-Jahr  =" + c.last_year);
    terminate();
  }
}

TEST_F(HyojahrbuchTest, NoCompleteYearAndTheSumInterpretationFail) {
  const std::string calc_failed =
      "Fehler bei der Berechnung der Tageswerte zum hydrologischen Jahrbuch {THYOBUCH_PROCESS_CALC}!";
  ASSERT_TRUE(read({"Input=%1", "Output=%2"}));
  // One day short of a year: 364 values hold no complete hydrological year.
  std::string in = daily(kNov2000, DATE_JOIN(2001, 10, 30, 0, 0, 0), [](int32_t, DATE_VALUE) { return 1.0f; });
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{calc_failed});
  terminate();
  // Code 4 passes the reading and fails in the calculation, with the same error as a series
  // without a complete year.
  ASSERT_TRUE(read({"Input=%1", "Output=%2", "Interpretation=4"}));
  in = daily(kNov2000, kOct2003, [](int32_t, DATE_VALUE) { return 1.0f; });
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{calc_failed});
  // Both runs were given this path, so neither failure leaves an output file.
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(HyojahrbuchTest, DatesLimitTheSeries) {
  // From 01.11.2001 (a date without time): two years; an impossible end
  // date is blanked with the warning and the series read to its end.
  ASSERT_TRUE(read({"Input=%1", "Output=%2", "StartDate=01.11.2001", "EndDate=31.02.2001"}));
  const std::string in = daily(kNov2000, kOct2003, [](int32_t, DATE_VALUE d) { return hydro_year(d) * 1.0f; });
  // Takes the warnings from reading out of the log, so that only those of the run are compared.
  entries();
  EXPECT_TRUE(process(1, in, out()));
  // A single warning: the start date without a time is accepted, and only 31 February is refused.
  EXPECT_EQ(of_kind(entries(), "WARNING"),
            std::vector<std::string>{
                "Attribut \"EndDate\" ist unzulaessig! Einlesen erfolgt bis Ende der Zeitreihe\" {THYOBUCH_PROCESS}!"});
  // The start date cuts off 2000/01, so 2001/02 and 2002/03 remain.
  EXPECT_EQ(THYOBUCH_FIND(1)->year_count, 2);
  // The refused date is cleared in the job itself, not just passed over for this run.
  EXPECT_EQ(THYOBUCH_FIND(1)->EndDate.view(), "");
}

TEST_F(HyojahrbuchTest, ReportAndMatrixOfThreeYears) {
  // Each year constant at its number: every day count has the mean 2, the
  // minimum 1 and the maximum 3.
  ASSERT_TRUE(read({"Input=%1", "Output=%2", "Key=Gauge 1"}));
  const std::string in = daily(kNov2000, kOct2003, [](int32_t, DATE_VALUE d) { return hydro_year(d) * 1.0f; });
  ASSERT_TRUE(process(1, in, out()));
  const std::vector<std::string> r = lines_of(report());
  // 13 head lines, then one line per day count; day count d stands at index 12 + d.
  ASSERT_EQ(r.size(), 13u + 365u);
  // The blanks are part of the comparison, including the two after the version number.
  const std::vector<std::string> head = {"[TASK-SERVER]",
                                         "Version=2.1.0  ",
                                         "REPORT= Dauerlinie an Tageswerten fuer hydrologisches Jahrbuch",
                                         "",
                                         "",
                                         "Identifikation     =Gauge 1",
                                         "Zeireihe(Quelle)   =" + in,
                                         "Anzahl Hyo-Jahre  =      3",
                                         "Erstes Hyo-Jahr   =01.11.2000 00:00",
                                         "Letztes Hyo-Jahr  =31.10.2003 00:00",
                                         "Anzahl Werte      =    365",
                                         "",
                                         "             Tag;         Mittel;            Min;            Max;"};
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 13), head);
  EXPECT_EQ(r[13], "               1;        2.00000;        1.00000;        3.00000;");
  EXPECT_EQ(r[13 + 364], "             365;        2.00000;        1.00000;        3.00000;");
  // 16 places and a semicolon for the day, then three columns of 15 places and a semicolon: 17 + 3
  // * 16 = 65.
  EXPECT_EQ(r[13].size(), 65u);

  const std::vector<std::string> m = lines_of(out());
  std::vector<std::string> header = matrix_header("HYOJAHRBUCH", "Gauge 1", 365, 3, "STRING", "STRING");
  // This matrix differs from the helper's usual header in one line: it has no row header, as the
  // day count is an ordinary first column.
  header[5] = "RowHeader=  0";
  ASSERT_GE(m.size(), header.size() + 2);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + static_cast<long>(header.size())), header);
  EXPECT_EQ(m[header.size()], "             Tag\t         Mittel\t            Min\t            Max");
  // The day count is printed here with decimals like the other columns, while the report prints it
  // as a whole number.
  EXPECT_EQ(m[header.size() + 1], "         1.00000\t        2.00000\t        1.00000\t        3.00000");
  // The columns are as wide as in the report, but no separator follows the last one: 17 + 2 * 16 +
  // 15 = 64.
  EXPECT_EQ(m[header.size() + 1].size(), 64u);
  // The header, one line of column titles and 365 rows.
  EXPECT_EQ(m.size(), header.size() + 1 + 365);
}

TEST_F(HyojahrbuchTest, OneYearOfEqualWeights) {
  // Weight 1 for every value (a code without a rule): the value at day
  // count d is the d-th smallest; the values 0.5 * (1..365) in a shuffled
  // order give 0.5 d, and one year makes mean, minimum and maximum equal.
  ASSERT_TRUE(read({"Input=%1", "Output=%2", "Interpretation=9"}));
  // 7 and 365 have no common factor, so (i * 7) % 365 + 1 takes each number from 1 to 365 exactly
  // once: i = 0 gives 0.5, i = 1 gives 4.0. A job that did not sort the values would print them in
  // this order and fail below.
  const std::string in = daily(kNov2000, DATE_JOIN(2001, 10, 31, 0, 0, 0),
                               [](int32_t i, DATE_VALUE) { return 0.5f * static_cast<float>((i * 7) % 365 + 1); });
  ASSERT_TRUE(process(1, in, out()));
  const std::vector<std::string> r = lines_of(report());
  ASSERT_GE(r.size(), 13u + 365u);
  EXPECT_EQ(r[13], "               1;        0.50000;        0.50000;        0.50000;");
  // Index 13 + 99 is day count 100, whose value is 0.5 * 100 = 50.
  EXPECT_EQ(r[13 + 99], "             100;       50.00000;       50.00000;       50.00000;");
  EXPECT_EQ(r[13 + 364], "             365;      182.50000;      182.50000;      182.50000;");
}

TEST_F(HyojahrbuchTest, AnUnwritableOutputLeavesACompleteReport) {
  // The output file's name is a folder: the report beside it is written.
  const std::string folder = dir_.file("res.d");
  // A folder cannot be opened as a file for writing, which makes the output fail without any
  // change of access rights.
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(read({"Input=%1", "Output=%2"}));
  const std::string in = daily(kNov2000, kOct2003, [](int32_t, DATE_VALUE) { return 1.0f; });
  EXPECT_FALSE(process(1, in, folder));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Fehler beim Schreiben der Werte in Datei {" + folder + "} {THYOBUCH_PROCESS_WRITE}!"});
  // The report has its full length although the run returned false, so a failed run can still
  // leave files behind. The .d of the folder is cut off like an extension.
  EXPECT_EQ(lines_of(dir_.file("res_Report.txt")).size(), 13u + 365u);
}

TEST_F(HyojahrbuchTest, ABlankInputAndAMissingFileFail) {
  ASSERT_TRUE(read({"Input=%1", "Output=%2"}));
  // A blank input is an error, whereas a blank output gets a default name. In the text below \xFC
  // is the u umlaut as one Latin-1 byte; the escape ends there because r is not a hexadecimal
  // digit.
  EXPECT_FALSE(process(1, "", out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Input f\xFCr Variable \"%1\" nicht gesetzt! {THYOBUCH_PROCESS}"});
  const std::string none = dir_.file("none.bin");
  // The same job is run again with another path. For an unreadable file it logs the reader's error
  // alone.
  EXPECT_FALSE(process(1, none, out()));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Fehler beim Lesen der Werte aus Binaerdatei \"" + none + "\" {TYHO_PROCESS_READBIN}!"});
}

}  // namespace
}  // namespace qx::test
