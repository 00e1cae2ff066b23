// The two tables of the design-storm file shared by all elements: the
// flood-wave parameters (section [HWPARAMETER]) and the tabulated forecast
// values (section [NWERTE]), each keyed by the forecast identifier, with
// their look-ups for the inflow elements and the catchments.
//
// Layout of a section: the section line, a line with the key N (its value
// is not used), comment lines ("*" or "#" in column 1), the record lines in
// fixed columns, and a line that ends the list (a comment line or a line
// that does not read with the record layout). Reaching the end of the file
// inside the list is an error.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/object_container.h"

namespace qx {

// One flood-wave parameter line. The inflow element gives the parameters
// their meaning; HWP7 is the code of the wave shape.
struct WELLEN_RECORD {
  int32_t KPROG = 0;    // forecast identifier
  int32_t NRWELLE = 0;  // wave number
  float HWP1 = 0.0f;
  int32_t HWP2 = 0;
  float HWP3 = 0.0f, HWP4 = 0.0f, HWP5 = 0.0f, HWP6 = 0.0f;
  int32_t HWP7 = 0;
  float HWP8 = 1.0f;
};

// One tabulated forecast value.
struct PROGWERTE_RECORD {
  float PDT = 0.0f;    // step length of the value
  float PWERT = 0.0f;  // the value
  int32_t PNR = 0;     // the record's own slot
  int32_t KPROG = 0;   // forecast identifier
  int32_t NID = 0;     // precipitation-distribution type
};

struct DesignStormTablesState {
  ObjectContainer<WELLEN_RECORD> WELLENCONT;
  ObjectContainer<PROGWERTE_RECORD> PROGWERTECONT;
};

DesignStormTablesState& design_storm_tables_state();
void design_storm_tables_reset();

// Results of the two readers.
inline constexpr int32_t DST_READ_OK = 1;
inline constexpr int32_t DST_NO_MEMORY = 0;
inline constexpr int32_t DST_END_OF_FILE = -106;
inline constexpr int32_t DST_SECTION_LOST = -107;

// Read [HWPARAMETER] / [NWERTE] of the design-storm file that the caller
// holds open on the unit (file name: that of the open file). 1 after
// success, also without the section or its N key; 0 when the container
// cannot be allocated; -106 at the end of the file inside the section,
// -107 when the section is not found again on the second pass (both with
// message 150, whose result goes to status). The file is rewound before
// the return, whatever the result.
int32_t WELLEN_READ(int32_t unit, std::string_view file_name, int32_t& status);
int32_t PROGWERTE_READ(int32_t unit, std::string_view file_name, int32_t& status);

// The parameters of the last record (in slot order) of the forecast and
// wave number: 1, or 0 with the outputs unchanged when none matches.
int32_t WELLEN_GET(int32_t kprog, int32_t nrwelle, float& HWP1, int32_t& HWP2, float& HWP3, float& HWP4,
                   float& HWP5, float& HWP6, int32_t& HWP7, float& HWP8);

// The step lengths and values of every record of the forecast and type, in
// slot order. count receives the number of matches; at most `capacity`
// values (and no more than the arrays hold) are stored, so a count above
// the capacity tells the caller that the table is longer than its window.
// Always 1.
int32_t PROGWERTE_GET(int32_t kprog, int32_t nid, int32_t capacity, int32_t& count, std::span<float> R4DT,
                      std::span<float> R4WERTE);

// The record of slot i, 1 <= i <= the number in use; nullptr outside.
const WELLEN_RECORD* WELLEN_GET_SLOT(int32_t i);
const PROGWERTE_RECORD* PROGWERTE_GET_SLOT(int32_t i);

// Release of the two containers.
void WELLEN_FREE();
void PROGWERTE_FREE();

}  // namespace qx
