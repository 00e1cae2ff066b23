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
#include "formats/import/aqz_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_formats.h"
#include "formats/import/import_module.h"
#include "formats/import/mr_import.h"
#include "formats/import/reg_import.h"
#include "formats/import/txt_column_import.h"
#include "formats/import/zre_import.h"
#include "timeseries/date_value.h"

namespace {

// The 12-byte records of a plain loop, laid out as the binary series file
// lays them out (a header record, then date and value) and written through
// a 64 KiB buffer.
class PlainRecords {
 public:
  // Opens the file for binary writing. The object owns the FILE* from here until close() gives it
  // up.
  explicit PlainRecords(const std::string& path) : out_(std::fopen(path.c_str(), "wb")) {
    // Reserved for the full 64 KiB because add_bytes flushes before the vector can outgrow it, so
    // adding records causes no reallocation inside a timed loop.
    buffer_.reserve(64 * 1024);
    // Twelve zero bytes stand in for the header record, so the first value record begins at file
    // offset 12.
    buffer_.assign(12, '\0');
  }
  // Copying is deleted because two objects holding the same FILE* would each close it.
  PlainRecords(const PlainRecords&) = delete;
  PlainRecords& operator=(const PlainRecords&) = delete;
  // Does nothing after an explicit close(). The plain loops call close() themselves so that the
  // last write falls inside their measured time.
  ~PlainRecords() { close(); }
  void add(double date, float value) { add_bytes(date, &value); }
  // A value given by its four bytes.
  void add_bytes(double date, const void* value) {
    // The two memcpy calls pack the 8-byte date and the 4-byte value without a gap. A struct of a
    // double and a float would normally be padded to 16 bytes and change the record size.
    char rec[12];
    std::memcpy(rec, &date, 8);
    std::memcpy(rec + 8, value, 4);
    buffer_.insert(buffer_.end(), rec, rec + 12);
    // The buffer grows in steps of 12, so the first size to reach 65,524 is 65,532 bytes, or 5,461
    // records. That is still below the reserved 65,536.
    if (buffer_.size() >= 64 * 1024 - 12) flush();
  }
  // Writes what is left in the buffer before closing. Setting out_ to null afterwards makes a
  // second call, such as the destructor's, return at once.
  void close() {
    if (out_ == nullptr) return;
    flush();
    std::fclose(out_);
    out_ = nullptr;
  }

 private:
  void flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    // clear() keeps the capacity, so the next batch fills the same memory.
    buffer_.clear();
  }
  std::FILE* out_;
  std::vector<char> buffer_;
};

// From 2001 on, this many hours reach into the year 2571, so years stay at four digits and the
// fixed columns of the generated lines hold.
constexpr int32_t kValues = 5'000'000;

// Shared by the benchmarks in this program. create_directories accepts a directory that already
// exists, so each benchmark can call this without regard to the others having run.
std::filesystem::path bench_dir() {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "qx_import_bench";
  std::filesystem::create_directories(p);
  return p;
}

// Days from 1601-01-01 of a civil date.
int64_t days_of(int y, int m, int d) {
  // Counts the year from March, so January and February belong to the year before and a leap day
  // falls at the end of the counted year. For 2001-01-01, y becomes 2000.
  y -= m <= 2 ? 1 : 0;
  // Integer division truncates toward zero, so negative years are shifted by 399 first to round
  // down to the right 400-year block. For y = 2000 the era is 5 and yoe is 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Five months in a row from March have 153 days, and the integer division spreads them as 31,
  // 30, 31, 30, 31. April 1 gives (153 + 2) / 5 = 31, and January 1 gives 1532 / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A block of 400 years has 146,097 days, and 584,694 is the count this formula reaches at
  // 1601-01-01. For 2001-01-01 it is 5 * 146,097 + 306 - 584,694 = 146,097.
  return era * 146097 + doe - 584694;
}

// Writes four heading lines and then kValues lines of 29 characters plus CR LF. run_plain skips
// the same four lines and reads by fixed offsets, so a change to the format here has to be made
// there too.
std::string write_source(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.ZRE").string();
  std::string text = "*ZRE\r\nPEGEL A        m3/s \r\nKEY1               0.0       0.0       0.0\r\n"
                     "20010101 00:00 25710101 00:00\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kValues; ++i) {
    // Dates count in hours, so adding i to the start moves it on by i hours.
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    // Places the date at offset 0, the hour at 9, the minute at 12 and the value right-aligned in
    // offsets 15 to 28. The values repeat every 2,000 lines and reach at most 1999 * 0.137 =
    // 273.863, well within the 14 columns.
    std::snprintf(line, sizeof line, "%04d%02d%02d %02d:%02d %14.5f\r\n", static_cast<int>(f.year),
                  static_cast<int>(f.month), static_cast<int>(f.day), static_cast<int>(f.hour),
                  static_cast<int>(f.minute), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is returned to a reader.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Times the whole import, from the header reader to the closing of both units, and reports through
// the two reference parameters the allocations made and the driver's last return value.
double run_import(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  // The counter runs on for the whole program, so the import's share is the difference between
  // this reading and the one after the closes.
  const uint64_t before = g_allocations;
  qx::ZREHEADER header;
  // The header reader works on unit 111, the same unit the driver is given below, and its result
  // goes to the driver as lines.
  int32_t lines = qx::TIMPORT_ZRE_HEADER(111, 0, 0, header, true, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  // Declared outside the loop, like first and parts, because one import is spread over many driver
  // calls that have to share this state.
  qx::TIMPORT_STATE state;
  // The driver runs at least once, and the loop relies on it to set state.finished, as nothing
  // here changes that field.
  do {
    // count is overwritten by each call, so the caller sees what the final call returned and not a
    // sum over the calls.
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 1, 112, target, false, state);
  } while (state.finished == 0);
  // Closing both units belongs to the import's cost, so it comes before the second counter reading
  // and the final clock reading. The plain loop likewise closes its output before its clock is
  // read.
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  PlainRecords records(target);
  std::string line;
  // Passes over the four heading lines that write_source puts in front of the values.
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  // Reads w digits at a zero-based offset of the current line, which it sees by reference.
  // from_chars skips no blanks and leaves v at 0 when no digit is found, so this works for the
  // zero-padded date fields but not for the right-aligned value.
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    // The value ends at offset 28, so a shorter line does not hold all the columns read below. A
    // full line has 30 characters here, because getline drops the LF and keeps the CR.
    if (line.size() < 29) continue;
    // The date is in hours from 1601-01-01, with the minutes as a fraction. "20010101 05:00" gives
    // 146,097 * 24 + 5 = 3,506,333.
    const double date = static_cast<double>(days_of(field(0, 4), field(4, 2), field(6, 2)) * 24 + field(9, 2)) +
                        field(12, 2) / 60.0;
    // Steps over the padding in front of the number, which from_chars would reject. "0.13700"
    // fills 7 of the 14 columns, so b moves from 15 to 22.
    size_t b = 15;
    while (line[b] == ' ') ++b;
    float v = 0.0f;
    std::from_chars(line.data() + b, line.data() + 29, v);
    records.add(date, v);
  }
  // Closes before the clock is read, so that the last partial buffer and the fclose count in the
  // plain time.
  records.close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds the source once, outside the measured loop. The import and the plain loop then read that
// same file and write to separate targets.
void BM_import_zre(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_source(dir);
  const std::string target = (dir / "IMPORT.BIN").string(), plain = (dir / "PLAIN.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_import(source, target, allocations, count);
    const double plain_s = run_plain(source, plain);
    // With UseManualTime this value is what the benchmark reports as its time. The plain loop's
    // time shows up just in the counters.
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    // Divided by the number of values written to the source, not by the import's count, so the
    // figure keeps its base even if the import returns a different count.
    state.counters["allocs/value"] = static_cast<double>(allocations) / kValues;
  }
  // Takes the whole directory, with the source and both outputs. The next call of bench_dir
  // creates it again.
  std::filesystem::remove_all(dir);
}

// Writes one heading line and then lines of 30 characters plus CR LF. The layout is tied to the
// column table in run_txt and to the offsets in run_plain_txt.
std::string write_txt(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.TXT").string();
  std::string text = "Datum            Wert\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kValues; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    // The four blanks after the 16 characters of date and time bring the value to columns 21 to
    // 30, counted from 1.
    std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d:%02d    %10.3f\r\n", static_cast<int>(f.day),
                  static_cast<int>(f.month), static_cast<int>(f.year), static_cast<int>(f.hour),
                  static_cast<int>(f.minute), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Unlike the driver-based runs, this import is a single call that returns the count, with no loop
// and no state kept by the caller.
double run_txt(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  // Each run starts without a target file left by the repetition before. std::filesystem::remove
  // returns false when there is none, so the first run passes too.
  std::filesystem::remove(target);
  // The pairs are first and last column, counted from 1 and inclusive: year 7-10, month 4-5, day
  // 1-2, hour 12-13, minute 15-16 and value 21-30. These match the lines of write_txt, and each
  // first column is one more than the offset used in run_plain_txt.
  const qx::TxtColumns columns{7, 10, 4, 5, 1, 2, 12, 13, 15, 16, 0, 0, 21, 30};
  count = qx::TIMPORT_TXTCOL_READ(111, source, 112, target, true, 2, columns, -777.0f);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_txt(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  PlainRecords records(target);
  std::string line;
  // Skips the single heading line.
  std::getline(in, line);
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    // The value's last character is at offset 29, so 30 characters are needed before the fixed
    // offsets below can be read.
    if (line.size() < 30) continue;
    // The day comes first in this layout, so the year is read at offset 6, the month at 3 and the
    // day at 0.
    const double date = static_cast<double>(days_of(field(6, 4), field(3, 2), field(0, 2)) * 24 + field(11, 2)) +
                        field(14, 2) / 60.0;
    // Offset 20 is column 21. For "0.000", right-aligned in ten columns, the blanks end at offset
    // 25.
    size_t b = 20;
    while (line[b] == ' ') ++b;
    float v = 0.0f;
    std::from_chars(line.data() + b, line.data() + 30, v);
    records.add(date, v);
  }
  records.close();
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
  // Removes the source alone; both output files stay in the directory and are written anew by a
  // later run.
  std::filesystem::remove(source);
}

// Iterations(1) fixes one pass per repetition, since a pass is already a complete import of the
// file and the library would otherwise choose the number of passes itself.
BENCHMARK(BM_import_zre)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_import_txt)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);


// A folder of twelve monthly logger files of one-minute values (2003, 525,600
// values), imported month after month through the driver from the folder's
// path, beside a plain loop that reads the same day records with fread,
// decodes status and values and writes the same 12-byte records through a
// 64 KiB buffer.
constexpr int32_t kGeoValues = 365 * 1440;

// Writes one file per month with one record per day, in day order. No day number is set in the
// record, so a reader has to take the day from the record's position in the file.
std::filesystem::path write_geo_folder(const std::filesystem::path& dir) {
  const std::filesystem::path folder = dir / "geo";
  std::filesystem::create_directories(folder);
  // A record holds the status in its first 2 bytes and 1,440 floats from byte 36 up to byte 5,796.
  // The other bytes stay zero. The same string is reused for every day, so the status is set once.
  std::string rec(5974, '\0');
  const int16_t status = 1;
  std::memcpy(rec.data(), &status, 2);
  for (int m = 1; m <= 12; ++m) {
    char name[16];
    // The month stands in the name, as in J2003-01.M01 for January. These 12 characters and the
    // terminator fit the 16-byte array, and run_plain_geo builds the names with the same format.
    std::snprintf(name, sizeof name, "J2003-%02d.M01", m);
    std::ofstream out((folder / name).string(), std::ios::binary);
    for (int n = 1; n <= qx::DATE_MONTHDAYS(2003, m); ++n) {
      for (int x = 0; x < 1440; ++x) {
        // Values run through 0.00 to 9.76 with a period of 977, which does not divide a day's
        // 1,440 minutes, so following days differ. Minute 0 of day 1 gives 1440 % 977 = 463, or
        // about 4.63.
        const float v = static_cast<float>((n * 1440 + x) % 977) * 0.01f;
        std::memcpy(rec.data() + 36 + 4 * x, &v, 4);
      }
      out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
    }
  }
  return folder;
}

double run_geo(const std::string& folder, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  bool first = true;
  // No header reader runs for this format, so the line count starts at 0.
  int32_t lines = 0;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    // The driver gets the folder's path where the other runs give a file, and the loop goes on
    // over the months until the state reports the end.
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, folder, 11, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_geo(const std::filesystem::path& folder, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  PlainRecords records(target);
  std::vector<char> rec(5974);
  for (int m = 1; m <= 12; ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "J2003-%02d.M01", m);
    std::FILE* in = std::fopen((folder / name).string().c_str(), "rb");
    // The loop variable n is the day of the month, counted from the records read. A read shorter
    // than a full record, as at the end of the file, ends the month.
    for (int n = 1; std::fread(rec.data(), 1, rec.size(), in) == rec.size(); ++n) {
      int16_t status = 0;
      std::memcpy(&status, rec.data(), 2);
      // A status of zero or less ends the month at that record. The generated records carry 1, so
      // here all days are read.
      if (status <= 0) break;
      const double day = static_cast<double>(days_of(2003, m, n) * 24);
      for (int x = 0; x < 1440; ++x) {
        // Minutes become fractions of an hour: x = 90 gives the day's start plus 1.5.
        const double date = day + x / 60.0;
        // Copies the value's four bytes straight from the input record to the output record,
        // without going through a float variable.
        records.add_bytes(date, rec.data() + 36 + 4 * x);
      }
    }
    std::fclose(in);
  }
  records.close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_geo(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::filesystem::path folder = write_geo_folder(dir);
  const std::string target = (dir / "GEO.BIN").string(), plain = (dir / "PLAIN_GEO.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    // The path is handed over with a trailing slash, as a folder and not as the name of a file.
    const double import_s = run_geo(folder.string() + "/", target, allocations, count);
    const double plain_s = run_plain_geo(folder, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["ns/value"] = import_s * 1e9 / kGeoValues;
    state.counters["values"] = count;
    state.counters["allocs/value"] = static_cast<double>(allocations) / kGeoValues;
  }
  // Removes the twelve monthly files and their folder, but not the two outputs, which lie beside
  // it.
  std::filesystem::remove_all(folder);
}

// An AQZ file of 1,000,000 German value lines (DD.MM.YYYY hh:mm:ss and the
// value) through its header reader and the driver, beside a plain loop
// parsing the same lines with std::from_chars.
constexpr int32_t kAqzLines = 1'000'000;

// Writes four heading lines and then lines with 20 fixed characters in front of the value. The
// value is not padded, so the line length varies with it.
std::string write_aqz(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.AQZ").string();
  std::string text = "Parameter: Abfluss\r\nOrt: Pegel\r\nDefArt: Mittel\r\nWerte:\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kAqzLines; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d:%02d:00 %.3f\r\n", static_cast<int>(f.day),
                  static_cast<int>(f.month), static_cast<int>(f.year), static_cast<int>(f.hour),
                  static_cast<int>(f.minute), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_aqz(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  qx::AQZHEADER header;
  // Fills header from the heading lines. What it returns starts the driver loop as lines, just as
  // in the ZRE run.
  int32_t lines = qx::TIMPORT_AQZ_HEADER(111, header, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 10, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_aqz(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  PlainRecords records(target);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    // The date, the time and two separating blanks take 20 characters, so a line needs at least
    // one more to have anything at the value's offset.
    if (line.size() < 21) continue;
    // Minutes and seconds are added as parts of an hour, so 12:30:36 would give 12.51.
    const double date = static_cast<double>(days_of(field(6, 4), field(3, 2), field(0, 2)) * 24 + field(11, 2)) +
                        field(14, 2) / 60.0 + field(17, 2) / 3600.0;
    float v = 0.0f;
    // The value begins right at offset 20 with no padding to skip. The range runs to the end of
    // the line because the width varies, and from_chars stops at the CR.
    std::from_chars(line.data() + 20, line.data() + line.size(), v);
    records.add(date, v);
  }
  records.close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_aqz(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_aqz(dir);
  const std::string target = (dir / "AQZ.BIN").string(), plain = (dir / "PLAIN_AQZ.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_aqz(source, target, allocations, count);
    const double plain_s = run_plain_aqz(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["ns/value"] = import_s * 1e9 / kAqzLines;
    state.counters["values"] = count;
    state.counters["allocs/value"] = static_cast<double>(allocations) / kAqzLines;
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_geo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_import_aqz)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// REG: 416,667 hourly lines of twelve five-minute values in thousandths
// (5,000,004 values), through the header reader and the driver, against the
// plain loop that parses each line's date fields and twelve values with
// std::from_chars and writes the same records.
constexpr int32_t kRegLines = 416'667;

// Writes three heading lines and then lines of 80 characters: 20 for the station, date and hour,
// and twelve values of 5 columns each.
std::string write_reg(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.REG").string();
  std::string text = "Regenschreiber Musterstadt\r\nhN = 800 mm/a\r\n" + std::string(80, '=') + "\r\n";
  char line[128];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kRegLines; ++i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    // Puts the day at offset 5, the month at 8, the year at 11 and the hour at 18. The returned
    // length of 20 is where the first value goes.
    int n = std::snprintf(line, sizeof line, "MU01 %02d %02d %04d   %02d", static_cast<int>(f.day),
                          static_cast<int>(f.month), static_cast<int>(f.year), static_cast<int>(f.hour));
    // n moves on by 5 with each value and is the write position of the next. The product stays
    // below 185,000,112, which fits an int, and the remainder below 5,000 leaves at least one
    // blank in front of each number.
    for (int k = 0; k < 12; ++k) n += std::snprintf(line + n, sizeof line - n, "%5d", (i * 12 + k) * 37 % 5000);
    text.append(line, static_cast<size_t>(n));
    text += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_reg(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  qx::REGHEADER header;
  int32_t lines = qx::TIMPORT_REG_HEADER(111, header, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 7, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_reg(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  PlainRecords records(target);
  std::string line;
  // Skips the station line, the yearly total and the row of equals signs.
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  // Unlike the reader in the other loops so far, this one steps over leading blanks, because the
  // values are right-aligned in their 5 columns. The step stops at the field's end, so a field of
  // blanks gives from_chars an empty range and reads as 0.
  const auto field = [&](size_t pos, size_t w) {
    size_t b = pos;
    while (b < pos + w && line[b] == ' ') ++b;
    int v = 0;
    std::from_chars(line.data() + b, line.data() + pos + w, v);
    return v;
  };
  while (std::getline(in, line)) {
    // Twenty characters in front and 12 * 5 for the values make 80, the least length at which the
    // twelfth value can be read.
    if (line.size() < 80) continue;
    const double hour = static_cast<double>(days_of(field(11, 4), field(8, 2), field(5, 2)) * 24 + field(18, 2));
    // Counts from 1 because a value is dated at the end of its five minutes. In the line of hour
    // 3, the third value is at offset 30 and gets 3.25, and the twelfth gets 4.0.
    for (int k = 1; k <= 12; ++k) {
      const double date = hour + (5 * k) / 60.0;
      // The file holds thousandths as whole numbers, so 37 becomes 0.037.
      records.add(date, static_cast<float>(field(20 + 5 * (k - 1), 5)) / 1000.0f);
    }
  }
  records.close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_reg(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_reg(dir);
  const std::string target = (dir / "REG.BIN").string(), plain = (dir / "PLAIN_REG.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_reg(source, target, allocations, count);
    const double plain_s = run_plain_reg(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    // The base is the number of values, 12 * 416,667 = 5,000,004, and not the number of lines.
    state.counters["allocs/value"] = static_cast<double>(allocations) / (12.0 * kRegLines);
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_reg)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// An HMZ table of 1,000,000 hourly values whose dates descend, through the
// header reader and the driver, the reversal at the end included, against a
// plain loop that parses the same lines with std::from_chars, writes the
// records in the file's order and then reverses them in one pass of reading
// and writing. "ns/value" is the import's time per value.
constexpr int32_t kHmzValues = 1'000'000;

// Writes two heading lines and then the hours from the latest to the earliest.
std::string write_hmz(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.HMZ").string();
  std::string text = "# descending\r\nDatum;Q;W;\r\n";
  char line[64];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = kHmzValues - 1; i >= 0; --i) {
    const qx::DateSplit f = qx::date_split_fields(t0 + i);
    // Date and hour take 13 characters, so the first semicolon is at offset 13. There is no minute
    // field.
    std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d;%.3f;%d;\r\n", static_cast<int>(f.day), static_cast<int>(f.month),
                  static_cast<int>(f.year), static_cast<int>(f.hour), static_cast<double>(i % 2000) * 0.137, i % 7);
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_hmz(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  // The row's header reader as the IMPORT job calls it, on a fresh record.
  const qx::ImportFormatRow& row = *qx::import_format_row(23);
  void* running = qx::import_running(row);
  // Overwrites the record with a default one before the header is read, so nothing kept from an
  // earlier repetition enters this run.
  qx::import_hmz_record(running) = qx::HMZHEADER{};
  int32_t lines = row.header(running, 111, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 23, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_hmz(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  // Opened for writing and reading, because the records are read back for the reversal.
  // PlainRecords opens for writing alone, so this loop keeps its own buffer with the same header
  // bytes and the same flush limit.
  std::FILE* out = std::fopen(target.c_str(), "w+b");
  std::vector<char> buffer;
  buffer.reserve(64 * 1024);
  buffer.assign(12, '\0');
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    std::from_chars(line.data() + pos, line.data() + pos + w, v);
    return v;
  };
  int64_t n = 0;
  while (std::getline(in, line)) {
    const size_t sep = line.find(';');
    // The hour is at offsets 11 and 12, so the first semicolon must not come before 13. Lines
    // without one are skipped.
    if (sep == std::string::npos || sep < 13) continue;
    // The second semicolon ends the value. The column after it is not read.
    const size_t end = line.find(';', sep + 1);
    if (end == std::string::npos) continue;
    const double date = static_cast<double>(days_of(field(6, 4), field(3, 2), field(0, 2)) * 24 + field(11, 2));
    float v = 0.0f;
    std::from_chars(line.data() + sep + 1, line.data() + end, v);
    char rec[12];
    std::memcpy(rec, &date, 8);
    std::memcpy(rec + 8, &v, 4);
    buffer.insert(buffer.end(), rec, rec + 12);
    // Counts the records written, not the lines read, as it sizes the arrays for the reversal.
    ++n;
    if (buffer.size() >= 64 * 1024 - 12) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  // The reversal: every record read back once and written once.
  std::vector<char> all(static_cast<size_t>(n) * 12);
  // Goes to the first record behind the 12 header bytes. C also requires a positioning call or a
  // flush between writing and reading on the same stream, so this cannot be dropped.
  std::fseek(out, 12, SEEK_SET);
  const size_t got = std::fread(all.data(), 1, all.size(), out);
  std::vector<char> reversed(all.size());
  // Record j of the result is record n - 1 - j of the file. With 1,000,000 records, the first
  // place gets record 999,999, the earliest hour. The copying takes place if the whole file was
  // read back.
  for (int64_t j = 0; j < n && got == all.size(); ++j)
    std::memcpy(reversed.data() + j * 12, all.data() + (n - 1 - j) * 12, 12);
  // Positions again before the switch from reading to writing. The same number of bytes goes back
  // to the same place, so the header and the file's length stay as they were.
  std::fseek(out, 12, SEEK_SET);
  std::fwrite(reversed.data(), 1, reversed.size(), out);
  std::fclose(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_hmz_descending(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_hmz(dir);
  const std::string target = (dir / "HMZ.BIN").string(), plain = (dir / "PLAIN_HMZ.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_hmz(source, target, allocations, count);
    const double plain_s = run_plain_hmz(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    state.counters["ns/value"] = import_s * 1e9 / kHmzValues;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs/value"] = static_cast<double>(allocations) / kHmzValues;
  }
  std::filesystem::remove(source);
}

// An MR file of 100,000 hours (505 columns a line), each hour with a run of
// ten minutes at 0.2, one of five at 0.5 and no data otherwise: three values
// an hour (the start of the first run and the two sums). Against a plain loop that reads the same 180
// fields of each line with std::from_chars, finds the same runs and writes
// the same records. "ns/value" is the import's time per value written,
// "ns/hour" per line.
constexpr int32_t kMrHours = 100'000;

// Writes lines of 19 + 6 * 81 = 505 characters: a head, then six blocks of ten minutes. There are
// no heading lines, so run_plain_mr skips none.
std::string write_mr(const std::filesystem::path& dir) {
  const std::string path = (dir / "SOURCE.MR").string();
  std::string text;
  char f[8];
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int32_t i = 0; i < kMrHours; ++i) {
    const qx::DateSplit d = qx::date_split_fields(t0 + i);
    char head[32];
    // Puts the year at offset 7, the month at 11, the day at 13 and the hour at 15, with two zeros
    // to fill the head to 19 characters.
    std::snprintf(head, sizeof head, "MR12345%04d%02d%02d%02d00", static_cast<int>(d.year), static_cast<int>(d.month),
                  static_cast<int>(d.day), static_cast<int>(d.hour));
    text += head;
    for (int g = 0; g < 6; ++g) {
      // The first ten fields of a block, 3 columns each, stay zero, so a reader has to take its
      // values from the 4-column fields that follow.
      for (int k = 0; k < 10; ++k) text += "  0";
      for (int k = 0; k < 10; ++k) {
        const int m = 10 * g + k;
        // These fields hold hundredths: 20 in minutes 10 to 19 is 0.2, and 50 in minutes 20 to 24
        // is 0.5.
        std::snprintf(f, sizeof f, "%4d", m >= 10 && m < 20 ? 20 : (m >= 20 && m < 25 ? 50 : 0));
        text += f;
      }
      for (int k = 0; k < 10; ++k) {
        const int m = 10 * g + k;
        // One digit per minute marks where data exist, here minutes 10 to 24. The two runs touch,
        // so the change of value at minute 20 is what separates them.
        text += m >= 10 && m < 25 ? '1' : '0';
      }
      // One more character closes the block: 30 + 40 + 10 + 1 = 81 columns.
      text += '0';
    }
    text += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_mr(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  const qx::ImportFormatRow& mr = *qx::import_format_row(25);
  // The header reader comes from the row of format 25 and works on that row's running record.
  int32_t lines = mr.header(qx::import_running(mr), 111, source);
  bool first = true;
  std::array<int32_t, 6> parts{};
  qx::TIMPORT_STATE state;
  do {
    count = qx::TIMPORT_DRIVER(first, lines, 10000, parts, 111, source, 25, 112, target, false, state);
  } while (state.finished == 0);
  qx::FILE_CLOSE(111);
  qx::FILE_CLOSE(112);
  allocations = g_allocations - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double run_plain_mr(const std::string& source, const std::string& target) {
  const auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(source, std::ios::binary);
  PlainRecords records(target);
  std::string line;
  const auto field = [&](size_t pos, size_t w) {
    int v = 0;
    size_t b = pos;
    while (b < pos + w && line[b] == ' ') ++b;
    std::from_chars(line.data() + b, line.data() + pos + w, v);
    return v;
  };
  const auto put = [&](double date, float v) {
    records.add(date, v);
  };
  // Both live outside the line loop, so a run that lasts past the end of an hour continues in the
  // next line.
  float run_value = 0.0f, run_sum = 0.0f;
  while (std::getline(in, line)) {
    if (line.size() < 505) continue;
    const double hour = static_cast<double>(days_of(field(7, 4), field(11, 2), field(13, 2)) * 24 + field(15, 2));
    for (int m = 0; m < 60; ++m) {
      // Minute 23 is in the third block: col = 19 + 2 * 81 = 181 and k = 3. Its three fields then
      // start at 190, 223 and 254.
      const size_t col = 19 + 81 * static_cast<size_t>(m / 10);
      const size_t k = static_cast<size_t>(m % 10);
      const int inwi = field(col + 3 * k, 3), intr = field(col + 30 + 4 * k, 4), ijn = field(col + 70 + k, 1);
      // The field in hundredths goes first. The one in tenths is used when the other is not above
      // zero.
      const float r = intr > 0 ? static_cast<float>(intr) * 0.01f : static_cast<float>(inwi) * 0.1f;
      if (ijn == 1 && r > 0.0f) {
        // Comparing floats for equality works here because equal field contents go through the
        // same multiplication and give the same bits.
        if (run_value == r) {
          run_sum += r;
          continue;
        }
        // Writes the sum of the run that ends here, dated at the minute the new run begins. After
        // a gap the sum is 0, which marks a start. In each generated hour, minute 10 writes 0,
        // minute 20 about 2.0 and minute 25, by the branch below, about 2.5.
        put(hour + m / 60.0, run_sum);
        run_value = r;
        run_sum = r;
      } else if (run_sum > 0.0f) {
        put(hour + m / 60.0, run_sum);
        // Clearing both makes the following minutes without data write nothing, and lets the next
        // run start with a record of 0 even if it has the same value.
        run_value = run_sum = 0.0f;
      }
    }
  }
  records.close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_import_mr(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const std::string source = write_mr(dir);
  const std::string target = (dir / "MR.BIN").string(), plain = (dir / "PLAIN_MR.BIN").string();
  for (auto _ : state) {
    uint64_t allocations = 0;
    int32_t count = 0;
    const double import_s = run_mr(source, target, allocations, count);
    const double plain_s = run_plain_mr(source, plain);
    state.SetIterationTime(import_s);
    state.counters["import_s"] = import_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = import_s / plain_s;
    state.counters["values"] = count;
    // The base is the count returned by the import, because the number of values depends on the
    // runs found and not on the lines. A count of zero gives 0 in place of a division by zero.
    state.counters["ns/value"] = count > 0 ? import_s * 1e9 / count : 0.0;
    state.counters["ns/hour"] = import_s * 1e9 / kMrHours;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs/value"] = count > 0 ? static_cast<double>(allocations) / count : 0.0;
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_hmz_descending)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_import_mr)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// Benchmarks register themselves during static initialization, so BM_import_pi_xml below is still
// registered before main starts, although it comes after this line.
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

// Writes one series with its header and then one event per line. The plain loop depends on that
// line division, as it searches for the attributes within a single line.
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
    // The longest line has 67 characters, as values stay at or below 273.863, so it fits the
    // 96-byte array.
    std::snprintf(line, sizeof line, "        <event date=\"%04d-%02d-%02d\" time=\"%02d:00:00\" value=\"%.3f\"/>\n",
                  static_cast<int>(f.year), static_cast<int>(f.month), static_cast<int>(f.day),
                  static_cast<int>(f.hour), static_cast<double>(i % 2000) * 0.137);
    text += line;
  }
  // Closes the two elements left open by the opening text, so the file is complete XML.
  text += "    </series>\n</TimeSeries>\n";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

double run_pi_import(const std::string& source, const std::string& target, uint64_t& allocations, int32_t& count) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t before = g_allocations;
  qx::PIHEADER header;
  header.selection.flag = 1;
  // The text joins the locationId and the parameterId written by write_pi_source, so it has to
  // change together with them.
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
  PlainRecords records(target);
  std::string line;
  // Returns the text between the quotes, or an empty view if the name is absent. The name is
  // passed with its equals sign and opening quote, so the result begins right after the match. The
  // view points into line and is valid until the next getline.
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
    // The test for the element comes before the attributes are searched, because the startDate and
    // endDate lines of the header also carry date and time attributes.
    if (line.find("<event") == std::string::npos) continue;
    const std::string_view d = attribute("date=\""), t = attribute("time=\""), value = attribute("value=\"");
    // The offsets used below reach 9 in the date and 7 in the time, so shorter attributes are
    // passed over, as are absent ones, which have size 0.
    if (d.size() < 10 || t.size() < 8) continue;
    // The separators are stepped over by the offsets: in "2001-01-01" the year is at 0, the month
    // at 5 and the day at 8.
    const double date =
        static_cast<double>(days_of(number(d, 0, 4), number(d, 5, 2), number(d, 8, 2)) * 24 + number(t, 0, 2)) +
        number(t, 3, 2) / 60.0 + number(t, 6, 2) / 3600.0;
    float v = 0.0f;
    std::from_chars(value.data(), value.data() + value.size(), v);
    records.add(date, v);
  }
  records.close();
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
    // Divided by the events written to the source, so the header's allocations are spread over
    // them as well.
    state.counters["allocs/event"] = static_cast<double>(allocations) / kPiEvents;
  }
  std::filesystem::remove(source);
}

BENCHMARK(BM_import_pi_xml)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
