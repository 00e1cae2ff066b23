// The mesh-dataset task module: the job types SMS_MAX, SMS_IMPULS, SMS_ZRE and
// SMS_ZREREAD on the ASCII datasets of a two-dimensional mesh model. It owns
// the four job containers, the units and node count of the job that runs, the
// per-node work arrays (which live only while one PROCESS runs) and the list
// of the units it opened, so that its terminate closes those and nothing else.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/job_types.h"

namespace qx {

// The data-type codes of a dataset's type line.
inline constexpr int32_t SMS_TYPE_NONE = 0;
inline constexpr int32_t SMS_TYPE_VECTOR = 1;
inline constexpr int32_t SMS_TYPE_SCALAR = 2;

// The largest single-precision value: a window without upper end.
inline constexpr float SMS_NO_END = FLT_MAX;

// Unit bases: a job reads and writes on base + its slot.
inline constexpr int32_t SMS_UNIT_BASE = 610;
inline constexpr int32_t SMS_ZRE_UNIT_BASE = 21010;

// --- The job records ------------------------------------------------------------

struct TSMSMAX {
  float StartTS = 0.0f;
  float EndTS = SMS_NO_END;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t IVAR_INPUT = 0;
  int32_t IVAR_OUTPUT = 0;
  int32_t IVAR_STARTTS = 0;
  int32_t IVAR_ENDTS = 0;
  Text512 SECTION;
  Text512 Input;
  Text512 Output;
};

struct TSMSZRE {
  float StartTS = 0.0f;
  float EndTS = SMS_NO_END;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t IVAR_INPUT = 0;
  int32_t IVAR_OUTPUT = 0;
  int32_t IVAR_TIMESTEP = 0;
  int32_t IVAR_STARTTS = 0;
  int32_t IVAR_ENDTS = 0;
  Text512 SECTION;
  Text512 Input;  // the series of the input element being read
  Text512 Output;
  char TimeStep = ' ';  // the date-unit letter of the dataset's time
};

struct TSMSZRER {
  float StartTS = 0.0f;
  float EndTS = SMS_NO_END;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t Node = 0;
  int32_t IVAR_INPUT = 0;
  int32_t IVAR_OUTPUT = 0;
  int32_t IVAR_KEY = 0;
  int32_t IVAR_STARTTS = 0;
  int32_t IVAR_ENDTS = 0;
  int32_t IVAR_NODE = 0;
  int32_t IVAR_TIMESTEP = 0;
  int32_t IVAR_STARTDATE = 0;
  int32_t IVAR_DIRECTIONXY = 0;
  Text512 SECTION;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 StartDate;      // DD.MM.YYYY HH:MM[:SS], the date of time 0
  char DirectionXY = ' '; // "X", "Y", anything else the magnitude
  char TimeStep = ' ';    // the date-unit letter of the dataset's time
};

struct TSMSIMPULS {
  float StartTS = 0.0f;
  float EndTS = SMS_NO_END;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t CalcMode = 1;  // 1 impulse force, 2 moment about the bed
  int32_t IVAR_DEPTH = 0;
  int32_t IVAR_VELOC = 0;
  int32_t IVAR_OUTPUT = 0;
  int32_t IVAR_STARTTS = 0;
  int32_t IVAR_ENDTS = 0;
  int32_t IVAR_CALCMODE = 0;
  Text512 SECTION;
  Text512 DepthFile;
  Text512 VelocFile;
  Text512 Output;
};

// The module's state; each job type keeps its container in its job file.
struct MeshModuleState {
  int32_t SMS_UNIT_IN = 0;
  int32_t SMS_UNIT_OUT = 0;
  int32_t SMS_UNIT_DEPTH = 0;
  int32_t SMS_UNIT_VELOC = 0;
  int32_t SMS_NODES = 0;
  int32_t SMS_DATATYPE = SMS_TYPE_NONE;
  // The work arrays, entry i of a node at [i - 1].
  std::vector<double> M_R8ALLOC;
  std::vector<float> M_R4ALLOC;
  std::vector<int32_t> M_I4ALLOC;
  std::vector<double> M_R8DEPTH;
  std::vector<double> M_R8VELOC;
  std::vector<char> M_ZREBLOCK;  // SMS_ZRE: the record blocks of its series
  // The units this module opened and has not closed yet.
  std::vector<int32_t> opened;
};

MeshModuleState& mesh_state();
// The module's state as at process start (mesh_reset() also empties the job
// types' containers).
void mesh_state_reset();

// The node count and data type to 0 and every work array released.
void TSMS_RELEASE();
// Closes the units the module opened, then TSMS_RELEASE; the jobs stay.
void TSMS_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSMS_VERSION(std::string& text);

// The READ preamble shared by the four types.
std::string sms_not_opened(std::string_view file);
void sms_progress(std::string_view text);
void sms_error(std::string_view text);
inline constexpr ReadPreamble kMeshReadPreamble{sms_progress, sms_not_opened, sms_error};

// --- Units ----------------------------------------------------------------------

// Notes a unit the module has just opened.
void mesh_opened(int32_t unit);
// Closes a unit the module opened (nothing for any other unit).
void mesh_close(int32_t unit);

// --- Messages -------------------------------------------------------------------

// A literal of the source (UTF-8) as the Windows-1252 bytes of the log.
std::string sms_text(std::string_view utf8);
void sms_error(std::string_view text);
void sms_warning(std::string_view text);
void sms_progress(std::string_view text);
// The number right-aligned in w columns, or without blanks (w 0).
std::string sms_int(int64_t n, int w = 0);
// "<section>:Attribut "<key>"" and the tail.
std::string sms_attr_msg(std::string_view section, std::string_view key, std::string_view tail);
// The task file opened on the unit for READ (it stays open); false after the
// entry.
bool sms_open_task_file(int32_t unit, std::string_view file);
// The temporary name's middle of the module's outputs ("%<n>tasksmsOut.tmp$"
// names the file of an Output variable that holds no text).
inline constexpr std::string_view kMeshTemporary = "tasksmsOut";

}  // namespace qx
