// Tabulated functions (characteristic curves) of the system.
//
// While the element inputs are read, every element that needs a function
// files a request (FKTTMP_CREATE, FKTTMP_SET); the system reader's function
// step turns request i into function i (FKT_ALLOCATE, FKT_FREESLOT, FKT_NEW,
// FKT_SETTABLE) from the statements of the system's function file or from a
// storage curve. Each function holds up to 366 date-keyed variants of up to
// 200 support points; the run start and every step build its current table
// for the simulation date (FKT_START, FKT_STEP), which the evaluations read.
// Parameter updates may replace a function from a function file
// (FKT_READFILE) or scale it (FKT_SCALE).
//
// A record holds only the variants it has been given: the variant arrays
// grow while the set-up and the updates store points, never during a step.
// The variants as the set-up left them are kept apart and put back by
// FKT_RESTORE before each run's updates, so scaling does not compound over
// the runs of one job.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t FKT_NSTZ_MAX = 200;    // support points of one variant
inline constexpr int32_t FKT_VAR_MAX = 366;     // date variants of one function
inline constexpr int32_t FKT_AKT_MAX = 400;     // points of a current table
inline constexpr int32_t FKTTMP_SLOTS = 26020;  // function requests

// The points of one date variant.
struct FktVariant {
  std::vector<double> X;  // abscissae, NSTZ of them
  std::vector<double> Y;  // ordinates
};

// One tabulated function.
struct FKTRecord {
  std::vector<FktVariant> VAR;             // variants 1..(size), index v-1
  std::vector<double> MMTT;                // date key of each variant (1990 date value)
  std::vector<int32_t> NSTZ;               // support points of each variant
  // The current table: NAKT points of X, Y and the slope of the segment
  // ending at each point. The three hold as many places as the largest
  // table built so far needs (at most FKT_AKT_MAX, empty before the first
  // build) and never shrink, so a network of many functions holds what its
  // tables use, not FKT_AKT_MAX places each.
  std::vector<double> XAKT;
  std::vector<double> YAKT;
  std::vector<double> MAKT;
  // Generation of the current table: a new number from the module's one
  // count at every write of XAKT, YAKT, MAKT or NAKT, so a reader that keeps
  // what it derived from a table (with the table's place) knows it is
  // still the same table without reading it again.
  uint64_t AKTGEN = 0;
  double XFAKTOR = 0.0;                    // scale of the X axis (e.g. a capacity) [1000 m3]
  int32_t IDFKTTMP = 0;                    // request the function was made from
  int32_t IDREF = 0;
  int32_t IDFKNL = 0;  // storage curve the table was derived from
  int32_t NVAR = 0;
  int32_t IVARAKT = 0;  // current variant
  int32_t NAKT = 0;     // points of the current table
  int32_t FKTTYP = 0;
  int32_t FKTKIND = 0;
  bool LXFAKTOR = false;
  bool LINTERPOLSTZ = false;
  bool LINTERPOLTIME = false;
  bool LAKTOUT = false;
  FixedText<4> KENSYS;
  FixedText<3> FKTKNG;
};

// One function request.
struct FKTTMPRecord {
  double XFAKTOR = 0.0;
  int32_t IDREF = 0;
  int32_t IDFKNL = 0;
  int32_t FKTTYP = 0;
  bool LXFAKTOR = false;
  bool LINTERPOLSTZ = false;
  bool LINTERPOLTIME = false;
  bool LPOSITIV = false;
  bool LXRELATIV = false;
  FixedText<4> KENSYS;
  FixedText<3> FKTKNG;
};

// One stored line of the system's function file.
struct FktStatementLine {
  FixedText<4> KENSYS;  // upper case on a header line, blank on a continuation line
  FixedText<3> FKTKNG;
  double X = 0.0, Y = 0.0;
  int32_t day = 0, month = 0, hour = 0, minute = 0;
  int32_t type = 0;
  int32_t out = 0;
};

// The variants of one function as the set-up left them.
struct FktSetupCopy {
  std::vector<FktVariant> VAR;
  std::vector<double> MMTT;
  std::vector<int32_t> NSTZ;
  int32_t NVAR = 0;
  double XFAKTOR = 0.0;
  int32_t FKTTYP = 0;
  bool LINTERPOLSTZ = false, LINTERPOLTIME = false;
};

struct FunctionState {
  ObjectContainer<FKTRecord> FKTCONT;        // identifier table FKT_ID
  ObjectContainer<FKTTMPRecord> FKTTMPCONT;  // identifier table FKTTMP_ID
  int32_t NFKT = 0;
  int32_t NFKTNEW = 0;
  bool LTMPALLOC = false;                  // the function request list is allocated
  std::vector<FktStatementLine> FKTZEILE;  // statement table of the function file
  // First statement line of every (element key, function key, type), in file order.
  std::unordered_map<std::string, int32_t> statement_index;
  std::vector<FktSetupCopy> setup;   // per function, after FKT_KEEP_SETUP
  std::vector<int32_t> debug_units;  // unit of each function's debug file (0 none)
  std::array<double, FKT_NSTZ_MAX> XTMP{}, YTMP{};
  // The last generation given to a current table; it only ever rises, also
  // over functions_reset, so no two writes share one.
  uint64_t akt_generation = 0;
  // Changed whenever the container of the function records is made, freed
  // or reset, from the same count: a reader that keeps a record's address
  // (with its number) may use it while this stays the same.
  uint64_t records_generation = 0;
  // The functions a step has work for (more than one variant, or the
  // current table written to a file each step), by number, as the records
  // were when step_ids_generation was step_generation; every write of a
  // record's NVAR or LAKTOUT, and of the container, moves step_generation on.
  uint64_t step_generation = 0;
  uint64_t step_ids_generation = 0;
  std::vector<int32_t> step_ids;
};
FunctionState& function_state();
// A new generation for a current table (FKTRecord::AKTGEN) written now.
uint64_t fkt_next_generation();
// The generation of the function records' container
// (FunctionState::records_generation).
uint64_t fkt_records_generation();
// Releases everything and clears the counts (the state of process start).
void functions_reset();

// --- Containers -------------------------------------------------------------
bool FKT_ALLOCATE(int32_t n);
int32_t FKT_FREESLOT();
int32_t FKTTMP_CREATE();
bool FKTTMP_ALLOCATE();
// Whether the request lists are allocated (the first request of either kind allocates both).
bool fkt_request_lists_allocated();
bool FKT_NEW(int32_t slot, int32_t IDFKTTMP, int32_t IDREF, int32_t IDFKNL, bool LXFAKTOR, double XFAKTOR,
             int32_t FKTTYP, bool LINTERPOLSTZ, bool LINTERPOLTIME, int32_t NVAR, std::span<const double> MMTT,
             bool LAKTOUT, std::string_view KENSYS, std::string_view FKTKNG);
bool FKTTMP_SET(int32_t slot, int32_t IDREF, int32_t IDFKNL, int32_t FKTTYP, bool LXFAKTOR, double XFAKTOR,
                bool LINTERPOLSTZ, bool LINTERPOLTIME, bool LPOSITIV, bool LXRELATIV, std::string_view KENSYS,
                std::string_view FKTKNG);
int32_t FKTTMP_COUNT();
// The fields of request `slot`; its IDREF, 0 for a slot that holds none.
int32_t FKTTMP_GET(int32_t slot, int32_t& IDFKNL, int32_t& FKTTYP, bool& LXFAKTOR, double& XFAKTOR,
                   bool& LINTERPOLSTZ, bool& LINTERPOLTIME, bool& LPOSITIV, bool& LXRELATIV,
                   FixedText<4>& KENSYS, FixedText<3>& FKTKNG);
const FKTTMPRecord* FKTTMP_GETPTR(int32_t slot);
int32_t FKT_MAXNSTZ();
int32_t FKT_MAXVAR();
void FKTTMP_FREE();
void FKT_FREE();
void FKT_CLOSEUNITS();
int32_t FKT_COUNT();     // NFKT
int32_t FKT_COUNTNEW();  // NFKTNEW

// --- Current table ------------------------------------------------------------
bool FKT_START(DATE_VALUE date);
// `date16` is only read for functions with LAKTOUT, as is `path` (the
// project folder; trailing blanks are trimmed).
bool FKT_STEP(std::string_view date16, DATE_VALUE date, std::string_view path);
void FKT_SETAKT(int32_t id, DATE_VALUE date);
// True when some function writes its current table at every step.
bool FKT_ANYAKTOUT();
bool FKT_WRITEAKT(int32_t unit, std::string_view file_name, std::string_view date16, int32_t id);
bool FKT_WRITEVARIANTS(int32_t unit, std::string_view file_name, int32_t id);
// The unit of function id's debug file.
int32_t fkt_debug_unit(int32_t id);

// --- Evaluation and look-ups ----------------------------------------------------
float FKT_EVAL(int32_t id, bool LPROZ, float x, float r, bool LQUOT = false);
int32_t FKT_GETAKTTABLE(int32_t id, std::span<double> X, std::span<double> Y, std::span<double> M);
void FKT_SCALE(int32_t id, float XSKAL, float YSKAL, int32_t variant);
bool FKT_PRINT(int32_t unit, int32_t id, std::string_view CNAME = {});
void FKT_SETNVARIANTS(int32_t id, int32_t n);
int32_t FKT_GETNVARIANTS(int32_t id);
int32_t FKT_GETNSTZ0(int32_t id);
int32_t FKT_GETKIND(int32_t id);
int32_t FKT_FIND(std::string_view KENSYS, std::string_view FKTKNG);
int32_t FKT_FINDBYIDFKTTMP(int32_t k);
int32_t FKT_GETVARIANT(int32_t id, int32_t variant, std::span<double> X, std::span<double> Y);
double FKT_GETMMTT(int32_t id, int32_t variant);
void FKT_SETXFAKTOR(int32_t id, double value);
double FKT_GETXFAKTOR(int32_t id);
bool FKT_GETLXFAKTOR(int32_t id);
int32_t FKT_VARIANT_AT_DATE(int32_t id, DATE_VALUE date);
int32_t VARIANT_AT_DATE(DATE_VALUE date, int32_t n, std::span<const double> MMTT);
FKTRecord* FKT_GETREC(int32_t id);
void FKT_SETMMTT(int32_t id, int32_t variant, DATE_VALUE date);
// Stores n points as variant `variant`; false, writing nothing, for a
// missing function, a variant outside 1..366 or n outside 1..200.
bool FKT_SETTABLE(int32_t id, int32_t variant, int32_t n, std::span<const double> x, std::span<const double> y);

// Keeps the variants of every function as they are now (end of set-up);
// FKT_RESTORE puts them back (start of every run, before its updates).
void FKT_KEEP_SETUP();
void FKT_RESTORE();

// --- The system's function file ----------------------------------------------------
int32_t FKT_READFKTZEILE(int32_t unit, bool& error);
// The variants of the statement (KENSYS, FKTKNG, type) among the first n
// records; 0 (message 2327) when there is none, -1 (logged) when it has
// more than 366 variants.
int32_t FKT_READSYS(int32_t n, std::string_view KENSYS, std::string_view FKTKNG, int32_t type, bool& out,
                    std::span<double> MMTT, std::span<int32_t> NSTZ, std::vector<FktVariant>& XY,
                    std::string_view file_name = {});

// --- Function files ---------------------------------------------------------------
int32_t FKT_READFILE(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                     std::string_view type_word, int32_t unit, std::string_view file_name);
int32_t FKT_READKNL(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                    int32_t unit, std::string_view file_name);
int32_t FKT_READJGG(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                    int32_t unit, std::string_view file_name);
int32_t FKT_READGGL(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                    int32_t unit, std::string_view file_name);
int32_t FKT_READLAM(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                    int32_t unit, std::string_view file_name);

}  // namespace qx
