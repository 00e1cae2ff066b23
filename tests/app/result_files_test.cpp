/*
 * Runs the result series and their description files through real files in a temporary folder and
 * compares the written bytes or text. A series goes through a fixed order: RESULT_ALLOCATE gives
 * an object number, RESULT_OPEN ties it to a unit and a file, RESULT_START prepares the value
 * vectors, and then the caller fills the extern vector and calls a write function once per step.
 * Steps are gathered until a record is full, and only then does a row reach the file. The
 * description file is separate: RESULT_WRITEINFO writes the head and RESULT_WRITELINE adds the
 * element lines on the same unit.
 */
#include "timeseries/result_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/missing_values.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

// File names are the project path, the project name and the ending joined together, so the path
// needs its closing slash and ".WEL" becomes "SYS.WEL".
class ResultFiles : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    RESULT_SETPROJECTPATH(dir.path().string() + "/");
    RESULT_SETPROJECTNAME("SYS");
  }
  // Resets the unit table first so that the files are finished before they are read. No unit is
  // connected afterwards, so a test calls this after its last write; the result objects themselves
  // survive and can still be inspected.
  std::string read(std::string_view name) {
    unit_table_reset();
    return test::TempDir::read(dir.file(name));
  }
  test::TempDir dir;
};

// Builds the heads or units of the columns, one entry per column in column order.
std::vector<ResultText15> texts(std::initializer_list<const char*> l) {
  std::vector<ResultText15> v;
  for (const char* s : l) v.emplace_back(s);
  return v;
}

TEST_F(ResultFiles, TextFileWithSemicolonAndThreeDecimals) {
  const auto heads = texts({"       A001_1ZU", "       A001_1AB"});
  const auto units = texts({"           m3/s", "           m3/s"});
  const int32_t obj = RESULT_ALLOCATE();
  ASSERT_EQ(obj, 1);
  // After the stamp come the steps per record, the decimals, the binary flag, the semicolon flag,
  // the bytes per value and the column count. The blanks behind the stamp do not reach the first
  // line of the file.
  ASSERT_TRUE(RESULT_OPEN(obj, 163, ".WEL", "14.12.2026 20:30:15   ", 1, 3, false, true, 4, 2, heads, units));
  const DATE_VALUE d = DATE_JOIN(2020, 1, 1, 0, 0);
  ASSERT_TRUE(RESULT_START(d, "01.01.2020 00:00"));
  RESULT* r = RESULT_FIND(163);
  ASSERT_NE(r, nullptr);
  r->R4VALEXTERN[0] = 1.234f;
  r->R4VALEXTERN[1] = 0.5f;
  // An object number of 0 means that the object is looked up by its unit, here 163.
  RESULT_WRITESTEP(0, 163, d, "01.01.2020 00:00", 2);
  EXPECT_EQ(read("SYS.WEL"),
            "*WEL;14.12.2026 20:30:15\n"
            ";      Datum_Zeit;       A001_1ZU;       A001_1AB\n"
            ";               -;           m3/s;           m3/s\n"
            ";01.01.2020 00:00;          1.234;          0.500\n");
}

// A column is 15 characters wide behind its separator: the head of 17 letters loses its last two,
// and "mm  " is set flush right without its trailing blanks. With no decimals the point stays, as
// in "12.".
TEST_F(ResultFiles, BlankSeparatorAndLongHeads) {
  const auto heads = texts({"ABCDEFGHIJKLMNOPQ"});
  const auto units = texts({"mm  "});
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", 1, 0, false, false, 4, 1, heads, units));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  RESULT_FIND(163)->R4VALEXTERN[0] = 12.0f;
  RESULT_WRITESTEP(0, 163, 0.0, "01.01.2020 00:00", 1);
  EXPECT_EQ(read("SYS.WEL"),
            "*WEL;S\n"
            "       Datum_Zeit ABCDEFGHIJKLMNO\n"
            "                -              mm\n"
            " 01.01.2020 00:00             12.\n");
}

TEST_F(ResultFiles, BinaryRecordsAndHeader) {
  const auto none = texts({"a", "b", "c"});
  // A binary object opened with ".WEL" writes ".WBL".
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", 1, 3, true, true, 4, 3, none, none));
  const DATE_VALUE d1 = DATE_JOIN(2020, 1, 1, 0, 0), d2 = DATE_JOIN(2020, 1, 1, 1, 0);
  ASSERT_TRUE(RESULT_START(d1, "01.01.2020 00:00"));
  RESULT* r = RESULT_FIND(163);
  for (int s = 0; s < 2; ++s) {
    r->R4VALEXTERN = {1.0f + s, 2.0f, MISSING_VALUE};
    RESULT_WRITESTEP(0, 163, s == 0 ? d1 : d2, "x", 3);
  }
  const std::string bytes = read("SYS.WBL");
  // A record is an 8-byte date and three 4-byte values, so 20 bytes. The header takes up the same
  // length, which gives 3 * 20 = 60 bytes for two steps and puts the second step at offset 40 with
  // its values from 48. The heads and units are not stored.
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes.substr(0, 20), std::string("\xF7\x14\x00\x00", 4) + std::string(16, '\0'));
  double date;
  float v[3];
  std::memcpy(&date, bytes.data() + 40, 8);
  std::memcpy(v, bytes.data() + 48, 12);
  EXPECT_EQ(date, d2);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], MISSING_VALUE);
  // The counter stands at 3 after two steps, matching the header and the two value records in the
  // file.
  EXPECT_EQ(r->IRECORD, 3);
}

// Only an ending that finishes in ".WEL" is changed, and just in that last part: ".GRW.WEL"
// becomes ".GRW.WBL", while ".WBL.3" stays as it is.
TEST_F(ResultFiles, BinaryEndingsKeptUnlessEndingInWel) {
  const auto h = texts({"a"});
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 165, ".BOF.WBL", "S", 1, 3, true, true, 4, 1, h, h));
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WBL.3", "S", 1, 3, true, true, 4, 1, h, h));
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 168, ".GRW.WEL", "S", 1, 3, true, true, 8, 1, h, h));
  unit_table_reset();
  EXPECT_TRUE(unit_file_exists(dir.file("SYS.BOF.WBL")));
  EXPECT_TRUE(unit_file_exists(dir.file("SYS.WBL.3")));
  EXPECT_EQ(test::TempDir::read(dir.file("SYS.GRW.WBL")).size(), 16u);  // header of 8 + 8 bytes
}

TEST_F(ResultFiles, FourStepsMakeOneRecordDatedByTheFirst) {
  const auto h = texts({"       A001_1ZU", "       A001_1AB"});
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", 4, 3, false, true, 4, 2, h, h));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  RESULT* r = RESULT_FIND(163);
  const char* dates[] = {"01.01.2020 00:00", "01.01.2020 01:00", "01.01.2020 02:00", "01.01.2020 03:00",
                         "01.01.2020 04:00"};
  const float a[] = {1, 2, 3, 4, 9};
  // Five steps with four to a record: the first four give (1 + 2 + 3 + 4) / 4 = 2.5, and the fifth
  // opens a second record that stays pending. So one contribution is left over, one record is
  // counted, and the 9 never appears in the file.
  for (int s = 0; s < 5; ++s) {
    r->R4VALEXTERN[0] = a[s];
    // A missing value among averaged contributions makes the record missing.
    r->R4VALEXTERN[1] = s == 2 ? MISSING_VALUE : 1.0f;
    RESULT_WRITESTEP(0, 163, s, dates[s], 2);
  }
  EXPECT_EQ(r->ICONTRIB, 1);
  EXPECT_EQ(r->IRECORD, 1);
  const std::string text = read("SYS.WEL");
  // The head lines have blanks behind their semicolon, so "\n;01" finds the first value row.
  // Comparing up to the end of the text also proves that no second row follows.
  EXPECT_EQ(text.substr(text.find("\n;01")), "\n;01.01.2020 00:00;          2.500;      -9999.999\n");
}

// Records of one step and of two steps over several records: each record
// holds only its own steps (the second record of two steps starts afresh),
// a negative zero is written as a zero, the missing value of a record of
// one step stays the missing value, and one in a record of two makes it
// missing. Means by hand: (1 + 3) / 2 = 2, (5 + 7) / 2 = 6, (10 + 20) / 2 = 15.
TEST_F(ResultFiles, EveryRecordHoldsOnlyItsOwnSteps) {
  // One run: the steps per record, the three column values of each step, and the value rows
  // expected in the file.
  struct Case {
    int32_t per_record;
    std::vector<std::vector<float>> steps;
    const char* rows;
  };
  const Case cases[] = {
      {1,
       {{1.5f, -0.0f, MISSING_VALUE}, {2.25f, 7.0f, 3.0f}},
       ";01.01.2020 00:00;          1.500;          0.000;      -9999.999\n"
       ";01.01.2020 01:00;          2.250;          7.000;          3.000\n"},
      {2,
       {{1.0f, 2.0f, 0.5f}, {3.0f, MISSING_VALUE, 0.5f}, {5.0f, 10.0f, 0.25f}, {7.0f, 20.0f, 0.25f}},
       ";01.01.2020 00:00;          2.000;      -9999.999;          0.500\n"
       ";01.01.2020 02:00;          6.000;         15.000;          0.250\n"},
  };
  const char* dates[] = {"01.01.2020 00:00", "01.01.2020 01:00", "01.01.2020 02:00", "01.01.2020 03:00"};
  const auto h = texts({"              A", "              B", "              C"});
  for (const Case& c : cases) {
    // Each case starts without the object of the case before. Otherwise two objects would share
    // unit 163, and RESULT_FIND would return the older one because it has the lower number.
    result_reset();
    RESULT_SETPROJECTPATH(dir.path().string() + "/");
    RESULT_SETPROJECTNAME("SYS");
    ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", c.per_record, 3, false, true, 4, 3, h, h));
    ASSERT_TRUE(RESULT_START(0.0, dates[0]));
    RESULT* r = RESULT_FIND(163);
    for (size_t s = 0; s < c.steps.size(); ++s) {
      // The whole vector is replaced, so each step must list exactly as many values as there are
      // columns.
      r->R4VALEXTERN = c.steps[s];
      RESULT_WRITESTEP(0, 163, static_cast<double>(s), dates[s], 3);
    }
    const std::string text = read("SYS.WEL");
    // The + 1 skips the line break that was part of the search text, so the comparison starts at
    // the semicolon of the first row.
    EXPECT_EQ(text.substr(text.find("\n;01") + 1), c.rows) << "records of " << c.per_record << " steps";
  }
}

// Both objects are opened on unit 163, so a lookup by unit reaches only the first, and the second
// has to be addressed by its number. A refused hand-over leaves both counters at zero, which tells
// it apart from a step that was gathered but not yet written.
TEST_F(ResultFiles, HandOversThatAreRefused) {
  const auto h = texts({"a", "b"});
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", 1, 3, false, true, 4, 2, h, h));
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".X.WEL", "S", 1, 3, false, true, 4, 2, h, h));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  EXPECT_EQ(RESULT_FIND(163), RESULT_GET(1));  // the lower number
  EXPECT_EQ(RESULT_FIND(0), nullptr);
  EXPECT_EQ(RESULT_FIND(999), nullptr);
  RESULT_WRITESTEP(0, 999, 0.0, "01.01.2020 00:00", 2);  // no object: nothing
  RESULT_WRITESTEP(0, 163, 0.0, "01.01.2020 00:00", 3);  // wrong count: nothing
  EXPECT_EQ(RESULT_GET(1)->ICONTRIB, 0);
  EXPECT_EQ(RESULT_GET(1)->IRECORD, 0);
  RESULT_WRITESTEP(2, 163, 0.0, "01.01.2020 00:00", 2);  // by number
  EXPECT_EQ(RESULT_GET(2)->IRECORD, 1);
  EXPECT_EQ(RESULT_GET(1)->IRECORD, 0);
}

TEST_F(ResultFiles, StartAndOpenFailures) {
  EXPECT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));  // no objects
  const auto h = texts({"a"});
  // No object has been allocated yet, so number 5 does not exist and the open fails.
  EXPECT_FALSE(RESULT_OPEN(5, 163, ".WEL", "S", 1, 3, false, true, 4, 1, h, h));
  // An object without columns can be opened; it is RESULT_START that rejects it. The start stops
  // there, so the valid second object does not get its vectors either.
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 163, ".WEL", "S", 1, 3, false, true, 4, 0, h, h));
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 164, ".T.WEL", "S", 1, 3, false, true, 4, 1, h, h));
  EXPECT_FALSE(RESULT_START(0.0, "01.01.2020 00:00"));
  EXPECT_TRUE(RESULT_GET(2)->R4VAL.empty());  // left unprepared
  // A folder that does not exist cannot take the file.
  RESULT_SETPROJECTPATH(dir.path().string() + "/missing/");
  EXPECT_FALSE(RESULT_OPEN(RESULT_ALLOCATE(), 165, ".WEL", "S", 1, 3, false, true, 4, 1, h, h));
  EXPECT_FALSE(RESULT_OPEN(RESULT_ALLOCATE(), 166, ".WEL", "S", 1, 3, true, true, 4, 1, h, h));
  // The description reports the missing folder in the same way as the text and the binary series
  // above.
  EXPECT_FALSE(RESULT_WRITEINFO(161, ".WELINFO", "S", "20200101 00:00:00", "20210101 00:00:00",
                                "20200101 00:00:00", "20210101 00:00:00", 60, 1, 1, 1, "", "", "", "",
                                "", "", "", 2, false));
}

// With 8 bytes per value the object uses the R8 vector and RESULT_WRITESTEP_R8. The two steps form
// one record with the mean (100 + 146.8) / 2 = 123.4, written with three decimals and a mantissa
// below one as 0.123E+03.
TEST_F(ResultFiles, DoubleValuesInExponentNotation) {
  const auto h = texts({"       G001_VOL"});
  ASSERT_TRUE(RESULT_OPEN(RESULT_ALLOCATE(), 168, ".GRW.WEL", "S", 2, 3, false, false, 8, 1, h, h));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  RESULT* r = RESULT_FIND(168);
  ASSERT_EQ(r->R8VALEXTERN.size(), 1u);
  r->R8VALEXTERN[0] = 100.0;
  RESULT_WRITESTEP_R8(0, 168, 0.0, "01.01.2020 00:00", 1);
  r->R8VALEXTERN[0] = 146.8;
  RESULT_WRITESTEP_R8(0, 168, 1.0, "01.01.2020 01:00", 1);
  const std::string text = read("SYS.GRW.WEL");
  EXPECT_EQ(text.substr(text.rfind("\n 01")), "\n 01.01.2020 00:00       0.123E+03\n");
}

// The step count covers the simulation period, not the longer ZRE period: 2020 has 366 days, so
// 366 * 24 = 8784 steps of 60 minutes. Trailing blanks of the title are dropped, and an empty text
// keeps its key, as "Kommentar2=" shows.
TEST_F(ResultFiles, DescriptionFile) {
  ASSERT_TRUE(RESULT_WRITEINFO(161, ".WELINFO", "14.12.2026 20:30:15", "20200101 00:00:00",
                               "20210101 00:00:00", "20191201 00:00:00", "20210201 00:00:00", 60, 2, 7, 12,
                               "Titel A   ", "K1", "", "Sys", "Var", "HYO", "Hydrology,Hydraulics", 2, false));
  // Element lines must follow RESULT_WRITEINFO, which leaves unit 161 open just behind
  // "[Elemente]". The number at the end is set six wide behind a separator, so the line with an
  // empty unit ends in two semicolons and the number.
  ASSERT_TRUE(RESULT_WRITELINE(161, "       A001_1ZU;Zufluss;Name A;m3/s", ";", 0));
  ASSERT_TRUE(RESULT_WRITELINE(161, "       A001_1AB;Abfluss;Name A;", ";", 1));
  EXPECT_EQ(read("SYS.WELINFO"),
            "*WELINFO\n"
            "[SETTINGS]\n"
            "SysVarId=         7\n"
            "SimId=        12\n"
            "Titel=Titel A\n"
            "Kommentar1=K1\n"
            "Kommentar2=\n"
            "VersionDatumBenutzer=14.12.2026 20:30:15\n"
            "System=Sys\n"
            "SystemVariante=Var\n"
            "DatumVon=01.01.2020 00:00\n"
            "DatumBis=01.01.2021 00:00\n"
            "ZREDatumVon=01.12.2019 00:00\n"
            "ZREDatumbis=01.02.2021 00:00\n"
            "ZeitschrittMinute=   60\n"
            "AnzahlZeitSchritte=      8784\n"
            "Datentyp=    2\n"
            "AnzahlElemente=         2\n"
            "[THEMA]\n"
            "Kennung=HYO\n"
            "Beschreibung=Hydrology,Hydraulics\n"
            "[Elemente]\n"
            "       A001_1ZU;Zufluss;Name A;m3/s;     0\n"
            "       A001_1AB;Abfluss;Name A;;     1\n");
}

// A theme code of blanks counts as empty, and the whole section disappears rather than just its
// code line.
TEST_F(ResultFiles, DescriptionWithoutTheme) {
  ASSERT_TRUE(RESULT_WRITEINFO(161, ".X.WELINFO", "S", "20200101 00:00:00", "20200101 02:00:00",
                               "20200101 00:00:00", "20200101 02:00:00", 60, 1, 0, 0, "", "", "", "", "",
                               "   ", "", 3, true));
  const std::string text = read("SYS.X.WELINFO");
  // Searching for the three lines as one piece shows that "[Elemente]" directly follows the
  // element count when there is no theme.
  EXPECT_NE(text.find("Datentyp=    3\nAnzahlElemente=         1\n[Elemente]\n"), std::string::npos);
  EXPECT_EQ(text.find("[THEMA]"), std::string::npos);
}

}  // namespace
}  // namespace qx
