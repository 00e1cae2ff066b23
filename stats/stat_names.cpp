#include "stats/stat_names.h"

#include <array>

#include "core/fixed_text.h"
#include "core/result_codes.h"

namespace qx {
namespace {

constexpr std::array<std::string_view, 12> kDistNames = {
    "Normal",     "Gumbel",     "Pearson3",     "Weibull",     "LogNormal",  "LogGumbel",
    "LogPearson3", "LogWeibull", "SqrtNormal", "SqrtGumbel", "SqrtPearson3", "SqrtWeibull"};

constexpr std::array<int32_t, 4> kFamilyParamCount = {2, 2, 4, 5};

// Parameter names by family, in the order the fits deliver the parameters.
constexpr std::array<std::array<std::string_view, 5>, 4> kParamNames = {{
    {"Mittelwert", "StdAbw", "", "", ""},
    {"Gumbel_a", "Gumbel_xo", "", "", ""},
    {"Mittelwert", "StdAbw", "Schiefe", "Grenzwert", ""},
    {"Weibull_Min", "Weibull_gamma", "Weibull_ua", "Weibull_beta", "Weibull_alpha"},
}};

constexpr std::array<std::string_view, 9> kPlotposNames = {
    "California", "Hazen", "Weibull", "Chegododayev", "Blom", "Tukey", "Gringorten", "California2", "Beard"};

constexpr std::array<std::string_view, 9> kPlotposFormulas = {
    "i/(N+1)",           "(i-0.5)/N",       "i/(N+1)",          "(i-0.3)/(N+0.4)", "(i-0.375)/(N+0.25)",
    "(3*i-1)/(3*N+1)",   "(i-0.44)/(N+0.12)", "(i-0.999)/N",    "(i-0.999)/(N+1)"};

// A descending run for indices 1..13 and the mirrored ascending run for
// 14..24; 2 years only once, 3 years only at index 12.
constexpr std::array<float, 24> kReturnPeriods = {10000, 5000, 1000, 500, 200, 100, 75,  50,
                                                  25,    10,   5,    3,   2,   5,   10,  25,
                                                  50,    75,   100,  200, 500, 1000, 5000, 10000};

}  // namespace

std::string_view stat_dist_name_text(int32_t id) {
  return stat_dist_valid(id) ? kDistNames[static_cast<size_t>(id - 1)] : std::string_view();
}

std::string_view stat_dist_paramname_text(int32_t id, int32_t k) {
  const int32_t family = stat_dist_family(id);
  if (family == 0 || k < 1 || k > kFamilyParamCount[static_cast<size_t>(family - 1)]) return {};
  return kParamNames[static_cast<size_t>(family - 1)][static_cast<size_t>(k - 1)];
}

std::string_view stat_plotpos_name_text(int32_t id) {
  return id >= 1 && id <= STAT_PLOTPOS_COUNT ? kPlotposNames[static_cast<size_t>(id - 1)] : std::string_view();
}

std::string_view stat_plotpos_formula_text(int32_t id) {
  return id >= 1 && id <= STAT_PLOTPOS_COUNT ? kPlotposFormulas[static_cast<size_t>(id - 1)]
                                             : std::string_view();
}

void STAT_DIST_NAME(int16_t id, TextOut name) { name.assign(stat_dist_name_text(id)); }

int32_t STAT_DIST_NPARAM(int32_t id) {
  const int32_t family = stat_dist_family(id);
  if (family == 0) return STAT_RC_BAD_ARGUMENT;
  return kFamilyParamCount[static_cast<size_t>(family - 1)];
}

void STAT_DIST_PARAMNAME(int32_t id, int32_t k, TextOut name) { name.assign(stat_dist_paramname_text(id, k)); }

void STAT_PLOTPOS_NAME(int16_t id, TextOut name) { name.assign(stat_plotpos_name_text(id)); }

void STAT_PLOTPOS_FORMULA(int16_t id, TextOut formula) { formula.assign(stat_plotpos_formula_text(id)); }

int32_t STAT_PLOTPOS_FIND(std::string_view name) {
  const std::string_view wanted = trim_right_blanks(name);
  for (size_t i = 0; i < kPlotposNames.size(); ++i) {
    if (kPlotposNames[i] == wanted) return static_cast<int32_t>(i + 1);
  }
  return STAT_PLOTPOS_CALIFORNIA;
}

float STAT_TN_BY_INDEX(int32_t index) {
  if (index < 1 || index > STAT_TN_INDEX_COUNT) return 1.1f;
  return kReturnPeriods[static_cast<size_t>(index - 1)];
}

}  // namespace qx
