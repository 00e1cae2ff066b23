#include "app/sim_maxima.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/maxima_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "network/kind_traits.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

MaximaState g_maxima;  // the module's one state, reached through maxima_state()

// Numbers the layouts of the records: a new one on every allocation,
// creation, release and reset, never going back (also over a reset).
uint64_t g_max_layout_count = 0;
void max_new_layout() {
  g_maxima.layout = ++g_max_layout_count;
  g_max_pending.all = true;
}

std::string_view main_code_of_kind(int32_t kind) { return kind_traits(kind).max_main_code; }

void reset_block_values(MAXRECORD& r, const DateText17& start) {
  r.QZU_DATEBLOCK = {};
  r.VOL_DATEBLOCK = {};
  r.WSP_DATEBLOCK = {};
  r.QAB_DATEBLOCK = {};
  r.MAXDAT_DATEBLOCK = {start, start};
}

// Sets the block date with its value.
void set_block_date(MaximaState& s, const DateText17& text) {
  s.BLOCKDATE = text;
  DateText17 checked = text;  // the check may put the text into its standard form
  s.block_valid = DATE_CHECK(checked);
  s.block_value = s.block_valid ? DATE_TEXT2R8(checked.full()) : 0.0;
}

// Writes the block that closes, starts the next and moves the block date on
// by a year (no further blocks without date blocks).
void close_block(MaximaState& s) {
  s.block_steps = false;
  s.closed_block_date = s.BLOCKDATE;
  MAX_WMXBLOCK();
  MAX_RESETBLOCK();
  if (s.SIMBLOCK == 13 || s.SIMBLOCK == 14) {
    int32_t weekday = 0;
    DateText17 next = s.BLOCKDATE;
    for (int m = 0; m < 12; ++m) next = DATE_TEXTADD(next.full(), 1, "m", weekday);
    set_block_date(s, next);
  } else {
    set_block_date(s, DATE_MAXTEXT());
  }
}

// The first 1 November after the simulation start: a block holds the steps
// of the run only, the first one those up to that date.
DateText17 first_block_date(std::string_view simbeginn, int32_t simblock) {
  DateText17 t;
  if (simblock != 13 && simblock != 14) return DATE_MAXTEXT();  // no date blocks
  const DATE_VALUE v = DATE_TEXT2R8(simbeginn);
  int32_t y = DATE_YEAR(v);
  if (DATE_JOIN(y, 11, 1, 0, 0, 0) <= v) y += 1;
  DATE_R82TEXT17(DATE_JOIN(y, 11, 1, 0, 0, 0), t);
  return t;
}

}  // namespace

MaximaState& maxima_state() { return g_maxima; }
void maxima_reset() {
  g_maxima = MaximaState();
  g_max_pending = MaxPendingList();
  max_new_layout();
}
uint64_t max_layout() { return g_maxima.layout; }

MaxMain max_main_of(const MAXRECORD& r) {
  const std::string_view code = r.MAINCODE.view();
  if (code == "1ZU") return MaxMain::inflow;
  if (code == "QAB") return MaxMain::outflow;
  if (code == "VOL") return MaxMain::volume;
  return MaxMain::none;
}

int32_t max_outlets_of_kind(int32_t ksys) { return kind_traits(ksys).n_outlets; }

bool MAX_ALLOCATE(int32_t n) {
  MaximaState& s = g_maxima;
  s.MAXCONT.FREE();
  s.n = 0;
  g_max_pending.at.clear();
  g_max_pending.flood.clear();
  g_max_pending.n = 0;
  g_max_pending.n_flood = 0;
  max_new_layout();
  if (n < 1) return true;
  if (!s.MAXCONT.ALLOCATE(n, "MAX ")) return false;
  s.n = n;
  // Room for every record in the list; without it every commit walks them all.
  try {
    g_max_pending.at.resize(static_cast<size_t>(n));
    g_max_pending.flood.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    g_max_pending.at.clear();
    g_max_pending.flood.clear();
  }
  return true;
}

int32_t MAX_NEWID() {
  MaximaState& s = g_maxima;
  const int32_t slot = s.MAXCONT.NEWID();
  if (slot < 1) MSG_ERROR(MSG_TOO_MANY_OF_KIND, "MAX ", "MAX ", s.n);
  return slot;
}

bool MAX_CREATE(int32_t slot, std::string_view key, int32_t kind) {
  MAXRECORD* r = g_maxima.MAXCONT.CREATE(slot);
  max_new_layout();
  if (r == nullptr) return false;
  r->ELEMKEY = key.substr(0, std::min<size_t>(4, key.size()));
  r->ELEMKIND = kind;
  r->MAINCODE = main_code_of_kind(kind);
  return true;
}

MAXRECORD* MAX_GET(int32_t i) { return g_maxima.MAXCONT.GET(i); }

bool MAX_SETFLOODQBASE(int32_t i, std::string_view key, float value) {
  if (trim_right_blanks(key) != "FloodQBase") return false;
  MAXRECORD* r = MAX_GET(i);
  if (r == nullptr) return false;
  r->FLOODQBASE = value;
  return true;
}

void MAX_SETSIMBLOCK(int32_t value) { g_maxima.SIMBLOCK = value; }

bool MAX_START(int32_t variation_id, int32_t simulation_id, std::string_view start_text,
               std::string_view SIMBEGINN, std::string_view wmx_file_name, std::string_view creation_stamp,
               bool wmx_switch) {
  MaximaState& s = g_maxima;
  s.wmx_switch = wmx_switch;
  s.STARTTEXT = start_text;
  s.MAXCONT.for_each([&](MAXRECORD& r) {
    r.QZU = {};
    r.VOL = {};
    r.WSP = {};
    r.QBAS = {};
    r.PSIM = {};
    r.FLOODVOL = {};
    r.QAB = {};
    r.MAXDAT = {s.STARTTEXT, s.STARTTEXT};
    r.pending = true;
  });
  g_max_pending.all = true;
  set_block_date(s, first_block_date(SIMBEGINN, s.SIMBLOCK));
  MAX_RESETBLOCK();
  s.started = true;
  s.block_steps = false;
  return MAX_WMXHEADER(variation_id, simulation_id, wmx_file_name, creation_stamp);
}

void MAX_RESETBLOCK() {
  g_maxima.MAXCONT.for_each([](MAXRECORD& r) { reset_block_values(r, g_maxima.STARTTEXT); });
}

namespace {

// The update; `floods_everywhere` sums the flood volume of every element
// whose main value is the inflow, not of routing reaches only.
void max_update_record(MAXRECORD* rec, int32_t step_seconds, std::string_view date, float inflow, int32_t k,
                       const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level,
                       bool floods_everywhere) {
  if (rec == nullptr) return;
  const MaxMain main = max_main_of(*rec);
  const bool flood = main == MaxMain::inflow && (floods_everywhere || kind_traits(rec->ELEMKIND).max_flood_volume);
  max_update_main(*rec, main, flood, step_seconds, date, inflow, k, outflows, main_outlet, volume, level);
}

}  // namespace

void MAX_UPDATE(MAXRECORD* rec, int32_t step_seconds, std::string_view date, float inflow, int32_t k,
                const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level) {
  max_update_record(rec, step_seconds, date, inflow, k, outflows, main_outlet, volume, level, false);
}

void max_update_floods_everywhere(MAXRECORD* rec, int32_t step_seconds, std::string_view date, float inflow,
                                  int32_t k, const std::array<float, 3>& outflows, int32_t main_outlet,
                                  double volume, float level) {
  max_update_record(rec, step_seconds, date, inflow, k, outflows, main_outlet, volume, level, true);
}

void MAX_UPDATEBLOCK(MAXRECORD* rec, std::string_view date, float inflow, int32_t k,
                     const std::array<float, 3>& outflows, int32_t main_outlet, double volume, float level) {
  if (rec == nullptr) return;
  MAXRECORD& r = *rec;
  k = std::clamp<int32_t>(k, 0, 3);
  const std::string_view code = r.MAINCODE.view();
  if (inflow > r.QZU_DATEBLOCK[1]) {
    r.QZU_DATEBLOCK[0] = inflow;
    max_mark_pending(r);
    if (code == "1ZU") r.MAXDAT_DATEBLOCK[0] = date;
  }
  for (int32_t j = 0; j < k; ++j) {
    if (outflows[j] > r.QAB_DATEBLOCK[j][1]) {
      r.QAB_DATEBLOCK[j][0] = outflows[j];
      max_mark_pending(r);
      if (code == "QAB" && j + 1 == main_outlet) r.MAXDAT_DATEBLOCK[0] = date;
    }
  }
  if (volume > static_cast<double>(r.VOL_DATEBLOCK[1])) {
    r.VOL_DATEBLOCK[0] = static_cast<float>(volume);
    r.WSP_DATEBLOCK[0] = level;
    max_mark_pending(r);
    if (code == "VOL") r.MAXDAT_DATEBLOCK[0] = date;
  }
}

namespace {

void max_commit_record(MAXRECORD& r) {
  if (!r.pending) {
    if (r.flood_pending || r.flood_listed) r.FLOODVOL[1] = r.FLOODVOL[0];
    r.flood_pending = false;
    return;
  }
  r.pending = false;
  r.flood_pending = false;
  for (MaxPair* v : {&r.QZU, &r.VOL, &r.WSP, &r.QBAS, &r.PSIM, &r.FLOODVOL, &r.QZU_DATEBLOCK,
                     &r.VOL_DATEBLOCK, &r.WSP_DATEBLOCK}) {
    (*v)[1] = (*v)[0];
  }
  for (int j = 0; j < 3; ++j) {
    r.QAB[j][1] = r.QAB[j][0];
    r.QAB_DATEBLOCK[j][1] = r.QAB_DATEBLOCK[j][0];
  }
  r.MAXDAT[1] = r.MAXDAT[0];
}

}  // namespace

bool MAX_COMMIT() {
  g_maxima.block_steps = g_maxima.started;
  // A record without a pending write holds its committed values already:
  // only the listed ones are copied (all of them when the list cannot tell).
  MaxPendingList& l = g_max_pending;
  if (l.all) {
    // Every record, the list of flood records made anew.
    l.n_flood = 0;
    g_maxima.MAXCONT.for_each([&](MAXRECORD& r) {
      max_commit_record(r);
      r.flood_listed = false;
      if (l.n_flood < l.flood.size() && max_main_of(r) == MaxMain::inflow &&
          kind_traits(r.ELEMKIND).max_flood_volume) {
        l.flood[l.n_flood++] = &r;
        r.flood_listed = true;
      }
    });
    l.all = false;
  } else {
    for (size_t k = 0; k < l.n; ++k) max_commit_record(*l.at[k]);
    // Their flood volume was written unmarked (unlike its committed one or not).
    for (size_t k = 0; k < l.n_flood; ++k) l.flood[k]->FLOODVOL[1] = l.flood[k]->FLOODVOL[0];
  }
  l.n = 0;
  return true;
}

bool MAX_RESTORE() {
  g_maxima.MAXCONT.for_each([](MAXRECORD& r) {
    for (MaxPair* v : {&r.QZU, &r.VOL, &r.WSP, &r.QBAS, &r.PSIM, &r.FLOODVOL}) (*v)[0] = (*v)[1];
    for (int j = 0; j < 3; ++j) r.QAB[j][0] = r.QAB[j][1];
    r.MAXDAT[0] = r.MAXDAT[1];
  });
  return true;
}

void MAX_STEPDATE(std::string_view CAKTDATUM) {
  MaximaState& s = g_maxima;
  if (!s.started) return;
  const int64_t d = DATE_TEXTDIFF(s.BLOCKDATE.full(), CAKTDATUM, "n");
  if (d < 0) return;
  close_block(s);
}

void max_stepdate_at(std::optional<DATE_VALUE> next) {
  MaximaState& s = g_maxima;
  if (!s.started) return;
  // As the text form: minutes from the block date, rounded; a date that is
  // none counts as a difference of 0.
  if (next && s.block_valid && std::llround(DATE_DIFF(s.block_value, *next, "n")) < 0) return;
  close_block(s);
}

void max_close_last_block() {
  MaximaState& s = g_maxima;
  if (!s.started || !s.block_steps || (s.SIMBLOCK != 13 && s.SIMBLOCK != 14)) return;
  close_block(s);
}

void MAX_FREE() {
  MaximaState& s = g_maxima;
  s.MAXCONT.FREE();
  max_new_layout();
  s.MAX_CHEAD_ALLOC.clear();
  s.MAX_CUNIT_ALLOC.clear();
  s.MAX_R4VAL_ALLOC.clear();
  g_max_pending.at.clear();
  g_max_pending.flood.clear();
  g_max_pending.n = 0;
  g_max_pending.n_flood = 0;
  s.n = 0;
  s.WMX_NCOL = 0;
  s.wmx_open = false;
}

}  // namespace qx
