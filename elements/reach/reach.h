// The routing reach's set-up half: the reach record and the records of its
// four kinds (translation, pipe, channel, characteristic curve) with their
// containers, the section limit MAXNKM of <System>.KAL, the reader of the
// reach file <System>.TRS and the creation of the records with their
// function tables.
//
// Pairs: index 0 holds the value of the current step, index 1 the value
// committed at the end of the previous step.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "model/table_interpolation.h"
#include "network/element_kinds.h"

namespace qx {

inline constexpr int32_t TRS_FILE_UNIT = 13;      // <System>.TRS while the system is read
inline constexpr int32_t TRS_KIND_TFIK = 1;       // translation (fictitious reach)
inline constexpr int32_t TRS_KIND_TROR = 2;       // pipe
inline constexpr int32_t TRS_KIND_TGER = 3;       // channel
inline constexpr int32_t TRS_KIND_TKNL = 4;       // characteristic curve
inline constexpr int32_t TRS_NSECT_MAX = 12;      // cascade sections of a pipe, channel or curve
inline constexpr int32_t TRS_NROWS_MAX = 28;      // rows of the function tables
inline constexpr int32_t TRS_READ_ROWS_MAX = 27;  // table rows a record may give
// Surveyed rows a channel may give: the set-up adds two rows to them.
inline constexpr int32_t TRS_CHANNEL_ROWS_MAX = TRS_NROWS_MAX - 2;

using TrsFloatPair = std::array<float, 2>;
using TrsRows = std::array<float, TRS_NROWS_MAX>;  // rows 1..28 at [0..27]

// The function tables VSAM, QSAM, MSAM of a channel or curve: functions 1
// and 2, rows 1..28, addressed 1-based as (row, function). The rows beyond
// 28 and the functions beyond 2 of the solver's layout are never filled.
struct TrsTable {
  std::array<std::array<double, TRS_NROWS_MAX>, 2> v{};
  double& operator()(int32_t row, int32_t fn) { return v[static_cast<size_t>(fn - 1)][static_cast<size_t>(row - 1)]; }
  double operator()(int32_t row, int32_t fn) const {
    return v[static_cast<size_t>(fn - 1)][static_cast<size_t>(row - 1)];
  }
};

// The terms of one interval of the tables that a sub-step in it forms
// before the inflow enters: its bounds, both functions' rates and slopes
// at the step's flow scales, the line's slope with its reciprocal, and the
// exponential of a sub-step as long as the step. Formed on first use; the
// sections of a reach share them (see TrsRouteCheck).
struct TrsIntervalTerms {
  bool formed;
  bool has_exp;               // the exponential of a whole step is kept
  bool one_settling;          // one function (the other's slope and rate 0), C2 > 0 with a usable 1 / C2
  bool ready;                 // one_settling and kept: the cascade's inline step may take it
  double lower, upper;        // [m3] the interval's bounds
  double mak0, mak1;          // slopes of both functions
  double fun0, fun1;          // rates of both functions at the lower bound
  double c1_part0, c1_part1;  // each function's share of C1 beside the inflow
  double C2;                  // the line's slope, 0 under the zero test
  double inverse;             // 1 / C2
  double inverse_c2dt;        // 1 / (C2 dt), 0 where C2 is 0
  double exp_arg, exp_value;  // the exponent of a whole step and, once taken, its exponential
  // The sure decision whether a whole step stays in the interval: the
  // larger size of its bounds, and the factors of the volumes' size that
  // give the least distance from a bound and from the volume the path
  // tends to (elements/reach/reach_route.h).
  double bound_size, edge_factor, rest_factor;
  // The rate of a whole step of one function from S with the inflow L0,
  // the balance over the step arranged as rate_F (rate_P - S) + rate_G L0.
  double rate_F, rate_P, rate_G;
  double upper_past, lower_past;  // [m3] the bounds nudged past, as a sub-step ending on them is
};

// Whether a channel's or curve's tables have the shape of the sections' own
// route (elements/reach/reach_route.h): both functions on one ascending
// volume axis of at least two points, and a positive section length.
// Checked anew whenever the tables, the row count or the section length
// differ from those checked last.
struct TrsRouteCheck {
  const double* axis = nullptr;  // the axis checked; none yet
  int32_t rows = 0;
  float dx = 0.0f;
  bool fits = false;
  std::array<double, TRS_NROWS_MAX> Xs{};      // [m3] the volume axis times the section length
  std::array<int32_t, TRS_NSECT_MAX> hint{};  // per section: the upper point of its last interval
  int32_t level_hint = 0;                     // the row above the last section's level
  bool width2_kept = false;                   // a channel's width at its second level is kept
  float width2 = 0.0f;                        // [m] that width
  // Per upper point 2..rows of an interval: its terms at the flow scales
  // and step length below, cleared by the check and when those change.
  std::array<TrsIntervalTerms, TRS_NROWS_MAX + 1> interval{};
  std::array<double, 2> interval_b{}, interval_b_per_dx{};
  int32_t interval_dt = 0;  // [s] 0: no terms formed
};

// One routing reach (every kind). Value-initialised at creation.
struct TRS_RECORD {
  float LENGTH = 0.0f;      // [m]
  float QREF = 0.0f;        // [m3/s] mean discharge MQ, at least 0
  float QCAP = 0.0f;        // [m3/s] capacity of the kind; 0 for a translation
  float Q1ZU = 0.0f;        // [m3/s] inflow of the step
  float Q1AB = 0.0f;        // [m3/s] outflow of outlet 1
  float Q2AB = 0.0f;        // [m3/s] outflow of outlet 2
  float OBF = 0.0f;         // [m2] water-surface area
  float VEL = 0.0f;         // [m/s] flow velocity
  float ZBASE = 0.0f;       // [m] level added to the table heights
  TrsFloatPair r4Vol{};     // [m3] volume
  TrsFloatPair r4Volg{};    // [m3] the volume reported in results
  float FloodQBase = 0.0f;  // [m3/s] base discharge of flood volumes
  int32_t ELEMIDX = 0;      // the reach's element in the flow network
  int32_t KIND = 0;         // TRS_KIND_*
  int32_t KINDIDX = 0;      // the record in the container of the kind; 0 none
  int32_t GRWID = 0;        // groundwater object receiving outlet 2; 0 none
  bool TEMPLINK = false;    // an active temperature link
  FixedText<4> KENSYS;
};

// Translation reach.
struct TFIK_RECORD {
  std::vector<float> PTRTRANS;  // [m3/s] entries 0..NTRANS: 0 takes the inflow, NTRANS is the outflow
  float SHARE2AB = 0.0f;        // [-] share of the inflow leaving through outlet 2
  int32_t NTRANS = 0;           // whole steps of the translation time
  int32_t TRANSTIME = 0;        // [min] as read
};

// Pipe reach.
struct TROR_RECORD {
  double VOLFULL = 0.0;                            // [m3] AREA x LENGTH
  std::array<TrsFloatPair, TRS_NSECT_MAX> UFKT{};  // [m3/s] section outflows
  std::array<TrsFloatPair, TRS_NSECT_MAX> VOL{};   // [m3] section volumes
  float AREA = 0.0f;                               // [m2] flow area of the full pipe
  float QFULL = 0.0f;                              // [m3/s] full-flow discharge
  float DX = 0.0f;                                 // [m] section length
  float KSTOR = 0.0f;                              // [min] storage constant of one section
  float SHARE2AB = 0.0f;                           // [-] share of the outflow leaving through outlet 2
  int32_t NSECT = 0;                               // 1..12
};

// Channel reach: the tables from its surveyed cross-section.
struct TGER_RECORD {
  double VMAX = 0.0;                               // [m3] section length x total area of the last surveyed row
  TrsTable VSAM;                                   // [m2] flow area of the row
  TrsTable QSAM;                                   // [m3/s] conveyance Q / sqrt(I) (function 2: the losses)
  TrsTable MSAM;                                   // slope of QSAM over VSAM
  TrsRows WSP{};                                   // [m] height of the row above the base level
  TrsRows BREITE{};                                // [m] water-surface width
  TrsRows AQUER{};                                 // [m2] total flow area
  std::array<TrsFloatPair, TRS_NSECT_MAX> UFKT{};  // [m3] section volumes
  TrsFloatPair WSPAKT{};                           // [m] water level
  StorageTables solver_tables;                     // views of VSAM, QSAM, MSAM for the storage solver
  TrsRouteCheck route;                             // the tables' fit to the sections' own route
  float SLOPE = 0.0f;                              // [m/m] bed slope I
  float KSTREST = 0.0f;                            // [m^(1/3)/s] floodplains
  float KSTMAIN = 0.0f;                            // [m^(1/3)/s] main channel
  float DX = 0.0f;                                 // [m] section length
  int32_t NSECT = 0;                               // Kalinin-Miljukov sections, 1..MAXNKM
  int32_t NROWS = 0;                               // rows in use with the extension row
};

// Characteristic-curve reach.
struct TKNL_RECORD {
  double VMAX = 0.0;                               // [m3] section length x flow area of the last point read
  TrsTable VSAM;                                   // [m2] flow area
  TrsTable QSAM;                                   // [m3/s] discharge (function 2: the losses)
  TrsTable MSAM;                                   // slope of QSAM over VSAM
  TrsRows WSP{};                                   // [m] height of the point above the base level
  TrsRows R4A{};                                   // [m2] flow area of the point
  std::array<TrsFloatPair, TRS_NSECT_MAX> UFKT{};  // [m3] section volumes
  TrsFloatPair WSPAKT{};                           // [m] water level
  StorageTables solver_tables;                     // views of VSAM, QSAM, MSAM for the storage solver
  TrsRouteCheck route;                             // the tables' fit to the sections' own route
  float DX = 0.0f;                                 // [m] section length
  int32_t NSECT = 0;                               // 1
  int32_t NROWS = 0;                               // rows in use with the extension row
};

// The reach file read once: its layout and, per upper-cased tag, the first
// line readable as a record's first line.
struct TrsFileIndex {
  bool built = false;
  std::string layout;                                  // VERSION of [SETTINGS]
  std::vector<std::string> lines;                      // every line of the file
  std::unordered_map<std::string, size_t> first_line;  // tag -> line
  std::unordered_map<std::string, std::string> unreadable;  // tag -> what of its line does not read
  std::string name;                                    // the file's name for the log
};

// The module's one state.
struct ReachState {
  int32_t NTRS = 0;     // reach elements announced
  int32_t NTRSREC = 0;  // reach records created
  bool error = false;   // allocation failure or no free reach number
  int32_t MAXNKM = TRS_NSECT_MAX;
  int32_t test_unit = 0;  // the channel test output, 0 when off
  ObjectContainer<TRS_RECORD> TRSCONT;
  ObjectContainer<TFIK_RECORD> TFIKCONT;
  ObjectContainer<TROR_RECORD> TRORCONT;
  ObjectContainer<TGER_RECORD> TGERCONT;
  ObjectContainer<TKNL_RECORD> TKNLCONT;
  TrsFileIndex file;
  // Work arrays of the step of channels and curves: per section the three
  // outlet discharges for the water-quality cascade (section by section)
  // and the volume at the end of the step.
  std::array<float, 3 * TRS_NSECT_MAX> R4QAB{};
  std::array<float, TRS_NSECT_MAX> R4VOLIN{};
  // The result keys: output flag and state-vector slot (0: not in the
  // state table), in the order 1ZU 1AB 2AB WSP VEL VOL OBF.
  std::array<bool, 7> out_flag{};
  std::array<int32_t, 7> state_slot{};
};

ReachState& reach_state();
void reach_reset();

// The reaches' own setting of the simulation environment, kept here and
// filled through the kind's options row (reach_kind.cpp).
struct ReachOptions {
  float channel_flow = 0.0f;  // ChannelFlow: start fill of the reaches [fraction]
};
ReachOptions& reach_options();

// The containers for n reaches (a negative n counts as 0), MAXNKM from the
// calibration file, and the unit of the channel test output (0: none).
bool TRS_ALLOCATE(int32_t n, std::string_view calibration_file, int32_t test_unit = 0);
// The section limit MAXNKM from [TRS] of the calibration file.
bool TRS_READKAL(std::string_view calibration_file);
// The unit of the channel test output (0: none).
void TRS_SETTESTUNIT(int32_t unit);
// A new reach number; 0 (with message 50) when none is free.
int32_t TRS_NEWID();
// The reach record of number i; nullptr when it was not created.
TRS_RECORD* TRS_GET(int32_t i);
// Reads the element's record from the reach file on TRS_FILE_UNIT and
// creates the reach; false when it was not created.
bool TRS_READ(const ElementReadArgs& args);

// --- Kind records -------------------------------------------------------------

// The work tables of one record as read (rows 1..28 at [0..27]).
struct TrsReadTables {
  TrsRows TMPH{};                             // [m] height above the base level
  TrsRows TMPBR_L{}, TMPBR_R{};               // [m] widths from the channel axis
  TrsRows TMPKST_L{}, TMPKST_R{};             // [m^(1/3)/s] Strickler values
  std::array<int32_t, TRS_NROWS_MAX> VORL{};  // 1: floodplain mark
  TrsRows TMPGERLOSS{};                       // [-] channel loss fractions
  TrsRows TMPA{}, TMPQ{};                     // [m2], [m3/s] curve points
  TrsRows TMPKNLLOSS{};                       // [-] curve loss fractions
};

// Translation record: n steps, travel time [min], loss fraction; its entry
// number, 0 when none is free.
int32_t TRS_CREATE_TFIK(int32_t ntrans, int32_t transtime, float share2ab);
// Pipe record from D [m], A [m2] (0: circular), Js [m/m], kB [m], L [m];
// its entry number and the full-flow discharge, 0 when none could be made
// (no free entry, or a roughness that leaves no full-flow discharge).
int32_t TRS_CREATE_TROR(float length, float d, float a, float js, float kb, float share2ab, float& qfull,
                        std::string_view key = {});
// Channel record from N surveyed rows (2..26) with the slope I [m/m]; the
// work tables gain the two added rows. Its entry number, 0 when none.
int32_t TRS_KALMIL(float length, float slope, int32_t nrows, TrsRows& TMPH, TrsRows& TMPB_L, TrsRows& TMPKS_L,
                   TrsRows& TMPB_R, TrsRows& TMPKS_R, std::array<int32_t, TRS_NROWS_MAX>& VORL, const TrsRows& LOSS,
                   float& capacity, int32_t test_unit);
// The tables of a curve of N points (2..27) into r: one section of the
// reach's length, the areas and discharges with their slopes, the
// extension row (and the end mark after it); TMPH gains the extrapolated
// point. The row count NROWS (N + 1), the top discharge as the capacity and
// the section's volume limit VMAX.
int32_t TRS_TKNLTABLE(TKNL_RECORD& r, float length, int32_t npoints, TrsRows& TMPH, const TrsRows& TMPA,
                      const TrsRows& TMPQ, const TrsRows& TMPKNLLOSS, float& capacity, double& vmax);
// Curve record from N points (2..27); TMPH gains the extrapolated point.
int32_t TRS_CREATE_TKNL(int32_t dtsec, float length, int32_t npoints, TrsRows& TMPH, const TrsRows& TMPA,
                        const TrsRows& TMPQ, const TrsRows& TMPKNLLOSS, float& capacity);

// The work tables of the channel computation, rows 1..28.
struct TrsChannelTables {
  std::array<double, TRS_NROWS_MAX> VSAM{}, QSAM{}, MSAM{};
  TrsRows BREITE{};
  std::array<double, TRS_NROWS_MAX> area{}, perimeter{};  // [m2], [m] totals per row
  float k_rest = 0.0f, k_main = 0.0f, dx = 0.0f, capacity = 0.0f;
  int32_t sections = 0;
  double volume = 0.0;  // [m3] section volume
};
// The channel tables of N surveyed rows (row count becomes N + 2).
void TRS_TGERTABLE(int32_t nclear, int32_t unused, float length, float slope, int32_t& nrows, TrsRows& TMPH,
                   std::array<int32_t, TRS_NROWS_MAX>& VORL, TrsRows& TMPB_L, TrsRows& TMPKS_L, TrsRows& TMPB_R,
                   TrsRows& TMPKS_R, TrsChannelTables& out);
// The slope column and the extrapolated row of rows 1..n (n becomes n + 1).
void TRS_KMSTORAGE(int32_t& n, TrsRows& TMPH, std::array<double, TRS_NROWS_MAX>& VSAM,
                   std::array<double, TRS_NROWS_MAX>& QSAM, std::array<double, TRS_NROWS_MAX>& MSAM,
                   float& capacity);

// The total flow area of rows 1..N + 1 of a channel (row N + 1 the vertical
// extension by 1 m), as the channel tables form it; the reader checks them.
void reach_channel_areas(int32_t nrows, const TrsRows& TMPH, const TrsRows& TMPB_L, const TrsRows& TMPB_R,
                         const std::array<int32_t, TRS_NROWS_MAX>& VORL, std::array<double, TRS_NROWS_MAX>& area);
// The first floodplain row from row 2 on, 0 when none is marked.
int32_t reach_floodplain_row(int32_t nrows, const std::array<int32_t, TRS_NROWS_MAX>& VORL);
// The number of sections nearest to ratio (halves away from zero), 1..max.
int32_t reach_sections(double ratio, int32_t max);

}  // namespace qx
