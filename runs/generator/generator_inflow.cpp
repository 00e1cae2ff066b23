// The current inflow of a forecast: the start values of a monthly object
// from the three measured months before the forecast start, and the inflow
// at the start as the log reports it.
#include <array>
#include <string>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "runs/generator/generator.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_values_at.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::generator {

namespace {

// Monthly means of the series from `from` to `to`, at most `capacity`; the
// reader's count.
int32_t monthly_means(int32_t unit, const std::string& name, int16_t interpretation, DATE_VALUE from,
                      DATE_VALUE to, int32_t capacity, std::span<float> values) {
  int32_t y1 = 0, m1 = 0, d1 = 0, h1 = 0, n1 = 0, y2 = 0, m2 = 0, d2 = 0, h2 = 0, n2 = 0;
  DATE_SPLIT(from, y1, m1, d1, h1, n1);
  DATE_SPLIT(to, y2, m2, d2, h2, n2);
  std::array<double, 4> dates{};
  return BIN_READPERIOD(unit, y1, m1, d1, h1, n1, y2, m2, d2, h2, n2, name, 2, 1, interpretation, false, capacity,
                        dates, values);
}

// The text with a value in F8.3.
std::string with_value(std::string text, float v) {
  put_F(text, v, 8, 3);
  return text;
}

}  // namespace

int32_t GEN_PREPROCESS_INFLOW(int32_t k, std::string_view start) {
  QmonRecord* q = QMON_GET(k);
  if (!q) return GEN_RC_INVALID;
  const int32_t unit = gen_channel_unit(q->UnitBin);
  const std::string name = gen_path(q->InputBinFile.view());
  int32_t count = 0;
  DATE_VALUE first = 0.0, last = 0.0;
  BIN_SPAN(unit, name, count, first, last);
  const DATE_VALUE S = gen_german_date(start);
  const double D = DATE_DIFF(S, last, "d");
  const DATE_VALUE E = D < 0.0 ? last : S;
  // Three calendar months back, the day held to the month's length.
  const DATE_VALUE A = gen_add_months(S, -3);
  std::array<float, 4> v{};
  const int32_t n = S == DATE_ERROR_VALUE ? -1 : monthly_means(unit, name, q->Interpretation, A, E, 4, v);
  if (n < 3) {
    Text512 a_text;
    DATE_R82TEXT(A, a_text);
    gen_error("Die letzten 3 Monatsmittelwerte konnten in " + std::string(q->InputBinFile.view()) +
              " im Zeitraum von: " + date_german_text(a_text.view()) + " bis: " +
              std::string(start.substr(0, std::min<size_t>(16, start.size()))) + " nicht ermittelt werden !");
    return 0;
  }
  q->R4QT[3] = v[0];
  q->R4QT[2] = v[1];
  q->R4QT[1] = v[2];
  const std::string head = gen_text("PreProcess - Zuflussgenerierung - aktueller Zufluss [m³/s]:");
  if (D < 0.0) {
    const std::array<double, 1> at{last};
    std::array<float, 1> value{MISSING_VALUE};
    BIN_VALUES_AT(unit, name, q->Interpretation, false, true, 1, at, value);
    LOG_WRITE(with_value(head, value[0]) + " (letzter Messwert)", LOG_KIND_INFO());
  } else {
    // A month without a value reports the missing value.
    std::array<float, 4> month{MISSING_VALUE};
    monthly_means(unit, name, q->Interpretation, S, last, 1, month);
    LOG_WRITE(with_value(head, month[0]) + " (Monatsmittelwert)", LOG_KIND_INFO());
  }
  for (int32_t i = 1; i <= 3; ++i) {
    std::string text = "PreProcess - Zuflussgenerierung - Zufluss t-x";
    text[44] = static_cast<char>('0' + i);
    LOG_WRITE(with_value(text + gen_text(" (Monatsmittelwert) [m³/s]:"), q->R4QT[static_cast<size_t>(i)]),
              LOG_KIND_INFO());
  }
  return GEN_RC_OK;
}

}  // namespace qx::generator
