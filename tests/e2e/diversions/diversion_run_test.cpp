// Whole jobs of the example catchments with two diversions: V001 below
// A001 by a threshold of 0.05 m3/s, outlet 1 to A003 on the main river and
// outlet 2 a relief into A002; V002 below A002 by a curve whose last point
// (0.02, 0.012) lies below the flood inflows, outlet 1 to A003 and outlet 2
// to the gauge P001. The water balance of both diversions closes at every
// step, the downstream catchments receive the split, the maxima report
// notes the extrapolated curve, and a warm start reads the diversions'
// blocks back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// The columns of a text result series by name, one value per row.
std::map<std::string, std::vector<double>> diversion_columns(const std::string& text) {
  const std::vector<std::string> l = lines_of(text);
  std::map<std::string, std::vector<double>> out;
  if (l.size() < 4) return out;
  std::vector<std::string> head;
  std::istringstream h(l[1]);
  for (std::string w; h >> w;) head.push_back(w);
  for (size_t i = 3; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    std::string date, time, w;
    in >> date >> time;
    for (size_t c = 1; c < head.size() && in >> w; ++c) out[head[c]].push_back(std::atof(w.c_str()));
  }
  return out;
}

class DiversionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_demo_project(dir_);
    for (const char* name : {"Demo.SYS", "Demo.VER"})
      fs::copy_file(fs::path(QX_TEST_DIR) / "diversions" / name, proj_ / name, fs::copy_options::overwrite_existing);
    // The catchments above the diversions hand their components to them.
    std::string ezg = file("Demo.EZG");
    for (const char* to : {"V001", "V002"}) {
      const std::string from = "A003 A003 A003 A003 A003 A003";
      const size_t p = ezg.find(from);
      ASSERT_NE(p, std::string::npos);
      std::string by;
      for (int i = 0; i < 6; ++i) by += std::string(i ? " " : "") + to;
      ezg.replace(p, from.size(), by);
    }
    write("Demo.EZG", ezg);
    qx::test::three_months_six_decimals(proj_);
  }
  void write(const std::string& name, const std::string& text) {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run(const std::string& abz) {
    write("Demo.abz", abz);
    return qx::test::run_quelix_process(proj_);
  }
  // The maxima report's note lines of extrapolated curves.
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(file("Demo.MAX")))
      if (l.find("lineare Extrapolation") != std::string::npos) out.push_back(l);
    return out;
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(DiversionRun, SplitsCloseTheBalanceAndAWarmStartReadsTheBlocks) {
  const qx::test::QuelixJob job = run(
      "[SETTINGS]\r\nName=Diversions\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
      "[WRITE]\r\nNDate=1\r\n01.12.2000 00:00\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  auto c = diversion_columns(file("Demo.WEL"));
  for (const char* k : {"A001_1AB", "V001_1ZU", "V001_1AB", "V001_2AB", "A002_1ZU", "A002_1AB", "V002_1ZU",
                        "V002_1AB", "V002_2AB", "A003_1ZU"})
    ASSERT_EQ(c[k].size(), 92u * 24u + 1u) << k;  // 1 October to 1 January 00:00, hourly
  // Every value is written with 6 decimals: a sum of two differs from its
  // terms' sum by at most 1.5e-6.
  const double tol = 2e-6;
  int diverted = 0;
  double in = 0.0, out1 = 0.0, out2 = 0.0;
  for (size_t i = 0; i < c["V001_1ZU"].size(); ++i) {
    SCOPED_TRACE(i);
    const double q = c["V001_1ZU"][i];
    ASSERT_NEAR(q, c["A001_1AB"][i], tol);
    ASSERT_NEAR(c["V001_1AB"][i] + c["V001_2AB"][i], q, tol);
    ASSERT_NEAR(c["V001_2AB"][i], std::max(0.0, q - 0.05), tol);
    ASSERT_NEAR(c["A002_1ZU"][i], c["V001_2AB"][i], tol);
    ASSERT_NEAR(c["V002_1ZU"][i], c["A002_1AB"][i], tol);
    ASSERT_NEAR(c["V002_1AB"][i] + c["V002_2AB"][i], c["V002_1ZU"][i], tol);
    ASSERT_GE(c["V002_1AB"][i], 0.0);
    ASSERT_GE(c["V002_2AB"][i], 0.0);
    ASSERT_NEAR(c["A003_1ZU"][i], c["V001_1AB"][i] + c["V002_1AB"][i], tol);
    if (c["V001_2AB"][i] > 0.0) ++diverted;
    in += q;
    out1 += c["V001_1AB"][i];
    out2 += c["V001_2AB"][i];
  }
  // The flood passes the threshold, and the whole run's volumes close.
  EXPECT_GT(diverted, 0);
  EXPECT_NEAR(in, out1 + out2, tol * static_cast<double>(c["V001_1ZU"].size()));
  EXPECT_EQ(notes(), std::vector<std::string>{
                         "     lineare Extrapolation der Kennlinie(n) wegen zu hoher Wasserstaende bei ... V002"});

  // The saved blocks: the threshold diversion's line alone, the curve
  // diversion's flag set twice.
  const std::vector<std::string> state = lines_of(TempDir::read((proj_ / "States" / "Base.20001201").string()));
  const auto at = std::find(state.begin(), state.end(), "[V002]");
  ASSERT_NE(at, state.end());
  ASSERT_NE(at + 1, state.end());
  EXPECT_EQ(*(at + 1), "LKNLExpol                            T                    T");
  const auto v1 = std::find(state.begin(), state.end(), "[V001]");
  ASSERT_NE(v1, state.end());
  ASSERT_NE(v1 + 1, state.end());
  EXPECT_EQ((v1 + 1)->substr(0, 1), "[");

  // A warm start with a curve that the inflows never leave: the note comes
  // from the flag read back with the block; a flag saved false gives none.
  write("Demo.VER", "   V001     1     0.05\r\n   V002     3" + std::string(38, ' ') + "0.0   0.0\r\n" +
                        std::string(52, ' ') + "10     8\r\n");
  const std::string warm = "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001201\r\n";
  const qx::test::QuelixJob again = run(warm);
  ASSERT_EQ(again.exit_code, 0) << again.out << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("Systemstate file: States\\Base.20001201"), std::string::npos);
  EXPECT_EQ(notes().size(), 1u);
  std::string saved = TempDir::read((proj_ / "States" / "Base.20001201").string());
  replace_first(saved, "LKNLExpol                            T                    T",
          "LKNLExpol                            F                    F");
  std::ofstream((proj_ / "States" / "Base.20001201").string(), std::ios::binary) << saved;
  const qx::test::QuelixJob cleared = run(warm);
  ASSERT_EQ(cleared.exit_code, 0) << cleared.out << file("Demo.err");
  EXPECT_TRUE(notes().empty());
}

}  // namespace
