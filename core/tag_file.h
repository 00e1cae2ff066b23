// Tag-structured text files: blocks opened by a line holding
// '<section name="Block"' with 'Key=Value' lines after it, read key by key
// from a unit open for reading, and the line-level reading and building of
// tags written one element per line.
//
// The block begins at the first line containing its tag anywhere; its end
// is not detected: the key search runs on to the end of the file. A key line
// is the first following line containing the key anywhere; its value starts
// behind the key's length plus one and ends at the first ";". The look-ups
// leave the unit positioned after the last line they read.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text_out.h"

namespace qx {

// Finds the first line (from the top, or with rewind false from the next
// line) that contains the text; 1 with the line (without trailing blanks) in
// `line`, else 0 with `line` blank.
int32_t FILE_FIND_LINE(int32_t unit, std::string_view text, TextOut line, bool rewind = true);

// The value of the key in the block, or the default; returns the value's
// trimmed length.
int32_t TAG_FIND_KEY(int32_t unit, std::string_view section, std::string_view key, std::string_view default_value,
                     TextOut value, bool rewind = true);

// Typed getters: status 0, or -125 when the look-up gave nothing (result 0).
int32_t TAG_GET_INT(int32_t unit, std::string_view section, std::string_view key, int32_t default_value,
                    int32_t& status, bool rewind = true);
float TAG_GET_REAL(int32_t unit, std::string_view section, std::string_view key, float default_value,
                   int32_t& status, bool rewind = true);
int32_t TAG_GET_STRING(int32_t unit, std::string_view section, std::string_view key, std::string_view default_value,
                       TextOut value, int32_t& status, bool rewind = true);
// "J" "j" "Y" "y" are true, "N" "n" false; anything else gives the default.
bool TAG_GET_BOOL(int32_t unit, std::string_view section, std::string_view key, bool default_value,
                  int32_t& status, bool rewind = true);

// The text between "<tag>" and the next "</tag>" of the line; its trimmed
// length, 0 when there is none.
int32_t TAG_VALUE(std::string_view line, std::string_view tag, TextOut value);
// The text between the double quotes of 'name="..."' behind "<tag" in the
// line; its trimmed length, 0 when there is none.
int32_t TAG_ATTRIBUTE(std::string_view line, std::string_view tag, std::string_view name, TextOut value);
// "</tag>".
int32_t TAG_CLOSE(std::string_view tag, TextOut out);
// "<tag", then ' name="value"' when both are not blank, then ">" with close.
int32_t TAG_OPEN(std::string_view tag, std::string_view name, std::string_view value, bool close, TextOut out);
// "<tag" + attribute text (without trailing blanks), then ">" with close.
int32_t TAG_OPEN_WITH(std::string_view tag, std::string_view attributes, bool close, TextOut out);
// ' name="value"'.
int32_t TAG_ATTRIBUTE_TEXT(std::string_view name, std::string_view value, TextOut out);

}  // namespace qx
