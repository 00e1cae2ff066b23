// The status file and the HTML log of a task file, written from the task
// server's state and its closed log.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/log_file.h"
#include "core/platform/clock.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_status.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {
namespace {

// Runs a program with its arguments; its exit code, and its output (stdout
// and stderr together) in `out`.
int run_program(const std::vector<std::string>& args, const std::string& out_file, std::string& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  out = TempDir::read(out_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TaskStatusTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 21;
    t.tm_min = 30;
    clock_fix_local_time(t);
    TaskServerState& s = tasksrv_state();
    s.M_CTASKFILENAME = "b.tsk";
    s.M_CNAME = "Pegel Nord";
    s.M_CKEY = "K1";
    s.M_ICOUNTTASK = 2;
    s.M_ICOUNTINPUTSUCCESS = {2, 3};
    s.M_ICOUNTINPUTERROR = {1, 0};
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    FreshJobTest::TearDown();
  }
  // The task server's log of a task file with the entries (kind, text), closed.
  void write_log(const std::vector<std::pair<std::string, std::string>>& entries) {
    LOG_INIT();
    int32_t unit = 9;
    ASSERT_TRUE(LOG_OPEN(unit, "tasksrv.b.tsk.log", "TASK-SERVER 2.1.2"));
    for (const auto& [kind, text] : entries) LOG_WRITE(text, kind);
    LOG_CLOSE();
  }
  // A log of 12 entries: the header, 2 errors, 1 warning, 4 progress and 4
  // input entries.
  void write_log_of_twelve() {
    write_log({{"PROGRESS", "{TASK_RUN}"},
               {"PROGRESS", " -{TASK_PRERUN}"},
               {"INPUT", " Input 1;SUCCESS"},
               {"ERROR", "Fehler beim Ausfuehren des Jobs     2"},
               {"INPUT", " Input 2;FAILED"},
               {"WARNING", "In section S:Attribute <K> could not be found."},
               {"INPUT", " Input 3;SUCCESS"},
               {"ERROR", "Error while processing TASK_PROCESS!"},
               {"INPUT", " Input 4;SUCCESS"},
               {"PROGRESS", " -{TASK_TERMINATE}"},
               {"PROGRESS", "{TASK_FINISHED}"}});
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t end = text.find('\n', pos);
      out.push_back(text.substr(pos, end - pos));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return out;
  }
  void html_settings(const std::string& entries, const std::string& header = "", const std::string& footer = "") {
    TaskServerState& s = tasksrv_state();
    s.M_LCREATEHTMLLOG = true;
    s.M_CTASKHTMLLOGENTRIES = entries;
    s.M_CTASKHTMLLOGPATH = dir_.file("html") + "/";
    s.M_CTASKHTMLLOGHEADER = header;
    s.M_CTASKHTMLLOGFOOTER = footer;
    std::filesystem::create_directory(dir_.file("html"));
  }
  std::string page(const std::string& name = "b.html") { return TempDir::read(dir_.file("html/" + name)); }

  TempDir dir_;
  std::filesystem::path cwd_;
  std::ostringstream console_;
};

// --- The status file ---------------------------------------------------------

TEST_F(TaskStatusTest, TheStatusFileOfTwoTasks) {
  write_log({{"PROGRESS", "{TASK_RUN}"},
             {"PROGRESS", "{TASK_FINISHED}"},
             {"WARNING", "w"},
             {"ERROR", "e1"},
             {"ERROR", "e2"},
             {"INPUT", " Input 1;SUCCESS"},
             {"INPUT", " Input 2;SUCCESS"},
             {"INPUT", " Input 3;ERROR"},
             {"DEBUG", "not written, counted"}});
  TASK_WRITE_STATUS(1);
  EXPECT_EQ(lines(TempDir::read("tasksrv.status.log")),
            (std::vector<std::string>{"Task-Datei=b.tsk",
                                      "Task-Datum=14.12.2026 21:30:00",
                                      "Task-Name=Pegel Nord",
                                      "Task-Key=K1",
                                      "PROGRESS=     2",
                                      "INFO=     1",
                                      "WARNING=     1",
                                      "ERROR=     2",
                                      "INPUT=     3",
                                      "DEBUG=     1",
                                      "",
                                      "TASK - RESULT:",
                                      "Task\t1",
                                      "\tINPUT\tSUCCESS\t2",
                                      "\tINPUT\tERROR\t1",
                                      "Task\t2",
                                      "\tINPUT\tSUCCESS\t3",
                                      "\tINPUT\tERROR\t0"}));
}

TEST_F(TaskStatusTest, AStampedNameAndEveryTaskOfTheFile) {
  TaskServerState& s = tasksrv_state();
  s.M_ICOUNTTASK = 3;  // the second task failed: the third never ran
  s.M_ICOUNTINPUTSUCCESS = {4, 0, 0};
  s.M_ICOUNTINPUTERROR = {0, 0, 0};
  write_log({});
  TASK_WRITE_STATUS(0);
  EXPECT_FALSE(std::filesystem::exists("tasksrv.status.log"));
  const std::vector<std::string> l = lines(TempDir::read("tasksrv.status.20261214-213000.log"));
  ASSERT_EQ(l.size(), 21u);
  EXPECT_EQ(l[11], "TASK - RESULT:");
  EXPECT_EQ(l[12], "Task\t1");
  EXPECT_EQ(l[13], "\tINPUT\tSUCCESS\t4");
  EXPECT_EQ(l[18], "Task\t3");
  EXPECT_EQ(l[20], "\tINPUT\tERROR\t0");
}

TEST_F(TaskStatusTest, ALogThatCannotBeReadLeavesAnEmptyStatusFile) {
  std::filesystem::create_directory(dir_.file("old"));
  dir_.write("tasksrv.status.log", "Task-Datei=old.tsk\n");
  write_log({});
  std::filesystem::remove("tasksrv.b.tsk.log");
  TASK_WRITE_STATUS(1);
  ASSERT_TRUE(std::filesystem::exists("tasksrv.status.log"));
  EXPECT_EQ(TempDir::read("tasksrv.status.log"), "");
}

// --- The HTML log --------------------------------------------------------------

TEST_F(TaskStatusTest, NoPageUnlessAskedFor) {
  write_log_of_twelve();
  html_settings("*");
  tasksrv_state().M_LCREATEHTMLLOG = false;
  TASK_WRITE_HTMLLOG();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("html/b.html")));
}

TEST_F(TaskStatusTest, WithoutEntryKindsThePageHasNoOptionsAndNoTables) {
  write_log_of_twelve();
  html_settings("");
  TASK_WRITE_HTMLLOG();
  EXPECT_EQ(lines(page()), (std::vector<std::string>{
                               "<form action=\"\">",
                               "<p><select size=\"1\" name=\"Auswahl\" onchange=\"Go(this)\" width=\"250\">",
                               "</select></p>",
                               "</form>",
                               "<p>Task-Datei: <b>b.tsk</b> vom <b>14.12.2026 21:30:00</b></p>",
                               "<p>Task-Name: <b>Pegel Nord</b></p>",
                               "<p>Task-Key: <b>K1</b></p>",
                               "<p> Anzahl an Eintragungen:</p>"}));
}

TEST_F(TaskStatusTest, AllEntriesAndTheErrorsInThatOrder) {
  write_log_of_twelve();
  // A task file in a folder: the page is named after the file alone.
  tasksrv_state().M_CTASKFILENAME = "tasks\\sub/run.tsk";
  html_settings("*|ERROR");
  TASK_WRITE_HTMLLOG();
  const std::string text = page("run.html");
  const std::vector<std::string> l = lines(text);
  ASSERT_GE(l.size(), 9u);
  EXPECT_EQ(l[0], "<form action=\"\">");
  EXPECT_EQ(l[2], "<option value=\"run.html#Alles\">Alles</option>");
  EXPECT_EQ(l[3], "<option value=\"run.html#ERROR\">ERROR</option>");
  EXPECT_EQ(l[4], "</select></p>");
  EXPECT_EQ(l[9], "<p> Anzahl an Eintragungen: Alles:   12 | ERROR:    2 |</p>");
  // The tables in the order of the items, each with its anchor; the page
  // ends with the last one.
  const size_t all = text.find("<a name=\"Alles\">");
  const size_t errors = text.find("<a name=\"ERROR\">");
  ASSERT_NE(all, std::string::npos);
  ASSERT_NE(errors, std::string::npos);
  EXPECT_LT(all, errors);
  EXPECT_EQ(text.find("INPUT\">"), std::string::npos);
  EXPECT_NE(text.find("run.html\">zum Seitenanfang"), std::string::npos);
  EXPECT_EQ(l.back(), "</table>");
}

TEST_F(TaskStatusTest, HeaderAndFooterAreCopiedTheFootersVersionReplaced) {
  write_log_of_twelve();
  dir_.write("head.html", "<html><body>   \r\n<!-- ${Version} stays -->\r\n");
  dir_.write("foot.html", "<p>HTML-Log ${Version}</p>\r\n</body></html>\r\n");
  html_settings("ERROR", dir_.file("head.html"), dir_.file("foot.html"));
  TASK_WRITE_HTMLLOG();
  const std::vector<std::string> l = lines(page());
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "<html><body>");
  EXPECT_EQ(l[1], "<!-- ${Version} stays -->");
  EXPECT_EQ(l[2], "<form action=\"\">");
  EXPECT_EQ(l[l.size() - 2], "<p>HTML-Log 2.1.0</p>");
  EXPECT_EQ(l.back(), "</body></html>");
}

TEST_F(TaskStatusTest, ALogThatCannotBeReadEndsThePageAfterTheSelectBox) {
  write_log_of_twelve();
  std::filesystem::remove("tasksrv.b.tsk.log");
  dir_.write("foot.html", "</body></html>\r\n");
  html_settings("*", "", dir_.file("foot.html"));
  TASK_WRITE_HTMLLOG();
  const std::vector<std::string> l = lines(page());
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[4], "</form>");
}

TEST_F(TaskStatusTest, DataTextsAreEscapedAndThePageIsWellFormed) {
  tasksrv_state().M_CNAME = "<b>&\"x";
  tasksrv_state().M_CKEY = "<b>&\"x";
  write_log({{"ERROR", "<script>alert(1)</script>"}, {"PROGRESS", "a & b"}});
  dir_.write("head.html",
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>\r\n"
             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"/>\r\n"
             "<title>Task-Server</title>\r\n"
             "<script type=\"text/javascript\">function Go(s) { window.location.href = s.value; }</script>\r\n"
             "</head><body>\r\n");
  dir_.write("foot.html", "<p>${Version}</p>\r\n</body></html>\r\n");
  html_settings("*|ERROR", dir_.file("head.html"), dir_.file("foot.html"));
  TASK_WRITE_HTMLLOG();
  const std::string text = page();
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  EXPECT_EQ(text.find("<b>&\"x"), std::string::npos);
  EXPECT_NE(text.find("<p>Task-Name: <b>&lt;b&gt;&amp;&quot;x</b></p>"), std::string::npos);
  EXPECT_NE(text.find("<p>Task-Key: <b>&lt;b&gt;&amp;&quot;x</b></p>"), std::string::npos);
  EXPECT_NE(text.find("&lt;script&gt;"), std::string::npos);
  std::string out;
  EXPECT_EQ(run_program({"xmllint", "--noout", dir_.file("html/b.html")}, dir_.file("xml.out"), out), 0) << out;
  EXPECT_EQ(out, "");
  EXPECT_EQ(run_program({"xmllint", "--html", "--noout", dir_.file("html/b.html")}, dir_.file("html.out"), out), 0)
      << out;
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace qx::test
