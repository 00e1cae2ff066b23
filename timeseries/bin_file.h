// The binary time-series file: one series of dated single-precision values
// in fixed 12-byte records, direct access, little-endian.
//
//   record 1        the header: byte 247, the record length 12 as a 24-bit
//                   number (low byte first), zeros
//   record i + 1    value i: its DATE_VALUE (8 bytes), its value (4 bytes)
//
// A file of s bytes holds (s - 12) / 12 values; a trailing partial record is
// not part of the data. Dates ascend. A value stored as not-a-number reads as
// the missing value -9999.999.
//
// Every routine works on a unit chosen by its caller. A routine that opens
// the named file itself closes the unit again on every path; the
// single-record routines and the keep-open searches work on a unit that the
// caller has opened and leave it open.
//
// A whole series is written into a new file beside the old one, which is
// renamed into place only when every record was written: a failed write never
// loses the stored series.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "timeseries/date_value.h"

namespace qx {

// Bytes per record of the binary time-series file.
inline constexpr int32_t BIN_RECL = 12;
// The most values a file can hold: its size is counted as a 32-bit number.
inline constexpr int32_t BIN_MAX_RECORDS = (INT32_MAX - BIN_RECL) / BIN_RECL;
// Dates closer than this are one date [h].
inline constexpr double BIN_DATE_TOL = 1e-6;
// Records per bulk read.
inline constexpr int64_t BIN_BLOCK_RECORDS = 65536;

// The six components of a date (year, month, day, hour, minute, second);
// all zero stands for an open end of a period.
struct DateParts {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool all_zero() const {
    return year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0;
  }
  DATE_VALUE value() const { return DATE_JOIN(year, month, day, hour, minute, second); }
};
// The components of a date (rounded to the second).
DateParts date_parts(DATE_VALUE date);

// Number of data records of the file. keep_open true: the caller has opened
// the file on the unit (-101 when it is not open) and it stays open;
// false: the file is opened on the unit in mode 1 and closed again (a
// failed open gives its code). `recl`: records of that length after a
// header of that length. -102 when there is no data record.
int32_t BIN_COUNT(int32_t unit, std::string_view name, bool keep_open = true,
                  std::optional<int32_t> recl = std::nullopt);
int32_t BIN_COUNT12(int32_t unit, std::string_view name, int32_t unused1 = 0, int32_t unused2 = 0);

// Index 1..n of the last data record dated at or before the date (with
// `next`: the one after it, at most n). -101 (unit not open, last record
// unreadable), -102, -103 (before the first record), -104 (after the last),
// -106 (a record unreadable during the search).
int32_t BIN_FINDREC(int32_t unit, bool keep_open, int32_t year, int32_t month, int32_t day,
                    int32_t hour, int32_t minute, int32_t second, std::string_view name,
                    bool next = false);

// BIN_FINDREC over the n data records of a file held in memory (12 bytes
// each, the header record left out), with the date given as a value: the
// same index or the same -102, -103 and -104.
int32_t bin_find_in_records(const char* records, int32_t n, DATE_VALUE t, bool next = false);

// The same search over ascending dates in memory (the first n of R8DATE).
int32_t TS_FINDDATE(DATE_VALUE date, int32_t n, std::span<const double> R8DATE,
                    int32_t unused = 0, bool next = false);
int32_t TS_FINDDATE_YMD(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, int32_t n, std::span<const double> R8DATE,
                        int32_t unused = 0, bool next = false);

// Locates a period: the first index is the last record at or before the
// start, the last index the record after the last one at or before the
// end, each limited to the stored records. All-zero components leave that
// end open. Result: last - first + 1, 0 when the period holds no record,
// -200, -102, -111 or the open's code.
int32_t BIN_OPEN(int32_t unit, std::string_view name, const DateParts& start, const DateParts& end,
                 int32_t& first, int32_t& last);

// The older period location by a forward scan: the records from the last
// one before the start (at least record 1) up to the last one at or before
// the end, counting those whose value differs by more than 1e-6 from one of
// the two values before it (the first two always count). -106 when a record
// cannot be read during the scan.
int32_t BIN_OPEN_SCAN(int32_t unit, std::string_view name, const DateParts& start,
                      const DateParts& end, int32_t& first, int32_t& last);

// Value i of the open file; `error` 0, or -1 when the record cannot be read.
float BIN_READREC(int32_t unit, int32_t i, DATE_VALUE& date, int32_t& error);
// Writes data record i of the open, writable file. True when it was taken.
bool BIN_WRITEREC(int32_t unit, int32_t i, DATE_VALUE date, float value);
inline int32_t BIN_RECNO(int32_t i) { return i + 1; }

// Copies data record i of the file on `unit_in` to data record j of the file
// on `unit_out`: 0 when both transfers succeed, -1 when the record cannot be
// read, 1 when it cannot be written.
int32_t BIN_COPYREC(int32_t unit_in, int32_t i, int32_t unit_out, int32_t j);

// Writes a whole series as the file's new content (optionally compacted:
// values 3..n-2 equal to both input neighbours are left out). The number of
// records written; the open's negative code; -133 when a record could not
// be written (the stored file is then unchanged).
int32_t BIN_WRITESERIES(int32_t unit, std::string_view name, bool compact, int32_t n,
                        std::span<const double> RDATUM, std::span<const float> WERT);

// The number of values and the first and last date. 1, -200, -125 or the
// open's code.
int32_t BIN_SPAN(int32_t unit, std::string_view name, int32_t& count, DATE_VALUE& first,
                 DATE_VALUE& last);

// --- Helpers for the modules of the binary series -------------------------

// The name without control characters, empty when nothing is left.
std::string bin_clean_name(std::string_view name);

// Data records of a file of `bytes` bytes (record length `recl`), -102 when
// there is none.
int32_t bin_count_of_size(int64_t bytes, int32_t recl = BIN_RECL);
// The data records of the file open on the unit (-102 when none).
int32_t bin_count_open(int32_t unit, std::string_view name);

// Reads data record i of the open unit; false when it cannot be read. A
// not-a-number value reads as the missing value.
bool bin_read(int32_t unit, int64_t i, DATE_VALUE& date, float& value);

// Reads data records first .. first + count - 1 in one pass into the arrays
// (at least `count` long each). The number of records read: fewer when the
// file ends before, -1 when the unit cannot be read.
int64_t bin_read_block(int32_t unit, int64_t first, int64_t count, double* dates, float* values);

// The place in `room` (63 bytes longer than what is read into it) where the
// bytes read from the file's byte `file_offset` on (from 0) lie as far from
// the start of their cache lines as they lie in the file from a multiple of
// 64 bytes: the system's copy of the file from its page cache then moves
// whole lines, where a copy between places a part of a line apart runs
// several times slower.
inline char* bin_place_in_lines(char* room, int64_t file_offset) {
  return room + ((static_cast<intptr_t>(file_offset) - reinterpret_cast<intptr_t>(room)) & 63);
}

// Closes the unit when `opened` says this routine opened it.
void bin_close_if(int32_t unit, bool opened);

// A series file written beside the stored one and renamed into place.
// begin: checks that neither the unit nor the file is in use (-109), opens
// the work file on the unit in mode 3 (its code when that fails).
// commit: flushes and closes the unit and renames the work file onto the
// series file; with `ok` false, or when the flush or rename fails, the work
// file is removed and the stored file left as it was. 1 or -133.
int32_t bin_replace_begin(int32_t unit, const std::string& name);
int32_t bin_replace_commit(int32_t unit, const std::string& name, bool ok);
// As bin_replace_begin for a writer that reads the series file itself on
// another unit while it writes the new content: only the unit is checked.
// The reading unit must be closed before the commit.
int32_t bin_replace_begin_reading(int32_t unit, const std::string& name);

// Data records 1..count of the file open on a unit, read through a buffer
// of blocks so that runs of neighbouring records, forwards or backwards,
// cost one read per block. Positions outside 1..count are never read.
class BinRecordCursor {
 public:
  BinRecordCursor(int32_t unit, int32_t count) : unit_(unit), count_(count) {}
  int32_t count() const { return count_; }
  // Record i; false when i lies outside 1..count or cannot be read.
  bool at(int64_t i, DATE_VALUE& date, float& value);

 private:
  static constexpr int64_t kBlock = 4096;
  int32_t unit_;
  int32_t count_;
  int64_t base_ = 0;    // record held in dates_[0]
  int64_t loaded_ = 0;  // records held
  std::vector<double> dates_;
  std::vector<float> values_;
};

}  // namespace qx
