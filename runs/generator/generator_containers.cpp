// The generator's module state, its initialisation and the nine containers.
#include <new>
#include <string>

#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/random.h"
#include "runs/generator/generator.h"

namespace qx::generator {

namespace {

GeneratorState g_gen;

// The units of the generator lie above this offset.
constexpr int32_t GEN_UNIT_OFFSET = 30000;

void close_channel(int32_t channel) {
  if (channel > 0) FILE_CLOSE(gen_channel_unit(channel));
}

void release_work_arrays() {
  g_gen.M_SNGL_ALLOC.clear();
  g_gen.M_SNGL_ALLOC.shrink_to_fit();
  g_gen.M_DBLE_ALLOC.clear();
  g_gen.M_DBLE_ALLOC.shrink_to_fit();
  g_gen.sngl_allocated = false;
  g_gen.dble_allocated = false;
}

// A container whose objects own parts in a second container: both
// released, then n objects and, when m is given, m parts.
template <class R, class P>
int32_t ini_with_parts(GenContainer<R>& objects, GenContainer<P>& parts, int32_t n, std::optional<int32_t> m) {
  objects.RELEASE();
  parts.RELEASE();
  const int32_t rc = objects.INI(n);
  if (rc != GEN_RC_OK || !m) return rc;
  const int32_t sub = parts.INI(*m);
  return sub < 0 ? sub : GEN_RC_OK;
}

// A part created in the first free slot, given its owner by `own`.
template <class P, class Own>
int32_t create_part(GenContainer<P>& parts, Own own) {
  const int32_t slot = parts.CREATE();
  if (slot > 0) own(*parts.GET(slot));
  return slot;
}

}  // namespace

GeneratorState& generator_state() { return g_gen; }

void generator_reset() {
  PAF_RELEASE();
  WEL_RELEASE();
  close_channel(g_gen.yearly_channel);
  release_work_arrays();
  g_gen = GeneratorState{};
}

void gen_set_test_seed(std::optional<std::pair<int64_t, int64_t>> seed) { g_gen.test_seed = seed; }

void gen_fail_allocations(int32_t pass) { g_gen.fail_after = pass; }

bool gen_allocation_fails() {
  if (g_gen.fail_after < 0) return false;
  if (g_gen.fail_after == 0) {
    g_gen.fail_after = -1;
    return true;
  }
  --g_gen.fail_after;
  return false;
}

int32_t gen_channel_unit(int32_t channel) { return GEN_UNIT_OFFSET + channel; }

int16_t gen_int16(int32_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

void gen_set_settings_file(std::string_view file) {
  const std::string_view f = trim_right_blanks(file);
  const size_t sep = f.find_last_of("/\\");
  g_gen.settings_folder = sep == std::string_view::npos ? std::string() : std::string(f.substr(0, sep + 1));
}

std::string gen_path(std::string_view name) {
  const std::string_view n = trim_right_blanks(name);
  if (n.empty() || n[0] == '/' || n[0] == '\\' || (n.size() > 1 && n[1] == ':')) return std::string(n);
  return g_gen.settings_folder + std::string(n);
}

std::string gen_text(std::string_view utf8) { return utf8_to_cp1252(utf8); }

void gen_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

void gen_progress(std::string_view text) { LOG_WRITE(text); }

// --- Generators --------------------------------------------------------------

int32_t GEN_MONTECARLO_INI(int32_t count, int32_t unit) {
  gen_progress("PreProcess - Monte-Carlo Initialisierung ...");
  g_gen.list_channel = unit;
  g_gen.yearly_channel = unit + 1;
  g_gen.wave_base = unit + 2;
  g_gen.paf_base = unit + 202;
  if (g_gen.test_seed)
    rand_seed(g_gen.test_seed->first, g_gen.test_seed->second);
  else
    RAND_INIT();
  gen_progress("PreProcess - Monte-Carlo Ini ...");
  if (GEN_INI(count) != GEN_RC_OK) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (GEN_CREATE() < 1) return 0;
  return 1;
}

int32_t GEN_INI(int32_t count) { return g_gen.GENCONT.INI(count); }
int32_t GEN_CREATE() { return g_gen.GENCONT.CREATE(GEN_RC_NO_SLOT); }
void GEN_RELEASE() { g_gen.GENCONT.RELEASE(); }
GenRecord* GEN_GET(int32_t gen) { return g_gen.GENCONT.GET(gen); }

// --- Parameters --------------------------------------------------------------

int32_t PAR_INI(int32_t n) { return g_gen.PARCONT.INI(n); }
int32_t PAR_CREATE() { return g_gen.PARCONT.CREATE(); }
void PAR_RELEASE() { g_gen.PARCONT.RELEASE(); }
ParRecord* PAR_GET(int32_t n) { return g_gen.PARCONT.GET(n); }

// --- Regressions -------------------------------------------------------------

int32_t REG_INI(int32_t n, std::optional<int32_t> m) { return ini_with_parts(g_gen.REGCONT, g_gen.REGOBJCONT, n, m); }
int32_t REG_CREATE() { return g_gen.REGCONT.CREATE(); }
void REG_RELEASE() {
  g_gen.REGCONT.RELEASE();
  REGOBJ_RELEASE();
}
RegRecord* REG_GET(int32_t n) { return g_gen.REGCONT.GET(n); }

int32_t REGOBJ_INI(int32_t n) { return g_gen.REGOBJCONT.INI(n); }
int32_t REGOBJ_CREATE(int32_t reg, int32_t position) {
  return create_part(g_gen.REGOBJCONT, [&](RegObjRecord& r) {
    r.RegNr = reg;
    r.ObjNr = position;
  });
}
void REGOBJ_RELEASE() { g_gen.REGOBJCONT.RELEASE(); }
RegObjRecord* REGOBJ_GET(int32_t slot) { return g_gen.REGOBJCONT.GET(slot); }

// --- Functions ---------------------------------------------------------------

int32_t FKT_INI(int32_t n, std::optional<int32_t> m) { return ini_with_parts(g_gen.FKTCONT, g_gen.FKTOBJCONT, n, m); }
int32_t FKT_CREATE() { return g_gen.FKTCONT.CREATE(); }
void FKT_RELEASE() {
  g_gen.FKTCONT.RELEASE();
  FKTOBJ_RELEASE();
}
FktRecord* FKT_GET(int32_t n) { return g_gen.FKTCONT.GET(n); }

int32_t FKTOBJ_INI(int32_t n) { return g_gen.FKTOBJCONT.INI(n); }
int32_t FKTOBJ_CREATE(int32_t fkt, int32_t obj) {
  return create_part(g_gen.FKTOBJCONT, [&](FktObjRecord& r) {
    r.FktNr = fkt;
    r.ObjNr = obj;
  });
}
void FKTOBJ_RELEASE() { g_gen.FKTOBJCONT.RELEASE(); }
FktObjRecord* FKTOBJ_GET(int32_t slot) { return g_gen.FKTOBJCONT.GET(slot); }

// --- Parameter-file readers --------------------------------------------------

int32_t PAF_INI(int32_t n) {
  PAF_RELEASE();
  return g_gen.PAFCONT.INI(n);
}

int32_t PAF_CREATE(int32_t base_channel) {
  const int32_t slot = g_gen.PAFCONT.CREATE();
  if (slot < 1) return 0;
  PafRecord* r = g_gen.PAFCONT.GET(slot);
  r->ReaderChannel = base_channel + slot;
  close_channel(r->ReaderChannel);
  try {
    if (gen_allocation_fails()) throw std::bad_alloc();
    r->PTRPARA.resize(PAF_MAX_COLUMNS);
  } catch (const std::bad_alloc&) {
    r->PTRPARA.clear();
    gen_error("Fehler beim Allokieren des SubPointers <PAF_CREATE>");
    return 0;
  }
  return slot;
}

void PAF_RELEASE() {
  GenContainer<PafRecord>& c = g_gen.PAFCONT;
  for (int32_t i = 1; i <= c.count(); ++i)
    if (PafRecord* r = c.GET(i)) close_channel(r->ReaderChannel);
  c.RELEASE();
}
PafRecord* PAF_GET(int32_t n) { return g_gen.PAFCONT.GET(n); }

// --- Flood waves -------------------------------------------------------------

int32_t WEL_INI(int32_t n) {
  WEL_RELEASE();
  return g_gen.WELCONT.INI(n);
}

int32_t WEL_CREATE(int32_t base_channel) {
  const int32_t slot = g_gen.WELCONT.CREATE();
  if (slot < 1) return 0;
  WelRecord* r = g_gen.WELCONT.GET(slot);
  r->OutputUnit = base_channel + slot;
  close_channel(r->OutputUnit);
  return slot;
}

void WEL_RELEASE() {
  GenContainer<WelRecord>& c = g_gen.WELCONT;
  for (int32_t i = 1; i <= c.count(); ++i)
    if (WelRecord* r = c.GET(i)) close_channel(r->OutputUnit);
  c.RELEASE();
}
WelRecord* WEL_GET(int32_t n) { return g_gen.WELCONT.GET(n); }

// --- Discharge objects -------------------------------------------------------

int32_t QMON_INI(int32_t n) {
  QMON_RELEASE();
  return g_gen.QMONCONT.INI(n);
}
int32_t QMON_CREATE() { return g_gen.QMONCONT.CREATE(); }
void QMON_RELEASE() { g_gen.QMONCONT.RELEASE(); }
QmonRecord* QMON_GET(int32_t n) { return g_gen.QMONCONT.GET(n); }
int32_t QMON_CHECKID(int32_t n) { return QMON_GET(n) ? GEN_RC_OK : GEN_RC_INVALID; }

void GEN_QMON_FREE() { QMON_RELEASE(); }
void GEN_WEL_FREE() { WEL_RELEASE(); }
void GEN_FKT_FREE() { FKT_RELEASE(); }
void GEN_REG_FREE() { REG_RELEASE(); }

}  // namespace qx::generator
