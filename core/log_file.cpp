/*
 * Formats log entries and appends them to a text file through a numbered file unit, with the one
 * global state g_log shared by the functions here that open, write, close and query. LOG_UPDATE_*
 * calls build their text in log_update and hand it to LOG_WRITE, which classifies the entry,
 * updates counts and last texts, and lets write_line number and print it. LOG_OPEN and LOG_WRITE
 * call each other: opening logs a header entry, and writing before a successful open tries to open
 * the stored file. After LOG_CLOSE, entries are dropped until LOG_OPEN succeeds again.
 */
#include "core/log_file.h"

#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"

namespace qx {

namespace {

LogState g_log;

// Indexed by kind code minus 1, so the order must follow the LOG_KIND_CODE_ constants: WARNING is
// code 3 and stands at index 2.
constexpr std::string_view k_kind_words[6] = {"PROGRESS", "INFO", "WARNING", "ERROR", "INPUT", "DEBUG"};
// The order in which a kind word is matched.
constexpr int32_t k_match_order[6] = {LOG_KIND_CODE_PROGRESS, LOG_KIND_CODE_INFO, LOG_KIND_CODE_ERROR,
                                      LOG_KIND_CODE_WARNING,  LOG_KIND_CODE_INPUT, LOG_KIND_CODE_DEBUG};
constexpr std::string_view k_default_header = "LOG 1.0";
// The highest unit the search for a free log unit goes to.
constexpr int32_t k_last_log_unit = 999;

// Text of a fixed 512-character variable: cut at 512.
constexpr size_t k_text_len = 512;

// Whether two connected units hold the same file.
bool same_file(int32_t a, int32_t b) {
  // Compares device and inode rather than names, so two different paths to one file still match. A
  // unit without a connection matches nothing.
  const UnitInfo* x = unit_connection(a);
  const UnitInfo* y = unit_connection(b);
  return x && y && x->dev == y->dev && x->ino == y->ino;
}

// Trailing blanks are ignored, but case and leading blanks count: "ERROR  " gives 4, "error" gives
// 0.
int32_t kind_of_word(std::string_view word) {
  std::string_view w = trim_right_blanks(word);
  for (int32_t k : k_match_order) {
    if (w == k_kind_words[k - 1]) return k;
  }
  return 0;  // a foreign word
}

// Needs a kind from 1 to 6, since it indexes the word table unchecked. A PROGRESS text "Start"
// ends the line as ";PROGRESS; -Start", an INFO text as ";INFO;Start".
void write_line(int32_t kind, std::string_view text) {
  LogState& s = g_log;
  // Counted here and not in LOG_WRITE, so suppressed entries leave no gap in the numbers of the
  // file.
  ++s.entry_number;
  std::string line;
  line.reserve(32 + text.size());
  put_I(line, s.entry_number, 5);
  line += ';';
  // The first 19 characters are the date (10), a blank and the time to the second (8).
  line += DATETIME_TEXT().full().substr(0, 19);
  line += ';';
  line += k_kind_words[kind - 1];
  line += ';';
  if (kind == LOG_KIND_CODE_PROGRESS || kind == LOG_KIND_CODE_INPUT) line += " -";
  line += trim_right_blanks(text);
  unit_write_line(s.unit, line);
}

// Builds and logs a parameter-update text; `value` is appended by the caller
// through `append_value`, which returns false when it has no room.
template <typename AppendValue>
void log_update(std::string_view object, std::string_view tail, std::string_view parameter,
                std::string_view fixed_part, AppendValue append_value) {
  // Object "Pump", parameter "Speed", value 5 and unit "rpm" give " ---Update - Pump - Speed:
  // aktualisiert zu > ", the value in 15 columns and " rpm". Logged as PROGRESS, the text then
  // gets a further " -" in front.
  std::string msg = "Update - ";
  msg += trim_right_blanks(object);
  msg += " - ";
  msg += trim_right_blanks(parameter);
  msg += fixed_part;
  if (msg.size() > k_text_len) msg.resize(k_text_len);
  // Drops the blank that ends the fixed part. The value callbacks add their own, so exactly one
  // blank stands before the value field.
  msg.resize(trim_right_blanks(msg).size());
  // A refused value drops the whole entry: nothing is logged or counted.
  if (!append_value(msg)) return;
  if (msg.size() > k_text_len) msg.resize(k_text_len);
  msg.resize(trim_right_blanks(msg).size());
  msg += ' ';
  msg += trim_right_blanks(tail);
  if (msg.size() > k_text_len) msg.resize(k_text_len);
  std::string text = " ---";
  text += trim_right_blanks(msg);
  // The four characters of " ---" come on top of the message, so a message of 512 characters loses
  // its last four here.
  if (text.size() > k_text_len) text.resize(k_text_len);
  LOG_WRITE(trim_right_blanks(text));
}

// Appends one blank and a number field of 15 columns; false when the field
// does not fit in the 512 characters of the message.
template <typename Put>
bool append_number(std::string& msg, Put put) {
  // A message of 496 characters still takes the field (496 + 1 + 15 = 512); one of 497 does not.
  if (msg.size() + 1 + 15 > k_text_len) return false;
  msg += ' ';
  put(msg);
  return true;
}

}  // namespace

// Hands out the live state, not a copy: a change made through the reference affects the next log
// call.
LogState& log_state() { return g_log; }
void log_reset() { g_log = LogState{}; }

// Leaves open_mark, closed and debug as they are. The unit and file name are forgotten, but no
// connected unit is closed.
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
  for (int i = 0; i < 6; ++i) s.M_STRLOGKEY[static_cast<size_t>(i)] = k_kind_words[i];
  s.initialised = true;
}

// Three outcomes: the file is already on the requested unit and is used without a new header, it
// is on another unit and that one is adopted, or it is on none and gets connected. Entry number
// and kind counts run on across opens, as only LOG_INIT and log_reset set them back.
bool LOG_OPEN(int32_t& unit, std::string_view name, std::string_view header) {
  LogState& s = g_log;
  // The header is an entry of its own; it must not reset what is stored here.
  if (!s.initialised) LOG_INIT();
  s.last_error.clear();
  std::string_view file = trim_right_blanks(name);
  std::optional<int32_t> file_unit = unit_of_file(file);
  bool unit_taken = unit_is_connected(unit);

  if (file_unit && unit_taken && same_file(*file_unit, unit)) {
    // Already open on this very unit: use it as it is.
    s.file_name = name;
    s.unit = unit;
    s.closed = false;
    return true;
  }
  if (file_unit) {
    // Open on another unit: take that unit over (never the unit of another
    // file).
    unit = *file_unit;
    s.file_name = name;
    s.unit = unit;
    s.closed = false;
    // Must be set before the header is logged: while it is unset, LOG_WRITE calls LOG_OPEN, and
    // the two would call each other again. The closed flag must be down by then too, or the header
    // would be dropped.
    s.open_mark = true;
    LOG_WRITE(header, LOG_KIND_INFO());
    return true;
  }
  int32_t u = unit;
  if (!unit_taken) {
    FILE_DELETE(file);
  } else {
    // The requested unit belongs to another file: take the next free one.
    ++u;
    while (u <= k_last_log_unit && unit_is_connected(u)) ++u;
  }
  // With 20 and 21 taken by other files and 22 free, a request for 20 ends on 22. If the search
  // runs past 999, no connect is tried and the open counts as failed.
  bool opened = u <= k_last_log_unit && unit_connect(u, file, unit_request_write()) == UnitError::None;
  if (opened) unit = u;
  // Stored even when the open failed. LOG_WRITE and LOG_ENSURE_OPEN use this name and unit to try
  // again as long as no open has succeeded.
  s.file_name = name;
  s.unit = unit;
  if (!opened) {
    // Recorded directly in the state, not through LOG_WRITE, so a failed open does not raise the
    // ERROR count.
    s.error_seen = true;
    s.last_error = "Cannot open/write LogFile: \"" + std::string(file) + "\"!";
    return false;
  }
  s.closed = false;
  s.open_mark = true;
  LOG_WRITE(header, LOG_KIND_INFO());
  return true;
}

void LOG_WRITE(std::string_view text, std::optional<std::string_view> kind, std::optional<bool> write,
               bool new_message) {
  LogState& s = g_log;
  if (!s.initialised) LOG_INIT();
  // After LOG_CLOSE the unit may belong to another file by now.
  if (s.closed) return;
  if (!s.open_mark) {
    bool ready = false;
    if (s.unit > 0 && !s.file_name.empty()) {
      // A copy, because LOG_OPEN changes its argument; it stores the unit it settled on in the
      // state itself.
      int32_t u = s.unit;
      ready = LOG_OPEN(u, s.file_name.full(), k_default_header);
    }
    if (!ready) {
      // Without a log the entry is lost entirely: it is neither counted nor kept as current
      // message or last error.
      if (s.unit > 0) unit_flush(s.unit);
      return;
    }
  }

  std::string_view word = kind ? *kind : LOG_KIND_PROGRESS();
  int32_t k = kind_of_word(word);
  bool written;
  if (k == 0) {
    // An explicit `write` overrides the debug switch for a foreign word, but not for DEBUG itself.
    // With debug off and `write` true, "SUCCESS" is printed and "DEBUG" is not.
    written = write ? *write : s.debug;
    k = LOG_KIND_CODE_DEBUG;
  } else if (k == LOG_KIND_CODE_DEBUG) {
    written = s.debug && (!write || *write);
  } else {
    written = !write || *write;
  }
  // Counting and the message texts below do not depend on `written`, so an ERROR with `write`
  // false still sets error_seen and last_error.
  ++s.M_ICOUNTLOGENTRY[static_cast<size_t>(k - 1)];

  // Unless the caller asks for a new message, texts of successive entries pile up here, joined by
  // CR LF, whatever their kind.
  if (new_message) s.current_message.clear();
  if (s.current_message.empty()) {
    s.current_message = text;
  } else {
    std::string joined(s.current_message.view());
    joined += "\r\n";
    joined += trim_right_blanks(text);
    s.current_message = joined;
  }

  if (k == LOG_KIND_CODE_ERROR) {
    s.error_seen = true;
    s.last_error = text;
  } else if (k == LOG_KIND_CODE_WARNING) {
    s.warning_seen = true;
    s.last_warning = text;
  }
  if (written) write_line(k, text);
  unit_flush(s.unit);
}

void LOG_CLOSE() {
  LogState& s = g_log;
  if (s.closed || !unit_is_connected(s.unit)) return;
  // A failed flush leaves the unit connected and the log open, so the close can be tried again.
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
  word = g_log.M_STRLOGKEY[static_cast<size_t>(kind - 1)];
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
  log_update(object, unit_text, parameter, ": aktualisiert zu > ", [&](std::string& msg) {
    msg += ' ';
    msg += trim_right_blanks(value);
    return true;
  });
}

void LOG_UPDATE_BOOL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     bool value) {
  log_update(object, unit_text, parameter, ": aktualisiert zu > ", [&](std::string& msg) {
    msg += value ? " true" : " false";
    return true;
  });
}

void LOG_UPDATE_INT(std::string_view object, std::string_view unit_text, std::string_view parameter,
                    int32_t value) {
  log_update(object, unit_text, parameter, ": aktualisiert zu > ", [&](std::string& msg) {
    return append_number(msg, [&](std::string& m) { put_I(m, value, 15); });
  });
}

void LOG_UPDATE_REAL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     float value) {
  // A fixed-point field of 15 columns with 3 decimals, the same as for double values.
  log_update(object, unit_text, parameter, ": aktualisiert zu > ", [&](std::string& msg) {
    return append_number(msg, [&](std::string& m) { put_F(m, value, 15, 3); });
  });
}

void LOG_UPDATE_DBLE(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     double value) {
  log_update(object, unit_text, parameter, ": aktualisiert zu > ", [&](std::string& msg) {
    return append_number(msg, [&](std::string& m) { put_F(m, value, 15, 3); });
  });
}

void LOG_UPDATE_REJECTED(std::string_view object, std::string_view detail, std::string_view reason) {
  log_update(object, detail, reason, ": Update abgelehnt ", [](std::string&) { return true; });
}

Text512 LOG_FILE_NAME() { return g_log.file_name; }
Text512 LOG_CURRENT_MESSAGE() { return g_log.current_message; }
Text512 LOG_LAST_WARNING() { return g_log.last_warning; }
bool LOG_HAS_ERROR() { return g_log.error_seen; }
bool LOG_HAS_WARNING() { return g_log.warning_seen; }

// Clears only the flags and last texts; kind counts, entry number and current message stay.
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
    return LOG_OPEN(u, s.file_name.full(), k_default_header);
  }
  return false;
}

float LOG_VERSION() { return 1.0f; }

}  // namespace qx
