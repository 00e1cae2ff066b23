// A Monte-Carlo job that generates before it simulates, tests/e2e/generator/:
// the project of tests/e2e/montecarlo/ with QGeneration=J and a Demo.MCS.
//   Mode 4 from 01.01.2001, twelve months, eleven sets. The monthly means
//   are M(m) = m/4 with StdAbw 0, skew 0, r(1) 0.5 and NMarkov 1, so every
//   set is the same: v(1) = M(1) + 0.5 (Q(t-1) − M(12)) and
//   v(s) = M(s) + 0.5 (v(s−1) − M(s−1)) (a lag month without deviation
//   takes the plain difference). The measured series gives Q(t-1) = 4.0
//   (December 2000), so the deviations from the means are 0.5, 0.25, …:
//   0.75 0.75 0.875 1.0625 1.28125 1.515625 1.7578125 2.00390625
//   2.251953125 2.5009765625 2.75048828125 3.000244140625.
//   The sets file is the loop's input: E001 writes 10 times the values as
//   the file shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr double kSet[12] = {0.75,     1.0 * 0.75, 0.875,       1.0625,       1.28125,        1.515625,
                             1.7578125, 2.00390625, 2.251953125, 2.5009765625, 2.75048828125, 3.000244140625};

std::string f83(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.3f", v);
  return b;
}

struct GenJob {
  fs::path dir;
  qx::test::QuelixJob result;
  std::string file(const std::string& name) const { return TempDir::read((dir / name).string()); }
  std::vector<std::string> lines(const std::string& name) const { return lines_of(file(name)); }
  // The log's entries of a kind ("PROGRESS", "INFO", "ERROR").
  std::vector<std::string> log(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& l : lines("Demo.log")) {
      const std::string tag = ";" + kind + ";";
      const size_t at = l.find(tag);
      if (at != std::string::npos && at < 30) out.push_back(l.substr(at + tag.size()));
    }
    return out;
  }
};

class GeneratorRun : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { delete dir_; }
  // A copy of the project with its Demo.MCS replaced (when given) and the
  // measured monthly series: Sep 2000 .. Jan 2001 with 1 .. 5, each value
  // holding to the next stamp.
  static GenJob run(const std::string& name, const std::string& mcs = "",
                    const std::vector<std::pair<std::string, std::string>>& files = {}, int months = 6) {
    if (!dir_) dir_ = new TempDir();
    const fs::path p = dir_->path() / name;
    fs::copy(fs::path(QX_TEST_DIR) / "generator", p, fs::copy_options::recursive);
    if (!mcs.empty()) {
      // Another mode: the loop takes its records from the montecarlo project's file.
      qx::test::write_text_file(p / "Demo.MCS", mcs);
      std::string lop = TempDir::read((p / "Demo.lop").string());
      lop.replace(lop.find("InputDatei=sets.txt"), 19, "InputDatei=cycle_values.txt");
      qx::test::write_text_file(p / "Demo.lop", lop);
    }
    for (const auto& [f, text] : files) qx::test::write_text_file(p / f, text);
    std::vector<double> dates;
    std::vector<float> values;
    for (int i = 0; i < months; ++i) {
      dates.push_back(qx::DATE_JOIN(2000 + (8 + i) / 12, (8 + i) % 12 + 1, 1, 0, 0));
      values.push_back(static_cast<float>(i < 5 ? i + 1 : 5));
    }
    EXPECT_GT(qx::BIN_WRITESERIES(31999, (p / "measured.bin").string(), false, months, dates, values), 0);
    qx::FILE_CLOSE(31999);
    return GenJob{p, qx::test::run_quelix_process(p)};
  }
  static std::string crlf(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
  }
  static TempDir* dir_;
};

TempDir* GeneratorRun::dir_ = nullptr;

TEST_F(GeneratorRun, ForecastSetsAreTheLoopsInput) {
  const GenJob j = run("mode4");
  ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.err");
  std::vector<std::string> progress;
  for (const std::string& t : j.log("PROGRESS"))
    if (t.find("Zuflussgenerierung") != std::string::npos) progress.push_back(t);
  EXPECT_EQ(progress, (std::vector<std::string>{" -PreProcess - Input stoch. Zuflussgenerierung lesen ...",
                                                " -PreProcess - Input stoch. Zuflussgenerierung pruefen ...",
                                                " -PreProcess - stoch. Zuflussgenerierung Start ...",
                                                " -PreProcess - stoch. Zuflussgenerierung Berechnung ...",
                                                " -PreProcess - stoch. Zuflussgenerierung erfolgreich ..."}));
  const std::vector<std::string> info = j.log("INFO");
  const std::string t1 = "PreProcess - Zuflussgenerierung - Zufluss t-1 (Monatsmittelwert) [m\xB3/s]:   4.000";
  EXPECT_NE(std::find(info.begin(), info.end(), t1), info.end()) << j.file("Demo.log");

  const std::vector<std::string> sets = j.lines("sets.txt");
  ASSERT_EQ(sets.size(), 12u);
  EXPECT_EQ(sets[0], "Startmonat:   1");
  std::string line;
  for (double v : kSet) line += " " + f83(v);
  for (int s = 1; s <= 11; ++s) {
    char n[8];
    std::snprintf(n, sizeof n, " %5d", s);
    EXPECT_EQ(sets[static_cast<size_t>(s)], n + line);
  }
  // The ensemble's statistics: its rows carry the one value of each month.
  const std::string stat = j.file("sets_stat.txt");
  EXPECT_NE(stat.find("0.750"), std::string::npos) << stat;
  EXPECT_NE(stat.find("3.000"), std::string::npos);

  // E001: ten times the set's values in every run.
  const std::vector<std::string> out = j.lines("E001_1AB.txt");
  ASSERT_EQ(out.size(), 2u + 11u);
  for (size_t r = 2; r < out.size(); ++r) {
    std::vector<double> v;
    std::istringstream in(out[r]);
    double x = 0;
    while (in >> x) v.push_back(x);
    ASSERT_GE(v.size(), 13u) << out[r];
    // The loop reads the values as the file shows them, with 3 decimals.
    for (int m = 0; m < 12; ++m)
      EXPECT_NEAR(v[static_cast<size_t>(v.size() - 12 + m)], 10.0 * std::stod(f83(kSet[m])), 1e-3) << m;
  }
}

TEST_F(GeneratorRun, ForecastSetsWithDeviation) {
  std::string q = "Monat Mittel StdAbw Schiefe R0 R1 R2 R3 A1 A2 A3 NMarkov\r\n";
  for (int m = 1; m <= 12; ++m) q += std::to_string(m) + " 2.0 0.3 0.0 1.0 0.5 0.0 0.0 1.0 0.0 0.0 1\r\n";
  const GenJob j = run("mode4sd", "", {{"qmon.txt", q}});
  ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.err");
  const std::vector<std::string> sets = j.lines("sets.txt");
  ASSERT_EQ(sets.size(), 12u);
  const std::vector<std::string> out = j.lines("E001_1AB.txt");
  ASSERT_EQ(out.size(), 13u);
  // Run r takes set r: E001 is ten times its values.
  for (int r = 1; r <= 11; ++r) {
    std::istringstream s(sets[static_cast<size_t>(r)]), e(out[static_cast<size_t>(r + 1)]);
    std::vector<double> sv, ev;
    double x = 0;
    while (s >> x) sv.push_back(x);
    while (e >> x) ev.push_back(x);
    ASSERT_EQ(sv.size(), 13u);
    ASSERT_GE(ev.size(), 13u);
    for (int m = 0; m < 12; ++m)
      EXPECT_NEAR(ev[ev.size() - 12 + static_cast<size_t>(m)], 10.0 * sv[static_cast<size_t>(m + 1)], 6e-3);
  }
  EXPECT_NE(sets[1], sets[2]);
}

TEST_F(GeneratorRun, FloodWaveSetsFromAParameterFile) {
  const std::string mcs = crlf(
      {"[SETTINGS]", "Section=GEN", "Mode=1", "[GEN]", "OutputFile=o.txt", "Titel=T", "SimStart=01.01.2001 00:00",
       "SimEnd=02.01.2001 00:00", "Zschr_min=60", "NCount=3", "NParameter=5", "NWellen=1", "NPafReader=1",
       "MaxIteration=5", "tA_MinZeit_min=60", "tA_Multiplikator=1.0", "dQ_HQ_QBasis=0.5", "[PAFREADER1]",
       "PafFile=waves.txt", "Aktiv=J", "[PARAMETER1]", "Name=HQ", "FormelName=FHQ", "Berechnungsart=4", "Rang=1",
       "PafReaderID=1", "ParaName=HQ", "MinGrenzwert=0", "MaxGrenzwert=1000", "Dezimalstellen=2", "[PARAMETER2]",
       "Name=tA", "FormelName=FtA", "Berechnungsart=4", "Rang=2", "PafReaderID=1", "ParaName=tA", "MinGrenzwert=0",
       "MaxGrenzwert=100", "[PARAMETER3]", "Name=a", "FormelName=Fa", "Berechnungsart=4", "Rang=3", "PafReaderID=1",
       "ParaName=a", "MinGrenzwert=0", "MaxGrenzwert=10", "[PARAMETER4]", "Name=B", "FormelName=FB",
       "Berechnungsart=4", "Rang=4", "PafReaderID=1", "ParaName=B", "MinGrenzwert=0", "MaxGrenzwert=1",
       "[PARAMETER5]", "Name=C", "FormelName=FC", "Berechnungsart=4", "Rang=5", "PafReaderID=1", "ParaName=C",
       "MinGrenzwert=0", "MaxGrenzwert=10", "[WELLE1]", "OutputFile=w1.txt", "Name=W1", "WellenTyp=1",
       "QMax1_m3s=80", "QBasis_m3s=5", "HQ_Rang=1", "tA_Rang=2", "man_Rang=3", "mab1_Rang=4", "RETb_Rang=5"});
  const std::string values = "# waves\r\n*SCE1ZU Nr HQ tA a B C\r\n1 50 6 2 0.2 3\r\n2 40 5 2 0.2 3\r\n3 60 6 2 0.2 3\r\n";
  const GenJob j = run("mode1", mcs, {{"waves.txt", values}});
  ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.err") << j.file("Demo.log");
  const std::vector<std::string> l = j.lines("w1.txt");
  ASSERT_EQ(l.size(), 14u) << j.file("w1.txt");
  EXPECT_EQ(l[0], "#W1" + std::string(510, ' '));
  EXPECT_EQ(l[1], "#Werte generiert:       3");
  EXPECT_EQ(l[2], "#benutzt:");
  EXPECT_EQ(l[3], "#PARAMETER Name FormelName Rang");
  EXPECT_EQ(l[4], "#  1: HQ FHQ   1");
  EXPECT_EQ(l[9], "# - [m\xB3/s] [h] [-] [-] [-] [m3] [m3] [m3] [-]");
  EXPECT_EQ(l[10], "*SCE1ZU SceNr HQ tA Anstieg Abstieg1 RETb VolDirekt VolAblauf VolGesamt SceNr");
  EXPECT_EQ(l[11].substr(0, 34), "       1       50.000        6.000");
  EXPECT_EQ(l[12].substr(0, 34), "       2       40.000        5.000");
  EXPECT_EQ(l[13].substr(0, 34), "       3       60.000        6.000");
  EXPECT_EQ(l[13].substr(34, 78),
            "        2.000        0.200        3.000        5.000        0.000        0.000");
  EXPECT_EQ(l[13].substr(l[13].size() - 8), "       3");
}

TEST_F(GeneratorRun, SeriesModes) {
  const std::string qmon = "[QMONAT1]\r\nInputFile=qmon.txt\r\nInputBinFile=measured.bin\r\nOutputFile=out.txt\r\n"
                           "OutputStatFile=stat.txt\r\nInterpretation=2\r\nQ(t-1)=4.0\r\nQ(t-2)=1.0\r\nQ(t-3)=1.0\r\n";
  const auto mcs = [&](int mode, const std::string& more) {
    return "[SETTINGS]\r\nSection=G\r\nMode=" + std::to_string(mode) + "\r\n[G]\r\nNCount=3\r\nNCountProg=1\r\n" +
           more + qmon;
  };
  {
    const GenJob j = run("mode2", mcs(2, "NQMonat=1\r\nSimStart=01.01.2001 00:00\r\nSimEnd=01.01.2002 00:00\r\n"));
    ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.log");
    const std::vector<std::string> l = j.lines("stat.txt");
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[0], "Monat QM QStd CS Korrel RegM RegB");
    EXPECT_EQ(l[1].substr(0, 14), "    1    0.750");
  }
  {
    const std::string yearly =
        "[SETTINGS]\r\nSection=G\r\nMode=3\r\n[G]\r\nOutputFile=years.txt\r\nNQJahr=1\r\nZschr_min=1440\r\n"
        "SimStart=01.01.2001 00:00\r\nSimEnd=01.01.2004 00:00\r\n[QJAHR1]\r\nInputFile=qjahr.txt\r\n"
        "OutputFile=ystat.txt\r\nOutputStatFile=ystat2.txt\r\n";
    const GenJob j = run("mode3", yearly,
                         {{"qjahr.txt", "Jahr Mittel StdAbw Schiefe R0 R1 R2 R3\r\n1 7.5 0.0 0.0 1.0 0.0 0.0 0.0\r\n"}, {"ystat.txt", ""}});
    ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.log");
    const std::vector<std::string> l = j.lines("years.txt");
    ASSERT_EQ(l.size(), 7u) << j.file("years.txt");
    EXPECT_EQ(l[1], "*Werte generiert:       3");
    EXPECT_EQ(l[2], "* Jahresreihen mit Abflusswerten");
    EXPECT_EQ(l[3], "01.01.2001 00:00     7.500");
    EXPECT_EQ(j.lines("ystat.txt")[1], "Jahreswerte: ");
  }
  {
    // Mode 5, one year from December 2000 over the environment's twelve
    // months: the forecast of December is 3 + 0.5 (3 − 2.75) = 3.125 against
    // 4 measured; each later month m is m/4 + 0.5 (v − M(m − 1)) against 5.
    const GenJob j = run("mode5", mcs(5, "NQMonat=1\r\nSimStart=01.12.2000 00:00\r\nSimEnd=01.12.2001 00:00\r\n"),
                         {}, 30);
    ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.log");
    const std::vector<std::string> l = j.lines("out.txt");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "Startmonat:  12");
    std::string year = "     1    0.875";
    double v = 3.125;
    for (int m = 1; m <= 11; ++m) {
      v = m / 4.0 + 0.5 * (v - (m == 1 ? 3.0 : (m - 1) / 4.0));
      year += " " + f83(5.0 - v);
    }
    EXPECT_EQ(l[1], year);
    EXPECT_FALSE(j.lines("stat.txt").empty());
  }
  {
    const GenJob j = run("mode6", mcs(6, "NQMonat=1\r\nSimStart=01.01.2001 00:00\r\nSimEnd=01.01.2002 00:00\r\n"));
    ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.log");
    const std::vector<std::string> l = j.lines("out.txt");
    ASSERT_EQ(l.size(), 4u);  // the heading, December to February
    EXPECT_EQ(l[0], "  Datum Qorg QM Qauto Qzufall ");
    // December: 4 − 3 = 1, explained 0.5 · (3 − 2.75) = 0.125.
    EXPECT_EQ(l[1], " 01.12.2000 00:00    4.000    3.000    0.125    0.875");
  }
}

TEST_F(GeneratorRun, ASettingsFileWithoutModeFails) {
  const GenJob j = run("nomode", "[SETTINGS]\r\nSection=G\r\n[G]\r\nNCount=3\r\n");
  EXPECT_EQ(j.result.exit_code, 1);
  const std::vector<std::string> errors = j.log("ERROR");
  bool mode = false;
  for (const std::string& e : errors) mode = mode || e.find("Mode") != std::string::npos;
  EXPECT_TRUE(mode) << j.file("Demo.log");
  EXPECT_NE(j.file("Demo.err").find("15"), std::string::npos) << j.file("Demo.err");
}

}  // namespace
