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

// One job type's container (its identifier table inside) and its slot count.
template <class Job>
struct MeshJobs {
  explicit MeshJobs(const JobContainerTexts& texts) : jobs(texts) {}
  JobContainer<Job> jobs;
  int32_t slots = 0;
};

extern const JobContainerTexts TSMSMAX_TEXTS;
extern const JobContainerTexts TSMSZRE_TEXTS;
extern const JobContainerTexts TSMSZRER_TEXTS;
extern const JobContainerTexts TSMSIMPULS_TEXTS;

struct MeshModuleState {
  MeshJobs<TSMSMAX> M_IDSMSMAX{TSMSMAX_TEXTS};
  MeshJobs<TSMSZRE> M_IDSMSZRE{TSMSZRE_TEXTS};
  MeshJobs<TSMSZRER> M_IDSMSZRER{TSMSZRER_TEXTS};
  MeshJobs<TSMSIMPULS> M_IDSMSIMPULS{TSMSIMPULS_TEXTS};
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
void mesh_reset();

// The node count and data type to 0 and every work array released.
void TSMS_RELEASE();
// Closes the units the module opened, then TSMS_RELEASE; the jobs stay.
void TSMS_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSMS_VERSION(std::string& text);

// The rows SMS_MAX, SMS_ZRE, SMS_ZREREAD and SMS_IMPULS of the job-type table.
void register_mesh_jobs(JobTypeTable& table);

// --- The container operations, the same for the four types ---------------------

// Room for n jobs; an earlier task's jobs and the shared state are released.
template <class Job>
bool mesh_jobs_ini(MeshJobs<Job>& c, int32_t n) {
  if (c.slots >= 1) {
    TSMS_TERMINATE();
    c.jobs.FREE();
  }
  c.slots = n;
  return c.jobs.INI(n > 0 ? n : 0);
}
// A new job in the first free slot: its slot, or -301 after the entry.
template <class Job>
int32_t mesh_jobs_create(MeshJobs<Job>& c) {
  const int32_t slot = c.jobs.CREATE();
  if (slot < 1) return slot;
  Job& job = *c.jobs.find(slot);
  job.OBJNR = slot;
  job.ID = slot;
  return slot;
}
// The job of slots 1 .. created whose ID is id; nullptr when none.
template <class Job>
Job* mesh_jobs_get(MeshJobs<Job>& c, int32_t id) {
  const int32_t created = c.jobs.count();
  for (int32_t slot = 1; slot <= created; ++slot) {
    Job* job = c.jobs.find(slot);
    if (job != nullptr && job->ID == id) return job;
  }
  return nullptr;
}
template <class Job>
Job* mesh_jobs_by_index(MeshJobs<Job>& c, int32_t slot) {
  return slot < 1 || slot > c.jobs.count() ? nullptr : c.jobs.find(slot);
}
// TSMS_TERMINATE, then the jobs and the container discarded.
template <class Job>
void mesh_jobs_release_all(MeshJobs<Job>& c) {
  TSMS_TERMINATE();
  c.jobs.FREE();
  c.slots = 0;
}
template <class Job>
void mesh_jobs_set_section(MeshJobs<Job>& c, int32_t id, std::string_view text) {
  if (Job* job = mesh_jobs_get(c, id)) job->SECTION = Text512(text);
}

// The kit's pieces shared by the four types: the READ preamble, the section a
// job stores and reads its table from.
std::string sms_not_opened(std::string_view file);
void sms_progress(std::string_view text);
void sms_error(std::string_view text);
inline constexpr ReadPreamble kMeshReadPreamble{sms_progress, sms_not_opened, sms_error};
template <class Job>
void mesh_set_section(Job& job, std::string_view section) {
  job.SECTION = Text512(section);
}
template <class Job>
std::string_view mesh_stored_section(const Job& job) {
  return job.SECTION.view();
}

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
// The work file of an empty output variable: "%<n>tasksmsOut.tmp$".
std::string sms_work_file(int32_t variable);

}  // namespace qx
