// Whole jobs of the example catchments draining into the urban area U001
// (source/sink, a constant supply of 2 m3/s, a linear store of 2 h and 25 %
// to outlet 1, a mean demand of 2.02 m3/s), whose outlets feed the
// translation reaches S001 and S002 without delay; they meet at P001. At
// every step the outlets carry 25 % and 75 % of the store's outflow for the
// flow X = 1ZU + 2 entering it, the store starting steady, the deficit is
// what X lacks of the demand, and a job from a mid-run state continues the
// first job exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

// The rows of a text result series: per date text its columns by name.
struct UrbanSeries {
  std::vector<std::string> dates;
  std::map<std::string, std::vector<double>> columns;
  std::map<std::string, std::string> rows;  // date -> the row's text after the date
};

UrbanSeries urban_series(const std::string& text) {
  const std::vector<std::string> l = lines_of(text);
  UrbanSeries s;
  if (l.size() < 4) return s;
  std::vector<std::string> head;
  std::istringstream h(l[1]);
  for (std::string w; h >> w;) head.push_back(w);
  for (size_t i = 3; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    std::string date, time, w;
    in >> date >> time;
    s.dates.push_back(date + " " + time);
    s.rows[date + " " + time] = l[i].substr(std::min<size_t>(17, l[i].size()));
    for (size_t c = 1; c < head.size() && in >> w; ++c) s.columns[head[c]].push_back(std::atof(w.c_str()));
  }
  return s;
}

class UrbanRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_demo_project(dir_);
    for (const char* name : {"Demo.SYS", "Demo.URB", "Demo.TRS"})
      fs::copy_file(fs::path(QX_TEST_DIR) / "urban" / name, proj_ / name, fs::copy_options::overwrite_existing);
    // A003 hands its components to the urban area below it.
    std::string ezg = file("Demo.EZG");
    replace_first(ezg, "T001 T001 T001 T001 T001 T001", "U001 U001 U001 U001 U001 U001");
    write("Demo.EZG", ezg);
    qx::test::three_months_six_decimals(proj_);
  }
  void write(const std::string& name, const std::string& text) { qx::test::write_text_file(proj_ / name, text); }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run(const std::string& abz) {
    write("Demo.abz", abz);
    return qx::test::run_quelix_process(proj_);
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(UrbanRun, SplitOfTheStoreDeficitAndAWarmStart) {
  const qx::test::QuelixJob job = run(
      "[SETTINGS]\r\nName=Urban\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
      "[WRITE]\r\nNDate=1\r\n01.12.2000 00:00\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const UrbanSeries s = urban_series(file("Demo.WEL"));
  auto col = [&](const char* k) -> const std::vector<double>& {
    const auto it = s.columns.find(k);
    static const std::vector<double> none;
    EXPECT_NE(it, s.columns.end()) << k;
    return it != s.columns.end() ? it->second : none;
  };
  const std::vector<double>&a3 = col("A003_1AB"), &zu = col("U001_1ZU"), &q1 = col("U001_1AB"),
                           &q2 = col("U001_2AB"), &def = col("U001_DEF"), &zus = col("U001_ZUS"),
                           &bdg = col("U001_BDG"), &ver = col("U001_VER"), &s1 = col("S001_1AB"),
                           &s2 = col("S002_1AB");
  const size_t n = 92u * 24u + 1u;  // 1 October to 1 January 00:00, hourly
  for (const auto* c : {&a3, &zu, &q1, &q2, &def, &zus, &bdg, &ver, &s1, &s2}) ASSERT_EQ(c->size(), n);

  // The store of X = 1ZU + 2 (constant 2 h, hourly steps), started with
  // the storage whose outflow is X(1); its outflow over a step is what
  // entered less what it gained: R = X + (S - S') / dt with
  // S' = X / k (1 - e) + e S, k = 1 / 7200 s, e = exp(-0.5).
  const double dt = 3600.0, k = 1.0 / 7200.0, e = std::exp(-k * dt);
  // Every value is written with 6 decimals: 1ZU is known to 5e-7, and the
  // store damps what it passes on.
  const double tol = 3e-6;
  double storage = (zu[0] + 2.0) * 7200.0;
  int short_steps = 0;
  double in = 0.0, out = 0.0;
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(s.dates[i]);
    ASSERT_NEAR(zu[i], a3[i], 1e-6);
    const double X = zu[i] + 2.0;
    const double s0 = storage;
    storage = std::max(1e-6, X / k * (1.0 - e) + e * storage);
    const double R = X + (s0 - storage) / dt;
    ASSERT_NEAR(zus[i], 2.0, 1e-6);
    ASSERT_NEAR(q1[i], 0.25 * R, tol);
    ASSERT_NEAR(q2[i], 0.75 * R, tol);
    ASSERT_NEAR(ver[i], q2[i], 1e-6);
    ASSERT_NEAR(bdg[i], 2.02, 1e-6);
    ASSERT_NEAR(def[i], std::max(0.0, 2.02 - X), 2e-6);
    // The reaches pass their inflow on at once.
    ASSERT_NEAR(s1[i], q1[i], 1e-6);
    ASSERT_NEAR(s2[i], q2[i], 1e-6);
    if (def[i] > 0.0) ++short_steps;
    in += X;
    out += q1[i] + q2[i];
  }
  // The demand is not always met, and the whole run closes: what entered is
  // what left plus what the store gained.
  EXPECT_GT(short_steps, 0);
  EXPECT_LT(short_steps, static_cast<int>(n));
  EXPECT_NEAR(in, out + (storage - (zu[0] + 2.0) * 7200.0) / dt, 1e-6 * static_cast<double>(n) + 1e-3);

  // The saved block of U001: its store, equal at both ends of the step.
  const std::vector<std::string> state = lines_of(TempDir::read((proj_ / "States" / "Base.20001201").string()));
  const auto at = std::find(state.begin(), state.end(), "[U001]");
  ASSERT_NE(at, state.end());
  ASSERT_NE(at + 1, state.end());
  EXPECT_EQ((at + 1)->substr(0, 17), "Surb             ");

  // The job from that state continues the first one exactly.
  std::string all = file("Demo.ALL");
  replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=01.12.2000 01:00");
  write("Demo.ALL", all);
  const qx::test::QuelixJob warm = run("[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001201\r\n");
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const UrbanSeries w = urban_series(file("Demo.WEL"));
  ASSERT_EQ(w.dates.size(), 31u * 24u);  // 01.12.2000 01:00 to 01.01.2001 00:00
  for (const std::string& d : w.dates) {
    SCOPED_TRACE(d);
    const auto cold = s.rows.find(d);
    ASSERT_NE(cold, s.rows.end());
    EXPECT_EQ(w.rows.at(d), cold->second);
  }
}

// No outflow of the urban area is ever negative, whatever storage its store
// starts with: a loss-form area that consumes all it keeps sends nothing to
// its store (cold start, the store empty), and a job from a state whose
// storage is negative (-10000 m3, a retention of 0.5 h instead of the 2 h
// the state was written with) first releases nothing while the store
// refills. Unguarded, the first would show -1e-6 / 3600 m3/s at outlet 1
// (the store lifted to its floor of 1e-6 m3), the second about -1.26 m3/s
// at outlet 2: X = 1ZU + 2 = 2.017, k dt = 2, the end storage
// X / k (1 - e^-2) - 10000 e^-2 = 1786 m3, R = X + (-10000 - 1786) / 3600.
TEST_F(UrbanRun, NoOutflowIsNegativeFromAnyStartStorage) {
  auto no_negative = [&](const char* what, UrbanSeries& s) {
    SCOPED_TRACE(what);
    s = urban_series(file("Demo.WEL"));
    for (const char* c : {"U001_1AB", "U001_2AB", "S001_1AB", "S002_1AB"}) {
      const auto it = s.columns.find(c);
      ASSERT_NE(it, s.columns.end()) << c;
      ASSERT_FALSE(it->second.empty());
      for (size_t i = 0; i < it->second.size(); ++i)
        ASSERT_FALSE(std::signbit(it->second[i])) << c << " " << s.dates[i] << " " << it->second[i];
    }
  };
  std::string urb = file("Demo.URB");
  const std::string record = "  0U001     1     2.0                  2.0     2                25.0               0  1";
  // Loss form, the whole inflow kept and all of it consumed (use share 1).
  std::string loss = urb;
  replace_first(loss, record, "  1U001     1     1.0                  2.0     2                25.0               0  1");
  write("Demo.URB", loss);
  const qx::test::QuelixJob cold = run("[SETTINGS]\r\n");
  ASSERT_EQ(cold.exit_code, 0) << cold.out << file("Demo.err");
  UrbanSeries c, w;
  no_negative("loss form, cold", c);
  ASSERT_FALSE(c.dates.empty());
  EXPECT_EQ(c.columns.at("U001_1AB").front(), 0.0);

  // The source/sink area writes a state at 1 December 00:00.
  write("Demo.URB", urb);
  const qx::test::QuelixJob first = run(
      "[SETTINGS]\r\nName=Urban\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
      "[WRITE]\r\nNDate=1\r\n01.12.2000 00:00\r\n");
  ASSERT_EQ(first.exit_code, 0) << first.out << file("Demo.err");
  const fs::path state = proj_ / "States" / "Base.20001201";
  std::vector<std::string> lines = lines_of(TempDir::read(state.string()));
  const auto at = std::find(lines.begin(), lines.end(), "[U001]");
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  ASSERT_EQ((at + 1)->substr(0, 4), "Surb");
  *(at + 1) = "Surb              -1.0000000000000E+04 -1.0000000000000E+04";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  qx::test::write_text_file(state, text);
  std::string quick = urb;
  replace_first(quick, "  2.0     2", "  0.5     2");
  write("Demo.URB", quick);
  std::string all = file("Demo.ALL");
  replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=01.12.2000 01:00");
  write("Demo.ALL", all);
  const qx::test::QuelixJob warm = run("[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001201\r\n");
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  no_negative("negative state storage", w);
  ASSERT_FALSE(w.dates.empty());
  // The store holds -10000 m3 and gains about 2 m3/s: it releases nothing
  // for the first steps and then runs again.
  EXPECT_EQ(w.columns.at("U001_1AB").front(), 0.0);
  EXPECT_EQ(w.columns.at("U001_2AB").front(), 0.0);
  EXPECT_GT(w.columns.at("U001_2AB").back(), 0.0);
}

}  // namespace
