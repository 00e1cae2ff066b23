// The reservoir outside its time step: its result series and entries in the
// state vector, its block in the system-state file, and the accessors the
// other modules reach a reservoir by.
//
// Every operation takes the reservoir's index in TALCONT; an index outside
// the reservoirs read answers 0 (or nothing) and touches nothing.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/reservoir/reservoir.h"

namespace qx {

// The result keys, in the order every operation below handles them.
inline constexpr std::array<std::string_view, 10> TAL_RESULT_KEYS = {"VOL", "WSP", "WSA", "NIE", "EPQ",
                                                                      "INF", "1ZU", "1AB", "2AB", "3AB"};

// --- Results ----------------------------------------------------------------------

// Whether the run writes each key for reservoirs (`selected` answers for
// the kind code "TAL" and a key; empty: none is written).
void TAL_OUTFLAGS(bool (*selected)(std::string_view kind, std::string_view key));
// The slot of each key in the state vector.
void TAL_STATEIDX();
// Result series of reservoir i: VOL, WSP, WSA, 1ZU where written, then one
// per release function.
int32_t TAL_NOUTVALUES(int32_t i);
// Names and units of the series; -1 (tables untouched) when `room` holds
// fewer than NFUN + 4.
int32_t TAL_OUTPUT(int32_t i, std::string_view key, int32_t room, std::span<ResultName> names,
                   std::span<ResultName> units);
// The values of the step in the order of the names. A negative content
// becomes 1e-6 in the record once a level or an area is asked for.
int32_t TAL_OUTVALUES(int32_t i, std::span<float> values);

// --- State vector -----------------------------------------------------------------

// The codes (values) of the reservoir at their slots (index slot - 1);
// the number written.
int32_t TAL_STATENAMES(int32_t i, std::span<StateName> names);
int32_t TAL_STATEVALUES(int32_t i, std::span<float> values);
// The codes TAL_STATENAMES writes plus the release functions, whose keys
// and discharges the time loop takes from TAL_GETFUNQ.
int32_t TAL_NSTATE(int32_t i);

// Surface area [ha] at content V of reservoir i (a negative V becomes 1e-6
// in the caller's variable); the same for a record, in double precision.
float TAL_GETAREA_R4(int32_t i, double& V);
double TAL_GETAREA_REC(const TAL_RECORD& r, double& V);

// --- System-state block ------------------------------------------------------------

// Writes or reads reservoir i's block in the direction of the open
// system-state file. Reading sets the previous-step entries of every
// function from what it read, as the end-of-step commit does. False when a
// block line belongs to another element or function, or once the state
// routines report a fault.
bool TAL_STATE_IO(int32_t i);
bool TAL_STATE_READ(int32_t i);

// --- Accessors ----------------------------------------------------------------------

// The first reservoir whose key is `key` (all four characters); 0 when none.
int32_t TAL_FIND(std::string_view key);
// The start content [m3]; 0 outside.
double TAL_GETSTARTVOL(int32_t i);
// Start content := 1000 V (V in 1000 m3), limited to the capacity, then
// raised to at least 1 m3; nothing outside.
void TAL_SETSTARTVOL(int32_t i, double V);
// Current and previous content := the start content, at least 1 m3.
void TAL_INITVOL(int32_t i);
// The volume sums of the run [1000 m3]: inflow, release functions (type
// other than surface), surface functions; zeros outside.
void TAL_GETVOLSUMS(int32_t i, double& inflow, double& releases, double& surface);
// The first n function codes, outlets, or codes and current discharges;
// each returns NFUN, or 0 (nothing copied) outside or when NFUN < n.
int32_t TAL_GETKENFUN(int32_t i, int32_t n, std::span<StateName> codes);
int32_t TAL_GETFUNOUTLET(int32_t i, int32_t n, std::span<int32_t> outlets);
int32_t TAL_GETFUNQ(int32_t i, int32_t n, std::span<StateName> codes, std::span<double> discharges);
// The start-quality list: its length, the substance codes, the start
// concentrations as read [mg/l] and the start loads [kg/s]. Outside the
// reservoirs the list is empty.
int32_t TAL_GETQUAL(int32_t i, std::span<FixedText<4>> codes, std::span<float> concentrations,
                    std::span<float> loads);

// --- Further accessors ----------------------------------------------------------------

// The number of reservoirs the container holds room for; the most release
// functions of a reservoir (20); the module's version (1.6).
int32_t TAL_GETNTAL();
int32_t TAL_MAXNFUN();
float TAL_VERSION();
// The inflow of the latest pass [m3/s]; 0 outside.
float TAL_GETQZU(int32_t i);
// The level at the start content [mNN] (a negative content counts as
// 1e-6 m3); 0 outside.
float TAL_GETSTARTWSP(int32_t i);
// The mean QM of each release function into QM; NFUN, 0 outside.
int32_t TAL_GETFUNQMS(int32_t i, std::span<float> QM);
// Settings of release function `id` (nothing, or zeros, for an id that is
// no function): its type, source, outlet, limit, control and structure;
// its three cycles; its outlet; its table reference.
void TAL_SETFUN(int32_t id, int32_t FKTTYP, int32_t SKALTYP, int32_t IABNR, int32_t IGRZ, int32_t KTRID,
                int32_t HYAID);
void TAL_GETFUNCYC(int32_t id, int32_t& JGGID, int32_t& WGGID, int32_t& TGGID);
int32_t TAL_GETFUNOUTNR(int32_t id);
int32_t TAL_GETFUNFKTID(int32_t id);
// Value k (1-based) of the function's release sequence; the last value
// for a k outside the sequence, 0 for an empty one.
float TAL_GETQABVALUE(int32_t id, int32_t k);
// The function's discharge: the current one moves to the first entry and
// q becomes the current one; the current discharge (0 outside).
void TAL_SETFUNQ(int32_t id, double q);
double TAL_GETFUNQCUR(int32_t id);
// A limit's mode, table reference and code.
void TAL_GETGRZSET(int32_t id, int32_t& GRZMODE, int32_t& FKTID, int32_t& GRZCODE);
// A dependent release's settings.
struct TalDependentSettings {
  int32_t FUNNR = 0;                              // the controlling function
  std::array<int32_t, TAL_NIFUNABH> IFUNABH{};    // the functions cut by it
  double VOLABH = 0.0;                            // [m3]
  float QABH = 0.0f;                              // [m3/s]
  int32_t JGGQ = 0, WGGQ = 0, TGGQ = 0;           // cycles of QABH
  int32_t JGGV = 0, WGGV = 0;                     // cycles of VOLABH
  bool LOFF = false;                              // switch-off mode
};
bool TAL_GETABH(int32_t id, TalDependentSettings& out);
// Whether no dependent release of reservoir i cuts the controlling
// function of one listed before it; true for an i outside the container.
bool TAL_CHECKABHORDER(int32_t i);
// The table of a held release over the content V: (0, 0), (0.001 V, 1),
// (V, 1) with its slopes; 3.
int32_t TAL_TABLE3(double V, std::span<double, 3> X, std::span<double, 3> Y, std::span<double, 3> M);
// The head line of a reservoir test table in TSTTAL.tmp, opened when it is
// not yet; false when the file cannot be opened.
bool TAL_TESTHEAD();

// --- Parameter updates ---------------------------------------------------------------

// An update of reservoir i by key ("VOL", "QACTIVE", "QAB", "QM",
// "HYA_WEHRKANTE") for the functions whose code is `code`; true when it
// was applied as the key counts it ("VOL" is always false), false for any
// other key.
bool TAL_UPDATE(int32_t i, std::string_view key, std::string_view code, int32_t n,
                std::span<const double> PARALIST);
// The function table of the first function coded `code` for the keys
// "FKT" and "FKT_REPLACE"; 0 else.
int32_t TAL_FKTFORKEY(int32_t i, std::string_view key, std::string_view code);

}  // namespace qx
