// The scenario file of a scenario job: header keys, scenario lines, the
// objects' input files, and the preparation of the series.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/run_state.h"
#include "app/sys_read_scenarios.h"
#include "app_fixture.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "runs/scenarios/scenario_objects.h"
#include "support/network_lines.h"

namespace qx {
namespace {

// One scenario line in its columns; a continuation line when `number` is 0.
struct Sce {
  // The defaults describe an active wave object on E001 that reads its own file, so a test names
  // only the fields in which its line differs.
  int number = 1;
  std::string key = "E001";
  std::string sw = " ";
  std::string state = "1AB";
  int option = 3;
  int type = 1;
  int variant = 1;
  std::vector<std::string> values = {};  // value columns 1.. (5 columns each)
  std::string sign = "+";
  int ref = 0;
  std::string factors = "";  // columns 88-102
  // Number of the scenario object this one is offset to; 0 names none. Like `ref`, it has to point
  // to an object further up in the file.
  int offset_ref = 0;
  std::string offset = "";
  std::string file = "";
};

// Pads on the left to width w, so right("7", 3) gives "  7". Text that is already w wide or wider
// comes back whole and would run into the next column.
std::string right(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

// Builds the line by fixed columns, because the reader tells the fields apart by position alone. A
// number of 0 takes the short form: number, sign, reference and factors, with the key and all
// other columns left blank.
std::string sce_line(const Sce& s) {
  std::string l;
  test::put_at(l, 4, right(std::to_string(s.number), 3));
  if (s.number == 0) {
    test::put_at(l, 83, s.sign);
    test::put_at(l, 85, right(std::to_string(s.ref), 3));
    test::put_at(l, 88, s.factors);
    return l;
  }
  test::put_at(l, 8, s.key);
  test::put_at(l, 13, s.sw);
  test::put_at(l, 17, s.state);
  test::put_at(l, 23, std::to_string(s.option));
  test::put_at(l, 26, right(std::to_string(s.type), 3));
  test::put_at(l, 30, std::to_string(s.variant));
  // Value k starts at column 32 + 5k: the first at 32, the second at 37. Ten values end at column
  // 81, just before the sign in 83; an eleventh would collide with it.
  for (size_t k = 0; k < s.values.size(); ++k) test::put_at(l, 32 + 5 * k, right(s.values[k], 5));
  test::put_at(l, 83, s.sign);
  test::put_at(l, 85, right(std::to_string(s.ref), 3));
  test::put_at(l, 88, s.factors);
  test::put_at(l, 104, right(std::to_string(s.offset_ref), 3));
  test::put_at(l, 107, s.offset);
  // The file name comes last on the line, so a long temporary path overwrites no other field.
  test::put_at(l, 116, s.file);
  return l;
}

// Gives each test a log file, four elements and a one-day period, and writes scenario files into
// the temporary directory. read() runs the whole reading step; tests that need a prepared
// container or a missing file call the functions themselves.
class ScenarioFile : public test::SetupTest {
 protected:
  // Tests that run several cases call this again by hand, so it has to build the complete state
  // and not rely on anything left from the case before.
  void SetUp() override {
    SetupTest::SetUp();
    int32_t unit = 46;
    ASSERT_TRUE(LOG_OPEN(unit, path_ + "Sys.log", "QUELIX"));
    // The elements the objects name: a catchment, an inflow, a reservoir, a gauge.
    struct El {
      const char* key;
      int32_t ksys;
    } els[] = {{"A001", KSYS_EZG}, {"E001", KSYS_EIN}, {"T001", KSYS_TAL}, {"P001", KSYS_P}};
    // The container needs its room before ELEM_NEWID can hand out slots; the four places match the
    // four entries of els.
    ASSERT_TRUE(ELEM_ALLOCATE(4));
    const int32_t izu[8] = {};
    const int32_t iab[3] = {};
    const ElementKey absys[3] = {};
    for (const El& e : els) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "Element", e.key, e.ksys, 0, 0, 0, false, false, izu, iab, absys));
      // All elements share object index 5, which differs from every slot number. A 5 in a later
      // expectation therefore shows that the object index was passed on and not the slot.
      ELEM_GET(slot)->IDOBJ = 5;
    }
    sys().NELEM = 4;
    // The period lasts 24 hours. The QIF cases depend on it: 25 hourly values starting at this
    // time just reach the end.
    sys().SIMBEGINN = "20010101 00:00:00";
    sys().SIMENDE = "20010102 00:00:00";
  }
  // Writes the scenario file and reads it; the error flag.
  bool read(const std::vector<std::string>& ls) {
    // Lines end in CR LF, so the reader also has to cope with the carriage return at the end of
    // values and file names.
    std::string t;
    for (const std::string& l : ls) t += l + "\r\n";
    name_ = dir_.write("Sys.SCE", t);
    bool error = false, warning = false;
    // Unit 29 is the one later tests close again or find in SCOUNIT. The warning flag is dropped;
    // tests look for warnings in the log instead.
    SYS_READSCE(1, 29, name_, error, warning);
    return error;
  }
  // Writes an input file and returns its path, ready for the `file` column of a scenario line.
  std::string file(const std::string& name, const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\r\n";
    return dir_.write(name, t);
  }
  std::string wave_file() { return file("wave.txt", {"*SCE1ZU", "       1 10 2 3 4 5 6"}); }
  std::string log_text() { return test::TempDir::read(path_ + "Sys.log"); }
  std::string name_;
};

TEST_F(ScenarioFile, HeaderKeysOnlyMakeAScenarioSystemWithoutObjects) {
  // Lines of object number 0 or with a blank element key are no scenario lines.
  EXPECT_FALSE(read({"SCESTART=2", "SCELAST=4", "ISSIMSTARTFIX=1", "NAWelle= 1", "SIMSTARTFILE=dates.txt  ",
                     sce_line({.number = 0}), sce_line({.number = 1, .key = "    "}), ""}));
  EXPECT_TRUE(sys().HAS_SCE && sys().IsSCE);
  // The unit passed to SYS_READSCE is remembered here.
  EXPECT_EQ(sys().SCOUNIT, 29);
  EXPECT_EQ(sys().SCEFIRST, 2);
  EXPECT_EQ(sim_job_state().scenario_last, 4);
  const ScenarioState& s = scenario_state();
  EXPECT_TRUE(s.fixed_period && s.routing);
  EXPECT_FALSE(s.list_mode);
  // The two blanks after the name in the header line are cut off.
  EXPECT_EQ(s.start_date_file.view(), "dates.txt");
  // The series start is taken from SIMBEGINN, shortened to minutes.
  EXPECT_EQ(s.sim_start.full(), "20010101 00:00");
  EXPECT_EQ(SCE_COUNT(), 0);
  // With no object to hold, the container is not even allocated, so code that walks the objects
  // has to go by the count.
  EXPECT_FALSE(s.SCECONT.allocated());
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScenarioFile, KeysAreFoundAnywhereInTheirOwnCase) {
  const std::string w = wave_file();
  // The lower-case key is passed over, and SCESTART=3 counts although it stands after a scenario
  // line. Taking the first line regardless of case would give 5.
  EXPECT_FALSE(read({"scestart=5", "SCELAST=3", sce_line({.file = w}), "SCESTART=3", "NAWelle=0"}));
  EXPECT_EQ(sys().SCEFIRST, 3);
  EXPECT_FALSE(scenario_state().routing);
  EXPECT_EQ(SCE_COUNT(), 1);
  // A value that is no integer: a log error naming the file and the key.
  reset();
  SetUp();
  EXPECT_TRUE(read({"SCESTART=first", "SCELAST=4"}));
  EXPECT_NE(log_text().find("Sys.SCE: the value of SCESTART= is no integer"), std::string::npos);
  // One bad value does not stop the header: SCELAST is still stored although the read reports an
  // error.
  EXPECT_EQ(sim_job_state().scenario_last, 4);
}

TEST_F(ScenarioFile, CommandLineNumberRunsThatScenarioAlone) {
  // Has to be set before the read, which then uses 3 as both first and last number in place of 1
  // and 10 and ignores the list.
  sim_job_state().SCE_CMDLINE = 3;
  EXPECT_FALSE(read({"SCESTART=1", "SCELAST=10", "SCELIST=", "4", "5"}));
  EXPECT_EQ(sys().SCEFIRST, 3);
  EXPECT_EQ(sim_job_state().scenario_last, 3);
  EXPECT_FALSE(scenario_state().list_mode);
}

TEST_F(ScenarioFile, ContinuationLinesGiveUpToFiveParameterLines) {
  const std::string w = wave_file();
  // Continuation lines carry the sign "-", unlike the "+" of the object's own line, so the sign
  // codes below show which line a value came from.
  const auto cont = [](int ref, const std::string& f) { return sce_line({.number = 0, .sign = "-", .ref = ref, .factors = f}); };
  EXPECT_FALSE(read({
      sce_line({.number = 1, .file = w}),
      // Four continuation lines, then the next scenario line.
      sce_line({.number = 2, .option = 1, .ref = 1}), cont(1, "  2.0"), cont(1, "  3.0"), cont(1, "  4.0"),
      cont(1, "  5.0"),
      // Six continuation lines: the fifth and sixth are skipped.
      sce_line({.number = 3, .option = 2, .ref = 1}), cont(1, "  2.0"), cont(1, "  3.0"), cont(1, "  4.0"),
      cont(1, "  5.0"), cont(1, "  6.0"), cont(1, "  7.0"),
      sce_line({.number = 4, .option = 1, .ref = 1}),
  }));
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(SCE_COUNT(), 4);
  // Checked with ASSERT first, since the loops below dereference these pointers.
  for (int32_t i = 1; i <= 4; ++i) ASSERT_NE(SCE_GETPTR(i), nullptr) << i << " created " << scenario_state().created;
  for (int32_t i : {2, 3}) {
    const SCE_RECORD& r = *SCE_GETPTR(i);
    // The object's own line plus four continuation lines make five. Object 3 has six continuation
    // lines and still stops at five, without an error.
    EXPECT_EQ(r.nlines, 5) << i;
    // A "+" is stored as 1 and a "-" as 2; index 0 is the object's own line, index 4 the fourth
    // continuation line.
    EXPECT_EQ(r.IVORZ[0], 1) << i;
    EXPECT_EQ(r.IVORZ[4], 2) << i;
    // The 5.0 stands on the fourth continuation line. For object 3 this also shows that the
    // surplus 6.0 and 7.0 did not overwrite the last place.
    EXPECT_FLOAT_EQ(r.FAKTOR[4], 5.0f) << i;
  }
  // The skipped lines of object 3 must not swallow the scenario line that follows them.
  EXPECT_EQ(SCE_GETPTR(4)->number, 4);
  EXPECT_EQ(SCE_GETPTR(4)->nlines, 1);
  EXPECT_EQ(sys().NSCE, 4);
}

TEST_F(ScenarioFile, ReferencesMustNameAnEarlierWaveObject) {
  MSG_SET_LANGUAGE(false);  // the German text names the reference
  const std::string w = wave_file();
  EXPECT_TRUE(read({
      sce_line({.number = 1, .file = w}),
      sce_line({.number = 2, .option = 1, .ref = 1, .file = w}),                 // accepted
      sce_line({.number = 3, .option = 1, .ref = 3}),                            // itself
      sce_line({.number = 4, .option = 2, .ref = 5}),                            // a later one
      sce_line({.number = 5, .option = 1, .ref = 1, .offset_ref = 2}),           // offset to option 1
  }));
  // One error each for objects 3, 4 and 5. An offset to object 2 fails even though that object
  // stands earlier, because it has option 1 and refers to a wave itself.
  EXPECT_EQ(errors(), (std::vector<int>{MSG_SCE_REFERENCE, MSG_SCE_REFERENCE, MSG_SCE_REFERENCE}));
  const std::string text = test::TempDir::read(path_ + "Sys.err");
  EXPECT_NE(text.find("Verweise-ID"), std::string::npos);
  EXPECT_NE(text.find("Versatz-ID"), std::string::npos);
  // A bad reference does not remove the object; all five are kept and counted.
  EXPECT_EQ(SCE_COUNT(), 5);
  // Options 1 and 2 open no file, whatever their file name.
  EXPECT_TRUE(unit_is_connected(1501));
  // The file of object n is connected to unit 1500 + n, so 1502 would belong to object 2, which
  // names the wave file but has option 1.
  EXPECT_FALSE(unit_is_connected(1502));
}

TEST_F(ScenarioFile, VolumeFileIsChecked) {
  // The two files differ only in the number that begins the third line: 1 passes, 2 is a format
  // error.
  struct Case {
    std::string third;
    std::vector<int> messages;
  } cases[] = {{"1 250.0", {}}, {"2 250.0", {MSG_SCE_FORMAT}}};
  for (const Case& c : cases) {
    reset();
    SetUp();
    const std::string v = file("vol.txt", {"*SCEVOL", "*A", c.third});
    // The error flag has to be set exactly when a message is expected.
    EXPECT_EQ(read({sce_line({.key = "T001", .state = "VOL", .option = 3, .file = v})}), !c.messages.empty());
    EXPECT_EQ(errors(), c.messages) << c.third;
    // Rewound after a passed check; a failed one leaves it where the check stopped.
    EXPECT_EQ(unit_line_pos(1501), c.messages.empty() ? 0u : 3u);
  }
}

TEST_F(ScenarioFile, InputFilesAreCheckedByStateAndOption) {
  // Head of a series of 25 values in steps of 60 minutes: 24 intervals, from the start of the
  // period to its end.
  const std::vector<std::string> qif_head = {"QIF      2001-01-01T00:00:00", "STEP 60", "COUNT 25", "UNUSED 0"};
  std::string values = "       1";
  for (int k = 1; k <= 25; ++k) values += " 1.5";
  struct Case {
    const char* what;
    Sce line;
    std::vector<std::string> text;
    std::vector<int> messages;
  } cases[] = {
      {"a wave file with a wrong heading", {.file = "in.txt"}, {"*SCE1ZX", "       1 10 2 3 4 5 6"}, {MSG_SCE_FORMAT}},
      {"a QIF series over the period", {.state = "1AB", .option = 4, .type = 0, .file = "in.txt"}, {}, {}},
      {"a QIF series beginning late", {.state = "NIE", .option = 4, .type = 0, .file = "in.txt"}, {}, {MSG_SCE_QIF_LATE}},
      {"a catchment wave file is not read", {.state = "NIE", .option = 3, .file = "in.txt"}, {"anything"}, {}},
  };
  for (Case& c : cases) {
    SetUp();
    // Clears the messages of the previous case, as this loop calls SetUp without reset().
    std::filesystem::remove(path_ + "Sys.err");
    std::vector<std::string> text = c.text;
    // Both option 4 cases get their text here. The late one differs only in its start, 01:00, one
    // hour after the period begins, so the first hour has no value.
    if (c.line.option == 4) {
      text = qif_head;
      if (c.messages.empty()) {
        text.push_back(values);
      } else {
        text[0] = "QIF      2001-01-01T01:00:00";
        text.push_back(values);
      }
    }
    // Replaces the short name in the table by the full path of the file just written.
    c.line.file = file("in.txt", text);
    EXPECT_EQ(read({sce_line(c.line)}), !c.messages.empty()) << c.what;
    EXPECT_EQ(errors(), c.messages) << c.what;
  }
}

TEST_F(ScenarioFile, FaultsOfOneLineLeaveTheOthersRead) {
  // The same content is refused with a format error in VolumeFileIsChecked; that this error is
  // absent below shows that the check was not run.
  const std::string bad_volume = file("vol.txt", {"*SCEVOL", "*A", "2 250.0"});
  EXPECT_TRUE(read({
      sce_line({.number = 1, .key = "X999", .file = wave_file()}),    // no such element
      sce_line({.number = 2, .file = dir_.file("missing.txt")}),      // no such file
      sce_line({.number = 3, .key = "T001", .state = "VOL", .file = bad_volume}),
      sce_line({.number = 4, .key = "A001", .state = "ABC", .option = 1, .ref = 1}),
  }));
  // After the first error no file is read: the volume file is opened, not checked.
  EXPECT_EQ(errors(), (std::vector<int>{MSG_SCE_ELEMENT, MSG_SCE_FILE_OPEN, MSG_SCE_STATE}));
  ASSERT_EQ(SCE_COUNT(), 4);
  int32_t object = -1, kind = -1;
  FixedText<4> key;
  FixedText<3> state;
  // The unknown key X999 still uses up its place, so the numbering of the later objects stays in
  // step with the file.
  EXPECT_EQ(SCE_GET(1, object, kind, key, state), 0);  // made, linked to nothing
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(SCE_GET(3, object, kind, key, state), 3);
  EXPECT_EQ(kind, KSYS_TAL);
  // The object index comes from the element T001, to which the set-up gave 5.
  EXPECT_EQ(object, 5);
  EXPECT_TRUE(unit_is_connected(1503));
  // The unit number is kept in the record even though the file could not be opened, so a unit in
  // the record does not prove an open file.
  EXPECT_EQ(SCE_GETPTR(2)->unit, 1502);
}

TEST_F(ScenarioFile, WhatARunCannotUseIsAnError) {
  const std::string w = wave_file();
  // These faults are found through their text in the log; a case either fails the read or only
  // warns.
  struct Case {
    Sce line;
    const char* log;
    bool error;
  } cases[] = {
      {{.type = 2, .file = w}, "Scenario object E001: wave type 2 has no wave shape", true},
      {{.state = "NIE", .option = 1, .type = 7, .ref = 0}, "Scenario object E001: wave type 7 has no wave shape",
       true},
      {{.key = "T001", .state = "VOL", .option = 1}, "Scenario object T001: a start volume needs a factor file",
       true},
      {{.sw = "n", .file = w}, "WARNING;Scenario object E001: the switch N is not applied", false},
  };
  for (const Case& c : cases) {
    reset();
    SetUp();
    const bool error = read({sce_line(c.line)});
    EXPECT_NE(log_text().find(c.log), std::string::npos) << c.log;
    if (c.error) {
      EXPECT_TRUE(error) << c.log;
    } else {
      EXPECT_FALSE(error) << c.log;
      // The lower-case "n" is reported as N. The object is kept but inactive, and the read goes on
      // without an error.
      EXPECT_FALSE(SCE_GETPTR(1)->active);
    }
  }
}

TEST_F(ScenarioFile, NoFreeSlotEndsTheObjectPassWithAnError) {
  const std::string w = wave_file();
  // Written without read(), because the object pass has to meet a container with one place, while
  // the file holds two objects.
  name_ = file("Sys.SCE", {sce_line({.number = 1, .file = w}), sce_line({.number = 2, .file = w})});
  ASSERT_EQ(FILE_OPEN_TEXT(29, name_, 1), 1);
  ASSERT_TRUE(SCE_INI(1));
  bool error = false;
  // Calls the object pass alone, on the unit and the container prepared above.
  sys_read_scenario_objects(1, 29, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(errors(), std::vector<int>{MSG_NO_MEMORY});
  // The pass ends at the second object before its file is opened.
  EXPECT_FALSE(unit_is_connected(1502));
}

// Stand-in marks of the catchments and inflows: every call recorded.
std::vector<std::string>& mark_calls() {
  // The list lives as long as the program and is shared by all tests, so a test clears it before
  // recording.
  static std::vector<std::string> calls;
  return calls;
}
// Writes one entry per call, such as "5 IsSCE on", and returns 1 for success.
int32_t record_sce(int32_t idobj, std::string_view key, bool value) {
  mark_calls().push_back(std::to_string(idobj) + " " + std::string(key) + (value ? " on" : " off"));
  return 1;
}
int32_t record_sceid(int32_t idobj, std::string_view key, int32_t value) {
  mark_calls().push_back(std::to_string(idobj) + " " + std::string(key) + " " + std::to_string(value));
  return 1;
}
// Answers -1, which makes SYS_SCE_PREPARE fail.
int32_t refuse(int32_t, std::string_view, int32_t) { return -1; }
// The state key decides which objects mark elements of a kind: a catchment row with "NIE" ignores
// an object whose state is "1AB".
constexpr ScenarioMarkOps kCatchmentMarks{.state_key = "NIE", .SETSCE = record_sce, .SETSCEID = record_sceid};
constexpr ScenarioMarkOps kInflowMarks{.state_key = "1AB", .SETSCE = record_sce, .SETSCEID = record_sceid};
// The flag setter still works here, so the failure can only come from the number setter.
constexpr ScenarioMarkOps kRefusingMarks{.state_key = "1AB", .SETSCE = record_sce, .SETSCEID = refuse};

TEST_F(ScenarioFile, PrepareMarksTheDrivenElementsThroughTheirRows) {
  mark_calls().clear();
  // The rows have to be in place before SYS_SCE_PREPARE, which reaches the setters through them.
  element_kind_table().of(KSYS_EZG).scenario = &kCatchmentMarks;
  element_kind_table().of(KSYS_EIN).scenario = &kInflowMarks;
  sys().IsWEL = true;
  // A result file left by an earlier run, to be deleted by the preparation.
  sim_job_state().scenario_result_file = dir_.write("Sys.SCO", "old");
  const std::string w = wave_file();
  const std::string v = file("vol.txt", {"*SCEVOL", "*A", "1 250.0"});
  EXPECT_FALSE(read({
      "SCESTART=1",
      sce_line({.number = 1, .key = "E001", .file = w}),
      sce_line({.number = 2, .key = "A001", .state = "NIE", .option = 1, .ref = 1}),
      sce_line({.number = 3, .key = "A001", .state = "1AB", .option = 1, .ref = 1}),  // not the catchment's key
      sce_line({.number = 4, .key = "P001", .state = "1AB", .option = 1, .ref = 1}),  // a kind without marks
      sce_line({.number = 5, .key = "T001", .state = "VOL", .file = v}),
  }));
  ASSERT_TRUE(SYS_SCE_PREPARE(1));
  // Only objects 1 and 2 leave marks, each first the flag and then the scenario object's number.
  // Object 3 has the wrong state for a catchment, and the kinds of objects 4 and 5 were given no
  // marks here.
  EXPECT_EQ(mark_calls(), (std::vector<std::string>{"5 IsSCE on", "5 SCEID 1", "5 IsSCE on", "5 SCEID 2"}));
  EXPECT_TRUE(sys().IsKEEPWEL);
  EXPECT_EQ(sys().SCENR, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("Sys.SCO")));
  // A setter that refuses makes the preparation fail.
  element_kind_table().of(KSYS_EIN).scenario = &kRefusingMarks;
  EXPECT_FALSE(SYS_SCE_PREPARE(1));
}

// The catchments' row carries the marks of "NIE" objects.
TEST_F(ScenarioFile, CatchmentsAreMarkedByNieObjects) {
  register_modules();
  const ScenarioMarkOps* marks = element_kind_table().of(KSYS_EZG).scenario;
  // Stops the test here, since the lines below read through the pointer.
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->state_key, "NIE");
  EXPECT_NE(marks->SETSCE, nullptr);
  EXPECT_NE(marks->SETSCEID, nullptr);
}

TEST_F(ScenarioFile, PrepareTakesTheFirstListedNumberAndOpensTheStartDateFile) {
  // The 0 is passed over, so 4 is the first usable number and replaces SCESTART=1. 999999 closes
  // the list.
  EXPECT_FALSE(read({"SCESTART=1", "SCELIST=", "0", "4", "6", "999999"}));
  FILE_CLOSE(29);  // as the set-up closes the data files
  ASSERT_TRUE(SYS_SCE_PREPARE(1));
  EXPECT_EQ(sys().SCEFIRST, 4);
  EXPECT_EQ(sys().SCENR, 4);
  EXPECT_FALSE(sys().IsKEEPWEL);
  // An empty list starts with 999999.
  reset();
  SetUp();
  EXPECT_FALSE(read({"SCELIST="}));
  FILE_CLOSE(29);
  ASSERT_TRUE(SYS_SCE_PREPARE(1));
  // The end mark itself becomes the scenario number when nothing stands before it.
  EXPECT_EQ(sys().SCENR, 999999);
  // A start-date file that cannot be opened: 3108.
  for (bool present : {true, false}) {
    reset();
    SetUp();
    const std::string dates = present ? dir_.write("dates.txt", "1 20010101 00:00\r\n") : dir_.file("none.txt");
    // Reading only stores the name, so a missing start-date file passes here and is reported by
    // the preparation.
    EXPECT_FALSE(read({"SIMSTARTFILE=" + dates}));
    EXPECT_EQ(SYS_SCE_PREPARE(1), present);
    // The preparation opens the start-date file on unit 62 and leaves it open for the run.
    EXPECT_EQ(unit_is_connected(62), present);
    EXPECT_EQ(errors(), present ? std::vector<int>{} : std::vector<int>{MSG_SCE_STARTFILE});
  }
}

TEST_F(ScenarioFile, NotAScenarioSystemOrAForecastRunReadsNothing) {
  EXPECT_FALSE(read({}));  // an empty file is a scenario file without anything
  EXPECT_TRUE(sys().IsSCE);
  reset();
  SetUp();
  bool error = false, warning = false;
  // Called directly, because read() would create the file that has to be missing.
  SYS_READSCE(1, 29, dir_.file("none.SCE"), error, warning);
  EXPECT_TRUE(error);
  EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_FILE_MISSING});
  EXPECT_FALSE(sys().IsSCE);
  reset();
  SetUp();
  settings().forecast_id = 2;
  // Set beforehand, so that the false below shows that a forecast run clears it.
  sys().HAS_SCE = true;
  EXPECT_FALSE(read({"SCESTART=2"}));
  EXPECT_FALSE(sys().HAS_SCE);
  EXPECT_EQ(sys().SCEFIRST, 0);
  // With no scenario system to prepare, the preparation still reports success.
  EXPECT_TRUE(SYS_SCE_PREPARE(1));
}

}  // namespace
}  // namespace qx
