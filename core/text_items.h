// Delimited items: the n-th item of a line, and a line split into items.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

// One item of a split line; its length is exactly what was assigned. An item
// that holds nothing holds a single blank.
struct UTIL_CHAR_TYPE {
  std::string TEXT;
};

// The n-th item (from 1) of the line, without leading and trailing blanks,
// or blank. The line is used up to its first 512 characters. A blank
// separator splits at runs of blanks after the line's leading blanks; any
// other separator counts without its trailing blanks. Without keep_empty,
// a run of separators after the first item counts as one; a separator in
// column 1 always ends an empty first item. A separator of several
// characters is passed over as a whole. Tabs in the item become blanks.
// at_end: set when no separator follows item n (or the line has fewer items).
// Allocates nothing.
Text512 STR_ITEM(std::string_view line, std::string_view separator, int32_t n,
                 bool* at_end = nullptr, bool keep_empty = false);

// Splits the line at the separator named by the keyword ("TAB", "BLANK" or
// the separator text itself) into ITEMS[1..count], ITEMS[0] and every empty
// item holding " ". Returns the count; 0 for a blank line or a line without
// items, when ITEMS keeps what it held. A separator at the start of the line
// opens no empty first item; with "BLANK", runs of blanks separate once.
// When the array cannot be allocated, ITEMS is left empty and 0 returned.
int32_t STR_SPLIT_ITEMS(std::string_view line, std::string_view keyword,
                        std::vector<UTIL_CHAR_TYPE>& ITEMS);

// The count that STR_SPLIT_ITEMS would return, without storing items.
int32_t STR_COUNT_ITEMS(std::string_view line, std::string_view keyword);

}  // namespace qx
