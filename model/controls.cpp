// The control containers, record creation, the factor look-up and the
// accessors of the controls.
#include "model/controls.h"

#include <string>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "network/state_vector.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// Holds the single state that the controls share and builds, finds and changes the records in it.
// A container is allocated first, then a slot is taken, then a record is created in it, and
// finally companion and group are linked to the control. Controls are addressed in two ways, by
// slot from 1 to the count and by the ID of their line, and id_index leads from the ID to the
// slot. Look-ups answer an unknown control with a neutral value instead of failing.
ControlsState g_controls;

constexpr std::string_view kTag = "KTR ";
constexpr std::string_view kBlank4 = "    ";

// An n below 1 is no error: the old content is freed and the container is allocated with size 0.
template <class R>
bool allocate(ObjectContainer<R>& c, int32_t n) {
  if (n < 1) {
    c.FREE();
    return c.ALLOCATE(0, kTag);
  }
  return c.ALLOCATE(n, kTag);
}

// Gives 0 after a message, both when the container has no room at all and when NEWID finds no free
// slot.
template <class R>
int32_t new_slot(ObjectContainer<R>& c) {
  const int32_t slot = c.capacity() < 1 ? 0 : c.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, kTag, kBlank4, c.capacity());
  return slot;
}

// Reports a failed creation itself, so callers only need to test for null.
template <class R>
R* create(ObjectContainer<R>& c, int32_t slot, std::string_view tag = kTag, std::string_view text2 = kBlank4) {
  R* r = c.CREATE(slot);
  if (r == nullptr) MSG_ERROR(MSG_NO_MEMORY, tag, text2, 0);
  return r;
}

// The DD.MM text of a day and a month, each right-aligned in two columns.
FixedText<5> day_month_text(int32_t day, int32_t month) {
  auto two = [](int32_t v) {
    std::string s = std::to_string(v);
    // A number of more than two characters becomes two asterisks, which keeps the text at five
    // characters: day 1 and month 10 give " 1.10", and day 123 gives "**.10".
    if (s.size() > 2) return std::string("**");
    return std::string(2 - s.size(), ' ') + s;
  };
  FixedText<5> t;
  t.assign(two(day) + "." + two(month));
  return t;
}

}  // namespace

ControlsState& controls_state() { return g_controls; }

// Also resets the threshold, the test unit and sub_system, which KTR_FREE leaves as they are.
void controls_reset() { g_controls = ControlsState{}; }

// The indexes go together with the containers, because they hold slots that would otherwise point
// to freed records.
void KTR_FREE() {
  ControlsState& s = g_controls;
  s.KTRCONT.FREE();
  s.KAKTCONT.FREE();
  s.KBILCONT.FREE();
  s.KPEGCONT.FREE();
  s.KGRPCONT.FREE();
  s.id_index.clear();
  s.first_control_of_element.clear();
  s.objective_of_control.clear();
  s.section_lines.clear();
  s.first_line_of_key.clear();
  s.section_parsed = false;
}

// --- Containers ------------------------------------------------------------------

bool KTR_ALLOCATE(int32_t n) {
  // The old slots lose their meaning with the new container, so the ID index has to start empty.
  g_controls.id_index.clear();
  return allocate(g_controls.KTRCONT, n);
}
bool KAKT_ALLOCATE(int32_t n) { return allocate(g_controls.KAKTCONT, n); }
bool KBIL_ALLOCATE(int32_t n) { return allocate(g_controls.KBILCONT, n); }
bool KPEG_ALLOCATE(int32_t n) { return allocate(g_controls.KPEGCONT, n); }
bool KGRP_ALLOCATE(int32_t n) { return allocate(g_controls.KGRPCONT, n); }

// Only reserves a slot; the matching CREATE function must then fill it.
int32_t KTR_NEWSLOT() { return new_slot(g_controls.KTRCONT); }
int32_t KAKT_NEWSLOT() { return new_slot(g_controls.KAKTCONT); }
int32_t KBIL_NEWSLOT() { return new_slot(g_controls.KBILCONT); }
int32_t KPEG_NEWSLOT() { return new_slot(g_controls.KPEGCONT); }
int32_t KGRP_NEWSLOT() { return new_slot(g_controls.KGRPCONT); }

int32_t KTR_KNG(int32_t slot) { return g_controls.KTRCONT.ID(slot); }
int32_t KAKT_ID(int32_t slot) { return g_controls.KAKTCONT.ID(slot); }
int32_t KBIL_ID(int32_t slot) { return g_controls.KBILCONT.ID(slot); }
int32_t KPEG_ID(int32_t slot) { return g_controls.KPEGCONT.ID(slot); }
int32_t KGRP_ID(int32_t slot) { return g_controls.KGRPCONT.ID(slot); }

// --- Creation --------------------------------------------------------------------

bool KTR_CREATE(int32_t slot, const KTR_LINE& line) {
  // Copies the parsed line into the slot and derives the state indexes and the interval from it.
  // Run values such as the factors and sums are left to KTR_START.
  KTR_RECORD* r = create(g_controls.KTRCONT, slot);
  if (r == nullptr) return false;
  r->ID = line.ID;
  r->IELEM = line.IELEM;
  r->KEY = line.KEY;
  r->CID = line.CID;
  r->SYSZUST = line.SYSZUST;
  r->SYSZUST2 = line.SYSZUST2;
  r->STOFFKEY = line.STOFFKEY;
  r->TYP = line.TYP;
  r->AKTIV = line.AKTIV;
  r->WEL = line.WEL;
  r->ABLAUF = line.ABLAUF;
  r->FKTID = line.FKTID;
  r->IPEG = line.IPEG;
  r->R4MIN = line.R4MIN;
  r->R4MAX = line.R4MAX;
  r->ZIELBEZUG = line.ZIELBEZUG;
  r->GLAETTUNG = line.GLAETTUNG;
  r->SUMZEIT = line.SUMZEIT;
  r->GRENZEN = line.GRENZEN;
  r->BESCHREIBUNG = line.BESCHREIBUNG;
  // Companion and group do not exist yet at this point; KTR_SETCOMPANION and KTR_SETGROUP enter
  // them afterwards. The two flags below are worked out by KTR_START.
  r->KOBJID = 0;
  r->KGRPID = 0;
  r->NEXTSAMEELEM = false;
  r->ZIELGEFUNDEN = false;
  {
    // Leading blanks are dropped, so the text starts in the first column.
    std::string_view b = line.BEZYACHSE.view();
    while (!b.empty() && b.front() == ' ') b.remove_prefix(1);
    r->BEZYACHSE.assign(b);
  }
  // B and C are the types that new_factor evaluates through a balance; for them the state is
  // selected as a sum.
  const bool sum = line.TYP.view() == "B" || line.TYP.view() == "C";
  r->SYSZUSTID = ZUST_SELECT(line.SYSZUST2.view(), sum);
  ZUST_FINDANY(line.SYSZUST.view(), line.STOFFKEY.view(), r->ZUSTINDEX[0], r->ZUSTINDEX[1], r->ZUSTINDEX[2]);
  r->CALCINTMODE = line.CALCINTMODE;
  // The interval fields are emptied first and filled only for a mode above 0, so mode 0 carries no
  // leftover interval.
  r->CALCINTTYP = 0;
  r->R8CALCINTDATUM = 0.0;
  r->CALCINTFAKTOR = 0;
  r->CALCINTTGG = r->CALCINTWGG = r->CALCINTJGG = 0;
  r->CALCINTEINHEIT.clear();
  if (line.CALCINTMODE > 0) {
    r->CALCINTFAKTOR = line.CALCINTFAKTOR;
    r->CALCINTTGG = line.CALCINTTGG;
    r->CALCINTWGG = line.CALCINTWGG;
    r->CALCINTJGG = line.CALCINTJGG;
    FixedText<17> intern;
    DATE_GER2INTERN(line.CALCINTDATUM.full(), intern);
    r->CALCINTDATUM.assign(intern.full().substr(0, 16));
    // The number for the calculation comes from the whole converted text, while the record keeps
    // only its first 16 characters.
    r->R8CALCINTDATUM = DATE_TEXT2R8(intern.full());
    r->CALCINTTYP = line.CALCINTTYP;
    static constexpr std::string_view letters = "ymwdhn";
    // The letter follows from the type's position: 1 gives y, 3 gives w and 6 gives n. Outside 1
    // to 6 the unit stays blank and substr is not called with a bad position.
    if (line.CALCINTTYP >= 1 && line.CALCINTTYP <= 6)
      r->CALCINTEINHEIT.assign(letters.substr(static_cast<size_t>(line.CALCINTTYP - 1), 1));
  }
  // With a duplicate ID the first control keeps the entry; the second is created too but can only
  // be reached by its slot.
  g_controls.id_index.try_emplace(line.ID, slot);
  return true;
}

bool KAKT_CREATE(int32_t slot) {
  KAKT_RECORD* r = create(g_controls.KAKTCONT, slot);
  if (r == nullptr) return false;
  r->Ist[0] = 0.0f;
  return true;
}

// The mode decides how long the register of actual values is. ISTNZ later sets how much KTR_START
// fills, how far KTR_STATEWRITE shifts and how much goes into the state file.
bool KBIL_CREATE(int32_t slot, float SOLL, int32_t SOLLJGG, int32_t ISTCALCMODE, int32_t ISTNZSCHR,
                 int32_t ISTZSCHR, int32_t start_day, int32_t start_month, int32_t end_day, int32_t end_month) {
  KBIL_RECORD* r = create(g_controls.KBILCONT, slot);
  if (r == nullptr) return false;
  r->SOLL = SOLL;
  r->SOLLJGG = SOLLJGG;
  r->ISTCALCMODE = ISTCALCMODE;
  r->ISTZSCHR = ISTZSCHR;
  switch (ISTCALCMODE) {
    case 1:
      r->ISTMODUS = 1;
      // Mode 1 takes its length from ISTNZSCHR, which the limits below still cut to the range 1 to
      // KBIL_REGISTER.
      r->ISTNZ = ISTNZSCHR;
      break;
    case 2:
    case 3:
      r->ISTMODUS = 2;
      r->ISTNZ = 2;
      break;
    case 4:
      r->ISTMODUS = 0;
      // One entry more than ISTZSCHR: a value of 3 needs a register of 4.
      r->ISTNZ = ISTZSCHR + 1;
      break;
    default:
      // No actual value is formed for another mode: a register of one entry.
      r->ISTMODUS = 0;
      r->ISTNZ = 1;
      break;
  }
  // The register never reaches past its room, whatever the caller checked.
  if (r->ISTNZ < 1) r->ISTNZ = 1;
  if (r->ISTNZ > KBIL_REGISTER) r->ISTNZ = KBIL_REGISTER;
  // KTR_START reads day and month back from columns 1 to 2 and 4 to 5 of this text, so its layout
  // must stay as it is.
  r->ISTFIXSTART = day_month_text(start_day, start_month);
  r->ISTFIXEND = day_month_text(end_day, end_month);
  return true;
}

bool KPEG_CREATE(int32_t slot, bool active, int32_t ntal, float value, int32_t p1, int32_t p2, int32_t p3,
                 int32_t p4, float /*extra*/, int32_t jgg, int32_t wgg, int32_t tgg) {
  KPEG_RECORD* r = create(g_controls.KPEGCONT, slot);
  if (r == nullptr) return false;
  r->PEGWERT = value;
  r->PEGAKTIV = active;
  // The count is cut to the range 0 to KPEG_ENTRIES_MAX without a message.
  r->NTAL = ntal < 0 ? 0 : (ntal > KPEG_ENTRIES_MAX ? KPEG_ENTRIES_MAX : ntal);
  r->PEGPAR = {p1, p2, p3, p4};
  r->PEGJGG = jgg;
  r->PEGWGG = wgg;
  r->PEGTGG = tgg;
  return true;
}

// Builds a group member by member. The call with n = 1 creates the record, so it must come first;
// later calls find the record through the slot.
bool KGRP_SETMEMBER(int32_t slot, int32_t ktrindex, int32_t n, int32_t opcode, float multi, int32_t memberid) {
  ControlsState& s = g_controls;
  if (n < 1 || n > KGRP_MEMBERS_MAX) return false;
  KGRP_RECORD* r = nullptr;
  if (n == 1) {
    r = create(s.KGRPCONT, slot, "KTR", "");
  } else {
    r = s.KGRPCONT.GET(slot);
  }
  if (r == nullptr) return false;
  r->KTRINDEX = ktrindex;
  // The count is that of the latest call, so members must come in ascending order: after 1, 2, 3
  // it is 3, and another call with n = 2 would bring it back to 2.
  r->NMEMBER = n;
  const size_t k = static_cast<size_t>(n - 1);
  r->VORZID[k] = opcode;
  r->MULTI[k] = multi;
  r->KTRID[k] = memberid;
  return true;
}

// Enters a whole group at once. The checks come before the creation, so lists that are too short
// leave the slot untouched. n = 0 is allowed and gives a group whose value is 0.
bool KGRP_CREATE(int32_t slot, int32_t ktrindex, int32_t n, std::span<const int32_t> opcodes,
                 std::span<const float> multis, std::span<const int32_t> memberids) {
  if (n < 0 || n > KGRP_MEMBERS_MAX || opcodes.size() < static_cast<size_t>(n) ||
      multis.size() < static_cast<size_t>(n) || memberids.size() < static_cast<size_t>(n))
    return false;
  KGRP_RECORD* r = create(g_controls.KGRPCONT, slot);
  if (r == nullptr) return false;
  r->KTRINDEX = ktrindex;
  r->NMEMBER = n;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    r->VORZID[k] = opcodes[k];
    r->MULTI[k] = multis[k];
    r->KTRID[k] = memberids[k];
  }
  return true;
}

// Expects the control's slot, not its ID; a slot without a control is passed over silently.
void KTR_SETCOMPANION(int32_t slot, int32_t index) {
  if (KTR_RECORD* r = KTR_GETPTR(slot)) r->KOBJID = index;
}
void KTR_SETGROUP(int32_t slot, int32_t index) {
  if (KTR_RECORD* r = KTR_GETPTR(slot)) r->KGRPID = index;
}

// --- Factors ---------------------------------------------------------------------

float KTR_GETFAKTOR(int32_t id, int32_t index) {
  // No caller passes an index below 0; it is answered like one above 2.
  if (index > 2 || index < 0) return 1.0f;
  // The answer for an unknown control is 1, so a caller that multiplies by the factor gets its
  // value unchanged.
  const ControlsState& s = g_controls;
  if (s.id_index.empty()) return 1.0f;
  auto it = s.id_index.find(id);
  if (it == s.id_index.end()) return 1.0f;
  const KTR_RECORD* r = s.KTRCONT.GET(it->second);
  return r == nullptr ? 1.0f : r->FAKTOR[static_cast<size_t>(index)];
}

// Copies the current factor of all controls to position 0, where the evaluation looks for the
// value of the previous pass.
bool KTR_SAVEFAKTOR() {
  ObjectContainer<KTR_RECORD>& c = g_controls.KTRCONT;
  for (int32_t i = 1, n = c.count(); i <= n; ++i) {
    KTR_RECORD* r = c.GET(i);
    r->FAKTOR[0] = r->FAKTOR[1];
  }
  return true;
}

int32_t KTR_COUNT() { return g_controls.KTRCONT.count(); }

// Takes a slot, unlike KTR_GETFAKTOR, which takes an ID.
void KTR_SETFAKTOR(int32_t index, float value) {
  if (KTR_RECORD* r = KTR_GETPTR(index)) r->FAKTOR[1] = value;
}

// k may be 1 or 2; position 0 is refused. On false, neither list has been written to.
bool KTR_GETFAKTORS(int32_t k, int32_t n, std::span<int32_t> ids, std::span<float> factors) {
  // Every position 1..n needs a control, and the lists room for n values.
  if (k < 1 || k > 2 || n < 1 || n > KTR_COUNT()) return false;
  if (ids.size() < static_cast<size_t>(n) || factors.size() < static_cast<size_t>(n)) return false;
  for (int32_t i = 1; i <= n; ++i) {
    ids[static_cast<size_t>(i - 1)] = KTR_GETPTR(i)->ID;
    factors[static_cast<size_t>(i - 1)] = KTR_GETFAKTOR(i, k);
  }
  return true;
}

// --- Look-ups and accessors ----------------------------------------------------------

int32_t KTR_FINDID(int32_t id) {
  auto it = g_controls.id_index.find(id);
  return it == g_controls.id_index.end() ? 0 : it->second;
}

// Trailing blanks of the key do not matter. Where several controls share a key, the first slot is
// given, and KTR_NEXTSAMEKEY tells whether the next slot goes on with it.
int32_t KTR_FINDKEY(std::string_view key) {
  const std::string_view k = trim_right_blanks(key);
  for (int32_t i = 1, n = KTR_COUNT(); i <= n; ++i)
    if (KTR_GETPTR(i)->KEY.view() == k) return i;
  return 0;
}

bool KTR_NEXTSAMEKEY(int32_t i) {
  // The last slot has no neighbour to compare with and answers false.
  if (i < 1 || i > KTR_COUNT() - 1) return false;
  return KTR_GETPTR(i)->KEY.full() == KTR_GETPTR(i + 1)->KEY.full();
}

// The range test lets callers pass 0 for "not found" and test only the pointer.
KTR_RECORD* KTR_GETPTR(int32_t i) {
  return (i >= 1 && i <= KTR_COUNT()) ? g_controls.KTRCONT.GET(i) : nullptr;
}
// These four pass the index straight to their container, without the range test of KTR_GETPTR.
KBIL_RECORD* KBIL_GETPTR(int32_t i) { return g_controls.KBILCONT.GET(i); }
KPEG_RECORD* KPEG_GETPTR(int32_t i) { return g_controls.KPEGCONT.GET(i); }
KGRP_RECORD* KGRP_GETPTR(int32_t i) { return g_controls.KGRPCONT.GET(i); }
KAKT_RECORD* KAKT_GETPTR(int32_t i) { return g_controls.KAKTCONT.GET(i); }

// The getters without an answer outside 1..count give 0, false or blanks.
int32_t KTR_GETKOBJID(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->KOBJID : 0;
}
int32_t KTR_GETFKTID(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->FKTID : 0;
}
bool KTR_GETAKTIV(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->AKTIV : false;
}
FixedText<4> KTR_GETKEY(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->KEY : FixedText<4>{};
}
int32_t KTR_GETIPEG(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->IPEG : 0;
}
int32_t KTR_GETISYS(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->IELEM : 0;
}
bool KTR_ISPEG(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->TYP.view() == "P" : false;
}
float KTR_GETR4MIN(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->R4MIN : 0.0f;
}
float KTR_GETR4MAX(int32_t i) {
  const KTR_RECORD* r = KTR_GETPTR(i);
  return r ? r->R4MAX : 0.0f;
}
bool KTR_GETZIELBEZUG(int32_t i, int32_t id) {
  // An ID other than 0 takes precedence over the slot. If that ID is unknown the answer is false;
  // there is no fall-back to i.
  const KTR_RECORD* r = KTR_GETPTR(id != 0 ? KTR_FINDID(id) : i);
  return r ? r->ZIELBEZUG : false;
}
// Changes the flag alone. Target and objective index are looked up in KTR_START from the flag as
// it stands then, so switching it on during a run brings no target with it.
void KTR_SETZIELBEZUG(int32_t i, bool value, int32_t id) {
  if (KTR_RECORD* r = KTR_GETPTR(id != 0 ? KTR_FINDID(id) : i)) r->ZIELBEZUG = value;
}
// Marks only the first control that matches both key and state code; without a match nothing
// happens.
void KTR_SETMARK(std::string_view key, std::string_view code, int32_t value) {
  const std::string_view k = trim_right_blanks(key), c = trim_right_blanks(code);
  for (int32_t i = 1, n = KTR_COUNT(); i <= n; ++i) {
    KTR_RECORD* r = KTR_GETPTR(i);
    if (r->KEY.view() == k && r->SYSZUST.view() == c) {
      r->IMARK = value;
      return;
    }
  }
}

int32_t KTR_IDBYNAME(std::string_view name) {
  std::string_view want = trim_right_blanks(name);
  while (!want.empty() && want.front() == ' ') want.remove_prefix(1);
  for (int32_t i = 1, n = KTR_COUNT(); i <= n; ++i) {
    const KTR_RECORD* r = KTR_GETPTR(i);
    std::string_view cid = r->CID.view();
    while (!cid.empty() && cid.front() == ' ') cid.remove_prefix(1);
    // The name is key, underscore and CID without leading blanks, so key A001 with CID " 12" is
    // found as A001_12.
    const std::string joined = r->KEY.str() + "_" + std::string(cid);
    if (joined == want) return r->ID;
  }
  return 0;
}

std::string_view KTR_TYP_A() { return "A"; }
std::string_view KTR_TYP_B() { return "B"; }
std::string_view KTR_TYP_C() { return "C"; }
std::string_view KTR_TYP_F() { return "F"; }
std::string_view KTR_TYP_P() { return "P"; }

// --- Group membership ------------------------------------------------------------

namespace {
// Searches all controls from the first slot on; 0 means that the group has no control.
int32_t first_control_of_group(int32_t g) {
  for (int32_t i = 1, n = KTR_COUNT(); i <= n; ++i)
    if (KTR_GETPTR(i)->KGRPID == g) return i;
  return 0;
}
}  // namespace

// Checks the order that KGRP_STEP relies on. If group 1 has the control of group 2 as a member, it
// would read that control before its new value is formed, and the answer is false. A group without
// a control also gives false.
bool KGRP_CHECKORDER() {
  const int32_t ng = g_controls.KGRPCONT.count();
  for (int32_t g = 1; g <= ng; ++g) {
    const int32_t own = first_control_of_group(g);
    if (own == 0) return false;
    // An inactive control is not recalculated in the group step, so its position in the order does
    // not matter.
    if (!KTR_GETPTR(own)->AKTIV) continue;
    for (int32_t h = 1; h < g; ++h) {
      if (first_control_of_group(h) == 0) return false;
      const KGRP_RECORD* grp = KGRP_GETPTR(h);
      if (grp == nullptr) continue;
      const int32_t nm = std::clamp(grp->NMEMBER, 0, KGRP_MEMBERS_MAX);
      for (int32_t m = 0; m < nm; ++m) {
        const KTR_RECORD* member = KTR_GETPTR(KTR_FINDID(grp->KTRID[static_cast<size_t>(m)]));
        if (member != nullptr && member->KGRPID == g) return false;
      }
    }
  }
  return true;
}

// Collects the members of group g from two parallel lists, keeping only those that occur in ktrid:
// with groups 1, 1, 2, members 10, 11, 12 and known IDs 10 and 12, group 1 gives just 10.
int32_t KGRP_MEMBERS(int32_t n, std::span<const int32_t> ktrid, int32_t m, std::span<const int32_t> kgrpid,
                     std::span<const int32_t> ktringrpid, int32_t g, int32_t c, std::span<int32_t> neuid) {
  // The counts are cut to the real lengths of the lists, so a count that is too large reads
  // nothing beyond them.
  n = std::clamp(n, 0, static_cast<int32_t>(ktrid.size()));
  m = std::clamp(m, 0, static_cast<int32_t>(std::min(kgrpid.size(), ktringrpid.size())));
  c = std::clamp(c, 0, static_cast<int32_t>(neuid.size()));
  int32_t count = 0;
  for (int32_t r = 0; r < m; ++r) {
    if (kgrpid[static_cast<size_t>(r)] != g) continue;
    const int32_t member = ktringrpid[static_cast<size_t>(r)];
    bool known = false;
    for (int32_t i = 0; i < n && !known; ++i) known = ktrid[static_cast<size_t>(i)] == member;
    if (!known) continue;
    // When neuid is full the search ends without notice, and the return value equals c.
    if (count >= c) break;
    neuid[static_cast<size_t>(count++)] = member;
  }
  return count;
}

// Follows the memberships from start, level by level, to see whether target can be reached. Each
// number found serves both as member and as the next group to look up, so both lists must use the
// same numbering. If start equals target, the answer is true at once.
bool KGRP_REACHES(int32_t n, std::span<const int32_t> ktrid, int32_t m, std::span<const int32_t> kgrpid,
                  std::span<const int32_t> ktringrpid, int32_t start, int32_t& target) {
  const int64_t nn = std::max<int64_t>(n, 0);
  // The list may hold n * (n - 1) + 1 entries, 7 for n = 3. Numbers already seen are not filtered
  // out, so this limit is what ends the search in a circle that does not contain the target.
  const size_t capacity = static_cast<size_t>(nn * (nn - 1 > 0 ? nn - 1 : 0) + 1);
  std::vector<int32_t> work;
  work.reserve(std::min<size_t>(capacity, 4096));
  work.push_back(start);
  size_t level_begin = 0, level_end = 1;
  std::array<int32_t, KGRP_MEMBERS_MAX> neu{};
  while (level_begin < level_end) {
    for (size_t e = level_begin; e < level_end; ++e) {
      if (work[e] == target) return true;
      const int32_t got = KGRP_MEMBERS(n, ktrid, m, kgrpid, ktringrpid, work[e], KGRP_MEMBERS_MAX, neu);
      for (int32_t j = 0; j < got; ++j) {
        if (work.size() >= capacity) {
          // A full list also answers true, and target then holds the list's length instead of the
          // number searched for. A caller that needs the difference must compare it with its
          // original value.
          target = static_cast<int32_t>(work.size());
          return true;
        }
        work.push_back(neu[static_cast<size_t>(j)]);
      }
    }
    // The entries added in this round form the next level; when none were added, both bounds are
    // equal and the loop ends. Working with positions instead of iterators matters, because
    // push_back may move the list.
    level_begin = level_end;
    level_end = work.size();
  }
  return false;
}

}  // namespace qx
