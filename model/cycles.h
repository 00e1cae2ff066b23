// Annual, weekly and daily cycles: the numbered sets of factors by which
// element values, objective targets and control values are scaled by the
// time of year, the weekday and the hour.
//
// Annual cycles (JGG) hold up to 365 points dated by day and month in the
// reference year 1990 and are either step functions (a point's value holds
// up to the next point) or interpolated linearly between the points, cyclic
// over the year; an interpolated cycle is precomputed into one value per
// time step at the start of every run. Weekly cycles (WGG) hold seven
// factors for the weekday numbers 1 (Saturday) to 7 (Friday), daily cycles
// (TGG) 24 factors for the hours 0 to 23. Objects name cycles by number; the
// first cycle of a kind in slot order with that number is the one found, and
// 0 names none.
//
// The readers of <System>.JGG, .WGG and .TGG are in cycles_read.cpp, the run
// preparation and the look-ups in cycles_eval.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t JGG_MAXPOINTS = 366;  // room of a point list
inline constexpr int32_t JGG_TYP_INTERPOLATED = 1;
inline constexpr int32_t JGG_TYP_STEP = 2;

// Kind codes and the neutral factor.
constexpr int32_t GG_KIND_JGG() { return 1; }
constexpr int32_t GG_KIND_WGG() { return 2; }
constexpr int32_t GG_KIND_TGG() { return 3; }
constexpr float GG_NEUTRAL() { return 1.0f; }

// --- The calendar of the reference year ------------------------------------

// Hours from 1601-01-01 00:00 to 1990-01-01 00:00 (142079 days).
inline constexpr DATE_VALUE GG_JAN1_1990 = 142079.0 * 24.0;
// Day of the year 1990 (0-based) on which each month begins, and the
// month lengths of 1990.
inline constexpr std::array<int32_t, 13> GG_MONTH_FIRSTDAY = {0,   31,  59,  90,  120, 151, 181,
                                                              212, 243, 273, 304, 334, 365};
inline constexpr int32_t gg_days_of_month_1990(int32_t month) {
  return GG_MONTH_FIRSTDAY[static_cast<size_t>(month)] - GG_MONTH_FIRSTDAY[static_cast<size_t>(month - 1)];
}

// --- Records ------------------------------------------------------------------

// The per-run values of an interpolated annual cycle.
struct JGG_STEPTABLE {
  DATE_VALUE STARTDATUM = 0.0;  // date in 1990 of position 1
  std::vector<float> WERT;      // positions 1..steps+1 at [0..steps]
  int32_t ANZ = 0;              // positions filled
  // With monthly steps (or no step length) there is no table: the look-up
  // interpolates at its own date between these support values, the ones of
  // the run's start.
  bool direct = false;
  std::vector<float> support;
};

struct JGG_RECORD {
  std::unique_ptr<JGG_STEPTABLE> PSTEP;  // built by JGG_START for TYP 1
  std::vector<DATE_VALUE> RDATUM;        // support dates, points 1..ANZ at [0..ANZ-1]
  std::vector<float> WERT;               // support values
  int32_t ID = 0;                        // cycle number
  int32_t ANZ = 0;                       // number of points
  int32_t TYP = 0;                       // 1 interpolated, 2 step
  // Derived once at creation (the dates never change): for each day j of
  // 1990 (0..364, and 365 for 1 January 1991 00:00) the last point K with
  // RDATUM(K) on or before that day, 0 when none.
  std::array<int16_t, 366> point_of_day{};
  DATE_VALUE wrap_before = 0.0;  // RDATUM(ANZ) moved back 12 months
  DATE_VALUE wrap_after = 0.0;   // RDATUM(1) moved forward 12 months
};

struct WGG_RECORD {
  std::array<float, 7> WERT{};  // weekday numbers 1..7 at [0..6]
  int32_t ID = 0;
};

struct TGG_RECORD {
  std::array<float, 24> WERT{};  // hours 0..23
  int32_t ID = 0;
};

// Cycle number -> slot of the first cycle with that number. Every number a
// reader can produce (three columns) has a direct entry; any other number
// goes through a hash map.
class CycleIndex {
 public:
  static constexpr int32_t kDense = 999;
  int32_t find(int32_t number) const {
    if (number >= -kDense && number <= kDense) return dense_[static_cast<size_t>(number + kDense)];
    if (other_.empty()) return 0;
    auto it = other_.find(number);
    return it == other_.end() ? 0 : it->second;
  }
  // Files slot for number unless a lower slot has it already.
  void add(int32_t number, int32_t slot);
  // Sets the entry of number (0 removes it).
  void set(int32_t number, int32_t slot);
  void clear();

 private:
  std::array<int32_t, 2 * kDense + 1> dense_{};
  std::unordered_map<int32_t, int32_t> other_;
};

struct CyclesState {
  ObjectContainer<JGG_RECORD> JGGCONT;  // with its slot table JGG_ID
  ObjectContainer<WGG_RECORD> WGGCONT;  // WGG_ID
  ObjectContainer<TGG_RECORD> TGGCONT;  // TGG_ID
  CycleIndex jgg_index, wgg_index, tgg_index;
  // The run's time step, handed over before JGG_START.
  int32_t dtsec = 0;       // [s]
  bool monthstep = false;  // monthly steps
  float dt_h = 0.0f;       // [h] dtsec / 3600 in single precision
  // The date of the last JGG_START, from which a cycle whose values change
  // during the run's set-up rebuilds its per-run values.
  int32_t start_year = 0, start_month = 0, start_day = 0, start_hour = 0;
  bool started = false;
};

CyclesState& cycles_state();
// A count that moves on with every change of a cycle, of the slots or of
// the time step, and never goes back (not even with cycles_reset): a value
// evaluated from the cycles may be kept while the count stays the same.
uint64_t cycles_generation();
// Moves the count on; the routines of this module that change the cycles
// call it.
void cycles_changed();
// Releases everything and forgets the time step (the state of a new job).
void cycles_reset();

// --- Slots and records ------------------------------------------------------

bool GG_ALLOCATE(int32_t kind, int32_t n);
int32_t GG_FREESLOT(int32_t kind);
// Points: day list, month list and values, n of each. The dates are those of
// 1990 and must ascend (the reader checks them); each must exist.
bool JGG_CREATE(int32_t slot, int32_t number, int32_t n, int32_t typ, std::span<const int32_t> ITAG,
                std::span<const int32_t> IMON, std::span<const float> values);
bool WGG_CREATE(int32_t slot, int32_t number, int32_t n, std::span<const float> values);
bool TGG_CREATE(int32_t slot, int32_t number, int32_t n, std::span<const float> values);
bool JGG_SETVALUES(int32_t number, int32_t n, std::span<const int32_t> I4IDX, std::span<const double> R8GG);
// Point k of the first annual cycle with the number: key "D" moves its date
// to the month and day (its year and time of day kept), "X" or "Y" sets its
// value; nothing for another key or a point beyond the cycle's.
void JGG_SETPOINT(int32_t number, std::string_view key, int32_t k, int32_t day, int32_t month, float value);
// The month, day and value of every point of the annual cycle; the weekly
// cycle's 7 and the daily cycle's 24 factors (as many as the list holds).
// False when no cycle has the number.
bool JGG_GETPOINTS(int32_t number, int32_t unused, std::vector<int32_t>& months, std::vector<int32_t>& days,
                   std::vector<float>& values);
bool WGG_GETVALUES(int32_t number, std::span<float> values);
bool TGG_GETVALUES(int32_t number, std::span<float> values);
void GG_FREE();

// --- Readers (cycles_read.cpp) -----------------------------------------------

bool JGG_READ(int32_t unit, bool& error);
bool WGG_READ(int32_t unit, bool& error, bool& warning);
bool TGG_READ(int32_t unit, bool& error, bool& warning);

// --- Run preparation and look-ups (cycles_eval.cpp) ----------------------------

// The run's step length in seconds and the monthly-step switch.
void cycles_set_time_step(int32_t dtsec, bool monthstep);
bool JGG_START(int32_t year, int32_t month, int32_t day, int32_t hour);
// The preparation of the annual cycle in one slot, as JGG_START makes it for
// every slot (true for a step cycle and an empty slot).
bool JGG_PREPARE(int32_t slot, int32_t year, int32_t month, int32_t day, int32_t hour);
// Builds the per-run values of the interpolated cycle with the number again
// from the date of the last JGG_START, after its values were changed; true
// also when there is nothing to rebuild (a step cycle, no start yet).
bool JGG_REBUILD(int32_t number);

int32_t JGG_FIND(int32_t number);
int32_t WGG_FIND(int32_t number);
int32_t TGG_FIND(int32_t number);
bool JGG_EXISTS(int32_t number);
bool WGG_EXISTS(int32_t number);
bool TGG_EXISTS(int32_t number);
const JGG_RECORD* JGG_GET(int32_t number);
const WGG_RECORD* WGG_GET(int32_t number);
const TGG_RECORD* TGG_GET(int32_t number);

float JGG_GETFACTOR(int32_t number, int32_t month, int32_t day, int32_t hour);
float WGG_GETFACTOR(int32_t number, int32_t weekday);
float TGG_GETFACTOR(int32_t number, int32_t hour);
float JGG_GETVALUE(float value, int32_t month, int32_t day, int32_t weekday, int32_t hour, int32_t jgg,
                   int32_t wgg, int32_t tgg);

}  // namespace qx
