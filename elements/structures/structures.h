// The hydraulic structures of a system: weirs, pipe outlets and power
// plants, read from the structures file <System>.HYA, and the
// level-discharge tables that the release functions of reservoirs and
// storage basins build from them.
//
// Four containers, allocated once from the counts of the file: the
// structure entries (id, downstream control, kind and the slot of the kind
// record) and one container per kind. A structure is found by its id through
// a map filled while the file is read; with two equal ids the first one read
// is the one found.
//
// Section and point arrays hold 26 values; sections (points) 1..n are at
// [0..n-1].
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/object_container.h"

namespace qx {

inline constexpr int32_t HYA_FILE_UNIT = 19;  // <System>.HYA while the system is read
inline constexpr int32_t TSTHYA_UNIT = 9949;  // the weir tables' test output TSTHYA.TMP
inline constexpr int32_t HYA_KIND_WEIR = 1;
inline constexpr int32_t HYA_KIND_PIPE = 2;
inline constexpr int32_t HYA_KIND_POWER = 3;
inline constexpr int32_t HYA_MAXSECT = 25;     // sections of a pipe outlet, points of an efficiency curve
inline constexpr int32_t HYA_ARRAY = 26;       // length of the section and point arrays
inline constexpr float HYA_NO_LEVEL = -490.0f;  // downstream level of a weir without downstream control [mNN]
inline constexpr int32_t HYA_NO_FAKTOR = -490;  // control value of a structure without downstream control
inline constexpr float HYA_TOL = 1e-6f;          // the tolerance of the checks and the tables
inline constexpr std::string_view HYA_TEXT = "HYA ";  // kind text of the allocation message

using HyaArray = std::array<float, HYA_ARRAY>;

// One structure of the file.
struct HYA_RECORD {
  int32_t ID = 0;        // structure number of the file
  int32_t KTRID = 0;     // control whose current value is the downstream level [mNN]; 0 none
  int32_t KIND = 0;      // HYA_KIND_*
  int32_t POSITION = 0;  // slot of the kind record; 0 until it is stored
};

// Weir.
struct HWER_RECORD {
  float HYA_WEHRKANTE = 0.0f;  // [mNN] crest level
  float BREITE = 0.0f;         // [m] crest width b
  float MUE = 0.0f;            // [-] weir coefficient, 0 < mu <= 1
  int32_t TYP = 0;             // weir type 1..5 (submergence table)
  int32_t KTRID = 0;           // control whose current value lowers the crest [m]; 0 none
};

// Pipe outlet of n sections.
struct HROR_RECORD {
  float Q = 0.0f;                   // [m3/s] discharge of the last computed table row
  HyaArray PHE{};                   // [m] pressure head of the last computed row
  HyaArray VHE{};                   // [m] velocity head of the last computed row
  HyaArray HV{};                    // [m] head loss of the last computed row
  HyaArray LAMBDA{};                // [-] friction factor of the last computed row
  HyaArray L{};                     // [m] length
  HyaArray DHYA{};                  // [m] hydraulic diameter
  HyaArray A{};                     // [m2] cross-section area
  HyaArray KB{};                    // [m] roughness
  HyaArray ETA{};                   // [-] local loss coefficient zeta
  HyaArray EINLAUFHOEHE{};          // [mNN] inlet height
  float AOUT = 0.0f;                // [m2] outlet area
  float SUMLOSS = 0.0f;             // [-] sum of zeta_k * (AOUT / A_k)^2
  int32_t N = 0;                    // sections 1..25
};

// Power plant.
struct HPOW_RECORD {
  float P = 0.0f;         // [kW] power
  float QMAX = 0.0f;      // [m3/s] turbine capacity
  float QMIN = 0.0f;      // [m3/s] minimum flow
  float WSPMIN = 0.0f;    // [mNN] minimum operating level
  float C = 0.0f;         // [s2/m5] head-loss coefficient (loss c * Q^2 in m)
  HyaArray ETA{};         // [-] efficiency, at least 0.1
  HyaArray QETA{};        // [-] discharge as a fraction of QMAX, ascending
  int32_t N = 0;          // curve points 1..25
};

// The module's one state.
struct StructuresState {
  ObjectContainer<HYA_RECORD> HYACONT;
  ObjectContainer<HWER_RECORD> HWERCONT;
  ObjectContainer<HROR_RECORD> HRORCONT;
  ObjectContainer<HPOW_RECORD> HPOWCONT;
  std::unordered_map<int32_t, int32_t> slot_of_id;  // id -> first slot bearing it
  // The same for the ids 0..HYA_DENSE_IDS - 1 filed by hya_index_add,
  // indexed by id (0: none), up to the largest such id: the look-ups of the
  // time loop find them there; the map holds every id.
  std::vector<int32_t> slot_by_id;
  std::string file_name;                            // the structures file as the log names it
  // Changes whenever the containers, the id index or a structure's values
  // are written through this module (never repeats within a process, also
  // across structures_reset): a caller that keeps a structure's slot keeps
  // it only while this stays the same.
  uint64_t generation = 0;
};

// Ids below this are also found through StructuresState::slot_by_id.
inline constexpr int32_t HYA_DENSE_IDS = 1 << 16;

StructuresState& structures_state();
// Files `slot` as the slot of structure `id` unless an earlier slot bears it.
void hya_index_add(int32_t id, int32_t slot);
void structures_reset();
// A new generation of the structures (StructuresState::generation).
void hya_touch();

// What a structure's table and its reservoir read of the controls, formed
// from one read of each control: the lowest level as HYA_GETLEVEL, the
// downstream control's value (0 without one) and the whole number of
// HYA_GETFAKTOR, and a weir's crest less its crest control's value (0 for
// any other kind).
struct HyaControlled {
  float level = 0.0f;
  float downstream = 0.0f;
  int32_t faktor = HYA_NO_FAKTOR;
  float crest = 0.0f;
};
// A structure's slot kept by a caller, with the id and the generation of
// the structures it was found for, and its entry where there was one (the
// containers stay where they are within a generation); for a structure
// without controls also what hya_controlled read of it, which only a
// write of the structures (a new generation) can change.
struct HyaLink {
  uint64_t generation = 0;
  int32_t id = 0;
  int32_t slot = 0;
  const HYA_RECORD* entry = nullptr;
  uint64_t controlled_generation = 0;  // 0: nothing kept
  HyaControlled controlled;
};
// The structure entry of the id (nullptr when none), found through `link`
// while the link is of this id and generation, else found anew and kept
// there.
const HYA_RECORD* hya_linked_entry(HyaLink& link, int32_t id);
HyaControlled hya_controlled(const HYA_RECORD* h);
// hya_controlled(hya_linked_entry(link, id)), read again for a structure
// with a control at every call and for one without only after the
// structures changed.
HyaControlled hya_linked_controlled(HyaLink& link, int32_t id);
// The module's state, for the inline test below.
extern StructuresState g_structures_state;
// Whether hya_linked_controlled(link, id) would return link.controlled as
// kept, reading neither the structures nor a control.
inline bool hya_link_kept(const HyaLink& link, int32_t id) {
  return link.generation == g_structures_state.generation && link.generation != 0 && link.id == id &&
         link.entry != nullptr && link.controlled_generation == link.generation;
}
// HYA_GETFAKTOR's whole number of the downstream control of entry h.
int32_t hya_faktor_of(const HYA_RECORD* h);

// --- Containers and look-ups ---------------------------------------------------

bool HYA_ALLOCATE(int32_t n);
bool HWER_ALLOCATE(int32_t n);
bool HROR_ALLOCATE(int32_t n);
bool HPOW_ALLOCATE(int32_t n);
// Releases every container; all counts 0.
void HYA_FREE();

// Number of stored structures.
int32_t HYA_NUMBER();
// The slot of the first structure with the id; 0 when none.
int32_t HYA_FIND(int32_t id);
// The structure entry of a slot; nullptr for a free slot or one outside.
const HYA_RECORD* HYA_GET(int32_t slot);
// The kind records of a slot of their container.
const HWER_RECORD* HWER_GET(int32_t slot);
const HROR_RECORD* HROR_GET(int32_t slot);
const HPOW_RECORD* HPOW_GET(int32_t slot);
// The kind records of the structure with the id; nullptr when it has none
// of that kind.
const HWER_RECORD* HYA_WEIR(int32_t id);
const HROR_RECORD* HYA_PIPE(int32_t id);
const HPOW_RECORD* HYA_POWER(int32_t id);
// The structure's kind (0 when no structure has the id), its downstream
// control id (0), a pipe outlet's number of sections and current discharge
// (0 for a structure that is no pipe outlet).
int32_t HYA_GETKIND(int32_t id);
int32_t HYA_GETKTRID(int32_t id);
int32_t HYA_GETNSECT(int32_t id);
float HYA_GETQ(int32_t id);

// --- The structures file ---------------------------------------------------------

// Counts the structure lines of the file (by kind for kinds 1 to 3) and
// rewinds it. With `unknown_kind_id`, the id of the first structure line of
// another kind goes there (0 when there is none).
int32_t HYA_COUNT(int32_t unit, int32_t& nwer, int32_t& nror, int32_t& npow, int32_t* unknown_kind_id = nullptr);
// Reads every structure of the file into the allocated containers. True at
// the end of the file; false when a structure failed its checks, a counted
// line could not be read (a log ERROR names the file and the line) or no
// storage was left. The warning flag receives the warnings' result.
bool HYA_READ(int32_t unit, bool& error, bool& warning);
// Stores a pipe-outlet record in its slot from the n sections of the file:
// inlet height [mNN], length [m], diameter [mm], area [m2], wetted
// perimeter [m], roughness [mm] and loss coefficient [-].
bool HYA_READ_PIPE(int32_t slot, int32_t n, std::span<const float> inlet, std::span<const float> length,
                   std::span<const float> diameter_mm, std::span<const float> area, std::span<const float> perimeter,
                   std::span<const float> roughness_mm, std::span<const float> loss);
// Once the controls are read: every downstream and crest control id above 0
// must name a control. Each one that does not gets a log ERROR naming the
// structures file and the structure; false then.
bool HYA_CHECK_CONTROLS();

// --- Discharge tables -------------------------------------------------------------
//
// Row j = 1..n lies at HoMin + j * (HoMax - HoMin) / n; at most n rows are
// written, and never beyond the spans. A structure of another kind than the
// routine's is refused (false), as is an id that names no structure.

bool HYA_WEIRTABLE(int32_t id, float HoMin, float HoMax, float inHo, double FAKFUN, int32_t n, std::span<float> X,
                   std::span<double> Y);
bool HYA_PIPETABLE(int32_t id, float HoMin, float HoMax, double FAKFUN, int32_t n, std::span<float> X,
                   std::span<double> Y);
bool HYA_POWERTABLE(int32_t id, float HoMin, float HoMax, double FAKFUN, int32_t n, std::span<float> X,
                    std::span<double> Y);
// The outlet velocity [m/s] of a pipe outlet between an upper and a lower
// level, with the sum of its loss terms and the friction term of every
// section; false when the friction factor cannot be formed.
bool HYA_LAMBDA(int32_t id, float upper, float lower, float& sumloss, HyaArray& HVV, float& v);
// The current downstream control value as a whole number (toward zero);
// -490 without downstream control or structure.
int32_t HYA_GETFAKTOR(int32_t id);
// The lowest level at which the structure discharges [mNN]; 0 when no
// structure has the id.
float HYA_GETLEVEL(int32_t id);
// Sets a weir's crest level for the key "HYA_WEHRKANTE"; false (nothing
// changed) for any other key or structure.
bool HYA_SETWEHRKANTE(int32_t id, std::string_view key, float value);

// The turbine discharge of a power plant between two levels [m3/s].
float hya_turbine_discharge(const HPOW_RECORD& p, float upper, float lower);
// The submergence factor of a weir type at r = downstream / upstream head.
float hya_submergence(int32_t type, float r);

}  // namespace qx
