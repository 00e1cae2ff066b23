// The GIS_MUSLE job: the soil loss of every cell after the modified
// universal soil-loss equation and its load along the flow paths. Its
// object, attributes and READ.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct TMUSLE {
  double LEAD_R8[2] = {};  // kept for the processing
  int32_t LEAD_I4 = 0;
  float RainfallErosivityFactor = 0.0f;
  int32_t FURTHER_A[5] = {};
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t FURTHER_B[3] = {};
  int32_t IVAR_RainfallErosivityGrid = 0;
  int32_t IVAR_SoilErodibilityGrid = 0;
  int32_t IVAR_Slope = 0;
  int32_t IVAR_FlowDir = 0;
  int32_t IVAR_FlowAcc = 0;
  int32_t IVAR_LanduseCoverGrid = 0;
  int32_t IVAR_PracticeGrid = 0;
  int32_t IVAR_SedimentTrapsGrid = 0;
  int32_t IVAR_OutLSGrid = 0;
  int32_t IVAR_OutErosionGrid = 0;
  int32_t IVAR_OutAccumulatedErosionGrid = 0;
  int32_t IVAR_RainfallErosivityFactor = 0;
  int32_t IVAR_FlowDirToArcGis = 0;
  int32_t IVAR_IgnoreHeaderCoord = 0;
  int32_t IVAR_OutUnitOfArea = 0;
  bool FlowDirToArcGis = false;
  bool IgnoreHeaderCoord = false;
  Text512 SECTION;
  Text512 SPARE;
  Text512 RainfallErosivityGrid;
  Text512 SoilErodibilityGrid;
  Text512 Slope;
  Text512 FlowDir;
  Text512 FlowAcc;
  Text512 LanduseCoverGrid;
  Text512 PracticeGrid;
  Text512 SedimentTrapsGrid;
  Text512 OutLSGrid;
  Text512 OutErosionGrid;
  Text512 OutAccumulatedErosionGrid;
  std::array<Text512, 7> FURTHER_TEXTS{};
  FixedText<5> OutUnitOfArea{"ha"};
};

bool TMUSLE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TMUSLE_PROCESS(int32_t id);
// The job's attributes bound for this input (every grid a variable names);
// false after the ERROR of a grid variable without text.
bool musle_bind(TMUSLE& job);

// The container of the job type's jobs and its life cycle: INI, CREATE, the
// object of slot 1..created count (nullptr otherwise), the first object
// whose ID is id (false and nullptr when none), and the release of the
// type with its work arrays.
JobContainer<TMUSLE>& musle_jobs();
JobTypeOps TMUSLE_OPS();
bool TMUSLE_INI(int32_t n);
int32_t TMUSLE_CREATE();
void TMUSLE_RELEASE();
TMUSLE* TMUSLE_GET(int32_t slot);
bool TMUSLE_FIND(int32_t id, TMUSLE*& job);

}  // namespace qx
