// The groundwater file: the search of an element's line, the checks with
// their messages, the outlet keys, the links to the downstream storages and
// the refusal of a layout that does not exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_numbers.h"
#include "elements/groundwater/groundwater_fixture.h"

namespace {

using namespace qx;
using qx::test::grw_line;
using qx::test::GrwValues;

class GroundwaterRead : public qx::test::GroundwaterTest {};

TEST_F(GroundwaterRead, TheLineOfTheKeyIsFoundAnywhereAndTheFirstWins) {
  GrwValues first, second;
  first.area = "3";
  second.area = "7";
  grw_file({grw_line("G002"), grw_line("g001", first, "First"), grw_line("G001", second, "Second")});
  ASSERT_TRUE(GRW_ALLOCATE(2));
  ASSERT_TRUE(read("G001"));
  EXPECT_EQ(obj(1).AREA, 3.0f);
  EXPECT_EQ(obj(1).CNAME.view(), "First");
  EXPECT_EQ(obj(1).CKENSYS.view(), "G001");
  // Every search starts at the top again.
  ASSERT_TRUE(read("G002"));
  EXPECT_EQ(obj(2).ID, 2);
  EXPECT_EQ(GRW_FIND("G001"), 1);
  EXPECT_EQ(GRW_FIND("G002  "), 2);
  EXPECT_EQ(GRW_FIND("g002"), 0);  // the look-up counts letter case
  EXPECT_FALSE(error_);
}

// Lines that can never be an element's: each case is the file's only line
// of the key, so the element is not found (error 150) and stays new.
TEST_F(GroundwaterRead, LinesThatAreSkipped) {
  GrwValues letters;
  letters.width = "5x0";
  // A line of the key with letters in a number field is there but does not
  // read: no message 150 (the log names the line and the columns); the
  // other two lines are no record of G001, which is missing.
  const struct {
    const char* what;
    std::string line;
    std::vector<int> messages;
  } cases[] = {
      {"key not in column 3", " " + grw_line("G001"), {MSG_RECORD_NOT_FOUND}},
      {"letters in a number field", grw_line("G001", letters), {}},
      {"comment marker", grw_line("G001", {}, "Aquifer", "*"), {MSG_RECORD_NOT_FOUND}},
  };
  for (const auto& c : cases) {
    restart();
    grw_file({c.line});
    ASSERT_TRUE(GRW_ALLOCATE(1));
    EXPECT_FALSE(read("G001")) << c.what;
    EXPECT_TRUE(error_) << c.what;
    EXPECT_EQ(errors(), c.messages) << c.what;
    EXPECT_TRUE(obj(1).CKENSYS.empty()) << c.what;
    EXPECT_EQ(obj(1).AREA, 0.0f) << c.what;
    EXPECT_EQ(obj(1).ID, 1) << c.what;
  }
}

TEST_F(GroundwaterRead, AnUnreadableLineGivesWayToALaterOne) {
  GrwValues letters;
  letters.kf = "one";
  grw_file({grw_line("G001", letters), grw_line("G001")});
  ASSERT_TRUE(GRW_ALLOCATE(1));
  EXPECT_TRUE(read("G001"));
  EXPECT_EQ(obj(1).KF, 1.0f);
}

// Area, Width, the three levels and kf must not be negative; an area of 0
// is refused too, since the height and the discharges divide by it.
TEST_F(GroundwaterRead, EveryInvalidValueHasItsError) {
  const struct {
    GrwValues v;
    std::vector<std::string> labels;
  } cases[] = {
      {{"2", "-500", "20", "-8", "5", "1"}, {"Width", "Initial level"}},
      {{"0", "500", "20", "8", "5", "1"}, {"Area"}},
      {{"-1", "500", "-20", "8", "-5", "-1"}, {"Area", "Bottom level", "Spill level", "kf"}},
  };
  for (const auto& c : cases) {
    restart();
    grw_file({grw_line("G001", c.v)});
    ASSERT_TRUE(GRW_ALLOCATE(1));
    EXPECT_FALSE(read("G001"));
    EXPECT_TRUE(error_);
    EXPECT_EQ(errors(), std::vector<int>(c.labels.size(), MSG_GRW_VALUE));
    const std::string text = error_text();
    for (const std::string& l : c.labels) EXPECT_NE(text.find(l), std::string::npos) << l << text;
    // Nothing is stored.
    EXPECT_TRUE(obj(1).CKENSYS.empty());
  }
}

TEST_F(GroundwaterRead, AnEarlierErrorOfTheSetUpStoresNothing) {
  grw_file({grw_line("G001")});
  ASSERT_TRUE(GRW_ALLOCATE(1));
  error_ = true;
  EXPECT_FALSE(read("G001"));
  EXPECT_TRUE(obj(1).CKENSYS.empty());
  EXPECT_TRUE(errors().empty());
}

// Levels are depths: Initial 3 above Spill 5 over Bottom 10 starts above
// the spill; the initial level becomes 5 x 1.01 = 5.05, the heights
// 10 - 5.05 = 4.95 and 10 - 5 = 5.
TEST_F(GroundwaterRead, AnInitialLevelAboveTheSpillIsSetBelowIt) {
  grw_file({grw_line("G001", {"2", "500", "10", "3", "5", "1"}, "Upper aquifer")});
  ASSERT_TRUE(GRW_ALLOCATE(1));
  ASSERT_TRUE(read("G001"));
  EXPECT_TRUE(warning_);
  EXPECT_EQ(warnings(), std::vector<int>{WRN_GRW_INITIAL_ABOVE_SPILL});
  EXPECT_NEAR(obj(1).HINIT, 4.95f, 1e-5f);
  EXPECT_EQ(obj(1).HSPILL, 5.0f);
  EXPECT_EQ(obj(1).BOTTOM, 10.0f);
}

TEST_F(GroundwaterRead, OutletKeysSpillAndDownstreamFlag) {
  elements({"G001", "S001", "A001", "G002"});
  grw_file({grw_line("G001"), grw_line("G002")});
  ASSERT_TRUE(GRW_ALLOCATE(2));
  // A blank outlet 2 spills to outlet 1; outlet 1 is no storage, and its
  // element's position is kept.
  ASSERT_TRUE(read("G001", "S001", ""));
  EXPECT_EQ(obj(1).COUTKEY.view(), "S001");
  EXPECT_EQ(GRW_GETSPILLKEY(1), "S001");
  EXPECT_FALSE(obj(1).GRWDOWN);
  EXPECT_EQ(obj(1).OUTIDX, 2);
  // A lower-case first letter still names a storage; keys move left.
  ASSERT_TRUE(read("G002", "g012", " A001"));
  EXPECT_TRUE(obj(2).GRWDOWN);
  EXPECT_EQ(obj(2).COUTKEY.view(), "g012");
  EXPECT_EQ(GRW_GETSPILLKEY(2), "A001");
  EXPECT_EQ(obj(2).OUTIDX, 0);
  std::string_view name;
  EXPECT_EQ(GRW_GETKEY(2, name), "G002");
  EXPECT_EQ(trim_right_blanks(name), "Aquifer");
  GRW_SETELEMIDX(2, 3);
  GRW_SETELEMIDX(9, 3);  // no such storage: nothing
  EXPECT_EQ(obj(2).SPILLIDX, 3);
}

// The downstream key is searched as written: "g012" names no storage even
// when G012 exists. The whole network: error 300 at the start; a
// sub-system: warning 301 and the outflow is lost.
TEST_F(GroundwaterRead, AnUnknownDownstreamStorage) {
  for (const bool subsystem : {false, true}) {
    restart();
    grw_file({grw_line("G001"), grw_line("G012")});
    ASSERT_TRUE(GRW_ALLOCATE(2));
    ASSERT_TRUE(read("G001", "g012"));
    ASSERT_TRUE(read("G012", "S001"));
    GRW_SETSUBSYSTEM(subsystem);
    EXPECT_EQ(GRW_START(), subsystem);
    EXPECT_EQ(obj(1).DOWNID, 0);
    if (subsystem) {
      EXPECT_TRUE(errors().empty());
      EXPECT_EQ(warnings(), std::vector<int>{WRN_GRW_DOWNSTREAM_OUTSIDE});
    } else {
      EXPECT_EQ(errors(), std::vector<int>{MSG_GRW_VALUE});
      EXPECT_NE(error_text().find("g012 (as key of the downstream element)"), std::string::npos) << error_text();
    }
  }
}

// A layout other than "1.0" has no columns: one log entry names the file
// and its version, and every storage fails without a search.
TEST_F(GroundwaterRead, AVersionWithoutLayoutFailsEveryStorageOnce) {
  grw_file({grw_line("G001"), grw_line("G002")}, "2.0");
  ASSERT_TRUE(GRW_ALLOCATE(2));
  EXPECT_FALSE(read("G001"));
  EXPECT_FALSE(read("G002"));
  EXPECT_TRUE(error_);
  EXPECT_EQ(log_count("ERROR", "Sys.GRW: VERSION 2.0"), 1);
  EXPECT_TRUE(errors().empty());
  // "1.05" begins with "1.0" and is that layout.
  restart();
  grw_file({grw_line("G001")}, "1.05");
  ASSERT_TRUE(GRW_ALLOCATE(1));
  EXPECT_TRUE(read("G001"));
}

// The whole file at once: outlet keys from the file, lines of other keys
// or values not above 0 left out, a blank key and a key twice refused.
TEST_F(GroundwaterRead, TheWholeFileAtOnce) {
  const auto line = [](const std::string& key, const std::string& out1, const std::string& spill,
                       const GrwValues& v = {}) {
    std::string l = grw_line(key, v);
    l.replace(13, 4, out1);
    l.replace(24, 4, spill);
    return l;
  };
  GrwValues zero;
  zero.kf = "0";
  grw_file({line("G001", "G002", "S001"), line("A001", "S001", "    "), line("G003", "S001", "    ", zero),
            line("g002", "S001", "    ")});
  ASSERT_TRUE(GRW_READALL(GRW_FILE_UNIT, error_, warning_));
  EXPECT_FALSE(error_);
  ASSERT_EQ(GRW_COUNT(), 2);
  EXPECT_EQ(GRW_GETKEY(2), "G002");  // keys are upper-cased
  EXPECT_EQ(GRW_GETOUTKEY(1), "G002");
  EXPECT_EQ(GRW_GETSPILLKEY(1), "S001");
  EXPECT_EQ(GRW_GETSPILLKEY(2), "S001");  // a blank spill key is outlet 1
  EXPECT_EQ(obj(1).DOWNID, 2);             // linked
  EXPECT_TRUE(GRW_ISGRWDOWN(1));
  EXPECT_FALSE(GRW_ISGRWDOWN(2));
  EXPECT_FALSE(GRW_ISGRWDOWN(3));

  restart();
  grw_file({line("G001", "S001", "    "), line("    ", "S001", "    "), line("G001", "S001", "    ")});
  EXPECT_FALSE(GRW_READALL(GRW_FILE_UNIT, error_, warning_));
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), (std::vector<int>{MSG_GRW_KEY_BLANK, MSG_GRW_KEY_TWICE}));
}

TEST_F(GroundwaterRead, FurtherAccessorsAndTheStoredForm) {
  grw_file({grw_line("G001")});
  ASSERT_TRUE(GRW_ALLOCATE(2));
  ASSERT_EQ(GRW_CREATE(), 1);
  // The stored form is true with the module error flag set; GRW_READ not.
  groundwater_state().error = true;
  EXPECT_TRUE(GRW_READ_STORED(1, "G001", GRW_FILE_UNIT, error_, warning_, "G009", ""));
  EXPECT_FALSE(GRW_READ(1, "G001", GRW_FILE_UNIT, error_, warning_, "G009", ""));
  groundwater_state().error = false;
  EXPECT_EQ(GRW_FINDPTR("G001"), GRW_GET(1));
  EXPECT_EQ(GRW_FINDPTR("G002"), nullptr);
  EXPECT_TRUE(GRW_ISVALID(2));
  EXPECT_FALSE(GRW_ISVALID(3));
  GRW_SETDOWNID(1, 2);
  GRW_SETDOWNID(1, 5);  // only while it has none
  EXPECT_EQ(obj(1).DOWNID, 2);
  EXPECT_TRUE(GRW_STORE(1, "G005", "S001", "", {2.0f, 500.0f, 20.0f, 8.0f, 5.0f, 1.0f, "Stored"}));
  EXPECT_EQ(obj(1).HINIT, 12.0f);
  EXPECT_EQ(obj(1).CSPILL.view(), "S001");
  EXPECT_EQ(GRW_FIND("G005"), 1);
  EXPECT_FALSE(GRW_STORE(7, "G007", "S001", "", {}));
  GRW_OBJECT fresh;
  fresh.AREA = 3.0f;
  GRW_NEWOBJECT(fresh, 4);
  EXPECT_EQ(fresh.ID, 4);
  EXPECT_EQ(fresh.AREA, 0.0f);
  EXPECT_EQ(GRW_UNITFACTOR(), 1.0f);
  GRW_SETOPTION(3);
  EXPECT_EQ(groundwater_state().option, 3);
}

TEST_F(GroundwaterRead, ObjectsBeyondTheCountAndNumbersOutside) {
  grw_file({grw_line("G001")});
  ASSERT_TRUE(GRW_ALLOCATE(1));
  EXPECT_EQ(GRW_CREATE(), 1);
  EXPECT_EQ(GRW_CREATE(), 0);  // no room
  EXPECT_EQ(errors(), std::vector<int>{MSG_NO_MEMORY});
  EXPECT_TRUE(groundwater_state().error);
  bool error = false, warning = false;
  EXPECT_FALSE(GRW_READ(0, "G001", GRW_FILE_UNIT, error, warning, "S001", ""));
  EXPECT_TRUE(error);
  EXPECT_EQ(GRW_COUNT(), 1);
  GRW_FREE();
  EXPECT_EQ(GRW_COUNT(), 0);
  EXPECT_EQ(GRW_GET(1), nullptr);
}

}  // namespace
