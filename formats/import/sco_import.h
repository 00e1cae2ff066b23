// The scenario result file as an import source: a first line " SCO" with
// the start date (DD.MM.YYYY HH:MM:SS in columns 6-24), or " *SCO" and the
// date in columns 7-25 as the scenario runs write it, a heading line with
// "SceNr" in columns 3-7 and one 16-column heading per result (columns
// 9+17k to 24+17k), then one line per scenario, its number in columns 2-7
// and its results under the headings. One result column becomes a series
// with one value per scenario, dated at equal steps from the start date.
#pragma once
#include <cstdint>

#include "formats/import/import_driver.h"

namespace qx {

// The reader of code 26: the column whose heading begins with the first 8
// characters of the import object. It opens, reads and closes the source
// itself and writes the whole target in one call. The number of values
// written; 0 when the file has no heading line or no heading matches; -107
// no import object or no "SCO" first line; -121 a key without "_"; -110 no
// source file; -136 no memory; -133 nothing written; or the open's code.
int32_t TIMPORT_SCO_READ(ImportCall& c);

}  // namespace qx
