/*
 * Checks how a stored command line is handed out as one joined text or as a list of fixed-width
 * arguments, and how the outcome of a shell command becomes true or false. The fixture's set
 * replaces the stored command line, so one test can run through several in turn.
 * command_line_reset brings back the state without a command line, which the join and the list
 * report differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/shell_command.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

class CommandLine : public test::FreshJobTest {
 protected:
  void set(std::vector<std::string> args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    command_line_set(static_cast<int>(argv.size()), argv.data());
  }
};

// The first element is the program name and stays out of the result. The others are joined without
// a separator up to the first blank one; leading blanks stay, trailing ones go, and 600 characters
// are cut to 512.
TEST_F(CommandLine, JoinTableOfCases) {
  struct Case { std::vector<std::string> args; std::string joined; };
  const Case cases[] = {
      {{"quelix", "-sce=", "12"}, "-sce=12"},
      {{"quelix", "C:\\My", "Files\\job.run"}, "C:\\MyFiles\\job.run"},
      {{"quelix", "a", "", "b"}, "a"},
      {{"quelix", "a", "   ", "b"}, "a"},
      {{"quelix", "  lead", "x "}, "  leadx"},
      {{"quelix"}, ""},
      {{"quelix", std::string(600, 'z'), "y"}, std::string(512, 'z') + "y"},
  };
  for (const Case& c : cases) {
    set(c.args);
    FixedText<1100> result("old");
    CMDLINE_JOIN(result);
    EXPECT_EQ(result.view(), c.joined);
  }
  set({"quelix", "abcdef", "ghi"});
  FixedText<8> small;
  CMDLINE_JOIN(small);
  EXPECT_EQ(small.full(), "abcdefgh");
  command_line_reset();
  // small still holds "abcdefgh" here, so an empty result shows that the join overwrites its
  // target.
  CMDLINE_JOIN(small);
  EXPECT_TRUE(small.empty());
}

TEST_F(CommandLine, ArgsListAndMessages) {
  std::vector<FixedText<8>> cargs;
  std::string message = "x";
  set({"quelix"});
  EXPECT_EQ(CMD_ARGS(cargs, message), 0);
  EXPECT_EQ(message, "no arguments founds!");
  EXPECT_TRUE(cargs.empty());

  set({"quelix", "-a", "x y", "longer-than-8"});
  EXPECT_EQ(CMD_ARGS(cargs, message), 3);
  EXPECT_EQ(message, "");
  ASSERT_EQ(cargs.size(), 3u);
  EXPECT_EQ(cargs[0].view(), "-a");
  EXPECT_EQ(cargs[1].view(), "x y");
  EXPECT_EQ(cargs[2].view(), "longer-t");

  set({"quelix", "ok", std::string(5000, 'q'), "after"});
  // The failing argument ends the reading: the count stays 3, but its own entry and those behind
  // it are blank.
  EXPECT_EQ(CMD_ARGS(cargs, message), 3);
  EXPECT_EQ(message, "get_command_argument failed: status = -1 arg = 2");
  ASSERT_EQ(cargs.size(), 3u);
  EXPECT_EQ(cargs[0].view(), "ok");
  EXPECT_TRUE(cargs[1].empty());
  EXPECT_TRUE(cargs[2].empty());

  set({std::string(5000, 'p'), "a"});
  EXPECT_EQ(CMD_ARGS(cargs, message), 0);
  EXPECT_EQ(message, "getting command name failed with status =         -1");

  command_line_reset();
  EXPECT_EQ(CMD_ARGS(cargs, message), 0);
  EXPECT_EQ(message, "get_command failed with status =          1");
}

TEST_F(CommandLine, ArgumentsBecomeInternalText) {
  set({"quelix", "Gr\xC3\xB6\xC3\x9F" "e"});
  FixedText<16> result;
  CMDLINE_JOIN(result);
  EXPECT_EQ(result.view(), "Gr\xF6\xDF" "e");
}

TEST(ShellRun, ExitCodeDecides) {
  EXPECT_TRUE(SHELL_RUN("exit 0   "));
  EXPECT_TRUE(SHELL_RUN("true"));
  EXPECT_FALSE(SHELL_RUN("exit 1"));
  EXPECT_FALSE(SHELL_RUN("no-such-command-qx-4711 2>/dev/null"));
  // The shell ends by a signal here, without an exit code of its own, and that counts as failure.
  EXPECT_FALSE(SHELL_RUN("kill -9 $$"));
  EXPECT_TRUE(SHELL_RUN("test \"a b\" = 'a b'"));
}

}  // namespace
}  // namespace qx
