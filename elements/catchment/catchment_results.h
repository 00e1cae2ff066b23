// What a catchment contributes to the run's outputs: the columns of the main
// result series, of the soil-moisture output .BOF and of the conceptual
// storage output .STR (names and units for the headers, counts, the values
// of the step), the module-wide output flags and state-vector slots of the
// catchment's result keys, the number of its hydrotopes for the hydrotope
// outputs, and its two rows of the water-balance report.
//
// Every operation takes a catchment index (a slot of EZGCONT); an index
// outside the catchments read is no catchment and gives no columns, no
// values and no rows. Kind 1 elements reach these operations with index 0.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The catchment's result and state keys, in one numbering for both tables.
enum class EzgKey : int32_t {
  Q1ZU,
  NIE,
  NEF,
  TEM,
  ETP,
  ETA,
  INC,
  DEL,
  SCH,
  BOF,
  EXC,
  INF,
  INT,
  ITT,
  EXX,
  UIS,
  QOB,
  QUO,
  QNO,
  QIN,
  QIT,
  QBA,
  QGW,
  Q1AB,
  Q2AB,
  Q3AB,
  SNA,
  SNE,
  STA,
  IAQ,
  IDQ,
};
inline constexpr int32_t EZG_NKEYS = 31;

// The three-letter code of each key, at its EzgKey position.
inline constexpr std::array<std::string_view, EZG_NKEYS> EZG_KEY_CODES = {
    "1ZU", "NIE", "NEF", "TEM", "ETP", "ETA", "INC", "DEL", "SCH", "BOF", "EXC",
    "INF", "INT", "ITT", "EXX", "UIS", "QOB", "QUO", "QNO", "QIN", "QIT", "QBA",
    "QGW", "1AB", "2AB", "3AB", "SNA", "SNE", "STA", "IAQ", "IDQ"};

// The most main-result columns one catchment can have: 27 and one per
// further outlet.
inline constexpr int32_t EZG_MAIN_COLUMNS_BASE = 27;

struct CatchmentResultState {
  // Whether the run's result selection asks for the key (set by EZG_OUTFLAGS).
  std::array<bool, EZG_NKEYS> out_flag{};
  // The key's slot in the state vector, 1..150, 0 when the state table has
  // no such code (set by EZG_STATEIDX).
  std::array<int32_t, EZG_NKEYS> state_slot{};
};

// The module's flags and slots for writing: asking for them marks the
// columns the values take to be selected again at the next EZG_OUTVALUES
// (a caller that writes again after taking values asks again).
CatchmentResultState& catchment_result_state();
// The same for reading only.
const CatchmentResultState& catchment_result_flags();
void catchment_results_reset();

// The result selection's answer for an element kind ("EZG") and a key.
using ResultSelectionQuery = std::function<bool(std::string_view kind, std::string_view key)>;

// The output flag of each of the 29 result keys from the selection.
void EZG_OUTFLAGS(const ResultSelectionQuery& kind_has_state);
// The state slot of each of the 29 state keys from the current state table.
void EZG_STATEIDX();
inline bool EZG_OUTFLAG(EzgKey k) { return catchment_result_flags().out_flag[static_cast<size_t>(k)]; }
inline int32_t EZG_STATESLOT(EzgKey k) { return catchment_result_flags().state_slot[static_cast<size_t>(k)]; }

// --- Main result series ---------------------------------------------------------

// Names "       KEYS_NIE" and right-aligned units of the catchment's columns
// into entries 1.. of the lists; their number, or -1 (lists untouched) when
// the room is less than 27 plus the catchment's further outlets.
int32_t EZG_OUTPUT(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                   std::span<FixedText<15>> units);
int32_t EZG_NOUTVALUES(int32_t idx);
// The values of the step in the column order of EZG_OUTPUT; their number.
int32_t EZG_OUTVALUES(int32_t idx, std::span<float> values);

// --- Soil moisture (.BOF) ---------------------------------------------------------

// The run's soil output level L gives 3 columns below 2, 6 at 2, 9 from 3.
// The room reserved per catchment: 3 * L.
int32_t EZG_NOUTVALUES_SOIL(int32_t level);
int32_t EZG_OUTPUT_SOIL(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                        std::span<FixedText<15>> units, int32_t level);
int32_t EZG_OUTVALUES_SOIL(int32_t idx, std::span<float> values, int32_t level);

// --- Conceptual storages (.STR) -----------------------------------------------------

// The room reserved per catchment (26); four columns are named.
int32_t EZG_NOUTVALUES_STORAGE();
int32_t EZG_OUTPUT_STORAGE(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                           std::span<FixedText<15>> units);
int32_t EZG_OUTVALUES_STORAGE(int32_t idx, std::span<float> values);

// --- Hydrotope outputs --------------------------------------------------------------

// The number of the catchment's hydrotopes (its active ones after its start).
int32_t EZG_NHRU(int32_t idx);

// --- Water-balance report (.BLZ) -----------------------------------------------------

// The catchment's two rows (whole catchment, sealed part) with every sum
// times `factor`, then the rows of its hydrotopes. 0, the status of the
// first row write that failed, or the hydrotope rows' status.
int32_t EZG_BLZ(int32_t idx, int32_t unit, std::string_view delimiter, float factor);

}  // namespace qx
