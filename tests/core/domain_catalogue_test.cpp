#include "support/test_paths.h"
#include "core/domain_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_test_support.h"
#include "core/catalogue_lookups.h"
#include "core/system_states.h"

namespace qx {
namespace {

using test::CatalogueTest;
using test::domain_with;

using Strings = std::vector<std::string>;

TEST_F(CatalogueTest, FixtureFillsAllFourteenTables) {
  ASSERT_TRUE(read_fixture());
  EXPECT_TRUE(errors().empty());
  CatalogueState& s = catalogue_state();
  EXPECT_EQ(s.SYSOBJCONT.count(), 2);
  EXPECT_EQ(s.VARIATYPECONT.count(), 2);
  EXPECT_EQ(s.VARIAOPTIONCONT.count(), 4);
  EXPECT_EQ(s.SYSZUSTTYPCONT.count(), 2);
  EXPECT_EQ(s.SYSZUSTCONT.count(), 8);
  EXPECT_EQ(s.UNITCONT.count(), 7);
  EXPECT_EQ(s.PARTYPECONT.count(), 2);
  EXPECT_EQ(s.PARKEYCONT.count(), 2);
  EXPECT_EQ(s.PARNAMECONT.count(), 1);
  EXPECT_EQ(s.ORIGINCONT.count(), 3);
  EXPECT_EQ(s.TSTYPECONT.count(), 3);
  EXPECT_EQ(s.SOILPROPCONT.count(), 2);
  EXPECT_EQ(s.SOILRATIOCONT.count(), 1);
  // The "#" line among the texture rows is not a row.
  EXPECT_EQ(s.SOILTEXTURECONT.count(), 2);

  // Keys are cut to their fields; mixed-case column names are recognised.
  EXPECT_EQ(s.SYSOBJCONT.at(1)->KEY.view(), "A");
  EXPECT_EQ(s.VARIATYPECONT.at(1)->KEY.view(), "ABC");
  EXPECT_EQ(s.VARIATYPECONT.at(1)->DESCRIPTION.view(), "Parameter update");
  EXPECT_EQ(s.VARIATYPECONT.at(1)->ACTIVE, 1);
  EXPECT_EQ(s.SYSZUSTCONT.at(1)->KEY.view(), "1ZU");
  EXPECT_EQ(s.SOILPROPCONT.at(2)->KEY.view(), "Lt2");
  EXPECT_EQ(s.VARIAOPTIONCONT.at(1)->IDOBJ.view(), "12");
  EXPECT_EQ(s.VARIAOPTIONCONT.at(1)->KENSYS.view(), "");

  // Record fields follow their columns, whatever the record order.
  const SyszustRecord& f1z = *s.SYSZUSTCONT.at(7);
  EXPECT_EQ(f1z.ID, 20);
  EXPECT_EQ(f1z.BASEKEY.view(), "FRA");
  EXPECT_EQ(f1z.ZULAUF, 1);
  EXPECT_EQ(f1z.ABLAUF, 0);
  EXPECT_EQ(f1z.SUBID, 1);
  EXPECT_EQ(f1z.TSTYPE.view(), "STO");
  EXPECT_FLOAT_EQ(s.SYSZUSTCONT.at(5)->CALCFACTOR, 1000.0f);

  // Derived logicals of the unit rows.
  const struct {
    int32_t pos;
    bool istime, simtimestep, issimfactor;
    float factor;
  } units[] = {
      {1, false, false, true, 1.0f},      {2, true, true, true, 2.5f},
      {3, false, true, true, 1000.0f},    {4, false, true, false, -9999.0f},  // "true" is not TRUE
      {5, false, false, true, 0.001f},    {6, true, false, false, -9999.0f},  // "True", "1"; -9999.0
      {7, true, true, true, 0.0f},                                            // empty factor
  };
  for (const auto& u : units) {
    const UnitRecord& r = *s.UNITCONT.at(u.pos);
    EXPECT_EQ(r.ISTIME, u.istime) << u.pos;
    EXPECT_EQ(r.SIMTIMESTEP, u.simtimestep) << u.pos;
    EXPECT_EQ(r.ISSIMFACTOR, u.issimfactor) << u.pos;
    EXPECT_FLOAT_EQ(r.QUELIXSIMFACTOR, u.factor) << u.pos;
  }
  EXPECT_EQ(s.UNITCONT.at(7)->IDINTEG, 0);  // blank integer cell

  // Type logicals and soil layers.
  EXPECT_TRUE(s.SYSZUSTTYPCONT.at(1)->ISINTENS);
  EXPECT_FALSE(s.SYSZUSTTYPCONT.at(2)->ISINTENS);
  EXPECT_FLOAT_EQ(s.SOILPROPCONT.at(1)->R4KF[4], 100.0f);
  EXPECT_EQ(s.SOILPROPCONT.at(2)->TYPE, 3);
  EXPECT_FLOAT_EQ(s.SOILRATIOCONT.at(1)->R4KF[0], 2.0f);  // the 23rd column is ignored
  // Five slots: "Sand%" and "Silt%" are read, a sixth name would not be.
  EXPECT_FLOAT_EQ(s.SOILTEXTURECONT.at(2)->R4SAND, 30.0f);
  EXPECT_FLOAT_EQ(s.SOILTEXTURECONT.at(2)->R4SILT, 30.0f);
  EXPECT_FLOAT_EQ(s.SOILTEXTURECONT.at(2)->R4CLAY, 0.0f);
}

TEST_F(CatalogueTest, ReadingTwiceGivesTheSameContents) {
  ASSERT_TRUE(read_fixture());
  ASSERT_TRUE(read_fixture());
  EXPECT_EQ(SYSZUST_COUNT(), 8);
  EXPECT_EQ(catalogue_state().UNITCONT.count(), 7);
  EXPECT_EQ(SYSZUST_KEY(8).view(), "1ZU");
}

TEST_F(CatalogueTest, FileThatCannotBeOpenedGivesFalseWithoutLogEntry) {
  EXPECT_FALSE(DOMAIN_READ(dir_.file("missing/OrvelDomain.ini")));
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(unit_is_connected(99));
  EXPECT_FALSE(catalogue_state().SYSOBJCONT.made());
}

TEST_F(CatalogueTest, UnitIsClosedAfterReadingAndGivenUnitIsUsed) {
  const std::string p = dir_.write("cat.ini", test::small_domain_text());
  ASSERT_TRUE(DOMAIN_READ(p + "   ", 77));
  EXPECT_FALSE(unit_is_connected(77));
  EXPECT_FALSE(unit_is_connected(99));
}

// A section replaced, the outcome of the whole reading and the log texts.
struct FrameCase {
  const char* label;
  const char* section;
  const char* block;
  bool ok;
  Strings log;
};

TEST_F(CatalogueTest, FrameFailuresAndTheirLogTexts) {
  const FrameCase cases[] = {
      {"header in lower case", "Unit", "[unit]\nFields=ID|KEY\nCountValues=1\n1|x\n", false,
       {"Fehler beim Lesen von \"Fields\" Unit"}},
      {"key in lower case", "Unit", "[Unit]\nfields=ID|KEY\nCountValues=1\n1|x\n", false,
       {"Fehler beim Lesen von \"Fields\" Unit"}},
      {"blank before =", "Unit", "[Unit]\nFields =ID|KEY\nCountValues=1\n1|x\n", false,
       {"Fehler beim Lesen von \"Fields\" Unit"}},
      {"empty Fields", "Unit", "[Unit]\nFields=  ; nothing\nCountValues=1\n1|x\n", false,
       {"Fehler beim Lesen von \"Fields\" Unit"}},
      {"CountValues 0", "Unit", "[Unit]\nFields=ID|KEY\nCountValues=0\n", false,
       {"Fehler beim Lesen von \"CountValues\" Unit"}},
      {"CountValues letters", "Unit", "[Unit]\nFields=ID|KEY\nCountValues=abc\n1|x\n", false,
       {"Fehler beim Lesen von \"CountValues\" Unit"}},
      {"CountValues missing", "Unit", "[Unit]\nFields=ID|KEY\n1|x\n", false,
       {"Fehler beim Lesen von \"CountValues\" Unit"}},
      {"integer with decimals", "DataType", "[DataType]\nFields=ID|KEY\nCountValues=1\n1.5|INT\n", false,
       {"Fehler in Zeile: 1.5|INT"}},
      {"integer and a word", "DataType", "[DataType]\nFields=ID|KEY\nCountValues=1\n12 x|INT   \n", false,
       {"Fehler in Zeile: 12 x|INT"}},
      {"16-bit overflow", "VariationType", "[VariationType]\nFields=ID|KEY|ACTIVE\nCountValues=1\n1|SCE|40000\n",
       false, {"Fehler in Zeile: 1|SCE|40000"}},
      {"word as ISINTENS", "SystemzustandTyp",
       "[SystemzustandTyp]\nFields=ID|ISINTENS\nCountValues=1\n1|yes\n", false, {"Fehler in Zeile: 1|yes"}},
      {"word as real", "SystemzustandTyp",
       "[SystemzustandTyp]\nFields=ID|SUMFACTOR\nCountValues=1\n1|NaN\n", false, {"Fehler in Zeile: 1|NaN"}},
      {"rows run into the next header", "Origin",
       "[Origin]\nFields=ID|KEY\nCountValues=4\n1|SIM\n2|MAN\n\n", false,
       {"Fehler in Zeile: [TimeSeriesType]"}},
      {"end of file, soil section", "SoilTexture",
       "[SoilTexture]\nFields=ID|KEY\nCountValues=1\n#\n", false,
       {"End of file reached: SoilTexture"}},
      {"Fields of the texture", "SoilTexture", "[SoilTexture]\nCountValues=1\n1|Ss\n", false,
       {"Error while reading  \"Fields\" SoilTexture"}},
      {"CountValues of the texture", "SoilTexture", "[SoilTexture]\nFields=ID|KEY\nCountValues=0\n", false,
       {"Error while reading \"CountValues\" SoilTexture"}},
      {"Fields of the ratios", "SoilRatios", "[SoilRatios]\nCountValues=1\n1|Ss\n", false,
       {"Fehler beim Lesen von \"Fields\" SoilRatios"}},
      {"layer cell with text", "SoilProperties",
       "[SoilProperties]\nFields=ID|KEY|WP1\nCountValues=1\n1|Ss|dry\n", false, {"Fehler in Zeile: 1|Ss|dry"}},
      {"texture type with text", "SoilTexture", "[SoilTexture]\nFields=ID|KEY|TYPE\nCountValues=1\n1|Ss|x\n",
       false, {"Fehler in Zeile: 1|Ss|x"}},
      {"extra rows are not read", "DataType", "[DataType]\nFields=ID|KEY\nCountValues=2\n1|A\n2|B\nx|C\ny|D\n",
       true, {}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.label);
    catalogue_reset();
    const size_t before = errors().size();
    EXPECT_EQ(read_text(domain_with(c.section, c.block)), c.ok);
    const Strings all = errors();
    EXPECT_EQ(Strings(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.log);
  }
}

TEST_F(CatalogueTest, EndOfFileInAKeywordSectionAndWhatTheTablesKeep) {
  // The last section of the file announces more rows than it holds.
  std::string text = domain_with("TimeSeriesType", "");
  text += "[TimeSeriesType]\nFields=ID|KEY\nCountValues=5\n1|QQQ\n2|WSP\n";
  EXPECT_FALSE(read_text(text));
  EXPECT_EQ(errors(), Strings{"Dateiende beim Lesen erreicht: TimeSeriesType"});
  // The rows read before the failure stay; the sections after it are not read.
  EXPECT_EQ(catalogue_state().TSTYPECONT.count(), 2);
  EXPECT_EQ(TSTYPE_COUNT(), 2);
  EXPECT_FALSE(catalogue_state().SOILPROPCONT.made());
  EXPECT_TRUE(catalogue_state().ORIGINCONT.made());
}

TEST_F(CatalogueTest, FailuresLeaveEarlierTablesAsTheSectionFrameSays) {
  ASSERT_TRUE(read_fixture());
  // Fields missing: the earlier table and count stay.
  EXPECT_FALSE(read_text(domain_with("SystemobjectType", "[SystemobjectType]\nCountValues=1\n1|X\n")));
  EXPECT_EQ(catalogue_state().SYSOBJCONT.count(), 2);
  EXPECT_EQ(catalogue_state().SYSOBJCONT.at(1)->KEY.view(), "A");
  // A later section of a failed reading keeps the first reading's table.
  EXPECT_EQ(catalogue_state().SOILTEXTURECONT.count(), 2);
  // CountValues 0: the section is empty to the look-ups.
  EXPECT_FALSE(read_text(domain_with("SystemobjectType", "[SystemobjectType]\nFields=ID|KEY\nCountValues=0\n")));
  EXPECT_EQ(SYSOBJ_COUNT(), 0);
  EXPECT_EQ(SYSOBJ_ENTRY(1), nullptr);
}

TEST_F(CatalogueTest, RowsAndCellsAsTheFrameCutsThem) {
  const std::string block =
      "[DataType]\n"
      "Fields=KEY|ID|DESCRIPTION\n"
      "CountValues=7\n"
      "# a comment line\n"
      " #|1|a blank first: a data row\n"
      "\n"
      "A||5\n"
      "A| |5\n"
      "|7|first cell empty\n"
      "X|  12|\tTab\tinside\n"
      "Y\n";
  ASSERT_TRUE(read_text(domain_with("DataType", block))) << testing::PrintToString(errors());
  const CatalogueTable<PartypeRecord>& t = catalogue_state().PARTYPECONT;
  ASSERT_EQ(t.count(), 7);
  EXPECT_EQ(t.at(1)->KEY.view(), "#");
  EXPECT_EQ(t.at(1)->ID, 1);
  // A blank line is a row of zeros and empty texts.
  EXPECT_EQ(t.at(2)->KEY.view(), "");
  EXPECT_EQ(t.at(2)->ID, 0);
  EXPECT_EQ(t.at(2)->DESCRIPTION.view(), "");
  // "||" is one separator, "| |" an empty cell.
  EXPECT_EQ(t.at(3)->KEY.view(), "A");
  EXPECT_EQ(t.at(3)->ID, 5);
  EXPECT_EQ(t.at(3)->DESCRIPTION.view(), "");
  EXPECT_EQ(t.at(4)->ID, 0);
  EXPECT_EQ(t.at(4)->DESCRIPTION.view(), "5");
  EXPECT_EQ(t.at(5)->KEY.view(), "");
  EXPECT_EQ(t.at(5)->ID, 7);
  EXPECT_EQ(t.at(6)->ID, 12);
  EXPECT_EQ(t.at(6)->DESCRIPTION.view(), "Tab inside");
  // Missing cells are empty.
  EXPECT_EQ(t.at(7)->KEY.view(), "Y");
  EXPECT_EQ(t.at(7)->ID, 0);
}

TEST_F(CatalogueTest, FieldsAfterCountValuesIsTheFirstRow) {
  // Fields is found (its look-up searches the whole section); the row
  // reading then starts after CountValues, on the Fields line itself.
  EXPECT_FALSE(read_text(domain_with("DataType", "[DataType]\nCountValues=1\nFields=ID|KEY\n")));
  EXPECT_EQ(errors(), Strings{"Fehler in Zeile: Fields=ID|KEY"});
  catalogue_reset();
  ASSERT_TRUE(read_text(domain_with("DataType", "[DataType]\nCountValues=1\nFields=KEY|DESCRIPTION\n")));
  EXPECT_EQ(catalogue_state().PARTYPECONT.at(1)->KEY.view(), "Fields=KEY");
}

TEST_F(CatalogueTest, ColumnsTheFieldsLineDoesNotNameStayZero) {
  const std::string unit =
      "[Unit]\nFields=KEY|QUELIXSIMFACTOR|ISTIME|KEY\nCountValues=1\nfirst|2.5|TRUE|second\n";
  const std::string type = std::string("[DataType]\nFields=ID|KEY\nCountValues=1\n1|") + std::string(60, 'K') + "\n";
  ASSERT_TRUE(read_text(domain_with("DataType", type)));
  ASSERT_EQ(catalogue_state().PARTYPECONT.at(1)->KEY.len(), 50U);
  catalogue_reset();
  ASSERT_TRUE(read_text(domain_with("Unit", unit)));
  const UnitRecord& u = *catalogue_state().UNITCONT.at(1);
  EXPECT_EQ(u.KEY.view(), "second");  // the later slot wins
  EXPECT_FALSE(u.SIMTIMESTEP);
  EXPECT_TRUE(u.ISTIME);
  EXPECT_EQ(u.ID, 0);
  EXPECT_FLOAT_EQ(u.QUELIXSIMFACTOR, 2.5f);
}

TEST_F(CatalogueTest, ShippedCatalogueReadsWithoutError) {
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  EXPECT_TRUE(errors().empty());
  for (const char* key : {"1ZU", "1AB", "2AB", "3AB", "QQQ", "VOL", "WSP", "T1Z", "F1Z", "C1Z"}) {
    EXPECT_TRUE(SYSZUST_EXISTS(key)) << key;
  }
  EXPECT_LE(SYSZUST_COUNT(), 150);
  int32_t pos = 0;
  EXPECT_FLOAT_EQ(UNIT_SIMFACTOR(pos, "m3/s", 3600), 1.0f);
  EXPECT_GT(pos, 0);
  int32_t id = 0;
  Text512 key;
  EXPECT_TRUE(TSTYPE_FIND("no such description", id, key));
  EXPECT_EQ(key.view(), "?");
  EXPECT_TRUE(ORIGIN_EXISTS(0, "SONST"));
}

// Every parameter that an update can change in an element kind or a
// module has its row among the shipped variation options: the key, the
// name ("" for none, a function code of 3 characters for a function's
// value) and the type a user's update file gives.
TEST_F(CatalogueTest, ShippedCatalogueAdmitsEveryUpdateKeyOfTheKinds) {
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  EXPECT_TRUE(errors().empty());
  const struct {
    const char* key;
    const char* name;
    const char* type;
  } keys[] = {
      // Reservoirs: the start content, and per release function its switch,
      // its release sequence, its mean release and its weir crest.
      {"VOL", "", "SNGL"}, {"VOL", "", "DBLE"}, {"QACTIVE", "QAB", "INT"}, {"QAB", "QAB", "SNGL"},
      {"QM", "QAB", "SNGL"}, {"HYA_WEHRKANTE", "QUE", "SNGL"}, {"FKT_REPLACE", "QAB", "FKT"},
      // Catchments, inflows and urban areas.
      {"BF0", "", "SNGL"}, {"QBASIS", "", "SNGL"}, {"QMITTEL", "", "SNGL"}, {"ZRE_SKAL", "", "SNGL"},
      {"BED", "QM", "SNGL"},
      // Soil calibration, snow, temperature and the simulation settings.
      {"MAXINF", "", "SNGL"}, {"KF2INT_JGG", "", "SNGL"}, {"SNOW", "SNOWSCALING", "SNGL"},
      {"TEMPERATURE", "", "INT"}, {"SIM", "SIMEND", "DATE"}, {"SIM", "TIMESTEP_MIN", "INT"},
  };
  for (const auto& k : keys) EXPECT_TRUE(VARIAOPTION_ALLOWED(k.key, k.name, k.type)) << k.key << "/" << k.name;
  // A key no kind takes stays refused.
  EXPECT_FALSE(VARIAOPTION_ALLOWED("VOLUME", "", "SNGL"));
}

TEST_F(CatalogueTest, WorkingFolderCopyFirstThenTheInstalledOne) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  // The installed copy is the repository's, wherever the build folder lies.
  catalogue_state().installed_folder = std::string(QX_SOURCE_DIR) + "/data";
  // No catalogue in the working folder: the installed copy is read.
  EXPECT_TRUE(DOMAIN_READ("OrvelDomain.ini"));
  const int32_t shipped_units = catalogue_state().UNITCONT.count();
  EXPECT_GT(shipped_units, 7);
  // One in the working folder, its name in other letter case, wins.
  dir_.write("orveldomain.INI", test::small_domain_text());
  EXPECT_TRUE(DOMAIN_READ("OrvelDomain.ini"));
  EXPECT_EQ(catalogue_state().UNITCONT.count(), 7);
  std::filesystem::current_path(before);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace qx
