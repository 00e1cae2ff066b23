// The inflow elements' records and containers: the held lines of the file,
// allocation, creation, the scenario marks, the forecast table, queries
// and release.
#include "elements/inflow/inflow.h"

#include <algorithm>
#include <new>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/inflow/inflow_quality_ops.h"

namespace qx {

namespace {

InflowState g_ein;            // the module's one state
InflowQualityOps g_quality;   // the quality module's operations

}  // namespace

InflowState& inflow_state() { return g_ein; }
void inflow_reset() { g_ein = InflowState{}; }
InflowQualityOps& inflow_quality_ops() { return g_quality; }
void inflow_quality_ops_reset() { g_quality = InflowQualityOps{}; }

void EIN_READ_DATASET(int32_t unit) {
  if (!unit_is_connected(unit)) return;
  unit_rewind(unit);
  const size_t n = unit_line_count(unit);
  if (n == 0) return;
  try {
    std::vector<std::string> lines;
    lines.reserve(n);
    for (size_t i = 0; i < n; ++i) lines.emplace_back(unit_line(unit, i).substr(0, EIN_LINE_LENGTH));
    g_ein.EIN_DATASET = std::move(lines);
  } catch (const std::bad_alloc&) {
    g_ein.error = MSG_ERROR(MSG_NO_MEMORY, EIN_KIND_TEXT, "    ", 0);
    return;
  }
  g_ein.index_built = false;
  unit_rewind(unit);
}

void EIN_FREE_DATASET() {
  g_ein.EIN_DATASET.clear();
  g_ein.EIN_DATASET.shrink_to_fit();
  g_ein.first_line.clear();
  g_ein.index_built = false;
  g_ein.line_ptr = 0;
}

bool EIN_ALLOCATE(int32_t n) {
  InflowState& s = g_ein;
  s.n = std::max(n, 0);
  s.nrec = 0;
  if (n < 1) return true;
  // The container writes message 50 itself when it cannot be sized.
  if (!s.EINCONT.ALLOCATE(n, EIN_KIND_TEXT)) {
    s.error = true;
    return false;
  }
  return true;
}

int32_t EIN_CREATE() {
  InflowState& s = g_ein;
  const int32_t i = s.EINCONT.NEWID();
  if (i < 1) {
    s.error = MSG_ERROR(MSG_NO_MEMORY, EIN_KIND_TEXT, "    ", s.n);
    return 0;
  }
  EIN_RECORD* r = nullptr;
  try {
    r = s.EINCONT.CREATE(i);
  } catch (const std::bad_alloc&) {
    r = nullptr;
  }
  if (r == nullptr) {
    // A slot without its record is no element: the slot is given back.
    s.EINCONT.release(i);
    s.error = MSG_ERROR(MSG_NO_MEMORY, EIN_KIND_TEXT, "    ", 0);
    return 0;
  }
  return i;
}

void EIN_FREE() {
  const bool flag = g_ein.out_flag;
  const int32_t slot = g_ein.state_slot;
  g_ein = InflowState{};
  // The result flag and slot are the job's.
  g_ein.out_flag = flag;
  g_ein.state_slot = slot;
}

EIN_RECORD* EIN_GET(int32_t i) { return g_ein.EINCONT.GET(i); }

int32_t EIN_SETSCE(int32_t i, std::string_view key, bool value) {
  EIN_RECORD* r = i >= 1 && i <= g_ein.nrec ? EIN_GET(i) : nullptr;
  if (r == nullptr || trim_right_blanks(key) != "IsSCE") return -1;
  r->IsSCE = value;
  return 1;
}

int32_t EIN_SETSCEID(int32_t i, std::string_view key, int32_t value) {
  EIN_RECORD* r = i >= 1 && i <= g_ein.nrec ? EIN_GET(i) : nullptr;
  if (r == nullptr || trim_right_blanks(key) != "SCEID") return -1;
  r->SCEID = value;
  return 1;
}

int32_t EIN_PROG_ALLOCATE(int32_t m) {
  InflowState& s = g_ein;
  if (s.n < 1 || m < 0 || m > EIN_PROG_MAX) return 0;
  s.EIN_PROG_Q_SNGLALLOC.clear();
  s.prog_allocated = false;
  try {
    s.EIN_PROG_Q_SNGLALLOC.assign(static_cast<size_t>(m + 1) * static_cast<size_t>(s.n), 0.0f);
  } catch (const std::bad_alloc&) {
    s.error = MSG_ERROR(MSG_NO_MEMORY, "PEIN", "    ", 0);
    return 0;
  }
  s.prog_rows = m + 1;
  s.prog_allocated = true;
  return 1;
}

bool EIN_SETPROGVALUES(int32_t i, int32_t m, std::span<const float> values) {
  InflowState& s = g_ein;
  EIN_RECORD* r = EIN_GET(i);
  if (m > EIN_PROG_MAX) return false;
  if (r == nullptr || m < 0 || !s.prog_allocated || m > s.prog_rows || i > s.n ||
      values.size() < static_cast<size_t>(m))
    return false;
  float qmax = 0.0f;
  const size_t column = static_cast<size_t>(i - 1) * static_cast<size_t>(s.prog_rows);
  for (size_t k = 0; k < static_cast<size_t>(m); ++k) {
    s.EIN_PROG_Q_SNGLALLOC[column + k] = values[k];
    qmax = std::max(qmax, values[k]);
  }
  r->NPROG = m;
  r->QMAX = qmax;
  return true;
}

void EIN_SETQMAX(int32_t i, float q) {
  if (EIN_RECORD* r = EIN_GET(i)) r->QMAX = q;
}
float EIN_GETQMAX(int32_t i) {
  const EIN_RECORD* r = EIN_GET(i);
  return r != nullptr ? r->QMAX : 0.0f;
}
int32_t EIN_GETDATEIID(int32_t i) {
  const EIN_RECORD* r = EIN_GET(i);
  return r != nullptr ? r->DATEIID : 0;
}
void EIN_SETQ(int32_t i, float q) {
  if (EIN_RECORD* r = EIN_GET(i)) r->QEIN[0] = q;
}

void EIN_SETPARAMS(int32_t i, int32_t jgg, int32_t wgg, int32_t dateiid, float factor) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return;
  r->QM = 1.0f;
  r->JGG = jgg;
  r->WGG = wgg;
  r->DATEIID = dateiid;
  r->FAKTOR = factor;
}

void EIN_SETWAVE(int32_t i, const EinWave& w) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return;
  r->WAVETYPE = w.type;
  r->WAVEP1 = w.p1;
  r->WAVEP2 = w.p2;
  r->WAVEP3 = w.p3;
  r->WAVEP4 = w.p4;
  r->WAVEP5 = w.p5;
  r->WAVEP6 = w.p6;
  r->WAVEDUR = w.duration;
  r->WAVEQFAK = w.q_percent / 100.0f;
  r->WAVETFAK = w.t_percent / 100.0f;
  r->WAVESTART = w.start;
  r->PROGV2 = w.progv2;
  r->QBASE = w.qbase;
  r->PROGSTART = w.prog_start;
  r->PROGEND = w.prog_end;
  r->IsPROG = true;
}

int32_t EIN_KEYSLOT(std::string_view key) {
  return trim_right_blanks(key) == "1AB" ? g_ein.state_slot : 0;
}

FixedText<4> EIN_GETKEY(int32_t i) {
  const EIN_RECORD* r = i >= 1 && i <= g_ein.nrec ? EIN_GET(i) : nullptr;
  return r != nullptr ? r->KENSYS : FixedText<4>();
}

int32_t EIN_FIND(std::string_view key) {
  const std::string_view k = trim_right_blanks(key);
  for (int32_t i = 1; i <= g_ein.EINCONT.capacity(); ++i) {
    const EIN_RECORD* r = EIN_GET(i);
    if (r != nullptr && r->KENSYS.view() == k) return i;
  }
  return 0;
}

bool EIN_EXISTS(std::string_view key) { return EIN_FIND(key) > 0; }

EIN_RECORD* EIN_GETBYKEY(std::string_view key) {
  const int32_t i = EIN_FIND(key);
  return i > 0 ? EIN_GET(i) : nullptr;
}

bool EIN_IDEXISTS(int32_t id) { return id >= 1 && g_ein.EINCONT.ID(id) == id; }

}  // namespace qx
