// Extreme-value analysis of one sample: the twelve distributions fitted by
// moments to the values, their base-10 logarithms and their square roots,
// with quantiles for a list of return periods and the Kolmogorov-Smirnov
// statistic of each fit.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// Fits the distributions asked for in IPROBFUNCTION (entry id - 1 above 0)
// to the first NSAMPLE values of RWERT and writes, for each distribution id
// whose fit is valid and whose quantile routine succeeds, block id of
// RRESULT: NTN + 1 values from index (id - 1)(NTN + 1), the quantiles for
// TN(1..NTN) in the units of the sample and then the statistic D in the
// variable of the variant (-9999.999 when it cannot be formed).
// IPROBFUNCTIONCALC(id) becomes 1 for every block with quantiles, else 0.
// The lists hold twelve entries, whatever NPROBFUNCTION says. A first return
// period of 1 (with at least three) takes the line through the second and
// third quantile. Blocks not written keep the caller's content.
//
// The parameters are the moments of the NSAMPLE values themselves; NYEARS,
// the years the sample covers, plays no part in the fit: a partial series
// states its return periods in sample events before it comes here.
//
// Returns 1; STAT_RC_EMPTY_LIST (12) when NPROBFUNCTION is 0 (nothing
// touched); after the flags are cleared: -301 when NRESULT < 12 (NTN + 1) or
// a count exceeds its array, -145 for a negative NTN or NSAMPLE, -136 when no
// work memory can be had.
int32_t STAT_EXTREM_CALC(int16_t NPROBFUNCTION, std::span<const int16_t> IPROBFUNCTION, int16_t IPROBMODE,
                         float RTNFACTOR, int32_t NTN, std::span<const float> TN, int32_t NSAMPLE, int32_t NYEARS,
                         std::span<const float> RWERT, std::span<int16_t> IPROBFUNCTIONCALC, int32_t NRESULT,
                         std::span<float> RRESULT);

}  // namespace qx
