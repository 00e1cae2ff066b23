// The grid module's tests: the task server's log open, grid files written
// into the test's folder, and a task file's section read by a job's READ.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../postproc/task_server/task_fixture.h"
#include "app/registry.h"
#include "tasks/grids/ascii_grid.h"
#include "tasks/grids/grids_module.h"
#include "tasks/grids/grids_jobs.h"
#include "tasks/grids/grid_to_timeseries_job.h"
#include "tasks/grids/raster_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_musle_job.h"

namespace qx::test {

class GridsTest : public TaskServerTest {
 protected:
  static constexpr int32_t kGridUnit = 631;

  void SetUp() override {
    TaskServerTest::SetUp();
    register_modules();
  }

  // A grid file of the lines, each ended by a line feed.
  std::string grid_file(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return dir_.write(name, text);
  }

  // The task file of one section [S] with the lines, open on the template unit.
  std::string task_file(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"[S]"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("");
    all.push_back("[NEXT]");
    return open_template(all);
  }

  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING") out.push_back(e.text);
    return out;
  }
  // Every entry as "KIND;text".
  std::vector<std::string> log() {
    std::vector<std::string> out;
    for (const LogEntry& e : entries()) out.push_back(e.kind + ";" + e.text);
    return out;
  }
};

}  // namespace qx::test
