// Identifiers and names of the probability distributions and the
// plotting-position formulas, and the standard return periods by index.
//
// The twelve distributions are four families (Normal, Gumbel, Pearson3,
// Weibull) in three variants: 1..4 fitted to the sample itself, 5..8 to the
// base-10 logarithms of its values, 9..12 to their square roots. Routines
// decide by the family only, never by the variant.
//
// Text results are written into the caller's text: the name from its start,
// cut to the text's length, the rest blanks; an identifier outside the table
// gives an all-blank text.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text_out.h"

namespace qx {

// --- Distribution identifiers (STAT_DIST_ID) ------------------------------------
inline constexpr int16_t STAT_DIST_NORMAL = 1;
inline constexpr int16_t STAT_DIST_GUMBEL = 2;
inline constexpr int16_t STAT_DIST_PEARSON3 = 3;
inline constexpr int16_t STAT_DIST_WEIBULL = 4;
inline constexpr int16_t STAT_DIST_LOGNORMAL = 5;
inline constexpr int16_t STAT_DIST_LOGGUMBEL = 6;
inline constexpr int16_t STAT_DIST_LOGPEARSON3 = 7;
inline constexpr int16_t STAT_DIST_LOGWEIBULL = 8;
inline constexpr int16_t STAT_DIST_SQRTNORMAL = 9;
inline constexpr int16_t STAT_DIST_SQRTGUMBEL = 10;
inline constexpr int16_t STAT_DIST_SQRTPEARSON3 = 11;
inline constexpr int16_t STAT_DIST_SQRTWEIBULL = 12;
inline constexpr int32_t STAT_DIST_COUNT = 12;

// Families, the identifier of the variant fitted to the sample itself.
inline constexpr int32_t STAT_FAMILY_NORMAL = 1;
inline constexpr int32_t STAT_FAMILY_GUMBEL = 2;
inline constexpr int32_t STAT_FAMILY_PEARSON3 = 3;
inline constexpr int32_t STAT_FAMILY_WEIBULL = 4;

// Variants: the transformation of the sample values before a fit.
inline constexpr int32_t STAT_VARIANT_PLAIN = 0;  // the values themselves
inline constexpr int32_t STAT_VARIANT_LOG = 1;    // base-10 logarithms
inline constexpr int32_t STAT_VARIANT_SQRT = 2;   // square roots

inline constexpr bool stat_dist_valid(int32_t id) { return id >= 1 && id <= STAT_DIST_COUNT; }
// The family (1..4) of an identifier 1..12; 0 outside.
inline constexpr int32_t stat_dist_family(int32_t id) { return stat_dist_valid(id) ? (id - 1) % 4 + 1 : 0; }
// The variant (STAT_VARIANT_*) of an identifier 1..12; -1 outside.
inline constexpr int32_t stat_dist_variant(int32_t id) { return stat_dist_valid(id) ? (id - 1) / 4 : -1; }

// The most parameters a distribution has (the Weibull family).
inline constexpr int32_t STAT_DIST_MAXPARAM = 5;

// --- Plotting-position identifiers (STAT_PLOTPOS_ID) ------------------------------
inline constexpr int16_t STAT_PLOTPOS_CALIFORNIA = 1;
inline constexpr int16_t STAT_PLOTPOS_HAZEN = 2;
inline constexpr int16_t STAT_PLOTPOS_WEIBULL = 3;
inline constexpr int16_t STAT_PLOTPOS_CHEGODODAYEV = 4;
inline constexpr int16_t STAT_PLOTPOS_BLOM = 5;
inline constexpr int16_t STAT_PLOTPOS_TUKEY = 6;
inline constexpr int16_t STAT_PLOTPOS_GRINGORTEN = 7;
inline constexpr int16_t STAT_PLOTPOS_CALIFORNIA2 = 8;
inline constexpr int16_t STAT_PLOTPOS_BEARD = 9;
inline constexpr int32_t STAT_PLOTPOS_COUNT = 9;

// The number of standard return periods by index.
inline constexpr int32_t STAT_TN_INDEX_COUNT = 24;

// The names as views (empty outside the tables), for the routines that label
// results; the STAT_* operations below write them into a caller's text.
std::string_view stat_dist_name_text(int32_t id);
std::string_view stat_dist_paramname_text(int32_t id, int32_t k);
std::string_view stat_plotpos_name_text(int32_t id);
std::string_view stat_plotpos_formula_text(int32_t id);

// The distribution's name ("Normal" .. "SqrtWeibull").
void STAT_DIST_NAME(int16_t id, TextOut name);
// The number of parameters: 4 for the Pearson3 family, 5 for the Weibull
// family, 2 for the others; STAT_RC_BAD_ARGUMENT (-145) outside 1..12.
int32_t STAT_DIST_NPARAM(int32_t id);
// The name of parameter k (1..the family's count) of distribution id.
void STAT_DIST_PARAMNAME(int32_t id, int32_t k, TextOut name);
// The plotting-position formula's name and its formula text.
void STAT_PLOTPOS_NAME(int16_t id, TextOut name);
void STAT_PLOTPOS_FORMULA(int16_t id, TextOut formula);
// The identifier whose name equals the text without its trailing blanks
// (letter case and leading blanks count); 1 (California) when none does.
int32_t STAT_PLOTPOS_FIND(std::string_view name);
// The standard return period [years] of index 1..24; 1.1 for any other index.
float STAT_TN_BY_INDEX(int32_t index);

}  // namespace qx
