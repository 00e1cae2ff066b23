#include "core/text_util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

namespace qx {

namespace {

constexpr size_t kTextMax = 512;

constexpr std::array<std::string_view, 12> kTrueWords = {
    "Y", "y", "J", "j", "TRUE", "true", "True", "WAHR", "wahr", "Wahr", "1", "-1"};

size_t last_separator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

Text512 PATH_DIR(std::string_view path) {
  const std::string_view p = trim_right_blanks(path);
  const size_t k = last_separator(p);
  if (k == std::string_view::npos) return Text512();
  return Text512(p.substr(0, k + 1));
}

Text512 PATH_FILE(std::string_view path, bool without_extension) {
  const std::string_view p = trim_right_blanks(path);
  const size_t k = last_separator(p);
  std::string_view file = k == std::string_view::npos ? p : p.substr(k + 1);
  if (without_extension) {
    const size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
  }
  return Text512(file);
}

int32_t STR_COPY_NONBLANK(std::string_view source, std::span<char> target) {
  if (is_blank_text(source) || target.empty()) return 0;
  const std::string_view s = source.substr(source.find_first_not_of(' '));
  size_t i = 0;
  for (; i < target.size() && i < s.size(); ++i) target[i] = s[i];
  for (size_t j = i; j < target.size(); ++j) target[j] = ' ';
  return static_cast<int32_t>(trim_right_blanks(std::string_view(target.data(), target.size())).size());
}

std::string STR_UPPER_COPY(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

void STR_UPPER(std::string_view source, std::span<char> target) {
  const size_t n = std::min(source.size(), target.size());
  const size_t used = std::min(trim_right_blanks(source).size(), n);
  // Position i of the source is read before position i of the target is
  // written, so the same text may be both.
  for (size_t i = 0; i < used; ++i) target[i] = ascii_upper(source[i]);
  for (size_t i = used; i < n; ++i) target[i] = ' ';
}

void STR_UPPER(std::string_view source, std::string& target) {
  if (target.size() < source.size()) {
    // Growing may move the target; a source that is the target is never
    // shorter than itself, so it is never grown here.
    const std::string copy(source);
    target.resize(copy.size(), ' ');
    STR_UPPER(copy, std::span<char>(target.data(), target.size()));
    return;
  }
  STR_UPPER(source, std::span<char>(target.data(), target.size()));
}

Text512 INT_TO_TEXT(std::string_view prefix, int32_t value) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  if (prefix.size() >= kTextMax) return Text512(prefix);
  char buf[kTextMax];
  size_t k = 0;
  for (char c : prefix) buf[k++] = c;
  for (int i = 0; i < n && k < kTextMax; ++i) buf[k++] = digits[i];
  return Text512(std::string_view(buf, k));
}

bool TEXT_TO_BOOL(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  if (t.empty()) return false;
  for (std::string_view w : kTrueWords) {
    if (t == w) return true;
  }
  return false;
}

float UTIL_REAL_ONE() { return 1.0f; }

bool IS_NAN_TEXT(std::string_view text) { return trim_right_blanks(text) == "NaN"; }

bool IS_NAN_R8(double value) { return std::isnan(value); }

bool IS_NAN_R4(float value) { return std::isnan(value); }

void SET_NAN_TEXT(std::string& text) {
  if (is_blank_text(text)) text = "NaN";
}

void SET_NAN_R8(double& value) { value = std::bit_cast<double>(uint64_t{0x7FF4000000000000}); }

void SET_NAN_R4(float& value) { value = std::bit_cast<float>(uint32_t{0x7FA00000}); }

std::string FILE_EXT(std::string_view path) {
  const std::string_view p = trim_right_blanks(path);
  const size_t dot = p.rfind('.');
  if (dot == std::string_view::npos) return " ";
  return std::string(p.substr(dot + 1));
}

bool STR_STARTS_WITH(std::string_view text, std::string_view start) {
  const std::string_view st = trim_right_blanks(start);
  if (st.empty()) return true;
  if (trim_right_blanks(text).size() < st.size()) return false;
  return text.substr(0, st.size()) == st;
}

bool STR_PREFIX_EQUAL(std::string_view first, std::string_view second) {
  return STR_STARTS_WITH(first, second);
}

bool STR_ENDS_WITH(std::string_view text, std::string_view end) {
  const std::string_view e = trim_right_blanks(end);
  if (e.empty()) return true;
  const std::string_view t = trim_right_blanks(text);
  if (t.size() < e.size()) return false;
  return t.substr(t.size() - e.size()) == e;
}

void STR_SPLIT_KEYVALUE(std::string_view line, std::string& key, std::string& value) {
  key = " ";
  value = " ";
  const std::string_view t = trim_right_blanks(line);
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  key.assign(t.substr(0, eq + 1));
  value.assign(t.substr(eq + 1));
}

Text512 STR_REPLACE(std::string_view line, std::string_view search, std::string_view replacement,
                    bool all) {
  std::string_view cut = line.size() > kTextMax ? line.substr(0, kTextMax) : line;
  const std::string_view what = trim_right_blanks(search);
  const std::string_view with = trim_right_blanks(replacement);
  std::string text(trim_right_blanks(cut));
  if (what.empty()) return Text512(cut);
  size_t from = 0;
  bool replaced = false;
  while (from <= text.size()) {
    const size_t p = text.find(what, from);
    if (p == std::string::npos) break;
    std::string head = text.substr(0, p);
    head.append(with);
    head.resize(trim_right_blanks(head).size());
    if (head.size() > kTextMax) head.resize(kTextMax);
    from = head.size();
    head.append(text, p + what.size(), std::string::npos);
    if (head.size() > kTextMax) head.resize(kTextMax);
    head.resize(trim_right_blanks(head).size());
    text = std::move(head);
    replaced = true;
    if (!all) break;
  }
  if (!replaced) return Text512(cut);
  return Text512(text);
}

int32_t CHAR_POS(std::string_view text, int32_t code) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == code) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

bool INT_TO_BOOL(int32_t value) { return value == 1 || value == -1; }

float TEXT_DIGIT_CODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  if (t.empty()) return 0.0f;
  auto digit_count = [](unsigned char c) { return c >= 100 ? 3 : c >= 10 ? 2 : 1; };
  // The field is at most 3 digits wide and every character adds at least 2,
  // so the first two characters supply all digits that are read.
  char digits[16];
  int k = 0;
  for (size_t i = 0; i < t.size() && i < 2; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    k += std::snprintf(digits + k, sizeof digits - static_cast<size_t>(k), "%d%d", digit_count(c), c);
  }
  const int width = digit_count(static_cast<unsigned char>(t.back()));
  float v = 0.0f;
  for (int i = 0; i < width && i < k; ++i) v = v * 10.0f + static_cast<float>(digits[i] - '0');
  return v;
}

}  // namespace qx
