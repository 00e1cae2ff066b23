// The actual value of a balance-linked control: a moving mean, a delayed
// value, or the total of an annual or a monthly period.
#include <algorithm>
#include <cmath>

#include "model/control_internal.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

using ktr_detail::minutes_between;

void set_period_start(KBIL_RECORD& b, DATE_VALUE start) {
  b.PERIODSTART_R8 = start;
  DATE_R82TEXT17(start, b.PERIODSTART);
}

}  // namespace

float KBIL_ISTWERT(int32_t kbil, DATE_VALUE date, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                   int32_t dt, bool rate, float x, float cf, float& target) {
  KBIL_RECORD* b = KBIL_GETPTR(kbil);
  target = 0.0f;
  if (b == nullptr) return 0.0f;
  const int32_t m = static_cast<int32_t>(std::lround(dt / 60.0));
  const auto q = [&](int32_t minutes) { return rate ? x * cf * static_cast<float>(minutes) * 60.0f : x * cf; };
  target = JGG_GETVALUE(b->SOLL, month, day, weekday, hour, b->SOLLJGG, 0, 0);
  float* reg = b->ISTWERT.data();
  switch (b->ISTCALCMODE) {
    case 1: {
      const int32_t n = std::clamp(b->ISTNZ, 1, KBIL_REGISTER);
      float sum = x;
      for (int32_t k = 1; k < n; ++k) sum += reg[k];
      b->ISTSUMME = sum;
      reg[0] = x;
      return sum / static_cast<float>(n);
    }
    case 2:
    case 3:
      while (true) {
        const DATE_VALUE end = b->PERIODSTART_R8 + b->PERIODMIN / 60.0;
        const int32_t u = minutes_between(b->PERIODSTART_R8, date);
        const int32_t w = minutes_between(date, end);
        if (u <= 0) {
          if (w <= 0) return 0.0f;
          reg[0] = q(m);
          return b->ISTSUMME;
        }
        if (w > 0) {
          b->LSTART[0] = true;
          reg[0] = reg[1] + (u < m ? q(u) : q(m));
          return b->ISTSUMME;
        }
        if (!b->LSTART[0]) {
          reg[0] = q(m);
          return b->ISTSUMME;
        }
        // The period has just ended: its total is the running total so far.
        b->LSTART[0] = false;
        b->ISTSUMME = reg[0];
        int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        DATE_SPLIT(b->PERIODSTART_R8, y, mo, d, h, mi, &s);
        if (b->ISTCALCMODE == 2) {
          int32_t cy = 0, cmo = 0, cd = 0, ch = 0, cmi = 0, cs = 0;
          DATE_SPLIT(date, cy, cmo, cd, ch, cmi, &cs);
          set_period_start(*b, DATE_JOIN(cy > y ? cy : cy + 1, mo, d, h, mi, s));
          reg[0] = q(m);
          return b->ISTSUMME;
        }
        const DATE_VALUE next = ktr_month_date(y, mo, 1, d, h, mi, s);
        set_period_start(*b, next);
        int32_t ny = 0, nmo = 0, nd = 0, nh = 0, nmi = 0, ns = 0;
        DATE_SPLIT(next, ny, nmo, nd, nh, nmi, &ns);
        b->PERIODMIN = minutes_between(next, ktr_month_date(ny, nmo, 1, nd, nh, nmi, ns));
        reg[1] = 0.0f;
      }
    case 4: {
      reg[0] = x;
      const int32_t k = std::clamp(b->ISTZSCHR + 1, 1, KBIL_REGISTER);
      return reg[k - 1];
    }
    default: return 0.0f;
  }
}

}  // namespace qx
