#include "tasks/statistics/nmatrix_idf.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

namespace {

// The range of a duration: up to 3 h, up to 48 h, longer; with Skip5min or
// Skip<DAY (which has no range 1) the first two are range 2.
int32_t range_of_duration(float D, bool skip5min, bool skipday) {
  if (skip5min || skipday) return D <= 2880.0f ? 2 : 3;
  if (D <= 180.0f) return 1;
  return D <= 2880.0f ? 2 : 3;
}

void put_f61(std::string& s, float v) {
  s += ' ';
  put_F(s, v, 6, 1);
}

}  // namespace

float nmatrix_depth(const NmatrixFits& fits, bool skip5min, bool skipday, int32_t i, float T) {
  const float D = R4D[i - 1];
  const int32_t k = range_of_duration(D, skip5min, skipday) - 1;
  const int32_t fu = fits.ITYP_RSU[k], fw = fits.ITYP_RSW[k];
  const float a = fits.R4AU_END[k], b = fits.R4BU_END[k], c = fits.R4AW_END[k], d = fits.R4BW_END[k];
  const float lD = std::log(D), lT = std::log(T);
  float hN = 0.0f;
  if (fu == 2 && fw == 2 && i <= 2 && !skip5min && !skipday) {
    hN = fits.R4AU[0][2] * D / (D + fits.R4BU[0][2]) + std::exp(fits.R4AW[0][2] + fits.R4BW[0][2] * lD) * lT;
  } else if ((fu == 1 || fu == 2) && (fw == 1 || fw == 2)) {
    const float u = fu == 1 ? a + b * lD : std::exp(a + b * lD);
    const float w = fw == 1 ? c + d * lD : std::exp(c + d * lD);
    hN = u + w * lT;
  }
  return std::isnan(hN) || hN < 0.0f ? 0.0f : hN;
}

bool TNSTAT_NMATRIX_IDF(bool skip5min, bool skipday, int32_t matrix_unit, int32_t report_unit,
                        const NmatrixFits& fits) {
  // Skip<DAY evaluates no duration below a day: those rows are left out.
  const int32_t first = NMATRIX_DURATIONS - nmatrix_row_count(skipday);
  float hn[NMATRIX_PERIODS][NMATRIX_DURATIONS];
  float rr[NMATRIX_PERIODS][NMATRIX_DURATIONS];
  for (int32_t k = 0; k < NMATRIX_PERIODS; ++k) {
    for (int32_t i = 0; i < NMATRIX_DURATIONS; ++i) {
      hn[k][i] = nmatrix_depth(fits, skip5min, skipday, i + 1, R4T[k]);
      rr[k][i] = hn[k][i] / R4D[i] * 166.667f;
    }
  }
  auto fail = [](std::string_view message) {
    stat_error(message);
    return false;
  };
  std::string line = "# Duration_min";
  for (float T : R4T) put_f61(line, T);
  if (unit_write_line(matrix_unit, line) != UnitError::None) return fail("Error while writing duration [min]!");
  line = " ";
  put_I(line, 0, 5);
  for (float T : R4T) put_f61(line, T);
  if (unit_write_line(matrix_unit, line) != UnitError::None) return fail("Error writing column headers!");
  for (int32_t i = first; i < NMATRIX_DURATIONS; ++i) {
    line = " ";
    put_I(line, static_cast<int64_t>(R4D[i]), 5);
    for (int32_t k = 0; k < NMATRIX_PERIODS; ++k) put_f61(line, hn[k][i]);
    if (unit_write_line(matrix_unit, line) != UnitError::None) return fail("Error writing durations!");
  }

  const std::string rule = " I" + std::string(115, '-') + "I";
  std::vector<std::string> table = {rule, " I   ReturnPer.-" + std::string(101, ' ') + "I"};
  line = " I   intervall ";
  for (float T : R4T) put_F(line, T, 12, 1);
  line += "      I";
  table.push_back(line);
  table.push_back(rule);
  line = " I    Durat     I     N    R";
  for (int k = 1; k < NMATRIX_PERIODS; ++k) line += "      N    R";
  line += "     I";
  table.push_back(line);
  table.push_back(" I" + std::string(14, ' ') + "I" + std::string(100, ' ') + "I");
  for (int32_t i = first; i < NMATRIX_DURATIONS; ++i) {
    int64_t shown = static_cast<int64_t>(R4D[i]);
    if (R4D[i] > 180.0f) {
      shown = static_cast<int64_t>(R4D[i] / 60.0f);
      if (shown >= 24) shown = static_cast<int64_t>(R4D[i] / 60.0f / 24.0f);
    }
    line = " I";
    put_I(line, shown, 6);
    line += ' ';
    line += CWORT[i];
    line += "    I ";
    for (int32_t k = 0; k < NMATRIX_PERIODS; ++k) {
      put_F(line, hn[k][i], 6, 1);
      put_F(line, rr[k][i], 6, 1);
    }
    line += "   I";
    table.push_back(line);
  }
  table.push_back(rule);
  for (const std::string& r : table) {
    if (unit_write_line(report_unit, r) != UnitError::None) return fail("Error writing the IDF report!");
  }
  return true;
}

}  // namespace qx
