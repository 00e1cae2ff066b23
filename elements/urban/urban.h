// The urban area: a water user on the flow network. In every step it takes
// its inflow, adds a supply (or, as a loss-type user, keeps only a share of
// the inflow), compares what it has with its demand and reports the
// deficit, optionally takes water from a groundwater storage, and passes the
// remaining or returning flow through a linear store and a two-way split to
// its outlets 1 and 2. Its records and sub-objects (supply, demand and one
// split object: threshold, percentage or characteristic curve), the reader
// of the urban-area file <System>.URB, the start, the step in its two forms,
// its result series, state-vector entries, system-state block, the update of
// its mean demand and the release.
//
// Every per-element operation takes the element's slot in URBCONT (its
// object index); a slot outside the records created is no urban area, so
// the operations answer false, 0 or no values and touch nothing.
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

// The kind text of the urban areas' messages.
inline constexpr std::string_view URB_KIND_TEXT = "URB ";
inline constexpr int32_t URB_FILE_UNIT = 18;   // <System>.URB while the system is read
inline constexpr int32_t URB_KNL_MAX = 26;     // curve points kept
inline constexpr int32_t URB_KNL_BUFFER = 27;  // room of the curve tables
inline constexpr int32_t URB_PAIR = 2;         // outlets an urban area feeds

// Calculation modes.
inline constexpr int32_t URB_MODE_SOURCESINK = 0;
inline constexpr int32_t URB_MODE_LOSS = 1;
// Split kinds.
inline constexpr int32_t URB_SPLIT_THRESHOLD = 1;
inline constexpr int32_t URB_SPLIT_SHARE = 2;
inline constexpr int32_t URB_SPLIT_CURVE = 3;
// Supply and demand kinds.
inline constexpr int32_t URB_MEAN = 1;    // a mean shaped by cycles
inline constexpr int32_t URB_SERIES = 2;  // an input series
// Groundwater use modes 0..4: 3 a withdrawal up to GWMAX, 4 a share of the
// demand; 0 to 2 take nothing.
inline constexpr int32_t URB_GW_MAX = 3;
inline constexpr int32_t URB_GW_SHARE = 4;

// The smallest threshold [m3/s]; an empty or smaller one is taken as this.
inline constexpr float URB_THRESHOLD_MIN = 1.0e-4f + 1.0e-6f;

// One urban area. All flows in m3/s.
struct URB_RECORD {
  float RETENTION = 0.0f;  // constant of the linear store [h], above 1e-6
  float SURB = 0.0f;       // storage of the linear store at the end of the step [m3]
  float SURB0 = 0.0f;      // storage at the start of the step [m3]
  float Q1ZU = 0.0f;       // inflow
  float BDG = 0.0f;        // gross demand
  float BED = 0.0f;        // demand of the step
  float DEF = 0.0f;        // deficit
  float ZUS = 0.0f;        // supply of the step
  float ZGW = 0.0f;        // groundwater withdrawal of the step
  float VER = 0.0f;        // flow split off to outlet 2
  float USESHARE = 1.0f;   // consumed share of the water used, 2e-6..1
  float Q1AB = 0.0f;       // outflow of outlet 1
  float Q2AB = 0.0f;       // outflow of outlet 2
  int32_t URBMODE = 0;     // URB_MODE_SOURCESINK or URB_MODE_LOSS
  int32_t SPLITKIND = 0;   // URB_SPLIT_THRESHOLD .. URB_SPLIT_CURVE
  int32_t IUZU = 0;        // supply object
  int32_t IUDE = 0;        // demand object
  int32_t ISPLIT = 0;      // split object in the container of its kind
  int32_t GWMODE = 0;      // groundwater use mode 0..4
  int32_t IGRW = 0;        // linked groundwater storage, 0 none
  FixedText<4> KENSYS;
  // The store's storage was read from a system state in this run: the
  // first step continues from it instead of starting steady.
  bool state_read = false;
};

// Supply: a mean with cycles or a series; in the loss-type mode the share
// of the inflow the user keeps (0..1).
struct UZU_RECORD {
  float ZUMEAN = 0.0f;
  int32_t ZUKIND = 0;
  int32_t IWGG = 0, IJGG = 0;  // weekly and annual cycle, 0 none
  int32_t ZRENR = 0;           // series number, 0 for a mean
  int32_t IZRE = 0;            // the series' index, set by the start; 0 none
};

// Demand.
struct UDE_RECORD {
  float QM = 0.0f;         // mean demand (update "BED"/"QM")
  float GWMAX = 0.0f;      // largest groundwater withdrawal, at least 0
  float GWSHARE = 0.0f;    // groundwater share of the demand, 0..1
  float ZREFACTOR = 1.0f;  // factor on the demand series, at least 0
  int32_t DEKIND = 0;
  int32_t IWGG = 0, IJGG = 0;
  int32_t IGWCYCLE = 0;  // annual cycle applied to GWMAX, 0 none
  int32_t ZRENR = 0;
  int32_t IZRE = 0;
};

// Threshold split: above SCHWELLE the flow goes to outlet 1 scaled by
// 1.25 - 0.25 * TRENN.
struct USCHW_RECORD {
  float SCHWELLE = URB_THRESHOLD_MIN;
  float TRENN = 1.0f;
};

// Percentage split: the fraction SHARE (0..1) goes to outlet 1.
struct UPROZ_RECORD {
  float SHARE = 0.0f;
};

// Curve split: the flow to outlet 1 over the flow to be split.
struct UKNL_RECORD {
  std::array<float, URB_KNL_BUFFER> QZST{};  // flows of the points, strictly ascending
  std::array<float, URB_KNL_BUFFER> QAST{};  // flow to outlet 1 at the points
  int32_t NPOINTS = 0;                       // 2..26
  bool LKNLExpol = false;   // evaluated above its last point at some step
  bool LKNLEXPOL0 = false;  // the flag at the end of the previous step
};

// The urban-area file read once: its layout, its lines and per upper-cased
// key the first line that reads as a record bearing it.
struct UrbFileIndex {
  bool built = false;
  std::string VERSION;  // the first three characters of [SETTINGS] VERSION
  std::vector<std::string> lines;
  std::unordered_map<std::string, size_t> first_line;
  std::unordered_map<std::string, std::string> unreadable;  // key -> what of its line does not read
};

// The record layouts: A "2.1", B "2.0", C any other text.
enum class UrbLayout : uint8_t { A, B, C };
UrbLayout URB_LAYOUT_OF(std::string_view version);

// The result keys in their order.
enum class UrbKey : uint8_t { Q1ZU, BDG, BED, ZUS, ZGW, DEF, VER, Q1AB, Q2AB };
inline constexpr std::array<std::string_view, 9> URB_KEY_CODES = {"1ZU", "BDG", "BED", "ZUS", "ZGW",
                                                                  "DEF", "VER", "1AB", "2AB"};

// The module's one state.
struct UrbanState {
  int32_t NURB = 0;     // urban areas announced
  int32_t NURBREC = 0;  // urban records created
  bool error = false;   // an allocation failure or no free slot
  ObjectContainer<URB_RECORD> URBCONT;
  ObjectContainer<UZU_RECORD> UZUCONT;
  ObjectContainer<UDE_RECORD> UDECONT;
  ObjectContainer<USCHW_RECORD> USCHWCONT;
  ObjectContainer<UPROZ_RECORD> UPROZCONT;
  ObjectContainer<UKNL_RECORD> UKNLCONT;
  UrbFileIndex file;
  // Per result key: whether the run writes its series, and its slot in the
  // state vector (0: not there). The same for every urban area of the job.
  std::array<bool, 9> out_flag{};
  std::array<int32_t, 9> state_slot{};
};

UrbanState& urban_state();
void urban_reset();

// --- Set-up -------------------------------------------------------------------

// The containers for n urban areas (n < 1: empty ones); false with message
// 50 after an allocation failure.
bool URB_ALLOCATE(int32_t n);
// The first free slot, marked used; 0 with message 50 when none is free.
int32_t URB_NEWID();
// Reads the element's record (and curve) from the urban-area file on
// URB_FILE_UNIT, checks it, links its groundwater storage and creates the
// urban area in its slot; false when it was not created. `error` is the
// set-up's error flag (in-out): set, it prevents the creation.
bool URB_READ(const ElementReadArgs& args, bool& error);

// Everything one record with its curve gives, completed.
struct UrbCreateInput {
  int32_t mode = 0;
  float retention = 0.0f;
  int32_t zukind = 0;
  float zumean = 0.0f;
  int32_t zu_wgg = 0, zu_jgg = 0, zu_series = 0;
  int32_t dekind = 0;
  float qm = 0.0f;
  int32_t de_wgg = 0, de_jgg = 0, de_series = 0;
  float useshare = 1.0f;
  int32_t gwmode = 0, igrw = 0;
  float gwmax = 0.0f;
  int32_t gwcycle = 0;
  float zrefactor = 1.0f, gwshare = 0.0f;
  int32_t splitkind = 0;
  float threshold = 0.0f, sharpness = 0.0f, share = 0.0f;
  int32_t npoints = 0;
  std::array<float, URB_KNL_BUFFER> qz{}, qa{};
};
// The urban record and its three sub-objects in slot i; false when any of
// them could not be made (message 50 for a failed urban record only).
bool URB_CREATE(int32_t i, std::string_view key, const UrbCreateInput& in);
// Each takes the first free entry of its container and fills it as
// URB_CREATE does; the entry's number, 0 without a message when none is
// free.
int32_t URB_NEW_SUPPLY(float mean, int32_t kind, int32_t wgg, int32_t jgg, int32_t series);
int32_t URB_NEW_DEMAND(float qm, float gwmax, float gwshare, float zrefactor, int32_t kind, int32_t wgg,
                       int32_t jgg, int32_t gwcycle, int32_t series);
int32_t URB_NEW_THRESHOLD(float threshold, float sharpness);
int32_t URB_NEW_SHARE(float share);
int32_t URB_NEW_CURVE(int32_t npoints, std::span<const float> qz, std::span<const float> qa);

// --- Run ----------------------------------------------------------------------

// Start conditions: false when not every urban area announced was created;
// otherwise the store starts empty (the first step sets it) and the series
// numbers of supply and demand are resolved.
bool URB_START(int32_t i);
// One step (both forms): `step_no` 1 on the first step of the run, `dtsec`
// the step length [s], the date as the cycles take it, the inflow of the
// step, an unused second inflow, the length of the outflow pairs and the
// pairs `qqab` (outflows of outlets 1 and 2) and `qtab` (the unrouted
// split). What the loss-type form takes from and returns to its
// groundwater storage goes through the step's exchange `groundwater`.
// False, and nothing changed, for a pair length below 2.
bool URB_STEP(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              float inflow, float inflow2, int32_t npair, std::span<float> qqab, std::span<float> qtab,
              GroundwaterExchange& groundwater);
bool URB_STEP_SOURCESINK(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday,
                         int32_t hour, float inflow, float inflow2, int32_t npair, std::span<float> qqab,
                         std::span<float> qtab, GroundwaterExchange& groundwater);
bool URB_STEP_LOSS(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday,
                   int32_t hour, float inflow, float inflow2, int32_t npair, std::span<float> qqab,
                   std::span<float> qtab, GroundwaterExchange& groundwater);

// The outlet-1 shares s1, s2 of two flows by split object j of each kind,
// each share within 0 and its flow; the curve form sets its flag when s1
// lies above the last point. False for a j that names no object.
bool URB_SPLIT_BY_THRESHOLD(int32_t j, float q1, float q2, float& s1, float& s2);
bool URB_SPLIT_BY_SHARE(int32_t j, float q1, float q2, float& s1, float& s2);
bool URB_SPLIT_BY_CURVE(int32_t j, float q1, float q2, float& s1, float& s2);
// Gives Q2AB of urban area i to its linked groundwater storage, through
// the exchange `groundwater`.
void URB_GRW_ADDQ2AB(int32_t i, GroundwaterExchange& groundwater);

// --- Results and states -------------------------------------------------------

void URB_OUTFLAGS();
void URB_STATEIDX();
int32_t URB_NOUTVALUES(int32_t i);
// Names and units of the result series from entry 1 on; -1 when the room is
// below 9 (nothing written).
int32_t URB_OUTPUT(int32_t i, std::string_view key, int32_t nmax, std::span<ResultName> names,
                   std::span<ResultName> units);
int32_t URB_OUTVALUES(int32_t i, std::span<float> values);
int32_t URB_NSTATE(int32_t i);
int32_t URB_STATENAMES(int32_t i, std::span<StateName> names);
int32_t URB_STATEVALUES(int32_t i, std::span<float> values);
// End of a time step: the store advances (and a curve's flag); with
// `write_now` the block goes to the state file.
bool URB_STATE_WRITE(int32_t i, bool write_now);
// Reads the block back: the store (and a curve's flag).
bool URB_STATE_READ(int32_t i);
// The update of the mean demand ("BED"/"QM"); false in every case, as the
// update counts as not done.
bool URB_UPDATE(int32_t i, std::string_view group, std::string_view parameter, double value);

// --- Queries ------------------------------------------------------------------

bool URB_ISUSED(int32_t i);
URB_RECORD* URB_GET(int32_t i);
UZU_RECORD* URB_GETSUPPLY(int32_t i);
UDE_RECORD* URB_GETDEMAND(int32_t i);
USCHW_RECORD* URB_GETSCHW(int32_t i);  // the threshold object of a threshold split
UPROZ_RECORD* URB_GETPROZ(int32_t i);
UKNL_RECORD* URB_GETKNL(int32_t i);
// Whether urban area i splits by a curve that had to be extrapolated.
bool URB_ISEXTRAPOL(int32_t i);
float URB_GETBDG(int32_t i);
float URB_GETBED(int32_t i);
float URB_GETDEF(int32_t i);
float URB_GETVER(int32_t i);
float URB_GETSURB(int32_t i);
// The threshold of threshold object 1 (0 when there is none).
float URB_GETSCHWELLE1();
inline constexpr int32_t URB_MAXKNL() { return URB_KNL_MAX; }
inline constexpr int32_t URB_NINFLOWS() { return 1; }
inline constexpr int32_t URB_NOUTLETS() { return URB_PAIR; }
inline constexpr int32_t URB_NPAIR() { return URB_PAIR; }
inline constexpr float URB_FILEVERSION() { return 2.1f; }

// Releases every record and container; the counts become 0.
void URB_FREE();

}  // namespace qx
