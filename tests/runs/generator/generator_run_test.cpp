// The generation run from the settings file: its progress entries, the
// period and steps, the stage's result and the files it leaves closed.
#include <gtest/gtest.h>

#include <sstream>

#include "core/console.h"
#include "core/unit_table.h"
#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;

// Runs the stage from a settings file on disk, with the console captured in a stream and the
// random numbers seeded, so that log, console and wave file can all be checked.
class GenRun : public GeneratorTest {
 protected:
  // The base set-up comes first because the generator and the log it prepares are used here. The
  // entries are consumed last, so a case sees only those of its own run.
  void SetUp() override {
    GeneratorTest::SetUp();
    console_redirect(console_, false);
    gen_set_test_seed(std::pair<int64_t, int64_t>{3, 4});
    one_generator();
    new_entries();
  }
  // The seed is taken back before the base tear-down; otherwise it would stay set for cases of
  // other fixtures.
  void TearDown() override {
    gen_set_test_seed(std::nullopt);
    GeneratorTest::TearDown();
  }
  int32_t run() { return STOCHGEN_RUN(1, GEN_SETTINGS_CHANNEL, file()); }
  // Mode 1 over one day in steps of 15 minutes: one type-1 wave of five
  // ranks drawn uniformly, `extra` lines added to the generator section.
  void mode1(std::vector<std::string> extra = {}, std::vector<std::string> objects = {}) {
    std::vector<std::string> l = {"[SETTINGS]", "Section=GEN", "Mode=1", "[GEN]", "OutputFile=o.txt", "Titel=T",
                                  "SimStart=01.01.2000 00:00", "SimEnd=02.01.2000 00:00", "Zschr_min=15",
                                  "NCount=4", "NParameter=5", "NWellen=1", "tA_MinZeit_min=60",
                                  "tA_Multiplikator=1.0", "dQ_HQ_QBasis=0.5", "MaxIteration=10"};
    // `extra` has to come before the first [PARAMETER] heading to belong to [GEN].
    l.insert(l.end(), extra.begin(), extra.end());
    // Ordered by rank, matching the ranks in [WELLE1]: HQ 40 to 60, tA 5 to 7, man 1.5 to 2.5,
    // mab1 0.1 to 0.3, RETb 2 to 4. Reordering one list without the other would give the wave the
    // wrong values.
    const std::vector<std::pair<double, double>> ranges{{40, 60}, {5, 7}, {1.5, 2.5}, {0.1, 0.3}, {2, 4}};
    for (int k = 1; k <= 5; ++k) {
      const std::string n = std::to_string(k);
      for (const std::string& s : std::vector<std::string>{"[PARAMETER" + n + "]", "Name=P" + n, "FormelName=F" + n, "Berechnungsart=1", "VerteilungID=99",
            "Rang=" + n, "Dezimalstellen=2", "MinGrenzwert=" + std::to_string(ranges[k - 1].first),
            "MaxGrenzwert=" + std::to_string(ranges[k - 1].second)})
        l.push_back(s);
    }
    for (const std::string s :
         {"[WELLE1]", "OutputFile=w1.txt", "Name=W1", "WellenTyp=1", "QMax1_m3s=80", "QBasis_m3s=5", "HQ_Rang=1",
          "tA_Rang=2", "man_Rang=3", "mab1_Rang=4", "RETb_Rang=5"})
      l.push_back(s);
    // These lines follow the wave section, so each object has to start with its own heading.
    l.insert(l.end(), objects.begin(), objects.end());
    settings(l);
  }
  std::ostringstream console_;
};

TEST_F(GenRun, ModeOneOverOneDay) {
  mode1();
  EXPECT_EQ(run(), 1);
  // One day in steps of 15 minutes: 24 · 60 / 15 = 96.
  EXPECT_EQ(GEN_GET(1)->NSteps, 96);
  std::vector<std::string> progress;
  // Keeps only the stage's own entries; those of the settings reader, which also go to PROGRESS,
  // would otherwise break the exact comparison.
  for (const std::string& t : new_texts("PROGRESS"))
    if (t.rfind("PreProcess - ", 0) == 0 && t.find("Zuflussgenerierung") != std::string::npos) progress.push_back(t);
  EXPECT_EQ(progress, (std::vector<std::string>{"PreProcess - Input stoch. Zuflussgenerierung lesen ...",
                                                "PreProcess - Input stoch. Zuflussgenerierung pruefen ...",
                                                "PreProcess - stoch. Zuflussgenerierung Start ...",
                                                "PreProcess - stoch. Zuflussgenerierung Berechnung ...",
                                                "PreProcess - stoch. Zuflussgenerierung erfolgreich ..."}));
  const std::string c = console_.str();
  EXPECT_NE(c.find(std::string(17, ' ') + "PreProcess - stoch. Zuflussgenerierung Berechnung ..."), std::string::npos);
  // The success entry goes to the log alone, while the calculation entry above is also shown on
  // the console, indented by 17 blanks.
  EXPECT_EQ(c.find("erfolgreich"), std::string::npos);
  // The wave file is complete and closed; the objects stay.
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(WEL_GET(1)->OutputUnit)));
  const std::vector<std::string> l = lines_of(TempDir::read(dir_.file("w1.txt")));
  // Two opening lines, two lines before the parameter list, five parameters, two headings and four
  // sets make 15. Index 10 is therefore the second heading and index 14 the last set.
  ASSERT_EQ(l.size(), 2u + 2u + 5u + 2u + 4u);
  EXPECT_EQ(l[10], "*SCE1ZU SceNr HQ tA Anstieg Abstieg1 RETb VolDirekt VolAblauf VolGesamt SceNr");
  EXPECT_EQ(l[14].substr(0, 8), "       4");
}

TEST_F(GenRun, AFailingStageLogsNoSuccess) {
  mode1();
  // The wave's file in a folder that does not exist.
  std::string t = TempDir::read(file());
  // 17 is the length of the replaced text "OutputFile=w1.txt"; the rest of the line and the file
  // stay as they were.
  t.replace(t.find("OutputFile=w1.txt"), 17, "OutputFile=no/w1.txt");
  dir_.write("Sys.MCS", t);
  EXPECT_EQ(run(), 0);
  for (const std::string& p : new_texts("PROGRESS")) EXPECT_EQ(p.find("erfolgreich"), std::string::npos);
}

TEST_F(GenRun, ModeFourWithoutForecastMonthsAndModeOneWithoutSteps) {
  // The section has its title, period and one monthly object; only the forecast count is 0.
  settings({"[SETTINGS]", "Section=G", "Mode=4", "[G]", "Titel=T", "NQMonat=1", "NCountProg=0",
            "SimStart=01.11.2010 00:00", "SimEnd=01.11.2011 00:00"});
  EXPECT_EQ(run(), 0);
  mode1({"Zschr_min=0"});
  std::string t = TempDir::read(file());
  // Replaces the first Zschr_min line as well. Both lines now say 0, so the result does not depend
  // on which of two equal keys is read.
  t.replace(t.find("Zschr_min=15"), 12, "Zschr_min=0");
  dir_.write("Sys.MCS", t);
  EXPECT_EQ(run(), 0);
}

TEST_F(GenRun, AReaderThatCannotOpenStopsTheLaterOnesAndTheStage) {
  // The second reader's file exists and is valid, so a closed reader 2 can only come from the
  // failure of reader 1.
  dir_.write("p2.txt", "*SCE1ZU X\n1\n");
  mode1({"NPafReader=2"}, {"[PAFREADER1]", "PafFile=none.txt", "Aktiv=J", "[PAFREADER2]", "PafFile=p2.txt", "Aktiv=J"});
  new_entries();
  EXPECT_EQ(run(), 0);
  const std::vector<std::string> errors = new_texts("ERROR");
  // Exactly one error: the second reader was not tried after the first had failed.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("none.txt"), std::string::npos);
  EXPECT_FALSE(PAF_GET(2)->is_open);
  // The stage started: the wave file has its opening lines only.
  EXPECT_EQ(lines_of(TempDir::read(dir_.file("w1.txt"))).size(), 2u);
}

}  // namespace
}  // namespace qx::test
