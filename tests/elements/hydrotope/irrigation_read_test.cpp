// The irrigation file: which lines become objects, the checks and their
// messages, the values as stored, and the look-ups of the hydrotope builder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/irrigation.h"
#include "elements/soil/soil_fixture.h"
#include "network/run_context.h"

namespace qx {
namespace {

// The defaults form a record that the reader accepts, so a test changes just the fields it is
// about. Values are in the units of the file: area in km2 per day and cap in thousand m3 per day,
// so the default cap of 2.0 is stored as 2000 m3 per day. A marker of '*' turns the line into a
// comment.
struct Rec {
  int id = 1, flag = 1, type = 2;
  float eff = 0.8f, area = 0.5f, hours = 24.0f, cap = 2.0f;
  const char* start = "RAW";
  float startf = 0.5f;
  const char* stop = "FC";
  float stopf = 1.0f;
  const char* name = "Pump station";
  char marker = ' ';
};

// A record in the file's column layout.
std::string line(const Rec& r) {
  char b[200];
  // The widths fix where each field lies: the marker is at offset 0, id at 2 to 7, flag at 9 to
  // 14, type at 16 to 21 and eff at 23 to 28. A changed width shifts the later fields and breaks
  // the test that overwrites a field by its offset.
  std::snprintf(b, sizeof b, "%c %6d %6d %6d %6.3f %6.3f %6.2f %6.3f  %-5s %6.3f  %-5s %6.3f %s", r.marker, r.id,
                r.flag, r.type, r.eff, r.area, r.hours, r.cap, r.start, r.startf, r.stop, r.stopf, r.name);
  return b;
}

class IrrigationReadTest : public test::SoilTest {
 protected:
  // Closing the unit first lets one test read several texts in turn. The result of IRR_READ is
  // returned and its error flag passed on, while the warning flag is dropped.
  bool read(const std::string& text, bool& error) {
    FILE_CLOSE(IRR_UNIT);
    open(IRR_UNIT, "Sys.IRR", text);
    bool warning = false;
    return IRR_READ(IRR_UNIT, error, warning);
  }
};

TEST_F(IrrigationReadTest, WithoutFileNothingIsRead) {
  bool error = false, warning = false;
  EXPECT_TRUE(IRR_READ(IRR_UNIT, error, warning));
  EXPECT_FALSE(error);
  EXPECT_FALSE(IRR_EXISTS(1));
  EXPECT_EQ(IRR_GET(1), nullptr);
}

// The two records are left out for different reasons: one has identifier 0, the other keeps the
// valid identifier 1 and is excluded by its marker alone. Finding no objects counts as success.
TEST_F(IrrigationReadTest, FileWithoutObjectsMakesNoContainer) {
  Rec zero;
  zero.id = 0;
  Rec comment;
  comment.marker = '*';
  bool error = false;
  EXPECT_TRUE(read("[SETTINGS]\nVERSION=1.0\n* ID FLAG TYPE ...\n" + line(zero) + "\n" + line(comment) + "\n\n",
                   error));
  EXPECT_FALSE(error);
  EXPECT_EQ(irr_state().n, 0);
  EXPECT_FALSE(irr_state().IRR_OBJECTS_PTR.allocated());
  EXPECT_TRUE(errors().empty());
}

// Of six records two are kept. Types 0 and 5, the negative identifier and the unreadable number
// are passed over without an error, whereas flag 0 does not exclude a record. Objects are numbered
// from 1 by their place among the accepted records, not by ID: ID 7 becomes object 1 and ID 9
// object 2.
TEST_F(IrrigationReadTest, AcceptedRecordsBecomeObjectsInFileOrder) {
  Rec t0, t2, t5, t4, bad_number, neg_id;
  t0.type = 0;
  t2.id = 7;
  t2.flag = 0;
  t2.area = 2.4f;
  t2.cap = 4.32f;
  t5.type = 5;
  t4.id = 9;
  t4.type = 4;
  t4.hours = 12.0f;
  t4.start = "TAW";
  t4.startf = 0.25f;
  t4.stop = "SAT";
  t4.stopf = 0.9f;
  neg_id.id = -3;
  std::string text = "[SETTINGS]\nVERSION=1.0\n" + line(t0) + "\n" + line(t2) + "\n" + line(t5) + "\n" + line(neg_id) +
                     "\n" + line(t4) + "\n";
  // Text in a number field: the line does not read and is passed over.
  std::string l = line(bad_number);
  // Offset 23 is the start of the efficiency field. The replacement is six characters long like
  // the field, so the columns after it keep their places and the text is the one thing wrong with
  // the line.
  l.replace(23, 6, "  high");
  text += l + "\n";
  bool error = false;
  ASSERT_TRUE(read(text, error));
  EXPECT_FALSE(error);
  ASSERT_EQ(irr_state().n, 2);
  EXPECT_TRUE(IRR_EXISTS(1));
  EXPECT_TRUE(IRR_EXISTS(2));
  EXPECT_FALSE(IRR_EXISTS(0));
  EXPECT_FALSE(IRR_EXISTS(3));
  EXPECT_EQ(IRR_GET(0), nullptr);
  EXPECT_EQ(IRR_GET(3), nullptr);

  const IRR_RECORD& a = *IRR_GET(1);
  EXPECT_EQ(a.ID, 7);
  EXPECT_FALSE(a.FLAG);
  EXPECT_EQ(IRR_GETTYPE(a), 2);
  EXPECT_FLOAT_EQ(a.EFFICIENCY, 0.8f);
  EXPECT_FLOAT_EQ(a.AREAPERDAY, 240.0f);  // 2.4 km2/day x 100
  EXPECT_FLOAT_EQ(a.CAPACITY, 4320.0f);   // 4.32 thousand m3/day x 1000
  // RAW and FC are stored as 1, TAW and SAT as 0; the second object shows the other pair.
  EXPECT_EQ(a.STARTCRIT, 1);
  EXPECT_EQ(a.STOPCRIT, 1);
  EXPECT_EQ(a.NAME.view(), "Pump station");

  const IRR_RECORD& b = *IRR_GET(2);
  EXPECT_EQ(b.ID, 9);
  EXPECT_TRUE(b.FLAG);
  EXPECT_EQ(IRR_GETTYPE(b), 4);
  EXPECT_EQ(b.STARTCRIT, 0);
  EXPECT_EQ(b.STOPCRIT, 0);
  EXPECT_FLOAT_EQ(b.STARTFRACTION, 0.25f);
  EXPECT_FLOAT_EQ(b.STOPFRACTION, 0.9f);

  // Per hour step: 240 ha/day x 3600 / 86400 = 10 ha; with 24 h the capacity
  // is 4320 x 3600 / 86400 = 180 m3, with 12 h of 2000 m3/day 2000 / 2 / 24 = 41.67 m3.
  run_context_fill().dtsec = 3600;
  cwr_set_environment(0);
  EXPECT_FLOAT_EQ(IRR_AREAPERSTEP(a), 10.0f);
  EXPECT_FLOAT_EQ(IRR_CAPACITYPERSTEP(a), 180.0f);
  EXPECT_NEAR(IRR_CAPACITYPERSTEP(b), 2000.0 / 48.0, 1e-3);
}

TEST_F(IrrigationReadTest, InvalidValuesWriteTheirMessagesAndFail) {
  struct Case {
    const char* what;
    Rec rec;
    std::vector<int> messages;
  };
  // Applies one change to a default record, so that each case differs from a valid one only in the
  // fields it sets.
  const auto with = [](auto set) {
    Rec r;
    set(r);
    return r;
  };
  const std::vector<Case> cases = {
      {"efficiency above 1", with([](Rec& r) { r.eff = 1.5f; }), {251}},
      {"efficiency below 0", with([](Rec& r) { r.eff = -0.1f; }), {251}},
      {"no operating hours", with([](Rec& r) { r.hours = 0.0f; }), {252}},
      {"more than 24 hours", with([](Rec& r) { r.hours = 24.5f; }), {252}},
      {"negative capacity", with([](Rec& r) { r.cap = -1.0f; }), {250, 255}},
      {"capacity below 0.001", with([](Rec& r) { r.cap = 0.0f; }), {255}},
      {"area below 0.01", with([](Rec& r) { r.area = 0.005f; }), {255}},
      {"start fraction 0", with([](Rec& r) { r.startf = 0.0f; }), {255}},
      {"stop fraction above 1", with([](Rec& r) { r.stopf = 1.5f; }), {255}},
      {"start criterion in lower case", with([](Rec& r) { r.start = "raw"; }), {255}},
      {"unknown stop criterion", with([](Rec& r) { r.stop = "WP"; }), {255}},
      {"all checks of the record run", with([](Rec& r) {
         // Efficiency 2.0 gives 251, 30 hours give 252 and the criterion X gives 255: a failed
         // check does not end the checking of the record.
         r.eff = 2.0f;
         r.hours = 30.0f;
         r.stop = "X";
       }),
       {251, 252, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so objects and messages of the case before must go, or the
    // expected message list and the object look-ups would be wrong.
    irrigation_reset();
    clear_messages();
    Rec good;
    bool error = false;
    EXPECT_FALSE(read(line(good) + "\n" + line(c.rec) + "\n", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(errors(), c.messages);
    // The object read before the failing record stays.
    EXPECT_TRUE(IRR_EXISTS(1));
    EXPECT_FALSE(IRR_EXISTS(2));
  }
}

// A capacity of -1 is both negative and below 0.001, which raises messages 250 and 255.
TEST_F(IrrigationReadTest, CapacityMessagesNameFieldAndRange) {
  Rec r;
  r.id = 42;
  r.cap = -1.0f;
  r.name = "Canal";
  bool error = false;
  EXPECT_FALSE(read(line(r) + "\n", error));
  const std::string text = error_text();
  EXPECT_NE(text.find(" is the capacity too small!"), std::string::npos) << text;
  EXPECT_NE(text.find("Canal"), std::string::npos) << text;
  // Six blanks before 42 pin the identifier as right-aligned in the message.
  EXPECT_NE(text.find("      42"), std::string::npos) << text;
  EXPECT_NE(text.find("Max. Capacity in 10^3 m3/day"), std::string::npos) << text;
  EXPECT_NE(text.find(">=0.001"), std::string::npos) << text;
}

// The record itself is valid, so the version alone must stop the read before an object is made.
TEST_F(IrrigationReadTest, OtherVersionFailsWithLogError) {
  Rec r;
  bool error = false;
  EXPECT_FALSE(read("[SETTINGS]\nVERSION=1.1\n" + line(r) + "\n", error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(IRR_EXISTS(1));
  // A single log entry has to carry the error prefix, the file name and the version found; parts
  // spread over several entries do not count.
  bool named = false;
  for (const std::string& e : log_entries())
    named = named || (e.rfind("ERROR;", 0) == 0 && e.find("Sys.IRR") != std::string::npos &&
                      e.find("1.1") != std::string::npos);
  EXPECT_TRUE(named);
}

// Stops are kept per crop water object and per layer 1 to 3, so two sub-areas can hold different
// values. A new object starts at 0, and a layer outside the range reads as 0 as well.
TEST_F(IrrigationReadTest, StopMoisturesBelongToTheCropWaterObject) {
  std::unique_ptr<CWR_RECORD> a, b;
  CWR_ALLOCATE(a);
  CWR_ALLOCATE(b);
  ASSERT_TRUE(a && b);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(IRR_GETSTOP(*a, i), 0.0f);
  IRR_SETSTOP(*a, 1, 210.0f);
  IRR_SETSTOP(*a, 2, 220.0f);
  IRR_SETSTOP(*b, 1, 310.0f);
  IRR_SETSTOP(*b, 4, 999.0f);  // no such layer: nothing changes
  EXPECT_EQ(IRR_GETSTOP(*a, 1), 210.0f);
  EXPECT_EQ(IRR_GETSTOP(*a, 2), 220.0f);
  EXPECT_EQ(IRR_GETSTOP(*b, 1), 310.0f);
  EXPECT_EQ(IRR_GETSTOP(*b, 2), 0.0f);
  EXPECT_EQ(IRR_GETSTOP(*b, 4), 0.0f);
}

TEST_F(IrrigationReadTest, ConstantsOfTheModule) {
  EXPECT_EQ(IRR_ONE(), 1.0f);
  EXPECT_TRUE(IRR_TRUE());
}

}  // namespace
}  // namespace qx
