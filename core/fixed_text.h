// Fixed-length, blank-padded text: a record field whose length is fixed.
// Assignment cuts or pads; comparison ignores trailing blanks.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// The length of a text of n characters (n above 16) without its trailing
// blanks, looked at eight characters at a time: fields are mostly blanks
// behind a short text.
size_t trimmed_length_long(const char* p, size_t n);

// The significant part of a text: without its trailing blanks.
inline std::string_view trim_right_blanks(std::string_view s) {
  size_t n = s.size();
  if (n > 16) return s.substr(0, trimmed_length_long(s.data(), n));
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// True when the text holds nothing but blanks (or nothing at all).
inline bool is_blank_text(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The letters "a".."z" and "A".."Z" in the other case; every other byte
// (accented letters included) stays as it is.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <size_t N>
class FixedText {
 public:
  static constexpr size_t capacity = N;

  FixedText() { buf_.fill(' '); }
  FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit like a field assignment
  FixedText(const char* s) { assign(std::string_view(s)); }
  FixedText(const std::string& s) { assign(std::string_view(s)); }

  FixedText& operator=(std::string_view s) { assign(s); return *this; }
  FixedText& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  FixedText& operator=(const std::string& s) { assign(std::string_view(s)); return *this; }

  void assign(std::string_view s) {
    size_t n = s.size() < N ? s.size() : N;
    for (size_t i = 0; i < n; ++i) buf_[i] = s[i];
    for (size_t i = n; i < N; ++i) buf_[i] = ' ';
  }
  void clear() { buf_.fill(' '); }

  // The whole field, blanks included.
  std::string_view full() const { return std::string_view(buf_.data(), N); }
  // The significant text, without trailing blanks.
  std::string_view view() const { return trim_right_blanks(full()); }
  std::string str() const { return std::string(view()); }
  // Length without trailing blanks (0 for an empty field).
  size_t len() const { return view().size(); }
  bool empty() const { return len() == 0; }

  char& operator[](size_t i) { return buf_[i]; }
  char operator[](size_t i) const { return buf_[i]; }
  char* data() { return buf_.data(); }
  const char* data() const { return buf_.data(); }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == trim_right_blanks(b); }

 private:
  std::array<char, N> buf_;
};

using Text512 = FixedText<512>;

}  // namespace qx
