// A text result file with its description: the input is the result file,
// then the line "--WELINFO--", then the description.
#include <vector>

#include "timeseries/result_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const auto [wel, info] = fuzz::split(fuzz::as_text(data, size), "--WELINFO--\n");
  const std::string name = fuzz::write_file("R.WEL", wel);
  fuzz::write_file("R.WELINFO", info);
  constexpr int32_t unit = 40;
  int32_t steps = 0, columns = 0, position = 0, value_type = 0;
  bool found = false;
  WELINFO_READ(unit, name, "A001_QQQ", steps, columns, position, found, value_type);
  Text512 unit_text;
  for (int32_t k = 1; k <= 3; ++k) WEL_COLUMNKEY(unit, name, k, unit_text);
  WELINFO_FIELD(unit, name, "A001_QQQ", 2);
  int32_t first = 0, last = 0;
  WEL_READSERIES_RANGE(unit, name, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
  std::vector<DATE_VALUE> dates(256);
  std::vector<float> values(256 * 2);
  float mn = 0, mx = 0;
  WEL_READSERIES(unit, name, "A001_QQQ", 1, 256, 256, dates, std::span<float>(values).first(256), &mn, &mx);
  WEL_READSERIES(unit, name, " ", 1, 256, 256, dates, std::span<float>(values).first(256));
  const std::vector<std::string> keys = {"A001_QQQ", "A001_1ZU"};
  wel_read_columns(unit, name, keys, 1, 256, 256, dates, values);
  fuzz::finish();
  return 0;
}
