// The date value of the whole system: hours since 1601-01-01 00:00 in the
// proleptic Gregorian calendar, with its calendar, its date check and the
// readings of the system clock.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Hours since 1601-01-01 00:00:00 (day 0); earlier dates are negative.
using DATE_VALUE = double;

// What every operation gives that cannot form a date. It is also exactly the
// value of 0001-01-01 00:00:00 (584388 days before 1601-01-01).
inline constexpr DATE_VALUE DATE_ERROR_VALUE = -14025312.0;

// The internal date text: YYYYMMDD HH:MM:SS.
inline constexpr size_t DATE_TEXT_LEN = 17;
using DateText17 = FixedText<17>;

// Calendar fields of a date for the day-of-year operations, in ascending order
// of significance: [0] minute, [1] hour, [2] day, [3] month, [4] year.
using DateFields = std::array<int32_t, 5>;

// A writable fixed-length text: characters and their count, for the
// operations that fill or rewrite a caller's text in place.
class MutableText {
 public:
  MutableText(char* p, size_t n) : p_(p), n_(n) {}
  MutableText(std::span<char> s) : p_(s.data()), n_(s.size()) {}  // NOLINT: implicit
  template <size_t N>
  MutableText(FixedText<N>& t) : p_(t.data()), n_(N) {}  // NOLINT: implicit
  MutableText(std::string& s) : p_(s.data()), n_(s.size()) {}  // NOLINT: implicit

  size_t size() const { return n_; }
  char* data() const { return p_; }
  char& operator[](size_t i) const { return p_[i]; }
  std::string_view view() const { return std::string_view(p_, n_); }
  // Writes c at 1-based position pos when the text reaches that far.
  void put(size_t pos, char c) const {
    if (pos >= 1 && pos <= n_) p_[pos - 1] = c;
  }
  // The character at 1-based position pos, a blank beyond the text.
  char at(size_t pos) const { return (pos >= 1 && pos <= n_) ? p_[pos - 1] : ' '; }
  void fill(char c) const {
    for (size_t i = 0; i < n_; ++i) p_[i] = c;
  }

 private:
  char* p_;
  size_t n_;
};

// --- Text to value and the date check ---------------------------------------

// The value of an internal date text (any length; its first 17 characters of
// code 32 and above count), or DATE_ERROR_VALUE. The leap-year flag is written
// only when a date is returned.
DATE_VALUE DATE_TEXT2R8(std::string_view text, bool* leap_year = nullptr);
DATE_VALUE DATE_TEXT2R8_B(std::string_view text);
// The value of the six fields of a date, by the rules of DATE_CHECK (hour up
// to 24, which rolls over, minute and second up to 60); DATE_ERROR_VALUE for
// fields that are no date. Text-free: for readers that parse dates as numbers.
DATE_VALUE date_value_of_fields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                int32_t second = 0);

// True when the text (at least 14 characters) is a valid date; then it is
// normalised in place: blanks after the 17th character, hour 24 rolled over.
bool DATE_CHECK(MutableText cdatum);
// The roll-over of DATE_CHECK on its own: a text of at least 14 characters
// whose hour (positions 10-11) is 24 becomes the full internal text of 23
// o'clock plus one hour (seconds dropped), cut to the text's length. Any
// other text, and one whose date cannot be valued, stays as it is.
void date_text_roll_hour24(MutableText cdatum);

// --- Fields ---------------------------------------------------------------------

DATE_VALUE DATE_JOIN(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second = 0);
// Splits a date into its fields rounded to the second. A year beyond 9999 is
// logged as an error with the date text, and no out-argument is changed.
void DATE_SPLIT(DATE_VALUE date, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                int32_t& minute, int32_t* second = nullptr);
int32_t DATE_YEAR(DATE_VALUE date);
int32_t DATE_MONTH(DATE_VALUE date);
int32_t DATE_DAY(DATE_VALUE date);
int32_t DATE_HOUR(DATE_VALUE date);
int32_t DATE_MINUTE(DATE_VALUE date);
int32_t DATE_SECOND(DATE_VALUE date);

int32_t DATE_MONTHDAYS(int32_t year, int32_t month);
int32_t DATE_DAYOFYEAR(const DateFields& fields);
// Day of the hydrological year beginning on 1 November (1 November is 1).
int32_t DATE_DAYOFYEAR_N(const DateFields& fields);
// -1 when a is the earlier date, 1 when the later one, 0 when equal.
int32_t DATE_FIELDS_COMPARE(const DateFields& a, const DateFields& b);

// --- Limits and the clock -----------------------------------------------------

DateText17 DATE_MINTEXT();
DateText17 DATE_MAXTEXT();
DATE_VALUE DATE_MIN();
DATE_VALUE DATE_MAX();
DATE_VALUE DATE_NOW();
// YYYYMMDD-hhmmss into the first 15 characters.
void DATE_NOWSTAMP15(MutableText cdatetime);
// DD.MM.YYYY hh:mm:ss followed by three blanks, cut or padded to the text.
void DATE_NOWSTAMP(MutableText text);

// --- Shared with the date-text and arithmetic modules -------------------------

// Gregorian leap year (year 0 counts as one).
bool date_is_leap_year(int32_t year);

// Calendar fields of a value rounded to the nearest second, with the carry
// passed on. The year may exceed 9999 (it then has no internal text).
struct DateSplit {
  int32_t year, month, day, hour, minute, second;
};
DateSplit date_split_fields(DATE_VALUE date);
// date_split_fields in its two steps, for dates of which many share a day:
// the clock fields (hour, minute, second, with the carry passed on) and the
// number of the day since 0001-01-01 (day 0), then the year, month and day
// of that day.
struct DateClock {
  int64_t day;
  int32_t hour, minute, second;
};
DateClock date_split_clock(DATE_VALUE date);
void date_split_day(int64_t day, DateSplit& f);
// All fields of a date whose clock is split already.
DateSplit date_split_fields(const DateClock& c);
// The calendar fields of a date as DATE_YEAR ... DATE_SECOND give them, all
// at once and without forming its text: those of date_split_fields, with a
// year beyond 9999 (which has no internal text) given as 0.
DateSplit date_calendar_fields(DATE_VALUE date);

// The full internal text of split fields: every field with its leading zeros,
// a year beyond 9999 as "****".
void date_fields_to_text17(const DateSplit& f, char out[17]);

// Reads a signed decimal field of exactly its width: blanks ignored, all
// blanks read 0, one leading sign; false for any other character.
bool date_read_field(std::string_view field, int32_t& value);
// date_read_field of the field of `width` (at most 4) columns at 1-based
// column `pos` of a text; columns beyond the text's end are blanks.
bool date_read_field_at(std::string_view text, size_t pos, size_t width, int32_t& value);

// Writes v right-aligned into width characters, asterisks when it does not fit.
void date_write_int(char* out, size_t width, int64_t v);

}  // namespace qx
