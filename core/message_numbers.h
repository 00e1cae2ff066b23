// The numbers of the numbered errors and warnings that the program writes,
// each named once. The texts are in the message catalogues.
#pragma once
#include <cstdint>

namespace qx {

// --- Errors -----------------------------------------------------------------

// The start element of a sub-system is a groundwater element.
inline constexpr int32_t MSG_START_IS_GROUNDWATER = 2;
inline constexpr int32_t MSG_START_NOT_FOUND = 3;     // the start element of the sub-system is unknown
inline constexpr int32_t MSG_ALL_KEYWORDS = 5;        // wrong keywords in the general parameters
inline constexpr int32_t MSG_ALL_MISSING = 6;         // no general parameters (.ALL)
inline constexpr int32_t MSG_STEP_MISSING = 7;        // time step missing
inline constexpr int32_t MSG_STEP_RANGE = 8;          // time step too small or too big
inline constexpr int32_t MSG_DATE_WRONG = 10;         // start or end date of the simulation wrong
inline constexpr int32_t MSG_FILE_MISSING = 11;       // a file of the system is missing
inline constexpr int32_t MSG_INFLOW_INIT = 14;        // generating an inflow failed at initialisation
inline constexpr int32_t MSG_INFLOW_MONTECARLO = 15;  // generating an inflow failed in a Monte-Carlo run
inline constexpr int32_t MSG_NO_MEMORY = 50;          // memory cannot be allocated ("follow-up error from" text 1)
inline constexpr int32_t MSG_FILE_NOT_OPENED = 53;    // the file of an extension cannot be opened
inline constexpr int32_t MSG_NO_ELEMENT_READ = 96;    // no element of the flow network was read
inline constexpr int32_t MSG_ELEMENT_TWICE = 99;      // an element appears twice in the flow network
inline constexpr int32_t MSG_ELEMENT_KEY_INVALID = 100;
inline constexpr int32_t MSG_NO_INFLOW_ALLOWED = 101;
inline constexpr int32_t MSG_INFLOW_ELEMENT_MISSING = 102;
inline constexpr int32_t MSG_OUTFLOW_ELEMENT_MISSING = 103;
inline constexpr int32_t MSG_INFLOW_INVALID = 104;
inline constexpr int32_t MSG_OUTFLOW_INVALID = 105;
inline constexpr int32_t MSG_NOT_OUTFLOW_OF = 106;
inline constexpr int32_t MSG_NOT_INFLOW_OF = 107;
inline constexpr int32_t MSG_DIVERSION_TWO_OUTFLOWS = 108;
inline constexpr int32_t MSG_INFLOW_TWICE = 109;
inline constexpr int32_t MSG_OUTLET_ONE_INFLOW = 110;
inline constexpr int32_t MSG_ONE_OUTFLOW_ONLY = 111;
inline constexpr int32_t MSG_THREE_OUTFLOWS = 112;
inline constexpr int32_t MSG_TOO_MANY_INFLOWS = 113;
inline constexpr int32_t MSG_TOO_MANY_OF_KIND = 152;  // more elements of a kind than allowed
inline constexpr int32_t MSG_SPILL_ELEMENT_UNKNOWN = 303;  // a groundwater overflow names no element

// --- Warnings ---------------------------------------------------------------

inline constexpr int32_t WRN_PROB_WITHOUT_OUTPUT = 1;  // probabilities on, balances or series output off
inline constexpr int32_t WRN_ERRGAUGE_RANGE = 8;       // ErrGauge outside 0 to 10
inline constexpr int32_t WRN_EXPO_NEGATIVE = 9;        // Expo below 0
inline constexpr int32_t WRN_NO_OBJECTIVES = 10;       // objectives switched on, none defined

}  // namespace qx
