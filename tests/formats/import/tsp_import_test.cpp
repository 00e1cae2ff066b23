// TSP: comment and empty lines anywhere, -777 repeating the value before it,
// the seconds outside the date, blank value columns, the head scan and the
// format errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "driver_loop.h"
#include "formats/import/tsp_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// A data line: the date in columns 1-19, the value from column 22.
std::string tsp(const std::string& date, const std::string& value) { return date + "  " + value; }

class TspImportTest : public test::ImportTest {
 protected:
  std::vector<int32_t> import(const std::string& text) {
    return test::run_driver(dir_.write("in.tsp", text), 16, out_).results;
  }
  std::string out_ = dir_.file("out.bin");
};

TEST_F(TspImportTest, CommentsMissingValuesAndSeconds) {
  const std::string text = "# station 1\n\n" + tsp("2001-03-04 23:00:00", "-777") + "\n" +
                           tsp("2001-03-05 00:00:00", "5.0") + "\n# between\n\n" + tsp("2001-03-05 01:00:00", "-777") +
                           "\n" + tsp("2001-03-05 01:00:30", "9") + "\n" + tsp("2001-03-05 02:00:00", "7.0") + "\n" +
                           "2001-03-05 03:00:00\n";
  EXPECT_EQ(import(text), (std::vector<int32_t>{4}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].date, at(2001, 3, 5, 0));  // the first -777 is dropped
  EXPECT_EQ(r[0].value, 5.0f);
  EXPECT_EQ(r[1].date, at(2001, 3, 5, 1));
  EXPECT_EQ(r[1].value, 5.0f);  // -777 repeats the value before it
  // 01:00:30 is the same minute as 01:00: dropped.
  EXPECT_EQ(r[2].date, at(2001, 3, 5, 2));
  EXPECT_EQ(r[2].value, 7.0f);
  EXPECT_EQ(r[3].date, at(2001, 3, 5, 3));
  EXPECT_EQ(r[3].value, 0.0f);  // blank columns 22-36
}

TEST_F(TspImportTest, FailuresAndTheHeadScan) {
  EXPECT_EQ(import("# only\n\n# comments\n"), (std::vector<int32_t>{-106}));
  EXPECT_EQ(import(tsp("2001-03-05 00:00:00", "1") + "\n2001-xx-05 01:00:00  2\n"), (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged("Formatfehler in Zeile:2001-xx-05 01:00:00  2")) << log();
  EXPECT_EQ(import(tsp("2001-13-05 00:00:00", "1") + "\n"), (std::vector<int32_t>{-107}));
  float error_value = 0.0f;
  EXPECT_EQ(TIMPORT_TSP_HEADER(120, error_value, dir_.write("h.tsp", "#a\n\n#b\n" + tsp("2001-03-05 00:00:00", "1"))),
            3);
  EXPECT_EQ(error_value, -777.0f);
  EXPECT_FALSE(unit_is_connected(120));
}

}  // namespace
}  // namespace qx
