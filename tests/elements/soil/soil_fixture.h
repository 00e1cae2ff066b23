// Shared set-up of the soil tests: fresh soil module, units, messages and
// log per test in a temporary folder, with the numbers of the messages and
// the texts of the log entries written.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/fresh_job.h"
#include "support/test_paths.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_types.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

class SoilTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    wrn_ = dir_.file("Sys.wrn");
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
    LOG_INIT();
    int32_t unit = 46;
    log_name_ = dir_.file("Sys.log");
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
  }

  // Empties the message files.
  void clear_messages() {
    FILE_CLOSE(7);
    FILE_CLOSE(8);
    std::remove(err_.c_str());
    std::remove(wrn_.c_str());
    message_reset();
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
  }
  // Writes the file and opens it on the unit.
  std::string open(int32_t unit, const std::string& name, const std::string& text) {
    const std::string p = dir_.write(name, text);
    EXPECT_EQ(FILE_OPEN_TEXT(unit, p, 1), 1);
    return p;
  }
  void read_catalogue() { ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini")); }

  std::vector<int> errors() {
    unit_flush_file(err_);
    return message_numbers(err_);
  }
  std::vector<int> warnings() {
    unit_flush_file(wrn_);
    return message_numbers(wrn_);
  }
  std::string error_text() {
    unit_flush_file(err_);
    return TempDir::read(err_);
  }
  // The log entries written since the set-up as "KIND;text".
  std::vector<std::string> log_entries() {
    unit_flush_file(log_name_);
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(log_name_));
    for (std::string l; std::getline(in, l);) {
      if (l.size() > 26) out.push_back(l.substr(26));
    }
    if (!out.empty()) out.erase(out.begin());  // the header entry
    return out;
  }
  // Log entries of a kind ("ERROR", "WARNING", ...) containing `text`.
  int log_count(const std::string& kind, const std::string& text) {
    int n = 0;
    for (const std::string& e : log_entries())
      if (e.find(kind) != std::string::npos && e.find(text) != std::string::npos) ++n;
    return n;
  }

  TempDir dir_;
  std::string err_, wrn_, log_name_;
};

}  // namespace qx::test
