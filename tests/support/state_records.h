// The records of a system-state file, for tests that read back the state
// blocks the program wrote.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

// The values of the records named `name` in the block [key] of the lines of
// a state file: the name stands in the first 17 characters (blank-padded),
// the values after it. With `element`, only the records of the block's
// sub-block {element} count.
inline std::vector<std::vector<double>> state_records(const std::vector<std::string>& lines, const std::string& key,
                                                      const std::string& name, const std::string& element = "") {
  std::vector<std::vector<double>> out;
  bool in_block = false, in_element = element.empty();
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '[') {
      in_block = l == "[" + key + "]";
      in_element = element.empty();
      continue;
    }
    if (!element.empty() && !l.empty() && l[0] == '{') {
      in_element = l == "{" + element + "}";
      continue;
    }
    if (!in_block || !in_element || l.size() < 17) continue;
    std::string n = l.substr(0, 17);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (n != name) continue;
    std::istringstream in(l.substr(17));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

}  // namespace qx::test
