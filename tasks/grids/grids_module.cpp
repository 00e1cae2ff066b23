#include "tasks/grids/grids_module.h"

#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/task_messages.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_musle_job.h"
#include "tasks/grids/grid_to_timeseries_job.h"
#include "tasks/grids/raster_job.h"

namespace qx {

const GisContainerTexts TGRDTOTS_TEXTS = {
    {"TASK-GRDTOTS", "Unable to allocate TASK-GRDTOTS {Container}!", "no empty TASK-GRDTOTS Type left {Create}!", ""},
    "Unable to allocate TASK-GRDTOTS {ID}!",
    "Unable to allocate GRDTOTS {Create}!"};
const GisContainerTexts TASCGRD_TEXTS = {
    {"TASK-ASCGRD", "Unable to allocate TASK-ASCGRD {Container}!", "no empty TASK-ASCGRD Type left {Create}!", ""},
    "Unable to allocate TASK-ASCGRD {ID}!",
    "Unable to allocate ASCGRD {Create}!"};
const GisContainerTexts TFLOWTIME_TEXTS = {
    {"TASK-FLOWTIME", "TASK-FLOWTIME {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-FLOWTIME Types bereits besetzt {Create}!", ""},
    "TASK-FLOWTIME {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-FLOWTIME {objptr} konnte nicht allokiert werden {Create}!"};
const GisContainerTexts TEXTREM_TEXTS = {
    {"TASK-EXTREM", "TASK-EXTREM {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-EXTREM Types bereits besetzt {Create}!", ""},
    "TASK-EXTREM {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-EXTREM {objptr} konnte nicht allokiert werden {Create}!"};
const GisContainerTexts TMUSLE_TEXTS = {
    {"TASK-MUSLE", "Unable to allocate TASK-MUSLE {Container} {Ini}!", "all TASK-MUSLE Types occupied {Create}!", ""},
    "Unable to allocate TASK-MUSLE {ID} {Ini}!",
    "Unable to allocate TASK-MUSLE {objptr} {Create}!"};

namespace {

GridsModuleState g_grids;

// The fault the tests asked for, once.
bool injected(GisFault f) {
  if (g_grids.fault != f) return false;
  g_grids.fault = GisFault::none;
  return true;
}

template <class Job>
bool gis_ini(GisContainer<Job>& c, int32_t n, void (*release)()) {
  if (c.capacity >= 1) release();
  c.capacity = n;
  const int32_t slots = n > 0 ? n : 0;
  if (injected(GisFault::container)) {
    task_log_error(c.texts->container.ini_failed);
    return false;
  }
  if (injected(GisFault::id_table)) {
    task_log_error(c.texts->id_table);
    return false;
  }
  return c.jobs.INI(slots);
}

// The slot is marked first; an object that cannot be had leaves it marked
// and empty.
template <class Job>
int32_t gis_create(GisContainer<Job>& c, Job*& made) {
  made = nullptr;
  const int32_t slot = c.jobs.CREATE();
  if (slot < 1) return slot;
  std::unique_ptr<Job> job;
  if (!injected(GisFault::object)) job.reset(new (std::nothrow) Job());
  if (!job) {
    task_log_error(c.texts->object);
    return BIN_RC_NO_ROOM;
  }
  ++c.created;
  job->OBJNR = slot;
  job->ID = slot;
  made = job.get();
  *c.jobs.find(slot) = std::move(job);
  return slot;
}

template <class Job>
void gis_release(GisContainer<Job>& c) {
  c.jobs.FREE();
  c.created = 0;
  c.capacity = 0;
}

template <class Job>
Job* gis_get(GisContainer<Job>& c, int32_t slot) {
  return slot >= 1 && slot <= c.created ? c.slot(slot) : nullptr;
}

template <class Job>
bool gis_find(GisContainer<Job>& c, int32_t id, Job*& job) {
  job = c.find(id);
  return job != nullptr;
}

void close_unit(int32_t unit) {
  if (unit > 0) FILE_CLOSE(unit);
}

}  // namespace

GridsModuleState& grids_state() { return g_grids; }
void grids_reset() { g_grids = GridsModuleState{}; }

bool TGRDTOTS_INI(int32_t n) { return gis_ini(g_grids.grdtots, n, TGRDTOTS_RELEASE); }
bool TASCGRD_INI(int32_t n) { return gis_ini(g_grids.ascgrd, n, TASCGRD_RELEASE); }
bool TFLOWTIME_INI(int32_t n) { return gis_ini(g_grids.flowtime, n, TFLOWTIME_RELEASE); }
bool TEXTREM_INI(int32_t n) { return gis_ini(g_grids.extrem, n, TEXTREM_RELEASE); }
bool TMUSLE_INI(int32_t n) { return gis_ini(g_grids.musle, n, TMUSLE_RELEASE); }

int32_t TGRDTOTS_CREATE() {
  TGRDTOTS* job = nullptr;
  return gis_create(g_grids.grdtots, job);
}
int32_t TASCGRD_CREATE() {
  TASCGRD* job = nullptr;
  const int32_t slot = gis_create(g_grids.ascgrd, job);
  if (job == nullptr) return slot;
  // The job's own header; without it the job stays in its slot and cannot
  // run.
  if (injected(GisFault::raster_header)) {
    task_log_error("Unable to allocate GRIDHEADER {Create}!");
  } else {
    job->HEADER.emplace();
  }
  return slot;
}
int32_t TFLOWTIME_CREATE() {
  TFLOWTIME* job = nullptr;
  return gis_create(g_grids.flowtime, job);
}
int32_t TEXTREM_CREATE() {
  TEXTREM* job = nullptr;
  return gis_create(g_grids.extrem, job);
}
int32_t TMUSLE_CREATE() {
  TMUSLE* job = nullptr;
  return gis_create(g_grids.musle, job);
}

void TGRDTOTS_RELEASE() { gis_release(g_grids.grdtots); }
void TASCGRD_RELEASE() {
  GisWorkArrays& w = g_grids.work;
  w.M_R4GRD2D.release();
  w.M_IGRD2D.release();
  gis_release(g_grids.ascgrd);
}
void TFLOWTIME_RELEASE() {
  GisWorkArrays& w = g_grids.work;
  w.M_I4EZGID2D.release();
  w.M_I4SYSELEMID2D.release();
  w.M_I4FLOWDIR2D.release();
  w.M_I4FLOWACC2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4FLOWTIME2D.release();
  w.M_I4EZGNODES2D.release();
  gis_release(g_grids.flowtime);
}
void TEXTREM_RELEASE() {
  GisWorkArrays& w = g_grids.work;
  w.M_R4SOURCEGRID3D.release();
  w.M_R4RELATEDGRID3D.release();
  w.M_R4RELATEDGRID3DDIR.release();
  for (auto& points : w.extrem_points) std::vector<GisCellPoint>().swap(points);
  gis_release(g_grids.extrem);
}
void TMUSLE_RELEASE() {
  GisWorkArrays& w = g_grids.work;
  w.M_I4FLOWDIR2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4R2D.release();
  w.M_R4K2D.release();
  w.M_R4C2D.release();
  w.M_R4P2D.release();
  w.M_R4EROS2D.release();
  w.M_R4ACCEROS2D.release();
  gis_release(g_grids.musle);
}

TGRDTOTS* TGRDTOTS_GET(int32_t slot) { return gis_get(g_grids.grdtots, slot); }
TASCGRD* TASCGRD_GET(int32_t slot) { return gis_get(g_grids.ascgrd, slot); }
TFLOWTIME* TFLOWTIME_GET(int32_t slot) { return gis_get(g_grids.flowtime, slot); }
TEXTREM* TEXTREM_GET(int32_t slot) { return gis_get(g_grids.extrem, slot); }
TMUSLE* TMUSLE_GET(int32_t slot) { return gis_get(g_grids.musle, slot); }

bool TGRDTOTS_FIND(int32_t id, TGRDTOTS*& job) { return gis_find(g_grids.grdtots, id, job); }
bool TASCGRD_FIND(int32_t id, TASCGRD*& job) { return gis_find(g_grids.ascgrd, id, job); }
bool TFLOWTIME_FIND(int32_t id, TFLOWTIME*& job) { return gis_find(g_grids.flowtime, id, job); }
bool TEXTREM_FIND(int32_t id, TEXTREM*& job) { return gis_find(g_grids.extrem, id, job); }
bool TMUSLE_FIND(int32_t id, TMUSLE*& job) { return gis_find(g_grids.musle, id, job); }

void TGIS_FREE_GRIDS() {
  GisWorkArrays& w = g_grids.work;
  std::vector<double>().swap(w.M_R8);
  std::vector<float>().swap(w.M_R4);
  w.r8_allocated = false;
  w.r4_allocated = false;
  w.M_IGRD2D.release();
  w.M_R4GRD2D.release();
  w.M_R4SOURCEGRID3D.release();
  w.M_R4RELATEDGRID3D.release();
  w.M_R4RELATEDGRID3DDIR.release();
  for (auto& points : w.extrem_points) std::vector<GisCellPoint>().swap(points);
  w.M_I4EZGNODES2D.release();
  w.M_R4FLOWTIME2D.release();
  w.M_I4SYSELEMID2D.release();
  w.M_I4EZGID2D.release();
  w.M_I4FLOWDIR2D.release();
  w.M_I4FLOWACC2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4R2D.release();
  w.M_R4K2D.release();
  w.M_R4C2D.release();
  w.M_R4P2D.release();
  w.M_R4SEDTRAP2D.release();
  w.M_R4EROS2D.release();
  w.M_R4ACCEROS2D.release();
  w.M_R4LS2D.release();
}

void TGIS_RELEASE() {
  for (auto* c : {&g_grids.grdtots.capacity, &g_grids.ascgrd.capacity, &g_grids.flowtime.capacity,
                  &g_grids.extrem.capacity, &g_grids.musle.capacity, &g_grids.grdtots.created,
                  &g_grids.ascgrd.created, &g_grids.flowtime.created, &g_grids.extrem.created,
                  &g_grids.musle.created}) {
    *c = 0;
  }
  TGIS_FREE_GRIDS();
}

void TGIS_TERMINATE() {
  const GisUnits& u = g_grids.units;
  for (int32_t unit : u.input) close_unit(unit);
  for (int32_t unit : u.output) close_unit(unit);
  close_unit(u.flowtime);
  for (int32_t unit : u.source) close_unit(unit);
  for (int32_t unit : u.related) close_unit(unit);
  close_unit(u.extrem_out);
  TGRDTOTS_RELEASE();
  TASCGRD_RELEASE();
  TFLOWTIME_RELEASE();
  TEXTREM_RELEASE();
  TMUSLE_RELEASE();
  TGIS_RELEASE();
}

float TGIS_VERSION(std::string& text) {
  text = "1.2";
  return 1.2f;
}

void gis_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m);
}

void register_grids_jobs(JobTypeTable& table) {
  table.at("GRID_TO_TIMESERIES") = TGRDTOTS_OPS();
  table.at("RASTER") = TASCGRD_OPS();
  table.at("GIS_FLOWTIME") = TFLOWTIME_OPS();
  table.at("GIS_EXTREM") = {TEXTREM_INI, TEXTREM_CREATE, TEXTREM_READ,
                            [](int32_t id, const JobCall&) { return TEXTREM_PROCESS(id); }, TGIS_TERMINATE,
                            nullptr, TEXTREM_CLEAR_OUTPUTS, TEXTREM_INPUT_NAMES};
  table.at("GIS_MUSLE") = TMUSLE_OPS();
}

}  // namespace qx
