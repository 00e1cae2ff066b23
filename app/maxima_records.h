// The records of the simulation maxima and the module's state, which the
// maxima (app/sim_maxima.h) keep and the maxima file (app/maxima_file.h)
// writes.
//
// Slot i belongs to element i. Every value pair holds the current value at
// index 0 and the committed value at index 1. Whatever writes a current
// value marks the record pending (app/sim_maxima.h: max_mark_pending), which
// also lists it for the commit.
#pragma once
#include <array>
#include <cstdint>
#include <string>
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
  // Set by every write of a current value that may leave it unlike its
  // committed one (`flood_pending` where only the flood volume was
  // written); the commit copies only such records, or only their flood
  // volume, and clears them.
  bool pending = false;
  bool flood_pending = false;
  // In the list of flood records (MaxPendingList::flood): the commit copies
  // its flood volume every step, so a write of it needs no mark.
  bool flood_listed = false;
};

// The records to commit: those that became pending since the last commit,
// each once (a record is listed while `pending` or `flood_pending` is set).
// With `all` the commit walks every record instead (after a change of the
// layout, a start, or a list without room); the list is then never read,
// so it never holds a record of an earlier layout.
// The records whose flood volume the step results sum (main value the
// inflow, kind with a flood volume) are kept apart in `flood`, made by the
// commit that walks every record.
struct MaxPendingList {
  std::vector<MAXRECORD*> at;  // room for every record
  size_t n = 0;
  bool all = true;
  std::vector<MAXRECORD*> flood;  // room for every record
  size_t n_flood = 0;
};
inline MaxPendingList g_max_pending;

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
  bool block_steps = false;      // the block in progress holds a committed step
  uint64_t layout = 0;           // number of the records' layout (app/sim_maxima.h: max_layout)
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

}  // namespace qx
