// The catchment's rows of the water-balance report: row 1 the whole
// catchment, row 2 ("+") its sealed part, then the rows of its hydrotopes.
#include <array>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_results.h"
#include "elements/hydrotope/hydrotope_run.h"

namespace qx {

namespace {

// Marks a column that the catchment rows leave to the hydrotope rows.
constexpr double NOT_FILLED = -777.0;

// The row's head up to the "Upstream" column: first character, delimiter,
// blank, key, delimiter, type I4, blank, delimiter, Upstream F12.4, delimiter.
void head(std::string& row, char first, char d, std::string_view key, int32_t type, double upstream) {
  balance_row_head(row, first, d, key, type);
  put_F(row, upstream, 12, 4);
  row += d;
}

void column(std::string& row, char d, double v) {
  put_F(row, v, 12, 3);
  row += d;
}
void column(std::string& row, char d, float v) {
  put_F(row, v, 12, 3);
  row += d;
}

// The residue of the sealed part's balance: the mean start content of the
// sealed depressions plus the net precipitation, less the runoff and the
// mean content now. 0 without sealed area.
float sealed_residue(const EZG_RECORD& r) {
  if (r.VG <= 0.0f) return 0.0f;
  const float f = r.STARTLOSSF;
  const float d0 = ((r.VMULD[0] + 0.5f) * (1.0f - f) + (r.VMULD[1] + 0.5f) * (1.0f - f) +
                    (r.VMULD[2] + 0.5f) * (1.0f - f)) /
                   3.0f;
  const float d1 = (r.SVAB[0][0] + r.SVAB[1][0] + r.SVAB[2][0]) / 3.0f;
  const double e = static_cast<double>(d0) + r.BALANCE[EZG_B_DURCHNIEDURB][0] - r.BALANCE[EZG_B_RUNOFFURB][0] -
                   static_cast<double>(d1);
  return static_cast<float>(e);
}

int32_t write(int32_t unit, const std::string& row) { return static_cast<int32_t>(unit_write_line(unit, row)); }

}  // namespace

int32_t EZG_BLZ(int32_t idx, int32_t unit, std::string_view delimiter, float factor) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return 0;
  const char d = delimiter.empty() ? ' ' : delimiter.front();
  const double s = factor;
  const auto sum = [&](EzgBalance k) { return r->BALANCE[k][0] * s; };
  const std::string_view key = r->KENSYS.full();
  const double upstream = r->BALANCE[EZG_B_UPSTREAM][0] / 1000.0 * s;

  std::string row;
  row.reserve(300);

  // Row 1: the whole catchment; the soil columns and the residue are the
  // hydrotope rows'.
  head(row, ' ', d, key, -1, upstream);
  for (EzgBalance k : {EZG_B_HNBRUTTO, EZG_B_HNSNOWAKK, EZG_B_HNSNOWAB, EZG_B_IRRIG, EZG_B_ETP,
                       EZG_B_ETA_INTC, EZG_B_ETA, EZG_B_NIED, EZG_B_DURCHNIED, EZG_B_RUNOFFNAT,
                       EZG_B_EXCESS, EZG_B_INFIL, EZG_B_UIS, EZG_B_INT, EZG_B_EXX})
    column(row, d, sum(k));
  for (int i = 0; i < 4; ++i) column(row, d, NOT_FILLED);
  put_X(row, 12);
  row += d;
  if (const int32_t status = write(unit, row); status != 0) return status;

  // Row 2: the sealed part.
  head(row, '+', d, key, -2, upstream);
  for (EzgBalance k : {EZG_B_HNBRUTTO, EZG_B_HNSNOWAKK, EZG_B_HNSNOWAB, EZG_B_IRRIG, EZG_B_ETP, EZG_B_ETA_URB})
    column(row, d, sum(k));
  column(row, d, 0.0);
  column(row, d, sum(EZG_B_NIED));
  column(row, d, sum(EZG_B_DURCHNIEDURB));
  column(row, d, sum(EZG_B_RUNOFFURB));
  for (int i = 0; i < 7; ++i) column(row, d, 0.0);  // Excess Water .. SM-End
  column(row, d, NOT_FILLED);
  column(row, d, sealed_residue(*r) * factor);
  column(row, d, r->VG);
  if (const int32_t status = write(unit, row); status != 0) return status;

  // A catchment without hydrotopes has its two rows only.
  if (r->NEFL <= 0) return 0;
  return EFL_BLZ(unit, 0, r->EZGNR, key, delimiter, r->NEFL, r->EFLFIRST, factor);
}

}  // namespace qx
