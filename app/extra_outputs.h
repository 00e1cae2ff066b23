// The extra result series beside the main one: soil moisture (.BOF, unit
// 165), crop water (.CWR, 166), hydrotopes (.HRU, 167), groundwater (.GRW,
// 168, double precision) and conceptual storages (.STR, 169), each a series
// file with its description. Set up by SYS_OUTINIT; their per-step values
// are handed over by SYS_OUTSTEP through extra_outputs_step.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/result_description.h"
#include "timeseries/result_files.h"
#include "core/fixed_text.h"
#include "network/element_kinds.h"
#include "timeseries/date_value.h"

namespace qx {

struct SYSCONT;

inline constexpr int32_t BOF_UNIT = 165;
inline constexpr int32_t CWR_UNIT = 166;
inline constexpr int32_t HRU_UNIT = 167;
inline constexpr int32_t GRW_RESULT_UNIT = 168;
inline constexpr int32_t STR_UNIT = 169;

// One object that gives columns: an element of the network (its object
// index, kind and key, and the output of its kind's extra-output row) or a
// groundwater object (its number; no row).
struct ExtraSource {
  int32_t idobj = 0;
  int32_t ksys = 0;
  std::string_view key;
  FixedText<23> name;
  const ExtraOutputColumns* columns = nullptr;
};

// Column heads and units of one extra output, and the objects that fill its
// columns in their order.
struct ExtraColumns {
  std::vector<ExtraSource> sources;
  std::vector<ResultText15> names;
  std::vector<ResultText15> units;
  bool allocated = false;
};

struct ExtraOutputState {
  ExtraColumns soil, crop, hru, storage, grw;  // CSOIL_, CCROP_, CHRU_, CSTORAGE_, CGRW_
  // The values of one source in the step.
  std::array<float, RESULT_NAMES_LIMIT> values{};
};

ExtraOutputState& extra_output_state();
void extra_output_reset();

// Each returns false when its column arrays cannot be had, or a description
// or series file cannot be opened (with message 53); true otherwise, also
// when its switch is off or it has no columns. `scenario` is the job's
// scenario number (0 when none).
bool SYS_OUTINIT_BOF(const SYSCONT& sys, int32_t scenario);
bool SYS_OUTINIT_CWR(const SYSCONT& sys, int32_t scenario);
bool SYS_OUTINIT_HRU(const SYSCONT& sys, int32_t scenario);
bool SYS_OUTINIT_GRW(const SYSCONT& sys, int32_t scenario);
bool SYS_OUTINIT_STR(const SYSCONT& sys, int32_t scenario);

// The extra outputs' part of a step: false when a value operation failed.
bool extra_outputs_step(const SYSCONT& sys, std::string_view date_text, DATE_VALUE date);

}  // namespace qx
