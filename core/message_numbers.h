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
inline constexpr int32_t MSG_RECORD_NOT_FOUND = 150;       // an element has no record in its kind's file
inline constexpr int32_t MSG_TOO_FEW_POINTS = 154;         // a cross-section or curve of fewer than 2 rows
// Routing reaches.
inline constexpr int32_t MSG_TRS_KIND = 1300;              // reach kind not 1 to 4
inline constexpr int32_t MSG_TRS_LENGTH = 1301;            // length <= 0
inline constexpr int32_t MSG_TRS_DIAMETER = 1302;          // pipe diameter <= 0
inline constexpr int32_t MSG_TRS_NO_DIAMETER = 1303;       // pipe area without a diameter
inline constexpr int32_t MSG_TRS_SLOPE = 1304;             // slope <= 0
inline constexpr int32_t MSG_TRS_ROUGHNESS = 1305;         // pipe roughness <= 0
inline constexpr int32_t MSG_TRS_GEOMETRY = 1307;          // a geometry value of a row out of range
inline constexpr int32_t MSG_TRS_NOT_ASCENDING = 1308;     // a row's level not above the one before
inline constexpr int32_t MSG_TRS_STRICKLER = 1310;         // Strickler value outside 1 to 100
inline constexpr int32_t MSG_TRS_AREA_NOT_RISING = 1311;   // curve area not rising
inline constexpr int32_t MSG_TRS_CURVE_START = 1312;       // curve not starting at 0
inline constexpr int32_t MSG_TRS_TRAVEL_TIME = 1313;       // travel time < 0
inline constexpr int32_t MSG_TRS_DISCHARGE_FALLING = 1315; // curve discharge falling
inline constexpr int32_t MSG_TRS_LOSS_FRACTION = 1316;     // loss fraction outside 0 to 1

// --- Warnings ---------------------------------------------------------------

inline constexpr int32_t WRN_PROB_WITHOUT_OUTPUT = 1;  // probabilities on, balances or series output off
inline constexpr int32_t WRN_ERRGAUGE_RANGE = 8;       // ErrGauge outside 0 to 10
inline constexpr int32_t WRN_EXPO_NEGATIVE = 9;        // Expo below 0
inline constexpr int32_t WRN_NO_OBJECTIVES = 10;       // objectives switched on, none defined
inline constexpr int32_t WRN_TRS_MQ_NEGATIVE = 1302;   // a reach's mean discharge below 0, set to 0

}  // namespace qx
