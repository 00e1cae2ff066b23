// The input files of scenario objects, open on the object's unit for the
// whole job: their checks when the scenario file is read, and the entry of
// an object for a scenario number.
//
//   wave-parameter file ("1AB", option 3): a line "*SCE1ZU" (blank lines
//     and lines beginning "#" before it are ignored), then one line per
//     scenario number: the number in columns 1-8 and the wave's values,
//     free-form, by the object's wave type and variant:
//       type 1        QMAX TP a B C            (variant 2: QMAX TP a B B2 C)
//       type 2        QMAX TP a B QB
//       type 3        QMAX TP a B C QB plateau shift
//                                              (variant 2: B2 after B)
//       other types   nothing is read (the line must exist)
//     TP in hours.
//   QIF file ("1AB" and "NIE", option 4): four head lines (the date of the
//     first value in columns 10-29 in the ISO form, a word and the step
//     [min] (43200 one calendar month), a word and the number n of values
//     per scenario, a word and an unused integer), then per scenario number
//     the number in columns 1-8 and n values (free-form, over lines).
//   factor file ("VOL"): "*SCEVOL", a line beginning "*A", then pairs of a
//     scenario number and a factor (the start volume [million m3]), one
//     pair a line, the first pair's number 1.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Checks object i's wave-parameter file: the heading and a first set line
// numbered 1 with the values of its type; rewinds the file. A numbered
// error sets `error`.
void SCE_CHECK_SCE1ZU(int32_t i, bool& error);
// Reads the head and the first value line of object i's QIF file and
// checks that its series covers the simulation (start and end as internal
// date texts); a failure sets `error`.
void SCE_READ_QIFHEAD(int32_t i, std::string_view start, std::string_view end, bool& error);
// Checks object i's factor file; rewinding is the caller's. A numbered
// error sets `error`.
void SCE_CHECK_VOLFILE(int32_t i, bool& error);
// The entry of scenario `number` of object i: option 3 the wave
// parameters into the object, option 4 the values into the QIF work array.
// True for other options and for i outside 1..count; false after a
// numbered error.
bool SCE_READ_PARAMS(int32_t i, int32_t number);
// Makes the QIF work arrays hold at least n values (contents lost when they
// grow); false when they cannot.
bool SCE_ALLOC_QIF(int32_t n);
// The factor of scenario `number` in the factor file of "VOL" object i
// (the start volume [million m3]); 1.0 for an object without a factor file.
// A number the file lacks is message 3114, `missing` true and 1.0.
double SCE_GET_FACTOR(int32_t i, int32_t number, bool* missing = nullptr);

}  // namespace qx
