// The slot formats: REG and M_D write one line per clock hour with twelve
// 5-minute slots (short-step rainfall), SET one block of 24 hourly cells per
// day.
//
// REG and M_D date a value at the end of its five minutes, as their readers
// do: the value dated 07:05 is slot 1 of hour 7, the one dated 08:00 slot 12
// of hour 7, so that a series written and read again keeps its dates.
//
// Values are gathered by their full clock hour (date and hour) or day, so a
// series with gaps never puts a value into another hour's line or another
// day's block. A slot no value covers holds 0; a later value of a slot
// replaces an earlier one. A missing slot counts 0 in the hour's sum and is
// written as 0 (one WARNING per call gives how many there were); an hour
// whose slots sum to 0 or less writes no line.
//
// A stretch that ends before n leaves a trailing incomplete hour (REG, M_D)
// or day (M_D, SET) to the next call by lowering `last`; the stretch that
// reaches n writes it (uncovered slots 0, cells "    *.***") and keeps last
// at n. An empty series (n < 1) writes nothing and gives 0.
#pragma once
#include <cstdint>
#include <span>

#include "formats/export/export_module.h"

namespace qx {

// (A4,1X,I2,1X,I2,1X,I4,3X,I2,12(I5)): the station's first four characters,
// day, month, year and hour, the slots times 1000. An empty line follows a
// line whose next hour written is more than one hour later. The index of the
// last value covered (also stored into `last`), or -101.
int32_t ZRE_WRITE_REG(int32_t unit, int32_t first, int32_t& last, const ZRE_EXPORT_OPTS& options, int32_t n,
                      std::span<const double> RDATUM, std::span<const float> WERT);

// (A5,I2,I2,I4,I2,' 0 0',1X,12(I5)): the station's first five characters,
// day, month, year, hour and the slots times the M_D factor (10^-exponent
// of an M_D head; without one, 10^decimals). Days without a line between two
// written lines get a line ending in "N"; the series' end a line ending in
// "E" for the hour after the last value. The options' last day is kept for
// the next call. last, or -101.
int32_t ZRE_WRITE_MD(int32_t unit, ZRE_EXPORT_OPTS& options, int32_t first, int32_t& last, int32_t n,
                     std::span<const double> RDATUM, std::span<const float> WERT);

// One block per day: the day head (the three SET head texts and YYYYMMDD)
// and three lines of eight F9.3 cells, the cell of hour h being h + 1, a
// missing value or an uncovered hour "    *.***". last.
int32_t ZRE_WRITE_SET(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t& last, int32_t n,
                      std::span<const double> RDATUM, std::span<const float> WERT);

}  // namespace qx
