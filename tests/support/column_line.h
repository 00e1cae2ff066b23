// One line of a fixed-column input file, built field by field: numbers
// right-aligned in their width, texts left-aligned at their column.
#pragma once
#include <cstddef>
#include <string>

namespace qx::test {

struct ColumnLine {
  std::string l;
  ColumnLine& num(size_t col, size_t w, const std::string& v) {
    if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
    l.replace(col - 1 + w - v.size(), v.size(), v);
    return *this;
  }
  ColumnLine& chr(size_t col, const std::string& v) {
    if (l.size() < col - 1 + v.size()) l.resize(col - 1 + v.size(), ' ');
    l.replace(col - 1, v.size(), v);
    return *this;
  }
};

}  // namespace qx::test
