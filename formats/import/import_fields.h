// Short whole-number fields of fixed-column import lines, read as read_I
// reads them. A line of such a format holds hundreds of them, nearly all of
// digits and blanks only: those are read in place, any other field (a sign,
// a letter, more than nine columns) goes to read_I.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"

namespace qx {

inline int32_t import_read_short_I(std::string_view field, int32_t& v) {
  if (field.size() <= 9) {
    int32_t acc = 0;  // nine digits stay below 2^31
    for (const char c : field) {
      if (c == ' ') continue;
      if (c < '0' || c > '9') return read_I(field, v);
      acc = acc * 10 + (c - '0');
    }
    v = acc;  // blanks only: 0, as read_I
    return EDIT_OK;
  }
  return read_I(field, v);
}

}  // namespace qx
