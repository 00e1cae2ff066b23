// The generator's readers of its settings file: the keys of one section and
// the frame that opens the file when the caller has not.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_out.h"

namespace qx::generator {

// The text in double quotes, without its trailing blanks.
std::string gen_quoted(std::string_view s);
// An integer right-aligned in 5 columns (asterisks when it does not fit).
std::string gen_i5(int64_t v);
// The ERROR entry <section> <key> " kann nicht gelesen werden!".
void gen_key_unreadable(std::string_view section, std::string_view key);
// "<word><n>", or "<word><n>OBJ<m>".
std::string gen_section(std::string_view word, int32_t n);
std::string gen_section(std::string_view word, int32_t n, int32_t m);

// The keys of one section of the open settings file. Every read gives false
// when the settings reader fails; a required text also when it is blank.
struct SectionKeys {
  int32_t unit;
  std::string_view section;

  bool text(std::string_view key, std::string_view def, TextOut out, bool required) const;
  bool integer(std::string_view key, int32_t def, int32_t& out) const;
  bool int16(std::string_view key, int32_t def, int16_t& out) const;
  bool real(std::string_view key, float def, float& out) const;
  // A single-precision value kept in double precision.
  bool real(std::string_view key, float def, double& out) const;
  bool logical(std::string_view key, bool def, bool& out) const;
  // A text that replaces the field only when the file gives one.
  bool optional_text(std::string_view key, TextOut out) const;
};

// Opens the settings file on its channel unless it is open (a failure
// writes the file name, in double quotes with `quote`, and `failure_tail`); closes it
// again on every way out when it opened it. A non-blank name also becomes
// the folder against which the file names of the settings are resolved.
class SettingsFile {
 public:
  SettingsFile(int32_t channel, std::string_view file, bool is_open, std::string_view failure_tail,
               bool quote = true);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;
  bool failed() const { return failed_; }
  int32_t unit() const { return unit_; }

 private:
  int32_t unit_;
  bool opened_;
  bool failed_ = false;
};

// Reads the values in order from one line (cut to 512 characters) in free
// format; false when the line holds fewer or one does not convert. A line
// never continues on the next.
template <typename... Ts>
bool gen_read_line_values(std::string_view line, Ts&... values) {
  TextLines source(line.substr(0, 512));
  ListReader reader(source);
  return reader.read_all(values...) == EDIT_OK;
}

// The tails of the open failures.
inline constexpr std::string_view GEN_CANNOT_OPEN_UTF8 = " kann nicht geöffnet werden!";
inline constexpr std::string_view GEN_CANNOT_READ = " kann nicht gelesen werden!";

}  // namespace qx::generator
