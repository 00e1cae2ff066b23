// Output cut into its lines, for tests of writers of line records.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {

// The lines of `s`, each ended by a LF; a last line without one fails the test.
inline std::vector<std::string> output_lines(const std::string& s) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t nl; (nl = s.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(s.substr(from, nl - from));
  EXPECT_EQ(from, s.size()) << "output does not end with a line end";
  return lines;
}

}  // namespace qx::test
