// The log file of the process: numbered, time-stamped entries of six kinds.
//
// One log at a time: the simulation opens <Path><System>.log on unit 46, the
// report server and the task server later open logs of their own. Every
// written entry is one line "nnnnn;DD.MM.YYYY hh:mm:ss;KIND;text", flushed at
// once; PROGRESS and INPUT texts are preceded by " -". DEBUG entries are
// counted always and written only while the debug switch is on. The module
// also keeps the entry counts per kind, the last error and warning texts and
// builds the texts of parameter-update entries.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// LOG_KIND
inline constexpr int32_t LOG_KIND_CODE_PROGRESS = 1;
inline constexpr int32_t LOG_KIND_CODE_INFO = 2;
inline constexpr int32_t LOG_KIND_CODE_WARNING = 3;
inline constexpr int32_t LOG_KIND_CODE_ERROR = 4;
inline constexpr int32_t LOG_KIND_CODE_INPUT = 5;
inline constexpr int32_t LOG_KIND_CODE_DEBUG = 6;

struct LogState {
  int32_t unit = 0;
  Text512 file_name;
  int32_t entry_number = 0;
  bool initialised = false;
  bool open_mark = false;   // never cleared once set
  bool debug = false;       // only LOG_SET_DEBUG changes it
  bool closed = false;      // LOG_CLOSE closed the file; entries are dropped until the next LOG_OPEN
  std::array<int32_t, 6> M_ICOUNTLOGENTRY{};
  std::array<Text512, 6> M_STRLOGKEY;
  Text512 current_message;
  Text512 last_error;
  bool error_seen = false;
  Text512 last_warning;
  bool warning_seen = false;
};

LogState& log_state();
// Back to the state of process start (the debug switch and open mark too);
// for test fixtures.
void log_reset();

void LOG_INIT();
// Opens (or takes over) the log file and writes the header entry as INFO.
// `unit` receives the unit actually used.
bool LOG_OPEN(int32_t& unit, std::string_view file_name, std::string_view header);
// One entry; `kind` defaults to "PROGRESS".
void LOG_WRITE(std::string_view text, std::optional<std::string_view> kind = std::nullopt,
               std::optional<bool> write = std::nullopt, bool new_message = false);
void LOG_CLOSE();
void LOG_SET_DEBUG(bool on);
int32_t LOG_UNIT();
Text512 LOG_LAST_ERROR();
int32_t LOG_KIND_COUNT(int32_t kind, Text512& word);

std::string_view LOG_KIND_PROGRESS();
std::string_view LOG_KIND_INFO();
std::string_view LOG_KIND_WARNING();
std::string_view LOG_KIND_ERROR();
std::string_view LOG_KIND_INPUT();
std::string_view LOG_KIND_DEBUG();
std::string_view LOG_KIND_SUCCESS();
std::string_view LOG_DASH();       // " - "
std::string_view LOG_SEPARATOR();  // " --- "
std::string_view LOG_SEMICOLON();
std::string_view LOG_SEMICOLON_B();

// Parameter-update entries: object, unit text, parameter, value.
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
void LOG_UPDATE_REJECTED(std::string_view object, std::string_view detail, std::string_view reason);

Text512 LOG_FILE_NAME();
Text512 LOG_CURRENT_MESSAGE();
Text512 LOG_LAST_WARNING();
bool LOG_HAS_ERROR();
bool LOG_HAS_WARNING();
void LOG_RESET_LAST();
bool LOG_ENSURE_OPEN();
float LOG_VERSION();

}  // namespace qx
