// Snow objects: the step of the snow cover, its calibration, the update
// "SNOWSCALING", the state block and the start of the hydrological objects.
#include "elements/hydrology/snow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrology/evapotranspiration.h"
#include "model/design_storm.h"
#include "network/module_objects.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

constexpr std::string_view kDate = "01.01.2001 00:00 ";

class Snow : public test::FreshJobTest {
 protected:
  // The base class sets up first. The message files are then named and tied to units 7 and 8, so a
  // test can close unit 7 and read what was reported.
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    // Only the path is set here. Until a test writes the file, HYO_START finds none and works with
    // the default parameters.
    kal_ = dir_.file("Sys.KAL");
  }
  // The log is closed before the base class tears down, also when a test ended early with its log
  // still open.
  void TearDown() override {
    LOG_CLOSE();
    FreshJobTest::TearDown();
  }
  // n snow objects, every one created.
  void objects(int32_t n) {
    // A failed ASSERT leaves only this helper, not the test that called it. The ids must come out
    // as 1 to n because the tests address the objects by these numbers.
    ASSERT_TRUE(SNOW_ALLOCATE(n));
    for (int32_t i = 1; i <= n; ++i) {
      ASSERT_EQ(SNOW_NEWID(), i);
      ASSERT_TRUE(SNOW_CREATE(i));
    }
  }
  // Sets both values of the seven stored quantities of object i.
  static void state(int32_t i, float maxd, float d, float w, float akk, float dryh, float h, float akt) {
    // The object must have been created, since SNOW_GET returns null otherwise and the result is
    // used unchecked. Setting both values alike gives the next step a known start and makes the
    // prepared cover look already committed.
    SNOW_RECORD* s = SNOW_GET(i);
    s->MAXDRYSCHNEED = {maxd, maxd};
    s->DRYSCHNEED = {d, d};
    s->WASSERGEHALT = {w, w};
    s->AKKWASSERGEHALT = {akk, akk};
    s->DRYSCHNEEH = {dryh, dryh};
    s->SCHNEEH = {h, h};
    s->AKTLAGERD = {akt, akt};
  }
  // Opens the log on unit 30 and returns its path for reading later. EXPECT is used because ASSERT
  // needs a function that returns void.
  std::string open_log() {
    int32_t unit = 30;
    const std::string path = dir_.file("Sys.log");
    EXPECT_TRUE(LOG_OPEN(unit, path, "test"));
    return path;
  }
  test::TempDir dir_;
  std::string err_, kal_;
};

TEST_F(Snow, SnowfallOnBareGround) {
  objects(1);
  ASSERT_TRUE(HYO_START(kal_));
  double depth = -1.0;
  // 10 mm at -2 degC: dh = 10/11 * 100, density 11 %, maximum density
  // (0.474 * 40 + 11) * 0.678.
  EXPECT_EQ(SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, depth), 0.0f);
  const SNOW_RECORD* s = SNOW_GET(1);
  EXPECT_NEAR(s->DRYSCHNEEH[0], 90.909f, 0.001f);
  EXPECT_NEAR(s->DRYSCHNEED[0], 11.0f, 1e-4f);
  EXPECT_NEAR(s->MAXDRYSCHNEED[0], 20.313f, 0.001f);
  EXPECT_FLOAT_EQ(s->WASSERGEHALT[0], 10.0f);
  EXPECT_FLOAT_EQ(s->AKKWASSERGEHALT[0], 10.0f);
  EXPECT_NEAR(depth, 90.909, 0.001);
  EXPECT_NEAR(SNOW_GETVALUE(1), 90.909f, 0.001f);
  // The step wrote value 1 only; a second pass gives the same.
  EXPECT_EQ(s->WASSERGEHALT[1], 0.0f);
  // The second pass starts from value 1, still zero, so it yields 10 mm again and not 20 mm.
  double again = 0.0;
  EXPECT_EQ(SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, again), 0.0f);
  EXPECT_EQ(again, depth);
  EXPECT_FLOAT_EQ(s->WASSERGEHALT[0], 10.0f);
  // The commit advances: the next step adds to 10 mm.
  ASSERT_TRUE(SNOW_STATE_WRITE(false));
  // Writing with false only moves the result into the start value. No state file is needed for
  // that, and none is installed here.
  EXPECT_FLOAT_EQ(s->WASSERGEHALT[1], 10.0f);
  SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, depth);
  EXPECT_FLOAT_EQ(s->WASSERGEHALT[0], 20.0f);
}

TEST_F(Snow, Thresholds) {
  objects(2);
  ASSERT_TRUE(HYO_START(kal_));
  // The comparison is strict: with the default threshold of 0 degC, -0.1 counts as below and 0.0
  // does not.
  EXPECT_TRUE(SNOW_BELOWTHRESHOLD(-0.1f));
  EXPECT_FALSE(SNOW_BELOWTHRESHOLD(0.0f));
  double depth = -1.0;
  // T exactly T_GRZ_SCHNEE is no accumulation; without snow P is released.
  EXPECT_FLOAT_EQ(SNOW_STEP(1, kDate, 60, 0.0f, 3.0f, 0.0f, depth), 3.0f);
  EXPECT_EQ(depth, 0.0);
  const SNOW_RECORD* s = SNOW_GET(1);
  EXPECT_EQ(s->WASSERGEHALT[0], 0.0f);
  EXPECT_EQ(s->AKKWASSERGEHALT[0], 0.0f);
  EXPECT_EQ(s->DRYSCHNEEH[0], 0.0f);
  EXPECT_EQ(s->SCHNEEH[0], 0.0f);
  // With no cover and no accumulation the full 3 mm comes back as the return value, while the
  // stored outflow stays zero.
  EXPECT_EQ(s->SNOWABG[0], 0.0f);
  // T exactly T_GRZ_ABBAU without precipitation ends after accumulation.
  state(2, 20.313f, 11.0f, 10.0f, 10.0f, 90.909f, 90.909f, 11.0f);
  EXPECT_EQ(SNOW_STEP(2, kDate, 60, -1.0f, 0.0f, 0.0f, depth), 0.0f);
  EXPECT_NEAR(depth, 90.909, 1e-4);
  EXPECT_FLOAT_EQ(SNOW_GET(2)->WASSERGEHALT[0], 10.0f);
}

TEST_F(Snow, MeltSettlingAndRelease) {
  objects(3);
  ASSERT_TRUE(HYO_START(kal_));
  double depth = 0.0;
  // Melt 10 * 1.8 + 4.2 + 0.0125 * 2 * 10 = 22.45 mm over a water equivalent
  // of 1 mm: the whole accumulated water plus P leaves at once.
  state(1, 20.313f, 20.0f, 1.0f, 1.5f, 5.0f, 5.0f, 30.0f);
  // The 1.5 mm of accumulated water and the 2 mm of precipitation make the 3.5 mm. Only the water
  // present can leave, not the 22.45 mm the melt formula allows.
  EXPECT_FLOAT_EQ(SNOW_STEP(1, kDate, 1440, 10.0f, 2.0f, 0.0f, depth), 3.5f);
  EXPECT_FLOAT_EQ(SNOW_GET(1)->SNOWABG[0], 3.5f);
  EXPECT_EQ(depth, 0.0);
  EXPECT_EQ(SNOW_GET(1)->AKKWASSERGEHALT[0], 0.0f);
  // A cover at the threshold density does not settle: melt 2 * 1.8 + 4.2 =
  // 7.8 mm shrinks the depth by 7.8/20.313 * 100 to 52.510; 40 % of it is
  // held (21.004), 30 - 21.004 = 8.996 leaves.
  state(2, 20.31288f, 11.0f, 10.0f, 30.0f, 90.909f, 90.909f, 40.0f);
  EXPECT_NEAR(SNOW_STEP(2, kDate, 1440, 2.0f, 0.0f, 0.0f, depth), 8.996f, 0.001f);
  EXPECT_NEAR(depth, 52.510, 0.001);
  EXPECT_NEAR(SNOW_GET(2)->AKKWASSERGEHALT[0], 21.004f, 0.001f);
  // The new water equivalent matches the remaining depth at the maximum dry density: 52.510 *
  // 0.20313 = 10.666 mm.
  EXPECT_NEAR(SNOW_GET(2)->WASSERGEHALT[0], 10.666f, 0.001f);
  EXPECT_FLOAT_EQ(SNOW_GET(2)->AKTLAGERD[0], 40.0f);
  // A fresh cover (bulk density 11 %) settles to the threshold density:
  // q = 147.4 * 40 / 29.96, depth 10/40 * 100 = 25, then the melt of the
  // settling (2.881 mm) shrinks it to 10.815 and 10 - 4.326 leaves.
  state(3, 20.31288f, 11.0f, 10.0f, 10.0f, 1000.0f / 11.0f, 1000.0f / 11.0f, 11.0f);
  EXPECT_NEAR(SNOW_STEP(3, kDate, 1440, 2.0f, 0.0f, 0.0f, depth), 5.674f, 0.001f);
  EXPECT_NEAR(depth, 10.815, 0.001);
}

TEST_F(Snow, ScalingUpdate) {
  objects(2);
  // The two objects get different values so that a mix-up between them, or between quantities,
  // shows in the checks below.
  state(1, 20.0f, 11.0f, 10.0f, 12.0f, 90.0f, 80.0f, 15.0f);
  state(2, 21.0f, 12.0f, 4.0f, 6.0f, 30.0f, 20.0f, 16.0f);
  // The return value tells whether the call was taken as one for snow, not whether something
  // changed. A foreign element key gives 0, an unknown quantity under "SNOW" gives 1 without
  // touching the cover, and object number 0 gives 0.
  EXPECT_EQ(SNOW_UPDATE("TAL", "SNOWSCALING", 1, 0.5), 0);
  EXPECT_EQ(SNOW_UPDATE("SNOW", "OTHER", 1, 0.5), 1);
  EXPECT_EQ(SNOW_UPDATE("SNOW", "SNOWSCALING", 0, 0.5), 0);
  EXPECT_FLOAT_EQ(SNOW_GET(1)->WASSERGEHALT[0], 10.0f);
  EXPECT_EQ(SNOW_UPDATE("SNOW", "SNOWSCALING", 1, 0.5), 1);
  // Object 2 is scaled too, although the call named object 1. Water contents and depths are halved
  // in both values of the pair, for example 12 to 6 and 90 to 45, while the three densities stay,
  // because less snow of the same kind is no less dense.
  for (int32_t i : {1, 2}) {
    const SNOW_RECORD* s = SNOW_GET(i);
    for (int v : {0, 1}) {
      EXPECT_FLOAT_EQ(s->WASSERGEHALT[v], i == 1 ? 5.0f : 2.0f);
      EXPECT_FLOAT_EQ(s->AKKWASSERGEHALT[v], i == 1 ? 6.0f : 3.0f);
      EXPECT_FLOAT_EQ(s->DRYSCHNEEH[v], i == 1 ? 45.0f : 15.0f);
      EXPECT_FLOAT_EQ(s->SCHNEEH[v], i == 1 ? 40.0f : 10.0f);
      EXPECT_FLOAT_EQ(s->DRYSCHNEED[v], i == 1 ? 11.0f : 12.0f);
      EXPECT_FLOAT_EQ(s->MAXDRYSCHNEED[v], i == 1 ? 20.0f : 21.0f);
      EXPECT_FLOAT_EQ(s->AKTLAGERD[v], i == 1 ? 15.0f : 16.0f);
    }
  }
}

// The record routines of a state file kept in memory: each block line and
// record becomes one entry "[key]" or "name v1 v2"; reading takes them back
// in order.
struct MemoryStateFile {
  std::vector<std::string> lines;
  // Index of the next entry to read. It moves on even when a record does not match, so it must be
  // set back to 0 before the lines are read again.
  size_t next = 0;
  bool reading = false;
  // The installed functions keep a pointer to this object, so it must neither move nor go out of
  // scope while the record routines can still be called.
  void install() {
    StateRecordOps& io = state_record_ops();
    io.STATE_BLOCK = [this](std::string_view key, FixedText<17>& text) {
      if (!reading) {
        // While writing, the text comes back empty, which tells the caller that there is no stored
        // key to compare.
        text = "";
        lines.push_back("[" + std::string(key) + "]");
        return true;
      }
      if (next >= lines.size()) return false;
      const std::string& l = lines[next++];
      // Cuts off the brackets, so "[HYO]" gives "HYO". The key found is handed back without
      // comparing it with the one asked for. That check is left to the caller and is what the
      // foreign block lines below exercise.
      text = std::string_view(l).substr(1, l.size() - 2);
      return true;
    };
    io.STATE_R4ARR = [this](std::string_view, std::string_view name, std::span<float> values) {
      if (!reading) {
        std::string l(name);
        for (float v : values) l += " " + std::to_string(v);
        lines.push_back(l);
        return true;
      }
      if (next >= lines.size()) return false;
      const std::string& l = lines[next++];
      // The blank after the name makes the match whole, so a longer name that merely begins alike
      // is refused.
      if (l.rfind(std::string(name) + " ", 0) != 0) return false;
      size_t pos = name.size();
      for (float& v : values) {
        size_t used = 0;
        // stof skips leading blanks and reports how many characters it used. For "SchneeH 4.000000
        // 4.000000" the position starts at 7, the first number uses 9, and the second is read from
        // 16.
        v = std::stof(l.substr(pos), &used);
        pos += used;
      }
      return true;
    };
  }
};

TEST_F(Snow, StateBlockWritesAndReadsBack) {
  objects(12);
  // The values grow with the object number, so a record read into the wrong object is noticed.
  // Object 5 gets 25, 11, 5, 10, 15, 20 and 12.5.
  for (int32_t i = 1; i <= 12; ++i) state(i, 20.0f + i, 11.0f, 1.0f * i, 2.0f * i, 3.0f * i, 4.0f * i, 12.5f);
  MemoryStateFile file;
  file.install();
  // The module table has no snow writer of its own at this point, so the test calls the writer
  // directly.
  ASSERT_TRUE(module_object_ops(ModuleObject::SNOW).STATE_WRITE == nullptr);
  ASSERT_TRUE(SNOW_STATE_WRITE(true));
  // One line opens the section, and each object adds its block line and seven records, 97 entries
  // in all. The block line of object i is at 1 + (i - 1) * 8, which is 89 for object 12.
  ASSERT_EQ(file.lines.size(), 1u + 12u * 8u);
  EXPECT_EQ(file.lines[0], "[HYO]");
  EXPECT_EQ(file.lines[1], "[HYOSNOW1]");
  EXPECT_EQ(file.lines[1 + 11 * 8], "[HYOSNOW12]");
  // The order of the names is part of the format, because records are read back in sequence and
  // not looked up.
  const std::vector<std::string> names = {"maxdrySchneeD", "drySchneeD", "Wassergehalt", "akkWassergehalt",
                                          "drySchneeH",    "SchneeH",    "aktLagerD"};
  for (size_t k = 0; k < names.size(); ++k)
    EXPECT_EQ(file.lines[2 + k].substr(0, names[k].size() + 1), names[k] + " ") << k;
  // Read back into cleared objects: every value as written.
  ASSERT_TRUE(HYO_START(kal_));
  // Shows that the start has really cleared the cover; otherwise the comparison below would pass
  // without anything being read.
  EXPECT_EQ(SNOW_GET(12)->SCHNEEH[1], 0.0f);
  file.reading = true;
  ASSERT_TRUE(SNOW_STATE_READ());
  for (int32_t i = 1; i <= 12; ++i) {
    const SNOW_RECORD* s = SNOW_GET(i);
    for (int v : {0, 1}) {
      EXPECT_FLOAT_EQ(s->MAXDRYSCHNEED[v], 20.0f + i);
      EXPECT_FLOAT_EQ(s->WASSERGEHALT[v], 1.0f * i);
      EXPECT_FLOAT_EQ(s->AKKWASSERGEHALT[v], 2.0f * i);
      EXPECT_FLOAT_EQ(s->DRYSCHNEEH[v], 3.0f * i);
      EXPECT_FLOAT_EQ(s->SCHNEEH[v], 4.0f * i);
      EXPECT_FLOAT_EQ(s->AKTLAGERD[v], 12.5f);
    }
  }
  // A foreign block line fails the reading.
  file.lines[1 + 4 * 8] = "[HYOSNOW9]";
  file.next = 0;
  EXPECT_FALSE(SNOW_STATE_READ());
  // A wrong section line must fail as well, before the first object is reached.
  file.lines[0] = "[KTR]";
  file.next = 0;
  EXPECT_FALSE(SNOW_STATE_READ());
}

TEST_F(Snow, StepResultsWriterInTheModuleTable) {
  objects(1);
  ModuleObjectOps& ops = module_object_ops(ModuleObject::SNOW);
  // The table's writer takes two more numbers that the snow writer has no use for, so the lambda
  // drops them.
  ops.STATE_WRITE = [](bool write_now, double, double) { return SNOW_STATE_WRITE(write_now); };
  SNOW_GET(1)->WASSERGEHALT = {5.0f, 0.0f};
  // Without the state file's record routines nothing can be written.
  EXPECT_FALSE(module_objects_state_write(true, 0.0, 0.0));
  // A commit without writing does not touch the record routines and succeeds without a state file.
  EXPECT_TRUE(module_objects_state_write(false, 0.0, 0.0));
  EXPECT_FLOAT_EQ(SNOW_GET(1)->WASSERGEHALT[1], 5.0f);
}

TEST_F(Snow, Calibration) {
  objects(1);
  // The log has to be open before the start, which writes the calibration lines into it, and
  // closed again before its text is read.
  const std::string log = open_log();
  dir_.write("Sys.KAL",
             "[SNOW]\nT_GRZ_SCHNEE=1.5\nT_GRZ_ABBAU=-2\nT_SMELT=3\nR_SMELT=\nDENSITY_GRZ=35\n"
             "[PRECIP]\nDVWK_DELTA=0.35\n");
  ASSERT_TRUE(HYO_START(kal_));
  const SnowParameters& p = snow_state().params;
  EXPECT_FLOAT_EQ(p.T_GRZ_SCHNEE, 1.5f);
  EXPECT_FLOAT_EQ(p.T_GRZ_ABBAU, -2.0f);
  EXPECT_FLOAT_EQ(p.T_SMELT, 3.0f);
  EXPECT_FLOAT_EQ(p.R_SMELT, 4.2f);
  EXPECT_FLOAT_EQ(p.DENSITY_GRZ, 35.0f);
  EXPECT_FLOAT_EQ(p.DENSITY_NEW, 11.0f);
  EXPECT_FLOAT_EQ(rain_dvwk_delta(), 0.35f);
  // The start must not leave unit 43 connected once the calibration has been read.
  EXPECT_FALSE(unit_is_connected(43));
  // Without the file every value is back at its default.
  std::remove(kal_.c_str());
  ASSERT_TRUE(HYO_START(kal_));
  EXPECT_FLOAT_EQ(snow_state().params.T_GRZ_SCHNEE, 0.0f);
  EXPECT_FLOAT_EQ(rain_dvwk_delta(), 0.2f);
  LOG_CLOSE();
  const std::string text = test::TempDir::read(log);
  EXPECT_NE(text.find(" ---Calibration - Snow threshold temperature Accumulation:    1.500"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Calibration - Snow threshold density:   35.000"), std::string::npos);
  EXPECT_NE(text.find("Calibration - DWA Rain smoothing factor (specific to DWA rainfall intensity isohyet):    "
                      "0.350"),
            std::string::npos);
  // A parameter left at its default is not reported, so the log lists only what the file changed.
  EXPECT_EQ(text.find("Snow melting rate (R)"), std::string::npos);
}

TEST_F(Snow, UnusableDensityKeepsTheDefaultAndTheStartGoesOn) {
  objects(1);
  // Zero, a negative number and text that is no number: each is refused, and neither density may
  // move from its default.
  for (const char* kal : {"[SNOW]\nDENSITY_NEW=0\n", "[SNOW]\nDENSITY_GRZ=-3\n", "[SNOW]\nDENSITY_NEW=abc\n"}) {
    const std::string log = open_log();
    dir_.write("Sys.KAL", kal);
    EXPECT_TRUE(HYO_START(kal_)) << kal;
    EXPECT_FLOAT_EQ(snow_state().params.DENSITY_NEW, 11.0f);
    EXPECT_FLOAT_EQ(snow_state().params.DENSITY_GRZ, 40.0f);
    LOG_CLOSE();
    const std::string text = test::TempDir::read(log);
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;
    EXPECT_NE(text.find("Sys.KAL"), std::string::npos) << text;
    // Skips the seven characters of "[SNOW]" and its line end and takes the eleven of the key,
    // DENSITY_NEW or DENSITY_GRZ, so the message has to name the refused parameter.
    EXPECT_NE(text.find(std::string_view(kal).substr(7, 11)), std::string::npos) << text;
    log_reset();
  }
}

TEST_F(Snow, RunStartClearsTheCover) {
  objects(1);
  ASSERT_TRUE(HYO_START(kal_));
  double first = 0.0, second = 0.0;
  SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, first);
  SNOW_STATE_WRITE(false);
  // Marks the outflow so that the check after the second start can show that it is not among the
  // cleared quantities.
  SNOW_GET(1)->SNOWABG = {1.0f, 1.0f};
  // A second run in the same process starts from no snow.
  ASSERT_TRUE(HYO_START(kal_));
  EXPECT_EQ(SNOW_GET(1)->WASSERGEHALT[1], 0.0f);
  EXPECT_EQ(SNOW_GET(1)->SCHNEEH[0], 0.0f);
  EXPECT_EQ(SNOW_GET(1)->SNOWABG[1], 1.0f);
  SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, second);
  // Exact equality is meant: the same step from the same empty cover must give the identical
  // depth, with nothing carried over from the first run.
  EXPECT_EQ(first, second);
}

TEST_F(Snow, Container) {
  ASSERT_TRUE(SNOW_ALLOCATE(2));
  EXPECT_EQ(SNOW_NEWID(), 1);
  EXPECT_EQ(SNOW_NEWID(), 2);
  // Both places are handed out, so the next request gets 0, which is no valid object number.
  EXPECT_EQ(SNOW_NEWID(), 0);
  EXPECT_TRUE(SNOW_CREATE(1));
  // Handing out a number does not create the object. Two numbers are taken but only object 1
  // counts, and number 2 still gives null.
  EXPECT_EQ(SNOW_COUNT(), 1);
  EXPECT_EQ(SNOW_GET(0), nullptr);
  EXPECT_EQ(SNOW_GET(2), nullptr);
  EXPECT_NE(SNOW_GET(1), nullptr);
  HYO_FREE();
  EXPECT_EQ(SNOW_COUNT(), 0);
  EXPECT_EQ(SNOW_GET(1), nullptr);
  EXPECT_TRUE(SNOW_ALLOCATE(0));
  // The message file is closed first so that its text is complete when read. Exactly one message
  // is expected from the whole sequence.
  FILE_CLOSE(7);
  EXPECT_EQ(test::message_numbers(err_), std::vector<int>{50});
}

TEST_F(Snow, TraceFile) {
  objects(1);
  ASSERT_TRUE(HYO_START(kal_));
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The trace file is opened by its bare name in the current directory, so the test moves into the
  // temporary one for the step and returns before the checks.
  std::filesystem::current_path(dir_.path());
  snow_set_trace(true);
  double depth = 0.0;
  SNOW_STEP(1, kDate, 1440, -2.0f, 10.0f, 0.0f, depth);
  // Closing the unit completes the file before it is read.
  FILE_CLOSE(SNOW_TRACE_UNIT);
  std::filesystem::current_path(cwd);
  const std::string text = test::TempDir::read(dir_.file("TSTSCHNEE.TMP"));
  // The whole line is compared, so column order, widths, the three decimals and the closing note
  // on the branch taken are all fixed by this test.
  EXPECT_EQ(text,
            "01.01.2001 00:00      10.000     -2.000     90.909     10.000     10.000     90.909     11.000     "
            "20.313     90.909      0.000 T < Tgrz\n");
}

}  // namespace
