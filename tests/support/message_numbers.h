// Reads back the numbers of the messages written to an error or warning
// file: every line that begins with a number right-aligned in five columns.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qx::test {

inline std::vector<int> message_numbers(const std::string& path) {
  std::vector<int> numbers;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 5) continue;
    const std::string head = line.substr(0, 5);
    size_t i = 0;
    while (i < head.size() && head[i] == ' ') ++i;
    if (i == head.size()) continue;
    bool digits = true;
    for (size_t j = i; j < head.size(); ++j) digits = digits && head[j] >= '0' && head[j] <= '9';
    if (digits) numbers.push_back(std::atoi(head.c_str() + i));
  }
  return numbers;
}

}  // namespace qx::test
