#include "core/file_units.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class FileUnits : public test::FreshJobTest {
 protected:
  std::string bytes(const std::string& p) { return test::TempDir::read(p); }
  test::TempDir dir;
};

std::string header12() { return std::string("\xF7\x0C\x00\x00", 4) + std::string(8, '\0'); }

TEST_F(FileUnits, NewDirectFileGetsItsHeaderRecord) {
  std::string p12 = dir.file("a.bin");
  ASSERT_EQ(FILE_OPEN_UNIT(10, p12, 2, 2, 2, true), FILE_RC_OK);
  EXPECT_EQ(bytes(p12), header12());  // on disk right after the open
  std::string p300 = dir.file("b.bin");
  ASSERT_EQ(FILE_OPEN_UNIT(11, p300, 2, 2, 2, true, 300), FILE_RC_OK);
  EXPECT_EQ(bytes(p300), std::string("\xF7\x2C\x01\x00", 4) + std::string(296, '\0'));
  std::string pb = dir.file("c.bin");
  ASSERT_EQ(FILE_OPEN_BINARY(12, pb, 2), FILE_RC_OK);
  EXPECT_EQ(bytes(pb), header12());
  EXPECT_EQ(unit_connection(12)->props.share, UnitShare::DenyRW);
  EXPECT_EQ(unit_connection(12)->props.recl, 12);
}

TEST_F(FileUnits, ModesTwoAndFourOnExistingDirectFiles) {
  std::string old = std::string("\xF7\x0C\x00\x00", 4) + std::string(8, 'x') + "DATA-RECORD1";
  std::string p = dir.write("d.bin", old);
  // Append leaves record 1 untouched; writes go where the caller says.
  ASSERT_EQ(FILE_OPEN_UNIT(10, p, 4, 2, 2, true), FILE_RC_OK);
  FILE_CLOSE(10);
  EXPECT_EQ(bytes(p), old);
  // Read and write rewrites record 1 with the header of the length given.
  ASSERT_EQ(FILE_OPEN_UNIT(10, p, 2, 2, 2, true), FILE_RC_OK);
  FILE_CLOSE(10);
  EXPECT_EQ(bytes(p), header12() + "DATA-RECORD1");
  // Append to a missing file writes the header.
  std::string q = dir.file("new.bin");
  ASSERT_EQ(FILE_OPEN_UNIT(10, q, 4, 2, 2, true), FILE_RC_OK);
  FILE_CLOSE(10);
  EXPECT_EQ(bytes(q), header12());
}

TEST_F(FileUnits, ReplaceDeletesAndRecreatesUnlessTheFileIsHeld) {
  std::string p = dir.write("r.txt", "old\n");
  ASSERT_EQ(FILE_OPEN_UNIT(10, p, 3, 1, 2), FILE_RC_OK);
  EXPECT_EQ(bytes(p), "");
  unit_write_line(10, "new");
  FILE_CLOSE(10);
  EXPECT_EQ(bytes(p), "new\n");
  // Held by a reader: the delete does nothing and the open is refused.
  ASSERT_EQ(FILE_OPEN_TEXT(11, p, 1), FILE_RC_OK);
  EXPECT_EQ(FILE_OPEN_UNIT(12, p, 3, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(bytes(p), "new\n");
}

TEST_F(FileUnits, RecognitionRuleByFirstBytes) {
  struct Case {
    std::string head;
    int32_t length;
  } cases[] = {
      {std::string("\xF7\x0C\x00", 3), 12},
      {"ABC", 0},
      {"\xF4rest", 0},
      {"\xF5rest", 1},
      {"\xF6rest", 2},
      {std::string("\xFF\xFE\x41\x00", 4), 16894},
      {std::string("\xF7\x00\x00\x01", 4), 0},  // record length 65536: read as 0
      {"", 0},                                   // empty: text
      {"\xF7", 0},                               // marker, length bytes missing
      {"\xF7\x05", 0},
      {"\xF5", 1},                               // k = 1 needs no further byte
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string p = dir.write("k" + std::to_string(n++), c.head);
    EXPECT_EQ(FILE_HEADER_PEEK(20, p, true), c.length) << n;
    EXPECT_FALSE(unit_is_connected(20));
    std::string kind, caccess, action;
    bool exists = false, open = true, direct = false;
    int32_t status = 9;
    FILE_KIND(20, p, kind, exists, open, direct, caccess, action, status);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(open);
    EXPECT_EQ(direct, c.length > 0) << n;
    EXPECT_EQ(kind, c.length > 0 ? "" : "TXT") << n;
    EXPECT_EQ(caccess, c.length > 0 ? "DIRECT" : "SEQUENTIAL") << n;
    EXPECT_EQ(action, "");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(unit_is_connected(20));
  }
  // Left connected on request; a second peek reads the same file.
  std::string p = dir.write("keep", std::string("\xF7\x0C\x00", 3));
  EXPECT_EQ(FILE_HEADER_PEEK(21, p, false), 12);
  EXPECT_EQ(unit_connection(21)->props.access, UnitAccess::Stream);
  EXPECT_EQ(FILE_HEADER_PEEK(21, p, true), 12);
  EXPECT_TRUE(unit_is_connected(21));  // not connected by this call: stays
}

// Opening for reading connects the unit only for a file the rule finds
// direct, with the connection of a reader of records of 12 bytes, and the
// first data record reads from the file after the header's peek.
TEST_F(FileUnits, OpenBinaryForReadingFollowsTheRecognitionRule) {
  const std::string record = "DATA-RECORD1";
  struct Case {
    std::string head;
    bool direct;
  } cases[] = {
      {header12(), true},
      {std::string("\xF7\x00\x00", 3) + std::string(9, '\0'), false},  // length 0
      {"ABC" + std::string(9, ' '), false},
      {"\xF4" + std::string(11, 'x'), false},  // k = 0
      {"\xF5" + std::string(11, 'x'), true},   // k = 1
      {"\xF9" + std::string(11, 'x'), true},   // the other marker, k = 1
      {"", false},
      {"\xF7", false},
      {"\xF7\x05", false},
      {"\xF5", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const bool whole = c.head.size() == 12;
    std::string p = dir.write("o" + std::to_string(n++), whole ? c.head + record : c.head);
    EXPECT_EQ(FILE_OPEN_BINARY(20, p, 1), c.direct ? FILE_RC_OK : FILE_RC_CANNOT_OPEN) << n;
    ASSERT_EQ(unit_is_connected(20), c.direct) << n;
    if (!c.direct) continue;
    const UnitInfo* info = unit_connection(20);
    EXPECT_EQ(info->props.access, UnitAccess::Direct);
    EXPECT_EQ(info->props.action, UnitAction::Read);
    EXPECT_EQ(info->props.share, UnitShare::DenyWR);
    EXPECT_EQ(info->props.recl, 12);
    if (whole) {
      char got[12] = {};
      ASSERT_EQ(unit_read_record(20, 2, std::span<char>(got, 12)), UnitError::None);
      EXPECT_EQ(std::string(got, 12), record);
      EXPECT_EQ(unit_read_record(20, 3, std::span<char>(got, 12)), UnitError::OutOfRange);
    }
    FILE_CLOSE(20);
  }
  EXPECT_EQ(FILE_OPEN_BINARY(20, dir.file("none.bin"), 1), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_BINARY(20, dir.path().string(), 1), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_BINARY(-1, dir.write("neg.bin", header12()), 1), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(20));
}

// A file another unit holds takes its kind from that connection; a unit
// that holds another file is moved to this one.
TEST_F(FileUnits, OpenBinaryForReadingOfHeldFilesAndTakenUnits) {
  std::string bin = dir.write("h.bin", header12());
  std::string txt = dir.write("h.txt", "t\n");
  ASSERT_EQ(unit_connect_keywords(30, bin, "OLD", "READ", "STREAM", "DENYNONE", ""), UnitError::None);
  EXPECT_EQ(FILE_OPEN_BINARY(31, bin, 1), FILE_RC_CANNOT_OPEN);  // held by a stream
  EXPECT_FALSE(unit_is_connected(31));
  FILE_CLOSE(30);
  ASSERT_EQ(unit_connect_keywords(30, bin, "OLD", "READ", "SEQUENTIAL", "DENYNONE", ""), UnitError::None);
  EXPECT_EQ(FILE_OPEN_BINARY(31, bin, 1), FILE_RC_CANNOT_OPEN);  // held as text
  EXPECT_FALSE(unit_is_connected(31));
  FILE_CLOSE(30);
  ASSERT_EQ(FILE_OPEN_TEXT(40, txt, 1), FILE_RC_OK);
  ASSERT_EQ(FILE_OPEN_BINARY(40, bin, 1), FILE_RC_OK);
  EXPECT_EQ(unit_connection(40)->props.access, UnitAccess::Direct);
  EXPECT_EQ(unit_of_file(txt), std::nullopt);
  EXPECT_EQ(FILE_OPEN_BINARY(40, bin, 1), FILE_RC_OK);  // again on its own file: as it is
  EXPECT_EQ(FILE_OPEN_BINARY(40, txt, 1), FILE_RC_CANNOT_OPEN);
}

TEST_F(FileUnits, KindOfAConnectedFileComesFromItsConnection) {
  std::string p = dir.write("s.bin", "abc");
  ASSERT_EQ(unit_connect_keywords(30, p, "OLD", "READ", "STREAM", "DENYNONE", ""), UnitError::None);
  std::string kind, caccess, action;
  bool exists = false, open = false, direct = true;
  int32_t status = 0;
  FILE_KIND(31, p, kind, exists, open, direct, caccess, action, status);
  EXPECT_TRUE(open);
  EXPECT_EQ(caccess, "STREAM");
  EXPECT_EQ(action, "READ");
  EXPECT_EQ(status, FILE_RC_ACCESS_MISMATCH);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(unit_is_connected(31));
  // A missing file: everything false and blank.
  FILE_KIND(31, dir.file("none"), kind, exists, open, direct, caccess, action, status);
  EXPECT_FALSE(exists);
  EXPECT_EQ(caccess, "");
}

TEST_F(FileUnits, OpenUnitRefusals) {
  std::string p = dir.write("t.txt", "x\n");
  EXPECT_EQ(FILE_OPEN_UNIT(10, "   ", 2, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_UNIT(10, "\t\x01\x02", 2, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_TEXT(10, "", 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_UNIT(10, std::string(513, 'a'), 2, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_UNIT(10, p, 2, 1, 2, true), FILE_RC_ACCESS_MISMATCH);
  EXPECT_EQ(FILE_OPEN_UNIT(10, p, 2, 3, 2, true), FILE_RC_ACCESS_MISMATCH);
  EXPECT_EQ(FILE_OPEN_UNIT(10, p, 2, 2, 2, true, 0), FILE_RC_ACCESS_MISMATCH);
  EXPECT_EQ(FILE_OPEN_UNIT(10, p, 2, 2, 2, false), FILE_RC_CANNOT_OPEN);  // direct without length
  EXPECT_EQ(FILE_OPEN_UNIT(10, dir.file("none"), 1, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_UNIT(10, dir.file("none"), 7, 1, 2), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(10));
  EXPECT_EQ(bytes(p), "x\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
  // Control characters are cleaned out of the name.
  ASSERT_EQ(FILE_OPEN_TEXT(10, dir.file("t.\ttxt   "), 1), FILE_RC_OK);
  EXPECT_EQ(unit_line(10, 0), "x");
}

TEST_F(FileUnits, HeaderWriteNeedsAConnectedUnit) {
  EXPECT_FALSE(FILE_HEADER_WRITE(40));
  std::string p = dir.file("h.bin");
  ASSERT_EQ(FILE_OPEN_UNIT(40, p, 2, 2, 2, true, 4), FILE_RC_OK);
  EXPECT_FALSE(FILE_HEADER_WRITE(40, 0));
  EXPECT_FALSE(FILE_HEADER_WRITE(40, 12));  // longer than the record
  EXPECT_TRUE(FILE_HEADER_WRITE(40, 4));
  EXPECT_EQ(bytes(p), std::string("\xF7\x04\x00\x00", 4));
}

TEST_F(FileUnits, HeaderNotWrittenOnAReadOnlyDirectConnection) {
  std::string p = dir.write("ro.bin", header12());
  EXPECT_EQ(FILE_OPEN_SPEC(41, p, true, "DIRECT", "READ", "DENYWR", "OLD", "", true, 12),
            FILE_RC_HEADER_NOT_WRITTEN);
  EXPECT_TRUE(unit_is_connected(41));  // the unit stays connected
}

TEST_F(FileUnits, OpenTextOnceAndCheckedLookAtTheUnitFirst) {
  std::string a = dir.write("a.txt", "a\n");
  std::string b = dir.write("b.txt", "b\n");
  EXPECT_EQ(FILE_OPEN_TEXT_ONCE(10, a, 1, true), FILE_RC_CANNOT_OPEN);
  ASSERT_EQ(FILE_OPEN_TEXT_ONCE(10, a, 1), FILE_RC_OK);
  EXPECT_EQ(FILE_OPEN_TEXT_ONCE(10, a, 1, true), FILE_RC_OK);
  EXPECT_EQ(FILE_OPEN_TEXT_ONCE(10, b, 1), FILE_RC_OK);  // unit taken: left alone
  EXPECT_EQ(unit_line(10, 0), "a");
  EXPECT_EQ(FILE_OPEN_TEXT_ONCE(11, a, 1), FILE_RC_ALREADY_OPEN);

  std::string bin = dir.write("x.bin", header12());
  ASSERT_EQ(FILE_OPEN_BINARY(20, bin, 1), FILE_RC_OK);
  EXPECT_EQ(FILE_OPEN_CHECKED(20, bin, 1), FILE_RC_ALREADY_OPEN);
  EXPECT_EQ(FILE_OPEN_CHECKED(21, bin, 2), FILE_RC_ALREADY_OPEN);
  EXPECT_EQ(FILE_OPEN_CHECKED(21, bin, 3), FILE_RC_ALREADY_OPEN);
  EXPECT_EQ(FILE_OPEN_CHECKED(21, bin, 1), FILE_RC_OK);  // a second reader
  EXPECT_EQ(FILE_OPEN_CHECKED(22, "whatever", 1, true), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(FILE_OPEN_CHECKED(21, "whatever", 1, true), FILE_RC_OK);
  EXPECT_EQ(FILE_OPEN_CHECKED(22, dir.file("none.bin"), 1), FILE_RC_CANNOT_OPEN);
  // A text file is not a direct-access file.
  EXPECT_EQ(FILE_OPEN_BINARY(23, b, 1), FILE_RC_CANNOT_OPEN);
}

TEST_F(FileUnits, OpenExistingRecognisesOnlyWhenAsked) {
  std::string bin = dir.write("x.bin", header12() + std::string(12, 'r'));
  ASSERT_EQ(FILE_OPEN_EXISTING(10, bin, 1), FILE_RC_OK);
  EXPECT_EQ(unit_connection(10)->props.access, UnitAccess::Sequential);
  EXPECT_EQ(FILE_OPEN_EXISTING(11, bin, 1), FILE_RC_ALREADY_OPEN);
  FILE_CLOSE(10);
  bool is_binary = false;
  ASSERT_EQ(FILE_OPEN_EXISTING(10, bin, 1, &is_binary), FILE_RC_OK);
  EXPECT_TRUE(is_binary);
  EXPECT_EQ(unit_connection(10)->props.access, UnitAccess::Direct);
  EXPECT_EQ(unit_connection(10)->props.share, UnitShare::DenyWR);
  FILE_CLOSE(10);
  ASSERT_EQ(FILE_OPEN_EXISTING(10, bin, 1, nullptr, 8, 24), FILE_RC_OK);
  EXPECT_EQ(unit_connection(10)->props.recl, 24);
  FILE_CLOSE(10);
  EXPECT_EQ(FILE_OPEN_EXISTING(10, dir.file("none"), 1, &is_binary), FILE_RC_NOT_FOUND);
  EXPECT_FALSE(is_binary);
  ASSERT_EQ(FILE_OPEN_EXISTING(10, dir.file("new.txt"), 2, nullptr, 8), FILE_RC_OK);
  EXPECT_EQ(unit_connection(10)->props.access, UnitAccess::Sequential);
}

TEST_F(FileUnits, QueryCodesAndCreation) {
  bool was_open = true;
  std::string missing = dir.file("q.bin");
  EXPECT_EQ(FILE_QUERY(10, missing, true, 1, was_open), FILE_RC_NOT_FOUND);
  EXPECT_FALSE(was_open);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(FILE_QUERY(10, missing, true, 2, was_open), FILE_RC_OK);
  EXPECT_EQ(bytes(missing), header12());
  EXPECT_FALSE(unit_is_connected(10));  // created and left closed

  EXPECT_EQ(FILE_QUERY(10, missing, false, 1, was_open), FILE_RC_ACCESS_MISMATCH);
  std::string txt = dir.write("q.txt", "t\n");
  EXPECT_EQ(FILE_QUERY(10, txt, true, 1, was_open), FILE_RC_ACCESS_MISMATCH);
  EXPECT_EQ(FILE_QUERY(10, txt, false, 2, was_open), FILE_RC_OK);
  EXPECT_FALSE(unit_is_connected(10));

  ASSERT_EQ(FILE_OPEN_BINARY(20, missing, 1), FILE_RC_OK);
  EXPECT_EQ(FILE_QUERY(10, missing, true, 2, was_open), FILE_RC_OPEN_FOR_READ);
  EXPECT_TRUE(was_open);
  EXPECT_EQ(FILE_QUERY(10, missing, true, 3, was_open), FILE_RC_OK);
  EXPECT_TRUE(unit_is_connected(20));

  // A stream connection fits neither kind.
  std::string s = dir.write("s.dat", "abc");
  ASSERT_EQ(unit_connect_keywords(30, s, "OLD", "READ", "STREAM", "DENYNONE", ""), UnitError::None);
  EXPECT_EQ(FILE_QUERY(10, s, false, 1, was_open), FILE_RC_ACCESS_MISMATCH);
  // A unit that holds another file of the caller's is left connected.
  ASSERT_EQ(FILE_OPEN_TEXT(11, txt, 1), FILE_RC_OK);
  EXPECT_EQ(FILE_QUERY(11, dir.write("other.txt", "o\n"), false, 1, was_open), FILE_RC_OK);
  EXPECT_EQ(unit_line(11, 0), "t");
}

TEST_F(FileUnits, DeleteOnlyUnheldExistingFiles) {
  std::string p = dir.write("del.tmp", "x");
  ASSERT_EQ(FILE_OPEN_TEXT(10, p, 1), FILE_RC_OK);
  FILE_DELETE(p);
  EXPECT_TRUE(std::filesystem::exists(p));
  FILE_CLOSE(10);
  FILE_DELETE(dir.file("DEL.TMP"));  // another spelling is never deleted
  EXPECT_TRUE(std::filesystem::exists(p));
  FILE_DELETE(p);
  EXPECT_FALSE(std::filesystem::exists(p));
  FILE_DELETE(p);  // missing: nothing happens
  FILE_DELETE("");
  // Replacing under another spelling writes the file the open finds, from
  // its start: three records of an earlier run leave nothing behind the
  // header and the one record written now.
  const std::string old = dir.write("rep.bin", std::string(36, 'x'));
  ASSERT_EQ(FILE_OPEN_UNIT(12, dir.file("REP.BIN"), 3, 2, 2, true), FILE_RC_OK);
  ASSERT_EQ(unit_write_record(12, 2, "DATA-RECORD2"), UnitError::None);
  FILE_CLOSE(12);
  EXPECT_EQ(bytes(old), header12() + "DATA-RECORD2");
  EXPECT_FALSE(std::filesystem::exists(dir.file("REP.BIN")));
}

}  // namespace
}  // namespace qx
