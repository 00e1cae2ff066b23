#include "timeseries/date_text.h"

#include <cstring>

namespace qx {

namespace {

// The character at 1-based position pos, a blank beyond the text.
char at(std::string_view t, size_t pos) { return pos >= 1 && pos <= t.size() ? t[pos - 1] : ' '; }

// Moves n characters from position src of s to position dst of out.
void move(MutableText out, size_t dst, std::string_view s, size_t src, size_t n) {
  for (size_t i = 0; i < n; ++i) out.put(dst + i, at(s, src + i));
}

void put_text(MutableText out, size_t dst, std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) out.put(dst + i, s[i]);
}

void zero_blank(MutableText out, size_t pos) {
  if (out.at(pos) == ' ') out.put(pos, '0');
}

// Writes v right-aligned into positions pos..pos+width-1 of out.
void put_int(MutableText out, size_t pos, size_t width, int64_t v) {
  char buf[8];
  date_write_int(buf, width, v);
  for (size_t i = 0; i < width; ++i) out.put(pos + i, buf[i]);
}

bool read_at(std::string_view t, size_t pos, size_t width, int32_t& v) {
  char buf[4];
  for (size_t i = 0; i < width; ++i) buf[i] = at(t, pos + i);
  return date_read_field(std::string_view(buf, width), v);
}

void full_text(DATE_VALUE date, char text[17]) {
  date_fields_to_text17(date_split_fields(date), text);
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
  MutableText out(iso);
  const std::string_view s(t, 17);
  move(out, 1, s, 1, 4);
  out.put(5, '-');
  move(out, 6, s, 5, 2);
  out.put(8, '-');
  move(out, 9, s, 7, 2);
  out.put(11, 'T');
  move(out, 12, s, 10, 2);
  out.put(14, ':');
  move(out, 15, s, 13, 2);
  out.put(17, ':');
  move(out, 18, s, 16, 2);
  return iso;
}

void DATE_INTERN2GER(std::string_view datum, MutableText neudatum) {
  move(neudatum, 1, datum, 7, 2);
  neudatum.put(3, '.');
  move(neudatum, 4, datum, 5, 2);
  neudatum.put(6, '.');
  move(neudatum, 7, datum, 1, 4);
  neudatum.put(11, ' ');
  move(neudatum, 12, datum, 10, 2);
  neudatum.put(14, ':');
  move(neudatum, 15, datum, 13, 2);
  if (neudatum.size() >= 19) {
    neudatum.put(17, ':');
    if (trim_right_blanks(datum).size() >= 17)
      move(neudatum, 18, datum, 16, 2);
    else
      put_text(neudatum, 18, "00");
  }
}

void DATE_GER2INTERN(std::string_view datum, MutableText neudatum) {
  neudatum.fill(' ');
  move(neudatum, 1, datum, 7, 4);
  move(neudatum, 5, datum, 4, 2);
  move(neudatum, 7, datum, 1, 2);
  neudatum.put(9, ' ');
  move(neudatum, 10, datum, 12, 2);
  neudatum.put(12, ':');
  move(neudatum, 13, datum, 15, 2);
  if (neudatum.size() >= 17) {
    neudatum.put(15, ':');
    if (trim_right_blanks(datum).size() > 16)
      move(neudatum, 16, datum, 18, 2);
    else
      put_text(neudatum, 16, "00");
  }
}

void DATE_INTERN2ISO(std::string_view datumintern, MutableText datumiso, bool flag) {
  const std::string_view d = datumintern.substr(0, 14);
  move(datumiso, 1, d, 1, 4);
  datumiso.put(5, '-');
  move(datumiso, 6, d, 5, 2);
  datumiso.put(8, '-');
  move(datumiso, 9, d, 7, 2);
  datumiso.put(11, flag ? 'T' : ' ');
  move(datumiso, 12, d, 10, 2);
  datumiso.put(14, ':');
  move(datumiso, 15, d, 13, 2);
  put_text(datumiso, 17, ":00");
  datumiso.put(20, flag ? 'Z' : ' ');
}

DateText17 DATE_ISO2INTERN(std::string_view datumiso) {
  DateText17 r;
  MutableText out(r);
  move(out, 1, datumiso, 1, 4);
  move(out, 5, datumiso, 6, 2);
  move(out, 7, datumiso, 9, 2);
  out.put(9, ' ');
  move(out, 10, datumiso, 12, 2);
  out.put(12, ':');
  move(out, 13, datumiso, 15, 2);
  out.put(15, ':');
  move(out, 16, datumiso, 18, 2);
  return r;
}

DATE_VALUE DATE_ISO2R8(std::string_view dateiso) {
  const DateText17 t = DATE_ISO2INTERN(dateiso);
  return DATE_TEXT2R8_B(t.full());
}

void DATE_INTERN2UVF(std::string_view datum, MutableText uvfdatum) {
  move(uvfdatum, 1, datum, 3, 2);
  move(uvfdatum, 3, datum, 5, 2);
  move(uvfdatum, 5, datum, 7, 2);
  move(uvfdatum, 7, datum, 10, 2);
  move(uvfdatum, 9, datum, 13, 2);
}

void DATE_UVF2INTERN(std::string_view uvfdatum, MutableText zredatum, int32_t century) {
  put_text(zredatum, 1, "19000101 00:00:00");
  int32_t yy = 0;
  if (!read_at(uvfdatum, 1, 2, yy)) return;
  put_int(zredatum, 1, 4, static_cast<int64_t>(yy) + century);
  move(zredatum, 5, uvfdatum, 3, 2);
  move(zredatum, 7, uvfdatum, 5, 2);
  zredatum.put(9, ' ');
  move(zredatum, 10, uvfdatum, 7, 2);
  zredatum.put(12, ':');
  move(zredatum, 13, uvfdatum, 9, 2);
  for (size_t p : {5, 7, 10, 13}) zero_blank(zredatum, p);
}

void DATE_ZRX2INTERN(std::string_view zrxdatum, MutableText zredatum) {
  put_text(zredatum, 1, "00000000 00:00:00");
  move(zredatum, 1, zrxdatum, 1, 8);
  zredatum.put(9, ' ');
  move(zredatum, 10, zrxdatum, 9, 2);
  zredatum.put(12, ':');
  move(zredatum, 13, zrxdatum, 11, 2);
  const bool with_seconds = trim_right_blanks(zrxdatum).size() >= 14;
  if (with_seconds) move(zredatum, 16, zrxdatum, 13, 2);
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
  put_int(neudatum, 1, 4, year);
  put_int(neudatum, 5, 2, month);
  put_int(neudatum, 7, 2, day);
  put_int(neudatum, 10, 2, hour);
  put_int(neudatum, 13, 2, minute);
  bool with_seconds = false;
  for (size_t p = 15; p <= neudatum.size(); ++p)
    if (neudatum.at(p) != ' ') with_seconds = true;
  if (with_seconds) {
    neudatum.put(15, ':');
    put_int(neudatum, 16, 2, second);
  }
  for (size_t p : {5, 7, 10, 13}) zero_blank(neudatum, p);
  if (with_seconds) zero_blank(neudatum, 16);
  neudatum.put(9, ' ');
  neudatum.put(12, ':');
}

void DATE_TEXT_SPLIT(std::string_view neudatum, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t* second) {
  // Checked texts only; a field that still cannot be read gives 0.
  auto rd = [&](size_t pos, size_t width) {
    int32_t v = 0;
    return read_at(neudatum, pos, width, v) ? v : 0;
  };
  year = rd(1, 4);
  month = rd(5, 2);
  day = rd(7, 2);
  hour = rd(10, 2);
  minute = rd(13, 2);
  if (second) *second = trim_right_blanks(neudatum).size() > 14 ? rd(16, 2) : 0;
}

void DATE_TEXT_SPLIT_HM(std::string_view neudatum, DateFields& fields) {
  DATE_TEXT_SPLIT(neudatum, fields[4], fields[3], fields[2], fields[1], fields[0]);
}

bool DATE_ISO2FIELDS(std::string_view cdateiso, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t& second) {
  return read_at(cdateiso, 1, 4, year) && read_at(cdateiso, 6, 2, month) &&
         read_at(cdateiso, 9, 2, day) && read_at(cdateiso, 12, 2, hour) &&
         read_at(cdateiso, 15, 2, minute) && read_at(cdateiso, 18, 2, second);
}

int32_t DATE_FIELDS2ISO(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, MutableText cdateiso) {
  if (cdateiso.size() < 19) return 1;
  cdateiso.fill(' ');
  put_int(cdateiso, 1, 4, year);
  cdateiso.put(5, '-');
  put_int(cdateiso, 6, 2, month);
  cdateiso.put(8, '-');
  put_int(cdateiso, 9, 2, day);
  cdateiso.put(11, 'T');
  put_int(cdateiso, 12, 2, hour);
  cdateiso.put(14, ':');
  put_int(cdateiso, 15, 2, minute);
  cdateiso.put(17, ':');
  put_int(cdateiso, 18, 2, second);
  for (size_t p : {6, 9, 12, 15, 18}) zero_blank(cdateiso, p);
  return 0;
}

DateTextIso DATE_GER2ISO(std::string_view dateout, bool flag) {
  DateTextIso iso;
  const size_t len = trim_right_blanks(dateout).size();
  if (len == 0) return iso;
  MutableText out(iso);
  move(out, 1, dateout, 7, 4);
  out.put(5, '-');
  move(out, 6, dateout, 4, 2);
  out.put(8, '-');
  move(out, 9, dateout, 1, 2);
  out.put(11, 'T');
  move(out, 12, dateout, 12, 2);
  out.put(14, ':');
  move(out, 15, dateout, 15, 2);
  if (flag) return iso;
  out.put(17, ':');
  if (len < 19)
    put_text(out, 18, "00");
  else
    move(out, 18, dateout, 18, 2);
  return iso;
}

DateText17 DATE_GER2INTERN_F(std::string_view datum) {
  DateText17 r;
  DATE_GER2INTERN(datum, MutableText(r));
  return r;
}

void DATE_INTERN2UVF_Z(std::string_view zredatum, MutableText uvfdatum) {
  DATE_INTERN2UVF(zredatum, uvfdatum);
  for (size_t p : {3, 5, 7, 9}) zero_blank(uvfdatum, p);
}

void DATE_INTERN2CSV(std::string_view aktdatum, MutableText csvdatum) {
  csvdatum.fill(' ');
  move(csvdatum, 1, aktdatum, 7, 2);
  csvdatum.put(3, '.');
  move(csvdatum, 4, aktdatum, 5, 2);
  csvdatum.put(6, '.');
  move(csvdatum, 7, aktdatum, 1, 4);
  if (csvdatum.size() > 15) {
    move(csvdatum, 12, aktdatum, 10, 2);
    csvdatum.put(14, ':');
    move(csvdatum, 15, aktdatum, 13, 2);
  }
}

}  // namespace qx
