// The control checks before and after an element step: the due test, the
// observed value and the new factor of every control of the element.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "model/control_internal.h"
#include "model/control_step_detail.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "model/functions.h"
#include "model/objectives.h"
#include "network/state_vector.h"

namespace qx {

namespace {

using ktr_detail::Parts;
using ktr_detail::split;

// The next date of the interval grid after `last`. Months and years keep the
// reference day of the control's anchor, clamped to each month's last day,
// so a grid through the 31st comes back to the 31st after a shorter month.
DATE_VALUE next_due(const KTR_RECORD& r, DATE_VALUE last) {
  const int32_t typ = r.CALCINTTYP;
  if (typ == 1 || typ == 2) {
    const Parts p = split(last);
    // The day comes from the reference date and not from the last date, which may already be
    // clamped; without a reference date, the last date's day is used.
    const int32_t day = r.R8CALCINTDATUM > 0.0 ? split(r.R8CALCINTDATUM).d : p.d;
    const int32_t months = typ == 1 ? 12 * r.CALCINTFAKTOR : r.CALCINTFAKTOR;
    return ktr_month_date(p.y, p.mo, months, day, p.h, p.mi, p.s);
  }
  // Other units have a fixed length and need no clamping. A type outside 1 to 6 gives the last
  // date itself.
  return ktr_grid_date(last, typ, r.CALCINTFAKTOR, 1);
}

// The observed value of an element's control.
float observed(const KTR_RECORD& r, int32_t i) {
  if (r.TYP.view() == "Z") {
    const ControlsState& st = controls_state();
    const size_t k = static_cast<size_t>(i);
    // The size test covers a call before KTR_START has filled the list; without an objective the
    // value is 0.
    const int32_t obj = k < st.objective_of_control.size() ? st.objective_of_control[k] : 0;
    const ZIEL_RECORD* z = obj > 0 ? ZIEL_GET(obj) : nullptr;
    return z != nullptr ? z->STRAFWERT : 0.0f;
  }
  float x = ZUST_GETBYINDEX(r.ZUSTINDEX[0], r.ZUSTINDEX[1], r.ZUSTINDEX[2]);
  // VOL is scaled down by 1000, so a state of 2500 is observed as 2.5.
  if (r.SYSZUST.view() == "VOL") x /= 1000.0f;
  return x;
}

int32_t first_control(int32_t element) {
  const ControlsState& st = controls_state();
  auto it = st.first_control_of_element.find(element);
  // With 0 the loops over the element's controls end before their first round.
  return it == st.first_control_of_element.end() ? 0 : it->second;
}

}  // namespace

namespace ktr_step {

bool due(KTR_RECORD& r, int32_t i, const KTR_STEPINFO& s) {
  // Runs for a summation control too, because KTR_ISDUE also records the date of the update.
  const bool d = KTR_ISDUE(i, s.dt, s.date, s.month, s.day, s.hour, s.weekday);
  if (r.TYP.view() != "S") return d;
  if (d) r.R8SUM = {0.0, 0.0, 0.0};
  return true;
}

void new_factor(KTR_RECORD& r, float x, const KTR_STEPINFO& s) {
  const char t = r.TYP.view().empty() ? ' ' : r.TYP.view()[0];
  const auto F = [&](float v) { return FKT_EVAL(r.FKTID, false, v, 0.0f, false); };
  switch (t) {
    case 'A': r.FAKTOR[1] = x; break;
    case 'S': {
      double f = F(x);
      if (r.SUMZEIT) f *= s.dt;
      // Adds to the sum at the end of the last step, not to that of the last pass, so repeated
      // passes do not count twice: with 10 in position 2 and f = 2, each pass gives 12.
      r.R8SUM[1] = r.R8SUM[2] + f;
      r.FAKTOR[1] = static_cast<float>(r.R8SUM[1]);
      break;
    }
    case 'F':
    case 'Z': r.FAKTOR[1] = F(x); break;
    case 'B':
    case 'C': {
      float T = 0.0f;
      const float v = KBIL_ISTWERT(r.KOBJID, s.date, s.month, s.day, s.weekday, s.hour, s.dt,
                                   ZUST_TYPID(r.SYSZUSTID), x, ZUST_CALCFACTOR(r.SYSZUSTID), T);
      if (t == 'C') {
        r.FAKTOR[1] = F(v);
      } else {
        // Type B passes the deviation from the target in percent to the function: v = 12 and T =
        // 10 give 20. A target of 0 or less gives 0 and avoids the division.
        const float p = T > 0.0f ? (v - T) / T * 100.0f : 0.0f;
        r.FAKTOR[1] = F(p);
      }
      break;
    }
    // Other types, P among them, keep the factor they have.
    default: break;
  }
}

void threshold_and_smoothing(KTR_RECORD& r, const KTR_STEPINFO& s) {
  if (s.pass < 2) return;
  if (r.ZIELBEZUG && r.ZIELGEFUNDEN) {
    const float a0 = std::fabs(r.FAKTOR[0]), a1 = std::fabs(r.FAKTOR[1]);
    const float t = std::fabs(r.R4TARGET[1]);
    // The change between passes in percent of the target: 1.0 to 0.8 with target 2 gives 10. For a
    // target near 0, the plain difference is compared with the threshold instead.
    const float d = t > 0.001f ? (a0 - a1) * 100.0f / t : std::fabs(a0 - a1);
    if (std::fabs(d) > controls_state().threshold) r.FAKTOR[1] = r.FAKTOR[1] + r.FAKTOR[0];
  }
  // The mean of the last pass, this pass and the end of the last step; it includes what the
  // threshold rule has just changed.
  if (r.GLAETTUNG) r.FAKTOR[1] = (r.FAKTOR[0] + r.FAKTOR[1] + r.FAKTOR[2]) / 3.0f;
}

void test_line(const KTR_RECORD& r, std::string_view tag, const KTR_STEPINFO& s) {
  const int32_t unit = controls_state().test_unit;
  if (unit <= 0 || !r.WEL) return;
  std::string line;
  put_A(line, s.date_text, 17);
  line += ';';
  line += tag;
  put_I(line, r.ID, 5);
  line += ';';
  put_A(line, r.BESCHREIBUNG.view(), 20);
  line += ';';
  put_I(line, s.pass, 2);
  for (float v : {r.FaktorOld, r.FAKTOR[0], r.FAKTOR[1]}) {
    line += ';';
    put_F(line, v, 15, 3);
  }
  unit_write_line(unit, line);
}

}  // namespace ktr_step

void KTR_SETTHRESHOLD(float percent) { controls_state().threshold = percent; }
void KTR_SETTESTUNIT(int32_t unit) { controls_state().test_unit = unit; }

// Not a pure query: a due control gets a new date in position 1. Mode 1 decides from position 2,
// which stays fixed during a step, so the calls before and after the element and in later passes
// agree.
bool KTR_ISDUE(int32_t i, int32_t dt, DATE_VALUE date, int32_t month, int32_t day, int32_t hour,
               int32_t weekday) {
  KTR_RECORD* r = KTR_GETPTR(i);
  if (r == nullptr) return true;
  switch (r->CALCINTMODE) {
    case 0:
      r->R8WERTAENDERN_LASTUPDATE[1] = date;
      return true;
    case 1: {
      const DATE_VALUE next = next_due(*r, r->R8WERTAENDERN_LASTUPDATE[2]);
      // Rounding to whole minutes keeps small errors in the hour values from delaying a due date
      // by a step.
      if (std::llround((date - next) * 60.0) < 0) return false;
      // Stores the grid date and not the current one, so the grid does not drift: an hourly
      // control last due at 10:00 and checked at 11:05 gets 11:00.
      r->R8WERTAENDERN_LASTUPDATE[1] = next;
      return true;
    }
    case 2: {
      const int32_t m = dt / 60;
      float f = 1.0f;
      // A daily pattern counts only for steps shorter than a day (1440 minutes) and a weekly one
      // only below 10080 minutes; the yearly pattern has no such limit. A single factor of 0 makes
      // the control not due.
      if (m < 1440 && r->CALCINTTGG > 0) f *= TGG_GETFACTOR(r->CALCINTTGG, hour);
      if (m < 10080 && r->CALCINTWGG > 0) f *= WGG_GETFACTOR(r->CALCINTWGG, weekday);
      if (r->CALCINTJGG > 0) f *= JGG_GETFACTOR(r->CALCINTJGG, month, day, hour);
      if (!(f > 0.0f)) return false;
      r->R8WERTAENDERN_LASTUPDATE[1] = date;
      return true;
    }
    default: return true;
  }
}

// Evaluates only the controls on an inflow state, whose value is known before the element is
// calculated. The others are set back to the end of the last step and get their new factor in
// KTR_POSTSTEP.
bool KTR_PRESTEP(const KTR_STEPINFO& s, int32_t element) {
  const int32_t n = KTR_COUNT();
  for (int32_t i = first_control(element); i >= 1 && i <= n; ++i) {
    KTR_RECORD& r = *KTR_GETPTR(i);
    const bool inflow = ZUST_ISINFLOWCODE(r.SYSZUST.view(), r.ABLAUF);
    bool evaluate = inflow;
    if (!s.first) {
      const bool d = ktr_step::due(r, i, s);
      if (!d || !inflow) {
        r.FAKTOR[1] = r.FAKTOR[2];
        r.FaktorOld = r.FAKTOR[0] = r.FAKTOR[1];
        evaluate = false;
      } else {
        // Keeps the factor of the previous pass for comparison before new_factor overwrites it.
        r.FAKTOR[0] = r.FAKTOR[1];
      }
    }
    // A control that belongs to a group gets its value from KGRP_STEP.
    if (evaluate && r.KGRPID == 0) {
      ktr_step::new_factor(r, observed(r, i), s);
      if (!s.passreq) r.FAKTOR_ITER1 = r.FAKTOR[1];
    }
    if (s.first) {
      r.FAKTOR[2] = r.FAKTOR[0] = r.FaktorOld = r.FAKTOR[1];
    } else if (r.GLAETTUNG && s.pass >= 2) {
      // Uses the values of the last step in place of the last pass, and there is no threshold rule
      // here. For a control set back above, the three values are equal and the mean changes
      // nothing.
      r.FAKTOR[1] = (r.FAKTOR[1] + r.FAKTOR[2] + r.FaktorOld) / 3.0f;
    }
    ktr_step::test_line(r, "KTR_PREWEL;", s);
    if (!r.NEXTSAMEELEM) break;
  }
  return true;
}

// Runs after KTR_PRESTEP, which has put the comparison value into FAKTOR[0], and evaluates due
// controls whether or not they are on an inflow state.
bool KTR_POSTSTEP(const KTR_STEPINFO& s, int32_t element) {
  const int32_t n = KTR_COUNT();
  const ControlsState& st = controls_state();
  for (int32_t i = first_control(element); i >= 1 && i <= n; ++i) {
    KTR_RECORD& r = *KTR_GETPTR(i);
    bool d = true;
    if (!s.first) {
      d = ktr_step::due(r, i, s);
      if (!d) {
        r.FAKTOR[1] = r.FAKTOR[2];
        r.FAKTOR[0] = r.FaktorOld = r.FAKTOR[1];
      }
    }
    if (r.KGRPID == 0 && d) {
      const float x = observed(r, i);
      r.R4TARGET[1] = x;
      if (r.ZIELBEZUG && r.ZIELGEFUNDEN) {
        const size_t k = static_cast<size_t>(i);
        const int32_t obj = k < st.objective_of_control.size() ? st.objective_of_control[k] : 0;
        // Once no objective is found, the flag stays off until the next KTR_START, and the
        // observed value remains as target.
        r.ZIELGEFUNDEN = obj > 0;
        if (obj > 0) r.R4TARGET[1] = ZIEL_GETSOLLWERT(obj, 1);
      }
      ktr_step::new_factor(r, x, s);
      if (!s.passreq) r.FAKTOR_ITER1 = r.FAKTOR[1];
    }
    if (s.first) {
      r.FAKTOR[2] = r.FAKTOR[0] = r.FaktorOld = r.FAKTOR[1];
    } else {
      ktr_step::threshold_and_smoothing(r, s);
    }
    ktr_step::test_line(r, "KTR_POSTWEL;", s);
    if (!r.NEXTSAMEELEM) break;
  }
  return true;
}

}  // namespace qx
