// Synthetic yearly series of the yearly discharge objects.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_stages.h"
#include "stats/stat_random.h"
#include "timeseries/date_value.h"

namespace qx::generator {

// Each yearly value is the mean, plus a share r of last year's deviation from it, plus a random
// Pearson III part. All objects share one table with a row per year, while their statistics go to
// files of their own.
int32_t GEN_YEARLY_SERIES(GenRecord& g, bool progress) {
  // Checking every record before the table is opened lets the loop below dereference QMON_GET and
  // PAR_GET without further tests.
  for (int32_t j = 1; j <= g.NQJahr; ++j)
    if (!QMON_GET(j) || !PAR_GET(j)) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  const int32_t table = gen_channel_unit(s.yearly_channel);
  if (FILE_OPEN_TEXT(table, gen_path(g.OutputFile.view()), 3) != 1) {
    gen_listing_line(std::string(g.OutputFile.full()) + gen_text(" kann nicht geöffnet werden!"));
    return GEN_RC_CANNOT_OPEN;
  }
  unit_write_line(table, "*" + std::string(g.Titel.full()));
  std::string count_line = "*Werte generiert: ";
  put_I(count_line, g.NCount, 7);
  unit_write_line(table, count_line);
  unit_write_line(table, "* Jahresreihen mit Abflusswerten");
  console_write_record(" ");

  int32_t y = 0, mo = 0, d = 0, hh = 0, mi = 0;
  DATE_SPLIT(gen_german_date(g.SimStart.full()), y, mo, d, hh, mi);
  int32_t counter = 0;
  std::string line;
  // Runs NCount + 1 times: k = 0 is the start year itself.
  for (int32_t k = 0; k <= g.NCount; ++k) {
    if (k > 0) ++counter;
    // Reached at k = 20, 40, 60 and so on; the counter restarts even when no progress is shown.
    if (counter == 20) {
      if (progress) gen_progress_record(17, "Aktuelle Generierung: " + gen_of_count(k, g.NCount));
      counter = 0;
    }
    // The start's day held to the month of year k (29 February).
    const int32_t year = y + k;
    line.clear();
    // A start on 29 February 2020 gives 28 February 2021 for k = 1. The date must come first in
    // the line, since the range check below cites its first 16 characters.
    gen_append_german_text(line, DATE_JOIN(year, mo, std::min(d, DATE_MONTHDAYS(year, mo)), hh, mi));
    for (int32_t j = 1; j <= g.NQJahr; ++j) {
      QmonRecord& q = *QMON_GET(j);
      const ParRecord& p = *PAR_GET(j);
      const float M = static_cast<float>(p.Mittel);
      const float S = static_cast<float>(p.StdAbw);
      const float G = static_cast<float>(p.Schiefe);
      const float r = static_cast<float>(p.R8AUTOKORREL[1]);
      // Starting from the mean makes D zero in the first year. The extremes start far outside so
      // that the first value counted replaces both.
      if (k == 0) {
        q.SUMME1J = q.SUMME2J = q.SUMME3J = 0.0;
        q.QMINWERTJ = 1.0e15f;
        q.QMAXWERTJ = -1.0e15f;
        q.Wert = M;
      }
      q.R4QLAST[1] = q.Wert;
      const float D = r * (q.R4QLAST[1] - M);
      const float z = STAT_RAND_PEARSON3(STAT_RAND_BOXMULLER, G, G, r, r);
      // With M 100, S 20, r 0.4, last value 120 and z = 1: D is 8, the random part 20 * sqrt(0.84)
      // = 18.33, the new value 126.33. The root offsets the variance carried over through D, which
      // would otherwise widen the series.
      q.Wert = M + D + z * S * std::sqrt(1.0f - r * r);
      float w = 0.0f;
      if (!q.IsLog) {
        // The floor is stored in Wert, so next year's deviation starts from the raised value. In
        // the logarithmic case Wert stays a logarithm without a floor, and only w is converted
        // back.
        q.Wert = std::max(q.QMin, q.Wert);
        w = q.Wert;
      } else {
        w = std::exp(q.Wert);
      }
      if (!gen_value_in_range(w, "QJAHR" + std::to_string(j), q.InputFile.view(), "am " + line.substr(0, 16))) {
        FILE_CLOSE(table);
        return GEN_RC_INVALID;
      }
      put_F(line, w, 10, 3);
      // The statistics take Wert and not w, so for a logarithmic object they describe the
      // logarithms.
      if (!q.IsFirst) GEN_STAT_ADD(q.Wert, q.ANZAHLJ, q.QMINWERTJ, q.QMAXWERTJ, q.SUMME1J, q.SUMME2J, q.SUMME3J);
      q.IsFirst = false;
      if (k == g.NCount) {
        GenStatTables t;
        t.yearly = true;
        t.year = GenStatClass{q.ANZAHLJ, q.QMINWERTJ, q.QMAXWERTJ, q.SUMME1J, q.SUMME2J, q.SUMME3J};
        GEN_PRINT_STATS(gen_channel_unit(q.Unit), q.OutputFile.view(), t);
      }
    }
    unit_write_line(table, line);
  }
  // Closed here, so the table is complete before the simulation starts.
  FILE_CLOSE(table);
  return GEN_RC_OK;
}

}  // namespace qx::generator
