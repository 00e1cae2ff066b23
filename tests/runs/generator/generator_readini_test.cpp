// The settings file as a whole: the order of reading, the progress entries,
// which failures stop the reading and which only mark an object.
#include <gtest/gtest.h>

#include <filesystem>

#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;
using GenReadIni = GeneratorTest;

// Generator and channel are fixed here so that a case varies only the file; the case that needs
// generator 2 calls STOCHGEN_READINI directly.
int32_t readini(const std::string& file) { return STOCHGEN_READINI(1, GEN_SETTINGS_CHANNEL, file); }

// The generator section of mode 1 with the given counts.
std::vector<std::string> mode1(std::vector<std::string> counts) {
  // "Section=GEN" names the section that is opened last, so the count lines appended below land in
  // [GEN]. A heading among `counts` would move the lines after it into another section.
  std::vector<std::string> l = {"[SETTINGS]", "Section=GEN", "Mode=1", "[GEN]", "OutputFile=o.txt", "Titel=T",
                                "SimStart=01.01.2000 00:00", "SimEnd=01.01.2001 00:00"};
  l.insert(l.end(), counts.begin(), counts.end());
  return l;
}

// k is both the section number and the rank. The name stays at index 1 of the list, because the
// failing case removes it by position.
std::vector<std::string> parameter(int k, const std::string& name = "P") {
  return {"[PARAMETER" + std::to_string(k) + "]", "Name=" + name, "FormelName=F", "Berechnungsart=1",
          "VerteilungID=99", "Rang=" + std::to_string(k)};
}

// Keeps the order of the parts. The result of mode1() goes first, and each later part brings its
// own heading, or its keys would fall into the section before it.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Twelve monthly lines (month, mean 10 + month, ...) behind a heading.
std::string monthly_file(int months = 12, int first = 1) {
  std::string t = "Monat Mittel StdAbw Schiefe R0 R1 R2 R3 A1 A2 A3 NMarkov\n";
  // The defaults run m from 1 to 12. Month 3 gets the mean "13.5", which the mode-4 case looks for
  // in parameter 3; months = 11 ends the file after month 11.
  for (int m = first; m < first + months; ++m)
    t += std::to_string(m) + " " + std::to_string(10 + m) + ".5 2.0 0.1 1.0 0.5 0.2 0.1 1.0 0.0 0.0 1\n";
  return t;
}

// The number k goes into the section name and the text file names, while the binary file name is
// the same for each k. 3.25 has an exact float value, so it can be compared with == after reading.
std::vector<std::string> qmonat(int k) {
  const std::string n = std::to_string(k);
  return {"[QMONAT" + n + "]", "InputFile=qmon" + n + ".txt", "InputBinFile=qmon.bin", "OutputFile=out" + n + ".txt",
          "OutputStatFile=stat" + n + ".txt", "Q(t-1)=3.25"};
}

TEST_F(GenReadIni, ModeOneReadsInItsOrderWithItsProgressEntries) {
  one_generator();
  const std::string f = settings(join({mode1({"NParameter=2", "NFunktion=0", "NWellen=1"}), parameter(1),
                                       parameter(2), {"[WELLE1]", "OutputFile=w1.txt", "Name=W"}}));
  // Consumes the entries logged so far; the exact lists below then hold only what the call under
  // test writes.
  new_entries();
  EXPECT_EQ(readini(f), 1);
  const std::vector<std::string> p = new_texts("PROGRESS");
  // The list is compared whole and in order, so an extra, missing or swapped entry fails.
  // Functions have their entry even with NFunktion=0, whereas the absent regressions leave none.
  EXPECT_EQ(p, (std::vector<std::string>{w("Ini-Datei \"" + f + "\" öffnen  ..."),
                                         w("Ini-Datei \"" + f + "\" geöffnet  ..."), "Settings gelesen ...",
                                         "Funktionen erzeugt und gelesen ...", "Parameter allokiert ...",
                                         "Parameter erzeugt und gelesen ...", "Wellen allokiert ...",
                                         "Wellen erzeugt und gelesen ..."}));
  EXPECT_EQ(PAR_GET(2)->Rang, 2);
  EXPECT_EQ(WEL_GET(1)->OutputUnit, 49);
  // No regressions: no container, no regression entry.
  EXPECT_EQ(generator_state().REGCONT.capacity(), 0);
  // The settings file is closed again.
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(GEN_SETTINGS_CHANNEL)));
}

TEST_F(GenReadIni, AFailingParameterStillLetsTheNextBeReadAndStopsBeforeTheWaves) {
  one_generator();
  std::vector<std::string> p2 = parameter(2);
  // Index 1 is the Name line. The heading stays, so the section is found and only the key is
  // missing.
  p2.erase(p2.begin() + 1);  // no Name
  const std::string f = settings(join({mode1({"NParameter=3", "NWellen=1"}), parameter(1), p2, parameter(3, "Drei"),
                                       {"[WELLE1]", "OutputFile=w1.txt", "Name=W"}}));
  // Parameter 3 is read successfully after parameter 2 has failed, so the failure has to be kept
  // across the loop instead of being replaced by the last result.
  EXPECT_EQ(readini(f), GEN_RC_BAD_KEY);
  EXPECT_EQ(PAR_GET(3)->Name.view(), "Drei");
  // NWellen=1 and [WELLE1] are both in the file; the count of 0 shows that the wave step was not
  // reached.
  EXPECT_EQ(generator_state().WELCONT.count(), 0);
  // An unreadable regression only marks the regression.
  one_generator();
  // The section has NOBJ=1 but no Name. NOBJ is still 0 afterwards, so the object's reading ended
  // at the missing name, yet the whole call returns 1.
  const std::string g = settings(join({mode1({"NRegression=1", "NRegressionObj=1"}), {"[REGRESSION1]", "NOBJ=1"}}));
  new_entries();
  EXPECT_EQ(readini(g), 1);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"REGRESSION1 Name kann nicht gelesen werden!"});
  EXPECT_EQ(REG_GET(1)->NOBJ, 0);
}

TEST_F(GenReadIni, AMissingFileOrSettingsFail) {
  one_generator();
  new_entries();
  // No settings file has been written at this point, so the path names nothing.
  EXPECT_EQ(readini(file()), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"\"" + file() + w("\" kann nicht geöffnet werden!")});
  settings({"[SETTINGS]", "Mode=1"});
  EXPECT_EQ(readini(file()), GEN_RC_INVALID);
  // Two entries for one cause: first the settings reader's own, then that of the caller that gives
  // up.
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"\"SETTINGS\" kann nicht gelesen werden!",
                                                          "Fehler beim Lesen der Settings!"}));
  // Only generator 1 exists. The number is refused with its own message, without the settings
  // error that this same file caused above.
  EXPECT_EQ(STOCHGEN_READINI(2, GEN_SETTINGS_CHANNEL, file()), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"GEN-Objekt unzulaessig!"});
}

TEST_F(GenReadIni, TooManyWavesOrParametersFailBeforeTheirContainers) {
  one_generator();
  // One above the limit of 200 that the message names.
  settings(mode1({"NWellen=201"}));
  new_entries();
  EXPECT_EQ(readini(file()), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Anzahl an Wellen zu hoch! Maximal erlaubt sind:   200"});
  settings(mode1({"NParameter=200000"}));
  // Too many parameters give the allocation code, unlike too many waves, and again two entries:
  // the container's and the caller's.
  EXPECT_EQ(readini(file()), GEN_RC_ALLOC);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"Fehler beim Allokieren der Containier <PAR_INI>",
                                                          "Fehler beim Allokieren der Parameter!"}));
}

TEST_F(GenReadIni, ModeFourCreatesTwelveParametersPerMonthlyObject) {
  one_generator();
  dir_.write("qmon1.txt", monthly_file());
  dir_.write("qmon.bin", "x");
  // The relative names lie beside the settings file, wherever the program
  // runs.
  const std::filesystem::path here = std::filesystem::current_path();
  // With another working directory the relative names can be found only through the folder of the
  // settings file.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  // [PARAMETER1] is a decoy: mode 4 derives its parameters from the monthly object, so the count
  // below has to be 12 and not 13.
  const std::string f = settings(join({{"[SETTINGS]", "Section=G", "Mode=4", "[G]", "Titel=T", "NQMonat=1",
                                        "NCountProg=6", "SimStart=01.11.2010 00:00", "SimEnd=01.11.2011 00:00"},
                                       qmonat(1), {"[PARAMETER1]", "Name=never read"}}));
  new_entries();
  const int32_t rc = readini(f);
  // Restored before the first expectation, since the working directory belongs to the whole
  // process and later cases would inherit it.
  std::filesystem::current_path(here);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(new_texts("ERROR").empty());
  EXPECT_EQ(generator_state().PARCONT.count(), 12);
  EXPECT_EQ(GEN_GET(1)->NParameter, 12);
  const ParRecord* p3 = PAR_GET(3);
  // Object and month are each padded to two places: object 1, month 3 gives "QMON 1_ 3".
  EXPECT_EQ(p3->Name.view(), "QMON 1_ 3");
  EXPECT_EQ(p3->Mittel, 13.5);
  EXPECT_EQ(p3->Rang, 3);
  EXPECT_EQ(p3->VerteilungID, 3);
  EXPECT_EQ(p3->MaxGrenzwert, 1.0e15);
  // "Q(t-1)" fills the first entry; the second was not given in the file and keeps the missing
  // value.
  EXPECT_EQ(QMON_GET(1)->R4QT[1], 3.25f);
  EXPECT_EQ(QMON_GET(1)->R4QT[2], MISSING_VALUE);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("out1.txt")));
  // Eleven months: the object is reported and the reading fails.
  dir_.write("qmon1.txt", monthly_file(11));
  // The same settings file is read again; only the monthly file has changed, so the missing
  // twelfth month alone accounts for the failure.
  EXPECT_EQ(readini(f), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("In qmon1.txt konnten keine Parameter für 12 Monate "
                                                           "gelesen werden!")});
}

}  // namespace
}  // namespace qx::test
