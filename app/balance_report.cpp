/*
 * Builds the report page by page from a fixed table of page descriptions: each page prints its
 * header and heading lines, then one pass over the elements gives the rows, then a closing block
 * follows. Row text is not formatted here. Storage values and release-function keys are fetched
 * through the operations of the element's kind and handed, with the element's balance index, to
 * the BIL_REPORT routines; on the catchment pages the kind writes its own rows. Row selection
 * depends on the page number, so the order of the table and the branches of the loop belong
 * together. SYS_OUTBLZ disconnects the unit on every return.
 */
#include "app/balance_report.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/report_header.h"
#include "app/system_record.h"
#include "core/unit_table.h"
#include "model/balances.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

constexpr std::string_view kSep = "|";

// The views point at string literals, while the headings own their text because those of the
// catchment pages are assembled at run time. The first heading must be the horizontal rule, since
// page_end prints it again below the rows.
struct Page {
  std::string_view code, title, version;
  std::array<std::string, 4> headings;
};

std::array<std::string, 4> four(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  return {std::string(a), std::string(b), std::string(c), std::string(d)};
}

constexpr std::string_view kRule3 =
    " |--------------|------------------------|--------|----------------|--------|----------------|";

// The headings of the catchment pages; `per_year` selects the two columns
// that differ.
std::array<std::string, 4> catchment_headings(bool per_year) {
  // Heading lines must stay equally wide: 14 characters for the two key columns, then 21 columns
  // of 12 characters plus a bar, 14 + 21 * 13 = 287. A column added to the names needs the same
  // change in the rule and in the units.
  std::string rule = " |-----|-----|";
  for (int i = 0; i < 21; ++i) rule += "------------|";
  std::string names = " | Kng | type|";
  const std::array<std::string_view, 21> cols = {
      "  Upstream  ", "  Prec-gros ", " Snow-Accum.", " Snow-Outfl.", " Irrigation ", "  pot. ET.  ",
      " Intercept. ", "  act.ET.   ", "  Precip*   ", "  Prec-net  ", per_year ? "  Prec-eff  " : "   Runoff   ",
      per_year ? "Excess Soil " : "Excess Water", "Infiltration", "Inflow Upstr", " Interflow  ", "  Exxfiltr. ",
      "  SM-Start  ", "   SM-End   ", "  delta-SM  ", "   Error    ", "  Ae-share  "};
  for (std::string_view c : cols) names += std::string(c) + "|";
  // One column in 1000 mm, 19 in mm and one without dimension make up the 21 columns of the names
  // above.
  std::string units = " |     |  -  |  1000 mm   |";
  for (int i = 0; i < 19; ++i) units += "    mm      |";
  units += "     -      |";
  return {rule, names, units, rule};
}

void page_start(const SYSCONT& sys, int32_t unit, const Page& p, int32_t number) {
  SYS_OUTHEADER(sys, unit, p.code, p.title, number, p.version);
  for (const std::string& h : p.headings) report_line(unit, h);
}

// Closing line, the empty line or footnote, and the form feed.
void page_end(int32_t unit, const Page& p, bool footnote, bool form_feed) {
  report_line(unit, p.headings[0]);
  // The asterisk belongs to the "Precip*" column of the catchment pages. Other pages get an empty
  // line instead, so the closing block has the same height everywhere.
  report_line(unit, footnote ? std::string_view(" * Precipitation after snow and depression losses") : "");
  if (form_feed) report_line(unit, "\f");
}

// The release functions of a basin or reservoir; false when the element
// kind cannot give them. Other kinds have none.
bool functions_of(const ELEMENT_RECORD& e, bool with_outlets, int32_t& m,
                  std::array<StateName, STATE_FUNCTIONS_MAX>& keys, std::array<int32_t, STATE_FUNCTIONS_MAX>& outlets) {
  // The caller reuses these buffers for each element, so they are cleared before the first return;
  // otherwise an element without functions would carry the keys and outlets of the one before.
  m = 0;
  keys.fill(StateName());
  outlets.fill(0);
  // A kind without volume is no failure: it returns true with m = 0, and the caller still passes
  // the element to its row writer.
  if (!kind_traits(e.KSYS).has_volume) return true;
  const ElementKindOps* ops = element_kind_ops(e.KSYS);
  const StorageOps* st = ops != nullptr ? ops->storage : nullptr;
  // The outlet operation is demanded only when outlets are wanted, so a kind lacking it still
  // appears on page 5 but is skipped on page 6.
  if (st == nullptr || !st->NFUN || !st->GETKENFUN || (with_outlets && !st->GETFUNOUTLET)) return false;
  // Bounds the count to the arrays' size, because the spans below are cut from them by m.
  // Functions beyond STATE_FUNCTIONS_MAX are left out, and a negative count becomes 0.
  m = std::clamp<int32_t>(st->NFUN(e.IDOBJ), 0, STATE_FUNCTIONS_MAX);
  if (m == 0) return true;
  st->GETKENFUN(e.IDOBJ, std::span(keys).first(static_cast<size_t>(m)));
  if (with_outlets) st->GETFUNOUTLET(e.IDOBJ, std::span(outlets).first(static_cast<size_t>(m)));
  return true;
}

}  // namespace

// Scales sums of a longer period down to an average year. 730 days give 365.25 / 730, about
// 0.5003; 365 days still give 1.0, and 366 is the first whole number of days that is scaled. Zero
// or negative periods also give 1.0, so there is no division by zero.
float blz_annual_factor(int64_t days) {
  const float d = static_cast<float>(days);
  return d >= 365.25f ? 365.25f / d : 1.0f;
}

void SYS_OUTBLZ(int32_t sysidx, int32_t unit) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr || !sys->IsBIL) {
    unit_disconnect(unit);
    return;
  }
  report_console("      Evaluation - Water Balance  ");
  report_console("   -------------------------------");
  const RunSettings& s = system_state().settings;
  if (!report_open(unit, report_file_name(s.path.view(), s.system_name.view(), ".BLZ"))) {
    unit_disconnect(unit);
    return;
  }
  // Page p of the loop below is entry p - 1. Moving an entry without its branch would put rows
  // under the wrong headings.
  const std::array<Page, 8> pages = {
      Page{"VOL", "Reservoir: Storage      ", "1.0",
           four(" |------|---------------|---------------|---------------|----------------|---------------|----------------|",
                " | Key  | Storage-Start |  Storage-End  |      MIN      |  MIN-DateTime  |      MAX      |  MAX-DateTime  |",
                " |   -  |   [1000.m3]   |   [1000.m3]   |   [1000.m3]   |                |   [1000.m3]   |                |",
                " |------|---------------|---------------|---------------|----------------|---------------|----------------|")},
      Page{"VBZ", "Reservoir: Water Balance", "1.0",
           four(" |------|---------------|---------------|---------------|---------------|--------|--------|",
                " | Key  |       dS      |  Sum Surface  |     Sum Qin   |   Sum Qout    |      Error      |",
                " |      |   [1000.m3]   |   [1000.m3]   |   [1000.m3]   |               |[1000.m3]|[m3/dt]|",
                " |------|---------------|---------------|---------------|---------------|--------|--------|")},
      Page{"WSP", "Water levels", "1.0",
           four(kRule3, " | Key  State   |       -       |  Avg   |  MIN   |  MIN-DateTime  |  MAX   |  MAX-DateTime  |",
                " |              |    [  -   ]   |[m/mNN] |[m/mNN] |                |[m/mNN] |                |", kRule3)},
      Page{"QQQ", "In- and Outflow", "1.0",
           four(kRule3, " | Key  State   |      Sum      |   Avg  |  MIN   |  MIN-DateTime  |  MAX   |  MAX-DateTime  |",
                " |              |   [1000.m3]   | [m3/s] | [m3/s] |                | [m3/s] |                |", kRule3)},
      Page{"FKT", "Functions (Releases)", "1.0",
           four(" |--------------|---------------|--------|--------|----------------|--------|----------------|",
                " | Key  Key Out |      Sum      |   Avg  |  MIN   |  MIN-DateTime  |  MAX   |  MAX-DateTime  |",
                " |              |   [1000.m3]   | [m3/s] | [m3/s] |                | [m3/s] |                |",
                " |--------------|---------------|--------|--------|----------------|--------|----------------|")},
      Page{"SOL", "Targets/Probabilities", "1.0",
           four(" |--------------|-------|---------------|----------|---------------|------|--------|--------|--------|",
                " | Key  Fun Abl.| Qout  |  Target-Sum   | Target   |      Gap      |Count | Missed |Duration| Volume |",
                " |              | State |[   1000.m3   ]|    Avg   |[   1000.m3   ]|Interv|   [d]  |   [-]  |   [-]  |",
                " |--------------|-------|---------------|----------|---------------|------|--------|--------|--------|")},
      Page{"EZG", "Water balance - Sub-basins total", "1.2", catchment_headings(false)},
      Page{"EZG", "Water balance - Sub-basins per year", "1.2", catchment_headings(true)},
  };
  const int32_t nelem = sys->NELEM;
  const int64_t minutes = sys->ELAPSEDMIN;
  std::array<StateName, STATE_FUNCTIONS_MAX> keys;
  std::array<int32_t, STATE_FUNCTIONS_MAX> outlets{};
  // Computed once from the simulation's start and end texts as a difference in days; only page 8
  // uses it.
  const float annual = blz_annual_factor(DATE_TEXTDIFF(sys->SIMBEGINN.view(), sys->SIMENDE.view(), "d"));

  for (int32_t p = 1; p <= 8; ++p) {
    const Page& page = pages[static_cast<size_t>(p - 1)];
    page_start(*sys, unit, page, p);
    for (int32_t i = 1; i <= nelem; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      // Element numbers without a record and elements not marked for balancing give no row on any
      // page.
      if (e == nullptr || !e->LKNGBIL) continue;
      const ElementKindOps* ops = element_kind_ops(e->KSYS);
      const std::string_view key = e->KENSYS.full();
      const int32_t bil = e->IDBIL;
      const std::span<const int32_t> iab(e->IAB);
      int32_t m = 0;
      if (p <= 2) {
        // Pages 1 and 2 need both the start volume and the current volume, so an element whose
        // kind lacks the storage operations is passed over.
        const StorageOps* st = kind_traits(e->KSYS).has_volume && ops != nullptr ? ops->storage : nullptr;
        if (st == nullptr || !st->GETSTARTVOL || !st->GETVOL) continue;
        const double start = st->GETSTARTVOL(e->IDOBJ);
        const double end = st->GETVOL(e->IDOBJ, 0.0f);
        if (p == 1) {
          BIL_REPORT(bil, unit, key, start, end, kSep);
        } else if (st->GETBALANCE) {
          double surface = 0.0, inflow = 0.0, outflow = 0.0;
          st->GETBALANCE(e->IDOBJ, surface, inflow, outflow);
          // GETBALANCE fills surface, inflow, outflow, but this call takes inflow, outflow,
          // surface. All are doubles, so a swap would compile unnoticed.
          BIL_REPORT_BALANCE(bil, unit, key, sys->NSTEP, 3, start, end, /*inflow_sum=*/inflow,
                             /*outflow_sum=*/outflow, /*surface_sum=*/surface, kSep);
        }
      } else if (p == 3) {
        BIL_REPORT_LEVEL(bil, unit, key, 3, iab, minutes, kSep);
      } else if (p == 4) {
        BIL_REPORT_FLOWS(bil, unit, key, 3, iab, minutes, kSep);
      } else if (p == 5) {
        // The element is skipped only when its kind has a volume but cannot list its functions.
        if (!functions_of(*e, false, m, keys, outlets)) continue;
        BIL_REPORT_FUNCTIONS(bil, unit, key, m, std::span(keys).first(static_cast<size_t>(m)), minutes, kSep);
      } else if (p == 6) {
        if (!functions_of(*e, true, m, keys, outlets)) continue;
        BIL_REPORT_TARGETS(bil, unit, key, sys->DTSEC, minutes, m, std::span(keys).first(static_cast<size_t>(m)),
                           std::span(outlets).first(static_cast<size_t>(m)), kSep);
      } else if (element_kind_own_ops(e->KSYS) != nullptr && ops != nullptr && ops->balance_rows != nullptr &&
                 ops->balance_rows->ROWS) {
        // Both catchment pages use the same row operation: page 7 passes 1.0 for the totals of the
        // period, page 8 the annual factor.
        ops->balance_rows->ROWS(e->IDOBJ, unit, kSep, p == 7 ? 1.0f : annual);
      }
    }
    // Pages 7 and 8 carry the footnote. The form feed separates pages, so the last one has none.
    page_end(unit, page, p >= 7, p < 8);
  }
  unit_disconnect(unit);
}

}  // namespace qx
