// Balance objects: for every element marked for balancing, the extremes and
// time sums of its volume, water level, inflow, outflows and release
// functions over a run, and its deficits against the targets of its
// objectives; and the rows that the water-balance report prints of them.
//
// Three containers: balance records (one per balanced element), function
// records (one per release function of a balanced reservoir) and target
// records (one per objective of a balanced element). The function and
// target records of one balance record occupy consecutive slots.
//
// Every statistic is a pair: index 1 the step value, recomputed from index 2
// in every pass; index 2 the saved value, set once per step by BIL_SAVESTEP.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

using BilDate = FixedText<14>;  // YYYYMMDD HH:MM

struct BIL_RECORD {
  std::array<double, 2> VSUM{};                             // sum of DT x volume [s m3]
  std::array<double, 2> WSPSUM{};                           // sum of DT x level [s m]
  std::array<double, 2> VMIN{}, VMAX{};                     // [m3]
  std::array<double, 2> WSPMAX{}, WSPMIN{};                 // [m]
  std::array<double, 2> QZUMAX{}, QZUMIN{};                 // [m3/s]
  std::array<double, 2> QZUSUM{};                           // [m3]
  std::array<std::array<double, 2>, 3> QABMAX{}, QABMIN{};  // [outlet-1][k] [m3/s]
  // [0]: net time sum of the release functions that feed no outlet; [1..3]
  // the outlets [m3].
  std::array<std::array<double, 2>, 4> QABSUM{};
  int32_t IBFKT = 0;
  int32_t NBFKT = 0;
  int32_t IBSOLL = 0;
  int32_t NBSOLL = 0;
  int32_t KSYS = 0;
  std::array<BilDate, 2> VMINDAT, VMAXDAT, WSPMAXDAT, WSPMINDAT, QZUMAXDAT, QZUMINDAT;
  std::array<std::array<BilDate, 2>, 3> QABMAXDAT, QABMINDAT;
  FixedText<4> KENSYS;
};

struct BFKT_RECORD {
  std::array<float, 2> QFKTMAX{}, QFKTMIN{};  // [m3/s]
  std::array<float, 2> QFKTSUM{};             // [m3]
  int32_t IPOSFKT = 0;
  int32_t IABNR = 0;
  std::array<BilDate, 2> QFKTMAXDAT, QFKTMINDAT;
};

struct BSOLL_RECORD {
  std::array<std::array<float, 2>, 2> FEHL{};          // [target-1][k] deficit x DT
  std::array<std::array<int32_t, 2>, 2> FEHLZEIT{};    // [target-1][k] [min]
  std::array<std::array<int32_t, 2>, 2> FEHLINTERV{};  // [target-1][k] steps
  int32_t IPOSSOLL = 0;
};

struct BalanceState {
  ObjectContainer<BIL_RECORD> BILCONT;
  ObjectContainer<BFKT_RECORD> BFKTCONT;
  ObjectContainer<BSOLL_RECORD> BSOLLCONT;
  int32_t nsoll_ids = 0;  // target identifiers taken
  // State-vector slots of "VOL" and "WSP" (0: not in the state table, read 0.0).
  int32_t slot_vol = 0;
  int32_t slot_wsp = 0;
};
BalanceState& balance_state();
void balances_reset();

// --- Containers and building ----------------------------------------------------

bool BIL_ALLOCATE(int32_t n);
bool BFKT_ALLOCATE(int32_t n);
bool BSOLL_ALLOCATE(int32_t n);
int32_t BIL_NEWSLOT();
int32_t BFKT_NEWSLOT();
int32_t BSOLL_NEWSLOT();
bool BFKT_CREATE(int32_t slot, int32_t position, int32_t outlet);
bool BSOLL_CREATE(int32_t slot, int32_t objective);
bool BIL_CREATE(int32_t slot, int32_t kind, std::string_view key, std::span<const int32_t> outlets,
                std::span<const int32_t> objectives);
// The balance object of one element: its slot, or 0 (error set).
int32_t BIL_BUILD(int32_t kind, std::string_view key, int32_t nfun, std::span<const int32_t> outlets, int32_t nobj,
                  bool& error);
BIL_RECORD* BIL_GET(int32_t slot);
BFKT_RECORD* BFKT_GET(int32_t slot);
BSOLL_RECORD* BSOLL_GET(int32_t slot);
int32_t BIL_COUNT();
// The state-vector slots of "VOL" and "WSP".
void BIL_REGISTER_KEYS();
void BIL_FREE();

// --- Run ------------------------------------------------------------------------

bool BIL_START(std::string_view date);
// One element in one pass (the element's state vector published).
bool BIL_STEP(int32_t slot, std::string_view date, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              int32_t DT, float tol, bool objectives, float inflow, int32_t n_outlets,
              std::span<const float> outflows);
bool BIL_SAVESTEP();
bool BIL_RESTORESTEP();

// --- Rows of the water-balance report ----------------------------------------
// Every row: "+", the separator, the cells each closed by the separator.

void BIL_REPORT(int32_t bil, int32_t unit, std::string_view key, double start_volume, double end_volume,
                std::string_view sep);
void BIL_REPORT_BALANCE(int32_t bil, int32_t unit, std::string_view key, int32_t n, int32_t n_outlets,
                        double start_volume, double end_volume, double inflow_sum, double outflow_sum,
                        double surface_sum, std::string_view sep);
void BIL_REPORT_LEVEL(int32_t bil, int32_t unit, std::string_view key, int32_t n_outlets,
                      std::span<const int32_t> downstream, int64_t minutes, std::string_view sep);
void BIL_REPORT_FLOWS(int32_t bil, int32_t unit, std::string_view key, int32_t n_outlets,
                      std::span<const int32_t> downstream, int64_t minutes, std::string_view sep);
void BIL_REPORT_FUNCTIONS(int32_t bil, int32_t unit, std::string_view key, int32_t m,
                          std::span<const FixedText<3>> kenfun, int64_t minutes, std::string_view sep);
void BIL_REPORT_TARGETS(int32_t bil, int32_t unit, std::string_view key, int32_t dtsec, int64_t minutes,
                        int32_t m, std::span<const FixedText<3>> kenfun, std::span<const int32_t> iabnr,
                        std::string_view sep);

}  // namespace qx
