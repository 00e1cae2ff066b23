// Water temperature of every element of the flow network: the temperature
// file <System>.TEM, the one temperature object of a run with one
// temperature system per network element, the relations that give an
// element its outflow temperature (a given temperature, the passage through
// a routing reach), the start, the inflow mixing before each element's step
// and the outflow temperatures after it, the state values, the end-of-step
// shift with the block "TEMP" of the system-state file, the switch update
// "TEMPERATURE", the reset and the release.
//
// Two time levels: index 0 of each pair is value 1 (the current step),
// index 1 value 2 (the previous step). The mixing and the outflow side read
// value 2 of the element itself and value 1 of its feeders; the shift at
// the end of the step copies value 1 into value 2 once.
//
// Elements are given by their index in the flow network (1..), which is also
// the number of their temperature system.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "elements/temperature/hypolimnion.h"
#include "network/module_keys.h"

namespace qx {

// Units of the temperature file and of the hypolimnion report.
inline constexpr int32_t TEMP_FILE_UNIT = 52;
inline constexpr int32_t TEMP_REPORT_UNIT = 54;

// The missing elevation of a given-temperature relation.
inline constexpr float TEMP_MISSING_ELEVATION = -9999.999f;

// Given outflow temperature (type 1).
struct TEMP_TQAB {
  double R8TAB = 0.0;   // [degC] outflow temperature of the current step
  double R8TVAL = 0.0;  // [degC] base temperature, times the cycle factors
  float R4HOEHE = TEMP_MISSING_ELEVATION;  // [m] elevation for the lapse correction
  int32_t IJGG = 0, ITGG = 0;  // annual and daily cycle
  int32_t IZRE = 0;            // time series number; 0 none
  bool LAKTIV = true;
  int32_t zre_slot = 0;  // the series' slot, resolved at each run's start
};

// Passage through a routing reach (type 2).
struct TEMP_TTRS {
  double R8LEN = 0.0;    // [m] length of the reach
  double R8AREA = 0.0;   // [m2] exchange surface of the step
  double R8VEL = 0.0;    // [m/s] flow velocity of the step
  double R8TVAL = 0.0;   // [degC] base equilibrium temperature
  double R8ALPHA = 0.0;  // [W/(m2 K)] heat-exchange coefficient
  float R4HOEHE = 0.0f;  // [m] elevation of the reach
  int32_t NAB = 0;       // outlets handled
  int32_t IJGG = 0, ITGG = 0, IZRE = 0;
  bool LAKTIV = true;
  int32_t zre_slot = 0;  // resolved at each run's start
};

// One feeder outlet of a system: the upstream system and its outlet (0..2).
struct TempContribution {
  int32_t system = 0;  // 0-based
  int32_t outlet = 0;  // 0-based
};

// Where a system's value goes in the element's state buffer.
struct TempSlotValue {
  int32_t slot = 0;           // 0-based slot
  const float* value = nullptr;
};

// The temperature system of one network element.
struct TEMP_SYSTEM {
  std::unique_ptr<TEMP_TTRS> PTRTTRS;           // type 2
  std::unique_ptr<TEMP_TQAB> PTRTQAB;           // type 1
  std::unique_ptr<Hypolimnion_Objekt> PTRHYP;   // types 3 and 4
  std::array<float, 2> QZU{};                   // [m3/s] inflow
  std::array<std::array<float, 3>, 2> QAB{};    // [m3/s] outflow per outlet
  std::array<float, 2> VOL{};                   // [m3] stored volume
  std::array<float, 2> TVOL{};                  // [degC] stored water
  std::array<float, 2> TZU{};                   // [degC] mixed inflow
  std::array<std::array<float, 3>, 2> TAB{};    // [degC] outflow per outlet
  std::array<std::array<float, 12>, 2> T{};     // [degC] layers of the stored water
  int32_t ISYS = 0, IELEM = 0, IOBJ = 0, KSYS = 0;
  std::array<int32_t, 8> IZU{};
  std::array<int32_t, 3> IAB{};
  int32_t ITYP = 0;
  bool LTABSET = false;
  bool LOUT = false;
  FixedText<4> CKENSYS;
  FixedText<23> CNAMSYS;
  // Resolved from the network at each run's start: the feeder outlets and
  // the state-buffer slots of the system's values.
  std::array<TempContribution, 24> contributions{};
  int32_t n_contributions = 0;
  std::array<TempSlotValue, 5> slots{};
  int32_t n_slots = 0;
};

// The temperature object of a run.
struct TEMP_OBJECT {
  std::vector<TEMP_SYSTEM> PTRSYS;
  std::vector<double> PTRWEL, PTRWELHYP;
  std::array<float, 20> R4HYPVAL{};
  int32_t ITEMPNR = 0;
  int32_t NUNITWEL = 0, NUNITHYP = 0, NUNITRPT = 0;
  int32_t NSYS = 0, NWEL = 0, NWELHYP = 0, NHYP = 0;
  bool LAKTIV = true;
  bool LRPTOPEN = false;
  FixedText<4> CKEY;
  FixedText<4> CKEYHYP;
  FixedText<512> CDATENSATZ;
  std::array<FixedText<1>, 20> CHYPTYP{};
  std::array<FixedText<3>, 20> CHYPKNG{};
  std::array<FixedText<512>, 20> CHYPNAME{};
};

// A relation line of [TEMPERATUR] as read.
struct TempRelationLine {
  FixedText<4> key;
  int32_t active = 0, type = 0, n_layers = 0, mode = 0, source = 0, jgg = 0, tgg = 0, zre = 0;
  double t_top = 0.0, t_bottom = 0.0, par1 = 0.0, par2 = 0.0, par3 = 0.0, tval = 0.0;
  int32_t line_no = 0;  // 1-based line of the file
};


// The temperature keys of the state values of a kind code, in their order;
// their number (0 for a kind without temperature values).
int32_t temp_kind_keys(int32_t kind, std::array<TempKey, 5>& keys);
// The three-letter text of a key.
std::string_view temp_key_text(TempKey key);

struct TemperatureState {
  std::vector<std::unique_ptr<TEMP_OBJECT>> TEMPCONT;
  std::vector<int32_t> TEMP_ID;
  bool allocated = false;
  int32_t count = 0;  // TEMP_COUNT
  double STARTTEMP = 4.0;  // [degC]
  double SOHLTEMP = 4.0;   // [degC]
  FixedText<3> version;    // layout of the relation lines
  bool error = false;      // the module error flag
  bool on = false;         // the run's temperature switch
  // State-table slots (1..150, 0 absent) and result flags per kind code.
  std::array<int32_t, TEMP_NKEYS> slot{};
  std::array<std::array<bool, TEMP_NKEYS>, 12> out_flag{};
  // The relation lines of [TEMPERATUR], indexed once per reading of the
  // file: the first line of each key; the file line that could not be read
  // (0 none), after which no line is indexed.
  bool relations_indexed = false;
  std::vector<TempRelationLine> relation_lines;
  std::unordered_map<std::string, size_t> relation_index;
  int32_t bad_relation_line = 0;
  int32_t relation_start = 0;  // the key Start: 0 absent, 1 read, 2 negative or unreadable
  // The control relations of [TEMP_RELATION], indexed once per reading of
  // the file: the unit position before the first line of each element's
  // block, and the file line that could not be read (0 none), after which
  // no block is indexed.
  bool ktr_indexed = false;
  std::unordered_map<std::string, size_t> ktr_block_start;
  int32_t bad_ktr_line = 0;
  std::string file_name;  // the temperature file, for the log
  // The network links and slots are resolved (cleared by every change).
  bool links_ready = false;
  // Scratch of the mixing.
  std::array<double, 24> R8T{}, R8M{};
};

TemperatureState& temperature_state();

// --- The switch -------------------------------------------------------------
bool temp_switch_on();
void temp_set_switch(bool on);

// --- Objects and systems ----------------------------------------------------
bool TEMP_ALLOCATE(int32_t n);
int32_t TEMP_CREATE();
bool TEMP_SYS_ALLOCATE(int32_t object, int32_t n);
bool TEMP_BUILDSYS(int32_t object, int32_t system, int32_t element, std::string_view key, std::string_view name,
                   bool result_switch, int32_t object_index, int32_t kind, std::span<const int32_t, 8> upstream,
                   std::span<const int32_t, 3> downstream);
bool TEMP_ALLOCLAM(Hypolimnion_Objekt& hyp, int32_t n);
int32_t TEMP_FIND(std::string_view key);
TEMP_OBJECT* TEMP_FINDOBJ(std::string_view key);
std::string_view TEMP_GETKEY(int32_t i);
int32_t TEMP_NOUTVALUES(int32_t kind);
int32_t TEMP_NSTATE(int32_t kind);
float TEMP_VERSION();
int32_t TEMP_COUNT();
void TEMP_OBJINFO(int32_t object, bool& on, FixedText<4>& key);
TEMP_OBJECT* TEMP_GETOBJ(int32_t object);
// The object of the index 1 .. TEMP_COUNT(); none outside.
TEMP_OBJECT* TEMP_GET(int32_t index);

// --- Look-ups in the first object ---------------------------------------------
TEMP_SYSTEM* TEMP_GETSYS(int32_t system);
TEMP_TQAB* TEMP_GETTQAB(int32_t system);
TEMP_TTRS* TEMP_GETTTRS(int32_t system);
Hypolimnion_Objekt* TEMP_GETHYP(int32_t system);

// --- The temperature file and the relations -------------------------------------
// Reads the file open on the unit; false when AKTIV switches the computation
// off. An unreadable AKTIV, STARTTEMP or SOHLTEMP is logged and sets
// *input_error (the set-up then fails).
bool TEMP_READ(int32_t unit, int32_t n_elements, int32_t report_unit, std::string_view data_set,
               bool* input_error = nullptr);
bool TEMP_READRELATION(int32_t unit, int32_t element, std::string_view key, int32_t& status);
// The set-up's reading of the temperature file <base_name>.TEM for a
// network of n elements: the file, then the temperature system of every
// element for every object that is on. `on` comes back false, with the
// computation switched off, when the file switches it off (logged) or its
// layout is not taken (the reader has logged it). False when the set-up
// must stop: an unreadable value of the file (the computation is then off
// too), or an element whose system cannot be built (message 8001).
bool TEMP_SETUP(std::string_view base_name, int32_t n_elements, bool& on);
bool TEMP_READRELLINE(int32_t unit, std::string_view key, TempRelationLine& line);

// The control relations of one element's hypolimnion: up to 20 pairs of
// release-function key and control number.
struct TempControlList {
  int32_t count = 0;
  std::array<FixedText<3>, HYPO_NREL_MAX> CFKTKNG{};
  std::array<int32_t, HYPO_NREL_MAX> KTRID{};
  int32_t overflow_line = 0;  // file line of a 21st line of the block (0 none)
  int32_t bad_line = 0;       // file line that could not be read (0 none)
};
// Reads the element's block of [TEMP_RELATION] from the unit's current
// position: the lines up to the first one with another element's key (a
// blank key continues the block), comment and blank lines passed over, a
// section line or the end of the file ending it. True when a line of the
// element was found. A line that cannot be read ends the block; a 21st line
// is not taken and ends it.
bool TEMP_READKTRREL(int32_t unit, std::string_view key, TempControlList& list);
// Gives the element's temperature system the hypolimnion object and the
// relation type; false when the element has no system.
bool TEMP_SETHYP(int32_t element, std::unique_ptr<Hypolimnion_Objekt> hyp, int32_t type);

// --- Result keys ---------------------------------------------------------------------
void TEMP_STATEIDX();
void TEMP_OUTFLAGS();

// --- The reach interface -------------------------------------------------------------
bool TEMP_HASREACH(int32_t element);
void TEMP_TRS_START(int32_t element, int32_t n_outlets, float length, float elevation);
void TEMP_TRS_STEP(int32_t element, float surface, float velocity);

// --- Start, mixing, outflow ----------------------------------------------------------
bool TEMP_START();
// The feeder outlets of every system and its state-buffer slots, from the
// systems as built; the series slots of the relations.
void temp_resolve_links();
void TEMP_STEP(int32_t system, int32_t dt, float inflow);
void TEMP_STEP_OUTFLOW(int32_t system, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                       float inflow, std::span<const float, 3> outflows, std::optional<float> volume);

// --- States, update, reset, release -------------------------------------------------
int32_t TEMP_STATEVALUES(int32_t object, int32_t system, std::span<float> state);
bool TEMP_STATE_WRITE(bool write_now);
bool TEMP_STATE_READ();
int32_t TEMP_UPDATE(std::string_view key, std::string_view second, int32_t n_values, double value);
void TEMP_RESET();
void TEMP_FREE();

}  // namespace qx
