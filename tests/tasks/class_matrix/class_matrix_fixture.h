// A CLASSMATRIX job of a task run through the dispatchers: the section's
// attributes with its five class sections, the series in the test's folder,
// and the listing and result files read back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../statistics/statistics_fixture.h"
#include <algorithm>

#include "core/cp1252.h"
#include "stats/stat_plotpos.h"
#include "tasks/class_matrix/class_matrix_job.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "tasks/class_matrix/class_matrix_jobs.h"
#include "timeseries/date_value.h"

namespace qx::test {

// Builds the text of one CLASSMATRIX job, runs it on a small series and reads its files back.
// ClassDefs supplies the rows of five class sections, which the [CM] section refers to by name in
// braces. The usual path is run(), which writes the series, allocates the job and processes it
// once; listing() and result() then read what that run wrote. Tests that prepare their own input
// call allocate_job() and process the job themselves.
struct ClassDefs {
  std::vector<std::string> values = {"5"};
  std::vector<std::string> durations = {"1", "6"};
  // Texts pair with durations by position, so a test that changes one list has to keep the other
  // at the same length. The hours 1 and 6 become class bounds of 60 and 360 minutes.
  std::vector<std::string> duration_texts = {"1h", "6h"};
  std::vector<std::string> tn = {"5", "10"};
  std::vector<std::string> tn_texts = {"5a", "10a"};
};

class ClassMatrixTest : public StatisticsTest {
 protected:
  static DATE_VALUE t0() { return DATE_JOIN(2000, 1, 1, 0, 0, 0); }

  // The section [CM] of the attribute lines and the class sections.
  std::vector<std::string> section(const std::vector<std::string>& attributes, const ClassDefs& c = {}) {
    std::vector<std::string> lines = {"[CM]",
                                      "Key=K",
                                      "ElementKey=E",
                                      "QualKey=Q",
                                      "OutputClsResults=" + dir_.file("res"),
                                      "OutputClsProbability=" + dir_.file("prob.txt"),
                                      "ClassDefValue={VAL}",
                                      "ClassDefDuration_h={DUR}",
                                      "ClassDefTn={TN}",
                                      "ClassDefDurationTxt={DURT}",
                                      "ClassDefTnTxt={TNT}"};
    // The caller's attributes go in before the first class section is added; placed later they
    // would belong to that section and not to [CM].
    lines.insert(lines.end(), attributes.begin(), attributes.end());
    const auto add = [&](const std::string& name, const std::vector<std::string>& rows) {
      lines.push_back("");
      lines.push_back("[" + name + "]");
      // Count is derived from the rows, so a test can shorten or extend a list without touching a
      // second number.
      lines.push_back("Count=" + std::to_string(rows.size()));
      lines.insert(lines.end(), rows.begin(), rows.end());
    };
    add("VAL", c.values);
    add("DUR", c.durations);
    add("TN", c.tn);
    add("DURT", c.duration_texts);
    add("TNT", c.tn_texts);
    return lines;
  }

  // One CLASSMATRIX job allocated (READ included).
  bool allocate_job(const std::vector<std::string>& attributes, const ClassDefs& c = {}) {
    return allocate({{"CM", "CLASSMATRIX"}}, section(attributes, c));
  }
  // Allocated and run once on the hourly values from t0().
  bool run(const std::vector<float>& values, const std::vector<std::string>& attributes, const ClassDefs& c = {}) {
    const std::string zre = write_series("zre.bin", values, t0(), 1.0);
    std::vector<std::string> a = {"InputFileZre=" + zre};
    a.insert(a.end(), attributes.begin(), attributes.end());
    EXPECT_TRUE(allocate_job(a, c));
    // Drops what allocation logged, so a later errors() or warnings() shows this run alone.
    entries();
    return TASK_JOB_PROCESS(0, 1, 1);
  }
  // The pointer is dereferenced unchecked, so a job must be allocated first. Fetch it again after
  // terminate() and a new allocation.
  static ClassMatrixJob& job() { return *TCLSMATRIX_GET(1); }
  std::vector<std::string> listing() { return lines_of(dir_.file("res")); }
  std::vector<std::string> result() { return lines_of(dir_.file("prob.txt")); }
  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    // Takes every entry out of the log, not just the warnings, so errors of the same run cannot be
    // read afterwards.
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING") out.push_back(e.text);
    return out;
  }
};

}  // namespace qx::test
