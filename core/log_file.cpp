#include "core/log_file.h"

#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/platform/file_names.h"
#include "core/unit_table.h"

namespace qx {

namespace {

LogState g_log;

constexpr std::array<std::string_view, 6> kKindWords = {"PROGRESS", "INFO", "WARNING",
                                                        "ERROR",    "INPUT", "DEBUG"};

// Deletes the file when it exists and no unit holds it.
void delete_if_unconnected(std::string_view name) {
  if (unit_of_file(name)) return;
  if (auto path = resolve_existing_path(name)) std::remove(path->c_str());
}

// Entry text with the PROGRESS/INPUT lead.
void write_entry_line(int32_t kind, std::string_view text) {
  LogState& s = g_log;
  s.entry_number += 1;
  std::string line;
  line.reserve(40 + text.size());
  put_I(line, s.entry_number, 5);
  line += ';';
  line += DATETIME_TEXT().full().substr(0, 19);
  line += ';';
  line += kKindWords[static_cast<size_t>(kind - 1)];
  line += ';';
  if (kind == LOG_KIND_CODE_PROGRESS || kind == LOG_KIND_CODE_INPUT) line += " -";
  line += trim_right_blanks(text);
  unit_write_line(s.unit, line);
}

void update_entry(std::string message) {
  std::string text = std::string(trim_right_blanks(LOG_SEPARATOR()));
  text += trim_right_blanks(message);
  LOG_WRITE(trim_right_blanks(text));
}

std::string update_head(std::string_view object, std::string_view parameter, bool rejected) {
  std::string m = "Update - ";
  m += trim_right_blanks(object);
  m += " - ";
  m += trim_right_blanks(parameter);
  m += rejected ? ": Update abgelehnt " : ": aktualisiert zu > ";
  return m;
}

// The trimmed message, one blank, then the number in 15 columns.
template <typename Put>
void update_number(std::string_view object, std::string_view unit_text, std::string_view parameter,
                   Put put) {
  std::string m = std::string(trim_right_blanks(update_head(object, parameter, false)));
  if (m.size() + 16 > 512) return;  // no room for the number: no entry
  m += ' ';
  put(m);
  m = std::string(trim_right_blanks(m));
  m += ' ';
  m += trim_right_blanks(unit_text);
  update_entry(m);
}

}  // namespace

LogState& log_state() { return g_log; }

void log_reset() {
  if (g_log.unit > 0 && !g_log.closed) unit_disconnect(g_log.unit);
  g_log = LogState{};
}

void LOG_INIT() {
  LogState& s = g_log;
  s.unit = 0;
  s.entry_number = 0;
  s.file_name.clear();
  s.current_message.clear();
  s.last_error.clear();
  s.last_warning.clear();
  s.error_seen = false;
  s.warning_seen = false;
  s.M_ICOUNTLOGENTRY.fill(0);
  for (size_t i = 0; i < kKindWords.size(); ++i) s.M_STRLOGKEY[i] = kKindWords[i];
  s.initialised = true;
  s.closed = false;
}

bool LOG_OPEN(int32_t& unit, std::string_view file_name, std::string_view header) {
  LogState& s = g_log;
  s.last_error.clear();
  const std::string_view name = trim_right_blanks(file_name);
  const std::optional<int32_t> file_unit = unit_of_file(name);
  const bool unit_taken = unit_is_connected(unit);
  if (file_unit && unit_taken && *file_unit == unit) {
    // The log is already open on this very unit.
    s.file_name = name;
    s.unit = unit;
    s.closed = false;
    return true;
  }
  if (file_unit) {
    // Open on another unit: take that unit over.
    unit = *file_unit;
    s.file_name = name;
    s.unit = unit;
    s.closed = false;
    s.open_mark = true;
    LOG_WRITE(header, LOG_KIND_INFO());
    return true;
  }
  if (!unit_taken) {
    delete_if_unconnected(name);
  } else {
    // Never take a unit another module holds: the next free one instead.
    int32_t u = unit + 1;
    while (u < unit + 1000 && unit_is_connected(u)) ++u;
    if (unit_is_connected(u)) {
      s.error_seen = true;
      s.last_error = std::string("Cannot open/write LogFile: \"") + std::string(name) + "\"!";
      return false;
    }
    unit = u;
  }
  s.file_name = name;
  s.unit = unit;
  UnitSpec spec;
  spec.status = UnitStatus::Unknown;
  spec.action = UnitAction::Write;
  spec.share = UnitShare::DenyWR;
  if (unit_connect(unit, name, spec) != UnitError::None) {
    s.error_seen = true;
    s.last_error = std::string("Cannot open/write LogFile: \"") + std::string(name) + "\"!";
    return false;
  }
  s.closed = false;
  s.open_mark = true;
  LOG_WRITE(header, LOG_KIND_INFO());
  return true;
}

void LOG_WRITE(std::string_view text, std::optional<std::string_view> kind_word,
               std::optional<bool> write, bool new_message) {
  LogState& s = g_log;
  if (!s.initialised) LOG_INIT();
  // After LOG_CLOSE nothing reopens, empties or deletes the closed log.
  if (s.closed) return;
  if (!s.open_mark) {
    bool opened = false;
    if (s.unit > 0 && !s.file_name.empty()) {
      int32_t u = s.unit;
      const std::string name = s.file_name.str();
      opened = LOG_OPEN(u, name, "LOG 1.0");
    }
    if (!opened) {
      if (s.unit > 0) unit_flush(s.unit);
      return;
    }
  }
  const std::string_view word = trim_right_blanks(kind_word.value_or("PROGRESS"));
  int32_t kind = 0;
  for (size_t i = 0; i < kKindWords.size(); ++i) {
    if (word == kKindWords[i]) {
      kind = static_cast<int32_t>(i) + 1;
      break;
    }
  }
  bool written;
  if (kind >= 1 && kind <= 5) {
    written = write.value_or(true);
  } else if (kind == LOG_KIND_CODE_DEBUG) {
    written = s.debug && write.value_or(true);
  } else {
    kind = LOG_KIND_CODE_DEBUG;  // a foreign kind word counts and prints as DEBUG
    written = write.has_value() ? *write : s.debug;
  }
  s.M_ICOUNTLOGENTRY[static_cast<size_t>(kind - 1)] += 1;
  if (new_message) s.current_message.clear();
  if (s.current_message.empty()) {
    s.current_message = text;
  } else {
    std::string m = s.current_message.str();
    m += '\r';
    m += '\n';
    m += trim_right_blanks(text);
    s.current_message = m;
  }
  if (kind == LOG_KIND_CODE_ERROR) {
    s.error_seen = true;
    s.last_error = text;
  } else if (kind == LOG_KIND_CODE_WARNING) {
    s.warning_seen = true;
    s.last_warning = text;
  }
  if (written) write_entry_line(kind, text);
  unit_flush(s.unit);
}

void LOG_CLOSE() {
  LogState& s = g_log;
  if (s.unit <= 0 || s.closed) return;
  if (!unit_is_connected(s.unit)) return;
  if (unit_flush(s.unit) != UnitError::None) return;
  unit_disconnect(s.unit);
  s.closed = true;
}

void LOG_SET_DEBUG(bool on) { g_log.debug = on; }
int32_t LOG_UNIT() { return g_log.unit; }
Text512 LOG_LAST_ERROR() { return g_log.last_error; }

int32_t LOG_KIND_COUNT(int32_t kind, Text512& word) {
  if (kind < 1 || kind > 6) {
    word.clear();
    return -1;
  }
  word = kKindWords[static_cast<size_t>(kind - 1)];
  return g_log.M_ICOUNTLOGENTRY[static_cast<size_t>(kind - 1)];
}

std::string_view LOG_KIND_PROGRESS() { return "PROGRESS"; }
std::string_view LOG_KIND_INFO() { return "INFO"; }
std::string_view LOG_KIND_WARNING() { return "WARNING"; }
std::string_view LOG_KIND_ERROR() { return "ERROR"; }
std::string_view LOG_KIND_INPUT() { return "INPUT"; }
std::string_view LOG_KIND_DEBUG() { return "DEBUG"; }
std::string_view LOG_KIND_SUCCESS() { return "SUCCESS"; }
std::string_view LOG_DASH() { return " - "; }
std::string_view LOG_SEPARATOR() { return " --- "; }
std::string_view LOG_SEMICOLON() { return ";"; }
std::string_view LOG_SEMICOLON_B() { return ";"; }

void LOG_UPDATE_TEXT(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     std::string_view value) {
  std::string m = std::string(trim_right_blanks(update_head(object, parameter, false)));
  m += ' ';
  m += trim_right_blanks(value);
  m = std::string(trim_right_blanks(m));
  m += ' ';
  m += trim_right_blanks(unit_text);
  update_entry(m);
}

void LOG_UPDATE_BOOL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     bool value) {
  LOG_UPDATE_TEXT(object, unit_text, parameter, value ? "true" : "false");
}

void LOG_UPDATE_INT(std::string_view object, std::string_view unit_text, std::string_view parameter,
                    int32_t value) {
  update_number(object, unit_text, parameter, [&](std::string& m) { put_I(m, value, 15); });
}

void LOG_UPDATE_REAL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     float value) {
  update_number(object, unit_text, parameter, [&](std::string& m) { put_F(m, value, 15, 3); });
}

void LOG_UPDATE_DBLE(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     double value) {
  update_number(object, unit_text, parameter, [&](std::string& m) { put_F(m, value, 15, 3); });
}

void LOG_UPDATE_REJECTED(std::string_view object, std::string_view detail, std::string_view reason) {
  std::string m = std::string(trim_right_blanks(update_head(object, reason, true)));
  m += ' ';
  m += trim_right_blanks(detail);
  update_entry(m);
}

Text512 LOG_FILE_NAME() { return g_log.file_name; }
Text512 LOG_CURRENT_MESSAGE() { return g_log.current_message; }
Text512 LOG_LAST_WARNING() { return g_log.last_warning; }
bool LOG_HAS_ERROR() { return g_log.error_seen; }
bool LOG_HAS_WARNING() { return g_log.warning_seen; }

void LOG_RESET_LAST() {
  g_log.error_seen = false;
  g_log.warning_seen = false;
  g_log.last_error.clear();
  g_log.last_warning.clear();
}

bool LOG_ENSURE_OPEN() {
  LogState& s = g_log;
  if (!s.initialised) LOG_INIT();
  if (s.open_mark) return true;
  if (s.unit > 0 && !s.file_name.empty()) {
    int32_t u = s.unit;
    const std::string name = s.file_name.str();
    return LOG_OPEN(u, name, "LOG 1.0");
  }
  return false;
}

float LOG_VERSION() { return 1.0F; }

}  // namespace qx
