// A control-module test: fresh controls, unit table and messages; control
// files of the table layout built from named columns (every other column
// with a valid value) and read through unit 21.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "network/state_vector.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx::test {

// The 29 control columns in the order of the files written here.
inline const std::vector<std::string>& ktr_columns() {
  static const std::vector<std::string> c = {
      "KEY", "AKTIV", "ID", "FKTSTZ", "FKTZEIT", "FKTART",
      "TYP", "SYSZUST", "WEL", "STOFFKEY", "SOLL", "SOLLJGG",
      "ISTCALCMODE", "ISTNZSCHR", "ISTFIXSTART", "ISTFIXEND", "ISTZSCHR", "KOORDX",
      "KOORDY", "BEZXACHSE", "BEZYACHSE", "CALCINTMODE", "CALCINTTYP", "CALCINTFAKTOR",
      "CALCINTDATUM", "CALCINTJGG", "CALCINTWGG", "CALCINTTGG", "BESCHREIBUNG"};
  return c;
}
inline std::vector<std::string> kgrp_columns() {
  std::vector<std::string> c = ktr_columns();
  c.insert(c.end(), {"VORZEICHEN", "KTRKNG", "FAKTOR"});
  return c;
}

using Cols = std::map<std::string, std::string>;

// One record line: the given columns, the others valid (type A on "1ZU",
// evaluated every step, a daily interval from 1 January 2001).
inline std::string ktr_line(const Cols& given, bool group = false) {
  const Cols defaults = {{"KEY", " "}, {"AKTIV", "J"}, {"ID", "1"}, {"FKTSTZ", "J"}, {"FKTZEIT", " "}, {"FKTART", "1"}, {"TYP", "A"}, {"SYSZUST", "1ZU"}, {"WEL", " "}, {"STOFFKEY", " "}, {"SOLL", "0"}, {"SOLLJGG", "0"}, {"ISTCALCMODE", "1"}, {"ISTNZSCHR", "1"}, {"ISTFIXSTART", "01.01"}, {"ISTFIXEND", "31.12"}, {"ISTZSCHR", "1"}, {"KOORDX", "0"}, {"KOORDY", "0"}, {"BEZXACHSE", " "}, {"BEZYACHSE", "m3/s"}, {"CALCINTMODE", "0"}, {"CALCINTTYP", "4"}, {"CALCINTFAKTOR", "1"}, {"CALCINTDATUM", "01.01.2001 00:00"}, {"CALCINTJGG", "0"}, {"CALCINTWGG", "0"}, {"CALCINTTGG", "0"}, {"BESCHREIBUNG", "text"}, {"VORZEICHEN", "+"}, {"KTRKNG", "0"}, {"FAKTOR", "1"}};
  std::string out;
  for (const std::string& c : group ? kgrp_columns() : ktr_columns()) {
    auto it = given.find(c);
    const std::string v = it != given.end() ? it->second : defaults.at(c);
    if (!out.empty()) out += "|";
    out += v;
  }
  return out;
}

inline std::string fields_of(const std::vector<std::string>& cols) {
  std::string f;
  for (const std::string& c : cols) f += (f.empty() ? "" : "|") + c;
  return f;
}

// A table-layout file with [KTR] lines and [KGRP] lines.
inline std::string ktr_file(const std::vector<std::string>& ktr, const std::vector<std::string>& kgrp = {},
                            const std::string& version = "1.3") {
  std::string t = "[SETTINGS]\nVERSION=" + version + "\n[KTR]\nFields=" + fields_of(ktr_columns()) + "\nStart=\n";
  for (const std::string& l : ktr) t += l + "\n";
  t += "[KGRP]\nFields=" + fields_of(kgrp_columns()) + "\nStart=\n";
  for (const std::string& l : kgrp) t += l + "\n";
  return t;
}

class ControlsTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    messages_to_files();
  }
  // The next case of a test: units, messages, controls, cycles and log
  // afresh; what a derived fixture set up stays.
  void reset() {
    unit_table_reset();
    message_reset();
    controls_reset();
    cycles_reset();
    log_reset();
    messages_to_files();
  }
  void messages_to_files() {
    err_ = dir_.file("Sys.err");
    wrn_ = dir_.file("Sys.wrn");
    std::remove(err_.c_str());
    std::remove(wrn_.c_str());
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
  }
  void open(const std::string& text, int32_t unit = 21, const std::string& name = "Sys.KTR") {
    UnitRequest props;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(unit, dir_.write(name, text), props), UnitError::None);
  }
  // Counts the file and allocates as the set-up does; the count.
  int32_t count_and_allocate() {
    const int32_t n = KTR_READ(21, nkakt_, nkbil_, nkpeg_, ngroup_);
    EXPECT_TRUE(KTR_ALLOCATE(n));
    if (nkakt_ > 0) {
      EXPECT_TRUE(KAKT_ALLOCATE(nkakt_));
    }
    if (nkbil_ > 0) {
      EXPECT_TRUE(KBIL_ALLOCATE(nkbil_));
    }
    if (nkpeg_ > 0) {
      EXPECT_TRUE(KPEG_ALLOCATE(nkpeg_));
    }
    if (ngroup_ > 0) {
      EXPECT_TRUE(KGRP_ALLOCATE(ngroup_));
    }
    return n;
  }
  // Reads the elements in order (numbers from 1); false at the first
  // element whose reading fails.
  bool read_elements(const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
      if (!KTR_READELEM(21, keys[i], static_cast<int32_t>(i + 1), false, false, false, nkpeg_ > 0, error_,
                        warning_))
        return false;
    return true;
  }
  // The whole reading: count, allocate, elements, groups.
  bool read(const std::string& text, const std::vector<std::string>& keys) {
    open(text);
    count_and_allocate();
    if (!read_elements(keys)) return false;
    return KGRP_READ(21, false, error_, warning_);
  }
  std::vector<int> errors() {
    unit_flush(7);
    return message_numbers(err_);
  }
  std::vector<int> warnings() {
    unit_flush(8);
    return message_numbers(wrn_);
  }
  TempDir dir_;
  std::string err_, wrn_;
  bool error_ = false, warning_ = false;
  int32_t nkakt_ = 0, nkbil_ = 0, nkpeg_ = 0, ngroup_ = 0;
};

}  // namespace qx::test
