// The EXPORT job on a binary series of 5,000,000 values of a 5-minute series
// into ZRE, the values as read and times a factor of 2, against a plain loop
// that reads the same records of the file (in pieces of 64 KiB) and writes
// the same lines (calendar fields from the same double, the value formatted
// with std::to_chars, the lines gathered and written per 64 KiB). "ratio" is
// job time ÷ plain time (the target is at most 3), "ns_per_value" the job's
// cost per value. Each repetition runs both one after the other, and the
// repetitions report their median, so a load on the machine falls on both
// alike.
#include <benchmark/benchmark.h>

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
#include "formats/export/export_job.h"
#include "formats/export/export_module.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kUnit = 77;
constexpr size_t kRecord = 12;  // a date (double) and a value (single)

std::filesystem::path bench_dir() {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "qx_export_job_bench";
  std::filesystem::create_directories(p);
  return p;
}

// The input series, written once.
std::string input_series(const std::filesystem::path& dir) {
  const std::string path = (dir / "INPUT.BIN").string();
  std::vector<double> d(kValues);
  std::vector<float> v(kValues);
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kValues; ++i) {
    d[i] = t0 + static_cast<double>(i) * 5.0 / 60.0;
    v[i] = static_cast<float>(i % 2000) * 0.137f;
  }
  qx::BIN_WRITESERIES(kUnit, path, false, kValues, d, v);
  qx::FILE_CLOSE(kUnit);
  return path;
}

struct Fields {
  int year, month, day, hour, minute;
};
// Calendar fields of a date (hours since 1601-01-01), to the minute.
Fields fields_of(double hours) {
  const int64_t minutes = static_cast<int64_t>(std::llround(hours * 60.0));
  int64_t days = minutes / 1440;
  const int64_t in_day = minutes % 1440;
  days += 584694;  // days from 0000-03-01 (the civil-date algorithm)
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

void digits(std::string& b, int v, int w) {
  char t[16];
  const auto r = std::to_chars(t, t + 16, v);
  for (int k = static_cast<int>(r.ptr - t); k < w; ++k) b.push_back('0');
  b.append(t, r.ptr);
}

// The ZRE line of one value: YYYYMMDD HH:MM, a blank and F14.5.
void zre_line(std::string& b, double date, float v) {
  const Fields f = fields_of(date);
  digits(b, f.year, 4), digits(b, f.month, 2), digits(b, f.day, 2), b.push_back(' ');
  digits(b, f.hour, 2), b.push_back(':'), digits(b, f.minute, 2), b.push_back(' ');
  char t[64];
  const auto r = std::to_chars(t, t + 64, v, std::chars_format::fixed, 5);
  for (int k = static_cast<int>(r.ptr - t); k < 14; ++k) b.push_back(' ');
  b.append(t, r.ptr);
  b.push_back('\n');
}

double run_plain(const std::string& in, const std::string& out, float factor) {
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* src = std::fopen(in.c_str(), "rb");
  std::FILE* dst = std::fopen(out.c_str(), "wb");
  std::vector<char> piece(64 * 1024 / kRecord * kRecord);
  std::string b;
  b.reserve(70 * 1024);
  std::fseek(src, static_cast<long>(kRecord), SEEK_SET);  // the header record
  size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), src)) >= kRecord) {
    for (size_t k = 0; k + kRecord <= got; k += kRecord) {
      double d = 0.0;
      float v = 0.0f;
      std::memcpy(&d, &piece[k], 8);
      std::memcpy(&v, &piece[k + 8], 4);
      zre_line(b, d, factor == 1.0f ? v : factor * v);
      if (b.size() >= 64 * 1024) {
        std::fwrite(b.data(), 1, b.size(), dst);
        b.clear();
      }
    }
  }
  std::fwrite(b.data(), 1, b.size(), dst);
  std::fclose(dst);
  std::fclose(src);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_job(const std::string& in, const std::string& out, float factor) {
  qx::TVARIA_LET_STRING(1, in);
  qx::TVARIA_LET_STRING(2, out);
  qx::ExportJob* job = qx::TEXPORT_GET(1);
  job->Factor = factor;
  const auto t0 = std::chrono::steady_clock::now();
  qx::TEXPORT_PROCESS(1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_export_job(benchmark::State& state, float factor) {
  const std::filesystem::path dir = bench_dir();
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);  // the job's temporary names lie here
  const std::string in = input_series(dir);
  const std::string out = (dir / "JOB.ZRE").string(), plain = (dir / "PLAIN.ZRE").string();
  // One job with its input and output given by task variables 1 and 2.
  qx::TVARIA_INI(2);
  qx::TVARIA_CREATE();
  qx::TVARIA_CREATE();
  qx::TEXPORT_INI(1);
  qx::TEXPORT_CREATE();
  qx::ExportJob* job = qx::TEXPORT_GET(1);
  job->section = "EXPORT";
  job->Input_var = 1;
  job->Output_var = 2;
  job->OutputFormat = "ZRE";
  job->DecimalOut = 2;
  for (auto _ : state) {
    const double job_s = run_job(in, out, factor);
    const double plain_s = run_plain(in, plain, factor);
    state.SetIterationTime(job_s);
    state.counters["job_s"] = job_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = job_s / plain_s;
    state.counters["ns_per_value"] = job_s * 1e9 / kValues;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  }
  qx::TEXPORT_TERMINATE();
  qx::TEXPORT_FREE();
  qx::TVARIA_FREE();
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_export_job, as_read, 1.0f)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_export_job, factor_2, 2.0f)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
