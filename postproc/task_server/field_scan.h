// The fields of a ";"-separated line of the task server's template file, one
// after another: a field runs from its start to the character before the next
// ";". When no ";" closes it, it runs to the end of the line and the next field
// starts at the beginning of the line again.
#pragma once
#include <cstddef>
#include <string_view>

namespace qx {

struct FieldScan {
  std::string_view line;
  size_t start = 0;

  // The next field; `closed` tells whether a ";" ended it.
  std::string_view next(bool& closed) {
    const size_t at = line.find(';', start);
    const size_t from = start < line.size() ? start : line.size();
    if (at == std::string_view::npos) {
      closed = false;
      start = 0;
      return line.substr(from);
    }
    closed = true;
    start = at + 1;
    return line.substr(from, at - from);
  }
};

}  // namespace qx
