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
inline constexpr int32_t MSG_DATE_TOO_EARLY = 9;      // start date of the simulation too early
inline constexpr int32_t MSG_DATE_WRONG = 10;         // start or end date of the simulation wrong
inline constexpr int32_t MSG_FILE_MISSING = 11;       // a file of the system is missing
inline constexpr int32_t MSG_INFLOW_INIT = 14;        // generating an inflow failed at initialisation
inline constexpr int32_t MSG_INFLOW_MONTECARLO = 15;  // generating an inflow failed in a Monte-Carlo run
inline constexpr int32_t MSG_NO_MEMORY = 50;          // memory cannot be allocated ("follow-up error from" text 1)
inline constexpr int32_t MSG_SEVERE = 51;             // a severe fault of an element in the run, with its code
inline constexpr int32_t MSG_STATE_NOT_CREATED = 52;  // the system state of the initial conditions not created
inline constexpr int32_t MSG_FILE_NOT_OPENED = 53;    // the file of an extension cannot be opened
inline constexpr int32_t MSG_SETTINGS_UNREADABLE = 54;    // section SETTINGS of a file unreadable (versions)
inline constexpr int32_t MSG_DATES_UNREADABLE = 55;       // the dates of a file unreadable
inline constexpr int32_t MSG_KEY_UNREADABLE = 56;         // a section or key of a file unreadable (versions)
inline constexpr int32_t MSG_STATE_FILE_NOT_OPENED = 57;  // the state file of an extension cannot be opened
inline constexpr int32_t MSG_REALLOCATE = 61;             // a container cannot grow to the new number of objects
inline constexpr int32_t MSG_OFFSET_NEGATIVE = 62;        // offset of the simulation end not <= 0
inline constexpr int32_t MSG_OFFSET_TOO_LARGE = 63;       // offset of the simulation end reaches the start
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
inline constexpr int32_t MSG_RECORD_NOT_FOUND = 150;  // an element has no record in the section of its group
inline constexpr int32_t MSG_TOO_MANY_OF_KIND = 152;  // more elements of a kind than allowed
inline constexpr int32_t MSG_SECTION_MISSING = 157;   // an element needs a section (file) that is not there
inline constexpr int32_t MSG_KTR_STRUCTURE = 161;     // a section's input structure wrong or of another version

// Sub-basins (.EZG).
inline constexpr int32_t MSG_EZG_MODE = 200;              // calculation mode not 1, 2 or 3
inline constexpr int32_t MSG_EZG_INVALID = 201;           // a parameter invalid
inline constexpr int32_t MSG_EZG_ELEVATION = 202;         // maximum elevation below the minimum
inline constexpr int32_t MSG_EZG_SEALED = 203;            // sealed share >= 100 %
inline constexpr int32_t MSG_EZG_PRECIP = 205;            // precipitation input missing
inline constexpr int32_t MSG_EZG_ETP_SUM = 206;           // the evaporation option needs an annual sum
inline constexpr int32_t MSG_EZG_ETP_SERIES = 207;        // the evaporation option needs a time series
inline constexpr int32_t MSG_EZG_TEMP_MEAN = 208;         // the temperature option needs a mean temperature
inline constexpr int32_t MSG_EZG_TEMP_SERIES = 209;       // the temperature option needs a time series
inline constexpr int32_t MSG_EZG_PSI = 210;               // runoff coefficient invalid
inline constexpr int32_t MSG_EZG_CN = 211;                // curve number invalid
inline constexpr int32_t MSG_EZG_KSURFACE = 220;          // a recession coefficient of the surface runoff invalid
inline constexpr int32_t MSG_EZG_KINT = 221;              // recession coefficient of the interflow invalid
inline constexpr int32_t MSG_EZG_KBAS = 222;              // recession coefficient of the baseflow invalid
inline constexpr int32_t MSG_EZG_ANTECEDENT = 235;        // the rain of the previous 21 days invalid
inline constexpr int32_t MSG_EZG_KEXPO = 236;             // exponent of the non-linear concentration time invalid
inline constexpr int32_t MSG_EZG_ETP_OBJECT = 239;        // the evaporation option needs a hydrological object
inline constexpr int32_t MSG_EZG_SNOW_SERIES = 241;       // the snow option needs a time series
inline constexpr int32_t MSG_EZG_SNOW_UNSUPPORTED = 242;  // snow option not supported
inline constexpr int32_t MSG_EZG_ETP_OPTION = 243;        // evaporation option not 1, 2 or 3
inline constexpr int32_t MSG_EZG_SNOW_OPTION = 244;       // snow option not 0 to 3
inline constexpr int32_t MSG_EZG_TEMP_OPTION = 245;       // temperature option not 1 or 2

// Hydrotopes of a sub-basin (.EFL) and irrigation objects.
inline constexpr int32_t MSG_EFL_AREA_NOT_100 = 230;    // the areas of the hydrotopes do not add up to 100 %
inline constexpr int32_t MSG_EFL_NO_HRU = 231;          // no hydrotope found
inline constexpr int32_t MSG_EFL_SOIL_ID = 232;         // a hydrotope names an unknown soil
inline constexpr int32_t MSG_EFL_LANDUSE_ID = 233;      // a hydrotope names an unknown land use
inline constexpr int32_t MSG_EFL_START_COUNT = 238;     // implausible number of hydrotopes after aggregation
inline constexpr int32_t MSG_EFL_TOO_MANY_HRU = 240;    // more hydrotopes than allowed
inline constexpr int32_t MSG_EFL_IRRIGATION_ID = 249;   // a hydrotope names an unknown irrigation object
inline constexpr int32_t MSG_IRR_CAPACITY = 250;        // irrigation capacity too small
inline constexpr int32_t MSG_IRR_EFFICIENCY = 251;      // irrigation efficiency outside 0 to 1
inline constexpr int32_t MSG_IRR_HOURS = 252;           // operating hours per day outside (0, 24]
inline constexpr int32_t MSG_EFL_OUTLETS = 253;         // a hydrotope flow network with more than one outlet
inline constexpr int32_t MSG_IRR_RANGE = 255;           // a value of an irrigation object outside its range
inline constexpr int32_t MSG_EFL_COMBINATION = 256;     // a combination of options not allowed
inline constexpr int32_t MSG_EFL_PREDECESSORS = 257;    // more than 8 predecessors of a hydrotope
inline constexpr int32_t MSG_EFL_DOWNSTREAM_UP = 258;   // the downstream hydrotope lies upstream in the sequence
inline constexpr int32_t MSG_EFL_SETTINGS = 259;        // the settings of the hydrotopes unreadable

// Groundwater.
inline constexpr int32_t MSG_SPILL_ELEMENT_UNKNOWN = 303;  // a groundwater overflow names no element
inline constexpr int32_t MSG_GRW_VALUE = 300;              // a groundwater value or downstream key not valid
inline constexpr int32_t MSG_GRW_KEY_BLANK = 302;          // a groundwater line without key (whole-file reading)
inline constexpr int32_t MSG_GRW_KEY_TWICE = 303;          // a groundwater key on two lines (whole-file reading)
inline constexpr int32_t MSG_GRW_COUNT_DIFFERS = 304;      // fewer storages created than lines counted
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
// Hydraulic structures (.HYA).
inline constexpr int32_t MSG_HYA_KIND = 3200;           // structure kind not 1 to 3
inline constexpr int32_t MSG_HYA_DIAMETER = 3201;       // pipe section without diameter and without area or perimeter
inline constexpr int32_t MSG_HYA_LOSS_LENGTH = 3202;    // pipe section without loss coefficient and without length
inline constexpr int32_t MSG_HYA_ROUGHNESS = 3203;      // pipe section with a length but no roughness
inline constexpr int32_t MSG_HYA_ELEVATION = 3205;      // weir crest or pipe inlet height not above 0
inline constexpr int32_t MSG_HYA_CREST_WIDTH = 3206;    // weir crest width not above 0
inline constexpr int32_t MSG_HYA_COEFFICIENT = 3207;    // weir coefficient not in (0, 1]
inline constexpr int32_t MSG_HYA_WEIR_TYPE = 3208;      // weir type not 1 to 5
inline constexpr int32_t MSG_HYA_POWER = 3209;          // power plant's power not above 0
inline constexpr int32_t MSG_HYA_CAPACITY = 3210;       // turbine capacity not above 0
inline constexpr int32_t MSG_HYA_SHARE_RANGE = 3211;    // curve point's share of Qmax outside 0 to 100 %
inline constexpr int32_t MSG_HYA_EFFICIENCY = 3212;     // curve point's efficiency outside 0 to 1
inline constexpr int32_t MSG_HYA_NOT_ASCENDING = 3213;  // curve points' shares of Qmax not ascending
inline constexpr int32_t MSG_HYA_QMIN = 3214;           // minimum flow below 0
// Diversions.
inline constexpr int32_t MSG_VER_NOT_ASCENDING = 155;      // curve inflows not strictly ascending
inline constexpr int32_t MSG_VER_METHOD = 156;             // method not 1 to 4
inline constexpr int32_t MSG_VER_ACCURACY = 1701;          // accuracy factor between 1e-6 and 0.999999
inline constexpr int32_t MSG_VER_CONTROL = 1703;           // control id below 0
inline constexpr int32_t MSG_VER_RULE_OUTLET = 1704;       // rule outlet not 1 or 2
inline constexpr int32_t MSG_VER_RULE_FACTOR = 1705;       // rule discharge factor below 0
inline constexpr int32_t MSG_VER_NO_CONTROLS = 2243;       // a control given, the system has no controls
// Urban areas (.URB).
inline constexpr int32_t MSG_URB_KIND = 1800;          // a supply, split or demand kind outside its range
inline constexpr int32_t MSG_URB_SERIES = 1801;        // a series number below 1
inline constexpr int32_t MSG_URB_ACCURACY = 1803;      // a threshold split's sharpness between 1e-6 and 0.999999
inline constexpr int32_t MSG_URB_RETENTION = 1805;     // retention constant not above 1e-6
inline constexpr int32_t MSG_URB_SUPPLY_SHARE = 1806;  // a loss-type supply share outside 0 to 1
inline constexpr int32_t MSG_URB_MODE = 1807;          // calculation mode not 0 or 1
inline constexpr int32_t MSG_URB_GW_MODE = 1808;       // groundwater use mode not 0 to 4
inline constexpr int32_t MSG_URB_CURVE_RANGE = 163;    // a curve outflow outside 0 to 1 (layout "2.0")

// Gauges (control points, .PEG).
inline constexpr int32_t MSG_PEG_TOO_MANY = 1900;           // too many reservoirs at a gauge
inline constexpr int32_t MSG_PEG_NO_RESERVOIR = 1901;       // a row of a gauge names no reservoir
inline constexpr int32_t MSG_PEG_FILE = 1904;               // the file number of a gauge invalid
inline constexpr int32_t MSG_PEG_RESERVOIR_UNKNOWN = 1905;  // the reservoir of a gauge not in the system
inline constexpr int32_t MSG_PEG_NO_MIN = 1906;             // the reservoir has no MIN function or is not upstream
inline constexpr int32_t MSG_PEG_NO_MAX = 1907;             // the reservoir has no MAX function or is not upstream
inline constexpr int32_t MSG_PEG_MAX_MISSING = 1908;        // a MAX function of the reservoir missing

// Controls (.KTR) and control groups ([KGRP]).
inline constexpr int32_t MSG_KTR_TYPE = 2101;            // type not A, B, C, F, P, Z
inline constexpr int32_t MSG_KTR_INVALID_STATE = 2102;   // the key's first letter names no kind
inline constexpr int32_t MSG_KTR_ISTCALCMODE = 2104;     // option of the current value out of range
inline constexpr int32_t MSG_KTR_FIXDATE = 2108;         // a fixed day and month invalid
inline constexpr int32_t MSG_KTR_MEMBER_UNKNOWN = 2110;  // a group names an unknown or invalid control
inline constexpr int32_t MSG_KTR_SIGN = 2111;            // a group member's sign invalid
inline constexpr int32_t MSG_KTR_NO_ID = 2115;           // a control without an ID
inline constexpr int32_t MSG_KTR_DUPLICATE_ID = 2116;    // an ID given twice
inline constexpr int32_t MSG_KTR_STEPS_MAX = 2117;       // more time steps than allowed
inline constexpr int32_t MSG_KTR_STEPS_MIN = 2118;       // fewer than one time step
inline constexpr int32_t MSG_KTR_MULTIPLIER = 2119;      // a group member's multiplier zero
inline constexpr int32_t MSG_KTR_MARKER = 2120;          // a wrong first character of a control or group
inline constexpr int32_t MSG_KTR_CALCINTMODE = 2121;     // key of the parameter change not 0 to 3
inline constexpr int32_t MSG_KTR_CALCINTTYP = 2122;      // interval of the parameter change not 1 to 6
inline constexpr int32_t MSG_KTR_CALCINTFAKTOR = 2123;   // interval factor of the parameter change not > 0
inline constexpr int32_t MSG_KTR_CALCINTDATUM = 2124;    // reference date of the parameter change invalid
inline constexpr int32_t MSG_KTR_SUBSTANCE = 2125;       // a control names an unknown substance parameter
inline constexpr int32_t MSG_KTR_MINMAX = 2126;          // implausible minimum and maximum
inline constexpr int32_t MSG_KTR_COUNT = 2127;           // controls found differ from those allocated
inline constexpr int32_t MSG_KGRP_COUNT = 2128;          // control groups found differ from those allocated

// Storage basins (.BEK).
inline constexpr int32_t MSG_BEK_TOO_MANY_POINTS = 153;       // more points in a storage curve than allowed
inline constexpr int32_t MSG_BEK_MODE = 1600;                 // mode not 1 or 2
inline constexpr int32_t MSG_BEK_VOLUME = 2000;               // capacity not above 0 or start content below 0
inline constexpr int32_t MSG_BEK_TOO_MANY_FUNCTIONS = 2200;   // more release functions than allowed
inline constexpr int32_t MSG_BEK_SOURCE = 2201;               // source of a release function invalid
inline constexpr int32_t MSG_BEK_TARGET = 2208;               // a release reaches an element not below the basin
inline constexpr int32_t MSG_BEK_CURVE_NOT_ASCENDING = 2230;  // the storage curve not ascending
inline constexpr int32_t MSG_BEK_CURVE_LAST_VOLUME = 2231;    // the storage curve's last volume not the capacity
inline constexpr int32_t MSG_BEK_CURVE_POINTS = 2234;         // the storage curve has fewer than two points
inline constexpr int32_t MSG_BEK_STRUCTURE = 2240;            // a release names no structure of its kind
inline constexpr int32_t MSG_BEK_NO_CONTROLS = 2243;          // a release with a control, the system has none
inline constexpr int32_t MSG_BEK_FUNCTION_MODE = 2313;        // code digit of a release function above 6

// Inflow elements (.EIN).
inline constexpr int32_t MSG_EIN_MODE = 1600;            // calculation mode not 1 or 2
inline constexpr int32_t MSG_EIN_SERIES_NUMBER = 1601;   // series number below 1
inline constexpr int32_t MSG_EIN_SERIES_MISSING = 1602;  // the series does not exist or is not loaded
inline constexpr int32_t MSG_EIN_FACTOR = 1603;          // factor on the series below 0

// Functions (section FKT) and their updates from files.
inline constexpr int32_t MSG_FKT_TOO_MANY_NODES = 2300;       // more nodes than allowed
inline constexpr int32_t MSG_FKT_FIRST_VOLUME = 2301;         // first volume entry not zero
inline constexpr int32_t MSG_FKT_VOLUME_NEGATIVE = 2302;      // a volume entry below zero
inline constexpr int32_t MSG_FKT_FACTOR_NEGATIVE = 2303;      // a factor below zero
inline constexpr int32_t MSG_FKT_VOLUME_NOT_ASCENDING = 2304;
inline constexpr int32_t MSG_FKT_DATE_INVALID = 2305;
inline constexpr int32_t MSG_FKT_DATE_NOT_ASCENDING = 2306;
inline constexpr int32_t MSG_FKT_MISSING = 2307;              // a function of an element missing
inline constexpr int32_t MSG_FKT_NODE_COUNTS = 2311;          // node counts differ between dated functions
inline constexpr int32_t MSG_FKT_LAST_VOLUME = 2312;          // last volume entry not the maximum volume
inline constexpr int32_t MSG_KTR_FUNCTION_MODE = 2313;        // a control's function mode invalid
inline constexpr int32_t MSG_FKT_UPDATE_NOT_OPENED = 2314;    // the file of a function update cannot be opened
inline constexpr int32_t MSG_FKT_UPDATE_KEYWORD = 2315;       // a keyword of a function update invalid
inline constexpr int32_t MSG_FKT_UPDATE_END_OF_FILE = 2316;   // a function update ends early
inline constexpr int32_t MSG_FKT_UPDATE_NOT_ASCENDING = 2319; // storage values of an update column not ascending
inline constexpr int32_t MSG_FKT_UPDATE_NOT_FUNCTION = 2320;  // an update names no function
inline constexpr int32_t MSG_FKT_UPDATE_DATE = 2322;          // date format of a function update invalid
inline constexpr int32_t MSG_FKT_UPDATE_TOO_MANY_DATES = 2323;   // more dated functions than allowed
inline constexpr int32_t MSG_FKT_UPDATE_TOO_MANY_VALUES = 2324;  // more value nodes than allowed
inline constexpr int32_t MSG_FKT_STATEMENT_MISSING = 2327;    // a function statement names a missing element

// Objectives (.ZIE).
inline constexpr int32_t MSG_ZIE_PENALTY = 2401;        // penalty function number invalid
inline constexpr int32_t MSG_ZIE_EXPONENT = 2402;       // power coefficient invalid
inline constexpr int32_t MSG_ZIE_WEIGHT = 2403;         // weighting factor below zero
inline constexpr int32_t MSG_ZIE_DEVIATION = 2404;      // default deviation <= 0
inline constexpr int32_t MSG_ZIE_STATE_UNKNOWN = 2405;  // the state variable unknown
inline constexpr int32_t MSG_ZIE_THRESHOLDS = 2406;     // minimum threshold above the maximum
inline constexpr int32_t MSG_ZIE_SUBSTANCE = 2407;      // an unknown substance parameter

// Daily, annual and weekly cycles (TGG, JGG, WGG).
inline constexpr int32_t MSG_TGG_FORMAT = 2506;            // daily cycles of a wrong format
inline constexpr int32_t MSG_JGG_FORMAT = 2602;            // annual cycles of a wrong format
inline constexpr int32_t MSG_JGG_NOT_ASCENDING = 2603;     // the dates of an annual cycle not ascending
inline constexpr int32_t MSG_JGG_TOO_MANY_POINTS = 2604;   // more points in an annual cycle than allowed
inline constexpr int32_t MSG_JGG_DATE = 2605;              // a date of an annual cycle invalid
inline constexpr int32_t MSG_WGG_FORMAT = 2702;            // weekly cycles of a wrong format

// Time series (.EXT and the series files).
inline constexpr int32_t MSG_ZRE_UNIT_INVALID = 2800;       // unit of a series invalid
inline constexpr int32_t MSG_ZRE_FILENAME = 2801;           // a series without a valid file name
inline constexpr int32_t MSG_ZRE_NOT_OPENED = 2803;         // a series cannot be opened
inline constexpr int32_t MSG_ZRE_UNIT_UNSUITABLE = 2808;    // unit of a series not suitable for the simulation
inline constexpr int32_t MSG_ZRE_START_OUTSIDE = 2810;      // simulation start outside the series
inline constexpr int32_t MSG_ZRE_END_OUTSIDE = 2811;        // simulation end outside the series
inline constexpr int32_t MSG_ZRE_HEADER_UNREADABLE = 2812;  // the header of a series unreadable
inline constexpr int32_t MSG_ZRE_VALUES_UNREADABLE = 2813;  // the values of a series unreadable
inline constexpr int32_t MSG_ZRE_FOLDER = 2817;             // a series without a valid folder
inline constexpr int32_t MSG_ZRE_NOT_EQUIDISTANT = 2819;    // no values at the simulation time step
inline constexpr int32_t MSG_ZRE_NOT_ALLOCATED = 2820;      // the series are not allocated
inline constexpr int32_t MSG_ZRE_NO_VALUES = 2821;          // no values read from a series
inline constexpr int32_t MSG_ZRE_RANGE_EXCEEDED = 2822;     // the allocated range of a series exceeded
inline constexpr int32_t MSG_ZRE_ERROR_MODE = 2823;         // error mode of a series not 0 to 4
inline constexpr int32_t MSG_ZRE_VERSION = 2824;            // a version of a file no longer supported
inline constexpr int32_t MSG_ZRE_NOT_ADDED = 2825;          // a file names a series not added to the simulation
inline constexpr int32_t MSG_ZRE_DISTANCE_MATRIX = 2826;    // a line of the [DistanceMatrix] wrong
inline constexpr int32_t MSG_ZRE_INACTIVE = 2827;           // an inactive series referenced
inline constexpr int32_t MSG_ZRE_LINE_FORMAT = 2829;        // a line of a series without its delimiters and entries
inline constexpr int32_t MSG_ZRE_ERROR_VALUES = 2830;       // a series holds error values

// Soil layers (.BOA), soils (.BOD) and land uses (.LNZ).
inline constexpr int32_t MSG_BOA_ID = 3300;             // ID of a soil layer invalid
inline constexpr int32_t MSG_BOA_SOIL_TYPE = 3301;      // the soil type of a soil layer invalid
inline constexpr int32_t MSG_BOA_PARAM = 3302;          // a parameter of a soil layer invalid
inline constexpr int32_t MSG_BOA_ORDER = 3303;          // a parameter of a soil layer above the next one
inline constexpr int32_t MSG_BOD_ID = 3310;             // ID of a soil invalid
inline constexpr int32_t MSG_BOD_LAYER_COUNT = 3311;    // number of layers of a soil invalid
inline constexpr int32_t MSG_BOD_PARAM = 3312;          // a parameter of a soil invalid
inline constexpr int32_t MSG_BOD_LAYER_UNKNOWN = 3313;  // a soil names an unknown soil layer
inline constexpr int32_t MSG_SOIL_DEPTH_SMALL = 3314;   // total depth of a soil too small
inline constexpr int32_t MSG_LNZ_ID = 3320;             // ID of a land use invalid
inline constexpr int32_t MSG_LNZ_PARAM = 3322;          // a parameter of a land use outside its range
inline constexpr int32_t MSG_SOIL_PARAM_SMALL = 3323;   // root depth too small for the top layer
inline constexpr int32_t MSG_BOA_DENSITY = 3324;        // bulk density of a soil layer not 1 to 5
inline constexpr int32_t MSG_SOIL_NO_RATIOS = 3325;     // incomplete soil layer whose texture is not in the catalogue
inline constexpr int32_t MSG_LNZ_LINE_FORMAT = 3326;    // a line of the land uses without its delimiters and entries
inline constexpr int32_t MSG_BOA_INCOMPLETE = 3327;     // values of a soil layer incomplete

// Parameter updates (.UPD).
inline constexpr int32_t MSG_UPD_FILE = 6000;         // the update file cannot be opened
inline constexpr int32_t MSG_UPD_CURDATE = 6001;      // the parameters of an update incomplete
inline constexpr int32_t MSG_UPD_SETTINGS = 6002;     // the values of an update incomplete
inline constexpr int32_t MSG_UPD_NOT_FOUND = 6004;    // an update object not found
inline constexpr int32_t MSG_UPD_ITEM = 6005;         // a parameter of an update invalid
inline constexpr int32_t MSG_UPD_DELIMITER = 6006;    // delimiters of an update missing
inline constexpr int32_t MSG_UPD_INPUT_FILE = 6007;   // the input file of an update cannot be opened
inline constexpr int32_t MSG_UPD_VALUES = 6008;       // the number of update objects wrong
inline constexpr int32_t MSG_UPD_DATE = 6009;         // a variation of an invalid data type
inline constexpr int32_t MSG_UPD_NO_CONTROL = 6010;   // a variation names no control or control group
inline constexpr int32_t MSG_UPD_COMBINATION = 6011;  // a variation's parameter combination invalid

// Forecast definitions (.PRO).
inline constexpr int32_t MSG_PRO_NOT_OPENED = 7000;     // the file cannot be opened
inline constexpr int32_t MSG_PRO_KEY_MISSING = 7001;    // a keyword of a section not found
inline constexpr int32_t MSG_PRO_STORM_UNKNOWN = 7002;  // a design storm ID not found
inline constexpr int32_t MSG_PRO_PARAM_INVALID = 7003;  // a parameter of a section invalid

// Water quality (.QUA).
inline constexpr int32_t MSG_QUAL_ELEMENT_NOT_SET = 8001;  // a substance's record of an element could not be set

// Result series of the sub-models (temperature, hypolimnion, water quality): the first
// parameter the series' key.
inline constexpr int32_t MSG_SUBMODEL_HEAD_NOT_WRITTEN = 8002;    // the head of the series file cannot be written
inline constexpr int32_t MSG_SUBMODEL_VECTOR_NOT_ALLOCATED = 8005;  // the output vector cannot be allocated

// Evaporation objects of the hydrological objects (.HYO).
inline constexpr int32_t MSG_ETP_INVALID = 8101;    // a parameter invalid
inline constexpr int32_t MSG_ETP_NO_ANNUAL = 8102;  // a parameter needs an annual cycle that is not there
inline constexpr int32_t MSG_ETP_NO_WEEKLY = 8103;  // a parameter needs a weekly cycle that is not there
inline constexpr int32_t MSG_ETP_NO_DAILY = 8104;   // a parameter needs a daily cycle that is not there
inline constexpr int32_t MSG_ETP_NO_SERIES = 8105;  // the connected time series not found

// Water temperature (.TEM).
inline constexpr int32_t MSG_TEMP_SERIES_MISSING = 162;  // a relation's time series is not available
inline constexpr int32_t MSG_TEMP_ELEMENT_MODE = 7100;   // a relation line without key or of an unknown type

// The state file of the initial conditions.
inline constexpr int32_t MSG_STATE_HEADER_WRITE = 9000;  // writing the headers failed
inline constexpr int32_t MSG_STATE_LINE_WRITE = 9001;    // writing the states of an element failed
inline constexpr int32_t MSG_STATE_LINE_READ = 9002;     // reading the states of an element failed
inline constexpr int32_t MSG_STATE_HEADER_READ = 9003;   // reading the headers failed
inline constexpr int32_t MSG_STATE_OWNER = 9004;         // the start element not found
inline constexpr int32_t MSG_STATE_END_OF_FILE = 9005;   // a section not found before the end of the file
inline constexpr int32_t MSG_STATE_VERSION = 9006;       // the file of another version

// Optimisation functions.
inline constexpr int32_t MSG_TOPF_TOO_MANY = 9100;  // more objects than allocated
inline constexpr int32_t MSG_TOPF_CREATE = 9101;    // creating a function failed
inline constexpr int32_t MSG_TOPF_CHECK = 9103;     // checking a function failed
inline constexpr int32_t MSG_TOPF_X_RANGE = 9104;   // XMin not below XMax
inline constexpr int32_t MSG_TOPF_Y_RANGE = 9105;   // YMin not below YMax
inline constexpr int32_t MSG_TOPF_WRITE = 9106;     // setting or writing a release function failed

// Reservoirs (.TAL, .QAB).
inline constexpr int32_t MSG_TAL_VOLUME_NEGATIVE = 2000;        // start content or capacity not above 0
inline constexpr int32_t MSG_TAL_START_ABOVE_MAX = 2001;        // start content above the capacity
inline constexpr int32_t MSG_TAL_TOO_MANY_FUNCTIONS = 2200;     // more functions and limits than allowed
inline constexpr int32_t MSG_TAL_MEAN_OR_KEY = 2201;            // a surface function's source not 1 or 2
inline constexpr int32_t MSG_TAL_FILE_NUMBER = 2203;            // a function's series number not allowed
inline constexpr int32_t MSG_TAL_TARGET_NOT_IN_NETWORK = 2208;  // a release's target is no outlet's element
inline constexpr int32_t MSG_TAL_TOO_MANY_RELEASES = 2216;      // more release functions than allowed
inline constexpr int32_t MSG_TAL_TOO_MANY_LIMITS = 2217;        // more limits than allowed
inline constexpr int32_t MSG_TAL_POINTER_INVALID = 2218;        // a limit's pointer names no earlier limit
inline constexpr int32_t MSG_TAL_POINTER_NOT_ALLOWED = 2220;    // a limit with its own table has a pointer
inline constexpr int32_t MSG_TAL_POINTER_REQUIRED = 2221;       // a limit taking another's table has none
inline constexpr int32_t MSG_TAL_DEPENDENT_NAME = 2222;         // a dependent release names no release
inline constexpr int32_t MSG_TAL_DEPENDENT_VOLUME = 2223;       // a dependent release's volume above the capacity
inline constexpr int32_t MSG_TAL_CURVE_NOT_ASCENDING = 2230;    // storage curve not ascending
inline constexpr int32_t MSG_TAL_CURVE_LAST_VOLUME = 2231;      // storage curve's last volume not 1
inline constexpr int32_t MSG_TAL_CURVE_NODES = 2234;            // storage curve of fewer than 2 points
inline constexpr int32_t MSG_TAL_DEPENDENT_CIRCULAR = 2235;     // dependent releases in a circle
inline constexpr int32_t MSG_TAL_SEQUENCE_MODE = 2236;          // sequence mode not 0 to 3
inline constexpr int32_t MSG_TAL_SEQUENCE_UNIT = 2237;          // sequence time unit not 1 to 6
inline constexpr int32_t MSG_TAL_SEQUENCE_FACTOR = 2238;        // sequence units per step not above 0
inline constexpr int32_t MSG_TAL_SEQUENCE_DATE = 2239;          // sequence start date invalid
inline constexpr int32_t MSG_TAL_STRUCTURE_MISSING = 2240;      // a structure release without a structure
inline constexpr int32_t MSG_TAL_DEPENDENT_SELF = 2242;         // a dependent release depending on itself
inline constexpr int32_t MSG_TAL_CONTROL_MISSING = 2243;        // a release with a control, no controls
inline constexpr int32_t MSG_TAL_TOO_MANY_DEPENDENT = 2244;     // more dependent releases than allowed
inline constexpr int32_t MSG_TAL_NO_RELEASES = 2245;            // a reservoir without release functions
inline constexpr int32_t MSG_TAL_TABLE_NODES = 2241;            // a function's current table without points

// Scenarios (.SCE and the scenario objects' input files).
inline constexpr int32_t MSG_SCE_FILE_MISSING = 13;   // the scenario file cannot be opened
inline constexpr int32_t MSG_SCE_STATE = 3100;        // a state key other than 1AB, NIE, VOL
inline constexpr int32_t MSG_SCE_FILE_OPEN = 3101;    // an object's input file cannot be opened
inline constexpr int32_t MSG_SCE_FORMAT = 3102;       // wrong heading, marker or first number of an input file
inline constexpr int32_t MSG_SCE_INPUT_READ = 3103;   // a wave-parameter or factor file cannot be read
inline constexpr int32_t MSG_SCE_ELEMENT = 3104;      // an object's element key names no element
inline constexpr int32_t MSG_SCE_KEYWORD = 3105;      // no line "SCELIST=" for the scenario list
inline constexpr int32_t MSG_SCE_STARTFILE = 3108;    // the start-date file cannot be opened
inline constexpr int32_t MSG_SCE_REFERENCE = 3109;    // a reference of an option-1 or -2 object is invalid
inline constexpr int32_t MSG_SCE_READ_ERROR = 3111;   // a QIF head or a set line unreadable
inline constexpr int32_t MSG_SCE_QIF_ROW = 3112;      // a value line of a QIF file unreadable
inline constexpr int32_t MSG_SCE_QIF_ALLOC = 3113;    // the QIF work arrays cannot be allocated
inline constexpr int32_t MSG_SCE_END_OF_FILE = 3114;  // end of file while searching a scenario number
inline constexpr int32_t MSG_SCE_QIF_SHORT = 3115;    // a QIF series ends before the simulation end
inline constexpr int32_t MSG_SCE_QIF_LATE = 3116;     // a QIF series begins after the simulation start

// --- Warnings ---------------------------------------------------------------

inline constexpr int32_t WRN_PROB_WITHOUT_OUTPUT = 1;  // probabilities on, balances or series output off
inline constexpr int32_t WRN_ERRGAUGE_RANGE = 8;       // ErrGauge outside 0 to 10
inline constexpr int32_t WRN_EXPO_NEGATIVE = 9;        // Expo below 0
inline constexpr int32_t WRN_NO_OBJECTIVES = 10;       // objectives switched on, none defined
inline constexpr int32_t WRN_EZG_QBASIS = 200;         // baseflow <= 0, set to 0
inline constexpr int32_t WRN_EFL_START_MOISTURE = 202; // initial soil moisture above saturation, set to saturation
inline constexpr int32_t WRN_EZG_NO_RECEIVER = 203;    // no successor at an outlet, the first outlet used
inline constexpr int32_t WRN_EFL_AREA_CORRECTED = 204; // the hydrotope areas not 100 %, corrected
inline constexpr int32_t WRN_EZG_SCALE = 205;          // precipitation scaling invalid, set to 1
inline constexpr int32_t WRN_EZG_SHARES = 206;         // sealed share and Beta1 + Beta2 not 1, Beta2 corrected
inline constexpr int32_t WRN_EZG_CWR = 207;            // scaling of the crop water demand invalid, set to 0
inline constexpr int32_t WRN_PEG_MIN_NEGATIVE = 1900;  // minimum mean of a gauge below 0, made positive
inline constexpr int32_t WRN_PEG_MAX_NEGATIVE = 1901;  // maximum mean of a gauge below 0, made positive
inline constexpr int32_t WRN_KGRP_SUBSTANCE = 1902;    // a control group with a substance parameter
inline constexpr int32_t WRN_KTR_TARGET_NEGATIVE = 2101;     // a control target below 0, made positive
inline constexpr int32_t WRN_KTR_OUTSIDE_SUBSYSTEM = 2110;   // a group member outside the sub-system, ignored
inline constexpr int32_t WRN_ZIE_TARGET_NEGATIVE = 2400;     // an objective's target below 0, set to >= 0
inline constexpr int32_t WRN_ZIE_WEIGHT_ZERO = 2401;         // an objective of weight 0, not accounted for
inline constexpr int32_t WRN_CYCLE_MEAN = 2600;              // a weekly or daily cycle's mean differs from 1 by > 1 %
inline constexpr int32_t WRN_ZRE_ELEVATION_ZERO = 2801;      // elevation 0 taken as error value, no adjustment
inline constexpr int32_t WRN_ZRE_NOT_EQUIDISTANT = 2819;     // no values at the time step for the whole period
inline constexpr int32_t WRN_SOIL_ADJUSTED = 3301;           // a soil layer value adjusted by the bulk-density shift
inline constexpr int32_t WRN_BOA_DEFAULTS = 3302;            // a soil layer without parameters, defaults applied
inline constexpr int32_t WRN_UPD_VALUE = 6001;               // no valid value read from the update file
inline constexpr int32_t WRN_UPD_INPUT_FILE = 6002;          // no valid value for an update element, none applied
inline constexpr int32_t WRN_ZRE_START_EXTENDED = 7000;      // simulation start outside a series, first value used
inline constexpr int32_t WRN_ZRE_END_EXTENDED = 7001;        // simulation end outside a series, last value used
inline constexpr int32_t WRN_ZRE_COUNT_NOT_SET = 7002;       // the number of values of a series not set
inline constexpr int32_t WRN_TRS_MQ_NEGATIVE = 1302;   // a reach's mean discharge below 0, set to 0
inline constexpr int32_t WRN_HYA_NO_DOWNSTREAM = 3200;  // a structure without downstream control, level 0
inline constexpr int32_t WRN_VER_THRESHOLD_NEGATIVE = 1700;  // a diversion's threshold below 0
inline constexpr int32_t WRN_VER_ACCURACY_NEGATIVE = 1701;   // a diversion's accuracy factor below 0, taken as 1
inline constexpr int32_t WRN_VER_SHARE_NEGATIVE = 1702;      // a diversion's share below 0, set to 0
inline constexpr int32_t WRN_URB_MEAN_NEGATIVE = 1800;       // an urban area's mean supply or demand below 0
inline constexpr int32_t WRN_URB_THRESHOLD_NEGATIVE = 1801;  // an urban area's split threshold below 0
inline constexpr int32_t WRN_URB_SHARPNESS_NEGATIVE = 1802;  // an urban area's split sharpness below 0, taken as 1
inline constexpr int32_t WRN_URB_SHARE_NEGATIVE = 1803;      // an urban area's percentage below 0, set to 0
inline constexpr int32_t WRN_URB_SHARE_ABOVE = 1805;         // an urban area's percentage above 100, set to 100

// Inflow elements (.EIN).
inline constexpr int32_t WRN_EIN_MEAN_NEGATIVE = 1600;  // a mean discharge below 0, made positive
inline constexpr int32_t WRN_EIN_SUBSTANCE_REFERENCE = 8001;  // no substance, but a flow reference: no input

// Reservoirs (.TAL).
inline constexpr int32_t WRN_TAL_MEAN_NEGATIVE = 2200;       // a function's amount below 0, made positive
inline constexpr int32_t WRN_TAL_MEAN_ZERO = 2201;           // a surface function's amount 0
inline constexpr int32_t WRN_TAL_MIN_NEGATIVE = 2208;        // a limit's value below 0, made positive
inline constexpr int32_t WRN_TAL_DEPENDENT_NEGATIVE = 2209;  // a dependent release's amount or volume below 0
inline constexpr int32_t WRN_TAL_CURVE_FIRST_AREA = 2221;    // first area of the curve not 0, set to 0
inline constexpr int32_t WRN_TAL_CURVE_FIRST_VOLUME = 2228;  // first volume of the curve not 0, set to 0
inline constexpr int32_t WRN_TAL_NO_START_VALUE = 2211;      // no start content from the series at the start
inline constexpr int32_t WRN_BEK_FIRST_AREA = 2221;     // a storage curve's first area not 0, set to 0
inline constexpr int32_t WRN_BEK_FIRST_VOLUME = 2228;   // a storage curve's first volume not 0, set to 0

// Groundwater (.GRW).
inline constexpr int32_t WRN_GRW_INITIAL_ABOVE_SPILL = 300;  // the initial level above the spill level, set to it
inline constexpr int32_t WRN_GRW_DOWNSTREAM_OUTSIDE = 301;   // the downstream storage outside the sub-system

}  // namespace qx
