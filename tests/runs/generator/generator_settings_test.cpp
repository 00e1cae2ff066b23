// The generator's settings: [SETTINGS], the generator section of each mode,
// the work arrays and the setters of the simulation environment.
#include <gtest/gtest.h>

#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;
using GenSettings = GeneratorTest;

// A full mode-1 section, of which a case leaves one line out.
std::vector<std::string> mode1(const std::string& leave_out = "") {
  // [GEN] is the last section, so lines that a case appends to the result still belong to it.
  std::vector<std::string> l = {"[SETTINGS]",           "Section=GEN",           "Mode=1",
                                "[GEN]",                "OutputFile=out.txt",    "Titel=Test",
                                "NCount=5",             "NParameter=3",          "SimStart=01.01.2000 00:00",
                                "SimEnd=01.01.2001 00:00", "Zschr_min=60",       "tA_Multiplikator=1.5",
                                "t90Check=J"};
  std::vector<std::string> out;
  // The "=" is part of the comparison, so leaving out a key cannot also drop a longer key that
  // begins with the same letters. An empty name keeps the full section.
  for (const std::string& s : l)
    if (leave_out.empty() || s.rfind(leave_out + "=", 0) != 0) out.push_back(s);
  return out;
}

// With `true` and an empty name the reader opens nothing and looks on the channel as it stands;
// the last case uses this with no file connected.
int32_t read() { return GEN_READ_SETTINGS(1, GEN_SETTINGS_CHANNEL, "", true); }

// The counterpart of read(): `false` and a file name make the settings reader open the file, and
// close it again, itself.
class GenSettingsOpen : public GeneratorTest {
 protected:
  // Reads the file as the settings reader does: opened by the reader itself.
  int32_t read_file() { return GEN_READ_SETTINGS(1, GEN_SETTINGS_CHANNEL, file(), false); }
};

TEST_F(GenSettingsOpen, WithoutSettingsOrSectionTheReadFails) {
  one_generator();
  // Three ways to have no section name: no [SETTINGS] at all, no Section key, and a Section of
  // blanks only. They share one code and one message, so a blank name counts as a missing one.
  for (const auto& lines : {std::vector<std::string>{"[OTHER]", "Section=GEN"},
                            std::vector<std::string>{"[SETTINGS]", "Mode=1"},
                            std::vector<std::string>{"[SETTINGS]", "Section=  ", "Mode=1"}}) {
    settings(lines);
    new_entries();
    EXPECT_EQ(read_file(), GEN_RC_BAD_KEY);
    EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"\"SETTINGS\" kann nicht gelesen werden!"});
  }
  // The file is closed again by the reader that opened it.
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(GEN_SETTINGS_CHANNEL)));
}

TEST_F(GenSettingsOpen, AMissingFileOrGeneratorFails) {
  one_generator();
  new_entries();
  // Nothing has been written to the path yet; the settings file follows only after this call.
  EXPECT_EQ(read_file(), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"\"" + file() + w("\" kann nicht geöffnet werden!")});
  settings(mode1());
  // The file is valid now, so the code comes from the missing generator 2. This reader reports it
  // by code alone and logs nothing.
  EXPECT_EQ(GEN_READ_SETTINGS(2, GEN_SETTINGS_CHANNEL, file(), false), GEN_RC_INVALID);
  EXPECT_TRUE(new_entries().empty());
}

TEST_F(GenSettingsOpen, AMissingModeIsModeZeroAndReadsNothingMore) {
  one_generator();
  // [GEN] offers NCount=5, but with Mode at 0 the section is not read and the count stays 0. The
  // section name is still stored, and the call succeeds.
  settings({"[SETTINGS]", "Section=GEN", "[GEN]", "NCount=5"});
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(GEN_GET(1)->Mode, 0);
  EXPECT_EQ(GEN_GET(1)->NCount, 0);
  EXPECT_EQ(generator_state().section.view(), "GEN");
}

TEST_F(GenSettingsOpen, ModeOneReadsTheWholeSection) {
  one_generator();
  // Values set beforehand show what mode 1 does with them: the title is replaced by the file's,
  // and NCountProg goes back to 0 although the section has no such key.
  GEN_SET_CHAR(1, "Titel", "From the environment");
  GEN_SET_INT(1, "NCountProg", 12);
  settings(mode1());
  EXPECT_EQ(read_file(), 1);
  const GenRecord* g = GEN_GET(1);
  EXPECT_EQ(g->Mode, 1);
  EXPECT_EQ(g->OutputFile.view(), "out.txt");
  EXPECT_EQ(g->Titel.view(), "Test");  // the file's title replaces the environment's
  EXPECT_EQ(g->NCountProg, 0);
  EXPECT_EQ(g->NCount, 5);
  EXPECT_EQ(g->NParameter, 3);
  EXPECT_EQ(g->SimStart.view(), "01.01.2000 00:00");
  EXPECT_EQ(g->Zschr_min, 60);
  EXPECT_EQ(g->tA_Multiplikator, 1.5f);
  EXPECT_TRUE(g->t90Check);
  // Not named: the creation values stay, MaxIteration falls back to 0.
  EXPECT_EQ(g->Faktor_tA_deltaMax, 0.5f);
  EXPECT_EQ(g->GanglSpreiz_min, 2);
  EXPECT_EQ(g->Faktor_Volab_Volan, 5.0f);
  EXPECT_EQ(g->MaxIteration, 0);
  // NValues 0 allocates nothing.
  EXPECT_FALSE(generator_state().sngl_allocated || generator_state().dble_allocated);
}

TEST_F(GenSettingsOpen, ARequiredTextOfModeOneMissingOrBlankFails) {
  for (const char* key : {"OutputFile", "Titel", "SimStart", "SimEnd"}) {
    SCOPED_TRACE(key);
    // Each key gets a fresh job and a newly opened log, with the count of seen entries set back to
    // match, so an error of one pass cannot be taken for that of the next.
    fresh_job();
    ASSERT_TRUE(LOG_OPEN(log_unit_, dir_.file("Sys.log"), "test"));
    entries_seen_ = 0;
    one_generator();
    settings(mode1(key));
    new_entries();
    EXPECT_EQ(read_file(), GEN_RC_BAD_KEY);
    EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"\"GEN\" kann nicht gelesen werden!"});
    // The second variant removes the key's line and appends it again with blanks as its value. A
    // required text must therefore be non-blank, not merely present.
    std::vector<std::string> blank = mode1(key);
    blank.push_back(std::string(key) + "=   ");
    settings(blank);
    EXPECT_EQ(read_file(), GEN_RC_BAD_KEY);
  }
}

TEST_F(GenSettingsOpen, TheWorkArraysFollowNValues) {
  one_generator();
  std::vector<std::string> l = mode1();
  // Appended as the last line, so that l.back() can exchange the value below without touching the
  // rest.
  l.push_back("NValues=10");
  settings(l);
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(generator_state().M_SNGL_ALLOC.size(), 10u);
  EXPECT_EQ(generator_state().M_DBLE_ALLOC.size(), 10u);
  l.back() = "NValues=50000001";
  settings(l);
  new_entries();
  // The oversized count returns the allocation code and logs an error, so a refused NValues fails
  // the whole reading.
  EXPECT_EQ(read_file(), GEN_RC_ALLOC);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("\"NValues\" Werte können nicht allokiert werden!")});
}

TEST_F(GenSettingsOpen, ModeFourKeepsWhatTheEnvironmentSet) {
  one_generator();
  // Title, NCountProg and SimStart are set before the read and also stand in the file with other
  // values. In mode 4 the value already set wins, the reverse of mode 1.
  GEN_SET_CHAR(1, "Titel", "Env");
  GEN_SET_INT(1, "NCountProg", 12);
  GEN_SET_CHAR(1, "SimStart", "01.11.2010 00:00");
  settings({"[SETTINGS]", "Section=G4", "Mode=4", "[G4]", "Titel=File", "NCount=3", "NCountProg=24", "NQMonat=2",
            "SimStart=01.01.1990 00:00", "SimEnd=01.01.1991 00:00"});
  EXPECT_EQ(read_file(), 1);
  const GenRecord* g = GEN_GET(1);
  EXPECT_EQ(g->Titel.view(), "Env");
  EXPECT_EQ(g->NCountProg, 12);
  // NCount and NQMonat were not set beforehand and come from the file.
  EXPECT_EQ(g->NCount, 3);
  EXPECT_EQ(g->NQMonat, 2);
  EXPECT_EQ(g->SimStart.view(), "01.11.2010 00:00");
  EXPECT_EQ(g->SimEnd.view(), "01.01.1991 00:00");  // blank before: taken from the file
  // A blank field needs the key: a missing SimStart fails.
  one_generator();
  // The title is supplied here because the section has none; the missing SimStart is then the only
  // cause of the failure.
  GEN_SET_CHAR(1, "Titel", "Env");
  settings({"[SETTINGS]", "Section=G4", "Mode=4", "[G4]", "NCount=3", "SimEnd=01.01.1991 00:00"});
  new_entries();
  EXPECT_EQ(read_file(), GEN_RC_BAD_KEY);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"\"G4\" kann nicht gelesen werden!"});
  // An integer that does not convert takes its default.
  one_generator();
  GEN_SET_CHAR(1, "Titel", "Env");
  settings({"[SETTINGS]", "Section=G4", "Mode=4", "[G4]", "NCount=x", "SimStart=01.01.1990 00:00",
            "SimEnd=01.01.1991 00:00"});
  // Unlike a missing text, the unreadable "x" does not fail the call.
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(GEN_GET(1)->NCount, 0);
}

TEST_F(GenSettingsOpen, TheSeriesModesReadTheirSection) {
  // Mode 3: its yearly count, output file, step and period.
  one_generator();
  GEN_SET_CHAR(1, "Titel", "Env");
  GEN_SET_CHAR(1, "SimStart", "01.01.2020 00:00");
  GEN_SET_CHAR(1, "SimEnd", "01.01.2021 00:00");
  // NQMonat=5 is in the section but not among the keys mode 3 takes, so it stays 0 below. The
  // period is given both here and by the environment, and in this mode the file's wins.
  settings({"[SETTINGS]", "Section=G", "Mode=3", "[G]", "NQJahr=2", "NQMonat=5", "OutputFile=years.txt",
            "Zschr_min=1440", "SimStart=01.01.2000 00:00", "SimEnd=01.01.2010 00:00"});
  EXPECT_EQ(read_file(), 1);
  const GenRecord* g = GEN_GET(1);
  EXPECT_EQ(g->NQJahr, 2);
  EXPECT_EQ(g->NQMonat, 0);
  EXPECT_EQ(g->OutputFile.view(), "years.txt");
  EXPECT_EQ(g->Zschr_min, 1440);
  EXPECT_EQ(g->SimStart.view(), "01.01.2000 00:00");
  EXPECT_EQ(g->SimEnd.view(), "01.01.2010 00:00");
  // Mode 2 without a period keeps the environment's.
  one_generator();
  GEN_SET_CHAR(1, "Titel", "Env");
  GEN_SET_CHAR(1, "SimStart", "01.01.2020 00:00");
  GEN_SET_CHAR(1, "SimEnd", "01.01.2021 00:00");
  // No title and no period in the section: both come from the setters above, so the read succeeds
  // without these keys.
  settings({"[SETTINGS]", "Section=G", "Mode=2", "[G]", "NQMonat=1", "NCountProg=6"});
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(GEN_GET(1)->NQMonat, 1);
  EXPECT_EQ(GEN_GET(1)->NCountProg, 6);
  EXPECT_EQ(GEN_GET(1)->SimStart.view(), "01.01.2020 00:00");
  EXPECT_EQ(GEN_GET(1)->SimEnd.view(), "01.01.2021 00:00");
}

// Reduced to 16 bits, 65537 = 65536 + 1 and -65535 = -65536 + 1 would both become 1, a valid mode
// with a required section. Held at 32767 and -32768 they match no mode, so the read succeeds
// although the file has no [G].
TEST_F(GenSettingsOpen, AModeOutsideSixteenBitsIsClampedNotWrapped) {
  one_generator();
  settings({"[SETTINGS]", "Section=G", "Mode=65537"});
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(GEN_GET(1)->Mode, 32767);
  settings({"[SETTINGS]", "Section=G", "Mode=-65535"});
  EXPECT_EQ(read_file(), 1);
  EXPECT_EQ(GEN_GET(1)->Mode, -32768);
}

TEST_F(GenSettings, TheSettersOfTheEnvironment) {
  one_generator();
  // Trailing blanks of the key do not matter, but its case does: "simstart" is refused with 0 and
  // leaves the stored value alone.
  EXPECT_EQ(GEN_SET_CHAR(1, "SimStart   ", "01.02.2003 04:05"), 1);
  EXPECT_EQ(GEN_GET(1)->SimStart.view(), "01.02.2003 04:05");
  EXPECT_EQ(GEN_SET_CHAR(1, "simstart", "x"), 0);
  EXPECT_EQ(GEN_GET(1)->SimStart.view(), "01.02.2003 04:05");
  // The text is longer than the field. It is cut after 16 characters, "01.02.2003 04:05", and the
  // call still reports success.
  EXPECT_EQ(GEN_SET_CHAR(1, "SimEnd", "01.02.2003 04:05:067"), 1);
  EXPECT_EQ(GEN_GET(1)->SimEnd.full(), "01.02.2003 04:05");
  EXPECT_EQ(GEN_SET_CHAR(1, "Titel", "T"), 1);
  EXPECT_EQ(GEN_SET_INT(1, "NCountProg", 9), 1);
  EXPECT_EQ(GEN_GET(1)->NCountProg, 9);
  // NCount is a field of the record, yet this setter does not accept it; a settings file has to
  // supply it.
  EXPECT_EQ(GEN_SET_INT(1, "NCount", 9), 0);
  for (const char* key : {"Titel", "SimStart", "SimEnd"}) EXPECT_EQ(GEN_SET_CHAR(2, key, "x"), 0);
  EXPECT_EQ(GEN_SET_INT(2, "NCountProg", 1), 0);
  EXPECT_EQ(read(), GEN_RC_BAD_KEY);  // nothing open on the channel: the look-up fails
}

}  // namespace
}  // namespace qx::test
