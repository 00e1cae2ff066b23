// A job split in two at a state date continues one job over the whole
// period: the example (catchments, the reservoir T001 with its layered
// temperatures, the channel S001) with an urban area U001 below A002 and a
// groundwater storage G001 fed by A001's base flow, both draining into A003,
// hourly from 1 to 20 October 2000. The first job ends at the state date
// and saves its state there; the second starts one step later from that
// state. Every result file of the second job must hold, row for row, the
// printed values of the whole job, the layered temperatures among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::replace_first;
using qx::test::TempDir;

// The result files the jobs write as text series.
const std::vector<std::string> kSplitSeries = {"Demo.WEL",     "Demo.BOF.WEL",  "Demo.STR.WEL",
                                               "Demo.GRW.WEL", "Demo.TEMP.WEL", "Demo.HYPO.WEL"};

// The rows of a text series by date: the text after the date.
struct SplitRows {
  std::string keys;
  std::map<std::string, std::string> rows;
  std::vector<std::string> dates;
};

SplitRows split_rows(const fs::path& file) {
  SplitRows s;
  const std::vector<std::string> l = lines_of(TempDir::read(file.string()));
  if (l.size() < 4) return s;
  s.keys = l[1];
  for (size_t i = 3; i < l.size(); ++i) {
    if (l[i].size() < 17) continue;
    const std::string date = l[i].substr(1, 16);
    s.rows[date] = l[i].substr(17);
    s.dates.push_back(date);
  }
  return s;
}

class SplitRun : public ::testing::Test {
 protected:
  // A copy of the project in <tmp>/<name> from `start` to `end`, with the
  // state definition `abz`.
  fs::path project(const std::string& name, const std::string& start, const std::string& end,
                   const std::string& abz) {
    const fs::path proj = dir_.path() / name;
    fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "demo", proj, fs::copy_options::recursive);
    qx::test::drop_post_processing(proj);
    for (const char* f : {"Demo.SYS", "Demo.URB", "Demo.GRW"})
      fs::copy_file(fs::path(QX_TEST_DIR) / "split" / f, proj / f, fs::copy_options::overwrite_existing);
    std::string ezg = TempDir::read((proj / "Demo.EZG").string());
    // A001's base flow (component 5) feeds G001, A002 drains into U001.
    replace_first(ezg, "A003 A003 A003 A003 A003 A003", "A003 A003 A003 A003 G001 A003");
    replace_first(ezg, "A003 A003 A003 A003 A003 A003", "U001 U001 U001 U001 U001 U001");
    qx::test::write_text_file(proj / "Demo.EZG", ezg);
    std::string all = TempDir::read((proj / "Demo.ALL").string());
    replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=" + start);
    replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=" + end);
    replace_first(all, "Decimals=3", "Decimals=6");
    qx::test::write_text_file(proj / "Demo.ALL", all);
    fs::create_directories(proj / "States");
    if (!abz.empty()) qx::test::write_text_file(proj / "Demo.abz", abz);
    return proj;
  }
  TempDir dir_;
};

TEST_F(SplitRun, TheSecondJobContinuesTheWholeJob) {
  const fs::path whole = project("whole", "01.10.2000 00:00", "20.10.2000 00:00", "");
  const fs::path first = project("first", "01.10.2000 00:00", "10.10.2000 00:00",
                                 "[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
                                 "[WRITE]\r\nNDate=1\r\n10.10.2000 00:00\r\n");
  const fs::path second = project("second", "10.10.2000 01:00", "20.10.2000 00:00",
                                  "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001010\r\n");
  for (const fs::path& p : {whole, first}) {
    const qx::test::QuelixJob job = qx::test::run_quelix_process(p);
    ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((p / "Demo.err").string());
  }
  fs::copy_file(first / "States" / "Base.20001010", second / "States" / "Base.20001010");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(second);
  ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((second / "Demo.err").string());

  for (const std::string& name : kSplitSeries) {
    SCOPED_TRACE(name);
    const SplitRows w = split_rows(whole / name), a = split_rows(first / name), b = split_rows(second / name);
    ASSERT_EQ(w.dates.size(), 19u * 24u + 1u);
    ASSERT_EQ(a.dates.size(), 9u * 24u + 1u);
    ASSERT_EQ(b.dates.size(), 10u * 24u);
    EXPECT_EQ(b.keys, w.keys);
    // The first job's last row is the whole job's row of that step: its
    // inputs are those over the step that begins at the state date.
    EXPECT_EQ(a.rows.at("10.10.2000 00:00"), w.rows.at("10.10.2000 00:00"));
    for (const std::string& d : b.dates) {
      SCOPED_TRACE(d);
      ASSERT_EQ(w.rows.count(d), 1u);
      EXPECT_EQ(b.rows.at(d), w.rows.at(d));
    }
  }
  // A state file written before the layered model kept its values in it
  // still starts a job, from the layers of the model's start.
  std::string older;
  for (const std::string& l : lines_of(TempDir::read((first / "States" / "Base.20001010").string())))
    if (l.rfind("Hypo", 0) != 0) older += l + "\n";
  ASSERT_NE(older.size(), TempDir::read((first / "States" / "Base.20001010").string()).size());
  qx::test::write_text_file(second / "States" / "Base.20001010", older);
  const qx::test::QuelixJob old_file = qx::test::run_quelix_process(second);
  EXPECT_EQ(old_file.exit_code, 0) << old_file.out << TempDir::read((second / "Demo.err").string());
  EXPECT_EQ(split_rows(second / "Demo.TEMP.WEL").dates.size(), 10u * 24u);

  // Every kind of the project takes part.
  const std::string keys = split_rows(whole / "Demo.WEL").keys;
  for (const char* key : {"A001_1AB", "U001_1AB", "T001_VOL", "S001_VOL"})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  EXPECT_NE(split_rows(whole / "Demo.GRW.WEL").keys.find("G001_VOL"), std::string::npos);
  EXPECT_NE(split_rows(whole / "Demo.TEMP.WEL").keys.find("T001_TVM"), std::string::npos);
}

}  // namespace
