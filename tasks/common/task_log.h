// The small helpers of the log texts that the job types of series processing
// share (SAVE, the checks, CMD and the series module's five types): a library
// of the task modules of its own, which they include instead of one another's
// headers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"

namespace qx {

// The entry " ---" followed by the text, kind PROGRESS.
inline void series_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m);
}
inline void series_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
inline void series_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }
inline void series_info(std::string_view text) { LOG_WRITE(text, LOG_KIND_INFO()); }

// The number written in five columns and left-adjusted ("*****" when wider).
inline std::string series_number(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace qx
