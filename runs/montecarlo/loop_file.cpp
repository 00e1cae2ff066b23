/*
 * Reads the loop file "<base>.lop" and keeps the elements it describes in one state object shared
 * by all functions here. LOOP_READ drives the loading: it releases the old elements, reads the
 * settings and opens the log, allocates the slots, then creates and fills the elements in order.
 * The settings must come first because they give both the log file and the element count. Elements
 * are addressed from 1 on, one above their position in the vectors. LOOP_END closes the files of
 * the elements and the log, and loop_reset also returns the state to its defaults.
 */
#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/message_numbers.h"
#include "core/settings_file.h"
#include "core/settings_lookup.h"
#include "core/unit_table.h"
#include "runs/montecarlo/monte_carlo.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

LoopState g_loop;

// Longer text is cut at 512 characters, shorter text is filled with blanks.
std::string loop_padded512(std::string_view s) {
  std::string t(s.substr(0, 512));
  t.resize(512, ' ');
  return t;
}

// " kann nicht gelesen werden!" after the section (and the key), each a
// 512-character field.
void log_unreadable(std::string_view section, std::string_view key = {}) {
  std::string line = loop_padded512(section);
  if (!key.empty()) line += " " + loop_padded512(key);
  loop_log_line(line + " kann nicht gelesen werden!");
}

// A text key: false when the look-up failed.
bool loop_read_text(int32_t unit, std::string_view section, std::string_view key, std::string& out) {
  Text512 v;
  int32_t status = 0;
  INI_GET_STRING(unit, "", section, key, "", v, status);
  if (status < 0) return false;
  out = std::string(v.view());
  return true;
}

// An integer key: false when the look-up failed or the value is negative;
// the value is kept in both cases.
bool loop_read_count(int32_t unit, std::string_view section, std::string_view key, int32_t def, int32_t& out) {
  int32_t status = 0;
  // Stored before the check, so a caller that goes on after a failure finds the rejected value in
  // the field.
  out = INI_GET_INT(unit, "", section, key, def, status);
  return status >= 0 && out >= 0;
}

// Closes the loop file and keeps the base unit, passing the result on.
int32_t close_loop_file(int32_t unit, int32_t base_unit, int32_t rc) {
  FILE_CLOSE(unit);
  g_loop.base_unit = base_unit;
  return rc;
}

}  // namespace

LoopState& loop_state() { return g_loop; }

// The files must be closed first: their unit numbers live in the state, and the assignment would
// lose them.
void loop_reset() {
  LOOP_END();
  g_loop = LoopState{};
}

// Without an open log the text goes to stderr and the result is false, the same answer as for a
// failed write.
bool loop_log_line(std::string_view text) {
  if (g_loop.log_unit <= 0) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return false;
  }
  return unit_write_line(g_loop.log_unit, text) == UnitError::None;
}

// A loop file that cannot be opened gives 0 and no elements, yet the loop is marked active all the
// same. Every exit goes through close_loop_file, so the base unit is kept on failure too.
int32_t LOOP_READ(int32_t file_unit, int32_t log_unit, int32_t base_unit, std::string_view base_name) {
  LoopState& s = g_loop;
  s.run = 0;
  s.active = true;
  const std::string file = std::string(trim_right_blanks(base_name)) + ".lop";
  LOOP_FREE();
  if (FILE_OPEN_TEXT(file_unit, file, 1) != FILE_RC_OK) return close_loop_file(file_unit, base_unit, 0);
  const int32_t settings = LOOP_READ_SETTINGS(file_unit, log_unit);
  if (settings < 1) return close_loop_file(file_unit, base_unit, settings);
  // Each element takes three units above the base; their numbers must stay
  // within 32 bits.
  const bool units_fit = base_unit >= 0 && s.NElemente <= (INT32_MAX - base_unit) / 3;
  // Dividing the limit avoids the overflow that 3 * NElemente could have: with base unit 100 up to
  // 715827849 elements fit. The test comes before LOOP_ALLOC, so a count too large reserves
  // nothing.
  if (!units_fit) MSG_ERROR(MSG_NO_MEMORY, "LOOP", "    ", 0);
  if (!units_fit || LOOP_ALLOC(s.NElemente) != 1) {
    loop_log_line(" Die Elemente können nicht allokiert werden!");
    return close_loop_file(file_unit, base_unit, LOOP_RC_ALLOC);
  }
  // The file's section lines, read once: an element whose section the file
  // does not have takes the defaults of every key without a search of the
  // file, so that a count far above the sections given costs no more than
  // the elements themselves.
  std::unordered_set<std::string> sections;
  // If no lines can be had, the set stays empty and every element takes the defaults.
  if (const std::vector<std::string>* lines = unit_text_lines(file_unit)) {
    for (const std::string& l : *lines) {
      const std::string_view t = trim_right_blanks(settings_line(l));
      if (!t.empty() && t.front() == '[') sections.emplace(t);
    }
  }
  for (int32_t i = 1; i <= s.NElemente; ++i) {
    // LOOP_FREE and LOOP_ALLOC have left all slots free, so the numbers must come back as 1, 2, 3;
    // another number means that element and section no longer match.
    if (LOOP_CREATE() != i) {
      loop_log_line("Erzeugen der Element-Objekte schiefgelaufen!");
      return close_loop_file(file_unit, base_unit, LOOP_RC_BAD_INDEX);
    }
    // The closing bracket is part of the comparison, so [ELEMENT1] is not found in [ELEMENT10].
    if (!sections.contains("[ELEMENT" + std::to_string(i) + "]")) {
      LoopElement* e = s.LOOPELEMCONT[static_cast<size_t>(i - 1)].get();
      // These are the defaults LOOP_READ_ELEMENT passes for the same keys; both places must change
      // together.
      e->Modus = 0;
      e->ObjID = 0;
      e->LenOut = 15;
      e->DecimalOut = 3;
      continue;
    }
    // A section that cannot be read keeps what was read before the failing
    // key; the loading goes on.
    LOOP_READ_ELEMENT(i, file_unit, file, true);
  }
  return close_loop_file(file_unit, base_unit, LOOP_RC_OK);
}

// Reads the log name first, so that later messages reach the new log. A missing name is itself
// reported to the previous log, or to stderr if there is none.
int32_t LOOP_READ_SETTINGS(int32_t file_unit, int32_t log_unit) {
  LoopState& s = g_loop;
  std::string log_name;
  if (!loop_read_text(file_unit, "SETTINGS", "LogDatei", log_name) || log_name.empty()) {
    log_unreadable("SETTINGS");
    return LOOP_RC_BAD_KEY;
  }
  if (s.log_unit > 0) FILE_CLOSE(s.log_unit);
  // Cleared before the new file is opened: if that fails, loop_log_line falls back to stderr
  // instead of writing to a closed unit.
  s.log_unit = 0;
  s.log_name = log_name;
  if (FILE_OPEN_TEXT(log_unit, log_name, 3) != FILE_RC_OK) return LOOP_RC_CANNOT_OPEN;
  s.log_unit = log_unit;
  FixedText<16> stamp;
  DATE_NOWSTAMP(stamp);
  if (!loop_log_line("Logfile erstellt am " + std::string(stamp.full())) || !loop_log_line("SYSTEMCHECK="))
    return LOOP_RC_LOG_WRITE;
  int32_t status = 0;
  s.NElemente = INI_GET_INT(file_unit, "", "SETTINGS", "NElemente", 0, status);
  if (status < 0 || s.NElemente <= 0) {
    log_unreadable("SETTINGS");
    return LOOP_RC_BAD_KEY;
  }
  return LOOP_RC_OK;
}

// Returns 1 on success and 0 when memory runs out, with both vectors then empty. A negative n
// counts as 0. The element count is not touched, so LOOP_FREE has to come before.
int32_t LOOP_ALLOC(int32_t n) {
  LoopState& s = g_loop;
  try {
    s.LOOPELEMCONT.clear();
    s.LOOPELEMCONT.resize(static_cast<size_t>(std::max(n, 0)));
    // 0 marks a free slot; a taken one holds its own number, which is what LOOP_ID_IN_USE
    // compares.
    s.LOOPELEM_KNG.assign(static_cast<size_t>(std::max(n, 0)), 0);
  } catch (const std::bad_alloc&) {
    s.LOOPELEMCONT.clear();
    s.LOOPELEM_KNG.clear();
    s.allocated = 0;
    MSG_ERROR(MSG_NO_MEMORY, "LOOP", "    ", 0);
    return 0;
  }
  s.allocated = std::max(n, 0);
  return 1;
}

// Returns the number of the new element, or 0 when no slot is free or memory runs out.
int32_t LOOP_CREATE() {
  LoopState& s = g_loop;
  // Elements are created in order and released only all at once: the slot
  // after the last one created is the first free one, unless it is taken.
  const int32_t from = s.count < s.allocated && s.LOOPELEM_KNG[static_cast<size_t>(s.count)] == 0 ? s.count + 1 : 1;
  // With 3 of 5 elements created the search begins at slot 4, so filling n slots in order takes
  // one look each instead of a scan from the start every time.
  for (int32_t i = from; i <= s.allocated; ++i) {
    if (s.LOOPELEM_KNG[static_cast<size_t>(i - 1)] != 0) continue;
    try {
      auto e = std::make_unique<LoopElement>();
      e->ID = i;
      s.LOOPELEMCONT[static_cast<size_t>(i - 1)] = std::move(e);
    } catch (const std::bad_alloc&) {
      break;
    }
    // Marked only after the element exists, so a failed allocation leaves the slot free and the
    // count unchanged.
    s.LOOPELEM_KNG[static_cast<size_t>(i - 1)] = i;
    s.count += 1;
    return i;
  }
  MSG_ERROR(MSG_NO_MEMORY, "LOOP", "    ", 0);
  return 0;
}

// Fills element i key by key and stops at the first one that fails; fields set up to then remain.
// With `is_open` the caller's open file is used, otherwise the file is opened and closed here.
int32_t LOOP_READ_ELEMENT(int32_t i, int32_t file_unit, std::string_view file_name, bool is_open) {
  LoopState& s = g_loop;
  if (i < 1 || i > s.count) return LOOP_RC_BAD_INDEX;
  LoopElement* e = s.LOOPELEMCONT[static_cast<size_t>(i - 1)].get();
  if (e == nullptr) return LOOP_RC_BAD_INDEX;
  if (!is_open && FILE_OPEN_TEXT(file_unit, file_name, 1) != FILE_RC_OK) {
    loop_log_line(std::string(trim_right_blanks(file_name)) + " kann nicht geöffnet werden!");
    return LOOP_RC_CANNOT_OPEN;
  }
  const std::string section = "ELEMENT" + std::to_string(i);
  // Every exit after the opening goes through here, so a file opened by this call is closed and
  // the caller's file is left open.
  auto done = [&](int32_t rc) {
    if (!is_open) FILE_CLOSE(file_unit);
    return rc;
  };
  auto failed = [&](std::string_view key) {
    log_unreadable(section, key);
    return done(LOOP_RC_BAD_KEY);
  };
  std::string t;
  if (!loop_read_text(file_unit, section, "Name", t)) return failed("Name");
  // An empty text leaves the field as it was, here and for the other text keys.
  if (!t.empty()) e->Name = t;
  if (!loop_read_count(file_unit, section, "Modus", 0, e->Modus)) return failed("Modus");
  struct Short {
    std::string_view key;
    FixedText<4>* field;
  };
  for (const Short k : {Short{"Element", &e->Element}, Short{"Kng", &e->Kng}, Short{"Zuordnung", &e->Zuordnung}}) {
    if (!loop_read_text(file_unit, section, k.key, t)) return failed(k.key);
    // Only the first 4 characters fit the field; longer text is cut.
    if (!t.empty()) *k.field = std::string_view(t).substr(0, 4);
  }
  if (!loop_read_count(file_unit, section, "ObjID", 0, e->ObjID)) return failed("ObjID");
  struct Long {
    std::string_view key;
    std::string* field;
  };
  for (const Long k : {Long{"InputDatei", &e->InputDatei}, Long{"OutputDatei", &e->OutputDatei},
                       Long{"OutputDateiStat", &e->OutputDateiStat}}) {
    if (!loop_read_text(file_unit, section, k.key, t)) return failed(k.key);
    if (!t.empty()) *k.field = t;
  }
  // In any other mode the two output format keys are not read and the fields keep their values.
  if (e->Modus == 0) {
    if (!loop_read_count(file_unit, section, "LenOut", 15, e->LenOut)) return failed("LenOut");
    if (!loop_read_count(file_unit, section, "DecimalOut", 3, e->DecimalOut)) return failed("DecimalOut");
  }
  return done(LOOP_RC_OK);
}

// Keys other than NLoop are ignored without a message, and the element number plays no part.
void LOOP_SET_INT(int32_t /*element*/, std::string_view key, int32_t value) {
  if (trim_right_blanks(key) == "NLoop") g_loop.NLoop = value;
}

void LOOP_SET_CHAR(int32_t /*element*/, std::string_view key, std::string_view value) {
  if (trim_right_blanks(key) == "Name") g_loop.name = std::string(value);
}

int32_t LOOP_COUNT() { return g_loop.count; }
bool LOOP_ISACTIVE() { return g_loop.active; }

// Units are closed before the vector is cleared, because their numbers are held in the elements.
// Pointers obtained from LOOP_GET are dangling afterwards.
void LOOP_FREE() {
  LoopState& s = g_loop;
  for (const auto& e : s.LOOPELEMCONT) {
    if (!e) continue;
    if (e->UnitIn > 0) FILE_CLOSE(e->UnitIn);
    if (e->UnitOut > 0) FILE_CLOSE(e->UnitOut);
  }
  s.LOOPELEMCONT.clear();
  s.LOOPELEM_KNG.clear();
  s.allocated = 0;
  s.count = 0;
}

// Can be called repeatedly: the log unit is set to 0 after closing and the element list is empty.
// Run number, name and active flag remain.
void LOOP_END() {
  LOOP_FREE();
  if (g_loop.log_unit > 0) FILE_CLOSE(g_loop.log_unit);
  g_loop.log_unit = 0;
}

int32_t LOOP_CURRENT_RUN() { return g_loop.run; }

// Null for a number out of range and also for a slot allocated but not yet created.
const LoopElement* LOOP_GET(int32_t i) {
  const LoopState& s = g_loop;
  if (i < 1 || i > s.allocated) return nullptr;
  return s.LOOPELEMCONT[static_cast<size_t>(i - 1)].get();
}

bool LOOP_ID_IN_USE(int32_t id) {
  const LoopState& s = g_loop;
  return id >= 1 && id <= s.allocated && s.LOOPELEM_KNG[static_cast<size_t>(id - 1)] == id;
}

bool LOOP_CHECK_INDEX(int32_t /*i*/) { return true; }
void LOOP_SET_ELEMENT_INT(int32_t /*i*/, std::string_view /*key*/, int32_t /*value*/) {}
int32_t LOOP_ONE() { return 1; }

}  // namespace qx
