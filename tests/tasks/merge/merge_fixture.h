// Task files with MERGE jobs run in a temporary working folder: the inputs'
// files as the values of the INPUT variable 1, the result file as the value
// of the OUTPUT variable 2, and the job's section.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "postproc/task_server/task_run_fixture.h"
#include "postproc/task_server/task_run.h"
#include "tasks/merge/merge_module.h"
#include "tasks/merge/merge_jobs.h"
#include "tasks/merge/merge_job.h"
#include "timeseries/bin_file.h"

namespace qx::test {

class MergeTest : public TaskRunTest {
 protected:
  void SetUp() override {
    TaskRunTest::SetUp();
    register_merge_jobs(job_type_table());
    folder_ = dir_.path().string() + "/";
  }

  // Runs one task whose job list is the merge job "M" with the RUNMODE over
  // the inputs (files), every input's output the same name `out`.
  bool run(const std::vector<std::string>& section, const std::vector<std::string>& inputs,
           const std::string& out = "out.txt", int runmode = 1, int first = 1, int last = 0) {
    const int n = static_cast<int>(inputs.size());
    std::vector<std::string> l = {"[TASK]", "Key=T", "Name=merge", "TemplateFile=t.tsk", "Template=JOBS",
                                  "VariablesFile=t.tsk", "[INPUT]", "Count=" + std::to_string(n),
                                  "First=" + std::to_string(first), "Last=" + std::to_string(last > 0 ? last : n),
                                  "[1]", "Name=files"};
    for (const std::string& f : inputs) l.push_back(f);
    l.insert(l.end(), {"[2]", "Name=outputs"});
    for (int i = 0; i < n; ++i) l.push_back(out);
    l.push_back("[M]");
    l.insert(l.end(), section.begin(), section.end());
    l.insert(l.end(), {"[VARIABLES]", "CountVariables=2", "1;INPUT;STRING;file", "2;OUTPUT;STRING;result",
                       "[JOBS]", "CountJobs=1", "1;1;" + std::to_string(runmode) + ";M;MERGE;merge"});
    write("t.tsk", l);
    return TASK_RUN_FILE(1, folder_, "t.tsk");
  }
  // The ERROR and WARNING entries of the run's log.
  std::vector<std::string> run_complaints() {
    std::vector<std::string> out;
    for (const std::string& e : entries("tasksrv.t.tsk.log"))
      if (e.starts_with("ERROR;") || e.starts_with("WARNING;")) out.push_back(e);
    return out;
  }
  // The lines of the result file after its header block (the Start line).
  std::vector<std::string> body(const std::string& name = "out.txt") {
    const std::vector<std::string> all = file_lines(dir_.file(name));
    size_t i = 0;
    while (i < all.size() && !all[i].starts_with("Start=")) ++i;
    return i < all.size() ? std::vector<std::string>(all.begin() + static_cast<long>(i) + 1, all.end())
                          : std::vector<std::string>{};
  }
  // A matrix result file: header lines as the core's header writer makes
  // them, then the lines after Start.
  std::string matrix(const std::string& name, int rows, int cols, const std::string& delim,
                     const std::vector<std::string>& lines, const std::string& types = "STRING|STRING|SNGL",
                     int row_header = 1, const std::string& key = "k") {
    const size_t a = types.find('|');
    const size_t b = types.find('|', a + 1);
    char r[32];
    char c[32];
    std::snprintf(r, sizeof r, "CountRow=%10d", rows);
    std::snprintf(c, sizeof c, "CountCol=%10d", cols);
    std::vector<std::string> l = {"[TASK-SERVER]", "Version=2.1.0  ", "[MatrixHeader]", "Job=X", "Key=" + key,
                                  "RowHeader=  " + std::to_string(row_header), "ColHeader=  1", r, c,
                                  "RowHeaderType=" + types.substr(0, a),
                                  "ColHeaderType=" + types.substr(a + 1, b - a - 1), "Delimiter=" + delim,
                                  "MatrixValueType=" + types.substr(b + 1), "CountMatrix=    1", "", "[MATRIX]",
                                  "Start=  2"};
    l.insert(l.end(), lines.begin(), lines.end());
    write(name, l);
    return name;
  }
  std::string bin(const std::string& name, const std::vector<float>& values, DATE_VALUE start) {
    std::vector<double> dates(values.size());
    for (size_t i = 0; i < values.size(); ++i) dates[i] = start + 24.0 * static_cast<double>(i);
    EXPECT_EQ(BIN_WRITESERIES(77, dir_.file(name), false, static_cast<int32_t>(values.size()), dates, values),
              static_cast<int32_t>(values.size()));
    FILE_CLOSE(77);
    return name;
  }
  // The last line of the lines; empty (and the test failed) when there is none.
  static std::string last(const std::vector<std::string>& lines) {
    EXPECT_FALSE(lines.empty());
    return lines.empty() ? std::string() : lines.back();
  }
  std::string folder_;
};

}  // namespace qx::test
