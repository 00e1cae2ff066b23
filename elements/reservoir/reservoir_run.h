// The reservoir in the time loop: the start of every run, the step of
// every pass with its release evaluation, the tables built from limits and
// hydraulic structures, the surface functions, and the end-of-step commit.
//
// One set of work arrays serves the whole module (TalWork): a step
// computes one reservoir at a time and is not reentrant. The storage
// solver reads each function's current table through a view: the
// function module's own current table, or a table the step keeps for a
// held function, a merged limit or a structure. No table is copied unless
// the step builds it, and a structure's table is rebuilt only when one of
// its inputs changed.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "elements/reservoir/reservoir.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"
#include "network/state_pairs.h"
#include "timeseries/date_value.h"

namespace qx {

struct RunContext;

// The reservoir's values that the end of a step moves on and its block in
// the system-state file holds, listed once: the content (the one pair in
// the block), the summed volumes and the inflow of the previous step. A
// run's start sets them itself.
struct TalPairs {
  struct PreviousInflow {
    TAL_RECORD& r;
    void commit() { r.QZULAST = r.QZU; }
  };
  template <typename Fields>
  static void fields(TAL_RECORD& r, Fields& f) {
    f.pair("VolTal", r.VOLTAL, {.start = false});
    f.pair("VolZu", r.VOLZU, {.block = false, .start = false});
    f.pair("VolAb", r.VOLAB, {.block = false, .start = false});
    f.pair("VolSurface", r.VOLSURFACE, {.block = false, .start = false});
    f.hook(PreviousInflow{r});
  }
};

// The triples of a function record, in the order of its state block: the
// end of a step moves [1] to [2], the block holds [0] and [1].
template <typename Each>
void tfkt_triples(TFKT_RECORD& f, Each each) {
  each("QFKT", f.QFKT);
  each("QR", f.QR);
  each("LastUpDate", f.LastUpDate);
  each("TFKT", f.TFKT);
}
inline void tfkt_commit(TFKT_RECORD& f) {
  tfkt_triples(f, [](std::string_view, auto& t) { t[2] = t[1]; });
}

inline constexpr int32_t TAL_NPRE_MAX = 5;    // inflow entries of the solver lists
inline constexpr int32_t TAL_NBELA = 25;      // entries of the solver lists
inline constexpr int32_t TAL_TABLE_MAX = 400; // points of a function table
inline constexpr int32_t TAL_ERR_WEIR_LEVELS = -40;
inline constexpr int32_t TAL_ERR_TOO_STEEP = -4;       // a release table almost vertical
inline constexpr double TAL_SLOPEMAX = 57.0;            // steepest scaled segment of a release table
inline constexpr int32_t TAL_PROPOSAL_UNIT = 9941;      // the proposal file of a too steep table
inline constexpr std::string_view TAL_PROPOSAL_FILE = "$$$Fkt.ERR";
inline constexpr int32_t TAL_TEST_UNIT = 9955;          // the reservoir test output

// The evaluation mode of a release function (QABMODE).
inline constexpr int16_t TAL_EVAL_EVERY_STEP = 0;
inline constexpr int16_t TAL_EVAL_INTERVAL = 1;
inline constexpr int16_t TAL_EVAL_CYCLES = 2;

// The sources of a function's value (SKALTYP).
inline constexpr int32_t TAL_SOURCE_SEQUENCE = 0;
inline constexpr int32_t TAL_SOURCE_CYCLES = 1;
inline constexpr int32_t TAL_SOURCE_SERIES = 2;
inline constexpr int32_t TAL_SOURCE_WEIR = 3;
inline constexpr int32_t TAL_SOURCE_PIPE = 4;
inline constexpr int32_t TAL_SOURCE_POWER = 5;

// The step's date, calendar, pass and inflow as the pass hands them over.
struct TalStepInput {
  bool FIRST = false;             // the first step of the simulation
  bool REPEAT = false;            // a repeated pass of the step
  std::string_view AKTDATUM;      // internal date text (the solver's test table only)
  DATE_VALUE date = 0.0;          // the step's date
  int32_t STEPNO = 0;
  int32_t MONTH = 0, DAY = 0, WEEKDAY = 0, HOUR = 0;
  int32_t DT = 0;                 // [s]
  float QIN = 0.0f;               // [m3/s]
};

// The module's work arrays. Function j of the reservoir at hand is [j - 1];
// solver entry k (inflow entries first) is [k - 1].
struct TalWork {
  // The records of the reservoir's functions, looked up once per pass, and
  // whether each is a surface function (a record of FKTTYP
  // TAL_FKTTYP_SURFACE).
  std::array<TFKT_RECORD*, TAL_NFUN_MAX> F{};
  std::array<bool, TAL_NFUN_MAX> surface{};
  std::array<double, TAL_NBELA> BELA{}, BELAX{}, MYBELA{};
  std::array<double, TAL_NFUN_MAX> FAKFUN{}, PROZMIT{}, PROZMITSPE{}, YFUNE{}, trial{}, FAKSPO{};
  std::array<int32_t, TAL_NFUN_MAX> ANZSTZ{}, VORZFUN{};
  std::array<int32_t, TAL_NPRE_MAX> VORZZREI{1, 1, 1, 1, 1};
  std::array<float, TAL_NFUN_MAX> R4QAB{};
  // The current table of every function (a view) and of every limit, and
  // the generation of each function's table: the function module's
  // (FKTRecord::AKTGEN), or one the step gave a table it built
  // (fkt_next_generation); 0 where none is known.
  StorageTables tables;
  std::array<uint64_t, TAL_NFUN_MAX> table_generation{};
  std::array<const double*, TAL_NGRZ_MAX> XGRZ{}, YGRZ{}, MGRZ{};
  std::array<int32_t, TAL_NGRZ_MAX> ANZSTZGRZ{};
  // Tables the step builds: a held function's constant release and a
  // function merged with its limit.
  std::array<std::array<double, 3>, TAL_NFUN_MAX> XHOLD{}, YHOLD{}, MHOLD{};
  std::array<std::array<double, TAL_TABLE_MAX>, TAL_NFUN_MAX> XFUN{}, YFUN{}, MFUN{};
  std::array<double, TAL_TABLE_MAX> XTMP{}, YTMP{}, MTMP{};
  // The last structure table's levels and discharges.
  std::array<float, TAL_HYA_ROWS> H{};
  std::array<double, TAL_HYA_ROWS> Q{};
  // The capacity each held function's table was formed for (its only
  // input) and the generation it was given; generation 0: none formed.
  std::array<double, TAL_NFUN_MAX> hold_volmax{};
  std::array<uint64_t, TAL_NFUN_MAX> hold_generation{};
  // The generation of each limit's table (FKTRecord::AKTGEN); 0: none.
  std::array<uint64_t, TAL_NGRZ_MAX> grz_generation{};
  // How many of the first entries of BELAX are known to be 1: raised by
  // TAL_SKAL where it writes them, so that neither it nor the balance
  // writes or reads them again. Every other writer of BELAX sets it to 0
  // (TAL_SKAL then writes the scales again, and the balance reads them).
  size_t belax_ones = 0;
};
// The module's work arrays (made on first use, at a start or a step).
TalWork& tal_work();

// --- Start and step -------------------------------------------------------------

// The start conditions of reservoir i at the simulation start (internal
// date text 17); false makes the run's start fail.
bool TAL_START(int32_t i, std::string_view CSIMBEGINN);
// One pass of reservoir i: its outflow to the three outlets (QTAB 0).
bool TAL_STEP(int32_t i, const TalStepInput& in, std::span<float> QQAB, std::span<float> QTAB);
// TAL_STEP of reservoir i's record r, for a caller that holds it.
bool tal_step_record(TAL_RECORD& r, int32_t i, const TalStepInput& in, std::span<float> QQAB, std::span<float> QTAB);
// The same for a caller that also holds the run context ctx (the run's:
// the step reads its test output and temperature switches) and all three
// outlets.
bool tal_step_outlets(TAL_RECORD& r, int32_t i, const TalStepInput& in, const RunContext& ctx,
                      std::array<float, 3>& QQAB, std::array<float, 3>& QTAB);
// The factors, tables and solver entries of every function for the pass,
// into the work arrays.
bool TAL_SKAL(TAL_RECORD& r, int32_t i, const TalStepInput& in, TalWork& w);
// The content after the step from VOL: DT times the inflow and the nfun
// signed discharges VOLFUN added.
inline double TAL_VOLUME(double VOL, double inflow, int32_t nfun, std::span<const double> VOLFUN, int32_t DT = 1) {
  const double dt = static_cast<double>(static_cast<float>(DT));
  double v = VOL + dt * inflow;
  const size_t n = static_cast<size_t>(std::clamp(nfun, 0, static_cast<int32_t>(VOLFUN.size())));
  for (size_t i = 0; i < n; ++i) v += dt * VOLFUN[i];
  return v;
}
// The reservoir's dependent releases over the step's solve: the signed
// discharges of the functions in w.PROZMIT (surface functions as applied
// ahead of the solve) and the content r.VOLTAL[0] are changed until the
// rules hold; false when a re-solve fails. Nothing changes without rules.
bool TAL_DEPRELEASE(TAL_RECORD& r, const TalStepInput& in, TalWork& w);
// TAL_DEPRELEASE; r.VOLTAL[0] after the rules only when `content` asks for
// it (the step forms its own), while the rules' re-solves still test theirs.
bool tal_deprelease(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool content);
// tal_deprelease without the content, for a caller that applies the signs
// itself: where no rule acts it leaves w.PROZMIT as the solve left it and
// sets `signs` (each w.PROZMIT[i] is then to be 0 where function i is no
// surface function, VORZFUN[i] < 0 and w.PROZMIT[i] > 0, and then
// VORZFUN[i] times its magnitude); otherwise signs stays false and
// w.PROZMIT is signed.
bool tal_deprelease_signs_left(TAL_RECORD& r, const TalStepInput& in, TalWork& w, bool& signs);
// The balance section of the step: the solver entries from the release
// evaluation's (w.BELA, with w.F and w.surface as TAL_SKAL set them), the
// surface functions applied ahead, the solve, and the content after the
// step in r.VOLTAL[0] from the start content,
// the inflow and every function's signed discharge (w.PROZMIT). False
// (message 2241 for a table without points) when the solve cannot be made.
bool TAL_STEPSOLVE(TAL_RECORD& r, const TalStepInput& in, TalWork& w);
// Whether every segment of the first NFUN tables, scaled by the solver
// entries BELA / BELAX after the NZREI inflow entries, is at most 57 steep.
// At the first steeper one the run error becomes -4, that segment's X
// values are moved to the limit slope and the table is proposed in
// "$$$Fkt.ERR"; false.
bool TAL_CHECKFKT(const TAL_RECORD& r, int32_t NZREI, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                  std::span<std::array<double, TAL_TABLE_MAX>> XWERT,
                  std::span<const std::array<double, TAL_TABLE_MAX>> YWERT, std::span<const double> BELA,
                  std::span<const double> BELAX);
// Whether release function `id` acts in the step of date text AKTDATUM
// (DT [s], the date's month, day, hour and weekday) by its evaluation mode;
// when it does, its current evaluation date is set.
bool TAL_FKTDUE(int32_t id, int32_t DT, std::string_view AKTDATUM, int32_t month, int32_t day, int32_t hour,
                int32_t weekday);
// Whether a structure's control factor moved from the one its table was
// built with by more than 0.03.
bool tal_factor_moved(float built, float now);
// Whether a structure function of reservoir i sees another control factor
// than its table was built for (the element pass then asks for another
// pass).
bool TAL_HYAFKT_CHANGED(int32_t i);
// The end of the step: every current value becomes the previous one; with
// the state file due, the reservoir's block follows.
bool TAL_STATE_WRITE(int32_t i, bool state_file);

// One solve of reservoir r's balance over the step from VOL0 with the
// solver entries `bela` and the work arrays' tables and signs: the storage
// solver's result (low bit set on failure), VOL1 and the mean signed
// discharges of the functions. `own` (when given) tells whether the
// reservoir's own closed form made the solve, which depends on nothing but
// the entries, VOL0, the tables and the step.
int32_t tal_route(const TAL_RECORD& r, const TalStepInput& in, const TalWork& w, std::span<const double> bela,
                  double VOL0, double& VOL1, std::span<double> PROZMIT, bool* own = nullptr);
// The storage solver's alternative method for the reservoir's solves while
// the guard lives (ISOLVER 1); on every way out the mode is put back as the
// guard found it.
class TalPulsMode {
 public:
  explicit TalPulsMode(const TAL_RECORD& r) : mode_(solver_mode()), before_(mode_) { mode_ = r.ISOLVER == 1 ? 1 : 0; }
  ~TalPulsMode() { mode_ = before_; }
  TalPulsMode(const TalPulsMode&) = delete;
  TalPulsMode& operator=(const TalPulsMode&) = delete;

 private:
  // The solver's switch, whose state lives as long as the program: found
  // once.
  static int32_t& solver_mode() {
    static int32_t& mode = storage_solver_state().TAL_PULSMODE;
    return mode;
  }
  int32_t& mode_;
  int32_t before_ = 0;
};
// JGG_GETFACTOR(number, month, day, hour), read once per date and cycle
// for every reservoir of the run.
float tal_annual_factor(int32_t number, int32_t month, int32_t day, int32_t hour);
// JGG_GETVALUE(value, ...) with the annual factor of tal_annual_factor.
float tal_cycle_value(float value, int32_t month, int32_t day, int32_t weekday, int32_t hour, int32_t jgg, int32_t wgg,
                      int32_t tgg);
// The function records of reservoir r looked up afresh into its links; a
// record not found is looked for again on the next call.
void tal_link_function_records(const TAL_RECORD& r, int32_t nfun);
// The function records of reservoir r in the order of its functions, as
// TFKT_GET(r.FUNID[j]) gives them (nullptr where there is none), kept in
// r.function_links and looked up again only for another NFUN or another
// FUNID among the first NFUN: the count and the first eight identifiers
// compared in one go, the others only for more functions.
[[gnu::always_inline]] inline std::span<TFKT_RECORD* const> tal_function_records(const TAL_RECORD& r) {
  TAL_RECORD::FunctionLinks& L = r.function_links;
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  constexpr size_t FIRST = 8;
  static_assert(FIRST <= TAL_NFUN_MAX);
  // A comparison of a constant 32 bytes becomes two vector compares.
  bool differ = (L.nfun != nfun) | (std::memcmp(L.FUNID.data(), r.FUNID.data(), FIRST * sizeof(int32_t)) != 0);
  if (nfun > static_cast<int32_t>(FIRST)) [[unlikely]]
    differ = differ || std::memcmp(L.FUNID.data() + FIRST, r.FUNID.data() + FIRST,
                                   (static_cast<size_t>(nfun) - FIRST) * sizeof(int32_t)) != 0;
  if (differ) [[unlikely]]
    tal_link_function_records(r, nfun);
  return std::span<TFKT_RECORD* const>(L.F.data(), static_cast<size_t>(nfun));
}
// FKT_GETREC(id) for function j (0-based) of reservoir r, kept in
// r.function_links while id and the function module's record generation
// stay the same.
const FKTRecord* tal_function_table(const TAL_RECORD& r, size_t j, int32_t id);
// A log ERROR of reservoir r (and of function j, 0-based, when j >= 0).
void tal_failed(const TAL_RECORD& r, int32_t j, std::string_view cause);
// What this program cannot do for a reservoir: on the console and as a log
// ERROR, "<what> is not available in this program.".
void tal_missing_capability(std::string_view what);
// One line of the reservoir test output, when it is on.
void tal_test_line(std::string_view text);

// --- Tables and look-ups ------------------------------------------------------

// Content [m3] at level L on the storage curve (the current content for
// L <= 0); 0 when i is not a reservoir.
double TAL_GETVOL(int32_t i, float L);
// Level [mNN] at content V (a negative V becomes 1e-6 in the caller's
// variable); 0 when i is not a reservoir.
float TAL_GETWSP(int32_t i, double& V);
// TAL_GETWSP of reservoir r.
float tal_level_at(const TAL_RECORD& r, double& V);
// Surface area [ha] at content V.
double TAL_GETAREA(int32_t i, double V);
// The area [ha] of r's storage curve at content V >= 0, read again only
// for another content or curve than the last.
double tal_area_at(const TAL_RECORD& r, double V);
// The level and the area of r's storage curve at content V >= 0 read with
// one interval search into r.level_at and r.area_at, each with the bits
// FKNL_WSP_AT_VOL and FKNL_AREA_AT_VOL give; whether they were read
// (nothing is kept for a curve of fewer than two points, of unequal columns
// or none, or for V below 0 or not a number: the readers read it alone).
bool tal_keep_level_area(const TAL_RECORD& r, double V);
// Rows of a structure table for the content between two levels, 1..18.
int32_t TAL_TABLESTEPS(int32_t i, float L1, float L2);
// The tables of the structure functions of the reservoir, whose function
// records are w.F as TAL_SKAL looked them up for the pass; false after a log
// ERROR (a weir below its range sets the run error -40).
bool TAL_HYATABLE(TAL_RECORD& r, int32_t i, TalWork& w);
// TAL_HYATABLE within the caller's TalPulsMode for r, over the functions
// whose bits (1 << j for function j, 0-based) `functions` sets: those of
// w.F with a structure.
bool tal_structure_tables(TAL_RECORD& r, int32_t i, TalWork& w, uint32_t functions);
// The merge of TAL_MERGETABLE kept in the limited function f's own table:
// merged afresh only when F or a point of either table differs from the
// last merge. None when f has no such table or the merge fails.
const TalMergedTable* tal_merged_table(const TFKT_RECORD& f, double F, int32_t n, const double* XFUN,
                                       const double* YFUN, int32_t m, const double* XGRZ, const double* YGRZ,
                                       const double* MGRZ);
// The same with the generations of both tables (0 where one is unknown):
// while both tables are at the places and generations of the kept merge,
// and factor and counts are the same, the merge is the kept one without
// comparing the points.
const TalMergedTable* tal_merged_table(const TFKT_RECORD& f, double F, int32_t n, const double* XFUN,
                                       const double* YFUN, int32_t m, const double* XGRZ, const double* YGRZ,
                                       const double* MGRZ, uint64_t fun_generation, uint64_t grz_generation);
// The balance of tal_route by the solver's closed form written out for the
// reservoir: the same content VOL1 and rates PROZMIT to the last bit. False,
// with nothing set, where the solver has to solve it. The axes' check is
// kept in r.route_axes for the tables it was made on (their places,
// lengths and generations in w.table_generation), and with it the
// intervals of the last sub-step (r.route_intervals: their points, values
// and slopes): whoever changes a table in place gives it a new generation
// (or sets r.route_axes.nf to -1).
bool tal_route_own(const TAL_RECORD& r, const TalStepInput& in, const TalWork& w, std::span<const double> bela,
                   double VOL0, double& VOL1, std::span<double> PROZMIT);
// The lower envelope of a function table times F and a limit table, into
// XNEU/YNEU/MNEU (400 points); its number of points, 0 on failure.
int32_t TAL_MERGETABLE(double F, int32_t n, const double* XFUN, const double* YFUN, int32_t m, const double* XGRZ,
                       const double* YGRZ, const double* MGRZ, double* XNEU, double* YNEU, double* MNEU);
// The surface functions of the step from content V: the content after
// them and the signed discharge of every surface function.
void TAL_SURFACE(const TAL_RECORD& r, int32_t DT, std::span<const double> FAKFUN, double V, double& VNEU,
                 std::span<double> PROZMIT);
// TAL_SURFACE over the function records the pass looked up and their
// surface flags (w.F and w.surface, which TAL_SKAL set for r).
void tal_surface(const TAL_RECORD& r, const TalWork& w, int32_t DT, std::span<const double> FAKFUN, double V,
                 double& VNEU, std::span<double> PROZMIT);

// --- Accessors of the function and limit records ------------------------------

// Entries 1 and 2 of QFKT and of QR of a function.
void TAL_GETFUNQR(int32_t id, float& q1, float& q2, float& qr1, float& qr2);
// The position 1..NGRZ of the reservoir's limit whose GRZNR is g; 0 when
// none is.
int32_t TAL_GRZPOS(const TAL_RECORD& r, int32_t g);
// A limit's GRZNR, ZEIGID and GRZWERT.
void TAL_GETGRZ(int32_t id, int32_t& GRZNR, int32_t& ZEIGID, float& GRZWERT);
// A function's QM, JGGID, WGGID, TGGID and ZREID.
void TAL_GETFUNQM(int32_t id, float& QM, int32_t& JGGID, int32_t& WGGID, int32_t& TGGID, int32_t& ZREID);
// A function's summary; its FKTTYP.
int32_t TAL_GETFUN(int32_t id, int32_t& SKALTYP, int32_t& IABNR, int32_t& IGRZ, int32_t& KTRID, int32_t& HYAID);

}  // namespace qx
