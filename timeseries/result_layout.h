// The layout of the result series files (text ".WEL", binary ".WBL"), of
// their description files (".WELINFO") and of the maxima file (".WMX"), which
// shares the text grid. The writers of the time loop and the result-file
// readers both take every position, width, key and name rule from here.
//
// Text grid (characters counted from 1):
//   line 1            "*WEL;" and the run stamp (".WMX": " *WMX " and stamp)
//   heading line      separator, "Datum_Zeit" right-adjusted in 16, then per
//                     column a separator and a 15-character head
//   unit line         separator, 15 blanks and "-", then per column a
//                     separator and a 15-character unit
//   value lines       separator, DD.MM.YYYY HH:MM, then per column a
//                     separator and a 15-character value
//   column k (from 1) occupies characters 18 + 16 (k - 1) (its separator) to
//   33 + 16 (k - 1); a row of n columns is 17 + 16 n characters long.
//
// Binary records: record 1 the direct-file header (0xF7 and the record length
// as 24 bits little-endian), record r >= 2 the date of row r - 1 (IEEE double)
// and n values of 4 or 8 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qx {

// --- Text grid ---------------------------------------------------------------

inline constexpr std::string_view WEL_MARKER = "*WEL";
inline constexpr std::string_view WMX_MARKER = "*WMX";
inline constexpr std::string_view WEL_FIRST_LINE_PREFIX = "*WEL;";
inline constexpr std::string_view WEL_HEADING_WORD = "Datum_Zeit";
inline constexpr size_t WEL_DATE_CELL = 16;   // the date cell
inline constexpr size_t WEL_VALUE_CELL = 15;  // one column cell
inline constexpr size_t WEL_COLUMN_STRIDE = 16;  // separator and cell
// The date cell of the unit line.
inline constexpr std::string_view WEL_UNIT_DATE_CELL = "               -";
// The date cell of the heading line.
inline constexpr std::string_view WEL_HEADING_DATE_CELL = "      Datum_Zeit";

// Characters of a row of n columns: 17 + 16 n.
constexpr size_t wel_row_length(size_t n) { return 1 + WEL_DATE_CELL + WEL_COLUMN_STRIDE * n; }
// 1-based position of the separator of column k (k from 1).
constexpr size_t wel_column_pos(size_t k) { return 18 + WEL_COLUMN_STRIDE * (k - 1); }
// 1-based position of the first character of the value cell of column k.
constexpr size_t wel_value_pos(size_t k) { return wel_column_pos(k) + 1; }

// The kind of a file by its first line: 1 a result series ("*WEL" in columns
// 1 to 4), 2 a maxima file ("*WMX" in columns 1 to 4, or in columns 2 to 5
// after the one blank with which the maxima writer begins it), 0 neither.
int32_t wel_first_line_kind(std::string_view line);

// True for the heading line: its first character is not "#" and characters
// 2 to 17 end in "Datum_Zeit".
bool wel_is_heading_line(std::string_view line);

// Appends a text cell: the text without its trailing blanks, cut to its first
// `width` characters, right-adjusted in `width` characters.
void wel_put_text_cell(std::string& out, std::string_view text, size_t width = WEL_VALUE_CELL);

// Appends a value cell of 15 characters: a single-precision value in
// fixed-point notation with d decimals, a double-precision value in exponent
// notation (0.ddddE+xx); 15 asterisks when it does not fit.
void wel_put_value_cell(std::string& out, float value, int32_t decimals);
void wel_put_value_cell(std::string& out, double value, int32_t decimals);
// The single-precision cell written over the 15 characters at `cell`.
void wel_put_value_cell_at(char* cell, float value, int32_t decimals);
// The cells of a row's values written over the row at `out`, each after the
// separator: WEL_COLUMN_STRIDE characters per value.
void wel_put_value_cells(char* out, std::span<const float> values, int32_t decimals, char separator);

// --- Binary records ----------------------------------------------------------

inline constexpr unsigned char WBL_HEADER_MARK = 0xF7;
// Bytes per record of a date and n values of `value_bytes` each.
constexpr int64_t wbl_record_length(int64_t n, int64_t value_bytes) { return 8 + n * value_bytes; }
// Bytes of one value of a binary record for the description's value type:
// 1 and 2 (and an absent type) 4, 3 8, 4 1; 0 for any other type.
int32_t wbl_value_bytes(int32_t value_type);

// Value types of the description (key "Datentyp").
inline constexpr int32_t WEL_TYPE_SINGLE = 2;
inline constexpr int32_t WEL_TYPE_DOUBLE = 3;

// --- Description file --------------------------------------------------------

inline constexpr std::string_view WELINFO_ENDING = ".WELINFO";
inline constexpr std::string_view WELINFO_MARKER = "*WELINFO";
inline constexpr std::string_view WELINFO_SETTINGS = "[SETTINGS]";
inline constexpr std::string_view WELINFO_THEME = "[THEMA]";
inline constexpr std::string_view WELINFO_ELEMENTS = "[Elemente]";
inline constexpr std::string_view WELINFO_SETTINGS_SECTION = "SETTINGS";
// Keys, in the order in which the writer writes them.
inline constexpr std::string_view WELINFO_KEY_SYSVARID = "SysVarId";
inline constexpr std::string_view WELINFO_KEY_SIMID = "SimId";
inline constexpr std::string_view WELINFO_KEY_TITLE = "Titel";
inline constexpr std::string_view WELINFO_KEY_COMMENT1 = "Kommentar1";
inline constexpr std::string_view WELINFO_KEY_COMMENT2 = "Kommentar2";
inline constexpr std::string_view WELINFO_KEY_STAMP = "VersionDatumBenutzer";
inline constexpr std::string_view WELINFO_KEY_SYSTEM = "System";
inline constexpr std::string_view WELINFO_KEY_VARIANT = "SystemVariante";
inline constexpr std::string_view WELINFO_KEY_FROM = "DatumVon";
inline constexpr std::string_view WELINFO_KEY_TO = "DatumBis";
inline constexpr std::string_view WELINFO_KEY_ZRE_FROM = "ZREDatumVon";
inline constexpr std::string_view WELINFO_KEY_ZRE_TO = "ZREDatumbis";
inline constexpr std::string_view WELINFO_KEY_STEP_MINUTES = "ZeitschrittMinute";
inline constexpr std::string_view WELINFO_KEY_STEPS = "AnzahlZeitSchritte";
inline constexpr std::string_view WELINFO_KEY_TYPE = "Datentyp";
inline constexpr std::string_view WELINFO_KEY_COLUMNS = "AnzahlElemente";
inline constexpr std::string_view WELINFO_KEY_THEME_KEY = "Kennung";
inline constexpr std::string_view WELINFO_KEY_THEME_TEXT = "Beschreibung";
// Widths of the numbers of the description.
inline constexpr int WELINFO_ID_WIDTH = 10;       // SysVarId, SimId
inline constexpr int WELINFO_MINUTES_WIDTH = 5;   // ZeitschrittMinute
inline constexpr int WELINFO_STEPS_WIDTH = 10;    // AnzahlZeitSchritte
inline constexpr int WELINFO_TYPE_WIDTH = 5;      // Datentyp
inline constexpr int WELINFO_COLUMNS_WIDTH = 10;  // AnzahlElemente
inline constexpr int WELINFO_LINE_NO_WIDTH = 6;   // number of an [Elemente] line

// The number of time steps of the description: the minutes of the period
// divided by the step length, to the nearest integer (halves away from
// zero); 0 for a step length below 1.
int64_t welinfo_step_count(int64_t period_minutes, int32_t step_minutes);

// The name of the description that belongs to a series file. The series
// ending (".WEL" or ".WBL", any letter case) is dropped, together with the
// scenario number that may follow it, and that number is kept in front of
// ".WELINFO": X.WEL -> X.WELINFO, X.BOF.WBL -> X.BOF.WELINFO,
// X.WEL.12 -> X.12.WELINFO, X.BOF.WBL.3 -> X.BOF.3.WELINFO. A name with
// neither ending loses its last extension: X.WMX -> X.WELINFO.
std::string welinfo_name_of_series(std::string_view series_name);

// The series ending of a result series: `base` (".WEL", ".BOF.WEL", ...),
// ".WEL" read as ".WBL" for a binary series, and "." and the scenario
// number when it is above 0.
std::string result_series_ending(std::string_view base, bool binary, int32_t scenario);

}  // namespace qx
