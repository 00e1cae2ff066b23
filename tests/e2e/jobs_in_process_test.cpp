// Different jobs run one after the other in one process leave exactly the
// files that the same jobs leave when each runs in a fresh process of the
// program: nothing of one job reaches the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "app/sim_main.h"
#include "core/command_line.h"
#include "core/console.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Every file under the folder (path relative to it) with its bytes.
using Files = std::map<std::string, std::string>;

Files files_of(const fs::path& dir) {
  Files out;
  for (const auto& f : fs::recursive_directory_iterator(dir))
    if (f.is_regular_file()) out[fs::relative(f.path(), dir).string()] = TempDir::read(f.path().string());
  return out;
}

// Masks every run of `form` ('0' any digit, other characters themselves)
// that follows `after` on a line.
void mask_after(std::string& text, const std::string& after, const std::string& form) {
  for (size_t at = text.find(after); at != std::string::npos; at = text.find(after, at + 1)) {
    const size_t p = at + after.size();
    bool match = p + form.size() <= text.size();
    for (size_t i = 0; i < form.size() && match; ++i) {
      const char c = text[p + i];
      match = form[i] == '0' ? (c >= '0' && c <= '9') : c == form[i];
    }
    if (match) text.replace(p, form.size(), std::string(form.size(), '#'));
  }
}

// What differs from run to run is masked, and nothing else: the date and
// time of day that the log stamps on every entry (after the entry number and
// its separator), the one that the series descriptions give as their version
// (VersionDatumBenutzer=), the write time in the heads of text series,
// reports, the scenario result file and the maxima file, and the processor
// time of a step that the progress line on the console ends with.
std::string masked(const std::string& name, const std::string& bytes) {
  std::string out = bytes;
  const auto ends = [&name](const std::string& e) {
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".log")) {
    std::istringstream in(bytes);
    out.clear();
    for (std::string line; std::getline(in, line);) {
      const size_t p = line.find(';');
      if (p != std::string::npos) mask_after(line, line.substr(0, p + 1), "00.00.0000 00:00:00");
      out += line + "\n";
    }
  }
  if (ends("INFO")) mask_after(out, "VersionDatumBenutzer=", "00.00.0000 00:00:00");
  // The write time in the head of a text series and of the reports.
  mask_after(out, "*WEL;", "00.00.0000 00:00:00");
  mask_after(out, "created at:  ", "00.00.0000 00:00");
  // The run stamp of the scenario result file and of the maxima file.
  if (ends(".SCO")) mask_after(out, " *SCO ", "00.00.0000 00:00:00");
  if (ends(".WMX")) mask_after(out, " *WMX ", "00.00.0000 00:00:00");
  mask_after(out, "Logfile erstellt am ", "00.00.0000 00:00");
  if (name == "console.out") {
    std::istringstream in(bytes);
    out.clear();
    const std::string progress = "Current Timestep: ";
    for (std::string line; std::getline(in, line);) {
      const size_t p = line.find(progress);
      if (p != std::string::npos && line.size() > p + progress.size() + 16)
        line.replace(p + progress.size() + 16, std::string::npos, "#");
      out += line + "\n";
    }
  }
  return out;
}

// The jobs: the example project as it is; the same network with a
// quarter-hour step, result series, maxima, balance, probability report and
// an operational output; a job that fails after its maxima report; one that
// fails in its set-up for want of the flow network; a scenario series
// (the scenario project of the end-to-end tests, whose folder is the
// working folder, so that its scenario file's names reach their files); a
// Monte-Carlo loop of eleven runs with its own project, its loop files in
// the working folder.
struct JobSetup {
  const char* name;
  int minutes;
  const char* files;  // the [FILES] section; none: the project's own settings
  bool opi;
  const char* drop = "";  // a file of the project left out
  const char* project = "minimal";
  bool scenarios = false;
};
const JobSetup kJobs[] = {
    {"plain", 60, "Wel=0\r\nMax=0\r\nBlz=0\r\n", false},
    {"reports", 15, "Wel=1\r\nMax=1\r\nBlz=1\r\nProb=1\r\n", true},
    {"overview", 60, "Wel=0\r\nMax=1\r\nBlz=0\r\nOverviewOnly=1\r\n", true},
    {"no-network", 60, "Wel=1\r\nMax=1\r\nBlz=0\r\n", false, "Demo.SYS"},
    {"scenarios", 60, "", false, "", "minimal", true},
    {"loop", 0, nullptr, false, "QUELIX.RUN", "montecarlo"},
};

// Lays out the working folder of a job: the run-control file, the catalogue
// and the project folder proj/ with the system "Demo".
void lay_out(const fs::path& work, const JobSetup& job) {
  fs::remove_all(work);
  if (job.scenarios) {
    fs::copy(fs::path(QX_TEST_DIR) / "scenarios", work, fs::copy_options::recursive);
    std::ofstream(work / "QUELIX.RUN", std::ios::binary)
        << "[QUELIX]\r\nPath=" << work.string() << "/\r\nSystem=Demo\r\n";
    return;
  }
  const fs::path proj = work / "proj";
  fs::create_directories(proj);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / job.project))
    if (f.path().filename() != job.drop) fs::copy_file(f.path(), proj / f.path().filename());
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", work / "OrvelDomain.ini");
  std::ofstream(work / "QUELIX.RUN", std::ios::binary)
      << "[QUELIX]\r\nPath=" << proj.string() << "\r\nSystem=Demo\r\n";
  if (job.files == nullptr) {
    // The loop file names its files relative to the working folder.
    fs::rename(proj / "cycle_values.txt", work / "cycle_values.txt");
    return;
  }
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  all.replace(all.find("TimeStep_min=60"), 15, "TimeStep_min=" + std::to_string(job.minutes));
  all.erase(all.find("[FILES]"));
  all += std::string("[FILES]\r\n") + job.files;
  std::ofstream(proj / "Demo.ALL", std::ios::binary) << all;
  if (job.opi)
    std::ofstream(proj / "Demo.OPI", std::ios::binary)
        << "[ITEMS]\r\nCount=2\r\nStart\r\nPeak\r\n"
        << "[Start]\r\nElement=SYS\r\nState=SIMSTART\r\n"
        << "[Peak]\r\nElement=ZPG1\r\nState=1AB\r\nValueMode=MAX\r\nDecimalOut=1\r\n";
}

// The program in a fresh process, its console output in console.out.
int run_fresh(const fs::path& work) { return qx::test::run_quelix_process(work).exit_code; }

// The job in this process, as the program's main runs it; its console
// output, written as plain lines like the fresh process's, in console.out.
int run_here(const fs::path& work) {
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const char* argv[] = {QX_QUELIX_BIN};
  std::ostringstream console;
  qx::console_redirect(console, false);
  const int code = qx::sim_main_guarded([&] {
    qx::command_line_set(1, argv);
    return qx::SIM_MAIN();
  });
  qx::console_reset();
  fs::current_path(before);
  std::ofstream(work / "console.out", std::ios::binary) << console.str();
  return code;
}

TEST(JobsInProcess, JobsOneAfterAnotherInOneProcessWriteWhatFreshProcessesWrite) {
  TempDir dir;
  std::vector<Files> fresh;
  std::vector<int> fresh_codes;
  for (const JobSetup& job : kJobs) {
    const fs::path work = dir.path() / job.name;
    lay_out(work, job);
    fresh_codes.push_back(run_fresh(work));
    fresh.push_back(files_of(work));
  }
  // The same folders again, the jobs in this process one after the other:
  // each of them after another one, after a failed one too.
  for (const size_t j : {0, 1, 2, 0, 3, 1, 0, 4, 2, 4, 5, 0, 3, 5, 1, 0}) {
    const fs::path work = dir.path() / kJobs[j].name;
    lay_out(work, kJobs[j]);
    EXPECT_EQ(run_here(work), fresh_codes[j]) << kJobs[j].name;
    const Files here = files_of(work);
    std::vector<std::string> names, fresh_names;
    for (const auto& [name, bytes] : here) names.push_back(name);
    for (const auto& [name, bytes] : fresh[j]) fresh_names.push_back(name);
    EXPECT_EQ(names, fresh_names) << kJobs[j].name;
    for (const auto& [name, bytes] : fresh[j]) {
      const auto it = here.find(name);
      if (it == here.end()) continue;
      EXPECT_EQ(masked(name, it->second), masked(name, bytes)) << kJobs[j].name << " " << name;
    }
  }
  EXPECT_EQ(fresh_codes, (std::vector<int>{0, 0, 1, 1, 0, 0}));
}

}  // namespace
