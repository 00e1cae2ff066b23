// The one reader of the calibration file <Path><System>.KAL. Every module
// that takes values from it opens the file, asks a CalibrationReader for its
// sections and keys, and closes the file again; each module writes its own
// log lines (the common form " ---<label> <value>" is offered here) and its
// own words for a value it cannot use.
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
#include <utility>
#include <vector>

#include "core/settings_file.h"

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

// Every look-up of the file (calibration_find, calibration_version) is
// recorded by section and key, whichever module makes it, until the record
// is reset; calibration_stray_keys then names the key lines of the file that
// no look-up asked for (see settings_stray_keys): keys this run ignores.
void calibration_asked_reset();
std::vector<SettingsStrayKey> calibration_stray_keys(std::string_view file_name);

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

// The common log line: " ---" + label + " " + the value as Iw (I5 unless
// another width is given) or F8.3 (asterisks when it does not fit).
std::string calibration_log_text(std::string_view label, int32_t value, int width = 5);
std::string calibration_log_text(std::string_view label, double value);

// What makes a value of the file unusable.
enum class CalibrationFault : uint8_t {
  unreadable,        // the key's value does not read as the number asked for
  lines_unreadable,  // the value lines after a count key do not read
  refused,           // the module does not take the value (the reason says why)
};

// A module's report of an unusable value: the file as the module names it,
// the section, the key, the fault and, for a refused value, the reason.
using CalibrationReport = void (*)(std::string_view file, std::string_view section, std::string_view key,
                                   CalibrationFault fault, std::string_view reason);

// One module's reading of the open file: finds its keys, converts their
// values and hands whatever cannot be used to the module's report; the
// caller's value stays as it was then. ok() tells whether nothing was
// reported.
class CalibrationReader {
 public:
  CalibrationReader(std::string file, CalibrationReport report) : file_(std::move(file)), report_(report) {}
  bool ok() const { return ok_; }

  // The key's value as T (int32_t, float or double): nullopt when it is
  // absent (nothing reported) or does not read (reported as unreadable).
  template <class T>
  std::optional<T> value(std::string_view section, std::string_view key) {
    const std::optional<std::string> text = calibration_find(section, key);
    if (!text) return std::nullopt;
    T v{};
    if (!calibration_convert(*text, v)) {
      report(section, key, CalibrationFault::unreadable, {});
      return std::nullopt;
    }
    return v;
  }

  // A count key followed by value lines: when the key's whole number is
  // above 0, reads each row of `rows` (arrays of int32_t, float or double)
  // as a list-directed READ of its own from the lines after the key; true
  // when all of them were read. A row that does not read is reported
  // (lines_unreadable) and leaves the rows partly written: the caller takes
  // them only on true.
  template <class Rows>
  bool rows(std::string_view section, std::string_view key, Rows& rows) {
    const std::optional<int32_t> count = value<int32_t>(section, key);
    if (!count || *count <= 0) return false;
    for (auto& row : rows) {
      if (!calibration_read_values(std::span(row))) {
        report(section, key, CalibrationFault::lines_unreadable, {});
        return false;
      }
    }
    return true;
  }

  // Reports a value that the module does not take.
  void refuse(std::string_view section, std::string_view key, std::string_view reason) {
    report(section, key, CalibrationFault::refused, reason);
  }

 private:
  void report(std::string_view section, std::string_view key, CalibrationFault fault, std::string_view reason) {
    report_(file_, section, key, fault, reason);
    ok_ = false;
  }

  std::string file_;
  CalibrationReport report_;
  bool ok_ = true;
};

}  // namespace qx
