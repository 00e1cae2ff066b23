#include "tasks/grids/gis_musle_job.h"

#include "core/file_units.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

using MUS = TMUSLE;

// M-VAR: the key must name a task variable.
std::string musle_variable(std::string_view section, std::string_view key, double) {
  return std::string(trim_right_blanks(section)) + ": Attribute {" + std::string(key) +
         "} is not set as variable!";
}
std::string musle_false(std::string_view section, std::string_view key, double) {
  return gis_msg_notfound(section, key, " Set to 0=FALSE!");
}
std::string musle_ha(std::string_view section, std::string_view, double) {
  return gis_msg_notfound(section, "OutUnitOfArea", " Set to ha!");
}

// A key that must name a task variable: its file name.
#define MUSLE_GRID(name)                                                                                \
  GisReaderRow<MUS> {                                                                                    \
    .key = #name, .variable = &MUS::IVAR_##name, .text = [](MUS& j) { return TextOut(j.name); },          \
    .not_found = musle_variable, .absent = GisAbsent::fail_with_error, .variable_only = true          \
  }

constexpr GisReaderRow<MUS> kMUSAttributes[] = {
    MUSLE_GRID(FlowDir),
    MUSLE_GRID(FlowAcc),
    MUSLE_GRID(Slope),
    {.key = "RainfallErosivityFactor", .reader = GisReader::SNGL, .variable = &MUS::IVAR_RainfallErosivityFactor,
     .sngl = &MUS::RainfallErosivityFactor, .not_found = musle_variable},
    {.key = "RainfallErosivityGrid", .variable = &MUS::IVAR_RainfallErosivityGrid,
     .text = [](MUS& j) { return TextOut(j.RainfallErosivityGrid); }, .not_found = musle_variable},
    MUSLE_GRID(SoilErodibilityGrid),
    MUSLE_GRID(LanduseCoverGrid),
    MUSLE_GRID(PracticeGrid),
    MUSLE_GRID(SedimentTrapsGrid),
    MUSLE_GRID(OutLSGrid),
    MUSLE_GRID(OutErosionGrid),
    MUSLE_GRID(OutAccumulatedErosionGrid),
    {.key = "FlowDirToArcGis", .reader = GisReader::BOOL, .variable = &MUS::IVAR_FlowDirToArcGis,
     .boolean = &MUS::FlowDirToArcGis, .not_found = musle_false},
    {.key = "IgnoreHeaderCoord", .reader = GisReader::BOOL, .variable = &MUS::IVAR_IgnoreHeaderCoord,
     .boolean = &MUS::IgnoreHeaderCoord, .not_found = musle_false},
    {.key = "OutUnitOfArea", .variable = &MUS::IVAR_OutUnitOfArea, .text = [](MUS& j) { return TextOut(j.OutUnitOfArea); },
     .not_found = musle_ha, .default_text = "ha"},
};

#undef MUSLE_GRID

}  // namespace

bool TMUSLE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TMUSLE_READ}");
  TMUSLE* job = nullptr;
  if (!TMUSLE_FIND(id, job)) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    task_log_error("Unable to open \"" + std::string(trim_right_blanks(file)));
    return false;
  }
  job->SECTION = trim_right_blanks(section);
  return gis_read_with_readers<MUS>(kMUSAttributes, *job, unit, section, file);
}

}  // namespace qx
