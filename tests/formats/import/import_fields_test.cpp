// The short whole-number fields of fixed-column lines read as read_I reads
// them: every field of up to three columns over digits, blanks, signs and
// other characters, and the longer fields around the nine-column bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "formats/import/import_fields.h"

namespace qx {
namespace {

TEST(ImportFieldsTest, ShortFieldsReadAsReadIReadsThem) {
  // Every field of 0 to 3 columns over this alphabet (585 fields).
  const std::string alphabet = " 079+-x.";
  std::vector<std::string> fields = {""};
  for (size_t width = 1; width <= 3; ++width) {
    std::vector<std::string> longer;
    for (const std::string& f : fields)
      if (f.size() == width - 1)
        for (char c : alphabet) longer.push_back(f + c);
    fields.insert(fields.end(), longer.begin(), longer.end());
  }
  ASSERT_EQ(fields.size(), 1u + 8u + 64u + 512u);
  for (const std::string& f : fields) {
    int32_t expected = -12345, got = -12345;  // left unchanged on a bad field
    const int32_t expected_rc = read_I(f, expected);
    EXPECT_EQ(import_read_short_I(f, got), expected_rc) << '"' << f << '"';
    EXPECT_EQ(got, expected) << '"' << f << '"';
  }
}

TEST(ImportFieldsTest, FieldsOfTheReaderAndAroundTheBound) {
  struct Case {
    std::string field;
    int32_t rc;
    int32_t value;  // -1: left unchanged
  };
  const std::vector<Case> cases = {
      {"  20", EDIT_OK, 20},          {"   ", EDIT_OK, 0},   // all blank is 0
      {" 1 2", EDIT_OK, 12},          {"0", EDIT_OK, 0},     // blanks anywhere are ignored
      {"-3", EDIT_OK, -3},            {"+ 4", EDIT_OK, 4},   // signs, through read_I
      {"2x", EDIT_BAD_FIELD, -1},     {"- ", EDIT_BAD_FIELD, -1},
      {"999999999", EDIT_OK, 999999999},                     // nine columns, read in place
      {"2147483647", EDIT_OK, 2147483647},                   // ten: read_I, the largest int32
      {"2147483648", EDIT_BAD_FIELD, -1},
  };
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(import_read_short_I(c.field, v), c.rc) << '"' << c.field << '"';
    EXPECT_EQ(v, c.value) << '"' << c.field << '"';
  }
}

}  // namespace
}  // namespace qx
