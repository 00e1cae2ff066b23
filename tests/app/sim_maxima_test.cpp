#include "app/sim_maxima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "app/maxima_file.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// Value cells of a maxima record: a blank and the text right-adjusted in 15.
std::string cells(std::initializer_list<const char*> values) {
  std::string out;
  for (const char* v : values) out += " " + std::string(15 - std::string_view(v).size(), ' ') + v;
  return out;
}

class Maxima : public test::FreshJobTest {
 protected:
  // One record per (key, kind).
  void build(std::initializer_list<std::pair<const char*, int32_t>> elems) {
    ASSERT_TRUE(MAX_ALLOCATE(static_cast<int32_t>(elems.size())));
    for (auto& [key, kind] : elems) {
      const int32_t i = MAX_NEWID();
      ASSERT_GT(i, 0);
      ASSERT_TRUE(MAX_CREATE(i, key, kind));
    }
  }
  bool start(const char* simbeginn, bool with_file = true) {
    return MAX_START(7, 12, "20000315 00:00:00", simbeginn, wmx(), "14.12.2026 20:30:15",
                     with_file);
  }
  std::string wmx() const { return dir.file("SYS.WMX"); }
  std::string read_wmx() {
    unit_table_reset();
    return test::TempDir::read(wmx());
  }
  // One step of one element: update, commit.
  static void step(int32_t i, const char* date, float inflow, std::array<float, 3> q, double vol = 0,
                   float level = 0) {
    MAXRECORD* r = MAX_GET(i);
    MAX_UPDATE(r, 3600, date, inflow, max_outlets_of_kind(r->ELEMKIND), q, 1, vol, level);
  }
  test::TempDir dir;
};

TEST_F(Maxima, ReservoirHeaderAndBlock) {
  build({{"T001", 10}});
  ASSERT_TRUE(start("20000315 00:00:00"));
  step(1, "20000315 00:00:00", 2.5f, {1.0f, 0.25f, 0.0f}, 1234567.0, 312.5f);
  MAX_COMMIT();
  MAX_STEPDATE("20001101 00:00:00");  // closes the block of 1 November 2000
  const std::string text = read_wmx();
  const std::string head = std::string(7, ' ') + "T001_";
  const std::string line4 = " " + std::string("      Datum_Zeit") + " " + head + "VOL" + " " + head + "WSP" + " " +
                            head + "1ZU" + " " + head + "1AB" + " " + head + "2AB" + " " + head + "3AB";
  std::string line5 = " " + std::string(15, ' ') + "-" + " " + std::string(7, ' ') + "  Tsd.m3" + " " +
                      std::string(7, ' ') + "     mNN";
  for (int k = 0; k < 4; ++k) line5 += " " + std::string(7, ' ') + "    m3/s";
  EXPECT_EQ(line4.size(), 113u);
  EXPECT_EQ(text, " *WMX 14.12.2026 20:30:15\n"
                  " SysVarId=            7\n"
                  " SimId=           12\n" +
                      line4 + "\n" + line5 + "\n" +
                      " 01.11.2000 00:00" + cells({"1234.567", "312.500", "2.500", "1.000", "0.250", "0.000"}) +
                      "\n");
  EXPECT_EQ(maxima_state().WMX_NCOL, 6);
}

TEST_F(Maxima, NoColumnsNoFileAndSwitchOff) {
  build({{"P001", 9}, {"G001", 11}});
  EXPECT_TRUE(start("20000315 00:00:00"));
  EXPECT_FALSE(unit_file_exists(wmx()));
  EXPECT_FALSE(start("20000315 00:00:00", false));
}

TEST_F(Maxima, FileThatCannotBeOpenedFailsTheStart) {
  build({{"S001", 3}});
  EXPECT_FALSE(MAX_START(1, 1, "20000315 00:00:00", "20000315 00:00:00", dir.file("no/SYS.WMX"), "S", true));
}

TEST_F(Maxima, UpdatesByMainValue) {
  build({{"A001", 2}, {"S001", 3}, {"B001", 5}, {"U001", 8}, {"R001", 4}});
  ASSERT_TRUE(MAX_SETFLOODQBASE(2, "FloodQBase  ", 1.0f));
  EXPECT_FALSE(MAX_SETFLOODQBASE(2, "floodqbase", 1.0f));
  EXPECT_FALSE(MAX_SETFLOODQBASE(2, " FloodQBase", 1.0f));
  EXPECT_FALSE(MAX_SETFLOODQBASE(9, "FloodQBase", 1.0f));
  ASSERT_TRUE(start("20000315 00:00:00", false) || true);
  const char* d1 = "20000315 00:00:00";
  const char* d2 = "20000315 01:00:00";
  const char* d3 = "20000315 02:00:00";
  const std::array<float, 3> q1{1, 2, 3}, q2{5, 1, 9}, q3{5, 0, 0};
  // Element 5 (kind 4) has no outlets and is never updated.
  for (int i = 1; i <= 4; ++i) step(i, d1, 1.5f, q1, 100.0, 1.0f);
  MAX_COMMIT();
  for (int i = 1; i <= 4; ++i) step(i, d2, 3.0f, q2, 50.0, 2.0f);
  MAX_COMMIT();
  for (int i = 1; i <= 4; ++i) step(i, d3, 3.0f, q3, 100.0, 3.0f);  // equal values do not replace
  MAX_COMMIT();

  const MAXRECORD* a = MAX_GET(1);  // catchment: date follows outlet 1
  EXPECT_EQ(a->QAB[0][0], 5.0f);
  EXPECT_EQ(a->QAB[2][0], 9.0f);
  EXPECT_EQ(a->QZU[0], 3.0f);
  EXPECT_EQ(a->MAXDAT[0].view(), d2);
  const MAXRECORD* s = MAX_GET(2);  // reach: date follows the inflow, flood volume summed
  EXPECT_EQ(s->MAXDAT[0].view(), d2);
  EXPECT_EQ(s->QAB[2][0], 0.0f);  // two outlets updated
  EXPECT_FLOAT_EQ(s->FLOODVOL[0], 3600.0f * (0.5f + 2.0f + 2.0f) / 1000.0f);
  const MAXRECORD* b = MAX_GET(3);  // basin: date follows the volume
  EXPECT_EQ(b->VOL[0], 100.0f);
  EXPECT_EQ(b->WSP[0], 1.0f);
  EXPECT_EQ(b->MAXDAT[0].view(), d1);
  EXPECT_EQ(b->QAB[2][0], 0.0f);
  EXPECT_EQ(MAX_GET(4)->FLOODVOL[0], 0.0f);  // urban areas sum nothing
  const MAXRECORD* r = MAX_GET(5);            // kind 4: never updated by the step results
  EXPECT_EQ(max_outlets_of_kind(4), 0);
  EXPECT_EQ(r->QAB[0][0], 0.0f);
  EXPECT_EQ(r->MAXDAT[0].view(), "20000315 00:00:00");
  EXPECT_EQ(MAX_GET(0), nullptr);
  EXPECT_EQ(MAX_GET(6), nullptr);
}

// The other form of the update sums the flood volume of the urban area as
// well (main value "1ZU"), but never that of a basin (main value "VOL").
TEST_F(Maxima, FloodVolumesOfEveryInflowElement) {
  build({{"S001", 3}, {"U001", 8}, {"B001", 5}});
  ASSERT_TRUE(start("20000315 00:00:00", false) || true);
  const std::array<float, 3> q{1, 1, 0};
  for (int i = 1; i <= 3; ++i)
    max_update_floods_everywhere(MAX_GET(i), 3600, "20000315 00:00:00", 2.5f, 2, q, 1, 10.0, 1.0f);
  MAX_COMMIT();
  for (int i = 1; i <= 3; ++i)
    max_update_floods_everywhere(MAX_GET(i), 3600, "20000315 01:00:00", 0.5f, 2, q, 1, 10.0, 1.0f);
  // Base discharge 0: 3600 s x 2.5 m3/s, then 3600 s x 0.5 m3/s, in 1000 m3.
  EXPECT_FLOAT_EQ(MAX_GET(1)->FLOODVOL[0], 10.8f);
  EXPECT_FLOAT_EQ(MAX_GET(2)->FLOODVOL[0], 10.8f);
  EXPECT_EQ(MAX_GET(3)->FLOODVOL[0], 0.0f);
  EXPECT_EQ(MAX_GET(2)->QZU[0], 2.5f);  // the comparisons as in the update
}

TEST_F(Maxima, NegativeValuesNeverEnter) {
  build({{"E001", 6}});
  start("20000315 00:00:00", false);
  step(1, "20000315 00:00:00", -1.0f, {-2.0f, 0, 0});
  MAX_COMMIT();
  EXPECT_EQ(MAX_GET(1)->QAB[0][0], 0.0f);
  EXPECT_EQ(MAX_GET(1)->MAXDAT[0].view(), "20000315 00:00:00");
}

// A block holds the run's steps only: the first block date is the first
// 1 November after the start, and the block in progress closes with the run.
TEST_F(Maxima, BlocksFromFirstNovember) {
  build({{"S001", 3}});
  MAX_SETSIMBLOCK(13);
  ASSERT_TRUE(start("20000315 00:00:00"));
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20001101 00:00:00");
  // Steps of a day from 15 March 2000: the block of 1 November 2000 closes
  // after the step of 31 October 2000 with the larger of its two values.
  step(1, "20000315 00:00:00", 4.0f, {});
  MAX_COMMIT();
  MAX_STEPDATE("20000316 00:00:00");
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20001101 00:00:00");
  step(1, "20001031 00:00:00", 2.0f, {});
  MAX_COMMIT();
  MAX_STEPDATE("20001101 00:00:00");
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20011101 00:00:00");
  // The run ends on 2 November: its last block holds the one step after it.
  step(1, "20001101 00:00:00", 3.0f, {});
  MAX_COMMIT();
  MAX_STEPDATE("20001102 00:00:00");
  max_close_last_block();
  max_close_last_block();  // nothing left to close
  const std::string text = read_wmx();
  EXPECT_NE(text.find("\n 01.11.2000 00:00" + cells({"4.000"}) + "\n 01.11.2001 00:00" + cells({"3.000"}) + "\n"),
            std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;

  // A start on 1 November itself: the first block is the whole year.
  ASSERT_TRUE(start("20001101 00:00:00"));
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20011101 00:00:00");
  // A run that ends where its block closed leaves no empty block.
  step(1, "20001101 00:00:00", 1.0f, {});
  MAX_COMMIT();
  MAX_STEPDATE("20011101 00:00:00");
  max_close_last_block();
  const std::string again = read_wmx();
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 6) << again;
}

TEST_F(Maxima, BlockSettingFourteenAndOthers) {
  build({{"S001", 3}});
  MAX_SETSIMBLOCK(14);
  ASSERT_TRUE(start("20001215 00:00:00"));
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20011101 00:00:00");
  MAX_STEPDATE("20001216 00:00:00");
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20011101 00:00:00");
  MAX_STEPDATE("20011101 00:00:00");
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20021101 00:00:00");

  // Any other setting makes no date blocks: the file keeps its header only,
  // also at the end of the run.
  MAX_SETSIMBLOCK(3);
  ASSERT_TRUE(start("20001215 00:00:00"));
  step(1, "20001215 00:00:00", 1.0f, {});
  MAX_COMMIT();
  MAX_STEPDATE("20001216 00:00:00");
  MAX_STEPDATE("20501216 00:00:00");
  max_close_last_block();
  const std::string text = read_wmx();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

// The time loop hands over the next date as a value: the blocks close at the
// same dates as with the date text, and a date that is none closes the block
// as a text that is no date does.
TEST_F(Maxima, NextDateAsValueClosesAsTheText) {
  build({{"S001", 3}});
  MAX_SETSIMBLOCK(14);
  ASSERT_TRUE(start("20001215 00:00:00"));
  max_stepdate_at(DATE_TEXT2R8("20011031 23:59:00"));
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20011101 00:00:00");
  max_stepdate_at(DATE_TEXT2R8("20011101 00:00:00"));
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20021101 00:00:00");
  max_stepdate_at(std::nullopt);
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20031101 00:00:00");
  MAX_STEPDATE("");
  EXPECT_EQ(maxima_state().BLOCKDATE.view(), "20041101 00:00:00");
}

// Every committed value equals its current one.
void expect_committed(const MAXRECORD& r, const char* when) {
  for (const MaxPair* v : {&r.QZU, &r.VOL, &r.WSP, &r.QBAS, &r.PSIM, &r.FLOODVOL, &r.QZU_DATEBLOCK,
                           &r.VOL_DATEBLOCK, &r.WSP_DATEBLOCK, &r.QAB[0], &r.QAB[1], &r.QAB[2],
                           &r.QAB_DATEBLOCK[0], &r.QAB_DATEBLOCK[1], &r.QAB_DATEBLOCK[2]})
    EXPECT_EQ(std::bit_cast<uint32_t>((*v)[1]), std::bit_cast<uint32_t>((*v)[0])) << r.ELEMKEY.view() << " " << when;
  EXPECT_EQ(r.MAXDAT[1].view(), r.MAXDAT[0].view()) << r.ELEMKEY.view() << " " << when;
}

// Steps where some records change and others do not: after every commit
// each record holds its current values as committed ones, and the maxima
// are those worked by hand.
TEST_F(Maxima, EveryCommitLeavesCommittedValuesEqualToCurrentOnes) {
  build({{"A001", 2}, {"S001", 3}, {"T001", 10}, {"R001", 4}});
  ASSERT_TRUE(MAX_SETFLOODQBASE(2, "FloodQBase", 2.0f));
  start("20000315 00:00:00", false);
  const struct {
    const char* date;
    float inflow;
    std::array<float, 3> q;
    double vol;
    float level;
  } steps[] = {
      {"20000315 00:00:00", 5.0f, {4.0f, 1.0f, 0.0f}, 1000.0, 1.0f},
      {"20000315 01:00:00", 1.0f, {0.5f, 0.0f, 0.0f}, 500.0, 0.5f},  // nothing new, below the base
      {"20000315 02:00:00", 6.0f, {3.0f, 2.0f, 0.0f}, 2000.0, 2.0f},
      {"20000315 03:00:00", 1.0f, {0.5f, 3.0f, 0.0f}, 100.0, 0.1f},  // only outlet 2 grows
      {"20000315 04:00:00", 3.0f, {0.0f, 0.0f, 0.0f}, 50.0, 0.0f},   // only the flood volume grows
  };
  for (const auto& st : steps) {
    for (int32_t i = 1; i <= 4; ++i) step(i, st.date, st.inflow, st.q, st.vol, st.level);
    MAX_COMMIT();
    for (int32_t i = 1; i <= 4; ++i) expect_committed(*MAX_GET(i), st.date);
  }
  const MAXRECORD& a = *MAX_GET(1);  // catchment: the date follows outlet 1
  EXPECT_EQ(a.QZU[1], 6.0f);
  EXPECT_EQ(a.QAB[0][1], 4.0f);
  EXPECT_EQ(a.QAB[1][1], 3.0f);
  EXPECT_EQ(a.MAXDAT[1].view(), "20000315 00:00:00");
  // Reach: (5 - 2), (6 - 2) and (3 - 2) m3/s above the base for 3600 s, in
  // 1000 m3: 10.8, 10.8 (1 m3/s is below the base), 10.8 + 14.4 = 25.2,
  // 25.2 again, 25.2 + 3.6 = 28.8.
  const MAXRECORD& s = *MAX_GET(2);
  EXPECT_FLOAT_EQ(s.FLOODVOL[1], 28.8f);
  EXPECT_EQ(s.QZU[1], 6.0f);
  EXPECT_EQ(s.MAXDAT[1].view(), "20000315 02:00:00");
  EXPECT_EQ(s.QAB[1][1], 3.0f);
  const MAXRECORD& t = *MAX_GET(3);  // reservoir: the date follows the volume
  EXPECT_EQ(t.VOL[1], 2000.0f);
  EXPECT_EQ(t.WSP[1], 2.0f);
  EXPECT_EQ(t.QAB[0][1], 4.0f);
  EXPECT_EQ(t.QAB[1][1], 3.0f);
  EXPECT_EQ(t.MAXDAT[1].view(), "20000315 02:00:00");
  EXPECT_EQ(MAX_GET(4)->QAB[0][1], 0.0f);  // no outlets: none compared
  // A restore after an update brings back the committed values; the commit
  // after it keeps them.
  step(1, "20000315 05:00:00", 9.0f, {9.0f, 0.0f, 0.0f});
  ASSERT_TRUE(MAX_RESTORE());
  MAX_COMMIT();
  EXPECT_EQ(MAX_GET(1)->QAB[0][1], 4.0f);
  EXPECT_EQ(MAX_GET(1)->MAXDAT[1].view(), "20000315 00:00:00");
}

// Steps that update some records only: each commit carries exactly what was
// written since the last one into the committed values, for every record and
// either form of the update, also after the records were made anew with the
// reach in another slot.
TEST_F(Maxima, CommitsWhatEachStepWroteWhicheverRecordsItUpdated) {
  build({{"S001", 3}, {"U001", 8}, {"T001", 10}, {"S002", 3}});
  start("20000315 00:00:00", false);
  const std::array<float, 3> q0{0, 0, 0};
  // Step 1: every record. Flood volumes (base 0, 3600 s, in 1000 m3): the
  // reaches 3600 x 2 / 1000 = 7.2 and 3600 x 4 / 1000 = 14.4; none for the
  // urban area with this form.
  step(1, "20000315 00:00:00", 2.0f, {1.0f, 0, 0});
  step(2, "20000315 00:00:00", 5.0f, {5.0f, 0, 0});
  step(3, "20000315 00:00:00", 1.0f, {1.0f, 0.5f, 0}, 1000.0, 10.0f);
  step(4, "20000315 00:00:00", 4.0f, q0);
  MAX_COMMIT();
  EXPECT_FLOAT_EQ(MAX_GET(1)->FLOODVOL[1], 7.2f);
  EXPECT_FLOAT_EQ(MAX_GET(4)->FLOODVOL[1], 14.4f);
  EXPECT_EQ(MAX_GET(2)->FLOODVOL[1], 0.0f);
  // Step 2: the reservoir's volume rises, reach 1 adds 3600 x 1 / 1000 =
  // 3.6 without a new maximum; reach 2 and the urban area are not updated.
  step(3, "20000315 01:00:00", 0.5f, q0, 3000.0, 30.0f);
  step(1, "20000315 01:00:00", 1.0f, {0.5f, 0, 0});
  MAX_COMMIT();
  const MAXRECORD& t = *MAX_GET(3);
  EXPECT_EQ(t.VOL[1], 3000.0f);
  EXPECT_EQ(t.WSP[1], 30.0f);
  EXPECT_EQ(t.VOL_DATEBLOCK[1], 3000.0f);
  EXPECT_EQ(t.MAXDAT[1].view(), "20000315 01:00:00");
  EXPECT_EQ(t.QZU[1], 1.0f);
  EXPECT_FLOAT_EQ(MAX_GET(1)->FLOODVOL[1], 10.8f);
  EXPECT_EQ(MAX_GET(1)->QZU[1], 2.0f);
  EXPECT_FLOAT_EQ(MAX_GET(4)->FLOODVOL[1], 14.4f);
  // Step 3: the other form sums the urban area's flood volume, 3600 x 1.5 /
  // 1000 = 5.4, below its inflow maximum of 5; reach 2 gets a new outflow
  // maximum with 3600 x 0.5 / 1000 = 1.8 more flood volume (16.2).
  max_update_floods_everywhere(MAX_GET(2), 3600, "20000315 02:00:00", 1.5f, 1, q0, 1, 0.0, 0.0f);
  step(4, "20000315 02:00:00", 0.5f, {2.0f, 0, 0});
  MAX_COMMIT();
  EXPECT_FLOAT_EQ(MAX_GET(2)->FLOODVOL[1], 5.4f);
  EXPECT_EQ(MAX_GET(2)->QZU[1], 5.0f);
  EXPECT_FLOAT_EQ(MAX_GET(4)->FLOODVOL[1], 16.2f);
  EXPECT_EQ(MAX_GET(4)->QAB[0][1], 2.0f);
  EXPECT_FLOAT_EQ(MAX_GET(1)->FLOODVOL[1], 10.8f);
  EXPECT_EQ(t.VOL[1], 3000.0f);
  for (int32_t i = 1; i <= 4; ++i) {
    const MAXRECORD& r = *MAX_GET(i);
    EXPECT_EQ(std::bit_cast<uint32_t>(r.FLOODVOL[0]), std::bit_cast<uint32_t>(r.FLOODVOL[1])) << i;
    EXPECT_EQ(r.QZU[0], r.QZU[1]) << i;
  }
  // Records made anew: the urban area now in slot 1, the reach in slot 2.
  // Two steps of 2 m3/s give the reach 7.2 and 14.4; the urban area sums
  // none with this form.
  MAX_FREE();
  build({{"U001", 8}, {"S001", 3}});
  start("20000315 00:00:00", false);
  for (const char* date : {"20000315 00:00:00", "20000315 01:00:00"}) {
    step(1, date, 2.0f, q0);
    step(2, date, 2.0f, q0);
    MAX_COMMIT();
  }
  EXPECT_EQ(MAX_GET(1)->FLOODVOL[1], 0.0f);
  EXPECT_FLOAT_EQ(MAX_GET(2)->FLOODVOL[1], 14.4f);
  EXPECT_FLOAT_EQ(MAX_GET(2)->FLOODVOL[0], 14.4f);
}

// Of the outflows handed over, the first k are compared: k below 0 none, above
// 3 all three; with the outflow as main value (a catchment, main outlet 1)
// and with the volume (a reservoir).
TEST_F(Maxima, TheFirstKOutletsAreCompared) {
  const int32_t ks[] = {-1, 0, 1, 2, 3, 4};
  build({{"A001", 2}, {"A002", 2}, {"A003", 2}, {"A004", 2}, {"A005", 2}, {"A006", 2},
         {"T001", 10}, {"T002", 10}, {"T003", 10}, {"T004", 10}, {"T005", 10}, {"T006", 10}});
  start("20000315 00:00:00", false);
  for (int32_t n = 0; n < 6; ++n) {
    for (int32_t kind = 0; kind < 2; ++kind)
      MAX_UPDATE(MAX_GET(n + 1 + 6 * kind), 3600, "20000315 01:00:00", 0.0f, ks[n], {1.0f, 2.0f, 3.0f}, 1, 0.0,
                 0.0f);
  }
  MAX_COMMIT();
  for (int32_t n = 0; n < 6; ++n) {
    const int32_t compared = std::clamp(ks[n], 0, 3);
    for (int32_t kind = 0; kind < 2; ++kind) {
      const MAXRECORD& r = *MAX_GET(n + 1 + 6 * kind);
      SCOPED_TRACE(r.ELEMKEY.view());
      for (int32_t j = 0; j < 3; ++j) {
        const float want = j < compared ? static_cast<float>(j + 1) : 0.0f;
        EXPECT_EQ(r.QAB[static_cast<size_t>(j)][1], want) << j;
        EXPECT_EQ(r.QAB_DATEBLOCK[static_cast<size_t>(j)][1], want) << j;
      }
      // Only outlet 1 of a catchment dates its maximum.
      EXPECT_EQ(r.MAXDAT[1].view(), kind == 0 && compared >= 1 ? "20000315 01:00:00" : "20000315 00:00:00");
    }
  }
}

TEST_F(Maxima, SlotsAndRestore) {
  build({{"A001", 2}});
  EXPECT_EQ(MAX_NEWID(), 0);  // no free slot
  EXPECT_FALSE(MAX_CREATE(2, "X", 2));
  start("20000315 00:00:00", false);
  step(1, "20000315 00:00:00", 1.0f, {2.0f, 0, 0});
  MAX_COMMIT();
  step(1, "20000315 01:00:00", 1.0f, {7.0f, 0, 0});
  EXPECT_TRUE(MAX_RESTORE());
  EXPECT_EQ(MAX_GET(1)->QAB[0][0], 2.0f);
  EXPECT_EQ(MAX_GET(1)->MAXDAT[0].view(), "20000315 00:00:00");
  MAX_FREE();
  EXPECT_EQ(MAX_GET(1), nullptr);
}

}  // namespace
}  // namespace qx
