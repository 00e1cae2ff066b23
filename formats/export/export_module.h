// The export module's shared state: the options record its writers take, the
// text buffer of the line writers, the work arrays of the binary export, the
// record of the direct-access writers, the day-head texts of SET and the
// missing-value text of the PI XML events.
//
// The writers are not reentrant: their buffers and counters are this one
// module-level record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"
#include "timeseries/result_convert.h"

namespace qx {

// The second gap marker beside the missing value.
inline constexpr float EXPORT_GAP_MARKER = -777.0f;

// The options record of the export writers, as the export job fills it from
// its attributes; the conversion step of post-processing passes one that it
// never fills.
struct ZRE_EXPORT_OPTS {
  DATE_VALUE last_day = 0.0;     // last day the M_D writer wrote; 0: none
  bool finalize = false;         // the series is the last one of its document
  bool multi_variant = false;    // section XML value lines carry running numbers
  FixedText<513> file_name;      // the binary format writes by name
  FixedText<26> station;         // REG and M_D take its first five characters
};

// A series of c values per date for the direct-access writers: row i
// (1-based) holds the values of R8DATUM(i), columns 1..c side by side.
struct SeriesRows {
  const float* values = nullptr;
  int32_t rows = 0;
  int32_t columns = 0;
  float at(int32_t i, int32_t j) const { return values[static_cast<size_t>(i - 1) * columns + (j - 1)]; }
};

// Lines are gathered here and handed to the unit in pieces of this size, so
// that a long series costs one write per piece and no allocation per value.
inline constexpr size_t EXPORT_BUFFER_BYTES = 64 * 1024;

struct ExportState {
  std::string line_buffer;                // the line writers' output of the current call
  std::vector<double> ZRE_DBLE_ALLOC;     // binary export: dates of the stretch
  std::vector<float> ZRE_SNGL_ALLOC;      // binary export: values of the stretch
  BinDirect direct;                       // direct-access file record of ZRE_WRITE_DIRECT
  int32_t direct_counter = 0;             // data records written by the current call
  // SET day-head texts: columns 27 to 61 of the leading text handed to
  // ZRE_SETHEAD_SET; blank until it runs.
  FixedText<35> set_head;
  bool set_head_set = false;
  // The missing-value text of the PI XML series header written last, which
  // its events carry for a missing value.
  FixedText<20> fews_missing_text{"-9999.9990"};
};
ExportState& export_state();
void export_reset();

}  // namespace qx
