// The hydrotope containers, their slots and release, the upstream order
// and the calibration settings of the hydrotopes.
#include <cmath>
#include <new>
#include <optional>
#include <string>

#include "core/calibration_file.h"
#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_types.h"

namespace qx {

HydrotopeState hydrotope_state_detail::state;

namespace {

// A reference to the one state object. hydrotope_reset assigns into that object, so this reference
// and those handed out by hydrotope_state stay valid.
HydrotopeState& g_efl = hydrotope_state_detail::state;

constexpr std::string_view BLANK4 = "    ";

// The return value of MSG_ERROR decides the status: -1 when it is true, else 0. Whatever status
// stood before is overwritten.
void no_memory(std::string_view kind) { g_efl.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, kind, BLANK4, 0) ? -1 : 0; }

// The first free slot of a container, marked; 0 after message 50.
template <class C>
int32_t new_slot(C& c, std::string_view kind) {
  // A container without capacity is not asked for a slot. Both ways of getting none end in the
  // same message and a result of 0.
  const int32_t slot = c.capacity() < 1 ? 0 : c.NEWID();
  if (slot < 1) no_memory(kind);
  return slot;
}

bool make_catchment_arrays(int32_t ncatch) {
  HydrotopeState& s = g_efl;
  const size_t n = static_cast<size_t>(std::max(ncatch, 0));
  try {
    for (std::vector<float>* a : {&s.EFL_EZG_AE_HA, &s.EFL_NAT_RATIO, &s.EFL_INT1_RATIO, &s.EFL_INT2_RATIO,
                                  &s.EFL_BAS1_RATIO, &s.EFL_BAS2_RATIO, &s.EFL_BAS2_FRACTION})
      a->assign(n, 0.0f);
    // The two slot arrays are one entry longer than the factor arrays: 3 catchments give 3 factors
    // each, but 4 entries here.
    s.first_slot.assign(n + 1, 0);
    s.slot_count.assign(n + 1, 0);
  } catch (const std::bad_alloc&) {
    no_memory("EFL");
    return false;
  }
  return true;
}

// Both EFL_ALLOCATE forms end here, with EFL_NMAX already holding the final record count. The
// records come first, then the catchment arrays, the calibration and last the soil types, whose
// number follows from EFL_NMAX.
bool allocate_records(int32_t ncatch, int32_t unit) {
  HydrotopeState& s = g_efl;
  if (s.EFLCONT.allocated()) {
    // Made before and not released: the arrays cannot be made again.
    no_memory("EFL ");
    return false;
  }
  if (!s.EFLCONT.ALLOCATE(std::max(s.EFL_NMAX, 0), "EFL ")) {
    s.EFL_STATUS = -1;
    return false;
  }
  make_catchment_arrays(ncatch);
  // Builds its file name from the system settings, so EFL_SETSYSTEM has to run before any
  // allocation.
  EFL_READKAL(unit);
  return BODSCH_ALLOCATE(BODSCH_PER_HYDROTOPE * std::max(s.EFL_NMAX, 0));
}

}  // namespace

HydrotopeState& hydrotope_state() { return g_efl; }
// Also clears the system path and name, which must be set again before the next allocation.
void hydrotope_reset() { g_efl = HydrotopeState{}; }
void EFL_SETSYSTEM(const EflSystem& s) { g_efl.sys = s; }

bool EFL_ALLOCATE(int32_t nhru, int32_t ncatch, int32_t unit) {
  // Summed in 64 bits, since two large int32_t counts could overflow: 2,000,000,000 + 500,000,000
  // does not fit in 32. Negative counts are taken as 0.
  const int64_t n = static_cast<int64_t>(std::max(nhru, 0)) + std::max(ncatch, 0);
  g_efl.EFL_NMAX = n > OBJECT_CONTAINER_MAX ? -1 : static_cast<int32_t>(n);
  if (g_efl.EFL_NMAX < 0) {
    g_efl.EFL_NMAX = 0;
    no_memory("EFL ");
    return false;
  }
  return allocate_records(ncatch, unit);
}

// This form starts from the count given to EFL_SETCOUNT and adds one record per catchment: a count
// of 10 with 3 catchments makes 13. A count of 0 stays 0, and the container is then made for no
// records.
bool EFL_ALLOCATE(int32_t ncatch, int32_t unit) {
  if (g_efl.EFL_NMAX > 0) {
    const int64_t n = static_cast<int64_t>(g_efl.EFL_NMAX) + std::max(ncatch, 0);
    if (n > OBJECT_CONTAINER_MAX) {
      no_memory("EFL ");
      return false;
    }
    g_efl.EFL_NMAX = static_cast<int32_t>(n);
  }
  return allocate_records(ncatch, unit);
}

bool EFLSET_ALLOCATE(int32_t n) {
  // The count is stored as given, while the container gets at least 0.
  g_efl.EFLSET_NMAX = n;
  if (!g_efl.EFLSETCONT.ALLOCATE(std::max(n, 0), "EFL Settings ")) {
    g_efl.EFL_STATUS = -1;
    return false;
  }
  return true;
}

bool EFLM_ALLOCATE(int32_t n) {
  g_efl.EFLM_NMAX = n;
  if (!g_efl.EFLMCONT.ALLOCATE(std::max(n, 0), "EFLm")) {
    g_efl.EFL_STATUS = -1;
    return false;
  }
  return true;
}

void EFL_SETCOUNT(int32_t n) { g_efl.EFL_NMAX = n; }
int32_t EFL_GETCOUNT() { return g_efl.EFL_NMAX; }

// Records live in the arena, so every form of new and delete of this class has to go through it.
// This form must throw, because a plain new may not return null; the nothrow form below passes the
// null on.
void* EFL_RECORD::operator new(size_t bytes) {
  void* p = hydrotope_record_arena().allocate(bytes, alignof(EFL_RECORD));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* EFL_RECORD::operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return hydrotope_record_arena().allocate(bytes, alignof(EFL_RECORD));
}
void EFL_RECORD::operator delete(void* p) noexcept { hydrotope_record_arena().release(p); }
// The language calls this form when a constructor throws inside a nothrow new, which returns the
// memory to the arena.
void EFL_RECORD::operator delete(void* p, const std::nothrow_t&) noexcept { hydrotope_record_arena().release(p); }

int32_t EFL_NEWID() { return new_slot(g_efl.EFLCONT, "EFL "); }
int32_t EFLSET_NEWID() { return new_slot(g_efl.EFLSETCONT, "EFL SEttings"); }
int32_t EFLM_NEWID() { return new_slot(g_efl.EFLMCONT, "EFLm"); }

int32_t EFL_N() { return g_efl.EFLCONT.count(); }


// Slots count from 1. Callers such as channel_losses pass a record's settings number unchecked and
// rely on the null for 0 or a number out of range.
EFLSET_RECORD* EFLSET_GET(int32_t i) {
  if (i < 1 || i > g_efl.EFLSETCONT.count()) return nullptr;
  return g_efl.EFLSETCONT.GET(i);
}

EFLM_RECORD* EFLM_GET(int32_t i) {
  if (i < 1 || i > g_efl.EFLMCONT.count()) return nullptr;
  return g_efl.EFLMCONT.GET(i);
}

// Turns a hydrotope number (IEFL) into its slot by a linear search. Of several records with the
// same number the lowest slot wins; 0 means not found, and empty slots are passed over.
int32_t EFL_FIND(int32_t id) {
  for (int32_t i = 1; i <= EFL_N(); ++i)
    if (const EFL_RECORD* r = EFL_GET(i); r && r->IEFL == id) return i;
  return 0;
}

// Returns 1 on success and -8 on failure, so test the sign and not for zero. The record keeps its
// own slot number in ISLOT.
int32_t EFLM_CREATE(int32_t slot) {
  EFLM_RECORD* r = g_efl.EFLMCONT.CREATE(slot);
  if (!r) {
    no_memory("EFLm");
    return -8;
  }
  r->ISLOT = slot;
  return 1;
}

void EFL_FREE() {
  HydrotopeState& s = g_efl;
  // The crop-water and irrigation objects belong to the irrigation module.
  for (int32_t i = 1; i <= EFL_N(); ++i)
    if (EFL_RECORD* r = EFL_GET(i)) {
      // Has to happen before FREE, while the records still exist, so that they go without their
      // links to objects they do not own.
      r->PTRCWR.clear();
      r->IRRPTR = nullptr;
    }
  s.EFLCONT.FREE();
  s.EFL_NMAX = 0;
  // Zeroed at unchanged length: an index by catchment stays in range but finds no slots. The
  // catchment factors and the calibration are left as they are.
  s.first_slot.assign(s.first_slot.size(), 0);
  s.slot_count.assign(s.slot_count.size(), 0);
}

void EFLM_FREE() {
  g_efl.EFLMCONT.FREE();
  g_efl.EFLM_NMAX = 0;
}

float EFL_VERSIONVALUE() { return 1.2f; }

// A selection sort by bottom level, lowest first, returning IEFL numbers. Bottoms of 12, 8 and 10
// give the second, third and first entry; places beyond NUPSTREAM stay 0.
std::array<int32_t, EFL_MAXUP> EFL_SORTUPSTREAM(const EFL_RECORD& hru) {
  std::array<int32_t, EFL_MAXUP> out{};
  std::array<bool, EFL_MAXUP> used{};
  const int32_t k = std::clamp(hru.NUPSTREAM, 0, EFL_MAXUP);
  for (int32_t placed = 0; placed < k; ++placed) {
    int32_t pick = -1;
    float lowest = 99999.0f;
    for (int32_t j = 0; j < k; ++j) {
      if (used[static_cast<size_t>(j)]) continue;
      const EFL_RECORD* u = EFL_GET(hru.UPSTREAMHRU[static_cast<size_t>(j)]);
      // A missing record gets NaN, for which every comparison is false. It is thus not picked here
      // and falls to the list-order rule below.
      const float z = u ? u->ZBOTTOM : NAN;
      // With <= the later of two equal levels is picked first: entries A and B, both at 8, come
      // out as B, A.
      if (z <= lowest) {
        lowest = z;
        pick = j;
      }
    }
    // Levels not below the bound (or not numbers) follow in list order.
    if (pick < 0)
      for (int32_t j = 0; j < k && pick < 0; ++j)
        if (!used[static_cast<size_t>(j)]) pick = j;
    // pick is valid here, since fewer than k entries are used whenever the loop runs.
    used[static_cast<size_t>(pick)] = true;
    const EFL_RECORD* u = EFL_GET(hru.UPSTREAMHRU[static_cast<size_t>(pick)]);
    // An entry without a record keeps its number from the list, so no upstream entry is lost.
    out[static_cast<size_t>(placed)] = u ? u->IEFL : hru.UPSTREAMHRU[static_cast<size_t>(pick)];
  }
  return out;
}

// --- Calibration -------------------------------------------------------------

namespace {

// A value of the calibration file that cannot be used: the WARNING line
// (the entry value is kept).
void report_calibration(std::string_view file, std::string_view section, std::string_view key,
                        CalibrationFault fault, std::string_view reason) {
  // A refused value brings its own reason from kal.refuse; any other fault gets the fixed text.
  const std::string_view why =
      fault == CalibrationFault::refused ? reason : "the value cannot be read as a number; the default is kept";
  LOG_WRITE("Calibration file " + std::string(file) + ", section [" + std::string(section) + "], key " +
                std::string(key) + ": " + std::string(why),
            LOG_KIND_WARNING());
}

void log_f(std::string_view label, float v) { LOG_WRITE(calibration_log_text(label, static_cast<double>(v))); }

void log_i(std::string_view label, int32_t v, int w) { LOG_WRITE(calibration_log_text(label, v, w)); }

}  // namespace

void EFL_READKAL(int32_t /*unit*/) {
  EflCalibration& c = g_efl.cal;
  // Defaults are set before the file is touched, so the early return without a file leaves usable
  // values.
  c.EFL_AGGREGATEALL = false;
  c.EFL_LNZDELTAPROZ = 0.0;
  c.EFL_KFTOLERANCE = 0.0f;
  c.EFL_AEMINPROZ = 0.0f;
  c.EFL_FACTORCHANNELWIDTH = 0.1f;
  c.EFL_MINSLOPE = 1.0e-5f;
  c.EFL_FACTORBF0 = c.EFL_FACTORWP = c.EFL_FACTORNFK = c.EFL_FACTORLK = 1.0f;
  c.EFL_SOILTYPESHIFT = c.EFL_SOILDENSITYSHIFT = 0;

  const std::string name = g_efl.sys.path + g_efl.sys.system + ".KAL";
  // A unit that is already connected is read as it stands and not opened again. It is closed at
  // the end in either case.
  if (!unit_is_connected(CALIBRATION_UNIT) && !calibration_open(name)) {
    calibration_close();
    return;
  }
  CalibrationReader kal(g_efl.sys.system + ".KAL", report_calibration);
  constexpr std::string_view EZG = "EZG", BFK = "BFKALIB";

  if (auto v = kal.value<int32_t>(EZG, "EFL_AggregationAll"); v && *v > 0) {
    c.EFL_AGGREGATEALL = true;
    log_i("Calibration - HRU aggregate all:", -1, 5);
  }
  if (auto v = kal.value<double>(EZG, "EZG_LnzDeltaProz")) {
    c.EFL_LNZDELTAPROZ = *v;
    log_f("Calibration - Deviation land use [%]:", static_cast<float>(*v));
  }
  if (auto v = kal.value<float>(EZG, "KF_Toleranz_mmh")) {
    c.EFL_KFTOLERANCE = *v;
    log_f("Calibration - kf Tolerance [%]:", *v);
  }
  if (auto v = kal.value<float>(EZG, "EFL_AeMinProz")) {
    c.EFL_AEMINPROZ = *v;
    log_f("Calibration - HRU min. Ae for aggregation [%]:", *v);
  }
  // Width factors that leave the flow path without area, and a slope not
  // above 0, would divide by zero in the rating tables and the surface flow.
  if (auto v = kal.value<float>(EZG, "EFL_FactorChannelWidth")) {
    // Written as a negation so that NaN is refused as well. A bottom factor of exactly 0 is
    // allowed, unlike the top width below.
    if (!(*v >= 0.0f)) {
      kal.refuse(EZG, "EFL_FactorChannelWidth", "a bottom-width factor below 0 is refused; the default is kept");
    } else {
      c.EFL_FACTORCHANNELWIDTH = *v;
      log_f("Calibration - Factor Channel Bottom Width [-]:", *v);
    }
  }
  if (auto v = kal.value<float>(EZG, "EFL_FactorChannelMaxWidth")) {
    if (!(*v > 0.0f)) {
      kal.refuse(EZG, "EFL_FactorChannelMaxWidth", "a top-width factor not above 0 is refused; the default is kept");
    } else {
      c.EFL_FACTORCHANNELMAXWIDTH = *v;
      log_f("Calibration - Factor Channel Max Width [-]:", *v);
    }
  }
  if (auto v = kal.value<float>(EZG, "EFL_MinSlope")) {
    // EFL_SURFACEFLOW uses this as the floor of a slope whose root it divides by, hence strictly
    // above 0.
    if (!(*v > 0.0f)) {
      kal.refuse(EZG, "EFL_MinSlope", "a minimum slope not above 0 is refused; the default is kept");
    } else {
      c.EFL_MINSLOPE = *v;
      log_f("Calibration - Minimum slope for surface flow [-]:", *v);
    }
  }
  if (auto v = kal.value<float>(EZG, "EFL_FactorETP")) {
    c.EFL_FACTORETP = *v;
    log_f("Calibration - Factor Evaporation [-]:", *v);
  }
  const auto factor = [&](std::string_view key, std::string_view label, float& target) {
    if (auto v = kal.value<float>(BFK, key)) {
      // A factor not above 0, or NaN, becomes 1 without a warning: -0.5 gives 1, 1.2 stays 1.2.
      // The log shows the value in use, not the one read.
      target = *v > 0.0f ? *v : 1.0f;
      log_f(label, target);
    }
  };
  factor("BF0", "Calibration - Factor Initial Soil Moisture:", c.EFL_FACTORBF0);
  factor("WP", "Calibration - Factor Wilting Point:", c.EFL_FACTORWP);
  factor("NFK", "Calibration - Factor Available Water Content:", c.EFL_FACTORNFK);
  factor("LK", "Calibration - Factor Drainable Water Capacity:", c.EFL_FACTORLK);
  if (auto v = kal.value<int32_t>(BFK, "SoilTypeShift")) {
    // Out-of-range shifts are cut to the limit and not refused: 4 becomes 2, and the log shows 2.
    // The density shift below works alike, with -7 becoming -5.
    c.EFL_SOILTYPESHIFT = std::clamp(*v, -2, 2);
    log_i("Calibration - Soil Type Change:", c.EFL_SOILTYPESHIFT, 2);
  }
  if (auto v = kal.value<int32_t>(BFK, "SoilDensityShift")) {
    c.EFL_SOILDENSITYSHIFT = std::clamp(*v, -5, 5);
    log_i("Calibration - Soil Density Change:", c.EFL_SOILDENSITYSHIFT, 2);
  }
  calibration_close();
}

}  // namespace qx
