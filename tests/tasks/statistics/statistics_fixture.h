// A fresh job with the statistics job types registered, the task server's log
// open, binary series written into the test's folder, and a task run through
// the dispatchers: the template's variables (1 the input, 2 the output, 3 and
// on plain ones), its job list and the jobs' sections.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/registry.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_fixture.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_jobs.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx::test {

struct StatJob {
  std::string section;
  std::string type;
};

class StatisticsTest : public TaskServerTest {
 protected:
  static constexpr int32_t kBinUnit = 77;

  void SetUp() override {
    TaskServerTest::SetUp();
    register_modules();
  }

  // A binary series of the values, one per step of `hours` from the start.
  std::string write_series(const std::string& name, const std::vector<float>& values, DATE_VALUE start,
                           double hours = 24.0) {
    std::vector<double> dates(values.size());
    for (size_t i = 0; i < values.size(); ++i) dates[i] = start + hours * static_cast<double>(i);
    return write_series_at(name, dates, values);
  }
  std::string write_series_at(const std::string& name, const std::vector<double>& dates,
                              const std::vector<float>& values) {
    const std::string path = dir_.file(name);
    EXPECT_EQ(BIN_WRITESERIES(kBinUnit, path, false, static_cast<int32_t>(values.size()), dates, values),
              static_cast<int32_t>(values.size()));
    FILE_CLOSE(kBinUnit);
    return path;
  }

  // The template of a task: `vars` variables, the jobs and the sections'
  // lines; the job list allocated (INI, CREATE and READ of every job).
  bool allocate(const std::vector<StatJob>& jobs, const std::vector<std::string>& sections, int32_t vars = 4) {
    std::vector<std::string> lines = {"[VARIABLES]", "CountVariables=" + std::to_string(vars)};
    for (int32_t v = 1; v <= vars; ++v) {
      const std::string typ = v == 1 ? "INPUT" : v == 2 ? "OUTPUT" : "VAR";
      lines.push_back(std::to_string(v) + ";" + typ + ";STRING;variable");
    }
    lines.insert(lines.end(), {"", "[JOBS]", "CountJobs=" + std::to_string(jobs.size())});
    for (size_t j = 0; j < jobs.size(); ++j) {
      lines.push_back(std::to_string(j + 1) + ";1;0;" + jobs[j].section + ";" + jobs[j].type + ";job");
    }
    lines.push_back("");
    lines.insert(lines.end(), sections.begin(), sections.end());
    template_ = open_template(lines);
    EXPECT_TRUE(TVARIA_INI(vars));
    for (int32_t v = 1; v <= vars; ++v) {
      EXPECT_EQ(TVARIA_CREATE(), v);
      EXPECT_TRUE(TVARIA_READ(v, kTemplateUnit, template_, "VARIABLES", "CountVariables"));
    }
    tasksrv_state().M_CTEMPLATE = "JOBS";
    return TASK_JOB_ALLOCATE(kTemplateUnit, template_);
  }

  // Job j (1-based) for one input element: the input and output variables
  // bound first.
  bool process(int32_t job, const std::string& input, const std::string& output, int32_t element = 1) {
    TVARIA_LET_STRING(1, input);
    TVARIA_LET_STRING(2, output);
    return TASK_JOB_PROCESS(0, job, element);
  }

  void terminate() {
    for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
    TASK_JOBLIST_TERMINATE();
  }

  // The file's lines (without their line feeds).
  static std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    const std::string text = TempDir::read(path);
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return out;
  }

  // The header of a matrix result file, as the header writer makes it.
  static std::vector<std::string> matrix_header(const std::string& job, const std::string& key, int rows, int cols,
                                                const std::string& row_type, const std::string& col_type) {
    char r[32];
    char c[32];
    std::snprintf(r, sizeof r, "CountRow=%10d", rows);
    std::snprintf(c, sizeof c, "CountCol=%10d", cols);
    return {"[TASK-SERVER]", "Version=2.1.0  ", "[MatrixHeader]", "Job=" + job, "Key=" + key, "RowHeader=  1",
            "ColHeader=  1", r, c, "RowHeaderType=" + row_type, "ColHeaderType=" + col_type, "Delimiter=TAB",
            "MatrixValueType=SNGL", "CountMatrix=    1", "", "[MATRIX]", "Start=  2"};
  }

  std::string template_;
};

}  // namespace qx::test
