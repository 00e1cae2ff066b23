// The lines of a text, for tests that read back files the program wrote.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

// The lines of `text` without their line ends (LF or CR LF).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

}  // namespace qx::test
