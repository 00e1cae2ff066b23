// The soil model's calibration values: the shape parameters of the seven
// soil-water functions per soil class, the method switches of the
// soil-moisture step, the factors on conductivities, maximum infiltration
// and layer thicknesses, their monthly patterns and a few thresholds. They
// take their defaults and the sections [SETTINGS], [BF_FKT], [BF] and
// [BFKALIB] of <Path><System>.KAL once per run; parameter updates change
// some of them by key later.
//
// A key that is present but whose value (or a value line after a table or
// pattern key) does not read as the numbers it needs keeps its defaults
// and fails the reading with a log ERROR naming the file, the section and
// the key; so does a layer-thickness factor that is not above 0.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/soil/soil_types.h"

namespace qx {

inline constexpr int32_t BF_NCLASS = 3;          // soil classes
inline constexpr int32_t BF_TESTOUT_UNIT = 9951;  // the soil test file TSTBF.TMP

// Tables of the seven functions per soil class: [class-1][function-1].
using BfClassTable = std::array<std::array<double, BF_NFKT>, BF_NCLASS>;
using BfClassCodes = std::array<std::array<int32_t, BF_NFKT>, BF_NCLASS>;
using BfMonths = std::array<double, 12>;

struct SoilCalibrationState {
  BfClassTable BF_FKT_STARTX{}, BF_FKT_ENDEX{}, BF_FKT_EXPO{}, BF_FKT_STARTY{};
  BfClassCodes BF_FKT_STARTBEZUG{}, BF_FKT_ENDEBEZUG{};
  bool BF_USE_DICKE_FACTOR = true;
  bool BF_INF_PLUS_KF = true;
  bool BF_KFINT1_TIMES_KF1 = true;
  int32_t BF_CALC_OPTION = 0;
  int32_t BF_CALC_STAU = 0;
  int32_t BF_CALC_POTINF = 0;
  float BF_FAKTOR_MAXINF = 1.0f;
  std::array<float, 3> BF_FAKTOR_KF{1.0f, 1.0f, 1.0f};
  std::array<float, 3> BF_FAKTOR_KFINT{1.0f, 1.0f, 1.0f};
  std::array<float, 3> BF_FAKTOR_DICKE{1.0f, 1.0f, 1.0f};
  BfMonths BF_FAKTOR_KF1JGG{}, BF_FAKTOR_KF2JGG{}, BF_FAKTOR_KF3JGG{};
  BfMonths BF_FAKTOR_KF1INTJGG{}, BF_FAKTOR_KF2INTJGG{};
  float BF_GPV_THRESHOLD = 0.9f;  // share of GPV
  double BF_KFTEMP_A = -500.0;    // [degC] kf of layer 1 starts to decrease
  double BF_KFTEMP_E = -600.0;    // [degC] minimum kf of layer 1

  SoilCalibrationState();
};

SoilCalibrationState& soil_calibration_state();
// Every value back to program start.
void soil_calibration_reset();

// The function names (" Infil" ... "Overfl") and signs of functions 1..7.
std::string_view BF_FKTNAME(int32_t f);
double BF_VORZEICHEN(int32_t f);

// Defaults, then <path><system>.KAL (unit 43); with `bfout` the soil test
// file's heading first. False when a value present in the file could not
// be read (log ERROR written); a missing file, section or key is no error.
bool BF_READKAL(std::string_view path, std::string_view system, bool bfout);

// A parameter update by key (exact, trailing blanks ignored) with n values.
// True when applied or the key is not the soil model's; false for a pattern
// of more than 12 values and for a single-value key without a value.
// `object` is not used.
bool BF_UPDATE(std::string_view key, std::string_view object, int32_t n, std::span<const double> values);

// Opens TSTBF.TMP on the unit unless it is open, and writes the heading line.
void BF_TESTOUT(int32_t unit);

}  // namespace qx
