// The held lines of a unit from its current position, as the source of a
// list-directed read; the unit moves past the lines the read takes.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"

namespace qx {

class UnitLines final : public LineSource {
 public:
  explicit UnitLines(int32_t unit) : unit_(unit) {}
  bool next_line(std::string_view& line) override { return unit_read_line_view(unit_, line); }

 private:
  int32_t unit_;
};

}  // namespace qx
