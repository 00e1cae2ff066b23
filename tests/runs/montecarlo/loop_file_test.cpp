// The loop file: its settings, the element sections and their defaults, the
// loop log's head and the failures that end or only mark the reading.
#include <gtest/gtest.h>

#include <climits>

#include "loop_fixture.h"

namespace qx::test {
namespace {

using LoopFile = LoopTest;

// The fixture writes no Sys.lop on its own, so the missing file itself is the case here. It
// returns 0, which callers can tell from 1 for loaded elements and from the codes of an unusable
// file.
TEST_F(LoopFile, NoLoopFileIsALoopWithoutElements) {
  EXPECT_EQ(read_loop(), 0);
  EXPECT_EQ(LOOP_COUNT(), 0);
  EXPECT_TRUE(LOOP_ISACTIVE());
  // With no elements every run passes, and the last run is the first.
  EXPECT_EQ(LOOP_OPENFILES(1, "20010101 00:00:00"), 1);
  EXPECT_EQ(LOOP_PREPARE_RUN(), 1);
  EXPECT_TRUE(LOOP_DURATIONCURVE());
}

TEST_F(LoopFile, WithoutLogFileTheSettingsLineGoesToTheErrorStream) {
  // NElemente is readable here. What is missing is LogDatei, so the message has no loop log to go
  // to and lands on stderr, with the section name blank-filled to 512 characters.
  loop_file({"[SETTINGS]", "NElemente=1"});
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_loop(), LOOP_RC_BAD_KEY);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), padded("SETTINGS") + " kann nicht gelesen werden!\n");
  EXPECT_EQ(LOOP_COUNT(), 0);
}

TEST_F(LoopFile, WithoutElementsTheLogHasItsHeadAndTheSettingsLine) {
  // A zero count, a negative count and a missing key end alike. All three passes use the same
  // loop.log, and each finds exactly three lines, so a new reading starts the log afresh instead
  // of appending.
  for (const char* n : {"NElemente=0", "NElemente=-2", ""}) {
    SCOPED_TRACE(n);
    loop_file({"[SETTINGS]", log_line(), n});
    EXPECT_EQ(read_loop(), LOOP_RC_BAD_KEY);
    const std::vector<std::string> log = loop_log();
    ASSERT_EQ(log.size(), 3u);
    // "Logfile erstellt am " and the stamp DD.MM.YYYY hh:mm.
    ASSERT_EQ(log[0].size(), 20u + 16u);
    EXPECT_EQ(log[0].substr(0, 20), "Logfile erstellt am ");
    // The stamp starts at offset 20: DD at 20, the first point at 22, MM at 23, the second point
    // at 25, YYYY at 26, hh at 31 and the colon at 33.
    EXPECT_EQ(log[0][22], '.');
    EXPECT_EQ(log[0][25], '.');
    EXPECT_EQ(log[0][33], ':');
    EXPECT_EQ(log[1], "SYSTEMCHECK=");
    EXPECT_EQ(log[2], padded("SETTINGS") + " kann nicht gelesen werden!");
  }
}

TEST_F(LoopFile, AnUnreadableKeyEndsItsSectionAndTheLoadingGoesOn) {
  loop_file({"[SETTINGS]", log_line(), "NElemente=3",
             "[ELEMENT1]", "Name=Cycle", "Modus=1", "Element=JGG", "Kng=GGL", "ObjID=4", "InputDatei=in.txt",
             "LenOut=20", "DecimalOut=5",
             "[ELEMENT2]", "Name=Second", "Modus=0", "Element=TALSPERRE", "ObjID=-1", "OutputDatei=out.txt",
             "[ELEMENT3]", "Name=Third", "Element=P001", "Kng=1AB", "Zuordnung=VOLUMEN", "LenOut=12",
             "DecimalOut=1"});
  // The bad ObjID of element 2 does not change the return value; it shows up as a line of the loop
  // log.
  EXPECT_EQ(read_loop(), 1);
  ASSERT_EQ(LOOP_COUNT(), 3);
  const LoopElement* a = LOOP_GET(1);
  const LoopElement* b = LOOP_GET(2);
  const LoopElement* c = LOOP_GET(3);
  ASSERT_TRUE(a && b && c);
  // An input element keeps the default layout whatever the file says.
  EXPECT_EQ(a->Name, "Cycle");
  EXPECT_EQ(a->Modus, 1);
  EXPECT_EQ(a->Element.view(), "JGG");
  EXPECT_EQ(a->Kng.view(), "GGL");
  EXPECT_EQ(a->ObjID, 4);
  EXPECT_EQ(a->InputDatei, "in.txt");
  EXPECT_EQ(a->LenOut, 15);
  EXPECT_EQ(a->DecimalOut, 3);
  // Element 2: cut to four characters, -1 kept, nothing after it read.
  EXPECT_EQ(b->Element.view(), "TALS");
  EXPECT_EQ(b->ObjID, -1);
  EXPECT_EQ(b->OutputDatei, "");
  EXPECT_EQ(b->LenOut, 15);
  // Element 3 is read whole.
  EXPECT_EQ(c->Zuordnung.view(), "VOLU");
  EXPECT_EQ(c->LenOut, 12);
  EXPECT_EQ(c->DecimalOut, 1);
  EXPECT_EQ(c->ID, 3);
  EXPECT_TRUE(LOOP_ID_IN_USE(3));
  EXPECT_FALSE(LOOP_ID_IN_USE(4));
  const std::vector<std::string> log = loop_log();
  // Two head lines and one failure. Element 3 has no Modus and no ObjID and yet gets no line, so a
  // missing key takes its default while a written -1 is reported.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], padded("ELEMENT2") + " " + padded("ObjID") + " kann nicht gelesen werden!");
}

TEST_F(LoopFile, ElementsWhoseUnitsWouldLeaveThirtyTwoBitsAreRefused) {
  // The smallest count n for which LOOP_BASE_UNIT + 3 n exceeds INT_MAX. With a remainder of 10 it
  // would be 10 / 3 + 1 = 4, since 12 is above 10 and 9 is not.
  loop_file({"[SETTINGS]", log_line(), "NElemente=" + std::to_string((INT_MAX - LOOP_BASE_UNIT) / 3 + 1)});
  EXPECT_EQ(read_loop(), LOOP_RC_ALLOC);
  EXPECT_EQ(LOOP_COUNT(), 0);
  EXPECT_EQ(loop_log().back(), " Die Elemente können nicht allokiert werden!");
  EXPECT_NE(error_text().find("LOOP"), std::string::npos);
}

TEST_F(LoopFile, SettersTakeOnlyTheirKeysAndTheReleaseKeepsTheLoopActive) {
  // Index 0 addresses the loop itself, not an element. The unknown key "Other" is ignored, so its
  // 9 must not show up in NLoop.
  LOOP_SET_INT(0, "NLoop", 7);
  LOOP_SET_INT(0, "Other", 9);
  LOOP_SET_CHAR(0, "Name", "Loop A");
  EXPECT_EQ(loop_state().NLoop, 7);
  EXPECT_EQ(loop_state().name, "Loop A");
  // No ELEMENT sections follow, yet both elements are created, from defaults.
  loop_file({"[SETTINGS]", log_line(), "NElemente=2"});
  EXPECT_EQ(read_loop(), 1);
  EXPECT_EQ(LOOP_COUNT(), 2);
  LOOP_FREE();
  EXPECT_EQ(LOOP_COUNT(), 0);
  EXPECT_TRUE(LOOP_ISACTIVE());
  // The run count was set before the reading and outlasts both the reading and the release.
  EXPECT_EQ(loop_state().NLoop, 7);
}

}  // namespace
}  // namespace qx::test
