#include "tasks/grids/gis_flowtime_job.h"

#include "core/cp1252.h"
#include "core/file_units.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

using FLT = TFLOWTIME;

std::string flowtime_not_read(std::string_view section, std::string_view key, double) {
  return gis_msg_attribut(section, key, " kann nicht gelesen werden!");
}
std::string flowtime_not_variable(std::string_view section, std::string_view key, double) {
  return std::string(trim_right_blanks(section)) + ": Attribut \"" + std::string(key) +
         "\" nicht als Variable gesetzt!";
}
std::string flowtime_count(std::string_view section, std::string_view, double) {
  return gis_msg_attribut(section, "CountEzg", " ist nicht angegeben.");
}
// The default in F10.3 with its leading blanks, joined to the text with its
// trailing blank: ":     15.000".
std::string flowtime_default(std::string_view section, std::string_view key, double value) {
  std::string text = gis_msg_attribut(section, key, " ist nicht angegeben. Wird auf (default): ");
  put_F(text, static_cast<float>(value), 10, 3);
  return text + " gesetzt!";
}
std::string flowtime_zfl(std::string_view section, std::string_view, double) {
  return gis_msg_attribut(section, "OutputZfl", " ist nicht gesetzt!");
}

constexpr GisLookupTexts kFLTTexts = {flowtime_not_read, flowtime_not_variable, gis_msg_format};

constexpr GisLookupRow<FLT> kFLTAttributes[] = {
    {.key = "EzgId", .form = GisForm::variable_only, .variable = &FLT::IVAR_EzgId},
    {.key = "SystemelementId", .form = GisForm::variable_only, .variable = &FLT::IVAR_SystemelementId},
    {.key = "FlowDir", .form = GisForm::variable_only, .variable = &FLT::IVAR_FlowDir},
    {.key = "FlowAcc", .form = GisForm::variable_only, .variable = &FLT::IVAR_FlowAcc},
    {.key = "Slope", .form = GisForm::variable_only, .variable = &FLT::IVAR_Slope},
    {.key = "MappingSysElemEzgId", .form = GisForm::variable_only, .variable = &FLT::IVAR_MappingSysElemEzgId},
    {.key = "CountEzg", .form = GisForm::integer, .variable = &FLT::IVAR_CountEzg, .int4 = &FLT::CountEzg,
     .absent_message = flowtime_count},
    {.key = "kst", .form = GisForm::real, .variable = &FLT::IVAR_kst, .sngl = &FLT::kst, .absent = GisAbsent::go_on,
     .absent_message = flowtime_default, .default_number = 15.0},
    {.key = "rhy", .form = GisForm::real, .variable = &FLT::IVAR_rhy, .sngl = &FLT::rhy, .absent = GisAbsent::go_on,
     .absent_message = flowtime_default, .default_number = 0.01},
    {.key = "deltaT_h", .form = GisForm::real, .variable = &FLT::IVAR_deltaT_h, .sngl = &FLT::deltaT_h,
     .absent = GisAbsent::go_on, .absent_message = flowtime_default, .default_number = 0.25},
    {.key = "OutputFlowTime", .form = GisForm::variable_only, .variable = &FLT::IVAR_OutputFlowTime},
    {.key = "OutputEzgNodes", .form = GisForm::variable_only, .variable = &FLT::IVAR_OutputEzgNodes},
    {.key = "OutputZfl", .form = GisForm::text, .variable = &FLT::IVAR_OutputZfl,
     .text = [](FLT& j) { return TextOut(j.OutputZfl); }, .absent_message = flowtime_zfl},
};

}  // namespace

bool TFLOWTIME_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TFLOWTIME_READ}");
  TFLOWTIME* job = nullptr;
  if (!TFLOWTIME_FIND(id, job)) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    task_log_error(utf8_to_cp1252("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!"));
    return false;
  }
  job->SECTION = trim_right_blanks(section);
  return gis_read_by_lookup<FLT>(kFLTAttributes, kFLTTexts, *job, unit, section, file);
}

}  // namespace qx
