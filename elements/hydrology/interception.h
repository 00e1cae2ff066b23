// The balance of a small storage on a partly covered area over one step
// (the interception storage of vegetation): what the storage retains, what
// it passes on, what it evaporates and how much evaporation demand is left.
// No state of its own: every result depends on the arguments only.
#pragma once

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
// The same with e = exp(-k) formed by the caller: a caller that balances
// many storages over steps of one length takes the exponential once.
double hyo_storage_balance_e(double k, double e, float C, float c, double P, double E, double S0, double& D,
                             double& S, double& U);

}  // namespace qx
