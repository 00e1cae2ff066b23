#include "postproc/post_convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/run_driver.h"
#include "app/sim_hooks.h"
#include "core/result_codes.h"
#include "post_test_support.h"
#include "postproc/post_driver.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

const std::vector<double> kFirst = {1.5, 2.25, 3.0, 4.125};
const std::vector<double> kSecond = {10.0, 20.5, 30.25, 40.0};

// The lines the stand-in writer writes for a column: the hour from
// 01.01.2000 00:00 and the value to nine digits.
std::vector<std::string> value_lines(const std::vector<double>& v) {
  std::vector<std::string> out;
  char line[64];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(line, sizeof line, "01.01.2000 %02zu:00 %.9g", i, v[i]);
    out.push_back(line);
  }
  return out;
}

class PostConvert : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    dir_.write("R.WEL", wel_text({"A001_1AB", "A002_1AB"}, {kFirst, kSecond}));
  }

  // A post-processing file of step 2 with `count` and the sections' lines.
  std::string pop(int count, const std::vector<std::string>& sections, const std::string& mode = "2") {
    std::vector<std::string> l = {"[SETTINGS]", "Mode=" + mode, "[ZRE_CONVERT]", "Inputfile=" + dir_.file("R.WEL"),
                                  "Count=" + std::to_string(count)};
    l.insert(l.end(), sections.begin(), sections.end());
    return dir_.write("S.pop", crlf(l));
  }
  // One section converting A001_1AB into O1.txt, with further lines.
  std::string single(const std::vector<std::string>& lines) {
    std::vector<std::string> s = {"[ZRE_CONVERT1]", "Quelix_Kng=A001_1AB", "Quelix_Descript=Abfluss A001",
                                  "Outputfile=" + dir_.file("O1.txt")};
    s.insert(s.end(), lines.begin(), lines.end());
    return pop(1, s);
  }
  int32_t call(const std::string& file, int32_t counter, int32_t& run_state) {
    return POST_RUN(48, file, counter, run_state);
  }
};

// Two elements, the first with a format word and two header lines, the
// second without a format word: it keeps the first one's code.
TEST_F(PostConvert, TwoElementsInTwoCalls) {
  install_writer();
  const std::string file =
      pop(2, {"[ZRE_CONVERT1]", "Quelix_Kng=A001_1AB", "Quelix_Descript=Abfluss A001",
              "Outputfile=" + dir_.file("O1.txt"), "ExportKng=UVF", "HeaderLines=2", "$Kopf Zeile 1   ",
              "  Zeile 2  ", "[ZRE_CONVERT2]", "Quelix_Kng=A002_1AB", "Quelix_Descript=Abfluss A002",
              "Outputfile=" + dir_.file("O2.txt")});
  int32_t run_state = 7;
  EXPECT_EQ(call(file, 1, run_state), 1);
  EXPECT_EQ(run_state, 0);
  EXPECT_EQ(console().find("Finished ZRE_CONVERT"), std::string::npos);
  EXPECT_TRUE(post_conversion_pending());
  EXPECT_EQ(call(file, 2, run_state), 2);
  EXPECT_EQ(run_state, 1);
  EXPECT_FALSE(post_conversion_pending());
  for (const char* text : {"Start reading: ", "Start processing ZRE_CONVERT ...", "Processing element: A001_1AB",
                           "Processing element: A002_1AB", "Finished ZRE_CONVERT"})
    EXPECT_NE(console().find(text), std::string::npos) << text;
  ASSERT_EQ(calls_.size(), 2u);
  for (const ExportCall& c : calls_) {
    EXPECT_EQ(c.code, 2);
    EXPECT_EQ(c.first, 1);
    EXPECT_EQ(c.last, 4);
    EXPECT_EQ(c.n, 4);
    EXPECT_EQ(c.unit, 164);
    EXPECT_TRUE(c.unit_open);
  }
  std::vector<std::string> first = {"$Kopf Zeile 1", "  Zeile 2"};
  for (const std::string& l : value_lines(kFirst)) first.push_back(l);
  EXPECT_EQ(lines("O1.txt"), first);
  EXPECT_EQ(lines("O2.txt"), value_lines(kSecond));
  // Nothing stays open, and the kept columns are gone after the last.
  for (int32_t u : {48, 162, 163, 164}) EXPECT_FALSE(unit_is_connected(u)) << u;
  EXPECT_FALSE(post_state().convert_cache.filled);

  // A counter above Count: 0, run state 0, nothing written.
  fresh();
  install_writer();
  run_state = 1;
  fs::remove(dir_.file("O1.txt"));
  post_state().conversion_count = 2;
  post_state().pop_file = file;
  post_state().Inputfile = dir_.file("R.WEL");
  EXPECT_EQ(POST_ZRE_CONVERT(3, run_state), 0);
  EXPECT_EQ(run_state, 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(console(), "");
  EXPECT_FALSE(fs::exists(dir_.file("O1.txt")));
}

// The run driver's calls end after the last element; the closing lines
// follow a result above 0.
TEST_F(PostConvert, RunDriverCallsUntilTheLastElement) {
  pop(2, {"[ZRE_CONVERT1]", "Quelix_Kng=A001_1AB", "Quelix_Descript=x", "Outputfile=" + dir_.file("O1.txt"),
          "ExportType=1", "[ZRE_CONVERT2]", "Quelix_Kng=A002_1AB", "Quelix_Descript=y",
          "Outputfile=" + dir_.file("O2.txt")});
  register_modules();
  install_writer();
  int32_t run_state = 0;
  EXPECT_EQ(SIM_POSTPROCESS(48, dir_.path().string() + "/", "S", -1, run_state), 2);
  EXPECT_EQ(run_state, 1);
  EXPECT_EQ(calls_.size(), 2u);
}

// One element and a setting each: the format code, the factor, the header
// lines and the failures of a section.
TEST_F(PostConvert, SettingsOfOneElement) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int32_t result;
    int32_t code;                      // of the writer's call, 0: not called
    std::vector<std::string> file;     // the output, empty: not written
  } cases[] = {
      {"type alone", {"ExportType=1"}, 1, 1, value_lines(kFirst)},
      {"unknown word, type", {"ExportKng=XYZ", "ExportType=8"}, 1, 8, value_lines(kFirst)},
      {"factor near 1", {"ExportKng=ZRE", "Factor=1.0000001"}, 1, 1, value_lines(kFirst)},
      // The single-precision products v * 0.001f (Python: struct-packed to
      // 32 bits); 1.0000001 would give 1.50000024 and so on.
      {"factor", {"ExportKng=ZRE", "Factor=0.001"}, 1, 1,
       {"01.01.2000 00:00 0.00150000001", "01.01.2000 01:00 0.00225000014", "01.01.2000 02:00 0.00300000003",
        "01.01.2000 03:00 0.00412499998"}},
      {"no header lines", {"ExportKng=ZRE", "HeaderLines=0"}, 1, 1, value_lines(kFirst)},
      {"101 header lines", {"ExportKng=ZRE", "HeaderLines=101"}, -125, 0, {}},
      {"negative header lines", {"ExportKng=ZRE", "HeaderLines=-1"}, -125, 0, {}},
      // The file ends before the lines it announces.
      {"header lines beyond the end", {"ExportKng=ZRE", "HeaderLines=3", "one"}, -125, 0, {}},
      {"no format", {"ExportKng=XYZ"}, -125, 0, {}},
  };
  for (const auto& c : cases) {
    fresh();
    install_writer();
    fs::remove(dir_.file("O1.txt"));
    int32_t run_state = 0;
    EXPECT_EQ(call(single(c.lines), 1, run_state), c.result) << c.name;
    if (c.code == 0) {
      EXPECT_TRUE(calls_.empty()) << c.name;
      EXPECT_FALSE(fs::exists(dir_.file("O1.txt"))) << c.name;
      EXPECT_NE(console().find("Error - with Element: A001_1AB"), std::string::npos) << c.name;
      EXPECT_EQ(run_state, 0) << c.name;
    } else {
      ASSERT_EQ(calls_.size(), 1u) << c.name;
      EXPECT_EQ(calls_[0].code, c.code) << c.name;
      EXPECT_EQ(lines("O1.txt"), c.file) << c.name;
      EXPECT_EQ(run_state, 1) << c.name;
    }
  }
}

TEST_F(PostConvert, FailuresOfASection) {
  const struct {
    const char* name;
    std::vector<std::string> section;
    int32_t result;
  } cases[] = {
      {"no key", {"[ZRE_CONVERT1]", "Quelix_Descript=x", "Outputfile=O.txt", "ExportType=1"}, -125},
      {"no description", {"[ZRE_CONVERT1]", "Quelix_Kng=A001_1AB", "Outputfile=O.txt", "ExportType=1"}, -125},
      {"no output", {"[ZRE_CONVERT1]", "Quelix_Kng=A001_1AB", "Quelix_Descript=x", "ExportType=1"}, -125},
      {"no section", {}, -125},
      {"key not in the file",
       {"[ZRE_CONVERT1]", "Quelix_Kng=A009_1AB", "Quelix_Descript=x", "Outputfile=O.txt", "ExportType=1"}, -125},
      {"key without its state",
       {"[ZRE_CONVERT1]", "Quelix_Kng=A001", "Quelix_Descript=x", "Outputfile=O.txt", "ExportType=1"}, -125},
  };
  for (const auto& c : cases) {
    fresh();
    install_writer();
    int32_t run_state = 0;
    EXPECT_EQ(call(pop(1, c.section), 1, run_state), c.result) << c.name;
    EXPECT_NE(console().find("Error - with Element:"), std::string::npos) << c.name;
    EXPECT_TRUE(calls_.empty()) << c.name;
  }

  // Without a writer the element fails before its output file is opened.
  fresh();
  int32_t run_state = 0;
  EXPECT_EQ(call(single({"ExportType=2"}), 1, run_state), POST_RC_EXPORT_FAILED);
  EXPECT_NE(console().find("The export writer is not available in this program."), std::string::npos);
  EXPECT_NE(console().find("Error - with Element: A001_1AB"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.file("O1.txt")));

  // A failing writer: -124; the file it could not complete is removed.
  fresh();
  install_writer(-101);
  EXPECT_EQ(call(single({"ExportType=2", "HeaderLines=1", "head"}), 1, run_state), POST_RC_EXPORT_FAILED);
  EXPECT_FALSE(fs::exists(dir_.file("O1.txt")));
  EXPECT_NE(console().find("Error - with Element: A001_1AB"), std::string::npos);

  // The post-processing file gone between the calls: -101.
  fresh();
  post_state().conversion_count = 1;
  post_state().pop_file = dir_.file("gone.pop");
  EXPECT_EQ(POST_ZRE_CONVERT(1, run_state), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(fs::exists(dir_.file("gone.pop")));
}

// The columns read in one pass serve the later calls; a key that only its
// own call rejects still fails in that call, and the kept columns go with it.
TEST_F(PostConvert, KeptColumnsAndAKeyOfItsOwn) {
  install_writer();
  const std::string file =
      pop(3, {"[ZRE_CONVERT1]", "Quelix_Kng=A002_1AB", "Quelix_Descript=x", "Outputfile=" + dir_.file("O1.txt"),
              "ExportType=1", "[ZRE_CONVERT2]", "Quelix_Kng=A009_1AB", "Quelix_Descript=y",
              "Outputfile=" + dir_.file("O2.txt"), "[ZRE_CONVERT3]", "Quelix_Kng=a001_1ab", "Quelix_Descript=z",
              "Outputfile=" + dir_.file("O3.txt")});
  int32_t run_state = 0;
  EXPECT_EQ(call(file, 1, run_state), 1);
  const PostConvertCache& cc = post_state().convert_cache;
  ASSERT_TRUE(cc.filled);
  EXPECT_EQ(cc.keys, (std::vector<std::string>{"A002_1AB", "A001_1AB"}));
  EXPECT_EQ(lines("O1.txt"), value_lines(kSecond));
  EXPECT_EQ(call(file, 2, run_state), -125);
  EXPECT_FALSE(cc.filled);
  // The third element converts alone, read in its own call.
  EXPECT_EQ(call(file, 3, run_state), 3);
  EXPECT_EQ(lines("O3.txt"), value_lines(kFirst));
  EXPECT_EQ(run_state, 1);
}

}  // namespace
}  // namespace qx::test
