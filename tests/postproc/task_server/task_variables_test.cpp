// The task variables: their declarations, getters and setters, and the
// recognition of "%n" references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postproc/task_server/task_variables.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

// Runs the task variables through the call sequence they depend on: TVARIA_INI sets how many there
// may be, each TVARIA_CREATE hands out the next number, and TVARIA_READ fills the variable of that
// number from the template. Getters and setters then address it by the same number. The variables
// outlive a single call, so a later check can see what an earlier one stored, until TVARIA_INI
// replaces them. errors() returns just the messages logged since it was last asked, which makes
// the order of the checks matter.
class TaskVariablesTest : public TaskServerTest {
 protected:
  // Declares n variables from the lines after "CountVariables=n" of
  // [VARIABLES]; the results of TVARIA_READ.
  std::vector<bool> declare(int32_t n, const std::vector<std::string>& lines) {
    // The announced count is independent of the number of lines, so a test can mix in comments and
    // blank lines: the first test announces 3 and passes five lines.
    std::vector<std::string> file = {"[VARIABLES]", "CountVariables=" + std::to_string(n)};
    file.insert(file.end(), lines.begin(), lines.end());
    path_ = open_template(file);
    EXPECT_TRUE(TVARIA_INI(n));
    std::vector<bool> ok;
    // The number comes from TVARIA_CREATE, not from k. The k-th pass therefore looks for the line
    // with ID k wherever it stands, and a failed read still uses up its number, so result k-1
    // belongs to variable k.
    for (int32_t k = 1; k <= n; ++k)
      ok.push_back(TVARIA_READ(TVARIA_CREATE(), kTemplateUnit, path_, "VARIABLES", "CountVariables"));
    return ok;
  }
  std::string type(int32_t nr) {
    Text512 t;
    TVARIA_GET_TYPE(nr, t);
    return t.str();
  }
  std::string data_type(int32_t nr) {
    Text512 t;
    TVARIA_GET_DATATYPE(nr, t);
    return t.str();
  }
  std::string path_;
};

TEST_F(TaskVariablesTest, DeclarationsInAnyOrder) {
  // A line starting with "#" and an empty line are skipped. The last field may end with ";" or
  // with the line, as variables 1 and 3 show.
  EXPECT_EQ(declare(3, {"# ID;Typ;DataType;Beschreibung", "3;OUTPUT;FILE;result file", "", "1;INPUT;SNGL;Q [m3/s];",
                        "2;Plain;BOOL;"}),
            (std::vector<bool>{true, true, true}));
  EXPECT_EQ(type(1), "INPUT");
  EXPECT_EQ(data_type(1), "SNGL");
  EXPECT_EQ(TVARIA_GETPTR(1)->Beschreibung.view(), "Q [m3/s]");
  EXPECT_EQ(type(2), "Plain");
  // Declared as FILE, but stored as STRING.
  EXPECT_EQ(data_type(3), "STRING");
  EXPECT_EQ(TVARIA_GETPTR(3)->Beschreibung.view(), "result file");
  EXPECT_EQ(TVARIA_GETPTR(3)->number, 3);
  Text512 out("keep");
  EXPECT_EQ(TVARIA_GET_DATATYPE(3, out), 6);
  EXPECT_TRUE(errors().empty());
}

TEST_F(TaskVariablesTest, AnUnclosedDataTypeIsRefusedTwice) {
  EXPECT_EQ(declare(5, {"1;A;INT;", "2;A;INT;", "3;A;INT;", "4;A;INT;", "5;INPUT;STRING"}),
            (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"ID:   5 -} \"DataType\" kann nicht gelesen werden!",
                                                "ID:   5 -} \"DataType\" unzul\xE4ssig!",
                                                "ID:   5 -} \"DataType\" unzul\xE4ssig!"}));
  EXPECT_EQ(type(5), "INPUT");
  // The umlaut is the one Windows-1252 byte.
  EXPECT_NE(TempDir::read(log_path_).find("unzul\xE4ssig!"), std::string::npos);
}

TEST_F(TaskVariablesTest, DeclarationFailures) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      // A heading line before the declaration ends the search.
      {{"ID;Typ;DataType", "1;INPUT;INT;"}, false, {"ID:   1 -} \"ID\" kann nicht gelesen werden!"}},
      // A line without ";" is refused, the declaration still stored.
      {{"Version=2", "1;INPUT;INT;"}, false, {"ID:   1 -} \"ID\" kann nicht gelesen werden!"}},
      {{"2;INPUT;INT;"}, false, {"Variablen-Zeile mit ID   1 nicht gefunden!"}},
      {{"1;;INT;"}, false, {"ID:   1 -} \"Typ\" unzul\xE4ssig!"}},
      {{"1;INPUT;int;"}, false, {"ID:   1 -} \"DataType\" unzul\xE4ssig!"}},
      {{"1;INPUT; INT;"}, false, {"ID:   1 -} \"DataType\" unzul\xE4ssig!"}},
  };
  // Each case starts from a new job, so errors() holds the messages of that case alone.
  for (const Case& c : cases) {
    fresh_job();
    TaskServerTest::SetUp();
    EXPECT_EQ(declare(1, c.lines), std::vector<bool>{c.ok}) << c.lines[0];
    EXPECT_EQ(errors(), c.errors) << c.lines[0];
  }
  // Still the variable of the last case: a refused data type is stored as read, with its leading
  // blank. This check depends on that case staying last in the table.
  EXPECT_EQ(data_type(1), " INT");
}

TEST_F(TaskVariablesTest, UnreadableFileAndBadNumbers) {
  ASSERT_TRUE(TVARIA_INI(2));
  ASSERT_EQ(TVARIA_CREATE(), 1);
  EXPECT_FALSE(TVARIA_READ(1, kTemplateUnit, dir_.file("none.tpl"), "VARIABLES", "CountVariables"));
  // Number 2 is refused before the file matters: the message is about the variable, not about the
  // unreadable attribute as for number 1.
  EXPECT_FALSE(TVARIA_READ(2, kTemplateUnit, dir_.file("none.tpl"), "VARIABLES", "CountVariables"));
  // Variable 2 is announced but not created: no number above the created count.
  EXPECT_EQ(TVARIA_GET_INT(0), 0);
  EXPECT_EQ(TVARIA_GET_INT(2), 0);
  TVARIA_LET_STRING(2, "x");
  EXPECT_EQ(errors(), (std::vector<std::string>{"VARIABLES:Attribut \" CountVariables kann nicht gelesen werden!",
                                                "falsches Variablen-Objekt soll gelesen werden {TVARIA_READ}!",
                                                "falsches Variablen-Objekt soll gelesen werden {TVARIA_GET_INT}!",
                                                "falsches Variablen-Objekt soll gelesen werden {TVARIA_GET_INT}!",
                                                "falsches Variablen-Objekt soll gelesen werden {TVARIA_LET_STRING}!"}));
  EXPECT_EQ(TVARIA_CREATE(), 2);
  // The failed calls used up no number: the second create still gets 2, and the third finds both
  // taken.
  EXPECT_EQ(TVARIA_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"alle TASK-VARIABLEN Types bereits besetzt {Create}!"}));
}

TEST_F(TaskVariablesTest, ValuesBySlot) {
  declare(2, {"1;INPUT;STRING;", "2;Plain;DBLE;"});
  // A lone "?" stands for an empty string. Trailing blanks are cut, but a leading one is kept, so
  // " ?   " becomes " ?" and is stored as text.
  TVARIA_LET_STRING(1, "?");
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "");
  TVARIA_LET_STRING(1, " ?   ");
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), " ?");
  // Every slot is there whatever the data type.
  TVARIA_LET_DBLE(2, 2.5);
  TVARIA_LET_SNGL(2, 1.5f);
  TVARIA_LET_INT(2, -7);
  TVARIA_LET_BOOL(2, true);
  // Read back after all four have been set: if the slots shared storage, the later values would
  // have overwritten 2.5.
  EXPECT_EQ(TVARIA_GET_DBLE(2), 2.5);
  EXPECT_EQ(TVARIA_GET_SNGL(2), 1.5f);
  EXPECT_EQ(TVARIA_GET_INT(2), -7);
  EXPECT_TRUE(TVARIA_GET_BOOL(2));
  TVARIA_GETPTR(2)->identifier = 44;
  TVARIA_REC* found = nullptr;
  EXPECT_TRUE(TVARIA_FIND(44, found));
  EXPECT_EQ(found, TVARIA_GETPTR(2));
  // A failed search clears the pointer, so the record found before is not left in it.
  EXPECT_FALSE(TVARIA_FIND(45, found));
  EXPECT_EQ(found, nullptr);
  // Each slot has its value lists, empty until they are read.
  EXPECT_NE(tvaria_state().TINPUT.GET(2), nullptr);
  EXPECT_TRUE(tvaria_state().TINPUT.GET(2)->PTRDBLE.empty());
  // The next task's variables replace them.
  EXPECT_TRUE(TVARIA_INI(0));
  EXPECT_EQ(TVARIA_GETPTR(1), nullptr);
  EXPECT_EQ(TVARIA_VERSION(), "1.0");
  EXPECT_TRUE(errors().empty());
}

TEST(TaskParamNumberTest, References) {
  // The "%" must come first and at most five digits count, so "%123456" gives 12345. Trailing
  // blanks are ignored. 0 means no reference, which is why "%0" cannot be told from plain text.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"%", 0},  {"", 0},    {"abc", 0},   {" %3", 0},      {"%0", 0},
      {"%x", 0}, {"%7", 7},  {"%12", 12},  {"%123456", 12345}, {"%3   ", 3},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(TASK_PARAM_NUMBER(text), n) << '"' << text << '"';
}

}  // namespace
}  // namespace qx::test
