// Event-based generation of daily and hourly discharge series, turning
// points and the recession search of the inflow generator.
//
// A series is built event by event: a fall along the recession curve from
// the previous peak, then a rise to a new peak. The durations come from
// monthly Pearson-III fits, the peaks from a lag-one model with skewed
// deviates, the recession coefficient from the moving mean.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "runs/generator/generator.h"

namespace qx::generator {

// The arguments of the event-based operations; arrays by calendar month
// at [1..12]. The comment gives each member's position in the argument list.
struct GenEventArgs {
  int32_t series_unit = 0;      // 3: a line per step when above 0
  int32_t listing_unit = 0;     // 4: the statistics listing
  int32_t monthly_unit = 0;     // 5: monthly means when above 0
  int32_t annual_unit = 0;      // 6: annual means when above 0
  int32_t month_base_unit = 0;  // 7: a step of month m also to base + m when above 0
  int32_t maximum_unit = 0;     // 8: annual maxima
  std::string CHQSTART;         // 9: "DD.MM", the start of the hydrological year
  std::string SIMBEGINN;        // 10: first step, YYYYMMDD HH:MM
  std::string SIMENDE;          // 11: last step
  float QREF = 0.0f;            // 12: the recession curve at abscissa 0
  int32_t NQMXI = 1;            // 13: length of the moving window
  float QSTART = 0.0f;          // 15: the moving window's first value
  std::array<float, 13> QSTARTM{};  // 19: start values of the trough recursion
  std::array<double, 13> DQQM{}, DQQS{}, DQQCS{}, DQQKOR{};  // 23-26: peaks
  float FQQ = 0.0f;                                          // 27: raise of a peak below the fall
  std::array<double, 13> DQTM{}, DQTS{}, DQTCS{}, DQTKOR{};  // 28-31: troughs
  std::array<double, 13> TQQM{}, TQQS{}, TQQCS{};            // 32-34: rise durations [d]
  std::array<double, 13> TWM{}, TWS{}, TWCS{};               // 35-37: fall durations [d]
  std::array<float, 13> A_FKT{}, B_FKT{};                    // 38, 39: recession coefficient
  float EXTAU = 1.0f;                                        // 40: exponent of the abscissa
  int32_t IMETH = 2;                                         // 41: method of the deviates
  int32_t IERR = 0;                                          // 42: -1 after a failed fit or input
};

// The next value of the lag-one model and whether its deviate lies at the
// distribution's lower bound.
struct GenAr1 {
  double value = 0.0;
  bool bound = false;
};
GenAr1 GEN_AR1_NEXT(int32_t IMETH, double M, double S, double SPREV, double CSPREV, double CSNEW, double RPREV,
                    double RNEW, double PREV);

// The recession coefficient c = max(B log10(QMEAN) + A, 1e-5) and the
// abscissa tau0 at which the curve passes through `level`.
struct GenRecessionStart {
  float c = 0.0f;
  float tau0 = 0.0f;
};
GenRecessionStart GEN_RECESSION_TAU0(float QREF, float QMEAN, float level, float A, float B);
// QREF (1 − tanh(tau / max(c tau + 1, 1e-5))).
float GEN_RECESSION_VALUE(float QREF, float tau, float c);

// A class record started for the events: count 0, extremes ±1e10 (the
// wide form ±1e15), sums 0.
void GEN_STAT_RESET(GenStatClass& c);
void GEN_STAT_RESET_WIDE(GenStatClass& c);

// The series from SIMBEGINN to SIMENDE in steps of a day or an hour: true
// when it ran past the end; false with IERR = -1 when a duration cannot be
// fitted or an input cannot make a series (nothing written then).
bool GEN_STEP_DAILY(GenEventArgs& a);
bool GEN_STEP_HOURLY(GenEventArgs& a);
// Alternately a trough and a peak with their dates, in hours.
bool GEN_TURNING_POINTS(GenEventArgs& a);

// The smallest reduction r on a grid of 0.025 whose recession from the
// reduced level reaches TARGET after N steps; also kept in module state.
struct GenRecessionSearch {
  float r = 0.0f;
  float level = 0.0f;
  float value = 0.0f;
};
GenRecessionSearch GEN_RECESSION_SEARCH(float X1, float X2, float X3, float& LEVEL, float TARGET, int32_t N,
                                        float QREF, float& L, float A, float B, float EXTAU);

}  // namespace qx::generator
