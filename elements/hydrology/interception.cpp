#include "elements/hydrology/interception.h"

#include <cmath>

namespace qx {

double HYO_STORAGE_BALANCE(double k, float C, float c, double P, double E, double S0, double& D, double& S,
                           double& U) {
  return hyo_storage_balance_e(k, std::exp(-k), C, c, P, E, S0, D, S, U);
}

}  // namespace qx
