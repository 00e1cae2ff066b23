// The settings-file reader: INI-style files read key by key from a unit on
// which the caller has opened the file, and the same look-up on lines that a
// caller holds in memory.
//
// A look-up rewinds the unit, finds the group line "<group>" (when a group is
// asked for), then the first section line "[section]" (bracket in column 1,
// case-sensitive), then the first following line that begins with "key=";
// a line beginning with "[" ends the search. The value runs from the first
// character after "=" that is not a blank or control character up to the
// comment character (";" unless set otherwise), which is searched for only
// behind a first '";"'. A missing section, key or value delivers the
// caller's default. Lines and texts count up to 512 characters.
//
// The look-up runs on the lines that the unit table holds in memory for a
// file open for reading and leaves the unit positioned after the last line
// it read (the key line), so a caller may read on from there.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fixed_text.h"
#include "core/text_items.h"
#include "core/text_out.h"

namespace qx {

// State of the settings reader: the comment setting and the item array of
// the field reader.
struct SettingsState {
  FixedText<72> comment{";"};
  std::vector<UTIL_CHAR_TYPE> items;
  // The unit whose look-ups are recorded (0: none), and the section and key
  // of each, for settings_stray_keys.
  int32_t traced_unit = 0;
  std::vector<std::pair<std::string, std::string>> traced;
};
SettingsState& settings_state();
void settings_reset();

// The file checks of the look-up and the writer, by the file's name: 1 when
// it is open (on some unit) for sequential access, -110 when it does not
// exist, -101 when it is not open, -107 when it is open for another access.
int32_t settings_file_check(std::string_view name);

// The core look-up. Returns a non-negative number when a value or the
// default was delivered (the value's trimmed length; for a default of 0 or 1
// significant characters the value's full length), or -110 (the named file
// does not exist), -101 (it is not open), -107 (it is not open for
// sequential access), -111 (the unit cannot be read). A blank file name skips
// the file checks. rewind false continues after the last line read, without
// group and section search; close true closes the unit after every outcome.
int32_t INI_FIND_KEY(int32_t unit, std::string_view file_name, std::string_view section,
                     std::string_view key, std::string_view default_value, TextOut value,
                     bool rewind = true, bool close = false, std::string_view group = {});

// The typed getters: status 0, or -125 when the look-up delivered nothing.
// A value that does not convert gives the default with status 0.
int32_t INI_GET_STRING(int32_t unit, std::string_view file_name, std::string_view section,
                       std::string_view key, std::string_view default_value, TextOut value,
                       int32_t& status);
int32_t INI_GET_INT(int32_t unit, std::string_view file_name, std::string_view section,
                    std::string_view key, int32_t default_value, int32_t& status);
float INI_GET_REAL(int32_t unit, std::string_view file_name, std::string_view section,
                   std::string_view key, float default_value, int32_t& status);
// "J" "j" "Y" "y" "TRUE" "WAHR" "1" are true, "N" "n" "FALSE" "FALSCH" "0"
// false, exactly; anything else gives the default.
bool INI_GET_BOOL(int32_t unit, std::string_view file_name, std::string_view section,
                  std::string_view key, bool default_value, int32_t& status);

// Copies the characters of code 32 to 255 of the source into the target
// (blank-padded), dropping control characters and stopping at two NULs in a
// row. Returns the target's trimmed length, 0 when the text was cut.
int32_t INI_COPY_PRINTABLE(std::string_view source, TextOut target);

// The two texts (up to 512 characters) are equal without trailing blanks;
// case_sensitive false compares a-z as A-Z.
bool INI_TEXT_EQUAL(std::string_view a, std::string_view b, bool case_sensitive);

// The look-up on lines held by the caller (the first n of `lines`), section
// and key compared without regard to the case of a-z. Returns the key line's
// index (from 1), -123 when no line is the section line (value untouched),
// else the result of delivering the default.
int32_t INI_FIND_KEY_LINES(int32_t n, std::span<const std::string> lines, std::string_view section,
                           std::string_view key, std::string_view default_value, TextOut value);

// Sets the comment setting (cut to 72 characters or padded); without an
// argument the setting stays as it is.
void INI_SET_COMMENT(std::optional<std::string_view> comment = std::nullopt);

// The number of characters before the first NUL among the first 512, -1 when
// there is none.
int32_t STR_NUL_LENGTH(std::string_view stringin);
// As STR_NUL_LENGTH; for a result of 1 to 511 the output receives the text
// before the NUL, blank-padded, else it is left unchanged.
int32_t STR_FROM_NUL_TEXT(std::string_view stringin, TextOut stringout);

// Reads one key and splits its value at the separator into fields(1..min(n, items)).
// A failed look-up or a blank value leaves the fields and sets error_text to
// 'Error while reading Section "<section>" with Key "<key>"'. The unit is
// rewound to its first line in every case.
void INI_GET_FIELDS(int32_t unit, std::string_view file_name, std::string_view section,
                    std::string_view key, std::string_view separator, TextOut error_text, int32_t n,
                    std::span<Text512> fields);

// Records from now on the section and key of every look-up on `unit` (0
// stops the recording); the records of an earlier unit are dropped.
void settings_trace_keys(int32_t unit);

// A key line of a file that no recorded look-up asked for: its line (from
// 1), section and key, and the nearest key that was asked for in that
// section and is not in it ("" when none is near): the key it most likely
// misspells. A section of which nothing was asked is one entry with
// a blank key and the nearest section asked for.
struct SettingsStrayKey {
  int32_t line = 0;
  std::string section;
  std::string key;
  std::string nearest;
};
// The key lines of the file held on `unit` (up to its first section line
// nothing counts) that the look-ups recorded since settings_trace_keys(unit)
// did not ask for; the sections named in `quiet` are not reported when
// nothing was asked of them.
std::vector<SettingsStrayKey> settings_stray_keys(int32_t unit, std::span<const std::string_view> quiet = {});
// The same for the lines of a file against the look-ups `asked` (section,
// key) that were made of it, wherever they were recorded.
std::vector<SettingsStrayKey> settings_stray_keys_in(const std::vector<std::string>& lines,
                                                     std::span<const std::pair<std::string, std::string>> asked,
                                                     std::span<const std::string_view> quiet = {});

}  // namespace qx
