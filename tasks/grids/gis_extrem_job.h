// The GIS_EXTREM job: the cell-wise largest (or smallest) value over up to
// nine grids, with related values. Its object, attributes, READ, the reading
// of its numbered grid lists and its look-up.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/grids/grids_module.h"

namespace qx {


struct TEXTREM {
  double XLLCORNER = 0.0;  // the reference grid's header, filled by the processing
  double YLLCORNER = 0.0;
  double SPARE_R8[2] = {};
  float NODATA = 0.0f;
  float SPARE_R4 = 0.0f;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t NROWS = 0;
  int32_t NCOLS = 0;
  float CELLSIZE = 0.0f;
  int32_t CountGrids = 0;
  int32_t IVAR_CountGrids = 0;
  std::array<int32_t, TEXTREM_MAX_GRIDS> IDSOURCEGRID{};
  std::array<int32_t, TEXTREM_MAX_GRIDS> IDRELATEDGRID{};
  int32_t IVAR_Output = 0;
  int32_t IVAR_UseRelatedGrid = 0;
  int32_t IVAR_UseMin = 0;
  int32_t IVAR_RelatedFormat = 0;
  bool UseRelatedGrid = false;
  bool UseMin = false;
  Text512 SECTION;
  Text512 SPARE;
  std::array<Text512, TEXTREM_MAX_GRIDS> CSOURCEGRID{};
  std::array<Text512, TEXTREM_MAX_GRIDS> CRELATEDGRID{};
  Text512 Output;
  Text512 RelatedFormat;
  std::array<Text512, 6> CKEYWORD{};  // the reference grid's header keywords
  Text512 SPARE2;
};

bool TEXTREM_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// Entries 1..CountGrids of the list of mode "SOURCE" or "RELATED" from the
// job's section of the task file kept by the last READ (opened again on the
// kept unit when it was closed); every entry is read, and false when one was
// bad.
bool TEXTREM_READ_GRID(TEXTREM& job, int32_t unit, std::string_view mode);
bool TEXTREM_PROCESS(int32_t id);
// Before PROCESS: the job's Output grid of an earlier run removed, unless
// it is one of the grids the job reads or one of `inputs` names it; false
// after the ERROR of an Output that must not be written.
bool TEXTREM_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs);
// The texts of the job's input attributes and its source and related grids
// at this input, appended.
void TEXTREM_INPUT_NAMES(int32_t id, std::vector<std::string>& names);
void TEXTREM_REFERENCE(JobReference& reference);
// The source grids (and with related grids of "GRD" those too) into the
// module's arrays; the header of source grid 1 into the job.
bool TEXTREM_PROCESS_READ(TEXTREM& job);
// With UseRelatedGrid the related point files into the module's value and
// direction arrays; true without reading otherwise.
bool TEXTREM_PROCESS_READ_XYZ(TEXTREM& job);
// The extreme of every cell and the output table.
bool TEXTREM_PROCESS_WRITE(TEXTREM& job);
// The five values of a point line (ID, x, y, value, direction) when its
// first five words are plain numbers between blanks or tabs, with the values
// the list reader gives them; false leaves the line to the list reader.
bool extrem_plain_point(std::string_view line, int32_t& id, double& x, double& y, float& value, float& direction);

// The container of the job type's jobs and its life cycle: INI, CREATE, the
// object of slot 1..created count (nullptr otherwise), the first object
// whose ID is id (false and nullptr when none), and the release of the
// type with its work arrays.
JobContainer<TEXTREM>& extrem_jobs();
bool TEXTREM_INI(int32_t n);
int32_t TEXTREM_CREATE();
void TEXTREM_RELEASE();
TEXTREM* TEXTREM_GET(int32_t slot);
bool TEXTREM_FIND(int32_t id, TEXTREM*& job);

}  // namespace qx
