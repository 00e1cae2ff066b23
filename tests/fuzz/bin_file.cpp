// A binary series file with its sidecar: the input is the series bytes, then
// the line "--BININFO--", then the sidecar text.
#include <vector>

#include "timeseries/bin_file.h"
#include "timeseries/bin_info.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const auto [series_bytes, sidecar] = fuzz::split(fuzz::as_text(data, size), "--BININFO--\n");
  const std::string series = fuzz::write_file("S.bin", series_bytes);
  fuzz::write_file(bininfo_sidecar_name("S.bin"), sidecar);
  constexpr int32_t unit = 30;
  BININFO info;
  BININFO_READ(unit, series, info);
  const int32_t n = BIN_COUNT(unit, series, false);
  int32_t count = 0;
  DATE_VALUE first = 0, last = 0;
  BIN_SPAN(unit, series, count, first, last);
  int32_t i0 = 0, i1 = 0;
  const DateParts none;
  if (BIN_OPEN(unit, series, none, none, i0, i1) >= 0) {
    int32_t error = 0;
    DATE_VALUE date = 0;
    for (int32_t i = 0; i < n && i < 64; ++i) BIN_READREC(unit, i, date, error);
    std::vector<double> dates(64);
    std::vector<float> values(64);
    bin_read_block(unit, 0, 64, dates.data(), values.data());
  }
  BIN_SCANINFO scan;
  BIN_SCAN(series, unit, scan);
  fuzz::finish();
  return 0;
}
