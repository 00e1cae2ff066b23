// A project folder with the system "Sys", the message files and a fresh
// system record, for the set-up tests.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/forecast_definition.h"
#include "app/sim_environment.h"
#include "app/system_network.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/flow_network.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

class SetupTest : public FreshJobTest {
 protected:
  void SetUp() override { reset(); }
  // A fresh job with system 1 created and the messages in the folder; a test
  // that runs several cases calls it again.
  void reset() {
    fresh_job();
    console_.str("");
    log_.clear();
    console_redirect(console_, false);
    path_ = dir_.path().string() + "/";
    msg_set_file_names(path_ + "Sys.err", path_ + "Sys.wrn");
    MSG_SET_UNITS(7, 8);
    SystemState& s = system_state();
    s.err_file = path_ + "Sys.err";
    s.wrn_file = path_ + "Sys.wrn";
    s.kal_file = path_ + "Sys.KAL";
    s.hooks.log = [this](std::string_view t) { log_.emplace_back(t); };
    ASSERT_TRUE(SYS_INI(1));
    ASSERT_EQ(SYS_CREATE(), 1);
    ASSERT_TRUE(SYS_NEU(1));
  }
  // Writes <System>.ALL and reads it; the result of SYS_ALL.
  int32_t read_all(const std::string& text) {
    dir_.write("Sys.ALL", text);
    return SYS_ALL(1, ALL_FILE_UNIT, path_, "Sys", error_, warning_);
  }
  // Writes <System>.pro and reads it for system 1; the error flag.
  bool read_pro(const std::string& text) {
    dir_.write("Sys.pro", text);
    bool error = false;
    SYS_READPRO(1, error, 0);
    return error;
  }
  // Opens the kind files of system 1, then, with the flags cleared, counts
  // and reads its network and reads the elements' parameters.
  void read_network(KindFiles& kinds) {
    SYS_OPEN_FILES(1, kinds, error_, warning_);
    error_ = warning_ = false;
    SYS_COUNTNET(error_, warning_);
    SYS_READNET(1, error_, warning_);
    SYS_READPAR(1, kinds, error_, warning_);
  }
  std::vector<int> errors() {
    unit_flush(7);
    return message_numbers(path_ + "Sys.err");
  }
  std::vector<int> warnings() {
    unit_flush(8);
    return message_numbers(path_ + "Sys.wrn");
  }
  SYSCONT& sys() { return *SYS_GETPTR(1); }
  RunSettings& settings() { return system_state().settings; }

  TempDir dir_;
  std::string path_;
  std::ostringstream console_;
  std::vector<std::string> log_;
  bool error_ = false;
  bool warning_ = false;
};

}  // namespace qx::test
