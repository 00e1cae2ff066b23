// The page header that opens every page of the end-of-job text reports
// (.MAX, .ZFK, .BLZ, .PRB), and the common way those reports open their file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The fields of the system record that the page header shows: the three
// description texts of the simulation environment, the moment the
// environment was read (DD.MM.YYYY hh:mm:ss), the program version text and
// the simulation start and end as internal date texts (YYYYMMDD HH:MM:SS).
struct REPORT_PAGE_TEXTS {
  FixedText<40> TEXT1, TEXT2, TEXT3;
  FixedText<19> RUNSTAMP;
  FixedText<3> VERSION{"3.0"};
  FixedText<17> SIMBEGINN, SIMENDE;
};

// The program version text the header shows.
inline constexpr std::string_view REPORT_PROGRAM_VERSION = "3.0";

// Appends the 12 header lines, each ended by a line feed, to `out`.
void report_header_lines(std::string& out, const REPORT_PAGE_TEXTS& sys, std::string_view code,
                         std::string_view title, int32_t page, std::string_view version);

// Writes the 12-line page header to the text unit open for writing. `code` is
// the 3-character report code ("ZFK", "VOL", "PRB", ...), `version` the
// 3-character layout version ("1.0", "1.2"). Write errors are ignored.
void SYS_OUTHEADER(const REPORT_PAGE_TEXTS& sys, int32_t unit, std::string_view code,
                   std::string_view title, int32_t page, std::string_view version);

struct SYSCONT;
// The page texts of a system record.
REPORT_PAGE_TEXTS report_page_texts(const SYSCONT& sys);
// The page header of a system record's reports.
void SYS_OUTHEADER(const SYSCONT& sys, int32_t unit, std::string_view code, std::string_view title,
                   int32_t page, std::string_view version);

// The run's project folder and system name, without trailing blanks joined:
// <Path><System> and the ending.
std::string report_system_file(std::string_view ending);

// Opens a text report on the unit for writing (status UNKNOWN): an existing
// file of the name is replaced by what is written. True when it opened.
bool report_open(int32_t unit, std::string_view name);

// Writes one line (no line end in `text`) to the unit; errors are ignored.
void report_line(int32_t unit, std::string_view text);

// The name of a report or result file: <Path><System> and the ending, the
// folder and the system name without trailing blanks.
std::string report_file_name(std::string_view path, std::string_view system, std::string_view ending);

// One console line of the reports: 15 blanks and the text.
void report_console(std::string_view text);

}  // namespace qx
