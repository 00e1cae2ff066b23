// The controls' part of the system-state file and the roll-over of their
// end-of-step values.
#include <algorithm>
#include <string>

#include "model/controls.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The blocks in file order, in the module's direction (writing or reading).
// Reading stops at the first block line that does not carry its name, so a
// file of other counts never reads past a record or a register.
bool blocks(bool reading) {
  ControlsState& st = controls_state();
  FixedText<17> text;
  std::string key = "KTR";
  // Writes or reads one block line. When reading, a blank name passes as well as the expected one.
  const auto block = [&](std::string_view k) {
    if (!STATE_BLOCK(k, text)) return false;
    return !reading || text.view().empty() || text.view() == k;
  };
  if (!block(key)) return false;
  for (int32_t i = 1, n = st.KTRCONT.count(); i <= n; ++i) {
    KTR_RECORD& r = *st.KTRCONT.GET(i);
    key = "KTR" + std::to_string(i);
    if (!block(key)) return false;
    STATE_R4(key, "FaktorOld", r.FaktorOld);
    STATE_R4(key, "Faktor0", r.FAKTOR[0]);
    // Positions 1 and 2 go out as one array after position 0. Writing and reading share this code,
    // so a change of order or length also changes which files can be read.
    STATE_R4ARR(key, "Faktor", std::span<float>(r.FAKTOR.data() + 1, 2));
    STATE_R8(key, "LastUpDate0", r.R8WERTAENDERN_LASTUPDATE[0]);
    STATE_R8ARR(key, "LastUpDate", std::span<double>(r.R8WERTAENDERN_LASTUPDATE.data() + 1, 2));
  }
  for (int32_t i = 1, n = st.KAKTCONT.count(); i <= n; ++i) {
    key = "KTRA" + std::to_string(i);
    if (!block(key)) return false;
    STATE_R4ARR(key, "Ist", std::span<float>(st.KAKTCONT.GET(i)->Ist));
  }
  for (int32_t i = 1, n = st.KBILCONT.count(); i <= n; ++i) {
    KBIL_RECORD& b = *st.KBILCONT.GET(i);
    key = "KTRB" + std::to_string(i);
    if (!block(key)) return false;
    // The length comes from the record, not from the file, so ISTNZ must be the same when reading
    // as it was when writing.
    const size_t len = static_cast<size_t>(std::clamp(b.ISTNZ, 1, KBIL_REGISTER));
    STATE_R4ARR(key, "IstWert", std::span<float>(b.ISTWERT.data(), len));
    std::array<bool, 2> flags = b.LSTART;
    STATE_LARR(key, "LStart", std::span<bool>(flags));
    if (reading) b.LSTART = flags;
  }
  for (int32_t i = 1, n = st.KPEGCONT.count(); i <= n; ++i) {
    key = "KTRP" + std::to_string(i);
    if (!block(key)) return false;
    STATE_R4ARR(key, "Altwert", std::span<float>(st.KPEGCONT.GET(i)->Altwert));
  }
  // The single value calls are not checked one by one; an error among them shows up here.
  return !STATE_ERROR();
}

}  // namespace

// Rolls the values of the finished step over and then, if asked, writes them. The roll-over also
// happens with write false, and it comes first so that the file holds the rolled values.
bool KTR_STATEWRITE(bool write) {
  ControlsState& st = controls_state();
  for (int32_t i = 1, n = st.KTRCONT.count(); i <= n; ++i) {
    KTR_RECORD& r = *st.KTRCONT.GET(i);
    // Position 2 is the base from which the passes of the next step start, so this must run once
    // per step, not once per pass.
    r.FaktorOld = r.FAKTOR[1];
    r.FAKTOR[2] = r.FAKTOR[1];
    r.R8WERTAENDERN_LASTUPDATE[2] = r.R8WERTAENDERN_LASTUPDATE[1];
    r.R8SUM[2] = r.R8SUM[1];
    r.R4TARGET[2] = r.R4TARGET[1];
  }
  for (int32_t i = 1, n = st.KAKTCONT.count(); i <= n; ++i) {
    KAKT_RECORD& a = *st.KAKTCONT.GET(i);
    a.Ist[1] = a.Ist[0];
  }
  for (int32_t i = 1, n = st.KBILCONT.count(); i <= n; ++i) {
    KBIL_RECORD& b = *st.KBILCONT.GET(i);
    const int32_t len = std::clamp(b.ISTNZ, 1, KBIL_REGISTER);
    // Moves the register one place back: a, b, c becomes a, a, b. The ranges overlap, so the copy
    // has to run from the end; with length 1 nothing moves.
    std::copy_backward(b.ISTWERT.begin(), b.ISTWERT.begin() + (len - 1), b.ISTWERT.begin() + len);
    b.LSTART[1] = b.LSTART[0];
  }
  for (int32_t i = 1, n = st.KPEGCONT.count(); i <= n; ++i) {
    KPEG_RECORD& p = *st.KPEGCONT.GET(i);
    p.Altwert[1] = p.Altwert[0];
  }
  if (!write) return true;
  return blocks(false);
}

// The containers must already hold their records. After a false return, the records read up to
// then keep the values from the file.
bool KTR_STATEREAD() { return blocks(true); }

}  // namespace qx
