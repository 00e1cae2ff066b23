// Reading a period of a binary time-series file into arrays, the treatment
// of missing values by the gap mode, the module's work arrays, and the
// period reader that puts a series onto a regular time step.
//
// Gap modes (core/missing_values.h): ORIGINAL keeps the missing value,
// IGNORE drops the record (an amount per step, SUMDT, gets 0.0), REPLACE
// stores a given value, INTERPOLATION interpolates linearly in time between
// the neighbouring valid records, CANCEL ends the read with -304.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "timeseries/date_value.h"

namespace qx {

// --- Work arrays ----------------------------------------------------------------

// The work arrays of the binary-series module: set "M" for the period reader
// and the merge, set "Z" (with three optional arrays) for the range copy.
struct BinWorkArrays {
  std::vector<double> M_R8DATUMARR;
  std::vector<float> M_R4WERTARR;
  std::vector<double> ZRE_DBLE_ALLOC;
  std::vector<float> ZRE_SNGL_ALLOC;
  std::vector<int32_t> ZRE_INT4_ALLOC;
  std::vector<int16_t> ZRE_INT2_ALLOC;
  std::vector<int16_t> ZRE_INT2B_ALLOC;
  bool m_allocated = false, z_allocated = false;
};

// The module state of the binary-series routines.
struct BinSeriesState {
  BinWorkArrays work;
};
BinSeriesState& bin_series_state();
void bin_series_reset();

// Allocates every array of the set with n zeroed elements (negative n: 0),
// releasing the set first. Set absent: "Z"; the flags ask for the optional
// "Z" arrays; any other set name allocates nothing. False as soon as one
// allocation fails.
bool BIN_WORKALLOC(int64_t n, std::optional<std::string_view> set = std::nullopt, bool int4 = false,
                   bool int2 = false, bool int2b = false);
void BIN_WORKFREE(std::optional<std::string_view> set = std::nullopt, bool int4 = false,
                  bool int2 = false, bool int2b = false);

// --- Gap handling -------------------------------------------------------------

// What a range reader hands to the gap handler for one read.
struct GapContext {
  int32_t record = 0;  // the current data record
  int32_t last = 0;    // the last record of the range
  DATE_VALUE date = 0.0;  // the record just read
  float value = 0.0f;
  DATE_VALUE valid_date = 0.0;  // the last valid record
  float valid_value = 0.0f;
  int32_t stored = 0;  // values stored so far
  int32_t gap_count = 0;
  bool no_predecessor = false;
  DATE_VALUE out_date = 0.0;  // what the handler asks to store
  float out_value = 0.0f;
  // The next valid record found by the last forward search: a gap's
  // records share it, so a long gap is searched once. 0: none searched.
  int32_t next_searched_from = 0;
  int32_t next_found = 0;  // its index, 0 when none was found up to `last`
  DATE_VALUE next_date = 0.0;
  float next_value = 0.0f;
};

// Answers for one missing value: 5 store the output, 2 and 4 skip, 3 restart
// the range (no valid value precedes the gap), 0 stop, -125 a neighbour
// could not be read, -304 CANCEL.
int32_t BIN_GAPVALUE(int32_t unit, int16_t interpretation, int16_t gap_mode, double error_value,
                     float replacement, GapContext& ctx);

// --- Range readers --------------------------------------------------------------

// Reads data records first..last (as located by BIN_OPEN) into RDATUM and
// WERT, at most `capacity` of them (and no more than the arrays hold), with
// an optional month filter; every missing value goes to the gap handler.
// The number stored; 0, -101/-109 (open), -111, -125, -200, -304.
int32_t BIN_READRANGE(int32_t unit, std::string_view name, int32_t first, int32_t last,
                      int16_t interpretation, int16_t gap_mode, double error_value, float replacement,
                      int32_t& gap_count, int32_t capacity, std::span<double> RDATUM,
                      std::span<float> WERT, std::optional<int32_t> month = std::nullopt);
// Sees each block of records that a range reader loads whole from the file,
// before any record of it is read into the arrays: `first` is the number of
// the block's first data record, `records` its `count` records of BIN_RECL
// bytes as stored. A block the file delivers short is not shown. False ends
// the read there (the reader returns the values stored so far). The reader
// loads its blocks in ascending order, except that a range started again
// after a leading gap loads its first records once more.
struct BinBlockWatch {
  bool (*see)(void* context, int64_t first, int64_t count, const char* records) = nullptr;
  void* context = nullptr;
};

// BIN_READRANGE with a watch over the records it loads.
int32_t BIN_READRANGE_WATCHED(int32_t unit, std::string_view name, int32_t first, int32_t last,
                              int16_t interpretation, int16_t gap_mode, double error_value, float replacement,
                              int32_t& gap_count, int32_t capacity, std::span<double> RDATUM,
                              std::span<float> WERT, std::optional<int32_t> month, const BinBlockWatch& watch);
// As BIN_READRANGE, a value within 0.001 of the error value counting as missing.
int32_t BIN_READRANGE_ERRVAL(int32_t unit, std::string_view name, int32_t first, int32_t last,
                             int16_t interpretation, int16_t gap_mode, double error_value,
                             float replacement, int32_t& gap_count, int32_t capacity,
                             std::span<double> RDATUM, std::span<float> WERT,
                             std::optional<int32_t> month = std::nullopt);
// As BIN_READRANGE_ERRVAL without month filter, storing a value only when it
// differs by more than 1e-6 from one of the two values before it (the first
// two always).
int32_t BIN_READRANGE_COMPACT(int32_t unit, std::string_view name, int32_t first, int32_t last,
                              int16_t interpretation, int16_t gap_mode, double error_value,
                              float replacement, int32_t& gap_count, int32_t capacity,
                              std::span<double> RDATUM, std::span<float> WERT);
int32_t BIN_READRANGE_COMPACT2(int32_t unit, std::string_view name, int32_t first, int32_t last,
                               int16_t interpretation, int16_t gap_mode, double error_value,
                               float replacement, int32_t& gap_count, int32_t capacity,
                               std::span<double> RDATUM, std::span<float> WERT);

// --- Stretches without a record -----------------------------------------------------

// The regular step of a series in hours: the interval between consecutive
// dates (compared in whole seconds) that more than half of its intervals
// have; 0 when no interval has that share (a series of irregular stamps).
double bin_regular_step(std::span<const double> dates);

// A stretch of a regular series that no record covers: an interval between
// two consecutive records that is a whole number n >= 2 of steps lacks the
// n - 1 dates of the step between them.
struct BinDateGap {
  size_t after = 0;  // the index of the record that the stretch follows
  DATE_VALUE first = 0.0;  // the first date without a record
  int64_t steps = 0;  // how many dates of the step lack a record
};
std::vector<BinDateGap> bin_date_gaps(std::span<const double> dates, double step);

// The dates and values with a record of the missing value at every date
// that a stretch without a record lacks.
void bin_fill_date_gaps(std::span<const double> dates, std::span<const float> values, double step,
                        const std::vector<BinDateGap>& gaps, std::vector<double>& out_dates,
                        std::vector<float>& out_values);

// The gap mode on records held in memory, as BIN_GAPVALUE treats a record
// of the missing value: ORIGINAL keeps it, IGNORE drops it (an amount per
// step, SUMDT, becomes 0), REPLACE takes the replacement, INTERPOLATION the
// linear course between the valid records around it in time (the previous
// valid value when none follows; dropped when none precedes), CANCEL ends
// with -304. The number of records kept, 0 for any other mode.
int32_t bin_gap_mode_in_memory(int16_t interpretation, int16_t gap_mode, float replacement,
                               std::vector<double>& dates, std::vector<float>& values);

// The first date from `from` on at which the series file holds the missing
// value or lacks the record of its regular step; nullopt when there is none
// or the file cannot be read.
std::optional<DATE_VALUE> bin_first_missing(int32_t unit, std::string_view name, DATE_VALUE from);

// --- The step grid ----------------------------------------------------------------

// The start of the first step for a from date: codes 1-4 the day (seconds
// kept), 5 the hour, 6 the nearest 5 minutes, other codes a whole 3 minutes.
DATE_VALUE bin_step_align(DATE_VALUE from, int32_t unit_code);
// The date-unit letter of a code 1..7, 0 for other codes.
char bin_step_letter(int32_t unit_code);
// date + n units of the letter (DATE_ADD).
DATE_VALUE bin_date_add(DATE_VALUE date, int32_t n, char letter);

// --- Period reader with options ---------------------------------------------------

// Reads the period of the file onto steps of `unit_count` units of
// `unit_code` (DATE_UNIT 1..7, any other code a day of 24 hours), each step
// aggregated by the interpretation and stored by its rule (the start-stamp
// flag stores every step at its start). A stretch of a regular series that
// no record covers is missing data and goes through the gap mode as a
// record of the missing value would. The number of records counted,
// 0, or a negative code (-104, -105, -136, -200 for a step that cannot move
// on, -301, and the codes of BIN_OPEN and BIN_READRANGE). REPLACE puts the
// replacement value in place of a missing one.
int32_t BIN_READREGULAR(int32_t unit, std::string_view name, int32_t unit_code, int32_t unit_count,
                        int16_t gap_mode, int16_t interpretation, bool start_stamp, int32_t capacity,
                        std::span<double> R8DATUMARR, std::span<float> R4WERTARR,
                        std::optional<DATE_VALUE> from = std::nullopt,
                        std::optional<DATE_VALUE> to = std::nullopt, float replacement = 0.0f);

// BIN_READREGULAR with gap mode INTERPOLATION; a year 0 leaves that end open.
int32_t BIN_READPERIOD(int32_t unit, int32_t Y1, int32_t M1, int32_t D1, int32_t h1, int32_t m1,
                       int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, std::string_view name,
                       int32_t unit_code, int32_t unit_count, int16_t interpretation, bool start_stamp,
                       int32_t capacity, std::span<double> R8DATUMARR, std::span<float> R4WERTARR);
// The same with the gap mode (and the replacement value of REPLACE) given.
int32_t BIN_READPERIOD2(int32_t unit, int32_t Y1, int32_t M1, int32_t D1, int32_t h1, int32_t m1,
                        int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, std::string_view name,
                        int32_t unit_code, int32_t unit_count, int16_t gap_mode, int16_t interpretation,
                        bool start_stamp, int32_t capacity, std::span<double> R8DATUMARR,
                        std::span<float> R4WERTARR, float replacement = 0.0f);

}  // namespace qx
