/*
 * Prints the penalties of the objectives as a fixed-width table and adds them up, weighted, in
 * three groups. SYS_OUTZFK takes the switch and the file name base from the system and the run
 * settings and passes them to objective_report_write, which opens the file, writes header and
 * headings and lets ZIEL_PRINT_PENALTY add rows and sums. The rows are pulled one by one through
 * callbacks kept in one shared state, so these must be registered before the report is written.
 */
#include "app/objective_report.h"

#include <string>

#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

ObjectiveReportState g_objective_report;

// The dashes give the column widths 10, 15, 9, 15, 9, 19 and 16, which the rows of
// ZIEL_PRINT_PENALTY must fill exactly; a change of a row format has to be repeated here and in
// the headings.
constexpr std::string_view kRule =
    "|----------|---------------|---------|---------------|---------|-------------------|----------------|";

// The heading lines; 0xDC is the Windows-1252 capital U with diaeresis.
constexpr std::string_view kHeadings[] = {
    "|----------|---------------------------------------------------|------------------------------------|",
    "|          |  Ziel-Unterschreitung   |  Ziel-\xDC"
    "berschreitung    |       MAXIMALE ABWEICHUNGEN        |",
    "| Kng  Fkt |  Strafpunkte  | Gewicht |  Strafpunkte  | Gewicht |       delta       |   Zeitpunkt    |",
    "|          |      [-]      |   [-]   |      [-]      |   [-]   |                   |                |",
    kRule,
};

// The label comes in pieces of 47 and 21 characters; with the 33 of the number a line has 101, as
// many as the dashed line above the total.
void sum_line(int32_t unit, std::string_view first, std::string_view second, float sum) {
  std::string line;
  put_A(line, first, 47);
  put_A(line, second, 21);
  put_F(line, sum, 33, 3);
  report_line(unit, line);
}

}  // namespace

ObjectiveReportState& objective_report_state() { return g_objective_report; }
void objective_report_reset() { g_objective_report = ObjectiveReportState{}; }
void objective_report_register(const OBJECTIVE_REPORT_OPS& ops) { g_objective_report.ops = ops; }

void ZIEL_PRINT_PENALTY(int32_t unit, std::string_view separator, int32_t separator_length) {
  const size_t n_sep = separator_length < 0 ? 0 : static_cast<size_t>(separator_length);
  const std::string_view sep = separator.substr(0, n_sep);
  const OBJECTIVE_REPORT_OPS& ops = g_objective_report.ops;
  // Both slots are needed; otherwise the loop does not run and the sums stay 0.
  const int32_t count = (ops.count != nullptr && ops.row != nullptr) ? ops.count() : 0;

  float sum_vol = 0.0f, sum_wsp = 0.0f, sum_release = 0.0f;
  FixedText<4> previous_key;
  bool have_previous = false;
  std::string line;
  for (int32_t k = 1; k <= count; ++k) {
    ZIEL_PENALTY_ROW r;
    // A refused row is left out of the table and of the sums, and the remembered element key stays
    // as it was.
    if (!ops.row(k, r)) continue;
    line.clear();
    put_A(line, "+");
    put_A(line, sep);
    put_X(line, 1);
    // The key is printed only on the first of consecutive rows of one element; it appears again
    // when the element returns after another one.
    const bool same_element = have_previous && previous_key == r.KENSYS;
    put_A(line, same_element ? std::string_view("    ") : r.KENSYS.full(), 4);
    put_X(line, 1);
    put_A(line, r.FKTKNG.full(), 3);
    put_X(line, 1);
    const float penalties[2] = {r.penalty_below, r.penalty_above};
    const float weights[2] = {r.weight_below, r.weight_above};
    for (int i = 0; i < 2; ++i) {
      put_A(line, sep);
      put_F(line, penalties[i], 15, 1);
      put_A(line, sep);
      put_X(line, 1);
      put_F(line, weights[i], 7, 1);
      put_X(line, 1);
    }
    put_A(line, sep);
    put_F(line, r.max_deviation, 19, 3);
    put_A(line, sep);
    // The order matters: an inactive objective says so whatever its penalties are, and a date is
    // shown only when at least one penalty is above 0. The sums below take the row in all three
    // cases.
    if (!r.active) {
      put_A(line, "  nicht aktiv   ", 16);
    } else if (r.penalty_below <= 0.0f && r.penalty_above <= 0.0f) {
      put_A(line, "  kein Fehler   ", 16);
    } else {
      FixedText<16> ger;
      DATE_INTERN2GER(r.max_date.full(), ger);
      put_A(line, ger.full(), 16);
    }
    put_A(line, sep);
    report_line(unit, line);

    // The columns show the bare penalties, the sums the weighted ones: 10 points below at weight 2
    // and 5 above at weight 1 add 25.
    const float weighted = r.weight_below * r.penalty_below + r.weight_above * r.penalty_above;
    if (r.FKTKNG.view() == "VOL") {
      sum_vol += weighted;
    } else if (r.FKTKNG.view() == "WSP") {
      sum_wsp += weighted;
    } else {
      // Takes every code other than VOL and WSP.
      sum_release += weighted;
    }
    previous_key = r.KENSYS;
    have_previous = true;
  }

  report_line(unit, std::string(" ") + std::string(kRule));
  report_line(unit, "");
  sum_line(unit, "  Summe der Strafpunkte - Abweichungen der Spei", "cherinhalte .......: ", sum_vol);
  sum_line(unit, "  Summe der Strafpunkte - Abweichungen der Wass", "erspiegel .........: ", sum_wsp);
  sum_line(unit, "  Summe der Strafpunkte - Abweichungen der Abga", "ben ...............: ", sum_release);
  report_line(unit, " " + std::string(100, '-'));
  sum_line(unit, "  Gesamtsumme der Strafpunkte .................", "...................: ",
           sum_vol + sum_wsp + sum_release);
}

void objective_report_write(const REPORT_PAGE_TEXTS& page, std::string_view path,
                            std::string_view system, bool objective_switch, int32_t unit) {
  report_console("      Auswertung-Zielfunktion");
  report_console("   -------------------------------");
  if (!objective_switch) {
    unit_disconnect(unit);
    return;
  }
  if (!report_open(unit, report_file_name(path, system, ".ZFK"))) {
    unit_disconnect(unit);
    return;
  }
  SYS_OUTHEADER(page, unit, "ZFK", "Ausgabe der Zielfunktion", 1, "1.0");
  // The leading blank stands over the "+" that begins each row, so the column bars line up.
  for (std::string_view heading : kHeadings) report_line(unit, std::string(" ") + std::string(heading));
  ZIEL_PRINT_PENALTY(unit, "|", 1);
  unit_disconnect(unit);
}

void SYS_OUTZFK(int32_t sysidx, int32_t unit) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr) {
    unit_disconnect(unit);
    return;
  }
  const RunSettings& s = system_state().settings;
  objective_report_write(report_page_texts(*sys), s.path.view(), s.system_name.view(), sys->DO_OBJECTIVE, unit);
}

}  // namespace qx
