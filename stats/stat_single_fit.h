// One distribution fitted to a sample: its quantiles at evenly spaced
// probabilities, its distribution function on a grid of values, and its
// parameters with their names. The sample is transformed for the Log and
// Sqrt variants as in the extreme-value analysis.
#pragma once
#include <cstdint>
#include <span>

#include "core/text_out.h"

namespace qx {

// The fits take the moments of the NSAMPLE values themselves; the count of
// years NYEARS that the routines accept plays no part in them.

// Fits distribution id to the first NSAMPLE values and gives, for the NX
// probabilities P = i/(NX + 1), the fitted quantiles RXRESULT (in the units of
// the sample; -9999.999 where none can be formed) and the probabilities
// RPROB; PARA receives the parameter vector. Returns 1; -145 for an id
// outside 1..12, an NPARA below the family's count or a negative count
// (nothing written); -301 for a count above its array's size; -305 when a
// value lies outside the variant's domain or the fit is not valid for id
// (RXRESULT then cleared to 0, PARA written when only the fit failed).
int32_t STAT_DIST_FIT_PROB(int32_t id, int32_t NSAMPLE, int32_t NYEARS, std::span<const float> RWERT,
                           int32_t NPARA, std::span<double> PARA, int32_t NX, std::span<float> RXRESULT,
                           std::span<float> RPROB);

// Fits distribution id and gives its distribution function RPROB on the NX
// grid values RXOUT = origin + (i - 1) RSTEP, the origin being the smallest
// sample value; for the Log and Sqrt variants the function is taken at the
// logarithm or square root of the grid value. A call with NX 0 or NPARA 0
// returns the number of grid steps that cover the sample, the nearest whole
// number to (maximum - minimum)/RSTEP. Returns 1 otherwise; -305 for an id
// outside 1..12, a value outside the variant's domain or a fit not valid for
// id; -145 for an RSTEP <= 0, an NPARA other than the family's count or a
// negative count; -301 for a count above its array's size or a number of
// steps beyond the integer range. A Pearson-III point that cannot be
// evaluated gets -9999.999.
int32_t STAT_DIST_CDF_GRID(int32_t id, float RSTEP, int32_t NSAMPLE, int32_t NYEARS, std::span<const float> RWERT,
                           int32_t NPARA, std::span<double> PARA, int32_t NX, std::span<float> RXOUT,
                           std::span<float> RPROB);

// The parameters of distribution id fitted to the first NSAMPLE values, in
// PARA(1..k) with their names in CPARA(1..k) (cut or blank-filled to each
// text's length), k the family's parameter count; entries beyond k are not
// touched. False, with nothing written, for an id outside 1..12, an NPARA
// below k or above an array's size, a value outside the variant's domain or
// a fit not valid for id.
bool STAT_DISTPARAM(int32_t id, int32_t NSAMPLE, int32_t NYEARS, std::span<const float> R4WERT, int32_t NPARA,
                    std::span<double> PARA, std::span<const TextOut> CPARA);

}  // namespace qx
