// The CLASSMATRIX job's life cycle, its attributes and the refusals of its
// PROCESS.
#include <gtest/gtest.h>

#include "class_matrix_fixture.h"
#include "tasks/class_matrix/class_matrix_input.h"

namespace qx::test {
namespace {

using ClassMatrixJobTest = ClassMatrixTest;

TEST_F(ClassMatrixJobTest, SlotsFillInOrderAndASecondIniStartsAgain) {
  EXPECT_TRUE(TCLSMATRIX_INI(0));
  EXPECT_EQ(TCLSMATRIX_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-CLASS-MATRIX Types bereits besetzt{Create}!"});
  EXPECT_TRUE(TCLSMATRIX_INI(3));
  EXPECT_EQ(TCLSMATRIX_CREATE(), 1);
  EXPECT_EQ(TCLSMATRIX_CREATE(), 2);
  EXPECT_EQ(TCLSMATRIX_CREATE(), 3);
  EXPECT_EQ(TCLSMATRIX_CREATE(), -301);
  EXPECT_TRUE(TCLSMATRIX_INI(2));
  EXPECT_EQ(TCLSMATRIX_CREATE(), 1);
  EXPECT_EQ(TCLSMATRIX_GET(1)->OBJNR, 1);
  // A job whose CREATE failed: READ and PROCESS do nothing.
  EXPECT_TRUE(TCLSMATRIX_READ(-301, "CM", kTemplateUnit, "none.tpl"));
  EXPECT_TRUE(TCLSMATRIX_PROCESS(-301));
  std::string v;
  EXPECT_FLOAT_EQ(TCLSMATRIX_VERSION(v), 1.0f);
  EXPECT_EQ(v, "1.0");
}

TEST_F(ClassMatrixJobTest, AbsentAttributesTakeTheirDefaults) {
  ASSERT_TRUE(allocate_job({}));
  const ClassMatrixJob& j = job();
  EXPECT_EQ(j.InputFormatEvents.view(), "BIN");
  EXPECT_FLOAT_EQ(j.PROB_B, 1.0f);
  EXPECT_EQ(j.IndependentTime_min, 360);
  EXPECT_EQ(j.MaxNumberProbEvents, 10);
  EXPECT_EQ(j.QualTarget.view(), "HIGH");
  EXPECT_EQ(j.DecimalOut, 3);
  EXPECT_TRUE(j.OutputWithClsZre);
  EXPECT_EQ(j.NCLSTIME_H, 2);
  EXPECT_EQ(j.CCLSTNTXT[1].view(), "10a");
  bool warned = false;
  for (const LogEntry& e : entries()) {
    warned = warned || e.text == "In section CM:Attribute <EventKey> could not be found. Wird gesetzt auf: ElementKey.";
  }
  EXPECT_TRUE(warned);
}

TEST_F(ClassMatrixJobTest, AMissingClassAttributeFailsRead) {
  std::vector<std::string> lines = section({});
  lines.erase(std::find(lines.begin(), lines.end(), "ClassDefTn={TN}"));
  EXPECT_FALSE(allocate({{"CM", "CLASSMATRIX"}}, lines));
}

TEST_F(ClassMatrixJobTest, BlankInputsNameTheirVariable) {
  // Absent: variable 0; given as variable 3, blank for this input: 3.
  ASSERT_TRUE(allocate_job({}));
  entries();
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für Variable \"%0\" nicht gesetzt! {TCLSMATRIX_PROCESS}")});
  terminate();
  ASSERT_TRUE(allocate_job({"InputFileZre=%3"}));
  entries();
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für Variable \"%3\" nicht gesetzt! {TCLSMATRIX_PROCESS}")});
}

TEST_F(ClassMatrixJobTest, EventWorkFileNames) {
  const std::string zre = write_series("zre.bin", {1, 2, 3}, t0(), 1.0);
  const std::string events = write_series("ev.bin", {1, -1}, t0(), 1.0);
  ASSERT_TRUE(allocate_job({"InputFileZre=" + zre, "InputFileEvents=" + events, "OutputFileEvents=%3",
                            "CountYears=1"}));
  EXPECT_TRUE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(job().OutputFileEvents.view(), "%3taskstatOut.tmp$");
  EXPECT_EQ(TVARIA_GET_STRING(3).view(), "%3taskstatOut.tmp$");
  terminate();
  ASSERT_TRUE(allocate_job({"InputFileZre=" + zre, "InputFileEvents=" + events, "CountYears=1"}));
  EXPECT_TRUE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(job().OutputFileEvents.view(), "%0taskstatOut.tmp$");
  Text512 gsu;
  TCLSMATRIX_GSU_WORKNAME(job(), gsu);
  EXPECT_EQ(gsu.view(), "%0gsutaskstatOut.tmp$");
}

TEST_F(ClassMatrixJobTest, SettingsCheckedAndDerived) {
  // DecimalOut 0 -> 3 and 7 -> 6; CountYears 12 whatever the series; hours to minutes.
  ClassDefs c;
  c.durations = {"1", "6", "24"};
  c.duration_texts = {"1h", "6h", "24h"};
  EXPECT_TRUE(run({0, 10, 10, 0}, {"DecimalOut=0", "CountYears=12"}, c));
  EXPECT_EQ(job().DecimalOut, 3);
  EXPECT_EQ(job().NYEARS, 12);
  EXPECT_FLOAT_EQ(job().R4CLSTIME[0], 60.0f);
  EXPECT_FLOAT_EQ(job().R4CLSTIME[1], 360.0f);
  EXPECT_FLOAT_EQ(job().R4CLSTIME[2], 1440.0f);
  terminate();
  EXPECT_TRUE(run({0, 10, 10, 0}, {"DecimalOut=7", "CountYears=1"}, c));
  EXPECT_EQ(job().DecimalOut, 6);
}

TEST_F(ClassMatrixJobTest, TooManyAutomaticClasses) {
  // |600 - 0| / 0.5 + 1 = 1201 classes; 0..499 gives 999.
  std::vector<float> v(601);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
  EXPECT_FALSE(run(v, {"AutoClassDelta=0.5", "CountYears=1"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Anzahl der Klassen zu hoch! Variable AutoClassDelta muss modifiziert "
                                               "(groesser) werden! {TCLSMATRIX_PROCESS}"});
  EXPECT_EQ(class_matrix_state().NCLSAUTO, 1201);
  terminate();
  v.resize(500);
  EXPECT_TRUE(run(v, {"AutoClassDelta=0.5", "CountYears=1", "QualTarget=LOW"}));
  EXPECT_EQ(class_matrix_state().NCLSAUTO, 999);
  EXPECT_EQ(job().NCLSUSED, 999);
}

TEST_F(ClassMatrixJobTest, ASeriesWithoutValidValuesFails) {
  EXPECT_FALSE(run({-9999.999f, -9999.999f}, {"CountYears=1"}));
  const std::vector<std::string> e = errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], utf8_to_cp1252("Keine Werte gelesen aus Binärdatei \"" + dir_.file("zre.bin") +
                         "\" {TMATRIX_PROCESS_READBIN}!"));
}

}  // namespace
}  // namespace qx::test
