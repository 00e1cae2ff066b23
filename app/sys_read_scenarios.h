// The scenario file <System>.SCE of a scenario job: its header keys, its
// scenario lines (the scenario objects) and the opening and checking of
// every object's input file; then, once the data files are closed, the
// preparation of the series (first scenario number, start-date file, the
// marks on the driven elements).
//
// Header keys, each found from the top of the file (same case, column 1):
//   ISSIMSTARTFIX=n  1 or more: every run keeps the simulation period
//   SCESTART=n       first scenario number
//   SCELAST=n        last scenario number
//   SIMSTARTFILE=... the file that gives each run's simulation start
//   SCELIST=         the scenario numbers follow, one a line
//   NAWelle=n        1 or more: waves are routed through the runoff components
//
// Scenario line (fixed columns): 4-6 object number, 8-11 element key, 13
// switch ("N" off), 17-19 state key ("1AB", "NIE", "VOL"), 23 calculation
// option, 26-28 wave type, 30 wave variant, 32-81 ten values (F5.0), then
// parameter line 1: 83 sign ("+", "-", "*"), 85-87 referenced object,
// 88-102 value, peak and time-to-peak factor; 104-106 offset object,
// 107-114 offset [min] (blank: the shift value in hours), 116-195 the input
// file. Up to four continuation lines (number 0) carry parameter lines 2-5
// in columns 83-102.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

void SYS_READSCE(int32_t sysidx, int32_t unit, std::string_view file_name, bool& error, bool& warning);
// The object pass of SYS_READSCE over the file open on `unit`, into the
// container SCE_INI made: one object per scenario line while a slot is
// free (none free ends the pass with `error`).
void sys_read_scenario_objects(int32_t sysidx, int32_t unit, bool& error);
// True when prepared, or when the system is not a scenario system.
bool SYS_SCE_PREPARE(int32_t sysidx);

}  // namespace qx
