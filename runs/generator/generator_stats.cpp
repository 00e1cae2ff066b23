// The running sums of generated values and their statistics listing.
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"

namespace qx::generator {

namespace {

constexpr std::string_view kHeading =
    "    Monat   Mittel   StdAbw  Schiefe  MinWert  MaxWert            Summe   Anzahl";

// One row (1X,I8,5(1X,F8.3),1X,F16.1,1X,I8) of class i.
std::string stat_row(int32_t i, const GenStatClass& c, double mean, double std, double skew) {
  const bool any = c.n >= 1;
  std::string row = " ";
  put_I(row, i, 8);
  for (const double v : {mean, std, skew, any ? static_cast<double>(c.minimum) : GEN_MISSING,
                         any ? static_cast<double>(c.maximum) : GEN_MISSING}) {
    row += ' ';
    put_F(row, v, 8, 3);
  }
  row += ' ';
  put_F(row, c.S1, 16, 1);
  row += ' ';
  put_I(row, c.n, 8);
  return row;
}

// The blank record of a free-format write of " ".
std::string blank_record() {
  std::string s;
  ListWriter(s).item(" ");
  return s;
}

// A table of 13 classes; its moments go to the module arrays.
void write_table(int32_t unit, const std::array<GenStatClass, 13>& classes) {
  GeneratorState& s = generator_state();
  for (size_t i = 0; i < 13; ++i) gen_class_moments(classes[i], s.print_QM[i], s.print_QSTD[i], s.print_CS[i]);
  unit_write_line(unit, kHeading);
  for (size_t i = 0; i < 13; ++i) {
    unit_write_line(unit, stat_row(static_cast<int32_t>(i), classes[i], s.print_QM[i], s.print_QSTD[i], s.print_CS[i]));
    if (i == 0) unit_write_line(unit, blank_record());
  }
}

}  // namespace

void GEN_STAT_ADD(float x, int32_t& n, float& minimum, float& maximum, double& S1, double& S2, double& S3) {
  ++n;
  if (x > maximum) maximum = x;
  if (minimum > x) minimum = x;
  const float x2 = x * x;
  const float x3 = x2 * x;
  S1 += x;
  S2 += x2;
  S3 += x3;
}

void gen_class_moments(const GenStatClass& c, double& mean, double& std, double& skew) {
  mean = std = skew = GEN_MISSING;
  if (c.n < 1) return;
  const double n = c.n;
  mean = c.S1 / n;
  if (c.n < 2) return;
  // Squares and cubes of values beyond single precision's range overflow
  // the sums: a moment that is no finite number stays the missing value.
  const double q = (c.S2 - c.S1 * c.S1 / n) / (n - 1.0);
  if (!(q >= 0.0) || !std::isfinite(q)) return;
  std = std::sqrt(q);
  if (c.n < 3 || std == 0.0) return;
  const double g = (n * n * c.S3 - 3.0 * n * c.S1 * c.S2 + 2.0 * c.S1 * c.S1 * c.S1) /
                   (n * (n - 1.0) * (n - 2.0) * std * std * std);
  if (std::isfinite(g)) skew = g;
}

int32_t GEN_PRINT_STATS(int32_t unit, std::string_view file, const GenStatTables& t) {
  const bool own = !file.empty();
  if (own) {
    // An existing file only, written from its start.
    const std::string path = gen_path(file);
    if (!unit_file_exists(path) || FILE_OPEN_TEXT(unit, path, 3) != 1) {
      FILE_CLOSE(unit);
      return GEN_RC_CANNOT_OPEN;
    }
  }
  if (t.daily) {
    unit_write_line(unit, "Tageswerte: ");
    write_table(unit, t.day);
  }
  if (t.monthly) {
    unit_write_line(unit, "");
    unit_write_line(unit, "Monatswerte: ");
    write_table(unit, t.month);
  }
  if (t.yearly) {
    double mean = 0.0, std = 0.0, skew = 0.0;
    gen_class_moments(t.year, mean, std, skew);
    unit_write_line(unit, "");
    unit_write_line(unit, "Jahreswerte: ");
    unit_write_line(unit, kHeading);
    unit_write_line(unit, stat_row(0, t.year, mean, std, skew));
    unit_write_line(unit, "");
  }
  if (own) FILE_CLOSE(unit);
  return GEN_RC_OK;
}

}  // namespace qx::generator
