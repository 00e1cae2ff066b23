// The water-quality module: the substances of <System>.QUA, the element
// quality records (one per active substance and flow-network element), the
// mixing of every element's inflow loads, the completely mixed reactor that
// stores them and splits them to the outlets, the translation and reactor
// cascade of routing reaches, the loads of inflow elements, the start masses
// of reservoirs and the end-of-step commit.
//
// Pairs: index 0 holds the value of the current step, index 1 the value
// committed at the end of the previous step. Units: discharge [m3/s], load
// and stored mass per step [kg/s], concentration [mg/l], volume [m3], step
// length dt [s].
//
// The records of all substances lie in one block sized at set-up, element
// by element with the element's active substances side by side, so that the
// mixing of one element reads its upstream records in one sweep. A substance
// that is not active has an entry but no records; every per-step operation
// passes over it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "network/module_keys.h"

namespace qx {

inline constexpr int32_t QUAL_FILE_UNIT = 44;     // <System>.QUA while the system is read
inline constexpr int32_t QUAL_NFIELDS = 6;        // columns of the substance table
inline constexpr int32_t QUAL_LINE_MAX = 512;     // characters of a substance line
inline constexpr int32_t QUAL_NREAC_MAX = 12;     // reactors of a reach cascade
inline constexpr int32_t QUAL_NZU_MAX = 8;        // upstream elements
inline constexpr int32_t QUAL_NAB_MAX = 3;        // outlets

using QualPair = std::array<float, 2>;  // [current, previous]
using QualCode = FixedText<4>;

// The element quality record of one substance at one element. What every
// step reads of it comes first (the kind, the flags, the current pairs and
// the first reactor), so that a pass over the records touches few lines of
// each; the pairs lie side by side from QZU to CREAC, so that the commit at
// the end of a step runs over them in one sweep. A record begins a cache
// line.
struct alignas(64) QUAL_ELEM_RECORD {
  int32_t KSYS = 0;        // element-kind code
  bool LQUALSET = false;   // the outflow quality of the current step has been set
  bool LOUT = false;       // result-output switch of the element
  bool LTRANS = false;     // the translation buffer exists
  // Reactors whose pairs the next commit copies: every reactor after them
  // holds the same current and previous value. A fresh record and one
  // read from a state file have all; after a commit only the first, which
  // every step writes, until a reach's cascade writes more.
  uint8_t NREAC_COMMIT = QUAL_NREAC_MAX;
  FixedText<3> CMODE{"FRA"};  // how the mixing downstream reads the outflows
  QualPair QZU{};                              // [m3/s] inflow discharge
  QualPair VOL{};                              // [m3] volume
  QualPair FVOL{};                             // [kg/s] stored mass per step
  QualPair CVOL{};                             // [mg/l] concentration of the stored water
  QualPair CZU{};                              // [mg/l] concentration of the mixed inflow
  QualPair FZU{};                              // [kg/s] load of the mixed inflow
  std::array<QualPair, QUAL_NAB_MAX> QAB{};    // [m3/s] discharge of outlets 1..3
  std::array<QualPair, QUAL_NAB_MAX> CAB{};    // [mg/l] concentration of outlets 1..3
  std::array<QualPair, QUAL_NAB_MAX> FAB{};    // [kg/s] load of outlets 1..3
  std::array<QualPair, QUAL_NREAC_MAX> FREAC{};  // [kg/s] stored mass per step of reactors 1..12
  std::array<QualPair, QUAL_NREAC_MAX> CREAC{};  // [mg/l] concentration of reactors 1..12
  // The translation buffer of a translation reach: cells 0..NCOMP [kg/s],
  // cell 0 the load of the current step, cell i the load of i steps before.
  int32_t NCOMP = 0;
  std::vector<float> PTRCOMP;
  int32_t ISYS = 0;      // position of the element in the flow network
  int32_t NRSYS = 0;     // element number handed over by the creator
  int32_t IPARAM = 0;    // integer handed over by the creator (not read)
  int32_t IOBJ = 0;      // object index in the container of its kind
  std::array<int32_t, QUAL_NZU_MAX> IZU{};  // upstream positions, ending at the first 0
  std::array<int32_t, QUAL_NAB_MAX> IAB{};  // downstream position of outlets 1..3; 0 not connected
  int32_t SYSVERWEIS = 0;  // referenced element
  int32_t QABVERWEIS = 0;  // outlet of the referenced element
  FixedText<4> KENSYS;
  FixedText<23> NAMSYS;
};
// The pairs of a record from QZU to CREAC.
inline constexpr size_t QUAL_NPAIRS = 6 + 3 * QUAL_NAB_MAX + 2 * QUAL_NREAC_MAX;

// One substance.
struct QUALPAR_ENTRY {
  std::vector<QUAL_ELEM_RECORD*> PTRSYS;  // its record of every element; empty for inactive substances
  int32_t ISTOFF = 0;                     // its number = its slot
  int32_t CALCMODE = 1;
  int32_t IUNIT = 0;                      // unit of its result file; 0 none
  int32_t NSYS = 0;                       // number of element records
  bool AKTIV = true;
  FixedText<1> ID;
  QualCode KENNUNG;
  FixedText<512> BESCHREIBUNG;
  int32_t active_slot = -1;               // its place among an element's records; -1 none
};

// A parsed substance record.
struct QUAL_RECORD {
  FixedText<1> ID;
  QualCode KENNUNG;
  FixedText<512> BESCHREIBUNG;
  int32_t AKTIV = 0;
  int32_t CALCMODE = 0;
  bool MIXEDREACTOR = false;
};

// An upstream outlet that leads to an element: the first record of the
// upstream element in the block and the outlet (0-based).
struct QualLink {
  uint32_t up_base = 0;
  uint8_t outlet = 0;
};

// What the module asks of the reservoirs: the start-quality list of a
// reservoir object, its substance codes and start concentrations [mg/l];
// the number of entries (at most the spans' size). Empty until the
// reservoirs offer it: reservoirs then start without substance.
struct QualityReservoirOps {
  int32_t (*TAL_GETQUAL)(int32_t idobj, std::span<QualCode> codes, std::span<float> concentrations) = nullptr;
};

inline constexpr int32_t QUAL_NKINDS = 11;  // element-kind codes 0..10 with flags
std::string_view qual_key_text(int32_t key);
// The quality keys of an element kind in the order of its result columns
// (empty for kinds without quality columns).
std::span<const QualKey> qual_kind_keys(int32_t ksys);
// The key's current value in the record: loads [kg/s], concentrations [mg/l].
inline const float& qual_key_ref(const QUAL_ELEM_RECORD& r, QualKey key) {
  switch (key) {
    case QK_F1Z: return r.FZU[0];
    case QK_F1A: return r.FAB[0][0];
    case QK_F2A: return r.FAB[1][0];
    case QK_F3A: return r.FAB[2][0];
    case QK_FVO: return r.FVOL[0];
    case QK_C1Z: return r.CZU[0];
    case QK_C1A: return r.CAB[0][0];
    case QK_C2A: return r.CAB[1][0];
    case QK_C3A: return r.CAB[2][0];
    case QK_CVO: return r.CVOL[0];
  }
  static constexpr float none = 0.0f;
  return none;
}
inline float qual_key_value(const QUAL_ELEM_RECORD& r, QualKey key) { return qual_key_ref(r, key); }

// The state values an element of one kind gives: its keys that have a slot,
// with the slot (1-based), in the kind's key order; made from the slots
// they were made for, and made again when those change.
struct QualValueCopy {
  uint32_t offset = 0;  // the value's byte offset in the record
  uint32_t at = 0;      // its place in the state values: its slot - 1
};
struct QualKindValues {
  // The first n copies are the values; the ones after repeat the last.
  std::array<QualValueCopy, QUAL_NKEYS_ALL> copy{};
  int32_t n = 0;
  int32_t max_slot = 0;  // the largest slot among them; 0 none
};
struct QualValuePlan {
  std::array<int32_t, QUAL_NKEYS_ALL> made_for{};  // the key slots the plan was made from
  bool made = false;
  std::array<QualKindValues, QUAL_NKINDS> kinds{};
};

struct QualityState {
  int32_t n = 0;      // substances announced to QUAL_ALLOCATE
  int32_t count = 0;  // substances created
  std::vector<QUALPAR_ENTRY> QUALPARCONT;  // slot s at [s-1]
  std::vector<int32_t> QUALPAR_ID;         // 0 a free slot, else the slot's number
  std::vector<uint8_t> created;            // entry s exists
  bool error = false;                      // an allocation of the module failed (never reset)
  std::array<Text512, QUAL_NFIELDS> QUAL_FIELDS{};
  // The records, element-major: element e's record of active slot a at
  // (e - 1) * n_active + a.
  std::vector<QUAL_ELEM_RECORD> records;
  std::vector<uint8_t> record_made;
  int32_t n_active = 0;
  int32_t nsys = 0;
  // The upstream links of element e: links[first[e-1] .. first[e]-1].
  std::vector<uint32_t> link_first;
  std::vector<QualLink> links;
  bool links_ready = false;
  QualityReservoirOps reservoirs;
  // Slot of each key among a substance's 22 state values (0: none), and
  // the output flag of each (kind code, key); set once per program run.
  std::array<int32_t, QUAL_NKEYS_ALL> slot{};
  std::array<std::array<bool, QUAL_NKEYS_ALL>, QUAL_NKINDS> out_flag{};
  QualValuePlan value_plan;  // what QUAL_STATEVALUES gives, per kind
};

QualityState& quality_state();
QualityReservoirOps& quality_reservoir_ops();

// --- Substances file and containers ------------------------------------------
int32_t QUAL_COUNTSUBST(int32_t unit);
bool QUAL_ALLOCATE(int32_t n);
bool QUAL_SYS(int32_t unit, int32_t n_elements, bool& error);
bool QUAL_READRECORD(int32_t unit, std::string_view key, int32_t search, QUAL_RECORD& record);
bool QUAL_READRECORD_KEY(int32_t unit, std::string_view key, int32_t search, QUAL_RECORD& record);
bool QUAL_CREATE_ELEM(int32_t s, int32_t e, int32_t number, std::string_view key, std::string_view name, bool lout,
                      int32_t iparam, int32_t iobj, int32_t ksys, std::span<const int32_t, 8> izu,
                      std::span<const int32_t, 3> iab);
void QUALPAR_GET(int32_t s, int32_t& calcmode, bool& aktiv, std::string& id, std::string& kennung);
int32_t QUAL_COUNT();
int32_t QUALPAR_FIND_KNG(std::string_view code);
QualCode QUALPAR_GETKNG(int32_t s);
const QUALPAR_ENTRY* QUALPAR_FIND(std::string_view code);
void QUAL_FREE();
bool QUAL_ALLOC_SYS(int32_t s, int32_t n);
int32_t QUAL_NEWID();
void QUAL_SETPAR(int32_t s, const QUAL_RECORD& record);
float QUAL_VERSION();

// The entry of substance s; nullptr outside 1..count.
QUALPAR_ENTRY* QUAL_GETPAR(int32_t s);

// The record of substance s at element e; nullptr when there is none.
QUAL_ELEM_RECORD* QUAL_GETREC(int32_t s, int32_t e);

// The set-up's reading of the substances file open on `unit` (its name for
// the log): counts, sizes, reads the substances and creates the records of
// every flow-network element. quality_on is cleared when the file holds no
// substance. False, with the log entry or the message written, when the
// set-up must stop.
bool QUAL_SETUP(int32_t unit, std::string_view file_name, bool& quality_on);

// --- Mixing, storage and outflow split -----------------------------------------
int32_t QUAL_MIXREACTOR(int32_t dt, float q_in, int32_t n, std::span<const float> q, float v, float f_old,
                        float c_old, float f_in, float& f_new, float& c_new, std::array<float, 3>& loads);
int32_t QUAL_MIXREACTOR_DIRECT(int32_t dt, float q_in, int32_t n, std::span<const float> q, float v, float f_old,
                               float f_in, float& f_new, float& c_new, std::array<float, 3>& loads);
void QUAL_MIXINFLOW(int32_t e, int32_t dt, float q_in);
void QUAL_CALCOUTPUT_ELEM(int32_t e, int32_t dt, float q_in, std::span<const float, 3> q,
                          std::optional<float> volume = std::nullopt);
bool QUAL_SETSTARTVOL(int32_t e, int32_t m, std::span<const QualCode> codes, std::span<const float> values);

// --- Routing reaches ---------------------------------------------------------
bool QUAL_ALLOC_REACTORS(int32_t e, int32_t n);
int32_t QUAL_PASSTHROUGH(int32_t e, int32_t dt, float q_in, int32_t m, std::span<const float> q);
// r reactors, m outlets; discharges 3 per reactor (reactor by reactor),
// volumes one per reactor [m3] at the end of the step.
int32_t QUAL_WEL_REACTORKASKADE(int32_t e, int32_t dt, float q_in, int32_t r, int32_t m,
                                std::span<const float> discharges, std::span<const float> volumes);

// --- Inflow elements -----------------------------------------------------------
// k: 0 the element's inflow, 1..3 an outlet.
void QUAL_SETCONC(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float c);
void QUAL_SETLOAD(int32_t s, int32_t e, int32_t k, int32_t dt, float q, float f);
void QUAL_SETREFERENCE(int32_t s, int32_t e, int32_t element, int32_t outlet);

// --- Result keys and state-vector values ---------------------------------------
// The slots of the ten keys among a substance's state values, from the
// state tables; the output flags of the kinds' keys, from the run's result
// selection. Both run whether or not the run has water quality.
void QUAL_STATEIDX();
void QUAL_OUTFLAGS();
// Keys of the kind with a slot and, for QUAL_NOUTKEYS, switched on for output.
int32_t QUAL_NOUTKEYS(int32_t ksys);
int32_t QUAL_NKEYS(int32_t ksys);
// Each key with a slot at that slot (1-based) of the 22 names; their number.
int32_t QUAL_STATENAMES(std::span<FixedText<3>, 22> names);
// The values of substance s at element j at their slots of R4WERT; the
// number written (0 for s outside 1..count or a substance without records).
int32_t QUAL_STATEVALUES(int32_t s, int32_t j, std::span<float> R4WERT);
// For s = 1..n: QUAL_STATEVALUES(s, j, values), then the 22 values of
// `values` into the block of substance s of the state vector (as
// ZUST_SETSUBST), in one call per element.
void qual_publish_values(int32_t j, int32_t n, std::span<float> values);

// --- Run start and step commit -------------------------------------------------
// Every record back to its creation values, and the links built: the start
// of every run.
bool QUAL_START();
// The stored masses of every reservoir from its start concentrations and
// its start volume, unless a system state was read.
void QUAL_STARTMASSES(bool state_was_read);
// previous := current for every pair, every translation buffer shifted by
// one cell; with write_now then the block of the system-state file. False
// only when writing the block fails.
bool QUAL_STATE_WRITE(bool write_now);
// The block "QUAL" of the system-state file in the file's direction: a
// block per substance, a sub-block per element. False when a name read
// differs or the state file reports a fault.
bool QUAL_STATE_IO();

}  // namespace qx
