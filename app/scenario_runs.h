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
#include <span>
#include <string>
#include <string_view>

namespace qx {

struct SYSCONT;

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
bool SYS_SCESTART(int32_t system);
// Starts the .SCO file on `unit`: the number of columns, -1 when the file
// cannot be opened, -2 when no element gives a column, -4 when the column
// table cannot be allocated. Outside scenario mode the count of the last
// successful call.
int32_t SYS_OUTSCO(int32_t system, int32_t unit, std::string_view file_name);
// Writes the line of the run just finished and moves the scenario number
// on; 1, or -126 (no .SCO unit), -8 (no or too few columns) without a line
// and without the advance.
int32_t SYS_SCE_RESULTS(int32_t system);

// The result file by scenario objects instead of elements: a "1AB" object
// gives its element's date and outflow, a "VOL" object the date, start
// volume, largest volume, inflow and three outflows. Opens the system's
// .SCO file (SCOFILE) on unit 19; a new file gets line 1 and the heads (six
// blanks, then a blank and 15 characters per head), an existing one keeps
// its lines. False outside scenario mode, without a column or a file.
bool SYS_OUTSCO_BYSCE(SYSCONT& sys);
// The line of the run for those columns: the scenario number in 5 columns
// and a blank, then a blank and 15 characters per column (F15.3; a date as
// YYYYMMDD HH:MM); then the next scenario number, as SYS_SCE_RESULTS.
bool SYS_SCE_RESULTS_BYSCE(int32_t system);
// Column `column` of the elements' results: "Datum" and "-" for a date
// column, else the head ("T001_VOL") and its unit ("[Tsd.m3]" for volumes,
// "[m3/s]"); a reach gives its outflow only. Column 0: the number of the
// file's columns. 0 outside scenario mode or for a column beyond the last.
int32_t SYS_SCE_COLNAME(int32_t system, int32_t column, std::string& name, std::string& unit);
// When `count` is the file's column count: per column of SYS_SCE_COLNAME
// the date of the maximum and 0, or the head and the maximum. The file's
// column count (0 outside scenario mode).
int32_t SYS_SCE_COLVALUES(int32_t system, int32_t count, std::span<std::string> texts, std::span<float> values);
void scenario_runs_reset();

}  // namespace qx
