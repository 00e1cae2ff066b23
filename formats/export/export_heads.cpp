/*
 * Writes the head lines that stand before the values in the text export formats. Each head writer
 * first calls export_open_head, which opens the file or moves to its end, and hands back a
 * negative code from it before writing anything. The lines are then built in local strings and go
 * straight to the unit, not through the shared line buffer of the value writers. The unit stays
 * open on return, so that the values can follow. Two writers also leave state behind:
 * ZRE_WRITE_MDHEAD sets the file's decimals, and ZRE_SETHEAD_SET stores a text in the export state
 * instead of writing a line.
 */
#include "formats/export/export_heads.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_clean.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_module.h"
#include "timeseries/bin_series_ops.h"
#include "timeseries/date_text.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {


// Lines 1 to 14 of the fixed measurement-file head.
constexpr std::string_view kFixedLines[] = {
    "MESSORT            test                     12345678    0   I8",
    "PARAMETER          Niederschlag             12345678    0   I8",
    "MESSTYP            SUMME                        1234    0   I4",
    "MESSOBJEKT         NIED                         1234    0   I4",
    "DIMENSION          Millimeter                   1234    0   I4",
    "BEZUGSZEITRAUM     JJJJMMTTssmm           1212121212    0   5I2",
    "REL. MST                         0        0        0    0   3I9",
    "MESSWERT                                           0    2 F12.3",
    "PRUEFVERMERK                                       0    3   I4",
    "DATUM/ZEIT                 199911100000-199911102359    4   A12",
    "MESSBEDINGUNG                                  0 0 0    1   3I4",
    "VORBEHANDLUNG                                  0   0    0   2I4",
    "VERFAHREN                                          0    0   I4",
    "TEXTFELD                                                0   A32",
};

// Characters from..to (1-based) of a fixed-width text; positions beyond it
// read as blanks.
std::string columns(std::string_view text, size_t from, size_t to) {
  // The result has to - from + 1 characters whatever the text's length, which keeps the following
  // fields in their columns: columns 4 to 8 of "ABCDE" give "DE" and three blanks. from must be at
  // least 1 and not above to.
  std::string s(to - from + 1, ' ');
  for (size_t k = from; k <= to && k <= text.size(); ++k) s[k - from] = text[k - 1];
  return s;
}

bool write(int32_t unit, std::string_view line) { return unit_write_line(unit, line) == UnitError::None; }

// The date cut to YYYYMMDD HH:MM.
std::string short_date(DATE_VALUE d) {
  DateText17 t;
  DATE_R82TEXT(d, t);
  // Copied into a string, since the view points into the local t.
  return std::string(t.full().substr(0, 14));
}

// The date goes through the internal text form to YYMMDDHHMM: 31 December 1999, 23:00 becomes
// 9912312300. The century is lost here, which is why the UVF head writes it separately.
std::string uvf_date(DATE_VALUE d) {
  DateText17 t;
  DATE_R82TEXT(d, t);
  FixedText<10> u;
  DATE_INTERN2UVF(t.full(), u);
  return std::string(u.full());
}

// "key value", the value without its leading and trailing blanks.
std::string key_line(std::string_view key, std::string_view value) {
  std::string s(key);
  s.push_back(' ');
  s.append(export_trimmed(value));
  return s;
}

}  // namespace

// Gives the head writers a unit ready for writing, or a negative code. Without append, a file that
// is already connected is refused, whether by this unit or by another. replace matters only when
// the file is opened here.
int32_t export_open_head(int32_t unit, bool append, bool replace, std::string_view name) {
  Text512 clean;
  // The cleaned name serves both the lookup and the opening, so both see the same text; file is a
  // view into clean.
  STR_NO_CTRL(name, clean);
  const std::string_view file = clean.view();
  auto position = [&]() { return FILE_APPEND_LINES(unit, 1) ? FILE_RC_OK : EXPORT_RC_NOT_AT_END; };
  // An open unit keeps the file it has; the name is not compared with it.
  if (unit_is_connected(unit)) return append ? position() : EXPORT_RC_ALREADY_OPEN;
  if (!unit_of_file(file).has_value()) {
    const int32_t rc = FILE_OPEN_TEXT(unit, file, replace ? 3 : 2);
    if (rc < 0) return rc;
    return append ? position() : FILE_RC_OK;
  }
  return append ? position() : EXPORT_RC_ALREADY_OPEN;
}

int32_t ZRE_WRITE_ZREHEAD(int32_t unit, bool append, bool replace, const BININFO& info, DATE_VALUE first,
                          DATE_VALUE last, std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  const std::string_view id = info.ExchangeId.full();
  std::string l2 = columns(id, 1, 15) + columns(id, 33, 37);
  std::string l3 = columns(id, 17, 31);
  put_F(l3, info.Min, 10, 0);
  put_F(l3, info.Max, 10, 0);
  put_F(l3, info.Max, 10, 0);
  const std::string l4 = short_date(first) + " " + short_date(last);
  for (std::string_view l : {std::string_view("*ZRE"), std::string_view(l2), std::string_view(l3), std::string_view(l4)}) {
    // Stops at the first line the unit refuses; the lines before it have already been handed over.
    if (!write(unit, l)) return EXPORT_RC_NOT_OPEN;
  }
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_UVFHEAD(int32_t unit, bool append, bool replace, const BININFO& info, DATE_VALUE first,
                          DATE_VALUE last, std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  const std::string_view id = info.ExchangeId.full();
  auto century = [](DATE_VALUE d) { return DATE_YEAR(d) < 2000 ? 1900 : 2000; };
  // 15, 6 and 9 characters place the first century in column 31.
  std::string l2 = columns(id, 9, 23) + columns(id, 41, 46) + std::string(9, ' ');
  put_I(l2, century(first), 4);
  l2.push_back(' ');
  put_I(l2, century(last), 4);
  const std::string l3 = columns(id, 25, 39);
  const std::string l4 = uvf_date(first) + uvf_date(last);
  for (std::string_view l : {std::string_view("*Z"), std::string_view(l2), std::string_view(l3), std::string_view(l4)}) {
    if (!write(unit, l)) return EXPORT_RC_NOT_OPEN;
  }
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_MDHEAD(int32_t unit, bool append, bool replace, MdHeadRecord& head, DATE_VALUE first,
                         DATE_VALUE last, std::string_view name) {
  // Runs before the file is opened, so the state is cleared even when opening fails.
  TS_CLEARSTATE();
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  // The caller's record is changed: its start, end and line numbers are overwritten, but only once
  // the file is open.
  head.start_day = DATE_DAY(first);
  head.start_month = DATE_MONTH(first);
  head.start_year = DATE_YEAR(first);
  head.start_hour = DATE_HOUR(first);
  head.start_minute = DATE_MINUTE(first);
  head.end_day = DATE_DAY(last);
  head.end_month = DATE_MONTH(last);
  head.end_year = DATE_YEAR(last);
  head.end_hour = DATE_HOUR(last);
  head.end_minute = DATE_MINUTE(last);
  head.line1 = 1;
  head.line2 = 2;
  std::string l;
  // The arguments must follow the order of the descriptors; 1X takes none. Nine values fill this
  // line.
  put_format(l, "(A5,A8,I2,A5,A30,F8.4,1X,F8.4,1X,A3,1X,F7.2)", head.t5.full(), head.t1.full(), head.line1,
             head.t3.full(), head.t7.full(), head.value1, head.value2, head.t8.full(), head.value3);
  write(unit, l);
  l.clear();
  put_format(l, "(A5,A8,I2,A5,I5,I5,I2,I2,I4,I2,I2,I2,I2,I2,I4,I2,I2,I2,I5,A5,A10)", head.t6.full(),
             head.t2.full(), head.line2, head.t4.full(), head.count, head.exponent, head.start_day,
             head.start_month, head.start_year, head.start_hour, head.start_minute, head.start_extra,
             head.end_day, head.end_month, head.end_year, head.end_hour, head.end_minute, head.end_extra,
             head.station_lines, head.marker.full(), head.t9.full());
  write(unit, l);
  for (int32_t k = 3; k <= head.station_lines + 2; ++k) {
    l.clear();
    put_format(l, "(A5,8X,I2)", head.t5.full(), k);
    write(unit, l);
  }
  // This is file_decimals, not the decimals setting that export_decimals reads.
  ts_constants_state().file_decimals = head.exponent;
  const char m = head.marker[0];
  // The check comes last, so the head has been written even when the code is negative. A count of
  // 0 gives EXPORT_RC_MD_HEAD although the marker starts with N.
  return head.count > 0 && (m == 'N' || m == 'n') ? FILE_RC_OK : EXPORT_RC_MD_HEAD;
}

int32_t ZRE_WRITE_HNHEAD(int32_t unit, bool append, bool replace, const DepthHeadRecord& head, std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  write(unit, head.title.full());
  std::string l = "hN =";
  // Rounded to a whole number, halves away from zero: 812.5 gives "hN = 813 mm/a".
  put_I(l, static_cast<int64_t>(std::llround(head.depth)), 4);
  l.append(" mm/a");
  write(unit, l);
  write(unit, std::string(80, '='));
  write(unit, "");
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_FIXHEAD(int32_t unit, bool append, bool replace, const FixedHeadRecord& head,
                          std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  // These lines are the same for every file; only the time stamp, the count and the missing value
  // below vary.
  for (std::string_view l : kFixedLines) write(unit, l);
  FixedText<22> stamp;
  DATE_NOWSTAMP(stamp);
  std::string l = "............................ Erzeugt  am: ";
  l.append(stamp.full().substr(0, 16));
  write(unit, l);
  l.clear();
  put_A(l, "ANZAHL WERTE", 42);
  // The number field of 10 follows a text field of 42, so the line ends in column 52; the FEHLWERT
  // line ends in column 54.
  put_I(l, head.count, 10);
  write(unit, l);
  write(unit, "PERIODE            JJJJMMTTssmm           0000000000");
  write(unit, "NACHKOMMA                                          0");
  l.clear();
  put_A(l, "FEHLWERT", 44);
  put_I(l, head.missing, 10);
  write(unit, l);
  write(unit, "");
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_KEYHEAD(int32_t unit, bool append, bool replace, const KeyHeadRecord& head, std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  write(unit, key_line("Parameter:", head.parameter.view()));
  write(unit, key_line("Ort:", head.place.view()));
  write(unit, key_line("DefArt:", head.definition.view()));
  write(unit, key_line("Herkunft:", head.origin.view()));
  write(unit, key_line("Reihenart:", head.series_kind.view()));
  write(unit, key_line("Parameter:", head.parameter.view()));
  std::string v;
  // The coordinates are written as a pair or not at all: a zero or negative value in one drops
  // both.
  if (head.x > 0.0 && head.y > 0.0) {
    put_F(v, head.x, 7, 0);
    write(unit, key_line("X:", v));
    // put_F and put_I append, so v has to be emptied before each further value.
    v.clear();
    put_F(v, head.y, 7, 0);
    write(unit, key_line("Y:", v));
  }
  if (!head.unit.empty()) write(unit, key_line("Einheit:", head.unit.view()));
  // A negative number means not given, while 0 is written. An accuracy of 5 comes out as
  // "Messgenau: 5", because key_line trims the field's blanks.
  if (head.accuracy >= 0) {
    v.clear();
    put_I(v, head.accuracy, 3);
    write(unit, key_line("Messgenau:", v));
  }
  // Here the gap marker means not given, so a tolerance of 0 is still written.
  if (!REAL_EQUAL(head.tolerance, EXPORT_GAP_MARKER)) {
    v.clear();
    put_F(v, head.tolerance, 5, 3);
    write(unit, key_line("FToleranz:", v));
  }
  if (head.low_water >= 0) {
    v.clear();
    put_I(v, head.low_water, 3);
    write(unit, key_line("NWGrenze:", v));
  }
  // The marker, not the sign, decides, so heights below zero are written too.
  if (!REAL_EQUAL(head.height, EXPORT_GAP_MARKER)) {
    v.clear();
    put_F(v, head.height, 7, 0);
    write(unit, key_line("Hoehe:", v));
  }
  write(unit, "Werte: ");
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_TEXTHEAD(int32_t unit, bool append, bool replace, const TextHeadRecord& head,
                           std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  // Every entry gets its line, an empty one too, so the number of head lines is fixed.
  for (const FixedText<513>& t : head.texts) write(unit, t.view());
  return FILE_RC_OK;
}

int32_t ZRE_SETHEAD_SET(int32_t unit, bool append, bool replace, const TextHeadRecord& head, std::string_view name) {
  const int32_t rc = export_open_head(unit, append, replace, name);
  if (rc < 0) return rc;
  ExportState& st = export_state();
  // Keeps 35 characters, filled up with blanks when the text is shorter. A failed opening returns
  // before this and leaves the earlier text in place.
  st.set_head = columns(head.texts[0].full(), 27, 61);
  st.set_head_set = true;
  return FILE_RC_OK;
}

}  // namespace qx
