// The start of one run: clock values of the system record, parameter
// updates, system-state definitions, deletion of the results of an earlier
// run, the start of every subsystem and element, a warm start from a system
// state, and the scenario data.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx {

bool SYS_STARTCOND(int32_t system);
// The start qualities of the reservoirs: with water quality on, every
// reservoir's stored substance from its start concentrations and the volume
// it starts with, unless a system state was read (which brings its own).
// SYS_STARTCOND calls it once every start volume is final: after the system
// state, the parameter updates and the scenario start values. Always true.
bool SYS_QUALSTART(int32_t system);

// Deletes the result files of an earlier run that exist and are not open;
// with the keep flag (and without the force flag) the main series, its
// descriptions and the operational output stay.
void SYS_DELRESULTS(std::optional<bool> force = std::nullopt, std::optional<bool> keep = std::nullopt);

// The file names SYS_DELRESULTS deletes, in their order.
std::vector<std::string> delresults_names(bool force, bool keep);
// The files of the project folder that SYS_DELRESULTS deletes besides:
// the numbered series of scenario runs (<System>.WEL.3, .KTR.WEL.3, ...)
// and, forced only, the network listings <System>.<key>.sys.
std::vector<std::string> delresults_folder_names(bool force, bool keep);

}  // namespace qx
