// The readers of job attributes and of attribute row sections.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "postproc/task_server/attribute_readers.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

// The two messages handed to every reader call. The tests find them again word for word in the
// log: kNotRead as an ERROR when the file cannot be read, kNotFound as a WARNING when the
// attribute is absent and no default is given.
constexpr std::string_view kNotRead = "not read";
constexpr std::string_view kNotFound = "not found";

// file() has to run before read(): it leaves the template open on kTemplateUnit and sets path_,
// and both are passed on to the reader.
class AttributeReadersTest : public TaskServerTest {
 protected:
  // The file holds section [S] with the one line "K=<value>" (none when the
  // value is absent) and the further lines.
  void file(const std::optional<std::string>& value, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {"[S]"};
    // An absent value writes no line for K at all, while an empty string writes "K=". The readers
    // answer both with 0 and the not-found warning.
    if (value) lines.push_back("K=" + *value);
    lines.insert(lines.end(), more.begin(), more.end());
    path_ = open_template(lines);
  }
  // The reader and the value's type are template parameters because each reader takes a different
  // type of value. One call form then serves numbers, logicals and texts alike.
  template <class T, class Reader>
  int32_t read(Reader reader, T& value, int32_t& var, std::string_view def = "",
               std::optional<bool> forbidden = std::nullopt) {
    return reader(kTemplateUnit, "S", "K", path_, def, kNotRead, kNotFound, var, value, forbidden);
  }
  std::string path_;
};

TEST_F(AttributeReadersTest, RealsIntegersAndTheirFormatErrors) {
  struct Case {
    std::string text;
    int32_t result;
    float value;
  };
  // The result is the length of the attribute's text without leading blanks, not a success flag: "
  // - 1.5e-1" has nine characters and gives 8. In "2,5" the number ends at the comma, so the value
  // is 2 although the result is 3. A text that does not convert gives 0.
  const std::vector<Case> reals = {
      {"2.5E3", 5, 2500.0f}, {"2.5D0", 5, 2.5f}, {"7", 1, 7.0f}, {"2,5", 3, 2.0f}, {" - 1.5e-1", 8, -0.15f},
      {"7 m", 0, -1.0f},     {"%", 0, -1.0f},    {"%0", 0, -1.0f},
  };
  for (const Case& c : reals) {
    file(c.text);
    // The start value -1 occurs in no convertible case, so finding it afterwards shows that a
    // failed conversion leaves the caller's value alone.
    float v = -1.0f;
    int32_t var = 0;
    EXPECT_EQ(read(TASK_GETATTR_SNGL, v, var), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    // errors() hands over what was logged since the last query and empties the log, so each case
    // sees only its own entry.
    EXPECT_EQ(errors(), c.result == 0 ? std::vector<std::string>{"Falsches Format bei \"K"} : std::vector<std::string>{})
        << c.text;
  }
  file("1.25D2");
  double d = 0.0;
  int32_t var = 0;
  EXPECT_EQ(read(TASK_GETATTR_DBLE, d, var), 6);
  EXPECT_EQ(d, 125.0);
  struct IntCase {
    std::string text;
    int32_t result;
    int32_t value;
  };
  // A blank inside the digits is dropped, so "1 2" is read as 12 with length 3. "5.0" is no
  // integer: the result is 0 and v keeps its 9.
  for (const IntCase& c : std::vector<IntCase>{{"42", 2, 42}, {"-3", 2, -3}, {"5.0", 0, 9}, {"1 2", 3, 12}}) {
    file(c.text);
    int32_t v = 9;
    EXPECT_EQ(read(TASK_GETATTR_INT, v, var), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // Both ends of the 16-bit range are accepted. 70000 lies above 32767 and is refused as a format
  // error instead of being cut down to 16 bits.
  for (const IntCase& c : std::vector<IntCase>{{"32767", 5, 32767}, {"-32768", 6, -32768}, {"70000", 0, 9}}) {
    file(c.text);
    int16_t v = 9;
    EXPECT_EQ(read(TASK_GETATTR_INT2, v, var), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // The log was not queried in the two integer loops, so it holds one entry from each: "5.0" and
  // "70000".
  EXPECT_EQ(errors(), (std::vector<std::string>{"Falsches Format bei \"K", "Falsches Format bei \"K"}));
}

TEST_F(AttributeReadersTest, Logicals) {
  struct Case {
    std::string text;
    int32_t result;
    bool value;
  };
  const std::vector<Case> cases = {
      {"WAHR", 4, true},  {"true", 4, true},   {"1", 1, true},     {"5", 1, true},     {"0", 1, false},
      {"-1", 2, false},   {"True", 0, false},  {"FALSE", 0, false}, {"ja", 0, false},
  };
  for (const Case& c : cases) {
    file(c.text);
    // Starting from true shows the difference from the numeric readers: a text that is not
    // recognised, such as "ja", gives 0 and also sets the value to false.
    bool v = true;
    int32_t var = 0;
    EXPECT_EQ(read(TASK_GETATTR_BOOL, v, var), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST_F(AttributeReadersTest, VariableReferences) {
  file("%3");
  float v = 1.5f;
  int32_t var = 0;
  // The result is the length of "%3". The number goes to var, while the value itself stays
  // untouched, so a caller must look at var before using the value.
  EXPECT_EQ(read(TASK_GETATTR_SNGL, v, var), 2);
  EXPECT_EQ(var, 3);
  EXPECT_EQ(v, 1.5f);
  EXPECT_TRUE(entries().empty());
  // Forbidden by the argument's value, or by the mere presence of the
  // argument for the text reader without variables.
  var = 0;
  EXPECT_EQ(read(TASK_GETATTR_SNGL, v, var, "", true), -1);
  EXPECT_EQ(var, 0);
  EXPECT_EQ(read(TASK_GETATTR_SNGL, v, var, "", false), 2);
  Text512 t("keep");
  int32_t tvar = 0;
  EXPECT_EQ(read(TASK_GETATTR_STRING_NOVAR, t, tvar, "", false), -1);
  EXPECT_EQ(read(TASK_GETATTR_STRING_NOVAR, t, tvar), 2);
  EXPECT_EQ(tvar, 3);
  EXPECT_EQ(t.view(), "keep");
  const std::string forbidden = "S:Attribut <K> darf nicht als Variable gesetzt sein!";
  // The two entries come from the calls that returned -1. The accepted references in between log
  // nothing.
  EXPECT_EQ(errors(), (std::vector<std::string>{forbidden, forbidden}));
  // "%" alone is a text like any other.
  file("%");
  // The real reader reports the same "%" as a format error, because there it is neither a number
  // nor a reference.
  EXPECT_EQ(read(TASK_GETATTR_STRING, t, tvar), 1);
  EXPECT_EQ(t.view(), "%");
}

TEST_F(AttributeReadersTest, AbsentAttributesDefaultsAndTexts) {
  file(std::nullopt);
  int32_t v = 7;
  int32_t var = 0;
  EXPECT_EQ(read(TASK_GETATTR_INT, v, var), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"WARNING", "not found"}}));
  // A default takes the place of the absent attribute without a warning. The next query of the
  // log, after the empty "K=", therefore finds one warning and not two.
  EXPECT_EQ(read(TASK_GETATTR_INT, v, var, "1"), 1);
  EXPECT_EQ(v, 1);
  // A default written as a reference is one.
  EXPECT_EQ(read(TASK_GETATTR_INT, v, var, "%4"), 2);
  EXPECT_EQ(var, 4);
  file("");
  EXPECT_EQ(read(TASK_GETATTR_INT, v, var), 0);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"WARNING", "not found"}}));

  file("abcdefghijklmnopqrst");
  FixedText<16> short_text;
  // The result is the full length 20 although only the first 16 characters fit, so it must not be
  // used as an index into the stored text.
  EXPECT_EQ(read(TASK_GETATTR_STRING, short_text, var), 20);
  EXPECT_EQ(short_text.view(), "abcdefghijklmnop");

  // The settings file cannot be read.
  FILE_CLOSE(kTemplateUnit);
  // A file that cannot be read gives a negative result, which sets it apart from the 0 of an
  // absent attribute or a wrong format.
  EXPECT_EQ(read(TASK_GETATTR_INT, v, var), -125);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"ERROR", "not read"}}));

  EXPECT_EQ(TASK_MSG_NOTREAD("S  ", "K ").view(), "In section S: Attribute <K> could not be read!");
  EXPECT_EQ(TASK_MSG_NOTFOUND("S", "K").view(), "In section S:Attribute <K> could not be found.");
}

// --- Row sections ------------------------------------------------------------

class ArrayReadersTest : public AttributeReadersTest {
 protected:
  // The span type is a parameter of its own because the text reader takes a TextArrayOut instead
  // of a std::span.
  template <class Span, class Reader>
  int32_t read_array(Reader reader, Span values, int32_t max, int32_t& count) {
    return reader(kTemplateUnit, "S", "K", path_, "", kNotRead, kNotFound, max, count, values);
  }
};

TEST_F(ArrayReadersTest, RowsSkipCommentsAndBlankLines) {
  // The braces send the reader to section [Classes]. Count=3 counts value rows only: the note, the
  // blank line and the star line are passed over, and the fourth value, 40, is not read.
  file("{Classes}", {"", "[Classes]", "Count=3", "10", "# note", "20", "", "* star", "30", "40"});
  std::array<float, 5> v{};
  int32_t count = 0;
  EXPECT_EQ(read_array(TASK_GETATTR_R4ARR, std::span<float>(v), 5, count), 3);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(v, (std::array<float, 5>{10.0f, 20.0f, 30.0f, 0.0f, 0.0f}));
  std::array<int32_t, 5> i{};
  EXPECT_EQ(read_array(TASK_GETATTR_I4ARR, std::span<int32_t>(i), 5, count), 3);
  EXPECT_EQ(i[2], 30);
  std::array<double, 5> d{};
  EXPECT_EQ(read_array(TASK_GETATTR_R8ARR, std::span<double>(d), 5, count), 3);
  EXPECT_EQ(d[1], 20.0);
  // Elements of one character keep just the start of each row, so "30" is stored as "3".
  std::array<FixedText<1>, 5> texts;
  EXPECT_EQ(read_array(TASK_GETATTR_CARR, TextArrayOut(std::span<FixedText<1>>(texts)), 5, count), 3);
  EXPECT_EQ(texts[2].view(), "3");
  EXPECT_TRUE(errors().empty());
}

TEST_F(ArrayReadersTest, LogicalRows) {
  file("{B}", {"[B]", "Count=4", "TRUE", "0", "wahr", "7"});
  std::array<bool, 4> b{};
  int32_t count = 0;
  EXPECT_EQ(read_array(TASK_GETATTR_BARR, std::span<bool>(b), 4, count), 4);
  EXPECT_EQ(b, (std::array<bool, 4>{true, false, true, true}));
}

TEST_F(ArrayReadersTest, Failures) {
  struct Case {
    std::string attribute;
    std::vector<std::string> rows;
    int32_t result;
    int32_t count;
    std::vector<std::string> errors;
  };
  // The count is set before the rows are read, so it can be above 0 although the result is -1, as
  // with Count=1001. Callers must test the result first. "{Classes" loses its first and last
  // character whatever they are, which leads to section [Classe].
  const std::vector<Case> cases = {
      {"Classes", {"[Classes]", "Count=1", "1"}, -1, 0, {"In section S and attribute K is an entry as section required!"}},
      {"{Classes}", {"[Classes]", "Count=1001"}, -1, 1001,
       {"In section S: attribute <K> is the number too high! Maximal possible are: 1000"}},
      {"{Classes}", {"[Classes]", "Count=2", "1.5;note", "2"}, -1, 2, {"S: Fehler beim Lesen der Zeilen fuer: K"}},
      {"{Classes}", {"[Classes]", "Count=3", "1", "2"}, -1, 3, {"In section S: Error while reading rows for: K"}},
      // The section's heading line after the rows counts as a row.
      {"{Classes}", {"[Classes]", "Count=3", "1", "2", "[Next]"}, -1, 3, {"S: Fehler beim Lesen der Zeilen fuer: K"}},
      {"{Classes", {"[Classe]", "Count=1", "4"}, 1, 1, {}},
      {"{Classes}", {"[Classes]", "Count=0"}, 0, 0, {}},
      {"{Classes}", {"[Classes]", "Count=%2"}, 0, 0, {"Classes:Attribut <Count> darf nicht als Variable gesetzt sein!"}},
      {"{Classes}", {"[Classes]", "Count=x"}, 0, 0, {"Falsches Format bei \"Count"}},
      {"%2", {}, -1, 0, {"S:Attribut <K> darf nicht als Variable gesetzt sein!"}},
  };
  for (const Case& c : cases) {
    file(c.attribute, c.rows);
    // The array has exactly the 1000 elements given as the maximum, so 1001 is the first count
    // that is refused.
    std::vector<float> v(1000);
    int32_t count = 0;
    EXPECT_EQ(read_array(TASK_GETATTR_R4ARR, std::span<float>(v), 1000, count), c.result) << c.attribute;
    EXPECT_EQ(count, c.count) << c.attribute;
    EXPECT_EQ(errors(), c.errors) << c.attribute;
  }
}

}  // namespace
}  // namespace qx::test
