// The Monte-Carlo loop in a fresh job, its files in a temporary folder: the
// loop file <dir>/Sys.lop, the loop log <dir>/loop.log, the messages in
// Sys.err and the run's log in Sys.log. Parameter updates of annual cycles
// are caught instead of reaching a cycle.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/module_objects.h"
#include "runs/montecarlo/monte_carlo.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace qx::test {

// One parameter update of an annual cycle as the loop hands it over.
struct CycleUpdate {
  int32_t id = 0;
  std::vector<double> values;
};

class LoopTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    updates_.clear();
    msg_set_file_names(dir_.file("Sys.err"), dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
    EXPECT_TRUE(LOG_OPEN(log_unit_, dir_.file("Sys.log"), "test"));
    module_update_ops().JGG_SETVALUES = [this](int32_t id, int32_t n, std::span<const int32_t>,
                                               std::span<const double> values) {
      updates_.push_back({id, std::vector<double>(values.begin(), values.begin() + n)});
      return true;
    };
  }
  // The loop file from its lines; the loop log is loop.log in the folder.
  void loop_file(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    dir_.write("Sys.lop", t);
  }
  std::string base() const { return dir_.file("Sys"); }
  int32_t read_loop() { return LOOP_READ(LOOP_FILE_UNIT, LOOP_LOG_UNIT, LOOP_BASE_UNIT, base()); }
  std::string log_line() const { return "LogDatei=" + dir_.file("loop.log"); }
  std::vector<std::string> loop_log() {
    unit_flush(LOOP_LOG_UNIT);
    return lines_of(TempDir::read(dir_.file("loop.log")));
  }
  std::string error_text() {
    unit_flush(7);
    return TempDir::read(dir_.file("Sys.err"));
  }
  std::string run_log() {
    unit_flush(log_unit_);
    return TempDir::read(dir_.file("Sys.log"));
  }
  static std::string padded(std::string s) {
    s.resize(512, ' ');
    return s;
  }
  TempDir dir_;
  int32_t log_unit_ = 30;
  std::vector<CycleUpdate> updates_;
};

}  // namespace qx::test
