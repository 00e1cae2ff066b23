// Storage basins (element kind 5): a storage with a storage curve and up to
// two release functions, read from the basins file <System>.BEK, started
// every run, stepped in every pass by the storage solver, with results,
// states and the values the reports read.
//
// The basins file holds per basin one basin line (key, mode, capacity,
// number of release functions, start content), its storage curve and its
// release-function lines; the layouts are in basin_read.cpp and the README.
//
// Volumes of the record are in m3, the volume sums in thousand m3,
// discharges in m3/s. Per-function arrays hold functions 1..2 at [0..1].
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "network/element_kinds.h"

namespace qx {

struct StorageTables;

inline constexpr int32_t BEK_FILE_UNIT = 15;      // <System>.BEK while the system is read
inline constexpr int32_t BEK_MAXFUN = 2;          // release functions of a basin
inline constexpr int32_t BEK_MAXCURVE = 200;      // points of a storage curve
inline constexpr int32_t BEK_MAXTABLE = 400;      // points of a function table
inline constexpr int32_t BEK_STRUCT_ROWS = 18;    // rows of a structure table
inline constexpr int32_t BEK_STRUCT_POINTS = 21;  // points of a structure-based table, extended
inline constexpr double BEK_MAXSLOPE = 57.0;      // steepest scaled segment of a release table
inline constexpr int32_t BEK_PROPOSAL_UNIT = 9943;  // the proposal file of a too steep table
inline constexpr std::string_view BEK_TEXT = "BEK ";
inline constexpr std::string_view BEK_PROPOSAL_FILE = "$$$Fkt.ERR";

// Sources of a release function's table.
inline constexpr int32_t BEK_SOURCE_TABLE = 1;  // its own table of the functions file
inline constexpr int32_t BEK_SOURCE_WEIR = 3;
inline constexpr int32_t BEK_SOURCE_PIPE = 4;

// The volume-discharge table of a structure-based function with the inputs
// it was built from: a step rebuilds it only when one of them changed.
struct BekStructureTable {
  bool valid = false;
  float HoMin = 0.0f, HoMax = 0.0f;
  float downstream = 0.0f;  // the downstream control's value (0 without control)
  double content = 0.0;     // the content, when a level <= 0 made it a volume of the table
  double VOLMAX = 0.0;
  int32_t n = 0;
  std::array<double, BEK_STRUCT_POINTS> X{}, Y{}, M{};
};

// One basin.
struct BEK_RECORD {
  std::array<double, 2> VOLBEK{};  // [m3] (0) end of the latest pass, (1) start of the step
  double VOLMAX = 0.0;             // [m3] capacity
  double VOLSTART = 0.0;           // [m3] start content
  double QZU = 0.0;                // [m3/s] inflow of the step
  std::array<double, 2> VOLZU{};       // [1000 m3] summed inflow, (0) current, (1) start of the step
  std::array<double, 2> VOLAB{};       // [1000 m3] summed release of the functions with an outlet
  std::array<double, 2> VOLSURFACE{};  // [1000 m3] always 0
  int32_t FKNLID = 0;  // storage curve; 0 none
  int32_t NPRE = 1;
  int32_t NFUN = 0;
  std::array<int32_t, BEK_MAXFUN> IABSYS{};   // outlet 1 or 2; 0 none
  std::array<int32_t, BEK_MAXFUN> SKALTYP{};  // 3 weir, 4 pipe outlet, else its own table
  std::array<int32_t, BEK_MAXFUN> FKTID{};    // function of its own table; 0 none
  std::array<int32_t, BEK_MAXFUN> FKTTMPID{};  // the function request it was filed as; 0 none
  std::array<int32_t, BEK_MAXFUN> KTRID{};
  std::array<int32_t, BEK_MAXFUN> HYAID{};
  std::array<int32_t, BEK_MAXFUN> VORZ{};
  std::array<float, BEK_MAXFUN> FKTQAB{};  // [m3/s]
  FixedText<4> KENSYS;
  std::array<FixedText<3>, BEK_MAXFUN> KENFUN{};
  std::array<BekStructureTable, BEK_MAXFUN> structure{};
};

// The result part's flags and slots of the keys "VOL", "WSP", "1ZU".
inline constexpr int32_t BEK_NKEYS = 3;
inline constexpr std::array<std::string_view, BEK_NKEYS> BEK_KEYS{"VOL", "WSP", "1ZU"};

struct BasinState {
  ObjectContainer<BEK_RECORD> BEKCONT;  // its identifier table is BEK_KNG
  int32_t NBEK = 0;
  int32_t NBEKUSED = 0;
  std::array<bool, BEK_NKEYS> out_flag{};
  std::array<int32_t, BEK_NKEYS> state_slot{};
  std::array<float, BEK_MAXFUN> fun_q{};  // the function discharges of the basin at hand
};
BasinState& basin_state();
void basin_reset();

// --- Data and input --------------------------------------------------------------
bool BEK_ALLOCATE(int32_t n);
int32_t BEK_NEWID();
int32_t BEK_FIND(std::string_view key);
BEK_RECORD* BEK_GETPTR(int32_t i);
// Reads basin `slot` with key `key` from the file on `unit`; the outflow
// keys decide the outlet of each release function. The warning flag takes
// the warnings' result. False (after its message) when the basin cannot be
// created.
bool BEK_READ(int32_t slot, std::string_view key, int32_t unit, std::span<const FixedText<4>> outflow_keys,
              bool& status, bool& warning);
bool BEK_CREATE(bool create, int32_t i, double VOLMAX, double VOLSTART, int32_t FKNLID, std::string_view KENSYS,
                int32_t NFUN);
void BEK_FREE();

// --- Start -------------------------------------------------------------------------
bool BEK_START(int32_t i);
void BEK_SETSTARTVOL(int32_t i, double v);  // v in thousand m3
void BEK_RESETVOL(int32_t i);

// --- Time step ---------------------------------------------------------------------
// One pass of a step: DT [s], the inflow [m3/s]; outlets 1..NAB of both
// streams are set. False makes the element pass fail (a log ERROR names the
// basin, the function and the cause).
bool BEK_STEP(int32_t i, std::string_view AKTDATUM, int32_t DT, float QIN, int32_t NAB, std::span<float> QQAB,
              std::span<float> QTAB);
// The two steps of a pass between the tables and the solver. The release
// functions' tables (XWERT, YWERT, MWERT) are the step's storage tables,
// ANZSTZ their point counts; BELA, BELAX hold the inflow entry (1..NPRE)
// and then one scale per function, FAKFUN the functions' factors.
//
// The tables of the functions that take their discharge from a weir or a
// pipe outlet become volume-discharge tables built from the structure over
// the basin's storage curve (VOLMAX may be set to the content); false after
// the log entry of the cause (run error -41 for a weir whose level at the
// capacity is not above its lowest level).
bool BEK_RELEASE(BEK_RECORD& r, int32_t NPRE, int32_t NFUN, std::span<int32_t> ANZSTZ, StorageTables& XWERT,
                 std::span<double> BELA, std::span<const double> FAKFUN);
// The steepness check of every function's scaled table: false at the first
// segment steeper than 57 (run error -10), whose flatter proposal is written
// to the proposal file.
bool BEK_CHECKFKT(const BEK_RECORD& r, int32_t NPRE, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                  const StorageTables& XWERT, std::span<const double> BELA, std::span<const double> BELAX);

// --- Results, states and report values --------------------------------------------
using BekSelection = bool (*)(std::string_view kind, std::string_view key);
void BEK_OUTFLAGS(BekSelection selected);
void BEK_STATEIDX();
int32_t BEK_OUTPUT(int32_t i, std::string_view key, int32_t nmax, std::span<ResultName> TXT,
                   std::span<ResultName> TXTUNITS);
int32_t BEK_NOUTVALUES(int32_t i);
int32_t BEK_OUTVALUES(int32_t i, std::span<float> VALUE);
int32_t BEK_NSTATE(int32_t i);
int32_t BEK_STATENAMES(int32_t i, std::span<StateName> CZUST);
int32_t BEK_STATEVALUES(int32_t i, std::span<float> WERT);
int32_t BEK_NFUN(int32_t i);
int32_t BEK_GETFUNQ(int32_t i, int32_t n, std::span<StateName> CKNG, std::span<double> values);
int32_t BEK_GETKENFUN(int32_t i, int32_t n, std::span<StateName> codes);
int32_t BEK_GETFUNOUTLET(int32_t i, int32_t n, std::span<int32_t> IABNR);
double BEK_GETVOLMAX(int32_t i);
double BEK_GETSTARTVOL(int32_t i);
void BEK_GETBALANCE(int32_t i, double& VOLZU, double& VOLAB, double& VOLSURFACE);
double BEK_GETVOL(int32_t i, float level);
float BEK_GETWSP(int32_t i, double& volume);
bool BEK_STATE_WRITE(int32_t i, bool LWRITE);
bool BEK_STATE_READ(int32_t i);

// The level at a volume and the volume at a level on the basin's curve
// (0 without a curve).
float bek_level_at(const BEK_RECORD& r, double volume);
double bek_volume_at(const BEK_RECORD& r, float level);

}  // namespace qx
