// The gauges (control points) of <System>.PEG: each gauge control finds its
// gauge by key, stores it in its gauge record and links every reservoir
// entry to the reservoir and its release functions.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The unit of the gauge file.
inline constexpr int32_t UNIT_PEG = 22;

bool SYS_READPEG(int32_t kpeg, int32_t unit, bool& error, bool& warning, bool annual, bool weekly, bool daily,
                 std::string_view key, int32_t ielem, bool active);

// One reservoir entry of a gauge as read.
struct PegEntry {
  FixedText<4> TMPTAL;
  int32_t TMPANTEIL = 0;  // [%]
  FixedText<3> TMPFKT;
  std::array<FixedText<3>, 5> TMPFKTHW{};
};

void SYS_PEGLINK(int32_t kpeg, int32_t ielem, std::string_view key, int32_t n, std::span<const int32_t> talid,
                 std::span<const PegEntry> entries, bool& error, bool& warning);

}  // namespace qx
