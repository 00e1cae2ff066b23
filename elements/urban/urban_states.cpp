// The urban area's end of step, its block in the system-state file (the
// storage of the linear store and a curve's extrapolation flag) and the
// update of its mean demand.
#include <array>
#include <string>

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

}  // namespace

bool URB_STATE_WRITE(int32_t i, bool write_now) {
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  r->SURB0 = r->SURB;
  UKNL_RECORD* k = URB_GETKNL(i);
  if (k != nullptr) k->LKNLEXPOL0 = k->LKNLExpol;
  if (!write_now) return true;
  const std::string_view key = trim_right_blanks(r->KENSYS.view());
  if (!urb_block_line(key)) return false;
  std::array<float, 2> store{r->SURB, r->SURB0};
  STATE_R4ARR(key, URB_STORE_NAME, store);
  if (k != nullptr) {
    std::array<bool, 2> flag{k->LKNLExpol, k->LKNLEXPOL0};
    STATE_LARR(key, URB_KNL_NAME, flag);
  }
  return !STATE_ERROR();
}

bool URB_STATE_READ(int32_t i) {
  URB_RECORD* r = URB_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = trim_right_blanks(r->KENSYS.view());
  if (!urb_block_line(key)) return false;
  std::array<float, 2> store{r->SURB, r->SURB0};
  STATE_R4ARR(key, URB_STORE_NAME, store);
  UKNL_RECORD* k = URB_GETKNL(i);
  std::array<bool, 2> flag{};
  if (k != nullptr) {
    flag = {k->LKNLExpol, k->LKNLEXPOL0};
    STATE_LARR(key, URB_KNL_NAME, flag);
  }
  if (STATE_ERROR()) return false;
  r->SURB = store[0];
  r->SURB0 = store[1];
  // The first step of this run continues from the storage read.
  if (STATE_IS_READING()) r->state_read = true;
  if (k != nullptr) {
    k->LKNLExpol = flag[0];
    k->LKNLEXPOL0 = flag[1];
  }
  return true;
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
