// A cycle-module test: fresh module, unit table and messages; cycle files
// written into a temporary folder and read through their units; the
// numbers of the errors and warnings written.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/unit_table.h"
#include "model/cycles.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

class CyclesTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    wrn_ = dir_.file("Sys.wrn");
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
  }

  // Connects the text as file `name` on `unit` for reading.
  void open(int32_t unit, const std::string& name, const std::string& text) {
    UnitRequest props;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(unit, dir_.write(name, text), props), UnitError::None);
  }
  bool read_jgg(const std::string& text) {
    open(26, "Sys.JGG", text);
    const bool ok = JGG_READ(26, error_);
    flush();
    return ok;
  }
  bool read_wgg(const std::string& text) {
    open(27, "Sys.WGG", text);
    const bool ok = WGG_READ(27, error_, warning_);
    flush();
    return ok;
  }
  bool read_tgg(const std::string& text) {
    open(25, "Sys.TGG", text);
    const bool ok = TGG_READ(25, error_, warning_);
    flush();
    return ok;
  }
  void flush() {
    unit_flush(7);
    unit_flush(8);
  }
  std::vector<int> errors() const { return message_numbers(err_); }
  std::vector<int> warnings() const { return message_numbers(wrn_); }

  TempDir dir_;
  std::string err_, wrn_;
  bool error_ = false, warning_ = false;
};

// Blank-padded fields of the cycle layouts.
inline std::string right(const std::string& s, size_t w) {
  return s.size() >= w ? s.substr(0, w) : std::string(w - s.size(), ' ') + s;
}

// First line of an annual cycle: kind digit (col 3), number (4-6), letter
// (7), day (10-11), month (13-14), value (16-20).
inline std::string jgg_first(char kind, int number, char letter, const std::string& day, const std::string& month,
                             const std::string& value) {
  return std::string("  ") + kind + right(std::to_string(number), 3) + letter + "  " + right(day, 2) + " " +
         right(month, 2) + " " + right(value, 5) + "\n";
}

// A further point line: no number, day, month, value.
inline std::string jgg_point(const std::string& day, const std::string& month, const std::string& value) {
  return std::string(9, ' ') + right(day, 2) + " " + right(month, 2) + " " + right(value, 5) + "\n";
}

// A weekly line: number (4-6) and seven factors of 5 columns from column 10.
inline std::string wgg_line(int number, const std::vector<std::string>& f) {
  std::string s = "   " + right(std::to_string(number), 3) + "   ";
  for (const std::string& v : f) s += right(v, 5);
  return s + "\n";
}

// A daily line: number in columns 4-5 (blank for 0), then six groups of
// " hh mm ffff".
inline std::string tgg_line(int number, int first_hour, const std::vector<std::string>& f) {
  std::string s = "   " + (number == 0 ? std::string("  ") : right(std::to_string(number), 2)) + "  ";
  for (size_t g = 0; g < f.size(); ++g) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d 00 ", first_hour + static_cast<int>(g));
    s += buf + right(f[g], 4);
  }
  return s + "\n";
}

// A whole daily statement of four lines with one factor for every hour.
inline std::string tgg_statement(int number, const std::string& factor) {
  std::string s;
  for (int line = 0; line < 4; ++line)
    s += tgg_line(line == 0 ? number : 0, 6 * line, std::vector<std::string>(6, factor));
  return s;
}

inline DATE_VALUE day_1990(int32_t month, int32_t day) { return DATE_JOIN(1990, month, day, 0, 0); }

}  // namespace qx::test
