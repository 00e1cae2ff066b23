// Shared set-up of the inflow-element tests: the soil fixture (units,
// messages, log in a temporary folder) with a fresh inflow module, run
// context, series, cycles and slot tables; inflow files of the three
// layouts built line by line; test slots of the quality module, the
// scenarios and the wave that record what they were handed.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "elements/hydrology/design_storm_tables.h"
#include "elements/inflow/inflow.h"
#include "elements/inflow/inflow_quality_ops.h"
#include "elements/soil/soil_fixture.h"
#include "model/cycles.h"
#include "model/system_series.h"
#include "network/run_context.h"
#include "network/scenario_wave_ops.h"
#include "support/column_line.h"

namespace qx::test {

// The column names of the table forms in the order of their table.
inline const std::string kEinFields =
    "KENSYS|CALCMODE|QM|JGG|WGG|TGG|DATEIID|FAKTOR|STOFFKNG|STOFFTYP|STOFFSYSVERWEIS|STOFFQABVERWEIS";

// A table-form file of the version with the record lines.
inline std::string ein_table(const std::string& version, std::initializer_list<std::string> records,
                             const std::string& fields = kEinFields) {
  std::string t = "[SETTINGS]\r\nVERSION=" + version + "\r\n[SYSTEMELEMENT]\r\nFields=" + fields + "\r\nStart=1\r\n";
  for (const std::string& r : records) t += r + "\r\n";
  return t;
}

// A record line of the fixed columns (layouts 1.1 and 1.3).
struct EinFixed {
  std::string key, calcmode = "1", qm = "0", jgg = "0", wgg = "0", tgg = "0", dateiid = "0", faktor = "100",
                   stoffkng = "", stofftyp = "", ref = "", refqab = "1";
  std::string marker = " ";
  std::string line() const {
    ColumnLine c;
    c.chr(1, marker).chr(4, key).num(11, 3, calcmode).num(17, 8, qm).num(26, 3, jgg).num(30, 3, wgg)
        .num(34, 3, tgg).num(40, 8, dateiid).num(49, 5, faktor).chr(57, stoffkng).chr(63, stofftyp)
        .chr(66, ref).num(71, 3, refqab);
    // The table form 1.3 needs the "|" after the key in the skipped columns.
    if (marker == "|") {
      c.l[0] = ' ';
      c.l[7] = '|';
    }
    return c.l;
  }
};

// What the test slots were handed.
struct SlotCall {
  int32_t a = 0, b = 0, c = 0, d = 0;
  float q = 0.0f, v = 0.0f;
  char kind = ' ';
};
struct WaveCall {
  int32_t type = 0, minutes = 0, n = 0, NTP = 0, nform = 0;
  bool routed = true;
  float QB = 0.0f, QMAX = 0.0f;
  std::array<float, 7> PAR{};
};
inline std::vector<SlotCall>& slot_calls() {
  static std::vector<SlotCall> calls;
  return calls;
}
inline std::vector<WaveCall>& wave_calls() {
  static std::vector<WaveCall> calls;
  return calls;
}

class InflowTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    clear_messages();  // a case of a table starts with no messages
    inflow_reset();
    inflow_quality_ops_reset();
    scenario_wave_ops_reset();
    system_series_reset();
    cycles_reset();
    design_storm_tables_reset();
    run_context_reset();
    slot_calls().clear();
    wave_calls().clear();
    error_ = warning_ = false;
  }
  void TearDown() override {
    inflow_reset();
    inflow_quality_ops_reset();
    scenario_wave_ops_reset();
    system_series_reset();
    cycles_reset();
    design_storm_tables_reset();
    run_context_reset();
    SoilTest::TearDown();
  }

  // The file's lines held, and n elements.
  void ein_file(const std::string& text, int32_t n = 1) {
    open(EIN_FILE_UNIT, "Sys.EIN", text);
    EIN_READ_DATASET(EIN_FILE_UNIT);
    ASSERT_TRUE(EIN_ALLOCATE(n));
  }
  // A new record read for the key; its slot in last_.
  bool read(const std::string& key) {
    last_ = EIN_CREATE();
    const RunContext& c = run_context();
    return EIN_READ(last_, last_ + 10, key, EIN_FILE_UNIT, error_, warning_, c.has_jgg, c.has_wgg, c.has_tgg);
  }
  EIN_RECORD& rec(int32_t i = 0) { return *EIN_GET(i > 0 ? i : last_); }

  // Series `number` of value `value` (loaded).
  static void series(std::initializer_list<std::pair<int32_t, float>> numbered) {
    ASSERT_TRUE(ZRE_ALLOCATE(static_cast<int32_t>(numbered.size())));
    int32_t slot = 0;
    for (const auto& [number, value] : numbered) {
      ZRE_DEFINITION d;
      d.number = number;
      d.active = true;
      d.file_name = "s.zre";
      slot = ZRE_NEWSLOT();
      ASSERT_TRUE(ZRE_CREATE(slot, d));
      ZRE_GETRECORD(slot)->VALUE = value;
    }
  }

  // One step on 1 June 12:00, a Friday (weekday 5), of 60 minutes.
  float step(int32_t i, int32_t step_no = 1, int32_t dt = 3600) {
    out_ = {-1.0f, -1.0f, -1.0f};
    out2_ = {-1.0f, -1.0f, -1.0f};
    EXPECT_TRUE(EIN_STEP(i, step_no, dt, 6, 1, 5, 12, EIN_NOUTLETS(), out_, out2_));
    return rec(i).QEIN[0];
  }

  // Test slots that record their calls.
  static void quality_slots() {
    InflowQualityOps& q = inflow_quality_ops();
    q.QUALPAR_FIND_KNG = [](std::string_view code) -> int32_t {
      return code == "NO3" ? 1 : code == "PO4" ? 2 : 0;
    };
    q.QUAL_SETREFERENCE = [](int32_t s, int32_t e, int32_t re, int32_t rq) {
      slot_calls().push_back({s, e, re, rq, 0.0f, 0.0f, 'R'});
    };
    q.QUAL_SETCONC = [](int32_t s, int32_t e, int32_t k, int32_t dt, float q, float v) {
      slot_calls().push_back({s, e, k, dt, q, v, 'C'});
    };
    q.QUAL_SETLOAD = [](int32_t s, int32_t e, int32_t k, int32_t dt, float q, float v) {
      slot_calls().push_back({s, e, k, dt, q, v, 'F'});
    };
  }
  static void wave_slot(float value = 50.0f) {
    scenario_wave_ops().QWELLE_CALC = [value](int32_t type, bool routed, int32_t minutes, int32_t n, float QB,
                                              float QMAX, int32_t NTP, int32_t nform, std::span<const float, 7> PAR) {
      WaveCall w{type, minutes, n, NTP, nform, routed, QB, QMAX, {}};
      for (size_t k = 0; k < 7; ++k) w.PAR[k] = PAR[k];
      wave_calls().push_back(w);
      return value;
    };
  }

  bool error_ = false, warning_ = false;
  int32_t last_ = 0;
  std::array<float, 3> out_{}, out2_{};
};

}  // namespace qx::test
