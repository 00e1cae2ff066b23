// The soil module's objects: soil types, soil profiles, land uses and the
// soil-layer objects of the hydrotopes, each in a container of its own, with
// their creation, the look-ups by identifier and position, and the release.
//
// Identifiers read from the files need not be unique: every look-up by
// identifier takes the record that was created first. An identifier map per
// kind gives that record's position without scanning. Records are created in
// the first free slot and never removed one by one, so a record's position
// is its slot.
//
// A soil-layer object holds the scales and counts of the seven soil-water
// functions of one layer and points at their tables (at most ten points
// each), which layers with the same tables share; the storage solver gets
// views of these tables. Only real layers have an object: the
// container keeps six slots per hydrotope, each a reference that is filled
// when the layer's object is created.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "core/record_arena.h"
#include "model/storage_solver.h"

namespace qx {

inline constexpr int32_t BF_NFKT = 7;         // soil-water functions of a layer
inline constexpr int32_t BF_NSTZ_MAX = 10;    // points of one soil-water function
inline constexpr int32_t BF_NSCALE = 25;      // scale terms handed to the solver
inline constexpr int32_t BF_NTERMS = 20;      // solver terms (functions and inflows)
inline constexpr int32_t BOD_MAX_LAYERS = 6;  // layers of a soil profile
inline constexpr int32_t BODSCH_PER_HYDROTOPE = 6;

// Soil type: the hydraulic properties of one soil texture.
struct BOA_RECORD {
  float WP = 0.0f;      // wilting point [mm/m]
  float FK = 0.0f;      // field capacity [mm/m]
  float GPV = 0.0f;     // saturation [mm/m]
  float KF = 0.0f;      // saturated conductivity [mm/h]
  float MAXINF = 0.0f;  // maximum infiltration [mm/h]
  float MAXKAP = 0.0f;  // maximum capillary rise [mm/h]
  int32_t ID = 0;
  int32_t BD = 3;       // bulk-density class 1..5
  int32_t BOART = 0;    // soil kind 1..6
  FixedText<4> TEXTURE;  // soil-texture name, the catalogue's key
};

// Soil profile: up to six layers from the surface downward.
struct BOD_RECORD {
  std::array<double, BOD_MAX_LAYERS> DICKE{};  // layer thickness [m]; 0 beyond the last layer
  int32_t ID = 0;
  int32_t NSCHICHT = 0;                        // number of layers 1..6
  std::array<int32_t, BOD_MAX_LAYERS> BOAID{};  // soil type of each layer; 0 beyond the last
};

// Land use.
struct LNZ_RECORD {
  float FAKTOR1_AKT = 0.0f;   // current crop coefficient [-]
  float FAKTOR2_AKT = 0.0f;   // current yield response factor [-]
  float WE = 0.0f;            // maximum root depth [m]
  float WE_AKT = 0.0f;        // current root depth [m]
  float BEDGRAD = 0.0f;       // coverage [%]
  float LAI = 0.0f;           // leaf-area index [-]
  float VERSIEGELUNG = 0.0f;  // impervious share [%]
  float KST = 0.0f;           // Strickler roughness [m^(1/3)/s]
  float PTAW = 0.0f;          // depletion fraction [-]
  float LNZWERT14 = 0.0f;
  float LNZWERT15 = 0.0f;
  int32_t ID = 0;
  int32_t BEDGRAD_JGG = 0;  // annual cycle of the coverage (0 none)
  int32_t LAI_JGG = 0;      // annual cycle of the leaf-area index
  int32_t BD_SHIFT = 0;     // shift of the bulk-density class of the soils below
  int32_t FAKTOR1_JGG = 0;  // annual cycle of the crop coefficient
  int32_t FAKTOR2_JGG = 0;  // annual cycle of the yield response factor
  int32_t WE_JGG = 0;       // annual cycle of the root depth
};

// The tables of the seven soil-water functions of a layer. Function f
// (1..7: infiltration, percolation, interflow, capillary rise,
// evaporation, transpiration, overflow) has its points at
// X[f-1][0..n-1], zero beyond. Once made a set is never changed: layers
// with the same tables share one, and functions built anew get another.
struct BfFunctionTables {
  using FunctionTable = std::array<std::array<double, BF_NSTZ_MAX>, BF_NFKT>;
  FunctionTable X{};  // abscissae, storage of the layer [um]
  FunctionTable Y{};  // ordinates, rate [um/s]
  FunctionTable M{};  // slopes
  // The intervals of the seven functions and their values, made with the
  // tables; none where the tables do not fit one.
  std::shared_ptr<const StorageLayout> layout;
  // The solver's views of these tables (seven functions of BF_NSTZ_MAX
  // points), made where the set is made: the layers of a set hand them to
  // the solver as they are. A copy of a set has the views of the original.
  StorageTables views{};
};

// The empty set of function tables, with its views.
const BfFunctionTables& bf_no_functions();

// Soil-layer object of one layer of a hydrotope, with function f's count
// at NSTZ[f-1] and its tables in the shared set (all zero before the
// functions are first built).
//
// The members are laid out for the time step, which reads the first two
// cache lines of the object: line 0 the basic scales of the functions and
// the capacity, line 1 the layout and tables pointers, the build switches
// and the tables' views. The step forms the solver's scales of a layer in
// its own state (SoilStepState::scales); the object's ordinate scales, counts,
// axis scales and owner are read at set-up, when the functions are built
// and by callers that solve the object alone. The hydrotope step asks for
// exactly these lines ahead (bodsch_prefetch_step_lines).
struct alignas(64) BODSCH_RECORD {
  using FunctionTable = BfFunctionTables::FunctionTable;
  std::array<double, BF_NFKT> SKALY_BASIC{};
  double capacity = 0.0;     // largest abscissa of the layer's functions [um]
  // The layout of the tables that the solver reads (that of `functions`
  // where it has one).
  std::shared_ptr<const StorageLayout> layout;
  // The function tables, shared; none before the functions are built.
  std::shared_ptr<const BfFunctionTables> functions;
  bool ISRECALC = false;     // the functions must be built before the next solution
  // The build found the object's counts, axis scales and layout fit for the
  // solver's form with a layout: the time step calls it without its checks.
  bool layout_form = false;
  // And the layout has the values and the direct index of the solver's
  // quickest form (storage_layout_direct_fits): the call goes straight to it.
  bool layout_direct = false;
  int32_t layer = 0;         // layer number within the hydrotope
  int32_t hydrotope = 0;     // slot of the owning hydrotope
  // The solver's views of the function tables, &tables().views, set with
  // `functions` (the time step hands them to the solver on every call).
  const StorageTables* step_views = &bf_no_functions().views;
  std::array<double, BF_NSCALE> SKALY_CALC{};  // term 1 the fixed inflow, term 1+f function f
  std::array<int32_t, BF_NTERMS> NSTZ_CALC{};
  std::array<double, BF_NSCALE> SKALX_CALC{};  // term 1 the fixed inflow, term 1+f function f
  std::array<int32_t, BF_NFKT> NSTZ{};
  std::array<bool, BF_NFKT> ISSETFKT{};
  std::array<double, BF_NSCALE> SKALX{};

  // The objects lie in the arena of the hydrotope records, one after the
  // other as they are made (std::bad_alloc when it has no memory).
  static void* operator new(size_t bytes);
  static void operator delete(void* p) noexcept;

  // The function tables (all zero when none are built).
  const BfFunctionTables& tables() const { return functions != nullptr ? *functions : bf_no_functions(); }
  // The points of function f (1..7) as the solver reads them.
  std::span<const double> x(int32_t f) const { return tables().X[static_cast<size_t>(f - 1)]; }
  std::span<const double> y(int32_t f) const { return tables().Y[static_cast<size_t>(f - 1)]; }
  std::span<const double> m(int32_t f) const { return tables().M[static_cast<size_t>(f - 1)]; }
};

// The cache lines of a soil-layer object that the time step reads, as
// offsets from its start, and the terms of a layer's solve (the inflow
// and the seven functions).
inline constexpr size_t BODSCH_STEP_TERMS = 1 + BF_NFKT;
inline constexpr std::array<size_t, 2> BODSCH_STEP_LINES = {0, 64};
static_assert(offsetof(BODSCH_RECORD, step_views) + sizeof(const StorageTables*) <= 128,
              "the step's members of a soil-layer object lie in two cache lines");
// Asks the memory for those two lines: two hints at constant offsets.
inline void bodsch_prefetch_step_lines(const BODSCH_RECORD* o) {
  const char* from = reinterpret_cast<const char*>(o);
  [from]<size_t... I>(std::index_sequence<I...>) {
    (__builtin_prefetch(from + BODSCH_STEP_LINES[I]), ...);
  }(std::make_index_sequence<BODSCH_STEP_LINES.size()>{});
}

// The arena of the hydrotope records and their soil-layer objects: the
// set-up makes each hydrotope's record and then its layers' objects, so
// that they lie in the order in which the time step visits them.
RecordArena& hydrotope_record_arena();

struct SoilState {
  ObjectContainer<BOA_RECORD> BOACONT;
  ObjectContainer<BOD_RECORD> BODCONT;
  ObjectContainer<LNZ_RECORD> LNZCONT;
  ObjectContainer<std::unique_ptr<BODSCH_RECORD>> BODSCHCONT;
  // Identifier -> position of the first record with it.
  std::unordered_map<int32_t, int32_t> boa_first, bod_first, lnz_first;
  // The layout versions of the soil-type and land-use files, once read.
  bool boa_version_read = false, lnz_version_read = false;
  FixedText<5> BOA_VERSION, LNZ_VERSION;
  // Set when the soil calibration has been read; cleared by the release.
  bool initialised = false;
  // The soil-profile file as it was opened, for the messages about a profile.
  std::string bod_file;
  // The layers' function tables with their layouts, by their counts,
  // points, values and slopes: each distinct set is kept once.
  std::unordered_map<std::string, std::shared_ptr<const BfFunctionTables>> function_sets;
  std::string function_key;  // the buffer in which a set's key is formed
};

SoilState& soil_state();
// The module's one state, reached by the inline look-ups of the time loop.
namespace soil_state_detail {
extern SoilState state;
}
// Everything back to program start (containers released, versions unread).
void soil_reset();

// Containers for n objects (0 slots when n < 1); message 50 with the kind
// text and false when they cannot be had.
bool BOA_ALLOCATE(int32_t n);
bool BOD_ALLOCATE(int32_t n);
bool LNZ_ALLOCATE(int32_t n);
bool BODSCH_ALLOCATE(int32_t n);

// The first free slot, marked taken; 0 after message 50 when none is free.
int32_t BOA_NEWID();
int32_t BOD_NEWID();
int32_t LNZ_NEWID();

// A record with these values in the slot, counted; false after message 50
// when the slot is not one of the container's.
bool BOA_CREATE(int32_t slot, int32_t id, std::string_view texture, int32_t bd, int32_t boart, float wp, float fk,
                float gpv, float kf, float maxinf, float maxkap);
// m layers (1..6) from the spans; layers m+1..6 get 0.
bool BOD_CREATE(int32_t slot, int32_t id, int32_t m, std::span<const double> dicke, std::span<const int32_t> boaid);
// WE_AKT = WE; KST 7.0 when not above 0; PTAW limited to 0.05..1.0.
bool LNZ_CREATE(int32_t slot, int32_t id, double we, double bedgrad, int32_t bedgrad_jgg, double lai, int32_t lai_jgg,
                double versiegelung, double kst, int32_t bd_shift, int32_t faktor1_jgg, int32_t faktor2_jgg,
                double ptaw, int32_t we_jgg, double lnzwert14, double lnzwert15);

// A new soil-layer object for layer `layer` of the hydrotope in slot
// `hydrotope`: its slot, or 0 after message 50 ("BSCH").
int32_t BODSCH_FIND(int32_t hydrotope, int32_t layer);
// The soil-layer object of slot i; nullptr when none.
// Inline: the soil step asks for every layer's object. A slot holds an
// object only once created (free and released slots hold none), so the
// slot's pointer is the answer without the container's created mark.
inline BODSCH_RECORD* BODSCH_GET(int32_t i) {
  const std::span<std::unique_ptr<BODSCH_RECORD>> slots = soil_state_detail::state.BODSCHCONT.records();
  return i >= 1 && static_cast<size_t>(i) <= slots.size() ? slots[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Look-ups by identifier (first record with it) and by position 1..count.
bool BOA_EXISTS(int32_t id);
bool BOD_EXISTS(int32_t id);
bool LNZ_EXISTS(int32_t id);
int32_t BOA_INDEX(int32_t id);
int32_t BOD_INDEX(int32_t id);
int32_t LNZ_INDEX(int32_t id);
const BOA_RECORD* BOA_BYINDEX(int32_t position);
const BOD_RECORD* BOD_BYINDEX(int32_t position);
LNZ_RECORD* LNZ_BYINDEX(int32_t position);

double BF_CONST_0_3();
float BF_CONST_1();

// Releases the four containers and clears the calibration mark.
void BF_FREE();

}  // namespace qx
