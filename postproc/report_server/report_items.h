// The items of a report-input file: the headings of [ITEMLIST] (a line
// "Start=", one heading per line, a blank line) and the item sections, each
// named by its heading and holding Key=Value lines up to a blank line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/report_server/report_objects.h"

namespace qx {

// The number of headings of [ITEMLIST]. With `opened` false the file is
// opened on the unit and closed again. `index` and `text` are not used.
int32_t RPT_ITEMLIST_COUNT(int32_t index, int32_t unit, std::string_view path, bool opened, Text512& text);
// Heading number `index` into `heading`; the result is `index` when it was
// found, else the number of headings the list holds.
int32_t RPT_ITEMLIST_HEADING(int32_t index, int32_t unit, std::string_view path, bool opened,
                             Text512& heading);
// Applies every item section of the file to the first of items 1..n that
// bears its name. 1 when the file was read to its end, 0 when it could not
// be opened.
int32_t RPT_READ_ITEMS(int32_t n, int32_t unit, std::string_view path, bool opened);
// Applies one Key=Value line to item `index`.
void RPT_ITEM_SETKEY(int32_t index, std::string_view line);
// Reads item `index` from `section` by settings look-ups. 1 success, 0 failure.
int32_t RPT_ITEM_READ(int32_t index, int32_t unit, std::string_view path, bool opened, std::string_view section);

// --- Shared by the readers of a report-input file ---------------------------

// Opens the report-input file for reading; on failure the ERROR entry
// '"<path>" kann nicht geöffnet werden!' and the unit is closed.
bool rpt_open_input(int32_t unit, std::string_view path);
// Whether the look-up of "Start" in [section] just now found its line: the
// unit then stands right after it.
bool rpt_start_found(int32_t unit, std::string_view section);
// The next line of the unit, cut to 512 characters; false at the end.
bool rpt_next_line(int32_t unit, std::string& line);
// The ERROR entry "Key-Word <key> in Section <section> kann nicht gelesen werden!"
// (or of another kind).
void rpt_key_entry(std::string_view key, std::string_view section, std::string_view kind);
// `value` limited to lo..hi; outside, a WARNING that names the report-input
// file, the section, the key and the value, and the limit is returned.
int32_t rpt_limit(int32_t value, int32_t lo, int32_t hi, std::string_view section, std::string_view key);

// Limits of the counts that bound the report's write loops.
inline constexpr int32_t RPT_LIMIT_ROWS = 10000;    // PageRows, EmptyRowsAbove, EmptyRowsBelow
inline constexpr int32_t RPT_LIMIT_COLUMN = 512;    // Blank, StartCol, RelativeCol

}  // namespace qx
