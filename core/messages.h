// Numbered error and warning messages: the two writers every subsystem
// calls, the run's error file and warning file, and the message language.
//
// A message is written in English or German from its catalogue text
// (core/message_catalogue.h) to the error unit or the warning unit. Each
// file is created by the first message written to it, so a run without
// errors leaves no error file. Both writers return true in every case;
// callers store the result in their error or warning flags. Messages do
// not go to the log.
#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <string_view>

#include "core/fixed_text.h"
#include "core/message_catalogue.h"

namespace qx {

struct MessageState {
  int32_t error_unit = 0;
  int32_t warning_unit = 0;
  Text512 error_file_name;    // <Path><System>.err
  Text512 warning_file_name;  // <Path><System>.wrn
  bool MSG_LANGUAGE = true;   // true English, false German
  // The catalogues, parsed on first use.
  MessageCatalogue errors_en;
  MessageCatalogue errors_de;
  MessageCatalogue warnings_en;
  MessageCatalogue warnings_de;
  // Messages of one number written to and left out of the message files
  // since the files were named (errors and warnings apart).
  std::unordered_map<int32_t, int64_t> errors_written;
  std::unordered_map<int32_t, int64_t> warnings_written;
  std::unordered_map<int32_t, int64_t> errors_left_out;
  std::unordered_map<int32_t, int64_t> warnings_left_out;
};

// At most this many messages of one number go to a message file in one run;
// the rest are counted and noted once in the log (msg_log_left_out). The
// writers still return true for them, so every error still counts.
inline constexpr int64_t MSG_MAX_PER_NUMBER = 1000;

MessageState& message_state();
void message_reset();

// The names of the error and the warning file, set by the run's set-up.
// Naming the files starts the counts of the message cap afresh.
void msg_set_file_names(std::string_view error_file, std::string_view warning_file);

// Writes one log INFO entry per message number whose messages were left out
// since the last note, "<file>: <n> further messages <number> not written",
// and clears those counts. Called before the log is closed.
void msg_log_left_out();

void MSG_SET_UNITS(int32_t error_unit, int32_t warning_unit);
void MSG_SET_LANGUAGE(bool english);
// The language switch from the run-control key `Language`: exactly "en" is
// English, anything else German.
bool msg_language_is_english(std::string_view language_key);

// Writes error N; opens the error file on the error unit first when the unit
// is not open. Always true.
bool MSG_ERROR(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
               std::optional<std::string_view> text3 = std::nullopt);
// Writes warning N; opens the warning file first when needed. Always true.
bool MSG_WARNING(int32_t number, std::string_view text1, std::string_view text2, int32_t ival);

// The catalogue routines: write the message to the error or warning unit
// (which the writer has opened). A number without a text writes nothing.
// Always true.
bool MSG_ERROR_TEXT_EN(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
                       std::optional<std::string_view> text3);
bool MSG_ERROR_TEXT_DE(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
                       std::optional<std::string_view> text3);
bool MSG_WARNING_TEXT_EN(int32_t number, std::string_view text1, std::string_view text2, int32_t ival);
bool MSG_WARNING_TEXT_DE(int32_t number, std::string_view text1, std::string_view text2, int32_t ival);

}  // namespace qx
