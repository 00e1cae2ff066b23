#include "timeseries/date_value.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/log_file.h"
#include "core/edit_descriptor.h"
#include "core/platform/clock.h"

namespace qx {

namespace {

// Days of the year before the first of each month (row 13: the year's length),
// column 0 a common year, column 1 a leap year.
constexpr int32_t MM[13][2] = {{0, 0},     {31, 31},   {59, 60},   {90, 91},  {120, 121},
                               {151, 152}, {181, 182}, {212, 213}, {243, 244}, {273, 274},
                               {304, 305}, {334, 335}, {365, 366}};

constexpr int32_t MON[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from 0001-01-01 to 1 January of year y (y >= 1).
int64_t days_before_year(int64_t y) {
  const int64_t p = y - 1;
  return 365 * p + p / 4 - p / 100 + p / 400;
}

// Copies the characters of code 32 and above into a 17-character work text;
// the copy ends at two NULs in a row, and the rest stays blank.
void copy_without_controls(std::string_view src, char work[17]) {
  std::memset(work, ' ', 17);
  size_t k = 0;
  for (size_t i = 0; i < src.size() && k < 17; ++i) {
    const unsigned char c = static_cast<unsigned char>(src[i]);
    if (c == 0 && i + 1 < src.size() && src[i + 1] == '\0') break;
    if (c >= 32) work[k++] = static_cast<char>(c);
  }
}

// 1-based field of a text, blanks beyond its end.
std::string_view padded_field(std::string_view t, size_t pos, size_t width, char buf[4]) {
  for (size_t i = 0; i < width; ++i) {
    const size_t p = pos - 1 + i;
    buf[i] = p < t.size() ? t[p] : ' ';
  }
  return std::string_view(buf, width);
}

struct Fields6 {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The value of valid calendar fields.
DATE_VALUE value_of_fields(const Fields6& f) {
  const int c = date_is_leap_year(f.year) ? 1 : 0;
  const int64_t n = days_before_year(f.year) - 584388 + MM[f.month - 1][c] + f.day - 1;
  return static_cast<double>(n * 24) + static_cast<double>(f.hour) +
         static_cast<double>(f.minute) / 60.0 + static_cast<double>(f.second) / 3600.0;
}

// Reads the six fields of a normalised work text; the second always from 16-17.
bool read_six(std::string_view t, Fields6& f) {
  return date_read_field_at(t, 1, 4, f.year) && date_read_field_at(t, 5, 2, f.month) &&
         date_read_field_at(t, 7, 2, f.day) && date_read_field_at(t, 10, 2, f.hour) &&
         date_read_field_at(t, 13, 2, f.minute) && date_read_field_at(t, 16, 2, f.second);
}

// Text to value on a 17-character work text (copy already made).
DATE_VALUE work_text_value(char work[17], bool* leap_year) {
  if (!DATE_CHECK(MutableText(work, 17))) return DATE_ERROR_VALUE;
  Fields6 f;
  if (!read_six(std::string_view(work, 17), f)) return DATE_ERROR_VALUE;
  if (leap_year) *leap_year = date_is_leap_year(f.year);
  return value_of_fields(f);
}

void month_lengths(int32_t year, int32_t mon[12]) {
  for (int i = 0; i < 12; ++i) mon[i] = MON[i];
  mon[1] = date_is_leap_year(year) ? 29 : 28;
}

std::tm local_now() { return local_time_now(); }

void write2(char* out, int v) {
  out[0] = static_cast<char>('0' + (v / 10) % 10);
  out[1] = static_cast<char>('0' + v % 10);
}

void write4(char* out, int v) {
  if (v >= 0 && v <= 9999) {
    // Four digits with leading zeros, as the general form below gives them.
    out[0] = static_cast<char>('0' + v / 1000);
    out[1] = static_cast<char>('0' + v / 100 % 10);
    out[2] = static_cast<char>('0' + v / 10 % 10);
    out[3] = static_cast<char>('0' + v % 10);
    return;
  }
  date_write_int(out, 4, v);
  for (int i = 0; i < 3; ++i)
    if (out[i] == ' ') out[i] = '0';
}

// A date split that cannot show its year is an ERROR entry of the log, with
// the date text as its text.
void log_split_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

}  // namespace

bool date_is_leap_year(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool date_read_field(std::string_view field, int32_t& value) {
  return read_I(field, value) == EDIT_OK;
}

bool date_read_field_at(std::string_view text, size_t pos, size_t width, int32_t& value) {
  char buf[4];
  return date_read_field(padded_field(text, pos, width, buf), value);
}

void date_write_int(char* out, size_t width, int64_t v) {
  char digits[24];
  size_t n = 0;
  const bool neg = v < 0;
  uint64_t u = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  const size_t need = n + (neg ? 1 : 0);
  if (need > width) {
    std::memset(out, '*', width);
    return;
  }
  size_t i = 0;
  for (; i < width - need; ++i) out[i] = ' ';
  if (neg) out[i++] = '-';
  while (n > 0) out[i++] = digits[--n];
}

DateClock date_split_clock(DATE_VALUE date) {
  // Hours since 0001-01-01 00:00; values outside the calendar's reach are
  // held to its ends so that no conversion below can overflow.
  double h = date + 14025312.0;
  if (!(h >= 0.0)) h = 0.0;
  if (h > 1.0e9) h = 1.0e9;
  // 0.4 seconds formed in single precision, the nudge that passes the carry
  // of a second rounded up to 60 on to the minute.
  const float nudge = (1.0f / 3600.0f) * 0.4f;
  // Every value below is at least 0 and at most 1e9: a conversion to an
  // integer truncates as std::trunc does, and a second is rounded half away
  // from zero, as std::round does, from its whole part and its fraction
  // (which the subtraction forms exactly).
  DateClock c{};
  int64_t hwi = static_cast<int64_t>(h);
  if (static_cast<double>(hwi) == h) {
    // A whole hour, the usual date of a series: no minutes or seconds, and
    // the day's number is that of h / 24 (which no rounding of a quotient
    // below 2^26 can carry over to the next whole number).
    const auto hours = static_cast<uint64_t>(hwi);
    c.hour = static_cast<int32_t>(hours % 24);
    c.day = static_cast<int64_t>(hours / 24);
    return c;
  }
  int32_t minute = 0, second = 0;
  for (int pass = 0; pass < 8; ++pass) {
    hwi = static_cast<int64_t>(h);
    const double s = (h - static_cast<double>(hwi)) * 3600.0;
    minute = static_cast<int32_t>(s / 60.0);
    const double rest = s - 60.0 * minute;
    const auto whole = static_cast<int32_t>(rest);
    second = whole + (rest - static_cast<double>(whole) >= 0.5 ? 1 : 0);
    if (second != 60 && minute != 60) break;
    h += static_cast<double>(nudge);
  }
  c.hour = static_cast<int32_t>(hwi - 24 * (hwi / 24));
  c.minute = minute;
  c.second = second;
  c.day = static_cast<int64_t>(h / 24.0);
  return c;
}

void date_split_day(int64_t n, DateSplit& f) {
  // The year whose first day is the last at or before day n: from an
  // estimate by the mean year of 146097 / 400 days, moved to it.
  int64_t y = n * 400 / 146097 + 1;
  while (y > 1 && days_before_year(y) > n) --y;
  while (days_before_year(y + 1) <= n) ++y;
  const int64_t t = n - days_before_year(y);
  f.year = static_cast<int32_t>(y);
  const int c = date_is_leap_year(f.year) ? 1 : 0;
  // The month whose first day is the last at or before day t of the year;
  // no month is longer than 32 days, so t / 32 + 1 is not beyond it.
  int m = static_cast<int>(t / 32) + 1;
  while (m < 12 && t >= MM[m][c]) ++m;
  f.month = m;
  f.day = static_cast<int32_t>(t - MM[m - 1][c] + 1);
}

DateSplit date_split_fields(DATE_VALUE date) { return date_split_fields(date_split_clock(date)); }

DateSplit date_split_fields(const DateClock& c) {
  DateSplit f{};
  f.hour = c.hour;
  f.minute = c.minute;
  f.second = c.second;
  date_split_day(c.day, f);
  return f;
}

void date_fields_to_text17(const DateSplit& f, char out[17]) {
  write4(out, f.year);
  write2(out + 4, f.month);
  write2(out + 6, f.day);
  out[8] = ' ';
  write2(out + 9, f.hour);
  out[11] = ':';
  write2(out + 12, f.minute);
  out[14] = ':';
  write2(out + 15, f.second);
}

DATE_VALUE DATE_TEXT2R8(std::string_view text, bool* leap_year) {
  char work[17];
  copy_without_controls(text, work);
  return work_text_value(work, leap_year);
}

DATE_VALUE DATE_TEXT2R8_B(std::string_view text) { return DATE_TEXT2R8(text); }

DATE_VALUE date_value_of_fields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                int32_t second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DATE_MONTHDAYS(year, month) ||
      hour < 0 || hour > 24 || minute < 0 || minute > 60 || second < 0 || second > 60)
    return DATE_ERROR_VALUE;
  // Hour 24 is 23 o'clock plus one hour, without its seconds.
  if (hour == 24) return value_of_fields(Fields6{year, month, day, 23, minute, 0}) + 1.0;
  return value_of_fields(Fields6{year, month, day, hour, minute, second});
}

bool DATE_CHECK(MutableText cdatum) {
  const std::string_view t = cdatum.view();
  if (t.size() < 14) return false;
  Fields6 f;
  if (!date_read_field_at(t, 1, 4, f.year) || !date_read_field_at(t, 5, 2, f.month) ||
      !date_read_field_at(t, 7, 2, f.day) || !date_read_field_at(t, 10, 2, f.hour) ||
      !date_read_field_at(t, 13, 2, f.minute))
    return false;
  if (trim_right_blanks(t).size() >= 17 && !date_read_field_at(t, 16, 2, f.second)) return false;
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DATE_MONTHDAYS(f.year, f.month) || f.hour < 0 || f.hour > 24 || f.minute < 0 ||
      f.minute > 60 || f.second < 0 || f.second > 60)
    return false;
  // 0001-01-01 00:00:00 is the error date (its value is the error value):
  // the text that the conversions give for a text that is no date.
  if (f.year == 1 && f.month == 1 && f.day == 1 && f.hour == 0 && f.minute == 0 && f.second == 0) return false;
  for (size_t i = 17; i < cdatum.size(); ++i) cdatum[i] = ' ';
  if (f.hour == 24) date_text_roll_hour24(cdatum);
  return true;
}

void date_text_roll_hour24(MutableText cdatum) {
  const std::string_view t = cdatum.view();
  int32_t hour = 0;
  if (t.size() < 14 || !date_read_field_at(t, 10, 2, hour) || hour != 24) return;
  // Hour 24 is 23 o'clock plus one hour; the seconds are dropped.
  char interim[17];
  std::memset(interim, ' ', 17);
  std::memcpy(interim, t.data(), 9);
  std::memcpy(interim + 9, "23:", 3);
  interim[12] = t[12];
  interim[13] = t[13];
  const DATE_VALUE base = work_text_value(interim, nullptr);
  if (base == DATE_ERROR_VALUE) return;
  char full[17];
  date_fields_to_text17(date_split_fields(base + 1.0), full);
  const size_t n = cdatum.size() < 17 ? cdatum.size() : 17;
  std::memcpy(cdatum.data(), full, n);
}

DATE_VALUE DATE_JOIN(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second) {
  char work[17];
  std::memset(work, ' ', 17);
  date_write_int(work, 4, year);
  date_write_int(work + 4, 2, month);
  date_write_int(work + 6, 2, day);
  date_write_int(work + 9, 2, hour);
  work[11] = ':';
  date_write_int(work + 12, 2, minute);
  work[14] = ':';
  date_write_int(work + 15, 2, second);
  return work_text_value(work, nullptr);
}

DateSplit date_calendar_fields(DATE_VALUE date) {
  DateSplit f = date_split_fields(date);
  // The internal text has four places for the year: a later year is no year.
  if (f.year > 9999) f.year = 0;
  return f;
}

void DATE_SPLIT(DATE_VALUE date, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                int32_t& minute, int32_t* second) {
  const DateSplit f = date_split_fields(date);
  if (f.year > 9999) {
    char text[17];
    date_fields_to_text17(f, text);
    log_split_error(std::string_view(text, 17));
    return;
  }
  year = f.year;
  month = f.month;
  day = f.day;
  hour = f.hour;
  minute = f.minute;
  if (second) *second = f.second;
}

int32_t DATE_YEAR(DATE_VALUE date) { return date_calendar_fields(date).year; }
int32_t DATE_MONTH(DATE_VALUE date) { return date_calendar_fields(date).month; }
int32_t DATE_DAY(DATE_VALUE date) { return date_calendar_fields(date).day; }
int32_t DATE_HOUR(DATE_VALUE date) { return date_calendar_fields(date).hour; }
int32_t DATE_MINUTE(DATE_VALUE date) { return date_calendar_fields(date).minute; }
int32_t DATE_SECOND(DATE_VALUE date) { return date_calendar_fields(date).second; }

int32_t DATE_MONTHDAYS(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2) return date_is_leap_year(year) ? 29 : 28;
  return MON[month - 1];
}

int32_t DATE_DAYOFYEAR(const DateFields& fields) {
  int32_t mon[12];
  month_lengths(fields[4], mon);
  int32_t d = fields[2];
  // Months outside 1 to 12 sum no further than the year has months.
  for (int32_t m = 1; m < fields[3] && m <= 12; ++m) d += mon[m - 1];
  return d;
}

int32_t DATE_DAYOFYEAR_N(const DateFields& fields) {
  int32_t d = DATE_DAYOFYEAR(fields) + 61;
  const int32_t len = date_is_leap_year(fields[4]) ? 366 : 365;
  if (d > len) d -= len;
  return d;
}

int32_t DATE_FIELDS_COMPARE(const DateFields& a, const DateFields& b) {
  for (int i = 4; i >= 0; --i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

DateText17 DATE_MINTEXT() { return DateText17("19000101 00:00:00"); }
DateText17 DATE_MAXTEXT() { return DateText17("99991231 00:00:00"); }
DATE_VALUE DATE_MIN() { return DATE_TEXT2R8_B("19000101 00:00:00"); }
DATE_VALUE DATE_MAX() { return DATE_TEXT2R8_B("99991231 00:00:00"); }

DATE_VALUE DATE_NOW() {
  const std::tm tm = local_now();
  char text[17];
  write4(text, tm.tm_year + 1900);
  write2(text + 4, tm.tm_mon + 1);
  write2(text + 6, tm.tm_mday);
  text[8] = ' ';
  write2(text + 9, tm.tm_hour);
  text[11] = ':';
  write2(text + 12, tm.tm_min);
  text[14] = ':';
  write2(text + 15, tm.tm_sec > 59 ? 59 : tm.tm_sec);
  return DATE_TEXT2R8_B(std::string_view(text, 17));
}

void DATE_NOWSTAMP15(MutableText cdatetime) {
  const std::tm tm = local_now();
  char s[15];
  write4(s, tm.tm_year + 1900);
  write2(s + 4, tm.tm_mon + 1);
  write2(s + 6, tm.tm_mday);
  s[8] = '-';
  write2(s + 9, tm.tm_hour);
  write2(s + 11, tm.tm_min);
  write2(s + 13, tm.tm_sec);
  for (size_t i = 0; i < 15; ++i) cdatetime.put(i + 1, s[i]);
}

void DATE_NOWSTAMP(MutableText text) {
  const std::tm tm = local_now();
  char s[22];
  std::memset(s, ' ', 22);
  write2(s, tm.tm_mday);
  s[2] = '.';
  write2(s + 3, tm.tm_mon + 1);
  s[5] = '.';
  write4(s + 6, tm.tm_year + 1900);
  write2(s + 11, tm.tm_hour);
  s[13] = ':';
  write2(s + 14, tm.tm_min);
  s[16] = ':';
  write2(s + 17, tm.tm_sec);
  for (size_t i = 0; i < text.size(); ++i) text[i] = i < 22 ? s[i] : ' ';
}

}  // namespace qx
