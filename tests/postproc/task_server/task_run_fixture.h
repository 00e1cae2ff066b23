// Task files run in a temporary working folder, with the clock fixed at
// 14.12.2026 21:30:00, the console captured and the command job type's row
// taken by a stand-in that records every call:
//
//   [<section of the job>]
//   FailAt=<n>   the job fails for input element n (0: never; -1: as a merge job)
//   Show=%<v>    the job records the text of task variable v as it finds it
//   Set=<text>   the job then stores the text into that variable
//
// A recorded call reads "<Identifier>:<input>" (a merge run "<Identifier>:merge"),
// followed by "=<text>" when the job shows a variable.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/log_file.h"
#include "core/fixed_text.h"
#include "core/platform/clock.h"
#include "core/settings_file.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"
#include "support/catalogue_text.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {

struct StandInJob {
  std::string identifier;
  int32_t fail_at = 0;
  int32_t show = 0;
  std::string set;
};

struct StandInJobs {
  std::vector<StandInJob> jobs;  // slot k at [k - 1]
  std::vector<std::string> calls;
  std::vector<int32_t> ini;
  int32_t terminates = 0;
};
inline StandInJobs g_stand_in;

inline bool stand_in_ini(int32_t n) {
  g_stand_in.ini.push_back(n);
  g_stand_in.jobs.clear();
  return true;
}
inline int32_t stand_in_create() {
  g_stand_in.jobs.emplace_back();
  return static_cast<int32_t>(g_stand_in.jobs.size());
}
inline bool stand_in_read(int32_t slot, std::string_view section, int32_t unit, std::string_view file) {
  StandInJob& j = g_stand_in.jobs[static_cast<size_t>(slot - 1)];
  j.identifier = std::string(section);
  int32_t status = 0;
  j.fail_at = INI_GET_INT(unit, file, section, "FailAt", 0, status);
  Text512 text;
  INI_GET_STRING(unit, file, section, "Show", " ", text, status);
  j.show = TASK_PARAM_NUMBER(text.view());
  INI_GET_STRING(unit, file, section, "Set", " ", text, status);
  j.set = text.str();
  return true;
}
inline bool stand_in_process(int32_t slot, const JobCall& call) {
  const StandInJob& j = g_stand_in.jobs[static_cast<size_t>(slot - 1)];
  std::string c = j.identifier + ":" + (call.mode == 1 ? std::string("merge") : std::to_string(call.input));
  if (j.show > 0) c += "=" + TVARIA_GET_STRING(j.show).str();
  if (j.show > 0 && !j.set.empty()) TVARIA_LET_STRING(j.show, j.set);
  g_stand_in.calls.push_back(c);
  return call.mode == 1 ? j.fail_at != -1 : j.fail_at != call.input;
}
inline void stand_in_terminate() { ++g_stand_in.terminates; }

// The lines joined with CR LF, as from Windows.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The lines of a file (LF endings).
inline std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(TempDir::read(path));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The lines of a task file that holds its own template and variables: the
// given [SETTINGS] lines (none: no section), one task section per key (a key
// "!" names a template file that does not exist), the inputs 1..n with the
// values g1..gn of the INPUT variable 1, the extra sections, and last the job
// list, so that nothing stands behind the job lines.
inline std::vector<std::string> task_file(const std::string& file, const std::vector<std::string>& settings,
                                   const std::vector<std::string>& keys, int inputs,
                                   const std::vector<std::string>& jobs,
                                   const std::vector<std::string>& sections = {}) {
  std::vector<std::string> l;
  if (!settings.empty()) {
    l.push_back("[SETTINGS]");
    l.insert(l.end(), settings.begin(), settings.end());
  }
  for (size_t t = 0; t < keys.size(); ++t) {
    l.push_back(keys.size() == 1 && settings.empty() ? "[TASK]" : "[TASK" + std::to_string(t + 1) + "]");
    l.insert(l.end(), {"Key=" + keys[t], "Name=name of " + keys[t],
                       "TemplateFile=" + (keys[t] == "!" ? std::string("missing.tpl") : file), "Template=JOBS",
                       "VariablesFile=" + file});
  }
  l.insert(l.end(), {"[INPUT]", "Count=" + std::to_string(inputs), "First=1", "Last=" + std::to_string(inputs),
                     "[1]", "Name=gauges"});
  for (int i = 1; i <= inputs; ++i) l.push_back("g" + std::to_string(i));
  l.insert(l.end(), sections.begin(), sections.end());
  l.insert(l.end(), {"[VARIABLES]", "CountVariables=1", "1;INPUT;STRING;gauge", "[JOBS]",
                     "CountJobs=" + std::to_string(jobs.size())});
  l.insert(l.end(), jobs.begin(), jobs.end());
  return l;
}

class TaskRunTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    g_stand_in = StandInJobs{};
    console_redirect(console_, false);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    // The start of every task file reads the domain catalogue of the working
    // folder; a copy of the shipped one stands there, so that the tests do not
    // depend on where the build folder lies.
    dir_.write("OrvelDomain.ini", shipped_catalogue());
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 21;
    t.tm_min = 30;
    clock_fix_local_time(t);
    job_type_table().at("CMD") = {stand_in_ini, stand_in_create, stand_in_read, stand_in_process,
                                  stand_in_terminate, nullptr};
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    g_stand_in = StandInJobs{};
    FreshJobTest::TearDown();
  }

  std::string write(const std::string& name, const std::vector<std::string>& lines) {
    return dir_.write(name, crlf(lines));
  }
  // The entries of a log of the working folder as "<KIND>;<text>" (the
  // number and the date left out).
  std::vector<std::string> entries(const std::string& log) {
    std::vector<std::string> out;
    for (const std::string& l : file_lines(dir_.file(log))) out.push_back(l.size() > 26 ? l.substr(26) : l);
    return out;
  }
  std::string console() const { return console_.str(); }
  // The task server's log opened as the run of a task file opens it.
  void open_log() {
    LOG_INIT();
    int32_t unit = 9;
    ASSERT_TRUE(LOG_OPEN(unit, "tasksrv.test.log", "TASK-SERVER 2.1.2"));
  }
  // The ERROR and WARNING entries of that log since the last call.
  std::vector<std::string> complaints() {
    std::vector<std::string> out;
    const std::vector<std::string> all = entries("tasksrv.test.log");
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i].starts_with("ERROR;") || all[i].starts_with("WARNING;")) out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }

  TempDir dir_;
  std::filesystem::path cwd_;
  std::ostringstream console_;
  size_t seen_ = 0;
};

}  // namespace qx::test
