// The Python tools around a run, on the example's year: the README's recipe
// for binary result series, run on a run with binary results and compared
// with a run with text results; scripts/csv_to_bin.py against what the task
// server's import job writes from the same CSV file; scripts/plot_results.py
// on the text and on the binary results. They run under Debian's python3
// with numpy, pandas and matplotlib (scripts/setup installs them); without
// those the tests are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/bin_records.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {
namespace result_scripts {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

// Debian's interpreter, which has Debian's python3-* packages; another
// python3 on the PATH may not.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

struct Outcome {
  int code = -1;
  std::string out;  // stdout and stderr together
};

Outcome run_python(const std::vector<std::string>& args, const fs::path& out_file) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<std::string> a = {python()};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out_file.string())};
}

std::string script(const std::string& name) { return (fs::path(QX_SOURCE_DIR) / "scripts" / name).string(); }

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(line);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// The code between the README's two marker lines, without the four blanks
// that make it a code block.
std::string readme_recipe(const std::string& begin, const std::string& end) {
  std::string code;
  bool in = false;
  for (const std::string& l : lines_of(TempDir::read((fs::path(QX_SOURCE_DIR) / "README.md").string()))) {
    if (l == end) break;
    if (in && l.size() > 4) code += l.substr(4) + "\n";
    if (l == begin) in = true;
  }
  return code;
}

class ResultScriptsRun : public ::testing::Test {
 protected:
  // The example's year twice, without post-processing: text results in
  // text/, binary results ([FILES] Bin=1) in binary/.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const Outcome probe = run_python({"-c", "import numpy, pandas, matplotlib"}, dir_->path() / "probe.out");
    if (probe.code != 0) {
      missing_ = "python3 with numpy, pandas and matplotlib is missing (scripts/setup installs them): " + probe.out;
      return;
    }
    const fs::path demo = fs::path(QX_SOURCE_DIR) / "examples" / "demo";
    for (const char* name : {"text", "binary"}) {
      const fs::path proj = dir_->path() / name;
      fs::copy(demo, proj, fs::copy_options::recursive);
      qx::test::drop_post_processing(proj);
    }
    std::string all = TempDir::read((dir_->path() / "binary" / "Demo.ALL").string());
    const size_t at = all.find("Bin=0");
    if (at != std::string::npos) all.replace(at, 5, "Bin=1");
    qx::test::write_text_file(dir_->path() / "binary" / "Demo.ALL", all);
    text_job_ = qx::test::run_quelix_process(dir_->path() / "text");
    binary_job_ = qx::test::run_quelix_process(dir_->path() / "binary");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_EQ(text_job_.exit_code, 0) << text_job_.out;
    ASSERT_EQ(binary_job_.exit_code, 0) << binary_job_.out;
  }
  static fs::path text(const std::string& name) { return dir_->path() / "text" / name; }
  static fs::path binary(const std::string& name) { return dir_->path() / "binary" / name; }

  static TempDir* dir_;
  static std::string missing_;
  static qx::test::QuelixJob text_job_, binary_job_;
};

TempDir* ResultScriptsRun::dir_ = nullptr;
std::string ResultScriptsRun::missing_;
qx::test::QuelixJob ResultScriptsRun::text_job_, ResultScriptsRun::binary_job_;

// The README's recipe reads each binary series of the run into the dates and
// columns of the text series of the same run; every value is the text's to
// its printed decimals (at most half of the last printed digit off).
TEST_F(ResultScriptsRun, TheReadmeRecipeReadsTheBinarySeriesAsTheTextSeries) {
  const std::string recipe = readme_recipe("<!-- binary results recipe -->", "<!-- end of the binary results recipe -->");
  ASSERT_NE(recipe.find("np.fromfile"), std::string::npos) << "the README has no binary results recipe";
  for (const std::string stem : {"Demo", "Demo.BOF", "Demo.TEMP"}) {
    SCOPED_TRACE(stem);
    const fs::path csv = binary(stem + ".recipe.csv");
    const std::string program = "path = r'" + binary(stem + ".WBL").string() + "'\n" + recipe + "df.to_csv(r'" +
                                csv.string() + "', date_format='%d.%m.%Y %H:%M', float_format='%.9g')\n";
    const Outcome run = run_python({"-c", program}, binary(stem + ".recipe.out"));
    ASSERT_EQ(run.code, 0) << run.out;

    // The text series: heads on line 2, rows from line 4, as words (the
    // date is two of them).
    const std::vector<std::string> wel = lines_of(TempDir::read(text(stem + ".WEL").string()));
    ASSERT_GT(wel.size(), 3u + 8760u);  // the hourly year and its end
    const auto words = [](const std::string& line) {
      std::vector<std::string> w;
      std::istringstream in(line);
      for (std::string x; in >> x;) w.push_back(x);
      return w;
    };
    std::vector<std::string> keys = words(wel[1]);
    keys[0] = "date";

    const std::vector<std::string> rows = lines_of(TempDir::read(csv.string()));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(split(rows[0], ','), keys);
    ASSERT_EQ(rows.size(), wel.size() - 2);
    int off = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string> cells = split(rows[r], ',');
      const std::vector<std::string> printed = words(wel[r + 2]);
      ASSERT_EQ(cells.size(), keys.size()) << rows[r];
      ASSERT_EQ(printed.size(), keys.size() + 1) << wel[r + 2];
      ASSERT_EQ(cells[0], printed[0] + " " + printed[1]);
      for (size_t c = 1; c < keys.size(); ++c) {
        const std::string& t = printed[c + 1];
        const size_t point = t.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
        const double from_text = std::atof(t.c_str());
        const double allowed = 0.5 * std::pow(10.0, -decimals) + 1e-6 * std::fabs(from_text);
        if (std::fabs(std::atof(cells[c].c_str()) - from_text) > allowed && ++off < 5)
          ADD_FAILURE() << keys[c] << " at " << cells[0] << ": " << cells[c] << " against " << t;
      }
    }
    EXPECT_EQ(off, 0);
  }
}

// The example's task file, its first task alone (Rain.csv through the TXT
// column import into Rain.bin, then its header), on a small project, and the
// script on the same CSV file: the same bytes.
TEST_F(ResultScriptsRun, TheCsvScriptWritesWhatTheImportJobWrites) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  std::string tsk = TempDir::read((fs::path(QX_SOURCE_DIR) / "examples" / "demo" / "Demo.tsk").string());
  qx::test::replace_first(tsk, "CountTask=2", "CountTask=1");
  qx::test::write_text_file(proj / "Demo.tsk", tsk);
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "examples" / "demo" / "Rain.csv", proj / "Rain.csv");
  qx::test::write_text_file(proj / "Demo.pop",
                            "[SETTINGS]\r\nMode=5\r\n[TASKSRV]\r\nCountTask=1\r\nLogNoDateTime=1\r\n"
                            "-tskpath .\\ -tskname Demo.tsk\r\n");
  qx::test::write_text_file(proj / "QUELIX.RUN", "[QUELIX]\r\nPath=.\\\r\nSystem=Demo\r\n");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((proj / "tasksrv.Demo.tsk.log").string());
  ASSERT_TRUE(fs::exists(proj / "Rain.BININFO"));

  const Outcome run = run_python({script("csv_to_bin.py"), (proj / "Rain.csv").string(), dir.file("script.bin")},
                                 dir.path() / "script.out");
  ASSERT_EQ(run.code, 0) << run.out;
  const std::string written = TempDir::read(dir.file("script.bin"));
  EXPECT_EQ(written, TempDir::read((proj / "Rain.bin").string()));

  // The 31 days of March 2001 after the 12-byte head: 1 March 2001 is day
  // 146005 + 151 = 146156 after 1 January 1601 (1 October 2000 is day 146005;
  // October to February 31 + 30 + 31 + 31 + 28 = 151 days), hour 3507744.
  ASSERT_EQ(written.size(), 12u + 31u * 12u);
  const qx::test::BinRecords records = qx::test::bin_file_records(dir.file("script.bin"));
  ASSERT_EQ(records.size(), 31u);
  EXPECT_EQ(records.front(), (std::pair<double, float>(3507744.0, 9.2f)));
  EXPECT_EQ(records.back().first, 3507744.0 + 30 * 24);

  // Dates out of order make no series.
  dir.write("unordered.csv", "Date;Value\n02.03.2001 00:00;1.0\n01.03.2001 00:00;2.0\n");
  const Outcome refused = run_python({script("csv_to_bin.py"), dir.file("unordered.csv"), dir.file("unordered.bin")},
                                     dir.path() / "unordered.out");
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.out.find("line 3"), std::string::npos) << refused.out;
}

// The width and height of a PNG from its IHDR chunk; {0, 0} when the file
// does not begin with the PNG signature and an IHDR chunk.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  const auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

// The lines of the script's description that begin with `word`, keyed by
// their second word, the rest behind the key.
std::map<std::string, std::string> described(const std::string& out, const std::string& word) {
  std::map<std::string, std::string> m;
  for (const std::string& l : lines_of(out)) {
    if (l.rfind(word + " ", 0) != 0) continue;
    const size_t key_end = l.find(' ', word.size() + 1);
    m[l.substr(word.size() + 1, key_end - word.size() - 1)] = key_end == std::string::npos ? "" : l.substr(key_end + 1);
  }
  return m;
}

// The figure of the text and of the binary results: three panels, the
// outflows of the catchments and the channel, the reservoir's content with
// its capacity of 400 and the rule's 250 thousand m3 (Demo.TAL), and the
// water balance of the three catchments. The binary results give the
// example's year of the README's table (rounded to 0.1 mm there, its storage
// change from the storages, here the rest of the balance: 0.2 mm).
TEST_F(ResultScriptsRun, ThePlotScriptDrawsTheTextAndTheBinaryResults) {
  std::string binary_description;
  for (const fs::path& results : {text("Demo.WEL"), binary("Demo.WBL")}) {
    SCOPED_TRACE(results.string());
    const fs::path png = results.parent_path() / "figure.png";
    const Outcome run = run_python({script("plot_results.py"), results.string(), "-o", png.string(), "--describe"},
                                   results.parent_path() / "plot.out");
    ASSERT_EQ(run.code, 0) << run.out;
    const auto [width, height] = png_size(TempDir::read(png.string()));
    EXPECT_EQ(described(run.out, "figure")[png.string()], std::to_string(width) + "x" + std::to_string(height));
    EXPECT_GE(width, 600u);
    EXPECT_GT(height, width);  // four panels one above the other
    const std::map<std::string, std::string> axes = described(run.out, "axes");
    ASSERT_EQ(axes.size(), 4u) << run.out;
    EXPECT_EQ(axes.at("1"), "Precipitation of the catchments (daily, area-weighted): precipitation; y inverted");
    // The names are those of Demo.SYS.
    EXPECT_EQ(axes.at("2"),
              "Hydrographs: A001_1AB Catchment 1; A002_1AB Catchment 2; A003_1AB Catchment 3; S001_1AB Channel 1; "
              "P001 (inflow) Gauge; ZPG1 (inflow) Basin outlet");
    // The gauge P001 receives the channel (Demo.SYS: S001 -> P001) and the
    // reservoir's supply QAW (Demo.TAL: receiver P001); the outlet takes
    // what passes the gauge.
    const std::map<std::string, std::string> points = described(run.out, "point");
    EXPECT_EQ(points, (std::map<std::string, std::string>{{"P001", "T001_QAW + S001_1AB"},
                                                          {"ZPG1", "T001_QAW + S001_1AB"}}));
    EXPECT_EQ(axes.at("3"), "Reservoir T001 Reservoir 1: T001_VOL; capacity 400; rule QAW on QAA 250");
    EXPECT_EQ(axes.at("4"), "Water balance of the catchments: A001; A002; A003");
    binary_description = run.out;
  }

  const std::map<std::string, std::vector<double>> table = {
      // precipitation, inflow, ET, interception, depression loss, outflow, storage change
      {"A001", {755.0, 0.0, 300.1, 86.9, 64.5, 276.2, 27.2}},
      {"A002", {961.8, 0.0, 372.6, 93.5, 78.8, 331.2, 85.7}},
      {"A003", {655.0, 482.2, 289.4, 70.2, 138.3, 613.6, 25.7}}};
  const std::map<std::string, std::string> balance = described(binary_description, "balance");
  ASSERT_EQ(balance.size(), 3u) << binary_description;
  for (const auto& [key, expected] : table) {
    const std::vector<std::string> terms = split(balance.at(key), ';');
    ASSERT_EQ(terms.size(), expected.size()) << balance.at(key);
    for (size_t i = 0; i < terms.size(); ++i) {
      const double v = std::atof(terms[i].substr(terms[i].find_last_of(' ') + 1).c_str());
      EXPECT_NEAR(v, expected[i], 0.2) << key << ":" << terms[i];
    }
  }
}

// Chosen elements draw only their hydrographs; an element without an
// outflow column is refused with its key.
TEST_F(ResultScriptsRun, ThePlotScriptDrawsTheChosenElements) {
  const fs::path png = text("chosen.png");
  const Outcome one = run_python({script("plot_results.py"), text("Demo.WEL").string(), "-o", png.string(),
                                  "--elements", "s001", "--describe"},
                                 text("chosen.out"));
  ASSERT_EQ(one.code, 0) << one.out;
  EXPECT_EQ(described(one.out, "axes")["2"], "Hydrographs: S001_1AB Channel 1");
  const Outcome bad = run_python({script("plot_results.py"), text("Demo.WEL").string(), "-o", png.string(),
                                  "--elements", "A001,X999"},
                                 text("bad.out"));
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.out.find("X999"), std::string::npos) << bad.out;
}

// A generated system "Basin" of two catchments and a channel, binary
// results, no reservoir: the figure beside the results under the system's
// name, with the precipitation, the hydrographs and the water balance only
// (the channel's volume column is no reservoir's content).
TEST_F(ResultScriptsRun, ThePlotScriptDrawsASystemWithoutAReservoir) {
  TempDir dir;
  const fs::path proj = dir.path() / "basin";
  const Outcome made = run_python({script("make_catchment_project.py"), proj.string(), "--catchments", "2", "--hydrotopes",
                                   "1", "--no-reservoir", "--steps", "48", "--system", "Basin", "--binary"},
                                  dir.path() / "make.out");
  ASSERT_EQ(made.code, 0) << made.out;
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const Outcome run = run_python({script("plot_results.py"), (proj / "Basin.WBL").string(), "--describe"},
                                 dir.path() / "plot.out");
  ASSERT_EQ(run.code, 0) << run.out;
  const auto [width, height] = png_size(TempDir::read((proj / "Basin.Results.png").string()));
  EXPECT_EQ(described(run.out, "figure")[(proj / "Basin.Results.png").string()],
            std::to_string(width) + "x" + std::to_string(height));
  const std::map<std::string, std::string> axes = described(run.out, "axes");
  EXPECT_EQ(axes,
            (std::map<std::string, std::string>{
                {"1", "Precipitation of the catchments (daily, area-weighted): precipitation; y inverted"},
                {"2", "Hydrographs: A001_1AB Catchment 1; A002_1AB Catchment 2; S001_1AB Channel 1; "
                      "P001 (inflow) Gauge; ZPG1 (inflow) Basin outlet"},
                {"3", "Water balance of the catchments: A001; A002"}}));
}

}  // namespace result_scripts
}  // namespace
