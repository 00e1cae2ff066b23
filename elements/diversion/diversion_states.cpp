// The diversion's end of step, its block in the system-state file and the
// replacement of a curve by a parameter update.
#include <algorithm>
#include <cmath>

#include "elements/diversion/diversion.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The diversion's one pair: a curve's flag that it was evaluated above its
// last point, as it stands at the end of the step and at its start (the
// run's start clears it, VER_START).
struct VerPairs {
  template <typename Fields>
  static void fields(VKNL_RECORD& k, Fields& f) {
    f.pair("LKNLExpol", k.LKNLExpol);
  }
};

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
  if (k != nullptr) state_pairs_commit<VerPairs>(*k);
  if (!write_now) return true;
  const std::string_view key = r->KENSYS.view();
  if (!block_line(key)) return false;
  if (k != nullptr) state_pairs_block<VerPairs>(key, *k);
  return !STATE_ERROR();
}

bool VER_STATE_READ(int32_t i) {
  const VER_RECORD* r = VER_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = r->KENSYS.view();
  if (!block_line(key)) return false;
  if (VKNL_RECORD* k = VER_GETKNL(i)) {
    // What is read is taken over only when the block was read.
    VKNL_RECORD read = *k;
    state_pairs_block<VerPairs>(key, read);
    if (STATE_ERROR()) return false;
    k->LKNLExpol = read.LKNLExpol;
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
