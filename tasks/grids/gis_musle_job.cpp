#include "tasks/grids/gis_musle_job.h"

#include "core/file_units.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kMusleJobsTexts = {
    "TASK-MUSLE",
    "Unable to allocate TASK-MUSLE {Container} {Ini}!",
    "all TASK-MUSLE Types occupied {Create}!",
    "",
    "Unable to allocate TASK-MUSLE {ID} {Ini}!",
    "Unable to allocate TASK-MUSLE {objptr} {Create}!"};
JobContainer<TMUSLE> g_musle_jobs{kMusleJobsTexts};

}  // namespace

JobContainer<TMUSLE>& musle_jobs() { return g_musle_jobs; }

namespace {

using MUS = TMUSLE;

// M-VAR: the key must name a task variable.
std::string musle_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ": Attribute {" + std::string(key) +
         "} is not set as variable!";
}
std::string musle_false(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key, " Set to 0=FALSE!");
}
std::string musle_ha(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_notfound(section, "OutUnitOfArea", " Set to ha!");
}

// A key that must name a task variable: its file name.
#define MUSLE_GRID(name)                                                                              \
  JobAttribute<MUS> {                                                                                 \
    .key = #name, .kind = AttrKind::VARIABLE,                                                         \
    .target = {.text = [](MUS& j) { return TextOut(j.name); }, .variable = &MUS::IVAR_##name},        \
    .not_found = musle_variable, .absent = AttrAbsent::fail_error, .absent_sets = true                \
  }
// A grid the job writes anew.
#define MUSLE_OUTPUT_GRID(name)                                                                       \
  JobAttribute<MUS> {                                                                                 \
    .key = #name, .kind = AttrKind::VARIABLE,                                                         \
    .target = {.text = [](MUS& j) { return TextOut(j.name); }, .variable = &MUS::IVAR_##name},        \
    .not_found = musle_variable, .absent = AttrAbsent::fail_error, .absent_sets = true, .output = true \
  }

constexpr JobAttribute<MUS> kMUSAttributes[] = {
    MUSLE_GRID(FlowDir),
    MUSLE_GRID(FlowAcc),
    MUSLE_GRID(Slope),
    {.key = "RainfallErosivityFactor",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MUS::RainfallErosivityFactor, .variable = &MUS::IVAR_RainfallErosivityFactor},
     .not_found = musle_variable,
     .absent_sets = true},
    {.key = "RainfallErosivityGrid",
     .kind = AttrKind::STRING,
     .target = {.text = [](MUS& j) { return TextOut(j.RainfallErosivityGrid); }, .variable = &MUS::IVAR_RainfallErosivityGrid},
     .not_found = musle_variable,
     .absent_sets = true},
    MUSLE_GRID(SoilErodibilityGrid),
    MUSLE_GRID(LanduseCoverGrid),
    MUSLE_GRID(PracticeGrid),
    MUSLE_GRID(SedimentTrapsGrid),
    MUSLE_OUTPUT_GRID(OutLSGrid),
    MUSLE_OUTPUT_GRID(OutErosionGrid),
    MUSLE_OUTPUT_GRID(OutAccumulatedErosionGrid),
    {.key = "FlowDirToArcGis",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &MUS::FlowDirToArcGis, .variable = &MUS::IVAR_FlowDirToArcGis},
     .not_found = musle_false,
     .absent_sets = true},
    {.key = "IgnoreHeaderCoord",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &MUS::IgnoreHeaderCoord, .variable = &MUS::IVAR_IgnoreHeaderCoord},
     .not_found = musle_false,
     .absent_sets = true},
    {.key = "OutUnitOfArea",
     .kind = AttrKind::STRING,
     .target = {.text = [](MUS& j) { return TextOut(j.OutUnitOfArea); }, .variable = &MUS::IVAR_OutUnitOfArea},
     .not_found = musle_ha,
     .absent_value = "ha",
     .absent_sets = true},
};

#undef MUSLE_GRID
#undef MUSLE_OUTPUT_GRID

}  // namespace

namespace {

constexpr JobKit<TMUSLE> kMusleKit = {
    .jobs = musle_jobs,
    .terminate = TGIS_TERMINATE,
    .release = TMUSLE_RELEASE_WORK,
    .number = &TMUSLE::OBJNR,
    .id = &TMUSLE::ID,
    .preamble = {gis_progress, [](std::string_view file) { return std::string("Unable to open \"" + std::string(trim_right_blanks(file))); }, task_log_error},
    .read_mark = "{TMUSLE_READ}",
    .section = &TMUSLE::SECTION,
    .attributes = kMUSAttributes,
    .process = [](int32_t id, const JobCall&) { return TMUSLE_PROCESS(id); },
};
using MusleLife = JobLife<TMUSLE, kMusleKit>;

}  // namespace

JobTypeOps TMUSLE_OPS() { return MusleLife::ops(); }
bool TMUSLE_INI(int32_t n) { return MusleLife::INI(n); }
int32_t TMUSLE_CREATE() { return MusleLife::CREATE(); }
TMUSLE* TMUSLE_GET(int32_t slot) { return MusleLife::FIND(slot); }
bool TMUSLE_FIND(int32_t id, TMUSLE*& job) {
  job = MusleLife::FIND(id);
  return job != nullptr;
}
void TMUSLE_RELEASE() {
  TMUSLE_RELEASE_WORK();
  musle_jobs().FREE();
}

bool TMUSLE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return MusleLife::READ(id, section, unit, file);
}

}  // namespace qx
