// The result output of a run: its set-up before the first step
// (SYS_OUTINIT: the columns of the main series from the element kinds, the
// series file, its description, the extra and sub-model outputs and the
// start of every result object) and the hand-over of every step's values
// (SYS_OUTSTEP).
//
// Units: 161 the description while it is written, 163 the main series,
// 165 to 169 the extra outputs, 141 controls, 164 temperatures, 170 the
// hypolimnion values of the layered reservoir model, 280 water quality.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/result_description.h"
#include "timeseries/result_files.h"
#include "network/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

struct ELEMENT_RECORD;

inline constexpr int32_t WELINFO_UNIT = 161;
inline constexpr int32_t WEL_UNIT = 163;

struct ResultOutputState {
  std::vector<ResultText15> CWEL_ALLOC;    // column heads of the main series
  std::vector<ResultText15> CUNITS_ALLOC;  // column units
  bool columns_allocated = false;
  int32_t NCOL = 0;
  // Work lists of one element.
  std::array<ResultText15, RESULT_NAMES_LIMIT> TXT;
  std::array<ResultText15, RESULT_NAMES_LIMIT> TXTUNITS;
  std::array<float, RESULT_NAMES_LIMIT> values{};
  // The values of a step's elements beyond the room of the series' own
  // values (as many as any element gives): at the same column, NCOL plus
  // that room long, copied into the series' values after the step's walk.
  std::vector<float> row;
  // The elements of the step whose values wait for their finiteness test.
  struct PendingValues {
    const ELEMENT_RECORD* element = nullptr;
    const float* values = nullptr;
    int32_t count = 0;
  };
  std::vector<PendingValues> pending;
};

ResultOutputState& result_output_state();
// Releases the column arrays (the end-of-run reset).
void result_output_reset();

struct SYSCONT;

// Whether a further output's switch is on in the run of the system.
bool submodel_switch_on(SubmodelSwitch on, const SYSCONT& sys);

// Sets up every result output of the run. `scenario` is the job's scenario
// number from the command line (0 when none).
bool SYS_OUTINIT(int32_t sysidx, int32_t scenario);

// Hands the values of one step to every result object. The date text is
// DD.MM.YYYY HH:MM. False when a value operation failed or an element gave
// more values than its columns.
bool SYS_OUTSTEP(int32_t sysidx, std::string_view date_text, DATE_VALUE date);

}  // namespace qx
