// The series services of the time-series service types: splicing one series
// into another on their dates, adding a series to a binary series file, and
// resampling a series onto a regular time step by the interpretation that a
// TS_BIN carries.
//
// A series is a pair of arrays of one length: ascending dates (DATE_VALUE)
// and single-precision values (MISSING_VALUE for a missing one). Where the
// two arrays differ in length, the shorter one bounds the series.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "timeseries/ts_service.h"

namespace qx {

// The low 16 bits of a whole number as a signed 16-bit number.
inline int16_t low16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
}

// Splices the added series (RDATEADD, RVALUEADD) into the stored one (RDATE,
// RVALUE): the added records replace every stored record within their span,
// stored records before and after it are kept; records are copied unchanged.
// The outputs are released first and stay empty when the dates cannot be
// placed (an empty series, dates that are not a number, or dates out of order).
void TSSERVICE_ADD(const TS_SERVICE& self, std::span<const double> RDATEADD, std::span<const float> RVALUEADD,
                   std::span<const double> RDATE, std::span<const float> RVALUE, std::vector<double>& RDATEOUT,
                   std::vector<float>& RVALUEOUT);

// Slot 6 of TS_BIN: reads the file, splices the series in and writes the
// result beside the file, renamed into place. 0, or a negative code with its
// text stored; the file stays unchanged on every failure. When the splice
// yields nothing the result is -1 (TS_RC_CREATE).
int32_t TSBIN_ADD(TS_BIN& self, std::span<const double> dates, std::span<const float> values);

// Slot 3 of TS_SERVICE: one value per step of `count` units of the step code
// (1 to 7: y m w d h n s) from start to end (0 or less: the first and the
// last input date), read from the n input records by the interpretation of
// `series`. The number of output records, or -4 (no attributes), -104 (the
// input ends before the start), -105 (the input ends before the end), -301
// (more records than the period's capacity; also for a count below 1 with a
// step code 1 to 7, whose steps would not advance).
int32_t TSSERVICE_RESAMPLE(const TS_SERVICE& self, const TS_BIN& series, int32_t code, int32_t count,
                           DATE_VALUE start, DATE_VALUE end, int32_t n, std::span<const double> R8DATE,
                           std::span<const float> R4VALUE, std::vector<double>& R8DATEOUT,
                           std::vector<float>& R4VALUEOUT);

}  // namespace qx
