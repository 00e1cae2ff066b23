#include "network/state_definition.h"

#include <array>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/system_state_file.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

constexpr int32_t RC_NOT_CREATED = -136;
constexpr int32_t RC_DATES_FAILED = -301;
constexpr int32_t RC_DEFINITION_NOT_OPENED = -101;

// The keys of [READ], by flag position.
constexpr std::array<std::string_view, 8> READ_KEYS = {"Runoff", "TimeofConcentration", "Transport",
                                                       "RainHistory", "Snow", "InitVolume",
                                                       "Cntrl", "OrdinarySysState"};

StateDefinitionState g_def;

// A text key of the definition file; a failure of the reader gives false.
bool get_text(const STATE_DEFINITION& d, std::string_view section, std::string_view key, Text512& value) {
  int32_t status = 0;
  INI_GET_STRING(d.IUNITDEF, "", section, key, "", value, status);
  return status >= 0;
}

// Keeps a text key's value when it is not blank.
bool keep_text(const STATE_DEFINITION& d, std::string_view key, Text512& field) {
  Text512 value;
  if (!get_text(d, "SETTINGS", key, value)) return false;
  if (!value.view().empty()) field = value;
  return true;
}

}  // namespace

int32_t STATE_READFLAGS(STATE_DEFINITION& d) {
  FixedText<8> flags("00000000");
  for (size_t k = 0; k < READ_KEYS.size(); ++k) {
    Text512 value;
    if (!get_text(d, "READ", READ_KEYS[k], value)) {
      MSG_ERROR(MSG_KEY_UNREADABLE, ".ABZ", READ_KEYS[k], 0);
      return STATE_RC_UNREADABLE;
    }
    if (!value.view().empty() && value.full()[0] == '1')
      flags = STATE_FLAGS8(flags.full(), static_cast<int32_t>(k) + 1);
  }
  d.CFLAGS = flags;
  return 1;
}

namespace {

int32_t read_offset(STATE_DEFINITION& d, std::string_view sim_end, int64_t n_steps) {
  int32_t status = 0;
  const int32_t offset = INI_GET_INT(d.IUNITDEF, "", "READWRITE", "SimEndOffset", 1, status);
  if (status < 0 || offset >= n_steps) {
    MSG_ERROR(MSG_OFFSET_TOO_LARGE, "ABZ", "", 0);
    return RC_DATES_FAILED;
  }
  if (offset < 0) {
    MSG_ERROR(MSG_OFFSET_NEGATIVE, "ABZ", "", 0);
    return RC_DATES_FAILED;
  }
  d.SimEndOffset = offset;
  const int32_t flags = STATE_READFLAGS(d);
  if (flags < 0) return flags;
  d.NDATE = 1;
  if (!STATEDATE_ALLOCATE(1) || STATEDATE_CREATE() != 1) {
    MSG_ERROR(MSG_STATE_NOT_CREATED, "STAT", "", 0);
    return RC_NOT_CREATED;
  }
  STATEDATE_GET(1)->DATE = DATE_TEXT2R8(sim_end);
  g_def.due_step = n_steps - offset;
  return 1;
}

int32_t read_dates(STATE_DEFINITION& d) {
  int32_t status = 0;
  const int32_t n = INI_GET_INT(d.IUNITDEF, "", "WRITE", "NDate", 0, status);
  if (status < 0 || n < 1) {
    MSG_ERROR(MSG_KEY_UNREADABLE, ".ABZ", "NDate", 0);
    return STATE_RC_UNREADABLE;
  }
  d.NDATE = n;
  // The dates stand on the lines right after NDate: a count above the lines
  // left can never be read and sizes nothing.
  const size_t left = unit_line_count(d.IUNITDEF) - unit_line_pos(d.IUNITDEF);
  if (static_cast<size_t>(n) > left) {
    MSG_ERROR(MSG_DATES_UNREADABLE, ".ABZ", "", 0);
    return STATE_RC_UNREADABLE;
  }
  if (!STATEDATE_ALLOCATE(n)) {
    MSG_ERROR(MSG_STATE_NOT_CREATED, "ABZ", "", 0);
    return RC_DATES_FAILED;
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (STATEDATE_CREATE() != i) {
      MSG_ERROR(MSG_STATE_NOT_CREATED, "ABZ", "", 0);
      return RC_DATES_FAILED;
    }
    std::string_view line;
    if (!unit_read_line_view(d.IUNITDEF, line)) {
      MSG_ERROR(MSG_DATES_UNREADABLE, ".ABZ", "", 0);
      return STATE_RC_UNREADABLE;
    }
    // A line that is no date would pass every step: it is refused, and the
    // log names the file, the line and the text.
    const DATE_VALUE date = DATE_TEXT2R8(DATE_GER2INTERN_F(line.substr(0, 16)).full());
    if (date == DATE_ERROR_VALUE) {
      LOG_WRITE(std::string(d.FILENAMEDEF.view()) + ": line " + std::to_string(unit_line_pos(d.IUNITDEF)) +
                    ": the state date \"" + std::string(trim_right_blanks(line.substr(0, 16))) +
                    "\" (NDate date " + std::to_string(i) + ") cannot be read",
                LOG_KIND_ERROR());
      MSG_ERROR(MSG_DATES_UNREADABLE, ".ABZ", "", 0);
      return STATE_RC_UNREADABLE;
    }
    STATEDATE_GET(i)->DATE = date;
  }
  g_def.next_date = 1;
  return 1;
}

int32_t read_settings(STATE_DEFINITION& d) {
  if (!keep_text(d, "Name", d.Name)) {
    MSG_ERROR(MSG_SETTINGS_UNREADABLE, ".ABZ", "", 0);
    return STATE_RC_UNREADABLE;
  }
  int32_t status = 0;
  d.Option = INI_GET_INT(d.IUNITDEF, "", "SETTINGS", "Option", 0, status);
  if (status < 0 || !keep_text(d, "FilenameRead", d.FilenameRead) ||
      !keep_text(d, "FilenameWrite", d.FilenameWrite)) {
    MSG_ERROR(MSG_SETTINGS_UNREADABLE, ".ABZ", "", 0);
    return STATE_RC_UNREADABLE;
  }
  return 1;
}

int32_t read_definition(STATE_DEFINITION& d, std::string_view sim_end, int64_t n_steps) {
  const int32_t settings = read_settings(d);
  if (settings < 0) return settings;
  if (d.Option == STATE_OPTION_WRITE) {
    STATE_MODE_WRITE();
  } else if (d.Option == STATE_OPTION_READ) {
    STATE_MODE_READ();
  } else {
    StateFileState& f = state_file_state();
    f.reading = f.writing = false;
  }
  switch (d.Option) {
    case STATE_OPTION_READ:
      return STATE_READFLAGS(d);
    case STATE_OPTION_READWRITE:
      return read_offset(d, sim_end, n_steps);
    case STATE_OPTION_WRITE:
      return read_dates(d);
    default:
      return 1;
  }
}

// Opens the definition file on its unit for reading; false when it cannot.
bool open_definition(STATE_DEFINITION& d) {
  UnitRequest props;
  props.status = UnitStatus::Old;
  props.action = UnitAction::Read;
  if (!unit_file_exists(d.FILENAMEDEF.view()) ||
      unit_connect(d.IUNITDEF, d.FILENAMEDEF.view(), props) != UnitError::None)
    return false;
  d.OPENED = true;
  return true;
}

// One step on the definition file, which is opened for it (and closed after
// it) when it is not open yet.
template <class Step>
int32_t with_definition_file(Step step) {
  STATE_DEFINITION* d = STATE_GET(1);
  if (d == nullptr) return 1;
  if (unit_is_connected(d->IUNITDEF)) return step(*d);
  if (!open_definition(*d)) {
    MSG_ERROR(MSG_FILE_NOT_OPENED, ".ABZ", "", 0);
    return RC_DEFINITION_NOT_OPENED;
  }
  const int32_t result = step(*d);
  FILE_CLOSE(d->IUNITDEF);
  return result;
}

}  // namespace

StateDefinitionState& state_definition_state() { return g_def; }

void state_definition_reset() { g_def = StateDefinitionState{}; }

bool STATE_INIT(int32_t iunitdef, int32_t iunit2, int32_t iunitstate, std::string_view path,
                std::string_view system) {
  STATE_FREE();
  if (!g_def.STATECONT.ALLOCATE(1, "STAT")) return false;
  STATE_CREATE(iunitdef, iunit2, iunitstate, path, system);
  return true;
}

int32_t STATE_CREATE(int32_t iunitdef, int32_t iunit2, int32_t iunitstate, std::string_view path,
                     std::string_view system) {
  const int32_t slot = g_def.STATECONT.NEWID_CREATE();
  STATE_DEFINITION* d = g_def.STATECONT.GET(slot);
  if (d == nullptr) return 0;
  d->ID = slot;
  d->IUNITDEF = iunitdef;
  d->IUNIT2 = iunit2;
  d->IUNITSTATE = iunitstate;
  d->FILENAMEDEF = std::string(trim_right_blanks(path)) + std::string(trim_right_blanks(system)) + ".abz";
  return slot;
}

int32_t STATE_READDEF(std::string_view sim_end, int64_t n_steps) {
  STATE_DEFINITION* d = STATE_GET(1);
  if (d == nullptr) return 1;
  if (!open_definition(*d)) return 1;
  const int32_t result = read_definition(*d, sim_end, n_steps);
  // Nothing reads the definition file afterwards.
  FILE_CLOSE(d->IUNITDEF);
  return result;
}

int32_t STATE_READSETTINGS() {
  return with_definition_file([](STATE_DEFINITION& d) { return read_settings(d); });
}

int32_t STATE_READDATES() {
  return with_definition_file([](STATE_DEFINITION& d) { return read_dates(d); });
}

int32_t STATE_READOFFSET(std::string_view sim_end, int64_t n_steps) {
  return with_definition_file([&](STATE_DEFINITION& d) { return read_offset(d, sim_end, n_steps); });
}

STATE_DEFINITION* STATE_GET(int32_t i) { return g_def.STATECONT.GET(i); }

STATE_DATE* STATEDATE_GET(int32_t i) { return g_def.STATEDATECONT.GET(i); }

int32_t STATEDATE_ID(int32_t i) { return g_def.STATEDATECONT.ID(i); }

void STATE_FREE() {
  g_def.STATECONT.FREE();
  g_def.STATEDATECONT.FREE();
  g_def.next_date = 0;
  g_def.due_step = 0;
}

bool STATEDATE_ALLOCATE(int32_t n) { return g_def.STATEDATECONT.ALLOCATE(n < 1 ? 0 : n, "DATE"); }

int32_t STATEDATE_CREATE() {
  ObjectContainer<STATE_DATE>& c = g_def.STATEDATECONT;
  const int32_t slot = c.NEWID_CREATE();
  if (slot == 0) {
    MSG_ERROR(MSG_TOO_MANY_OF_KIND, "DATE", "DATE", c.capacity());
    return 0;
  }
  c.GET(slot)->ID = slot;
  return slot;
}

FixedText<8> STATE_FLAGS8(std::optional<std::string_view> cflags, int32_t n) {
  if (cflags && cflags->size() != 8) return FixedText<8>{};
  FixedText<8> flags(cflags ? *cflags : std::string_view("00000000"));
  if (n >= 1 && n <= 8) flags.data()[n - 1] = '1';
  return flags;
}

bool STATE_FLAG_SELECTED(std::string_view cselected, int32_t n) {
  return cselected.size() == 8 && n >= 1 && n <= 8 && cselected[static_cast<size_t>(n - 1)] == '1';
}

bool STATE_FLAGS_MATCH(std::string_view cselected, std::string_view cpara) {
  if (cselected.size() != 8 || cpara.size() != 8) return false;
  for (size_t k = 0; k < 8; ++k)
    if (cselected[k] == '1' && cpara[k] == '1') return true;
  return false;
}

void state_date_mark_written(int32_t i) {
  STATE_DATE* date = STATEDATE_GET(i);
  if (date == nullptr) return;
  date->WRITTEN = true;
  if (i != g_def.next_date) return;
  const int32_t n = g_def.STATEDATECONT.capacity();
  int32_t next = i + 1;
  while (next <= n && (STATEDATE_GET(next) == nullptr || STATEDATE_GET(next)->WRITTEN)) ++next;
  g_def.next_date = next <= n ? next : 0;
}

}  // namespace qx
