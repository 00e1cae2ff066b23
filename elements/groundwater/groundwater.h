// The groundwater storages (element kind 11, keys "G..."): one storage
// object per groundwater element, read from <System>.GRW before every other
// kind's parameters, so that catchments, routing reaches and urban areas can
// find a storage by its key and exchange water with it.
//
// A storage is one volume. Water comes in through GRW_ADDINFLOW and as the
// groundwater outflow of the storages upstream; it leaves through
// GRW_WITHDRAW, as groundwater outflow QGW (a Darcy discharge passed through
// a linear reservoir) towards the storage or element of outlet 1, and as
// overflow QOB (a weir above the spill height) towards the spill element.
// The element pass computes nothing for a groundwater element: the storages
// are reset before every pass (GRW_PRESTEP) and advanced together after it
// (GRW_STEP); the element pass asks GRW_QTOELEM what they deliver to each
// element.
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

// The unit the groundwater file is open on while the system is read.
inline constexpr int32_t GRW_FILE_UNIT = 57;
// The kind text of the module's messages.
inline constexpr std::string_view GRW_TEXT = "GRW ";
// Result series of a storage, and of its conceptual-storage output.
inline constexpr int32_t GRW_NRESULTS = 6;

struct GRW_OBJECT {
  double VOL = 0.0;       // volume [1000 m3], changed during the step
  double VOLSTART = 0.0;  // volume at the start of the step [1000 m3]
  double SNEW = 0.0;      // outflow reservoir's storage after the step
  double SOLD = 0.0;      // the same at the start of the step
  float K = 0.0f;         // storage constant 24 / kf [h]
  float QZU = 0.0f;       // inflow sum of the pass "1ZU" [m3/s]
  float QGW = 0.0f;       // groundwater outflow [m3/s]
  float QOB = 0.0f;       // overflow [m3/s]
  float ABS = 0.0f;       // abstraction sum of the pass [m3/s]
  float AREA = 0.0f;      // [km2]
  float WIDTH = 0.0f;     // [m]
  float BOTTOM = 0.0f;    // Bottom level [m]
  float HINIT = 0.0f;     // initial height above the bottom [m]
  float HSPILL = 0.0f;    // spill height above the bottom [m]
  float KF = 0.0f;        // [m/d]
  int32_t ID = 0;         // own number
  int32_t DOWNID = 0;     // number of the downstream storage, 0 none
  int32_t SPILLIDX = 0;   // position of the element receiving the overflow, 0 none
  int32_t OUTIDX = 0;     // position of outlet 1 when it is no storage, 0 none
  bool GRWDOWN = false;   // outlet 1 names a groundwater storage
  FixedText<4> CKENSYS;   // the storage's key
  FixedText<4> COUTKEY;   // key of outlet 1
  FixedText<4> CSPILL;    // key of the element receiving the overflow
  FixedText<50> CNAME;
};

// The groundwater file read once: its layout and, per upper-cased key, the
// first line that reads in that layout.
struct GrwFileIndex {
  bool built = false;
  bool layout_known = false;  // VERSION begins with "1.0"
  FixedText<5> version;
  std::string name;  // the file's name for the log
  std::vector<std::string> lines;
  std::unordered_map<std::string, size_t> first_line;
  std::unordered_map<std::string, std::string> unreadable;  // key -> what of its line does not read
};

// The lists of the step, formed at every run's start: the order in which
// the storages are advanced (each after the storages draining into it),
// the upstream storages of each storage, and per element position the
// storages spilling to it and those whose outlet 1 it is. Each list is an
// offset table into one flat array.
struct GrwRunLists {
  std::vector<int32_t> order;
  std::vector<int32_t> up_start, up;            // storage i: up[up_start[i-1] .. up_start[i])
  std::vector<int32_t> spill_start, spill;      // element j: storages spilling to j
  std::vector<int32_t> outlet_start, outlet;    // element j: storages whose outlet 1 is j
  std::vector<int32_t> spill_in_start, spill_in;  // storage i: storages spilling into it
};

struct GroundwaterState {
  int32_t n = 0;        // storages of the flow network
  int32_t created = 0;  // objects created so far
  bool error = false;   // an object not created, or a downstream link failed
  bool read_error = false;  // an earlier storage of the walk failed its reading
  bool subsystem = false;   // the run computes a sub-system (StartKey)
  int32_t option = 0;       // set by GRW_SETOPTION, read by nothing
  ObjectContainer<GRW_OBJECT> GRW_OBJECTS_PTR;
  GrwFileIndex file;
  GrwRunLists lists;
};

GroundwaterState& groundwater_state();
void groundwater_reset();

// --- Objects and look-ups -------------------------------------------------
bool GRW_ALLOCATE(int32_t n);
int32_t GRW_CREATE();
int32_t GRW_COUNT();
// The first storage whose key equals `key` (trailing blanks not counting,
// letter case counting), 0 when none.
int32_t GRW_FIND(std::string_view key);
GRW_OBJECT* GRW_GET(int32_t i);
std::string_view GRW_GETKEY(int32_t i);
std::string_view GRW_GETKEY(int32_t i, std::string_view& name);
std::string_view GRW_GETSPILLKEY(int32_t i);
void GRW_SETELEMIDX(int32_t i, int32_t position);
// Whether the run computes a sub-system; an unknown downstream storage is
// then a warning, not an error.
void GRW_SETSUBSYSTEM(bool subsystem);
void GRW_FREE();

// --- The groundwater file -------------------------------------------------
// Reads the line of `key` into object `number`. `error` is the set-up's
// error status (in and out), `warning` its warning status; outlet1 and
// outlet2 are the element's outlet keys of the flow network.
bool GRW_READ(int32_t number, std::string_view key, int32_t unit, bool& error, bool& warning,
              std::string_view outlet1, std::string_view outlet2);
// Links every storage whose outlet 1 is a storage to it.
bool GRW_LINK();

// The values of one line of the file, levels as read.
struct GrwLineValues {
  float area = 0.0f, width = 0.0f, bottom = 0.0f, initial = 0.0f, spill = 0.0f, kf = 0.0f;
  FixedText<50> name;
};
// Stores a line's values with the element key and outlet keys into the
// object (by reference or by number; false for a number that names none):
// the levels become heights, a blank outlet 2 becomes outlet 1.
void GRW_STORE(GRW_OBJECT& o, std::string_view key, std::string_view outlet1, std::string_view outlet2,
               const GrwLineValues& v);
bool GRW_STORE(int32_t number, std::string_view key, std::string_view outlet1, std::string_view outlet2,
               const GrwLineValues& v);
// GRW_READ that is true whenever the line was stored, whatever the module
// error flag.
bool GRW_READ_STORED(int32_t number, std::string_view key, int32_t unit, bool& error, bool& warning,
                     std::string_view outlet1, std::string_view outlet2);
// Reads the whole file at once: every line of a key beginning with "G"
// and values above 0 becomes a storage, with its outlet keys from columns
// 14-23 and 25-34 (a blank spill key is outlet 1); the storages are then
// linked. Errors: a blank key (302), a key twice (303), fewer storages
// created than lines taken (304), and the checks of GRW_READ.
bool GRW_READALL(int32_t unit, bool& error, bool& warning);

// --- Further accessors ----------------------------------------------------
std::string_view GRW_GETOUTKEY(int32_t i);
// Whether outlet 1 is a storage; false for a number that names none.
bool GRW_ISGRWDOWN(int32_t i);
// Whether the number lies in 1..n.
bool GRW_ISVALID(int32_t i);
// Sets the downstream storage of object i only while it has none.
void GRW_SETDOWNID(int32_t i, int32_t downstream);
// The object of the first storage with the key, nullptr when none.
GRW_OBJECT* GRW_FINDPTR(std::string_view key);
// Makes `o` a new object with the given number.
void GRW_NEWOBJECT(GRW_OBJECT& o, int32_t number);
// The factor of the storages' volume unit: 1.
float GRW_UNITFACTOR();
// Stores a module option that the step does not read.
void GRW_SETOPTION(int32_t option);

// --- The step -------------------------------------------------------------
bool GRW_START();
bool GRW_PRESTEP();
bool GRW_STEP();
void GRW_ADDINFLOW(int32_t number, float discharge);
float GRW_WITHDRAW(int32_t number, float discharge);
// The volume storage `number` holds now [1000 m3]; 0 for a number that
// names no storage.
double GRW_VOLUME(int32_t number);
void GRW_ADDINFLOW_BYKEY(std::string_view key, float discharge);
float GRW_WITHDRAW_BYKEY(std::string_view key, float discharge);
// What the storages deliver to the element at `position` [m3/s], and its
// two parts: the groundwater outflows and the overflows.
float GRW_QTOELEM(int32_t position);
float GRW_QGWTOELEM(int32_t position);
float GRW_QOBTOELEM(int32_t position);

// --- Results and states ---------------------------------------------------
int32_t GRW_NOUTVALUES();
int32_t GRW_OUTPUT(int32_t number, FixedText<50>& name, int32_t count, std::span<ResultName> txt,
                   std::span<ResultName> units);
int32_t GRW_OUTVALUES(int32_t number, std::span<float> values);
int32_t GRW_NOUTVALUES_STORAGE();
int32_t GRW_OUTPUT_STORAGE(int32_t number, std::string_view key, int32_t count, std::span<ResultName> txt,
                           std::span<ResultName> units);
int32_t GRW_OUTVALUES_STORAGE(int32_t number, float& value);
// Makes the step final for every storage and, with `write_now`, writes
// their blocks to the system-state file.
bool GRW_STATE_WRITE(bool write_now);
// The block of one storage, in the state file's direction; reading, false
// when the block found is not the storage's.
bool GRW_STATE_BLOCK(int32_t number);
// Reads the blocks of every storage in number order.
bool GRW_STATE_READ();

}  // namespace qx
