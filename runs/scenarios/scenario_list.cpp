#include "runs/scenarios/scenario_list.h"

#include <string_view>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/result_codes.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"
#include "runs/scenarios/scenario_objects.h"

namespace qx {

namespace {

// Opens the scenario file on the list unit and reads up to the line
// "SCELIST="; false when it cannot (message 3105 for a file without it).
bool open_list(ScenarioState& s) {
  if (FILE_OPEN_TEXT(s.list_unit, s.scenario_file.view(), 1) != 1) return false;
  s.list_open = true;
  unit_rewind(s.list_unit);
  std::string_view line;
  while (unit_read_line_view(s.list_unit, line))
    if (line.substr(0, 8) == "SCELIST=") return true;
  sce_error(MSG_SCE_KEYWORD, "*SCE", "    ");
  FILE_CLOSE(s.list_unit);
  s.list_open = false;
  return false;
}

}  // namespace

int32_t SCE_LIST_NEXT(int32_t current) {
  ScenarioState& s = scenario_state();
  if (!s.list_mode) return 0;
  const std::optional<int32_t> holder = unit_of_file(s.scenario_file.view());
  const bool open = s.list_open && unit_is_connected(s.list_unit) && holder.has_value() && *holder == s.list_unit;
  if (!open && !open_list(s)) return 0;
  // Each number is one list-directed read of its own: it takes the first
  // value of the next line that has one, and the rest of that line is skipped.
  for (;;) {
    UnitLines lines(s.list_unit);
    ListReader in(lines);
    int32_t number = 0;
    if (in.read(number) != EDIT_OK) return SCE_LIST_END;
    if (number != current) return number;
  }
}

}  // namespace qx
