// The stochastic inflow generator: runs once before the simulation of a
// Monte-Carlo job, from its own settings file <Path><System>.MCS.
//
// Its objects live in nine containers (the generators, parameters,
// regressions and their pieces, functions and their support-point tables,
// parameter-file readers, flood waves, monthly or yearly discharge objects),
// sized by an X_INI and filled by an X_CREATE that takes the first free
// slot; a slot's number is the object's number from then on. Failures are
// ERROR entries of the run's log; the generator's listing lines stand as
// plain lines in the same log.
//
// File channels: the records hold the generator's channel numbers (the log
// unit L as listing, L+1 the yearly output, L+2+i flood wave i, L+202+i
// parameter file i, 4000 the settings file, the discharge objects' channels
// from base 125). Every channel but the listing is connected in the unit
// table as gen_channel_unit(channel), a block of units nothing else uses, so
// that closing "whatever is open on a channel" only ever closes a generator
// file.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/object_container.h"
#include "runs/generator/generator_records.h"

namespace qx::generator {

// Largest count of objects a container is sized for; a count above it is
// that container's allocation failure.
inline constexpr int32_t GEN_CONTAINER_MAX = 100'000;
// Largest NValues for the two work arrays.
inline constexpr int32_t GEN_VALUES_MAX = 50'000'000;
// The settings file's channel, as the simulation environment passes it.
inline constexpr int32_t GEN_SETTINGS_CHANNEL = 4000;
// The first channel of the discharge objects' files.
inline constexpr int32_t GEN_QMON_BASE_CHANNEL = 125;

// The unit of the unit table on which a generator channel is connected.
int32_t gen_channel_unit(int32_t channel);

// True when the next allocation is to fail (the test hook of
// gen_fail_allocations); counts the hook down.
bool gen_allocation_fails();

// One container of the family: record handles in slots 1..capacity with the
// identifier table, the count of records created, and the operation names
// of its messages.
template <class Record>
class GenContainer {
 public:
  explicit GenContainer(const char* prefix) : prefix_(prefix) {}

  // X_INI: every earlier record released, n slots (a negative n is 0). 1, or
  // -136 after the ERROR entry "Fehler beim Allokieren der Containier
  // <X_INI>"; the container then has no slots.
  int32_t INI(int32_t n);
  // X_CREATE: the first free slot is marked, a record with its creation
  // values stored there and its number returned; `failure` after an ERROR
  // entry when no slot is free or the record cannot be allocated (the slot
  // then stays marked).
  int32_t CREATE(int32_t failure = 0);
  // The record of slot i, nullptr outside 1..count or without record.
  Record* GET(int32_t i) {
    if (i < 1 || i > count_) return nullptr;
    std::unique_ptr<Record>* h = slots_.GET(i);
    return h ? h->get() : nullptr;
  }
  const Record* GET(int32_t i) const { return const_cast<GenContainer*>(this)->GET(i); }
  // Every slot's identifier (0 free).
  int32_t ID(int32_t i) const { return slots_.ID(i); }
  void RELEASE() {
    slots_.FREE();
    count_ = 0;
  }
  int32_t capacity() const { return slots_.capacity(); }
  int32_t count() const { return count_; }
  std::string_view prefix() const { return prefix_; }

 private:
  ObjectContainer<std::unique_ptr<Record>> slots_;
  int32_t count_ = 0;
  const char* prefix_;
};

// The lag arrays of the monthly model: mean, standard deviation and skew of
// the month of lag k, and the coefficient and weight of lag k, at [k].
struct GenLagArrays {
  std::array<float, 13> RQMLAST{}, RQSTDLAST{}, RCSLAST{}, RKORRELLAST{}, RANTEILLAST{};
};

// The running sums of one class of generated values.
struct GenStatClass {
  int32_t n = 0;
  float minimum = 0.0f;
  float maximum = 0.0f;
  double S1 = 0.0, S2 = 0.0, S3 = 0.0;
};

// A fitted Pearson-III duration distribution: scale, shape, rate,
// location, gamma-function value, the drawing interval and the density
// maximum.
struct GenDurationFit {
  double Q = 0.0, A = 0.0, B = 0.0, X0 = 0.0, GFKT = 0.0, FMIN = 0.0, FMAX = 0.0, PMAX = 0.0;
};

// The state of the event-based generation, kept after a call.
struct GenEventState {
  std::array<GenDurationFit, 13> rise{}, fall{};          // by month [1..12]
  std::array<GenDurationFit, 13> tp_rise{}, tp_fall{};    // of the turning points
  std::array<GenStatClass, 13> steps{}, months{};
  GenStatClass years{};
  std::vector<float> QTAL, QTMP, ZUF, QBERG;  // [0..NW+NQQ], grown when an event needs more
  std::vector<double> rise_share;             // the rise's running quotient
  std::vector<float> QMXI;                    // the moving window
  float QMEAN = 0.0f;
  // The recession search's last result.
  float search_r = 0.0f, search_level = 0.0f, search_value = 0.0f;
};

// The module state of the generator.
struct GeneratorState {
  int32_t list_channel = 0;      // the run's log unit
  int32_t yearly_channel = 0;    // list + 1
  int32_t wave_base = 0;         // list + 2
  int32_t paf_base = 0;          // list + 202
  GenContainer<GenRecord> GENCONT{"GEN"};
  GenContainer<ParRecord> PARCONT{"PAR"};
  GenContainer<RegRecord> REGCONT{"REG"};
  GenContainer<RegObjRecord> REGOBJCONT{"REGOBJ"};
  GenContainer<FktRecord> FKTCONT{"FKT"};
  GenContainer<FktObjRecord> FKTOBJCONT{"FKTOBJ"};
  GenContainer<PafRecord> PAFCONT{"PAF"};
  GenContainer<WelRecord> WELCONT{"WEL"};
  GenContainer<QmonRecord> QMONCONT{"QMON"};
  // The work arrays of the stages.
  std::vector<float> M_SNGL_ALLOC;
  std::vector<double> M_DBLE_ALLOC;
  bool sngl_allocated = false;
  bool dble_allocated = false;
  // The generator section named by [SETTINGS] Section.
  Text512 section;
  // The folder of the settings file ("" while none was named), with its
  // trailing separator.
  std::string settings_folder;
  // A fixed seed of the random source instead of the clock (tests).
  std::optional<std::pair<int64_t, int64_t>> test_seed;
  // The preparation: the period and the rejection counters.
  double start_date = 0.0;
  double end_date = 0.0;
  double period_minutes = 0.0;
  std::array<int32_t, 13> rejections{};
  int32_t prepare_status = 1;
  // Allocations to let pass before the next one fails, -1 none (tests).
  int32_t fail_after = -1;
  // The lag arrays of the monthly model, [1..12].
  GenLagArrays lag;
  // The monthly statistics of the synthetic monthly series, [1..12].
  std::array<double, 13> series_QM{}, series_QSTD{}, series_CS{}, series_KOR{}, series_REGM{}, series_REGB{};
  // The derived statistics of the last listing, [0..12].
  std::array<double, 13> print_QM{}, print_QSTD{}, print_CS{};
  // The current forecast set, [1..12].
  std::array<float, 13> R4QMON{};
  std::array<float, 13> R4QPROG{};
  // The forecast stage between its calls: start month, skew switch, set
  // counter of the progress line.
  int32_t forecast_m0 = 0;
  bool forecast_switch = true;
  int32_t forecast_counter = 0;
  // The Monte-Carlo set loop: the set, the parameter chosen per rank and the
  // set's values by rank ([1..99]), the volumes of the last accepted wave,
  // whether the headings are written.
  int32_t SceNr = 0;
  std::array<int16_t, 100> IDPARARR{};
  std::array<float, 100> RWERT{};
  std::array<double, 3> last_volumes{};
  bool headers_written = false;
  // The flood wave of the last call: its parameter vector, its sections and
  // the routed wave, the exception mark of the shape tests.
  std::array<float, 7> PAR{};
  std::vector<float> RQZSCHR1, RQZSCHR2, RQZSCHR, RQNA;
  Text512 mark;
  // The buffer of the set lines, kept so that a line allocates nothing.
  std::string line;
  GenEventState events;
};

// The rejection counters by their listing lines.
enum GenRejection : size_t {
  REJ_SUM = 0,
  REJ_QS_SMALL = 1,
  REJ_QS_BELOW_BASE = 2,
  REJ_QKRIT = 3,
  REJ_QKRIT_ROUTED = 4,
  REJ_RECESSION_LONG = 5,
  REJ_TA_ROUTED = 6,
  REJ_VOLUMES = 7,
  REJ_T90 = 8,
  REJ_T50 = 9,
  REJ_SPREAD = 10,
  REJ_EXCEPTIONS = 11,
  REJ_MAX_ITERATION = 12,
};

GeneratorState& generator_state();
// Every container released, the units of the generator closed, the state
// as at process start.
void generator_reset();
// Seeds the random source with fixed seeds in GEN_MONTECARLO_INI and the
// reseeds of the stages (nullopt: the clock again).
void gen_set_test_seed(std::optional<std::pair<int64_t, int64_t>> seed);
// Lets `pass` further allocations of the generator succeed and fails the
// next one (-1: none fails).
void gen_fail_allocations(int32_t pass);

// A value of an integer key held in 16 bits: clamped to the limits of
// int16, never wrapped.
int16_t gen_int16(int32_t v);
// The settings file, whose folder the relative file names of the settings
// are taken from.
void gen_set_settings_file(std::string_view file);
// A file name of the settings: relative names lie in the settings file's
// folder.
std::string gen_path(std::string_view name);
// A text of the system's own (UTF-8 in the source) in Windows-1252 bytes.
std::string gen_text(std::string_view utf8);
// An ERROR entry of the run's log.
void gen_error(std::string_view text);
// A PROGRESS entry.
void gen_progress(std::string_view text);

// --- Initialisation and containers ----------------------------------------

// Fixes the channels from the log unit, seeds the random source, and
// creates `count` generators. 1, or 0 after a failure.
int32_t GEN_MONTECARLO_INI(int32_t count, int32_t unit);
int32_t GEN_INI(int32_t count);
// The new generator's slot, or -301.
int32_t GEN_CREATE();
void GEN_RELEASE();
GenRecord* GEN_GET(int32_t gen);

int32_t PAR_INI(int32_t n);
int32_t PAR_CREATE();
void PAR_RELEASE();
ParRecord* PAR_GET(int32_t n);

// With m given, also the pieces' container with m slots.
int32_t REG_INI(int32_t n, std::optional<int32_t> m = std::nullopt);
int32_t REG_CREATE();
// The regressions and their pieces.
void REG_RELEASE();
RegRecord* REG_GET(int32_t n);
int32_t REGOBJ_INI(int32_t n);
// A piece of regression `reg` at position `position` within it.
int32_t REGOBJ_CREATE(int32_t reg, int32_t position);
void REGOBJ_RELEASE();
RegObjRecord* REGOBJ_GET(int32_t slot);

int32_t FKT_INI(int32_t n, std::optional<int32_t> m = std::nullopt);
int32_t FKT_CREATE();
// The functions and their tables.
void FKT_RELEASE();
FktRecord* FKT_GET(int32_t n);
int32_t FKTOBJ_INI(int32_t n);
int32_t FKTOBJ_CREATE(int32_t fkt, int32_t obj);
void FKTOBJ_RELEASE();
FktObjRecord* FKTOBJ_GET(int32_t slot);

// Closes the files of the existing readers, then makes room for n.
int32_t PAF_INI(int32_t n);
int32_t PAF_CREATE(int32_t base_channel);
void PAF_RELEASE();
PafRecord* PAF_GET(int32_t n);

int32_t WEL_INI(int32_t n);
int32_t WEL_CREATE(int32_t base_channel);
void WEL_RELEASE();
WelRecord* WEL_GET(int32_t n);

int32_t QMON_INI(int32_t n);
int32_t QMON_CREATE();
void QMON_RELEASE();
QmonRecord* QMON_GET(int32_t n);
// 1 for a created discharge object, -145 otherwise.
int32_t QMON_CHECKID(int32_t n);

// The release operations of the settings reader.
void GEN_QMON_FREE();
void GEN_WEL_FREE();
void GEN_FKT_FREE();
void GEN_REG_FREE();

// --- Settings -------------------------------------------------------------

// [SETTINGS] Section and Mode, then the generator section as the mode asks.
// 1, or -145, -101, -125, -136.
int32_t GEN_READ_SETTINGS(int32_t gen, int32_t channel, std::string_view file, bool is_open);
// The whole generator section (mode 1).
int32_t GEN_READ_SECTION(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                         std::string_view section);
// The generator section of mode 4: a title, period or forecast count set
// by the simulation environment stays.
int32_t GEN_READ_SETTINGS4(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                           std::string_view section);
// The generator section of modes 2, 3, 5 and 6.
int32_t gen_read_settings_series(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                                 std::string_view section);
// "Titel", "SimStart", "SimEnd" (trailing blanks of the key ignored, case
// counts): 1 when set, 0 for another key or generator.
int32_t GEN_SET_CHAR(int32_t gen, std::string_view key, std::string_view value);
// "NCountProg".
int32_t GEN_SET_INT(int32_t gen, std::string_view key, int32_t value);

// --- The settings file and its objects --------------------------------------
// The readers take the object's number, the settings file's channel and
// name, and whether the file is open on that channel (when not, they open
// it and close it again). 1, or -145 (no such object), -101, -125.

// The whole settings file: the settings, then every object the mode
// announces, created and read kind by kind.
int32_t STOCHGEN_READINI(int32_t gen, int32_t channel, std::string_view file);
// [REGRESSION<k>] and its pieces [REGRESSION<k>OBJ<j>].
int32_t REG_READ(int32_t k, int32_t channel, std::string_view file, bool is_open);
// The piece in REGOBJCONT slot `slot` as position `position` of its regression.
int32_t REGOBJ_READ(int32_t slot, int32_t position, int32_t channel, std::string_view file, bool is_open);
// [FUNKTION<k>] and its tables in the order ObjID, ObjID_unten, ObjID_oben.
int32_t FKT_READ(int32_t k, int32_t channel, std::string_view file, bool is_open);
// [FUNKTION<k>OBJ<m>] of the table in FKTOBJCONT slot `slot`: Name, NStz and
// the NStz point lines behind the NStz line.
int32_t FKTOBJ_READ(int32_t slot, int32_t channel, std::string_view file, bool is_open);
// [PAFREADER<k>].
int32_t PAF_READ(int32_t k, int32_t channel, std::string_view file, bool is_open);
// Opens reader j's file and reads up to its "*SCE1ZU" header line, whose
// names become the columns. 1 (also for an inactive reader), -145, -101,
// -106, -122.
int32_t PAF_READ_HEADER(int32_t j);
// [PARAMETER<n>].
int32_t PAR_READ(int32_t n, int32_t channel, std::string_view file, bool is_open);
// [WELLE<n>].
int32_t WEL_READ(int32_t n, int32_t channel, std::string_view file, bool is_open);
// [QMONAT<n>], its files and its twelve months' parameters; the object's
// channels derive from `base`.
int32_t QMON_READ(int32_t n, int32_t channel, std::string_view file, bool is_open, int32_t base);
// [QJAHR<n>] and its first parameter line.
int32_t QJAHR_READ(int32_t n, int32_t channel, std::string_view file, bool is_open, int32_t base);

// --- Checks of one object (one ERROR entry per failure) ----------------------

// Regression `reg`: NObj > 0 and each of its pieces. 1 or -145.
int32_t REG_CHECK(int32_t reg);
// The piece (RegNr, ObjNr) = (reg, position). 1 or -145.
int32_t REGOBJ_CHECK(int32_t reg, int32_t position);
inline int32_t GEN_CHECK_REGOBJ(int32_t reg, int32_t position) { return REGOBJ_CHECK(reg, position); }
// Function `fkt` against `n_tables` tables. 1 or -145.
int32_t FKT_CHECK(int32_t fkt, int32_t n_tables);
// The table (FktNr, ObjNr) = (fkt, obj): 1 sound, 0 none, -145 unsound.
int32_t FKTOBJ_CHECK(int32_t fkt, int32_t obj);
inline int32_t GEN_CHECK_FKTOBJ(int32_t fkt, int32_t obj) { return FKTOBJ_CHECK(fkt, obj); }
// Flood wave `wave` against the highest rank: its output file, ranks and
// discharges; sets NScheitel and WellenForm. 1, -101 or -145.
int32_t WEL_CHECK(int32_t wave, int32_t highest_rank);
// The most flood waves: their channels must stay below the readers'.
inline constexpr int32_t GEN_WAVES_MAX = 200;

// --- Checks of the whole input and the preparation ---------------------------

// Every test of the generator and the objects its mode uses; fills NRang,
// I2ANZAHLRANG, WellenForm and NScheitel. 1, or -101/-145.
int32_t GEN_CHECK(int32_t gen);
// One parameter against the highest rank and the reader count. 1 or -145.
int32_t GEN_CHECK_PAR(int32_t par, int32_t highest_rank, int32_t n_readers);
// One monthly object and its twelve parameters (with `lag_model`, the
// modes whose stages run the lag model, also |r(1)| <= 1). 1 or -145.
int32_t GEN_CHECK_QMON(int32_t n, bool lag_model = true);
// The period, the steps, the parameter files behind their headers and the
// number of sets. 1, or -145.
int32_t GEN_PREPARE(int32_t gen);
// Whether reader n's file can be opened for reading: 1, -101, -145.
int32_t PAF_CHECKFILE(int32_t n);
// The date of a German date text DD.MM.YYYY HH:MM, the error date when it
// is none.
double gen_german_date(std::string_view text);
// The current inflow of monthly object k at the start `start` (German date
// text): its start values Q(t-1..3) from the measured months before the
// start, and the INFO entries. 1, 0 (fewer than three months; unchanged),
// -145.
int32_t GEN_PREPROCESS_INFLOW(int32_t k, std::string_view start);
// The date `months` calendar months on, its day held to the target month's
// length (31.05 minus 3 months is the end of February).
double gen_add_months(double date, int32_t months);

// --- Drawing parameter values -----------------------------------------------
// Every uniform comes from stat_rand_draw(); a draw that forms 1/u or
// 1/(1 - u) takes u in (0, 1) and draws again otherwise.

// The parameter of rank r among parameters 1..n: the first for k < 2, else
// the k-th; 0 when there is none.
int32_t PAR_FIND_RANK(int32_t n, int32_t r, int32_t k);
// The value of parameter p for the current set, from the set's values by
// rank `values` (1..n_ranks at [0..n_ranks-1]): drawn, derived or read,
// then multiplied and held within the limits. 1, or below 1.
int32_t PAR_VALUE(int32_t p, int32_t n_ranks, std::span<const float> values, float& out);
inline int32_t PAR_DRAW_VALUE(int32_t p, int32_t n_ranks, std::span<const float> values, float& out) {
  return PAR_VALUE(p, n_ranks, values, out);
}
// Regression r at x: the first of its pieces whose range holds x. 1 or -145.
int32_t REG_VALUE(int32_t r, double x, double& y);
// Piece (reg, obj) at x: the line plus a drawn residual (the line alone when
// the sum is negative). The quantile's status, or -145.
int32_t REGOBJ_VALUE(int32_t reg, int32_t obj, double x, double& y);
inline int32_t REGOBJ_DRAW_VALUE(int32_t reg, int32_t obj, double x, double& y) {
  return REGOBJ_VALUE(reg, obj, x, y);
}
// Function f at x: one curve, or a value drawn within the band of two. 1.
int32_t FKT_VALUE(int32_t f, float x, float& y);
// Table (fkt, obj) interpolated at x. 1, or -145 (y 0).
int32_t FKTOBJ_VALUE(int32_t fkt, int32_t obj, float x, float& y);
inline int32_t FKTOBJ_INTERPOL(int32_t fkt, int32_t obj, float x, float& y) { return FKTOBJ_VALUE(fkt, obj, x, y); }
// The next value line of reader r. 1 (also inactive), -145, -106, -111, or
// the status of a failed header.
int32_t PAF_READ_VALUES(int32_t r);
inline int32_t PAF_READ_LINE(int32_t r) { return PAF_READ_VALUES(r); }
// The current value of reader r's column `name`; 0 when there is none.
double PAF_GET_VALUE(int32_t r, std::string_view name);

// --- Statistics of generated values -----------------------------------------

// One value added to a class: the count, the extremes and the sums of x, x²
// and x³ (products in single precision, sums in double precision).
void GEN_STAT_ADD(float x, int32_t& n, float& minimum, float& maximum, double& S1, double& S2, double& S3);
inline void GEN_STAT_ADD(float x, GenStatClass& c) { GEN_STAT_ADD(x, c.n, c.minimum, c.maximum, c.S1, c.S2, c.S3); }
// Mean, standard deviation and skew of a class; what cannot be formed (no
// value; one value for the deviation; fewer than three for the skew) is the
// missing value.
void gen_class_moments(const GenStatClass& c, double& mean, double& std, double& skew);
// The tables to write and their classes ([0] all values, [1..12] months).
struct GenStatTables {
  bool daily = false;
  bool monthly = false;
  bool yearly = false;
  std::array<GenStatClass, 13> day{};
  std::array<GenStatClass, 13> month{};
  GenStatClass year{};
};
// The statistics listing ("Tageswerte: ", "Monatswerte: ", "Jahreswerte: ",
// each table behind its switch) on a unit. With a file name the unit is
// connected to that existing file first (written from its start) and
// disconnected at the end: 1, or -101 when it cannot be opened (nothing
// written). Without a name the listing goes to the open unit: 1.
int32_t GEN_PRINT_STATS(int32_t unit, std::string_view file, const GenStatTables& t);

// --- The monthly lag model --------------------------------------------------

// True when none of the twelve monthly skews is negative (the missing value
// counts as negative): the deviates then keep the bound of their
// distribution.
bool gen_skew_switch();
// M + the weighted lag terms + a skewed random part, in single precision;
// `r0` is handed on and not used.
float GEN_LAG_STEP(int32_t N, float M, float S, float g, float r0, const GenLagArrays& lag,
                   const std::array<float, 4>& R4QLAST, bool skew_switch);
// The value of month m (1..12) for the discharge object: its Wert set and
// its lag memory advanced.
float GEN_MONTH_STEP(QmonRecord& q, int32_t m, bool skew_switch);

// --- The generation stages --------------------------------------------------
// Failure lines are plain lines of the listing (the run's log).

// Mode 2: the synthetic monthly series of monthly object 1, read back and
// its monthly statistics tabled. 1, -101, -145, or the failed read's or
// moments' code.
int32_t GEN_MONTHLY_SERIES(GenRecord& g, bool progress);
// Mode 3: the synthetic yearly series of every yearly object as one table,
// each object's statistics in its own file. 1, -101, -145.
int32_t GEN_YEARLY_SERIES(GenRecord& g, bool progress);
// Mode 4: the forecast sets first..last (0 and 0: all) and, when finished,
// their monthly statistics. The statistics' result; 0 while sets remain;
// -101, -145.
int32_t GEN_MONTHLY_FORECAST(GenRecord& g, int32_t& first, int32_t& last, bool& first_call, bool finish,
                             bool progress);
// Mode 5: per year of the measured series, the deviations of the observed
// months from the middle of a forecast ensemble, and their statistics. The
// statistics' result; 0 when the deviations file cannot be opened; -106,
// -136, -145, or a failed read's, sort's or mapping's code.
int32_t GEN_FORECAST_HINDCAST(GenRecord& g, bool progress);
// Mode 6: the listing of the measured monthly values split into the mean,
// the lag part and the random remainder. 1; 0 when the listing cannot be
// opened; -136, -145, or the failed read's code.
int32_t GEN_MONTH_RESIDUALS(GenRecord& g, bool progress);

// Mode 1: NCount Monte-Carlo sets of the ranks' values, each
// parameterising the flood waves, drawn again while a wave is rejected. 1,
// or -101, -145, -305, a header's or a parameter file's code.
int32_t GEN_MONTECARLO_SETS(GenRecord& g, bool progress);
inline int32_t GEN_RUN_WAVES(GenRecord& g, bool progress) { return GEN_MONTECARLO_SETS(g, progress); }

// The synthetic flood wave of wave `wave` from the set's values by rank
// (RWERT[1..]): 1 accepted (or inactive; the volumes stored with the wave),
// 0 rejected, -145, -305.
int32_t WEL_GENERATE(int32_t wave, const GenRecord& g, int32_t n_ranks, const std::array<float, 100>& RWERT);
// The rise to 90 % of the peak against its lower bound; true when the set
// passes (also as an exception, marked "*").
bool WEL_TEST_T90(int32_t dt, int32_t tA, float HQ, float Qbas, Text512& mark, int32_t m, std::span<const float> Q);
// The fall to half the height against its upper bound.
bool WEL_TEST_T50(int32_t dt, int32_t tA, float HQ, float Qbas, Text512& mark, int32_t m, std::span<const float> Q);
// Opens the wave's output file and writes its two opening lines. 1 (also
// for an inactive wave), -101, -145.
int32_t WEL_WRITE_HEADER(int32_t wave, int32_t n_sets);
// The parameter list of the ranks' chosen parameters and the two headings.
// 1 (also inactive), -133, -145.
int32_t WEL_WRITE_HEADER(int32_t wave, int32_t n_ranks, const std::array<int16_t, 100>& IDPARARR);
// The set line of an active wave; the last field is -set when rejected.
void WEL_WRITE_SET(int32_t wave, int32_t set, int32_t n_ranks, const std::array<float, 100>& RWERT, bool accepted);
// The rejected-wave line of the listing.
void WEL_WRITE_REJECTED(int32_t wave, int32_t set, int32_t n_ranks);
// A generator of mode 1: the rejection counts listed; for every mode all
// objects released and their files closed.
void GEN_REJECT_STATS(int32_t gen);

// The stage of the generator's mode. 1 for a mode outside 1 .. 6, -145
// for an index outside the generators.
int32_t GEN_GENERATE(int32_t gen, bool progress, int32_t& first, int32_t& last, bool& first_call, bool finish);
// The generation: settings read and checked, period and files prepared,
// the mode's stage run; every generator file closed at the end. 1 after
// success, 0 otherwise.
int32_t STOCHGEN_RUN(int32_t gen, int32_t channel, std::string_view file);

// The German text DD.MM.YYYY HH:MM of a date.
std::string gen_german_text(double date);
// The same appended to `out`: for the lines written per step, whose buffer
// is kept.
void gen_append_german_text(std::string& out, double date);

// --- Container template ---------------------------------------------------

template <class Record>
int32_t GenContainer<Record>::INI(int32_t n) {
  RELEASE();
  const int32_t size = n < 0 ? 0 : n;
  if (size > GEN_CONTAINER_MAX || gen_allocation_fails() || !slots_.allocate_quietly(size)) {
    slots_.FREE();
    gen_error("Fehler beim Allokieren der Containier <" + std::string(prefix_) + "_INI>");
    return GEN_RC_ALLOC;
  }
  return GEN_RC_OK;
}

template <class Record>
int32_t GenContainer<Record>::CREATE(int32_t failure) {
  const int32_t slot = slots_.NEWID();
  if (slot < 1) {
    gen_error(gen_text("Kein Objekt mehr zur Verfügung <") + prefix_ + "_CREATE>");
    return failure;
  }
  std::unique_ptr<Record> record;
  try {
    if (!gen_allocation_fails()) record = std::make_unique<Record>();
  } catch (const std::bad_alloc&) {
    record.reset();
  }
  if (!record) {
    gen_error("Fehler beim Allokieren des Pointers <" + std::string(prefix_) + "_CREATE>");
    return failure;
  }
  record->ID = slot;
  *slots_.CREATE(slot) = std::move(record);
  ++count_;
  return slot;
}

}  // namespace qx::generator
