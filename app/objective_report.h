// The objective-function report <Path><System>.ZFK: per operating objective
// the penalty points collected below and above its target, their weights and
// the largest deviation with its date, then the weighted sums per group.
//
// The objectives themselves belong to a higher subsystem. The report reaches
// them only through OBJECTIVE_REPORT_OPS, which start-up fills when that
// subsystem is present; while it is empty the report has no objective rows
// (headings, closing rule and zero sums).
#pragma once
#include <cstdint>
#include <string_view>

#include "app/report_header.h"
#include "core/fixed_text.h"

namespace qx {

// One objective as the report shows it.
struct ZIEL_PENALTY_ROW {
  FixedText<4> KENSYS;       // element key
  FixedText<3> FKTKNG;       // code of the objective function ("VOL", "WSP", ...)
  float penalty_below = 0.0f;
  float penalty_above = 0.0f;
  float weight_below = 0.0f;
  float weight_above = 0.0f;
  float max_deviation = 0.0f;
  FixedText<14> max_date;    // date of the largest deviation, internal YYYYMMDD HH:MM
  bool active = true;
};

// The objectives' operations the report uses, in container order.
struct OBJECTIVE_REPORT_OPS {
  int32_t (*count)() = nullptr;                            // number of objectives
  bool (*row)(int32_t k, ZIEL_PENALTY_ROW& out) = nullptr;  // objective k, 1-based
};

struct ObjectiveReportState {
  OBJECTIVE_REPORT_OPS ops;
};
ObjectiveReportState& objective_report_state();
void objective_report_reset();
// Registers the objectives' operations (start-up, once the objectives exist).
void objective_report_register(const OBJECTIVE_REPORT_OPS& ops);

// Writes the objective rows, the closing rule and the weighted sums into the
// open report on `unit`; `separator` (its first `separator_length`
// characters) stands between the columns.
void ZIEL_PRINT_PENALTY(int32_t unit, std::string_view separator, int32_t separator_length);

// The report for the given page texts and file name base (<Path>, <System>):
// the two console lines; with the objective switch off nothing else (the unit
// is closed); otherwise <Path><System>.ZFK replaced on `unit`, header, table,
// closed. A file that does not open is skipped silently.
void objective_report_write(const REPORT_PAGE_TEXTS& page, std::string_view path,
                            std::string_view system, bool objective_switch, int32_t unit);

// The report of the system of the given index (its `DO_OBJECTIVE` switch, the
// run's project folder and system name); the run driver calls it with unit 13.
void SYS_OUTZFK(int32_t sysidx, int32_t unit);

}  // namespace qx
