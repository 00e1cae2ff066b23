// Common set-up of the objective and balance tests: the shipped domain
// catalogue, the state vector, the log on unit 46 and English messages; a
// writer of objectives-file records and a direct maker of objectives.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "model/balances.h"
#include "model/cycles.h"
#include "model/objectives.h"
#include "network/state_vector.h"
#include "support/message_numbers.h"
#include "tests/model/model_fixture.h"

namespace qx::test {

// One record of the objectives file; the defaults give an active objective
// of lower kind 1 and upper kind 2 that read without a message.
struct ZieRec {
  char col1 = ' ';
  std::string key = "T001";
  char aktiv = 'J';
  char maxtab = ' ';
  std::string zust = "VOL";
  int fkt1 = 1;
  std::string soll1 = "0";
  int jgg1 = 0, wgg1 = 0, tgg1 = 0;
  std::string gew1 = "1", expo1 = "1", abw1 = "1";
  int fkt2 = 2;
  std::string soll2 = "100";
  int jgg2 = 0, wgg2 = 0, tgg2 = 0;
  std::string gew2 = "1", expo2 = "1", abw2 = "1";
  char liter = ' ';
  std::string stoff;
  std::string file;
};

// Right-aligns `v` in columns col..col+w-1 of `line`.
inline void put_at(std::string& line, size_t col, size_t w, const std::string& v) {
  if (line.size() < col + w) line.resize(col + w, ' ');
  const std::string t = v.size() > w ? v.substr(0, w) : std::string(w - v.size(), ' ') + v;
  line.replace(col - 1, w, t);
}

// The record in the long layout (true) or the short one.
inline std::string zie_line(const ZieRec& r, bool long_layout = true) {
  std::string l(120, ' ');
  l[0] = r.col1;
  l.replace(3, 4, (r.key + "    ").substr(0, 4));
  l[8] = r.aktiv;
  l[11] = r.maxtab;
  l.replace(12, 3, (r.zust + "   ").substr(0, 3));
  const int fkt[2] = {r.fkt1, r.fkt2};
  const std::string soll[2] = {r.soll1, r.soll2}, gew[2] = {r.gew1, r.gew2}, expo[2] = {r.expo1, r.expo2},
                    abw[2] = {r.abw1, r.abw2};
  const int jgg[2] = {r.jgg1, r.jgg2}, wgg[2] = {r.wgg1, r.wgg2}, tgg[2] = {r.tgg1, r.tgg2};
  for (int g = 0; g < 2; ++g) {
    const size_t b = g == 0 ? 18 : 61;
    put_at(l, b, 4, std::to_string(fkt[g]));
    put_at(l, b + 5, 8, soll[g]);
    put_at(l, b + 14, 3, std::to_string(jgg[g]));
    put_at(l, b + 18, 3, std::to_string(wgg[g]));
    put_at(l, b + 22, 3, std::to_string(tgg[g]));
    put_at(l, b + 26, 3, gew[g]);
    put_at(l, b + 30, 3, expo[g]);
    put_at(l, b + 34, 8, abw[g]);
  }
  if (long_layout) {
    l[104] = r.liter;
    l.replace(108, 4, (r.stoff + "    ").substr(0, 4));
    l.replace(114, r.file.size(), r.file);
  } else {
    l.replace(103, r.file.size(), r.file);
  }
  return l;
}

class ObjectiveTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    LOG_INIT();
    int32_t unit = 46;
    log_name_ = dir_.file("Sys.log");
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
  }
  // Writes the objectives file and opens it on unit 24.
  void zie_file(const std::vector<std::string>& records, const std::string& version = "1.1") {
    std::string text = "[SETTINGS]\r\nVERSION=" + version + "\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    FILE_CLOSE(24);
    ASSERT_EQ(FILE_OPEN_TEXT(24, dir_.write("Sys.ZIE", text), 1), 1);
  }
  // Counts, allocates and reads the objectives of the given elements.
  bool read_all(const std::vector<std::string>& keys, bool& error, bool& warning) {
    int32_t m = 0;
    const int32_t n = ZIEL_COUNT(24, m);
    if (!ZIEL_ALLOCATE(n, m)) return false;
    for (const std::string& k : keys) {
      int32_t kind = 0;
      if (!ZIEL_READ(24, kind, k, error, warning, false, false, false)) return false;
    }
    return true;
  }
  std::string log_text() {
    unit_flush(46);
    return TempDir::read(log_name_);
  }
  std::vector<int> error_numbers() {
    unit_table_reset();
    return message_numbers(err_);
  }
  std::vector<int> warning_numbers() {
    unit_table_reset();
    return message_numbers(dir_.file("Sys.wrn"));
  }
  std::string log_name_;
};

// Objectives made directly in the container, judging the inflow slot "1ZU"
// of the state vector (its value: the actual value A).
class EvalTest : public ObjectiveTest {
 protected:
  void allocate(int32_t n) { ASSERT_TRUE(ZIEL_ALLOCATE(n, 0)); }
  ZIEL_RECORD& add(const std::string& key, int fkt1, float soll1, int fkt2, float soll2) {
    ObjectiveState& s = objective_state();
    const int32_t i = s.ZIELCONT.NEWID();
    ZIEL_RECORD* z = s.ZIELCONT.CREATE(i);
    s.ZIELCONT.set_key(i, key);
    z->KENSYS = key;
    z->SYSZUST = "1ZU";
    z->FKT = {fkt1, fkt2};
    z->SOLLWERT = {soll1, soll2};
    z->GEWICHT = {1.0f, 1.0f};
    z->EXPO = {1.0f, 1.0f};
    z->ABW = {1.0f, 1.0f};
    z->LAKTIV = true;
    z->ISTD = state_vector_state().slot_1zu;
    z->value_found = true;
    return *z;
  }
  // One pass with actual value A and inflow Q at a date.
  void pass(const std::string& key, float A, float Q = 0.0f, const std::string& date = "20010101 01:00:00",
            float tol = 0.001f) {
    ZUST_SETINFLOW(A);
    ASSERT_TRUE(ZIEL_EVAL(date, 1, 1, 3, 1, tol, key, Q));
  }
};

}  // namespace qx::test
