#include "core/text_replace.h"

#include <algorithm>
#include <vector>

#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/settings_lookup.h"
#include "core/text_util.h"
#include "core/unit_table.h"

namespace qx {

bool FILE_REPLACE_TEXT(int32_t in_unit, std::string_view file_name, int32_t out_unit, int32_t n,
                       std::span<const std::string> search, std::span<const std::string> replace) {
  if (FILE_OPEN_TEXT(in_unit, trim_right_blanks(file_name), 1) != FILE_RC_OK) {
    FILE_CLOSE(in_unit);
    return false;
  }
  const std::vector<std::string>* held = unit_text_lines(in_unit);
  if (held == nullptr) {
    FILE_CLOSE(in_unit);
    return false;
  }
  const size_t pairs = n <= 0 ? 0 : std::min({static_cast<size_t>(n), search.size(), replace.size()});
  // The whole copy is built first, so that a file that cannot be read adds
  // nothing to the output.
  std::vector<std::string> out;
  out.reserve(held->size());
  for (const std::string& l : *held) {
    Text512 line(settings_line(l));
    for (size_t i = 0; i < pairs; ++i) line = STR_REPLACE(line.full(), search[i], replace[i]);
    out.emplace_back(line.view());
  }
  FILE_CLOSE(in_unit);
  for (const std::string& l : out) {
    if (unit_write_line(out_unit, l) != UnitError::None) return false;
  }
  return unit_flush(out_unit) == UnitError::None;
}

int32_t STR_NAME_NUMBER(std::string_view name, int32_t number, TextOut out) {
  out.clear();
  std::string joined(trim_right_blanks(name));
  put_I(joined, number, 0);
  FixedText<255> work(joined);
  const size_t len = work.len();
  if (out.size() >= len) out.assign(work.view());
  return static_cast<int32_t>(len);
}

}  // namespace qx
