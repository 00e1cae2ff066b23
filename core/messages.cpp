#include "core/messages.h"

#include <string>
#include <utility>

#include "core/unit_table.h"

namespace qx {

namespace {

MessageState g_msg;

const MessageCatalogue& loaded(MessageCatalogue& c, std::span<const MessageSource> sources) {
  if (!c.loaded()) c.load(sources);
  return c;
}

// Opens a message file on its unit unless the unit is open; false when it
// cannot be opened.
bool ensure_open(int32_t unit, const Text512& name) {
  if (unit_is_connected(unit)) return true;
  return unit_connect(unit, name.view(), unit_spec_write()) == UnitError::None;
}

bool write_message(const MessageCatalogue& catalogue, int32_t unit, int32_t number,
                   const MessageParams& params) {
  const MessageText* text = catalogue.find(number);
  if (text == nullptr) return true;
  for (const std::string& line : render_message(*text, params)) unit_write_line(unit, line);
  unit_flush(unit);
  return true;
}

}  // namespace

MessageState& message_state() { return g_msg; }
void message_reset() {
  // The parsed catalogues are constant; only the settings start afresh.
  MessageState fresh;
  fresh.errors_en = std::move(g_msg.errors_en);
  fresh.errors_de = std::move(g_msg.errors_de);
  fresh.warnings_en = std::move(g_msg.warnings_en);
  fresh.warnings_de = std::move(g_msg.warnings_de);
  g_msg = std::move(fresh);
}

void msg_set_file_names(std::string_view error_file, std::string_view warning_file) {
  g_msg.error_file_name = error_file;
  g_msg.warning_file_name = warning_file;
}

void MSG_SET_UNITS(int32_t error_unit, int32_t warning_unit) {
  g_msg.error_unit = error_unit;
  g_msg.warning_unit = warning_unit;
}

void MSG_SET_LANGUAGE(bool english) { g_msg.MSG_LANGUAGE = english; }

bool msg_language_is_english(std::string_view language_key) { return language_key == "en"; }

bool MSG_ERROR(int32_t number, std::string_view text1, std::string_view text2, int32_t ival,
               std::optional<std::string_view> text3) {
  if (!ensure_open(g_msg.error_unit, g_msg.error_file_name)) return true;
  if (g_msg.MSG_LANGUAGE) return MSG_ERROR_TEXT_EN(number, text1, text2, ival, text3);
  return MSG_ERROR_TEXT_DE(number, text1, text2, ival, text3);
}

bool MSG_WARNING(int32_t number, std::string_view text1, std::string_view text2, int32_t ival) {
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
  return write_message(loaded(g_msg.warnings_de, warning_texts_de()), g_msg.warning_unit, number,
                       {text1, text2, ival, std::nullopt});
}

}  // namespace qx
