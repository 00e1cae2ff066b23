// The MERGE job type: its attributes, the matrix reader, the table and matrix
// writers, the binary writer and the run over the task's inputs.
#include "merge_fixture.h"

#include <algorithm>
#include <filesystem>

#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "tasks/merge/matrix_reader.h"
#include "tasks/merge/merge_job.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

// Compares whole entries, level prefix and closing mark included, so a test can look for one
// message without fixing its place among the run's other entries.
bool has(const std::vector<std::string>& entries, const std::string& e) {
  return std::find(entries.begin(), entries.end(), e) != entries.end();
}

// The five sections share one file but go to separate slots: J lacks nearly everything, D mixes
// literals and references, B holds the word TAB, T has a Row that is neither a number nor a
// reference, L has an Input that is no reference.
TEST_F(MergeTest, ReadGivesTheDefaultsWithAWarningEachAndKeepsReferences) {
  open_log();
  write("r.tpl", {"[J]", "Input=%1", "Output=%2", "[D]", "Input=%1", "Output=%2", "Delimiter=;", "Row=%4",
                  "InputFormat=BIN", "Key=a", "Col=3", "LenOut=8", "DecimalOut=1", "[B]", "Input=%1", "Output=%2",
                  "Delimiter=TAB", "[T]", "Input=%1",
                  "Output=%2", "Delimiter=TAB", "Row=x1", "[L]", "Input=in.txt", "Output=%2"});
  // Five slots are reserved, and CREATE hands out the ids 1 to 5 in order. The reads below address
  // the slots by these ids, though not in that order.
  ASSERT_TRUE(TMERG_INI(5));
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(TMERG_CREATE(), i);
  FILE_CLOSE(30);
  EXPECT_TRUE(TMERG_READ(1, "J", 30, dir_.file("r.tpl")));
  // This is a reference into the job table, so it is used before TMERG_INI(2) further down sets
  // the table up anew; the same holds for d.
  const MergeJob& j = *TMERG_FIND(1);
  // "%1" is kept as the variable's number 1, not replaced by a value while reading. Values are put
  // in for a particular input during the run.
  EXPECT_EQ(j.input_var, 1);
  EXPECT_EQ(j.output_var, 2);
  EXPECT_EQ(j.Key.str(), "???");
  EXPECT_EQ(j.Row, 0);
  EXPECT_EQ(j.LenOut.str(), "10");
  EXPECT_EQ(j.DecimalOut.str(), "2");
  EXPECT_EQ(j.Delimiter.str(), ",");
  EXPECT_EQ(j.InputFormat.str(), "TXT");
  EXPECT_EQ(j.OutputFormat.str(), "TXT");
  // The whole list is compared, so the order of the warnings counts too. There are seven:
  // OutputFormat also falls back to TXT, but without a warning.
  EXPECT_EQ(complaints(), (std::vector<std::string>{
                              "WARNING;J:Attribut \"Key\" ist nicht angegeben. Wird auf \"???\" gesetzt!",
                              "WARNING;J:Attribut \"Row\" ist nicht angegeben. Wird auf \"0\" gesetzt!",
                              "WARNING;J:Attribut \"Col\" ist nicht angegeben. Wird auf \"0\" gesetzt!",
                              "WARNING;J:Attribut \"LenOut\" ist nicht angegeben. Wird auf \"10\" gesetzt!",
                              "WARNING;J:Attribut \"DecimalOut\" ist nicht angegeben. Wird auf \"2\" gesetzt!",
                              "WARNING;J:Attribut Delimiter ist nicht angegeben. Wird auf , gesetzt!",
                              "WARNING;J:Attribut InputFormat ist nicht angegeben. Wird auf TXT gesetzt!"}));
  // ";" is "," silently (it reads as an empty value: the default and its WARNING).
  EXPECT_TRUE(TMERG_READ(2, "D", 30, dir_.file("r.tpl")));
  // Section D shows both forms of a number: "Row=%4" sets row_var to 4 and leaves Row at 0, while
  // the literal "Col=3" goes straight into Col.
  const MergeJob& d = *TMERG_FIND(2);
  EXPECT_EQ(d.Delimiter.str(), ",");
  EXPECT_EQ(d.row_var, 4);
  EXPECT_EQ(d.Row, 0);
  EXPECT_EQ(d.Col, 3);
  EXPECT_EQ(d.InputFormat.str(), "BIN");
  // Called for its effect alone: complaints() hands over what was logged since its previous call,
  // so this drops D's warnings and the checks below see their own entries.
  complaints();
  EXPECT_TRUE(TMERG_READ(5, "B", 30, dir_.file("r.tpl")));
  // The word TAB is stored as written; reading the section does not turn it into a tab character.
  EXPECT_EQ(TMERG_FIND(5)->Delimiter.str(), "TAB");
  complaints();
  // "Row=x1" ends the read with an error. Section T also has no Key, whose warning comes before
  // the Row error, hence the check of the last entry only.
  EXPECT_FALSE(TMERG_READ(3, "T", 30, dir_.file("r.tpl")));
  EXPECT_EQ(last(complaints()), "ERROR;Falsches Format bei \"Row");
  EXPECT_FALSE(TMERG_READ(4, "L", 30, dir_.file("r.tpl")));
  // A literal file name as Input is refused at once: there is a single entry, although the section
  // also lacks Key, Row, Col and more, which would each have given a warning.
  EXPECT_EQ(complaints().size(), 1u);
  // An unknown id reads nothing.
  EXPECT_TRUE(TMERG_READ(9, "J", 30, dir_.file("r.tpl")));
  // Two slots: the third CREATE fails.
  ASSERT_TRUE(TMERG_INI(2));
  // Numbering starts at 1 again after TMERG_INI(2), so the five earlier jobs no longer take up
  // slots. The full table answers with the negative code -301 instead of an id, and with one log
  // entry.
  EXPECT_EQ(TMERG_CREATE(), 1);
  EXPECT_EQ(TMERG_CREATE(), 2);
  EXPECT_EQ(TMERG_CREATE(), -301);
  EXPECT_EQ(complaints(), (std::vector<std::string>{"ERROR;alle TASK-MERG Types bereits besetzt {Create}!"}));
  std::string v;
  EXPECT_EQ(TMERG_VERSION(v), 1.0f);
  EXPECT_EQ(v, "1.0");
  FILE_CLOSE(30);
}

// Headers written by the core's header writer read back field by field.
TEST_F(MergeTest, TheReaderTakesEveryHeaderTheCoreWrites) {
  open_log();
  // One header as it is handed to the writer, plus the delimiter the reader should return. The
  // abbreviations are the row and column header flags (rh, ch) and the types of row header, column
  // header and value (rt, ct, vt).
  struct Case {
    std::string delim;
    int rh, ch, rows, cols;
    std::string rt, ct, vt;
    int start;
    std::string expect_delim;
  };
  const Case cases[] = {
      {"\t", 1, 1, 9, 1, "STRING", "STRING", "SNGL", 2, "\t"},  // MOMENT
      {"\t", 1, 1, 3, 4, "SNGL", "STRING", "SNGL", 2, "\t"},    // EXTREMSTAT
      {"\t", 0, 1, 100, 2, "STRING", "STRING", "SNGL", 2, "\t"},  // DURATION
      {"\t", 1, 1, 2, 5, "STRING", "STRING", "SNGL", 2, "\t"},  // REGRESSION
      {"\t", 1, 1, 4, 4, "SNGL", "SNGL", "INT", 2, "\t"},       // CLASSMATRIX
      {",", 0, 0, 3, 1, "STRING", "SNGL", "SNGL", 5, ","},     // MERGE one cell
      {",", 0, 1, 3, 7, "STRING", "STRING", "SNGL", 5, ","},   // MERGE one row
      {",", 0, 1, 3, 9, "STRING", "STRING", "SNGL", 5, ","},   // MERGE one column
      {",", 1, 1, 9, 1, "STRING", "STRING", "SNGL", 3, ","},   // MERGE whole matrix
      {";", 1, 1, 2, 2, "STRING", "STRING", "SNGL", 2, ";"},
      {" ", 1, 1, 2, 2, "STRING", "STRING", "SNGL", 2, " "},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The trace shows n before it is raised, so a failure traced as 0 belongs to h1.txt, and one
    // traced as 10 to h11.txt.
    SCOPED_TRACE(n);
    const std::string path = dir_.file("h" + std::to_string(++n) + ".txt");
    ASSERT_EQ(FILE_OPEN_TEXT(40, path, 3), 1);
    ASSERT_TRUE(MATRIX_WRITE_HEADER(40, "X", "key", c.delim, c.rh, c.ch, c.rows, c.cols, c.rt, c.ct, c.vt,
                                    c.start, 1));
    // The bound is inclusive: a case of 9 rows gets 10 filler lines, one for the column headings
    // and nine for the data. Their content does not matter, as only the header is read.
    for (int r = 0; r <= c.rows; ++r) unit_write_line(40, "0");
    FILE_CLOSE(40);
    // A new one-slot table for each case, so that the reader always fills slot 1 and no case
    // builds on the job of the one before.
    ASSERT_TRUE(TMERG_INI(1));
    ASSERT_EQ(TMERG_CREATE(), 1);
    MergeJob& job = *TMERG_FIND(1);
    // The header reader is called directly here, without TMERG_PROCESS, so the test itself
    // supplies the module state it works with: the open unit and the path of input 1. The state
    // outlives a case and is therefore set again each time round.
    MergeModuleState& s = merge_state();
    s.M_I4ALLOC = {41};
    s.M_CALLOC = {path};
    s.M_LMATRIXINIT = false;
    ASSERT_EQ(FILE_OPEN_TEXT(41, path, 1), 1);
    EXPECT_TRUE(TMERG_PROCESS_READHEADER(job, 1, 1));
    FILE_CLOSE(41);
    EXPECT_EQ(job.Version.str(), "2.1.0");
    EXPECT_EQ(job.MatrixKey.str(), "key");
    // The first character of the full text is taken because the delimiter may itself be a blank,
    // as in the last case, or a tab.
    EXPECT_EQ(std::string(job.MatrixDelimiter.full().substr(0, 1)), c.expect_delim);
    EXPECT_EQ(job.CountRow, c.rows);
    EXPECT_EQ(job.CountCol, c.cols);
    EXPECT_EQ(job.RowHeader, c.rh);
    EXPECT_EQ(job.ColHeader, c.ch);
    EXPECT_EQ(job.RowHeaderType.str(), c.rt);
    EXPECT_EQ(job.ColHeaderType.str(), c.ct);
    EXPECT_EQ(job.MatrixValueType.str(), c.vt);
  }
  // Checked once after the loop, so it covers all eleven headers: none may cause an error or a
  // warning.
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

// With Row=2 and Col=0 each input gives one line of the table, holding the columns of its second
// row. The inputs are split by the delimiter their own headers name, here TAB, while the output
// uses the job's default comma.
TEST_F(MergeTest, OneRowOfEveryMatrixInputInOneTable) {
  // Two inputs of 2 rows by 3 columns, tab-separated; Row 2 of each.
  matrix("a.txt", 2, 3, "TAB", {"x\tc1\tc2\tc3", "r1\t1\t2\t3", "r2\t4.5\t5\t6"});
  // The last cell shows the rounding: -9999.999 with one decimal becomes -10000.0, which just
  // fills the width of 8. The key "kb" differs from the first file's "k" to show that the key
  // column follows the input.
  matrix("b.txt", 2, 3, "TAB", {"x\tc1\tc2\tc3", "r1\t7\t8\t9", "r2\t10\t11\t-9999.999"}, "STRING|STRING|SNGL",
         1, "kb");
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Key=all", "Row=2", "Col=0", "LenOut=8", "DecimalOut=1"},
                  {"a.txt", "b.txt"}));
  const std::vector<std::string> head = file_lines(dir_.file("out.txt"));
  // Stops the test before head[16] is read from a header that is too short.
  ASSERT_GE(head.size(), 17u);
  EXPECT_EQ(head[4], "Key=all");
  // CountRow of the result counts the merged inputs, two here, and not the two rows each matrix
  // has. CountCol is the three columns taken over.
  EXPECT_EQ(head[7], "CountRow=         2");
  EXPECT_EQ(head[8], "CountCol=         3");
  EXPECT_EQ(head[16], "Start=  5");
  EXPECT_EQ(body(), (std::vector<std::string>{
                        "    0, Key,Row-Result,Col-Result,,c1,c2,c3",
                        "    1, k,r2,       0,,     4.5,     5.0,     6.0",
                        "    2, kb,r2,       0,,    10.0,    11.0,-10000.0",
                    }));
  EXPECT_NE(console().find("Open file"), std::string::npos);
}

TEST_F(MergeTest, ReadingFaultsOfMatrixInputs) {
  // The field rows is the CountRow that the header claims; a_lines may hold fewer lines, which is
  // how the short files are made.
  struct Case {
    std::string what;
    std::vector<std::string> a_lines;
    std::vector<std::string> section;
    bool ok;
    std::vector<std::string> complaints;
    int rows = 5;
    std::string types = "STRING|STRING|INT";
  };
  const std::vector<std::string> rows5 = {"x;c1", "r1;1", "r2;2", "r3;3", "r4;4", "r5;5"};
  const std::vector<std::string> io = {"Input=%1", "Output=%2", "Key=K", "Col=1", "Delimiter=,"};
  // Copies the shared attributes before adding to them, so io stays the same for all cases.
  auto with = [&](std::initializer_list<std::string> extra) {
    std::vector<std::string> s = io;
    s.insert(s.end(), extra);
    return s;
  };
  // The first two cases belong together: a file claiming 5 rows but holding fewer is accepted when
  // the wanted row 2 is reached before the end, and refused when Row=0 asks for all of them.
  const Case cases[] = {
      {"Row 2 of 5 stops after line 2", {"x;c1", "r1;1", "r2;2"}, with({"Row=2"}), true, {}},
      {"Row 0 with a short file", {"x;c1", "r1;1"}, with({"Row=0"}), false, {"ERROR;Unexpected end of file!"}},
      {"Row 6 of 5", rows5, with({"Row=6"}), false,
       {"ERROR;Input number \"1\" points at a row > than max number of rows! {TMERG_PROCESS_READHEADER}!"}},
      {"1.5 under INT", {"x;c1", "r1;1.5"}, with({"Row=1"}), false,
       {"ERROR;Wrong format in row \"r1;1.5\" (Format [Matrix] = \"INT\")!",
        "ERROR;Error while reading Section: MATRIX"}},
      {"# and ERROR lines skipped, a blank line counted", {"x;c1", "# c", "ERROR x", "", "r2;7"}, with({"Row=2"}),
       true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The delimiter goes into the header in quotation marks, as ";" and not as a bare semicolon,
    // so this form is read here as well.
    matrix("a.txt", c.rows, 1, "\";\"", c.a_lines, c.types);
    EXPECT_EQ(run(c.section, {"a.txt"}), c.ok);
    // Warnings are left out, and the errors are cut to the number expected, so follow-on errors
    // that the failed run logs afterwards do not disturb the comparison.
    std::vector<std::string> got;
    for (const std::string& e : run_complaints())
      if (e.starts_with("ERROR;") && got.size() < c.complaints.size()) got.push_back(e);
    EXPECT_EQ(got, c.complaints);
  }
  // The blank line is data line 1, so row 2 is 7.
  EXPECT_EQ(last(body()), "    1, k,r2,c1,         7");
}

TEST_F(MergeTest, SemicolonCellsKeepTheirPlaceAndLaterInputsMustFitTheFirst) {
  // "1;;3" gives 1, 0, 3 (an empty cell stays a column); a leading delimiter
  // an empty first item.
  matrix("a.txt", 2, 3, ";", {"x;c1;c2;c3", "r1;1;;3", ";4;5;6"}, "STRING|STRING|INT");
  // The first input sets the size: b.txt with 1 row fits into the 2 rows of a.txt, while c.txt
  // with 3 rows does not and makes the second run fail.
  matrix("b.txt", 1, 3, ";", {"x;c1;c2;c3", "q1;7;8;9"}, "STRING|STRING|INT");
  matrix("c.txt", 3, 3, ";", {"x;c1;c2;c3", "q1;7;8;9", "q2;1;1;1", "q3;1;1;1"}, "STRING|STRING|INT");
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Key=K", "Row=0", "Col=0", "LenOut=3", "DecimalOut=0"},
                  {"a.txt", "b.txt"}));
  // In the whole-matrix layout each input has its own heading line and a blank line at its end.
  // The leading number is that of the input, not of the row, so both rows of a.txt carry 1. INT
  // values are printed without a decimal point.
  EXPECT_EQ(body(), (std::vector<std::string>{"    0, Key,  0,c1,c2,c3", "    1, k,r1,  1,  0,  3",
                                              "    1, k,,  4,  5,  6", "", "    0, Key,  0,c1,c2,c3",
                                              "    2, k,q1,  7,  8,  9", ""}));
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=0", "Col=0"}, {"a.txt", "c.txt"}));
  EXPECT_TRUE(has(run_complaints(), "ERROR;Input number \"2\" indicates a Matrix-Size (number of rows) larger than "
                                     "given at input 1! {TMERG_PROCESS_READHEADER}!"));
}

TEST_F(MergeTest, BinarySeriesSideBySideAndTheNoFileLine) {
  // Dates count in hours: bin() adds 24.0 per value, so the series below have one value per day
  // from this start.
  const DATE_VALUE t0 = DATE_JOIN(2001, 1, 1, 0, 0, 0);
  bin("s1.bin", {1, 2, 3, 4}, t0);
  bin("s2.bin", {5, 6, 7, 8}, t0);
  bin("s3.bin", {9, 10, 11, 12.5f}, t0);
  // Key=%1 takes each input's file name, which becomes the heading of its column. The widths come
  // from the defaults LenOut 10 and DecimalOut 2.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Key=%1", "Row=0", "Col=0", "InputFormat=BIN", "Delimiter=,"},
                  {"s1.bin", "s2.bin", "s3.bin"}));
  EXPECT_EQ(body(), (std::vector<std::string>{"Date,s1.bin,s2.bin,s3.bin",
                                              "01.01.2001 00:00:00,      1.00,      5.00,      9.00",
                                              "02.01.2001 00:00:00,      2.00,      6.00,     10.00",
                                              "03.01.2001 00:00:00,      3.00,      7.00,     11.00",
                                              "04.01.2001 00:00:00,      4.00,      8.00,     12.50"}));
  // A missing file: the binary reader fails on it.
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=0", "Col=0", "InputFormat=BIN"}, {"s1.bin", "none.bin"}));
  // A matrix input that is missing: its no-file line, and the run goes on.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=1", "Delimiter=TAB"}, {"none.txt"}));
  EXPECT_EQ(body(), std::vector<std::string>{"    1\tERROR  Input 1\t no file found!"});
  // A missing text input is only a warning and leaves a line in the result, unlike the missing
  // binary file above, which fails the run.
  EXPECT_EQ(last(run_complaints()), "WARNING;Unable to open file \"none.txt\"!");
}

TEST_F(MergeTest, LongerLaterBinaryInputsAndShorterOnes) {
  const DATE_VALUE t0 = DATE_JOIN(2001, 1, 1, 0, 0, 0);
  bin("a.bin", std::vector<float>(100, 1.0f), t0);
  bin("b.bin", std::vector<float>(80, 2.0f), t0);
  bin("c.bin", std::vector<float>(120, 3.0f), t0);
  // The first input fixes the space for the rest: the 80 values of b.bin fit into 100, the 120 of
  // c.bin do not.
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=0", "Col=0", "InputFormat=BIN"}, {"a.bin", "b.bin", "c.bin"}));
  EXPECT_TRUE(has(run_complaints(), "ERROR;More values found than allocated! {TMERG_PROCESS_READBIN}!"));
  // The shorter second input leaves missing values, not the first input's, in its tail.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=0", "Col=0", "InputFormat=BIN"}, {"a.bin", "b.bin"}));
  const std::vector<std::string> b = body();
  // One heading line and 100 days, so b[i] is day i. b[80] is the last day with a value from b.bin
  // and b[81] the first without.
  ASSERT_EQ(b.size(), 101u);
  // The first 19 characters are the date and time, such as "01.01.2001 00:00:00", and are skipped.
  // A missing value of -9999.999 appears as -10000.00 when rounded to two decimals.
  EXPECT_EQ(b[80].substr(19), ",      1.00,      2.00");
  EXPECT_EQ(b[81].substr(19), ",      1.00, -10000.00");
}

TEST_F(MergeTest, BinaryOutputOfAMatrixRowColumnOrEveryRow) {
  matrix("m.txt", 2, 3, ",", {"x,15.06.2001,c,d", "01.01.2001 00:00,1,2,3", "01.02.2001 06:30,4,5,6"},
         "DATE|STRING|SNGL");
  // Reads a whole series back as "day.month hour:minute=value", with the value cut to an integer.
  // A file that cannot be opened or holds nothing gives an empty list, which the comparisons then
  // report.
  auto read_back = [&](const std::string& name) {
    int32_t first = 0, last = 0;
    const int32_t n = BIN_OPEN(78, dir_.file(name), DateParts{}, DateParts{}, first, last);
    // BIN_OPEN may return zero or less; without the clamp a negative count would turn into a huge
    // size_t.
    std::vector<double> d(static_cast<size_t>(n > 0 ? n : 0));
    std::vector<float> v(d.size());
    int32_t gaps = 0;
    const int32_t got = BIN_READRANGE(78, dir_.file(name), first, last, 1, 0, -9999.999, -9999.999f, gaps, n, d, v);
    std::vector<std::string> out;
    for (int32_t i = 0; i < got; ++i) {
      const DateParts p = date_parts(d[static_cast<size_t>(i)]);
      out.push_back(std::to_string(p.day) + "." + std::to_string(p.month) + " " + std::to_string(p.hour) + ":" +
                    std::to_string(p.minute) + "=" + std::to_string(static_cast<int>(v[static_cast<size_t>(i)])));
    }
    // Unit 78 is used again by the next call, so it must be released here.
    FILE_CLOSE(78);
    return out;
  };
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=2", "Col=0", "OutputFormat=BIN"}, {"m.txt"}, "r.bin"));
  // The row's header 01.02.2001 06:30 gives the start, and the columns follow as daily steps: 4, 5
  // and 6 on the 1st, 2nd and 3rd of February.
  EXPECT_EQ(read_back("r.bin"), (std::vector<std::string>{"1.2 6:30=4", "2.2 6:30=5", "3.2 6:30=6"}));
  // Every row goes to a file of its own, the row number before the name: the
  // file the output names is not the job's and stays.
  write("w.bin", {"not the job's"});
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=0", "Col=0", "OutputFormat=BIN"}, {"m.txt"}, "w.bin"));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("w.bin")));
  EXPECT_EQ(read_back("1.w.bin"), (std::vector<std::string>{"1.1 0:0=1", "2.1 0:0=2", "3.1 0:0=3"}));
  EXPECT_EQ(read_back("2.w.bin").size(), 3u);
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=0", "Col=1", "OutputFormat=BIN"}, {"m.txt"}, "c.bin"));
  // For a column, the start comes from the column heading 15.06.2001, although its type is STRING.
  // The rows' own dates are not used: the values 1 and 4 lie one day apart.
  EXPECT_EQ(read_back("c.bin"), (std::vector<std::string>{"15.6 0:0=1", "16.6 0:0=4"}));
  // Over two inputs a binary output would replace the first input's files.
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=2", "Col=0", "OutputFormat=BIN"}, {"m.txt", "m.txt"}, "x.bin"));
  EXPECT_TRUE(has(run_complaints(), "ERROR;M:OutputFormat BIN merges one input per run! {TMERG_PROCESS}"));
  // A header that gives no date writes no file.
  // and, run for the element, one of an earlier run is gone.
  matrix("n.txt", 1, 2, ",", {"x,a,b", "name,1,2"}, "DATE|STRING|SNGL");
  // Puts a file in place beforehand, so that the check below shows the failed run removing it and
  // not merely writing none.
  write("n.bin", {"an earlier run's"});
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "OutputFormat=BIN"}, {"n.txt"}, "n.bin", 0));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("n.bin")));
  EXPECT_TRUE(has(run_complaints(), "ERROR;Invalid date \"name\" for binary series file!"));
}

TEST_F(MergeTest, LayoutsOfMatrixInputs) {
  // Types REAL: the no-entries line; a value wider than W: W asterisks; a
  // 30-character STRING cell kept to 25 (whole in the one-cell layout).
  matrix("a.txt", 1, 2, ",", {"x,c1,c2", "r1,123456.7,2"});
  matrix("b.txt", 1, 2, ",", {"x,c1,c2", "3,4"}, "STRING|REAL|SNGL", 0);
  matrix("c.txt", 1, 2, ",", {"x,c1,c2", "r1,abcdefghijklmnopqrstuvwxyz0123,5"}, "STRING|STRING|STRING");
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "LenOut=5", "DecimalOut=1"}, {"a.txt"}));
  // 123456.7 needs 8 characters but LenOut allows 5, so five asterisks stand in its place; 2 fits
  // as "  2.0".
  EXPECT_EQ(body(), (std::vector<std::string>{"    0, Key,Row-Result,Col-Result,,c1,c2", "    1, k,r1,    0,,*****,  2.0"}));
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "LenOut=5", "DecimalOut=1"}, {"b.txt"}));
  EXPECT_EQ(body(), std::vector<std::string>{"    1,ERROR  Input 1, no entries found!"});
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=1"}, {"c.txt"}));
  // The 30-character cell comes out as its first 25, a to y, in the one-cell layout too. LenOut,
  // 10 by default, does not shorten text.
  EXPECT_EQ(body(), std::vector<std::string>{"    1, k,r1,c1,abcdefghijklmnopqrstuvwxy"});
  // Col 2 of the one-series layout over inputs numbered 2..3: the heading
  // line only for input 1, so none here.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=0", "Col=2", "LenOut=4", "DecimalOut=0"}, {"c.txt", "a.txt", "a.txt"},
                  "out.txt", 1, 2, 3));
  // First=2 leaves out c.txt, so its value 5 does not appear; both lines come from a.txt and keep
  // the input numbers 2 and 3. With DecimalOut=0 a SNGL value still shows its decimal point, "
  // 2.".
  EXPECT_EQ(body(), (std::vector<std::string>{"    2, k,   0,c2,,  2.", "    3, k,   0,c2,,  2."}));
  // RowHeader 2 and an input without Version.
  matrix("d.txt", 1, 2, ",", {"x,c1,c2", "r1,1,2"}, "STRING|STRING|SNGL", 2);
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=1", "Col=1"}, {"d.txt"}));
  EXPECT_TRUE(has(run_complaints(),
                  "ERROR;Input number \"1\" is too large for RowHeader. Maximum is 1! {TMERG_PROCESS_READHEADER}!"));
  // A header with neither Version nor sizes. It costs a warning, but the run goes on and the
  // second input still gets its line with the number 2.
  write("e.txt", {"[MatrixHeader]", "Key=x"});
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=1"}, {"e.txt", "c.txt"}));
  EXPECT_TRUE(has(run_complaints(), "WARNING;Input number 1 in section TASK-SERVER with Attribute <Version> not found!"));
  EXPECT_EQ(last(body()), "    2, k,r1,c1,abcdefghijklmnopqrstuvwxy");
}

TEST_F(MergeTest, RunsOfTheJob) {
  matrix("a.txt", 1, 1, ",", {"x,c1", "r1,1"});
  // Another OutputFormat: both passes run, nothing is written, true.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=1", "OutputFormat=NONE"}, {"a.txt"}, "none.txt"));
  // The run returned true, so the missing file is the only sign that this format writes nothing.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "none.txt"));
  // A negative Row fails at the first element; so does a LenOut out of range.
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=-1", "Col=1"}, {"a.txt"}));
  EXPECT_TRUE(has(run_complaints(), "ERROR;M:Attribute Row not valid! {TMERG_PROCESS}"));
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=1", "Col=1", "LenOut=0"}, {"a.txt"}));
  EXPECT_TRUE(has(run_complaints(), "ERROR;M:Attribute LenOut not valid! {TMERG_PROCESS}"));
  // RUNMODE 0: one result per element, each its own header block.
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=1"}, {"a.txt", "a.txt"}, "per.txt", 0));
  // Both elements write to the same name, and the second starts the file anew, so only the line of
  // input 2 remains. CountRow in its header is still 2, the number of the task's inputs.
  EXPECT_EQ(body("per.txt"), std::vector<std::string>{"    2, k,r1,c1,      1.00"});
  EXPECT_EQ(file_lines(dir_.file("per.txt"))[7], "CountRow=         2");
}

TEST_F(MergeTest, BinaryOutputStartsAndTypes) {
  // 12:30:45 starts at 12:30; CountCol 0 writes a file without values.
  matrix("s.txt", 1, 1, ",", {"x,c", "01.01.2001 12:30:45,7"}, "DATE|STRING|SNGL");
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "OutputFormat=BIN"}, {"s.txt"}, "s.bin"));
  int32_t first = 0, last = 0;
  // The return value is the number of values in the file. first and last are filled by this call
  // and passed on to BIN_READRANGE, so the order of the two matters.
  ASSERT_EQ(BIN_OPEN(78, dir_.file("s.bin"), DateParts{}, DateParts{}, first, last), 1);
  std::vector<double> d(1);
  std::vector<float> v(1);
  int32_t gaps = 0;
  ASSERT_EQ(BIN_READRANGE(78, dir_.file("s.bin"), first, last, 1, 0, -9999.999, -9999.999f, gaps, 1, d, v), 1);
  EXPECT_EQ(v[0], 7.0f);
  // The start is cut to the minute: 12:30:45 in the row header becomes 12:30:00 in the file.
  EXPECT_EQ(d[0], DATE_JOIN(2001, 1, 1, 12, 30, 0));
  FILE_CLOSE(78);
  matrix("z.txt", 1, 0, ",", {"x", "01.01.2001"}, "DATE|STRING|SNGL");
  ASSERT_TRUE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "OutputFormat=BIN"}, {"z.txt"}, "z.bin"));
  // A matrix without columns still counts as a successful run, but opening its file finds no
  // values.
  EXPECT_EQ(BIN_OPEN(78, dir_.file("z.bin"), DateParts{}, DateParts{}, first, last) <= 0, true);
  FILE_CLOSE(78);
  // Binary inputs have blank row and value types.
  bin("b.bin", {1, 2}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  // A row needs a date from its row header, so the blank row type is what stops this run. The
  // column run below gets past that point and stops at the blank value type.
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=1", "Col=0", "InputFormat=BIN", "OutputFormat=BIN"}, {"b.bin"},
                   "o.bin"));
  EXPECT_TRUE(has(run_complaints(), "ERROR;Invalid date Type for Orvel Binary file!"));
  EXPECT_FALSE(run({"Input=%1", "Output=%2", "Row=0", "Col=1", "InputFormat=BIN", "OutputFormat=BIN"}, {"b.bin"},
                   "o.bin"));
  EXPECT_TRUE(has(run_complaints(), "ERROR;Invalid value Type for Orvel Binary file!"));
}

TEST_F(MergeTest, ProcessOfAnUnknownJobIsFalseWithoutAnEntry) {
  open_log();
  ASSERT_TRUE(TMERG_INI(1));
  // No job was created, so id 5 is unknown, and the caller learns this from the return value
  // alone. TMERG_READ, by contrast, returns true for an unknown id.
  EXPECT_FALSE(TMERG_PROCESS(5, 1, 1, 1, 1));
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qx::test
