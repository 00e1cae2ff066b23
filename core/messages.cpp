/*
 * Turns a message number and its texts into lines of the error or the warning file. MSG_ERROR and
 * MSG_WARNING first count the message against the cap, then see that their unit is open, then pass
 * to the catalogue routine of the language set, which loads its catalogue when needed and writes
 * the rendered lines. They all share the one g_msg, so units and file names have to be set before
 * the first message. Messages over the cap are only counted, until msg_log_left_out reports them.
 */
#include "core/messages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/log_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

MessageState g_msg;

const MessageCatalogue& loaded(MessageCatalogue& c, std::span<const MessageSource> sources) {
  // Loading waits for the first message of this kind and language, so a run loads only the
  // catalogues it uses.
  if (!c.loaded()) c.load(sources);
  return c;
}

// Opens a message file on its unit unless the unit is open; false when it
// cannot be opened.
bool ensure_open(int32_t unit, const Text512& name) {
  // A connected unit is taken as it is, whatever file it is connected to; the name counts only
  // when the unit is opened here.
  if (unit_is_connected(unit)) return true;
  return unit_connect(unit, name.view(), unit_request_write()) == UnitError::None;
}

bool write_message(const MessageCatalogue& catalogue, int32_t unit, int32_t number,
                   const MessageParams& params) {
  const MessageText* text = catalogue.find(number);
  if (text == nullptr) return true;
  for (const std::string& line : render_message(*text, params)) unit_write_line(unit, line);
  unit_flush(unit);
  return true;
}

// Counts one more message of `number`; false when the cap is reached and the
// message is to be left out.
bool within_cap(std::unordered_map<int32_t, int64_t>& written,
                std::unordered_map<int32_t, int64_t>& left_out, int32_t number) {
  // A number not seen before starts at 0. The 1000th message finds 999 and passes; the 1001st
  // finds 1000 and is counted in left_out instead, so n never exceeds the cap.
  int64_t& n = written[number];
  if (n >= MSG_MAX_PER_NUMBER) {
    ++left_out[number];
    return false;
  }
  ++n;
  return true;
}

void note_left_out(std::unordered_map<int32_t, int64_t>& left_out, std::string_view file) {
  // The map has no order of its own; the sorted copy makes the log entries come out by ascending
  // number.
  std::vector<std::pair<int32_t, int64_t>> rows(left_out.begin(), left_out.end());
  std::sort(rows.begin(), rows.end());
  for (const auto& [number, count] : rows) {
    if (count <= 0) continue;
    LOG_WRITE(std::string(file) + ": " + std::to_string(count) + " further messages " +
                  std::to_string(number) + " not written",
              LOG_KIND_INFO());
  }
  left_out.clear();
}

}  // namespace

MessageState& message_state() { return g_msg; }
void message_reset() {
  // The parsed catalogues are constant; only the settings start afresh.
  MessageState fresh;
  // The catalogues must be moved out before g_msg is overwritten below, or they would be replaced
  // by empty ones. Left-out counts not yet logged are dropped.
  fresh.errors_en = std::move(g_msg.errors_en);
  fresh.errors_de = std::move(g_msg.errors_de);
  fresh.warnings_en = std::move(g_msg.warnings_en);
  fresh.warnings_de = std::move(g_msg.warnings_de);
  g_msg = std::move(fresh);
}

void msg_set_file_names(std::string_view error_file, std::string_view warning_file) {
  g_msg.error_file_name = error_file;
  g_msg.warning_file_name = warning_file;
  // The left-out counts go too, without a log entry, so msg_log_left_out has to run first if they
  // are to be noted.
  g_msg.errors_written.clear();
  g_msg.warnings_written.clear();
  g_msg.errors_left_out.clear();
  g_msg.warnings_left_out.clear();
}

void msg_log_left_out() {
  note_left_out(g_msg.errors_left_out, "Error file");
  note_left_out(g_msg.warnings_left_out, "Warning file");
}

void MSG_SET_UNITS(int32_t error_unit, int32_t warning_unit) {
  g_msg.error_unit = error_unit;
  g_msg.warning_unit = warning_unit;
}

void MSG_SET_LANGUAGE(bool english) { g_msg.MSG_LANGUAGE = english; }

bool msg_language_is_english(std::string_view language_key) { return language_key == "en"; }

bool MSG_ERROR(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
               std::optional<std::string_view> text3) {
  // The cap is checked before the unit, so a message that is left out never opens the file.
  if (!within_cap(g_msg.errors_written, g_msg.errors_left_out, number)) return true;
  if (!ensure_open(g_msg.error_unit, g_msg.error_file_name)) return true;
  if (g_msg.MSG_LANGUAGE) return MSG_ERROR_TEXT_EN(number, text1, text2, ival, text3);
  return MSG_ERROR_TEXT_DE(number, text1, text2, ival, text3);
}

bool MSG_WARNING(int32_t number, std::string_view text1, std::string_view text2, int32_t ival) {
  if (!within_cap(g_msg.warnings_written, g_msg.warnings_left_out, number)) return true;
  if (!ensure_open(g_msg.warning_unit, g_msg.warning_file_name)) return true;
  if (g_msg.MSG_LANGUAGE) return MSG_WARNING_TEXT_EN(number, text1, text2, ival);
  return MSG_WARNING_TEXT_DE(number, text1, text2, ival);
}

bool MSG_ERROR_TEXT_EN(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
                       std::optional<std::string_view> text3) {
  return write_message(loaded(g_msg.errors_en, error_texts_en()), g_msg.error_unit, number,
                       {text1, text2, ival, text3});
}

bool MSG_ERROR_TEXT_DE(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
                       std::optional<std::string_view> text3) {
  return write_message(loaded(g_msg.errors_de, error_texts_de()), g_msg.error_unit, number,
                       {text1, text2, ival, text3});
}

bool MSG_WARNING_TEXT_EN(int32_t number, std::string_view text1, std::string_view text2, int32_t ival) {
  return write_message(loaded(g_msg.warnings_en, warning_texts_en()), g_msg.warning_unit, number,
                       {text1, text2, ival, std::nullopt});
}

bool MSG_WARNING_TEXT_DE(int32_t number, std::string_view text1, std::string_view text2, int32_t ival) {
  // Warnings take no third text, so that parameter is always nullopt.
  return write_message(loaded(g_msg.warnings_de, warning_texts_de()), g_msg.warning_unit, number,
                       {text1, text2, ival, std::nullopt});
}

}  // namespace qx
