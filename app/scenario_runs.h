// The runs of a scenario series: the start dates of the runs, the
// scenario step of every run's start conditions, the scenario result file
// <System>.SCO and the advance to the next scenario number.
//
// Start-date file (named by "SIMSTARTFILE=" in the scenario file, open on
// unit 62 for the whole job): lines beginning "*" are comments; every other
// line holds the scenario number, the date DD.MM.YYYY and the time HH:MM
// (blanks or commas between them). A run starts at the date its number
// gives and keeps the period's length.
//
// .SCO: line 1 " *SCO " and the run stamp; line 2 " " and "SceNr" in 6
// columns, then "|" and a 16-character head per column; from line 3 one
// line per run: " ", the scenario number in 6 columns and "|" with the
// column's 16 characters. Every element flagged for results or balances of
// kinds 1 to 8 and 10 gives a date column and the maxima of its kind.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// The simulation period of the run: the first run keeps the system's; a
// later one starts one step after the previous end with the same length
// unless the scenario file fixes the period ("ISSIMSTARTFIX="); a
// start-date file then sets the start of the current scenario. False after
// a numbered error (3106 a line or date that cannot be read, 3107 the end of
// the file or a line of fewer than three items).
bool SYS_SCE_PERIOD(int32_t system);
// The scenario step of the start conditions: the per-step values of every
// "1AB" and "NIE" object for the current scenario number and the start
// volume of every "VOL" object's element. False when a value cannot be
// prepared.
bool SYS_SCE_STARTSTEP(int32_t system);
// Starts the .SCO file on `unit`: the number of columns, -1 when the file
// cannot be opened, -2 when no element gives a column, -4 when the column
// table cannot be allocated. Outside scenario mode the count of the last
// successful call.
int32_t SYS_OUTSCO(int32_t system, int32_t unit, std::string_view file_name);
// Writes the line of the run just finished and moves the scenario number
// on; 1, or -126 (no .SCO unit), -8 (no or too few columns) without a line
// and without the advance.
int32_t SYS_SCE_RESULTS(int32_t system);
void scenario_runs_reset();

}  // namespace qx
