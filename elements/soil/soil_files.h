// The soil-type (.BOA), soil-profile (.BOD) and land-use (.LNZ) files: the
// counting passes that size the containers and the readers that fill them,
// with the checks and messages of every record.
//
// Every file is read from the unit's current position to its end and is
// rewound afterwards. A "*" in column 1 marks a comment; a line that does
// not read in its layout (headings, section lines, letters in a number
// field) is passed over without a message. Lines are read up to 512
// characters.
//
// .BOA, [SETTINGS] VERSION (its first three characters) "2.0":
//   cols 4-7 ID, 10-13 texture, 15 BD, 18 BOART, then WP FK GPV KF MAXINF
//   MAXKAP as reals of 6 columns at 20, 27, 34, 41, 48, 55.
// any other version: 4-7 ID, 11 BOART, the six reals at 13, 20, ..., 48
//   (BD 3, blank texture).
// .BOD: 4-7 ID, 11-13 layer count, layer k thickness (real of 4 columns) at
//   16 + 10(k-1) and soil type (integer of 4 columns) at 21 + 10(k-1).
// .LNZ, [SETTINGS] VERSION "2.2"/"2.1": items split at "|" (16/14 needed);
//   "2.0": " |" in columns 1-2, 13 items from column 3; any other version
//   fixed columns.
#pragma once
#include <cstdint>

namespace qx {

// Number of record lines: not comments, read in the counting layout, with
// an identifier other than 0 (columns 4-7; columns 3-8 for a land-use file
// whose version is not below "2.1"). The unit is rewound.
int32_t BOA_COUNTREC(int32_t unit);
int32_t BOD_COUNTREC(int32_t unit);
int32_t LNZ_COUNTREC(int32_t unit);

// The readers. Every message writes its result into `error` (warnings of
// the soil types into `warning`); a record with errors stops the reading
// after all of its checks, with false. True at the end of the file. The
// containers must have been allocated.
bool BOA_READ(int32_t unit, bool& error, bool& warning);
bool BOD_READ(int32_t unit, bool& error, bool& warning);
// `has_jgg`: the system has annual cycles (.JGG).
bool LNZ_READ(int32_t unit, bool& error, bool& warning, bool has_jgg);

// Units of the three files while the system description is read.
inline constexpr int32_t BOA_UNIT = 31;
inline constexpr int32_t BOD_UNIT = 32;
inline constexpr int32_t LNZ_UNIT = 33;

// The soil step of the reading of the hydrological objects: for each of the
// three files that is present (flag set), count its records; a count below
// 1 clears the flag, otherwise allocate and read. False when an allocation
// or a reader fails or the error flag is set.
bool soil_read_files(bool& has_boa, bool& has_bod, bool& has_lnz, bool has_jgg, bool& error, bool& warning);

}  // namespace qx
