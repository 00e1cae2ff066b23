// A caller's output text of a fixed length: the operations that fill it
// write every position (cut to its length, padded with blanks), exactly as
// into a blank-padded field. It refers to the caller's storage: a FixedText,
// a std::string of the length it has on entry, or any span of characters.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

class TextOut {
 public:
  template <size_t N>
  TextOut(FixedText<N>& t) : data_(t.data()), size_(N) {}  // NOLINT: implicit, as a field argument
  TextOut(std::span<char> s) : data_(s.data()), size_(s.size()) {}  // NOLINT
  TextOut(std::string& s) : data_(s.data()), size_(s.size()) {}  // NOLINT

  // The declared length of the field.
  size_t size() const { return size_; }
  char* data() const { return data_; }

  // Assigns a text: cut to the field's length, the rest blanks.
  void assign(std::string_view s) const {
    size_t n = s.size() < size_ ? s.size() : size_;
    for (size_t i = 0; i < n; ++i) data_[i] = s[i];
    for (size_t i = n; i < size_; ++i) data_[i] = ' ';
  }
  void clear() const { assign(std::string_view()); }

  std::string_view full() const { return std::string_view(data_, size_); }
  std::string_view view() const { return trim_right_blanks(full()); }
  // Length without trailing blanks.
  size_t len() const { return view().size(); }

 private:
  char* data_;
  size_t size_;
};

}  // namespace qx
