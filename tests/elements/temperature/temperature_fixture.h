// Shared set-up of the temperature tests: a fresh job with messages and a
// log in a temporary folder, the temperature file written and opened on its
// unit, systems built over a small network, and relation lines in their
// fixed columns.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_register.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

// One element of a test network: its kind, upstream and downstream indices.
struct TempElement {
  const char* key;
  int32_t kind;
  std::array<int32_t, 8> up;
  std::array<int32_t, 3> down;
};

// The fields of a relation line of [TEMPERATUR] that the tests set.
struct RelationFields {
  std::string key;
  int active = 1;
  int type = 1;
  std::string alpha = "";   // field 8, columns 49-54
  int source = 1;           // field 11
  std::string tval = "";    // field 12, columns 73-78
  int jgg = 0, tgg = 0;
  std::string zre = "";     // field 15, from column 88
  int n_layers = 0;         // field 6
  // The layered model's fields 4, 5, 7, 9 and 10.
  std::string t_top = "", t_bottom = "", depth = "", k_lower = "";
  int method = 0;
};

// A relation line with the fields right-aligned in their columns.
inline std::string relation_line(const RelationFields& f) {
  std::string line(100, ' ');
  auto put = [&](size_t col, size_t w, const std::string& text) {
    const std::string t = text.size() > w ? text.substr(0, w) : text;
    line.replace(col - 1 + w - t.size(), t.size(), t);
  };
  line.replace(3, f.key.size(), f.key);
  put(11, 3, std::to_string(f.active));
  put(18, 4, std::to_string(f.type));
  put(25, 6, f.t_top);
  put(31, 6, f.t_bottom);
  put(38, 4, std::to_string(f.n_layers));
  put(43, 6, f.depth);
  put(55, 6, f.k_lower);
  put(62, 3, std::to_string(f.method));
  put(49, 6, f.alpha);
  put(68, 4, std::to_string(f.source));
  put(73, 6, f.tval);
  put(80, 3, std::to_string(f.jgg));
  put(84, 3, std::to_string(f.tgg));
  line.replace(87, f.zre.size(), f.zre);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class TemperatureTest : public FreshJobTest {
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

  // Writes <System>.TEM and opens it on its unit.
  void open_tem(const std::string& text) {
    FILE_CLOSE(TEMP_FILE_UNIT);
    const std::string p = dir_.write("Sys.TEM", text);
    ASSERT_EQ(FILE_OPEN_TEXT(TEMP_FILE_UNIT, p, 1), 1);
  }
  // Reads the file written with open_tem for n elements.
  bool read_tem(const std::string& text, int32_t n = 3, bool* input_error = nullptr) {
    open_tem(text);
    return TEMP_READ(TEMP_FILE_UNIT, n, TEMP_REPORT_UNIT, dir_.file("Sys"), input_error);
  }
  // The one temperature object with a system per element, built as the
  // set-up builds it, with the switch on.
  void build(const std::vector<TempElement>& elements) {
    ASSERT_TRUE(TEMP_ALLOCATE(1));
    ASSERT_EQ(TEMP_CREATE(), 1);
    const int32_t n = static_cast<int32_t>(elements.size());
    ASSERT_TRUE(TEMP_SYS_ALLOCATE(1, n));
    for (int32_t i = 1; i <= n; ++i) {
      const TempElement& e = elements[static_cast<size_t>(i - 1)];
      ASSERT_TRUE(TEMP_BUILDSYS(1, i, i, e.key, std::string("Element ") + e.key, true, 0, e.kind, e.up, e.down));
    }
    temp_set_switch(true);
  }
  TEMP_SYSTEM& sys(int32_t i) { return *TEMP_GETSYS(i); }

  std::vector<int> errors() {
    unit_flush_file(err_);
    return message_numbers(err_);
  }
  // Log entries of a kind ("ERROR", "WARNING") containing `text`.
  int log_count(const std::string& kind, const std::string& text) {
    unit_flush_file(log_name_);
    int n = 0;
    std::istringstream in(TempDir::read(log_name_));
    for (std::string l; std::getline(in, l);)
      if (l.find(kind) != std::string::npos && l.find(text) != std::string::npos) ++n;
    return n;
  }

  TempDir dir_;
  std::string err_, wrn_, log_name_;
};

}  // namespace qx::test
