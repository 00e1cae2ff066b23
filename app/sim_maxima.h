// Simulation maxima: per flow-network element the largest inflow, outflows
// of its three outlets, volume (with the water level at that volume), the
// date of the main value's maximum and, for routing reaches, the volume of
// inflow above a base discharge; the same maxima within date blocks
// (hydrological years from 1 November), which close into the maxima file.
//
// The records (app/maxima_records.h): an update compares with the committed
// maximum and writes the current one, the commit of the step copies current
// into committed.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/maxima_records.h"
#include "timeseries/date_value.h"

namespace qx {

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
// The other form of the update: the flood volume is summed for every element
// whose main value is "1ZU" (urban areas too), not for routing reaches only.
void max_update_floods_everywhere(MAXRECORD* rec, int32_t step_seconds, std::string_view date, float inflow,
                                  int32_t k, const std::array<float, 3>& outflows, int32_t main_outlet,
                                  double volume, float level);
// Only the block comparisons of an update.
void MAX_UPDATEBLOCK(MAXRECORD* rec, std::string_view date, float inflow, int32_t k,
                     const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level);
// The main value of a record, decided by its code ("1ZU", "QAB", "VOL").
enum class MaxMain : uint8_t { none, inflow, outflow, volume };
MaxMain max_main_of(const MAXRECORD& r);

// The number of the records' layout: it changes whenever records are
// allocated, created, released or reset, so that a pointer to a record kept
// with it stays valid while the number does.
uint64_t max_layout();

// Lists a record of the maxima (one of MAX_GET) for the commit.
[[gnu::always_inline]] inline void max_pending_add(MAXRECORD& r) {
  MaxPendingList& l = g_max_pending;
  if (l.n < l.at.size()) {
    l.at[l.n++] = &r;
  } else {
    l.all = true;
  }
}
// What every write of a current value does: marks the record, listing it
// for the commit once.
[[gnu::always_inline]] inline void max_mark_pending(MAXRECORD& r) {
  if (!r.pending) {
    if (!r.flood_pending) max_pending_add(r);
    r.pending = true;
  }
}
[[gnu::always_inline]] inline void max_mark_flood_pending(MAXRECORD& r) {
  if (!r.flood_pending) {
    if (!r.pending) max_pending_add(r);
    r.flood_pending = true;
  }
}

// The outflows of k outlets and the inflow against the committed maxima, no
// date (parts of max_update_main).
[[gnu::always_inline]] inline void max_update_outlet(MAXRECORD& r, size_t j, float q) {
  if (q > r.QAB[j][1]) {
    r.QAB[j][0] = q;
    max_mark_pending(r);
  }
  if (q > r.QAB_DATEBLOCK[j][1]) {
    r.QAB_DATEBLOCK[j][0] = q;
    max_mark_pending(r);
  }
}
// The outlets one by one, each with its own fields (k below 0 compares none,
// above 3 all three).
[[gnu::always_inline]] inline void max_update_outflows(MAXRECORD& r, int32_t k,
                                                     const std::array<float, 3>& outflows) {
  if (k >= 1) max_update_outlet(r, 0, outflows[0]);
  if (k >= 2) max_update_outlet(r, 1, outflows[1]);
  if (k >= 3) max_update_outlet(r, 2, outflows[2]);
}
// The same where outlet `main_outlet` is the main value: its new maxima
// also take the date (a text, or the date field itself, which is copied
// whole).
template <typename Date>
[[gnu::always_inline]] inline void max_update_main_outlet(MAXRECORD& r, size_t j, float q, bool is_main,
                                                        const Date& date) {
  if (q > r.QAB[j][1]) {
    r.QAB[j][0] = q;
    if (is_main) r.MAXDAT[0] = date;
    max_mark_pending(r);
  }
  if (q > r.QAB_DATEBLOCK[j][1]) {
    r.QAB_DATEBLOCK[j][0] = q;
    if (is_main) r.MAXDAT_DATEBLOCK[0] = date;
    max_mark_pending(r);
  }
}
[[gnu::always_inline]] inline void max_update_inflow(MAXRECORD& r, float inflow) {
  if (inflow > r.QZU[1]) {
    r.QZU[0] = inflow;
    max_mark_pending(r);
  }
  if (inflow > r.QZU_DATEBLOCK[1]) {
    r.QZU_DATEBLOCK[0] = inflow;
    max_mark_pending(r);
  }
}

// The update with the record's main value and whether its flood volume is
// summed decided beforehand (`flood` only with the inflow as main value):
// what MAX_UPDATE does with them. `date`: the date text, or a date field of
// 17 characters (DateText17), which the maxima copy whole.
template <typename Date>
[[gnu::always_inline]] inline void max_update_main(MAXRECORD& r, MaxMain main, bool flood, int32_t step_seconds,
                                                 const Date& date, float inflow, int32_t k,
                                                 const std::array<float, 3>& outflows, int32_t main_outlet,
                                                 double volume, float level) {
  switch (main) {
    case MaxMain::inflow:
      if (flood) {
        const float v =
            r.FLOODVOL[1] + static_cast<float>(step_seconds) * std::max(inflow - r.FLOODQBASE, 0.0f) / 1000.0f;
        r.FLOODVOL[0] = v;
        // Bit for bit: -0 and +0 differ, NaN differs from itself.
        if (!r.flood_listed && std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(r.FLOODVOL[1]))
          max_mark_flood_pending(r);
      }
      if (inflow > r.QZU[1]) {
        r.MAXDAT[0] = date;
        r.QZU[0] = inflow;
        max_mark_pending(r);
      }
      if (inflow > r.QZU_DATEBLOCK[1]) {
        r.MAXDAT_DATEBLOCK[0] = date;
        r.QZU_DATEBLOCK[0] = inflow;
        max_mark_pending(r);
      }
      max_update_outflows(r, k, outflows);
      break;
    case MaxMain::outflow:
      if (k >= 1) max_update_main_outlet(r, 0, outflows[0], main_outlet == 1, date);
      if (k >= 2) max_update_main_outlet(r, 1, outflows[1], main_outlet == 2, date);
      if (k >= 3) max_update_main_outlet(r, 2, outflows[2], main_outlet == 3, date);
      max_update_inflow(r, inflow);
      break;
    case MaxMain::volume:
      if (volume > static_cast<double>(r.VOL[1])) {
        r.MAXDAT[0] = date;
        r.VOL[0] = static_cast<float>(volume);
        r.WSP[0] = level;
        max_mark_pending(r);
      }
      if (volume > static_cast<double>(r.VOL_DATEBLOCK[1])) {
        r.MAXDAT_DATEBLOCK[0] = date;
        r.VOL_DATEBLOCK[0] = static_cast<float>(volume);
        r.WSP_DATEBLOCK[0] = level;
        max_mark_pending(r);
      }
      max_update_outflows(r, k, outflows);
      max_update_inflow(r, inflow);
      break;
    case MaxMain::none:
      break;
  }
}

bool MAX_COMMIT();
bool MAX_RESTORE();
// Checks, with the date of the next step, whether the current block closes.
void MAX_STEPDATE(std::string_view CAKTDATUM);
// The same with the next step's date value (none when the date is no date),
// for the time loop: no date text is formed or read.
void max_stepdate_at(std::optional<DATE_VALUE> next);
// The end of a run: the block in progress, when it holds a step, closes
// and is written like any other (date blocks only).
void max_close_last_block();
void MAX_FREE();

}  // namespace qx
