// The scenario container and the record of one object.
#include <gtest/gtest.h>

#include "core/message_numbers.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_objects.h"
#include "scenario_fixture.h"

namespace qx {
namespace {

using ObjectsTest = test::ScenarioTest;

TEST_F(ObjectsTest, CreateFillsTheFirstFreeSlotWithTheStartValues) {
  ASSERT_TRUE(SCE_INI(2));
  // SCE_COUNT gives the slots made by SCE_INI, not the objects in them: it is 2 before the first
  // SCE_CREATE. The objects are counted apart, in created.
  EXPECT_EQ(SCE_COUNT(), 2);
  EXPECT_EQ(SCE_GETPTR(1), nullptr);  // a free slot has no record
  ASSERT_EQ(SCE_CREATE(), 1);
  const SCE_RECORD& r = *SCE_GETPTR(1);
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.variant, 1);
  EXPECT_EQ(r.start_step, 1);
  EXPECT_TRUE(r.active);
  EXPECT_FLOAT_EQ(r.TP, 1.0f);
  EXPECT_FLOAT_EQ(r.NTP, 1.0f);
  // The three kinds of factor start neutral, so an object without parameter lines scales nothing.
  for (int k = 0; k < SCE_NPAR; ++k) EXPECT_FLOAT_EQ(r.FAKTOR[k] * r.QFAK[k] * r.TAFAK[k], 1.0f);
  ASSERT_EQ(SCE_CREATE(), 2);
  EXPECT_EQ(scenario_state().created, 2);
  // Full: message 50 and the module's error flag.
  EXPECT_FALSE(scenario_state().error);
  // Indices start at 1, which leaves 0 free to mean that no slot was found.
  EXPECT_EQ(SCE_CREATE(), 0);
  EXPECT_EQ(errors(), std::vector<int>{MSG_NO_MEMORY});
  EXPECT_TRUE(scenario_state().error);
}

TEST_F(ObjectsTest, SetdataKeepsPositiveFactorsAndValuesAndReadsTheOffsetText) {
  ASSERT_TRUE(SCE_INI(1));
  ASSERT_EQ(SCE_CREATE(), 1);
  SCE_LINE d;
  d.KENSYS = "E001";
  d.ZUSTAND = "1AB";
  d.nlines = 3;
  // Place n holds -n, and the second call below holds n, so a value that lands in the wrong field
  // shows by its number: threshold is 1, QB is 4, C is 8.
  d.values = {-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.0f, -9.0f, -10.0f};
  d.signs = {' ', '-', '*', ' ', ' '};
  d.refs = {4, 5, 6, 0, 0};
  // Only the first three entries belong to counted lines. The 7.0 in the last two must not reach
  // the record, although it is a valid factor.
  d.factors = {0.0f, -2.0f, 0.5f, 7.0f, 7.0f};
  d.peak_factors = {2.0f, 0.0f, -1.0f, 7.0f, 7.0f};
  d.time_factors = {-2.0f, 3.0f, 0.0f, 7.0f, 7.0f};
  d.offset_text = "      90";
  ASSERT_TRUE(SCE_SETDATA(1, d));
  const SCE_RECORD& r = *SCE_GETPTR(1);
  // Columns 1 to 7 below 0 become 0, C stays 0, plateau and shift keep their sign.
  for (float v : {r.threshold, r.QS, r.QS2, r.QB, r.a, r.B, r.B2, r.C}) EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(r.plateau, -9.0f);
  EXPECT_FLOAT_EQ(r.shift, -10.0f);
  EXPECT_EQ(r.nlines, 3);
  EXPECT_EQ(r.IVORZ[0], 1);  // a blank sign adds
  EXPECT_EQ(r.IVORZ[1], 2);
  EXPECT_EQ(r.IVORZ[2], 3);
  EXPECT_EQ(r.SCEPARID[2], 6);
  // Factors 0 and below are 1.0; lines after the count keep 1.0.
  const float want_f[] = {1.0f, 1.0f, 0.5f, 1.0f, 1.0f};
  const float want_q[] = {2.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const float want_t[] = {1.0f, 3.0f, 1.0f, 1.0f, 1.0f};
  for (int k = 0; k < SCE_NPAR; ++k) {
    EXPECT_FLOAT_EQ(r.FAKTOR[k], want_f[k]) << k;
    EXPECT_FLOAT_EQ(r.QFAK[k], want_q[k]) << k;
    EXPECT_FLOAT_EQ(r.TAFAK[k], want_t[k]) << k;
  }
  EXPECT_EQ(r.offset_minutes, 90);
  // Blank text and a written 0 both give 0 minutes; this flag keeps them apart.
  EXPECT_FALSE(r.offset_blank);
  EXPECT_EQ(r.KENSYS.view(), "E001");

  // A blank offset text, positive values, no parameter line counted.
  d.offset_text = "        ";
  d.nlines = 0;
  d.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(SCE_SETDATA(1, d));
  EXPECT_EQ(r.offset_minutes, 0);
  EXPECT_TRUE(r.offset_blank);
  // A count of 0 is raised to 1, so the record has at least one parameter line.
  EXPECT_EQ(r.nlines, 1);
  EXPECT_FLOAT_EQ(r.threshold, 1.0f);
  EXPECT_FLOAT_EQ(r.QS, 2.0f);
  EXPECT_FLOAT_EQ(r.QS2, 3.0f);
  EXPECT_FLOAT_EQ(r.QB, 4.0f);
  EXPECT_FLOAT_EQ(r.C, 8.0f);
  // The container has one slot, so index 2 is refused.
  EXPECT_FALSE(SCE_SETDATA(2, d));
}

// Here a value that is not positive means "leave as it is". SCE_SETDATA instead turns such a
// factor into 1.0 and a negative threshold into 0.
TEST_F(ObjectsTest, SetdataCodesChangesOnlyByPositiveValues) {
  ASSERT_TRUE(SCE_INI(1));
  ASSERT_EQ(SCE_CREATE(), 1);
  SCE_LINE d;
  d.nlines = 2;
  d.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  d.factors = {2.0f, 3.0f, 0, 0, 0};
  // The codes go into IVORZ as they are, in place of the sign characters that SCE_SETDATA
  // translates.
  const int32_t codes[SCE_NPAR] = {3, 2, 0, 0, 0};
  ASSERT_TRUE(SCE_SETDATA_CODES(1, d, codes));
  // Plateau and shift follow the same rule here: -9 and -10 do not replace 9 and 10, while
  // SCE_SETDATA would store them with their sign.
  d.values = {-1, 0, -3, 0, -5, 0, -7, 0, -9, -10};
  d.factors = {-1.0f, 0.0f, 0, 0, 0};
  ASSERT_TRUE(SCE_SETDATA_CODES(1, d, codes));
  const SCE_RECORD& r = *SCE_GETPTR(1);
  EXPECT_FLOAT_EQ(r.threshold, 1.0f);
  EXPECT_FLOAT_EQ(r.plateau, 9.0f);
  EXPECT_FLOAT_EQ(r.shift, 10.0f);
  EXPECT_FLOAT_EQ(r.FAKTOR[0], 2.0f);
  EXPECT_FLOAT_EQ(r.FAKTOR[1], 3.0f);
  EXPECT_EQ(r.IVORZ[0], 3);
  EXPECT_EQ(r.IVORZ[1], 2);
}

TEST_F(ObjectsTest, GetOutsideTheObjectsReturnsZeroAndChangesNoOutput) {
  ASSERT_TRUE(SCE_INI(1));
  ASSERT_EQ(SCE_CREATE(), 1);
  SCE_LINE d;
  d.KENSYS = "A001";
  d.ZUSTAND = "NIE";
  d.element_index = 7;
  d.object_index = 3;
  d.kind = 2;
  d.option = 4;
  ASSERT_TRUE(SCE_SETDATA(1, d));
  // The two indices lie on either side of the only object, 1. The outputs start with values no
  // object has, so any write to them would show.
  for (int32_t i : {0, 2}) {
    int32_t object = -5, kind = -6;
    FixedText<4> key("KKKK");
    FixedText<3> state("SSS");
    EXPECT_EQ(SCE_GET(i, object, kind, key, state), 0);
    EXPECT_EQ(object, -5);
    EXPECT_EQ(kind, -6);
    EXPECT_EQ(key.view(), "KKKK");
    EXPECT_EQ(state.view(), "SSS");
    EXPECT_EQ(SCE_GET_OPTION(i), 0);
    EXPECT_EQ(SCE_GETPTR(i), nullptr);
  }
  int32_t object = 0, kind = 0;
  FixedText<4> key;
  FixedText<3> state;
  // The return value is the element index, 7 here, and 0 is the answer for an index without an
  // object.
  EXPECT_EQ(SCE_GET(1, object, kind, key, state), 7);
  EXPECT_EQ(object, 3);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(key.view(), "A001");
  EXPECT_EQ(state.view(), "NIE");
  EXPECT_EQ(SCE_GET_OPTION(1), 4);
}

TEST_F(ObjectsTest, SecondIniReleasesTheFirstAndClosesTheListUnit) {
  ASSERT_TRUE(SCE_INI(3));
  ASSERT_EQ(SCE_CREATE(), 1);
  scenario_state().scenario_file = dir_.write("Sys.SCE", "SCELIST=\r\n4\r\n");
  scenario_state().list_mode = true;
  // This first read connects the list unit and leaves it open. If SCE_INI did not close it, the
  // next list would go on behind the 4 instead of starting at its own beginning.
  ASSERT_EQ(SCE_LIST_NEXT(0), 4);
  ASSERT_TRUE(unit_is_connected(SCE_LIST_UNIT));
  scenario_state().SCE_SNGL_ALLOCQIF.assign(4, 1.0f);
  ASSERT_TRUE(SCE_INI(1));
  EXPECT_FALSE(unit_is_connected(SCE_LIST_UNIT));
  EXPECT_EQ(SCE_COUNT(), 1);
  EXPECT_EQ(scenario_state().created, 0);
  EXPECT_EQ(SCE_GETPTR(1), nullptr);
  // The QIF work array goes with the old objects, although within one set of objects SCE_ALLOC_QIF
  // never shrinks it.
  EXPECT_TRUE(scenario_state().SCE_SNGL_ALLOCQIF.empty());
  SCE_FREE();
  EXPECT_EQ(SCE_COUNT(), 0);
}

TEST_F(ObjectsTest, ResetAndTheSmallAccessors) {
  ASSERT_TRUE(SCE_INI(1));
  ASSERT_EQ(SCE_CREATE(), 1);
  SCE_RECORD& r = *SCE_GETPTR(1);
  r.start_step = 9;
  r.run_value = 2.5;
  r.run_counter = 4;
  r.QMAX = 3.0f;
  // Only what a run changes goes back to its start value. QMAX stays at 3.0, so the object can run
  // again without its input being read anew.
  SCE_RESET(1);
  EXPECT_EQ(r.start_step, 1);
  EXPECT_EQ(r.run_value, 0.0);
  EXPECT_EQ(r.run_counter, 0);
  EXPECT_FLOAT_EQ(r.QMAX, 3.0f);

  SCE_SET_EXTRA(1, 42, "note");
  FixedText<80> text;
  EXPECT_EQ(SCE_GET_EXTRA(1, text), 42);
  EXPECT_EQ(text.view(), "note");
  // Index 2 has no object, so the number returned is 0.
  EXPECT_EQ(SCE_GET_EXTRA(2, text), 0);
  EXPECT_EQ(SCE_LASTREF(), 0);
  // Object i reads from unit base + i, so the first object has unit 1501.
  EXPECT_EQ(SCE_UNIT_BASE(), 1500);
  SCE_SET_NCOLS(12);
  EXPECT_EQ(SCE_GET_NCOLS(), 12);
  SCE_SET_SIMPERIOD("20010101 00:00:00", "20010102 06:00:00");
  // The stored period is shown to the minute; the seconds of the text given are dropped.
  EXPECT_EQ(scenario_state().sim_start.full(), "20010101 00:00");
  EXPECT_EQ(scenario_state().sim_end.full(), "20010102 06:00");
}

TEST_F(ObjectsTest, SeekSimstartAndSkipToFirstStopBeforeTheirLine) {
  ASSERT_TRUE(SCE_INI(1));
  // The period must be set before the seek, which looks for the line with this start time.
  SCE_SET_SIMPERIOD("20010101 06:00:00", "20010102 00:00:00");
  const int32_t i = object("E001", "1AB", 4, 0, 1,
                           lines({"head", "   1 20010101 06:00 x", "*A", "    2 x", "20010101 05:00 1.0",
                                  "20010101 06:00 2.0", "    1 y"}));
  const int32_t unit = SCE_GETPTR(i)->unit;
  ASSERT_TRUE(SCE_SEEK_SIMSTART(i));
  std::string line;
  ASSERT_TRUE(unit_read_line(unit, line));
  EXPECT_EQ(line, "20010101 06:00 2.0");  // the line before "*A" does not count
  // The skip searches forward from where the unit stands, and the seek has already gone past "*A",
  // so the unit must go back to the top first.
  unit_rewind(unit);
  ASSERT_TRUE(SCE_SKIP_TO_FIRST(i));
  ASSERT_TRUE(unit_read_line(unit, line));
  // Neither the line of number 1 before "*A" nor the line of number 2 after it is taken; the skip
  // stops ahead of the first line of number 1 behind "*A".
  EXPECT_EQ(line, "    1 y");
  // Unlike SCE_READ_PARAMS, the skip does not start again from the top when it meets the end of
  // the file.
  EXPECT_FALSE(SCE_SKIP_TO_FIRST(i));  // from there no "*A" follows
  EXPECT_FALSE(SCE_SEEK_SIMSTART(2));
}

}  // namespace
}  // namespace qx
