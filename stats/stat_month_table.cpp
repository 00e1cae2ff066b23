/*
 * Reads the whole input table into one vector per column, then sorts each column, reduces it to NP
 * probability levels and forms its moments, and finally writes everything as one block of text.
 * Once the input has been tried, each return goes through close_both. The start month is module
 * state: read_heading sets it, the output header and put_label_row use it, and it lasts until
 * another heading or a reset changes it.
 */
#include "stats/stat_month_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "stats/stat_duration.h"
#include "stats/stat_plotpos.h"

namespace qx {
namespace {

struct MonthTableState {
  int32_t start_month = 0;
};

MonthTableState g_month_table;  // the module's one state, reached through month_table_state()

MonthTableState& month_table_state() { return g_month_table; }

constexpr std::array<std::string_view, 12> GC_KAL_C3MONTH = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                              "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
constexpr size_t kMaxLine = 512;
// A line that cannot be read or a data row that does not convert.
constexpr int32_t kMonthTableBadRow = -107;

// Just the first character counts, so a line with an indented "#" is not a comment.
bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '*' || line[0] == '#'); }
bool is_blank(std::string_view line) { return trim_right_blanks(line).find_first_not_of(" \t") == std::string_view::npos; }

// Closes both units, whichever were opened, and passes the result on.
int32_t close_both(int32_t in_unit, int32_t out_unit, int32_t rc) {
  FILE_CLOSE(in_unit);
  FILE_CLOSE(out_unit);
  return rc;
}

void read_heading(std::string_view line) {
  // The word must begin in column 1 in this exact case. With other text, or a month that does not
  // convert, the month of an earlier call stays in force.
  if (line.substr(0, 10) != "Startmonat") return;
  TextLines source(line);
  ListReader reader(source);
  std::string word;
  int32_t month = 0;
  if (reader.read_all(word, month) == EDIT_OK) month_table_state().start_month = month;
}

void put_label_row(std::string& out, std::string_view label, int32_t NCOL) {
  // A month outside 1..12 falls back to January. Start month 11 gives first = 10, so the labels
  // run Nov, Dez, Jan. Each takes 13 + 3 = 16 places, the width of a value column (1 + 15).
  const int32_t sm = month_table_state().start_month;
  const int32_t first = sm >= 1 && sm <= 12 ? sm - 1 : 0;
  put_X(out, 1);
  put_X(out, 5 - static_cast<int>(label.size()));
  put_A(out, label);
  for (int32_t w = 0; w < NCOL; ++w) {
    put_X(out, 13);
    put_A(out, GC_KAL_C3MONTH[static_cast<size_t>((first + w) % 12)]);
  }
}

}  // namespace

int32_t stat_month_table_start_month() { return month_table_state().start_month; }
void stat_month_table_reset() { month_table_state() = MonthTableState{}; }

int32_t STAT_MONTH_TABLE(int32_t in_unit, std::string_view in_name, int32_t out_unit, std::string_view out_name,
                         int32_t NCOL, int32_t NMAX, int32_t NP, bool month_labels) {
  if (NCOL < 1 || NCOL > STAT_MONTH_TABLE_MAXCOL || NP < 1) return STAT_RC_BAD_ARGUMENT;
  if (FILE_OPEN_TEXT(in_unit, trim_right_blanks(in_name), 1) != FILE_RC_OK)
    return close_both(in_unit, out_unit, FILE_RC_CANNOT_OPEN);

  // The data rows, one value per column each.
  const auto ncol = static_cast<size_t>(NCOL);
  std::vector<std::vector<float>> columns(ncol);
  bool have_heading = false;
  std::string line;
  std::vector<float> row(ncol);
  while (unit_read_line(in_unit, line)) {
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    if (is_comment(line) || is_blank(line)) continue;
    // This line is consumed whatever it holds, so a table without a heading loses its first data
    // row.
    if (!have_heading) {
      have_heading = true;
      read_heading(line);
      continue;
    }
    TextLines source(line);
    ListReader reader(source);
    int32_t label = 0;
    if (reader.read(label) != EDIT_OK) return close_both(in_unit, out_unit, kMonthTableBadRow);
    for (size_t w = 0; w < ncol; ++w)
      if (reader.read(row[w]) != EDIT_OK) return close_both(in_unit, out_unit, kMonthTableBadRow);
    if (static_cast<int64_t>(columns[0].size()) + 1 > NMAX) return close_both(in_unit, out_unit, STAT_RC_NO_ROOM);
    // Stored only after the whole row has converted, so the columns stay equally long and
    // columns[0] can stand for the row count.
    for (size_t w = 0; w < ncol; ++w) columns[w].push_back(row[w]);
  }
  const size_t n = columns[0].size();
  if (n == 0) return close_both(in_unit, out_unit, STAT_RC_NO_VALID_VALUE);

  // Per column: thinned probability levels and the moments.
  const auto np = static_cast<size_t>(NP);
  // With n = 4 the levels are 0.2, 0.4, 0.6 and 0.8, divided in single precision and then widened.
  std::vector<double> R8WERTIN(n);
  for (size_t i = 0; i < n; ++i)
    R8WERTIN[i] = static_cast<double>(static_cast<float>(i + 1) / static_cast<float>(n + 1));
  std::vector<double> R8WERTOUT(np);
  std::vector<float> R4WERTOUT(np);
  std::vector<float> R4RESULT(np * ncol);
  std::array<double, STAT_MONTH_TABLE_MAXCOL> DBLEMITTEL{}, DBLESTDABW{}, DBLESCHIEFE{};
  const double miss = MISSING_VALUE_WIDE;
  const auto dn = static_cast<double>(n);
  for (size_t w = 0; w < ncol; ++w) {
    std::vector<float>& R4WERTIN = columns[w];
    // Sorting in place breaks up the input rows: from here on, equal indexes in two columns no
    // longer mean the same year.
    stat_sort_values(R4WERTIN);
    // R8WERTOUT is rewritten for each column; the levels printed later are those left by the last
    // one.
    TSALGO_DURATION_MAP(static_cast<int32_t>(n), R8WERTIN, R4WERTIN, NP, R8WERTOUT, R4WERTOUT);
    for (size_t k = 0; k < np; ++k) R4RESULT[k * ncol + w] = R4WERTOUT[k];
    double S1 = 0, S2 = 0, S3 = 0;
    for (float x : R4WERTIN) {
      S1 += x;
      S2 += x * x;
      S3 += x * x * x;
    }
    DBLEMITTEL[w] = S1 / dn;
    DBLESTDABW[w] = miss;
    DBLESCHIEFE[w] = miss;
    if (n >= 2) {
      // In a constant column rounding can push the difference slightly below 0, and max keeps sqrt
      // from giving NaN. The deviation is then 0 and the skew stays missing, since it divides by s
      // cubed.
      const double s = std::sqrt(std::max((S2 - S1 * S1 / dn) / (dn - 1.0), 0.0));
      DBLESTDABW[w] = s;
      if (n > 2 && std::fabs(s) > static_cast<double>(1e-6f))
        DBLESCHIEFE[w] = (dn * dn * S3 - 3.0 * dn * S1 * S2 + 2.0 * S1 * S1 * S1) / (dn * (dn - 1.0) * (dn - 2.0) * s * s * s);
    }
  }

  // Opened only after all input has been read and converted, so a bad row returns before the
  // output file is touched.
  if (FILE_OPEN_TEXT(out_unit, trim_right_blanks(out_name), 3) != FILE_RC_OK)
    return close_both(in_unit, out_unit, FILE_RC_CANNOT_OPEN);
  std::string out;
  put_A(out, " #Auswertung Eintrittswahrscheinlichkeiten [ P = i/(n+1) ]");
  put_slash(out);
  put_A(out, " Startmonat: ");
  put_I(out, month_table_state().start_month, 12);
  put_slash(out);
  if (month_labels) {
    put_label_row(out, "P", NCOL);
    put_slash(out);
  }
  for (size_t k = 0; k < np; ++k) {
    put_X(out, 1);
    put_F(out, R8WERTOUT[k], 5, 2);
    for (size_t w = 0; w < ncol; ++w) {
      put_X(out, 1);
      put_F(out, R4RESULT[k * ncol + w], 15, 3);
    }
    put_slash(out);
  }
  put_slash(out);
  put_A(out, " Momente:");
  put_slash(out);
  if (month_labels) {
    put_label_row(out, "M", NCOL);
    put_slash(out);
  }
  const std::array<const std::array<double, STAT_MONTH_TABLE_MAXCOL>*, 3> moments = {&DBLEMITTEL, &DBLESTDABW,
                                                                                      &DBLESCHIEFE};
  for (size_t m = 0; m < 3; ++m) {
    put_X(out, 1);
    put_I(out, static_cast<int64_t>(m + 1), 5);
    for (size_t w = 0; w < ncol; ++w) {
      put_X(out, 1);
      put_F(out, (*moments[m])[w], 15, 3);
    }
    put_slash(out);
  }
  // A failed write returns the same code as a failed open.
  const bool written = unit_write_text(out_unit, out) == UnitError::None;
  return close_both(in_unit, out_unit, written ? STAT_RC_OK : FILE_RC_CANNOT_OPEN);
}

}  // namespace qx
