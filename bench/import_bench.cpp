// Importing a file of 5,000,000 hourly values, as ZRE through the import
// driver (the header reader, then the driver's calls of 9,999 lines each) and
// as a TXT column file (DD.MM.YYYY hh:mm in columns 1-16, the value in
// columns 21-30) through the TXT column import, each against a plain loop
// over the same file: each line's date fields and value parsed
// with std::from_chars, the date computed from the fields, and the same
// 12-byte records written through a 64 KiB buffer. "ratio" is import time ÷
// plain time (the target is at most 4), "allocs/value" the allocations of the
// import per value. Each repetition runs both one after the other, and the
// repetitions report their median.
#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/txt_column_import.h"
#include "formats/import/zre_import.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kValues = 5'000'000;

std::filesystem::path bench_dir() {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "qx_import_bench";
  std::filesystem::create_directories(p);
  return p;
}

// Days from 1601-01-01 of a civil date.
int64_t days_of(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 584694;
}

std::string write_source(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.ZRE").string();
  std::string text = "*ZRE\r\nPEGEL A        m3/s \r\nKEY1               0.0       0.0       0.0\r\n"
                     "20010101 00:00 25710101 00:00\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kValues; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    std::snprintf(line, sizeof line, "%04d%02d%02d %02d:%02d %14.5f\r\n", static_cast<int>(f.year),
                  static_cast<int>(f.month), static_cast<int>(f.day), static_cast<int>(f.hour),
                  static_cast<int>(f.minute), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_import(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  qx::ZREHEADER header;
  int32_t lines = qx::TIMPORT_ZRE_HEADER(111, 0, 0, header, true, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 1, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  std::FILE* out = std::fopen(target.c_str(), "wb");
  std::vector<char> buffer;
  buffer.reserve(64 * 1024);
  buffer.assign(12, '\0');
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    if (line.size() < 29) continue;
    const double date = static_cast<double>(days_of(field(0, 4), field(4, 2), field(6, 2)) * 24 + field(9, 2)) +
                        field(12, 2) / 60.0;
    size_t b = 15;
    while (line[b] == ' ') ++b;
    float v = 0.0f;
    std::from_chars(line.data() + b, line.data() + 29, v);
    char rec[12];
    std::memcpy(rec, &date, 8);
    std::memcpy(rec + 8, &v, 4);
    buffer.insert(buffer.end(), rec, rec + 12);
    if (buffer.size() >= 64 * 1024 - 12) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_zre(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_source(dir);
  const std::string target = (dir / "IMPORT.BIN").string(), plain = (dir / "PLAIN.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_import(source, target, allocations, count);
    const double plain_s = run_plain(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    state.counters["allocs/value"] = static_cast<double>(allocations) / kValues;
  }
  std::filesystem::remove_all(dir);
}

std::string write_txt(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.TXT").string();
  std::string text = "Datum            Wert\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kValues; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d:%02d    %10.3f\r\n", static_cast<int>(f.day),
                  static_cast<int>(f.month), static_cast<int>(f.year), static_cast<int>(f.hour),
                  static_cast<int>(f.minute), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_txt(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  std::filesystem::remove(target);
  const qx::TxtColumns columns{7, 10, 4, 5, 1, 2, 12, 13, 15, 16, 0, 0, 21, 30};
  count = qx::TIMPORT_TXTCOL_READ(111, source, 112, target, true, 2, columns, -777.0f);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_txt(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  std::FILE* out = std::fopen(target.c_str(), "wb");
  std::vector<char> buffer;
  buffer.reserve(64 * 1024);
  buffer.assign(12, '\0');
  std::string line;
  std::getline(in, line);
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    if (line.size() < 30) continue;
    const double date = static_cast<double>(days_of(field(6, 4), field(3, 2), field(0, 2)) * 24 + field(11, 2)) +
                        field(14, 2) / 60.0;
    size_t b = 20;
    while (line[b] == ' ') ++b;
    float v = 0.0f;
    std::from_chars(line.data() + b, line.data() + 30, v);
    char rec[12];
    std::memcpy(rec, &date, 8);
    std::memcpy(rec + 8, &v, 4);
    buffer.insert(buffer.end(), rec, rec + 12);
    if (buffer.size() >= 64 * 1024 - 12) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_txt(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_txt(dir);
  const std::string target = (dir / "TXT.BIN").string(), plain = (dir / "PLAIN_TXT.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_txt(source, target, allocations, count);
    const double plain_s = run_plain_txt(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    state.counters["allocs/value"] = static_cast<double>(allocations) / kValues;
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_zre)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_import_txt)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();

// A PI XML series of 1,000,000 hourly events through the header reader and
// the driver (10,000 events per call), against a plain loop over the same
// file: each event line's date, time and value attributes found with
// string_view searches, the fields parsed with std::from_chars, the date
// computed from them, and the same 12-byte records written through a 64 KiB
// buffer. "ns/event" is the import's time per event, "allocs/event" its
// allocations per event.
#include "formats/import/pi_xml_import.h"

namespace {

constexpr int32_t kPiEvents = 1'000'000;

std::string write_pi_source(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.XML").string();
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<TimeSeries xmlns=\"http://www.wldelft.nl/fews/PI\" version=\"1.2\">\n"
      "    <timeZone>0.0</timeZone>\n"
      "    <series>\n"
      "        <header>\n"
      "            <type>instantaneous</type>\n"
      "            <locationId>P1</locationId>\n"
      "            <parameterId>Q</parameterId>\n"
      "            <timeStep unit=\"second\" multiplier=\"3600\"/>\n"
      "            <startDate date=\"2001-01-01\" time=\"00:00:00\"/>\n"
      "            <endDate date=\"2115-01-29\" time=\"15:00:00\"/>\n"
      "            <missVal>-999.0</missVal>\n"
      "            <stationName>Pegel 1</stationName>\n"
      "            <units>m3/s</units>\n"
      "        </header>\n";
  char line[96];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kPiEvents; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    std::snprintf(line, sizeof line, "        <event date=\"%04d-%02d-%02d\" time=\"%02d:00:00\" value=\"%.3f\"/>\n",
                  static_cast<int>(f.year), static_cast<int>(f.month), static_cast<int>(f.day),
                  static_cast<int>(f.hour), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  text += "    </series>\n</TimeSeries>\n";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_pi_import(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  qx::PIHEADER header;
  header.selection.flag = 1;
  header.selection.text = "P1|Q";
  int32_t lines = qx::TIMPORT_PI_HEADER(111, 0, 0, header, true, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 27, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_pi_plain(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  std::FILE* out = std::fopen(target.c_str(), "wb");
  std::vector<char> buffer;
  buffer.reserve(64 * 1024);
  buffer.assign(12, '\0');
  std::string line;
  const auto attribute = [&](std::string_view name) {
    const std::string_view l(line);
    const size_t p = l.find(name);
    if (p == std::string_view::npos) return std::string_view();
    const size_t b = p + name.size();
    return l.substr(b, l.find('"', b) - b);
  };
  const auto number = [](std::string_view s, size_t pos, size_t w) {
    int v = 0;
    std::from_chars(s.data() + pos, s.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    if (line.find("<event") == std::string::npos) continue;
    const std::string_view d = attribute("date=\""), t = attribute("time=\""), value = attribute("value=\"");
    if (d.size() < 10 || t.size() < 8) continue;
    const double date =
        static_cast<double>(days_of(number(d, 0, 4), number(d, 5, 2), number(d, 8, 2)) * 24 + number(t, 0, 2)) +
        number(t, 3, 2) / 60.0 + number(t, 6, 2) / 3600.0;
    float v = 0.0f;
    std::from_chars(value.data(), value.data() + value.size(), v);
    char rec[12];
    std::memcpy(rec, &date, 8);
    std::memcpy(rec + 8, &v, 4);
    buffer.insert(buffer.end(), rec, rec + 12);
    if (buffer.size() >= 64 * 1024 - 12) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_pi_xml(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_pi_source(dir);
  const std::string target = (dir / "PI.BIN").string(), plain = (dir / "PLAIN_PI.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_pi_import(source, target, allocations, count);
    const double plain_s = run_pi_plain(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["events"] = count;
    state.counters["ns/event"] = import_s * 1e9 / kPiEvents;
    state.counters["allocs/event"] = static_cast<double>(allocations) / kPiEvents;
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_pi_xml)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
