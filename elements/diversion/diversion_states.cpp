// The diversion's end of step, its block in the system-state file and the
// replacement of a curve by a parameter update.
#include <algorithm>
#include <cmath>

#include "elements/diversion/diversion.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

constexpr std::string_view KNL_RECORD_NAME = "LKNLExpol";

// The block line; false when the line read names another element.
bool block_line(std::string_view key) {
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  return text.empty() || text.view() == key;
}

}  // namespace

bool VER_STATE_WRITE(int32_t i, bool write_now) {
  const VER_RECORD* r = VER_GET(i);
  if (r == nullptr) return true;
  VKNL_RECORD* k = VER_GETKNL(i);
  if (k != nullptr) k->LKNLExpol[1] = k->LKNLExpol[0];
  if (!write_now) return true;
  const std::string_view key = r->KENSYS.view();
  if (!block_line(key)) return false;
  if (k != nullptr) STATE_LARR(key, KNL_RECORD_NAME, k->LKNLExpol);
  return !STATE_ERROR();
}

bool VER_STATE_READ(int32_t i) {
  const VER_RECORD* r = VER_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = r->KENSYS.view();
  if (!block_line(key)) return false;
  if (VKNL_RECORD* k = VER_GETKNL(i)) {
    std::array<bool, 2> v = k->LKNLExpol;
    STATE_LARR(key, KNL_RECORD_NAME, v);
    if (STATE_ERROR()) return false;
    k->LKNLExpol = v;
  }
  return !STATE_ERROR();
}

bool VER_SETKNL(int32_t i, std::string_view par_key, int32_t n, std::span<const double> values) {
  VKNL_RECORD* k = VER_GETKNL(i);
  if (k == nullptr || trim_right_blanks(par_key) != "VER_KNL") return false;
  if (n < 2 || values.size() < 2 * static_cast<size_t>(n)) return false;
  const int32_t m = std::min(n, VER_KNL_MAX);
  std::array<float, VER_KNL_BUFFER> x{}, y{};
  for (int32_t j = 0; j < m; ++j) {
    x[static_cast<size_t>(j)] = static_cast<float>(values[static_cast<size_t>(j)]);
    y[static_cast<size_t>(j)] = static_cast<float>(values[static_cast<size_t>(n + j)]);
    if (!std::isfinite(x[static_cast<size_t>(j)]) || !std::isfinite(y[static_cast<size_t>(j)])) return false;
    if (j > 0 && !(x[static_cast<size_t>(j)] - x[static_cast<size_t>(j - 1)] >= 1e-6f)) return false;
  }
  k->QZSTVE = x;
  k->QASTVE = y;
  k->NSTVE = m;
  return true;
}

}  // namespace qx
