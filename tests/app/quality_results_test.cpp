// The water-quality result files (description and series per substance,
// their columns, units and description lines, the values of a step, a
// later pre-run, the failures), and the set-up steps "Water quality" and
// "System states".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "elements/quality/quality_results.h"
#include "timeseries/result_files.h"
#include "app/result_states.h"
#include "app/run_state.h"
#include "app/sys_read_quality.h"
#include "app/sys_read_state.h"
#include "app/system_record.h"
#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/quality/quality_fixture.h"
#include "network/element_container.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "support/text_lines.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class QualityResults : public test::QualityTest {
 protected:
  void SetUp() override {
    test::QualityTest::SetUp();
    read_catalogue();
    ASSERT_TRUE(ZUST_ALLOCATE(2));
    RESULT_SETPROJECTPATH(dir_.path().string() + "/");
    RESULT_SETPROJECTNAME("Sys");
    args_.unit = 280;
    args_.run_stamp = "17.12.2026 20:00:00";
    args_.sim_start = "20001001 00:00:00";
    args_.sim_end = "20001002 00:00:00";
    args_.zre_start = "20001001 00:00:00";
    args_.zre_end = "20001002 00:00:00";
    args_.step_minutes = 60;
    args_.decimals = 3;
  }
  // The slots of the catalogue and the flags of the selection.
  void keys(std::string_view selection) {
    RESULT_SETSTATES(selection);
    run_context_fill().result_selected = RESULT_KINDHASSTATE;
    QUAL_STATEIDX();
    QUAL_OUTFLAGS();
  }
  std::string file(const std::string& name) const { return test::TempDir::read(dir_.file(name)); }
  // The column lines of a description (after "[Elemente]").
  std::vector<std::string> column_lines(const std::string& name) const {
    const std::vector<std::string> l = test::lines_of(file(name));
    const auto at = std::find(l.begin(), l.end(), "[Elemente]");
    return at == l.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, l.end());
  }
  static std::vector<std::string> heads(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find(';')));
    return out;
  }
  SubmodelOutputArgs args_;
};

TEST_F(QualityResults, NothingToWriteGivesNoFile) {
  keys("");
  EXPECT_TRUE(QUAL_OUTPUT(args_));  // no substance
  // A substance, but no element with result output.
  build({"NO3"}, {{.ksys = KSYS_EZG}});
  rec(1, 1).LOUT = false;
  EXPECT_TRUE(QUAL_OUTPUT(args_));
  EXPECT_EQ(QUAL_GETPAR(1)->IUNIT, 0);
  EXPECT_TRUE(QUAL_OUTVALUES(0.0, "01.10.2000 00:00", 0));
  EXPECT_FALSE(fs::exists(dir_.file("Sys.NO3.WELINFO")));
  EXPECT_FALSE(fs::exists(dir_.file("Sys.NO3.WEL")));
}

TEST_F(QualityResults, OneFilePairPerSubstanceWithTheKindsColumns) {
  keys("");
  build({"NO3", "PO4", "SO4"}, {{.ksys = KSYS_EZG}}, {true, true, false});
  rec(1, 1).KENSYS = rec(2, 1).KENSYS = "A1";
  rec(1, 1).NAMSYS = rec(2, 1).NAMSYS = "Catchment";
  ASSERT_TRUE(QUAL_OUTPUT(args_));
  EXPECT_EQ(QUAL_GETPAR(1)->IUNIT, 281);
  EXPECT_EQ(QUAL_GETPAR(2)->IUNIT, 282);
  EXPECT_EQ(QUAL_GETPAR(3)->IUNIT, 0);  // not computed: no columns, no files
  EXPECT_TRUE(unit_is_connected(281));
  EXPECT_TRUE(unit_is_connected(282));
  for (const char* code : {"NO3", "PO4"}) {
    SCOPED_TRACE(code);
    const std::string info = file(std::string("Sys.") + code + ".WELINFO");
    for (const std::string& want : std::vector<std::string>{"AnzahlElemente=         6", "Datentyp=    2",
                                                             std::string("Kennung=") + code,
                                                             "Beschreibung=Substances/Sto"})
      EXPECT_NE(info.find(want), std::string::npos) << want << "\n" << info;
    const std::vector<std::string> lines = column_lines(std::string("Sys.") + code + ".WELINFO");
    // Head: 7 blanks, the key as stored (4 characters), "_" and the key.
    EXPECT_EQ(heads(lines), (std::vector<std::string>{"       A1  _F1A", "       A1  _F2A", "       A1  _F3A",
                                                      "       A1  _C1A", "       A1  _C2A", "       A1  _C3A"}));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "       A1  _F1A;Fracht Auslass 1;Catchment;           kg/s;     0");
    EXPECT_EQ(lines[3], "       A1  _C1A;Konzentration Auslass 1;Catchment;           mg/l;     3");
    EXPECT_TRUE(fs::exists(dir_.file(std::string("Sys.") + code + ".WEL")));
  }
  EXPECT_FALSE(fs::exists(dir_.file("Sys.SO4.WELINFO")));

  // A step: the current values of the columns, in column order.
  ASSERT_TRUE(RESULT_START(0.0, "01.10.2000 00:00"));
  rec(1, 1).FAB[0][0] = 0.5f;
  rec(1, 1).CAB[2][0] = 7.0f;
  ASSERT_TRUE(QUAL_OUTVALUES(0.0, "01.10.2000 00:00", 0));
  EXPECT_EQ(RESULT_FIND(281)->R4VALEXTERN[0], 0.5f);
  EXPECT_EQ(RESULT_FIND(281)->R4VALEXTERN[5], 7.0f);
  EXPECT_EQ(RESULT_FIND(282)->R4VALEXTERN[0], 0.0f);

  // A later pre-run finds the files open and changes nothing.
  const std::string before = file("Sys.NO3.WELINFO");
  rec(1, 1).NAMSYS = "Other";
  EXPECT_TRUE(QUAL_OUTPUT(args_));
  EXPECT_EQ(file("Sys.NO3.WELINFO"), before);
  QUAL_RESET();
  EXPECT_FALSE(unit_is_connected(281));
  EXPECT_FALSE(unit_is_connected(282));
}

// A substance value that is not a finite number fails the step (the log
// names the element, the substance and its key, the value and the date),
// and it does not reach the series.
TEST_F(QualityResults, AValueThatIsNotANumberFailsTheStep) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    TearDown();
    SetUp();
    keys("");
    build({"NO3"}, {{.ksys = KSYS_EZG}});
    rec(1, 1).KENSYS = "A1";
    ASSERT_TRUE(QUAL_OUTPUT(args_));
    ASSERT_TRUE(RESULT_START(0.0, "01.10.2000 00:00"));
    rec(1, 1).CAB[1][0] = bad;  // C2A, the fifth column
    EXPECT_FALSE(QUAL_OUTVALUES(0.0, "23.10.2000 19:00", 0));
    EXPECT_TRUE(std::isfinite(RESULT_FIND(281)->R4VALEXTERN[4]));
    QUAL_RESET();
  }
}

TEST_F(QualityResults, TheSelectionAndTheSlotsChooseTheColumns) {
  // C1A alone: one column per element of a kind with quality columns.
  keys("C1A");
  build({"NO3"}, {{.ksys = KSYS_EZG}, {.ksys = KSYS_TRS}, {.ksys = KSYS_BEK}, {.ksys = KSYS_EIN},
                  {.ksys = KSYS_VER}, {.ksys = KSYS_URB}, {.ksys = KSYS_TAL}, {.ksys = KSYS_GRW},
                  {.ksys = KSYS_FKA}, {.ksys = KSYS_RUE}, {.ksys = KSYS_ZPG}});
  args_.binary = true;
  ASSERT_TRUE(QUAL_OUTPUT(args_));
  const std::vector<std::string> lines = column_lines("Sys.NO3.WELINFO");
  EXPECT_EQ(heads(lines), (std::vector<std::string>{"       E1  _C1A", "       E2  _C1A", "       E3  _C1A",
                                                    "       E4  _C1A", "       E5  _C1A", "       E6  _C1A",
                                                    "       E7  _C1A"}));
  // Binary: the series beside the description.
  EXPECT_TRUE(fs::exists(dir_.file("Sys.NO3.WBL")));
  EXPECT_FALSE(fs::exists(dir_.file("Sys.NO3.WEL")));
  QUAL_RESET();

  // All keys of a reservoir: ten, and the description's eleventh line
  // numbered 10; a key without a slot gives no column.
  quality_reset();
  keys("");
  quality_state().slot[QK_F3A] = 0;
  build({"NO3"}, {{.ksys = KSYS_TAL}, {.ksys = KSYS_EIN}});
  args_.binary = false;
  fs::remove(dir_.file("Sys.NO3.WELINFO"));
  ASSERT_TRUE(QUAL_OUTPUT(args_));
  const std::vector<std::string> all = column_lines("Sys.NO3.WELINFO");
  ASSERT_EQ(all.size(), 11u);
  EXPECT_EQ(heads(all)[6], "       E1  _C3A");
  EXPECT_EQ(all[10].substr(all[10].size() - 7), ";    10");
  QUAL_RESET();
}

TEST_F(QualityResults, FilesThatCannotBeWrittenFailWithTheirName) {
  keys("");
  const struct {
    const char* blocked;  // a folder where the file would be
  } cases[] = {{"Sys.NO3.WELINFO"}, {"Sys.NO3.WEL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    quality_reset();
    keys("");
    build({"NO3"}, {{.ksys = KSYS_EIN}});
    fs::create_directories(dir_.file(c.blocked));
    clear_messages();
    EXPECT_FALSE(QUAL_OUTPUT(args_));
    EXPECT_EQ(errors(), std::vector<int>{8002});
    const std::string text = error_text();
    EXPECT_NE(text.find(" 8002 Substance/Constituent: ...................NO3"), std::string::npos) << text;
    EXPECT_NE(text.find(c.blocked), std::string::npos) << text;
    EXPECT_NE(text.find("could not be written!"), std::string::npos) << text;
    fs::remove_all(dir_.file(c.blocked));
    QUAL_RESET();
  }
}

TEST_F(QualityResults, TheTwoMessagesInBothLanguages) {
  const struct {
    bool english;
    int32_t number;
    std::vector<std::string> lines;
  } cases[] = {
      {true, 8005, {" 8005 Substance/Constituent: ...................NO3", "      Unable to allocate the vector for output!"}},
      {false, 8005, {" 8005 Der Ausgabevektor fuer den Stoffparameter NO3", "      nicht allokiert werden!"}},
      {true, 8002, {" 8002 Substance/Constituent: ...................NO3", "      Header in file ...........................Sys.NO3.WEL",
                    "      could not be written!"}},
      {false, 8002, {" 8002 Beim Stoffparameter ......................NO3",
                     "      kann der Header in Datei .................Sys.NO3.WEL", "      nicht geschrieben werden!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + (c.english ? " en" : " de"));
    clear_messages();
    MSG_SET_LANGUAGE(c.english);
    MSG_ERROR(c.number, "NO3 ", "Sys.NO3.WEL", 0);
    const std::string text = error_text();
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  MSG_SET_LANGUAGE(true);
}

// The set-up steps: the substances with their records, and the state
// tables with every substance's code.
class QualitySetup : public test::QualityTest {
 protected:
  void SetUp() override {
    test::QualityTest::SetUp();
    // The set-up reads the substances through the module's row.
    register_quality(temperature_quality_ops(), module_object_ops(ModuleObject::QUAL), module_setup_ops(ModuleObject::QUAL),
                     result_output_hooks());
    read_catalogue();
    sim_job_state().base_name = dir_.path().string() + "/Sys";
    system_state().settings.has_qua = true;
    run_context_fill().quality_on = true;
  }
};

TEST_F(QualitySetup, ActiveSubstancesGetRecordsAndEveryOneAStateSlot) {
  qua(qua_text("ID|KENNUNG|AKTIV|BESCHREIBUNG", {"1|NO3|0|Nitrate", "2|PO4|1|Phosphate"}));
  bool error = false;
  SYS_READQUAL(1, error);
  ASSERT_FALSE(error);
  EXPECT_TRUE(system_state().settings.has_qua);
  EXPECT_EQ(QUAL_COUNT(), 2);
  EXPECT_EQ(QUAL_GETREC(1, 1), nullptr);
  SYS_READSTATE(error);
  ASSERT_FALSE(error);
  EXPECT_EQ(state_vector_state().NSUBST, 2);
  EXPECT_EQ(ZUST_FINDSTOFF("NO3"), 1);
  EXPECT_EQ(ZUST_FINDSTOFF("PO4"), 2);
}

TEST_F(QualitySetup, AFileWithoutSubstancesSwitchesQualityOffWithAWarning) {
  for (const std::string& settings : {std::string("VERSION=1.0\r\nAKTIV=0\r\n"), std::string("VERSION=2.0\r\nAKTIV=1\r\n")}) {
    SCOPED_TRACE(settings);
    system_state().settings.has_qua = true;
    run_context_fill().quality_on = true;
    quality_reset();
    qua(qua_text("ID|KENNUNG|AKTIV", {"1|NO3|1"}, settings));
    bool error = false;
    SYS_READQUAL(1, error);
    EXPECT_FALSE(error);
    EXPECT_FALSE(system_state().settings.has_qua);
    EXPECT_FALSE(run_context().quality_on);
    EXPECT_NE(test::TempDir::read(log_name_).find("WARNING;" + dir_.path().string() + "/Sys.QUA: no substance"),
              std::string::npos)
        << test::TempDir::read(log_name_);
    FILE_CLOSE(QUAL_FILE_UNIT);
  }
  // Quality off: the state tables have no substance slot.
  bool error = false;
  SYS_READSTATE(error);
  EXPECT_FALSE(error);
  EXPECT_EQ(state_vector_state().NSUBST, 0);
}

}  // namespace
}  // namespace qx
