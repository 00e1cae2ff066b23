// Simulation maxima: per flow-network element the largest inflow, outflows
// of its three outlets, volume (with the water level at that volume), the
// date of the main value's maximum and, for routing reaches, the volume of
// inflow above a base discharge; the same maxima within date blocks
// (hydrological years from 1 November), which close into the maxima file.
//
// Slot i belongs to element i. Every value pair holds the current value at
// index 0 and the committed value at index 1: an update compares with the
// committed maximum and writes the current one, the commit of the step
// copies current into committed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

using MaxPair = std::array<float, 2>;                // [0] current, [1] committed
using MaxOutletPairs = std::array<MaxPair, 3>;       // [outlet][current/committed]
using MaxText15 = FixedText<15>;

struct MAXRECORD {
  MaxPair QZU{};
  MaxOutletPairs QAB{};
  MaxPair VOL{};
  MaxPair WSP{};
  MaxPair QBAS{};
  MaxPair PSIM{};
  MaxPair FLOODVOL{};
  float FLOODQBASE = 0.0f;
  MaxPair QZU_DATEBLOCK{};
  MaxOutletPairs QAB_DATEBLOCK{};
  MaxPair VOL_DATEBLOCK{};
  MaxPair WSP_DATEBLOCK{};
  int32_t ELEMKIND = 0;
  FixedText<4> ELEMKEY;
  std::array<DateText17, 2> MAXDAT;
  std::array<DateText17, 2> MAXDAT_DATEBLOCK;
  FixedText<3> MAINCODE;
};

struct MaximaState {
  int32_t n = 0;
  ObjectContainer<MAXRECORD> MAXCONT;  // slot i is element i
  int32_t SIMBLOCK = 13;
  DateText17 STARTTEXT;
  DateText17 BLOCKDATE;
  // BLOCKDATE as a date value, kept with it so that the time loop can test
  // the block without a date text per step; block_valid is false when the
  // text is no date.
  DATE_VALUE block_value = 0.0;
  bool block_valid = false;
  DateText17 closed_block_date;  // the block just closed
  bool started = false;          // MAX_START has run in this job
  bool wmx_switch = false;

  // The maxima file.
  int32_t WMX_NCOL = 0;
  bool wmx_open = false;  // the header was written and the file is open
  std::vector<MaxText15> MAX_CHEAD_ALLOC;
  std::vector<MaxText15> MAX_CUNIT_ALLOC;
  std::vector<float> MAX_R4VAL_ALLOC;
  std::string row;  // one record line, reused
};

MaximaState& maxima_state();
void maxima_reset();

// Unit of the maxima file.
inline constexpr int32_t WMX_UNIT = 162;

// The number of outlets whose outflows the per-step results hand to
// MAX_UPDATE for an element kind: 3 for kinds 1, 2 and 10, 2 for 3, 5, 7 and
// 8, 1 for 6, 0 for every other kind (never updated).
int32_t max_outlets_of_kind(int32_t ksys);

bool MAX_ALLOCATE(int32_t n);
int32_t MAX_NEWID();
bool MAX_CREATE(int32_t slot, std::string_view key, int32_t kind);
MAXRECORD* MAX_GET(int32_t i);
bool MAX_SETFLOODQBASE(int32_t i, std::string_view key, float value);
void MAX_SETSIMBLOCK(int32_t value);

// Starts the maxima of a run and writes the header of the maxima file.
bool MAX_START(int32_t variation_id, int32_t simulation_id, std::string_view start_text,
               std::string_view SIMBEGINN, std::string_view wmx_file_name, std::string_view creation_stamp,
               bool wmx_switch);
void MAX_RESETBLOCK();

// One element's update for one step. `outflows` are those of outlets 1 to 3
// (k of them are compared); `main_outlet` is 1 for every kind.
void MAX_UPDATE(MAXRECORD* rec, int32_t step_seconds, std::string_view date, float inflow, int32_t k,
                const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level);
// Only the block comparisons of an update.
void MAX_UPDATEBLOCK(MAXRECORD* rec, std::string_view date, float inflow, int32_t k,
                     const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level);
bool MAX_COMMIT();
bool MAX_RESTORE();
// Checks, with the date of the next step, whether the current block closes.
void MAX_STEPDATE(std::string_view CAKTDATUM);
// The same with the next step's date value (none when the date is no date),
// for the time loop: no date text is formed or read.
void max_stepdate_at(std::optional<DATE_VALUE> next);
void MAX_FREE();

}  // namespace qx
