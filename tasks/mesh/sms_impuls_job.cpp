#include "tasks/mesh/sms_impuls_job.h"

#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_attributes.h"
#include "tasks/mesh/mesh_dataset.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSmsImpulsJobsTexts = {
    "TASK-SMS-IMPULS",
    "TASK-SMS-IMPULS {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SMS-IMPULS Types bereits besetzt {Create}!",
    ""};
JobContainer<TSMSIMPULS> g_sms_impuls_jobs{kSmsImpulsJobsTexts};

}  // namespace

JobContainer<TSMSIMPULS>& sms_impuls_jobs() { return g_sms_impuls_jobs; }

namespace {

constexpr JobAttribute<TSMSIMPULS> kImpAttributes[] = {
    mesh_row<TSMSIMPULS>({.key = "DepthFile",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](TSMSIMPULS& j) { return TextOut(j.DepthFile); }, .variable = &TSMSIMPULS::IVAR_DEPTH},
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSMSIMPULS_PROCESS}"),
     .doc = "The SCALAR mesh dataset of water depths, in m. Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too.",
     .doc_unit = "m",
     .doc_type = "FILE"}),
    mesh_row<TSMSIMPULS>({.key = "VelocFile",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](TSMSIMPULS& j) { return TextOut(j.VelocFile); }, .variable = &TSMSIMPULS::IVAR_VELOC},
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSMSIMPULS_PROCESS}"),
     .doc = "The VECTOR mesh dataset of flow velocities, with the same nodes and time steps as DepthFile (times within 0.001); the speed is the magnitude of each node's vector. Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too.",
     .doc_unit = "m/s",
     .doc_type = "FILE"}),
    mesh_row<TSMSIMPULS>({.key = "Output",
                          .kind = AttrKind::VARIABLE,
                          .target = {.text = [](TSMSIMPULS& j) { return TextOut(j.Output); }, .variable = &TSMSIMPULS::IVAR_OUTPUT},
                          .output = true,
     .temporary = kMeshTemporary,
     .doc = "The SCALAR dataset of the results written. Must be a task variable (`%n`); when its value is blank, the job writes the work file `%<n>tasksmsOut.tmp$` and stores that name in the variable, so that a later job of the task can read it.",
     .doc_type = "FILE"}),
    mesh_row<TSMSIMPULS>({.key = "StartTS",
                          .kind = AttrKind::SNGL,
                          .target = {.sngl = &TSMSIMPULS::StartTS, .variable = &TSMSIMPULS::IVAR_STARTTS},
                          .not_found = AttrText(attr_head_none, SMS_START_TAIL),
                          .absent_value = "0.0",
     .doc = "The start of the window of steps written: a step whose depth time lies between StartTS and EndTS (both included) is computed and written; the datasets are read to their end whatever the window. A number or a task variable; empty: 0.0 with a WARNING.",
     .doc_unit = "the datasets' time unit"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSIMPULS>({.key = "EndTS",
                          .kind = AttrKind::SNGL,
                          .target = {.sngl = &TSMSIMPULS::EndTS, .variable = &TSMSIMPULS::IVAR_ENDTS},
                          .not_found = AttrText(attr_head_none, SMS_END_TAIL),
                          .check = mesh_end_check<TSMSIMPULS, &TSMSIMPULS::EndTS>,
     .doc = "The end of the window (included). A number or a task variable; empty, or a number of magnitude below 1e-6: no end (a WARNING when empty); a task variable whose value is 0 ends the window at 0.",
     .doc_unit = "the datasets' time unit",
     .doc_default = "no end"}, MeshIfEmpty::DEFAULT),
    mesh_row<TSMSIMPULS>({.key = "CalcMode",
                          .kind = AttrKind::INT,
                          .target = {.int4 = &TSMSIMPULS::CalcMode, .variable = &TSMSIMPULS::IVAR_CALCMODE},
                          .not_found = AttrText(attr_head_none, " ist nicht angegeben. Wird zu (1=IMPULS) gesetzt."),
                          .absent_value = "1",
     .doc = "What is computed per node, with the water density 1000 kg/m3, the depth h and the speed v; any other value makes the run fail. An integer or a task variable; empty: 1 with a WARNING.",
     .doc_values = "1: the impulse force F = 1000 * h * v^2, in N per m of width\n2: its moment about the bed F * h / 2 = 500 * h^2 * v^2, in N m per m of width"}, MeshIfEmpty::DEFAULT),
};
static_assert(job_attributes_valid<TSMSIMPULS>(kImpAttributes));

constexpr double kWaterDensity = 1000.0;  // [kg/m3]
// Depth and velocity steps are one step when their times differ by no more.
constexpr float kTimeTolerance = 0.001f;

bool imp_fail(std::string_view message) {
  sms_error(message);
  return false;
}

// The header of one dataset's step.
struct ImpHeader {
  int32_t datatype = 0;
  float time = 0.0f;
  int32_t nodes = 0;
  bool ended = false;
};

// The step loop over both datasets; false after the reason was logged.
bool imp_steps(TSMSIMPULS& job) {
  MeshModuleState& s = mesh_state();
  const std::string depth_file(job.DepthFile.view());
  const std::string veloc_file(job.VelocFile.view());
  int32_t first_nodes = 0;
  for (int32_t k = 1;; ++k) {
    ImpHeader d;
    ImpHeader v;
    if (!TSMS_READ_HEADER(s.SMS_UNIT_DEPTH, depth_file, k, d.datatype, d.time, d.nodes, d.ended)) return false;
    if (!TSMS_READ_HEADER(s.SMS_UNIT_VELOC, veloc_file, k, v.datatype, v.time, v.nodes, v.ended)) return false;
    if (d.ended && v.ended) return true;
    // One dataset ended before the other: their steps do not pair up.
    if (d.ended || v.ended) return imp_fail("Anzahl der Zeitschritte ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!");
    if (d.datatype != SMS_TYPE_SCALAR) return imp_fail("Datentyp ist bei DEPTH nicht SCALAR {TSMSIMPULS_PROCESS}!");
    if (v.datatype != SMS_TYPE_VECTOR) return imp_fail("Datentyp ist bei VELOC nicht VECTOR {TSMSIMPULS_PROCESS}!");
    if (!(std::fabs(d.time - v.time) <= kTimeTolerance)) {
      return imp_fail("Zeitschritt ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!");
    }
    if (d.nodes != v.nodes) return imp_fail("Knotenanzahl ist bei DEPTH und VELOC nicht gleich {TSMSIMPULS_PROCESS}!");
    const int32_t n = d.nodes;
    if (k == 1) {
      first_nodes = n;
      if (!TSMS_ALLOCATE_R8(n, 0.0, s.M_R8DEPTH) || !TSMS_ALLOCATE_R8(n, 0.0, s.M_R8VELOC) ||
          !TSMS_ALLOCATE_R8(n, 0.0, s.M_R8ALLOC)) {
        return false;
      }
      s.SMS_NODES = n;
    } else if (n > first_nodes) {
      // The work arrays hold the first step's nodes.
      return imp_fail("Anzahl der Knoten ist nicht gleich in Datei \"" + depth_file + "\" bei Zeitschritt " +
                      sms_int(k, 7) + " {TSMSIMPULS_PROCESS}!");
    }
    if (!TSMS_READ_VALUES(s.SMS_UNIT_DEPTH, SMS_TYPE_SCALAR, d.time, n, s.M_R8DEPTH)) return false;
    if (!TSMS_READ_VALUES(s.SMS_UNIT_VELOC, SMS_TYPE_VECTOR, d.time, n, s.M_R8VELOC)) return false;
    if (!(job.StartTS <= d.time && d.time <= job.EndTS)) continue;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      const double h = s.M_R8DEPTH[i];  // [m]
      const double u = s.M_R8VELOC[i];  // [m/s]
      const double force = kWaterDensity * h * u * u;  // [N/m]
      s.M_R8ALLOC[i] = job.CalcMode == 1 ? force : force * 0.5 * h;  // [N/m] or [Nm/m]
      // Depths and velocities far beyond any flow overflow the products.
      if (!std::isfinite(s.M_R8ALLOC[i])) {
        const bool velocity = !std::isfinite(u) || std::fabs(u) > std::fabs(h);
        return imp_fail(sms_range_msg(velocity ? veloc_file : depth_file, k, static_cast<int64_t>(i) + 1,
                                      "TSMSIMPULS_PROCESS"));
      }
    }
    if (!TSMS_WRITE_HEADER(s.SMS_UNIT_OUT, job.Output.view(), d.time, n) ||
        !TSMS_WRITE_VALUES(s.SMS_UNIT_OUT, job.Output.view(), n, s.M_R8ALLOC)) {
      return false;
    }
  }
}

bool imp_run(TSMSIMPULS& job) {
  MeshModuleState& s = mesh_state();
  s.SMS_UNIT_DEPTH = SMS_UNIT_BASE + job.OBJNR;
  s.SMS_UNIT_VELOC = SMS_UNIT_BASE + 1 + job.OBJNR;
  s.SMS_UNIT_OUT = SMS_UNIT_BASE + 2 + job.OBJNR;
  if (!bind_job_attributes<TSMSIMPULS>(kImpAttributes, job)) return false;
  sms_progress("SMS_IMPULS;" + std::string(job.SECTION.view()) + ";" + std::string(job.Output.view()));
  if (job.CalcMode != 1 && job.CalcMode != 2) {
    return imp_fail("Eintrag bei CalcMode ist unbekannt! (muss 1=Impuls oder 2=Moment sein) {TSMSIMPULS_PROCESS}!");
  }
  if (!sms_open_text(s.SMS_UNIT_DEPTH, job.DepthFile.view(), false)) return imp_fail(sms_open_msg(job.DepthFile.view()));
  if (!sms_open_text(s.SMS_UNIT_VELOC, job.VelocFile.view(), false)) return imp_fail(sms_open_msg(job.VelocFile.view()));
  if (!TSMS_OPEN_FILE(s.SMS_UNIT_OUT, job.Output.view(), "WRITE", "UNKNOWN")) return false;
  return imp_steps(job);
}

}  // namespace

namespace {

constexpr JobDocEntry kImpOutputs[] = {
    {"Output",
     "A SCALAR mesh dataset, one step per step of the window: `SCALAR`, `ND` and the node count, `ST  0`, `TS` "
     "and the depth's time (2 decimals), then one value per node (4 decimals, 10 characters): the impulse force "
     "in N/m or the moment in N m/m as CalcMode says (10 asterisks for a value that does not fit). A window that "
     "holds no step leaves the dataset empty."},
};

constexpr JobKit<TSMSIMPULS> kImpulsKit = {
    .jobs = sms_impuls_jobs,
    .terminate = TSMS_TERMINATE,
    .release = TSMS_TERMINATE,
    .number = &TSMSIMPULS::OBJNR,
    .id = &TSMSIMPULS::ID,
    .preamble = kMeshReadPreamble,
    .read_mark = "{TSMSIMPULS_READ}",
    .section = &TSMSIMPULS::SECTION,
    .attributes = kImpAttributes,
    .process = [](int32_t id, const JobCall&) { return TSMSIMPULS_PROCESS(id); },
    .doc = JobDoc<TSMSIMPULS>{
        .summary = "Computes, for every node and time step of a two-dimensional mesh model run, the impulse force "
                   "of the moving water (density times depth times squared speed) or its moment about the bed, from "
                   "a SCALAR dataset of depths and a VECTOR dataset of velocities, and writes the results of the "
                   "steps within the window as a SCALAR dataset. Its files are named by task variables.",
        .outputs = kImpOutputs},
};
using ImpulsLife = JobLife<TSMSIMPULS, kImpulsKit>;

}  // namespace

JobTypeOps TSMSIMPULS_OPS() { return ImpulsLife::ops(); }
bool TSMSIMPULS_INI(int32_t n) { return ImpulsLife::INI(n); }
int32_t TSMSIMPULS_CREATE() { return ImpulsLife::CREATE(); }
void TSMSIMPULS_RELEASE_ALL() {
  TSMS_TERMINATE();
  sms_impuls_jobs().FREE();
}
TSMSIMPULS* TSMSIMPULS_GETBYINDEX(int32_t slot) { return ImpulsLife::FIND(slot); }
TSMSIMPULS* TSMSIMPULS_GET(int32_t id) { return ImpulsLife::FIND(id); }

bool TSMSIMPULS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return ImpulsLife::READ(id, section, unit, file);
}

bool TSMSIMPULS_PROCESS(int32_t id) {
  TSMSIMPULS* job = TSMSIMPULS_GET(id);
  bool ok = true;
  if (job != nullptr) {
    sms_progress("SMS_IMPULS;" + std::string(job->SECTION.view()));
    ok = imp_run(*job);
    MeshModuleState& s = mesh_state();
    mesh_close(s.SMS_UNIT_DEPTH);
    mesh_close(s.SMS_UNIT_VELOC);
    mesh_close(s.SMS_UNIT_OUT);
  }
  TSMS_RELEASE();
  return ok;
}

}  // namespace qx
