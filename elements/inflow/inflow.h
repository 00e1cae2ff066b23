// The inflow element: an element without inflow that brings water from
// outside the modelled network through its one outlet. Its discharge of a
// step is a mean value shaped by annual, weekly and daily cycles, or the
// value of an input series times a factor; in a forecast run it follows its
// forecast record with a synthetic wave, in a scenario run its scenario.
// With water quality on it also hands the quality module the concentration
// or load of each of its substances.
//
// The records and containers, the reader of the inflow file <System>.EIN
// (layouts 1.1, 1.2 and 1.3), the start, the step, the forecast records of
// the forecast file, the result series, state-vector entry, system-state
// block and parameter updates.
//
// Every per-element operation takes the element's slot in EINCONT (its
// object index); a slot without a record is no inflow element, so the
// operations answer false, 0 or no values and touch nothing.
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
#include "network/element_kinds.h"

namespace qx {

// The kind text of the inflow elements' messages.
inline constexpr std::string_view EIN_KIND_TEXT = "EIN ";
inline constexpr int32_t EIN_FILE_UNIT = 16;    // <System>.EIN while the system is read
inline constexpr size_t EIN_LINE_LENGTH = 512;  // characters of a line kept
inline constexpr int32_t EIN_NFIELDS = 12;      // columns of the table forms
inline constexpr int32_t EIN_OUTLETS = 1;
// A forecast wave that never starts.
inline constexpr int32_t EIN_WAVE_NEVER = 1000000;
// Largest number of forecast values of one element.
inline constexpr int32_t EIN_PROG_MAX = 7200;

// One substance of an inflow element. Values are concentrations [mg/l] or
// loads [kg/s] by STOFFTYP.
struct EINSTOFF {
  std::array<float, 2> R4STOFF{};  // input of the current (1) and previous (2) step
  float QM = 0.0f;                 // mean value
  float FAKTOR = 0.0f;             // factor on its input series, fraction
  int32_t IQUALPAR = 0;            // substance number in the quality module, 0 none
  int32_t IREFELEM = 0;            // referenced element handed on: always 0
  int32_t IREFQAB = 0;             // referenced outlet handed on
  int32_t JGG = 0, WGG = 0, TGG = 0;  // cycles of the mean value
  int32_t DATEIID = 0;             // number of its input series, 0 the mean value
  FixedText<4> STOFFSYSVERWEIS;    // key of a referenced element
  FixedText<1> STOFFTYP;           // "C" concentration, "F" load, else no input
  int32_t izre = 0;                // index of the input series, resolved at the start
};

// One inflow element. Discharges in m3/s.
struct EIN_RECORD {
  std::vector<EINSTOFF> PTRSTOFF;   // substances in file order, NSTOFF of them
  float QM = 0.0f;                  // mean discharge
  float FAKTOR = 0.0f;              // factor on the input series, fraction
  std::array<float, 2> QEIN{};      // discharge of the current (1) and previous (2) step
  float QMAX = 0.0f;                // largest stored forecast value
  float WAVEP1 = 0.0f;              // first shape value of the wave
  float PROGV2 = 0.0f;              // second value of the forecast record: the wave's peak
  float QBASE = 0.0f;               // discharge before the wave and without one
  float WAVEP2 = 0.0f, WAVEP3 = 0.0f, WAVEP5 = 0.0f, WAVEP6 = 0.0f, WAVEP4 = 0.0f;
  float WAVEQFAK = 1.0f;            // discharge factor of the wave, fraction
  float WAVETFAK = 1.0f;            // duration factor of the wave, fraction
  int32_t IELEM = 0;                // position in the flow network
  int32_t JGG = 0, WGG = 0, TGG = 0;  // cycles, 0 none
  int32_t DATEIID = 0;              // number of the input series, 0 the mean value
  int32_t IZRE = 0;                 // index of that series, set at the start
  int32_t NPROG = 0;                // forecast values stored
  int32_t WAVETYPE = -1;            // 0 or 1; -1 no wave
  int32_t PROGSTART = 0, PROGEND = 0;  // first and last forecast step
  int32_t WAVESTART = 0;            // forecast step at which the wave starts
  int32_t WAVEDUR = 0;              // duration of the wave [min]
  int32_t SCEID = 0;                // scenario driving the element
  int32_t NSTOFF = 0;
  FixedText<4> KENSYS;
  bool IsPROG = false;
  bool IsSCE = false;
};

// One parsed record line of the table forms, with its defaults.
struct EINDATA {
  float QM = 0.0f;
  float FAKTOR = 100.0f;  // percent as read
  int32_t CALCMODE = 0;
  int32_t JGG = 0, WGG = 0, TGG = 0;
  int32_t DATEIID = 0;
  int32_t STOFFQABVERWEIS = 1;
  int32_t IQUALPAR = 0;
  FixedText<4> KENSYS;
  FixedText<4> STOFFKNG;
  FixedText<4> STOFFSYSVERWEIS;
  FixedText<1> STOFFTYP;
};

// The module's one state.
struct InflowState {
  int32_t n = 0;       // inflow elements announced
  int32_t nrec = 0;    // records whose element line is stored
  ObjectContainer<EIN_RECORD> EINCONT;  // with its identifier table EIN_KNG
  std::vector<std::string> EIN_DATASET;  // the file's lines, each its first 512 characters
  FixedText<3> VERSION;                  // blank until read
  std::array<Text512, EIN_NFIELDS> EIN_FIELDS;
  bool fields_read = false;
  bool error = false;     // an allocation failed or no free slot
  bool end_mark = false;  // the line reader ran past the last line or could not read one (per element)
  std::string read_fault;  // what of the last line the record reader took does not read, "" for none
  // The held lines indexed once: per key the first line that begins the
  // element (table forms: by the line's first item; layout 1.1: by the
  // upper-cased key of a record line after the VERSION line).
  bool index_built = false;
  std::unordered_map<std::string, size_t> first_line;
  std::unordered_map<std::string, std::string> unreadable;  // layout 1.1: key -> what of its line does not read
  size_t line_ptr = 0;  // next line the record reader takes (0-based)
  // The forecast table: rows 1..m+1 per element, column by column.
  std::vector<float> EIN_PROG_Q_SNGLALLOC;
  int32_t prog_rows = 0;
  bool prog_allocated = false;
  // "1AB": whether the run writes its series, and its slot in the state
  // vector (0: the state table has no such code). The job's, for every
  // inflow element.
  bool out_flag = false;
  int32_t state_slot = 0;
};

InflowState& inflow_state();
void inflow_reset();

// --- Lines of the file and containers -------------------------------------------

// Holds the lines of the file open on the unit (nothing when it is not open
// or empty); message 50 for "EIN " into the error flag when they cannot be
// held.
void EIN_READ_DATASET(int32_t unit);
void EIN_FREE_DATASET();
// Containers for n elements (n < 1: none, true); false with message 50.
bool EIN_ALLOCATE(int32_t n);
// The first free slot with a new record; 0 with message 50 when none is
// free or the record cannot be made.
int32_t EIN_CREATE();
// Releases every record and container; the counts become 0.
void EIN_FREE();

// --- Reading ------------------------------------------------------------------------

// Reads element i (position `element`, key `key`) from the held lines of
// the inflow file by its layout VERSION; true on success. The error and
// warning status receive the messages' results; the cycle flags say which
// cycle files the system has.
bool EIN_READ(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
              bool has_jgg, bool has_wgg, bool has_tgg);
bool EIN_READ_FIELDS(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
                     bool has_jgg, bool has_wgg, bool has_tgg);
bool EIN_READ_V11(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
                  bool has_jgg, bool has_wgg, bool has_tgg);
// The element's next record from the held lines at the line pointer: true
// with `data` filled; false at the end of its records. `accepted` records
// of the element were taken so far.
bool EIN_PARSERECORD(int32_t unit, std::string_view key, int32_t accepted, bool pass, EINDATA& data,
                     size_t& line);
// Stores the element's key line into its record; true.
bool EIN_SETRECORD(int32_t i, int32_t element, const EINDATA& data);
// The substance table of n entries (n <= 0: none, false).
bool EIN_ALLOC_SUBSTANCES(int32_t i, int32_t n);
// Substance entry j from a record, its outlet as the record gives it.
bool EIN_SETSUBSTANCE(int32_t i, int32_t j, const EINDATA& data);
void EINDATA_INIT(EINDATA& data);

// --- Run ----------------------------------------------------------------------------

// False when not every element has its record; else the start values and
// the substances' references, true.
bool EIN_START(int32_t i);
// The discharge and the substance inputs of the step; outlet 1 of both
// outflow vectors takes the discharge. True.
bool EIN_STEP(int32_t i, int32_t step, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              int32_t n_outlets, std::span<float> TMPQQAB, std::span<float> TMPQTAB);
// QEIN(k) at outlet 1, 0 at any other outlet.
float EIN_GETQ(int32_t i, int32_t outlet, int32_t k = 1);
inline constexpr int32_t EIN_NOUTLETS() { return EIN_OUTLETS; }
// Scenario marks: -1 for a slot outside the records or another key, else 1.
int32_t EIN_SETSCE(int32_t i, std::string_view key, bool value);
int32_t EIN_SETSCEID(int32_t i, std::string_view key, int32_t value);
// The forecast records of every element from section [EIN] of the forecast
// file on the unit: 1, or -106 (file ended before every element had its
// record) or -107 (no key N, an unreadable record or a missing wave).
int32_t EIN_READ_FORECAST(int32_t forecast_id, int32_t unit, std::string_view file_name, int32_t wave_set,
                          int32_t dtA, int32_t dtE, float P1, float P2);

// Forecast values and further accessors (no caller in a run).
int32_t EIN_PROG_ALLOCATE(int32_t m);
bool EIN_SETPROGVALUES(int32_t i, int32_t m, std::span<const float> values);
void EIN_SETQMAX(int32_t i, float q);
float EIN_GETQMAX(int32_t i);
int32_t EIN_GETDATEIID(int32_t i);
void EIN_SETQ(int32_t i, float q);
void EIN_SETPARAMS(int32_t i, int32_t jgg, int32_t wgg, int32_t dateiid, float factor);
// The wave of a forecast element; the two factors in percent.
struct EinWave {
  int32_t type = -1;
  float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f, p5 = 0.0f, p6 = 0.0f;
  int32_t duration = 0;
  int32_t start = EIN_WAVE_NEVER;
  float progv2 = 0.0f, qbase = 0.0f;
  float q_percent = 100.0f, t_percent = 100.0f;
  int32_t prog_start = 0, prog_end = 0;
};
void EIN_SETWAVE(int32_t i, const EinWave& w);
// The discharge of the wave branch and of the scenario branch of the step,
// without storing it.
float EIN_WAVESTEP(int32_t i, int32_t step, int32_t dt);
float EIN_SCESTEP(int32_t i, int32_t step, int32_t dt);

// --- Results, states, updates ---------------------------------------------------

void EIN_OUTFLAGS();
void EIN_STATEIDX();
int32_t EIN_NOUTVALUES(int32_t i);
int32_t EIN_OUTPUT(int32_t i, std::string_view key, int32_t n, std::span<ResultName> TXT,
                   std::span<ResultName> TXTUNITS);
int32_t EIN_OUTVALUES(int32_t i, std::span<float> values);
int32_t EIN_STATENAMES(int32_t i, std::span<StateName> CZUST);
int32_t EIN_STATEVALUES(int32_t i, std::span<float> WERT);
int32_t EIN_NSTATE(int32_t i);
// End of the step; with `write_now` the element's block goes to the state file.
bool EIN_STATE_WRITE(int32_t i, bool write_now);
bool EIN_STATE_READ(int32_t i);
// "QMITTEL" (m3/s) and "ZRE_SKAL" (percent); logged; always 0.
int32_t EIN_UPDATE(int32_t i, std::string_view key, double value);

int32_t EIN_KEYSLOT(std::string_view key);
inline constexpr float EIN_VERSION() { return 1.1f; }
FixedText<4> EIN_GETKEY(int32_t i);
int32_t EIN_FIND(std::string_view key);
bool EIN_EXISTS(std::string_view key);
EIN_RECORD* EIN_GETBYKEY(std::string_view key);
bool EIN_IDEXISTS(int32_t id);
EIN_RECORD* EIN_GET(int32_t i);

}  // namespace qx
