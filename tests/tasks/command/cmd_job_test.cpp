// The CMD job through the dispatchers: its attributes, the command line it
// builds and runs, and how the run ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "postproc/task_server/task_info.h"
#include "tasks/command/command_module.h"
#include "tasks/command/command_jobs.h"
#include "tasks/command/cmd_job.h"
#include "tasks/series/series_fixture.h"

namespace qx::test {
namespace {

class CmdJobTest : public SeriesTasksTest {
 protected:
  bool allocate_cmd(const std::vector<std::string>& lines) {
    std::vector<std::string> section = {"[C1]"};
    section.insert(section.end(), lines.begin(), lines.end());
    return allocate({{"C1", "CMD"}}, section);
  }
  // A script that writes each of its arguments on a line of the file.
  std::string argv_script(const std::string& out) {
    const std::string path = dir_.write("args.sh", "for a in \"$@\"; do echo \"[$a]\"; done > '" + out + "'\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
};

TEST_F(CmdJobTest, ASectionWithOnlyACommandRunsTheCommandAlone) {
  const std::string out = dir_.file("args.txt");
  ASSERT_TRUE(allocate_cmd({"Command=" + argv_script(out)}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  ASSERT_EQ(w.size(), 11u);
  EXPECT_EQ(w[0], "In section C1:Attribute <Key> could not be found.");
  EXPECT_EQ(w[3], "In section C1:Attribute <Arg3> could not be found. is not used  !");
  EXPECT_EQ(w[10], "In section C1:Attribute <Arg10> could not be found. is not used  !");
  ASSERT_TRUE(process(1, "in", "out"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"PROGRESS; - ---CMD.C1", "PROGRESS; - ---{TCMD_PROCESS}",
                                               "PROGRESS; - ---CommandLine: " + dir_.file("args.sh"),
                                               "INFO;CommandLine exit status: 0"}));
  EXPECT_EQ(TempDir::read(out), "");
}

TEST_F(CmdJobTest, ArgumentsAreJoinedByOneBlankWithoutQuotes) {
  const std::string out = dir_.file("args.txt");
  // Arg1 missing, Arg2 literal, Arg3 from the input's variable holding a
  // blank: the line is "<script> b %1-value" and the shell splits it.
  ASSERT_TRUE(allocate_cmd({"Key=%3", "Command=" + argv_script(out), "Arg2=b", "Arg3=%1"}));
  ASSERT_TRUE(process(1, "x y", "out"));
  EXPECT_EQ(TempDir::read(out), "[b]\n[x]\n[y]\n");
  EXPECT_EQ(TCMD_GETPTR(1)->command_line, dir_.file("args.sh") + " b x y");
}

TEST_F(CmdJobTest, ACommandThatFailsOrCannotBeBuiltFailsTheElement) {
  ASSERT_TRUE(allocate_cmd({"Command=%3", "Arg1=%1"}));
  entries();
  // No value for the command's variable.
  TVARIA_LET_STRING(3, "");
  EXPECT_FALSE(process(1, "a", "b"));
  EXPECT_EQ(errors(), std::vector<std::string>{"Attribut \"Command\" must not be empty!\" {TCMD_PROCESS}!"});
  // Exit code 1: false, with how it ended.
  TVARIA_LET_STRING(3, "exit");
  EXPECT_FALSE(process(1, "1", "b"));
  const std::vector<std::string> l = lines();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[l.size() - 1], "INFO;CommandLine exit status: 1");
  EXPECT_EQ(l[l.size() - 2], "PROGRESS; - ---CommandLine: exit 1");
  TVARIA_LET_STRING(3, "kill -9 $$;");
  EXPECT_FALSE(process(1, "", "b"));
  EXPECT_EQ(lines().back(), "INFO;CommandLine terminated by signal 9");
  // A line over 512 characters is not run (cut, it would be another command).
  const std::string marker = dir_.file("ran.txt");
  const std::string command = "touch " + marker + "; true";
  const std::string arg(512 - command.size(), 'a');  // the line: command, a blank, arg = 513
  TVARIA_LET_STRING(3, command);
  EXPECT_FALSE(process(1, arg, "b"));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Command line longer than 512 characters is not executed! {TCMD_PROCESS}!"});
  EXPECT_FALSE(std::filesystem::exists(marker));
  // 512 characters exactly still run.
  const std::string fits(511 - command.size(), 'a');
  EXPECT_TRUE(process(1, fits, "b"));
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(CmdJobTest, AMissingCommandFailsTheRead) {
  EXPECT_FALSE(allocate_cmd({"Key=k"}));
  const std::vector<std::string> e = errors();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "C1:Attribute Command must be given {TCMD_READ}!");
}

TEST_F(CmdJobTest, TheJobTypeDescribesItself) {
  const std::string path = dir_.file("info.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(TASK_INFO_UNIT, path, 3), 1);
  TCMD_INFO(TASK_INFO_UNIT);
  FILE_CLOSE(TASK_INFO_UNIT);
  const std::vector<std::string> l = lines_of(path);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "JOBSTART");
  EXPECT_EQ(l[1], "JOBNAME=CMD");
  EXPECT_EQ(l[2], "Description=Executes a command line");
  EXPECT_EQ(l[3].substr(0, 16), "Key|%|STRING|||n");
  EXPECT_EQ(l[4].substr(0, 20), "Command|%|STRING|||p");
  EXPECT_EQ(l[5].substr(0, 16), "Arg|%|STRING|||a");
  EXPECT_EQ(l[6], "JOBEND");
}

}  // namespace
}  // namespace qx::test
