// The grid and GIS task module: the containers of its five job types
// (GRID_TO_TIMESERIES, RASTER, GIS_FLOWTIME, GIS_EXTREM, GIS_MUSLE), their
// INI, CREATE, look-up and release, the module's file units and its shared
// work arrays, its terminate, its version and its registration.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/grids/ascii_grid.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_musle_job.h"
#include "tasks/grids/grid_to_timeseries_job.h"
#include "tasks/grids/raster_job.h"

namespace qx {

// The texts of one job type's container: the INI messages of the container
// and of the id table, the CREATE messages of a full container and of an
// object that cannot be had.
struct GisContainerTexts {
  JobContainerTexts container;
  std::string_view id_table;
  std::string_view object;
};

// An allocation the tests make fail, once: the next INI's container or id
// table, the next CREATE's object or the next RASTER header.
enum class GisFault : uint8_t { none, container, id_table, object, raster_header };

// One job type's container: `capacity` slots from INI, `created` objects
// since. A slot is marked before its object is allocated; a slot whose
// object could not be had stays marked and holds no object. Objects live on
// the heap, one by one.
template <class Job>
struct GisContainer {
  explicit GisContainer(const GisContainerTexts& t) : texts(&t), jobs(t.container) {}
  const GisContainerTexts* texts;
  JobContainer<std::unique_ptr<Job>> jobs;
  int32_t capacity = 0;
  int32_t created = 0;

  // The object of slot i, nullptr for a slot without one.
  Job* slot(int32_t i) {
    std::unique_ptr<Job>* p = jobs.find(i);
    return p != nullptr ? p->get() : nullptr;
  }
  // The first object whose ID is id; the marked slots without an object are
  // passed over.
  Job* find(int32_t id) {
    for (int32_t i = 1; i <= capacity; ++i) {
      Job* job = slot(i);
      if (job != nullptr && job->ID == id) return job;
    }
    return nullptr;
  }
};

// A point of a related point file of GIS_EXTREM: the cell it lies in (row
// by row from 0) and its value and direction.
struct GisCellPoint {
  uint32_t cell = 0;
  float value = 0.0f;
  float direction = 0.0f;
};

// The shared arrays of the module, allocated on demand by the job types'
// readers and released by TGIS_FREE_GRIDS.
struct GisWorkArrays {
  std::vector<double> M_R8;  // GRID_TO_TIMESERIES: the dates of the date/grid list
  std::vector<float> M_R4;   // GRID_TO_TIMESERIES: the values of one point
  Grid2D<int32_t> M_IGRD2D;  // RASTER
  Grid2D<float> M_R4GRD2D;
  Grid3D<float> M_R4SOURCEGRID3D;  // GIS_EXTREM
  Grid3D<float> M_R4RELATEDGRID3D;
  Grid3D<float> M_R4RELATEDGRID3DDIR;
  // The points of each related point file by cell, in file order within a
  // cell: a cell without a point holds the no-data value, so the related
  // values of point files need no cell arrays.
  std::array<std::vector<GisCellPoint>, TEXTREM_MAX_GRIDS> extrem_points;
  Grid2D<int32_t> M_I4EZGNODES2D;  // GIS_FLOWTIME
  Grid2D<float> M_R4FLOWTIME2D;
  Grid2D<int32_t> M_I4SYSELEMID2D;
  Grid2D<int32_t> M_I4EZGID2D;
  Grid2D<int32_t> M_I4FLOWDIR2D;  // GIS_FLOWTIME and GIS_MUSLE
  Grid2D<int32_t> M_I4FLOWACC2D;
  Grid2D<float> M_R4SLOPE2D;
  Grid2D<float> M_R4R2D;  // GIS_MUSLE
  Grid2D<float> M_R4K2D;
  Grid2D<float> M_R4C2D;
  Grid2D<float> M_R4P2D;
  Grid2D<float> M_R4SEDTRAP2D;
  Grid2D<float> M_R4EROS2D;
  Grid2D<float> M_R4ACCEROS2D;
  Grid2D<float> M_R4LS2D;
  bool r8_allocated = false;  // M_R8 and M_R4 are allocated (also when empty)
  bool r4_allocated = false;
};

extern const GisContainerTexts TGRDTOTS_TEXTS;
extern const GisContainerTexts TASCGRD_TEXTS;
extern const GisContainerTexts TFLOWTIME_TEXTS;
extern const GisContainerTexts TEXTREM_TEXTS;
extern const GisContainerTexts TMUSLE_TEXTS;

// The module's file units, numbered by the running job (0: none yet).
struct GisUnits {
  int32_t input[6] = {};
  int32_t output[3] = {};
  int32_t flowtime = 0;
  int32_t source[9] = {};
  int32_t related[9] = {};
  int32_t extrem_out = 0;
};

struct GridsModuleState {
  GisContainer<TGRDTOTS> grdtots{TGRDTOTS_TEXTS};
  GisContainer<TASCGRD> ascgrd{TASCGRD_TEXTS};
  GisContainer<TFLOWTIME> flowtime{TFLOWTIME_TEXTS};
  GisContainer<TEXTREM> extrem{TEXTREM_TEXTS};
  GisContainer<TMUSLE> musle{TMUSLE_TEXTS};
  GisUnits units;
  GisWorkArrays work;
  // The task file of the last GIS_EXTREM READ, for the later reading of its
  // grid lists.
  int32_t extrem_unit = 0;
  Text512 extrem_file;
  GisFault fault = GisFault::none;
};

GridsModuleState& grids_state();
void grids_reset();

// INI, CREATE, look-ups and release of the five types.
// The rows of operations of the job types built on the life-cycle template.
JobTypeOps TGRDTOTS_OPS();
JobTypeOps TASCGRD_OPS();
JobTypeOps TFLOWTIME_OPS();
JobTypeOps TMUSLE_OPS();
bool TGRDTOTS_INI(int32_t n);
bool TASCGRD_INI(int32_t n);
bool TFLOWTIME_INI(int32_t n);
bool TEXTREM_INI(int32_t n);
bool TMUSLE_INI(int32_t n);
int32_t TGRDTOTS_CREATE();
int32_t TASCGRD_CREATE();
int32_t TFLOWTIME_CREATE();
int32_t TEXTREM_CREATE();
int32_t TMUSLE_CREATE();
void TGRDTOTS_RELEASE();
void TASCGRD_RELEASE();
void TFLOWTIME_RELEASE();
void TEXTREM_RELEASE();
void TMUSLE_RELEASE();
// The object of slot 1..created count; nullptr otherwise.
TGRDTOTS* TGRDTOTS_GET(int32_t slot);
TASCGRD* TASCGRD_GET(int32_t slot);
TFLOWTIME* TFLOWTIME_GET(int32_t slot);
TEXTREM* TEXTREM_GET(int32_t slot);
TMUSLE* TMUSLE_GET(int32_t slot);
// The first object whose ID is id; false (and nullptr) when none.
bool TGRDTOTS_FIND(int32_t id, TGRDTOTS*& job);
bool TASCGRD_FIND(int32_t id, TASCGRD*& job);
bool TFLOWTIME_FIND(int32_t id, TFLOWTIME*& job);
bool TEXTREM_FIND(int32_t id, TEXTREM*& job);
bool TMUSLE_FIND(int32_t id, TMUSLE*& job);

// Closes the module's units, releases the five types and the module's work
// arrays; may run again and again.
void TGIS_TERMINATE();
// Capacities and counts 0, every work array released.
void TGIS_RELEASE();
// "1.2" into the text, 1.2 as the result.
float TGIS_VERSION(std::string& text);


void register_grids_jobs(JobTypeTable& table);

// The PROGRESS entry of a READ: the separator without its trailing blank and
// the text.
void gis_progress(std::string_view text);

}  // namespace qx
