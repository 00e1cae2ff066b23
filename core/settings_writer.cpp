#include "core/settings_writer.h"

#include <string>

#include "core/fixed_text.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"

namespace qx {
namespace {

// The file checks, then the line written on the unit.
int32_t write_settings_line(int32_t unit, std::string_view name, const std::string& line) {
  const int32_t rc = settings_file_check(name);
  if (rc == FILE_RC_NOT_FOUND || rc == FILE_RC_CANNOT_OPEN) {
    FILE_CLOSE(unit);
    return rc;
  }
  if (rc != FILE_RC_OK) return rc;
  return unit_write_line(unit, line) == UnitError::None ? FILE_RC_OK : FILE_RC_WRITE_FAILED;
}

}  // namespace

int32_t INI_WRITE_KEY(int32_t unit, std::string_view file_name, std::string_view key, std::string_view value) {
  Text512 wname, wkey, wvalue;
  INI_COPY_PRINTABLE(file_name, wname);
  INI_COPY_PRINTABLE(key, wkey);
  INI_COPY_PRINTABLE(value, wvalue);
  std::string line(wkey.view());
  line += '=';
  line += wvalue.view();
  return write_settings_line(unit, wname.view(), line);
}

int32_t INI_WRITE_SECTION(int32_t unit, std::string_view file_name, std::string_view section) {
  Text512 wname, wsection;
  INI_COPY_PRINTABLE(file_name, wname);
  INI_COPY_PRINTABLE(section, wsection);
  std::string text = "[";
  text += wsection.view();
  text += ']';
  const FixedText<255> line(text);
  return write_settings_line(unit, wname.view(), line.str());
}

}  // namespace qx
