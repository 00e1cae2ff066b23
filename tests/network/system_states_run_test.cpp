// System states during a run: the state definition <Path><System>.abz, the
// test at every step whether a state is due, the header and blocks of the
// file written, and the warm start that reads it back, with a test basin in
// the kind table (one block "VolBek" of two volumes).
#include "network/system_states_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/state_definition.h"
#include "network/system_state_file.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"
#include "timeseries/date_text.h"

namespace {

using namespace qx;
namespace fs = std::filesystem;

// The time of writing, not the date of the state. The first header line shows it without the
// seconds, as "14.12.2004 09:12".
constexpr std::string_view kStamp = "14.12.2004 09:12:33";

// The test basin's volumes, by object index.
std::array<std::array<double, 2>, 3> g_volumes{};

// Stands in for a real basin and serves both directions, since the STATE_ calls either write or
// read g_volumes. It returns false on a fault and writes no message of its own. The object index
// picks the row of g_volumes, so row 0 stays unused, and the key has one digit: index 1 gives
// "B001".
bool basin_block(int32_t idobj) {
  const std::string key = "B00" + std::to_string(idobj);
  FixedText<17> head;
  if (!STATE_BLOCK(key, head)) return false;
  // The head is empty when writing, so this check takes effect in reading: it catches a file whose
  // blocks belong to another element or come in another order.
  if (!head.view().empty() && head.view() != key) return false;
  STATE_R8ARR(key, "VolBek", g_volumes[static_cast<size_t>(idobj)]);
  // The result of STATE_R8ARR is not looked at; a fault in the value line reaches the caller
  // through the error status.
  return !STATE_ERROR();
}

DATE_VALUE date_of(std::string_view german16) { return DATE_TEXT2R8(DATE_GER2INTERN_F(german16).full()); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string l;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(l);
      l.clear();
    } else {
      l += c;
    }
  }
  // Keeps a last line that has no '\n', so text after the final line end would show up in the
  // comparisons.
  if (!l.empty()) lines.push_back(l);
  return lines;
}

// Builds a small network with two basins and one element without a block in a temporary directory,
// which is also the working directory. define() writes and reads the definition, step() plays one
// step of a run, and log() and messages() close their files before they read them.
class SystemStates : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    // SetUp() is also called again inside tests. By then the working directory may be the
    // temporary one, so the place to return to is stored only the first time.
    if (cwd_.empty()) cwd_ = fs::current_path();
    // The file names in the definitions are relative, such as States\Base, and have to resolve
    // inside the temporary directory.
    fs::current_path(dir_.path());
    fs::create_directories(dir_.path() / "States");
    err_ = dir_.file("Demo.err");
    fs::remove(err_);
    msg_set_file_names(err_, dir_.file("Demo.wrn"));
    MSG_SET_UNITS(7, 8);
    int32_t unit = 30;
    LOG_OPEN(unit, dir_.file("Demo.log"), "test");
    // B001 (a basin), P001 (no block), B002 (a basin).
    ASSERT_TRUE(ELEM_ALLOCATE(3));
    const std::array<int32_t, 8> izu{};
    const std::array<int32_t, 3> iab{};
    const std::array<ElementKey, 3> absys{};
    const struct {
      const char* key;
      int32_t ksys, idobj;
    } elements[] = {{"B001", KSYS_BEK, 1}, {"P001", 9, 0}, {"B002", KSYS_BEK, 2}};
    for (const auto& e : elements) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "x", e.key, e.ksys, 0, 0, 0, false, false, izu, iab, absys));
      // ELEM_CREATE has no parameter for the object index here, so it is set on the new record.
      // basin_block() depends on it for its key and its row of volumes.
      ELEM_GET(slot)->IDOBJ = e.idobj;
    }
    ElementKindOps& bek = element_kind_table().bek;
    // step() calls this writer at each step. With state_file false it reports success and writes
    // nothing, as no state file is open then.
    bek.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) {
      return !state_file || basin_block(idobj);
    };
    bek.STATE_READ = basin_block;
    g_volumes = {};
    g_volumes[1] = {123.45, 120.0};
    g_volumes[2] = {-1.0, 2.0e-3};
  }
  void TearDown() override {
    LOG_CLOSE();
    // Leaves the temporary directory before the fixture and its members are destroyed, so the next
    // test starts from the original place.
    fs::current_path(cwd_);
    FreshJobTest::TearDown();
  }
  // Writes Demo.abz and reads it as the start conditions do.
  int32_t define(const std::string& abz, int64_t n_steps = 400, std::string_view sim_end = "20021002 00:00:00") {
    dir_.write("Demo.abz", abz);
    // The path needs its closing slash, since the system name is appended to it directly.
    // EXPECT_TRUE is used because the ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(STATE_INIT(STATE_UNIT_DEFINITION, STATE_UNIT_FURTHER, STATE_UNIT_FILE, dir_.path().string() + "/",
                           "Demo"));
    return STATE_READDEF(sim_end, n_steps);
  }
  // One step of the time loop: the test, the element blocks, the close.
  bool step(std::string_view german16, int64_t n) {
    // The order is fixed: STATE_WRITE decides whether a state is due, opens the file and writes
    // its header, the elements append their blocks, and STATE_CLOSE ends the file. A block written
    // before the header or after the close would not be part of the state.
    const bool due = STATE_WRITE(kStamp, date_of(german16), n);
    for (int32_t i = 1; i <= ELEM_COUNT(); ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      ElementKindOps* ops = element_kind_ops(e->KSYS);
      // P001 has a kind that brings no state writer here, so it is passed over and leaves no trace
      // in the file.
      if (ops != nullptr && ops->STATE_WRITE) {
        EXPECT_TRUE(ops->STATE_WRITE(e->IDOBJ, due, 0.0, 0.0));
      }
    }
    STATE_CLOSE();
    return due;
  }
  std::string file(const std::string& name) const { return test::TempDir::read(dir_.file(name)); }
  std::vector<int> messages() {
    FILE_CLOSE(7);
    return test::message_numbers(err_);
  }
  // The log stays closed afterwards; a test that wants more log lines has to call LOG_OPEN again.
  std::string log() {
    LOG_CLOSE();
    return file("Demo.log");
  }
  test::TempDir dir_;
  fs::path cwd_;
  std::string err_;
};

// With option 1 each state goes to a file of its own: the write name, a point and the date of the
// step, here Base.20011001 and Base.20021001.
const std::string kWriteAt2001And2002 =
    "[SETTINGS]\nName=Warm start autumn\nOption=1\nFilenameWrite=States\\Base\n"
    "[WRITE]\nNDate=2\n01.10.2001 00:00\n01.10.2002 00:00\n";

TEST_F(SystemStates, WritesAtEveryStateDateAndReadsBack) {
  ASSERT_EQ(define(kWriteAt2001And2002), 1);
  const STATE_DEFINITION* d = STATE_GET(1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name.view(), "Warm start autumn");
  EXPECT_EQ(d->NDATE, 2);
  // The dates leap from October 2001 to September 2002 while the step number simply counts on, so
  // being due follows from the date, not from the step number. The step after each state date
  // shows that a date is not used twice.
  const struct {
    const char* date;
    bool due;
  } steps[] = {{"30.09.2001 00:00", false}, {"01.10.2001 00:00", true}, {"02.10.2001 00:00", false}, {"30.09.2002 00:00", false}, {"01.10.2002 00:00", true}, {"02.10.2002 00:00", false}};
  int64_t n = 0;
  for (const auto& s : steps) EXPECT_EQ(step(s.date, ++n), s.due) << s.date;
  EXPECT_TRUE(STATEDATE_GET(1)->WRITTEN && STATEDATE_GET(2)->WRITTEN);

  // The two files differ in the DATE line alone, because the volumes do not change between the
  // steps. The seven module lines must agree with Count, and B002 follows B001 in element order.
  const auto body = [](const std::string& date) {
    return std::vector<std::string>{"*ABZ 14.12.2004 09:12",
                                    "*States\\Base",
                                    "[SETTINGS]",
                                    "Version=1.2",
                                    "DATE=" + date,
                                    "[MODULES]",
                                    "Count=         7",
                                    "BEK=1.0",
                                    "EIN=1.1",
                                    "EZG=1.7",
                                    "TAL=1.6",
                                    "TRS=2.0",
                                    "URB=2.1",
                                    "VER=1.0",
                                    "[SYSTEM]",
                                    "Start=         1",
                                    "[B001]",
                                    "VolBek             1.2345000000000E+02  1.2000000000000E+02",
                                    "[B002]",
                                    "VolBek            -1.0000000000000E+00  2.0000000000000E-03"};
  };
  EXPECT_EQ(lines_of(file("States/Base.20011001")), body("01.10.2001 00:00"));
  EXPECT_EQ(lines_of(file("States/Base.20021001")), body("01.10.2002 00:00"));
  const std::string written = log();
  EXPECT_NE(written.find("Writing Systemstate: States\\Base.20011001"), std::string::npos) << written;

  // A warm start from the first file restores both basins.
  g_volumes = {};
  int32_t unit = 30;
  LOG_OPEN(unit, dir_.file("Demo.log"), "test");
  ASSERT_EQ(define("[SETTINGS]\nOption=2\nFilenameRead=States\\Base.20011001\n"), 1);
  EXPECT_EQ(STATE_READ(false, false), 1);
  EXPECT_EQ(g_volumes[1][0], 123.45);
  EXPECT_EQ(g_volumes[1][1], 120.0);
  EXPECT_EQ(g_volumes[2][0], -1.0);
  EXPECT_EQ(g_volumes[2][1], 2.0e-3);
  // Option 2 only reads: the same date that was due under option 1 now writes nothing.
  EXPECT_FALSE(step("01.10.2001 00:00", 1));
  const std::string read = log();
  for (const char* line : {"PROGRESS; -Reading Systemstate:\n", "PROGRESS; -Systemstate file: States\\Base.20011001\n",
                           "PROGRESS; - --- Reading element: B001\n", "PROGRESS; - --- Reading element: B002\n"})
    EXPECT_NE(read.find(line), std::string::npos) << line << "\n"
                                                  << read;
  EXPECT_TRUE(messages().empty());
}

// The counted reading: the first call (counter 0) opens the file, reads its
// header and counts the [SYSTEM] line; it leaves out the first log line. A
// later call with the counter above 0 opens nothing, so it finds no file
// on the unit and [SYSTEM] is missing.
TEST_F(SystemStates, CountedReadingOpensOnlyAtItsFirstCall) {
  ASSERT_EQ(define(kWriteAt2001And2002), 1);
  EXPECT_TRUE(step("01.10.2001 00:00", 1));
  g_volumes = {};
  ASSERT_EQ(define("[SETTINGS]\nOption=2\nFilenameRead=States\\Base.20011001\n"), 1);
  // Passed by reference and raised by the call. It must be 0 for the file to be opened, so a
  // caller that wants to read again has to reset it.
  int32_t calls = 0;
  EXPECT_EQ(STATE_READ(calls, false, false), 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(g_volumes[2][1], 2.0e-3);
  const std::string read = log();
  EXPECT_EQ(read.find("Reading Systemstate:"), std::string::npos) << read;
  EXPECT_NE(read.find("Systemstate file: States\\Base.20011001"), std::string::npos) << read;
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(STATE_READ(calls, false, false), STATE_RC_UNREADABLE);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(messages(), std::vector<int>{9004});
}

// Dates are taken one per step, in file order, each once.
TEST_F(SystemStates, TwoDatesInOneStepAreWrittenAtThatStepAndTheNext) {
  ASSERT_EQ(define("[SETTINGS]\nOption=1\nFilenameWrite=States\\Two\n[WRITE]\nNDate=2\n"
                   "01.10.2001 12:00\n01.10.2001 06:00\n"),
            1);
  // Both dates lie before the step of 02.10. That step takes the first in file order, 12:00, and
  // the step of 03.10. takes 06:00 although it is the earlier one. Name and DATE line carry the
  // date of the step, not the one asked for, hence Two.20011002 and Two.20011003.
  const struct {
    const char* date;
    bool due;
  } steps[] = {{"01.10.2001 00:00", false}, {"02.10.2001 00:00", true}, {"03.10.2001 00:00", true}, {"04.10.2001 00:00", false}};
  int64_t n = 0;
  for (const auto& s : steps) EXPECT_EQ(step(s.date, ++n), s.due) << s.date;
  EXPECT_TRUE(fs::exists("States/Two.20011002"));
  EXPECT_EQ(lines_of(file("States/Two.20011003"))[4], "DATE=03.10.2001 00:00");
}

// Option 3 writes FilenameWrite itself at step n_steps - SimEndOffset
// (SimEndOffset 1 when absent).
TEST_F(SystemStates, ReadWriteOptionWritesAtItsStepBeforeTheEnd) {
  const struct {
    const char* offset;
    int64_t due_step;
  } cases[] = {{"SimEndOffset=0\n", 5}, {"SimEndOffset=1\n", 4}, {"", 4}};
  for (const auto& c : cases) {
    // The name is the same in each case, so a file left from the case before would satisfy the
    // check for existence.
    fs::remove("States/End");
    ASSERT_EQ(define(std::string("[SETTINGS]\nOption=3\nFilenameWrite=States\\End\n[READWRITE]\n") +
                         c.offset,
                     5),
              1);
    for (int64_t n = 1; n <= 5; ++n) {
      // The date is the same at all five steps, as this option goes by the step number alone: 5 -
      // 0 = 5 and 5 - 1 = 4.
      EXPECT_EQ(step("01.01.2001 00:00", n), n == c.due_step) << c.offset << n;
      if (n == c.due_step) {
        EXPECT_TRUE(fs::exists("States/End")) << c.offset;
      }
    }
  }
}

TEST_F(SystemStates, DefinitionFaults) {
  const struct {
    std::string abz;
    int32_t result;
    int message;
  } cases[] = {
      // A line that is no date would be passed by every step.
      {"[SETTINGS]\nOption=1\nFilenameWrite=S\n[WRITE]\nNDate=2\n01.10.2001 00:00\nnot a date\n", -125, 55},
      // More dates than lines left: nothing is sized for them.
      {"[SETTINGS]\nOption=1\nFilenameWrite=S\n[WRITE]\nNDate=2000000000\n01.10.2001 00:00\n", -125, 55},
      {"[SETTINGS]\nOption=1\nFilenameWrite=S\n[WRITE]\nNDate=3\n01.10.2001 00:00\n02.10.2001 00:00\n", -125, 55},
      {"[SETTINGS]\nOption=1\nFilenameWrite=S\n[WRITE]\nNDate=0\n", -125, 56},
      {"[SETTINGS]\nOption=3\n[READWRITE]\nSimEndOffset=5\n", -301, 63},
      {"[SETTINGS]\nOption=3\n[READWRITE]\nSimEndOffset=-1\n", -301, 62},
  };
  for (const auto& c : cases) {
    // SetUp() and TearDown() are paired by hand for each case, within the pair that the test
    // framework runs around the whole test.
    SetUp();
    // With 5 steps an offset of 5 would put the state at step 0, before the run, so the offset
    // must be below the number of steps (63). A negative one gives 62.
    EXPECT_EQ(define(c.abz, 5), c.result) << c.abz;
    EXPECT_EQ(messages(), std::vector<int>{c.message}) << c.abz;
    if (c.message == 55) {
      // The announced number must not size the container: NDate=2000000000 has to fail before room
      // is made for that many dates.
      EXPECT_LE(state_definition_state().STATEDATECONT.capacity(), 2) << c.abz;
    }
    TearDown();
  }
}

TEST_F(SystemStates, DefinitionsThatWriteNothing) {
  const struct {
    const char* abz;  // nullptr: no definition file
    int32_t option;
    // The eight flag places are blank unless option 2 is set, which starts them at zeros. In the
    // case with a [READ] section Cntrl=0 sets nothing and "1x" counts like 1, which makes three
    // ones.
    const char* flags;
  } cases[] = {{nullptr, 0, "        "},
               {"[SETTINGS]\nName=x\n", 0, "        "},
               {"[SETTINGS]\nOption=2\nFilenameRead=S\n", 2, "00000000"},
               {"[SETTINGS]\nOption=2\n[READ]\nRunoff=1\nSnow=1\nCntrl=0\nOrdinarySysState=1x\n", 2, "10001001"},
               {"[SETTINGS]\nOption=7\n[WRITE]\nNDate=1\n01.10.2001 00:00\n", 7, "        "}};
  for (const auto& c : cases) {
    fs::remove(dir_.file("Demo.abz"));
    ASSERT_TRUE(STATE_INIT(STATE_UNIT_DEFINITION, STATE_UNIT_FURTHER, STATE_UNIT_FILE, dir_.path().string() + "/",
                           "Demo"));
    if (c.abz != nullptr) dir_.write("Demo.abz", c.abz);
    // A missing definition file or one without an option is no fault here: the result is 1 and the
    // option stays 0.
    EXPECT_EQ(STATE_READDEF("20021002 00:00:00", 5), 1);
    EXPECT_EQ(STATE_GET(1)->Option, c.option);
    EXPECT_EQ(STATE_GET(1)->CFLAGS.full(), c.flags);
    // Option 7 is kept as read, but the dates in its [WRITE] section are not taken over, so no
    // step can be due.
    EXPECT_EQ(STATEDATE_GET(1), nullptr);
    EXPECT_FALSE(step("01.10.2001 00:00", 1));
  }
  EXPECT_EQ(STATE_GET(2), nullptr);
  STATE_FREE();
  EXPECT_EQ(STATE_GET(1), nullptr);
  // Without a definition, writing is never due and reading returns 1 as if there were nothing to
  // do, so a run without states needs no check of its own.
  EXPECT_FALSE(STATE_WRITE(kStamp, date_of("01.10.2001 00:00"), 1));
  EXPECT_EQ(STATE_READ(false, false), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(SystemStates, FlagTexts) {
  // Without a starting text the flags begin as eight zeros. Places count from 1, so 3 sets the
  // third character.
  EXPECT_EQ(STATE_FLAGS8(std::nullopt, 3).full(), "00100000");
  EXPECT_EQ(STATE_FLAGS8("10000000", 8).full(), "10000001");
  EXPECT_EQ(STATE_FLAGS8("10000000", 0).full(), "10000000");
  // A place outside 1 to 8 leaves the text as it is, while a starting text that is not eight
  // characters long gives eight blanks.
  EXPECT_EQ(STATE_FLAGS8("10000000", 9).full(), "10000000");
  EXPECT_EQ(STATE_FLAGS8("100", 1).full(), "        ");
  const struct {
    const char* flags;
    int32_t n;
    bool selected;
  } selected[] = {{"00100000", 3, true}, {"00100000", 2, false}, {"11111111", 0, false},
                  {"11111111", 9, false}, {"1111111", 1, false}, {"00000001", 8, true}};
  for (const auto& c : selected) EXPECT_EQ(STATE_FLAG_SELECTED(c.flags, c.n), c.selected) << c.flags << c.n;
  // Two texts match when at least one place holds a 1 in both: the first pair shares place 3, the
  // second has no place in common. Two texts of zeros therefore do not match, nor does a text that
  // is not eight characters long.
  const struct {
    const char *a, *b;
    bool match;
  } matches[] = {{"10100000", "00100000", true}, {"10100000", "01011111", false},
                 {"00000000", "00000000", false}, {"1010000", "10100000", false}, {"10100000", "101000001", false}};
  for (const auto& c : matches) EXPECT_EQ(STATE_FLAGS_MATCH(c.a, c.b), c.match) << c.a << " " << c.b;
}

// The steps of the definition reading one by one: each opens and closes the
// definition file itself and gives what the same step gives in the whole.
TEST_F(SystemStates, DefinitionStepsOneByOne) {
  dir_.write("Demo.abz",
             "[SETTINGS]\nName=Steps\nOption=1\nFilenameWrite=S\n[WRITE]\nNDate=2\n01.10.2001 00:00\n"
             "02.10.2001 00:00\n[READWRITE]\nSimEndOffset=2\n");
  ASSERT_TRUE(STATE_INIT(STATE_UNIT_DEFINITION, STATE_UNIT_FURTHER, STATE_UNIT_FILE, dir_.path().string() + "/",
                         "Demo"));
  EXPECT_EQ(STATE_CREATE(1, 2, 3, "p", "s"), 0);  // the one slot is taken
  EXPECT_EQ(STATE_READSETTINGS(), 1);
  // Each reader has to release the definition unit, because the next one opens the same file
  // again.
  EXPECT_FALSE(unit_is_connected(STATE_UNIT_DEFINITION));
  const STATE_DEFINITION* d = STATE_GET(1);
  EXPECT_EQ(d->Name.view(), "Steps");
  EXPECT_EQ(d->Option, 1);
  EXPECT_EQ(d->FilenameWrite.view(), "S");
  EXPECT_EQ(STATE_READDATES(), 1);
  EXPECT_EQ(d->NDATE, 2);
  EXPECT_EQ(STATEDATE_GET(2)->DATE, date_of("02.10.2001 00:00"));
  EXPECT_EQ(STATEDATE_ID(1), 1);
  EXPECT_EQ(STATEDATE_ID(2), 2);
  EXPECT_EQ(STATEDATE_ID(3), 0);
  EXPECT_EQ(STATE_READOFFSET("20021002 00:00:00", 10), 1);
  EXPECT_EQ(d->SimEndOffset, 2);
  // 10 steps less the offset of 2 gives step 8. The offset is read here although the definition
  // has option 1.
  EXPECT_EQ(state_definition_state().due_step, 8);
  EXPECT_EQ(STATE_READOFFSET("20021002 00:00:00", 2), -301);  // the offset is not below the steps
  EXPECT_EQ(messages(), std::vector<int>{63});

  // A fresh definition on a missing file: message 53, -101 from each reader.
  fs::remove(dir_.file("Demo.abz"));
  ASSERT_TRUE(STATE_INIT(STATE_UNIT_DEFINITION, STATE_UNIT_FURTHER, STATE_UNIT_FILE, dir_.path().string() + "/",
                         "Demo"));
  // Possible now because messages() has closed the error unit. Message 63 is gone with the file,
  // so the list below holds the three new messages alone.
  fs::remove(err_);
  EXPECT_EQ(STATE_READSETTINGS(), -101);
  EXPECT_EQ(STATE_READDATES(), -101);
  EXPECT_EQ(STATE_READOFFSET("20021002 00:00:00", 10), -101);
  EXPECT_EQ(messages(), (std::vector<int>{53, 53, 53}));
  STATE_FREE();
  // The definition file is still missing, but without a definition the reader returns 1 before
  // that matters, and no message is added.
  EXPECT_EQ(STATE_READSETTINGS(), 1);  // without a definition
  EXPECT_EQ(STATEDATE_ID(1), 0);
}

// A state file that cannot be opened is reported and sets the error status
// that fails the step; its date counts as written.
TEST_F(SystemStates, FileThatCannotBeWrittenIsAnError) {
  ASSERT_EQ(define("[SETTINGS]\nOption=1\nFilenameWrite=NoFolder\\Base\n[WRITE]\nNDate=1\n01.10.2001 00:00\n"), 1);
  // The date is due, yet the result is false because no file is open, so the elements do not try
  // to write their blocks. The failure shows in STATE_ERROR().
  EXPECT_FALSE(step("01.10.2001 00:00", 1));
  EXPECT_TRUE(STATE_ERROR());
  // Set in spite of the failure, so later steps do not try the same date again.
  EXPECT_TRUE(STATEDATE_GET(1)->WRITTEN);
  EXPECT_EQ(messages(), std::vector<int>{9000});
  EXPECT_NE(log().find("Writing Systemstate: NoFolder\\Base.20011001"), std::string::npos);
}

TEST_F(SystemStates, WarmStartFaults) {
  // A file of this network, written once, then spoilt case by case.
  ASSERT_EQ(define(kWriteAt2001And2002), 1);
  ASSERT_TRUE(step("01.10.2001 00:00", 1));
  const std::string good = file("States/Base.20011001");
  // Copies the good text with one place changed. The text looked for must occur in it, since
  // replace() throws when find() has found nothing. "VolBek", twelve blanks and "-1" fits the line
  // of B002 only, as the first volume of B001 is positive, and the shorter name gets three more
  // blanks to keep the columns.
  auto replaced = [&](const std::string& what, const std::string& by) {
    std::string t = good;
    t.replace(t.find(what), what.size(), by);
    return t;
  };
  const struct {
    std::string text;  // empty: no file
    int32_t result;
    // In the order written. A wrong head key is noticed by basin_block(), which is silent, so the
    // element reading adds the single 9002. A wrong value name gives 9002 from the line and
    // another for the element, and a file that ends before [B002] gives 9005 and then 9002.
    std::vector<int> messages;
    // The defaults let the rows with a spoilt text leave out both switches; the two last rows use
    // the good text and make one module fail.
    bool snow_fails = false;
    bool groundwater_fails = false;
  } cases[] = {
      {"", -101, {57}},
      {replaced("Version=1.2", "Version=1.3"), -125, {9006}},
      {replaced("Start=         1", "Start=         0"), -125, {9004}},
      {replaced("[B002]", "[B003]"), -125, {9002}},
      {replaced("VolBek" + std::string(12, ' ') + "-1", "Vol" + std::string(15, ' ') + "-1"), -125, {9002, 9002}},
      {good.substr(0, good.find("[B002]")), -125, {9005, 9002}},
      {good, -125, {9004}, true},
      {good, -125, {9004}, false, true},
  };
  for (const auto& c : cases) {
    SetUp();
    if (!c.text.empty())
      dir_.write("States/Base.20011001", c.text);
    else
      fs::remove("States/Base.20011001");
    ModuleObjectOps& snow = module_object_ops(ModuleObject::SNOW);
    // The network has no real snow object, so a reader is put in that succeeds or fails as the
    // case asks. A false result gives 9004 and ends the warm start with -125.
    snow.STATE_READ = [&] { return !c.snow_fails; };
    module_object_ops(ModuleObject::GRW).STATE_READ = [&] { return !c.groundwater_fails; };
    // Temperature and quality are read only when the run computes them.
    module_object_ops(ModuleObject::TEMP).STATE_READ = [] { return false; };
    module_object_ops(ModuleObject::QUAL).STATE_READ = [] { return false; };
    ASSERT_EQ(define("[SETTINGS]\nOption=2\nFilenameRead=States\\Base.20011001\n"), 1);
    EXPECT_EQ(STATE_READ(false, false), c.result) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
    TearDown();
  }
  // The last pass of the loop ended with TearDown(), so the fixture is built again; the
  // framework's own TearDown() closes this one.
  SetUp();
  dir_.write("States/Base.20011001", good);
  module_object_ops(ModuleObject::TEMP).STATE_READ = [] { return false; };
  ASSERT_EQ(define("[SETTINGS]\nOption=2\nFilenameRead=States\\Base.20011001\n"), 1);
  // The first argument says that the run computes temperature. The file is the good one, and the
  // temperature reader that fails is now called, which turns the result into -125.
  EXPECT_EQ(STATE_READ(true, false), -125);
  EXPECT_EQ(messages(), std::vector<int>{9004});
}

}  // namespace
