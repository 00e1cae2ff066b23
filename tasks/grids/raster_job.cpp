#include "tasks/grids/raster_job.h"

#include "core/file_units.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

using ASC = TASCGRD;

// V: the key must name a task variable.
std::string ascgrd_variable(std::string_view section, std::string_view key, double) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}
template <const char* Tail>
std::string ascgrd_set_to(std::string_view section, std::string_view key, double) {
  return gis_msg_notfound(section, key, Tail);
}
constexpr char kInteger[] = " Set to 0=INTEGER  !";
constexpr char kAverage[] = " Set to 0=AVERAGE  !";
constexpr char kValuesOnly[] = " Set to 0=Values only!";
constexpr char kFalse[] = " Set to FALSE  !";
constexpr char kScaling[] = " Set to 1.0  !";

constexpr GisReaderRow<ASC> kASCAttributes[] = {
    {.key = "Key", .variable = &ASC::IVAR_Key, .text = [](ASC& j) { return TextOut(j.Key); },
     .not_found = gis_msg_notfound_plain},
    {.key = "Input", .variable = &ASC::IVAR_Input, .text = [](ASC& j) { return TextOut(j.Input); },
     .not_found = ascgrd_variable, .absent = GisAbsent::fail_with_error, .variable_only = true},
    {.key = "Output", .variable = &ASC::IVAR_Output, .text = [](ASC& j) { return TextOut(j.Output); },
     .not_found = ascgrd_variable, .absent = GisAbsent::fail_with_error, .variable_only = true},
    {.key = "ReadCols", .variable = &ASC::IVAR_ReadCols, .text = [](ASC& j) { return TextOut(j.ReadCols); },
     .not_found = gis_msg_notfound_plain, .absent = GisAbsent::fail, .default_text = "ALL"},
    {.key = "ReadRows", .variable = &ASC::IVAR_ReadRows, .text = [](ASC& j) { return TextOut(j.ReadRows); },
     .not_found = gis_msg_notfound_plain, .absent = GisAbsent::fail, .default_text = "ALL"},
    {.key = "RasterType", .reader = GisReader::INT, .variable = &ASC::IVAR_RasterType, .int4 = &ASC::RasterType,
     .not_found = ascgrd_set_to<kInteger>},
    {.key = "CalcMode", .reader = GisReader::INT, .variable = &ASC::IVAR_CalcMode, .int4 = &ASC::CalcMode,
     .not_found = ascgrd_set_to<kAverage>},
    {.key = "OutMode", .reader = GisReader::INT, .variable = &ASC::IVAR_OutMode, .int4 = &ASC::OutMode,
     .not_found = ascgrd_set_to<kValuesOnly>},
    {.key = "Date", .variable = &ASC::IVAR_Date, .text = [](ASC& j) { return TextOut(j.Date); },
     .not_found = gis_msg_notfound_plain, .absent = GisAbsent::fail},
    {.key = "CommentHeader", .reader = GisReader::BOOL, .variable = &ASC::IVAR_CommentHeader,
     .boolean = &ASC::CommentHeader, .not_found = ascgrd_set_to<kFalse>},
    {.key = "Scaling", .reader = GisReader::SNGL, .variable = &ASC::IVAR_Scaling, .sngl = &ASC::Scaling,
     .not_found = ascgrd_set_to<kScaling>, .default_number = 1.0},
};

}  // namespace

bool TASCGRD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TASCGRD_READ}");
  TASCGRD* job = nullptr;
  if (!TASCGRD_FIND(id, job)) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    task_log_error("Unable to open \"" + std::string(trim_right_blanks(file)) + "!");
    return false;
  }
  job->SECTION = section;
  return gis_read_with_readers<ASC>(kASCAttributes, *job, unit, section, file);
}

bool TASCGRD_PROCESS_HEADER(const TASCGRD& job) {
  if (job.HEADER) return true;
  task_log_error("RASTER job without grid header {TASCGRD_PROCESS}!");
  return false;
}

bool TASCGRD_PROCESS(int32_t id) {
  TASCGRD* job = nullptr;
  if (!TASCGRD_FIND(id, job)) return true;
  if (!TASCGRD_PROCESS_HEADER(*job)) return false;
  return gis_process_not_built("RASTER", "TASCGRD_PROCESS", true);
}

}  // namespace qx
