// The start values of the controls for every run.
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"

#include "core/messages.h"
#include "model/control_internal.h"
#include "model/cycles.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace ktr_detail {
// The objective that an element key and a state code name: its first
// target and whether one exists; its index (0 none).
float objective_target(std::string_view key, std::string_view code, bool& found);
int32_t objective_index(std::string_view key, std::string_view code);
}  // namespace ktr_detail

namespace {

// A DATE_VALUE counts hours, so a day is 24.0 and a minute 1/60.
constexpr double kHoursPerDay = 24.0;

using ktr_detail::Parts;
using ktr_detail::split;

// Brings a day into the range from 1 to the month's last day: 31 in April becomes 30, and 0
// becomes 1.
int32_t clamp_day(int32_t year, int32_t month, int32_t day) {
  const int32_t last = DATE_MONTHDAYS(year, month);
  return day > last ? last : (day < 1 ? 1 : day);
}

// The interval anchor: a date of the start's year with the parts of the
// reference date that the interval unit keeps, stepped back by one
// interval when it lies after the start.
DATE_VALUE interval_anchor(const KTR_RECORD& r, DATE_VALUE S) {
  const Parts s = split(S);
  const Parts ref = split(r.R8CALCINTDATUM);
  Parts j = s;
  switch (r.CALCINTTYP) {
    case 1:
    case 2:
      j.mo = ref.mo;
      j.d = ref.d;
      j.h = ref.h;
      j.mi = ref.mi;
      j.s = ref.s;
      break;
    case 3:
    case 4:
      j.d = ref.d;
      j.h = ref.h;
      j.mi = ref.mi;
      j.s = ref.s;
      break;
    case 5:
      j.h = ref.h;
      j.mi = ref.mi;
      j.s = ref.s;
      break;
    case 6:
      j.mi = ref.mi;
      j.s = ref.s;
      break;
    default:
      return S;
  }
  // A reference day that the month lacks falls on the month's last day.
  const DATE_VALUE joined = DATE_JOIN(j.y, j.mo, clamp_day(j.y, j.mo, j.d), j.h, j.mi, j.s);
  // A date equal to the start stands as it is. A yearly interval with reference 15 June 2019 and
  // start 10 March 2021 joins to 15 June 2021, which is later, and so goes back to 15 June 2020.
  if (!(joined > S)) return joined;
  const int32_t f = r.CALCINTFAKTOR;
  switch (r.CALCINTTYP) {
    case 1: return ktr_month_date(j.y, j.mo, -12, ref.d, j.h, j.mi, j.s);
    // The unclamped reference day goes in, because ktr_month_date clamps it to the target month:
    // 31 March less one month gives the last day of February.
    case 2: return ktr_month_date(j.y, j.mo, -f, ref.d, j.h, j.mi, j.s);
    case 3: return joined - 7.0 * kHoursPerDay * f;
    case 4: return joined - kHoursPerDay * f;
    case 5: return joined - 1.0 * f;
    default: return joined - f / 60.0;
  }
}

DATE_VALUE midnight(int32_t y, int32_t mo, int32_t d) { return DATE_JOIN(y, mo, clamp_day(y, mo, d), 0, 0, 0); }

using ktr_detail::minutes_between;

void day_month_of(const FixedText<5>& t, int32_t& day, int32_t& month) {
  day = month = 0;
  read_I(t.full().substr(0, 2), day);
  read_I(t.full().substr(3, 2), month);
}

// Sets the first balance period and the register of actual values. PERIODMIN is the period's
// length in minutes and stays 0 in modes 1 and 4, and in mode 2 when a month of the fixed period
// is outside 1 to 12.
void start_balance(KBIL_RECORD& b, std::string_view simbeginn, const Parts& s, int32_t weekday) {
  DATE_VALUE start = midnight(s.y, s.mo, s.d);
  b.PERIODMIN = 0;
  if (b.ISTCALCMODE == 2) {
    int32_t d1 = 0, m1 = 0, d2 = 0, m2 = 0;
    day_month_of(b.ISTFIXSTART, d1, m1);
    day_month_of(b.ISTFIXEND, d2, m2);
    if (m1 >= 1 && m1 <= 12 && m2 >= 1 && m2 <= 12) {
      start = midnight(s.y, m1, d1);
      DATE_VALUE end = midnight(s.y, m2, d2);
      b.PERIODMIN = minutes_between(start, end);
      // An end before the start belongs to the next year: 01.10 to 31.03 first comes out negative,
      // then gives 181 days or 260640 minutes when that February has 28 days.
      if (b.PERIODMIN < 0) {
        end = midnight(s.y + 1, m2, d2);
        b.PERIODMIN = minutes_between(start, end);
      }
    }
  } else if (b.ISTCALCMODE == 3) {
    // Only full months count, so a run that starts on 15 March gets its first period on 1 April,
    // with 30 days or 43200 minutes.
    start = s.d == 1 ? midnight(s.y, s.mo, 1) : ktr_month_date(s.y, s.mo, 1, 1, 0, 0, 0);
    const Parts p = split(start);
    b.PERIODMIN = minutes_between(start, ktr_month_date(p.y, p.mo, 1, p.d, 0, 0, 0));
  }
  if (b.ISTCALCMODE == 1 || b.ISTCALCMODE == 4) {
    b.PERIODSTART.assign(std::string(simbeginn.substr(0, std::min<size_t>(8, simbeginn.size()))) + " 00:00");
  } else {
    DATE_R82TEXT17(start, b.PERIODSTART);
  }
  // The number is read back from the text, so both forms of the period start name the same moment.
  b.PERIODSTART_R8 = DATE_TEXT2R8(b.PERIODSTART.view());
  const float T = JGG_GETVALUE(b.SOLL, s.mo, s.d, weekday, s.h, b.SOLLJGG, 0, 0);
  const bool filled = b.ISTCALCMODE == 1 || b.ISTCALCMODE == 4;
  const int32_t n = std::clamp(b.ISTNZ, 0, KBIL_REGISTER);
  b.ISTWERT.fill(0.0f);
  // Modes 1 and 4 start with a register full of the target value, so the first averages show no
  // deviation; the other modes start from 0. Entries from n on stay 0.
  for (int32_t k = 0; k < n; ++k) b.ISTWERT[static_cast<size_t>(k)] = filled ? T : 0.0f;
  b.LSTART = {false, false};
  b.ISTSUMME = b.ISTCALCMODE == 1 ? T : 0.0f;
}

}  // namespace

DATE_VALUE ktr_month_date(int32_t year, int32_t month, int32_t months, int32_t day, int32_t hour,
                          int32_t minute, int32_t second) {
  // Counts months from year 0 and divides with rounding down, so a step back over New Year works:
  // January 2021 less one month is 24252 - 1 = 24251, which gives year 2020 and month 12.
  const int64_t index = static_cast<int64_t>(year) * 12 + (month - 1) + months;
  const int32_t y = static_cast<int32_t>(index >= 0 ? index / 12 : -((-index + 11) / 12));
  const int32_t mo = static_cast<int32_t>(index - static_cast<int64_t>(y) * 12) + 1;
  return DATE_JOIN(y, mo, clamp_day(y, mo, day), hour, minute, second);
}

// The date k intervals from the reference. Months and years are counted from the reference itself,
// so its day is not lost: from 31 January, k = 1 gives the last day of February and k = 2 gives 31
// March.
DATE_VALUE ktr_grid_date(DATE_VALUE reference, int32_t typ, int32_t factor, int32_t k) {
  const Parts r = split(reference);
  const int64_t steps = static_cast<int64_t>(factor) * k;
  switch (typ) {
    case 1: return ktr_month_date(r.y, r.mo, static_cast<int32_t>(steps * 12), r.d, r.h, r.mi, r.s);
    case 2: return ktr_month_date(r.y, r.mo, static_cast<int32_t>(steps), r.d, r.h, r.mi, r.s);
    case 3: return reference + 7.0 * kHoursPerDay * static_cast<double>(steps);
    case 4: return reference + kHoursPerDay * static_cast<double>(steps);
    case 5: return reference + static_cast<double>(steps);
    case 6: return reference + static_cast<double>(steps) / 60.0;
    default: return reference;
  }
}

// Takes an ID, not a slot; an unknown ID gives 0.
int32_t KTR_GETSYSZUSTID(int32_t id) {
  const KTR_RECORD* r = KTR_GETPTR(KTR_FINDID(id));
  return r ? r->SYSZUSTID : 0;
}

// Needs the containers completely filled, unless sub_system is set. The controls come first,
// because the groups at the end read the SYSZUSTID of their members.
bool KTR_START(std::string_view simbeginn) {
  ControlsState& st = controls_state();
  if (!st.sub_system) {
    // A missing group is missing among the controls too: the group count
    // is told first, as the more precise of the two.
    if (st.KGRPCONT.count() != st.KGRPCONT.capacity()) {
      MSG_ERROR(MSG_KGRP_COUNT, "", "", 0);
      return false;
    }
    if (st.KTRCONT.count() != st.KTRCONT.capacity()) {
      MSG_ERROR(MSG_KTR_COUNT, "", "", 0);
      return false;
    }
  }
  const DATE_VALUE S = DATE_TEXT2R8(simbeginn);
  const Parts s = split(S);
  int32_t weekday = 0;
  // Adding zero days serves only to obtain the weekday.
  DATE_ADD(S, 0, "d", weekday);

  const int32_t n = KTR_COUNT();
  st.first_control_of_element.clear();
  // One entry more than there are controls, because slots count from 1.
  st.objective_of_control.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t i = 1; i <= n; ++i) {
    KTR_RECORD& r = *KTR_GETPTR(i);
    const DATE_VALUE A = interval_anchor(r, S);
    float target = 0.0f;
    if (r.ZIELBEZUG) {
      bool found = false;
      target = ktr_detail::objective_target(r.KEY.full(), r.SYSZUST.full(), found);
      r.ZIELGEFUNDEN = found;
      if (!found) target = 0.0f;
    }
    for (size_t k = 0; k < 3; ++k) {
      r.FAKTOR[k] = 0.0f;
      // The anchor goes into all three positions; KTR_ISDUE counts the first due date from
      // position 2.
      r.R8WERTAENDERN_LASTUPDATE[k] = A;
      r.R8SUM[k] = 0.0;
      r.R4TARGET[k] = target;
    }
    r.FaktorOld = 0.0f;
    // The element steps walk from slot to slot while this flag holds, so the controls of one
    // element must lie next to each other. The test i < n keeps the last slot from reading a
    // missing neighbour.
    r.NEXTSAMEELEM = i < n && KTR_GETPTR(i + 1)->KEY.full() == r.KEY.full();
    // try_emplace keeps the first slot of an element, which is where the walk has to begin.
    if (r.IELEM > 0) st.first_control_of_element.try_emplace(r.IELEM, i);
    if (r.ZIELBEZUG || r.TYP.view() == "Z")
      st.objective_of_control[static_cast<size_t>(i)] = ktr_detail::objective_index(r.KEY.full(), r.SYSZUST.full());
  }
  for (int32_t i = 1, m = st.KAKTCONT.count(); i <= m; ++i) st.KAKTCONT.GET(i)->Ist = {0.0f, 0.0f};
  for (int32_t i = 1, m = st.KBILCONT.count(); i <= m; ++i)
    start_balance(*st.KBILCONT.GET(i), simbeginn, s, weekday);
  for (int32_t i = 1, m = st.KPEGCONT.count(); i <= m; ++i) st.KPEGCONT.GET(i)->Altwert = {0.0f, 0.0f};
  for (int32_t g = 1, ng = st.KGRPCONT.count(); g <= ng; ++g) {
    const KGRP_RECORD* grp = st.KGRPCONT.GET(g);
    int32_t common = 7;
    const int32_t nm = std::min(grp->NMEMBER, KGRP_MEMBERS_MAX);
    if (nm >= 1) {
      // Members that agree pass their SYSZUSTID on to the group's control; codes 2, 2 and 5 give
      // 7, as does a group without members. Groups run in ascending order, so a member that is
      // itself the control of a lower group already has its final code.
      common = KTR_GETSYSZUSTID(grp->KTRID[0]);
      for (int32_t m = 1; m < nm; ++m)
        if (KTR_GETSYSZUSTID(grp->KTRID[static_cast<size_t>(m)]) != common) common = 7;
    }
    for (int32_t i = 1; i <= n; ++i) {
      KTR_RECORD* r = KTR_GETPTR(i);
      if (r->KGRPID == g) r->SYSZUSTID = common;
    }
  }
  return true;
}

}  // namespace qx
