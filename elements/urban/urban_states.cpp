// The urban area's end of step, its block in the system-state file (the
// storage of the linear store and a curve's extrapolation flag) and the
// update of its mean demand.
#include <array>
#include <span>
#include <string>
#include <type_traits>

#include "core/log_file.h"
#include "elements/urban/urban.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

constexpr std::string_view URB_STORE_NAME = "Surb";
constexpr std::string_view URB_KNL_NAME = "LKNLExpol";

// The block line; false when the line read names another element.
bool urb_block_line(std::string_view key) {
  FixedText<17> text;
  STATE_BLOCK(key, text);
  return text.empty() || text.view() == key;
}

// The urban area's two-level values, in the order of its block: the storage
// of the linear store [m3] and, when it has a curve, the curve's
// extrapolation flag; each as its value at the end of the step and at its
// start.
template <typename Each>
void urb_pairs(URB_RECORD& r, UKNL_RECORD* k, Each each) {
  each(URB_STORE_NAME, r.SURB, r.SURB0);
  if (k != nullptr) each(URB_KNL_NAME, k->LKNLExpol, k->LKNLEXPOL0);
}

bool urb_line(std::string_view key, std::string_view name, std::span<float> v) { return STATE_R4ARR(key, name, v); }
bool urb_line(std::string_view key, std::string_view name, std::span<bool> v) { return STATE_LARR(key, name, v); }

// The pairs' lines after the block line, in the file's direction. What is
// read is taken over only when every line of the block was read.
bool urb_pair_lines(std::string_view key, URB_RECORD& r, UKNL_RECORD* k) {
  std::array<std::array<double, 2>, 2> lines{};
  size_t n = 0;
  urb_pairs(r, k, [&](std::string_view name, auto& now, auto& old) {
    using T = std::remove_reference_t<decltype(now)>;
    std::array<T, 2> v{now, old};
    urb_line(key, name, std::span<T>(v));
    lines[n++] = {static_cast<double>(v[0]), static_cast<double>(v[1])};
  });
  if (STATE_ERROR()) return false;
  if (!STATE_IS_READING()) return true;
  n = 0;
  urb_pairs(r, k, [&](std::string_view, auto& now, auto& old) {
    using T = std::remove_reference_t<decltype(now)>;
    now = static_cast<T>(lines[n][0]);
    old = static_cast<T>(lines[n][1]);
    ++n;
  });
  // The first step of this run continues from the storage read.
  r.state_read = true;
  return true;
}

}  // namespace

bool URB_STATE_WRITE(int32_t i, bool write_now) {
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  UKNL_RECORD* k = URB_GETKNL(i);
  urb_pairs(*r, k, [](std::string_view, auto& now, auto& old) { old = now; });
  if (!write_now) return true;
  const std::string_view key = trim_right_blanks(r->KENSYS.view());
  if (!urb_block_line(key)) return false;
  return urb_pair_lines(key, *r, k);
}

bool URB_STATE_READ(int32_t i) {
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = trim_right_blanks(r->KENSYS.view());
  if (!urb_block_line(key)) return false;
  return urb_pair_lines(key, *r, URB_GETKNL(i));
}

bool URB_UPDATE(int32_t i, std::string_view group, std::string_view parameter, double value) {
  const URB_RECORD* r = URB_GET(i);
  UDE_RECORD* d = URB_GETDEMAND(i);
  if (r == nullptr || d == nullptr) return false;
  if (trim_right_blanks(group) != "BED" || trim_right_blanks(parameter) != "QM") return false;
  d->QM = static_cast<float>(value);
  // The unit's superscript three is the Latin-1 byte of the log.
  LOG_UPDATE_DBLE(r->KENSYS.view(), "[m\xB3/s]", "mittl. Bedarf", d->QM);
  return false;
}

}  // namespace qx
