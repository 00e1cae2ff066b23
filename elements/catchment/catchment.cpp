/*
 * Keeps the one state and the options of the catchment module, sizes its container and takes the
 * system-wide calibration from the calibration file. EZG_ALLOCATE comes first: it prepares the
 * container and the hydrotope storage and calls EZG_READKAL, which restores the defaults and then
 * overwrites them with the values the file gives. Part of these values goes to the calibration of
 * the hydrotope module, the rest to g_ezg.cal. Afterwards EZG_FIND reserves slots, EZG_GET hands
 * out records by number, and EZG_FREE releases hydrotopes and records together.
 */
#include "elements/catchment/catchment.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "core/calibration_file.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/hydrotope/hydrotopes.h"

namespace qx {

namespace {

CatchmentState g_ezg;  // the module's one state
CatchmentOptions g_options;  // the kind's options of the simulation environment

constexpr std::string_view KIND_TEXT = "EZG ";

// The base name of a path, for the messages.
std::string_view base_name(std::string_view path) {
  // Both kinds of separator count, so "a/b\c.KAL" gives "c.KAL"; a path without one is returned
  // whole.
  const size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

// A value of the calibration file that cannot be used: the ERROR line, the
// default kept.
void report_calibration(std::string_view file, std::string_view section, std::string_view key,
                        CalibrationFault fault, std::string_view /*reason*/) {
  // Only lines_unreadable has a text of its own; any other fault is reported as an unreadable
  // number.
  const std::string_view what = fault == CalibrationFault::lines_unreadable
                                    ? "fewer than 12 monthly values follow the key"
                                    : "the value cannot be read as a number";
  LOG_WRITE(std::string(LOG_SEPARATOR()) + "Calibration - " + std::string(file) + " [" + std::string(section) + "] " +
                std::string(key) + ": " + std::string(what) + "; the default is kept",
            LOG_KIND_ERROR());
}

// A pattern key: when its whole number is above 0, the twelve monthly
// values after the key's line into `months`; true when they were taken.
// Fewer than twelve readable numbers leave `months` unchanged.
template <class T>
bool pattern(CalibrationReader& kal, std::string_view section, std::string_view key, std::array<T, 12>& months) {
  // The reader fills a table of rows, so the twelve values travel as its single row, which starts
  // with the present ones.
  std::array<std::array<T, 12>, 1> read = {months};
  if (!kal.rows(section, key, read)) return false;
  months = read[0];
  return true;
}

void log_value(std::string_view label, int32_t v) { LOG_WRITE(calibration_log_text(label, v)); }
void log_value(std::string_view label, double v) { LOG_WRITE(calibration_log_text(label, v)); }
void log_caption(std::string_view label) { LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + std::string(label)); }

// Apart from the monthly pattern CNJGG, the values of this section go to the hydrotope module's
// calibration and not to c.
void read_ezg_section(CalibrationReader& kal, EzgCalibration& c) {
  EflCalibration& h = hydrotope_state().cal;
  // The switch can only be turned on here; EZG_READKAL has set it to false before. The -1 in the
  // log stands for "on".
  if (kal.value<int32_t>("EZG", "EFL_AggregationAll").value_or(0) > 0) {
    h.EFL_AGGREGATEALL = true;
    log_value("Calibration - HRU Aggregation all:", -1);
  }
  // Any readable number is taken as it is, 0 and negative ones included, unlike the factors of the
  // EZGKALIB section.
  if (auto v = kal.value<double>("EZG", "EZG_LnzDeltaProz")) {
    h.EFL_LNZDELTAPROZ = *v;
    log_value("Calibration - Deviation Land Use [%]:", *v);
  }
  if (auto v = kal.value<float>("EZG", "KF_Toleranz_mmh")) {
    h.EFL_KFTOLERANCE = *v;
    log_value("Calibration - kf Tolerance [%]:", static_cast<double>(*v));
  }
  if (pattern(kal, "EZG", "CNJGG", c.EZG_CN_JGG)) {
    log_caption("Calibration - CN Curve Number monthly pattern:");
    // The curve-number computation of the step takes no monthly factor.
    LOG_WRITE(std::string(LOG_SEPARATOR()) +
                  "Calibration - CN Curve Number monthly pattern (CNJGG) has no effect on any result",
              LOG_KIND_WARNING());
  }
}

void read_ezgkalib_section(CalibrationReader& kal, EzgCalibration& c) {
  constexpr std::string_view sec = "EZGKALIB";
  const auto factor = [&](std::string_view key, std::string_view label, float& target) {
    const std::optional<float> v = kal.value<float>(sec, key);
    if (!v) return;
    // A factor of 0 or below is replaced by the neutral 1.0, and the log shows the value in use:
    // -0.5 becomes 1.0, 0.3 stays 0.3.
    target = *v > 0.0f ? *v : 1.0f;
    log_value(label, static_cast<double>(target));
  };
  const auto storages = [&](std::string_view key, std::string_view label, int32_t& target) {
    // A missing key, 0 and negative numbers all keep the default of 3 storages. Larger numbers are
    // cut at 5, the length of record arrays such as UFINT and UFBAS: 8 becomes 5.
    const int32_t v = kal.value<int32_t>(sec, key).value_or(0);
    if (v <= 0) return;
    target = std::min(v, 5);
    log_value(label, target);
  };
  factor("RetKonFakUrb", "Calibration - Factor Recession Surface Runoff(Urban):", c.RetKonFakUrb);
  factor("RetKonFakNat", "Calibration - Factor Recession Surface Runoff(rural):", c.RetKonFakNat);
  factor("RetKonFakInt", "Calibration - Factor Recession Interflow:", c.RetKonFakInt);
  factor("RetKonFakInt2", "Calibration - Factor Recession Interflow (deep):", c.RetKonFakInt2);
  factor("RetKonFakBas", "Calibration - Factor Recession Baseflow:", c.RetKonFakBas);
  factor("RetKonFakBas2", "Calibration - Factor Recession Baseflow (deep):", c.RetKonFakBas2);
  if (pattern(kal, sec, "MuldenverlustVGJGG", c.EZG_FAKTOR_MULD_VG_JGG))
    log_caption("Calibration - Annual pattern Depression loss (urban):");
  if (pattern(kal, sec, "MuldenverlustNatJGG", c.EZG_FAKTOR_MULD_UNV_JGG))
    log_caption("Calibration - Annual pattern Depression loss (rural):");
  storages("NKasInt", "Calibration - Storage Interflow:", c.NKasInt);
  storages("NKasInt2", "Calibration - Storage Interflow (deep):", c.NKasInt2);
  storages("NKasBas", "Calibration - Storage Baseflow:", c.NKasBas);
  storages("NKasBas2", "Calibration - Storage Baseflow (deep):", c.NKasBas2);
  factor("SInt", "Calibration - Factor Initial storage Interflow:", c.SInt);
  factor("SInt2", "Calibration - Factor Initial storage Interflow (deep):", c.SInt2);
  factor("SBas", "Calibration - Factor Initial storage Baseflow:", c.SBas);
  factor("SBas2", "Calibration - Factor Initial storage Baseflow (deep):", c.SBas2);
  // The deep-share multiplier under either of its keys, GWShare first.
  constexpr std::string_view share_label = "Calibration - Multiplier for proportion Baseflow(deep)/Baseflow [-]:";
  std::string_view share_key = "GWShare";
  // The second key is tried only when the first is not found. A GWShare entry that yields no value
  // leaves the default, even if BetaBasisFak is there too.
  if (!calibration_find(sec, share_key)) share_key = "BetaBasisFak";
  if (const std::optional<float> v = kal.value<float>(sec, share_key)) {
    // Here 0 is a valid setting, and negative values are raised to it instead of being replaced by
    // 1.0.
    c.GWShare = std::max(*v, 0.0f);
    log_value(share_label, static_cast<double>(c.GWShare));
  }
}

}  // namespace

CatchmentState& catchment_state() { return g_ezg; }
// Puts fresh defaults into the state and the options. The objects stay where they are, so
// references from catchment_state() remain usable, but pointers to records do not. The hydrotope
// module is not reset here.
void catchment_reset() {
  g_ezg = CatchmentState{};
  g_options = CatchmentOptions{};
}

CatchmentOptions& catchment_options() { return g_options; }

bool EZG_READKAL(std::string_view calibration_file) {
  EzgCalibration& c = g_ezg.cal;
  // Defaults come first, for this module and the hydrotopes, so a second read keeps nothing from
  // an earlier file.
  c = EzgCalibration{};
  EflCalibration& h = hydrotope_state().cal;
  h.EFL_AGGREGATEALL = false;
  h.EFL_LNZDELTAPROZ = 0.0;
  h.EFL_KFTOLERANCE = 0.0f;
  h.EFL_AEMINPROZ = 0.0f;
  // When the file does not open, the defaults stand and the set-up continues.
  if (!calibration_open(calibration_file)) return true;
  CalibrationReader kal(std::string(base_name(calibration_file)), report_calibration);
  const int32_t version = calibration_version();
  if (version > 0) {
    // Only versions 2500 and 3234 clear the flag; 3000 sets it. Without a version above 0 it keeps
    // its default, true.
    c.EZGKALOLD = version != 2500 && version != 3234;
    log_value("Calibration - Version (EZG):", version);
  }
  read_ezg_section(kal, c);
  read_ezgkalib_section(kal, c);
  calibration_close();
  // A value that does not read has been logged and keeps its default; the
  // set-up goes on with it.
  return true;
}

// Prepares container, hydrotope storage and calibration in turn. The first step that fails ends
// the call with false, and what was set up before it stays in place.
bool EZG_ALLOCATE(int32_t n, std::string_view calibration_file) {
  g_ezg.NEZG = n;
  // With NEZGREC at 0, EZG_GET returns nullptr for every number until the count is raised.
  g_ezg.NEZGREC = 0;
  g_ezg.file = EzgFileIndex{};
  if (!g_ezg.EZGCONT.ALLOCATE(std::max(n, 0), KIND_TEXT)) return false;
  g_ezg.forecast_allocated.fill(false);
  if (!EFLM_ALLOCATE(n)) return false;
  // A hydrotope count that is already set is kept; otherwise one hydrotope per catchment is
  // assumed.
  if (EFL_GETCOUNT() == 0) EFL_SETCOUNT(n);
  g_ezg.PsiEndScs = 0.8f;
  hydrotope_state().cal.EFL_AEMINPROZ = 0.0f;
  if (!EZG_READKAL(calibration_file)) return false;
  return EFLSET_ALLOCATE(n);
}

int32_t EZG_FIND() {
  // Slot 0 means that none could be reserved; the message then carries the container size. NEZGREC
  // is not raised here.
  const int32_t slot = g_ezg.EZGCONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, KIND_TEXT, "    ", g_ezg.NEZG);
  return slot;
}

EZG_RECORD* EZG_GET(int32_t i) {
  // The bound is NEZGREC, not the allocated NEZG: with 10 allocated and NEZGREC at 4, number 5
  // gives nullptr.
  if (i < 1 || i > g_ezg.NEZGREC) return nullptr;
  return g_ezg.EZGCONT.GET(i);
}

void EZG_FREE() {
  // The records hold plain pointers to the hydrotopes in PTREFL, which must not be followed after
  // this call; the records themselves go next. Calibration and options are kept.
  EFL_FREE();
  g_ezg.EZGCONT.FREE();
  g_ezg.NEZG = 0;
  g_ezg.NEZGREC = 0;
  g_ezg.file = EzgFileIndex{};
}

}  // namespace qx
