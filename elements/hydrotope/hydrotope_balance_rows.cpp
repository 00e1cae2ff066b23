// The hydrotope rows of the water-balance report.
#include <array>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"

namespace qx {
namespace {

// The sixteen run sums in the order of the report's columns after
// "Upstream" (that one first here).
constexpr Sums2 EFL_RECORD::*COLUMNS[] = {
    &EFL_RECORD::SUMMEUPSTREAM,
    &EFL_RECORD::SUMMEHNBRUTTO,
    &EFL_RECORD::SUMMEHNSCHNEEAKK,
    &EFL_RECORD::SUMMEHNSCHNEEAB,
    &EFL_RECORD::SUMMEIRR,
    &EFL_RECORD::SUMMEETP,
    &EFL_RECORD::SUMMEETA_INTC,
    &EFL_RECORD::SUMMEETA,
    &EFL_RECORD::SUMMENIED,
    &EFL_RECORD::SUMMEDURCHNIED,
    &EFL_RECORD::SUMMERUNOFF,
    &EFL_RECORD::SUMMEEXCESS,
    &EFL_RECORD::SUMMEINFIL,
    &EFL_RECORD::SUMMEUIS,
    &EFL_RECORD::SUMMEINT,
    &EFL_RECORD::SUMMEEXX,
};
constexpr size_t NCOL = std::size(COLUMNS);
// Positions in COLUMNS of the sums used by name below; they must be changed together with that
// list.
enum : size_t { UPSTREAM = 0,
                ETA = 7,
                EXCESS = 11,
                INFIL = 12,
                UIS = 13,
                INT = 14,
                EXX = 15 };

void head(std::string& row, char d, std::string_view key, int32_t type) { balance_row_head(row, '+', d, key, type); }

template <typename T>
void column(std::string& row, char d, T v, int decimals) {
  put_F(row, v, 12, decimals);
  row += d;
}

int32_t write(int32_t unit, const std::string& row) {
  return static_cast<int32_t>(unit_write_line(unit, row));
}

}  // namespace

// Clears the row first, so one string can serve all rows. Key and number take four characters
// each, which keeps the columns aligned between rows.
void balance_row_head(std::string& row, char first, char delim, std::string_view key, int32_t type) {
  row.clear();
  row += first;
  row += delim;
  row += ' ';
  put_A(row, key, 4);
  row += delim;
  put_I(row, type, 4);
  row += ' ';
  row += delim;
}

// Writes one row for each active unit of the catchment, then a row of means weighted by area
// share. Shares 0.2 and 0.3 with values 100 and 50 give 35 / 0.5 = 70.
int32_t EFL_BLZ(int32_t unit, int32_t rowcode, int32_t iezg, std::string_view kensys, std::string_view delim,
                int32_t nhru, int32_t ifirst, float factor) {
  const char d = delim.empty() ? ' ' : delim.front();
  const double f = factor;
  float share = 0.0f;
  std::array<float, NCOL> mean{};
  float mean_bf0 = 0.0f, mean_bf = 0.0f, mean_delta = 0.0f;
  std::string row;
  row.reserve(300);
  for (int32_t i = 1; i <= nhru; ++i) {
    const EFL_RECORD* slot = EFL_GET(ifirst + i - 1);
    if (slot == nullptr || slot->IEZG != iezg || !slot->LACTIVE) continue;
    // The slot decides whether the unit belongs here and is active; the record it points to
    // supplies the numbers.
    const EFL_RECORD* r = EFL_GET(slot->IEFLVAL);
    if (r == nullptr) continue;
    const float a = r->AEFRAC;
    share += a;
    // The sum is formed in double but rounded to float after each unit, so the order of the units
    // can affect the last digits.
    for (size_t c = 0; c < NCOL; ++c) mean[c] = static_cast<float>(mean[c] + static_cast<double>(a) * (r->*COLUMNS[c])[0]);
    mean_bf0 = static_cast<float>(mean_bf0 + static_cast<double>(a) * r->BFSUM0);
    mean_bf = static_cast<float>(mean_bf + static_cast<double>(a) * r->BFSUM);
    const float delta = static_cast<float>(r->BFSUM - r->BFSUM0);
    mean_delta += a * delta;

    // The number is the position in the range, so skipped units leave gaps.
    head(row, d, kensys, i);
    column(row, d, (r->*COLUMNS[UPSTREAM])[0] / 1000.0 * f, 4);
    for (size_t c = 1; c < NCOL; ++c) column(row, d, (r->*COLUMNS[c])[0] * f, 3);
    // The moisture columns are printed without the factor, unlike the sums and the error.
    column(row, d, r->BFSUM0, 3);
    column(row, d, r->BFSUM, 3);
    column(row, d, delta, 3);
    const auto sum = [&](size_t c) { return (r->*COLUMNS[c])[0]; };
    // Start storage plus inflows minus outflows minus end storage, 0 when the balance closes: 100
    // + 50 + 10 - 30 - 5 - 15 - 0 - 110 = 0.
    const double error = r->BFSUM0 + sum(INFIL) + sum(UIS) - sum(ETA) - sum(INT) - sum(EXX) - sum(EXCESS) - r->BFSUM;
    column(row, d, static_cast<float>(error * f), 3);
    column(row, d, a, 3);
    // The first failed write ends the report, without the mean row.
    if (const int32_t status = write(unit, row); status != 0) return status;
  }
  float error = 0.0f;
  // Without any matching unit the division is skipped and the last row is written with zero means.
  if (share > 0.0f) {
    for (float& m : mean) m /= share;
    mean_bf0 /= share;
    mean_bf /= share;
    mean_delta /= share;
    // The same balance on the means, with the storage change in place of start and end storage.
    error = mean[INFIL] + mean[UIS] - mean[ETA] - mean[INT] - mean[EXX] - mean[EXCESS] - mean_delta;
  }
  head(row, d, kensys, rowcode);
  column(row, d, mean[UPSTREAM] / 1000.0f * factor, 4);
  for (size_t c = 1; c < NCOL; ++c) column(row, d, mean[c] * factor, 3);
  column(row, d, mean_bf0, 3);
  column(row, d, mean_bf, 3);
  column(row, d, mean_delta, 3);
  column(row, d, error * factor, 3);
  // The means are already divided by the total share, so the share column holds 1 whatever the
  // units add up to.
  column(row, d, 1.0f, 3);
  return write(unit, row);
}

}  // namespace qx
