// Statistics per hydrological year (1 November to 31 October): the duration
// curve of every complete year of a daily series and, per day rank 1..365,
// the mean, minimum and maximum over the years; and the module-wide
// container of the year records with its accessors.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t HYOJAHR_MAXDAYS = 366;
inline constexpr int32_t HYOJAHR_DAYRANKS = 365;
// The one value name of the accessors.
inline constexpr std::string_view HYOJAHR_VALUE_NAME = "HYOJAHRWERT";

// One hydrological year: its duration curve of ANZAHL points.
struct HYOJAHR {
  std::array<double, HYOJAHR_MAXDAYS> DBLEXPOS{};  // non-exceedance fractions, ascending
  DATE_VALUE DATUM = 0.0;                          // first date of the year's block
  std::array<float, HYOJAHR_MAXDAYS> SNGLWERT{};   // point values, ascending
  std::array<int32_t, HYOJAHR_MAXDAYS> IDX{};      // 1-based positions within the block
  int32_t ID = 0;
  int32_t ANZAHL = 0;
};

// Day count 0 asks for the length of the result arrays: returns 365 and does
// nothing else. Otherwise finds the complete hydrological years between the
// first and the last date (start: 1 November 00:00 of the first, end: 31
// October 00:00 of the last), takes each year's block by date, builds its
// curve (HYOJAHR_DURATION with the interpretation, which sorts the block of
// SNGLWERT in place) into one record per year, and writes per day rank d the
// mean, minimum and maximum over the years of the value the curve reaches at
// d days. A year with fewer valid values than days is left out. Returns the
// number of years; -104 when no complete year remains, -136 when the
// container cannot be had, -145 for interpretation 4, -301 for a year block
// of more than 366 values or result arrays shorter than 365.
int32_t HYOJAHR_CALC(int16_t interpretation, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                     std::span<float> SNGLWERT, DATE_VALUE& start, DATE_VALUE& end, int32_t& day_count,
                     std::span<float> SNGLHYO, std::span<float> SNGLHYOMIN, std::span<float> SNGLHYOMAX);

// A new container of n free slots, the previous records discarded.
bool HYOJAHR_ALLOCATE(int32_t n);
// A new record in the first free slot: its identifier, 0 when none is free.
int32_t HYOJAHR_CREATE();
// The curve of N values (sorted in place) into record id. Returns the number
// of points; -139 for an unknown identifier or name, -301 for N above 366,
// -145 from the curve.
int32_t HYOJAHR_SETVALUES(int32_t id, std::string_view name, int16_t interpretation, int32_t N,
                          std::span<const DATE_VALUE> dates, std::span<float> values);
int32_t HYOJAHR_COUNT();
// The record's point values and first date. 1; -139 for an unknown
// identifier or name, -301 when N is not the record's count.
int32_t HYOJAHR_GETVALUES(int32_t id, std::string_view name, DATE_VALUE& date, int32_t N,
                          std::span<float> SNGLATTRIB);
// The value the record's curve reaches at d days; 0 for an unknown
// identifier or name or d outside 1..ANZAHL.
float HYOJAHR_VALUE_AT(int32_t id, std::string_view name, int32_t d);
// The record of a valid identifier, nullptr otherwise.
const HYOJAHR* HYOJAHR_GET(int32_t id);

void hydro_year_reset();

}  // namespace qx
