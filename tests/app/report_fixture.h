// A project folder with the system "Sys" and a fresh system record, for the
// tests of the end-of-job reports; console output is captured.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/report_header.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "support/temp_dir.h"

namespace qx::test {

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    console_redirect(console_, false);
    path_ = dir_.path().string() + "/";
    ASSERT_TRUE(SYS_INI(1));
    ASSERT_EQ(SYS_CREATE(), 1);
    ASSERT_TRUE(SYS_NEU(1));
    system_state().settings.path = path_;
    system_state().settings.system_name = "Sys";
    SYSCONT& s = sys();
    s.TEXT1 = "Talsperrensystem Obere Aue";
    s.TEXT2 = "Variante 2";
    s.TEXT3 = "Bemessung";
    s.RUNSTAMP = "05.03.2024 07:04:09";
    s.SIMBEGINN = "19900101 00:00:00";
    s.SIMENDE = "19901231 23:00:00";
  }
  void TearDown() override { clear(); }
  void clear() {
    unit_table_reset();
    system_reset();
    element_reset();
    console_reset();
    log_reset();
  }
  SYSCONT& sys() { return *SYS_GETPTR(1); }

  // The lines of a file of the project folder ("" lines kept; none when missing).
  std::vector<std::string> file_lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(path_ + name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::vector<std::string> console_lines() const {
    std::vector<std::string> out;
    std::istringstream in(console_.str());
    for (std::string l; std::getline(in, l);)
      if (l.find_first_not_of(' ') != std::string::npos) out.push_back(l);
    return out;
  }
  bool exists(const std::string& name) const { return unit_file_exists(path_ + name); }

  TempDir dir_;
  std::string path_;
  std::ostringstream console_;
};

}  // namespace qx::test
