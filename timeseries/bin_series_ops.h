// Further operations on dated series and binary series files: run-length
// statistics of falling and rising runs per calendar month, turning points,
// reading a period into arrays the operation sizes, reading a resampled
// period, a generator writing a series from a daily pattern and a monthly
// cycle, and appending blank lines to a text file.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "timeseries/date_value.h"

namespace qx {

using MonthInts = std::array<int32_t, 12>;     // index 0 is January
using MonthDoubles = std::array<double, 12>;

// Statistics of the lengths (in steps) of falling runs per month: a step
// continues a run when the value falls or changes by less than `tolerance`.
// A run still going on after the last value is not counted.
void BIN_RUNSTATS_FALL(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       MonthInts& ANZ, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE,
                       MonthInts& MAXW);
// The same for rising runs.
void BIN_RUNSTATS_RISE(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       MonthInts& ANZ, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE,
                       MonthInts& MAXW);
// Mean, standard deviation (0 for a single run) and skewness (from three
// runs; 0 when the deviation is 0) per month from the counts and sums.
void BIN_RUNMOMENTS(const MonthInts& ANZ, const MonthDoubles& SUMME, const MonthDoubles& SUMME2,
                    const MonthDoubles& SUMME3, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE);

// The first point and every peak and trough whose change exceeds the
// tolerance; the number of points written (at most what the outputs hold).
int32_t BIN_TURNPOINTS(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       std::span<double> RDATUMOUT, std::span<float> WERTOUT);

// The records of the period (all-zero end components: open) in arrays sized
// here. The reader's count; -100 when the period holds no value or the file
// cannot be opened; -136 when the arrays cannot be allocated.
int32_t BIN_READPERIODALLOC(int32_t unit, std::string_view name, int32_t Y1, int32_t M1, int32_t D1, int32_t h1,
                            int32_t m1, int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2,
                            std::vector<double>& dates, std::vector<float>& values);

// The period resampled to steps of `count` periods of `code` (1..7) by the
// period reader with its options; a year 0 stands for the file's first or
// last date. The reader's result; -136 when the arrays cannot be allocated
// or would need more places than a series file holds;
// the open's code (or -102) when the file's dates cannot be read.
int32_t BIN_READPERIODSTEP(int32_t unit, std::string_view name, int32_t Y1, int32_t M1, int32_t D1, int32_t h1,
                           int32_t m1, int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, int32_t code,
                           int32_t count, int16_t gap_mode, int16_t interpretation, bool start_stamp,
                           std::vector<double>& dates, std::vector<float>& values);

// Writes, day by day from the start to before the end (German date texts),
// one value per pattern entry k: the monthly cycle at the hour IH(k) of the
// day times R4VAL(k). The number of values written; -109 when the unit is
// open; the open's code; -133 when the file cannot be written. The file is
// written beside an existing one and renamed into place.
int32_t BIN_GENERATE_CYCLE(std::string_view start, std::string_view end, int32_t unit, std::string_view name,
                           int32_t K, std::span<const int32_t> IH, std::span<const float> R4VAL,
                           const std::array<float, 12>& R4JGGVAL);

// Appends n lines holding one blank after the last line of the open
// sequential text file; false when the unit cannot be read.
bool FILE_APPEND_LINES(int32_t unit, int32_t n);

}  // namespace qx
