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

template <typename T>
bool convert(std::string_view text, T& value) {
  TextLines lines(text);
  ListReader reader(lines);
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
    if (reader.read(v) != EDIT_OK) return false;
  }
  return true;
}

}  // namespace

bool calibration_open(std::string_view file_name) {
  return FILE_OPEN_TEXT(CALIBRATION_UNIT, file_name, 1) == FILE_RC_OK;
}

void calibration_close() { FILE_CLOSE(CALIBRATION_UNIT); }

std::optional<std::string> calibration_find(std::string_view section, std::string_view key) {
  if (!unit_is_connected(CALIBRATION_UNIT)) return std::nullopt;
  Text512 value;
  const int32_t len = INI_FIND_KEY(CALIBRATION_UNIT, "", section, key, "", value);
  if (len <= 0 || value.empty()) return std::nullopt;
  return std::string(value.view());
}

int32_t calibration_version() {
  if (!unit_is_connected(CALIBRATION_UNIT)) return CALIBRATION_VERSION_DEFAULT;
  int32_t status = 0;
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
  put_I(out, value, width);
  return out;
}

std::string calibration_log_text(std::string_view label, double value) {
  std::string out = " ---";
  out += label;
  out += ' ';
  put_F(out, value, 8, 3);
  return out;
}

}  // namespace qx
