// Scenario objects in a fresh job with the message files in a temporary
// folder: objects made directly in the container, their input files written
// and opened on their units.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "runs/scenarios/scenario_objects.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

class ScenarioTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    start_messages();
  }
  // A fresh job whose messages go to a new error file in the folder.
  void fresh_case() {
    fresh_job();
    std::remove(dir_.file("Sys.err").c_str());
    start_messages();
  }
  void start_messages() {
    msg_set_file_names(dir_.file("Sys.err"), dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
  }
  std::vector<int> errors() {
    unit_flush(7);
    return message_numbers(dir_.file("Sys.err"));
  }
  std::string error_text() {
    unit_flush(7);
    return TempDir::read(dir_.file("Sys.err"));
  }
  // Lines joined with CRLF, as the project files come.
  static std::string lines(const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\r\n";
    return t;
  }
  // An object of the given keys and option whose input file holds `text`,
  // open on the object's unit; its index.
  int32_t object(const std::string& key, const std::string& state, int32_t option, int16_t wave_type,
                 int32_t variant, const std::string& text) {
    const int32_t i = SCE_CREATE();
    EXPECT_GT(i, 0);
    SCE_LINE d;
    d.number = i;
    d.unit = SCE_UNIT_BASE() + i;
    d.KENSYS = key;
    d.ZUSTAND = state;
    d.option = option;
    d.wave_type = wave_type;
    d.variant = variant;
    d.nlines = 1;
    EXPECT_TRUE(SCE_SETDATA(i, d));
    const std::string name = dir_.write("obj" + std::to_string(i) + ".txt", text);
    EXPECT_EQ(FILE_OPEN_TEXT(d.unit, name, 1), 1);
    return i;
  }
  TempDir dir_;
};

}  // namespace qx::test
