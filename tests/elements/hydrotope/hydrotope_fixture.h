// Shared set-up of the hydrotope tests: the soil fixture plus a fresh
// hydrotope module; soil types 1 (WP 40, FK 110) and 2 (WP 60, FK 200);
// soil profiles 1 (0.3, 0.5, 1.0 m of type 1) and 2 (0.4 m of type 2 on
// 1.6 m of type 1); land uses 1 (Kst 25) and 2 (Kst 10), both rooting to
// 0.8 m; the writing of hydrotope files in their fixed columns; and the
// records and arguments of hydrotope runs.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_fixture.h"
#include "network/run_context.h"
#include "support/temp_dir.h"

namespace qx::test {

// One hydrotope line of layout "1.3" (columns as the file defines them).
struct HruText {
  std::string key;
  std::string slope = "1.0";    // [%]
  std::string share = "100.0";  // [%]
  int bod = 1, lnz = 1, irr = 0;
  std::string z = "0.0";
  int id = 0, down = 0, qext = 0, outlet = 1, channel = 0;
  std::vector<int> branch;
};

// `v` right-aligned in columns col..col+w-1 of `line`.
inline void put_at(std::string& line, size_t col, size_t w, const std::string& v) {
  if (line.size() < col - 1 + w) line.resize(col - 1 + w, ' ');
  line.replace(col - 1 + w - v.size(), v.size(), v);
}

inline std::string hru_line(const HruText& h) {
  std::string l(86, ' ');
  l.replace(3, h.key.size(), h.key);
  put_at(l, 11, 4, h.slope);
  put_at(l, 16, 6, h.share);
  put_at(l, 23, 4, std::to_string(h.bod));
  put_at(l, 28, 4, std::to_string(h.lnz));
  put_at(l, 33, 4, std::to_string(h.irr));
  put_at(l, 38, 4, "0.0");
  put_at(l, 46, 1, "1");
  put_at(l, 51, 1, std::to_string(h.channel));
  put_at(l, 54, 8, h.z);
  put_at(l, 62, 6, std::to_string(h.id));
  put_at(l, 68, 6, std::to_string(h.down));
  put_at(l, 74, 6, std::to_string(h.qext));
  put_at(l, 80, 6, std::to_string(h.outlet));
  for (size_t j = 0; j < h.branch.size(); ++j) put_at(l, 87 + 6 * j, 6, std::to_string(h.branch[j]));
  return l;
}

// A settings line: key, then branches on, branch count, free branching.
inline std::string settings_line(const std::string& key, int branches, int maxbranches, int free) {
  std::string l(64, ' ');
  l.replace(3, key.size(), key);
  put_at(l, 10, 6, std::to_string(branches));
  put_at(l, 17, 6, std::to_string(maxbranches));
  put_at(l, 24, 6, std::to_string(free));
  put_at(l, 31, 6, "1");
  put_at(l, 59, 6, "0.5");
  return l;
}

// A file of version 1.3 with the given settings and hydrotope lines.
inline std::string efl13(const std::vector<std::string>& settings, const std::vector<std::string>& hrus) {
  std::string t = "[SETTINGS]\r\nVERSION=1.3\r\n[CALCOPTION]\r\nStart=1\r\n";
  for (const std::string& s : settings) t += s + "\r\n";
  t += "[HRU]\r\nStart=1\r\n";
  for (const std::string& h : hrus) t += h + "\r\n";
  return t;
}

// The lines of the file at `path`, without their line ends.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  const std::string t = TempDir::read(path);
  for (size_t p = 0, q; (q = t.find('\n', p)) != std::string::npos; p = q + 1) out.push_back(t.substr(p, q - p));
  return out;
}

// Field k (0 = Upstream) of a water-balance row: 12 characters after the
// 14-character head.
inline std::string balance_row_field(const std::string& row, size_t k) { return row.substr(14 + 13 * k, 12); }

// Start arguments of catchment 1 (`key`) at `bf0run` of field capacity.
inline EflStartArgs hydrotope_start_args(std::string_view key, double bf0run, bool network = false,
                                         std::array<float, 3> unvcap = {}) {
  EflStartArgs a;
  a.iezg = 1;
  a.kensys = key;
  a.network = network;
  a.bf0run = bf0run;
  a.unvcap = unvcap;
  return a;
}

// Step arguments of catchment `key`, `nslot` slots from `first`: a step of
// `dt` seconds on 15 June (weekday 1) dated `date`.
inline EflStepArgs june_step_args(std::string_view key, int32_t first, int32_t nslot, int32_t dt,
                                  std::string_view date) {
  EflStepArgs a;
  a.kensys = key;
  a.ifirst = first;
  a.nslot = nslot;
  a.dt = dt;
  a.aktdatum = date;
  a.month = 6;
  a.day = 15;
  a.weekday = 1;
  return a;
}

// Fresh run values and n records of kind 2 for catchment 1, built in slots
// 1 .. n; `complete(line, i)` fills in the rest of record i's line first.
template <class Complete>
bool build_records(int32_t n, Complete complete) {
  hydrotope_run_reset();
  if (!EFL_ALLOCATE(n, 1, 43)) return false;
  for (int32_t i = 1; i <= n; ++i) {
    EflLine a;
    a.slot = a.iefl = EFL_NEWID();
    a.iezg = 1;
    a.hrukind = 2;
    complete(a, i);
    if (EFL_BUILDHRU(a) != 1) return false;
  }
  return true;
}

// The first `layers` layers of `h`: 0.5 m of WP 100, FK 300, GPV 450.
inline void uniform_layers(EFL_RECORD& h, int32_t layers) {
  for (size_t l = 0; l < static_cast<size_t>(layers); ++l) {
    h.DICKE[l] = 0.5f;
    h.WP[l] = 100.0f;
    h.FK[l] = 300.0f;
    h.GPV[l] = 450.0f;
  }
}

// Slots 1 .. n are catchment 1's hydrotopes.
inline void catchment_one_slots(int32_t n) {
  hydrotope_state().first_slot[1] = 1;
  hydrotope_state().slot_count[1] = n;
}

class HydrotopeTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    ASSERT_TRUE(BOA_ALLOCATE(2));
    ASSERT_TRUE(BOA_CREATE(BOA_NEWID(), 1, "", 3, 1, 40.0f, 110.0f, 420.0f, 12.0f, 60.0f, 0.5f));
    ASSERT_TRUE(BOA_CREATE(BOA_NEWID(), 2, "", 3, 2, 60.0f, 200.0f, 450.0f, 5.0f, 30.0f, 0.5f));
    ASSERT_TRUE(BOD_ALLOCATE(2));
    const std::vector<double> d = {0.3, 0.5, 1.0};
    const std::vector<int32_t> t = {1, 1, 1};
    ASSERT_TRUE(BOD_CREATE(BOD_NEWID(), 1, 3, d, t));
    const std::vector<double> d2 = {0.4, 1.6};
    const std::vector<int32_t> t2 = {2, 1};
    ASSERT_TRUE(BOD_CREATE(BOD_NEWID(), 2, 2, d2, t2));
    ASSERT_TRUE(LNZ_ALLOCATE(2));
    ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 1, 0.8, 90.0, 0, 3.0, 0, 0.0, 25.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
    ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 2, 0.8, 90.0, 0, 3.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
    EFL_SETSYSTEM({dir_.path().string() + "/", "Sys", false, false});
  }

  // A fresh hydrotope module (and irrigation), messages emptied.
  void fresh(bool irrigation = false) {
    hydrotope_reset();
    irrigation_reset();
    crop_water_reset();
    clear_messages();
    EFL_SETSYSTEM({dir_.path().string() + "/", "Sys", irrigation, false});
  }
  // One irrigation object of type 2 serving `area_per_day` ha a day, with
  // steps of one day.
  void irrigation_object(float area_per_day, int32_t type = 2) {
    run_context_fill().dtsec = 86400;
    cwr_set_environment(0);
    ASSERT_TRUE(IRR_ALLOCATE(1));
    IRR_RECORD* o = nullptr;
    ASSERT_TRUE(IRR_NEW(o));
    IRR_SET(*o, 1, true, type, 0.8f, area_per_day, 24.0f, 1000.0f, 1, 1.0f, 1, 1.0f);
    irr_state().n = 1;
  }
  // Opens the hydrotope file on its unit and makes the containers for its
  // lines and `ncatch` catchments.
  void load(const std::string& text, int32_t ncatch = 1) {
    FILE_CLOSE(EFL_UNIT);
    open(EFL_UNIT, "Sys.EFL", text);
    const int32_t n = EFL_READHRU(EFL_UNIT);
    ASSERT_TRUE(EFL_ALLOCATE(n, ncatch, 43));
    ASSERT_TRUE(EFLSET_ALLOCATE(ncatch));
  }
  // The catchment's set-up: area 100 ha, flow length 1000 m, method 2.
  bool aggregate(const std::string& key, int32_t iezg = 1, int32_t profile_layers = 0) {
    error_ = warning_ = network_ = false;
    return EFL_AGGREGATE(EFL_UNIT, iezg, key, profile_layers, 2, 100.0f, 1000.0f, error_, warning_, network_);
  }
  // The catchment's hydrotopes in slot order.
  std::vector<EFL_RECORD*> hydrotopes(int32_t iezg = 1) {
    int32_t first = 0, n = 0;
    EFL_RANGE(iezg, first, n);
    std::vector<EFL_RECORD*> out;
    for (int32_t i = first; i < first + n; ++i) out.push_back(EFL_GET(i));
    return out;
  }

  bool error_ = false, warning_ = false, network_ = false;
};

}  // namespace qx::test
