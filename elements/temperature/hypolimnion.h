// The layered temperature model of a reservoir: the stored water in up to
// 20 horizontal layers of equal volume above a bed layer of no volume. The
// inflow enters the upper layers, every release leaves from the layer of
// its withdrawal level, the layers exchange heat with each other, the bed
// and the air, and the column overturns from the bottom up at the start of
// every year and in late autumn. Between two steps the model's state is its
// vertical temperature profile: after every step the layers are laid out
// anew over the reservoir's content and read their temperatures off it.
//
// The model lives in the temperature record of the reservoir's element
// (`PTRHYP`); the reservoir hands it its levels, storage curve and
// functions at the start and its flows at every pass of the step.
//
// A repeated pass of a step starts from the model as it stood at the step's
// first pass; the report lines of a step are written once, by the end of
// the step, from the pass that stands.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

struct TempRelationLine;
struct TEMP_OBJECT;

inline constexpr int32_t HYPO_NLAM_MAX = 20;   // layers of one reservoir
inline constexpr int32_t HYPO_NFUN_MAX = 20;   // functions of one reservoir
inline constexpr int32_t HYPO_NREL_MAX = 20;   // control relations of one reservoir
inline constexpr int32_t HYPO_NPROFIL_MAX = 2 * HYPO_NLAM_MAX + 1;

// One layer (entry 0 is the bed layer).
struct Hypolimnion_Lamelle {
  double R8VOL = 0.0;     // [m3] volume
  double R8QZU = 0.0;     // [m3/s] share of the step's inflow
  double R8QAB = 0.0;     // [m3/s] withdrawals whose level lies in the layer
  double R8HMITTE = 0.0;  // [mNN] mid level
  double R8HUNTEN = 0.0;  // [mNN] lower level
  double R8HOBEN = 0.0;   // [mNN] upper level
  double R8AUNTEN = 0.0;  // [ha] area at the lower level
  double R8AOBEN = 0.0;   // [ha] area at the upper level
  double R8TMITTE = 0.0;  // [degC] the layer's water
  double R8TUNTEN = 0.0;  // [degC] at the lower boundary
  double R8TOBEN = 0.0;   // [degC] at the upper boundary
  int32_t INR = 0;        // the layer's number 0..NLAM
  int32_t IPOS = 0;       // position 1..NLAM of the latest layout
};

// What a repeated pass restores: every value the step changes besides the
// layers (which are kept in their own list).
struct HypoKept {
  std::array<double, HYPO_NPROFIL_MAX> R8T{}, R8H{};
  std::array<double, 21> R8TZUAB{};
  std::array<double, 30> R8TGRADIENT{};
  double R8GRADMITTEL = 0.0, R8GRADMITTELALT = 0.0, R8DATTAG = 0.0, R8SUMDH = 0.0, R8SUMDT = 0.0;
  double R8TLUFT = 0.0, R8VHYPO = 0.0, last_level_10 = 0.0;
  int32_t NPROFIL = 0, IGRADOBEN = 0, IGRADUNTEN = 0, IJAHR = 0, NTAGE = 0, IZIRK = 0, IZIRKENDE = 0,
          NANSTIEG = 0;
  bool LZUGEORDNET = false, LZIRKBEREIT = false, LNEUERTAG = false;
};

// The model of one reservoir.
struct Hypolimnion_Objekt {
  std::vector<Hypolimnion_Lamelle> PTRLAM;  // layers 0 (bed) .. NLAM, always NLAM + 1
  std::array<double, HYPO_NPROFIL_MAX> R8T{};  // [degC] profile temperatures 1..NPROFIL
  std::array<double, HYPO_NPROFIL_MAX> R8H{};  // [mNN] profile levels, ascending
  std::array<double, 21> R8QZUAB{};  // [m3/s] 0 inflow, j function j (positive leaving)
  std::array<double, 21> R8TZUAB{};  // [degC] 0 inflow, j water entering through function j
  std::array<double, 30> R8TGRADIENT{};  // [K/m] daily mean gradients, 1 the latest day
  double R8GRADMITTEL = 0.0;     // [K/m] 30-day mean
  double R8GRADMITTELALT = 0.0;  // [K/m] that mean one evaluation earlier
  double R8DATTAG = 0.0;         // [h] date value of the latest daily evaluation
  double R8SUMDH = 0.0;          // [m] height of the gradient layers, summed over the day
  double R8SUMDT = 0.0;          // [K] temperature steps between them, summed over the day
  double R8TSTARTOBEN = 0.0;     // [degC] start temperature at the surface
  double R8TSTARTUNTEN = 0.0;    // [degC] start temperature at the bottom
  double R8TIEFE = 0.0;          // [m] depth of the upper water body
  double R8KOBEN = 0.0;          // [W/(m2 K)] exchange coefficient of the upper water body
  double R8KUNTEN = 0.0;         // [W/(m2 K)] exchange coefficient of the lower water body
  std::array<double, 21> R8FKT_Z{};  // [mNN] withdrawal level of function j (0 surface)
  double R8TLUFTKONST = 0.0;     // [degC] base air temperature
  double R8TLUFT = 0.0;          // [degC] air temperature of the step
  double R8VHYPO = 0.0;          // [m3] volume below the level of 10 degC
  std::array<float, 20> R4HYPHCALC{};  // [mNN] level of each hypolimnion value of type "T"
  std::array<float, 20> R4HYPVCALC{};  // [m3] volume below that level, type "V"
  float WSPMIN = 0.0f;  // [mNN] the reservoir's lowest level
  float WSPMAX = 0.0f;  // [mNN] its upper reference level
  int32_t IZIRKMODUS = 0;  // 4: no circulation
  int32_t NLAM = 0, NFUN = 0, NREL = 0, NPROFIL = 0;
  int32_t IKMETHODE = 0;   // method 1..5 of the exchange coefficient
  int32_t IZRELUFT = 0;    // air-temperature series; 0 none
  int32_t IJGGLUFT = 0, ITGGLUFT = 0;  // annual and daily cycle of the base air temperature
  std::array<int32_t, 21> IAB{};      // outlet 1..3 of function j, 0 none
  std::array<int32_t, 21> KTRID{};    // control of relation j
  std::array<int32_t, 21> IKTRIDX{};  // function named by relation j; 0 none
  int32_t FKNLID = 0;      // storage curve
  int32_t IGRADOBEN = 0, IGRADUNTEN = 0;
  int32_t IJAHR = 0, NTAGE = 0, IZIRK = 0, IZIRKENDE = 0, NANSTIEG = 0;
  int32_t IUNITRPT = 0;    // unit of the hypolimnion report; 0 none
  bool LAKTIV = false, LZUGEORDNET = false, LZIRKBEREIT = false, LNEUERTAG = false;
  FixedText<4> KENSYS;
  std::array<FixedText<3>, 21> CFKTKNG{};

  // Resolved at the start of every run.
  int32_t zre_slot = 0;    // slot of the air-temperature series
  bool start_failed = false;  // the start refused the reservoir: its step fails
  // The level of the latest search that found one: for the 10 degC volume
  // and per hypolimnion value [mNN].
  double last_level_10 = 0.0;
  std::array<double, 20> last_level{};
  // The step as it stood at its first pass.
  bool step_open = false;
  DATE_VALUE kept_date = 0.0;  // [h] the step kept
  HypoKept kept;
  std::vector<Hypolimnion_Lamelle> kept_layers;
  // Report lines of the step under way, written by the end of the step.
  std::string pending_report;
};

// The step's date: its value, calendar day and text (for report lines).
struct HypoStepDate {
  DATE_VALUE value = 0.0;  // [h]
  int32_t day_of_year = 0;
  std::string_view text;
};

// --- Water properties and the profile -----------------------------------------------
double TEMP_DENSITY(double T);                // [kg/m3]
double TEMP_HEATCAP(double T);                // [J/(kg K)]
double TEMP_MIXTEMP(double m1, double T1, double m2, double T2);
double TEMP_WMEAN(double deflt, int32_t n, std::span<const double> M, std::span<const double> T);
double TEMP_HEATFLOW(int32_t dt, int32_t direction, double K, double T1, double T2, double A);  // [J]
double TEMP_DTEMP(double T, double Q, double m);                                             // [K]
double TEMP_HYPO_INTERPOL(double x, int32_t n, std::span<const double> X, std::span<const double> Y);
// The levels at which the profile reaches t (X temperatures, Y levels).
int32_t TEMP_HYPO_ISOLEVEL(double t, int32_t n, std::span<const double> X, std::span<const double> Y,
                           std::span<double> levels);
int32_t TEMP_HYPO_ISOLEVEL10(int32_t n, std::span<const double> X, std::span<const double> Y,
                             std::span<double> levels);
double TEMP_HYPO_KOEFF(int32_t method, double Zb, double Zs, double depth, double Kl, double Ku, double z,
                       double deflt);

// --- The record ---------------------------------------------------------------------
// Fills the record from a relation line (types 3 and 4); false when the
// layers cannot be allocated. `bed` is the bed temperature [degC].
bool TEMP_HYPO_CREATE(Hypolimnion_Objekt& m, const TempRelationLine& line, double bed);
// The hypolimnion report of the object, opened once; the model takes its unit.
void TEMP_OPENREPORT(TEMP_OBJECT& obj, Hypolimnion_Objekt& m);
void TEMP_REPORTLINE(const Hypolimnion_Objekt& m, std::string_view text);

// --- The reservoir's side -----------------------------------------------------------
bool TEMP_HASHYPO(int32_t element);
bool TEMP_HYPO_START(int32_t element, float WSPMIN, float WSPMAX, int32_t FKNLID, int32_t nfun,
                     std::span<const FixedText<3>> codes, std::span<const int32_t> outlets,
                     std::span<const float> levels);
void TEMP_HYPO_INFLOW(int32_t element, float inflow, std::span<const float> discharges);
// Lays the layers out over the content [m3].
bool TEMP_HYPO_LAYERS(int32_t element, double volume);
bool TEMP_HYPO_STARTTEMP(int32_t element);
bool TEMP_HYPO_STEP(int32_t element, const HypoStepDate& date, int32_t dt, int32_t month, int32_t day,
                    int32_t weekday, int32_t hour);
// The end of the step: the report lines of the step, the layers laid out
// anew over the content after the step [m3], the hypolimnion values.
bool TEMP_HYPO_STEPEND(int32_t element, double volume);
int32_t TEMP_HYPO_STATENAMES(int32_t element, std::span<FixedText<3>> names);
int32_t TEMP_HYPO_STATEVALUES(int32_t element, std::span<float> values);

// --- Parts of the step (on the record) ------------------------------------------------
bool TEMP_HYPO_CIRCULATION(Hypolimnion_Objekt& m, const HypoStepDate& date);

}  // namespace qx
