#include "tasks/common/statistics_rows.h"

#include "core/log_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// The first blank- or comma-delimited word of the line, without leading blanks.
std::string_view row_first_word(std::string_view line) {
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  line.remove_prefix(b);
  const size_t e = line.find_first_of(" ,\t");
  return e == std::string_view::npos ? line : line.substr(0, e);
}

}  // namespace

std::string stat_attr_msg(std::string_view section, std::string_view key, std::string_view tail) {
  std::string m(trim_right_blanks(section));
  m += ":Attribut \"";
  m += trim_right_blanks(key);
  m += '"';
  m += tail;
  return m;
}

void stat_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m);
}

bool stat_next_row_item(int32_t unit, std::string& item) {
  std::string line;
  while (unit_read_line(unit, line)) {
    const std::string_view t = trim_right_blanks(line);
    if (t.find_first_not_of(' ') == std::string_view::npos) continue;
    const std::string_view w = row_first_word(t);
    if (w.empty() || w[0] == '*' || w[0] == '#') continue;
    item.assign(w);
    return true;
  }
  return false;
}

}  // namespace qx
