#include "core/unit_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/platform/file_names.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class UnitTable : public test::FreshJobTest {
 protected:
  test::TempDir dir;
};

UnitRequest props(UnitStatus st, UnitAction act, UnitAccess acc, UnitShare sh = UnitShare::DenyWR,
              UnitPosition pos = UnitPosition::Rewind, int32_t recl = 0) {
  UnitRequest s;
  s.status = st;
  s.action = act;
  s.access = acc;
  s.share = sh;
  s.position = pos;
  s.recl = recl;
  return s;
}

const UnitRequest kReadText = props(UnitStatus::Old, UnitAction::Read, UnitAccess::Sequential);
const UnitRequest kWriteText = props(UnitStatus::Unknown, UnitAction::ReadWrite, UnitAccess::Sequential);

TEST_F(UnitTable, ReadsLinesDroppingOneTrailingCrAndRewinds) {
  std::string p = dir.write("a.txt", "one\r\ntwo\r\r\n\nlast");
  ASSERT_EQ(unit_connect(10, p, kReadText), UnitError::None);
  const std::vector<std::string>* lines = unit_text_lines(10);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two\r", "", "last"}));
  std::string line;
  ASSERT_TRUE(unit_read_line(10, line));
  EXPECT_EQ(line, "one");
  EXPECT_EQ(unit_line_pos(10), 1u);
  unit_set_line_pos(10, 3);
  ASSERT_TRUE(unit_read_line(10, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(unit_read_line(10, line));
  ASSERT_EQ(unit_rewind(10), UnitError::None);
  ASSERT_TRUE(unit_read_line(10, line));
  EXPECT_EQ(line, "one");
}

TEST_F(UnitTable, CharacterReadsReportEndOfRecordAndEndOfFile) {
  std::string p = dir.write("c.txt", "ab\r\n\nc");
  ASSERT_EQ(unit_connect(11, p, kReadText), UnitError::None);
  std::string got;
  char c = 0;
  for (int i = 0; i < 10; ++i) {
    UnitCharRead r = unit_read_char(11, c);
    if (r == UnitCharRead::Char) got.push_back(c);
    if (r == UnitCharRead::EndOfRecord) got.push_back('|');
    if (r == UnitCharRead::EndOfFile) {
      got.push_back('$');
      break;
    }
  }
  EXPECT_EQ(got, "ab||c|$");
  // A line read after single characters gives the rest of that line.
  unit_rewind(11);
  unit_read_char(11, c);
  std::string line;
  ASSERT_TRUE(unit_read_line(11, line));
  EXPECT_EQ(line, "b");
}

// A transcript of reads on one file: lines, single characters, positioning,
// rewinding, random access and a write after reading.
std::string read_transcript(const std::string& path) {
  std::string out;
  UnitRequest rw = kWriteText;
  rw.status = UnitStatus::Old;
  if (unit_connect(15, path, rw) != UnitError::None) return "connect failed";
  std::string line;
  while (unit_read_line(15, line)) out += "[" + line + "]";
  out += "#" + std::to_string(unit_line_pos(15));
  unit_rewind(15);
  char c = 0;
  for (int i = 0; i < 12; ++i) {
    UnitCharRead r = unit_read_char(15, c);
    out += r == UnitCharRead::Char ? std::string(1, c) : r == UnitCharRead::EndOfRecord ? "|" : "$";
  }
  if (unit_read_line(15, line)) out += "(" + line + ")";
  unit_set_line_pos(15, 4);
  if (unit_read_line(15, line)) out += "<" + line + ">";
  unit_set_line_pos(15, 1);
  if (unit_read_line(15, line)) out += "<" + line + ">";
  out += "@" + std::to_string(unit_line_pos(15));
  out += "{" + std::string(unit_line(15, 2)) + "}" + std::to_string(unit_line_count(15));
  if (unit_read_line(15, line)) out += "<" + line + ">";
  unit_write_line(15, "w");
  unit_disconnect(15);
  return out + "=" + test::TempDir::read(path);
}

TEST_F(UnitTable, LargeFilesReadThroughAWindowBehaveLikeHeldOnes) {
  const std::string text = "first\r\nsecond-line-longer-than-the-window\n\nx\r\r\nlast-unterminated";
  std::string held = read_transcript(dir.write("held.txt", text));
  EXPECT_EQ(held,
            "[first][second-line-longer-than-the-window][][x\r][last-unterminated]#5"
            "first|second(-line-longer-than-the-window)<last-unterminated><second-line-longer-than-the-window>"
            "@2{}5<>=first\r\nsecond-line-longer-than-the-window\n\nw\n");
  for (size_t window : {1, 4, 7, 64}) {
    unit_table_set_streaming(0, window);
    EXPECT_EQ(read_transcript(dir.write("s" + std::to_string(window), text)), held) << window;
  }
}

TEST_F(UnitTable, WritesAreBufferedUntilFlushAndEndInLf) {
  std::string p = dir.file("w.txt");
  ASSERT_EQ(unit_connect(12, p, props(UnitStatus::Unknown, UnitAction::Write, UnitAccess::Sequential)),
            UnitError::None);
  ASSERT_EQ(unit_write_line(12, "abc"), UnitError::None);
  ASSERT_EQ(unit_write_text(12, "de"), UnitError::None);
  EXPECT_EQ(test::TempDir::read(p), "");
  ASSERT_EQ(unit_flush(12), UnitError::None);
  EXPECT_EQ(test::TempDir::read(p), "abc\nde");
  ASSERT_EQ(unit_write_line(12, "f"), UnitError::None);
  ASSERT_EQ(unit_disconnect(12), UnitError::None);
  EXPECT_EQ(test::TempDir::read(p), "abc\ndef\n");
}

TEST_F(UnitTable, WritingFromTheStartReplacesTheOldTextButOpeningAloneKeepsIt) {
  std::string p = dir.write("r.txt", "old1\nold2\nold3\n");
  ASSERT_EQ(unit_connect(13, p, kWriteText), UnitError::None);
  ASSERT_EQ(unit_disconnect(13), UnitError::None);
  EXPECT_EQ(test::TempDir::read(p), "old1\nold2\nold3\n");
  // Reading one line, then writing: the file ends after the written line.
  ASSERT_EQ(unit_connect(13, p, kWriteText), UnitError::None);
  std::string line;
  ASSERT_TRUE(unit_read_line(13, line));
  ASSERT_EQ(unit_write_line(13, "new"), UnitError::None);
  EXPECT_FALSE(unit_read_line(13, line));
  ASSERT_EQ(unit_rewind(13), UnitError::None);
  EXPECT_EQ(*unit_text_lines(13), (std::vector<std::string>{"old1", "new"}));
  unit_disconnect(13);
  EXPECT_EQ(test::TempDir::read(p), "old1\nnew\n");
}

// On a disk that holds no file above 1,000 bytes (a file-size limit in a
// child process), 2,000 bytes written to a.txt are cut short: the flush
// fails, and the table keeps a.txt as its write fault, the first file whose
// write failed, also after a later write to b.txt that goes through. A
// reset clears it. The child's exit code tells which check failed.
TEST_F(UnitTable, AWriteCutShortIsKeptAsTheFault) {
  const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    const UnitRequest w = props(UnitStatus::Unknown, UnitAction::Write, UnitAccess::Sequential);
    if (unit_connect(12, a, w) != UnitError::None || !unit_write_fault().empty()) _exit(11);
    for (int k = 0; k < 20; ++k)
      if (unit_write_line(12, std::string(99, 'x')) != UnitError::None) _exit(12);
    if (unit_flush(12) == UnitError::None) _exit(13);
    if (unit_write_fault() != a) _exit(14);
    if (unit_connect(13, b, w) != UnitError::None || unit_write_line(13, "small") != UnitError::None ||
        unit_flush(13) != UnitError::None)
      _exit(15);
    if (unit_write_fault() != a) _exit(16);
    unit_table_reset();
    _exit(unit_write_fault().empty() ? 0 : 17);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LE(std::filesystem::file_size(a), 1000u);
  EXPECT_EQ(test::TempDir::read(b), "small\n");
}

TEST_F(UnitTable, AppendStartsANewLineAfterAnUnterminatedLastLine) {
  std::string p = dir.write("ap.txt", "x\ny");
  ASSERT_EQ(unit_connect(14, p, props(UnitStatus::Unknown, UnitAction::Write, UnitAccess::Sequential,
                                     UnitShare::DenyWR, UnitPosition::Append)),
            UnitError::None);
  unit_write_line(14, "z");
  unit_disconnect(14);
  EXPECT_EQ(test::TempDir::read(p), "x\ny\nz\n");
}

// Long output goes to the file in whole blocks of 64 KiB of the file, from a
// new file and from an append behind 3 bytes: between the writes the file
// holds a prefix of the text that ends on a block boundary, and at the end
// the whole text, line ends included.
TEST_F(UnitTable, LongOutputReachesTheFileInWholeBlocks) {
  constexpr size_t kBlock = 65536;
  for (const bool append : {false, true}) {
    const std::string p = dir.write(append ? "blocks_append.txt" : "blocks_new.txt", append ? "x\ny" : "");
    std::string want = append ? "x\ny\n" : "";
    ASSERT_EQ(unit_connect(15, p, props(UnitStatus::Unknown, UnitAction::Write, UnitAccess::Sequential,
                                        UnitShare::DenyWR, append ? UnitPosition::Append : UnitPosition::Rewind)),
              UnitError::None);
    for (int i = 0; i < 40; ++i) {
      // Lines of 1,000 to 13,000 characters, none a divisor of the block.
      const std::string line(1000 + static_cast<size_t>(i % 7) * 2003, static_cast<char>('a' + i % 26));
      ASSERT_EQ(unit_write_line(15, line), UnitError::None);
      want += line + "\n";
      const std::string on_disk = test::TempDir::read(p);
      ASSERT_TRUE(on_disk.size() % kBlock == 0 || on_disk == (append ? "x\ny" : "")) << on_disk.size();
      ASSERT_EQ(on_disk, want.substr(0, on_disk.size())) << "line " << i;
      ASSERT_GT(on_disk.size() + 2 * kBlock, want.size()) << "line " << i;
    }
    ASSERT_GT(want.size(), 4 * kBlock);
    ASSERT_EQ(unit_disconnect(15), UnitError::None);
    EXPECT_EQ(test::TempDir::read(p), want);
  }
}

TEST_F(UnitTable, DirectRecordsFromOneWithPaddingAndCount) {
  std::string p = dir.file("d.bin");
  ASSERT_EQ(unit_connect(20, p, props(UnitStatus::Unknown, UnitAction::ReadWrite, UnitAccess::Direct,
                                     UnitShare::DenyRW, UnitPosition::Rewind, 4)),
            UnitError::None);
  ASSERT_EQ(unit_write_record(20, 2, "wxyz"), UnitError::None);
  ASSERT_EQ(unit_write_record(20, 1, "ab"), UnitError::None);
  EXPECT_EQ(unit_write_record(20, 0, "ab"), UnitError::OutOfRange);
  EXPECT_EQ(unit_write_record(20, 3, "abcde"), UnitError::OutOfRange);
  EXPECT_EQ(unit_record_count(20), 2);
  char buf[4];
  ASSERT_EQ(unit_read_record(20, 2, buf), UnitError::None);
  EXPECT_EQ(std::string(buf, 4), "wxyz");
  EXPECT_EQ(unit_read_record(20, 3, buf), UnitError::OutOfRange);
  unit_disconnect(20);
  EXPECT_EQ(test::TempDir::read(p), std::string("ab\0\0wxyz", 8));
  // A direct connection without record length is refused.
  EXPECT_EQ(unit_connect(20, p, props(UnitStatus::Old, UnitAction::Read, UnitAccess::Direct)),
            UnitError::BadSpec);
}

TEST_F(UnitTable, StreamReadsBytesFromPositionOne) {
  std::string p = dir.write("s.bin", std::string("\xF7\x0C\x00rest", 7));
  ASSERT_EQ(unit_connect(21, p, props(UnitStatus::Old, UnitAction::Read, UnitAccess::Stream,
                                     UnitShare::DenyNone)),
            UnitError::None);
  char buf[3];
  EXPECT_EQ(unit_stream_read(21, 1, buf), 3);
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0xF7);
  EXPECT_EQ(unit_stream_read(21, 6, buf), 2);
  EXPECT_EQ(unit_stream_read(21, 8, buf), 0);
}

TEST_F(UnitTable, QueriesByNameFindTheFileUnderAnyCaseAndSeparator) {
  std::filesystem::create_directories(dir.path() / "Data" / "Sub");
  dir.write("Data/Sub/File.POP", "x\n");
  std::string base = dir.path().string();
  std::string odd = base + "\\data\\SUB\\file.pop";
  EXPECT_TRUE(unit_file_exists(odd));
  EXPECT_FALSE(unit_file_exists(base + "/data/sub/missing.pop"));
  EXPECT_FALSE(unit_file_exists(base + "/Data"));  // a folder is not a file
  ASSERT_EQ(unit_connect(30, odd, kReadText), UnitError::None);
  EXPECT_EQ(unit_of_file(base + "/Data/Sub/File.POP"), std::optional<int32_t>(30));
  EXPECT_EQ(unit_of_file(base + "/Data/Sub/Other.POP"), std::nullopt);
  EXPECT_EQ(unit_connection(30)->path, base + "/Data/Sub/File.POP");
  // A new file keeps its name as written, in the folder found ignoring case.
  ASSERT_EQ(unit_connect(31, base + "/DATA/sub/New.Txt", kWriteText), UnitError::None);
  EXPECT_EQ(unit_connection(31)->path, base + "/Data/Sub/New.Txt");
  EXPECT_TRUE(names_equal_ignoring_case("\xC4pfel", "\xE4PFEL"));
}

TEST_F(UnitTable, StatusOldAndReadingNeedAnExistingFile) {
  std::string p = dir.file("none.txt");
  EXPECT_EQ(unit_connect(40, p, kReadText), UnitError::Missing);
  EXPECT_EQ(unit_connect(40, p, props(UnitStatus::Unknown, UnitAction::Read, UnitAccess::Sequential)),
            UnitError::Missing);
  EXPECT_EQ(unit_connect(40, p, props(UnitStatus::Old, UnitAction::ReadWrite, UnitAccess::Sequential)),
            UnitError::Missing);
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_EQ(unit_connect(-1, p, kWriteText), UnitError::BadUnit);
  EXPECT_EQ(unit_connect(40, "   ", kWriteText), UnitError::BadName);
  EXPECT_FALSE(unit_is_connected(40));
}

TEST_F(UnitTable, SharingModesOfOtherConnectionsDecide) {
  std::string p = dir.write("sh.txt", "a\n");
  UnitRequest read_denywr = kReadText;
  ASSERT_EQ(unit_connect(50, p, read_denywr), UnitError::None);
  EXPECT_EQ(unit_connect(51, p, read_denywr), UnitError::None);  // readers share
  EXPECT_EQ(unit_connect(52, p, kWriteText), UnitError::Sharing);  // DENYWR of 50
  unit_table_reset();
  ASSERT_EQ(unit_connect(50, p, props(UnitStatus::Old, UnitAction::ReadWrite, UnitAccess::Sequential,
                                     UnitShare::DenyRW)),
            UnitError::None);
  EXPECT_EQ(unit_connect(51, p, read_denywr), UnitError::Sharing);
  unit_table_reset();
  ASSERT_EQ(unit_connect(50, p, props(UnitStatus::Old, UnitAction::ReadWrite, UnitAccess::Sequential,
                                     UnitShare::DenyNone)),
            UnitError::None);
  // The new connection's own DENYWR conflicts with 50's writing.
  EXPECT_EQ(unit_connect(51, p, read_denywr), UnitError::Sharing);
  EXPECT_EQ(unit_connect(51, p, props(UnitStatus::Old, UnitAction::Read, UnitAccess::Sequential,
                                     UnitShare::DenyNone)),
            UnitError::None);
}

TEST_F(UnitTable, ReconnectingAUnitClosesItsOtherFile) {
  std::string a = dir.write("a.txt", "a\n");
  std::string b = dir.write("b.txt", "b\n");
  ASSERT_EQ(unit_connect(60, a, kReadText), UnitError::None);
  std::string_view first;
  ASSERT_TRUE(unit_read_line_view(60, first));
  EXPECT_EQ(unit_connect(60, a, kReadText), UnitError::None);
  EXPECT_EQ(unit_line_pos(60), 1u);  // same file: connection left as it is
  EXPECT_EQ(unit_connect(60, a, kWriteText), UnitError::BadSpec);
  ASSERT_EQ(unit_connect(60, b, kReadText), UnitError::None);
  EXPECT_EQ(unit_of_file(a), std::nullopt);
  EXPECT_EQ(unit_line(60, 0), "b");
}

TEST_F(UnitTable, DisconnectCanDeleteTheFile) {
  std::string p = dir.write("del.txt", "x");
  ASSERT_EQ(unit_connect(70, p, kReadText), UnitError::None);
  ASSERT_EQ(unit_disconnect(70, true), UnitError::None);
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_FALSE(unit_is_connected(70));
}

TEST_F(UnitTable, KeywordTextsIgnoreCaseAndTrailingBlanks) {
  std::string p = dir.write("k.bin", "abc");
  EXPECT_EQ(unit_connect_keywords(80, p, "old  ", "read", "stream", "", ""), UnitError::None);
  EXPECT_EQ(unit_connection(80)->props.access, UnitAccess::Stream);
  EXPECT_EQ(unit_connect_keywords(81, p, "OLD", "READ", "DIRECT", "DENYNONE", ""), UnitError::BadSpec);
  EXPECT_EQ(unit_connect_keywords(81, p, "OLD", "READ", "DIRECT", "DENYNONE", "", 1), UnitError::None);
  EXPECT_EQ(unit_connect_keywords(82, p, "SOMETIMES", "READ", "", "", ""), UnitError::BadSpec);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// A step back of one line, held whole and streamed through windows smaller
// and larger than the lines: the line read last comes again, also after the
// window moved on, and a step back at the first line does nothing.
TEST(UnitBackspace, TheLineReadLastComesAgain) {
  test::fresh_job();
  test::TempDir dir;
  const std::string text = "alpha\r\nbeta-longer-line\ngamma\n\ndelta";
  for (size_t window : {0u, 1u, 4u, 64u}) {
    if (window > 0) unit_table_set_streaming(0, window);
    const std::string p = dir.write("b" + std::to_string(window), text);
    UnitRequest existing_for_reading;
    existing_for_reading.status = UnitStatus::Old;
    existing_for_reading.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(16, p, existing_for_reading), UnitError::None);
    std::string out;
    std::string line;
    EXPECT_EQ(unit_backspace(16), UnitError::None);  // at the first line
    while (unit_read_line(16, line)) {
      out += "[" + line + "]";
      if (line == "beta-longer-line" || line == "delta") {
        unit_backspace(16);
        unit_read_line(16, line);
        out += "<" + line + ">";
      }
    }
    unit_backspace(16);
    out += "#" + std::to_string(unit_line_pos(16));
    unit_read_line(16, line);
    out += "(" + line + ")";
    EXPECT_EQ(out, "[alpha][beta-longer-line]<beta-longer-line>[gamma][][delta]<delta>#4(delta)") << window;
    unit_disconnect(16);
    test::fresh_job();
  }
}

}  // namespace
}  // namespace qx
