// The start conditions of a reservoir, at every run: content, running
// sums, the functions' values and first evaluation dates, the start content
// from a time series, and the start of the layered temperature model.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_temperature.h"
#include "model/storage_curves.h"
#include "model/system_series.h"
#include "network/run_context.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// The first evaluation date of a function's sequence: the coarse calendar
// fields from the simulation start, the fine ones from the sequence start.
// Where the month so formed lacks the sequence's day, its last day is taken.
DATE_VALUE first_evaluation(const TFKT_RECORD& f, DATE_VALUE start) {
  const int32_t code = f.QABUNIT;
  if (code < 1 || code > 3) return DATE_PERIOD_ALIGN(f.QABSTART, start, code, 1);
  const DateSplit p = date_split_fields(f.QABSTART), r = date_split_fields(start);
  const int32_t month = code == 1 ? p.month : r.month;
  const int32_t day = std::min(p.day, DATE_MONTHDAYS(r.year, month));
  return DATE_JOIN(r.year, month, day, p.hour, p.minute, p.second);
}

}  // namespace

bool TAL_START(int32_t i, std::string_view CSIMBEGINN) {
  ReservoirState& s = reservoir_state();
  TAL_RECORD* rp = TAL_GET(i);
  if (s.NTALUSED != s.NTAL || rp == nullptr) {
    const std::string name = rp != nullptr ? std::string(rp->KENSYS.view()) : std::to_string(i);
    LOG_WRITE("Reservoir " + name + ": " + std::to_string(s.NTALUSED) + " of " +
                  std::to_string(s.NTAL) + " reservoirs were read; the run cannot start",
              LOG_KIND_ERROR());
    return false;
  }
  TAL_RECORD& r = *rp;
  tal_work();
  const DATE_VALUE START = DATE_TEXT2R8(CSIMBEGINN);
  r.QOUT = {0.0f, 0.0f, 0.0f};
  r.level_at = r.area_at = TAL_RECORD::CurvePoint{};
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  const double v0 = std::max(1.0, std::min(r.VOLMAX, r.VOLSTART));
  for (size_t m = 0; m < 2; ++m) {
    r.VOLTAL[m] = v0;
    r.VOLZU[m] = r.VOLAB[m] = r.VOLSURFACE[m] = 0.0;
  }
  r.QZU = 0.0f;
  r.QZULAST = 0.0f;
  r.QOUTLAST.fill(0.0f);
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    TFKT_RECORD* f = TFKT_GET(r.FUNID[j]);
    if (f == nullptr) continue;
    f->QFKT = {0.0, 0.0, 0.0};
    f->QR = {0.0f, 0.0f, 0.0f};
    f->TFKT[1] = f->TFKT[2] = 4.0;
    f->ZREID = f->ZRENR > 0 ? ZRE_FINDBYNUMBER(f->ZRENR) : 0;
    // A function taking its value from a series that is not there would
    // release nothing all run.
    if (f->SKALTYP == 2 && f->ZREID == 0) {
      tal_failed(r, static_cast<int32_t>(j),
                 "no time series has the number " + std::to_string(f->ZRENR) + " of the function");
      return false;
    }
    const DATE_VALUE D = first_evaluation(*f, START);
    f->LastUpDate = {D, D, D};
    // A structure function keeps a table of its own, rebuilt at the first step.
    if (f->HYAID > 0) {
      if (f->structure_slot < 1) {
        s.structure_tables.emplace_back();
        f->structure_slot = static_cast<int32_t>(s.structure_tables.size());
      }
      s.structure_tables[static_cast<size_t>(f->structure_slot - 1)].valid = false;
    }
    // So does a limited function its merged table.
    if (f->IGRZ >= 1) {
      if (f->merge_slot < 1) {
        s.merged_tables.emplace_back();
        f->merge_slot = static_cast<int32_t>(s.merged_tables.size());
      }
      s.merged_tables[static_cast<size_t>(f->merge_slot - 1)].valid = false;
    }
  }

  if (r.ZREVOLID > 0 && !r.LSTARTUPD) {
    const int32_t slot = ZRE_FINDBYNUMBER(r.ZREVOLID);
    if (slot == 0) {
      tal_failed(r, -1, "no time series has the number " + std::to_string(r.ZREVOLID) + " of the start content");
      return false;
    }
    const float V = ZRE_GETVALUE(slot);
    if (std::fabs(V + 9999.999f) < 1e-6f) {
      const std::string ger = date_german_text(CSIMBEGINN);
      MSG_WARNING(WRN_TAL_NO_START_VALUE, r.KENSYS.view(), trim_right_blanks(ger), 0);
    } else {
      r.VOLSTART = std::max(1.0, std::min(r.VOLMAX, static_cast<double>(V)));
      r.VOLTAL = {r.VOLSTART, r.VOLSTART};
      const float L = FKNL_WSP_AT_VOL(r.FKNLID, r.VOLTAL[0]);
      LOG_UPDATE_DBLE(r.KENSYS.view(), "[Tsd.m\xB3]", "Initial storage (from timeseries)", r.VOLSTART / 1000.0);
      LOG_UPDATE_REAL(r.KENSYS.view(), "[mNN]", "Initial water level", L);
    }
  }

  const TalTemperatureOps& t = tal_temperature_ops();
  if (run_context().temperature_on) {
    r.LHYPO = t.TEMP_HASHYPO != nullptr && t.TEMP_HASHYPO(r.ELEMNR);
    if (r.LHYPO) {
      std::array<int32_t, TAL_NFUN_MAX> outlets{};
      std::array<float, TAL_NFUN_MAX> levels{};
      for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
        const TFKT_RECORD* f = TFKT_GET(r.FUNID[j]);
        outlets[j] = f != nullptr ? f->IABNR : 0;
        levels[j] = f != nullptr ? f->ZFKT : 0.0f;
      }
      const size_t n = static_cast<size_t>(nfun);
      if (t.TEMP_HYPO_START)
        t.TEMP_HYPO_START(r.ELEMNR, r.WSPMIN, r.WSPMAX, r.FKNLID, nfun,
                          std::span<const FixedText<3>>(r.KENFUN.data(), n),
                          std::span<const int32_t>(outlets.data(), n), std::span<const float>(levels.data(), n));
      if (t.TEMP_HYPO_LAYERS) t.TEMP_HYPO_LAYERS(r.ELEMNR, r);
      if (t.TEMP_HYPO_STARTTEMP) t.TEMP_HYPO_STARTTEMP(r.ELEMNR);
    }
  }
  return true;
}

}  // namespace qx
