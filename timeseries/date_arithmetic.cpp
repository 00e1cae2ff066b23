/*
 * Calculates with dates held as hours, in units chosen by a letter or a numeric code. Weeks down
 * to seconds are plain additions of hours, while months and years go through the split calendar
 * fields and are joined again. The text operations check and normalise a private copy, convert it
 * and then use the same numeric routines. The by-code operations translate the code to a letter
 * and keep it in one shared state, so their result can depend on an earlier call.
 */
#include "timeseries/date_arithmetic.h"

#include <cmath>
#include <cstring>

#include "timeseries/date_text.h"

namespace qx {

namespace {

// One instance serves all callers: a call with an invalid code picks up what the last valid call
// anywhere in the program left here.
DateArithmeticState g_state;

char unit_letter(std::string_view dt) { return dt.empty() ? '\0' : dt[0]; }

// Beyond this many months or years every result lies outside 1 to 9999.
constexpr int64_t FAR_MONTHS = 12 * 20000;

// The date's rounded fields; false when its year has no four digits.
bool fields_of(DATE_VALUE date, DateSplit& f) {
  f = date_split_fields(date);
  return f.year <= 9999;
}

DATE_VALUE add_months(DATE_VALUE date, int64_t n) {
  DateSplit f;
  if (!fields_of(date, f)) return DATE_ERROR_VALUE;
  // The bound also keeps the year within int32 for the narrowing cast below.
  if (n > FAR_MONTHS || n < -FAR_MONTHS) return DATE_ERROR_VALUE;
  // One month at a time forward or back, with the carry into the year: the
  // same as moving the month index by n at once.
  const int64_t index = static_cast<int64_t>(f.year) * 12 + (f.month - 1) + n;
  // Division rounds down for negative indexes too, so the month stays in 1 to 12: index -1 gives
  // year -1, month 12. November 2023 plus 3 has index 24289, hence year 2024 and month 2.
  const int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  const int64_t month = index - year * 12 + 1;
  return DATE_JOIN(static_cast<int32_t>(year), static_cast<int32_t>(month), f.day, f.hour,
                   f.minute, f.second);
}

DATE_VALUE add_years(DATE_VALUE date, int64_t n) {
  DateSplit f;
  if (!fields_of(date, f)) return DATE_ERROR_VALUE;
  if (n > FAR_MONTHS || n < -FAR_MONTHS) return DATE_ERROR_VALUE;
  return DATE_JOIN(static_cast<int32_t>(f.year + n), f.month, f.day, f.hour, f.minute, f.second);
}

int64_t round_away(double x) {
  if (!(x == x)) return 0;
  // Converting a double outside the int64 range is undefined in C++, so large values saturate and
  // NaN has already become 0.
  if (x >= 9.2e18) return INT64_MAX;
  if (x <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(std::round(x));
}

// The position is the unit code minus 1, so the order must match the codes: code 6 is 'n'.
constexpr char UNIT_LETTERS[7] = {'y', 'm', 'w', 'd', 'h', 'n', 's'};

char code_letter(int32_t code) { return code >= 1 && code <= 7 ? UNIT_LETTERS[code - 1] : '\0'; }

// A copy of a caller's date text for the check, which normalises in place.
struct WorkText {
  char buf[64];
  size_t n;
  // Text beyond 64 characters is cut off. The buffer has no terminator, so readers must use n.
  explicit WorkText(std::string_view s) : n(s.size() < sizeof buf ? s.size() : sizeof buf) {
    std::memcpy(buf, s.data(), n);
  }
  MutableText text() { return MutableText(buf, n); }
  std::string_view view() const { return std::string_view(buf, n); }
};

}  // namespace

DateArithmeticState& date_arithmetic_state() { return g_state; }
void date_arithmetic_reset() { g_state = DateArithmeticState{}; }

int32_t date_weekday(DATE_VALUE date) {
  if (!std::isfinite(date)) return 3;
  // Rounding down puts hours before 1601 on the right day: -1 hour is day -1, a Sunday, giving 2.
  // Value 30 is day 1, a Tuesday, giving 4.
  const double days = date >= 0.0 ? std::trunc(date / 24.0) : std::floor(date / 24.0);
  double r = std::fmod(days + 2.0, 7.0);
  if (r < 0) r += 7.0;
  return static_cast<int32_t>(r) + 1;
}

int32_t date_weekday_from_monday(DATE_VALUE date) {
  // date_weekday gives Monday 3 ... Friday 7, Saturday 1, Sunday 2.
  return (date_weekday(date) + 4) % 7 + 1;
}

bool date_equal_within_half_second(DATE_VALUE date1, DATE_VALUE date2) {
  // The bound lies just under 0.5 / 3600 hours.
  return std::fabs(date1 - date2) <= 0.00013885;
}

FixedText<14> date_text_add_old(std::string_view altdatum, int32_t n, std::string_view dt) {
  FixedText<14> out;
  WorkText work(altdatum);
  if (!DATE_CHECK(work.text())) return out;
  const DATE_VALUE date = DATE_TEXT2R8(work.view());
  if (date == DATE_ERROR_VALUE) return out;
  DATE_VALUE r = date;
  int32_t weekday = 0;
  switch (unit_letter(dt)) {
    case 'm': {
      int32_t year = 0, month = 0;
      date_read_field_at(work.view(), 1, 4, year);
      date_read_field_at(work.view(), 5, 2, month);
      // The day of the month is not kept: 31 January 2023 plus 744 hours is 3 March, where
      // DATE_ADD would look for 31 February.
      r = date + 24.0 * DATE_MONTHDAYS(year, month);
      break;
    }
    case 'w':
    case 'd':
    case 'h':
    case 'n': r = DATE_ADD_R8(date, n, dt, weekday); break;
    default: break;
  }
  char text[17];
  date_fields_to_text17(date_split_fields(r), text);
  out.assign(std::string_view(text, 14));
  return out;
}

int32_t DATE_UNIT_CODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  // Stricter than the other operations, which look at the first character only: "d  " gives 4, but
  // "day" and " d" give 0.
  if (t.size() != 1) return 0;
  for (int32_t code = 1; code <= 7; ++code)
    if (t[0] == code_letter(code)) return code;
  return 0;
}

void DATE_CODE2UNIT(int16_t code, MutableText letter) {
  letter.fill(' ');
  const char c = code_letter(code);
  if (c != '\0') letter.put(1, c);
}

DATE_VALUE DATE_ADD(DATE_VALUE date, int32_t n, std::string_view dt, int32_t& weekday) {
  return DATE_ADD_R8(date, n, dt, weekday);
}

DATE_VALUE DATE_ADD_R8(DATE_VALUE date, int64_t n, std::string_view dt, int32_t& weekday) {
  const char u = unit_letter(dt);
  // Both calendar branches return before the weekday is written, so the caller's variable keeps
  // its old value.
  if (u == 'm') return add_months(date, n);
  if (u == 'y') return add_years(date, n);
  // Fixed-length steps; weeks, days, minutes and seconds are formed in single
  // precision, so one minute is 0.016666668 hours.
  double step = 0.0;
  // A float holds whole numbers exactly only up to 16777216, so larger counts may be rounded here.
  // Hours use n directly and do not pass through it.
  const float nf = static_cast<float>(n);
  switch (u) {
    case 'w': step = static_cast<double>(nf * 168.0f); break;
    case 'd': step = static_cast<double>(nf * 24.0f); break;
    case 'n': step = static_cast<double>(nf / 60.0f); break;
    case 's': step = static_cast<double>(nf / 3600.0f); break;
    case 'h': step = static_cast<double>(n); break;
    default: break;
  }
  const DATE_VALUE r = date + step;
  weekday = date_weekday(r);
  return r;
}

DATE_VALUE DATE_ADD_BYCODE(DATE_VALUE date, int32_t code, int32_t n) {
  DateArithmeticState& st = g_state;
  if (code >= 1 && code <= 7) {
    // Years are stored as months, so code 1 with n = 2 becomes 'm' and 24. With an invalid code
    // both stored fields stay, and the n passed in is ignored.
    st.add_letter = code <= 2 ? 'm' : code_letter(code);
    st.add_count = code == 1 ? 12 * static_cast<int64_t>(n) : n;
  }
  if (st.add_letter == '\0') return date;
  const char dt[1] = {st.add_letter};
  return DATE_ADD_R8(date, st.add_count, std::string_view(dt, 1), st.add_weekday);
}

void DATE_TEXTADD_SUB(MutableText neudatum, std::string_view altdatum, int64_t n,
                      std::string_view dt, int32_t& weekday, int32_t* day_changed,
                      int32_t* month_changed) {
  neudatum.fill(' ');
  if (day_changed) *day_changed = 0;
  if (month_changed) *month_changed = 0;
  WorkText old(altdatum);
  if (!DATE_CHECK(old.text())) return;
  const DATE_VALUE v = DATE_ADD_R8(DATE_TEXT2R8(old.view()), n, dt, weekday);
  char next[17];
  DATE_R82TEXT17(v, MutableText(next, 17));
  for (size_t i = 0; i < 17; ++i) neudatum.put(i + 1, next[i]);
  const std::string_view o = old.view();
  // Only digits at the same position are compared, against the normalised old text. 15 January
  // plus 31 days is 15 February: the month flag is set, the day flag is not.
  auto differs = [&](size_t pos) {
    const char oc = pos <= o.size() ? o[pos - 1] : ' ';
    return oc != next[pos - 1];
  };
  if (month_changed && (differs(5) || differs(6))) *month_changed = -1;
  if (day_changed && (differs(7) || differs(8))) *day_changed = -1;
}

DateText17 DATE_TEXTADD(std::string_view altdatum, int32_t n, std::string_view dt,
                        int32_t& weekday, int32_t* day_changed, int32_t* month_changed) {
  DateText17 r;
  DATE_TEXTADD_SUB(MutableText(r), altdatum, n, dt, weekday, day_changed, month_changed);
  return r;
}

double DATE_DIFF(DATE_VALUE date1, DATE_VALUE date2, std::string_view dt) {
  const double h = date2 - date1;
  switch (unit_letter(dt)) {
    case 'w': return h / 168.0;
    case 'd': return h / 24.0;
    case 'h': return h;
    case 'n': return h * 60.0;
    case 's': return h * 3600.0;
    case 'y': {
      const DateSplit a = date_split_fields(date1), b = date_split_fields(date2);
      return static_cast<double>(b.year - a.year + 1 + (b.month > a.month ? 1 : 0));
    }
    case 'm': {
      // Months from date1's month to date2's; the number of monthly steps of
      // a period is this count plus 1.
      const DateSplit a = date_split_fields(date1), b = date_split_fields(date2);
      // Days play no part: 31 January to 1 February counts 1, and November 2022 to February 2023
      // gives 12 + (2 - 11) = 3.
      const int64_t m = 12 * static_cast<int64_t>(b.year - a.year) + (b.month - a.month);
      return m > 0 ? static_cast<double>(m) : 0.0;
    }
    default: return 0.0;
  }
}

double DATE_DIFF_TEXT(DATE_VALUE date1, DATE_VALUE date2, std::string_view dt) {
  return DATE_DIFF(date1, date2, dt);
}

double DATE_DIFF_BYCODE(DATE_VALUE date1, DATE_VALUE date2, int32_t code, int32_t n) {
  DateArithmeticState& st = g_state;
  if (code >= 1 && code <= 7) st.diff_letter = code_letter(code);
  if (st.diff_letter == '\0') return 0.0;
  const char dt[1] = {st.diff_letter};
  const double d = DATE_DIFF(date1, date2, std::string_view(dt, 1));
  // Unlike the count in DATE_ADD_BYCODE, n is not remembered. With hours and n = 6, a span of 48
  // hours gives 8.
  return n > 0 ? d / static_cast<double>(n) : d;
}

int64_t DATE_TEXTDIFF(std::string_view text1, std::string_view text2, std::string_view dt) {
  WorkText a(text1), b(text2);
  // An invalid text gives the same 0 as two equal dates, so callers who need to tell them apart
  // must check the texts first.
  if (!DATE_CHECK(a.text()) || !DATE_CHECK(b.text())) return 0;
  return round_away(DATE_DIFF_TEXT(DATE_TEXT2R8(a.view()), DATE_TEXT2R8(b.view()), dt));
}

void DATE_TEXTDIFF2(std::string_view text1, std::string_view text2, std::string_view dt,
                    int32_t& result) {
  result = 0;
  const char u = unit_letter(dt);
  if (u != 'w' && u != 'd' && u != 'h' && u != 'n') return;
  const int64_t d = DATE_TEXTDIFF(text1, text2, dt);
  result = d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

DATE_VALUE DATE_PERIOD_ALIGN(DATE_VALUE pattern, DATE_VALUE reference, int32_t code, int32_t n,
                             bool back_step) {
  // Seconds are no period here, so code 7 returns the reference unchanged, as does any code out of
  // range.
  if (code < 1 || code > 6) return reference;
  const DateSplit p = date_split_fields(pattern), r = date_split_fields(reference);
  // Fields down to the period level from the reference, below it from the pattern.
  const int level = code == 3 ? 2 : code;  // a week keeps year and month
  // With code 4, pattern time 06:00 and reference 17 May 03:30, this gives 17 May 06:00. That is
  // after the reference, so back_step with n = 1 moves it to 16 May 06:00.
  const DateSplit j{r.year,
                    level >= 2 ? r.month : p.month,
                    level >= 4 ? r.day : p.day,
                    level >= 5 ? r.hour : p.hour,
                    level >= 6 ? r.minute : p.minute,
                    p.second};
  DATE_VALUE d = DATE_JOIN(j.year, j.month, j.day, j.hour, j.minute, j.second);
  if (!back_step || !(d > reference)) return d;
  int32_t weekday = 0;
  const int64_t back = -static_cast<int64_t>(n);
  switch (code) {
    case 1:
    case 2: {
      // Single-month steps, each keeping the day: once one meets a month
      // without that day, every further step gives the error value again.
      const int64_t steps = code == 1 ? 12 : (n > 0 ? n : 0);
      for (int64_t i = 0; i < steps && d != DATE_ERROR_VALUE; ++i)
        d = DATE_ADD_R8(d, -1, "m", weekday);
      return d;
    }
    case 3: return DATE_ADD_R8(d, back, "w", weekday);
    case 4: return DATE_ADD_R8(d, back, "d", weekday);
    case 5: return DATE_ADD_R8(d, back, "h", weekday);
    default: return DATE_ADD_R8(d, back, "n", weekday);
  }
}

DATE_VALUE DATE_REFYEAR(std::string_view neudatum) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // Positions count from 1 and characters past the end read as blanks, so a short text is never
  // read out of bounds. Widths must not exceed the 4 of buf.
  auto rd = [&](size_t pos, size_t width, int32_t& v) {
    char buf[4];
    for (size_t i = 0; i < width; ++i) {
      const size_t k = pos - 1 + i;
      buf[i] = k < neudatum.size() ? neudatum[k] : ' ';
    }
    return date_read_field(std::string_view(buf, width), v);
  };
  if (!rd(1, 4, year) || !rd(5, 2, month) || !rd(7, 2, day) || !rd(10, 2, hour) ||
      !rd(13, 2, minute))
    return DATE_ERROR_VALUE;
  // The year 1990 has no 29 February, so that day shares its result with 1 March. The year read
  // above must be readable, but its value is not used.
  if (month == 2 && day == 29) {
    month = 3;
    day = 1;
  }
  return DATE_JOIN(1990, month, day, hour, minute, 0);
}

}  // namespace qx
