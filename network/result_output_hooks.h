// The further outputs that the result output calls besides the element-kind
// table (whose extra-output rows give the soil, crop-water, hydrotope and
// storage outputs of the kinds that have them, and whose capacity rows the
// maxima report asks) and the groundwater's row of module-wide objects
// (whose columns give the groundwater output): the control, temperature,
// hypolimnion and water-quality outputs, one row each. The program adds the
// rows of the modules that are built at start-up; a row whose set-up is
// missing while its switch is on fails the result output with an error
// naming it, unless the row is optional.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

using ResultName15 = FixedText<15>;

// What the control, temperature and water-quality outputs get to set up
// their own result objects and files.
struct SubmodelOutputArgs {
  int32_t unit = 0;
  std::string_view run_stamp;
  int32_t per_record = 1;
  bool binary = false;
  bool semicolon = false;
  std::string_view sim_start, sim_end, zre_start, zre_end;  // internal date texts
  int32_t step_minutes = 0;
  int32_t sysvar_id = 0, sim_id = 0;
  std::string_view title, comment1, comment2, system_name, variant_name;
  int32_t decimals = 1;
};

// The units of the further outputs.
inline constexpr int32_t KTR_RESULT_UNIT = 141;
inline constexpr int32_t TEMP_RESULT_UNIT = 164;
inline constexpr int32_t HYPO_RESULT_UNIT = 170;
inline constexpr int32_t QUAL_RESULT_UNIT = 280;

// When a further output is set up or written: while the controls are on,
// while the run has a temperature file, while temperatures are computed (an
// update may have switched them off), while water quality is computed.
enum class SubmodelSwitch { controls, temperature_file, temperature_computed, quality };

// One further output of the result output: set up at the output
// initialisation on its unit, its values written after the main series and
// the extra outputs in every step, and its files closed at the end of the
// job. The rows are set up and written in the order of SubmodelOutput.
struct SubmodelOutputRow {
  std::string_view name;  // the set-up operation's name, for the error when it is missing
  int32_t unit = 0;
  SubmodelSwitch setup_on = SubmodelSwitch::controls;
  SubmodelSwitch values_on = SubmodelSwitch::controls;
  // A row that is only offered: its set-up may be missing or fail without
  // failing the result output.
  bool optional = false;
  std::function<bool(const SubmodelOutputArgs& args)> setup;
  std::function<bool(int32_t unit, DATE_VALUE date, std::string_view date_text, int32_t dt_sec)> values;
  // Closes the row's files at the end of the job (while its set-up switch is on).
  std::function<void()> end;
};

enum class SubmodelOutput : int32_t { controls = 0, temperature, quality, hypolimnion, COUNT };

struct ResultOutputHooks {
  ResultOutputHooks() {
    using enum SubmodelSwitch;
    const auto row = [this](SubmodelOutput o, std::string_view name, int32_t unit, SubmodelSwitch setup_on,
                            SubmodelSwitch values_on, bool optional) {
      SubmodelOutputRow& r = (*this)[o];
      r.name = name;
      r.unit = unit;
      r.setup_on = setup_on;
      r.values_on = values_on;
      r.optional = optional;
    };
    row(SubmodelOutput::controls, "KTR_OUTPUT", KTR_RESULT_UNIT, controls, controls, false);
    row(SubmodelOutput::temperature, "TEMP_OUTPUT", TEMP_RESULT_UNIT, temperature_file, temperature_computed, false);
    row(SubmodelOutput::quality, "QUAL_OUTPUT", QUAL_RESULT_UNIT, quality, quality, false);
    row(SubmodelOutput::hypolimnion, "TEMP_OUTPUT_HYPO", HYPO_RESULT_UNIT, temperature_computed,
        temperature_computed, true);
  }
  std::array<SubmodelOutputRow, static_cast<size_t>(SubmodelOutput::COUNT)> rows;
  SubmodelOutputRow& operator[](SubmodelOutput o) { return rows[static_cast<size_t>(o)]; }
};

ResultOutputHooks& result_output_hooks();
void result_output_hooks_reset();

}  // namespace qx
