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
#include <functional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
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

// Start conditions of one element; the run's start values (losses, soil
// moisture, channel flow, the start date) are in the run context.
struct ElementStartArgs {
  int32_t element_index = 0;
};

// One time step of one element: what belongs to the element alone. The
// step's date, calendar, length, number and pass are in the run context.
// The kind fills the outflows.
struct ElementStepArgs {
  int32_t element_index = 0;
  ELEMENT_RECORD* element = nullptr;
  float inflow = 0.0f;      // summed inflow QQZU [m3/s]
  float inflow2 = 0.0f;     // second inflow QTZU
  std::span<float> inflow_parts;       // catchments: inflow per inflow slot [m3/s]
  std::span<float> component_inflows;  // catchments: 7 runoff components [m3/s]
  int32_t n_outlets = 3;
  std::array<float, 3> outflows{};   // TMPQQAB [m3/s], in/out
  std::array<float, 3> outflows2{};  // TMPQTAB, in/out
  // Routing reaches: the object indices of the reaches this reach feeds.
  std::span<const int32_t> reach_list;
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

// The operations of one kind. Names follow <KIND>_<OPERATION>.
struct ElementKindOps {
  // --- Set-up -----------------------------------------------------------
  // The kind's container for n objects.
  std::function<bool(int32_t n)> ALLOCATE;
  // Done once right after ALLOCATE at the first element of the kind
  // (reservoirs set their code lists here, catchments their distribution
  // containers).
  std::function<bool(int32_t n)> PREPARE;
  // A new object slot (the kind's _NEWID or _CREATE); 0 or less on failure.
  std::function<int32_t()> NEWID;
  // Object index by key, 0 when none.
  std::function<int32_t(std::string_view key)> FIND;
  // Reads the element's parameters from the kind's file.
  std::function<bool(const ElementReadArgs& args)> READ;
  // Which result keys the run writes; slots of the keys in the state vector.
  std::function<void()> OUTFLAGS;
  std::function<void()> STATEIDX;
  // Groundwater: the object's key and the key of the element that receives
  // its overflow (blank when none); the index of that element.
  std::function<std::string_view(int32_t idobj)> GETKEY;
  std::function<std::string_view(int32_t idobj)> GETSPILLKEY;
  std::function<void(int32_t idobj, int32_t element_index)> SETELEMIDX;
  // Reads the kind's section of the design-storm file; a status (negative
  // on failure).
  std::function<int32_t(const ForecastReadArgs& args)> READ_FORECAST;
  // Catchments: the catchment's own area in hectares.
  std::function<float(int32_t idobj)> GETAREA;
  // Number of release functions (basins and reservoirs), 0 out of range.
  std::function<int32_t(int32_t idobj)> NFUN;
  // Basins and reservoirs: the 3-character keys of the release functions and
  // the outlet each feeds (0: none), in the order in which the element
  // publishes their values; each returns the number it delivered.
  std::function<int32_t(int32_t idobj, std::span<StateName> keys)> GETKENFUN;
  std::function<int32_t(int32_t idobj, std::span<int32_t> outlets)> GETFUNOUTLET;
  // Basins and reservoirs: the start volume of the run [m3] and the three
  // balance sums of the run [1000 m3].
  std::function<double(int32_t idobj)> GETSTARTVOL;
  std::function<void(int32_t idobj, double& surface, double& inflow, double& outflow)> GETBALANCE;
  // Catchments: the rows of the catchment and its hydrotopes on the
  // water-balance pages, every term multiplied by `factor`.
  std::function<void(int32_t idobj, int32_t unit, std::string_view separator, float factor)> BLZ;

  // --- Run --------------------------------------------------------------
  std::function<bool(int32_t idobj, const ElementStartArgs& args)> START;
  std::function<bool(int32_t idobj, ElementStepArgs& args)> STEP;
  // The last outflow at an outlet (which = 1 this step, 2 previous step).
  std::function<float(int32_t idobj, int32_t outlet, int32_t which)> GETQ;
  // True when the element asks for another pass of the step.
  std::function<bool(int32_t idobj)> PASS_WANTED;
  // Release functions: count in/out, 3-character keys and discharges (40).
  std::function<int32_t(int32_t idobj, int32_t& count, std::span<StateName> keys,
                        std::span<double> discharges)>
      GETFUNQ;
  // Volume at a level (current volume for a level <= 0); level at a volume.
  std::function<double(int32_t idobj, float level)> GETVOL;
  std::function<float(int32_t idobj, double& volume)> GETWSP;

  // --- Results and states -----------------------------------------------
  std::function<int32_t(int32_t idobj)> NOUTVALUES;
  // Names and units of the result values; returns their number.
  std::function<int32_t(int32_t idobj, std::string_view key, int32_t limit,
                        std::span<ResultName> names, std::span<ResultName> units)>
      OUTPUT;
  // The result values of the step, in the order of OUTPUT.
  std::function<int32_t(int32_t idobj, std::span<float> values)> OUTVALUES;
  std::function<int32_t(int32_t idobj)> NSTATE;
  // Names and values of the element's entries of the state vector.
  std::function<int32_t(int32_t idobj, std::span<StateName> names)> STATENAMES;
  std::function<int32_t(int32_t idobj, std::span<float> values)> STATEVALUES;
  // End of the step; with the state-file flag set, writes the state block.
  std::function<bool(int32_t idobj, bool state_file, double value1, double value2)> STATE_WRITE;
  std::function<bool(int32_t idobj)> STATE_READ;
  // A parameter update by key.
  std::function<int32_t(int32_t idobj, std::string_view par_key, std::string_view par_name,
                        int32_t n, std::span<const double> values)>
      UPDATE;

  // --- Release ----------------------------------------------------------
  std::function<void()> FREE;
};

// The kind code of an (upper-cased) element key; a key beginning with a
// letter that names no kind (or an empty key) gives -1.
int32_t ksys_of_key(std::string_view key);

// The kind name of a code: item `code` of "FKA|EZG|TRS|RUE|BEK|EIN|VER|URB| |TAL|GRW|Z";
// blank for code 9 and every code outside 1..12.
std::string_view KIND_NAME(int32_t code);

// The table: the operations of every kind code, at its code. Codes that
// share the operations of another kind (code 1 those of the catchments) and
// codes without any (0, 4, 9, 99) are never filled; the named slots are the
// ones the program and the tests fill.
struct ElementKindTable {
  std::array<ElementKindOps, KSYS_TABLE_SIZE> by_code;
  ElementKindOps& ezg = by_code[KSYS_EZG];
  ElementKindOps& trs = by_code[KSYS_TRS];
  ElementKindOps& bek = by_code[KSYS_BEK];
  ElementKindOps& ein = by_code[KSYS_EIN];
  ElementKindOps& ver = by_code[KSYS_VER];
  ElementKindOps& urb = by_code[KSYS_URB];
  ElementKindOps& tal = by_code[KSYS_TAL];
  ElementKindOps& grw = by_code[KSYS_GRW];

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

// Whether a kind code has operations at all (a table entry).
bool element_kind_has_ops(int32_t ksys);

}  // namespace qx
