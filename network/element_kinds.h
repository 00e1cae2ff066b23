// The element-kind interface: one table of operations per kind code.
//
// The set-up, the time loop, parameter updates and state files call the
// element kinds (catchment, routing reach, basin, inflow, diversion, urban
// area, reservoir, groundwater) only through this table. The network layer
// owns it; the program fills it at start-up with the operations of every
// kind whose module is built. A slot that is empty means the kind does not
// offer that operation (or is not built yet); callers test a slot before
// they call it. Kind codes 0, 4, 9 and 99 have no operations at all; what
// the program knows of each kind beyond its operations is its row in
// network/kind_traits.h, and what a kind knows of the run is the run
// context of network/run_context.h.
//
// Every per-element operation takes the element's object index (its index
// in the container of its kind) as its first argument.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "network/groundwater_exchange.h"
#include "network/kind_traits.h"

namespace qx {

struct ELEMENT_RECORD;  // network/element_container.h

// Number of values of the state vector of the current element.
inline constexpr int32_t STATE_VECTOR_SIZE = 150;
// Release functions of a basin or reservoir shown beside its states.
inline constexpr int32_t STATE_FUNCTIONS_MAX = 20;
// An element's states with its release functions.
inline constexpr int32_t ELEMENT_STATES_MAX = STATE_VECTOR_SIZE + STATE_FUNCTIONS_MAX;

// What a kind's reader gets for one element (the element-parameter
// reading). The step length and the run's file switches are in the run
// context; a reader reports failure by its result.
struct ElementReadArgs {
  int32_t object_index = 0;
  int32_t element_index = 0;
  FixedText<4> key;
  // The element's outflow keys (blank for an outlet not in use).
  std::array<FixedText<4>, 3> outflow_keys;
  bool* warning = nullptr;  // the run's warning flag (in-out)
};

// Start conditions of one element; the start date and the run-wide start
// values are in the run context, the kind's own ones in its options.
struct ElementStartArgs {
  int32_t element_index = 0;
};

// The budget of one element step, filled by every kind that has a step:
// what went in during the pass and what left at each outlet, and for a
// kind with a volume its volume at the start and at the end of the step.
// Temperature, water quality and the balances read an element's flows and
// volume from here.
struct StepBudget {
  float inflow = 0.0f;                // inflow of the pass [m3/s]
  std::array<float, 3> outflows{};    // outflow per outlet [m3/s]
  bool has_volume = false;            // false: the two volumes are not used
  double volume_start = 0.0;          // [m3]
  double volume_end = 0.0;            // [m3]
};

// Runoff components handed on per outlet [component][outlet] [m3/s].
using ComponentOutflows = std::array<std::array<float, 3>, 7>;

// One time step of one element: what belongs to the element alone, and
// what the kind returns. The step's date, calendar, length, number and
// pass are in the run context. A kind reads the element record and never
// writes it: the pass stores the outputs.
struct ElementStepArgs {
  // --- Inputs -----------------------------------------------------------
  int32_t element_index = 0;
  const ELEMENT_RECORD* element = nullptr;
  float inflow = 0.0f;      // summed inflow QQZU [m3/s]
  float inflow2 = 0.0f;     // second inflow QTZU
  std::span<float> inflow_parts;       // inflow per inflow slot [m3/s]
  std::span<float> component_inflows;  // the 7 runoff components received [m3/s]
  int32_t n_outlets = 3;
  // Routing reaches: the object indices of the reaches this reach feeds.
  std::span<const int32_t> reach_list;
  // --- Outputs (the outflows also in: a repeated pass may seed them) ----
  std::array<float, 3> outflows{};   // TMPQQAB [m3/s]
  std::array<float, 3> outflows2{};  // TMPQTAB
  // Kinds whose traits say they hand on runoff components fill these; the
  // pass stores them as the element's RKOMPAB.
  ComponentOutflows component_outflows{};
  StepBudget budget;
  // What the step gives to and takes from the groundwater storages: the
  // pass hands it the storages' volumes and applies its records right
  // after the step.
  GroundwaterExchange groundwater;
};

// What a kind's reader of its forecast section gets: the design-storm file
// open on its unit and the run's forecast definition. Each kind takes what
// it needs (inflows the wave and percentages, catchments N, D and NID).
struct ForecastReadArgs {
  int32_t unit = 0;
  std::string_view file_name;
  bool* error = nullptr;  // the set-up's error flag (in-out)
  int32_t forecast_id = 0;
  int32_t wave = 0;       // flood-wave parameter object
  int32_t dtA = 0, dtE = 0;
  float P1 = 0.0f, P2 = 0.0f;  // percentages of the inflow forecasts
  float N = 0.0f;         // precipitation depth [mm]
  int32_t D = 0;          // precipitation duration [min]
  int32_t NID = 0;        // precipitation distribution type
};

// Result names and units are 15-character texts.
using ResultName = FixedText<15>;
using StateName = FixedText<3>;

// --- Capability rows --------------------------------------------------
// Operations only some kinds have are grouped into optional rows. A kind
// that has the capability points its slot in ElementKindOps at a constant
// row of its own; a caller tests the row pointer (and a slot of the row
// where the row allows it to be partial), never the kind code.

// Storage elements (basins, reservoirs): volume and level, the release
// functions, the start volume and the balance sums of the run.
struct StorageOps {
  // Volume at a level (current volume for a level <= 0) [m3]; level at a volume.
  double (*GETVOL)(int32_t idobj, float level) = nullptr;
  float (*GETWSP)(int32_t idobj, double& volume) = nullptr;
  // The start volume of the run [m3] and the three balance sums of the run
  // [1000 m3].
  double (*GETSTARTVOL)(int32_t idobj) = nullptr;
  void (*GETBALANCE)(int32_t idobj, double& surface, double& inflow, double& outflow) = nullptr;
  // Number of release functions, 0 out of range.
  int32_t (*NFUN)(int32_t idobj) = nullptr;
  // The 3-character keys of the release functions and the outlet each feeds
  // (0: none), in the order in which the element publishes their values;
  // each returns the number it delivered.
  int32_t (*GETKENFUN)(int32_t idobj, std::span<StateName> keys) = nullptr;
  int32_t (*GETFUNOUTLET)(int32_t idobj, std::span<int32_t> outlets) = nullptr;
  // Release functions of the step: count in/out, keys and discharges (40).
  int32_t (*GETFUNQ)(int32_t idobj, int32_t& count, std::span<StateName> keys, std::span<double> discharges) =
      nullptr;
  // The id of the release function whose 3-character key is the parameter
  // name, for the parameter keys "FKT" and "FKT_REPLACE"; 0 else.
  int32_t (*FKTFORKEY)(int32_t idobj, std::string_view par_key, std::string_view par_name) = nullptr;
};

// Elements with a catchment area of their own.
struct AreaOps {
  float (*GETAREA)(int32_t idobj) = nullptr;  // [ha]
};

// Elements with a section in the design-storm file of a forecast run.
struct ForecastOps {
  // Reads the kind's section; a status, below `lowest_good` on failure.
  int32_t (*READ)(const ForecastReadArgs& args) = nullptr;
  int32_t lowest_good = 0;
};

// Elements with rows of their own on the water-balance pages 7 and 8.
struct BalanceRowsOps {
  // The element's rows, every term multiplied by `factor`.
  void (*ROWS)(int32_t idobj, int32_t unit, std::string_view separator, float factor) = nullptr;
};

// One further result file of a kind's elements: its column count, names
// and units, and the values of the step (into `values`, at most its size).
struct ExtraOutputColumns {
  int32_t (*COUNT)(int32_t idobj) = nullptr;
  int32_t (*NAMES)(int32_t idobj, std::string_view key, int32_t limit, std::span<ResultName> names,
                   std::span<ResultName> units) = nullptr;
  int32_t (*VALUES)(int32_t idobj, std::span<float> values) = nullptr;
};

// The further result files a kind's elements write beside the main
// series: soil moisture (.BOF), crop water (.CWR), hydrotopes (.HRU) and
// conceptual storages (.STR). An output whose COUNT is empty is not the
// kind's.
struct ExtraOutputOps {
  ExtraOutputColumns soil, crop, hydrotopes, storage;
};

// Elements that exchange water with groundwater objects: the object's key,
// the key of the element that receives its overflow (blank when none), and
// the index of that element.
struct GroundwaterExchangeOps {
  std::string_view (*GETKEY)(int32_t idobj) = nullptr;
  std::string_view (*GETSPILLKEY)(int32_t idobj) = nullptr;
  void (*SETELEMIDX)(int32_t idobj, int32_t element_index) = nullptr;
  // The element pass applies each step's exchange through the next two,
  // and hands the exchange the volumes through the third.
  // Adds a discharge [m3/s] to the inflow of groundwater object `grwid`
  // in this step; nothing for a number that names no object.
  void (*ADDINFLOW)(int32_t grwid, float discharge) = nullptr;
  // Takes up to `discharge` [m3/s] from groundwater object `grwid` for this
  // step; the discharge taken, 0 for a number that names no object.
  float (*WITHDRAW)(int32_t grwid, float discharge) = nullptr;
  // The volume object `grwid` holds now [1000 m3], 0 for a number that
  // names no object.
  double (*VOLUME)(int32_t grwid) = nullptr;
};

// Elements with a characteristic curve that an update replaces
// ("VER_KNL" of curve diversions); false when the element has none.
struct CurveOps {
  bool (*SETKNL)(int32_t idobj, std::string_view par_key, std::string_view par_name, int32_t n,
                 std::span<const double> values) = nullptr;
  // Whether the curve had to be extrapolated above its last point in the
  // run (the note of the maxima report).
  bool (*EXTRAPOLATED)(int32_t idobj) = nullptr;
};

// Elements whose input a scenario object can drive: the state key the
// object names for them ("1AB" an inflow's discharge, "NIE" a catchment's
// precipitation), and the two marks the scenario set-up sets ("IsSCE" true,
// "SCEID" the object's number). Each setter returns 1, or a negative value
// when it refuses the key or the object index.
struct ScenarioMarkOps {
  std::string_view state_key;
  int32_t (*SETSCE)(int32_t idobj, std::string_view key, bool value) = nullptr;
  int32_t (*SETSCEID)(int32_t idobj, std::string_view key, int32_t value) = nullptr;
};

// Elements with a capacity that the maxima report and the display values
// compare with: the largest volume of a storage element [m3], the largest
// discharge of a routing reach [m3/s] and the reference discharge of an
// inflow element [m3/s]. A slot left empty is a capacity the kind has not.
struct CapacityOps {
  double (*VOLMAX)(int32_t idobj) = nullptr;
  float (*QMAX)(int32_t idobj) = nullptr;
  float (*REFQ)(int32_t idobj) = nullptr;
};

// Kinds whose parameter file carries a data set of the whole kind: read
// when the file is opened (on the kind's data unit), freed with the
// system's data sets.
struct DataSetOps {
  void (*READ)(int32_t unit) = nullptr;
  void (*FREE)() = nullptr;
};

// Kinds with module-wide objects of their own (the catchments' soils,
// irrigation, hydrotopes, snow and evapotranspiration objects): read once
// the system's hydrological files are open, before the element parameters,
// and released with the system. The kind puts its row at its code in the
// table's `objects` (below). What the reader gets: the project, the
// number of the kind's elements, the run's switches, and the system's file
// flags, of which it clears those of a file it found without records.
struct KindObjectsReadArgs {
  std::string_view path;  // project folder, ending in the separator
  std::string_view system_name;
  int32_t elements = 0;           // elements of the kind in the network
  int32_t crop_output = 0;        // the crop-water output level (0: off)
  int32_t calibration_unit = 0;   // the unit the calibration file is read on
  bool has_hyo = false;           // the hydrological objects file is read
  bool has_jgg = false, has_wgg = false, has_tgg = false;  // annual, weekly, daily cycles
  bool hydrotope_test = false, soil_test = false, soil_function_test = false;
  // In-out: the irrigation switch (cleared when its objects cannot be used)
  // and the flags of the soil-type, soil, land-use and hydrotope files.
  bool* irrigation = nullptr;
  bool* has_boa = nullptr;
  bool* has_bod = nullptr;
  bool* has_lnz = nullptr;
  bool* has_efl = nullptr;
  bool* error = nullptr;    // the set-up's error flag (in-out)
  bool* warning = nullptr;  // the set-up's warning flag (in-out)
};

struct KindObjectsOps {
  // Reads the objects; false when the reading must stop.
  bool (*READ)(const KindObjectsReadArgs& args) = nullptr;
  void (*FREE)() = nullptr;
};

// --- Options row ------------------------------------------------------
// A kind's own settings of the simulation environment (<System>.ALL): the
// section and key each is read under, the value taken when the key is
// absent, how a value read is limited, and the variable of the kind that
// keeps it. The environment reader fills every kind's row by key
// (network/kind_options.h) without knowing the kinds; a kind reads its
// options from its own variables, never from the run context.
enum class OptionLimit : uint8_t {
  clamp,     // a value outside low..high becomes the nearer limit
  fallback,  // a value outside low..high becomes the fallback
};

struct KindOption {
  std::string_view section;  // "CALC", "STARTCONDITION", ...
  std::string_view key;
  double fallback = 0.0;  // the value taken when the key is absent, as written
  // A value read is raised to `floor`, divided by `divisor` (100 for a
  // percentage) and then held to low..high as `limit` says.
  double floor = -std::numeric_limits<double>::infinity();
  double divisor = 1.0;
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  OptionLimit limit = OptionLimit::clamp;
  // The kind's variable: exactly one is set. Reals are read and limited in
  // single precision (`real8` keeps that value in double precision).
  float* real = nullptr;
  double* real8 = nullptr;
  int32_t* integer = nullptr;
};

// The operations of one kind. Names follow <KIND>_<OPERATION>.
struct ElementKindOps {
  // --- Set-up -----------------------------------------------------------
  // The kind's container for n objects.
  bool (*ALLOCATE)(int32_t n) = nullptr;
  // Done once right after ALLOCATE at the first element of the kind
  // (reservoirs set their code lists here, catchments their distribution
  // containers).
  bool (*PREPARE)(int32_t n) = nullptr;
  // A new object slot (the kind's _NEWID or _CREATE); 0 or less on failure.
  int32_t (*NEWID)() = nullptr;
  // Object index by key, 0 when none.
  int32_t (*FIND)(std::string_view key) = nullptr;
  // Reads the element's parameters from the kind's file.
  bool (*READ)(const ElementReadArgs& args) = nullptr;
  // Which result keys the run writes; slots of the keys in the state vector.
  void (*OUTFLAGS)() = nullptr;
  void (*STATEIDX)() = nullptr;
  // --- Run --------------------------------------------------------------
  bool (*START)(int32_t idobj, const ElementStartArgs& args) = nullptr;
  bool (*STEP)(int32_t idobj, ElementStepArgs& args) = nullptr;
  // The last outflow at an outlet (which = 1 this step, 2 previous step).
  float (*GETQ)(int32_t idobj, int32_t outlet, int32_t which) = nullptr;
  // True when the element asks for another pass of the step.
  bool (*PASS_WANTED)(int32_t idobj) = nullptr;
  // Whether the element can ask for another pass in a step in which no
  // control moves a value and its step runs in the first pass; nullptr:
  // it may.
  bool (*PASS_POSSIBLE)(int32_t idobj) = nullptr;
  // A number that changes whenever what PASS_POSSIBLE tells of any object
  // of the kind may have changed; the pass keeps its decision while it
  // stays. nullptr: PASS_POSSIBLE is asked every step.
  uint64_t (*PASS_FACTS)() = nullptr;
  // --- Results and states -----------------------------------------------
  int32_t (*NOUTVALUES)(int32_t idobj) = nullptr;
  // Names and units of the result values; returns their number.
  int32_t (*OUTPUT)(int32_t idobj, std::string_view key, int32_t limit, std::span<ResultName> names,
                    std::span<ResultName> units) = nullptr;
  // The result values of the step, in the order of OUTPUT.
  int32_t (*OUTVALUES)(int32_t idobj, std::span<float> values) = nullptr;
  int32_t (*NSTATE)(int32_t idobj) = nullptr;
  // Names and values of the element's entries of the state vector.
  int32_t (*STATENAMES)(int32_t idobj, std::span<StateName> names) = nullptr;
  int32_t (*STATEVALUES)(int32_t idobj, std::span<float> values) = nullptr;
  // End of the step; with the state-file flag set, writes the state block.
  bool (*STATE_WRITE)(int32_t idobj, bool state_file, double value1, double value2) = nullptr;
  bool (*STATE_READ)(int32_t idobj) = nullptr;
  // A parameter of the element that the maxima record takes ("FloodQBase",
  // the base discharge of its flood volumes); false when it has none.
  bool (*GETFLOODQBASE)(int32_t idobj, std::string_view par_key, float& value) = nullptr;
  // A parameter update by key.
  int32_t (*UPDATE)(int32_t idobj, std::string_view par_key, std::string_view par_name, int32_t n,
                    std::span<const double> values) = nullptr;
  // --- Start volume of a scenario run (empty: the kind has none) -------
  // Sets the start volume from v [thousand m3] (limited by the kind), then
  // makes it the current and previous volume; the start volume [m3].
  void (*SETSTARTVOL)(int32_t idobj, double v) = nullptr;
  void (*RESETVOL)(int32_t idobj) = nullptr;
  double (*GETSTARTVOL)(int32_t idobj) = nullptr;
  // --- Release ----------------------------------------------------------
  void (*FREE)() = nullptr;

  // --- Options (empty: the kind has none) -----------------------------
  std::span<const KindOption> options;

  // --- Capability rows (nullptr: the kind has not the capability) ------
  const StorageOps* storage = nullptr;
  const AreaOps* area = nullptr;
  const ForecastOps* forecast = nullptr;
  const BalanceRowsOps* balance_rows = nullptr;
  const ExtraOutputOps* extra_outputs = nullptr;
  const GroundwaterExchangeOps* groundwater = nullptr;
  const CurveOps* curve = nullptr;
  const ScenarioMarkOps* scenario = nullptr;
  const CapacityOps* capacity = nullptr;
  const DataSetOps* data_set = nullptr;
};

// The kind code of an (upper-cased) element key; a key beginning with a
// letter that names no kind (or an empty key) gives -1.
int32_t ksys_of_key(std::string_view key);

// The kind name of a code: item `code` of "FKA|EZG|TRS|RUE|BEK|EIN|VER|URB| |TAL|GRW|Z";
// blank for code 9 and every code outside 1..12.
std::string_view KIND_NAME(int32_t code);

// The table: the operations of every kind code, at its code. Codes that
// share the operations of another kind (their traits' ops_code) and codes
// without any (0, 4, 9, 99) are never filled. Each kind fills its own row
// from its own folder; the named rows are those of the kinds the tests fill
// by name.
struct ElementKindTable {
  std::array<ElementKindOps, KSYS_TABLE_SIZE> by_code;
  ElementKindOps& trs = by_code[KSYS_TRS];
  ElementKindOps& bek = by_code[KSYS_BEK];
  ElementKindOps& ein = by_code[KSYS_EIN];
  ElementKindOps& ver = by_code[KSYS_VER];
  ElementKindOps& urb = by_code[KSYS_URB];
  ElementKindOps& tal = by_code[KSYS_TAL];
  ElementKindOps& grw = by_code[KSYS_GRW];
  // The module-wide objects row of each kind code (nullptr: the kind has
  // none). It stands beside the rows rather than in them: the time loop
  // indexes the rows at every element, and their size stays as it is.
  std::array<const KindObjectsOps*, KSYS_TABLE_SIZE> objects{};

  // The row of a kind code (0 .. KSYS_TABLE_SIZE - 1).
  ElementKindOps& of(int32_t ksys) { return by_code.at(static_cast<size_t>(ksys)); }

  ElementKindTable() = default;
  ElementKindTable(const ElementKindTable&) = delete;
  ElementKindTable& operator=(const ElementKindTable&) = delete;
};

ElementKindTable& element_kind_table();
void element_kind_table_reset();

// The operations of a kind code: the slot its row names (codes 1 and 2 the
// catchment's), nullptr for codes without operations. Inline: the time
// loop asks it for every element at every step.
inline ElementKindOps* element_kind_ops(int32_t ksys) {
  const int32_t slot = kind_traits(ksys).ops_code;
  return slot > 0 ? &element_kind_table().by_code[static_cast<size_t>(slot)] : nullptr;
}

// The operations of a kind code that has a row of its own (not those it
// shares with another kind), nullptr else.
inline ElementKindOps* element_kind_own_ops(int32_t ksys) {
  return kind_traits(ksys).ops_code == ksys ? element_kind_ops(ksys) : nullptr;
}

// Whether a kind code has operations at all (a table entry).
bool element_kind_has_ops(int32_t ksys);

}  // namespace qx
