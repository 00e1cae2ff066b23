// The rows of the balance objects in the water-balance report.
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "model/balances.h"
#include "model/objectives.h"
#include "network/kind_traits.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// A minimum that still holds its reset value is shown as 0.
double shown_min(double v) { return std::fabs(v - 1.0e15) <= 1.0e-6 ? 0.0 : v; }
float shown_min(float v) { return std::fabs(v - 1.0e15f) <= 1.0e-6f ? 0.0f : v; }

// x / d in single precision; 0 when nothing was computed (d = 0).
float per(double x, double d) { return d == 0.0 ? 0.0f : static_cast<float>(x / d); }

class Row {
 public:
  Row(std::string_view sep) : sep_(sep) {
    put_A(line_, "+");
    put_A(line_, sep_);
  }
  Row& text(std::string_view t, int w) {
    put_A(line_, t, w);
    return close();
  }
  Row& F(double v, int w, int d) {
    put_F(line_, v, w, d);
    return close();
  }
  Row& F(float v, int w, int d) {
    put_F(line_, v, w, d);
    return close();
  }
  Row& I(int64_t v, int w) {
    put_I(line_, v, w);
    return close();
  }
  Row& date(const BilDate& d) {
    FixedText<16> ger;
    DATE_INTERN2GER(d.full(), ger);
    return text(ger.full(), 16);
  }
  void write(int32_t unit) { (void)unit_write_line(unit, line_); }

 private:
  Row& close() {
    put_A(line_, sep_);
    return *this;
  }
  std::string_view sep_;
  std::string line_;
};

std::string key_cell(std::string_view key, std::string_view rest) {
  std::string c = " ";
  c += FixedText<4>(key).full();
  c += ' ';
  c += rest;
  return c;
}

// Mean, minimum and maximum of a flow, in F8.3 or, when one of them is
// greater than 9999, all three in F8.0.
void flow_cells(Row& row, float mean, float mn, const BilDate& mndat, float mx, const BilDate& mxdat) {
  const int d = (mean > 9999.0f || mn > 9999.0f || mx > 9999.0f) ? 0 : 3;
  row.F(mean, 8, d).F(mn, 8, d).date(mndat).F(mx, 8, d).date(mxdat);
}

}  // namespace

void BIL_REPORT(int32_t bil, int32_t unit, std::string_view key, double start_volume, double end_volume,
                std::string_view sep) {
  const BIL_RECORD* b = BIL_GET(bil);
  if (b == nullptr) return;
  Row row(sep);
  row.text(key_cell(key, ""), 6)
      .F(start_volume / 1000.0, 15, 1)
      .F(end_volume / 1000.0, 15, 1)
      .F(shown_min(b->VMIN[0]) / 1000.0, 15, 1)
      .date(b->VMINDAT[0])
      .F(b->VMAX[0] / 1000.0, 15, 1)
      .date(b->VMAXDAT[0]);
  row.write(unit);
}

void BIL_REPORT_BALANCE(int32_t bil, int32_t unit, std::string_view key, int32_t n, int32_t /*n_outlets*/,
                        double start_volume, double end_volume, double inflow_sum, double outflow_sum,
                        double surface_sum, std::string_view sep) {
  if (BIL_GET(bil) == nullptr) return;
  const double dS = (end_volume - start_volume) / 1000.0;
  const float E =
      static_cast<float>(start_volume / 1000.0 + inflow_sum + outflow_sum + surface_sum - end_volume / 1000.0);
  const float e = n == 0 ? 0.0f : E / static_cast<float>(n);
  const bool coarse = std::fabs(E) / 1000.0f >= 99999.0f || std::fabs(e) >= 999.0f;
  Row row(sep);
  row.text(key_cell(key, ""), 6)
      .F(dS, 15, 1)
      .F(surface_sum, 15, 1)
      .F(inflow_sum, 15, 1)
      .F(outflow_sum, 15, 1)
      .F(E, 8, coarse ? 0 : 1)
      .F(e, 8, coarse ? 0 : 3);
  row.write(unit);
}

void BIL_REPORT_LEVEL(int32_t bil, int32_t unit, std::string_view key, int32_t /*n_outlets*/,
                      std::span<const int32_t> /*downstream*/, int64_t minutes, std::string_view sep) {
  const BIL_RECORD* b = BIL_GET(bil);
  if (b == nullptr || !kind_traits(b->KSYS).balance_level_row) return;
  const double T = static_cast<double>(minutes) * 60.0;
  Row row(sep);
  row.text(key_cell(key, "WSP     "), 14)
      .F(0.0f, 15, 1)
      .F(per(b->WSPSUM[0], T), 8, 3)
      .F(shown_min(b->WSPMIN[0]), 8, 3)
      .date(b->WSPMINDAT[0])
      .F(b->WSPMAX[0], 8, 3)
      .date(b->WSPMAXDAT[0]);
  row.write(unit);
}

void BIL_REPORT_FLOWS(int32_t bil, int32_t unit, std::string_view key, int32_t n_outlets,
                      std::span<const int32_t> downstream, int64_t minutes, std::string_view sep) {
  const BIL_RECORD* b = BIL_GET(bil);
  if (b == nullptr) return;
  const double T = static_cast<double>(minutes) * 60.0;
  {
    Row row(sep);
    row.text(key_cell(key, "1ZU     "), 14).F(b->QZUSUM[0] / 1000.0, 15, 1);
    flow_cells(row, per(b->QZUSUM[0], T), static_cast<float>(shown_min(b->QZUMIN[0])), b->QZUMINDAT[0],
               static_cast<float>(b->QZUMAX[0]), b->QZUMAXDAT[0]);
    row.write(unit);
  }
  const size_t nout = std::min<size_t>({3, downstream.size(), static_cast<size_t>(std::max(n_outlets, 0))});
  for (size_t j = 0; j < nout; ++j) {
    if (downstream[j] < 1) continue;
    std::string state;
    put_I(state, static_cast<int64_t>(j + 1), 1);
    state += "QAB    ";
    Row row(sep);
    row.text(key_cell("    ", state), 14).F(b->QABSUM[j + 1][0] / 1000.0, 15, 1);
    flow_cells(row, per(b->QABSUM[j + 1][0], T), static_cast<float>(shown_min(b->QABMIN[j][0])), b->QABMINDAT[j][0],
               static_cast<float>(b->QABMAX[j][0]), b->QABMAXDAT[j][0]);
    row.write(unit);
  }
}

void BIL_REPORT_FUNCTIONS(int32_t bil, int32_t unit, std::string_view key, int32_t m,
                          std::span<const FixedText<3>> kenfun, int64_t minutes, std::string_view sep) {
  const BIL_RECORD* b = BIL_GET(bil);
  if (b == nullptr || b->NBFKT < 1 || b->IBFKT < 1) return;
  const double T = static_cast<double>(minutes) * 60.0;
  const int32_t mm = std::min<int32_t>(m, static_cast<int32_t>(kenfun.size()));
  for (int32_t r = b->IBFKT; r < b->IBFKT + b->NBFKT; ++r) {
    const BFKT_RECORD* f = BFKT_GET(r);
    if (f == nullptr) continue;
    // A function number outside the element's list writes a blank code.
    const bool known = f->IPOSFKT >= 1 && f->IPOSFKT <= mm;
    std::string rest(known ? kenfun[static_cast<size_t>(f->IPOSFKT - 1)].full() : std::string_view("   "));
    rest += " (";
    put_I(rest, f->IABNR, 1);
    rest += ") ";
    Row row(sep);
    row.text(key_cell(r == b->IBFKT ? key : std::string_view("    "), rest), 14)
        .F(static_cast<double>(f->QFKTSUM[0]) / 1000.0, 15, 1);
    flow_cells(row, per(static_cast<double>(f->QFKTSUM[0]), T), shown_min(f->QFKTMIN[0]), f->QFKTMINDAT[0],
               f->QFKTMAX[0], f->QFKTMAXDAT[0]);
    row.write(unit);
  }
}

void BIL_REPORT_TARGETS(int32_t bil, int32_t unit, std::string_view key, int32_t /*dtsec*/, int64_t minutes,
                        int32_t m, std::span<const FixedText<3>> kenfun, std::span<const int32_t> iabnr,
                        std::string_view sep) {
  const BIL_RECORD* b = BIL_GET(bil);
  if (b == nullptr || b->NBSOLL < 1 || b->IBSOLL < 1) return;
  const float M = static_cast<float>(minutes);
  const float T = M * 60.0f;
  const size_t mm = std::min({static_cast<size_t>(std::max(m, 0)), kenfun.size(), iabnr.size()});
  int32_t rows = 0;
  for (int32_t r = b->IBSOLL; r < b->IBSOLL + b->NBSOLL; ++r) {
    const BSOLL_RECORD* s = BSOLL_GET(r);
    if (s == nullptr) continue;
    const int32_t o = s->IPOSSOLL;
    const FixedText<3> code = ZIEL_GETSYSZUST(o);
    const FixedText<3> base = ZIEL_GETBASEKEY(o);
    int32_t outlet = ZIEL_GETABLAUF(o);
    for (size_t k = 0; k < mm; ++k)
      if (code == kenfun[k]) outlet = iabnr[k];
    std::string outlet_char;
    if (outlet > 0) {
      put_I(outlet_char, outlet, 1);
    } else {
      outlet_char = " ";
    }
    const bool vol = base == std::string_view("VOL");
    for (int32_t i = 1; i <= 2; ++i) {
      ++rows;
      const size_t k = static_cast<size_t>(i - 1);
      const float target = ZIEL_GETSOLLWERT(o, i);
      const float S = target * T;
      const float mean = T == 0.0f ? 0.0f : S / T;
      const float fehl = s->FEHL[k][0];
      const float V = S > 0.0f ? std::min(1.0f, 1.0f - fehl / S) : 1.0f;
      const float D = M == 0.0f ? 0.0f : std::max(0.0f, 1.0f - static_cast<float>(s->FEHLZEIT[k][0]) / M);
      const float G = vol ? (T == 0.0f ? 0.0f : fehl / T) : fehl / 1000.0f;
      const float S_shown = vol ? S : S / 1000.0f;
      std::string rest(i == 1 ? code.full() : std::string_view("   "));
      rest += " (" + outlet_char + ") ";
      Row row(sep);
      row.text(key_cell(rows == 1 ? key : std::string_view("    "), rest), 14)
          .text(i == 1 ? " UNTER " : " UEBER ", 7)
          .F(S_shown, 15, 1)
          .F(mean, 10, vol ? 1 : 3)
          .F(G, 15, 1)
          .I(s->FEHLINTERV[k][0], 6)
          .F(static_cast<float>(s->FEHLZEIT[k][0]) / 1440.0f, 8, 0)
          .F(D, 8, 3);
      if (i == 1) {
        row.F(V, 8, 3);
      } else {
        row.text("", 8);
      }
      row.write(unit);
    }
  }
}

}  // namespace qx
