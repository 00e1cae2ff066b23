// The value lists of the INPUT and OUTPUT variables, read from a variables
// file, and their binding to one input element at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_variables.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

constexpr int32_t kUnit = 11;

class TaskInputsTest : public TaskServerTest {
 protected:
  void SetUp() override {
    TaskServerTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    TaskServerTest::TearDown();
  }
  // The variables 1..n with their Typ and DataType.
  void declare(const std::vector<std::pair<std::string, std::string>>& vars) {
    ASSERT_TRUE(TVARIA_INI(static_cast<int32_t>(vars.size())));
    for (const auto& [typ, type] : vars) {
      TVARIA_REC* v = TVARIA_GETPTR(TVARIA_CREATE());
      ASSERT_NE(v, nullptr);
      v->Typ = typ;
      v->DataType = type;
    }
  }
  // The variables file "input.txt" (CR LF lines), open on unit 11.
  void values(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir_.write("input.txt", text);
    FILE_CLOSE(kUnit);
    ASSERT_EQ(FILE_OPEN_TEXT(kUnit, "input.txt", 1), 1);
  }
  std::filesystem::path cwd_;
};

// "Fehler in Datei "input.txt" -Dateiende/Fehler beim Lesenbei Einlesen des
// Inputs für[    n]", "ü" the byte 0xFC.
std::string read_failure(int n) {
  return "Fehler in Datei \"input.txt\" -Dateiende/Fehler beim Lesenbei Einlesen des Inputs f\xFCr[    " +
         std::to_string(n) + "]";
}

TEST_F(TaskInputsTest, AStringListSkipsCommentsAndKeepsEmptyLines) {
  declare({{"PLAIN", "DBLE"}, {"INPUT", "STRING"}});
  values({"[INPUT]", "Count=3", "[2]", "Name=gauges", "a", "# note", "", "c", "[3]", "Name=x", "z"});
  ASSERT_TRUE(TINPUT_READ(kUnit, "input.txt", 3));
  const TINPUT_REC* r = TINPUT_GETPTR(2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Count, 3);
  ASSERT_EQ(r->PTRSTR.size(), 3u);
  EXPECT_EQ(r->PTRSTR[0].view(), "a");
  EXPECT_EQ(r->PTRSTR[1].view(), "");
  EXPECT_EQ(r->PTRSTR[2].view(), "c");
  // The plain variable has a count and no list.
  EXPECT_EQ(TINPUT_GETPTR(1)->Count, 3);
  EXPECT_TRUE(TINPUT_GETPTR(1)->PTRDBLE.empty());
  EXPECT_EQ(TINPUT_GETPTR(0), nullptr);
  EXPECT_EQ(TINPUT_GETPTR(3), nullptr);
  EXPECT_TRUE(errors().empty());
}

TEST_F(TaskInputsTest, EachDataTypeConvertsTheWholeLine) {
  declare({{"INPUT", "DBLE"}, {"INPUT", "DBLE"}, {"INPUT", "INT"}, {"OUTPUT", "BOOL"}, {"OUTPUT", "BOOL"},
           {"OUTPUT", "BOOL"}, {"INPUT", "SNGL"}, {"INPUT", "STRING"}});
  values({"[1]", "Name=a", "  12.5", "[2]", "Name=b", "7", "[3]", "Name=c", "0042", "[4]", "Name=d", "1",
          "[5]", "Name=e", "0", "[6]", "Name=f", "", "[7]", "Name=g", "-2.25E1", "[8]", "Name=h", "  lead  "});
  ASSERT_TRUE(TINPUT_READ(kUnit, "input.txt", 1));
  ASSERT_TRUE(TVARIA_SET_INPUT(1));
  EXPECT_EQ(TVARIA_GET_DBLE(1), 12.5);
  EXPECT_EQ(TVARIA_GET_DBLE(2), 7.0);
  EXPECT_EQ(TVARIA_GET_INT(3), 42);
  EXPECT_TRUE(TVARIA_GET_BOOL(4));
  EXPECT_FALSE(TVARIA_GET_BOOL(5));
  EXPECT_FALSE(TVARIA_GET_BOOL(6));
  EXPECT_EQ(TVARIA_GET_SNGL(7), -22.5f);
  // Leading blanks stay, trailing ones go.
  EXPECT_EQ(TVARIA_GET_STRING(8).view(), "  lead");
  EXPECT_TRUE(errors().empty());
}

TEST_F(TaskInputsTest, AValueThatCannotBeReadFailsWithTheReadFailureMessage) {
  struct Case {
    std::string type;
    std::string line;
  };
  // An empty real or integer line is a field of width 0: no silent 0.
  for (const Case& c : {Case{"DBLE", "1.2.3"}, Case{"DBLE", "abc"}, Case{"DBLE", ""}, Case{"SNGL", ""},
                        Case{"INT", ""}, Case{"INT", "4.5"}, Case{"BOOL", "x"}}) {
    SCOPED_TRACE(c.type + " \"" + c.line + "\"");
    declare({{"PLAIN", "INT"}, {"PLAIN", "INT"}, {"INPUT", c.type}});
    values({"[3]", "Name=v", "1", c.line});
    EXPECT_FALSE(TINPUT_READ(kUnit, "input.txt", 2));
    EXPECT_EQ(errors(), std::vector<std::string>{read_failure(3)});
  }
}

TEST_F(TaskInputsTest, AMissingSectionOrNameLineOrTooFewLinesFail) {
  // [3] missing; [3] without Name (the next section's lines are no values);
  // [3] ending before the second value.
  for (const std::vector<std::string>& file :
       {std::vector<std::string>{"[1]", "Name=a", "1", "2"}, std::vector<std::string>{"[3]", "x=1", "[4]", "5", "6"},
        std::vector<std::string>{"[3]", "Name=a", "1", "# two?"}}) {
    declare({{"PLAIN", "INT"}, {"PLAIN", "INT"}, {"INPUT", "INT"}, {"INPUT", "INT"}});
    values(file);
    EXPECT_FALSE(TINPUT_READ(kUnit, "input.txt", 2));
    EXPECT_EQ(errors(), std::vector<std::string>{read_failure(3)});
    // The variable behind keeps its empty list.
    EXPECT_TRUE(TINPUT_GETPTR(4)->PTRINT.empty());
  }
}

TEST_F(TaskInputsTest, AFailedLookUpNamesTheSectionAndTheKey) {
  declare({{"PLAIN", "INT"}, {"PLAIN", "INT"}, {"INPUT", "INT"}});
  TINPUT_REC& r = *TINPUT_GETPTR(3);
  r.Count = 1;
  r.PTRINT.assign(1, 0);
  // The file is not open on the unit.
  EXPECT_FALSE(TINPUT_READ_LIST(r, kUnit, "input.txt", 3, "INT"));
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler in Datei \"input.txt\" -3:Attribut \"Name kann nicht gelesen werden!"});
}

TEST_F(TaskInputsTest, ACountAboveTheFilesLinesIsRefusedBeforeAListIsSized) {
  declare({{"INPUT", "DBLE"}});
  values({"[1]", "Name=a", "1"});
  EXPECT_FALSE(TINPUT_READ(kUnit, "input.txt", 2000000000));
  EXPECT_EQ(errors(), std::vector<std::string>{read_failure(1)});
  EXPECT_TRUE(TINPUT_GETPTR(1)->PTRDBLE.empty());
  // Without INPUT or OUTPUT variables the count sizes nothing.
  declare({{"PLAIN", "DBLE"}});
  EXPECT_TRUE(TINPUT_READ(kUnit, "input.txt", 2000000000));
}

TEST_F(TaskInputsTest, OnlyExactlyInputAndOutputHaveListsAndAreBound) {
  declare({{"input", "STRING"}, {" INPUT", "STRING"}, {"INPUT", "STRING"}});
  values({"[1]", "Name=a", "x1", "[2]", "Name=b", "x2", "[3]", "Name=c", "x3"});
  ASSERT_TRUE(TINPUT_READ(kUnit, "input.txt", 1));
  EXPECT_TRUE(TINPUT_GETPTR(1)->PTRSTR.empty());
  EXPECT_TRUE(TINPUT_GETPTR(2)->PTRSTR.empty());
  TVARIA_LET_STRING(1, "kept");
  TVARIA_SET_INPUT(1);
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "kept");
  EXPECT_EQ(TVARIA_GET_STRING(2).view(), "");
  EXPECT_EQ(TVARIA_GET_STRING(3).view(), "x3");
}

TEST_F(TaskInputsTest, BindingReplacesWhatAJobStoredAndOutsideTheCountGivesNeutralValues) {
  declare({{"OUTPUT", "STRING"}, {"INPUT", "DBLE"}, {"INPUT", "BOOL"}, {"INPUT", "INT"}});
  values({"[1]", "Name=out", "o1", "?", "o3", "[2]", "Name=q", "1.5", "2.5", "3.5", "[3]", "Name=b", "1", "1",
          "1", "[4]", "Name=i", "4", "5", "6"});
  ASSERT_TRUE(TINPUT_READ(kUnit, "input.txt", 3));
  TVARIA_SET_INPUT(2);
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "");  // "?" reads blank
  EXPECT_EQ(TVARIA_GET_DBLE(2), 2.5);
  TVARIA_LET_STRING(1, "work.tmp$");
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "work.tmp$");
  TVARIA_SET_INPUT(3);
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "o3");
  // Binding the same element again gives the same values.
  TVARIA_SET_INPUT(2);
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "");
  EXPECT_EQ(TVARIA_GET_INT(4), 5);
  for (int32_t i : {0, 4}) {
    TVARIA_SET_INPUT(i);
    EXPECT_EQ(TVARIA_GET_STRING(1).view(), "");
    EXPECT_EQ(TVARIA_GET_DBLE(2), 0.0);
    EXPECT_FALSE(TVARIA_GET_BOOL(3));
    EXPECT_EQ(TVARIA_GET_INT(4), 0);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(TaskInputsTest, GetValueAndReadValueGiveOneElement) {
  declare({{"INPUT", "STRING"}, {"INPUT", "DBLE"}});
  values({"[1]", "Name=a", "first", "# c", "second", "[2]", "Name=b", "1.5", "zz"});
  ASSERT_TRUE(TINPUT_READ(kUnit, "input.txt", 2) == false);  // "zz" is no number
  errors();
  Text512 text = "unchanged";
  double d = -1.0;
  float f = 0.0f;
  int32_t iv = 0;
  bool b = false;
  EXPECT_EQ(TINPUT_GET_VALUE(1, 2, "STRING", text, d, f, iv, b), 6);
  EXPECT_EQ(text.view(), "second");
  EXPECT_EQ(TINPUT_GET_VALUE(1, 3, "STRING", text, d, f, iv, b), 0);
  EXPECT_EQ(text.view(), "second");
  EXPECT_EQ(TINPUT_GET_VALUE(2, 1, "DBLE", text, d, f, iv, b), 0);
  EXPECT_EQ(d, 1.5);

  // Straight from the file: the second counted line after the Name line.
  text = "";
  EXPECT_EQ(TINPUT_READ_VALUE(kUnit, "input.txt", 1, 2, "STRING", text, d, f, iv, b), 6);
  EXPECT_EQ(text.view(), "second");
  EXPECT_EQ(TINPUT_READ_VALUE(kUnit, "input.txt", 2, 1, "DBLE", text, d, f, iv, b), 6);
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(errors().empty());
  // An unconvertible line, and the end of the file before the element.
  EXPECT_EQ(TINPUT_READ_VALUE(kUnit, "input.txt", 2, 2, "DBLE", text, d, f, iv, b), -1);
  EXPECT_EQ(TINPUT_READ_VALUE(kUnit, "input.txt", 1, 9, "STRING", text, d, f, iv, b), -1);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(errors(), (std::vector<std::string>{read_failure(2), read_failure(1)}));
}

}  // namespace
}  // namespace qx::test
