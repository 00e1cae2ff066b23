// The removal of an output before its writer: exactly the regular file under
// the name the writer creates, never another spelling, a folder or special
// file, a file that an input or the run itself reads.
#include "core/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_inputs_reset();
    for (const char* f : {"Gauge.bin", "stale.bin", "target.bin", "held.bin", "linked.bin", "OrvelDomain.ini"})
      dir_.write(f, "earlier run");
    ASSERT_EQ(::mkfifo(dir_.file("pipe").c_str(), 0600), 0);
    fs::create_directory(dir_.file("Sub"));
    fs::create_symlink(dir_.file("target.bin"), dir_.file("link.bin"));
    fs::create_hard_link(dir_.file("linked.bin"), dir_.file("alias.bin"));
    run_input_add(dir_.file("OrvelDomain.ini"));
  }
  void TearDown() override {
    FILE_CLOSE(91);
    run_inputs_reset();
  }
  std::string at(const std::string& name) const { return dir_.path().string() + "/" + name; }
  bool regular(const std::string& name) const { return fs::is_regular_file(fs::symlink_status(dir_.file(name))); }
  test::TempDir dir_;
};

TEST_F(OutputFilesTest, OnlyTheRegularFileUnderTheWritersNameIsRemoved) {
  ASSERT_EQ(FILE_OPEN_TEXT(91, at("held.bin"), 1), 1);
  const std::string d = dir_.path().string();
  struct Case {
    std::string name;
    std::vector<std::string> inputs;
    OutputRemoval outcome;
  };
  const std::vector<Case> cases = {
      {"stale.bin  ", {}, OutputRemoval::Removed},             // blanks at the end of the text
      {"missing.bin", {}, OutputRemoval::Absent},
      {"GAUGE.BIN", {}, OutputRemoval::Absent},                // another spelling is never removed
      {"Gauge.bin", {d + "/gauge.BIN"}, OutputRemoval::Kept},  // an input names it in any spelling
      {"Gauge.bin", {d + "/./Gauge.bin"}, OutputRemoval::Kept},
      {"linked.bin", {d + "/alias.bin"}, OutputRemoval::Kept},  // a hard link of it
      {"held.bin", {}, OutputRemoval::Kept},                   // a unit holds it
      {"link.bin", {}, OutputRemoval::Kept},                   // the writer writes through it
      {"pipe", {}, OutputRemoval::Special},
      {"PIPE", {}, OutputRemoval::Special},                    // the writer would open the FIFO
      {"Sub", {}, OutputRemoval::Kept},                        // its writer fails on it
      {"orveldomain.INI", {}, OutputRemoval::RunInput},        // the run reads it
      {"OrvelDomain.ini", {d + "/x"}, OutputRemoval::RunInput},
  };
  for (const Case& c : cases) EXPECT_EQ(remove_output_file(at(c.name), c.inputs), c.outcome) << c.name;
  EXPECT_EQ(remove_output_file("", {}), OutputRemoval::Absent);
  EXPECT_EQ(remove_output_file("/dev/null", {}), OutputRemoval::Special);

  EXPECT_FALSE(fs::exists(dir_.file("stale.bin")));
  for (const char* f : {"Gauge.bin", "held.bin", "target.bin", "linked.bin", "OrvelDomain.ini"})
    EXPECT_TRUE(regular(f)) << f;
  EXPECT_TRUE(fs::is_symlink(dir_.file("link.bin")));
  EXPECT_TRUE(fs::is_fifo(dir_.file("pipe")));
  EXPECT_TRUE(fs::is_directory(dir_.file("Sub")));
  EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(OutputFilesTest, ARunInputIsNamedInAnySpellingAndOnlyWhenItExisted) {
  run_input_add(at("none.ini"));  // nothing there: nothing recorded
  dir_.write("none.ini", "later");
  std::string which;
  EXPECT_FALSE(run_input_named(at("none.ini")));
  EXPECT_TRUE(run_input_named(at("ORVELDOMAIN.ini"), &which));
  EXPECT_EQ(which, at("OrvelDomain.ini"));
  // Two spellings in one folder: the recorded file in either.
  dir_.write("ORVELDOMAIN.INI", "another file");
  EXPECT_TRUE(run_input_named(at("ORVELDOMAIN.INI")));
  EXPECT_EQ(remove_output_file(at("ORVELDOMAIN.INI"), {}), OutputRemoval::RunInput);
  EXPECT_TRUE(regular("ORVELDOMAIN.INI"));
}

}  // namespace
}  // namespace qx
