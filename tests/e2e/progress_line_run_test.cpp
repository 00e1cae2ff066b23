// The progress line of a run on a terminal and on a pipe: steps of a day or
// longer and scenario runs write it as an overprinting record, which a
// terminal shows in place (a carriage return before the text, no line feed)
// and a pipe receives as one line per progress line. Steps shorter than a
// day write an ordinary line on both.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Reads everything from `fd` until the writer closes it (a pseudo-terminal's
// master reports EIO once the child has gone).
std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return out;
}

[[noreturn]] void exec_quelix(const fs::path& cwd, const std::vector<std::string>& args) {
  if (chdir(cwd.c_str()) != 0) _exit(127);
  std::vector<std::string> a = {QX_QUELIX_BIN};
  a.insert(a.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

struct Console {
  int exit_code = -1;
  std::string out;
};

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's standard output on a pseudo-terminal in raw mode, so that the
// bytes read are the bytes written (no line-feed translation).
Console run_on_terminal(const fs::path& cwd, const std::vector<std::string>& args) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    exec_quelix(cwd, args);
  }
  Console c;
  if (pid < 0) return c;
  c.out = read_all(master);
  close(master);
  c.exit_code = wait_exit(pid);
  return c;
}

// The program's standard output into a pipe.
Console run_on_pipe(const fs::path& cwd, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    exec_quelix(cwd, args);
  }
  close(fds[1]);
  Console c;
  c.out = read_all(fds[0]);
  close(fds[0]);
  c.exit_code = wait_exit(pid);
  return c;
}

// A copy of a project of tests/e2e/ with its run-control file pointing at it
// and the repository's catalogue in the working folder.
fs::path copy_project(TempDir& dir, const std::string& name) {
  const fs::path proj = dir.path() / name;
  fs::create_directories(proj);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / name))
    if (f.path().filename() != "QUELIX.RUN") fs::copy_file(f.path(), proj / f.path().filename());
  dir.write(name + "/QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "/\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", proj / "OrvelDomain.ini");
  return proj;
}

void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = TempDir::read(file.string());
  const size_t p = text.find(from);
  ASSERT_NE(p, std::string::npos) << from;
  text.replace(p, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
}

// The progress texts in the order written: the date of every "Current
// Timestep: " and the byte before the line's leading blanks.
struct Progress {
  std::vector<std::string> lines;  // the text from the first blank to the line's end
  std::vector<char> before;        // the byte before it
  std::vector<char> after;         // the byte after it
};

Progress progress_of(const std::string& out, const std::string& head) {
  Progress p;
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    const size_t end = out.find_first_of("\r\n", at);
    p.lines.push_back(out.substr(at, end - at));
    p.before.push_back(at == 0 ? '\0' : out[at - 1]);
    p.after.push_back(end == std::string::npos ? '\0' : out[end]);
  }
  return p;
}

// The minimal project computed daily over four steps after the start: five
// progress lines, 01.01 to 05.01, each 17 blanks and "Current Timestep: "
// right-aligned in 23 columns (5 blanks more), then the date.
TEST(ProgressLine, DailyStepsOverprintOnATerminalAndGoOneLineEachIntoAPipe) {
  const std::string head(22, ' ');
  std::vector<std::string> expected;
  for (int d = 1; d <= 5; ++d) expected.push_back(head + "Current Timestep: 0" + std::to_string(d) + ".01.2001 00:00");

  TempDir dir;
  const fs::path proj = copy_project(dir, "minimal");
  replace_in(proj / "Demo.ALL", "TimeStep_min=60", "TimeStep_min=1440");
  replace_in(proj / "Demo.ALL", "SimEnd=02.01.2001", "SimEnd=05.01.2001");

  const Console tty = run_on_terminal(proj, {});
  ASSERT_EQ(tty.exit_code, 0) << tty.out;
  const Progress on_tty = progress_of(tty.out, head + "Current Timestep: ");
  EXPECT_EQ(on_tty.lines, expected);
  for (size_t i = 0; i < on_tty.lines.size(); ++i) {
    EXPECT_EQ(on_tty.before[i], '\r') << i;
    // In place: the next progress line follows without a line feed; the
    // record after the last one starts a new line.
    EXPECT_EQ(on_tty.after[i], i + 1 < on_tty.lines.size() ? '\r' : '\n') << i;
  }
  // One run of progress texts with no line break inside.
  const size_t first = tty.out.find(expected.front());
  const size_t last = tty.out.find(expected.back());
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(tty.out.substr(first, last - first).find('\n'), std::string::npos);

  const Console piped = run_on_pipe(proj, {});
  ASSERT_EQ(piped.exit_code, 0) << piped.out;
  const Progress on_pipe = progress_of(piped.out, head + "Current Timestep: ");
  EXPECT_EQ(on_pipe.lines, expected);
  for (size_t i = 0; i < on_pipe.lines.size(); ++i) {
    EXPECT_EQ(on_pipe.before[i], '\n') << i;
    EXPECT_EQ(on_pipe.after[i], '\n') << i;
  }
  EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

// Hourly steps write the progress line with the processor time as an ordinary
// record: one line each on a terminal too.
TEST(ProgressLine, HourlyStepsWriteALineEachOnATerminal) {
  TempDir dir;
  const fs::path proj = copy_project(dir, "minimal");
  const Console tty = run_on_terminal(proj, {});
  ASSERT_EQ(tty.exit_code, 0) << tty.out;
  // 01.01.2001 00:00 to 02.01.2001 00:00 hourly: 25 lines.
  const Progress p = progress_of(tty.out, "Current Timestep: ");
  ASSERT_EQ(p.lines.size(), 25u);
  for (char a : p.after) EXPECT_EQ(a, '\n');
  EXPECT_EQ(tty.out.find('\r'), std::string::npos);
}

// A scenario run writes its progress line with the ready count in place on a
// terminal, whatever the step length: the scenario project computes three
// scenarios of 49 hourly steps, each run one block of overprinted lines
// ("+",12X,A23,...: 17 blanks before "Current Timestep: ") that the next
// ordinary record closes with a line feed.
TEST(ProgressLine, ScenarioRunsOverprintOnATerminal) {
  TempDir dir;
  const fs::path proj = copy_project(dir, "scenarios");
  const Console tty = run_on_terminal(proj, {});
  ASSERT_EQ(tty.exit_code, 0) << tty.out;
  const Progress p = progress_of(tty.out, std::string(17, ' ') + "Current Timestep: ");
  ASSERT_EQ(p.lines.size(), 3u * 49u);
  size_t closed = 0;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    EXPECT_NE(p.lines[i].find(" SCE ready: "), std::string::npos) << p.lines[i];
    EXPECT_EQ(p.before[i], '\r') << i;
    if (p.after[i] == '\n') ++closed;
    else EXPECT_EQ(p.after[i], '\r') << i;
  }
  EXPECT_EQ(closed, 3u);
  EXPECT_EQ(p.after.back(), '\n');
}

}  // namespace
