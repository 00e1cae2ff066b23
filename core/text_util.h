// Small functions on texts, file paths, logical words and numbers.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The folder part of a path with its closing separator ("\" or "/"), blank
// when the trimmed path holds no separator.
Text512 PATH_DIR(std::string_view path);

// The file part of the trimmed path (after its last "\" or "/"); with
// without_extension, up to its last "." (blank when that is its first character).
Text512 PATH_FILE(std::string_view path, bool without_extension = false);

// Copies the source without its leading blanks into the fixed-length target
// (cut or padded). A blank source or an empty target leaves the target and
// gives 0; otherwise the result is the target's trimmed length.
int32_t STR_COPY_NONBLANK(std::string_view source, std::span<char> target);
template <size_t N>
int32_t STR_COPY_NONBLANK(std::string_view source, FixedText<N>& target) {
  return STR_COPY_NONBLANK(source, std::span<char>(target.data(), N));
}

// "a".."z" become capitals; every other byte, accented letters included, stays.
std::string STR_UPPER_COPY(std::string_view text);

// Upper-cases the source into the target: up to the source's length without
// trailing blanks "a".."z" become capitals (every other byte stays), the rest
// of the source's length becomes blanks; target positions past the source's
// length are not touched. Source and target may be the same text. A target
// shorter than the source takes only its own length.
void STR_UPPER(std::string_view source, std::span<char> target);
// A shorter target string grows to the source's length first.
void STR_UPPER(std::string_view source, std::string& target);
template <size_t N>
void STR_UPPER(std::string_view source, FixedText<N>& target) {
  STR_UPPER(source, std::span<char>(target.data(), N));
}

// The prefix as passed, followed directly by the decimal digits of the value.
Text512 INT_TO_TEXT(std::string_view prefix, int32_t value);

// True for the trimmed words "Y", "y", "J", "j", "TRUE", "true", "True",
// "WAHR", "wahr", "Wahr", "1", "-1"; false for everything else.
bool TEXT_TO_BOOL(std::string_view text);

float UTIL_REAL_ONE();
bool IS_NAN_TEXT(std::string_view text);
bool IS_NAN_R8(double value);
bool IS_NAN_R4(float value);
// A blank text becomes "NaN"; any other text stays.
void SET_NAN_TEXT(std::string& text);
template <size_t N>
void SET_NAN_TEXT(FixedText<N>& text) {
  if (text.empty()) text = "NaN";
}
// The signalling not-a-numbers 7FF4000000000000 and 7FA00000.
void SET_NAN_R8(double& value);
void SET_NAN_R4(float& value);

// The characters after the last "." of the trimmed path (empty when the path
// ends with "."), or " " when it holds none.
std::string FILE_EXT(std::string_view path);

// The text begins with the trimmed start (true for a blank start).
bool STR_STARTS_WITH(std::string_view text, std::string_view start);
bool STR_PREFIX_EQUAL(std::string_view first, std::string_view second);
// The trimmed text ends with the trimmed end (true for a blank end).
bool STR_ENDS_WITH(std::string_view text, std::string_view end);

// key: the line up to and including its first "="; value: the rest of the
// trimmed line. Both " " when the line holds no "=".
void STR_SPLIT_KEYVALUE(std::string_view line, std::string& key, std::string& value);

// The line (cut to 512) with the first occurrence of the trimmed search text
// replaced by the trimmed replacement; the rest of the line follows the last
// non-blank character written. With all, every occurrence after the inserted
// text is replaced as well. A blank search text leaves the line.
Text512 STR_REPLACE(std::string_view line, std::string_view search, std::string_view replacement,
                    bool all = false);

// First position (from 1, over the whole text) of the byte with the code, 0 when none.
int32_t CHAR_POS(std::string_view text, int32_t code);

bool INT_TO_BOOL(int32_t value);

// For each character of the trimmed text the digit count k of its code and
// the code in k digits; the number read from the first k digits of that
// digit text, k being the digit count of the last character. 0 for a blank text.
float TEXT_DIGIT_CODE(std::string_view text);

}  // namespace qx
