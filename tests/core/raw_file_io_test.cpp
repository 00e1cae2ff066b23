/*
 * Exercises raw reads and writes on numbered units: text lines with mixed line ends, LF lines of a
 * fixed width, file sizes by name or pattern, and bytes by position. Each test makes its files in
 * a temporary directory, connects a unit to them where one is needed, and compares results,
 * counters and buffers.
 */
#include "core/raw_file_io.h"

#include <gtest/gtest.h>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class RawFileIo : public test::FreshJobTest {
 protected:
  test::TempDir dir;
};

// Every line FILE_READ_LINE gives until the end of the file, with its result.
std::vector<std::string> read_all(int32_t unit, size_t width, int32_t& count) {
  // The reader adds to `count` from call to call, so the caller sets it to 0 first. The limit of
  // 20 calls ends the loop even if -1 never comes.
  std::vector<std::string> got;
  std::string z(width, '#');
  for (int i = 0; i < 20; ++i) {
    int32_t rc = FILE_READ_LINE(unit, count, z);
    got.push_back(std::to_string(rc) + ":" + std::string(trim_right_blanks(z)));
    if (rc == -1) break;
  }
  return got;
}

TEST_F(RawFileIo, ReadLineEndsAtCarriageReturnAndEndOfRecord) {
  std::string p = dir.write("a.txt", "AB\rCD\nEF\n");
  ASSERT_EQ(FILE_OPEN_TEXT(10, p, 1), FILE_RC_OK);
  int32_t count = 0;
  EXPECT_EQ(read_all(10, 20, count), (std::vector<std::string>{"0:AB", "0:CD", "0:EF", "-1:"}));
  // A line counts its two characters and its end, 3 each; the call that meets the end of the file
  // adds 1.
  EXPECT_EQ(count, 3 + 3 + 3 + 1);
}

TEST_F(RawFileIo, ReadLineOnCrLfFilesDropsControlsAndSplitsLongRecords) {
  std::string p = dir.write("b.txt", "A\tB\r\n\r\nLONGER\r\nX\xE4Y\r\nEND");
  ASSERT_EQ(FILE_OPEN_TEXT(10, p, 1), FILE_RC_OK);
  int32_t count = 0;
  // With room for 4 characters "LONGER" comes in two calls, and its CR LF ends only the second.
  // The tab takes no place, and "END" without a line end still gives 0; -1 follows on the next
  // call.
  EXPECT_EQ(read_all(10, 4, count),
            (std::vector<std::string>{"0:AB", "0:", "0:LONG", "0:ER", "0:X\xE4Y", "0:END", "-1:"}));
  // Zero-length line: nothing read.
  FILE_CLOSE(10);
  ASSERT_EQ(FILE_OPEN_TEXT(10, p, 1), FILE_RC_OK);
  std::string empty;
  count = 0;
  EXPECT_EQ(FILE_READ_LINE(10, count, empty), 0);
  EXPECT_EQ(count, 0);
  // End of file after some characters: -1 with those characters kept.
  std::string q = dir.write("c.txt", "");
  ASSERT_EQ(FILE_OPEN_TEXT(11, q, 1), FILE_RC_OK);
  std::string z(3, '#');
  EXPECT_EQ(FILE_READ_LINE(11, count, z), -1);
  EXPECT_EQ(z, "   ");
  // A unit that cannot be read ends at once.
  EXPECT_EQ(FILE_READ_LINE(12, count, z), -1);
}

TEST_F(RawFileIo, WriteLfLineWritesExactlyNPlusOneBytes) {
  std::string p = dir.file("w.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(10, p, 2), FILE_RC_OK);
  FILE_WRITE_LF_LINE(10, "ABCDEF", 3);
  FILE_WRITE_LF_LINE(10, "AB", 4);
  FILE_WRITE_LF_LINE(10, "ABCDEF", 0);
  FILE_WRITE_LF_LINE(10, std::string(600, 'x'), 513);
  FILE_CLOSE(10);
  // Widths 0 and 513 write nothing, not even a LF. The other two calls give 3 + 1 and 4 + 1 bytes,
  // the short text being filled with blanks.
  EXPECT_EQ(test::TempDir::read(p), "ABC\nAB  \n");
}

TEST_F(RawFileIo, FileSizeOfNamesAndPatterns) {
  dir.write("one.dat", "12345");
  dir.write("empty.dat", "");
  EXPECT_EQ(FILE_SIZE(0, dir.file("one.dat")), 5);
  // Letter case and trailing blanks of the name do not matter.
  EXPECT_EQ(FILE_SIZE(0, dir.file("ONE.DAT  ")), 5);
  EXPECT_EQ(FILE_SIZE(0, dir.file("empty.dat")), 0);
  // A missing file gives 0 just as an empty one does, so the size alone cannot tell them apart.
  EXPECT_EQ(FILE_SIZE(0, dir.file("none.dat")), 0);
  EXPECT_EQ(FILE_SIZE(0, dir.file("o?e.*")), 5);
  EXPECT_EQ(FILE_SIZE(0, dir.file("*.none")), 0);
  // Buffered records of a connected unit count.
  std::string b = dir.file("b.bin");
  ASSERT_EQ(FILE_OPEN_BINARY(10, b, 2), FILE_RC_OK);
  ASSERT_EQ(unit_write_record(10, 2, "abcdefghijkl"), UnitError::None);
  // Record 2 of 12 bytes ends at byte 24; the place of record 1 counts although it was not
  // written.
  EXPECT_EQ(FILE_SIZE(0, b), 24);
}

TEST_F(RawFileIo, ReadBytesByPosition) {
  std::string p = dir.write("r.dat", "WXYZ");
  ASSERT_EQ(FILE_OPEN_UNIT(10, p, 1, 2, 4, true, 1), FILE_RC_OK);
  Text512 out;
  EXPECT_EQ(FILE_READ_BYTES(10, 1, 10, out, p), 4);
  EXPECT_EQ(out.view(), "WXYZ");
  // Positions count from 1, so two bytes from position 2 are "XY"; position 5 is already behind
  // the four bytes.
  EXPECT_EQ(FILE_READ_BYTES(10, 2, 2, out, p), 2);
  EXPECT_EQ(out.view(), "XY");
  EXPECT_EQ(FILE_READ_BYTES(10, 1, 0, out, p), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(FILE_READ_BYTES(10, 5, 3, out, p), 0);
  EXPECT_EQ(FILE_READ_BYTES(-1, 1, 3, out, p), 0);
  EXPECT_EQ(FILE_READ_BYTES(11, 1, 3, out, p), 0);  // unit not connected: the read fails
  std::string big = dir.write("big.dat", std::string(700, 'b'));
  ASSERT_EQ(FILE_OPEN_UNIT(12, big, 1, 2, 4, true, 1), FILE_RC_OK);
  // One call delivers at most the 512 characters that Text512 holds, although 600 are asked for
  // and 700 exist.
  EXPECT_EQ(FILE_READ_BYTES(12, 1, 600, out, big), 512);
  // A size from the name larger than the connected file: reads stop at its end.
  EXPECT_EQ(FILE_READ_BYTES(10, 1, 600, out, big), 4);
  EXPECT_EQ(out.view(), "WXYZ");
}

}  // namespace
}  // namespace qx
