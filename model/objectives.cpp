/*
 * Judges states of network elements against two bounds each and turns the deviations into
 * penalties. ZIEL_COUNT measures the objectives file, ZIEL_ALLOCATE makes room, ZIEL_READ fills
 * neighbouring slots for one element per call, and ZIEL_START checks that every counted record was
 * taken and clears the results. In the run the evaluation writes place [0] of the result pairs,
 * starting from the saved place [1], and ZIEL_SAVESTEP copies [0] to [1]; a step can therefore be
 * evaluated repeatedly before it is saved. Everything works on the one shared state g_ziel.
 */
#include "model/objectives.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/cycles.h"
#include "model/table_interpolation.h"
#include "network/kind_codes.h"
#include "network/state_vector.h"

namespace qx {

namespace {

ObjectiveState g_ziel;

// One record of the objectives file as its fixed columns give it.
struct ZieLine {
  char col1 = ' ';
  FixedText<4> key;
  char aktiv = ' ';
  char maxtab = ' ';
  FixedText<3> syszust;
  // In every pair, index 0 is the record's first bound and index 1 its second.
  std::array<int32_t, 2> fkt{}, jgg{}, wgg{}, tgg{};
  std::array<float, 2> soll{}, gew{}, expo{}, abw{};
  char liter = ' ';
  FixedText<4> stoff;
  std::string file;
};

// Reads one record in the short or the long layout; false when a numeric
// field does not read (the whole line is then no record).
bool parse_line(std::string_view line, bool long_layout, ZieLine& r) {
  // Callers use the same record for line after line. The short layout does not set liter and
  // stoff, which would otherwise keep the values of an earlier line.
  r = ZieLine{};
  r.col1 = char_at(line, 1);
  r.key = field_at(line, 4, 4);
  r.aktiv = char_at(line, 9);
  r.maxtab = char_at(line, 12);
  r.syszust = field_at(line, 13, 3);
  for (size_t g = 0; g < 2; ++g) {
    // Both groups have the same inner layout, 43 columns apart: the target value stands at column
    // 23 for the first bound and at 66 for the second.
    const size_t b = g == 0 ? 18 : 61;  // first column of the bound's group
    if (!int_at(line, b, 4, r.fkt[g]) || !real_at(line, b + 5, 8, r.soll[g]) ||
        !int_at(line, b + 14, 3, r.jgg[g]) || !int_at(line, b + 18, 3, r.wgg[g]) ||
        !int_at(line, b + 22, 3, r.tgg[g]) || !real_at(line, b + 26, 3, r.gew[g]) ||
        !real_at(line, b + 30, 3, r.expo[g]) || !real_at(line, b + 34, 8, r.abw[g]))
      return false;
  }
  // The long layout puts two more fields, at columns 105 and 109, before the file name, which
  // moves from column 104 to 115.
  const size_t name_col = long_layout ? 115 : 104;
  if (long_layout) {
    r.liter = char_at(line, 105);
    r.stoff = field_at(line, 109, 4);
  }
  r.file = std::string(text_at(line, name_col, 512));
  return true;
}

// Only version 1.1 selects the long layout; any other text, the defaults included, means the short
// one.
bool long_layout() { return g_ziel.version.full().substr(0, 3) == "1.1"; }

void read_version(int32_t unit, std::string_view default_value) {
  std::string value(16, ' ');
  int32_t status = 0;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", default_value, value, status);
  g_ziel.version = std::string_view(value).substr(0, 3);
}

// The substance of that code among the run's substances; 0 when none.
int32_t substance_of_code(std::string_view code) {
  const StateVectorState& s = state_vector_state();
  for (int32_t j = 0; j < s.NSUBST && j < ZUST_SUBSTANCES_MAX; ++j)
    if (s.M_CSTOFF[static_cast<size_t>(j)].view() == trim_right_blanks(code)) return j + 1;
  return 0;
}

// The checks of one record in their order; every failure writes its message.
void check_record(const ZieLine& r, std::string_view key, int32_t kind, bool& error, bool& warning, bool has_wgg,
                  bool has_jgg, bool has_tgg) {
  const std::string_view zust = r.syszust.full();
  if (!ZUST_ISVALID(zust, kind)) error = MSG_ERROR(MSG_ZIE_STATE_UNKNOWN, key, zust, 0);
  // The first bound takes kinds 1 to 4, the second 2 to 5 or 99, the penalty table.
  if (r.fkt[0] < 1 || r.fkt[0] > 4) error = MSG_ERROR(MSG_ZIE_PENALTY, key, zust, r.fkt[0]);
  if ((r.fkt[1] < 2 || r.fkt[1] > 5) && r.fkt[1] != 99) error = MSG_ERROR(MSG_ZIE_PENALTY, key, zust, r.fkt[1]);
  // Kinds 4 and 5 take the root 1/EXPO below the normalising deviation: an
  // exponent of 0 would give no number.
  for (size_t g = 0; g < 2; ++g) {
    const bool root_kind = r.fkt[g] == 4 || r.fkt[g] == 5;
    if (r.expo[g] < 0.0f || (root_kind && r.expo[g] == 0.0f)) error = MSG_ERROR(MSG_ZIE_EXPONENT, key, zust, 0);
  }
  for (size_t g = 0; g < 2; ++g)
    if (r.gew[g] < 0.0f) error = MSG_ERROR(MSG_ZIE_WEIGHT, key, zust, 0);
  // evaluate divides by the normalising deviation, so 0 is refused as well as negative values.
  for (size_t g = 0; g < 2; ++g)
    if (r.abw[g] <= 0.0f) error = MSG_ERROR(MSG_ZIE_DEVIATION, key, zust, 0);
  if (r.soll[0] > r.soll[1]) error = MSG_ERROR(MSG_ZIE_THRESHOLDS, key, zust, 0);
  // A calendar number above 0 needs its section of the input; 0 or less asks for none.
  for (size_t g = 0; g < 2; ++g) {
    if (r.wgg[g] > 0 && !has_wgg) error = MSG_ERROR(MSG_SECTION_MISSING, key, "WGG ", 0);
    if (r.jgg[g] > 0 && !has_jgg) error = MSG_ERROR(MSG_SECTION_MISSING, key, "JGG ", 0);
    if (r.tgg[g] > 0 && !has_tgg) error = MSG_ERROR(MSG_SECTION_MISSING, key, "TGG ", 0);
  }
  for (size_t g = 0; g < 2; ++g)
    if (r.soll[g] < 0.0f) warning = MSG_WARNING(WRN_ZIE_TARGET_NEGATIVE, key, zust, 0);
  for (size_t g = 0; g < 2; ++g)
    if (r.gew[g] == 0.0f) warning = MSG_WARNING(WRN_ZIE_WEIGHT_ZERO, key, zust, 0);
  if (!is_blank_text(r.stoff.full()) && substance_of_code(r.stoff.full()) == 0)
    error = MSG_ERROR(MSG_ZIE_SUBSTANCE, key, zust, 0);
}

ZIEL_RECORD* get(int32_t i) { return g_ziel.ZIELCONT.GET(i); }

// The judged value of an objective from the current state vector.
float actual_value(const ZIEL_RECORD& z) {
  float a = z.value_found ? ZUST_GETBYINDEX(z.ISTD, z.IFKT, z.ISUB) : ZUST_NOT_FOUND;
  // The factor brings the state to the unit of the target. A factor of practically 0 leaves the
  // value undivided.
  if (std::fabs(z.CALCFACTOR) > 1e-6f) a = a / z.CALCFACTOR;
  return a;
}

float table_value(int32_t i, float A) {
  const ZFKT_RECORD* t = nullptr;
  const ZIEL_RECORD* z = get(i);
  // The table tied to the objective while reading is the quick way; the search below is needed
  // only without that tie.
  if (z != nullptr && z->table > 0) t = g_ziel.ZFKTCONT.GET(z->table);
  if (t == nullptr) {
    // Tables not tied at reading: the first whose objective is i.
    for (int32_t j = 1; j <= g_ziel.ZFKTCONT.capacity() && t == nullptr; ++j) {
      const ZFKT_RECORD* c = g_ziel.ZFKTCONT.GET(j);
      if (c != nullptr && c->IZIEL == i) t = c;
    }
  }
  // Without a table, or with fewer than two points, nothing can be interpolated and the penalty is
  // 0.
  if (t == nullptr || t->NWERT < 2) return 0.0f;
  return TAB_INTERPOL_R4(t->NWERT, t->Y, t->X, A);
}

// One objective against the current state vector (steps 2.1 to 2.4).
void evaluate(int32_t i, ZIEL_RECORD& z, std::string_view date, int32_t month, int32_t day, int32_t weekday,
              int32_t hour, float tol, float QZU) {
  // The mark is cleared before the test for inactive objectives, so one that is switched off never
  // stays marked as violated.
  z.LVERLETZT = false;
  if (!z.LAKTIV) return;
  const float A = actual_value(z);
  z.ISTWERT = A;
  bool marked = false;
  float V = 0.0f;  // what the largest deviation is measured against
  for (size_t g = 0; g < 2; ++g) {
    // The target is the value from the file as the year, week and day calendars shape it for this
    // moment.
    const float T = JGG_GETVALUE(z.SOLLWERT[g], month, day, weekday, hour, z.JGG[g], z.WGG[g], z.TGG[g]);
    const int32_t kind = z.FKT[g];
    const float N = std::fabs(z.ABW[g]);
    const float E = z.EXPO[g];
    const float W = z.GEWICHT[g];
    float Tp = T;
    bool violated = false;
    float P = 0.0f;
    float D = 0.0f;
    switch (kind) {
      case 1:
      case 4:
        // The tolerance widens the permitted range on the outer side. With target 10 and tolerance
        // 0.02 a lower bound becomes 9.8, and 9.9 is no violation; an upper bound becomes 10.2.
        Tp = T - T * tol;
        violated = A < Tp;
        break;
      case 2:
      case 5:
      case 99:
        Tp = T + T * tol;
        violated = A > Tp;
        break;
      case 3:
        // Kind 3 compares the relative deviation from QZU with the target: for QZU 10, value 13
        // and target 0.2 the deviation 0.3 is a violation. A QZU of practically 0 cannot be
        // divided by and gives none.
        violated = std::fabs(QZU) > 1e-15f && std::fabs(A - QZU) / QZU > T;
        break;
      default:
        break;
    }
    // The second bound overwrites the first, so after the loop SOLLAKT belongs to the second.
    z.SOLLAKT = Tp;
    if (!violated) {
      const bool keeps = kind == 99 || (kind == 3 && std::fabs(QZU) <= 1e-15f);
      // An earlier evaluation of the same step may have added a penalty; going back to the saved
      // sum takes it out again.
      if (!keeps) z.FUNKWERT[g][0] = z.FUNKWERT[g][1];
      continue;
    }
    z.LVERLETZT = true;
    marked = true;
    V = Tp;
    // A table objective does not add up: the table's value at A replaces the former penalty. The
    // fixed index 1 fits because check_record accepts kind 99 for the second bound only.
    if (kind == 99) {
      if (std::fabs(A - Tp) > z.MAXWERT[0]) {
        z.FUNKWERT[1][0] = table_value(i, A);
        z.STRAFWERT = z.FUNKWERT[1][0];
      }
      continue;
    }
    const float base = 1.0f / N;
    if (kind == 1 || kind == 2) {
      // Weight times the normalised deviation to the power E. With W 2, N 0.5, E 2 and a deviation
      // of 1 this is 2 * 4 * 1 = 8.
      P = W * std::pow(base, E) * std::pow(std::fabs(A - Tp), E);
    } else if (kind == 3) {
      D = std::fabs(std::fabs(A - QZU) / QZU - T);
      P = std::pow(base, E) * std::pow(D, E);
      V = D;
    } else {
      const float d = std::fabs(Tp - A);
      // Below N the root applies, from N on the power; both give 1 at d = N, so the curve has no
      // jump. With N 2 and E 2, d = 1 gives about 0.71 and d = 4 gives 4.
      P = d < N ? std::pow(base, 1.0f / E) * std::pow(d, 1.0f / E) : std::pow(base, E) * std::pow(d, E);
    }
    // The penalty is added to the saved sum, not to the current one, so repeated evaluations of a
    // step do not pile up.
    z.FUNKWERT[g][0] = z.FUNKWERT[g][1] + P;
    z.STRAFWERT = P;
  }
  // The comparison is with the saved maximum, so a later evaluation of the same step can replace
  // what an earlier one entered.
  if (marked && std::fabs(A - V) > z.MAXWERT[1]) {
    z.MAXWERT[0] = std::fabs(A - V);
    z.DATUM[0] = date.substr(0, std::min<size_t>(14, date.size()));
  }
}

// The chain of objectives from slot `first`.
void evaluate_chain(int32_t first, std::string_view date, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                    float tol, float QZU) {
  const int32_t n = g_ziel.ZIELCONT.count();
  const ZIEL_RECORD* head = get(first);
  if (head == nullptr) return;
  const FixedText<4> key = head->KENSYS;
  for (int32_t i = first; i >= 1 && i <= n; ++i) {
    ZIEL_RECORD* z = get(i);
    if (z == nullptr || z->KENSYS != key) return;
    evaluate(i, *z, date, month, day, weekday, hour, tol, QZU);
    if (!z->LNEXT) return;
  }
}

}  // namespace

ObjectiveState& objective_state() { return g_ziel; }
void objectives_reset() { g_ziel = ObjectiveState{}; }

// Returns the number of records and, in m, how many of them need a penalty table. It must use the
// same parse_line as ZIEL_READ, because ZIEL_START compares the room made from this count with the
// records taken.
int32_t ZIEL_COUNT(int32_t unit, int32_t& m) {
  m = 0;
  read_version(unit, "0");
  const bool lng = long_layout();
  int32_t n = 0;
  std::string_view line;
  ZieLine r;
  while (unit_read_line_view(unit, line)) {
    if (!parse_line(line, lng, r)) continue;
    // A character in column 1 or a blank key makes the line no record; such lines must not be
    // counted, as ZIEL_READ does not take them.
    if (r.col1 != ' ' || is_blank_text(r.key.full())) continue;
    ++n;
    if (r.fkt[1] == 99) ++m;
  }
  unit_rewind(unit);
  return n;
}

bool ZIEL_ALLOCATE(int32_t n, int32_t m) {
  if (!g_ziel.ZIELCONT.ALLOCATE(std::max(n, 0), "ZIEL")) return false;
  // Without table objectives the table container is not touched.
  if (m < 1) return true;
  return ZFKT_ALLOCATE(m);
}

bool ZFKT_ALLOCATE(int32_t m) { return g_ziel.ZFKTCONT.ALLOCATE(m, "ZFKT"); }

// Gives only the number of a free slot; the record itself comes from ZIEL_CREATE. The message for
// 0 is written here, so callers just have to stop.
int32_t ZIEL_NEWSLOT() {
  const int32_t i = g_ziel.ZIELCONT.NEWID();
  if (i == 0) MSG_ERROR(MSG_NO_MEMORY, "ZIEL", "    ", 0);
  return i;
}

int32_t ZFKT_NEWSLOT() {
  const int32_t j = g_ziel.ZFKTCONT.NEWID();
  if (j == 0) MSG_ERROR(MSG_NO_MEMORY, "ZFKT", "    ", 0);
  return j;
}

ZIEL_RECORD* ZIEL_CREATE(int32_t i) {
  ZIEL_RECORD* z = g_ziel.ZIELCONT.CREATE(i);
  if (z == nullptr) MSG_ERROR(MSG_NO_MEMORY, "ZIEL", "    ", 0);
  return z;
}

ZFKT_RECORD* ZFKT_CREATE(int32_t j) {
  ZFKT_RECORD* t = g_ziel.ZFKTCONT.CREATE(j);
  if (t == nullptr) MSG_ERROR(MSG_NO_MEMORY, "ZFKT", "    ", 0);
  return t;
}

// Takes the group of consecutive records of one element into new slots. The file is searched from
// its start at each call, and an element without records is a success. The first record in error
// ends the reading with false; records already taken stay.
bool ZIEL_READ(int32_t unit, int32_t& kind, std::string_view KENSYS, bool& error, bool& warning, bool has_wgg,
               bool has_jgg, bool has_tgg) {
  // After ZIEL_COUNT the version is known, if only as the default "0", and is not read again.
  if (is_blank_text(g_ziel.version.full())) {
    read_version(unit, "1.0");
    unit_rewind(unit);
  }
  unit_rewind(unit);
  const bool lng = long_layout();
  const FixedText<4> key(KENSYS);
  int32_t last_created = 0;
  // The objective created last of this element ends the chain.
  auto finish = [&](bool result) {
    if (ZIEL_RECORD* z = get(last_created)) z->LNEXT = false;
    unit_rewind(unit);
    return result;
  };
  std::string_view line;
  ZieLine r;
  while (unit_read_line_view(unit, line)) {
    if (!parse_line(line, lng, r)) continue;
    FixedText<4> rkey(r.key);
    STR_UPPER(rkey.full(), rkey);
    // The key of the file is put in capitals, KENSYS is not, so it has to arrive in capitals to
    // match.
    if (rkey != key || r.col1 != ' ') continue;
    r.aktiv = r.aktiv == 'j' ? 'J' : r.aktiv;
    STR_UPPER(r.syszust.full(), r.syszust);
    FixedText<3> basekey;
    const int32_t ablauf = ZUST_ABLAUF(r.syszust.full(), basekey);
    const float calcfactor = SYSZUST_CALCFACTOR_BYKEY(r.syszust.full());
    kind = KNG_KIND_FROM_LETTER(key.full());
    if (kind == 0) error = MSG_ERROR(MSG_KTR_INVALID_STATE, key.full(), r.syszust.view(), 0);
    check_record(r, key.full(), kind, error, warning, has_wgg, has_jgg, has_tgg);
    // The flag is not cleared on entry: if the caller passes it already set, reading ends at the
    // first matching record.
    if (error) return finish(false);

    // Look ahead: whether the next line carries the same element key.
    bool lnext = false;
    // The position is restored after the look ahead so that the loop reads the next line again as
    // a record. Only the directly following line counts: a line without the key ends the group,
    // and records of the element further down are not taken, which ZIEL_START then reports.
    const size_t pos = unit_line_pos(unit);
    std::string_view next;
    if (unit_read_line_view(unit, next))
      lnext = FixedText<4>(STR_UPPER_COPY(field_at(next, 4, 4))) == key;
    unit_set_line_pos(unit, pos);

    const int32_t i = ZIEL_NEWSLOT();
    ZIEL_RECORD* z = i > 0 ? ZIEL_CREATE(i) : nullptr;
    if (z == nullptr) {
      error = true;
      return finish(false);
    }
    // The key makes the slot findable for ZIEL_FINDFIRST.
    g_ziel.ZIELCONT.set_key(i, key.full());
    // evaluate_chain goes from slot i to i + 1, so the link holds only if the new slot directly
    // follows the previous one.
    if (ZIEL_RECORD* prev = get(last_created)) prev->LNEXT = prev->LNEXT && last_created + 1 == i;
    last_created = i;
    z->KENSYS = key;
    z->SYSZUST = r.syszust;
    z->BASEKEY = basekey;
    z->ABLAUF = ablauf;
    z->CALCFACTOR = calcfactor;
    z->LMAXTAB = r.maxtab == 'x';
    z->LAKTIV = r.aktiv == 'J';
    z->LITER = lng && (r.liter == 'J' || r.liter == 'j');
    z->STOFFKNG = r.stoff;
    z->LNEXT = lnext;
    z->LVERLETZT = false;
    for (size_t g = 0; g < 2; ++g) {
      z->FKT[g] = r.fkt[g];
      z->SOLLWERT[g] = r.soll[g];
      z->GEWICHT[g] = r.gew[g];
      z->EXPO[g] = r.expo[g];
      z->ABW[g] = r.abw[g];
      z->JGG[g] = r.jgg[g];
      z->WGG[g] = r.wgg[g];
      z->TGG[g] = r.tgg[g];
    }
    ZUST_FINDANY(z->SYSZUST.full(), z->STOFFKNG.full(), z->ISTD, z->IFKT, z->ISUB);
    // The value is readable if a function index was found, or a state was found and, where that
    // state depends on a substance, the substance too. The test of ISTD comes first because it
    // guards the index ISTD - 1.
    z->value_found = z->IFKT > 0 || (z->ISTD > 0 && (state_vector_state().M_ISTOFF[static_cast<size_t>(
                                                         z->ISTD - 1)] <= 0 ||
                                                     z->ISUB > 0));
    if (r.fkt[1] == 99) {
      z->LMAXTAB = true;
      // The table is read only after the record has its slot, since it is tied to the objective by
      // the number i.
      if (!ZFKT_READFILE(ZFKT_UNIT, i, r.file)) {
        error = true;
        return finish(false);
      }
    }
    if (!lnext) break;
  }
  return finish(true);
}

// Reads X and Y pairs from a file of its own, checks them and ties the table to objective i. A
// slot is taken only after all checks, so a refused file uses none; each way out closes the unit.
bool ZFKT_READFILE(int32_t unit, int32_t i, std::string_view name) {
  const ZIEL_RECORD* z = get(i);
  const std::string element = z != nullptr ? z->KENSYS.str() : std::string("    ");
  const std::string file(trim_right_blanks(name));
  auto refuse = [&](std::string_view why) {
    LOG_WRITE("Penalty table of element " + element + ", file " + file + ": " + std::string(why),
              LOG_KIND_ERROR());
    FILE_CLOSE(unit);
    return false;
  };
  if (FILE_OPEN_TEXT(unit, file, 1) != 1) return refuse("the file cannot be opened");
  std::array<float, ZFKT_MAXPOINTS> X{}, Y{};
  int32_t n = 0;
  bool too_many = false;
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    if (trim_right_blanks(line).size() < 2 || line[0] == '*') continue;
    float x = 0.0f, y = 0.0f;
    TextLines src(line);
    ListReader reader(src);
    // A line that does not give two numbers, a heading for example, is passed over without a
    // message.
    if (reader.read_all(x, y) != EDIT_OK) continue;
    // The test stands before the storing, so a table that fills the arrays exactly is accepted and
    // only a further point refuses it.
    if (n == ZFKT_MAXPOINTS) {
      too_many = true;
      break;
    }
    X[static_cast<size_t>(n)] = x;
    Y[static_cast<size_t>(n)] = y;
    ++n;
  }
  if (too_many) return refuse("more than 27 points");
  if (n < 2) return refuse("fewer than 2 points");
  // X must rise strictly: 1, 2, 2 is refused. The negated comparison also refuses a value that is
  // not a number.
  for (int32_t k = 1; k < n; ++k)
    if (!(X[static_cast<size_t>(k)] > X[static_cast<size_t>(k - 1)])) return refuse("the X values do not rise");
  const int32_t j = ZFKT_NEWSLOT();
  ZFKT_RECORD* t = j > 0 ? ZFKT_CREATE(j) : nullptr;
  if (t == nullptr) {
    FILE_CLOSE(unit);
    return false;
  }
  t->IDZFKT = j;
  t->IZIEL = i;
  t->NWERT = n;
  t->X = X;
  t->Y = Y;
  // This tie spares table_value the search through all tables.
  if (ZIEL_RECORD* owner = get(i)) owner->table = j;
  FILE_CLOSE(unit);
  return true;
}

// Keeps the first slot of the element so that ziel_eval_element needs no search by key. It has to
// follow the reading of the element's objectives; before that there is no slot to find.
void ziel_bind_element(int32_t element, std::string_view key) {
  if (element < 1) return;
  std::vector<int32_t>& t = g_ziel.first_of_element;
  if (t.size() < static_cast<size_t>(element)) t.resize(static_cast<size_t>(element), 0);
  t[static_cast<size_t>(element - 1)] = ZIEL_FINDFIRST(key);
}

bool ZIEL_START(std::string_view date) {
  ObjectContainer<ZIEL_RECORD>& c = g_ziel.ZIELCONT;
  // The room was made for the counted records, so a free slot means that a record of the file was
  // not taken. With 12 counted and 11 taken the run does not start.
  if (c.count() != c.capacity()) {
    LOG_WRITE("Objectives: " + std::to_string(c.capacity()) + " records counted in the objectives file, " +
                  std::to_string(c.count()) +
                  " taken (records of elements not in the flow network, or a second group of an element)",
              LOG_KIND_ERROR());
    return false;
  }
  const FixedText<14> d(date.substr(0, std::min<size_t>(14, date.size())));
  for (int32_t i = 1; i <= c.count(); ++i) {
    ZIEL_RECORD* z = c.GET(i);
    if (z == nullptr) continue;
    z->FUNKWERT = {};
    z->MAXWERT = {};
    z->SUMME = {};
    // Both places get the start date, so an objective that is never violated shows that date.
    z->DATUM = {d, d};
    z->LVERLETZT = false;
    z->ISTWERT = z->SOLLAKT = z->STRAFWERT = 0.0f;
  }
  return true;
}

// Makes the current results the starting point of the next step. Until this call an evaluation of
// the step can be repeated; afterwards its penalties are part of the saved sums.
bool ZIEL_SAVESTEP() {
  for (int32_t i = 1; i <= g_ziel.ZIELCONT.count(); ++i) {
    ZIEL_RECORD* z = get(i);
    if (z == nullptr) continue;
    z->FUNKWERT[0][1] = z->FUNKWERT[0][0];
    z->FUNKWERT[1][1] = z->FUNKWERT[1][0];
    z->MAXWERT[1] = z->MAXWERT[0];
    z->DATUM[1] = z->DATUM[0];
    z->SUMME[1] = z->SUMME[0];
  }
  return true;
}

void ZFKT_FREE() { g_ziel.ZFKTCONT.FREE(); }

void ZIEL_FREE() {
  ZFKT_FREE();
  g_ziel.ZIELCONT.FREE();
  // The kept slot numbers would point to freed records, so they go too. The version stays, unlike
  // in objectives_reset.
  g_ziel.first_of_element.clear();
}

bool ZIEL_EVAL(std::string_view AKTDATUM, int32_t month, int32_t day, int32_t weekday, int32_t hour, float tol,
               std::string_view KENSYS, float QZU) {
  evaluate_chain(ZIEL_FINDFIRST(KENSYS), AKTDATUM, month, day, weekday, hour, tol, QZU);
  return true;
}

// Does the work of ZIEL_EVAL through the slots kept by ziel_bind_element. An element that was
// never bound, or has no objective, is no failure.
bool ziel_eval_element(int32_t element, std::string_view AKTDATUM, int32_t month, int32_t day, int32_t weekday,
                       int32_t hour, float tol, float QZU) {
  const std::vector<int32_t>& t = g_ziel.first_of_element;
  if (element < 1 || static_cast<size_t>(element) > t.size()) return true;
  const int32_t first = t[static_cast<size_t>(element - 1)];
  if (first > 0) evaluate_chain(first, AKTDATUM, month, day, weekday, hour, tol, QZU);
  return true;
}

// Looks for a violated objective with the LITER flag, not just for an active one. That flag is set
// only in the long layout, so with a short file the answer is false.
bool ZIEL_ANYACTIVE() {
  for (int32_t i = 1; i <= g_ziel.ZIELCONT.count(); ++i) {
    const ZIEL_RECORD* z = get(i);
    if (z != nullptr && z->LITER && z->LVERLETZT) return true;
  }
  return false;
}

// Searches the tables by owner and does not use the tie in the objective; the first match decides,
// even if it has too few points.
float ZFKT_VALUE(int32_t i, float A) {
  for (int32_t j = 1; j <= g_ziel.ZFKTCONT.capacity(); ++j) {
    const ZFKT_RECORD* t = g_ziel.ZFKTCONT.GET(j);
    if (t != nullptr && t->IZIEL == i) return t->NWERT >= 2 ? TAB_INTERPOL_R4(t->NWERT, t->Y, t->X, A) : 0.0f;
  }
  return 0.0f;
}

int32_t ZIEL_FINDFIRST(std::string_view key) {
  if (g_ziel.ZIELCONT.count() == 0) return 0;
  return g_ziel.ZIELCONT.FIND(key);
}

bool ZIEL_HASNEXT(int32_t i) {
  const ZIEL_RECORD* z = get(i);
  return z != nullptr && z->LNEXT;
}

// Computes the value from the state vector at the time of the call; the ISTWERT of the last
// evaluation is not used.
float ZIEL_GETIST(int32_t i) {
  const ZIEL_RECORD* z = get(i);
  return z != nullptr ? actual_value(*z) : 0.0f;
}

// Gives the target after the calendars but without the tolerance that evaluate applies.
// ZIEL_GETSOLLWERT gives the plain value of the file.
float ZIEL_GETSOLL(int32_t i, int32_t g, int32_t month, int32_t day, int32_t weekday, int32_t hour) {
  const ZIEL_RECORD* z = get(i);
  if (z == nullptr || g < 1 || g > 2) return 0.0f;
  const size_t k = static_cast<size_t>(g - 1);
  return JGG_GETVALUE(z->SOLLWERT[k], month, day, weekday, hour, z->JGG[k], z->WGG[k], z->TGG[k]);
}

int32_t ZIEL_GETSOLLTYPE(int32_t i, int32_t g) {
  const ZIEL_RECORD* z = get(i);
  return (z == nullptr || g < 1 || g > 2) ? 0 : z->FKT[static_cast<size_t>(g - 1)];
}

float ZIEL_GETSOLLWERT(int32_t i, int32_t g) {
  const ZIEL_RECORD* z = get(i);
  return (z == nullptr || g < 1 || g > 2) ? 0.0f : z->SOLLWERT[static_cast<size_t>(g - 1)];
}

FixedText<3> ZIEL_GETSYSZUST(int32_t i) {
  const ZIEL_RECORD* z = get(i);
  return z != nullptr ? z->SYSZUST : FixedText<3>();
}

FixedText<3> ZIEL_GETBASEKEY(int32_t i) {
  const ZIEL_RECORD* z = get(i);
  return z != nullptr ? z->BASEKEY : FixedText<3>();
}

int32_t ZIEL_GETABLAUF(int32_t i) {
  const ZIEL_RECORD* z = get(i);
  return z != nullptr ? z->ABLAUF : 0;
}

int32_t ZIEL_FINDBYKEYS(std::string_view key, std::string_view state_key) {
  const int32_t first = ZIEL_FINDFIRST(key);
  if (first == 0) return 0;
  const std::string_view zust = trim_right_blanks(state_key);
  // The walk compares keys and does not follow LNEXT, so it ends at the first slot of another
  // element. States are stored in capitals, so state_key has to be in capitals too.
  for (int32_t i = first; i <= g_ziel.ZIELCONT.count(); ++i) {
    const ZIEL_RECORD* z = get(i);
    if (z == nullptr || z->KENSYS.view() != trim_right_blanks(key)) return 0;
    if (z->SYSZUST.view() == zust) return i;
  }
  return 0;
}

float ZIEL_GETSOLLBYKEY(std::string_view key, std::string_view state_key, int32_t g, bool& found) {
  const int32_t i = ZIEL_FINDBYKEYS(key, state_key);
  // found tells only whether the objective exists; a bound number other than 1 or 2 returns 0 with
  // found still true.
  found = i > 0;
  if (!found || g < 1 || g > 2) return 0.0f;
  return get(i)->SOLLWERT[static_cast<size_t>(g - 1)];
}

float ZIEL_GETPENALTYBYKEY(std::string_view key, std::string_view state_key) {
  const int32_t i = ZIEL_FINDBYKEYS(key, state_key);
  return i > 0 ? get(i)->STRAFWERT : 0.0f;
}

int32_t ZIEL_NUMBER() { return g_ziel.ZIELCONT.count(); }
const ZIEL_RECORD* ZIEL_GET(int32_t i) { return get(i); }

int32_t ZIEL_FIRSTFKT() {
  const ZIEL_RECORD* z = get(1);
  return z != nullptr ? z->FKT[0] : 0;
}

float ZIEL_PENALTYSUM() {
  float sum = 0.0f;
  // Runs over the whole capacity and passes over empty slots. It takes the current places [0], so
  // a step that is evaluated but not yet saved is included.
  const int32_t n = g_ziel.ZIELCONT.capacity();
  for (int32_t i = 1; i <= n; ++i) {
    const ZIEL_RECORD* z = get(i);
    if (z == nullptr || !z->LAKTIV) continue;
    for (size_t g = 0; g < 2; ++g) sum += z->GEWICHT[g] * z->FUNKWERT[g][0];
  }
  return sum;
}

float ZIEL_STEPPENALTYSUM() {
  float sum = 0.0f;
  const int32_t n = g_ziel.ZIELCONT.capacity();
  for (int32_t i = 1; i <= n; ++i) {
    const ZIEL_RECORD* z = get(i);
    // Takes one value per active objective, STRAFWERT, and not the accumulated sums that
    // ZIEL_PENALTYSUM uses.
    if (z != nullptr && z->LAKTIV) sum += z->STRAFWERT;
  }
  return sum;
}
const ZFKT_RECORD* ZFKT_GET(int32_t i) { return g_ziel.ZFKTCONT.GET(i); }

}  // namespace qx
