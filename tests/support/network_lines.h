// Builds the fixed-column lines of a flow-network file (.SYS) for tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qx::test {

struct SysLine {
  std::string key = "";
  std::string out1 = "", out2 = "", out3 = "";
  std::string name = "Element";
  char wel = 'J';
  char bil = 'N';
  std::string x = "   10.0";
  std::string y = "   20.0";
  char orient = '1';
};

inline void put_at(std::string& line, size_t col, std::string_view text) {
  if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
  line.replace(col - 1, text.size(), text);
}

inline std::string sys_line(const SysLine& e) {
  std::string line(93, ' ');
  put_at(line, 3, e.name.substr(0, 23));
  put_at(line, 29, e.key.substr(0, 4));
  put_at(line, 53, e.out1.substr(0, 4));
  put_at(line, 58, e.out2.substr(0, 4));
  put_at(line, 63, e.out3.substr(0, 4));
  line[69] = e.wel;
  line[73] = e.bil;
  put_at(line, 77, e.x.substr(0, 7));
  put_at(line, 85, e.y.substr(0, 7));
  line[92] = e.orient;
  return line;
}

// The seven header lines and the element lines, as file text (CRLF lines
// as the files come from Windows).
inline std::string sys_file(const std::vector<SysLine>& elements,
                            const std::vector<std::string>& extra_after_header = {}) {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "* Flow network header line " + std::to_string(i + 1) + "\r\n";
  for (const auto& l : extra_after_header) text += l + "\r\n";
  for (const auto& e : elements) text += sys_line(e) + "\r\n";
  return text;
}

}  // namespace qx::test
