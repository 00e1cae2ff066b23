#include "elements/soil/soil_types.h"

#include <algorithm>
#include <new>

#include "core/messages.h"

namespace qx {

SoilState soil_state_detail::state;  // the module's one state

namespace {

SoilState& g_soil = soil_state_detail::state;

template <class Record>
int32_t new_slot(ObjectContainer<Record>& cont, std::string_view kind) {
  const int32_t slot = cont.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kind, "    ", cont.capacity());
  return slot;
}

// A fresh record in the slot, its identifier filed when it is the first.
template <class Record>
Record* create_in(ObjectContainer<Record>& cont, std::unordered_map<int32_t, int32_t>& first, int32_t slot,
                  int32_t id, std::string_view kind) {
  Record* r = cont.CREATE(slot);
  if (r == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, kind, "    ", cont.capacity());
    return nullptr;
  }
  r->ID = id;
  auto [it, inserted] = first.try_emplace(id, slot);
  if (!inserted && slot < it->second) it->second = slot;
  return r;
}

int32_t index_of(const std::unordered_map<int32_t, int32_t>& first, int32_t id) {
  const auto it = first.find(id);
  return it == first.end() ? 0 : it->second;
}

template <class Record>
bool allocate(ObjectContainer<Record>& cont, std::unordered_map<int32_t, int32_t>* first, int32_t n,
              std::string_view kind) {
  if (first != nullptr) first->clear();
  if (!cont.ALLOCATE(std::max(n, 0), kind)) return false;
  if (first == nullptr) return true;
  try {
    first->reserve(static_cast<size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    cont.FREE();
    MSG_ERROR(MSG_NO_MEMORY, kind, "    ", n);
    return false;
  }
  return true;
}

}  // namespace

SoilState& soil_state() { return g_soil; }
void soil_reset() { g_soil = SoilState(); }

bool BOA_ALLOCATE(int32_t n) { return allocate(g_soil.BOACONT, &g_soil.boa_first, n, "BOA "); }
bool BOD_ALLOCATE(int32_t n) { return allocate(g_soil.BODCONT, &g_soil.bod_first, n, "BOD "); }
bool LNZ_ALLOCATE(int32_t n) { return allocate(g_soil.LNZCONT, &g_soil.lnz_first, n, "LNZ "); }
bool BODSCH_ALLOCATE(int32_t n) { return allocate(g_soil.BODSCHCONT, nullptr, n, "BSCH"); }

int32_t BOA_NEWID() { return new_slot(g_soil.BOACONT, "BOA "); }
int32_t BOD_NEWID() { return new_slot(g_soil.BODCONT, "BOD "); }
int32_t LNZ_NEWID() { return new_slot(g_soil.LNZCONT, "LNZ "); }

bool BOA_CREATE(int32_t slot, int32_t id, std::string_view texture, int32_t bd, int32_t boart, float wp, float fk,
                float gpv, float kf, float maxinf, float maxkap) {
  BOA_RECORD* r = create_in(g_soil.BOACONT, g_soil.boa_first, slot, id, "BOA ");
  if (r == nullptr) return false;
  r->TEXTURE = texture;
  r->BD = bd;
  r->BOART = boart;
  r->WP = wp;
  r->FK = fk;
  r->GPV = gpv;
  r->KF = kf;
  r->MAXINF = maxinf;
  r->MAXKAP = maxkap;
  return true;
}

bool BOD_CREATE(int32_t slot, int32_t id, int32_t m, std::span<const double> dicke, std::span<const int32_t> boaid) {
  BOD_RECORD* r = create_in(g_soil.BODCONT, g_soil.bod_first, slot, id, "BOD ");
  if (r == nullptr) return false;
  const size_t n = std::min({static_cast<size_t>(std::clamp(m, 0, BOD_MAX_LAYERS)), dicke.size(), boaid.size()});
  r->NSCHICHT = m;
  for (size_t k = 0; k < n; ++k) {
    r->DICKE[k] = dicke[k];
    r->BOAID[k] = boaid[k];
  }
  return true;
}

bool LNZ_CREATE(int32_t slot, int32_t id, double we, double bedgrad, int32_t bedgrad_jgg, double lai, int32_t lai_jgg,
                double versiegelung, double kst, int32_t bd_shift, int32_t faktor1_jgg, int32_t faktor2_jgg,
                double ptaw, int32_t we_jgg, double lnzwert14, double lnzwert15) {
  LNZ_RECORD* r = create_in(g_soil.LNZCONT, g_soil.lnz_first, slot, id, "LNZ ");
  if (r == nullptr) return false;
  r->WE = static_cast<float>(we);
  r->WE_AKT = r->WE;
  r->BEDGRAD = static_cast<float>(bedgrad);
  r->BEDGRAD_JGG = bedgrad_jgg;
  r->LAI = static_cast<float>(lai);
  r->LAI_JGG = lai_jgg;
  r->VERSIEGELUNG = static_cast<float>(versiegelung);
  r->KST = kst > 0.0 ? static_cast<float>(kst) : 7.0f;
  r->BD_SHIFT = bd_shift;
  r->FAKTOR1_JGG = faktor1_jgg;
  r->FAKTOR2_JGG = faktor2_jgg;
  r->PTAW = static_cast<float>(std::clamp(ptaw, 0.05, 1.0));
  r->WE_JGG = we_jgg;
  r->LNZWERT14 = static_cast<float>(lnzwert14);
  r->LNZWERT15 = static_cast<float>(lnzwert15);
  return true;
}

RecordArena& hydrotope_record_arena() {
  // Made once and never destroyed: records in containers of static
  // lifetime give their memory back to it at the program's end.
  static RecordArena* arena = new RecordArena(size_t{2} << 20);
  return *arena;
}

const BfFunctionTables& bf_no_functions() {
  // Made once and never destroyed, like the arena.
  static const BfFunctionTables* none = [] {
    auto* t = new BfFunctionTables();
    t->views = StorageTables::block(t->X[0].data(), t->Y[0].data(), t->M[0].data(), BF_NSTZ_MAX, BF_NFKT);
    return t;
  }();
  return *none;
}

void* BODSCH_RECORD::operator new(size_t bytes) {
  void* p = hydrotope_record_arena().allocate(bytes, alignof(BODSCH_RECORD));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void BODSCH_RECORD::operator delete(void* p) noexcept { hydrotope_record_arena().release(p); }

int32_t BODSCH_FIND(int32_t hydrotope, int32_t layer) {
  auto& cont = g_soil.BODSCHCONT;
  const int32_t slot = cont.capacity() > 0 ? cont.NEWID() : 0;
  if (slot == 0) {
    MSG_ERROR(MSG_NO_MEMORY, "BSCH", "    ", cont.capacity());
    return 0;
  }
  std::unique_ptr<BODSCH_RECORD> obj;
  try {
    obj = std::make_unique<BODSCH_RECORD>();
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, "BSCH", "    ", 0);
    return 0;  // the slot stays marked
  }
  obj->SKALY_BASIC.fill(1.0);
  obj->hydrotope = hydrotope;
  obj->layer = layer;
  obj->ISRECALC = true;
  std::fill_n(obj->SKALY_CALC.begin(), 12, 0.0);
  obj->ISSETFKT.fill(false);
  *cont.CREATE(slot) = std::move(obj);
  return slot;
}


bool BOA_EXISTS(int32_t id) { return index_of(g_soil.boa_first, id) > 0; }
bool BOD_EXISTS(int32_t id) { return index_of(g_soil.bod_first, id) > 0; }
bool LNZ_EXISTS(int32_t id) { return index_of(g_soil.lnz_first, id) > 0; }
int32_t BOA_INDEX(int32_t id) { return index_of(g_soil.boa_first, id); }
int32_t BOD_INDEX(int32_t id) { return index_of(g_soil.bod_first, id); }
int32_t LNZ_INDEX(int32_t id) { return index_of(g_soil.lnz_first, id); }

const BOA_RECORD* BOA_BYINDEX(int32_t position) {
  return position <= g_soil.BOACONT.count() ? g_soil.BOACONT.GET(position) : nullptr;
}
const BOD_RECORD* BOD_BYINDEX(int32_t position) {
  return position <= g_soil.BODCONT.count() ? g_soil.BODCONT.GET(position) : nullptr;
}
LNZ_RECORD* LNZ_BYINDEX(int32_t position) {
  return position <= g_soil.LNZCONT.count() ? g_soil.LNZCONT.GET(position) : nullptr;
}

double BF_CONST_0_3() { return static_cast<double>(0.3f); }
float BF_CONST_1() { return 1.0f; }

void BF_FREE() {
  g_soil.BOACONT.FREE();
  g_soil.boa_first.clear();
  g_soil.BODCONT.FREE();
  g_soil.bod_first.clear();
  g_soil.LNZCONT.FREE();
  g_soil.lnz_first.clear();
  g_soil.BODSCHCONT.FREE();
  g_soil.initialised = false;
}

}  // namespace qx
