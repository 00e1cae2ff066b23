// The urban area's end of step, its block in the system-state file (the
// storage of the linear store and a curve's extrapolation flag) and the
// update of its mean demand.
#include <optional>
#include <string>

#include "core/log_file.h"
#include "elements/urban/urban.h"
#include "elements/urban/urban_pairs.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The block line; false when the line read names another element.
bool urb_block_line(std::string_view key) {
  FixedText<17> text;
  STATE_BLOCK(key, text);
  return text.empty() || text.view() == key;
}

// The pairs' lines after the block line, in the file's direction. What is
// read is taken over only when every line of the block was read.
bool urb_pair_lines(std::string_view key, URB_RECORD& r, UKNL_RECORD* k) {
  if (!STATE_IS_READING()) {
    state_pairs_block<UrbPairs>(key, r, k);
    return !STATE_ERROR();
  }
  URB_RECORD read = r;
  std::optional<UKNL_RECORD> read_curve;
  if (k != nullptr) read_curve = *k;
  state_pairs_block<UrbPairs>(key, read, read_curve ? &*read_curve : nullptr);
  if (STATE_ERROR()) return false;
  r = read;
  if (k != nullptr) *k = *read_curve;
  // The first step of this run continues from the storage read.
  r.state_read = true;
  return true;
}

}  // namespace

bool URB_STATE_WRITE(int32_t i, bool write_now) {
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  UKNL_RECORD* k = URB_GETKNL(i);
  state_pairs_commit<UrbPairs>(*r, k);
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
