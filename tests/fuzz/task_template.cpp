// The task server's template file: the task variables of [VARIABLES], the job
// list of [JOBS] and every job's attributes, read by stand-in job types whose
// attribute table has a row of every reader kind, then run per input and over
// all inputs, ended, and shown in the HTML log.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "core/settings_file.h"
#include "fuzz_support.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_status.h"
#include "postproc/task_server/task_variables.h"

namespace {

using namespace qx;

struct Probe {
  double d = 0.0;
  float f = 1.0f;
  int32_t i = 0;
  int16_t i2 = 0;
  bool b = false;
  Text512 s;
  FixedText<16> n;
  std::array<float, 8> r4{};
  std::array<double, 8> r8{};
  std::array<int32_t, 8> i4{};
  std::array<FixedText<20>, 8> c{};
  std::array<bool, 8> ba{};
  int32_t dv = 0, fv = 0, iv = 0, i2v = 0, bv = 0, sv = 0;
  int32_t n4 = 0, n8 = 0, ni = 0, nc = 0, nb = 0;
};

constexpr JobAttribute<Probe> kRows[] = {
    {.key = "D", .kind = AttrKind::DBLE, .target = {.dble = &Probe::d, .variable = &Probe::dv}},
    {.key = "F", .kind = AttrKind::SNGL, .target = {.sngl = &Probe::f, .variable = &Probe::fv}, .default_text = "1.0",
     .limits = {.low = -1e6, .high = 1e6, .message = "F outside"}},
    {.key = "I", .kind = AttrKind::INT, .target = {.int4 = &Probe::i, .variable = &Probe::iv}, .mandatory = true},
    {.key = "I2", .kind = AttrKind::INT2, .target = {.int2 = &Probe::i2, .variable = &Probe::i2v}},
    {.key = "B", .kind = AttrKind::BOOL, .target = {.boolean = &Probe::b, .variable = &Probe::bv}, .default_text = "%1"},
    {.key = "S", .kind = AttrKind::STRING, .target = {.text = [](Probe& p) { return TextOut(p.s); }, .variable = &Probe::sv}},
    {.key = "N", .kind = AttrKind::STRING_NOVAR, .target = {.text = [](Probe& p) { return TextOut(p.n); }},
     .variable = false},
    {.key = "R4", .kind = AttrKind::R4ARR, .target = {.r4 = [](Probe& p) { return std::span<float>(p.r4); }, .count = &Probe::n4},
     .default_text = "{R}"},
    {.key = "R8", .kind = AttrKind::R8ARR, .target = {.r8 = [](Probe& p) { return std::span<double>(p.r8); }, .count = &Probe::n8},
     .default_text = "{R}"},
    {.key = "I4", .kind = AttrKind::I4ARR,
     .target = {.i4 = [](Probe& p) { return std::span<int32_t>(p.i4); }, .count = &Probe::ni}, .default_text = "{R}"},
    {.key = "C", .kind = AttrKind::CARR,
     .target = {.texts = [](Probe& p) { return TextArrayOut(std::span<FixedText<20>>(p.c)); }, .count = &Probe::nc},
     .default_text = "{R}"},
    {.key = "BA", .kind = AttrKind::BARR, .target = {.b = [](Probe& p) { return std::span<bool>(p.ba); }, .count = &Probe::nb},
     .default_text = "{R}", .limits = {.max_rows = 4}},
};
static_assert(job_attributes_valid<Probe>(kRows));

constexpr JobContainerTexts kTexts = {"PROBE", "PROBE ini", "PROBE full", "PROBE missing"};

struct ProbeModule {
  std::vector<JobContainer<Probe>> jobs = std::vector<JobContainer<Probe>>(JOB_TYPE_COUNT, JobContainer<Probe>(kTexts));
};
ProbeModule g_probe;

template <int K>
bool probe_ini(int32_t n) {
  return g_probe.jobs[K - 1].INI(n);
}
template <int K>
int32_t probe_create() {
  return g_probe.jobs[K - 1].CREATE();
}
template <int K>
bool probe_read(int32_t slot, std::string_view section, int32_t unit, std::string_view file) {
  Probe* p = g_probe.jobs[K - 1].GET(slot);
  return p != nullptr && read_job_attributes<Probe>(kRows, *p, unit, section, file);
}
template <int K>
bool probe_process(int32_t slot, const JobCall& call) {
  const Probe* p = g_probe.jobs[K - 1].GET(slot);
  if (p == nullptr) return false;
  // Every value as the job takes it, through the variables a job may name.
  const double sum = attr_dble(p->d, p->dv) + attr_sngl(p->f, p->fv) + attr_int(p->i, p->iv) +
                     attr_int2(p->i2, p->i2v) + (attr_bool(p->b, p->bv) ? 1.0 : 0.0) +
                     static_cast<double>(attr_string(p->s.view(), p->sv).len()) + call.first;
  return sum == sum;
}
void probe_terminate() {}

template <int K>
void probe_row(JobTypeTable& t) {
  *t.row(K) = {probe_ini<K>, probe_create<K>, probe_read<K>, probe_process<K>, probe_terminate, nullptr};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::reset_modules();
  g_probe = ProbeModule{};
  // Every row but the class matrix's, which stays a job type not built.
  [&]<size_t... I>(std::index_sequence<I...>) { (probe_row<static_cast<int>(I + 1)>(job_type_table()), ...); }(
      std::make_index_sequence<JOB_TYPE_COUNT>{});
  *job_type_table().row(28) = JobTypeOps{};

  const std::string path = fuzz::write_file("fuzz.tpl", fuzz::as_text(data, size));
  LOG_INIT();
  int32_t log_unit = 9;
  LOG_OPEN(log_unit, fuzz::folder() + "tasksrv.fuzz.tpl.log", "TASK-SERVER 2.1.2");
  constexpr int32_t unit = 12;
  if (FILE_OPEN_TEXT(unit, path, 1) == 1) {
    // The task start's part: the variables, their count bounded by the lines.
    int32_t status = 0;
    int32_t n = INI_GET_INT(unit, path, "VARIABLES", "CountVariables", 0, status);
    if (status < 0 || n > static_cast<int64_t>(unit_line_count(unit))) n = 0;
    if (TVARIA_INI(n)) {
      for (int32_t k = 1; k <= n; ++k) TVARIA_READ(TVARIA_CREATE(), unit, path, "VARIABLES", "CountVariables");
    }
    TaskServerState& s = tasksrv_state();
    s.M_CTEMPLATE = "JOBS";
    s.M_IINPUTN = 2;
    s.M_IINPUTFIRST = 1;
    s.M_IINPUTLAST = 2;
    if (TASK_JOB_ALLOCATE(unit, path)) {
      for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) {
        TASK_JOB_PROCESS(0, j, 1);
        TASK_JOB_PROCESS(1, j, 0);
      }
    }
    for (int32_t j = 1; j <= s.M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
    TASK_JOBLIST_TERMINATE();
  }
  FILE_CLOSE(unit);
  LOG_CLOSE();
  TaskServerState& s = tasksrv_state();
  s.M_CTASKFILENAME = "fuzz.tpl";
  s.M_LCREATEHTMLLOG = true;
  s.M_CTASKHTMLLOGENTRIES = "*|ERROR|WARNING";
  s.M_CTASKHTMLLOGPATH = fuzz::folder();
  TASK_WRITE_HTMLLOG();
  fuzz::finish();
  return 0;
}
