// The CLASSMATRIX job: the duration classes of the periods in which a series
// stays on the critical side of value class bounds, per event, with their
// empirical return periods. The job object, its life cycle and its PROCESS.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t CLSMATRIX_MAX_CLASSES = 1000;

struct ClassMatrixJob {
  std::array<float, CLSMATRIX_MAX_CLASSES> R4CLS{};
  std::array<float, CLSMATRIX_MAX_CLASSES> R4CLSTIME_H{};
  std::array<float, CLSMATRIX_MAX_CLASSES> R4CLSTIME{};
  std::array<float, CLSMATRIX_MAX_CLASSES> R4CLSTN{};
  float PROB_A = 0.0f;
  float PROB_B = 1.0f;
  float R4ZREMIN = 1.0e15f;
  float R4ZREMAX = -1.0e15f;
  float AutoClassDelta = 0.0f;
  float MinValue = 0.0f;
  float MaxValue = 0.0f;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t NCLS = 0;
  int32_t NCLSUSED = 0;
  int32_t NCLSTIME_H = 0;
  int32_t NCLSTIMETXT = 0;
  int32_t NCLSTN = 0;
  int32_t NCLSTNTXT = 0;
  int32_t NEVENT = 0;
  int32_t NYEARS = 0;
  int32_t IndependentTime_min = 360;
  int32_t MaxNumberProbEvents = 0;
  std::array<int32_t, CLSMATRIX_MAX_CLASSES> NCOUNTTIME{};
  int32_t DecimalOut = 3;
  int32_t CountYears = 0;
  // IVAR: for each attribute that a task variable may stand for, the
  // variable's number (0: a plain value); slot 17 is not used.
  int32_t IVAR_1 = 0;
  int32_t IVAR_2 = 0;
  int32_t IVAR_3 = 0;
  int32_t IVAR_4 = 0;
  int32_t IVAR_5 = 0;
  int32_t IVAR_6 = 0;
  int32_t IVAR_7 = 0;
  int32_t IVAR_8 = 0;
  int32_t IVAR_9 = 0;
  int32_t IVAR_10 = 0;
  int32_t IVAR_11 = 0;
  int32_t IVAR_12 = 0;
  int32_t IVAR_13 = 0;
  int32_t IVAR_14 = 0;
  int32_t IVAR_15 = 0;
  int32_t IVAR_16 = 0;
  int32_t IVAR_17 = 0;
  int32_t IVAR_18 = 0;
  int32_t IVAR_19 = 0;
  int32_t IVAR_20 = 0;
  int32_t IVAR_21 = 0;
  int32_t IVAR_22 = 0;
  int32_t IVAR_23 = 0;
  int32_t IVAR_24 = 0;
  int32_t IVAR_25 = 0;
  int32_t IVAR_26 = 0;
  int16_t Interpretation = 1;
  bool OutputWithClsZre = true;
  bool FixClassDef = false;
  bool AutoMinMax = true;
  bool UseAllEvents = false;
  Text512 SECTION;
  Text512 Key;
  Text512 ElementKey;
  Text512 QualKey;
  Text512 EventKey;
  Text512 QualTarget{"HIGH"};
  Text512 InputFileEvents;
  Text512 InputFormatEvents;
  Text512 OutputFileEvents;
  Text512 InputFileZre;
  Text512 OutputClsResults;
  Text512 OutputClsProbability;
  std::array<Text512, CLSMATRIX_MAX_CLASSES> CCLSTIMETXT{};
  std::array<Text512, CLSMATRIX_MAX_CLASSES> CCLSTNTXT{};
};

// The IVAR slots 1..26 as members (entry 0 none).
inline constexpr int32_t ClassMatrixJob::*TCLSMATRIX_IVAR[27] = {
    nullptr, &ClassMatrixJob::IVAR_1, &ClassMatrixJob::IVAR_2, &ClassMatrixJob::IVAR_3, &ClassMatrixJob::IVAR_4, &ClassMatrixJob::IVAR_5, &ClassMatrixJob::IVAR_6, &ClassMatrixJob::IVAR_7, &ClassMatrixJob::IVAR_8, &ClassMatrixJob::IVAR_9, &ClassMatrixJob::IVAR_10, &ClassMatrixJob::IVAR_11, &ClassMatrixJob::IVAR_12, &ClassMatrixJob::IVAR_13, &ClassMatrixJob::IVAR_14, &ClassMatrixJob::IVAR_15, &ClassMatrixJob::IVAR_16, &ClassMatrixJob::IVAR_17, &ClassMatrixJob::IVAR_18, &ClassMatrixJob::IVAR_19, &ClassMatrixJob::IVAR_20, &ClassMatrixJob::IVAR_21, &ClassMatrixJob::IVAR_22, &ClassMatrixJob::IVAR_23, &ClassMatrixJob::IVAR_24, &ClassMatrixJob::IVAR_25, &ClassMatrixJob::IVAR_26};

// The row of operations of the job type.
// The container of the job type's jobs.
JobContainer<ClassMatrixJob>& class_matrix_jobs();
JobTypeOps TCLSMATRIX_OPS();
bool TCLSMATRIX_INI(int32_t n);
int32_t TCLSMATRIX_CREATE();
bool TCLSMATRIX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TCLSMATRIX_PROCESS(int32_t id);
// The job whose ID is id among the created jobs; nullptr when there is none.
ClassMatrixJob* TCLSMATRIX_GET(int32_t id);
void TCLSMATRIX_SET_SECTION(int32_t id, std::string_view text);
ClassMatrixJob* TCLSMATRIX_GETBYINDEX(int32_t index);
// Releases the work state, every job and the container.
void TCLSMATRIX_RELEASE_ALL();

}  // namespace qx
