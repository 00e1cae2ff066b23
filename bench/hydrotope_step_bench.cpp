// Cost of the hydrotope time step per hydrotope and step: one catchment of
// 2000 hydrotopes of three soil layers, read from a generated hydrotope
// file, started, then stepped hour by hour, each step committed. The
// hydrotopes differ as in a real catchment: four soil profiles of four
// soil types, three land uses and slopes from 1 to 12 %; the forcing
// varies from step to step: showers of changing depth, dry spells, the
// evapotranspiration and the air temperature of the hour of the day. Two cases: without flow network, and a flow network
// in which each hydrotope drains to the next (a chain of 2000 surface
// storages). Allocations per step counted.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"
#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_types.h"
#include "network/run_context.h"

namespace {

constexpr int PER_CATCHMENT = 2000;

void put_at(std::string& line, size_t col, size_t w, const std::string& v) {
  if (line.size() < col - 1 + w) line.resize(col - 1 + w, ' ');
  line.replace(col - 1 + w - v.size(), v.size(), v);
}

std::string generate(bool network) {
  std::string t = "[SETTINGS]\r\nVERSION=1.3\r\n[CALCOPTION]\r\nStart=1\r\n";
  std::string s(64, ' ');
  s.replace(3, 4, "A001");
  put_at(s, 31, 6, "1");
  put_at(s, 59, 6, "0.5");
  t += s + "\r\n[HRU]\r\nStart=1\r\n";
  for (int i = 1; i <= PER_CATCHMENT; ++i) {
    std::string l(86, ' ');
    if (i == 1) l.replace(3, 4, "A001");
    put_at(l, 11, 4, std::to_string(1 + (i * 7) % 12) + ".0");
    put_at(l, 16, 6, "0.05");
    put_at(l, 23, 4, std::to_string(1 + i % 4));
    put_at(l, 28, 4, std::to_string(1 + (i / 4) % 3));
    put_at(l, 33, 4, "0");
    put_at(l, 38, 4, "0.0");
    put_at(l, 46, 1, "1");
    put_at(l, 51, 1, "0");
    // In the network: number i, draining to i + 1 and 1 cm lower each.
    put_at(l, 54, 8, network ? std::to_string(0.01 * (PER_CATCHMENT - i)) : "0.0");
    put_at(l, 62, 6, network ? std::to_string(i) : "0");
    put_at(l, 68, 6, network && i < PER_CATCHMENT ? std::to_string(i + 1) : "0");
    put_at(l, 74, 6, "0");
    put_at(l, 80, 6, !network || i == PER_CATCHMENT ? "1" : "0");
    t += l + "\r\n";
  }
  return t;
}

void BM_HydrotopeStep(benchmark::State& state) {
  const bool net = state.range(0) != 0;
  const auto dir = std::filesystem::temp_directory_path() / "qx_hydrotope_step_bench";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "Bench.EFL").string();
  std::ofstream(file, std::ios::binary) << generate(net);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::hydrotope_reset();
  qx::hydrotope_run_reset();
  qx::soil_reset();
  // The soil types and profiles of the example.
  qx::BOA_ALLOCATE(4);
  qx::BOA_CREATE(qx::BOA_NEWID(), 1, "Ss", 3, 1, 40.0f, 110.0f, 420.0f, 12.0f, 60.0f, 0.5f);
  qx::BOA_CREATE(qx::BOA_NEWID(), 2, "Sl2", 3, 2, 56.4f, 172.8f, 459.2f, 12.8f, 64.0f, 0.5f);
  qx::BOA_CREATE(qx::BOA_NEWID(), 3, "Lu", 2, 3, 120.0f, 300.0f, 450.0f, 4.0f, 30.0f, 0.5f);
  qx::BOA_CREATE(qx::BOA_NEWID(), 4, "Ls3", 2, 3, 100.0f, 260.0f, 430.0f, 6.0f, 40.0f, 0.5f);
  qx::BOD_ALLOCATE(4);
  const double d[4][3] = {{0.3, 0.5, 1.0}, {0.3, 0.6, 1.2}, {0.2, 0.4, 0.8}, {0.4, 0.6, 1.0}};
  const int32_t t[4][3] = {{2, 1, 1}, {3, 4, 4}, {2, 4, 3}, {1, 2, 3}};
  for (int32_t p = 0; p < 4; ++p) qx::BOD_CREATE(qx::BOD_NEWID(), p + 1, 3, d[p], t[p]);
  qx::LNZ_ALLOCATE(3);
  qx::LNZ_CREATE(qx::LNZ_NEWID(), 1, 0.8, 90.0, 0, 3.0, 0, 0.0, 25.0, 0, 0, 0, 0.5, 0, 0.0, 0.0);
  qx::LNZ_CREATE(qx::LNZ_NEWID(), 2, 0.5, 60.0, 0, 2.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0);
  qx::LNZ_CREATE(qx::LNZ_NEWID(), 3, 1.5, 100.0, 0, 6.0, 0, 0.0, 8.0, 0, 0, 0, 0.4, 0, 0.0, 0.0);
  qx::LNZ_RUN_START();
  qx::EFL_SETSYSTEM({dir.string() + "/", "Bench", false, false});
  qx::run_context_fill().dtsec = 3600;
  bool ok = qx::FILE_OPEN_TEXT(qx::EFL_UNIT, file, 1) == 1;
  const int32_t n = ok ? qx::EFL_READHRU(qx::EFL_UNIT) : 0;
  ok = ok && qx::EFL_ALLOCATE(n, 1, 43) && qx::EFLSET_ALLOCATE(1);
  bool error = false, warning = false, network = false;
  ok = ok && qx::EFL_AGGREGATE(qx::EFL_UNIT, 1, "A001", 0, 2, 1000.0f, 2000.0f, error, warning, network) && network == net;
  qx::EFL_RATIOS(1, 1000.0f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 0.3f);
  qx::FILE_CLOSE(qx::EFL_UNIT);
  qx::EflStartArgs s;
  s.iezg = 1;
  s.kensys = "A001";
  s.network = net;
  s.bf0run = 0.8;
  s.unvcap = {1.0f, 2.0f, 3.0f};
  ok = ok && qx::EFL_START(s) && s.nhru > 0;
  if (!ok) {
    state.SkipWithError("catchment not set up");
    return;
  }
  qx::EflStepArgs a;
  a.kensys = "A001";
  a.ifirst = s.ifirst;
  a.nslot = s.nhru;
  a.network = net;
  a.dt = 3600;
  a.aktdatum = "20200615 12:00:00";
  a.smuld = {1.0f, 2.0f, 3.0f};
  int64_t step = 0;
  // The first step builds the soil layers' functions (made once per layer
  // object and kept); the allocations are counted over the steps after it.
  a.month = 1;
  a.pbrutto = 0.0;
  a.pnet = 0.0f;
  a.epot = 0.02f;
  a.tair = 8.0f;
  if (!qx::EFL_STEP(a)) state.SkipWithError("first step failed");
  qx::EFL_STATE_WRITE(1, "A001", net, false, s.ifirst, s.nhru);
  const AllocationCount allocs;
  // Showers of 0.2 to 6 mm in one step of three, dry for a day in four.
  std::array<double, 97> rain{};
  for (size_t k = 0; k < rain.size(); ++k) rain[k] = k % 3 == 0 ? 0.2 + 5.8 * static_cast<double>((k * 41) % 97) / 96.0 : 0.0;
  for (auto _ : state) {
    const int64_t hour = step % 24;
    a.month = 1 + static_cast<int32_t>((step / 720) % 12);
    a.pbrutto = (step / 24) % 4 == 3 ? 0.0 : rain[static_cast<size_t>(step % 97)];
    a.pnet = static_cast<float>(a.pbrutto);
    const float day_part = hour >= 6 && hour <= 18 ? static_cast<float>(12 - std::abs(static_cast<int>(hour) - 12)) / 6.0f : 0.0f;
    a.epot = 0.02f + 0.25f * day_part;
    a.tair = 8.0f + 6.0f * day_part;
    a.bflayer = {};
    if (!qx::EFL_STEP(a)) state.SkipWithError("step failed");
    qx::EFL_STATE_WRITE(1, "A001", net, false, s.ifirst, s.nhru);
    ++step;
  }
  allocs.report(state);
  state.counters["time/hydrotope-step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * s.nhru,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hydrotopes"] = s.nhru;
  qx::hydrotope_reset();
  qx::soil_reset();
  qx::unit_table_reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HydrotopeStep)->ArgName("network")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
