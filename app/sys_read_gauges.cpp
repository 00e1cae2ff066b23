/*
 * Finds a gauge by key in a fixed-column file, checks it and stores it with its reservoir entries.
 * SYS_READPEG takes the head line and the continuation lines after it, writes the messages,
 * creates the gauge record and looks up the reservoirs; SYS_PEGLINK then turns the function names
 * of each entry into positions in the reservoir's own list. The record must exist before the
 * linking, which fills its entries. Both add to the caller's error flag, and once it is set, later
 * entries are still checked but no longer filled in.
 */
#include "app/sys_read_gauges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/fixed_fields.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/controls.h"
#include "network/element_kinds.h"

namespace qx {

namespace {


// The first line of a gauge.
struct PegHead {
  FixedText<4> key;
  int32_t mode = 0;
  float min_mean = 0.0f;
  std::array<int32_t, 3> min_cycles{};
  int32_t file = 0;
  float max_mean = 0.0f;
  std::array<int32_t, 3> max_cycles{};
};

std::string upper(std::string_view line, size_t col, size_t w) {
  return STR_UPPER_COPY(text_at(line, col, w));
}

// Columns 65-100 of a first or a continuation line.
bool read_entry(std::string_view line, PegEntry& e) {
  // Cleared first, so that nothing of a previous line remains in an entry that is used again.
  e = PegEntry{};
  e.TMPTAL.assign(upper(line, 65, 4));
  if (!int_at(line, 70, 3, e.TMPANTEIL)) return false;
  e.TMPFKT.assign(upper(line, 76, 3));
  // The names start at columns 82, 86, 90, 94 and 98, three wide each, so the fifth ends at column
  // 100.
  for (size_t k = 0; k < 5; ++k) e.TMPFKTHW[k].assign(upper(line, 82 + 4 * k, 3));
  return true;
}

// Returns false at the first number that cannot be read. The head is then only partly filled, so
// the caller may use it only after true.
bool read_head(std::string_view line, PegHead& h, PegEntry& e) {
  h = PegHead{};
  h.key.assign(upper(line, 4, 4));
  if (!int_at(line, 11, 3, h.mode)) return false;
  if (!real_at(line, 17, 6, h.min_mean)) return false;
  for (size_t k = 0; k < 3; ++k)
    if (!int_at(line, 24 + 4 * k, 3, h.min_cycles[k])) return false;
  if (!int_at(line, 38, 3, h.file)) return false;
  if (!real_at(line, 44, 6, h.max_mean)) return false;
  for (size_t k = 0; k < 3; ++k)
    if (!int_at(line, 51 + 4 * k, 3, h.max_cycles[k])) return false;
  return read_entry(line, e);
}

}  // namespace

// Returns false only when the key is not found. Every other fault is reported through the error
// flag while the result stays true, so a caller must look at both. The unit is rewound on either
// way out, ready for the next gauge.
bool SYS_READPEG(int32_t kpeg, int32_t unit, bool& error, bool& warning, bool annual, bool weekly, bool daily,
                 std::string_view key, int32_t ielem, bool active) {
  const std::string want = STR_UPPER_COPY(trim_right_blanks(key));
  unit_rewind(unit);
  std::string line;
  PegHead head;
  std::array<PegEntry, KPEG_ENTRIES_MAX> entries{};
  bool found = false;
  while (unit_read_line(unit, line)) {
    // A line whose number columns do not read as a head is passed over and does not end the
    // search.
    if (!read_head(line, head, entries[0])) continue;
    if (head.key.view() == want) {
      found = true;
      break;
    }
  }
  if (!found) {
    unit_rewind(unit);
    return false;
  }
  const std::string gauge = head.key.str();
  int32_t n = 1;
  while (unit_read_line(unit, line)) {
    // An empty line ends the list as a line with a key does.
    if (trim_right_blanks(line).empty() || !trim_right_blanks(field_at(line, 4, 4)).empty()) break;
    // Tested before the line is stored, so the index n stays inside the array; the message comes
    // when a further line follows a full list.
    if (n == KPEG_ENTRIES_MAX) {
      error = MSG_ERROR(MSG_PEG_TOO_MANY, gauge, "PEG ", KPEG_ENTRIES_MAX) || error;
      break;
    }
    if (!read_entry(line, entries[static_cast<size_t>(n)])) break;
    ++n;
  }

  // The signs are tested here because the magnitudes are taken further down: a maximum mean of
  // -2.5 gives a warning and is stored as 2.5. A negative minimum is warned about only in mode 1,
  // but loses its sign in every mode.
  if (head.mode == 1 && head.min_mean < 0.0f) warning = MSG_WARNING(WRN_PEG_MIN_NEGATIVE, gauge, "PEG ", 0) || warning;
  if (head.max_mean < 0.0f) warning = MSG_WARNING(WRN_PEG_MAX_NEGATIVE, gauge, "PEG ", 0) || warning;
  static constexpr std::string_view kinds[] = {"JGG ", "WGG ", "TGG "};
  // The order must match kinds and the cycle arrays: index 0 is JGG, 1 is WGG and 2 is TGG.
  const bool present[] = {annual, weekly, daily};
  if (head.mode == 1)
    for (size_t k = 0; k < 3; ++k)
      if (head.min_cycles[k] > 0 && !present[k]) error = MSG_ERROR(MSG_SECTION_MISSING, gauge, kinds[k], 0) || error;
  for (size_t k = 0; k < 3; ++k)
    if (head.max_cycles[k] > 0 && !present[k]) error = MSG_ERROR(MSG_SECTION_MISSING, gauge, kinds[k], 0) || error;
  // Mode 2 needs a file number of at least 1, whereas mode 1 has its number set to 0 below.
  if (head.mode == 2 && head.file < 1) error = MSG_ERROR(MSG_PEG_FILE, gauge, "PEG ", head.file) || error;
  if (active)
    for (int32_t k = 0; k < n; ++k)
      if (entries[static_cast<size_t>(k)].TMPTAL.empty())
        error = MSG_ERROR(MSG_PEG_NO_RESERVOIR, gauge, "    ", k + 1) || error;
  if (head.mode == 1) head.file = 0;
  head.min_mean = std::abs(head.min_mean);
  head.max_mean = std::abs(head.max_mean);

  if (kpeg > 0) {
    // An inactive gauge control gets its record too, without entries, so
    // that the gauge records 1..count have no hole.
    if (!KPEG_CREATE(kpeg, active, active ? n : 0, head.min_mean, head.min_cycles[0], head.min_cycles[1],
                     head.min_cycles[2], head.file, head.max_mean, head.max_cycles[0], head.max_cycles[1],
                     head.max_cycles[2]))
      error = true;
    else if (active) {
      std::array<int32_t, KPEG_ENTRIES_MAX> talid{};
      const ElementKindOps& tal = element_kind_table().tal;
      for (int32_t k = 0; k < n; ++k)
        talid[static_cast<size_t>(k)] = tal.FIND ? tal.FIND(entries[static_cast<size_t>(k)].TMPTAL.view()) : 0;
      SYS_PEGLINK(kpeg, ielem, gauge, n, talid, entries, error, warning);
    }
  }
  unit_rewind(unit);
  return true;
}

void SYS_PEGLINK(int32_t kpeg, int32_t ielem, std::string_view key, int32_t n, std::span<const int32_t> talid,
                 std::span<const PegEntry> entries, bool& error, bool& /*warning*/) {
  KPEG_RECORD* rec = KPEG_GETPTR(kpeg);
  if (rec == nullptr) return;
  // Limited by the record's capacity and by both input spans, so a larger n cannot index past any
  // of them.
  n = std::clamp(n, 0, std::min({KPEG_ENTRIES_MAX, static_cast<int32_t>(talid.size()), static_cast<int32_t>(entries.size())}));
  const ElementKindOps& tal = element_kind_table().tal;
  for (int32_t k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(k);
    const PegEntry& e = entries[i];
    KPEG_ENTRY& out = rec->entries[i];
    out.TALID = talid[i];
    if (talid[i] == 0) {
      error = MSG_ERROR(MSG_PEG_RESERVOIR_UNKNOWN, key, e.TMPTAL.view(), 0) || error;
      continue;
    }
    std::array<StateName, STATE_FUNCTIONS_MAX> keys{};
    int32_t nk = tal.storage != nullptr && tal.storage->GETKENFUN ? tal.storage->GETKENFUN(talid[i], keys) : 0;
    nk = std::clamp(nk, 0, STATE_FUNCTIONS_MAX);
    // Gives the place of a name counted from 1, with 0 for not found: in a list of two names the
    // second gives 2.
    auto position = [&](const FixedText<3>& f) {
      for (int32_t j = 0; j < nk; ++j)
        if (keys[static_cast<size_t>(j)].view() == f.view()) return j + 1;
      return 0;
    };
    const int32_t min_pos = e.TMPFKT.empty() ? 0 : position(e.TMPFKT);
    if (min_pos == 0) error = MSG_ERROR(MSG_PEG_NO_MIN, key, e.TMPTAL.view(), 0) || error;
    // Blank names are passed over here, but the first one must be given, as the last check of the
    // entry shows.
    for (const FixedText<3>& m : e.TMPFKTHW)
      if (!m.empty() && position(m) == 0) error = MSG_ERROR(MSG_PEG_MAX_MISSING, key, e.TMPTAL.view(), 0) || error;
    // The flag includes errors from before this call, so after any of them an entry keeps only its
    // TALID.
    if (!error) {
      out.ISYS = ielem;
      out.PROZENT = e.TMPANTEIL;
      out.KENFUNHW = e.TMPFKTHW;
      out.PEGMINFKT = min_pos;
      out.PEGMAXFKT = e.TMPFKTHW[0].empty() ? 0 : position(e.TMPFKTHW[0]);
      if (out.PEGMAXFKT == 0) error = MSG_ERROR(MSG_PEG_NO_MAX, key, e.TMPTAL.view(), 0) || error;
    }
  }
}

}  // namespace qx
