/*
 * Keeps one module-wide set of soil calibration values and changes it in three ways: a reading of
 * the .KAL file, a reset to program start, and updates by key. A reading puts in the defaults,
 * lets the file version set three switches, and then takes the function tables, the method
 * switches and the factors, which replace a default only where a value was read. A value that
 * fails is reported to the log through a callback. Updates write into the same state, so a later
 * reading discards them.
 */
#include "elements/soil/soil_calibration.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/calibration_file.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

// The constructor fills in the defaults, so the values are usable even if no .KAL file is read.
// soil_calibration_state hands out a reference to this very object, so what a caller writes there
// is what the soil step finds.
SoilCalibrationState g_cal;  // the module's one state

// The order is that of functions 1 to 7. VORZEICHEN and the columns of the class tables follow the
// same order, so a function can only be moved in all of them together.
constexpr std::array<std::string_view, BF_NFKT> FKTNAME = {" Infil", " Exfil", " Inter", "KapAuf",
                                                           "  Evap", "Transp", "Overfl"};
constexpr std::array<double, BF_NFKT> VORZEICHEN = {1.0, -1.0, -1.0, 1.0, -1.0, -1.0, -1.0};

// A class table from single-precision numbers.
BfClassTable table_of(const std::array<std::array<float, BF_NFKT>, BF_NCLASS>& v) {
  // Widening keeps the single-precision rounding: 0.1f arrives as about 0.1000000015. A 0.1 from
  // the file is read as a double and so is not bit for bit equal to the default.
  BfClassTable t{};
  for (size_t c = 0; c < BF_NCLASS; ++c)
    for (size_t f = 0; f < BF_NFKT; ++f) t[c][f] = static_cast<double>(v[c][f]);
  return t;
}

// The defaults that every reading of the calibration starts from (the
// saturation threshold and the two temperatures keep their values).
void set_defaults(SoilCalibrationState& s) {
  // Rows are the soil classes, columns the functions 1 to 7. Function 4 starts above its end: in
  // class 1 it goes from 1.0 down to 0.4, while function 2 goes from 0.4 up to 1.0.
  s.BF_FKT_STARTX = table_of({{{0.1f, 0.4f, 0.4f, 1.0f, 0.5f, 1.0f, 1.0f},
                               {0.1f, 0.7f, 0.7f, 1.0f, 0.5f, 1.0f, 1.0f},
                               {0.1f, 0.75f, 0.75f, 1.0f, 0.5f, 1.0f, 1.0f}}});
  s.BF_FKT_ENDEX = table_of({{{1.0f, 1.0f, 1.0f, 0.4f, 1.0f, 1.0f, 1.01f},
                              {1.0f, 1.0f, 1.0f, 0.7f, 1.0f, 1.0f, 1.01f},
                              {1.0f, 1.0f, 1.0f, 0.75f, 1.0f, 1.0f, 1.01f}}});
  s.BF_FKT_EXPO = table_of({{{1.4f, 3.0f, 2.0f, -1.0f, 1.0f, 1.0f, 1.0f},
                             {1.4f, 7.0f, 7.0f, -1.0f, 1.0f, 1.0f, 1.0f},
                             {1.4f, 9.0f, 7.0f, -1.0f, 1.0f, 1.0f, 1.0f}}});
  for (size_t c = 0; c < BF_NCLASS; ++c) {
    // These three tables are the same for every class, and neither a key of the file nor an update
    // key reaches them.
    s.BF_FKT_STARTY[c] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    s.BF_FKT_STARTBEZUG[c] = {3, 3, 3, 1, 1, 1, 4};
    s.BF_FKT_ENDEBEZUG[c] = {4, 4, 4, 3, 3, 3, 4};
  }
  s.BF_USE_DICKE_FACTOR = s.BF_INF_PLUS_KF = s.BF_KFINT1_TIMES_KF1 = true;
  s.BF_CALC_OPTION = s.BF_CALC_STAU = s.BF_CALC_POTINF = 0;
  s.BF_FAKTOR_MAXINF = 1.0f;
  s.BF_FAKTOR_KF.fill(1.0f);
  s.BF_FAKTOR_KFINT.fill(1.0f);
  s.BF_FAKTOR_DICKE.fill(1.0f);
  // The member initialisers leave the monthly patterns at 0.0; this fill is what turns them into
  // 1.0 for every month.
  for (BfMonths* m : {&s.BF_FAKTOR_KF1JGG, &s.BF_FAKTOR_KF2JGG, &s.BF_FAKTOR_KF3JGG, &s.BF_FAKTOR_KF1INTJGG,
                      &s.BF_FAKTOR_KF2INTJGG})
    m->fill(1.0);
}

// A value of the calibration file that cannot be used: the ERROR line.
void report_calibration(std::string_view file, std::string_view section, std::string_view key,
                        CalibrationFault fault, std::string_view reason) {
  // The caller's reason stands only for a fault other than the two below, whose fixed wording
  // replaces it.
  std::string_view what = reason;
  if (fault == CalibrationFault::unreadable) what = "the value cannot be read";
  if (fault == CalibrationFault::lines_unreadable) what = "a value line after the key cannot be read";
  LOG_WRITE(std::string(LOG_SEPARATOR()) + "Calibration - " + std::string(file) + " [" + std::string(section) + "] " +
                std::string(key) + ": " + std::string(what),
            LOG_KIND_ERROR());
}

void log_value(std::string_view caption, int32_t v) { LOG_WRITE(calibration_log_text(" " + std::string(caption), v)); }
void log_value(std::string_view caption, double v) { LOG_WRITE(calibration_log_text(" " + std::string(caption), v)); }
void log_caption(std::string_view caption) { LOG_WRITE(std::string(LOG_SEPARATOR()) + std::string(caption)); }

void read_function_tables(CalibrationReader& kal, SoilCalibrationState& s) {
  const struct {
    std::string_view key, caption;
    BfClassTable* table;
  } keys[] = {{"BF_FKT_STARTX", "Calibration - BF-Function-Start (X)", &s.BF_FKT_STARTX},
              {"BF_FKT_ENDEX", "Calibration - BF-Function-End (X)", &s.BF_FKT_ENDEX},
              {"BF_FKT_EXPO", "Calibration - BF-Function-Exponent:", &s.BF_FKT_EXPO}};
  for (const auto& k : keys) {
    // The lines go into a local first, so a table with one bad line keeps its defaults as a whole.
    // A line holds functions 1 to 6 only; function 7 keeps its default in each class.
    std::array<std::array<double, 6>, BF_NCLASS> lines{};
    if (!kal.rows("BF_FKT", k.key, lines)) continue;
    for (size_t c = 0; c < BF_NCLASS; ++c)
      for (size_t f = 0; f < 6; ++f) (*k.table)[c][f] = lines[c][f];
    log_caption(k.caption);
  }
}

void read_switches(CalibrationReader& kal, SoilCalibrationState& s) {
  if (auto v = kal.value<int32_t>("BF", "BF_CALC_OPTION")) s.BF_CALC_OPTION = *v;
  if (auto v = kal.value<int32_t>("BF", "BF_CALC_STAU")) s.BF_CALC_STAU = *v;
  if (auto v = kal.value<int32_t>("BF", "BF_CALC_POTINF")) s.BF_CALC_POTINF = *v;
  // Only the upper end is capped: a 7 for BF_CALC_OPTION becomes 4, and a 2 for either of the
  // others becomes 1. Smaller numbers stay as read.
  s.BF_CALC_OPTION = std::min(s.BF_CALC_OPTION, 4);
  s.BF_CALC_STAU = std::min(s.BF_CALC_STAU, 1);
  s.BF_CALC_POTINF = std::min(s.BF_CALC_POTINF, 1);
}

void read_factors(CalibrationReader& kal, SoilCalibrationState& s) {
  constexpr std::string_view sec = "BFKALIB";
  const auto single = [&](std::string_view key, std::string_view caption, float& target, bool positive) {
    const std::optional<float> v = kal.value<float>(sec, key);
    if (!v) return;
    // The negated comparison refuses NaN together with 0 and negative numbers. The target then
    // keeps its default and nothing is logged as taken over.
    if (positive && !(*v > 0.0f)) {
      kal.refuse(sec, key, "the value must be > 0");
      return;
    }
    target = *v;
    log_value(caption, static_cast<double>(target));
  };
  single("MaxInf", "Calibration - Factor Maximum Infiltration:", s.BF_FAKTOR_MAXINF, false);
  single("Schicht1kfExx", "Calibration - Factor kf-Value (Layer 1):", s.BF_FAKTOR_KF[0], false);
  single("Schicht2kfExx", "Calibration - Factor kf-Value (Layer 2):", s.BF_FAKTOR_KF[1], false);
  single("Schicht3kfExx", "Calibration - Factor kf-Value (Layer 3):", s.BF_FAKTOR_KF[2], false);
  single("Schicht1kfInt", "Calibration - Factor kf-Interflow (Layer 1):", s.BF_FAKTOR_KFINT[0], false);
  single("Schicht2kfInt", "Calibration - Factor kf-Interflow (Layer 2):", s.BF_FAKTOR_KFINT[1], false);
  // Takes all twelve months or none, so a pattern is never a mixture of file values and defaults.
  const auto pattern = [&](std::string_view key, std::string_view caption, BfMonths& target) {
    std::array<BfMonths, 1> lines{};
    if (!kal.rows(sec, key, lines)) return;
    target = lines[0];
    log_caption(caption);
  };
  pattern("Schicht1kfEXXJGG", "Calibration - Annual Pattern kf-Exx (Layer 1)", s.BF_FAKTOR_KF1JGG);
  pattern("Schicht2kfEXXJGG", "Calibration - Annual Pattern kf-Exx (Layer 2)", s.BF_FAKTOR_KF2JGG);
  pattern("Schicht3kfEXXJGG", "Calibration - Annual Pattern kf-Exx (Layer 3)", s.BF_FAKTOR_KF3JGG);
  pattern("Schicht1kfINTJGG", "Calibration - Annual Pattern kf-Interflow (Layer 1)", s.BF_FAKTOR_KF1INTJGG);
  pattern("Schicht2kfINTJGG", "Calibration - Annual Pattern kf-Interflow (Layer 2)", s.BF_FAKTOR_KF2INTJGG);
  // The soil step divides by the thicknesses.
  single("Schicht1Dicke", "Calibration - Depth (Layer 1):", s.BF_FAKTOR_DICKE[0], true);
  single("Schicht2Dicke", "Calibration - Depth (Layer 2):", s.BF_FAKTOR_DICKE[1], true);
  single("Schicht3Dicke", "Calibration - Depth (Layer 3):", s.BF_FAKTOR_DICKE[2], true);
  // Neither set_defaults nor this call puts in a value when the key is absent, so the threshold
  // then stays as an earlier reading left it.
  single("GPVThresholdReduction", "Calibration - Saturation Threshold for upstream reduction:", s.BF_GPV_THRESHOLD,
         false);
  const auto temperature = [&](std::string_view key, std::string_view caption, double& target, double absent) {
    // set_defaults leaves the temperatures alone, so the value for an absent key goes in first.
    // Without it, a file lacking the key would inherit the temperature of the reading before.
    target = absent;
    if (const std::optional<double> v = kal.value<double>(sec, key)) {
      target = *v;
      log_value(caption, target);
    }
  };
  temperature("kfTempA_oC", "Calibration - Temperature to start decreasing kf1:", s.BF_KFTEMP_A, -500.0);
  temperature("kfTempE_oC", "Calibration - Temperature for minimum kf1:", s.BF_KFTEMP_E, -600.0);
  // The minimum must not lie above the start of the decrease. A start of 5 with a minimum of 10
  // gives a minimum of 4; a file with only the minimum, say 10, leaves the start at -500 and gives
  // -501. Equal values pass.
  if (s.BF_KFTEMP_A < s.BF_KFTEMP_E) {
    s.BF_KFTEMP_E = s.BF_KFTEMP_A - 1.0;
    log_value("Calibration - Temperature for minimum kf1 set to:", s.BF_KFTEMP_E);
  }
}

// The table of the update keys.
struct UpdateKey {
  // Each row must set one of the two pointers. BF_UPDATE tests `single` first and otherwise
  // follows `months` without a null check.
  std::string_view key, unit, description;
  float* single = nullptr;
  BfMonths* months = nullptr;
};

}  // namespace

// Runs after the member initialisers, which alone supply the threshold and the temperatures here.
SoilCalibrationState::SoilCalibrationState() { set_defaults(*this); }

SoilCalibrationState& soil_calibration_state() { return g_cal; }
// A fresh object also brings back the threshold of 0.9 and the temperatures of -500 and -600,
// which set_defaults would not. References handed out earlier stay valid, because the object is
// assigned to and not replaced.
void soil_calibration_reset() { g_cal = SoilCalibrationState(); }

std::string_view BF_FKTNAME(int32_t f) {
  // Functions count from 1 and the array from 0, so 4 gives "KapAuf". A number outside 1 to 7
  // gives an empty name here and a sign of 0.0 below.
  return f >= 1 && f <= BF_NFKT ? FKTNAME[static_cast<size_t>(f - 1)] : std::string_view{};
}
double BF_VORZEICHEN(int32_t f) { return f >= 1 && f <= BF_NFKT ? VORZEICHEN[static_cast<size_t>(f - 1)] : 0.0; }

bool BF_READKAL(std::string_view path, std::string_view system, bool bfout) {
  SoilCalibrationState& s = g_cal;
  set_defaults(s);
  // The heading comes before the .KAL file is opened, so it is written even when that file is
  // missing.
  if (bfout) BF_TESTOUT(BF_TESTOUT_UNIT);
  const std::string file = std::string(path) + std::string(system) + ".KAL";
  // A unit that is already connected is read as it stands; `file` is opened only when the unit is
  // free. If opening fails, the defaults stand and the set-up goes on.
  if (!unit_is_connected(CALIBRATION_UNIT) && !calibration_open(file)) {
    calibration_close();
    return true;
  }
  soil_state().initialised = true;
  CalibrationReader kal(std::string(system) + ".KAL", report_calibration);
  // The version sets the three switches.
  // A version that does not read as a whole number counts as absent.
  const int32_t version = calibration_version();
  if (version > 0) {
    // Version 3234 clears all three switches, 2500 clears only BF_INF_PLUS_KF, and another
    // positive version such as 3000 sets all three. Without a version they stay true from
    // set_defaults.
    s.BF_USE_DICKE_FACTOR = s.BF_INF_PLUS_KF = s.BF_KFINT1_TIMES_KF1 = version != 3234;
    if (version == 2500) s.BF_INF_PLUS_KF = false;
    log_value("Calibration - Version (BF):", version);
  }
  read_function_tables(kal, s);
  read_switches(kal, s);
  read_factors(kal, s);
  calibration_close();
  // A value that does not read has been logged and keeps its default; the
  // set-up goes on with it.
  return true;
}

bool BF_UPDATE(std::string_view key, std::string_view /*object*/, int32_t n, std::span<const double> values) {
  SoilCalibrationState& s = g_cal;
  const UpdateKey keys[] = {
      {"MAXINF", "[mm/h]", "Max. Infiltration", &s.BF_FAKTOR_MAXINF},
      {"KF1EXX", "[mm/h]", "kf-value (layer 1)", &s.BF_FAKTOR_KF[0]},
      {"KF2EXX", "[mm/h]", "kf-value (layer 2)", &s.BF_FAKTOR_KF[1]},
      {"KF3EXX", "[mm/h]", "kf-value (layer 3)", &s.BF_FAKTOR_KF[2]},
      {"KF1INT", "[mm/h]", "kf-value Interflow (layer 1)", &s.BF_FAKTOR_KFINT[0]},
      {"KF2INT", "[mm/h]", "kf-value Interflow (layer 2)", &s.BF_FAKTOR_KFINT[1]},
      {"KF1EXX_JGG", "[-]", "kf-value pattern months (layer 1)", nullptr, &s.BF_FAKTOR_KF1JGG},
      {"KF2EXX_JGG", "[-]", "kf-value pattern months (layer 2)", nullptr, &s.BF_FAKTOR_KF2JGG},
      {"KF3EXX_JGG", "[-]", "kf-value pattern months (layer 3)", nullptr, &s.BF_FAKTOR_KF3JGG},
      {"KF1INT_JGG", "[-]", "kf-Interflow pattern months (layer 1)", nullptr, &s.BF_FAKTOR_KF1INTJGG},
      {"KF2INT_JGG", "[-]", "kf-Interflow pattern months (layer 2)", nullptr, &s.BF_FAKTOR_KF2INTJGG},
  };
  const std::string_view k = trim_right_blanks(key);
  // Only the values that were handed over count.
  const size_t m = std::min(static_cast<size_t>(std::max(n, 0)), values.size());
  for (const UpdateKey& u : keys) {
    if (u.key != k) continue;
    if (u.single != nullptr) {
      if (m < 1) return false;
      *u.single = static_cast<float>(values[0]);
      LOG_UPDATE_DBLE("BF", u.unit, u.description, values[0]);
      return true;
    }
    // As m cannot exceed n, this limit also keeps the loop inside the twelve months. With fewer
    // values only the first months change: three values replace months 1 to 3.
    if (n > 12) return false;
    for (size_t i = 0; i < m; ++i) {
      (*u.months)[i] = values[i];
      LOG_UPDATE_DBLE("BF", u.unit, u.description, values[i]);
    }
    return true;
  }
  return true;
}

[[gnu::cold, gnu::noinline]] void BF_TESTOUT(int32_t unit) {
  // When the file cannot be opened, the heading is left out without a message.
  if (!unit_is_connected(unit) && FILE_OPEN_TEXT(unit, "TSTBF.TMP", 3) != 1) return;
  std::string line;
  const auto label = [&](std::string_view text, int w) {
    // A label takes one blank and then exactly w characters, filled from the left or cut at the
    // end. " Infil[mm]" has ten characters, so a width of 12 adds two blanks. The finished heading
    // is 200 characters long.
    line += ' ';
    const size_t width = static_cast<size_t>(w);
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text.substr(0, width);
  };
  label("Name", 4);
  label("EFL", 4);
  label("Kng", 3);
  label("Sch", 3);
  for (std::string_view t : {"BF[mm/m]", "BFStart[mm]", "BFEnd[mm]", "Niednet[mm]", "ExtInput[mm]", "Runoff[mm]"})
    label(t, 12);
  for (int32_t f = 1; f <= BF_NFKT; ++f) label(std::string(BF_FKTNAME(f)) + "[mm]", 12);
  label("Error[mm]", 12);
  unit_write_line(unit, line);
}

}  // namespace qx
