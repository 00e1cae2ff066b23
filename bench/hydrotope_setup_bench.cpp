// Sets up the hydrotopes of a generated project: 100 catchments of 2000
// hydrotopes each, every catchment a chain of hydrotopes (a flow network),
// read from one hydrotope file of layout 1.3. Reports the set-up time and
// the memory held afterwards per hydrotope (records, rating tables and the
// soil-layer objects; the file's lines are released before measuring).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_types.h"

namespace {

constexpr int CATCHMENTS = 100;
constexpr int PER_CATCHMENT = 2000;

// Writes i as three base-36 digits after the letter A, lowest digit last: 35 gives "A00Z", 36
// gives "A010" and 99 gives "A02R". Keys are distinct up to 36^3 = 46656 catchments, then they
// repeat.
std::string key_of(int i) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string k = "A000";
  for (int p = 3; p >= 1; --p, i /= 36) k[static_cast<size_t>(p)] = digits[i % 36];
  return k;
}

// Right-aligns v in the field of w characters that starts at column col, counted from 1, and pads
// a short line with blanks first. With col 62, w 6 and "2000" the text lands in columns 64 to 67.
// A v longer than w would run into the columns to the left of the field.
void put_at(std::string& line, size_t col, size_t w, const std::string& v) {
  if (line.size() < col - 1 + w) line.resize(col - 1 + w, ' ');
  line.replace(col - 1 + w - v.size(), v.size(), v);
}

std::string generate() {
  std::string t = "[SETTINGS]\r\nVERSION=1.3\r\n[CALCOPTION]\r\nStart=1\r\n";
  for (int c = 0; c < CATCHMENTS; ++c) {
    std::string l(64, ' ');
    l.replace(3, 4, key_of(c));
    put_at(l, 31, 6, "1");
    put_at(l, 59, 6, "0.5");
    t += l + "\r\n";
  }
  t += "[HRU]\r\nStart=1\r\n";
  for (int c = 0; c < CATCHMENTS; ++c)
    for (int i = 1; i <= PER_CATCHMENT; ++i) {
      std::string l(86, ' ');
      // Only the first row of a catchment carries its key, so the order of the rows decides where
      // the others belong. replace counts from 0, unlike put_at: the key fills columns 4 to 7.
      if (i == 1) l.replace(3, 4, key_of(c));
      put_at(l, 11, 4, "2.0");
      put_at(l, 16, 6, "0.05");
      put_at(l, 23, 4, "1");
      put_at(l, 28, 4, "1");
      put_at(l, 33, 4, "0");
      put_at(l, 38, 4, "0.0");
      put_at(l, 46, 1, "1");
      put_at(l, 51, 1, i % 2 ? "1" : "0");
      // The heights fall along the chain from 1999.0 to 0.0, while row i names i + 1 as its
      // receiver; the last row names 0, which ends the chain.
      put_at(l, 54, 8, std::to_string(PER_CATCHMENT - i) + ".0");
      put_at(l, 62, 6, std::to_string(i));
      put_at(l, 68, 6, std::to_string(i < PER_CATCHMENT ? i + 1 : 0));
      put_at(l, 74, 6, "0");
      put_at(l, 80, 6, "1");
      t += l + "\r\n";
    }
  return t;
}

struct BenchProject {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_hydrotope_setup_bench";
  // Built from dir, so it has to stay declared after it: members are initialised in order of
  // declaration.
  std::string file = (dir / "Bench.EFL").string();
  BenchProject() {
    std::filesystem::create_directories(dir);
    std::ofstream(file, std::ios::binary) << generate();
    qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
    qx::MSG_SET_UNITS(7, 8);
  }
  ~BenchProject() {
    qx::hydrotope_reset();
    qx::soil_reset();
    qx::unit_table_reset();
    std::filesystem::remove_all(dir);
  }
  // The whole set-up; the number of hydrotopes built (0 on a failure).
  int32_t setup() const {
    qx::hydrotope_reset();
    qx::soil_reset();
    qx::BOA_ALLOCATE(1);
    // Soil type 1, profile 1 and land use 1 are the ones the generated rows refer to, so they are
    // created before the file is read.
    qx::BOA_CREATE(qx::BOA_NEWID(), 1, "", 3, 1, 40.0f, 110.0f, 420.0f, 12.0f, 60.0f, 0.5f);
    qx::BOD_ALLOCATE(1);
    const double d[] = {0.3, 0.5, 1.0};
    const int32_t t[] = {1, 1, 1};
    qx::BOD_CREATE(qx::BOD_NEWID(), 1, 3, d, t);
    qx::LNZ_ALLOCATE(1);
    qx::LNZ_CREATE(qx::LNZ_NEWID(), 1, 0.8, 90.0, 0, 3.0, 0, 0.0, 25.0, 0, 0, 0, 0.5, 0, 0.0, 0.0);
    qx::EFL_SETSYSTEM({dir.string() + "/", "Bench", false, false});
    if (qx::FILE_OPEN_TEXT(qx::EFL_UNIT, file, 1) != 1) return 0;
    const int32_t n = qx::EFL_READHRU(qx::EFL_UNIT);
    if (!qx::EFL_ALLOCATE(n, CATCHMENTS, 43) || !qx::EFLSET_ALLOCATE(CATCHMENTS)) return 0;
    for (int c = 0; c < CATCHMENTS; ++c) {
      bool error = false, warning = false, network = false;
      // A catchment that comes back without a flow network counts as a failure too, because every
      // generated one is a chain.
      if (!qx::EFL_AGGREGATE(qx::EFL_UNIT, c + 1, key_of(c), 0, 2, 1000.0f, 2000.0f, error, warning, network) ||
          !network) {
        // The messages are flushed to disk first, so that the stream opened next can read them.
        qx::unit_flush_file((dir / "Bench.err").string());
        std::ifstream in(dir / "Bench.err");
        std::cerr << "catchment " << key_of(c) << " not set up:\n"
                  << in.rdbuf();
        return 0;
      }
    }
    // Closed before returning, since the caller measures the memory right afterwards and the
    // file's lines must not be part of it.
    qx::FILE_CLOSE(qx::EFL_UNIT);
    return qx::EFL_N();
  }
};

// state.range(0) = 1: the file (about 18 MB) is held in memory instead of
// being read through the unit table's window (files above 8 MiB).
void BM_HydrotopeSetup(benchmark::State& state) {
  const BenchProject project;
  // Raises the limit to 64 MiB, well above the file's size, and has to come before setup opens the
  // file.
  if (state.range(0) == 1) qx::unit_table_set_streaming(int64_t{64} << 20, 256 << 10);
  int32_t n = 0;
  double bytes = 0.0;
  for (auto _ : state) {
    qx::hydrotope_reset();
    qx::soil_reset();
    qx::FILE_CLOSE(qx::EFL_UNIT);
    // Taken after the resets, so that hydrotopes and soils of an earlier set-up do not enter the
    // baseline.
    const size_t before = mallinfo2().uordblks;
    n = project.setup();
    // Both readings are unsigned; converting them before the subtraction keeps a drop in memory
    // from wrapping to a huge number.
    bytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    if (n != CATCHMENTS * PER_CATCHMENT) state.SkipWithError("hydrotopes not set up");
    benchmark::DoNotOptimize(n);
  }
  state.counters["hydrotopes"] = n;
  state.counters["bytes/hydrotope"] = n > 0 ? bytes / n : 0.0;
}
BENCHMARK(BM_HydrotopeSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
