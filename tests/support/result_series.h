#pragma once
// The columns of a text result series (.WEL) by their heads: the dates of
// the rows and the values of each column, for end-to-end tests that compare
// whole series.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace qx::test {

struct Series {
  std::vector<std::string> dates;
  std::map<std::string, std::vector<double>> values;
  const std::vector<double>& operator[](const std::string& name) const { return values.at(name); }
};

// Line 2 holds the heads (the first is the date's), rows start at line 4.
inline Series series_of(const std::string& text) {
  Series s;
  const std::vector<std::string> l = lines_of(text);
  if (l.size() < 4) return s;
  std::vector<std::string> head;
  std::istringstream h(l[1]);
  for (std::string w; h >> w;) head.push_back(w);
  for (size_t i = 3; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    std::string day, time;
    if (!(in >> day >> time)) continue;
    s.dates.push_back(day + " " + time);
    for (size_t c = 1; c < head.size(); ++c) {
      std::string w;
      in >> w;
      s.values[head[c]].push_back(std::atof(w.c_str()));
    }
  }
  return s;
}

}  // namespace qx::test
