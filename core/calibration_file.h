// The one reader of the calibration file <Path><System>.KAL. Every module
// that takes values from it opens the file, asks for its sections and keys,
// converts what it finds and closes the file again; each module writes its
// own log lines (the common form " ---<label> <value>" is offered here).
//
// The file lives on unit 43 while a module reads it; no two modules hold it
// open at the same time. A missing file leaves every caller's defaults in
// force and is not reported.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qx {

inline constexpr int32_t CALIBRATION_UNIT = 43;
inline constexpr int32_t CALIBRATION_VERSION_DEFAULT = 2000;

// Opens the file on unit 43 as an existing file for reading; false when it
// cannot be opened (nothing is written anywhere then).
bool calibration_open(std::string_view file_name);
// Closes unit 43 (nothing happens when it is not open).
void calibration_close();

// The value of `key` in [section] (exact case, the look-up rewinds the file
// and passes an empty default), without trailing blanks; nullopt when the
// section, the key or a non-blank value is missing. The file stays
// positioned after the key's line.
std::optional<std::string> calibration_find(std::string_view section, std::string_view key);

// `VERSION` of [SETTINGS] as a whole number, 2000 when it is absent or is
// not a whole number.
int32_t calibration_version();

// List-directed conversion of a value text (its first value); false, with
// the value unchanged, when it does not convert.
bool calibration_convert(std::string_view text, int32_t& value);
bool calibration_convert(std::string_view text, float& value);
bool calibration_convert(std::string_view text, double& value);

// The key looked up and converted in one: true when the key is present and
// its value converts (the value is then set), false otherwise (unchanged).
bool calibration_get(std::string_view section, std::string_view key, int32_t& value);
bool calibration_get(std::string_view section, std::string_view key, float& value);
bool calibration_get(std::string_view section, std::string_view key, double& value);

// Reads values.size() values list-directed from the lines that follow the
// line of the key found last (a value may run over several lines). True
// when all of them were read; on false the values read before the failure
// are set, the others unchanged. The file moves on past the lines read, so
// a second call continues where the first stopped.
bool calibration_read_values(std::span<int32_t> values);
bool calibration_read_values(std::span<float> values);
bool calibration_read_values(std::span<double> values);

// The common log line: " ---" + label + " " + the value as I5 or F8.3
// (asterisks when it does not fit).
std::string calibration_log_text(std::string_view label, int32_t value);
std::string calibration_log_text(std::string_view label, double value);

}  // namespace qx
