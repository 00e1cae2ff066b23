/*
 * Reads typed values from one section of the settings file and governs how long that file is open.
 * Each reader checks the status of the settings call and assigns the caller's variable only on
 * success, so a failed read leaves the old value in place. The narrower readers build on integer,
 * the float form of real and text. When a SettingsFile opened the unit, the reads must happen
 * before that object is destroyed.
 */
#include "runs/generator/generator_ini_keys.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/text_replace.h"
#include "runs/generator/generator.h"

namespace qx::generator {

std::string gen_quoted(std::string_view s) { return "\"" + std::string(trim_right_blanks(s)) + "\""; }

std::string gen_i5(int64_t v) {
  std::string out;
  put_I(out, v, 5);
  return out;
}

void gen_key_unreadable(std::string_view section, std::string_view key) {
  gen_error(std::string(section) + " " + std::string(key) + std::string(GEN_CANNOT_READ));
}

std::string gen_section(std::string_view word, int32_t n) {
  Text512 name;
  STR_NAME_NUMBER(word, n, name);
  return name.str();
}

std::string gen_section(std::string_view word, int32_t n, int32_t m) {
  return gen_section(gen_section(word, n) + "OBJ", m);
}

bool SectionKeys::text(std::string_view key, std::string_view def, TextOut out, bool required) const {
  Text512 v;
  int32_t status = 0;
  INI_GET_STRING(unit, "", section, key, def, v, status);
  // The blank test comes after the default was applied, so a required key passes when def supplies
  // a text.
  if (status < 0 || (required && v.empty())) return false;
  out.assign(v.view());
  return true;
}

bool SectionKeys::integer(std::string_view key, int32_t def, int32_t& out) const {
  int32_t status = 0;
  const int32_t v = INI_GET_INT(unit, "", section, key, def, status);
  if (status < 0) return false;
  out = v;
  return true;
}

bool SectionKeys::int16(std::string_view key, int32_t def, int16_t& out) const {
  int32_t v = 0;
  if (!integer(key, def, v)) return false;
  out = gen_int16(v);
  return true;
}

bool SectionKeys::real(std::string_view key, float def, float& out) const {
  int32_t status = 0;
  const float v = INI_GET_REAL(unit, "", section, key, def, status);
  if (status < 0) return false;
  out = v;
  return true;
}

bool SectionKeys::real(std::string_view key, float def, double& out) const {
  float v = 0.0f;
  if (!real(key, def, v)) return false;
  out = static_cast<double>(v);
  return true;
}

bool SectionKeys::logical(std::string_view key, bool def, bool& out) const {
  int32_t status = 0;
  const bool v = INI_GET_BOOL(unit, "", section, key, def, status);
  if (status < 0) return false;
  out = v;
  return true;
}

bool SectionKeys::optional_text(std::string_view key, TextOut out) const {
  Text512 v;
  // With a blank default, a missing key and a blank entry look alike: both keep the field and
  // count as success.
  if (!text(key, "", v, false)) return false;
  if (!v.empty()) out.assign(v.view());
  return true;
}

SettingsFile::SettingsFile(int32_t channel, std::string_view file, bool is_open, std::string_view failure_tail,
                           bool quote)
    : unit_(gen_channel_unit(channel)), opened_(!is_open) {
  // Set even when the caller already has the file open, and before an open that may fail.
  if (!is_blank_text(file)) gen_set_settings_file(file);
  if (opened_ && FILE_OPEN_TEXT(unit_, trim_right_blanks(file), 1) != 1) {
    gen_error((quote ? gen_quoted(file) : std::string(trim_right_blanks(file))) + std::string(failure_tail));
    failed_ = true;
    // Keeps the destructor from closing a unit this object did not open. The constructor does not
    // throw, so callers must ask failed().
    opened_ = false;
  }
}

SettingsFile::~SettingsFile() {
  if (opened_) FILE_CLOSE(unit_);
}

}  // namespace qx::generator
