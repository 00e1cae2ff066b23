// Arithmetic on date values: time units named by one letter and their codes,
// adding units to dates and date texts, differences in a unit, alignment to a
// period grid and the mapping into the reference year 1990.
//
// Units: "y" 1, "m" 2, "w" 3, "d" 4, "h" 5, "n" 6 (minute), "s" 7; only the
// first character of a unit text counts, compared exactly (a capital letter
// names no unit: adding it changes nothing, a difference in it is 0).
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// What the by-code operations remember from their last call with a valid code.
struct DateArithmeticState {
  char add_letter = 0;  // 0: no valid call yet
  int64_t add_count = 0;
  char diff_letter = 0;  // 0: no valid call yet
  int32_t add_weekday = 0;
};
DateArithmeticState& date_arithmetic_state();
void date_arithmetic_reset();

// 1 Saturday, 2 Sunday, 3 Monday ... 7 Friday; 1601-01-01 (value 0) gives 3.
int32_t date_weekday(DATE_VALUE date);
// The weekday counted from Monday: 1 Monday ... 7 Sunday (1601-01-01 gives 1).
int32_t date_weekday_from_monday(DATE_VALUE date);
// Two dates that differ by at most 0.00013885 hours (half a second).
bool date_equal_within_half_second(DATE_VALUE date1, DATE_VALUE date2);

// The older addition to a date text, giving YYYYMMDD HH:MM: "w", "d", "h"
// and "n" add n units as DATE_ADD does; "m" adds the length of the old
// date's month once (744, 720, 672 or 696 hours), whatever n; any other
// letter adds nothing. A text that fails DATE_CHECK gives 14 blanks.
FixedText<14> date_text_add_old(std::string_view altdatum, int32_t n, std::string_view dt);

int32_t DATE_UNIT_CODE(std::string_view text);
void DATE_CODE2UNIT(int16_t code, MutableText letter);

// The date plus n units. The weekday of the result is written for every unit
// except "m" and "y". Months and years keep the day and time of day; a day
// that does not exist in the target month gives DATE_ERROR_VALUE.
DATE_VALUE DATE_ADD(DATE_VALUE date, int32_t n, std::string_view dt, int32_t& weekday);
DATE_VALUE DATE_ADD_R8(DATE_VALUE date, int64_t n, std::string_view dt, int32_t& weekday);
DATE_VALUE DATE_ADD_BYCODE(DATE_VALUE date, int32_t code, int32_t n);

// The internal text of altdatum plus n units, with flags (-1 changed, 0 not)
// for the day and month digits. An invalid altdatum gives 17 blanks. The
// caller's altdatum is not changed; its normalised copy is used.
DateText17 DATE_TEXTADD(std::string_view altdatum, int32_t n, std::string_view dt,
                        int32_t& weekday, int32_t* day_changed = nullptr,
                        int32_t* month_changed = nullptr);
void DATE_TEXTADD_SUB(MutableText neudatum, std::string_view altdatum, int64_t n,
                      std::string_view dt, int32_t& weekday, int32_t* day_changed = nullptr,
                      int32_t* month_changed = nullptr);

// date2 - date1 in the unit. "y" is Y2 - Y1 + 1, one more when M2 > M1 (the
// twelve-month years that the months from date1's to date2's touch);
// "m" counts the months from date1's month to date2's, 12 x (Y2 - Y1) + M2 - M1,
// 0 when negative: a series from January to December has 11, so count + 1 is
// the number of months the period touches.
double DATE_DIFF(DATE_VALUE date1, DATE_VALUE date2, std::string_view dt);
double DATE_DIFF_TEXT(DATE_VALUE date1, DATE_VALUE date2, std::string_view dt);
double DATE_DIFF_BYCODE(DATE_VALUE date1, DATE_VALUE date2, int32_t code, int32_t n);
// Rounded (halves away from zero); 0 when a text is not a valid date.
int64_t DATE_TEXTDIFF(std::string_view text1, std::string_view text2, std::string_view dt);
// As DATE_TEXTDIFF for "w", "d", "h" and "n" only; 0 for any other unit.
void DATE_TEXTDIFF2(std::string_view text1, std::string_view text2, std::string_view dt,
                    int32_t& result);

DATE_VALUE DATE_PERIOD_ALIGN(DATE_VALUE pattern, DATE_VALUE reference, int32_t code, int32_t n,
                             bool back_step = false);
// The date of the same month, day, hour and minute in 1990 (29 February
// becomes 1 March).
DATE_VALUE DATE_REFYEAR(std::string_view neudatum);

}  // namespace qx
