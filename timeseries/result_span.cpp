#include "timeseries/result_span.h"

#include <string>

#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "timeseries/result_reader.h"

namespace qx {

namespace {

// The date of one row through a column of the file (blank key: the dates of
// a text file alone).
int32_t row_date(int32_t unit, std::string_view name, const std::string& key, int32_t row, DATE_VALUE& date) {
  DATE_VALUE d[1] = {0.0};
  float v[1] = {0.0f};
  const int32_t rc = WEL_READSERIES(unit, name, key, row, row, 1, d, v);
  if (rc < 0) return rc;
  if (rc == 0) return WEL_RC_BAD_FILE;
  date = d[0];
  return FILE_RC_OK;
}

}  // namespace

int32_t WEL_SPAN(int32_t unit, std::string_view name, int32_t& steps, DATE_VALUE& first, DATE_VALUE& last) {
  steps = 0;
  first = last = 0.0;
  int32_t info_steps = 0, columns = 0, position = -1, value_type = 0;
  bool found = false;
  const bool described = WELINFO_READ(unit, name, "", info_steps, columns, position, found, value_type);
  int32_t row1 = 0, row2 = 0;
  int32_t rc = WEL_READSERIES_RANGE(unit, name, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, row1, row2);
  if (rc < 0) return rc;
  // A binary file is read through one of its columns; a text file needs
  // only the dates.
  std::string key;
  if (described && columns > 0) {
    Text512 unit_text;
    key = std::string(trim_right_blanks(WEL_COLUMNKEY(unit, name, 1, unit_text).view()));
    if (key.find('_') == std::string::npos) key.clear();
  }
  if ((rc = row_date(unit, name, key, row1, first)) < 0) return rc;
  if ((rc = row_date(unit, name, key, row2, last)) < 0) return rc;
  steps = row2 - row1 + 1;
  return FILE_RC_OK;
}

}  // namespace qx
