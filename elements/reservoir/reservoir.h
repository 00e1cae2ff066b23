// The reservoir's set-up half: the reservoir record and the records of its
// release functions (surface functions among them), limit functions and
// dependent releases, with their four containers, the identifier tables
// and the five one-letter code lists; the reader of the reservoir file
// <System>.TAL with the release sequences of <System>.QAB.
//
// The function, limit and dependent-release pools serve all reservoirs
// together: a record's identifier is its slot in its pool, and a reservoir
// lists the identifiers of its own records. Lists that the reservoir keeps
// per function (FUNID, VORZ, KENFUN, QOUTLAST) hold function j at [j - 1];
// the pairs VOLTAL, VOLZU, VOLAB, VOLSURFACE hold (1) current at [0] and (2)
// previous at [1]; the triples of a function record (QFKT, TFKT,
// LastUpDate, QR) are indexed 0..2 as their entries are named.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "elements/structures/structures.h"
#include "network/element_kinds.h"

namespace qx {

inline constexpr int32_t TAL_FILE_UNIT = 20;   // <System>.TAL while the system is read
inline constexpr int32_t TAL_QAB_UNIT = 35;    // <System>.QAB while the system is read
inline constexpr int32_t TAL_NFUN_MAX = 20;    // functions of one reservoir
inline constexpr int32_t TAL_NGRZ_MAX = 5;     // limits of one reservoir
inline constexpr int32_t TAL_NABH_MAX = 5;     // dependent releases of one reservoir
inline constexpr int32_t TAL_NQUAL_MAX = 50;   // substances of the start-quality block
inline constexpr int32_t TAL_NQAB_MAX = 366;   // values of a release sequence
inline constexpr int32_t TAL_CURVE_MAX = 7999; // points of a storage curve
inline constexpr int32_t TAL_NIFUNABH = 4;     // functions a dependent release depends on
inline constexpr float TAL_QAB_MISSING = -9999.999f;

inline constexpr int32_t TAL_HYA_ROWS = 18;   // rows of a structure table at most

struct TFKT_RECORD;
struct FKTRecord;  // model/functions.h

inline constexpr int32_t TAL_FKTTYP_SURFACE = 1;
inline constexpr int32_t TAL_FKTTYP_RELEASE = 2;

// One reservoir.
struct TAL_RECORD {
  std::array<double, 2> VOLTAL{};      // [m3] content: current, start of the step
  double VOLMAX = 0.0;                 // [m3] capacity
  double VOLSTART = 0.0;               // [m3] start content
  std::array<double, 2> VOLZU{};       // [1000 m3] inflow volume since the start
  std::array<double, 2> VOLAB{};       // [1000 m3] release-function volume since the start
  std::array<double, 2> VOLSURFACE{};  // [1000 m3] surface-function volume since the start
  float QZU = 0.0f;                    // [m3/s] inflow of the step
  std::array<float, 3> QOUT{};         // [m3/s] outflow to outlets 1..3
  float QZULAST = 0.0f;                // [m3/s] inflow of the previous step
  std::array<float, TAL_NFUN_MAX> QOUTLAST{};  // [m3/s] discharge of each function, previous step
  float WSPMIN = 0.0f;                 // [mNN] lowest level
  float WSPMAX = 0.0f;                 // [mNN] upper reference level; <= 0: the current content
  // Per function the upper point of the interval its table had in the last
  // balance: where the next one starts looking.
  mutable std::array<int32_t, TAL_NFUN_MAX> route_hint{};
  // The tables whose axes the last balance found rising throughout (or
  // not), with their places, lengths and generations: a table with the same
  // three is the same table, so the axes are checked again only after one
  // of them changed (at every balance for a table of generation 0).
  struct AxesChecked {
    std::array<const double*, TAL_NFUN_MAX> X{};
    std::array<int32_t, TAL_NFUN_MAX> n{};
    std::array<uint64_t, TAL_NFUN_MAX> generation{};
    int32_t nf = -1;  // none checked
    bool rise = false;
    bool single = false;   // a table of one point among them
    bool unknown = false;  // a table of generation 0 among them: no check holds
  };
  mutable AxesChecked route_axes;
  // The intervals of the last sub-step of a balance that sought them
  // (content above the empty mark): while the tables stay those of
  // route_axes (a new check forgets them) and the content lies in [lower,
  // upper), every function is in the same interval.
  struct RouteIntervals {
    bool valid = false;
    int32_t nf = 0;
    double lower = 0.0, upper = 0.0;  // the common interval before its least width
    double RANDOB = 0.0;              // its upper end after it
    std::array<double, TAL_NFUN_MAX> GRENUN{};
    // Per function the table's value at the lower point of its interval
    // and the slope of the interval, unscaled.
    std::array<double, TAL_NFUN_MAX> Ylow{}, slope{};
  };
  mutable RouteIntervals route_intervals;
  // Readings of the storage curve (which stays as read within a run) kept
  // with what they were read for: the levels of the empty and of the full
  // reservoir, and the area at the upper reference level.
  struct CurveReadings {
    int32_t slot = 0, FKNLID = 0;  // slot 0: nothing kept
    double VOLMAX = 0.0;
    float empty_level = 0.0f, full_level = 0.0f;
    int32_t area_slot = 0, area_FKNLID = 0;  // area_slot 0: no area kept
    float area_level = 0.0f;
    double area = 0.0;
    uint64_t curves = 0;  // the storage curves' write count the levels were read at
  };
  mutable CurveReadings curve_readings;
  // The last level and the last area read on the storage curve, with the
  // curve and the content they were read at (FKNLID 0: none kept): the
  // results and the network ask for the level at the same content, and the
  // next step's surface functions for the area the results read. A run's
  // start forgets them.
  struct CurvePoint {
    int32_t FKNLID = 0;
    double V = 0.0;
    double value = 0.0;
  };
  mutable CurvePoint level_at, area_at;
  std::array<float, TAL_NQUAL_MAX> R4FVOL{};  // [kg/s] start loads of the substances
  std::array<float, TAL_NQUAL_MAX> R4CVOL{};  // [mg/l] start concentrations as read
  int32_t TALNR = 0;                   // own slot
  int32_t ELEMNR = 0;                  // element in the flow network
  int32_t FKNLID = 0;                  // storage curve
  int32_t ZREVOLID = 0;                // series of the start content; 0 none
  int32_t NPRE = 1;                    // leading inflow entries of the solver lists
  int32_t NFUN = 0;                    // surface functions first, then release functions
  int32_t NGRZ = 0;
  int32_t NABH = 0;
  std::array<int32_t, TAL_NFUN_MAX> FUNID{};
  std::array<int32_t, TAL_NGRZ_MAX> GRZID{};
  std::array<int32_t, TAL_NABH_MAX> ABHID{};
  std::array<int32_t, TAL_NFUN_MAX> VORZ{};  // +1 precipitation "NIQ", else -1
  int32_t NQUAL = 0;
  int16_t ISOLVER = 0;                 // 1: the alternative solver method
  int32_t reference_level_columns = 0; // columns 37-39 of the record (read, not used)
  bool LSTARTUPD = false;              // the start content came from an update
  bool LHYPO = false;                  // layered temperature model (set by the start)
  bool LSOLVEJN = false;               // the solver switch
  bool LAKTIV = true;                  // false: the inflow passes to outlet 1
  std::array<FixedText<3>, TAL_NFUN_MAX> KENFUN{};
  FixedText<4> KENSYS;
  std::array<FixedText<4>, TAL_NQUAL_MAX> CQUAL{};
  // The records of the reservoir's functions and of their tables, looked up
  // once and kept with the numbers they were found by: a function record
  // for its FUNID (the function pool is made together with the reservoirs'
  // own, so its records stay where they are while this record lives), a
  // table's record for its FKTID and the function module's record
  // generation (fkt_records_generation). Only records found are kept.
  struct FunctionLinks {
    int32_t nfun = -1;  // -1: none kept
    std::array<int32_t, TAL_NFUN_MAX> FUNID{};
    std::array<TFKT_RECORD*, TAL_NFUN_MAX> F{};
    uint64_t tables_generation = 0;
    std::array<int32_t, TAL_NFUN_MAX> FKTID{};  // 0: none kept
    std::array<FKTRecord*, TAL_NFUN_MAX> T{};
    uint64_t relinks = 0;  // counts the looks-up of F, so a keeper of F's facts sees them go
  };
  mutable FunctionLinks function_links;
  // What the release evaluation takes from the function records alone, per
  // function: which case of its factor's source applies and whether it has
  // a control, whether it is a surface function and is evaluated at every
  // step; and which functions have a structure or a limit. Formed again
  // when tal_pass_facts() or the function links moved since (formed false:
  // never formed).
  struct ReleasePlan {
    bool formed = false;
    uint64_t facts = 0, relinks = 0;
    int32_t nfun = 0;
    std::array<uint8_t, TAL_NFUN_MAX> source{};
    std::array<bool, TAL_NFUN_MAX> surface{}, every_step{};
    uint32_t structures = 0;
    bool limited = false;
    // Where each function's annual factor was last found among the kept
    // factors of the date (a hint, checked at every use).
    std::array<uint8_t, TAL_NFUN_MAX> cycle_slot{};
  };
  mutable ReleasePlan release_plan;
  // tal_links_mark() of the step whose kind's step found function_links
  // complete and the same as NFUN and FUNID (0: none). Code that writes NFUN
  // or FUNID directly must call tal_pass_facts_changed(), as for the pass's
  // kept decision.
  uint64_t links_marked = 0;

  TAL_RECORD() { VORZ.fill(-1); }
};

// One release or surface function.
struct TFKT_RECORD {
  std::array<double, 3> QFKT{};        // [m3/s]
  std::array<double, 3> TFKT{4.0, 4.0, 4.0};
  std::array<double, 3> LastUpDate{};  // dates of the evaluations
  double QABSTART = 0.0;               // date value of QABDATE when QABMODE > 0
  std::vector<float> QAB;              // [m3/s] the release sequence
  std::array<float, 3> QR{};
  float QM = 0.0f;                     // [m3/s]; surface functions of source 1: [m3/s per ha]
  float ZFKT = 0.0f;                   // [mNN] withdrawal level
  float HYAFAK = 0.0f;                 // control factor of the structure table last built
  float FAKTOR = 0.0f;                 // [-] fraction, 0..1
  int32_t FKTTYP = 0;                  // TAL_FKTTYP_*
  int32_t SKALTYP = 0;                 // source of the target value
  int32_t IABNR = 0;                   // outlet 1..3; 0 for surface functions
  int32_t IGRZ = 0;                    // limit identifier; 0 none
  int32_t FKTID = 0;                   // function reference of the table
  int32_t KTRID = 0;
  int32_t HYAID = 0;
  int32_t JGGID = 0, WGGID = 0, TGGID = 0;
  int32_t ZRENR = 0;
  int32_t ZREID = 0;
  int32_t FKTCODE = 0;
  int32_t NQAB = 0;
  int32_t QABNSTEP = 0;
  int32_t QABTGG = 0, QABWGG = 0, QABJGG = 0;
  int16_t QABMODE = 0;
  int16_t QABUNIT = 0;                 // 2 month, 3 week, 4 day, 5 hour, 6 minute
  std::array<bool, 2> LFKTJN{};
  bool LAKTIV = false;
  FixedText<3> CKNG;
  char QABUNITCH = ' ';
  FixedText<16> QABDATE;
  int32_t structure_slot = 0;          // its structure table (1-based); 0 none
  int32_t merge_slot = 0;              // its table merged with its limit (1-based); 0 none
};

// One limit function.
struct TGRZ_RECORD {
  float GRZWERT = 0.0f;
  int32_t GRZMODE = 0;
  int32_t GRZNR = 0;   // own identifier
  int32_t FKTID = 0;   // function reference of the table
  int32_t ZEIGID = 0;  // identifier of the limit whose table this one uses
  int32_t GRZCODE = 0;
  std::array<bool, 2> LFKTJN{};
  FixedText<3> CKNG;
};

// One dependent release.
struct TABH_RECORD {
  double ABHWERT = 0.0;  // [m3]
  float ABHQM = 0.0f;
  std::array<int32_t, TAL_NIFUNABH> IFUNABH{};
  int32_t FUNNR = 0;
  int32_t JGGID = 0, WGGID = 0, TGGID = 0;
  int32_t ABHP1 = 0, ABHP2 = 0, ABHP3 = 0;
};

// A structure's content-discharge table, with the inputs it was built from.
struct TalStructureTable {
  static constexpr size_t POINTS = TAL_HYA_ROWS + 3;
  std::array<double, POINTS> X{}, Y{}, M{};
  int32_t n = 0;
  bool valid = false;
  uint64_t generation = 0;  // of the last build (fkt_next_generation)
  // Inputs of the last build.
  float Lmin = 0.0f, Lmax = 0.0f, Lcur = 0.0f, downstream = 0.0f, crest = 0.0f;
  double factor = 0.0, content = 0.0, VOLMAX = 0.0;
  int32_t rows = 0;
  HyaLink link;  // the function's structure, kept while the structures stay as they are
  // What the last pass that left this table current read, for a structure
  // without a control (record nullptr: nothing kept). While each of these
  // stays the same bit for bit, with the storage curves' write count, and
  // the link keeps the structure's values (no write of the structures
  // since), a pass finds the same levels and the same inputs and takes the
  // table as it is.
  struct Pass {
    const TAL_RECORD* record = nullptr;
    const TFKT_RECORD* function = nullptr;
    int32_t slot = 0, id = 0, kind = 0, FKNLID = 0;
    uint64_t curves = 0;
    uint64_t VOLMAX = 0, factor = 0, content = 0;  // bits; content only where the table reads it
    bool reads_content = false;
  } pass;
  uint64_t curves = 0;  // the storage curves' write count (fknl_writes) of the last build
};

// A limited function's table merged with its limit's, with the inputs it
// was merged from: while they stay the same bit for bit, so does the merge.
struct TalMergedTable {
  static constexpr size_t POINTS = 400;  // TAL_TABLE_MAX
  bool valid = false;
  double factor = 0.0;
  int32_t n = 0, m = 0;  // points of the function's and of the limit's table
  std::array<double, POINTS> X{}, Y{}, XGRZ{}, YGRZ{}, MGRZ{};
  int32_t c = 0;  // points of the merge
  uint64_t generation = 0;  // of the last merge (fkt_next_generation)
  std::array<double, POINTS> XNEU{}, YNEU{}, MNEU{};
  // Where both inputs came with a generation: the places and generations
  // of the function's and of the limit's table it was merged (or last
  // found the same) from; 0: none known.
  const double *fun_X = nullptr, *fun_Y = nullptr, *grz_X = nullptr, *grz_Y = nullptr, *grz_M = nullptr;
  uint64_t fun_generation = 0, grz_generation = 0;
};

struct TalWork;  // elements/reservoir/reservoir_run.h

// The module's one state.
struct ReservoirState {
  int32_t NTAL = 0, NTFKT = 0, NTGRZ = 0, NTABH = 0;
  int32_t NTALUSED = 0;  // reservoir records created
  ObjectContainer<TAL_RECORD> TALCONT;    // identifier table TAL_KNG
  ObjectContainer<TFKT_RECORD> TFKTCONT;  // identifier table TFKT_ID
  ObjectContainer<TGRZ_RECORD> TGRZCONT;  // identifier table TGRZ_ID
  ObjectContainer<TABH_RECORD> TABHCONT;  // identifier table TABH_ID
  std::vector<char> KNG_SPO, KNG_FKTTYP, KNG_FKT, KNG_GRZTYP, KNG_GRZ;
  // The tables of the structure functions, one per function with a structure.
  std::vector<TalStructureTable> structure_tables;
  // The merged tables of the limited functions, one per such function; a
  // deque, as the work tables point into them while slots are added.
  std::deque<TalMergedTable> merged_tables;
  std::shared_ptr<TalWork> work;  // the work arrays of the start and the step
  // The annual-cycle factors of the date last asked, by cycle number, with
  // the cycles' generation and the month, day and hour they were read for:
  // the reservoirs of a network mostly share their cycles, and a cycle's
  // factor is the same for all of them at one date.
  struct CycleFactors {
    static constexpr size_t SLOTS = 16;
    uint64_t generation = 0;
    int32_t month = -1, day = -1, hour = -1;  // month -1: none kept
    size_t n = 0;
    std::array<int32_t, SLOTS> number{};
    std::array<float, SLOTS> factor{};
  };
  CycleFactors cycle_factors;
  // Shared by every reservoir: the slot of each result key in the state
  // vector (0: not there) and whether the run writes it (TAL_RESULT_KEYS).
  std::array<int32_t, 10> state_slot{};
  std::array<bool, 10> out_flag{};
  // The release-sequence file indexed once per connection of its unit (by
  // the connection's serial): the line that begins the sequence of each key
  // and function code. qab_lines_read counts the lines parsed for the
  // look-ups, which grows with the file, not with the number of reservoirs
  // times its length.
  uint64_t qab_serial = 0;
  std::unordered_map<std::string, size_t> qab_first;
  // Each line of that file as its reading left it: whether it reads,
  // whether it continues a sequence (blank key and code), and its value.
  struct QabParsedLine {
    bool reads = false;
    bool continues = false;
    bool comment = false;  // a character other than a blank in column 1
    float value = 0.0f;
  };
  std::vector<QabParsedLine> qab_lines;
  size_t qab_lines_read = 0;
  // The reservoir file the same way: the data lines of each (upper-cased)
  // key, in file order, where a reservoir's main record is looked for.
  uint64_t tal_serial = 0;
  std::unordered_map<std::string, std::vector<size_t>> tal_key_lines;
  size_t tal_lines_read = 0;
  // The records TAL_GET gives, by number 1..NTALUSED at [i - 1] (nullptr
  // for a slot not created), so that a look-up is one bounds test and one
  // load: only TAL_ALLOCATE (which empties it) and TAL_CREATE change
  // TALCONT or NTALUSED, and a reset empties it with the rest.
  std::vector<TAL_RECORD*> by_number;
};

// The module's one state (reservoir.cpp), reached through reservoir_state():
// its accessors are inline, as the time loop asks for records many times a
// step.
extern ReservoirState g_reservoir_state;
inline ReservoirState& reservoir_state() { return g_reservoir_state; }
void reservoir_reset();

// The four containers for n reservoirs (20 n functions, 5 n limits and
// dependent releases); message 50 on failure.
bool TAL_ALLOCATE(int32_t n);
// A new reservoir number; 0 (with message 50) when every slot is taken.
int32_t TAL_NEWID();
// The code lists: n entries of `width` characters each, cut to one.
bool TAL_SETKNG_SPO(int32_t n, std::string_view text, int32_t width);
bool TAL_SETKNG_FKTTYP(int32_t n, std::string_view text, int32_t width);
bool TAL_SETKNG_FKT(int32_t n, std::string_view text, int32_t width);
bool TAL_SETKNG_GRZTYP(int32_t n, std::string_view text, int32_t width);
bool TAL_SETKNG_GRZ(int32_t n, std::string_view text, int32_t width);
// Releases every record, container and code list; 0, also when nothing
// was held.
int32_t TAL_FREE();

// Records by number: nullptr outside 1..NTALUSED (reservoirs), outside the
// pool or for a slot not created.
inline TAL_RECORD* TAL_GET(int32_t i) {
  const std::vector<TAL_RECORD*>& b = reservoir_state().by_number;
  // 0 and negative numbers wrap to beyond any size.
  const size_t k = static_cast<uint32_t>(i) - 1u;
  return k < b.size() ? b[k] : nullptr;
}
inline TFKT_RECORD* TFKT_GET(int32_t id) { return reservoir_state().TFKTCONT.GET(id); }
TGRZ_RECORD* TGRZ_GET(int32_t id);
TABH_RECORD* TAL_GETABHREC(int32_t id);
// Value look-ups of reservoir i, 0 outside 1..NTALUSED.
int32_t TAL_NFUN(int32_t i);
double TAL_GETVOLMAX(int32_t i);

// What TAL_CREATE stores in a new reservoir record.
struct TalCreateInput {
  int32_t active_digit = 1;
  double VOLMAX = 0.0, VOLSTART = 0.0;  // [m3]
  float WSPMIN = 0.0f, WSPMAX = 0.0f;
  int32_t reference_level_columns = 0;
  int32_t ZREVOLID = 0, NFUN = 0, NGRZ = 0, NABH = 0, FKNLID = 0;
  bool LSOLVEJN = false;
  int16_t ISOLVER = 0;
};
// Creates (create true) or refills reservoir `ital`; message 50 when the
// record cannot be made.
bool TAL_CREATE(bool create, int32_t ital, int32_t ielem, const TalCreateInput& in, std::string_view key);

// What TAL_CREATE_FKT stores in a new function record.
struct TalFunctionInput {
  bool active = true;
  int32_t j = 0;  // the function's number in its reservoir, 1..20
  FixedText<3> code;
  int32_t FKTTYP = 0;
  float ZFKT = 0.0f;
  int32_t SKALTYP = 0, IABNR = 0, IGRZ = 0, KTRID = 0, HYAID = 0, FKTID = 0;
  float QM = 0.0f;
  int32_t JGGID = 0, WGGID = 0, TGGID = 0, ZRENR = 0, FKTCODE = 0;
  float FAKTOR = 0.0f;
  std::array<bool, 2> LFKTJN{};
  int32_t QABMODE = 0, QABUNIT = 0, QABNSTEP = 0;
  std::string_view date;  // day.month.year hour:minute
  int32_t QABTGG = 0, QABWGG = 0, QABJGG = 0;
  std::span<const float> sequence;
};
// The function in the first free slot of TFKT_ID, entered as function j of
// reservoir `ital`; its identifier, 0 (no message) when none is free.
int32_t TAL_CREATE_FKT(int32_t ital, const TalFunctionInput& in);
// The dependent release in the first free slot of TABH_ID; its identifier,
// 0 (no message) when none is free.
int32_t TAL_CREATE_ABH(int32_t funnr, float abhqm, int32_t jgg, int32_t wgg, int32_t tgg, double abhwert,
                       int32_t p1, int32_t p2, int32_t p3, int32_t count, std::span<const int32_t> ifunabh);
// The release sequence of function `id`: n values, a missing value
// repeating the value before it (a missing first value is 0).
void TAL_SETQAB(int32_t id, int32_t n, std::span<const float> values);

// --- The reservoir file -------------------------------------------------------

// What the reader takes of the system: units, step, the system's objects.
struct TalReadInput {
  int32_t ital = 0, ielem = 0;
  FixedText<4> key;
  int32_t dtsec = 0;
  int32_t unit = TAL_FILE_UNIT, unit_qab = TAL_QAB_UNIT;
  bool has_jgg = false, has_wgg = false, has_tgg = false, has_ext = false, has_ktr = false, has_hya = false;
  bool forecast_run = false;
  std::array<FixedText<4>, 3> outflow_keys;
};
// Reads reservoir `ital`'s records; true when all were read and created.
// The error and warning flags are raised, never cleared.
bool TAL_READ(const TalReadInput& in, bool& error, bool& warning);
// The start-quality block of reservoir `ital` (the file is rewound).
bool TAL_READQUAL(int32_t dtsec, int32_t unit, int32_t ital, std::string_view key, double volstart);
// The release sequence of key and function code in the fixed-column file
// on `unit` (3 blanks, key 4, blank, code 3, 3 blanks, an integer 3, 3
// blanks, the value 8): the value of the line of key and code and of each
// following line with blank key and code, at most 366; the file is rewound
// before and after. The number of values; `lines` (when given) the lines
// of the sequence, also beyond 366, 0 when key and code were not found.
int32_t TAL_READQABFILE(int32_t unit, std::string_view key, std::string_view code, std::vector<float>& values,
                        size_t* lines = nullptr);
// The kind's reader: TAL_READ with the run's step, switches and files.
bool TAL_READ_ELEMENT(const ElementReadArgs& args);

}  // namespace qx
