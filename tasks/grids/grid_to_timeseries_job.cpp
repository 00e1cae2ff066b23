#include "tasks/grids/grid_to_timeseries_job.h"

#include "core/file_units.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

using G2T = TGRDTOTS;

std::string grdtots_empty(std::string_view section, std::string_view key, double) {
  return std::string(trim_right_blanks(section)) + ":Attribute \"" + std::string(key) + "\" is empty!";
}
std::string grdtots_integer(std::string_view section, std::string_view key, double) {
  return gis_msg_notfound(section, key, " Set to 0=INTEGER  !");
}
std::string grdtots_scaling(std::string_view section, std::string_view key, double) {
  return gis_msg_notfound(section, key, " Set to 1.0  !");
}

constexpr GisReaderRow<G2T> kG2TAttributes[] = {
    {.key = "Key", .variable = &G2T::IVAR_Key, .text = [](G2T& j) { return TextOut(j.Key); },
     .not_found = gis_msg_notfound_plain},
    {.key = "PointToTimeSeriesList", .variable = &G2T::IVAR_PointToTimeSeriesList,
     .text = [](G2T& j) { return TextOut(j.PointToTimeSeriesList); }, .not_found = gis_msg_notfound_plain,
     .absent = GisAbsent::fail_with_error, .absent_error = grdtots_empty},
    {.key = "InputGridFile", .variable = &G2T::IVAR_InputGridFile,
     .text = [](G2T& j) { return TextOut(j.InputGridFile); }, .not_found = gis_msg_notfound_plain,
     .absent = GisAbsent::fail_with_error, .absent_error = grdtots_empty},
    {.key = "RememberInputGridFile", .reader = GisReader::BOOL, .variable = &G2T::IVAR_RememberInputGridFile,
     .boolean = &G2T::RememberInputGridFile, .not_found = gis_msg_notfound_plain, .default_number = 1.0},
    {.key = "RasterType", .reader = GisReader::INT, .variable = &G2T::IVAR_RasterType, .int4 = &G2T::RasterType,
     .not_found = grdtots_integer},
    {.key = "Scaling", .reader = GisReader::SNGL, .variable = &G2T::IVAR_Scaling, .sngl = &G2T::Scaling,
     .not_found = grdtots_scaling, .default_number = 1.0},
};

}  // namespace

bool TGRDtoTS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TGRDtoTS_READ}");
  TGRDTOTS* job = nullptr;
  if (!TGRDTOTS_FIND(id, job)) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    task_log_error("Unable to open \"" + std::string(trim_right_blanks(file)) + "!");
    return false;
  }
  job->SECTION = section;
  return gis_read_with_readers<G2T>(kG2TAttributes, *job, unit, section, file);
}

bool TGRDTOTS_PROCESS(int32_t id) {
  TGRDTOTS* job = nullptr;
  return gis_process_not_built("GRID_TO_TIMESERIES", "TGRDTOTS_PROCESS", TGRDTOTS_FIND(id, job));
}

}  // namespace qx
