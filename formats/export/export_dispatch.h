// The export dispatcher: the one writer through which a series held in
// memory goes into a foreign format, and the line formats it writes itself.
//
// A call writes the entries first..last (1-based) of the parallel arrays
// RDATUM (dates) and WERT (values) of length n to a text unit that the caller
// has opened and given its header lines. The unit is asked whether it is open
// only on the call with first 1, and closed on the call whose last index
// reaches n, so a file may be written in adjacent stretches. Indices outside
// the arrays are never read: first below 1 and last beyond n are cut to them.
//
// The line formats (one line per value):
//   ZRE   YYYYMMDD HH:MM, a blank, the value in F14.5
//   UVF   YYMMDDHHMM and the value in F10.d (d: the decimals setting); a gap
//         marker (the missing value or -777) is written as -777
//   MER   (3(I4),1X,F12.3,1X,I4,1X,I4,4(I2)): 0, 0, 0, the value, 0, year,
//         month, day, hour, minute
//   AQZ   DD.MM.YYYY HH:MM:SS, a blank and the value in F14.d left-adjusted
//         (d at most 9), "RWLuecke" for a gap marker
//   URBS  a head line on every call (seconds from 1970-01-01 07:00 to the
//         first date, the step in seconds, n), then each value in F15.2
//         left-adjusted in 50 columns, -99.00 for a gap marker
//   the value lines of the section XML (code 28, export_section_xml.h)
// and hands on M_D, REG, SET (export_slot_formats.h), the PI XML events
// (code 27, export_pi_xml.h) and the binary format (99, export_binary.h).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/export/export_module.h"

namespace qx {

// Writes the stretch in the format of the code (TS_FORMAT_CODE). The index of
// the last value written (as a rule `last`; REG, M_D and SET may lower
// `last`); -101 (the unit not open on the call with first 1, or a failed
// line), -107 (no writer for the code), -124, or the negative code of the
// binary writer. Code 99 writes by the options' file name and closes the
// unit first in any case. `append` counts for code 99 only.
int32_t ZRE_EXPORT_WRITE(ZRE_EXPORT_OPTS& options, bool append, int32_t first, int32_t& last, int32_t unit,
                         int32_t code, int32_t n, std::span<const double> RDATUM, std::span<const float> WERT);

// The OutputFormat words of the formats ZRE_EXPORT_WRITE writes.
std::span<const std::string_view> export_format_words();

// The line formats on their own: as the dispatcher's branch, without the
// open check and without closing the unit. Each returns last, or -101
// (ZRE, UVF, MER, AQZ) or -124 (URBS) when a line cannot be written.
int32_t ZRE_WRITE_ZRE(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT);
int32_t ZRE_WRITE_UVF(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT);
int32_t ZRE_WRITE_MER(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT);
int32_t ZRE_WRITE_AQZ(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT);
int32_t ZRE_WRITE_URBS(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                       std::span<const float> WERT);

// --- Shared by the export writers ------------------------------------------------

// The stretch first..last cut to the arrays: lo >= 1, hi <= n and the arrays'
// sizes; empty when hi < lo.
struct ExportRange {
  int32_t lo = 1;
  int32_t hi = 0;
};
ExportRange export_range(int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                         std::span<const float> WERT);

// The text without its leading and trailing blanks (a number field
// left-adjusted, a name trimmed).
std::string_view export_trimmed(std::string_view text);

// The decimals setting as the places of a run-time descriptor hold it: at
// most 99 for two digits ("F10.xx"), 9 for one ("F14.X").
int32_t export_decimals(int32_t most);

// A value within 1e-6 of the missing value or of the marker -777.
bool export_is_gap_marker(float v);

// Hands the module's line buffer to the unit once it holds a full piece
// (`all`: whatever it holds). False when the unit does not take it; the
// buffer is emptied either way.
bool export_drain(int32_t unit, bool all);

}  // namespace qx
