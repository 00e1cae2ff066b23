// What the inflow elements call of the water-quality module: the substance
// number of a code while the file is read, the reference of each substance
// at the start, and its concentration or load at every step. The inflow
// module owns the table; app fills the slots when the quality module is
// built. The inflow element calls them only while the run computes water
// quality.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

struct InflowQualityOps {
  // The number of the substance whose code is `code` (trailing blanks
  // ignored, case counting), 0 when none.
  int32_t (*QUALPAR_FIND_KNG)(std::string_view code) = nullptr;
  // Substance s of element e (its position in the flow network) takes its
  // input from the referenced element and outlet.
  void (*QUAL_SETREFERENCE)(int32_t s, int32_t e, int32_t ref_element, int32_t ref_outlet) = nullptr;
  // The concentration [mg/l] or the load [kg/s] of substance s at outlet k
  // of element e over a step of dt seconds with the discharge q [m3/s].
  void (*QUAL_SETCONC)(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float concentration) = nullptr;
  void (*QUAL_SETLOAD)(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float load) = nullptr;
};

InflowQualityOps& inflow_quality_ops();
void inflow_quality_ops_reset();

}  // namespace qx
