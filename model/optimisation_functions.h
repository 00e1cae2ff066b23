// Optimisation functions: each active line of <Path><System>.opf names a
// tabulated function and describes a family of logistic tables for it; at
// set-up the line becomes date-keyed variants of that function (one, or one
// per change of the steepness over a periodic operation period), and the
// function is listed into <Path><System>.<key>.<function key>.fkt.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

inline constexpr int32_t TOPF_UNIT = 58;

struct TOPFRecord {
  double shape = 0.0, base = 0.0, spare = 0.0, amplitude = 0.0, phase = 0.0;
  double XMin = 0.0, XMax = 0.0, YMin = 0.0, YMax = 0.0;
  double kept_xmin = 0.0;
  double y_threshold = 0.0;  // a generated Y below it becomes YMin
  double spare2 = 20.0;
  int32_t identifier = 0;
  int32_t kind = 1;
  int32_t int_value = 0;
  int32_t letter_value = 0;
  int32_t target = 0;  // function (T, Z) or element (V) index
  int32_t last_written = 0;
  bool active = false, periodic = false, normalise = false, spare_flag = false;
  FixedText<4> key;
  FixedText<3> fkey;
  std::string description;
};

// One parsed parameter line, before it becomes an object.
struct CDATASET {
  FixedText<4> key;   // system key, as written
  FixedText<3> fkey;  // function key, as written
  bool active = false, periodic = false, normalise = false;
  int32_t int_value = 0;
  double shape = 0.0, base = 0.0, spare = 0.0, amplitude = 0.0, phase = 0.0;
  double XMin = 0.0, XMax = 0.0, YMin = 0.0, YMax = 0.0;
  std::string description;
};

struct TopfState {
  std::string version = "1.0";
  int32_t N = 365;                       // CountStepsOperationPeriod
  int32_t P = 20;                        // Nodes
  double R = 0.001;                      // relative change that makes a new variant
  ObjectContainer<TOPFRecord> TOPFCONT;  // identifier table TOPF_ID
  bool error = false;                    // set by every message of this module
  bool messages = true;
  std::array<double, 200> XZWI{}, YZWI{};
};
TopfState& topf_state();
void topf_reset();

// Reads <name>.opf on `unit` (connecting it when it is not) and closes it.
bool TOPF_READOPF(int32_t unit, std::string_view name, bool messages = true);
// Generates the variants of every active T or Z object and their listings;
// false after any message of this module.
bool TOPF_READFKT(int32_t unit, std::string_view name, int32_t dtsec);
// The P support points of one variant into XZWI, YZWI; their count.
int32_t TOPF_CURVE(const TOPFRecord& o, float a, float b);
const TOPFRecord* TOPF_GET(int32_t i);

// The single steps of the reading and the generation.

// Sizes the container for n objects, every slot free; false (message 50 when
// messages are on, and the module's error flag) when it cannot be made.
bool TOPF_ALLOCATE(int32_t n);
// A new object with the creation values in the first free slot: its index,
// or 0 (message 50 when messages are on) when no slot is free.
int32_t TOPF_CREATE();
// Copies the parsed line into object i (identifier, kind and the values the
// check derives stay).
void TOPF_SET(int32_t i, const CDATASET& data);
// Completes object i as its system key's letter asks (target, letter value,
// axes) and checks its bounds (messages 9103, 9104, 9105).
void TOPF_CHECK(int32_t i);
// The items of a parameter line; false when the line ends at or before its
// 16th item.
bool TOPF_PARSELINE(std::string_view CZEILE, CDATASET& data);
// The object with exactly these keys, 0 when none.
int32_t TOPF_FIND(std::string_view CELEM, std::string_view CSTATE);
// Every variant of object i for a step length of dtsec seconds (no listing);
// false with message 9106 when a variant cannot be stored.
bool TOPF_GENVARIANTS(int32_t i, int32_t dtsec);
// The variant of step c of object i, keyed by `date`, when the steepness has
// moved enough since the variant written last (always at c = 0 and for a
// non-periodic object); false with message 9106 when it cannot be stored.
bool TOPF_GENVARIANT(int32_t i, int32_t c, double date);
// The [SETTINGS] section of the file on `unit`; a look-up that fails ends
// the reading there, the settings not yet read staying 0. True when every
// key was read.
bool TOPF_READSETTINGS(int32_t unit);
// The number of parameter lines after "Start=" of [PARAMETER] on `unit`
// (comment and blank lines aside, incomplete lines counted).
int32_t TOPF_COUNTRECORDS(int32_t unit);

}  // namespace qx
