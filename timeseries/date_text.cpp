#include "timeseries/date_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace qx {

namespace {

// A date layout names the place of every character of a date text: each of
// Y, M, D, h, m and s stands for one digit of the year, month, day, hour,
// minute or second field, any other character for itself.
constexpr std::string_view kFieldLetters = "YMDhms";
enum Field : size_t { kYear, kMonth, kDay, kHour, kMinute, kSecond };

constexpr std::string_view kIntern = "YYYYMMDD hh:mm:ss";
constexpr std::string_view kGerman = "DD.MM.YYYY hh:mm:ss";
constexpr std::string_view kIso = "YYYY-MM-DDThh:mm:ss";
constexpr std::string_view kIsoUtc = "YYYY-MM-DDThh:mm:ssZ";
constexpr std::string_view kIsoBlank = "YYYY-MM-DD hh:mm:ss ";
constexpr std::string_view kUvf = "YYMMDDhhmm";
constexpr std::string_view kZrx = "YYYYMMDDhhmmss";

// The layout up to the last character of a field.
constexpr std::string_view through(std::string_view layout, Field f) {
  return layout.substr(0, layout.rfind(kFieldLetters[f]) + 1);
}

// Calls on_field(field, pos, width) for each run of one field letter and
// on_literal(pos, c) for every other character; positions are 1-based.
template <typename OnField, typename OnLiteral>
void walk(std::string_view layout, OnField on_field, OnLiteral on_literal) {
  for (size_t i = 0; i < layout.size();) {
    const size_t f = kFieldLetters.find(layout[i]);
    if (f == std::string_view::npos) {
      on_literal(i + 1, layout[i]);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < layout.size() && layout[j] == layout[i]) ++j;
    on_field(static_cast<Field>(f), i + 1, j - i);
    i = j;
  }
}

template <typename OnField>
void walk_fields(std::string_view layout, OnField on_field) {
  walk(layout, on_field, [](size_t, char) {});
}

constexpr bool date_is_digit(char c) { return c >= '0' && c <= '9'; }

// The character at 1-based position pos, a blank beyond the text.
char at(std::string_view t, size_t pos) { return pos >= 1 && pos <= t.size() ? t[pos - 1] : ' '; }

void put_text(MutableText out, size_t dst, std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) out.put(dst + i, s[i]);
}

// Fills a leading blank of every field of the layout but the year with "0".
void zero_fill(MutableText out, std::string_view layout) {
  walk_fields(layout, [&](Field f, size_t pos, size_t) {
    if (f != kYear && out.at(pos) == ' ') out.put(pos, '0');
  });
}

// Writes the text `in`, laid out as `from`, into `out` laid out as `to`,
// moving each field's characters unchanged. A narrower field takes the last
// characters of the wider one (the two-digit year); with zero_seconds the
// seconds are written as "00".
void relayout(MutableText out, std::string_view to, std::string_view in, std::string_view from,
              bool zero_seconds = false) {
  walk(
      to,
      [&](Field f, size_t pos, size_t width) {
        const size_t first = from.find(kFieldLetters[f]);
        // One past the 1-based end of the field in `from`: both fields end together.
        const size_t end = first == std::string_view::npos ? 0 : from.rfind(kFieldLetters[f]) + 2;
        for (size_t k = 0; k < width; ++k) {
          char c = '0';
          if (!(zero_seconds && f == kSecond)) c = end + k > width ? at(in, end + k - width) : ' ';
          out.put(pos + k, c);
        }
      },
      [&](size_t pos, char c) { out.put(pos, c); });
}

// Writes v right-aligned into positions pos..pos+width-1 of out.
void put_int(MutableText out, size_t pos, size_t width, int64_t v) {
  char buf[8];
  date_write_int(buf, width, v);
  for (size_t i = 0; i < width; ++i) out.put(pos + i, buf[i]);
}

// Writes the fields as numbers into the layout; every field but the year gets
// a leading zero.
void write_fields(MutableText out, std::string_view layout, const std::array<int32_t, 6>& fields) {
  walk(
      layout, [&](Field f, size_t pos, size_t width) { put_int(out, pos, width, fields[f]); },
      [&](size_t pos, char c) { out.put(pos, c); });
  zero_fill(out, layout);
}

void full_text(DATE_VALUE date, char text[17]) {
  date_fields_to_text17(date_split_fields(date), text);
}

// True when the first layout.size() characters of t have the form of the
// layout: each literal in its place (where the layout has "T" a blank is
// taken as well) and each field of digits, blanks allowed only before its
// first digit.
bool has_form(std::string_view t, std::string_view layout) {
  bool ok = t.size() >= layout.size();
  walk(
      layout,
      [&](Field, size_t pos, size_t width) {
        if (!ok) return;
        if (!date_is_digit(at(t, pos + width - 1))) ok = false;
        bool digit_seen = false;
        for (size_t k = 0; k < width && ok; ++k) {
          const char c = at(t, pos + k);
          if (date_is_digit(c))
            digit_seen = true;
          else if (c != ' ' || digit_seen)
            ok = false;
        }
      },
      [&](size_t pos, char c) {
        const char have = at(t, pos);
        if (have != c && !(c == 'T' && have == ' ')) ok = false;
      });
  return ok;
}

// True when the internal text (14 or 17 characters) passes the calendar check.
bool in_range(std::string_view intern) {
  char work[17];
  std::memset(work, ' ', sizeof work);
  std::memcpy(work, intern.data(), std::min<size_t>(intern.size(), sizeof work));
  return DATE_CHECK(MutableText(work, sizeof work));
}

constexpr std::string_view kErrorIntern = "00010101 00:00:00";

// The German text checked for its form, DD.MM.YYYY hh:mm with or without
// ":ss", and its calendar; `seconds` tells which of the two forms it has.
bool german_ok(std::string_view datum, bool& seconds) {
  const std::string_view t = trim_right_blanks(datum);
  seconds = t.size() > 16;
  if (t.size() != 16 && t.size() != 19) return false;
  if (!has_form(t, seconds ? kGerman : through(kGerman, kMinute))) return false;
  char intern[17];
  std::memset(intern, ' ', sizeof intern);
  relayout(MutableText(intern, sizeof intern), seconds ? kIntern : through(kIntern, kMinute), t,
           kGerman);
  return in_range(std::string_view(intern, sizeof intern));
}

// The ISO text checked for its form YYYY-MM-DDThh:mm:ss and its calendar.
bool iso_ok(std::string_view iso) {
  if (!has_form(iso, kIso)) return false;
  char intern[17];
  relayout(MutableText(intern, sizeof intern), kIntern, iso, kIso);
  return in_range(std::string_view(intern, sizeof intern));
}

}  // namespace

void DATE_R82TEXT(DATE_VALUE date, MutableText datstr) {
  char text[17];
  full_text(date, text);
  const size_t form = datstr.size() == 14 ? 14 : 17;
  for (size_t i = 0; i < datstr.size(); ++i) datstr[i] = i < form ? text[i] : ' ';
}

void DATE_R82TEXT17(DATE_VALUE date, MutableText text) {
  char full[17];
  full_text(date, full);
  for (size_t i = 0; i < 17; ++i) text.put(i + 1, full[i]);
}

DateTextIso DATE_R82ISO(DATE_VALUE date) {
  char t[17];
  full_text(date, t);
  DateTextIso iso;
  relayout(MutableText(iso), kIso, std::string_view(t, 17), kIntern);
  return iso;
}

void DATE_INTERN2GER(std::string_view datum, MutableText neudatum) {
  // The relayout of kIntern into kGerman (through the minute for a text
  // shorter than 19) spelt out, as the reports write it for every line: the
  // 1-based place in the internal text of each character, 0 for a literal of
  // the German layout; the seconds are "00" for an internal text without them.
  static constexpr unsigned char kFrom[19] = {7, 8, 0, 5, 6, 0, 1, 2, 3, 4, 0, 10, 11, 0, 13, 14, 0, 16, 17};
  const bool seconds = neudatum.size() >= 19;
  if (datum.size() >= 17 && datum[16] != ' ' && neudatum.size() >= 16) {
    // A full internal text (its last character no blank, so its seconds are
    // there): every character at hand, none beyond either text.
    char* o = neudatum.data();
    const char* d = datum.data();
    const size_t n = seconds ? kGerman.size() : through(kGerman, kMinute).size();
    for (size_t i = 0; i < n; ++i) o[i] = kFrom[i] == 0 ? kGerman[i] : d[kFrom[i] - 1];
    return;
  }
  const bool zero_seconds = seconds && trim_right_blanks(datum).size() < 17;
  const size_t n = seconds ? kGerman.size() : through(kGerman, kMinute).size();
  for (size_t i = 0; i < n; ++i) {
    char c = kFrom[i] == 0 ? kGerman[i] : at(datum, kFrom[i]);
    if (zero_seconds && i >= 17) c = '0';
    neudatum.put(i + 1, c);
  }
}

void DATE_GER2INTERN(std::string_view datum, MutableText neudatum) {
  neudatum.fill(' ');
  bool seconds = false;
  if (!german_ok(datum, seconds)) {
    // Not a date: the error date, which every later check refuses.
    put_text(neudatum, 1, kErrorIntern.substr(0, neudatum.size() < 17 ? 14 : 17));
    return;
  }
  if (neudatum.size() < 17)
    relayout(neudatum, through(kIntern, kMinute), datum, kGerman);
  else
    relayout(neudatum, kIntern, datum, kGerman, trim_right_blanks(datum).size() <= 16);
}

void DATE_INTERN2ISO(std::string_view datumintern, MutableText datumiso, bool flag) {
  relayout(datumiso, flag ? kIsoUtc : kIsoBlank, datumintern.substr(0, 14), kIntern, true);
}

DateText17 DATE_ISO2INTERN(std::string_view datumiso) {
  DateText17 r;
  if (!iso_ok(datumiso)) {
    r = kErrorIntern;
    return r;
  }
  relayout(MutableText(r), kIntern, datumiso, kIso);
  return r;
}

DATE_VALUE DATE_ISO2R8(std::string_view dateiso) {
  const DateText17 t = DATE_ISO2INTERN(dateiso);
  return DATE_TEXT2R8_B(t.full());
}

void DATE_INTERN2UVF(std::string_view datum, MutableText uvfdatum) {
  relayout(uvfdatum, kUvf, datum, kIntern);
}

void DATE_UVF2INTERN(std::string_view uvfdatum, MutableText zredatum, int32_t century) {
  put_text(zredatum, 1, "19000101 00:00:00");
  int32_t yy = 0;
  if (!date_read_field_at(uvfdatum, 1, 2, yy)) return;
  relayout(zredatum, through(kIntern, kMinute), uvfdatum, kUvf);
  put_int(zredatum, 1, 4, static_cast<int64_t>(yy) + century);
  zero_fill(zredatum, through(kIntern, kMinute));
}

void DATE_ZRX2INTERN(std::string_view zrxdatum, MutableText zredatum) {
  put_text(zredatum, 1, "00000000 00:00:00");
  const bool with_seconds = trim_right_blanks(zrxdatum).size() >= 14;
  relayout(zredatum, with_seconds ? kIntern : through(kIntern, kMinute), zrxdatum, kZrx);
  const std::string_view midnight = with_seconds ? "24:00:00" : "24:00";
  char cur[8];
  for (size_t i = 0; i < midnight.size(); ++i) cur[i] = zredatum.at(10 + i);
  if (std::string_view(cur, midnight.size()) != midnight) return;
  // Hour 24 of a day is 00 of the next: step from 23:59 by one minute (in the
  // single-precision minute of the date arithmetic) and write the result.
  put_text(zredatum, 10, with_seconds ? "23:59:00" : "23:59");
  char work[17];
  for (size_t i = 0; i < 17; ++i) work[i] = zredatum.at(i + 1);
  char next[17];
  std::memset(next, ' ', 17);
  if (DATE_CHECK(MutableText(work, 17))) {
    const DATE_VALUE v = DATE_TEXT2R8(std::string_view(work, 17)) +
                         static_cast<double>(1.0f / 60.0f);
    DATE_R82TEXT17(v, MutableText(next, 17));
  }
  for (size_t i = 0; i < 17; ++i) zredatum.put(i + 1, next[i]);
  put_text(zredatum, 10, with_seconds ? "00:00:00" : "00:00");
}

void DATE_TEXT_JOIN(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, MutableText neudatum) {
  bool with_seconds = false;
  for (size_t p = 15; p <= neudatum.size(); ++p)
    if (neudatum.at(p) != ' ') with_seconds = true;
  write_fields(neudatum, with_seconds ? kIntern : through(kIntern, kMinute),
               {year, month, day, hour, minute, second});
}

void DATE_TEXT_SPLIT(std::string_view neudatum, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t* second) {
  // Checked texts only; a field that still cannot be read gives 0.
  const bool with_seconds = trim_right_blanks(neudatum).size() > 14;
  int32_t* const slots[6] = {&year, &month, &day, &hour, &minute, with_seconds ? second : nullptr};
  if (second && !with_seconds) *second = 0;
  walk_fields(kIntern, [&](Field f, size_t pos, size_t width) {
    int32_t v = 0;
    if (slots[f]) *slots[f] = date_read_field_at(neudatum, pos, width, v) ? v : 0;
  });
}

void DATE_TEXT_SPLIT_HM(std::string_view neudatum, DateFields& fields) {
  DATE_TEXT_SPLIT(neudatum, fields[4], fields[3], fields[2], fields[1], fields[0]);
}

bool DATE_ISO2FIELDS(std::string_view cdateiso, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t& second) {
  // Field by field in layout order; the first that cannot be read ends it.
  // A text without the separators of the form is no date.
  int32_t* const slots[6] = {&year, &month, &day, &hour, &minute, &second};
  bool ok = has_form(cdateiso, kIso);
  walk_fields(kIso, [&](Field f, size_t pos, size_t width) {
    ok = ok && date_read_field_at(cdateiso, pos, width, *slots[f]);
  });
  return ok;
}

int32_t DATE_FIELDS2ISO(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, MutableText cdateiso) {
  if (cdateiso.size() < 19) return 1;
  cdateiso.fill(' ');
  write_fields(cdateiso, kIso, {year, month, day, hour, minute, second});
  return 0;
}

DateTextIso DATE_GER2ISO(std::string_view dateout, bool flag) {
  DateTextIso iso;
  const size_t len = trim_right_blanks(dateout).size();
  if (len == 0) return iso;
  bool seconds = false;
  if (!german_ok(dateout, seconds)) {
    const std::string_view error_iso = "0001-01-01T00:00:00";
    put_text(MutableText(iso), 1, flag ? error_iso.substr(0, 16) : error_iso);
    return iso;
  }
  if (flag)
    relayout(MutableText(iso), through(kIso, kMinute), dateout, kGerman);
  else
    relayout(MutableText(iso), kIso, dateout, kGerman, len < 19);
  return iso;
}

DateText17 DATE_GER2INTERN_F(std::string_view datum) {
  DateText17 r;
  DATE_GER2INTERN(datum, MutableText(r));
  return r;
}

void DATE_INTERN2UVF_Z(std::string_view zredatum, MutableText uvfdatum) {
  DATE_INTERN2UVF(zredatum, uvfdatum);
  zero_fill(uvfdatum, kUvf);
}

void DATE_INTERN2CSV(std::string_view aktdatum, MutableText csvdatum) {
  csvdatum.fill(' ');
  relayout(csvdatum, through(kGerman, csvdatum.size() > 15 ? kMinute : kYear), aktdatum, kIntern);
}

namespace {

// Two decimal digits per entry, "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of a field below 100.
void put_two(char* out, int32_t v) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

// "DD.MM.YYYY " of a day: a year without four digits in the internal
// text's own form of it.
void german_day(const DateSplit& f, char out[11]) {
  put_two(out, f.day);
  out[2] = '.';
  put_two(out + 3, f.month);
  out[5] = '.';
  if (f.year >= 0 && f.year <= 9999) {
    put_two(out + 6, f.year / 100);
    put_two(out + 8, f.year % 100);
  } else {
    char t[17];
    date_fields_to_text17(f, t);
    std::memcpy(out + 6, t, 4);
  }
  out[10] = ' ';
}

// "hh:mm" of the clock into columns 12 to 16 of the German text.
void german_clock(const DateClock& c, char out[16]) {
  put_two(out + 11, c.hour);
  out[13] = ':';
  put_two(out + 14, c.minute);
}

}  // namespace

void date_german_text16(DATE_VALUE date, char out[16]) {
  const DateClock c = date_split_clock(date);
  german_day(date_split_fields(c), out);
  german_clock(c, out);
}

void GermanDateTexts::text16(DATE_VALUE date, char out[16]) {
  const DateClock c = date_split_clock(date);
  int k = days_[0].day == c.day ? 0 : days_[1].day == c.day ? 1 : -1;
  if (k < 0) {
    // The day after one kept follows from it by the calendar; any other is
    // split from its number.
    const int before = days_[0].day == c.day - 1 ? 0 : days_[1].day == c.day - 1 ? 1 : -1;
    DateSplit f{};
    if (before >= 0) {
      f = days_[before].fields;
      if (f.day < DATE_MONTHDAYS(f.year, f.month)) {
        ++f.day;
      } else if (f.month < 12) {
        ++f.month;
        f.day = 1;
      } else {
        ++f.year;
        f.month = 1;
        f.day = 1;
      }
    } else {
      date_split_day(c.day, f);
    }
    k = next_;
    next_ = 1 - next_;
    german_day(f, days_[k].head);
    days_[k].day = c.day;
    days_[k].fields = f;
  }
  const Day& e = days_[k];
  if constexpr (std::endian::native == std::endian::little) {
    // The text as two words formed in registers and stored once each: the
    // day's first eight characters, then its last three and "hh:mm".
    uint64_t low;
    uint64_t high;
    std::memcpy(&low, e.head, 8);
    std::memcpy(&high, e.head + 8, 8);
    uint16_t hh;
    uint16_t mm;
    std::memcpy(&hh, kDigitPairs + 2 * c.hour, 2);
    std::memcpy(&mm, kDigitPairs + 2 * c.minute, 2);
    high = (high & 0xFFFFFFu) | uint64_t{hh} << 24 | uint64_t{':'} << 40 | uint64_t{mm} << 48;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 8);
  } else {
    std::memcpy(out, e.head, 11);
    german_clock(c, out);
  }
}

std::string date_german_text(std::string_view datum) {
  FixedText<16> g;
  DATE_INTERN2GER(datum, g);
  return std::string(g.full());
}

}  // namespace qx
