// The process's log file: numbered, time-stamped entries of six kinds, one
// line each, flushed at once:
//
//   <number in 5 columns>;DD.MM.YYYY hh:mm:ss;<KIND>;<text>
//
// The text of PROGRESS and INPUT entries is preceded by " -". DEBUG entries
// are counted always and written only while the debug switch is on. The
// module counts the entries of each kind, keeps the last error and warning
// texts and builds the texts of parameter-update entries. One log is served
// at a time; LOG_INIT and LOG_OPEN switch to another one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// LOG_KIND codes.
inline constexpr int32_t LOG_KIND_CODE_PROGRESS = 1;
inline constexpr int32_t LOG_KIND_CODE_INFO = 2;
inline constexpr int32_t LOG_KIND_CODE_WARNING = 3;
inline constexpr int32_t LOG_KIND_CODE_ERROR = 4;
inline constexpr int32_t LOG_KIND_CODE_INPUT = 5;
inline constexpr int32_t LOG_KIND_CODE_DEBUG = 6;

struct LogState {
  int32_t unit = 0;
  Text512 file_name;
  int32_t entry_number = 0;  // the number of the last written entry
  bool initialised = false;
  bool open_mark = false;    // set by a successful open; nothing clears it
  bool closed = false;       // LOG_CLOSE closed the unit; entries are dropped until LOG_OPEN
  bool debug = false;
  std::array<int32_t, 6> M_ICOUNTLOGENTRY{};  // entries per kind since LOG_INIT
  std::array<Text512, 6> M_STRLOGKEY;         // the kind words
  Text512 current_message;
  Text512 last_error;
  bool error_seen = false;
  Text512 last_warning;
  bool warning_seen = false;
};

LogState& log_state();
// Back to the state of process start (also clears the open mark and the
// debug switch, which LOG_INIT keeps).
void log_reset();

void LOG_INIT();
// Opens the log file `name` on `unit` (or takes over the unit on which the
// file is already open) and writes the header entry `header` as INFO. The
// unit actually used is returned in `unit`. False when the file cannot be
// opened; LOG_LAST_ERROR then tells why.
bool LOG_OPEN(int32_t& unit, std::string_view name, std::string_view header);
// One entry. `kind` absent is PROGRESS; a word outside the six kinds counts
// and prints as DEBUG. `write` absent: written (DEBUG: while debug is on).
void LOG_WRITE(std::string_view text, std::optional<std::string_view> kind = std::nullopt,
               std::optional<bool> write = std::nullopt, bool new_message = false);
// Flushes the log unit and, when that succeeds, closes it (the file stays).
// Later entries are dropped until the next LOG_OPEN.
void LOG_CLOSE();
void LOG_SET_DEBUG(bool on);
int32_t LOG_UNIT();
Text512 LOG_LAST_ERROR();
// The entry count of kind 1 to 6 with its word; -1 and a blank word otherwise.
int32_t LOG_KIND_COUNT(int32_t kind, Text512& word);

// Kind words and separators.
std::string_view LOG_KIND_PROGRESS();
std::string_view LOG_KIND_INFO();
std::string_view LOG_KIND_WARNING();
std::string_view LOG_KIND_ERROR();
std::string_view LOG_KIND_INPUT();
std::string_view LOG_KIND_DEBUG();
std::string_view LOG_KIND_SUCCESS();  // no kind of its own: logs as DEBUG
std::string_view LOG_DASH();          // " - "
std::string_view LOG_SEPARATOR();     // " --- "
std::string_view LOG_SEMICOLON();     // ";"
std::string_view LOG_SEMICOLON_B();   // ";"

// Parameter-update entries (PROGRESS): " ---Update - <object> - <parameter>:
// aktualisiert zu > <value> <unit>".
void LOG_UPDATE_TEXT(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     std::string_view value);
void LOG_UPDATE_BOOL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     bool value);
void LOG_UPDATE_INT(std::string_view object, std::string_view unit_text, std::string_view parameter,
                    int32_t value);
void LOG_UPDATE_REAL(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     float value);
void LOG_UPDATE_DBLE(std::string_view object, std::string_view unit_text, std::string_view parameter,
                     double value);
// " ---Update - <object> - <reason>: Update abgelehnt <detail>".
void LOG_UPDATE_REJECTED(std::string_view object, std::string_view detail, std::string_view reason);

// Queries without callers in the system, kept for completeness of the module.
Text512 LOG_FILE_NAME();
Text512 LOG_CURRENT_MESSAGE();
Text512 LOG_LAST_WARNING();
bool LOG_HAS_ERROR();
bool LOG_HAS_WARNING();
void LOG_RESET_LAST();
bool LOG_ENSURE_OPEN();
float LOG_VERSION();

}  // namespace qx
