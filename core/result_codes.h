// Every result code of the system, in one place. Each module adds its codes
// here under a heading of its own; the values are part of the behaviour.
#pragma once
#include <cstdint>

namespace qx {

// --- Files and settings (FILE_RC) -----------------------------------------
inline constexpr int32_t FILE_RC_OK = 1;
inline constexpr int32_t FILE_RC_CANNOT_OPEN = -101;
inline constexpr int32_t FILE_RC_ACCESS_MISMATCH = -107;
inline constexpr int32_t FILE_RC_OPEN_FOR_READ = -108;
inline constexpr int32_t FILE_RC_ALREADY_OPEN = -109;
inline constexpr int32_t FILE_RC_NOT_FOUND = -110;
inline constexpr int32_t FILE_RC_READ_FAILED = -111;
inline constexpr int32_t FILE_RC_HEADER_NOT_WRITTEN = -115;
inline constexpr int32_t FILE_RC_SECTION_NOT_IN_MEMORY = -123;
inline constexpr int32_t FILE_RC_LOOKUP_FAILED = -125;
inline constexpr int32_t FILE_RC_WRITE_FAILED = -133;
inline constexpr int32_t FILE_RC_BAD_ARGUMENT = -200;

// --- Binary time-series files ------------------------------------------------
inline constexpr int32_t FILE_RC_NO_DATA = -102;          // the file holds no data record
inline constexpr int32_t FILE_RC_BEFORE_FIRST = -103;     // the date lies before the first record
inline constexpr int32_t FILE_RC_AFTER_LAST = -104;       // the date (a period's start) lies after the last record
inline constexpr int32_t FILE_RC_END_AFTER_LAST = -105;   // a period's end lies after the data
inline constexpr int32_t FILE_RC_SEARCH_READ = -106;      // a record cannot be read during a search
inline constexpr int32_t BIN_RC_NOT_ASCENDING = -120;     // dates or records that should ascend do not
inline constexpr int32_t BIN_RC_MERGE_NO_MEMORY = -124;    // the merge cannot allocate its work memory
inline constexpr int32_t BININFO_RC_WRITE_FAILED = -124;  // a line of the sidecar cannot be written
inline constexpr int32_t FILE_RC_NO_MEMORY = -136;        // work memory cannot be allocated
inline constexpr int32_t BIN_RC_NO_ROOM = -301;           // the result needs more places than the arrays hold

// --- Gap handling -----------------------------------------------------------
inline constexpr int32_t GAP_RC_CANCEL = -304;

// --- Curve points ------------------------------------------------------------
// The points of a curve do not fit in the caller's point array.
inline constexpr int32_t CURVE_RC_NO_ROOM = -1;

// --- Edit-descriptor reads ---------------------------------------------------
// As the Fortran IOSTAT convention: 0 fine, positive an error, negative the
// end of the input.
inline constexpr int32_t EDIT_OK = 0;
inline constexpr int32_t EDIT_BAD_FIELD = 1;      // the field does not convert
inline constexpr int32_t EDIT_END_OF_INPUT = -1;  // the lines ran out

// --- Time loop ---------------------------------------------------------------
// The time loop cannot form the date of the next step (a monthly step from a
// day the next month lacks, or a step of no length).
inline constexpr int32_t TIMELOOP_RC_BAD_DATE = -601;

// --- Result-file reader and conversion ----------------------------------------
inline constexpr int32_t WEL_RC_NO_DATA = -102;      // a text result file is empty
inline constexpr int32_t WEL_RC_AFTER_DATA = -104;   // a text result file ends before the start
inline constexpr int32_t WEL_RC_BAD_FILE = -107;     // no result file, or a row that cannot be read
inline constexpr int32_t WEL_RC_PARTS_ENDED = -112;  // a binary result file and its parts end early
inline constexpr int32_t WEL_RC_NO_COLUMN = -113;    // no column with the key
inline constexpr int32_t WEL_RC_BAD_KEY = -121;      // a key without "_"
inline constexpr int32_t WEL_RC_NO_HEADING = -121;   // a text result file without its heading line

// --- Time-series service types ------------------------------------------------
inline constexpr int32_t TS_RC_CREATE = -1;
inline constexpr int32_t TS_RC_OPEN = -2;
inline constexpr int32_t TS_RC_ALLOC = -3;
inline constexpr int32_t TS_RC_NOT_INITIALISED = -4;
inline constexpr int32_t TS_RC_READ = -5;
inline constexpr int32_t TS_RC_DIMENSIONS = -6;
inline constexpr int32_t TS_RC_NO_ATTRIBUTES = -7;
inline constexpr int32_t TS_RC_NETCDF_DIMENSIONS = -8;

// --- Statistics and series algorithms (STAT_RC) --------------------------------
// A statistics routine returns a count (0 or more) or 1 for success, or one
// of the negative codes; callers treat a result below 1 as a failure, except
// STAT_RC_EMPTY_LIST of the extreme-value analysis, which counts as success.
inline constexpr int32_t STAT_RC_OK = 1;
inline constexpr int32_t STAT_RC_EMPTY_LIST = 12;             // the extreme-value analysis got an empty distribution list
inline constexpr int32_t STAT_RC_NO_HYDRO_YEAR = -104;        // no complete hydrological year
inline constexpr int32_t STAT_RC_TOO_FEW_VALUES = -130;       // no usable value, or fewer than two pairs
inline constexpr int32_t STAT_RC_NO_MEMORY = -136;            // a container or record cannot be allocated
inline constexpr int32_t STAT_RC_UNKNOWN_NAME = -139;         // an identifier or value name that does not exist
inline constexpr int32_t STAT_RC_BAD_ARGUMENT = -145;         // an argument outside its range (identifier, count, bounds, mode)
inline constexpr int32_t STAT_RC_NO_ROOM = -301;              // a result array too small, or a count that does not fit
inline constexpr int32_t STAT_RC_UNEVEN_STEP = -303;          // a moving average over stamps that are not equidistant
inline constexpr int32_t STAT_RC_NO_VALID_VALUE = -304;       // no valid value in the series
inline constexpr int32_t STAT_RC_NO_RESULT = -305;            // a distribution without a usable result
inline constexpr int32_t STAT_RC_WEIBULL_NO_CONVERGENCE = -306;  // the Weibull exponent search did not converge
inline constexpr int32_t STAT_RC_WEIBULL_BOUND_ABOVE_MIN = -402;  // the Weibull lower bound above the smallest value

// --- Export writers (EXPORT_RC) ------------------------------------------------
// A writer returns the index of the last value written (or 1) or one of these.
inline constexpr int32_t EXPORT_RC_NOT_OPEN = -101;        // the unit is not open, or a line failed (ZRE, UVF, MER, AQZ, REG, M_D)
inline constexpr int32_t EXPORT_RC_NO_WRITER = -107;       // no writer for the format code
inline constexpr int32_t EXPORT_RC_ALREADY_OPEN = -109;    // a head's unit or file is open and no append asked for
inline constexpr int32_t EXPORT_RC_NO_HEAD = -115;         // no head writer for the format code
inline constexpr int32_t EXPORT_RC_MD_HEAD = -121;         // an M_D head without a count or a marker "N"
inline constexpr int32_t EXPORT_RC_WRITE_FAILED = -124;    // a line failed (section XML values, URBS)
inline constexpr int32_t EXPORT_RC_NOT_AT_END = -126;      // an open head file cannot be positioned at its end
inline constexpr int32_t EXPORT_RC_RECORD_FAILED = -133;   // a direct-access record failed or does not fit
inline constexpr int32_t EXPORT_RC_EMPTY_FIELD = -145;     // a field of a document header is empty

// --- Post-processing ------------------------------------------------------------
inline constexpr int32_t POST_RC_EXPORT_FAILED = -124;  // the export writer failed (or is missing)
inline constexpr int32_t POST_RC_NO_MEMORY = -136;      // the key array of the return-period table cannot be allocated
inline constexpr int32_t POST_RC_BAD_STEP = -145;       // a step number outside 1 to 5, or an item that is no number

}  // namespace qx
