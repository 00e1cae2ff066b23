#include "tasks/grids/grids_jobs.h"

#include "core/file_units.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_musle_job.h"
#include "tasks/grids/grid_to_timeseries_job.h"
#include "tasks/grids/grids_module.h"
#include "tasks/grids/raster_job.h"

namespace qx {

namespace {

void grids_close_unit(int32_t unit) {
  if (unit > 0) FILE_CLOSE(unit);
}

}  // namespace

void TGIS_TERMINATE() {
  const GisUnits& u = grids_state().units;
  for (int32_t unit : u.input) grids_close_unit(unit);
  for (int32_t unit : u.output) grids_close_unit(unit);
  grids_close_unit(u.flowtime);
  for (int32_t unit : u.source) grids_close_unit(unit);
  for (int32_t unit : u.related) grids_close_unit(unit);
  grids_close_unit(u.extrem_out);
  TGRDTOTS_RELEASE();
  TASCGRD_RELEASE();
  TFLOWTIME_RELEASE();
  TEXTREM_RELEASE();
  TMUSLE_RELEASE();
  TGIS_RELEASE();
}

void register_grids_jobs(JobTypeTable& table) {
  table.at("GRID_TO_TIMESERIES") = TGRDTOTS_OPS();
  table.at("RASTER") = TASCGRD_OPS();
  table.at("GIS_FLOWTIME") = TFLOWTIME_OPS();
  table.at("GIS_EXTREM") = {TEXTREM_INI, TEXTREM_CREATE, TEXTREM_READ,
                            [](int32_t id, const JobCall&) { return TEXTREM_PROCESS(id); }, TGIS_TERMINATE,
                            nullptr, TEXTREM_CLEAR_OUTPUTS, TEXTREM_INPUT_NAMES, TEXTREM_REFERENCE};
  table.at("GIS_MUSLE") = TMUSLE_OPS();
}

void grids_reset() {
  grids_state_reset();
  grid_to_timeseries_jobs().reset();
  raster_jobs().reset();
  flowtime_jobs().reset();
  extrem_jobs().reset();
  musle_jobs().reset();
}

}  // namespace qx
