/*
 * Reads numbers and texts from a file held open on one shared unit, either by section and key or
 * as runs of values on the lines after a key. A look-up goes through calibration_find, which notes
 * the section and key, and its text then goes to a list reader for conversion. The unit must be
 * open before a look-up and closed before the stray-key check, which opens it itself. Reading
 * value lines starts from the file position that the look-up before it left, so no other look-up
 * may come between.
 */
#include "core/calibration_file.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// The look-ups made of the file since the record was reset.
std::vector<std::pair<std::string, std::string>>& asked_keys() {
  // Built at the first call and kept until the program ends, so the record outlives closing and
  // reopening the file.
  static std::vector<std::pair<std::string, std::string>> asked;
  return asked;
}

void record_asked(std::string_view section, std::string_view key) {
  std::pair<std::string, std::string> k{trim_right_blanks(section), trim_right_blanks(key)};
  std::vector<std::pair<std::string, std::string>>& asked = asked_keys();
  // Each pair is held once, however often it is asked for. Trailing blanks are cut first, so "KF"
  // and "KF  " count as one key, while "kf" is another.
  for (const auto& a : asked)
    if (a == k) return;
  asked.push_back(std::move(k));
}

template <typename T>
bool convert(std::string_view text, T& value) {
  TextLines lines(text);
  ListReader reader(lines);
  // The read goes into a copy, so a failed conversion leaves the caller's value alone. The copy
  // starts from that value, not from 0, so it also stays if the reader succeeds without storing
  // anything.
  T v = value;
  if (reader.read(v) != EDIT_OK) return false;
  value = v;
  return true;
}

template <typename T>
bool get(std::string_view section, std::string_view key, T& value) {
  const std::optional<std::string> text = calibration_find(section, key);
  return text && convert(*text, value);
}

template <typename T>
bool read_values(std::span<T> values) {
  if (!unit_is_connected(CALIBRATION_UNIT)) return false;
  UnitLines lines(CALIBRATION_UNIT);
  ListReader reader(lines);
  for (T& v : values) {
    // Values go straight into the caller's span: if the third of four fails, the first two are
    // already overwritten.
    if (reader.read(v) != EDIT_OK) return false;
  }
  return true;
}

}  // namespace

bool calibration_open(std::string_view file_name) {
  return FILE_OPEN_TEXT(CALIBRATION_UNIT, file_name, 1) == FILE_RC_OK;
}

void calibration_close() { FILE_CLOSE(CALIBRATION_UNIT); }

void calibration_asked_reset() { asked_keys().clear(); }

std::vector<SettingsStrayKey> calibration_stray_keys(std::string_view file_name) {
  // A unit already in use gives an empty list, which leaves the reading in progress undisturbed.
  // The same empty list stands for a file that does not open and for one without stray keys.
  if (unit_is_connected(CALIBRATION_UNIT) || !calibration_open(file_name)) return {};
  std::vector<SettingsStrayKey> stray;
  if (const std::vector<std::string>* lines = unit_text_lines(CALIBRATION_UNIT))
    stray = settings_stray_keys_in(*lines, asked_keys());
  calibration_close();
  return stray;
}

std::optional<std::string> calibration_find(std::string_view section, std::string_view key) {
  if (!unit_is_connected(CALIBRATION_UNIT)) return std::nullopt;
  // Noted before the search, so a key that turns out absent or blank still counts as asked for.
  record_asked(section, key);
  Text512 value;
  const int32_t len = INI_FIND_KEY(CALIBRATION_UNIT, "", section, key, "", value);
  if (len <= 0 || value.empty()) return std::nullopt;
  return std::string(value.view());
}

int32_t calibration_version() {
  if (!unit_is_connected(CALIBRATION_UNIT)) return CALIBRATION_VERSION_DEFAULT;
  record_asked("SETTINGS", "VERSION");
  int32_t status = 0;
  // The status is not passed on, so a caller cannot tell the default from a 2000 written in the
  // file.
  return INI_GET_INT(CALIBRATION_UNIT, "", "SETTINGS", "VERSION", CALIBRATION_VERSION_DEFAULT, status);
}

bool calibration_convert(std::string_view text, int32_t& value) { return convert(text, value); }
bool calibration_convert(std::string_view text, float& value) { return convert(text, value); }
bool calibration_convert(std::string_view text, double& value) { return convert(text, value); }

bool calibration_get(std::string_view section, std::string_view key, int32_t& value) {
  return get(section, key, value);
}
bool calibration_get(std::string_view section, std::string_view key, float& value) {
  return get(section, key, value);
}
bool calibration_get(std::string_view section, std::string_view key, double& value) {
  return get(section, key, value);
}

bool calibration_read_values(std::span<int32_t> values) { return read_values(values); }
bool calibration_read_values(std::span<float> values) { return read_values(values); }
bool calibration_read_values(std::span<double> values) { return read_values(values); }

std::string calibration_log_text(std::string_view label, int32_t value, int width) {
  std::string out = " ---";
  out += label;
  out += ' ';
  // With label "KF", value 12 and width 5 the line is " ---KF    12": one separating blank, then
  // the number right-aligned in five places.
  put_I(out, value, width);
  return out;
}

std::string calibration_log_text(std::string_view label, double value) {
  std::string out = " ---";
  out += label;
  out += ' ';
  // 1.5 becomes "   1.500"; 12345.678 needs nine places and so gives asterisks.
  put_F(out, value, 8, 3);
  return out;
}

}  // namespace qx
