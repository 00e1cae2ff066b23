// The system-state file: the layout of its value and head lines, reading
// them back with the name checks, the header check and the faults.
#include "network/system_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/module_objects.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

// Both fixtures open the state file on this one unit, so a test that opens the file a second time
// first frees the unit with FILE_CLOSE(kUnit).
constexpr int32_t kUnit = 222;

// A value line: the name in 17 columns, then per field one blank and the
// field right-justified in 20 columns.
std::string value_line(const std::string& name, const std::vector<std::string>& fields) {
  // Name and fields must fit their columns. The subtraction is unsigned, so a name over 17 or a
  // field over 20 characters would wrap to a huge count and the string constructor would throw.
  // "Flags" gets 12 blanks, and with the two fields "T" and "F" the line is 17 + 2 * 21 = 59
  // characters long.
  std::string l = name + std::string(17 - name.size(), ' ');
  for (const std::string& f : fields) l += " " + std::string(20 - f.size(), ' ') + f;
  return l;
}

// Gives each test a temporary directory with a state file and an error file of its own. A test
// sets the direction and opens through open_write() or open_read(), makes its STATE_ calls, and
// then looks at the raw lines or at the message numbers. Table tests call SetUp() again for each
// case, so SetUp() must also work on a fixture already in use.
class StateFile : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    // dir_ stays the same when SetUp() is repeated within a test, so messages of the case before
    // could still be in the file and would be counted for the next case.
    std::filesystem::remove(err_);
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    path_ = dir_.file("state.txt");
  }
  // Mode 3 creates the file or replaces an existing one. A failed ASSERT_EQ returns from this
  // helper only; the calling test goes on.
  void open_write() {
    STATE_MODE_WRITE();
    ASSERT_EQ(STATE_OPEN(kUnit, path_, 3), 1);
  }
  // The unit is closed before the file is read, so that the text on disk is complete. A line
  // counts only once its '\n' is met: "a\nb" would give just "a", so a last line written without
  // its end shows up as missing in the comparison.
  std::vector<std::string> close_and_lines() {
    FILE_CLOSE(kUnit);
    std::vector<std::string> lines;
    std::string all = test::TempDir::read(path_), l;
    for (char c : all) {
      if (c == '\n') {
        lines.push_back(l);
        l.clear();
      } else {
        l += c;
      }
    }
    return lines;
  }
  // Puts the given text in place of the state file and opens it with mode 1, which needs an
  // existing file. Tests pass hand-made lines here, so reading is checked without relying on the
  // writing calls.
  void open_read(const std::string& text) {
    dir_.write("state.txt", text);
    STATE_MODE_READ();
    ASSERT_EQ(STATE_OPEN(kUnit, path_, 1), 1);
  }
  // Unit 7 is the error unit set in SetUp(); it is closed first so that the messages are in the
  // file when it is read.
  std::vector<int> messages() {
    FILE_CLOSE(7);
    return test::message_numbers(err_);
  }
  test::TempDir dir_;
  std::string err_, path_;
};

// The 20-column scientific fields, each checked by hand against ES20.13:
// sign column, one digit, the point, 13 digits, exponent.
TEST_F(StateFile, RealFieldsAreScientificInTwentyColumns) {
  const struct {
    double value;
    // The width stays 20 for a three-digit exponent because the E gives way: 1e-120 ends in "-120"
    // where 123.45 ends in "E+02", four characters each.
    const char* field;
  } cases[] = {{123.45, " 1.2345000000000E+02"},
               {120.0, " 1.2000000000000E+02"},
               {-123.45, "-1.2345000000000E+02"},
               {0.0, " 0.0000000000000E+00"},
               {1e-120, " 1.0000000000000-120"},
               // The float 0.1 is 0.100000001490116...: its own digits.
               {static_cast<double>(0.1f), " 1.0000000149012E-01"}};
  for (const auto& c : cases) {
    std::string out;
    state_put_real(out, c.value);
    EXPECT_EQ(out, c.field) << c.value;
  }
}

TEST_F(StateFile, BlockAndValueLinesAsWritten) {
  open_write();
  // Starts non-empty so that the check after the call proves something: when writing, STATE_BLOCK
  // empties the head variable. Callers can therefore tell writing from reading by an empty head.
  FixedText<17> ckng("x");
  ASSERT_TRUE(STATE_BLOCK("B001", ckng));
  EXPECT_EQ(ckng.view(), "");
  double vol[] = {123.45, 120.0};
  ASSERT_TRUE(STATE_R8ARR("B001", "VolBek", vol));
  float f = 0.1f;
  // A name of exactly 17 characters leaves no padding. The two blanks in the expected line are the
  // separator and the empty sign column of the field.
  ASSERT_TRUE(STATE_R4("B001", "ExactlySeventeen_", f));
  bool flags[] = {true, false};
  ASSERT_TRUE(STATE_LARR("B001", "Flags", flags));
  ASSERT_TRUE(STATE_SUBBLOCK("S1", ckng));
  // Two columns of two values: line j holds column j.
  double a[] = {1.0, 2.0, 3.0, 4.0};
  ASSERT_TRUE(STATE_R8ARR2D("B001", "A", 2, 2, a));
  // An empty span still writes its line, the name padded to 17 columns, so the line count of a
  // block does not depend on whether an array is empty.
  ASSERT_TRUE(STATE_R8ARR("B001", "None", {}));
  const std::vector<std::string> lines = close_and_lines();
  const std::vector<std::string> want = {
      "[B001]",
      "VolBek             1.2345000000000E+02  1.2000000000000E+02",
      "ExactlySeventeen_  1.0000000149012E-01",
      value_line("Flags", {"T", "F"}),
      "{S1}",
      "A                  1.0000000000000E+00  2.0000000000000E+00",
      "A                  3.0000000000000E+00  4.0000000000000E+00",
      "None             "};
  EXPECT_EQ(lines, want);
  EXPECT_FALSE(STATE_ERROR());
}

// Values chosen with at most 14 significant digits, which the field holds
// exactly, so every one reads back equal.
TEST_F(StateFile, EveryValueReadsBackWithTheCallsThatWroteIt) {
  // The values run from -300 to 300 in steps of 0.5, all exact in a float. So many of them also
  // make one line far longer than usual text lines.
  std::vector<float> many(1201);
  for (size_t i = 0; i < many.size(); ++i) many[i] = 0.5f * static_cast<float>(i) - 300.0f;
  double vol[] = {123.45, 120.0};
  double x = -2.5e-7;
  bool flags[] = {false, true, true};
  float grid[] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  // The same calls in the same order serve both directions. The file is sequential and each line
  // is checked by name, so reading has to repeat the writing order exactly.
  auto io = [&](std::span<float> m, std::span<double> v, double& r8, std::span<bool> l, std::span<float> g,
                FixedText<17>& head) {
    EXPECT_TRUE(STATE_BLOCK("B001", head));
    EXPECT_TRUE(STATE_R8ARR("B001", "VolBek", v));
    EXPECT_TRUE(STATE_R4ARR("B001", "IstWert", m));
    EXPECT_TRUE(STATE_R8("B001", "X", r8));
    EXPECT_TRUE(STATE_LARR("B001", "L", l));
    EXPECT_TRUE(STATE_R4ARR2D("B001", "G", 3, 2, g));
  };
  open_write();
  FixedText<17> head;
  io(many, vol, x, flags, grid, head);
  const std::vector<std::string> lines = close_and_lines();
  // One head line, one line each for VolBek, IstWert, X and L, and two for G, which has two
  // columns of three values.
  ASSERT_EQ(lines.size(), 7u);
  // The 1201 values stay on one line of 17 + 21 * 1201 = 25238 characters; nothing is wrapped.
  EXPECT_EQ(lines[2].size(), 17u + 21u * 1201u);

  std::vector<float> many_in(1201, 9.0f);
  double vol_in[2] = {}, x_in = 0.0;
  // Each flag starts as the opposite of the one written, so a read that stored nothing would fail
  // the comparison below.
  bool flags_in[3] = {true, false, false};
  float grid_in[6] = {};
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kUnit, path_, 1), 1);
  io(many_in, vol_in, x_in, flags_in, grid_in, head);
  EXPECT_EQ(head.view(), "B001");
  EXPECT_EQ(many_in, many);
  EXPECT_EQ(vol_in[0], 123.45);
  EXPECT_EQ(vol_in[1], 120.0);
  EXPECT_EQ(x_in, -2.5e-7);
  // Arrays are copied into vectors because EXPECT_EQ on two arrays would compare their addresses,
  // not their elements.
  EXPECT_EQ(std::vector<bool>(flags_in, flags_in + 3), std::vector<bool>(flags, flags + 3));
  EXPECT_EQ(std::vector<float>(grid_in, grid_in + 6), std::vector<float>(grid, grid + 6));
  EXPECT_FALSE(STATE_ERROR());
  EXPECT_TRUE(messages().empty());
}

TEST_F(StateFile, HeadLinesReadWithoutTheirBrackets) {
  const struct {
    const char* line;
    const char* key;
    bool sub;
  } cases[] = {{"[B001]", "B001", false}, {"B001", "B001", false}, {"[]", "", false}, {"[HYOSNOW12]   ", "HYOSNOW12", false}, {"{Sub}", "Sub", true}};
  for (const auto& c : cases) {
    open_read(std::string(c.line) + "\n");
    FixedText<17> ckng;
    // The key asked for is "K", which none of the lines holds, and the call still succeeds. The
    // block call hands back the key it found and leaves the comparison to its caller.
    EXPECT_TRUE(c.sub ? STATE_SUBBLOCK("K", ckng) : STATE_BLOCK("K", ckng)) << c.line;
    EXPECT_EQ(ckng.view(), c.key) << c.line;
    FILE_CLOSE(kUnit);
  }
  EXPECT_TRUE(messages().empty());
}

// Lines with more fields than asked are accepted, fewer read as zeros; a
// name that differs (also one only beginning with the expected name), a
// field that is no number, or the end of the file is a fault.
TEST_F(StateFile, ValueLinesAreCheckedByNameAndField) {
  const std::string one = "1.0000000000000E+00", two = "2.0000000000000E+00";
  const struct {
    std::string line;
    // The expected content of v, after a fault as well. A field without a point takes its last 13
    // digits as decimals: 25000000000000E+00 is 2.5.
    std::vector<double> want;
    int message;  // 0: none
  } cases[] = {
      {value_line("Vol", {one, two, "3.0000000000000E+00"}), {1.0, 2.0}, 0},
      {value_line("Vol", {one}), {1.0, 0.0}, 0},
      // 13 implied decimals without a point; blanks inside ignored.
      {value_line("Vol", {"25000000000000E+00", "1 0000000000000"}), {2.5, 1.0}, 0},
      {value_line("Vol", {"12.5", "-0.5"}), {12.5, -0.5}, 0},
      {value_line("VolBek", {one, two}), {1.0, 2.0}, 9002},
      {value_line("Vol", {one, "abc"}), {1.0, 7.0}, 9002},
      // Not a finite number: as unreadable as "abc".
      {value_line("Vol", {one, "NaN"}), {1.0, 7.0}, 9002},
      {value_line("Vol", {"-Infinity", two}), {7.0, 2.0}, 9002},
      // A blank line: its missing fields read as zeros, its name differs.
      {"", {0.0, 0.0}, 9002},
  };
  for (const auto& c : cases) {
    // A fresh start for each case: the fault status and the message file of the case before must
    // not reach this one.
    SetUp();
    open_read(std::string(c.line) + "\n");
    // The 7.0 marks a value that the call left alone. An unreadable field keeps it, a missing
    // field becomes 0.0, and a line with the wrong name still stores its fields: the VolBek case
    // ends with 1.0 and 2.0 although the call fails.
    double v[2] = {7.0, 7.0};
    const bool ok = STATE_R8ARR("B001", "Vol", v);
    EXPECT_EQ(ok, c.message == 0) << c.line;
    EXPECT_EQ(STATE_ERROR(), c.message != 0) << c.line;
    EXPECT_EQ(v[0], c.want[0]) << c.line;
    EXPECT_EQ(v[1], c.want[1]) << c.line;
    FILE_CLOSE(kUnit);
    EXPECT_EQ(messages(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.line;
  }
  // The end of the file before a value line and before a head line.
  SetUp();
  open_read("");
  double v[1] = {};
  FixedText<17> ckng;
  EXPECT_FALSE(STATE_R8ARR("B001", "Vol", v));
  EXPECT_FALSE(STATE_BLOCK("B002", ckng));
  EXPECT_EQ(messages(), (std::vector<int>{9005, 9005}));
}

TEST_F(StateFile, NamesAreNeverCut) {
  double v[1] = {1.0};
  open_write();
  // The first name has 17 characters and is written, the second has 18 and is refused with message
  // 9001. Should the first call fail, && would skip the second, and the line check that follows
  // would show it.
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacter", v) && STATE_R8ARR("B001", "EighteenCharacters", v));
  EXPECT_EQ(close_and_lines(), std::vector<std::string>{"EighteenCharacter  1.0000000000000E+00"});
  open_read("EighteenCharacters 1.0000000000000E+00\n");
  // The first 17 columns of the line match this name, but column 18 holds an "s" where the
  // separating blank belongs, so the name differs. The 18-character name asked for next also gives
  // 9002, not the 9005 of a file end, although the file has a single line.
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacter", v));
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacters", v));
  EXPECT_EQ(messages(), (std::vector<int>{9001, 9002, 9002}));
}

TEST_F(StateFile, WithoutADirectionNothingIsWrittenOrRead) {
  dir_.write("state.txt", "[B001]\n");
  // The file is opened without STATE_MODE_READ() or STATE_MODE_WRITE() before it. The calls then
  // report success and leave their arguments as they were, even with a matching head line ready in
  // the file.
  ASSERT_EQ(STATE_OPEN(kUnit, path_, 1), 1);
  double v[1] = {5.0};
  FixedText<17> ckng("keep");
  EXPECT_TRUE(STATE_BLOCK("B001", ckng));
  EXPECT_TRUE(STATE_R8ARR("B001", "VolBek", v));
  EXPECT_EQ(ckng.view(), "keep");
  EXPECT_EQ(v[0], 5.0);
  EXPECT_FALSE(STATE_ERROR());
  EXPECT_TRUE(messages().empty());
}

TEST_F(StateFile, HeaderVersionAndModuleCount) {
  const std::string head = "*ABZ 14.12.2004 09:12\n*States\\Base\n[SETTINGS]\n";
  const std::string modules = "[MODULES]\nCount=         2\nBEK=1.0\nEIN=1.1\n[SYSTEM]\nStart=         1\n";
  const struct {
    std::string text;
    // A version other than 1.2, or none, gives 9006. A module count that is missing, 0 or 100
    // gives 9003.
    int message;  // 0: the header is read
  } cases[] = {
      {head + "Version=1.2\nDATE=01.10.2001 00:00\n" + modules, 0},
      {head + "Version=1.3\nDATE=01.10.2001 00:00\n" + modules, 9006},
      {head + "DATE=01.10.2001 00:00\n" + modules, 9006},
      {head + "Version=1.2\n[MODULES]\nBEK=1.0\n", 9003},
      {head + "Version=1.2\n[MODULES]\nCount=0\n", 9003},
      {head + "Version=1.2\n[MODULES]\nCount=100\n", 9003},
  };
  for (const auto& c : cases) {
    SetUp();
    open_read(c.text);
    EXPECT_EQ(STATE_READ_HEADER(path_), c.message == 0) << c.text;
    EXPECT_EQ(messages(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.text;
    if (c.message == 0) {
      ASSERT_EQ(state_file_state().modules.size(), 2u);
      // The vector counts from 0, so index 1 is the second module line, kept whole with its name
      // and version.
      EXPECT_EQ(state_file_state().modules[1].view(), "EIN=1.1");
    }
    FILE_CLOSE(kUnit);
  }
}

TEST_F(StateFile, OpenForReadingNeedsTheFile) {
  // Both failures give -107: a missing file opened for reading, and a file to be created in a
  // folder that does not exist.
  EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("missing"), 1), -107);
  EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("no/folder/file"), 3), -107);
  // Mode 3 replaces an existing file.
  dir_.write("state.txt", "old line\n");
  open_write();
  ASSERT_TRUE(STATE_TEXT("SYS", "[SYSTEM]"));
  EXPECT_EQ(close_and_lines(), std::vector<std::string>{"[SYSTEM]"});
}

// Integers right-justified in 20 columns, logicals T/F in the last column,
// a key line with its real in the scientific field; read back alike.
TEST_F(StateFile, IntegerLogicalAndKeyRealLines) {
  int32_t i4 = -42;
  // The largest 16-bit value, so the round trip covers the upper end of the range; the 40000 read
  // further down lies beyond it.
  int16_t i2 = 32767;
  bool l = true;
  int32_t arr[] = {1, -2000000000, 0};
  auto io = [&](int32_t& a, int16_t& b, bool& c, std::span<int32_t> d) {
    EXPECT_TRUE(STATE_I4("K1", "N", a));
    EXPECT_TRUE(STATE_I2("K1", "Short", b));
    EXPECT_TRUE(STATE_L("K1", "On", c));
    EXPECT_TRUE(STATE_I4ARR("K1", "Counts", d));
  };
  open_write();
  io(i4, i2, l, arr);
  // A key line has no name column: the name, "=" and the 20-column field follow each other
  // directly. It is written last, so the four value lines can be read back without meeting it.
  ASSERT_TRUE(STATE_KEY_REAL("Scale", -0.5));
  EXPECT_EQ(close_and_lines(), (std::vector<std::string>{value_line("N", {"-42"}), value_line("Short", {"32767"}),
                                                          value_line("On", {"T"}),
                                                          value_line("Counts", {"1", "-2000000000", "0"}),
                                                          "Scale=-5.0000000000000E-01"}));
  int32_t i4_in = 0, arr_in[3] = {7, 7, 7};
  int16_t i2_in = 0;
  bool l_in = false;
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kUnit, path_, 1), 1);
  io(i4_in, i2_in, l_in, arr_in);
  EXPECT_EQ(i4_in, -42);
  EXPECT_EQ(i2_in, 32767);
  EXPECT_TRUE(l_in);
  EXPECT_EQ(std::vector<int32_t>(arr_in, arr_in + 3), std::vector<int32_t>(arr, arr + 3));
  EXPECT_FALSE(STATE_ERROR());
  FILE_CLOSE(kUnit);
  // A 16-bit value read from a field beyond its range is a fault of the line.
  open_read(value_line("Short", {"40000"}) + "\n");
  // The field is a valid integer, but 40000 does not fit into 16 bits (at most 32767). It is
  // refused like an unreadable field, with 9002.
  EXPECT_FALSE(STATE_I2("K1", "Short", i2_in));
  EXPECT_TRUE(STATE_ERROR());
  EXPECT_EQ(messages(), std::vector<int>{9002});
}

TEST_F(StateFile, ModuleVersionsFromTheHeader) {
  open_read(
      "*ABZ\n*B\n[SETTINGS]\nVersion=1.2\n[MODULES]\nCount=         3\nBEK=1.0\nEIN=1.1\nEZG=1.7\n");
  ASSERT_TRUE(STATE_READ_HEADER(path_));
  EXPECT_EQ(STATE_MODULE_VERSION("EIN").view(), "1.1");
  // The trailing blank in the name asked for does not matter. A module that is not in the header
  // gives an empty text, not a fault.
  EXPECT_EQ(STATE_MODULE_VERSION("EZG ").view(), "1.7");
  EXPECT_EQ(STATE_MODULE_VERSION("TAL").view(), "");
  FILE_CLOSE(kUnit);
}

// The line counter follows every line written; the unit can be set alone.
TEST_F(StateFile, CountersAndUnit) {
  open_write();
  // Cleared after opening, so the count of 2 stands for the head line and the value line alone.
  STATE_CLEAR_COUNTERS();
  FixedText<17> ckng;
  double x = 1.0;
  STATE_BLOCK("B1", ckng);
  STATE_R8("B1", "X", x);
  EXPECT_EQ(state_file_state().line_number, 2);
  STATE_SET_COUNTERS(5, 9);
  EXPECT_EQ(state_file_state().index_record, 5);
  EXPECT_EQ(state_file_state().line_number, 9);
  STATE_CLEAR_COUNTERS();
  EXPECT_EQ(state_file_state().index_record, 0);
  EXPECT_EQ(state_file_state().line_number, 0);
  FILE_CLOSE(kUnit);
  STATE_SET_UNIT(31);
  EXPECT_EQ(state_file_state().unit, 31);
}

// Adds the index file, a direct-access file on its own unit with records of fixed length, to the
// setup of StateFile.
class StateIndex : public StateFile {
 protected:
  void open_index() {
    UnitRequest props;
    props.access = UnitAccess::Direct;
    props.recl = STATE_INDEX_RECL;
    ASSERT_EQ(unit_connect(STATE_UNIT_INDEX, dir_.file("state.idx"), props), UnitError::None);
  }
  // Builds a record for writing or as a search key. The fields without a parameter (i4, r8, r4,
  // flag) keep the defaults of the record type.
  static STATE_INDEX_RECORD rec(const char* k1, const char* k2, const char* k3, const char* k4, int32_t number,
                                int16_t i2 = 0, const char* text = "") {
    STATE_INDEX_RECORD r;
    r.KENSYS = k1;
    r.SUBKENSYS = k2;
    r.KTRKNG = k3;
    r.KNG = k4;
    r.record = number;
    r.i2 = i2;
    r.KENSYSKEY = text;
    return r;
  }
};

TEST_F(StateIndex, RecordsAndSearchModes) {
  // Nothing is connected to the index unit yet, which gives -101 and not a count of 0.
  EXPECT_EQ(STATE_INDEX_COUNT(), -101);
  open_index();
  // Two controls and one snow object join the given number of blocks.
  module_object_ops(ModuleObject::KTR).COUNT = [] { return 2; };
  module_object_ops(ModuleObject::SNOW).COUNT = [] { return 1; };
  // Writes the head as record 1. Its record field holds the total number of blocks: 4 given here,
  // 2 controls and 1 snow object make the 7 read back below. The blocks follow from position 2 on.
  ASSERT_TRUE(STATE_INDEX_BEGIN(4));
  ASSERT_TRUE(STATE_INDEX_WRITE(rec("A001", "H1", "", "", 17, 3, "A001 first")));
  ASSERT_TRUE(STATE_INDEX_WRITE(rec("A001", "H2", "K1", "G1", 40, 5, "A001 second")));
  STATE_INDEX_RECORD full = rec("B001", "", "", "", 63);
  full.i4 = -9;
  full.r8 = 2.5;
  full.r4 = 0.25f;
  full.flag = true;
  ASSERT_TRUE(STATE_INDEX_WRITE(full));
  EXPECT_EQ(STATE_INDEX_COUNT(), 4);  // the head and three blocks

  STATE_INDEX_RECORD r;
  ASSERT_TRUE(STATE_INDEX_READ(1, r));
  EXPECT_EQ(r.record, 7);
  EXPECT_EQ(r.i4, 3000);
  ASSERT_TRUE(STATE_INDEX_READ(4, r));
  EXPECT_EQ(r.KENSYS.view(), "B001");
  EXPECT_EQ(r.record, 63);
  EXPECT_EQ(r.i4, -9);
  EXPECT_EQ(r.r8, 2.5);
  EXPECT_EQ(r.r4, 0.25f);
  EXPECT_TRUE(r.flag);
  EXPECT_FALSE(STATE_INDEX_READ(5, r));
  STATE_INDEX_CLEAR(r);
  EXPECT_EQ(r.KENSYS.view(), "");
  EXPECT_EQ(r.record, 0);
  EXPECT_FALSE(r.flag);

  // The word sets how many names must agree. KENSYS compares the first name alone and takes the
  // first hit, 17 and not 40. SUBKENSYS adds the second name and i2, so the same names with i2 = 3
  // find nothing. KTRKNG and KNG find record 40 although the key's i2 is 0 and the stored one 5.
  // An unknown word searches like KENSYS, and 0 means not found.
  const struct {
    const char* word;
    STATE_INDEX_RECORD key;
    int32_t found;
  } cases[] = {
      {"KENSYS", rec("A001", "zz", "", "", 0), 17},
      {"SUBKENSYS", rec("A001", "H2", "", "", 0, 5), 40},
      {"SUBKENSYS", rec("A001", "H2", "", "", 0, 3), 0},
      {"KTRKNG", rec("A001", "H2", "K1", "", 0), 40},
      {"KNG", rec("A001", "H2", "K1", "G2", 0), 0},
      {"KNG", rec("A001", "H2", "K1", "G1", 0), 40},
      {"KENSYSKEY", rec("A001", "", "", "", 0, 0, "A001 second"), 3},  // its position
      {"OTHER", rec("B001", "", "", "", 0), 63},
      {"KENSYS", rec("C001", "", "", "", 0), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(STATE_INDEX_FIND(STATE_INDEX_MODE(c.word), c.key), c.found) << c.word << " " << c.key.KENSYS.view();
  FILE_CLOSE(STATE_UNIT_INDEX);
  // Four records of 72 bytes follow each other without separators, 288 bytes in all.
  EXPECT_EQ(test::TempDir::read(dir_.file("state.idx")).size(), 4u * 72u);
}

}  // namespace
