// A whole job on a project with a reservoir: its file of every record
// kind (a limit, a surface function, a release of a sequence, one bounded by
// the limit, a dependent release and the start quality), release sequences
// and function tables, over a day of hourly steps. The dependent release
// cuts the sequence release at every step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_fixture.h"
#include "support/message_numbers.h"
#include "support/network_lines.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/text_lines.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// One fixed-column statement line of the function file.
std::string reservoir_fkt_line(std::string_view kensys, std::string_view fktkng, std::string_view x,
                               std::string_view y, char type = '1') {
  std::string l(85, ' ');
  l.replace(3, kensys.size(), kensys);
  l.replace(32, fktkng.size(), fktkng);
  if (!fktkng.empty()) {
    l.replace(38, 1, 1, type);
    l.replace(74, 11, " 1. 1 00:00");
  }
  l.replace(59 - x.size(), x.size(), x);
  l.replace(68 - y.size(), y.size(), y);
  return l + "\r\n";
}

class ReservoirRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    put("Demo.SYS", qx::test::sys_file({{.key = "P001", .out1 = "P003", .name = "Spring"},
                                        {.key = "P002", .out1 = "P003", .name = "Brook"},
                                        {.key = "P003", .out1 = "T001", .name = "Junction"},
                                        {.key = "T001", .out1 = "ZPG1", .name = "Lake"},
                                        {.key = "ZPG1", .name = "Outlet"}}));
  }
  void put(const std::string& name, const std::string& text) const {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }

  TempDir dir_;
  fs::path proj_;
};

// T001 (start 500, capacity 1000 thousand m3) releases to ZPG1 QAA, the
// sequence 1.5, 2.0 (its last value holding), and QAB 0.5 m3/s bounded by
// the limit GAA (twice the content's share of the capacity, at least 0.1);
// both tables give the full value above 0.1 % of the capacity. The
// dependent release: while QAB releases more than 0.2 m3/s and the content
// is below 600 thousand m3 (always), QAA gives up the excess 0.3: 1.2 in
// the first step, 1.7 after. NIQ adds 2 mm/d on the surface (the content
// stays between 250 and 500 thousand m3: 5 to 10 ha).
TEST_F(ReservoirRun, TheDependentReleaseCutsTheSequenceAtEveryStep) {
  using namespace qx::test;
  std::string tal = tal_every_record_file();
  const auto edit = [&tal](const std::string& what, const std::string& by) {
    const size_t p = tal.find(what);
    ASSERT_NE(p, std::string::npos) << what;
    tal.replace(p, what.size(), by);
  };
  edit(" GAA        0.5", " GAA        0.1");
  edit("       100           QAA", "       600           QAA");
  put("Demo.TAL", tal);
  put("Demo.QAB", qab_every_record_file());
  put("Demo.FKT", reservoir_fkt_line("T001", "GAA", "0", "0") + reservoir_fkt_line("", "", "1", "2") +
                      reservoir_fkt_line("T001", "QAA", "0", "0", '6') + reservoir_fkt_line("", "", "0.001", "1") +
                      reservoir_fkt_line("", "", "1", "1") + reservoir_fkt_line("T001", "QAB", "0", "0") +
                      reservoir_fkt_line("", "", "0.001", "1") + reservoir_fkt_line("", "", "1", "1"));
  std::string all = file("Demo.ALL");
  all.replace(all.find("Wel=0"), 5, "Wel=1\r\nDecimals=6");
  put("Demo.ALL", all);
  const QuelixJob job = run_quelix_process(dir_.path());
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err") << file("Demo.log");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  const Series s = series_of(file("Demo.WEL"));
  for (const char* c : {"T001_QAA", "T001_QAB", "T001_NIQ", "T001_1ZU", "T001_VOL"})
    ASSERT_EQ(s.values.count(c), 1u) << c << "\n" << lines_of(file("Demo.WEL")).at(1);
  const std::vector<double>& qaa = s["T001_QAA"];
  ASSERT_EQ(qaa.size(), 25u);
  double V = 500.0;
  for (size_t k = 0; k < qaa.size(); ++k) {
    const double cut = (k == 0 ? 1.5 : 2.0) - 0.3;
    EXPECT_NEAR(qaa[k], cut, 1e-6) << s.dates[k];
    EXPECT_NEAR(s["T001_QAB"][k], 0.5, 1e-6) << s.dates[k];
    // Rain of 2 mm/d: 2e-3 m * 1e4 m2/ha / 86400 s = 2.3148e-4 m3/s per
    // ha, on the area at the content at the start of the step: 20 ha times
    // its share of the capacity.
    EXPECT_NEAR(s["T001_NIQ"][k], 2.3148e-4 * 20.0 * V / 1000.0, 2e-6) << s.dates[k];
    V += 3.6 * (s["T001_1ZU"][k] + s["T001_NIQ"][k] - qaa[k] - s["T001_QAB"][k]);
    EXPECT_NEAR(s["T001_VOL"][k], V, 1e-4 * static_cast<double>(k + 1)) << s.dates[k];
  }
}

}  // namespace
