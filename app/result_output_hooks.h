// The operations of other subsystems that the result output calls besides
// the element-kind table (whose extra-output rows give the soil, crop-water,
// hydrotope and storage outputs of the kinds that have them, and whose
// capacity rows the maxima report asks): the groundwater module and the
// control, temperature and water-quality outputs. The program fills the slots at
// start-up with the operations of the modules that are built; an empty slot
// means the operation is not offered: it gives no columns and no values, and
// a sub-model output whose switch is on fails with an error naming it.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

using ResultName15 = FixedText<15>;

// Names and units of an object's result values from the first entry of the
// two lists on; the number of names (negative on failure).
using ResultNamesOp = std::function<int32_t(int32_t idobj, std::string_view key, int32_t limit,
                                            std::span<ResultName15> names, std::span<ResultName15> units)>;
using ResultCountOp = std::function<int32_t(int32_t idobj)>;
// The object's values of the step into the buffer; their number.
using ResultValuesOp = std::function<int32_t(int32_t idobj, std::span<float> values)>;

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

struct ResultOutputHooks {
  // Groundwater objects 1..GRW_COUNT, and the storage of groundwater elements.
  std::function<int32_t()> GRW_COUNT;
  std::function<int32_t()> GRW_NOUTVALUES;
  // Names and units of object n and the object's name.
  std::function<int32_t(int32_t n, int32_t limit, std::span<ResultName15> names, std::span<ResultName15> units,
                        FixedText<23>& object_name)>
      GRW_OUTPUT;
  ResultValuesOp GRW_OUTVALUES;
  ResultCountOp GRW_NOUTVALUES_STORAGE;
  ResultNamesOp GRW_OUTPUT_STORAGE;
  ResultValuesOp GRW_OUTVALUES_STORAGE;
  // Sub-model outputs: set-up at the output initialisation, values per step.
  std::function<bool(const SubmodelOutputArgs& args)> KTR_OUTPUT;
  std::function<bool(const SubmodelOutputArgs& args)> TEMP_OUTPUT;
  std::function<bool(const SubmodelOutputArgs& args)> QUAL_OUTPUT;
  std::function<bool(int32_t unit, DATE_VALUE date, std::string_view date_text)> KTR_OUTVALUES;
  std::function<bool(DATE_VALUE date, std::string_view date_text)> TEMP_OUTVALUES;
  std::function<bool(DATE_VALUE date, std::string_view date_text, int32_t dt_sec)> QUAL_OUTVALUES;
  // The hypolimnion values of layered reservoirs, after the temperatures;
  // the set-up's result does not change the result output's.
  std::function<bool(const SubmodelOutputArgs& args)> TEMP_OUTPUT_HYPO;
  std::function<bool(DATE_VALUE date, std::string_view date_text)> TEMP_OUTVALUES_HYPO;
};

ResultOutputHooks& result_output_hooks();
void result_output_hooks_reset();

}  // namespace qx
