/*
 * Writes the simulation maxima as a semicolon-separated table, followed by notes on elements whose
 * curves were extrapolated. Element and maxima record are paired by the same index. The traits of
 * the element's kind decide whether it gets a row and which cells hold a number; the operations of
 * the kind supply the capacities for the notes. The values are the current ones at index 0.
 */
#include "app/maxima_report.h"

#include <string>

#include "app/report_header.h"
#include "network/result_output_hooks.h"
#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

void put_number(std::string& line, float v) {
  line.push_back(';');
  put_F(line, v, 10, 3);
}
// An empty cell still writes its separator, so the cells after it stay in their columns.
void put_blank(std::string& line) { line.append("; "); }

}  // namespace

// The unit is closed on every path, also when the report is switched off or cannot be opened.
void SYS_OUTMAX(int32_t sysidx, int32_t unit) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr || !sys->OUT_MAX) {
    FILE_CLOSE(unit);
    return;
  }
  report_console("      Auswertung-Maxmimalwerte");
  report_console("   -------------------------------");
  if (!report_open(unit, report_system_file(".MAX"))) {
    FILE_CLOSE(unit);
    return;
  }
  SYS_OUTHEADER(*sys, unit, "MAX", "Maximalwerte aller Elemente", 1, "1.0");
  report_line(unit, "");
  // The three heading lines and the rows below share 13 columns in one order, so a column added or
  // moved in one must change in all of them.
  report_line(unit, " No; Key; Area  ; Area(total) ; Reserv. ; Inflow ; Outflow1; Outflow2; Outflow3; Baseflow;"
                    " RunoffCo; DateTime ; Name        ");
  report_line(unit, " [-]; [-]; Ae; AeT; Vol.; Qin; Qab_1; Qab_2; Qab_3; Qbase; [-]  ; Date ; [-]");
  report_line(unit, " ; ; [km2]; [km2]; [Tsd.m3]; [m3/s]; [m3/s]; [m3/s]; [m3/s]; [m3/s];  [-]  ; DD.MM.YYYY HH:mm; ");

  const int32_t nelem = sys->NELEM;
  std::string line;
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    const MAXRECORD* m = MAX_GET(i);
    // A missing element or record is skipped without renumbering, so the first column stays the
    // element's index.
    if (e == nullptr || m == nullptr) continue;
    const KindTraits& kind = kind_traits(e->KSYS);
    if (!kind.max_report_row) continue;
    line.clear();
    put_I(line, i, 5);
    line.push_back(';');
    line.append(e->KENSYS.full());
    put_number(line, e->AE);
    put_number(line, e->AET);
    // The stored volume is divided by 1000 to suit the heading: 12500 is written as 12.500.
    if (kind.has_volume) put_number(line, m->VOL[0] / 1000.0f);
    else put_blank(line);
    if (kind.max_report_inflow) put_number(line, m->QZU[0]);
    else put_blank(line);
    for (int j = 0; j < 3; ++j) put_number(line, m->QAB[j][0]);
    if (kind.max_report_baseflow) {
      put_number(line, m->QBAS[0]);
      put_number(line, m->PSIM[0] * 100.0f);
    } else {
      // One trait governs both baseflow and runoff coefficient, so both cells are left blank
      // together.
      put_blank(line);
      put_blank(line);
    }
    line.push_back(';');
    char date[16];
    DATE_INTERN2GER(m->MAXDAT[0].full(), MutableText(date, sizeof date));
    line.append(date, sizeof date);
    line.push_back(';');
    line.append(e->NAMSYS.full());
    report_line(unit, line);
  }
  report_line(unit, "");

  // This second walk does not test max_report_row, so an element without a table row can still get
  // a note.
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    const MAXRECORD* m = MAX_GET(i);
    if (e == nullptr || m == nullptr) continue;
    bool note = false;
    const ElementKindOps* ops = element_kind_ops(e->KSYS);
    // A maximum above the element's capacity: its curves were extrapolated.
    if (const CapacityOps* cap = ops != nullptr ? ops->capacity : nullptr; cap != nullptr) {
      // The volume is compared as stored, without the division by 1000 used in the table. Only a
      // value strictly above the capacity counts. The capacity is looked up by the element's
      // object index, not by i.
      if (cap->VOLMAX) note = static_cast<double>(m->VOL[0]) > cap->VOLMAX(e->IDOBJ);
      // Only the first outlet is compared, and a note already raised by the volume is kept.
      if (cap->QMAX) note = note || m->QAB[0][0] > cap->QMAX(e->IDOBJ);
    }
    // A kind with a curve tells whether it had to extrapolate it.
    if (ops != nullptr && ops->curve != nullptr && ops->curve->EXTRAPOLATED)
      note = note || ops->curve->EXTRAPOLATED(e->IDOBJ);
    // Several causes still give a single line per element.
    if (note) {
      line.assign(5, ' ');
      line.append("lineare Extrapolation der Kennlinie(n) ");
      line.append("wegen zu hoher Wasserstaende bei ... ");
      line.append(e->KENSYS.full());
      report_line(unit, line);
    }
  }
  FILE_CLOSE(unit);
}

}  // namespace qx
