#include "elements/hydrology/interception.h"

#include <algorithm>
#include <cmath>

namespace qx {

double HYO_STORAGE_BALANCE(double k, float C, float c, double P, double E, double S0, double& D, double& S,
                           double& U) {
  const double cap = static_cast<double>(C);
  const double f = static_cast<double>(c) / 100.0;
  // Demand and input on the covered share, formed as the whole minus the
  // uncovered part.
  double x = E - (1.0 - f) * E;
  const double y = P - (1.0 - f) * P;
  S = S0;
  // The storage cannot evaporate more than its capacity within one step.
  if (x * k > cap) x = cap / k;
  const double e = std::exp(-k);
  const double z = x * k + (cap - x - S0) * (1.0 - e);
  double m = std::min(x, z / k);  // input retained
  double u = x;                   // evaporation
  if (m > y) {
    m = y;
    const double s = (y - x) * k + S0;
    if (s < 0.0) {
      u = S0 / k + y;
      S = 0.0;
    } else {
      S = s;
    }
  } else {
    S = (cap - x) * (1.0 - e) + S0 * e;
  }
  U = std::max(0.0, u);
  S = std::max(0.0, S);
  D = std::max(0.0, E - U);
  return std::max(0.0, P - m);
}

}  // namespace qx
