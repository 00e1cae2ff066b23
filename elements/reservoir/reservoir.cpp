// The reservoir containers, their slots, the code lists and the creation
// of reservoir, function and dependent-release records.
#include "elements/reservoir/reservoir.h"

#include <cmath>
#include <new>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr std::string_view TAL_KIND_TEXT = "TAL ";

// Keeps the first character of each entry and fills entries beyond the text with blanks. Example:
// n 3, width 4, text "ABCDEFGH" gives 'A', 'E', ' '. A count of 0 or less empties the list and
// counts as success; false means that memory ran out, with the list left empty.
bool set_code_list(std::vector<char>& list, int32_t n, std::string_view text, int32_t width) {
  list.clear();
  if (n <= 0) return true;
  try {
    list.assign(static_cast<size_t>(n), ' ');
  } catch (const std::bad_alloc&) {
    list.clear();
    return false;
  }
  // A width of 0 or less is read as 1, so that the entries still advance through the text.
  const size_t w = width > 0 ? static_cast<size_t>(width) : 1;
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t at = i * w;
    list[i] = at < text.size() ? text[at] : ' ';
  }
  return true;
}

}  // namespace

ReservoirState g_reservoir_state;

void reservoir_reset() {
  // Replaces the whole state at once, so by_number is emptied together with the containers it
  // points into. The change must be announced, as decisions kept from the old records no longer
  // hold.
  g_reservoir_state = ReservoirState{};
  tal_pass_facts_changed();
}

bool TAL_ALLOCATE(int32_t n) {
  ReservoirState& s = reservoir_state();
  tal_pass_facts_changed();
  // Emptied before the containers are made again, so that TAL_GET cannot hand out records of the
  // former pools.
  s.by_number.clear();
  if (n < 0) n = 0;
  s.NTAL = n;
  s.NTALUSED = 0;
  // The pools are exactly large enough for every reservoir's maximum.
  const int64_t nf = int64_t{TAL_NFUN_MAX} * n, ng = int64_t{TAL_NGRZ_MAX} * n, na = int64_t{TAL_NABH_MAX} * n;
  // The products are formed in 64 bits and tested before they are narrowed. Testing the function
  // pool is enough, as it is the largest: 3 reservoirs need 60 functions, but 15 limits and 15
  // dependent releases.
  if (nf > OBJECT_CONTAINER_MAX) {
    MSG_ERROR(MSG_NO_MEMORY, TAL_KIND_TEXT, "    ", 0);
    return false;
  }
  s.NTFKT = static_cast<int32_t>(nf);
  s.NTGRZ = static_cast<int32_t>(ng);
  s.NTABH = static_cast<int32_t>(na);
  return s.TALCONT.ALLOCATE(s.NTAL, TAL_KIND_TEXT) && s.TFKTCONT.ALLOCATE(s.NTFKT, TAL_KIND_TEXT) &&
         s.TGRZCONT.ALLOCATE(s.NTGRZ, TAL_KIND_TEXT) && s.TABHCONT.ALLOCATE(s.NTABH, TAL_KIND_TEXT);
}

int32_t TAL_NEWID() {
  const int32_t id = reservoir_state().TALCONT.NEWID();
  tal_pass_facts_changed();
  if (id == 0) MSG_ERROR(MSG_NO_MEMORY, TAL_KIND_TEXT, "    ", 0);
  return id;
}

bool TAL_SETKNG_SPO(int32_t n, std::string_view text, int32_t width) {
  return set_code_list(reservoir_state().KNG_SPO, n, text, width);
}
bool TAL_SETKNG_FKTTYP(int32_t n, std::string_view text, int32_t width) {
  return set_code_list(reservoir_state().KNG_FKTTYP, n, text, width);
}
bool TAL_SETKNG_FKT(int32_t n, std::string_view text, int32_t width) {
  return set_code_list(reservoir_state().KNG_FKT, n, text, width);
}
bool TAL_SETKNG_GRZTYP(int32_t n, std::string_view text, int32_t width) {
  return set_code_list(reservoir_state().KNG_GRZTYP, n, text, width);
}
bool TAL_SETKNG_GRZ(int32_t n, std::string_view text, int32_t width) {
  return set_code_list(reservoir_state().KNG_GRZ, n, text, width);
}

int32_t TAL_FREE() {
  reservoir_reset();
  return 0;
}

TGRZ_RECORD* TGRZ_GET(int32_t id) { return reservoir_state().TGRZCONT.GET(id); }
TABH_RECORD* TAL_GETABHREC(int32_t id) { return reservoir_state().TABHCONT.GET(id); }

int32_t TAL_NFUN(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  return r ? r->NFUN : 0;
}
double TAL_GETVOLMAX(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  return r ? r->VOLMAX : 0.0;
}

// Refilling clears the record, including its list of functions, so TAL_CREATE_FKT has to come
// after this call. Creating keeps by_number exactly NTALUSED long, even when slots are made out of
// order.
bool TAL_CREATE(bool create, int32_t ital, int32_t ielem, const TalCreateInput& in, std::string_view key) {
  ReservoirState& s = reservoir_state();
  tal_pass_facts_changed();
  TAL_RECORD* r = nullptr;
  if (create) {
    r = s.TALCONT.CREATE(ital);
    if (r != nullptr) {
      // Reservoir NTALUSED becomes visible, and slot ital when it lies
      // within.
      try {
        // The place is added before the count rises, so a failed allocation leaves both in step.
        s.by_number.push_back(nullptr);
      } catch (const std::bad_alloc&) {
        MSG_ERROR(MSG_NO_MEMORY, TAL_KIND_TEXT, "    ", 0);
        return false;
      }
      ++s.NTALUSED;
      // Example: slot 3 is made first, so the count is 1 and the list holds an empty slot 1. Slot
      // 1 follows: count 2, entered at [0], slot 2 still empty. Slot 2 brings the count to 3;
      // record 3 is now picked up here and record 2 entered by the next line.
      s.by_number.back() = s.TALCONT.GET(s.NTALUSED);
      if (ital <= s.NTALUSED) s.by_number[static_cast<size_t>(ital - 1)] = r;
    }
  } else {
    r = s.TALCONT.GET(ital);
    // Overwritten in place, so the pointer in by_number stays valid and NTALUSED does not change.
    if (r != nullptr) *r = TAL_RECORD{};
  }
  if (r == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, TAL_KIND_TEXT, "    ", 0);
    return false;
  }
  r->VOLMAX = in.VOLMAX;
  r->VOLSTART = in.VOLSTART;
  r->WSPMIN = in.WSPMIN;
  r->WSPMAX = in.WSPMAX;
  r->reference_level_columns = in.reference_level_columns;
  r->ZREVOLID = in.ZREVOLID;
  r->NFUN = in.NFUN;
  r->NGRZ = in.NGRZ;
  r->NABH = in.NABH;
  r->FKNLID = in.FKNLID;
  r->KENSYS = key;
  r->LSOLVEJN = in.LSOLVEJN;
  r->ISOLVER = in.ISOLVER;
  r->TALNR = ital;
  r->ELEMNR = ielem;
  r->NPRE = 1;
  r->LAKTIV = in.active_digit != 0;
  return true;
}

// The reservoir and the number j are tested before a slot is taken, so a refused call uses up
// nothing. NFUN is not touched; it comes from TAL_CREATE.
int32_t TAL_CREATE_FKT(int32_t ital, const TalFunctionInput& in) {
  ReservoirState& s = reservoir_state();
  TAL_RECORD* t = s.TALCONT.GET(ital);
  if (t == nullptr || in.j < 1 || in.j > TAL_NFUN_MAX) return 0;
  tal_pass_facts_changed();
  const int32_t id = s.TFKTCONT.NEWID_CREATE();
  if (id == 0) return 0;
  TFKT_RECORD& f = *s.TFKTCONT.GET(id);
  f.LAKTIV = in.active;
  f.CKNG = in.code.full();
  f.FKTTYP = in.FKTTYP;
  f.ZFKT = in.ZFKT;
  f.SKALTYP = in.SKALTYP;
  f.IABNR = in.IABNR;
  f.IGRZ = in.IGRZ;
  f.KTRID = in.KTRID;
  f.HYAID = in.HYAID;
  f.FKTID = in.FKTID;
  f.QM = in.QM;
  f.JGGID = in.JGGID;
  f.WGGID = in.WGGID;
  f.TGGID = in.TGGID;
  f.ZRENR = in.ZRENR;
  f.FKTCODE = in.FKTCODE;
  f.FAKTOR = in.FAKTOR;
  f.LFKTJN = in.LFKTJN;
  // A structure's table and a release sequence are taken as they stand.
  if (in.HYAID > 0 || in.SKALTYP == 0) f.LFKTJN = {true, false};
  f.QABMODE = static_cast<int16_t>(in.QABMODE);
  // Without a mode the start date, unit and steps keep their defaults.
  if (in.QABMODE > 0) {
    FixedText<17> intern;
    DATE_GER2INTERN(in.date, intern);
    f.QABDATE = intern.full().substr(0, 14);
    f.QABSTART = DATE_TEXT2R8(intern.full());
    f.QABUNIT = static_cast<int16_t>(in.QABUNIT);
    f.QABNSTEP = in.QABNSTEP;
    f.QABTGG = in.QABTGG;
    f.QABWGG = in.QABWGG;
    f.QABJGG = in.QABJGG;
    // Indexed by unit less 2: month 'm', week 'w', day 'd', hour 'h'. Minute is 'n', as 'm' is
    // taken.
    static constexpr char letters[] = {'m', 'w', 'd', 'h', 'n'};
    f.QABUNITCH = in.QABUNIT >= 2 && in.QABUNIT <= 6 ? letters[in.QABUNIT - 2] : ' ';
  }
  const size_t j = static_cast<size_t>(in.j - 1);
  t->FUNID[j] = id;
  t->VORZ[j] = in.FKTTYP == TAL_FKTTYP_SURFACE && in.code.view() == "NIQ" ? 1 : -1;
  t->KENFUN[j] = in.code.full();
  // TAL_SETQAB finds the record by its identifier, so the slot must exist by now.
  if (in.SKALTYP == 0) TAL_SETQAB(id, static_cast<int32_t>(in.sequence.size()), in.sequence);
  return id;
}

// The identifier is not entered in a reservoir's ABHID here, unlike a function's in FUNID; that is
// left to the caller.
int32_t TAL_CREATE_ABH(int32_t funnr, float abhqm, int32_t jgg, int32_t wgg, int32_t tgg, double abhwert,
                       int32_t p1, int32_t p2, int32_t p3, int32_t count, std::span<const int32_t> ifunabh) {
  ReservoirState& s = reservoir_state();
  const int32_t id = s.TABHCONT.NEWID_CREATE();
  if (id == 0) return 0;
  TABH_RECORD& a = *s.TABHCONT.GET(id);
  a.FUNNR = funnr;
  a.ABHQM = abhqm;
  a.JGGID = jgg;
  a.WGGID = wgg;
  a.TGGID = tgg;
  a.ABHWERT = abhwert;
  a.ABHP1 = p1;
  a.ABHP2 = p2;
  a.ABHP3 = p3;
  // Stops at the shortest of the record's four places, count and the span; places not reached stay
  // 0.
  for (size_t k = 0; k < a.IFUNABH.size() && static_cast<int32_t>(k) < count && k < ifunabh.size(); ++k)
    a.IFUNABH[k] = ifunabh[k];
  return id;
}

// An unknown identifier is ignored, and n of 0 or less leaves an empty sequence. Example: n 5 with
// missing, 2, missing, 5 gives 0, 2, 2, 5, 5.
void TAL_SETQAB(int32_t id, int32_t n, std::span<const float> values) {
  TFKT_RECORD* f = TFKT_GET(id);
  if (f == nullptr) return;
  f->QAB.clear();
  f->NQAB = n;
  if (n <= 0) return;
  f->QAB.assign(static_cast<size_t>(n), 0.0f);
  float before = 0.0f;  // a missing first value has nothing to repeat
  for (size_t i = 0; i < f->QAB.size(); ++i) {
    // Places beyond the given values count as missing, so a short list is continued with its last
    // value.
    const float v = i < values.size() ? values[i] : TAL_QAB_MISSING;
    f->QAB[i] = std::fabs(v - TAL_QAB_MISSING) <= 1e-6f ? before : v;
    before = f->QAB[i];
  }
}

}  // namespace qx
