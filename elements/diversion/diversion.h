// The diversion: an element without storage that splits the water reaching
// it between its outlets 1 and 2 by one of four methods (threshold with an
// accuracy factor, fixed share, characteristic curve over the inflow, rule
// from cycles and a control). Its records and containers, the reader of the
// diversions file <System>.VER, the start check, the time step, its result
// series, state-vector entries and system-state block.
//
// Every per-diversion operation takes the diversion's slot in VERCONT (its
// object index); a slot outside the diversions created is no diversion, so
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

// The kind text of the diversions' messages.
inline constexpr std::string_view VER_KIND_TEXT = "VER ";
inline constexpr int32_t VER_FILE_UNIT = 17;   // <System>.VER while the system is read
inline constexpr int32_t VER_KNL_MAX = 26;     // curve points kept
inline constexpr int32_t VER_KNL_BUFFER = 27;  // room of the curve tables
inline constexpr int32_t VER_OUTLETS = 2;      // outlets a diversion feeds

inline constexpr int32_t VER_THRESHOLD = 1;
inline constexpr int32_t VER_SHARE = 2;
inline constexpr int32_t VER_CURVE = 3;
inline constexpr int32_t VER_RULE = 4;

// The smallest threshold [m3/s]; an empty or smaller one is taken as this.
inline constexpr float VER_THRESHOLD_MIN = 0.000101f;

// One diversion. All discharges in m3/s.
struct VER_RECORD {
  float QZU = 0.0f;                // inflow of the current step
  std::array<float, 2> QABV{};     // discharge to outlet 1 and outlet 2 (main stream)
  int32_t IMETHODE = 0;            // VER_THRESHOLD .. VER_RULE
  int32_t IMETHID = 0;             // the record in the method's container
  bool LAKTIV = false;             // the diversion is active
  FixedText<4> KENSYS;
};

// Threshold: the inflow above QSCHW goes to outlet 2, scaled by
// c = 1.25 - 0.25 * TRENN (at least 0).
struct VSCHW_RECORD {
  float QSCHW = 0.0f;  // threshold, at least VER_THRESHOLD_MIN
  float TRENN = 1.0f;  // accuracy factor, 1.0 or at least 0.999999
};

// Share: the fraction PROZ (0..1) of the inflow goes to outlet 1.
struct VPROZ_RECORD {
  float PROZ = 0.0f;
};

// Curve: the discharge to outlet 1 over the inflow.
struct VKNL_RECORD {
  std::array<float, VER_KNL_BUFFER> QZSTVE{};  // inflow of the points, strictly ascending
  std::array<float, VER_KNL_BUFFER> QASTVE{};  // discharge to outlet 1 at the points
  int32_t NSTVE = 0;                           // points in use, 2..26
  // (1) the curve was extrapolated above its last point at some step,
  // (2) the value of (1) at the end of the last finished step.
  std::array<bool, 2> LKNLExpol{};
};

// Rule: the discharge QRGL times the cycles' factors and the control's
// factor goes to outlet IABRGL, the rest to the other outlet.
struct VRGL_RECORD {
  float QRGL = 0.0f;    // rule discharge factor, not negative
  int32_t KTRID = 0;    // control scaling it, 0 none
  int32_t IABRGL = 0;   // outlet receiving it (1 or 2)
  int32_t JGGID = 0, WGGID = 0, TGGID = 0;  // cycles, 0 none
};

// The diversions file read once: its lines, and per upper-cased key the
// first diversion line bearing it.
struct VerFileIndex {
  bool built = false;
  std::vector<std::string> lines;
  std::unordered_map<std::string, size_t> first_line;
  // Keys whose first diversion line does not read, with what does not.
  std::unordered_map<std::string, std::string> unreadable;
  std::string name;  // the file's name for the log
};

// The result keys in their order.
enum class VerKey : uint8_t { Q1ZU, Q1AB, Q2AB };
inline constexpr std::array<std::string_view, 3> VER_KEY_CODES = {"1ZU", "1AB", "2AB"};

// The module's one state.
struct DiversionState {
  int32_t NVER = 0;      // diversions announced
  int32_t NVERREC = 0;   // diversions created
  bool error = false;    // an allocation failure or no free slot
  ObjectContainer<VER_RECORD> VERCONT;
  ObjectContainer<VSCHW_RECORD> VSCHWCONT;
  ObjectContainer<VPROZ_RECORD> VPROZCONT;
  ObjectContainer<VKNL_RECORD> VKNLCONT;
  ObjectContainer<VRGL_RECORD> VRGLCONT;
  VerFileIndex file;
  // Per result key: whether the run writes its series, and its slot in the
  // state vector (0: not there). The same for every diversion of the job.
  std::array<bool, 3> out_flag{};
  std::array<int32_t, 3> state_slot{};
};

DiversionState& diversion_state();
void diversion_reset();

// --- Set-up -------------------------------------------------------------------

// The containers for n diversions (n < 1: empty ones); false with message
// 50 after an allocation failure.
bool VER_ALLOCATE(int32_t n);
// The first free slot, marked used; 0 with message 50 when none is free.
int32_t VER_NEWID();
// Reads the element's diversion line (and curve) from the diversions file
// on VER_FILE_UNIT and creates the diversion in its slot; false when it was
// not created or the module's error flag is set.
bool VER_READ(const ElementReadArgs& args);

// Everything one diversion line with its curve gives, completed.
struct VerCreateInput {
  bool active = true;
  int32_t method = 0;
  float threshold = 0.0f, accuracy = 0.0f;  // threshold
  float share = 0.0f;                       // share, fraction
  int32_t npoints = 0;                      // curve
  std::array<float, VER_KNL_BUFFER> qz{}, qa{};
  float rule_q = 0.0f;  // rule
  int32_t control = 0, outlet = 0, jgg = 0, wgg = 0, tgg = 0;
};
// The diversion record and its method record in slot i; false when either
// could not be made (message 50 for a failed record only).
bool VER_CREATE(int32_t i, std::string_view key, const VerCreateInput& in);

// --- Run ----------------------------------------------------------------------

// True when every diversion announced was created.
bool VER_START(int32_t i);
// One step of both flow streams; outlets 1 and 2 of `outflows` and
// `outflows2` are written, outlet 3 is not touched. False only for a method
// outside 1..4 (the outflows then stay as they were).
bool VER_STEP(int32_t i, int32_t month, int32_t day, int32_t weekday, int32_t hour, float qzu, float qtzu,
              std::span<float> outflows, std::span<float> outflows2);

// Replaces the curve of a curve diversion for the key "VER_KNL": `values`
// holds n inflows followed by n discharges (n 2..26; of more the first 26
// are taken), the inflows strictly ascending. False, and nothing changed,
// for another key, another method, or values that do not make a curve.
bool VER_SETKNL(int32_t i, std::string_view par_key, int32_t n, std::span<const double> values);

// --- Queries ------------------------------------------------------------------

inline constexpr int32_t VER_MAXKNL() { return VER_KNL_MAX; }
inline constexpr int32_t VER_NOUTLETS() { return VER_OUTLETS; }
// Whether slot i is in use.
bool VER_ISUSED(int32_t i);
VER_RECORD* VER_GET(int32_t i);
VKNL_RECORD* VER_GETKNL(int32_t i);  // the curve of a curve diversion, else nullptr
VSCHW_RECORD* VER_GETSCHW(int32_t i);
VPROZ_RECORD* VER_GETPROZ(int32_t i);
VRGL_RECORD* VER_GETRGL(int32_t i);

// Releases every record and container; the counts become 0.
void VER_FREE();

// --- Results and states -------------------------------------------------------

// The output flags from the run's result selection, and the slots of the
// keys in the state vector.
void VER_OUTFLAGS();
void VER_STATEIDX();
// Names and units of the result series from entry 1 on; -1 when the room is
// below 3 (nothing written).
int32_t VER_OUTPUT(int32_t i, std::string_view key, int32_t nmax, std::span<ResultName> names,
                   std::span<ResultName> units);
int32_t VER_NOUTVALUES(int32_t i);
int32_t VER_OUTVALUES(int32_t i, std::span<float> values);
int32_t VER_NSTATE(int32_t i);
int32_t VER_STATENAMES(int32_t i, std::span<StateName> names);
int32_t VER_STATEVALUES(int32_t i, std::span<float> values);
// End of a time step: a curve diversion's flag of the finished step takes
// the current one; with `write_now` the block goes to the state file.
bool VER_STATE_WRITE(int32_t i, bool write_now);
// Reads the diversion's block back from the state file.
bool VER_STATE_READ(int32_t i);
// Whether diversion i uses a curve that had to be extrapolated.
bool VER_ISEXTRAPOL(int32_t i);

}  // namespace qx
