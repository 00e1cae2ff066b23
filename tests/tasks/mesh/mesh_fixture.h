// A fresh job with the mesh jobs registered: dataset files written into the
// test's folder and opened on a unit, a task's jobs allocated through the
// dispatchers (variables 1 the input, 2 the output, 3 and on plain ones, all
// STRING), and the input lists of a merge run set by hand.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../statistics/statistics_fixture.h"
#include "core/cp1252.h"
#include "core/file_units.h"
#include "postproc/task_server/task_inputs.h"
#include "tasks/mesh/mesh_dataset.h"
#include "tasks/mesh/mesh_module.h"
#include "tasks/mesh/mesh_jobs.h"
#include "tasks/mesh/sms_max_job.h"
#include "tasks/mesh/sms_zre_job.h"
#include "tasks/mesh/sms_zreread_job.h"
#include "tasks/mesh/sms_impuls_job.h"
#include "timeseries/bin_file.h"

namespace qx::test {

class MeshTest : public StatisticsTest {
 protected:
  static constexpr int32_t kDataUnit = 88;

  // The lines joined with LF, one after the last.
  std::string write_lines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return dir_.write(name, text);
  }
  // The file written and opened for reading on kDataUnit.
  void open_data(const std::vector<std::string>& lines, const std::string& name = "data.dat") {
    const std::string path = write_lines(name, lines);
    FILE_CLOSE(kDataUnit);
    ASSERT_EQ(FILE_OPEN_TEXT(kDataUnit, path, 1), 1);
  }
  // One step block as a writer would write it.
  static std::vector<std::string> block(const std::string& type, const std::string& time,
                                        const std::vector<std::string>& values) {
    std::vector<std::string> b = {type, "ND " + std::to_string(values.size()), "ST  0", "TS " + time};
    b.insert(b.end(), values.begin(), values.end());
    return b;
  }
  static std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // One job of the type in section [J] with the attribute lines.
  bool allocate_one(const std::string& type, const std::vector<std::string>& attributes, int32_t vars = 8) {
    std::vector<std::string> lines = {"[J]"};
    lines.insert(lines.end(), attributes.begin(), attributes.end());
    return allocate({{"J", type}}, lines, vars);
  }
  // The values of an INPUT variable's list, one per input element.
  static void set_inputs(int32_t variable, const std::vector<std::string>& values) {
    TINPUT_REC* r = TINPUT_GETPTR(variable);
    ASSERT_NE(r, nullptr);
    r->PTRSTR.clear();
    for (const std::string& v : values) r->PTRSTR.emplace_back(v);
    r->Count = static_cast<int32_t>(values.size());
  }
  static std::string cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }
  // The dates and values of a binary series.
  static void read_series(const std::string& path, std::vector<double>& dates, std::vector<float>& values) {
    dates.clear();
    values.clear();
    const int32_t n = BIN_COUNT(kBinUnit, path, false);
    ASSERT_EQ(FILE_OPEN_BINARY(kBinUnit, path, 1), 1);
    for (int32_t i = 1; i <= n; ++i) {
      DATE_VALUE d = 0.0;
      int32_t err = 0;
      const float v = BIN_READREC(kBinUnit, i, d, err);
      ASSERT_EQ(err, 0);
      dates.push_back(d);
      values.push_back(v);
    }
    FILE_CLOSE(kBinUnit);
  }
};

}  // namespace qx::test
