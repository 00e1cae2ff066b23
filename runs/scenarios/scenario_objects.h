// Scenario objects: the container SCECONT with its identifier table, the
// record of one object and the module's state.
//
// In a scenario job one system is computed once per scenario number, and
// each scenario object replaces one input of one element: the discharge of
// an inflow element ("1AB"), the precipitation of a catchment ("NIE") or the
// start volume of a reservoir ("VOL"). The run set-up reads the objects from
// the scenario file <System>.SCE (app/sys_read_scenarios.h) and creates
// them here; the object's input file (options 3 and 4, every "VOL" object)
// stays open on unit 1500 + k for the whole job (runs/scenarios/
// scenario_files.h reads it).
//
// Calculation options: 1 a combination of waves from this object's own
// wave parameters and the peaks of referenced objects, 2 a combination of
// the referenced objects' waves, 3 one synthetic wave read per scenario
// number, 4 a series read per scenario number.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

// Parameter lines of one object: the scenario line and up to four
// continuation lines.
inline constexpr int32_t SCE_NPAR = 5;
// Unit of the scenario file read for the scenario list.
inline constexpr int32_t SCE_LIST_UNIT = 29;
// Object k (the k-th created) reads its input file on 1500 + k.
inline constexpr int32_t SCE_FILE_UNIT_BASE = 1500;
// The number that ends a scenario list.
inline constexpr int32_t SCE_LIST_END = 999999;
// The largest scenario number of a series: the scenario result file gives
// the number five columns.
inline constexpr int32_t SCE_NUMBER_MAX = 99999;

struct SCE_RECORD {
  double run_value = 0.0;   // cleared by SCE_CREATE and SCE_RESET
  int32_t run_counter = 0;  // cleared by SCE_CREATE and SCE_RESET
  float QS = 0.0f;          // recession scale of the wave [m3/s]
  float QS2 = 0.0f;         // the same of the second wave part [m3/s]
  float threshold = 0.0f;   // discharge below which the second part begins [m3/s]
  float QB = 0.0f;          // base flow [m3/s]
  float QMAX = 0.0f;        // peak [m3/s]
  float TP = 1.0f;          // time to peak (read in [h], kept in [min])
  float NTP = 1.0f;         // time to peak [steps], at least 1
  float peak_time = 0.0f;   // from the simulation start to the peak [min]
  float a = 0.0f;           // rising-limb exponent
  float B = 0.0f;           // recession coefficient
  float B2 = 0.0f;          // the same of the second part
  float C = 0.0f;           // recession constant [d]
  float plateau = 0.0f;     // plateau at the peak [min]
  float shift = 0.0f;       // offset [h] when the offset text is blank
  // The wave of the run as the per-step preparation derives it from QMAX
  // and TP (these keep the values read, so that a run whose parameter line
  // gives none starts from the same values as the first).
  float run_QMAX = 0.0f;    // QMAX times the peak factor [m3/s]
  float run_TP = 1.0f;      // time to peak [min]
  bool prepared = false;    // run_QMAX and run_TP belong to this run
  std::array<float, SCE_NPAR> FAKTOR{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // value factors
  std::array<float, SCE_NPAR> QFAK{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};    // peak factors
  std::array<float, SCE_NPAR> TAFAK{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};   // time-to-peak factors
  int32_t number = 0;        // object number of the scenario line
  int32_t unit = 0;          // file unit of the input file
  int32_t object_index = 0;  // the element's index in its kind's container
  int32_t element_index = 0; // the element's index in the flow network (0: none)
  int32_t kind = 0;          // element-kind code KSYS
  int32_t extra = 0;         // SCE_SET_EXTRA / SCE_GET_EXTRA
  int32_t option = 0;        // calculation option 1..4
  int32_t nlines = 0;        // parameter lines, at least 1
  int32_t variant = 1;       // 2: two-part wave
  int32_t offset_ref = 0;    // object whose peak places this wave (0: none)
  int32_t offset_minutes = 0;
  std::array<int32_t, SCE_NPAR> SCEPARID{};  // referenced object per parameter line
  std::array<int32_t, SCE_NPAR> IVORZ{};     // 1 add, 2 subtract, 3 multiply
  int32_t qif_count = 0;     // values per scenario line of a QIF file
  int32_t start_step = 1;    // step in which the wave begins
  int16_t wave_type = 0;     // 0, 1 or 3 have a wave shape
  bool active = true;        // false for the switch letter "N"
  bool offset_blank = false; // the offset text was blank
  FixedText<80> extra_text;
  FixedText<4> KENSYS;
  FixedText<3> ZUSTAND;
};

// One scenario line as the set-up read it, handed to SCE_SETDATA.
struct SCE_LINE {
  int32_t number = 0;
  bool active = true;
  int32_t unit = 0;
  std::string_view KENSYS;
  std::string_view ZUSTAND;
  int32_t element_index = 0, object_index = 0, kind = 0;
  int32_t option = 0;
  int16_t wave_type = 0;
  int32_t variant = 0;
  std::array<float, 10> values{};  // value columns 1 to 10
  int32_t offset_ref = 0;
  std::string_view offset_text;    // 8 columns
  int32_t nlines = 0;
  std::array<char, SCE_NPAR> signs{' ', ' ', ' ', ' ', ' '};
  std::array<int32_t, SCE_NPAR> refs{};
  std::array<float, SCE_NPAR> factors{}, peak_factors{}, time_factors{};
};

struct ScenarioState {
  ObjectContainer<SCE_RECORD> SCECONT;
  int32_t n = 0;        // slots, SCE_COUNT
  int32_t created = 0;  // objects created since SCE_INI
  int32_t ncols = 0;    // result column count
  int32_t lastref = 0;  // SCE_LASTREF
  FixedText<14> sim_start, sim_end;
  bool list_mode = false;     // "SCELIST="
  bool routing = false;       // "NAWelle=" 1 or more
  bool fixed_period = false;  // "ISSIMSTARTFIX=" 1 or more
  int32_t list_unit = SCE_LIST_UNIT;
  bool list_open = false;     // the scenario list holds the list unit
  Text512 scenario_file;      // kept for the scenario list
  Text512 start_date_file;    // "SIMSTARTFILE="
  bool error = false;         // a numbered error of the module was written
  // Work arrays of the QIF files: the values of the line read last and the
  // date of each value.
  std::vector<float> SCE_SNGL_ALLOCQIF;
  std::vector<DATE_VALUE> SCE_DBLE_ALLOCQIFDATE;
  // The per-step values of the run (steps x objects) and their two work
  // columns; SCE_FREE releases them.
  std::vector<float> SCE_SNGL_ALLOC, SCE_SNGL_ALLOC1, SCE_SNGL_ALLOC2;
  int32_t steps_rows = 0, steps_cols = 0;
  bool steps_allocated = false;
};

ScenarioState& scenario_state();
// Back to process start (the list unit is closed when the list holds it).
void scenarios_reset();

// Releases an existing container (as SCE_FREE), then room for n objects;
// false (message 50) after an allocation failure.
bool SCE_INI(int32_t n);
// A new object in the first free slot: its index, 0 (message 50) when none is free.
int32_t SCE_CREATE();
// Stores a scenario line in object i; false for an i that names no object.
bool SCE_SETDATA(int32_t i, const SCE_LINE& line);
// As SCE_SETDATA with numeric sign codes (of `line.signs` only the codes
// count), changing a real only when the given value is positive.
bool SCE_SETDATA_CODES(int32_t i, const SCE_LINE& line, std::span<const int32_t, SCE_NPAR> codes);
void SCE_RESET(int32_t i);
// Releases every object, the per-step and QIF arrays, closes the list unit
// when the scenario list holds it.
void SCE_FREE();
int32_t SCE_COUNT();
// Element index of object i with its object index, kind and keys; 0 with
// the outputs unchanged for i outside 1..count.
int32_t SCE_GET(int32_t i, int32_t& object_index, int32_t& kind, FixedText<4>& KENSYS, FixedText<3>& ZUSTAND);
int32_t SCE_GET_OPTION(int32_t i);
SCE_RECORD* SCE_GETPTR(int32_t i);
// Keeps the first 14 characters of the simulation start and end texts.
void SCE_SET_SIMPERIOD(std::string_view start, std::string_view end);
int32_t SCE_UNIT_BASE();
void SCE_SET_NCOLS(int32_t n);
int32_t SCE_GET_NCOLS();
void SCE_SET_EXTRA(int32_t i, int32_t value, std::string_view text);
// The extra integer of object i (0 outside) and its text.
int32_t SCE_GET_EXTRA(int32_t i, FixedText<80>& text);
int32_t SCE_LASTREF();
// Positions object i's file on the line whose first 14 characters are the
// kept simulation start (after the line beginning "*A"); false when the
// file has none.
bool SCE_SEEK_SIMSTART(int32_t i);
// Positions object i's file on the first line after "*A" whose first five
// columns hold the integer 1; false when there is none.
bool SCE_SKIP_TO_FIRST(int32_t i);

// Writes numbered error `number` and keeps the result as the module's error flag.
bool sce_error(int32_t number, std::string_view text1, std::string_view text2, int32_t ival = 0);

}  // namespace qx
