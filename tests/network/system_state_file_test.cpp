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
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

constexpr int32_t kUnit = 222;

// A value line: the name in 17 columns, then per field one blank and the
// field right-justified in 20 columns.
std::string value_line(const std::string& name, const std::vector<std::string>& fields) {
  std::string l = name + std::string(17 - name.size(), ' ');
  for (const std::string& f : fields) l += " " + std::string(20 - f.size(), ' ') + f;
  return l;
}

class StateFile : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    std::filesystem::remove(err_);
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    path_ = dir_.file("state.txt");
  }
  void open_write() {
    STATE_MODE_WRITE();
    ASSERT_EQ(STATE_OPEN(kUnit, path_, 3), 1);
  }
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
  void open_read(const std::string& text) {
    dir_.write("state.txt", text);
    STATE_MODE_READ();
    ASSERT_EQ(STATE_OPEN(kUnit, path_, 1), 1);
  }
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
  FixedText<17> ckng("x");
  ASSERT_TRUE(STATE_BLOCK("B001", ckng));
  EXPECT_EQ(ckng.view(), "");
  double vol[] = {123.45, 120.0};
  ASSERT_TRUE(STATE_R8ARR("B001", "VolBek", vol));
  float f = 0.1f;
  ASSERT_TRUE(STATE_R4("B001", "ExactlySeventeen_", f));
  bool flags[] = {true, false};
  ASSERT_TRUE(STATE_LARR("B001", "Flags", flags));
  ASSERT_TRUE(STATE_SUBBLOCK("S1", ckng));
  // Two columns of two values: line j holds column j.
  double a[] = {1.0, 2.0, 3.0, 4.0};
  ASSERT_TRUE(STATE_R8ARR2D("B001", "A", 2, 2, a));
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
  std::vector<float> many(1201);
  for (size_t i = 0; i < many.size(); ++i) many[i] = 0.5f * static_cast<float>(i) - 300.0f;
  double vol[] = {123.45, 120.0};
  double x = -2.5e-7;
  bool flags[] = {false, true, true};
  float grid[] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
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
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2].size(), 17u + 21u * 1201u);

  std::vector<float> many_in(1201, 9.0f);
  double vol_in[2] = {}, x_in = 0.0;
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
      // A blank line: its missing fields read as zeros, its name differs.
      {"", {0.0, 0.0}, 9002},
  };
  for (const auto& c : cases) {
    SetUp();
    open_read(std::string(c.line) + "\n");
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
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacter", v) && STATE_R8ARR("B001", "EighteenCharacters", v));
  EXPECT_EQ(close_and_lines(), std::vector<std::string>{"EighteenCharacter  1.0000000000000E+00"});
  open_read("EighteenCharacters 1.0000000000000E+00\n");
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacter", v));
  EXPECT_FALSE(STATE_R8ARR("B001", "EighteenCharacters", v));
  EXPECT_EQ(messages(), (std::vector<int>{9001, 9002, 9002}));
}

TEST_F(StateFile, WithoutADirectionNothingIsWrittenOrRead) {
  dir_.write("state.txt", "[B001]\n");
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
      EXPECT_EQ(state_file_state().modules[1].view(), "EIN=1.1");
    }
    FILE_CLOSE(kUnit);
  }
}

TEST_F(StateFile, OpenForReadingNeedsTheFile) {
  EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("missing"), 1), -107);
  EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("no/folder/file"), 3), -107);
  // Mode 3 replaces an existing file.
  dir_.write("state.txt", "old line\n");
  open_write();
  ASSERT_TRUE(STATE_TEXT("SYS", "[SYSTEM]"));
  EXPECT_EQ(close_and_lines(), std::vector<std::string>{"[SYSTEM]"});
}

}  // namespace
