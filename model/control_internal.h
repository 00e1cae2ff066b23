// What the control readers share among themselves: the line parsers, the
// checks of a control line and the creation of a record with its
// companion and function reference.
#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>

#include "model/controls.h"
#include "timeseries/date_value.h"

namespace qx::ktr_detail {

// The fields of a date as DATE_SPLIT gives them.
struct Parts {
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

inline Parts split(DATE_VALUE v) {
  Parts p;
  DATE_SPLIT(v, p.y, p.mo, p.d, p.h, p.mi, &p.s);
  return p;
}

// Whole minutes from a to b, rounded to the nearest.
inline int32_t minutes_between(DATE_VALUE a, DATE_VALUE b) {
  return static_cast<int32_t>(std::llround((b - a) * 60.0));
}

// Reads the layout version from [SETTINGS] when none is known yet.
void ensure_version(int32_t unit);
bool table_layout();
bool fixed_layout();

// Looks up `Fields` of the section into KTR_FIELDS (at most n names) and
// positions the unit after the section's "Start=" line. False when the
// section or its Start line is missing; `start` receives the Start value
// (0 when blank), `negative` whether it is below 0.
bool open_section(int32_t unit, std::string_view section, int32_t n, bool& negative);

// Parses one line of the fixed layout; false when it does not read. A
// group line takes the member columns of member 1.
bool parse_fixed(std::string_view raw, bool group, KTR_LINE& line);
// Member columns of a member line of the fixed layout into position n.
bool parse_fixed_member(std::string_view raw, int32_t n, KTR_LINE& line);
// Whether a line of a fixed-layout file is a record at all (not a comment,
// blank or a settings line such as "VERSION=1.2").
bool fixed_record_line(std::string_view raw);
// The line of the unit with at most 512 characters, or false at the end.
bool next_line(int32_t unit, std::string& line);

// A new function reference for a control of type S, F, B, C or Z; 0 or
// less on failure.
int32_t new_function_reference(std::string_view key, std::string_view cid, const KTR_LINE& line);

// The companion record of a created control (slot), by its type; false
// after a failure.
bool create_companion(int32_t slot, const KTR_LINE& line, bool gauges);

// Whether a type letter takes a function reference.
inline bool takes_function(const FixedText<1>& typ) {
  return typ.view() == "S" || typ.view() == "F" || typ.view() == "B" || typ.view() == "C" || typ.view() == "Z";
}

// Day and month of DD.MM are valid for a fixed period.
bool valid_day_month(int32_t day, int32_t month);

}  // namespace qx::ktr_detail
