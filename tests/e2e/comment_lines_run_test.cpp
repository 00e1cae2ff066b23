// Comment lines (a character other than a blank in column 1) within the
// lines of a record are passed over by every fixed-column reader: the
// example over ten days with a comment inside a record of each file that
// has records of several lines gives the results of the example without
// them. A storage curve that fails names the line of the point.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The example over ten days, its release sequence no longer constant (the
// second value 0.050), so that a sequence cut short shows in the results.
fs::path ten_days(const TempDir& dir) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=11.10.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  std::string qab = TempDir::read((proj / "Demo.QAB").string());
  qx::test::replace_first(qab, "\r\n                       0.005\r\n", "\r\n                       0.050\r\n");
  qx::test::write_text_file(proj / "Demo.QAB", qab);
  return proj;
}

// Inserts `comment` as a line after line `after` (1-based) of `name`.
void comment_after(const fs::path& proj, const std::string& name, size_t after, const std::string& comment) {
  const std::string text = TempDir::read((proj / name).string());
  size_t at = 0;
  for (size_t n = 0; n < after; ++n) {
    at = text.find('\n', at);
    ASSERT_NE(at, std::string::npos) << name;
    ++at;
  }
  const bool crlf = at >= 2 && text[at - 2] == '\r';
  qx::test::write_text_file(proj / name, text.substr(0, at) + comment + (crlf ? "\r\n" : "\n") + text.substr(at));
}

// The rows of a result series below its stamp line.
std::string rows(const fs::path& proj, const std::string& name) {
  const std::string t = TempDir::read((proj / name).string());
  return t.substr(std::min(t.size(), t.find('\n') + 1));
}

TEST(CommentLinesRun, CommentsWithinRecordsArePassedOver) {
  TempDir plain_dir, commented_dir;
  const fs::path plain = ten_days(plain_dir);
  const fs::path commented = ten_days(commented_dir);
  // One comment inside a record of each reader: the reservoir's storage
  // curve (before its first point and between two points) and its release
  // sequence, a channel's rows, a function's points, an annual cycle's
  // points, the hydrotope table, a soil profile's lines and the structures.
  struct Place {
    const char* file;
    size_t after;
  };
  for (const Place& p : {Place{"Demo.TAL", 8}, Place{"Demo.TAL", 5}, Place{"Demo.QAB", 1}, Place{"Demo.TRS", 5},
                         Place{"Demo.FKT", 2}, Place{"Demo.JGG", 2}, Place{"Demo.EFL", 11}, Place{"Demo.BOD", 3},
                         Place{"Demo.HYA", 2}})
    comment_after(commented, p.file, p.after, "* storage curve");
  const qx::test::QuelixJob a = qx::test::run_quelix_process(plain);
  ASSERT_EQ(a.exit_code, 0) << a.out;
  const qx::test::QuelixJob b = qx::test::run_quelix_process(commented);
  ASSERT_EQ(b.exit_code, 0) << b.out << TempDir::read((commented / "Demo.err").string());
  for (const char* name : {"Demo.WEL", "Demo.BOF.WEL", "Demo.STR.WEL"})
    EXPECT_EQ(rows(commented, name), rows(plain, name)) << name;
  // The comments gave no warning either.
  EXPECT_EQ(TempDir::read((commented / "Demo.wrn").string()), TempDir::read((plain / "Demo.wrn").string()));
}

// A point of the storage curve that does not rise fails the reservoir with
// error 2230, and the log names the point's line.
TEST(CommentLinesRun, AStorageCurveThatFailsNamesItsLine) {
  TempDir dir;
  const fs::path proj = ten_days(dir);
  std::string tal = TempDir::read((proj / "Demo.TAL").string());
  // Line 9 (after the comment line 6): the level 306.0 becomes 302.0.
  qx::test::replace_first(tal, "306.0       0.35", "302.0       0.35");
  qx::test::write_text_file(proj / "Demo.TAL", tal);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_NE(TempDir::read((proj / "Demo.err").string()).find("2230"), std::string::npos);
  const std::string log = TempDir::read((proj / "Demo.log").string());
  EXPECT_NE(log.find("Demo.TAL: reservoir T001: line 9: the point of the storage curve does not rise above the one "
                     "before"),
            std::string::npos)
      << log;
}

}  // namespace
