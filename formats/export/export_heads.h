// Head writers of the export files: each opens a text file on a unit (the
// head-file opening below) and writes the head lines that the dispatcher's
// value lines follow.
//
// Head-file opening: the name is cleaned of control characters. An open unit
// is refused (-109) unless `append` is set, when it is positioned after its
// last line (one blank line is added; -126 when that fails). A unit that is
// not open is opened on the file in mode 3 (`replace`) or 2 (read-write; the
// file ends after the last line written), and with `append` positioned after
// its last line; a file open on another unit is refused (-109) unless
// `append` is set. The result is 1 or the negative code of the opening.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_value.h"

namespace qx {

// The M_D head: the numbers and texts of its two lines and its station lines.
struct MdHeadRecord {
  float value1 = 0.0f;  // written with four decimals
  float value2 = 0.0f;  // written with four decimals
  float value3 = 0.0f;  // written with two decimals
  int32_t line1 = 0;    // set to 1 by the writer
  int32_t line2 = 0;    // set to 2 by the writer
  int32_t count = 0;
  int32_t exponent = 0;  // decimal exponent of the values; the M_D value writer scales by 10^-exponent
  int32_t start_day = 0, start_month = 0, start_year = 0, start_hour = 0, start_minute = 0;
  int32_t start_extra = 0;
  int32_t end_day = 0, end_month = 0, end_year = 0, end_hour = 0, end_minute = 0;
  int32_t end_extra = 0;
  int32_t station_lines = 0;
  FixedText<9> t1, t2;
  FixedText<6> t3, t4;
  FixedText<6> marker;  // "N..." or "n...": a head the value lines may follow
  FixedText<6> t5, t6;
  FixedText<31> t7;
  FixedText<4> t8;
  FixedText<11> t9;
};

// A title with an annual depth.
struct DepthHeadRecord {
  float depth = 0.0f;  // [mm/a]
  FixedText<101> title;
};

// The fixed measurement-file head.
struct FixedHeadRecord {
  int32_t missing = 0;
  int32_t count = 0;
};

// A head of "Key:" lines.
struct KeyHeadRecord {
  double x = 0.0;
  double y = 0.0;
  float tolerance = 0.0f;
  float height = 0.0f;
  int32_t accuracy = 0;
  int32_t low_water = 0;
  FixedText<100> parameter, place, definition, origin, not_written, series_kind, unit;
};

// Free text lines; the first is also the leading text of the SET day heads.
struct TextHeadRecord {
  int32_t number = 0;
  std::array<FixedText<513>, 4> texts;
};

// The head-file opening shared by every head writer.
int32_t export_open_head(int32_t unit, bool append, bool replace, std::string_view name);

// "*ZRE", characters 1-15 and 33-37 of ExchangeId, characters 17-31 with
// Min, Max, Max (F10.0), the first and last date as YYYYMMDD HH:MM. 1, the
// opening's code, or -101 on the first line that fails.
int32_t ZRE_WRITE_ZREHEAD(int32_t unit, bool append, bool replace, const BININFO& info, DATE_VALUE first,
                          DATE_VALUE last, std::string_view name);
// "*Z", characters 9-23 and 41-46 of ExchangeId with the centuries (1900 or
// 2000) of both dates, characters 25-39, both dates as UVF texts.
int32_t ZRE_WRITE_UVFHEAD(int32_t unit, bool append, bool replace, const BININFO& info, DATE_VALUE first,
                          DATE_VALUE last, std::string_view name);
// Fills the record's dates, writes its two lines and station lines and puts
// its exponent in force for the M_D value lines. 1 when the count is above 0
// and the marker begins with "N" or "n", else -121 (the lines are written).
int32_t ZRE_WRITE_MDHEAD(int32_t unit, bool append, bool replace, MdHeadRecord& head, DATE_VALUE first,
                         DATE_VALUE last, std::string_view name);

int32_t ZRE_WRITE_HNHEAD(int32_t unit, bool append, bool replace, const DepthHeadRecord& head, std::string_view name);
int32_t ZRE_WRITE_FIXHEAD(int32_t unit, bool append, bool replace, const FixedHeadRecord& head,
                          std::string_view name);
int32_t ZRE_WRITE_KEYHEAD(int32_t unit, bool append, bool replace, const KeyHeadRecord& head, std::string_view name);
int32_t ZRE_WRITE_TEXTHEAD(int32_t unit, bool append, bool replace, const TextHeadRecord& head,
                           std::string_view name);
// Opens the file (writing nothing) and keeps columns 27 to 61 of the
// record's leading text as the SET day-head texts.
int32_t ZRE_SETHEAD_SET(int32_t unit, bool append, bool replace, const TextHeadRecord& head, std::string_view name);

}  // namespace qx
