// The fixed-column and list-directed number reading under every element
// file reader: each line of the input read as Fw.d into both precisions and
// as Iw, and the whole input read list-directed as reals, integers and
// texts. A number that reads must be finite; a field that does not read must
// leave the value as it was.
#include <cmath>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "fuzz_support.h"

namespace {

template <typename T>
void check_real(int32_t rc, T v, T before) {
  if (rc == qx::EDIT_OK && !std::isfinite(v)) std::abort();
  if (rc != qx::EDIT_OK && !(v == before)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  const std::string_view text = fuzz::as_text(data, size);
  const int d = size > 0 ? data[0] % 10 : 0;
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = text.substr(from, nl - from);
    double x = -1.5;
    float f = -1.5f;
    check_real(read_F(line, d, x), x, -1.5);
    check_real(read_F(line, d, f), f, -1.5f);
    // Fields of the line as the fixed-column readers cut them.
    for (size_t col = 1; col <= line.size(); col += 7) {
      double y = 2.5;
      check_real(read_F(field_at(line, col, 6), d, y), y, 2.5);
    }
    int32_t i = 7;
    int64_t j = 7;
    if (read_I(line, i) != EDIT_OK && i != 7) std::abort();
    if (read_I(line, j) != EDIT_OK && j != 7) std::abort();
    from = nl + 1;
  }
  {
    TextLines lines(text);
    ListReader r(lines);
    for (int k = 0; k < 64; ++k) {
      double v = -3.0;
      const int32_t rc = r.read(v);
      if (rc == EDIT_OK && !std::isfinite(v)) std::abort();
      if (rc != EDIT_OK) break;
    }
  }
  {
    TextLines lines(text);
    ListReader r(lines);
    for (int k = 0; k < 64; ++k) {
      float v = -3.0f;
      int32_t n = 0;
      std::string s;
      const int32_t rc = k % 3 == 0 ? r.read(v) : k % 3 == 1 ? r.read(n) : r.read(s);
      if (rc == EDIT_OK && !std::isfinite(v)) std::abort();
      if (rc != EDIT_OK) break;
    }
  }
  return 0;
}
