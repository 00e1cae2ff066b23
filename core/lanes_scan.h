// The passes of core/lanes over the records of a series file and over the
// columns of a value table: the check of a file's records against the step
// grid of a period, which on the way puts the records' values, and the
// turning of a batch of columns into the table's rows. Every pass has its
// `plain::` form in scalar code and its `wide::` forms in vector registers,
// which give the same bits, the same answers and the same values put on
// every input (tests/core/lanes_scan_test.cpp compares them).
//
// A record is 12 bytes: the date (a double), then the value (a float).
// Record i of a pass, counted from 0, lies on the grid where its date has
// the bits of S0 + i * h (a product, then a sum, each rounded). Its value
// is in range where its magnitude is at most FLT_MAX (a NaN is not) and it
// is not the missing value (within TOL_REAL). The value put for it is the
// missing value where v * minutes (single precision) lies less than
// TOL_MIXED from the missing value, else v + 0 (-0 turned into +0).
//
// The rounds of W records (W = 16, 8 or 4) look at the records of whole
// rounds from record 0: with `check_rest` up to the last whole round of m,
// else up to `put` (a multiple of W); the rounds below `put` put their
// values into to[0..put). What they found is the first record not looked at
// and whether any record looked at lies off the grid or holds a value out
// of range or missing.
//
// The wide forms with 512- or 256-bit registers run only where the
// processor has the instructions (has_avx512f(), has_avx2()); each is a
// call into code compiled for them, once a pass.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/lanes.h"

namespace qx::lanes {

inline constexpr size_t kRecordBytes = 12;

// Whether the processor the program runs on has AVX2, and AVX-512F.
inline bool has_avx2() {
#if QX_LANES_X86
  static const bool on = __builtin_cpu_supports("avx2");
  return on;
#else
  return false;
#endif
}

inline bool has_avx512f() {
#if QX_LANES_X86
  static const bool on = __builtin_cpu_supports("avx512f");
  return on;
#else
  return false;
#endif
}

// What rounds of records found.
struct RecordRounds {
  int32_t next = 0;  // the first record not looked at
  bool off = false;  // a date off the grid, or a value out of range or missing
};

namespace plain {

// The rounds of `width` records with the grid's dates computed.
RecordRounds grid_rounds(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put,
                         bool check_rest, int32_t width, float* to);

// The rounds of `width` records with each date compared with the date of
// the same record of `grid` (records laid out as the file's, of which only
// the dates are read; at least as many as the rounds look at).
RecordRounds grid_rounds_records(const char* rec, const char* grid, int32_t m, float minutes, int32_t put,
                                 bool check_rest, int32_t width, float* to);

// The rounds of `width` records with the bits of date i compared with
// first_bits + i * step_bits (modulo 2^64): the grid of a step that adds
// the same whole last bits to every date.
RecordRounds grid_rounds_linear(const char* rec, uint64_t first_bits, uint64_t step_bits, int32_t m, float minutes,
                                int32_t put, bool check_rest, int32_t width, float* to);

// Rounds of four records from record `from` of the grid (rec pointing at
// it): those below put_to rounded down to four put their values; after
// them, where that reaches put_to, the rounds that m holds only check.
RecordRounds grid_rounds4(const char* rec, int32_t from, int32_t m, double S0, double h, float minutes,
                          int32_t put_to, float* to);

// The first `rows` rows (rounded down to four) of 16 columns, each column
// `rows` values one after the other in `values`, into the rows of the
// table at `to`, `stride` cells apart. Returns the rows written.
int64_t rows_of_columns16(const float* values, int64_t rows, float* to, int64_t stride);

// The same for the first `count` of 16 columns, the cells of the others
// the missing value: whole lines of 16 cells (to and stride a multiple of
// four cells). Returns the rows written.
int64_t lines_of_columns16(const float* values, int32_t count, float* to, int64_t rows, int64_t stride);

}  // namespace plain

namespace wide {

// plain::grid_rounds of width 16 in 512-bit registers: three loads hold
// sixteen records, from which one permutation each gathers eight dates and
// two the sixteen values. Only where has_avx512f().
RecordRounds grid_rounds16(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put16,
                           bool check_rest, float* to);

// plain::grid_rounds of width 8 in 256-bit registers: three loads hold
// eight records, from which two permutations and a blend gather each four
// dates, and three permutations and two blends the eight values. Only
// where has_avx2().
RecordRounds grid_rounds8(const char* rec, int32_t m, double S0, double h, float minutes, int32_t put8,
                          bool check_rest, float* to);

// plain::grid_rounds_records of width 8: the three loads of eight records
// compared with the grid's three word by word, the words that hold a value
// left out once at the end. Only where has_avx2().
RecordRounds grid_rounds8_records(const char* rec, const char* grid, int32_t m, float minutes, int32_t put8,
                                  bool check_rest, float* to);

// plain::grid_rounds_linear of width 8: the dates compared as eight
// scalar words a round, the values in 256-bit registers. Only where
// has_avx2().
RecordRounds grid_rounds8_linear(const char* rec, uint64_t first_bits, uint64_t step_bits, int32_t m,
                                 float minutes, int32_t put8, bool check_rest, float* to);

// plain::grid_rounds4 with two dates and four values a register.
RecordRounds grid_rounds4(const char* rec, int32_t from, int32_t m, double S0, double h, float minutes,
                          int32_t put_to, float* to);

// plain::rows_of_columns16 four rows at a time: four values of each of
// four columns turned into four values of each of four rows.
int64_t rows_of_columns16(const float* values, int64_t rows, float* to, int64_t stride);

// plain::lines_of_columns16 in the same turns, written past the caches.
int64_t lines_of_columns16(const float* values, int32_t count, float* to, int64_t rows, int64_t stride);

}  // namespace wide

using wide::lines_of_columns16;
using wide::rows_of_columns16;

}  // namespace qx::lanes
