// Reading the result series files back: the text form (".WEL", and the
// maxima file of the same grid), the binary form (".WBL") and their
// description files (".WELINFO"), with the part files X.WEL1 .. X.WEL99 that
// continue a result file. The layout of all of them is timeseries/
// result_layout.h, shared with the writer; the result codes are those of
// core/result_codes.h.
//
// Usual order: WEL_READSERIES_RANGE turns a period into rows first..last,
// then WEL_READSERIES reads one column over those rows, or wel_read_columns
// reads many columns of the file in one pass. WEL_COLUMNKEY with n = 1, 2, ..
// lists the columns until it gives a blank key.
//
// Rows are numbered from 1 across the parts: row 1 is the first line after
// the heading whose date cell holds a valid date (text), or record 2
// (binary). A text file is told from a binary one by its first bytes, and
// only when the description was read, since only it gives the record length.
//
// Every operation closes the unit it was given before it returns, except
// WEL_OPENPART, which leaves the part open after a successful call. None
// writes a message.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/text_out.h"
#include "timeseries/date_value.h"

namespace qx {

// The reader's state: M_R4TMPARR, one single-precision value per column of a
// binary record, shared by the operations.
struct ResultReaderState {
  std::vector<float> M_R4TMPARR;
};
ResultReaderState& result_reader_state();
void result_reader_reset();

// Turns a period (six components of its start and of its end, all zero for
// an open end) into the rows first..last of the result file. The number of
// rows last - first + 1 (at least 1), or a negative code. The description is
// read on unit + 1.
int32_t WEL_READSERIES_RANGE(int32_t unit, std::string_view name, int32_t year1, int32_t month1,
                             int32_t day1, int32_t hour1, int32_t minute1, int32_t second1,
                             int32_t year2, int32_t month2, int32_t day2, int32_t hour2,
                             int32_t minute2, int32_t second2, int32_t& first, int32_t& last);

// Reads rows first..last of the column with the key (element key "_" state
// code, compared in upper case) into the arrays: at most n values, and never
// more than the arrays hold. A blank key reads the dates of a text file with
// the value 0. Rows whose date is invalid use up their row number and store
// nothing. The number of values stored, or a negative code. The optional
// minimum and maximum start at +1.0E15 and -1.0E15 and take every stored value.
int32_t WEL_READSERIES(int32_t unit, std::string_view name, std::string_view key, int32_t first,
                       int32_t last, int32_t n, std::span<DATE_VALUE> dates, std::span<float> values,
                       float* minimum = nullptr, float* maximum = nullptr);

// Reads many columns of one result file in one pass: the rows first..last of
// every key, by the rules of WEL_READSERIES. Column k's values go to
// values[k * n .. k * n + n - 1]; the dates are shared. The minima and maxima
// (when not empty) hold one entry per key. The number of rows stored, or a
// negative code; with a code, `failed_key` (when given) receives the index of
// the key that could not be placed (-1 when the failure is not a key's).
int32_t wel_read_columns(int32_t unit, std::string_view name, std::span<const std::string> keys,
                         int32_t first, int32_t last, int32_t n, std::span<DATE_VALUE> dates,
                         std::span<float> values, std::span<float> minima = {},
                         std::span<float> maxima = {}, int32_t* failed_key = nullptr);

// Reads the description of the result file on the unit (and closes it): the
// number of steps, of columns and the value type; for a non-blank key the
// 0-based position of the column it names (exact comparison with item 1 of
// the lines after "[Elemente]"), -1 when it names none. True when the
// description was read.
bool WELINFO_READ(int32_t unit, std::string_view name, std::string_view key, int32_t& steps,
                  int32_t& columns, int32_t& position, bool& found, int32_t& value_type);

// The key of column n (from 1), from the description when there is one, else
// from the heading line of a text file, and its unit text. Blank when there
// is no such column.
FixedText<8> WEL_COLUMNKEY(int32_t unit, std::string_view name, int32_t n, TextOut unit_text);

// Item `item` of the description line of the column with the key (item 1
// cut to 8 characters equal to the key); with `settings`, the value of the
// key in section SETTINGS. Blank when nothing was found.
Text512 WELINFO_FIELD(int32_t unit, std::string_view name, std::string_view key, int32_t item,
                      bool settings = false);

// Opens part p (1 to 99) of the result file on the unit: the name with p
// appended, handed back in `part_name`. `recl` is the record length of a
// binary part. A text part is checked and positioned at its first dated
// row. True when the part is open and ready.
bool WEL_OPENPART(int32_t unit, std::string_view name, int32_t p, int32_t recl, TextOut part_name);

// --- Shared with the conversion -----------------------------------------------

// The name of part p of a result file: the name without trailing blanks and
// the number (one digit for 1 to 9, two for 10 to 99).
std::string wel_part_name(std::string_view name, int32_t p);

// The description file of a result file, named as the writer names it
// (welinfo_name_of_series: X.WEL -> X.WELINFO, X.WEL.12 -> X.12.WELINFO);
// with `in_result_folder` the folder "result\" between its folder and its
// name. Found without regard to letter case. Empty for a maxima file
// (X.WMX), which has none: its heading names its columns.
std::string welinfo_candidate(std::string_view name, bool in_result_folder);

// Every column of the result file as WEL_COLUMNKEY gives them one by one:
// the keys (8 characters) and units, up to the first blank key.
void wel_column_list(int32_t unit, std::string_view name, std::vector<FixedText<8>>& keys,
                     std::vector<std::string>* units = nullptr);

// The valid date of a text row's date cell (German DD.MM.YYYY HH:MM), or
// nullopt.
std::optional<DATE_VALUE> wel_row_date(std::string_view line);

}  // namespace qx
