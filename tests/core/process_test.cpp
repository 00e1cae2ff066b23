// Programs started with an argument vector: exit status, signal and a start
// failure told apart, arguments passed as they are, PATH search for a bare name.
#include <gtest/gtest.h>

#include "core/platform/process.h"

namespace qx {
namespace {

TEST(Process, ExitStatusSignalAndStartFailure) {
  ProcessOutcome o = process_run("sh", {"-c", "exit 7"});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::Exited);
  EXPECT_EQ(o.code, 7);
  o = process_run("true", {});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::Exited);
  EXPECT_EQ(o.code, 0);
  o = process_run("sh", {"-c", "kill -9 $$"});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::Signalled);
  EXPECT_EQ(o.code, 9);
  o = process_run("/nonexistent/program", {});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::NotStarted);
  EXPECT_EQ(o.reason, "No such file or directory");
  o = process_run("no-such-program-on-path", {});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::NotStarted);
  EXPECT_EQ(process_run("", {}).kind, ProcessOutcome::Kind::NotStarted);
}

TEST(Process, ArgumentsArriveAsTheyAre) {
  // The script compares its arguments with the expected ones itself.
  const ProcessOutcome o =
      process_run("sh", {"-c", "[ \"$1\" = 'a b' ] && [ \"$2\" = '; x' ] && [ \"$3\" = '$(y)' ] && [ $# = 3 ]", "sh",
                         "a b", "; x", "$(y)"});
  EXPECT_EQ(o.kind, ProcessOutcome::Kind::Exited);
  EXPECT_EQ(o.code, 0);
}

}  // namespace
}  // namespace qx
