#include "stats/stat_keywords.h"

#include <array>

#include "core/fixed_text.h"

namespace qx {
namespace {

constexpr std::array<std::string_view, 9> kOperationKeywords = {
    "SKAL", "LAG", "Mean", "MIN", "MAX", "MOVINGAVG", "INTEGRATION", "DIFF", "SUM"};

constexpr std::array<std::string_view, 17> kPeriodKeywords = {
    "ALL", "JAN", "FEB", "MRZ", "APR", "MAI", "JUN", "JUL", "AUG",
    "SEP", "OKT", "NOV", "DEZ", "HYO", "KAL", "SOM", "WIN"};

// Code k + 1 at place k.
constexpr std::array<std::string_view, 5> kCompareOperators = {"<", "<=", ">=", ">", "<>"};

// Two texts are equal when they are equal after the shorter is padded with
// blanks: the keywords have no trailing blanks, so the argument without its
// own must equal the keyword.
template <size_t N>
int32_t keyword_index(const std::array<std::string_view, N>& table, std::string_view text) {
  const std::string_view wanted = trim_right_blanks(text);
  for (size_t i = 0; i < N; ++i) {
    if (table[i] == wanted) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

int32_t TSALGO_OPCODE(std::string_view keyword) { return keyword_index(kOperationKeywords, keyword); }

int32_t TSALGO_PERIODCODE(std::string_view keyword) { return keyword_index(kPeriodKeywords, keyword); }

int32_t TSALGO_COMPARECODE(std::string_view op) {
  const int32_t i = keyword_index(kCompareOperators, op);
  return i < 0 ? TSALGO_CMP_NONE : i + 1;
}

bool TSALGO_IN_PERIOD(int16_t code, int32_t month) {
  if (code == TSALGO_PERIOD_ALL || code == TSALGO_PERIOD_HYO || code == TSALGO_PERIOD_KAL) return true;
  if (code >= TSALGO_PERIOD_JAN && code <= TSALGO_PERIOD_DEZ) return code == month;
  if (code == TSALGO_PERIOD_SOM) return month >= 5 && month <= 10;
  if (code == TSALGO_PERIOD_WIN) return (month >= 1 && month <= 4) || month == 11 || month == 12;
  return false;
}

}  // namespace qx
