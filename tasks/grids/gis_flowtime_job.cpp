#include "tasks/grids/gis_flowtime_job.h"

#include "core/cp1252.h"
#include "core/file_units.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kFlowtimeJobsTexts = {
    "TASK-FLOWTIME",
    "TASK-FLOWTIME {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FLOWTIME Types bereits besetzt {Create}!",
    "",
    "TASK-FLOWTIME {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-FLOWTIME {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<TFLOWTIME> g_flowtime_jobs{kFlowtimeJobsTexts};

}  // namespace

JobContainer<TFLOWTIME>& flowtime_jobs() { return g_flowtime_jobs; }

namespace {

using FLT = TFLOWTIME;

std::string flowtime_not_read(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_attribut(section, key, " kann nicht gelesen werden!");
}
std::string flowtime_not_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ": Attribut \"" + std::string(key) +
         "\" nicht als Variable gesetzt!";
}
std::string flowtime_count(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "CountEzg", " ist nicht angegeben.");
}
// The default in F10.3 with its leading blanks, joined to the text with its
// trailing blank: ":     15.000".
std::string flowtime_default(std::string_view section, std::string_view key, std::string_view value) {
  float x = 0.0f;
  attr_read_real(value, x);
  std::string text = gis_msg_attribut(section, key, " ist nicht angegeben. Wird auf (default): ");
  put_F(text, x, 10, 3);
  return text + " gesetzt!";
}
std::string flowtime_zfl(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "OutputZfl", " ist nicht gesetzt!");
}

constexpr GisLookupTexts kFLTTexts = {flowtime_not_read, flowtime_not_variable, gis_msg_format};

constexpr JobAttribute<FLT> kFLTAttributes[] = {
    gis_lookup_row<FLT>({.key = "EzgId",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_EzgId}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "SystemelementId",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_SystemelementId}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "FlowDir",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_FlowDir}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "FlowAcc",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_FlowAcc}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "Slope",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_Slope}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "MappingSysElemEzgId",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_MappingSysElemEzgId}}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "CountEzg",
         .kind = AttrKind::INT,
         .target = {.int4 = &FLT::CountEzg, .variable = &FLT::IVAR_CountEzg},
         .not_found = flowtime_count}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "kst",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::kst, .variable = &FLT::IVAR_kst},
         .not_found = flowtime_default,
         .absent_value = "15.0"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "rhy",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::rhy, .variable = &FLT::IVAR_rhy},
         .not_found = flowtime_default,
         .absent_value = "0.01"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "deltaT_h",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::deltaT_h, .variable = &FLT::IVAR_deltaT_h},
         .not_found = flowtime_default,
         .absent_value = "0.25"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "OutputFlowTime",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_OutputFlowTime},
         .output = true}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "OutputEzgNodes",
         .kind = AttrKind::VARIABLE,
         .target = {.variable = &FLT::IVAR_OutputEzgNodes},
         .output = true}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "OutputZfl",
         .kind = AttrKind::STRING,
         .target = {.text = [](FLT& j) { return TextOut(j.OutputZfl); }, .variable = &FLT::IVAR_OutputZfl},
         .not_found = flowtime_zfl,
         .output = true}, kFLTTexts),
};

}  // namespace

namespace {

constexpr JobKit<TFLOWTIME> kFlowtimeKit = {
    .jobs = flowtime_jobs,
    .terminate = TGIS_TERMINATE,
    .release = TFLOWTIME_RELEASE_WORK,
    .number = &TFLOWTIME::OBJNR,
    .id = &TFLOWTIME::ID,
    .preamble = {gis_progress, [](std::string_view file) { return std::string(utf8_to_cp1252("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!")); }, task_log_error},
    .read_mark = "{TFLOWTIME_READ}",
    .section = &TFLOWTIME::SECTION,
    .attributes = kFLTAttributes,
    .process = [](int32_t id, const JobCall&) { return TFLOWTIME_PROCESS(id); },
};
using FlowtimeLife = JobLife<TFLOWTIME, kFlowtimeKit>;

}  // namespace

JobTypeOps TFLOWTIME_OPS() { return FlowtimeLife::ops(); }
bool TFLOWTIME_INI(int32_t n) { return FlowtimeLife::INI(n); }
int32_t TFLOWTIME_CREATE() { return FlowtimeLife::CREATE(); }
TFLOWTIME* TFLOWTIME_GET(int32_t slot) { return FlowtimeLife::FIND(slot); }
bool TFLOWTIME_FIND(int32_t id, TFLOWTIME*& job) {
  job = FlowtimeLife::FIND(id);
  return job != nullptr;
}
void TFLOWTIME_RELEASE() {
  TFLOWTIME_RELEASE_WORK();
  flowtime_jobs().FREE();
}

bool TFLOWTIME_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return FlowtimeLife::READ(id, section, unit, file);
}

}  // namespace qx
