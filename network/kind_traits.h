// What the program knows of each element kind, one constant row per kind
// code: its names and file, its outlets, where it stands in the set-up and
// the release, how the element pass and the upstream walk treat it, and
// which count of the system record it has. The driver, the pass, the step
// results, the network checks and the container read these rows instead of
// testing kind codes; whether a kind offers an operation is said by its
// operation slot alone (network/element_kinds.h).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "network/module_keys.h"

namespace qx {

// Kind codes (KSYS).
inline constexpr int32_t KSYS_NONE = 0;
inline constexpr int32_t KSYS_FKA = 1;
inline constexpr int32_t KSYS_EZG = 2;
inline constexpr int32_t KSYS_TRS = 3;
inline constexpr int32_t KSYS_RUE = 4;
inline constexpr int32_t KSYS_BEK = 5;
inline constexpr int32_t KSYS_EIN = 6;
inline constexpr int32_t KSYS_VER = 7;
inline constexpr int32_t KSYS_URB = 8;
inline constexpr int32_t KSYS_P = 9;
inline constexpr int32_t KSYS_TAL = 10;
inline constexpr int32_t KSYS_GRW = 11;
inline constexpr int32_t KSYS_ZPG = 99;

// Kind codes 0..11 have a row of their own; 99 and every other code read
// the row of the system outlet or of an unknown kind.
inline constexpr int32_t KSYS_TABLE_SIZE = 12;

// The element counts per kind that the system record keeps.
struct ElementCounts {
  int32_t NELEM = 0;
  int32_t NBEK = 0, NEIN = 0, NEZG = 0, NFKA = 0, NRUE = 0, NTAL = 0, NTRS = 0, NURB = 0,
          NVER = 0, NGRW = 0;
};

// Which flag a kind's request for another pass of the step sets.
enum class PassRequest : uint8_t { none, reservoir, catchment };

// What a repeated pass of the step does with a computed element.
enum class RepeatedPass : uint8_t {
  recompute,           // computed again from its new inflow
  keep_outflow,        // inflows: not computed again, outlet 1 keeps its outflow
  seed_from_outflows,  // catchments: computed again, starting from their outflows
};

// What a parameter update of the kind's elements counts as.
enum class UpdatePolicy : uint8_t {
  none,     // the kind's elements take no updates
  logged,   // applied and logged, but counted as not done
  counted,  // counted as done when the kind's operation reports success
};

// Which value of an element the run's overview display shows.
enum class DisplayValue : uint8_t { none, outflow, reach_outflow, volume, inflow_element };

// Which maximum of an element a column of the maxima file (.WMX) or of the
// scenario result file (.SCO) carries. The maxima file takes the block's
// maxima, the scenario file the run's.
enum class MaxColumnValue : uint8_t {
  outflow_1,     // [m3/s]
  outflow_2,     // [m3/s]
  outflow_3,     // [m3/s]
  inflow,        // [m3/s]
  volume,        // [1000 m3]
  level,         // [mNN]
  start_volume,  // the volume at the run's start [1000 m3]
  flood_volume,  // a reach's volume above its base discharge, as the maxima record sums it
};

// A column of the maxima file: the code after the element key, its unit
// cell (8 characters) and its value.
struct WmxColumn {
  std::string_view code;
  std::string_view unit;
  MaxColumnValue value = MaxColumnValue::outflow_1;
};

// A value column of the scenario result file (after the element's date
// column): the suffix after the element key, its value, and whether the
// column accessors of the file give it too.
struct ScoColumn {
  std::string_view suffix;
  MaxColumnValue value = MaxColumnValue::outflow_1;
  bool in_accessors = true;
};

// The unit the column accessors give for a value of the scenario result file.
constexpr std::string_view sco_column_unit(MaxColumnValue v) {
  return v == MaxColumnValue::volume || v == MaxColumnValue::start_volume ? "[Tsd.m3]" : "[m3/s]";
}

namespace kind_columns {
inline constexpr std::string_view Q = "    m3/s";
inline constexpr WmxColumn WMX_OUTLETS_3[] = {{"1AB", Q, MaxColumnValue::outflow_1},
                                              {"2AB", Q, MaxColumnValue::outflow_2},
                                              {"3AB", Q, MaxColumnValue::outflow_3}};
inline constexpr WmxColumn WMX_OUTLETS_2[] = {{"1AB", Q, MaxColumnValue::outflow_1},
                                              {"2AB", Q, MaxColumnValue::outflow_2}};
inline constexpr WmxColumn WMX_OUTLET_1[] = {{"1AB", Q, MaxColumnValue::outflow_1}};
inline constexpr WmxColumn WMX_INFLOW[] = {{"1ZU", Q, MaxColumnValue::inflow}};
inline constexpr WmxColumn WMX_STORAGE[] = {
    {"VOL", "  Tsd.m3", MaxColumnValue::volume}, {"WSP", "     mNN", MaxColumnValue::level},
    {"1ZU", Q, MaxColumnValue::inflow},          {"1AB", Q, MaxColumnValue::outflow_1},
    {"2AB", Q, MaxColumnValue::outflow_2},       {"3AB", Q, MaxColumnValue::outflow_3}};

inline constexpr ScoColumn SCO_OUTLET_1[] = {{"_1AB", MaxColumnValue::outflow_1}};
// A reach's flood volume stands in the file but not in the accessors.
inline constexpr ScoColumn SCO_REACH[] = {{"_1AB", MaxColumnValue::outflow_1},
                                          {"_VOL", MaxColumnValue::flood_volume, false}};
// The basin's inflow column carries its inflow, as a reservoir's does.
inline constexpr ScoColumn SCO_BASIN[] = {{"_VOL", MaxColumnValue::volume}, {"_1ZU", MaxColumnValue::inflow}};
inline constexpr ScoColumn SCO_RESERVOIR[] = {
    {"_VOLANF", MaxColumnValue::start_volume}, {"_VOL", MaxColumnValue::volume},
    {"_1ZU", MaxColumnValue::inflow},          {"_1AB", MaxColumnValue::outflow_1},
    {"_2AB", MaxColumnValue::outflow_2},       {"_3AB", MaxColumnValue::outflow_3}};

inline constexpr TempKey TEMP_CATCHMENT[] = {K_T1A, K_T2A, K_T3A};
inline constexpr TempKey TEMP_REACH[] = {K_T1Z, K_T1A};  // reaches and urban areas
inline constexpr TempKey TEMP_BASIN[] = {K_T1Z, K_T1A, K_T2A, K_TVM};
inline constexpr TempKey TEMP_INFLOW[] = {K_T1A};
inline constexpr TempKey TEMP_DIVERSION[] = {K_T1Z, K_T1A, K_T2A};
inline constexpr TempKey TEMP_RESERVOIR[] = {K_T1Z, K_T1A, K_T2A, K_T3A, K_TVM};
inline constexpr TempKey TEMP_RESERVOIR_FLAGS[] = {K_T1Z, K_T1A, K_T2A, K_T3A, K_TVM, K_TVU, K_TVO, K_VHY};

inline constexpr QualKey QUAL_CATCHMENT[] = {QK_F1A, QK_F2A, QK_F3A, QK_C1A, QK_C2A, QK_C3A};
inline constexpr QualKey QUAL_REACH[] = {QK_F1Z, QK_C1Z, QK_F1A, QK_C1A};  // reaches and urban areas
inline constexpr QualKey QUAL_BASIN[] = {QK_F1Z, QK_C1Z, QK_F1A, QK_C1A, QK_F2A, QK_C2A, QK_FVO, QK_CVO};
inline constexpr QualKey QUAL_INFLOW[] = {QK_F1A, QK_C1A};
inline constexpr QualKey QUAL_DIVERSION[] = {QK_F1Z, QK_C1Z, QK_F1A, QK_C1A, QK_F2A, QK_C2A};
inline constexpr QualKey QUAL_RESERVOIR[] = {QK_F1Z, QK_C1Z, QK_F1A, QK_C1A, QK_F2A,
                                             QK_C2A, QK_F3A, QK_C3A, QK_FVO, QK_CVO};
}  // namespace kind_columns

struct KindTraits {
  int32_t code = -1;
  std::string_view name;       // the kind name of messages and files ("EZG")
  char key_letter = '\0';      // first letter of its element keys
  bool key_gives_kind = true;  // a key of that letter has this kind (false: read as kind 0)
  std::string_view extension;  // its parameter file (".EZG"); empty when none
  int32_t data_unit = 0;       // the unit its parameter file is open on while the system is read; 0 none
  int32_t n_outlets = 0;       // outflows the pass, the step results and the maxima carry
  int32_t linkable_outlets = 3;  // outlets the flow network may connect
  bool takes_inflow = true;    // whether the flow network may feed it
  bool single_inflow = false;  // it must have exactly one inflow (the system outlet)
  bool needs_two_outlets = false;  // outlets 1 and 2 must both lead somewhere (diversions)
  int32_t setup_order = 0;     // place among the kinds whose result keys are set up; 0 none
  int32_t release_order = 0;   // place among the kinds whose containers are released; 0 none
  bool has_reader = false;     // its elements are read from its parameter file
  bool read_first = false;     // its elements are read before all others, wherever they stand
  int32_t ops_code = 0;        // the kind code whose operations it uses; 0 none
  bool computed = false;       // the element pass calls its step
  PassRequest pass_request = PassRequest::none;
  RepeatedPass repeated = RepeatedPass::recompute;
  bool remixed = true;         // its inflow is mixed again in a repeated pass
  // Its state value "VOL" goes with its outflows to the outflow temperature
  // and to the outflow quality after its step.
  bool volume_to_temperature = false;
  bool volume_to_quality = false;
  bool has_volume = false;     // it has a volume and a level (and release functions)
  // Its release functions are named in the states and rules (reservoirs and
  // storage basins).
  bool functions_in_rules = false;
  // Its water temperature may be computed along its length (temperature
  // relations of type 2: routing reaches) or in layers (types 3 and 4:
  // reservoirs).
  bool temperature_passage = false;
  bool layered_temperature = false;
  // Its elements give start concentrations for the start masses of water
  // quality (reservoirs).
  bool quality_start_concentrations = false;
  int32_t followed_inflows = 0;  // inflow slots the upstream walk follows
  bool outside_order = false;  // exempt from the network's order checks (groundwater)
  // Its start, states and results belong to a module of its own, not to its
  // elements (groundwater).
  bool states_by_module = false;
  bool takes_components = false;  // receives the runoff components of what drains into it
  // Its step gets the elements of its own kind that it feeds (routing
  // reaches: the reaches below them).
  bool gets_reach_list = false;
  bool gives_components = false;  // its step hands on runoff components per outlet
  // Its elements have a section in the design-storm file of a forecast run.
  bool forecast_section = false;
  UpdatePolicy update = UpdatePolicy::none;
  std::string_view update_name;  // what its updates are called when the program lacks them
  bool has_area = false;  // has a catchment area of its own (the area row of its operations)
  // Its total upstream catchment area is found by walking upstream from it
  // (groundwater and the system outlet keep theirs).
  bool area_walked = true;
  int32_t ElementCounts::*count = nullptr;  // its count in the system record
  std::string_view max_main_code;  // the main value of its maxima record
  // Its maxima record sums the volume above the base discharge (reaches).
  bool max_flood_volume = false;
  // Its row in the maxima report, and which of the row's columns have a
  // value there (the volume column has one for a kind with a volume).
  bool max_report_row = false;
  bool max_report_inflow = false;
  bool max_report_baseflow = false;  // base flow and runoff coefficient
  std::span<const WmxColumn> wmx_columns;  // its columns of the maxima file
  std::span<const ScoColumn> sco_columns;  // its value columns of the scenario result file
  // Its water-temperature keys: those of its state values, in their order,
  // and those whose result flags are asked (a reservoir adds the values of
  // its layered model).
  std::span<const TempKey> temperature_keys;
  std::span<const TempKey> temperature_flag_keys;
  std::span<const QualKey> quality_keys;  // its water-quality keys, in the order of its result columns
  // Place among the kinds whose temperature and quality result flags are
  // asked; 0 none.
  int32_t module_flag_order = 0;
  DisplayValue display = DisplayValue::none;
  // When the storage solver finds a storage of the kind overflowing: the
  // multiple of its capacity an end volume reaches, the run's error code
  // and the solver's result (the same for a soil layer's storage, which has
  // no kind row).
  double overflow_capacity_factor = 2.0;
  int32_t overflow_error_code = -1;
  int32_t overflow_result = -1;
  // Its balances have a water-level row in the balance report.
  bool balance_level_row = true;
};

namespace kind_rows {
constexpr KindTraits make(int32_t code, std::string_view name, char letter) {
  KindTraits t;
  t.code = code;
  t.name = name;
  t.key_letter = letter;
  return t;
}
constexpr KindTraits none() {
  return make(KSYS_NONE, " ", '\0');
}
constexpr KindTraits fka() {
  KindTraits t = make(KSYS_FKA, "FKA", 'F');
  t.extension = ".FKA";
  t.n_outlets = 3;
  t.linkable_outlets = 1;
  t.takes_inflow = false;
  t.ops_code = KSYS_EZG;  // shares the catchments' operations; the pass does not compute it
  t.remixed = false;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NFKA;
  t.max_main_code = "QAB";
  t.display = DisplayValue::outflow;
  t.data_unit = 11;
  t.key_gives_kind = false;
  t.max_report_row = true;
  t.max_report_baseflow = true;
  t.wmx_columns = kind_columns::WMX_OUTLETS_3;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  return t;
}
constexpr KindTraits ezg() {
  KindTraits t = make(KSYS_EZG, "EZG", 'A');
  t.extension = ".EZG";
  t.n_outlets = 3;
  t.setup_order = 2;
  t.release_order = 1;
  t.has_reader = true;
  t.ops_code = KSYS_EZG;
  t.computed = true;
  t.pass_request = PassRequest::catchment;
  t.repeated = RepeatedPass::seed_from_outflows;
  t.remixed = false;
  t.followed_inflows = 8;
  t.takes_components = true;
  t.has_area = true;
  t.count = &ElementCounts::NEZG;
  t.max_main_code = "QAB";
  t.display = DisplayValue::outflow;
  t.data_unit = 12;
  t.gives_components = true;
  t.forecast_section = true;
  t.update = UpdatePolicy::logged;
  t.update_name = "catchment updates";
  t.max_report_row = true;
  t.max_report_baseflow = true;
  t.wmx_columns = kind_columns::WMX_OUTLETS_3;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  t.temperature_keys = kind_columns::TEMP_CATCHMENT;
  t.temperature_flag_keys = kind_columns::TEMP_CATCHMENT;
  t.quality_keys = kind_columns::QUAL_CATCHMENT;
  t.module_flag_order = 2;
  t.balance_level_row = false;
  return t;
}
constexpr KindTraits trs() {
  KindTraits t = make(KSYS_TRS, "TRS", 'S');
  t.extension = ".TRS";
  t.n_outlets = 2;
  t.linkable_outlets = 2;
  t.setup_order = 3;
  t.release_order = 2;
  t.has_reader = true;
  t.ops_code = KSYS_TRS;
  t.computed = true;
  t.gets_reach_list = true;
  t.temperature_passage = true;
  t.overflow_capacity_factor = 100.0;
  t.overflow_error_code = -3;
  t.overflow_result = 0;
  t.volume_to_temperature = true;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NTRS;
  t.max_main_code = "1ZU";
  t.display = DisplayValue::reach_outflow;
  t.data_unit = 13;
  t.max_flood_volume = true;
  t.max_report_row = true;
  t.max_report_inflow = true;
  t.wmx_columns = kind_columns::WMX_INFLOW;
  t.sco_columns = kind_columns::SCO_REACH;
  t.temperature_keys = kind_columns::TEMP_REACH;
  t.temperature_flag_keys = kind_columns::TEMP_REACH;
  t.quality_keys = kind_columns::QUAL_REACH;
  t.module_flag_order = 3;
  return t;
}
constexpr KindTraits rue() {
  KindTraits t = make(KSYS_RUE, "RUE", 'R');
  t.extension = ".RUE";
  t.linkable_outlets = 1;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NRUE;
  t.max_main_code = "1ZU";
  t.data_unit = 14;
  t.key_gives_kind = false;
  t.wmx_columns = kind_columns::WMX_OUTLETS_2;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  return t;
}
constexpr KindTraits bek() {
  KindTraits t = make(KSYS_BEK, "BEK", 'B');
  t.extension = ".BEK";
  t.n_outlets = 2;
  t.linkable_outlets = 1;
  t.setup_order = 4;
  t.release_order = 4;
  t.has_reader = true;
  t.ops_code = KSYS_BEK;
  t.computed = true;
  t.has_volume = true;
  t.functions_in_rules = true;
  t.volume_to_temperature = true;
  t.volume_to_quality = true;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NBEK;
  t.max_main_code = "VOL";
  t.display = DisplayValue::volume;
  t.data_unit = 15;
  t.max_report_row = true;
  t.max_report_inflow = true;
  t.wmx_columns = kind_columns::WMX_STORAGE;
  t.sco_columns = kind_columns::SCO_BASIN;
  t.temperature_keys = kind_columns::TEMP_BASIN;
  t.temperature_flag_keys = kind_columns::TEMP_BASIN;
  t.quality_keys = kind_columns::QUAL_BASIN;
  t.module_flag_order = 6;
  return t;
}
constexpr KindTraits ein() {
  KindTraits t = make(KSYS_EIN, "EIN", 'E');
  t.extension = ".EIN";
  t.n_outlets = 1;
  t.linkable_outlets = 1;
  t.takes_inflow = false;
  t.setup_order = 1;
  t.release_order = 3;
  t.has_reader = true;
  t.ops_code = KSYS_EIN;
  t.computed = true;
  t.repeated = RepeatedPass::keep_outflow;
  t.remixed = false;
  t.count = &ElementCounts::NEIN;
  t.max_main_code = "QAB";
  t.display = DisplayValue::inflow_element;
  t.data_unit = 16;
  t.forecast_section = true;
  t.update = UpdatePolicy::logged;
  t.update_name = "inflow updates";
  t.max_report_row = true;
  t.wmx_columns = kind_columns::WMX_OUTLET_1;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  t.temperature_keys = kind_columns::TEMP_INFLOW;
  t.temperature_flag_keys = kind_columns::TEMP_INFLOW;
  t.quality_keys = kind_columns::QUAL_INFLOW;
  t.module_flag_order = 1;
  return t;
}
constexpr KindTraits ver() {
  KindTraits t = make(KSYS_VER, "VER", 'V');
  t.extension = ".VER";
  t.n_outlets = 2;
  t.linkable_outlets = 2;
  t.needs_two_outlets = true;
  t.setup_order = 5;
  t.release_order = 5;
  t.has_reader = true;
  t.ops_code = KSYS_VER;
  t.computed = true;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NVER;
  t.max_main_code = "QAB";
  t.display = DisplayValue::outflow;
  t.data_unit = 17;
  t.max_report_row = true;
  t.max_report_inflow = true;
  t.wmx_columns = kind_columns::WMX_OUTLETS_2;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  t.temperature_keys = kind_columns::TEMP_DIVERSION;
  t.temperature_flag_keys = kind_columns::TEMP_DIVERSION;
  t.quality_keys = kind_columns::QUAL_DIVERSION;
  t.module_flag_order = 4;
  return t;
}
constexpr KindTraits urb() {
  KindTraits t = make(KSYS_URB, "URB", 'U');
  t.extension = ".URB";
  t.n_outlets = 2;
  t.linkable_outlets = 2;
  t.setup_order = 6;
  t.release_order = 6;
  t.has_reader = true;
  t.ops_code = KSYS_URB;
  t.computed = true;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NURB;
  t.max_main_code = "1ZU";
  t.display = DisplayValue::outflow;
  t.data_unit = 18;
  t.update = UpdatePolicy::logged;
  t.update_name = "urban-area updates";
  t.max_report_row = true;
  t.max_report_inflow = true;
  t.wmx_columns = kind_columns::WMX_OUTLET_1;
  t.sco_columns = kind_columns::SCO_OUTLET_1;
  t.temperature_keys = kind_columns::TEMP_REACH;
  t.temperature_flag_keys = kind_columns::TEMP_REACH;
  t.quality_keys = kind_columns::QUAL_REACH;
  t.module_flag_order = 5;
  return t;
}
constexpr KindTraits p() {
  KindTraits t = make(KSYS_P, " ", 'P');
  return t;
}
constexpr KindTraits tal() {
  KindTraits t = make(KSYS_TAL, "TAL", 'T');
  t.extension = ".TAL";
  t.n_outlets = 3;
  t.setup_order = 7;
  t.release_order = 7;
  t.has_reader = true;
  t.ops_code = KSYS_TAL;
  t.computed = true;
  t.pass_request = PassRequest::reservoir;
  t.has_volume = true;
  t.functions_in_rules = true;
  t.layered_temperature = true;
  t.quality_start_concentrations = true;
  t.volume_to_temperature = true;
  t.volume_to_quality = true;
  t.followed_inflows = 8;
  t.count = &ElementCounts::NTAL;
  t.max_main_code = "VOL";
  t.display = DisplayValue::volume;
  t.data_unit = 20;
  t.update = UpdatePolicy::counted;
  t.update_name = "reservoir updates";
  t.max_report_row = true;
  t.max_report_inflow = true;
  t.wmx_columns = kind_columns::WMX_STORAGE;
  t.sco_columns = kind_columns::SCO_RESERVOIR;
  t.temperature_keys = kind_columns::TEMP_RESERVOIR;
  t.temperature_flag_keys = kind_columns::TEMP_RESERVOIR_FLAGS;
  t.quality_keys = kind_columns::QUAL_RESERVOIR;
  t.module_flag_order = 7;
  t.overflow_error_code = -2;
  return t;
}
constexpr KindTraits grw() {
  KindTraits t = make(KSYS_GRW, "GRW", 'G');
  t.linkable_outlets = 2;
  // Groundwater storages are computed by the groundwater steps around the
  // passes, not by the pass; their reader runs before all other kinds.
  t.ops_code = KSYS_GRW;
  t.read_first = true;
  t.outside_order = true;
  t.states_by_module = true;
  t.area_walked = false;
  t.count = &ElementCounts::NGRW;
  return t;
}
constexpr KindTraits zpg() {
  KindTraits t = make(KSYS_ZPG, "Z", 'Z');
  t.single_inflow = true;
  t.area_walked = false;
  return t;
}
// A code that names no kind.
constexpr KindTraits unknown() {
  KindTraits t;
  t.name = " ";
  t.area_walked = false;
  return t;
}
}  // namespace kind_rows

inline constexpr std::array<KindTraits, KSYS_TABLE_SIZE> KIND_TRAITS = {
    kind_rows::none(), kind_rows::fka(), kind_rows::ezg(), kind_rows::trs(),
    kind_rows::rue(),  kind_rows::bek(), kind_rows::ein(), kind_rows::ver(),
    kind_rows::urb(),  kind_rows::p(),   kind_rows::tal(), kind_rows::grw()};
inline constexpr KindTraits KIND_TRAITS_ZPG = kind_rows::zpg();
inline constexpr KindTraits KIND_TRAITS_UNKNOWN = kind_rows::unknown();

// The row of a kind code.
constexpr const KindTraits& kind_traits(int32_t ksys) {
  if (ksys >= 0 && ksys < KSYS_TABLE_SIZE) return KIND_TRAITS[static_cast<size_t>(ksys)];
  return ksys == KSYS_ZPG ? KIND_TRAITS_ZPG : KIND_TRAITS_UNKNOWN;
}

// Whether an element of the kind is started, stored and reported through
// its kind's operations.
constexpr bool kind_states_by_element(int32_t ksys) { return !kind_traits(ksys).states_by_module; }

namespace kind_rows {
template <int32_t KindTraits::*Order>
constexpr auto codes_in_order() {
  constexpr auto count = [] {
    int32_t n = 0;
    for (const KindTraits& t : KIND_TRAITS) n += (t.*Order) > 0 ? 1 : 0;
    return n;
  }();
  std::array<int32_t, static_cast<size_t>(count)> codes{};
  for (const KindTraits& t : KIND_TRAITS)
    if ((t.*Order) > 0) codes[static_cast<size_t>((t.*Order) - 1)] = t.code;
  return codes;
}
}  // namespace kind_rows

// The kinds whose result keys are set up, in that order (inflows first).
inline constexpr auto KINDS_IN_SETUP_ORDER = kind_rows::codes_in_order<&KindTraits::setup_order>();
// The kinds whose containers are released, in that order (catchments first).
inline constexpr auto KINDS_IN_RELEASE_ORDER = kind_rows::codes_in_order<&KindTraits::release_order>();
// The kinds whose temperature and quality result flags are asked, in that
// order (inflows first).
inline constexpr auto KINDS_IN_MODULE_FLAG_ORDER = kind_rows::codes_in_order<&KindTraits::module_flag_order>();

static_assert(KINDS_IN_SETUP_ORDER.size() == 7 && KINDS_IN_SETUP_ORDER[0] == KSYS_EIN &&
              KINDS_IN_SETUP_ORDER[6] == KSYS_TAL);
static_assert(KINDS_IN_RELEASE_ORDER.size() == 7 && KINDS_IN_RELEASE_ORDER[0] == KSYS_EZG &&
              KINDS_IN_RELEASE_ORDER[2] == KSYS_EIN);

// Every kind with a maxima record has its columns in the maxima file and in
// the scenario result file, and no other kind has any.
static_assert([] {
  for (const KindTraits& t : KIND_TRAITS)
    if (t.max_main_code.empty() != t.wmx_columns.empty() || t.max_main_code.empty() != t.sco_columns.empty())
      return false;
  return KIND_TRAITS_ZPG.wmx_columns.empty() && KIND_TRAITS_ZPG.sco_columns.empty();
}());
static_assert(kind_traits(KSYS_EZG).wmx_columns.size() == 3 && kind_traits(KSYS_TRS).wmx_columns.size() == 1 &&
              kind_traits(KSYS_RUE).wmx_columns.size() == 2 && kind_traits(KSYS_TAL).wmx_columns.size() == 6 &&
              kind_traits(KSYS_BEK).wmx_columns.size() == 6 && kind_traits(KSYS_URB).wmx_columns.size() == 1);
static_assert(kind_traits(KSYS_TRS).sco_columns.size() == 2 && kind_traits(KSYS_BEK).sco_columns.size() == 2 &&
              kind_traits(KSYS_TAL).sco_columns.size() == 6 && kind_traits(KSYS_VER).sco_columns.size() == 1);
static_assert(KINDS_IN_MODULE_FLAG_ORDER.size() == 7 && KINDS_IN_MODULE_FLAG_ORDER[0] == KSYS_EIN &&
              KINDS_IN_MODULE_FLAG_ORDER[5] == KSYS_BEK && KINDS_IN_MODULE_FLAG_ORDER[6] == KSYS_TAL);
// A kind has temperature and quality keys exactly where its flags are asked;
// its state values' temperature keys lead its flag keys and are at most five.
static_assert([] {
  for (const KindTraits& t : KIND_TRAITS) {
    const bool asked = t.module_flag_order > 0;
    if (asked == t.temperature_keys.empty() || asked == t.quality_keys.empty()) return false;
    if (t.temperature_keys.size() > 5 || t.temperature_flag_keys.size() < t.temperature_keys.size()) return false;
    for (size_t k = 0; k < t.temperature_keys.size(); ++k)
      if (t.temperature_keys[k] != t.temperature_flag_keys[k]) return false;
  }
  return true;
}());
static_assert(kind_traits(KSYS_TAL).temperature_flag_keys.size() == 8 && kind_traits(KSYS_TAL).quality_keys.size() == 10 &&
              kind_traits(KSYS_EZG).quality_keys.size() == 6 && kind_traits(KSYS_EIN).temperature_keys.size() == 1);
// Only reservoirs and storage basins name their release functions in the
// rules; only reservoirs have a layered temperature model and give start
// concentrations; only routing reaches pass temperatures along their length
// and get the reaches below them.
static_assert([] {
  for (const KindTraits& t : KIND_TRAITS) {
    const bool tal = t.code == KSYS_TAL, trs = t.code == KSYS_TRS, bek = t.code == KSYS_BEK;
    if (t.functions_in_rules != (tal || bek) || t.layered_temperature != tal || t.quality_start_concentrations != tal)
      return false;
    if (t.temperature_passage != trs || t.gets_reach_list != trs) return false;
  }
  return true;
}());
// The maxima report lists every kind with a maxima record but the
// return-flow elements.
static_assert([] {
  for (const KindTraits& t : KIND_TRAITS)
    if (t.max_report_row != (!t.max_main_code.empty() && t.code != KSYS_RUE)) return false;
  return true;
}());

}  // namespace qx
