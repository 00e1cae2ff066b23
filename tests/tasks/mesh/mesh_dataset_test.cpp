// The dataset readers and writers: the header of a step block in the forms
// that a file may hold, the values of SCALAR and VECTOR steps, the fixed
// layout of the writers and the opening of a dataset file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_fixture.h"

namespace qx::test {
namespace {

using MeshDatasetTest = MeshTest;

std::string header_error(const char* ordinal, const std::string& file) {
  return "Fehler beim Lesen der " + std::string(ordinal) + " Headerzeile in Datei \"" + file +
         "\" bei Zeitschritt       1 {TSMS_READ_HEADER}!";
}

struct HeaderCase {
  const char* what;
  std::vector<std::string> lines;
  bool ok;
  const char* error;  // nullptr: none; "M1", "M2", "M3", "MT" or the whole text
  int32_t datatype = 0;
  int32_t nodes = 0;
  float time = 0.0f;
  bool end = false;
};

TEST_F(MeshDatasetTest, HeaderForms) {
  const std::vector<HeaderCase> cases = {
      {"empty file", {}, true, nullptr, 0, 0, 0.0f, true},
      {"only blank lines", {"", "   "}, true, nullptr, 0, 0, 0.0f, true},
      {"type item that cannot be read", {"0*SCALAR", "ND 5", "ST  0", "TS 1.0"}, false, "M1"},
      {"ends after the type line", {"SCALAR"}, false, "M2"},
      {"lower case", {"scalar", "ND 5", "ST  0", "TS 1.0"}, false, "MT"},
      {"digit appended", {"SCALAR1", "ND 5", "ST  0", "TS 1.0"}, false, "MT"},
      {"blanks before, item after", {" SCALAR x", "ND 5", "ST  0", "TS 1.0"}, true, nullptr, 2, 5, 1.0f},
      {"vector", {"VECTOR", "ND 2", "ST  0", "TS 3600.0"}, true, nullptr, 1, 2, 3600.0f},
      {"comma", {"SCALAR", "ND,5", "ST  0", "TS 1.0"}, true, nullptr, 2, 5, 1.0f},
      {"other word", {"SCALAR", "X 5", "ST  0", "TS 1.0"}, true, nullptr, 2, 5, 1.0f},
      {"count on the next line", {"SCALAR", "ND", "5", "ST  0", "TS 1.0"}, true, nullptr, 2, 5, 1.0f},
      {"status line of any text", {"SCALAR", "ND 5", "ST  7 whatever", "TS 1.5"}, true, nullptr, 2, 5, 1.5f},
      {"empty status line", {"SCALAR", "ND 5", "", "TS 1.5"}, true, nullptr, 2, 5, 1.5f},
      {"word as time", {"SCALAR", "ND 5", "ST  0", "TS later"}, false, "M3"},
      {"ends after the status line", {"SCALAR", "ND 5", "ST  0"}, false, "M3"},
      {"word as count", {"SCALAR", "ND five", "ST  0", "TS 1.0"}, false, "M2"},
      {"negative count", {"SCALAR", "ND -5", "ST  0", "TS 1.0"}, false, "M2"},
      // 10^9 nodes cannot stand in a file of a few bytes: refused before any
      // array is sized for them.
      {"count beyond the file",
       {"SCALAR", "ND 1000000000", "ST  0", "TS 3600.0", "1.0"},
       false,
       "Fehler beim Lesen der Werte bei Zeitschritt     3600.0 {TSMS_READ_VALUES}!"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    open_data(c.lines);
    const std::string file = dir_.file("data.dat");
    int32_t datatype = -1;
    float time = -1.0f;
    int32_t nodes = -1;
    bool end = true;
    entries();
    EXPECT_EQ(TSMS_READ_HEADER(kDataUnit, file, 1, datatype, time, nodes, end), c.ok);
    std::vector<std::string> expected;
    if (c.error != nullptr) {
      const std::string e = c.error;
      if (e == "M1") expected = {header_error("ersten", file)};
      else if (e == "M2") expected = {header_error("zweiten", file)};
      else if (e == "M3") expected = {header_error("dritten", file)};
      else if (e == "MT")
        expected = {"Falscher Datentyp in erster Headerzeile in Datei \"" + file +
                    "\" bei Zeitschritt       1 {TSMS_READ_HEADER}!"};
      else expected = {e};
    }
    EXPECT_EQ(errors(), expected);
    if (c.ok) {
      EXPECT_EQ(datatype, c.datatype);
      EXPECT_EQ(nodes, c.nodes);
      EXPECT_FLOAT_EQ(time, c.time);
      EXPECT_EQ(end, c.end);
    }
  }
}

TEST_F(MeshDatasetTest, StepsOneAfterTheOtherUntilTheEnd) {
  open_data(join({block("SCALAR", "0.0", {"1.0", "2.0"}), block("SCALAR", "60.0", {"3.0", "4.0"}), {"", ""}}));
  std::vector<double> v(2, 0.0);
  int32_t type = 0, nodes = 0;
  float time = 0.0f;
  bool end = false;
  for (int32_t step = 1; step <= 2; ++step) {
    ASSERT_TRUE(TSMS_READ_HEADER(kDataUnit, "d", step, type, time, nodes, end));
    ASSERT_FALSE(end);
    ASSERT_TRUE(TSMS_READ_VALUES(kDataUnit, type, time, nodes, v));
  }
  EXPECT_FLOAT_EQ(time, 60.0f);
  EXPECT_EQ(v, (std::vector<double>{3.0, 4.0}));
  EXPECT_TRUE(TSMS_READ_HEADER(kDataUnit, "d", 3, type, time, nodes, end));
  EXPECT_TRUE(end);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(nodes, 0);
}

TEST_F(MeshDatasetTest, ValueLines) {
  // A VECTOR node is the magnitude: 3 and 4 give 5; a lone 3 takes its y from
  // the next line, and the next node then starts one line further on.
  open_data({"3 4", "3", "4", "0 1"});
  std::vector<double> v(3, -1.0);
  ASSERT_TRUE(TSMS_READ_VALUES(kDataUnit, SMS_TYPE_VECTOR, 0.0f, 3, v));
  EXPECT_EQ(v, (std::vector<double>{5.0, 5.0, 1.0}));
  // A SCALAR line's second number is ignored; D exponents, commas and tabs.
  open_data({"1.5 7.0", "1.5D-3", "  2,9", "\t-4"});
  v.assign(4, 0.0);
  ASSERT_TRUE(TSMS_READ_VALUES(kDataUnit, SMS_TYPE_SCALAR, 0.0f, 4, v));
  EXPECT_EQ(v, (std::vector<double>{1.5, 1.5e-3, 2.0, -4.0}));
  // Another data type reads nothing; n below 1 returns at once.
  open_data({"9"});
  v.assign(1, 0.5);
  EXPECT_TRUE(TSMS_READ_VALUES(kDataUnit, SMS_TYPE_NONE, 0.0f, 1, v));
  EXPECT_TRUE(TSMS_READ_VALUES(kDataUnit, SMS_TYPE_SCALAR, 0.0f, 0, v));
  EXPECT_EQ(v[0], 0.5);
}

TEST_F(MeshDatasetTest, ValuesThatCannotBeReadNameTheStepTime) {
  const std::string msg = "Fehler beim Lesen der Werte bei Zeitschritt     3600.0 {TSMS_READ_VALUES}!";
  // A word, a repeat count, a null value, a slash and the end of the file
  // where a number is expected; the nodes before keep their new values.
  for (const std::string bad : {"x", "2*1.0", ", 2.0", "/", ""}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> lines = {"1.0"};
    if (!bad.empty()) lines.push_back(bad);
    open_data(lines);
    std::vector<double> v(2, 9.0);
    entries();
    EXPECT_FALSE(TSMS_READ_VALUES(kDataUnit, SMS_TYPE_SCALAR, 3600.0f, 2, v));
    EXPECT_EQ(errors(), std::vector<std::string>{msg});
    EXPECT_EQ(v, (std::vector<double>{1.0, 9.0}));
  }
}

TEST_F(MeshDatasetTest, WritersUseTheFixedLayout) {
  const std::string path = dir_.file("out.dat");
  ASSERT_TRUE(TSMS_OPEN_FILE(kDataUnit, path, "WRITE", "UNKNOWN"));
  EXPECT_TRUE(TSMS_WRITE_HEADER(kDataUnit, path, 0.0f, 10));
  EXPECT_TRUE(TSMS_WRITE_VALUES(kDataUnit, path, 3, std::vector<double>{1.5, -0.25, 123456.0}));
  EXPECT_TRUE(TSMS_WRITE_HEADER(kDataUnit, path, 3600.0f, 1234));
  EXPECT_TRUE(TSMS_WRITE_VALUES(kDataUnit, path, 0, std::vector<double>{7.0}));
  FILE_CLOSE(kDataUnit);
  EXPECT_EQ(lines_of(path), (std::vector<std::string>{"SCALAR", "ND     10", "ST  0", "TS         0.00",
                                                      "    1.5000", "   -0.2500", "**********", "SCALAR",
                                                      "ND   1234", "ST  0", "TS      3600.00"}));
  // Written again from its start: what the file held is gone.
  ASSERT_TRUE(TSMS_OPEN_FILE(kDataUnit, path, "WRITE", "UNKNOWN"));
  FILE_CLOSE(kDataUnit);
  EXPECT_EQ(TempDir::read(path), "");
}

TEST_F(MeshDatasetTest, WriteFailuresAndOpenFailures) {
  const std::string path = write_lines("in.dat", {"SCALAR"});
  ASSERT_EQ(FILE_OPEN_TEXT(kDataUnit, path, 1), 1);
  entries();
  EXPECT_FALSE(TSMS_WRITE_HEADER(kDataUnit, path, 0.0f, 1));
  EXPECT_FALSE(TSMS_WRITE_VALUES(kDataUnit, path, 1, std::vector<double>{1.0}));
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Fehler beim Schreiben des Headers in Datei \"" + path + "{TSMS_WRITE_HEADER}!",
                          "Fehler beim Schreiben der Werte in Datei \"" + path + "{TSMS_WRITE_VALUES}!"}));
  FILE_CLOSE(kDataUnit);
  const std::string missing = dir_.file("missing.dat");
  EXPECT_FALSE(TSMS_OPEN_FILE(kDataUnit, missing, "READ", "OLD"));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Fehler beim Öffnen der Datei \"") + missing +
                                               "\" {TSMS_READ_HEADER}!"});
  EXPECT_TRUE(TSMS_OPEN_FILE(kDataUnit, path, "READ", "OLD"));
}

TEST_F(MeshDatasetTest, AllocationsStartAnew) {
  std::vector<double> a = {1.0, 2.0};
  EXPECT_TRUE(TSMS_ALLOCATE_R8(0, 5.0, a));
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(TSMS_ALLOCATE_R8(3, 5.0, a));
  EXPECT_EQ(a, (std::vector<double>{5.0, 5.0, 5.0}));
  EXPECT_TRUE(TSMS_ALLOCATE_R8(-2, 1.0, a));
  EXPECT_TRUE(a.empty());
  std::vector<float> b;
  EXPECT_TRUE(TSMS_ALLOCATE_R4(2, 0.5f, b));
  EXPECT_EQ(b, (std::vector<float>{0.5f, 0.5f}));
}

}  // namespace
}  // namespace qx::test
