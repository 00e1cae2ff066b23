// Settings files: the look-ups by section and key, typed getters and the
// field list, on whatever bytes the file holds.
#include "core/file_units.h"
#include "core/settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string file = fuzz::write_file("S.ini", fuzz::as_text(data, size));
  constexpr int32_t unit = 20;
  if (FILE_OPEN_TEXT(unit, file, 1) == 1) {
    Text512 value;
    int32_t status = 0;
    for (std::string_view section : {"SETTINGS", "A", "QUELIX", ""}) {
      for (std::string_view key : {"VERSION", "Key", "k", ""}) {
        INI_GET_STRING(unit, file, section, key, "default", value, status);
        INI_GET_INT(unit, "", section, key, 7, status);
        INI_GET_REAL(unit, "", section, key, 1.5f, status);
        INI_GET_BOOL(unit, "", section, key, true, status);
      }
    }
    // Continued reading after a found key, as the catalogue reader does.
    INI_FIND_KEY(unit, "", "A", "Key", "", value, true);
    for (int i = 0; i < 4; ++i) INI_FIND_KEY(unit, "", "A", "Key", "", value, false);
  }
  fuzz::finish();
  return 0;
}
