// The balance of a small storage on a partly covered area over one step
// (the interception storage of vegetation): what the storage retains, what
// it passes on, what it evaporates and how much evaporation demand is left.
// No state of its own: every result depends on the arguments only.
#pragma once
#include <algorithm>

namespace qx {

// k: step length in the time unit of the rates; C: capacity of the storage;
// c: covered share of the area [%]; P: water input per time unit; E:
// evaporation demand per time unit; S0: content at the start of the step.
// D: demand left after the storage's evaporation; S: the new content; U:
// evaporation from the storage. Returns the input passed on. Every result is
// at least 0, and the content changes by exactly what it retained less what
// it evaporated: S - S0 = (P - result - U) k, with 0 <= S <= C.
double HYO_STORAGE_BALANCE(double k, float C, float c, double P, double E, double S0, double& D, double& S,
                           double& U);
// The uncovered share 1 - c/100 of a covered share c [%], as the balance
// forms it.
inline double hyo_uncovered_share(float c) { return 1.0 - static_cast<double>(c) / 100.0; }

// The same with the step's parts formed by the caller: g = 1 - exp(-k),
// the share of the way to its target the storage moves in a step, and the
// uncovered share (hyo_uncovered_share). A caller that balances many
// storages over steps of one length forms g once, and the uncovered share
// once for a cover that stays. Inline: the hydrotope step balances every
// hydrotope's storage with it.
// The storage moves towards the content (C - x)(1 - e) + S0 e that a
// storage fed without limit would reach, but only with water it has: the
// input it retains is what that content needs beyond its start and its
// evaporation, at most the input on the covered share. The content changes
// by exactly what it retains minus what it evaporates and never exceeds the
// capacity.
inline double hyo_storage_balance_g(double k, double g, float C, double uncovered, double P, double E, double S0,
                                    double& D, double& S, double& U) {
  const double cap = static_cast<double>(C);
  // Demand and input on the covered share, formed as the whole minus the
  // uncovered part.
  double x = E - uncovered * E;
  const double y = P - uncovered * P;
  S = S0;
  // The storage cannot evaporate more than its capacity within one step.
  if (x * k > cap) x = cap / k;
  // z / k: the input per time unit that takes the content to the target
  // while x evaporates.
  const double z = x * k + (cap - x - S0) * g;
  double m = std::max(0.0, z / k);  // input retained
  double u = x;                     // evaporation
  if (m > y) m = std::max(0.0, y);
  double s = S0 + (m - u) * k;
  if (s > cap) {
    // A content above the capacity (a capacity that fell with the season)
    // spills the excess with the input it passes on.
    m -= (s - cap) / k;
    s = cap;
  }
  if (s < 0.0) {
    // The content and the retained input evaporate; the store empties.
    u = S0 / k + m;
    S = 0.0;
  } else {
    S = s;
  }
  U = std::max(0.0, u);
  D = std::max(0.0, E - U);
  return std::max(0.0, P - m);
}

// The same with e = exp(-k) formed by the caller.
inline double hyo_storage_balance_e(double k, double e, float C, float c, double P, double E, double S0,
                                    double& D, double& S, double& U) {
  return hyo_storage_balance_g(k, 1.0 - e, C, hyo_uncovered_share(c), P, E, S0, D, S, U);
}


}  // namespace qx
