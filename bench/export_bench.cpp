// Writing 5,000,000 values of a 5-minute series from memory into a file
// through the export dispatcher, one case per format, against a plain loop
// that writes the same lines: the calendar fields computed from the same
// double, the value formatted with std::to_chars, the line gathered in one
// buffer and written once per 64 KiB (REG and M_D a line per hour of twelve
// values, SET a block per day, the PI XML events and the section XML value
// lines one line per value). "ratio" is export time ÷ plain time
// (the target is at most 3), "allocs/value" the allocations of the export
// call per value written. Each repetition runs both one after the other, and
// the repetitions report their median, so a load on the machine falls on
// both alike.
#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_module.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kUnit = 77;

std::filesystem::path bench_dir() {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "qx_export_bench";
  std::filesystem::create_directories(p);
  return p;
}

struct Series {
  std::vector<double> dates;
  std::vector<float> values;
  Series() {
    dates.resize(kValues);
    values.resize(kValues);
    const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
    for (int32_t i = 0; i < kValues; ++i) {
      dates[i] = t0 + static_cast<double>(i) * 5.0 / 60.0;
      values[i] = static_cast<float>(i % 2000) * 0.137f;
    }
  }
};

// Calendar fields of a date (hours since 1601-01-01), to the minute.
struct Fields {
  int year, month, day, hour, minute;
};
Fields fields_of(double hours) {
  const int64_t minutes = static_cast<int64_t>(std::llround(hours * 60.0));
  int64_t days = minutes / 1440;
  const int64_t in_day = minutes % 1440;
  // Days from 1601-01-01 to days from 0000-03-01 (the civil-date algorithm).
  days += 584694;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d, static_cast<int>(in_day / 60), static_cast<int>(in_day % 60)};
}

void digits(std::string& b, int v, int w, char fill) {
  char t[16];
  const auto r = std::to_chars(t, t + 16, v);
  const int n = static_cast<int>(r.ptr - t);
  for (int k = n; k < w; ++k) b.push_back(fill);
  b.append(t, static_cast<size_t>(n));
}

// The value right-aligned in w columns with d decimals, or left-adjusted.
void number(std::string& b, float v, int w, int d, bool left = false) {
  char t[64];
  const auto r = std::to_chars(t, t + 64, v, std::chars_format::fixed, d);
  const int n = static_cast<int>(r.ptr - t);
  if (!left)
    for (int k = n; k < w; ++k) b.push_back(' ');
  b.append(t, static_cast<size_t>(n));
  if (left)
    for (int k = n; k < w; ++k) b.push_back(' ');
}

void plain_line(std::string& b, int32_t code, double date, float v) {
  const Fields f = fields_of(date);
  switch (code) {
    case qx::TS_FORMAT_ZRE:
      digits(b, f.year, 4, '0'), digits(b, f.month, 2, '0'), digits(b, f.day, 2, '0'), b.push_back(' ');
      digits(b, f.hour, 2, '0'), b.push_back(':'), digits(b, f.minute, 2, '0'), b.push_back(' ');
      number(b, v, 14, 5);
      break;
    case qx::TS_FORMAT_UVF:
      digits(b, f.year % 100, 2, '0'), digits(b, f.month, 2, '0'), digits(b, f.day, 2, '0');
      digits(b, f.hour, 2, '0'), digits(b, f.minute, 2, '0');
      number(b, v, 10, 2);
      break;
    case qx::TS_FORMAT_MER:
      b.append("   0   0   0 ");
      number(b, v, 12, 3);
      b.append("    0 ");
      digits(b, f.year, 4, ' '), digits(b, f.month, 2, ' '), digits(b, f.day, 2, ' ');
      digits(b, f.hour, 2, ' '), digits(b, f.minute, 2, ' ');
      break;
    case qx::TS_FORMAT_AQZ:
      digits(b, f.day, 2, '0'), b.push_back('.'), digits(b, f.month, 2, '0'), b.push_back('.');
      digits(b, f.year, 4, '0'), b.push_back(' '), digits(b, f.hour, 2, '0'), b.push_back(':');
      digits(b, f.minute, 2, '0'), b.append(":00 ");
      number(b, v, 0, 2, true);
      break;
    case qx::TS_FORMAT_FEWS:
      b.append("        <event date=\"");
      digits(b, f.year, 4, '0'), b.push_back('-'), digits(b, f.month, 2, '0'), b.push_back('-');
      digits(b, f.day, 2, '0'), b.append("\" time=\""), digits(b, f.hour, 2, '0'), b.push_back(':');
      digits(b, f.minute, 2, '0'), b.append(":00\" value=\"");
      number(b, v, 0, 2, true);
      b.append("\"/>");
      break;
    case qx::TS_FORMAT_QUELIXVAR:
      b.append("  1\t");
      number(b, v, 20, 2);
      break;
    default:  // URBS
      number(b, v, 50, 2, true);
      break;
  }
  b.push_back('\n');
}

// Iw of an integer: asterisks when it does not fit.
void int_field(std::string& b, int64_t v, int w) {
  char t[24];
  const auto r = std::to_chars(t, t + 24, v);
  const int n = static_cast<int>(r.ptr - t);
  if (n > w) {
    b.append(static_cast<size_t>(w), '*');
    return;
  }
  b.append(static_cast<size_t>(w - n), ' ');
  b.append(t, static_cast<size_t>(n));
}

// The lines of one clock hour of twelve values (REG and M_D).
void plain_hour(std::string& b, int32_t code, const double* d, const float* v) {
  const Fields f = fields_of(d[0]);
  float sum = 0.0f;
  for (int k = 0; k < 12; ++k) sum += v[k];
  if (!(sum > 0.0f)) return;
  const double factor = code == qx::TS_FORMAT_REG ? 1000.0 : 100.0;
  if (code == qx::TS_FORMAT_REG) {
    b.append("ST01 ");
    digits(b, f.day, 2, ' '), b.push_back(' '), digits(b, f.month, 2, ' '), b.push_back(' ');
    digits(b, f.year, 4, ' '), b.append("   "), digits(b, f.hour, 2, ' ');
  } else {
    b.append("ST001");
    digits(b, f.day, 2, ' '), digits(b, f.month, 2, ' '), digits(b, f.year, 4, ' '), digits(b, f.hour, 2, ' ');
    b.append(" 0 0 ");
  }
  for (int k = 0; k < 12; ++k) int_field(b, std::llround(static_cast<double>(v[k]) * factor), 5);
  b.push_back('\n');
}

// The block of one day of 288 values (SET): each hour's cell its last value.
void plain_day(std::string& b, const double* d, const float* v) {
  const Fields f = fields_of(d[0]);
  b.append("ST01");
  b.append(28, ' ');
  digits(b, f.year, 4, '0'), digits(b, f.month, 2, '0'), digits(b, f.day, 2, '0'), b.push_back('\n');
  for (int row = 0; row < 3; ++row) {
    for (int h = row * 8; h < row * 8 + 8; ++h) number(b, v[h * 12 + 11], 9, 3);
    b.push_back('\n');
  }
}

double write_plain(const Series& s, const std::string& path, int32_t code) {
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string b;
  b.reserve(70 * 1024);
  const int32_t step = code == qx::TS_FORMAT_REG || code == qx::TS_FORMAT_M_D ? 12 : code == qx::TS_FORMAT_SET ? 288 : 1;
  for (int32_t i = 0; i + step <= kValues; i += step) {
    if (step == 12) {
      plain_hour(b, code, &s.dates[i], &s.values[i]);
    } else if (step == 288) {
      plain_day(b, &s.dates[i], &s.values[i]);
    } else {
      plain_line(b, code, s.dates[i], s.values[i]);
    }
    if (b.size() >= 64 * 1024) {
      std::fwrite(b.data(), 1, b.size(), f);
      b.clear();
    }
  }
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double write_export(const Series& s, const std::string& path, int32_t code, uint64_t& allocations) {
  qx::ZRE_EXPORT_OPTS opts;
  opts.station = code == qx::TS_FORMAT_M_D ? "ST001" : "ST01";
  const auto t0 = std::chrono::steady_clock::now();
  qx::FILE_OPEN_TEXT(kUnit, path, 3);
  const uint64_t before = g_allocations;
  int32_t last = kValues;
  qx::ZRE_EXPORT_WRITE(opts, false, 1, last, kUnit, code, kValues, s.dates, s.values);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_export(benchmark::State& state, int32_t code) {
  const std::filesystem::path dir = bench_dir();
  const std::string out = (dir / "EXPORT.TXT").string(), plain = (dir / "PLAIN.TXT").string();
  const Series s;
  for (auto _ : state) {
    uint64_t allocations = 0;
    const double export_s = write_export(s, out, code, allocations);
    const double plain_s = write_plain(s, plain, code);
    state.SetIterationTime(export_s);
    state.counters["export_s"] = export_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = export_s / plain_s;
    state.counters["ns_per_value"] = export_s * 1e9 / kValues;
    state.counters["allocs/value"] = static_cast<double>(allocations) / kValues;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_export, ZRE, qx::TS_FORMAT_ZRE)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, UVF, qx::TS_FORMAT_UVF)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, MER, qx::TS_FORMAT_MER)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, AQZ, qx::TS_FORMAT_AQZ)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, URBS, qx::TS_FORMAT_URBS)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, REG, qx::TS_FORMAT_REG)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, M_D, qx::TS_FORMAT_M_D)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, SET, qx::TS_FORMAT_SET)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, FEWS, qx::TS_FORMAT_FEWS)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export, QUELIXVAR, qx::TS_FORMAT_QUELIXVAR)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
