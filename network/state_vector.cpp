/*
 * Keeps the values of the current element in one module-wide table and finds them by key or by
 * index. ZUST_ALLOCATE comes first: it empties the state, loads the codes of the catalogue and
 * sizes the substance block; until then the counts are 0, so look-ups find nothing. The publishing
 * functions then overwrite the tables for each element, and the readers pack a key into a word,
 * scan for its position and index the arrays with it. The remaining functions hand their question
 * on to the catalogue and keep nothing.
 */
#include "network/state_vector.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/log_file.h"
#include "core/messages.h"
#include "core/object_container.h"
#include "core/system_states.h"

namespace qx {

namespace {

StateVectorState g_zust;  // the module's one state

constexpr size_t kCodes = static_cast<size_t>(STATE_VECTOR_SIZE);
constexpr size_t kFunctions = static_cast<size_t>(ZUST_FUNCTIONS_MAX);
constexpr size_t kPerSubstance = static_cast<size_t>(ZUST_SUBSTANCE_VALUES);

// The first three characters of a key, blank-padded, as one word: two keys
// give the same word exactly when their first three characters are equal
// without trailing blanks.
constexpr uint32_t code_word(std::string_view key) {
  uint32_t w = 0;
  // The cast to unsigned char keeps a character above 127 from being sign-extended over the
  // characters already shifted up. VOL packs to 0x564F4C and a lone V to 0x562020.
  for (size_t i = 0; i < 3; ++i) w = (w << 8) | static_cast<unsigned char>(i < key.size() ? key[i] : ' ');
  return w;
}
constexpr uint32_t kBlankWord = code_word("");
constexpr uint32_t kVolWord = code_word("VOL");
constexpr uint32_t kQQQWord = code_word("QQQ");
constexpr uint32_t kInflowWords[] = {code_word("1ZU"), code_word("F1Z"), code_word("C1Z"), code_word("T1Z")};

// Slot 1..NZUST of a state code; 0 when none.
int32_t find_state(uint32_t word) {
  const StateVectorState& s = g_zust;
  for (int32_t i = 0; i < s.NZUST; ++i)
    if (s.cstd_word[static_cast<size_t>(i)] == word) return i + 1;
  return 0;
}

// Index 1..NFKT of a current function key; 0 when none.
int32_t find_function(uint32_t word) {
  const StateVectorState& s = g_zust;
  for (int32_t i = 0; i < s.NFKT; ++i)
    if (s.cfkt_word[static_cast<size_t>(i)] == word) return i + 1;
  return 0;
}

// Substance 1..NSUBST whose key equals the whole key; 0 when none.
int32_t find_substance(std::string_view key) {
  const StateVectorState& s = g_zust;
  const std::string_view k = trim_right_blanks(key);
  for (int32_t j = 0; j < s.NSUBST; ++j)
    if (s.M_CSTOFF[static_cast<size_t>(j)].view() == k) return j + 1;
  return 0;
}

// Value k (1..22) of substance j (1..NSUBST); nullopt when either is out of range.
std::optional<float> substance_value(int32_t k, int32_t j) {
  const StateVectorState& s = g_zust;
  // The test of j against NSUBST also covers the unallocated case, where the block is empty. Value
  // 3 of substance 2 lies at 1 * 22 + 2 = 24.
  if (k < 1 || k > ZUST_SUBSTANCE_VALUES || j < 1 || j > s.NSUBST) return std::nullopt;
  return s.M_R4STOFF2D[static_cast<size_t>(j - 1) * kPerSubstance + static_cast<size_t>(k - 1)];
}

void refused(const std::string& text) { LOG_WRITE("State vector: " + text, LOG_KIND_ERROR()); }

}  // namespace

StateVectorState& state_vector_state() { return g_zust; }
void state_vector_reset() { g_zust = StateVectorState{}; }

bool ZUST_ALLOCATE(int32_t NSUBST, std::string_view substance_file) {
  // Releasing first means that each failure return below leaves an unallocated vector, not the
  // tables of an earlier run.
  ZUST_DEALLOCATE();
  const int32_t count = SYSZUST_COUNT();
  if (count > STATE_VECTOR_SIZE) {
    refused("the domain catalogue OrvelDomain.ini holds " + std::to_string(count) +
            " state variables, at most " + std::to_string(STATE_VECTOR_SIZE) + " are possible");
    return false;
  }
  if (NSUBST > ZUST_SUBSTANCES_MAX) {
    refused(std::string(trim_right_blanks(substance_file)) + " gives " + std::to_string(NSUBST) +
            " substances, at most " + std::to_string(ZUST_SUBSTANCES_MAX) + " are possible");
    return false;
  }
  StateVectorState& s = g_zust;
  // A negative number counts as no substances; cast to size_t unchanged it would ask for an
  // enormous block.
  const int32_t nsubst = std::max(NSUBST, 0);
  try {
    // Three substances give 66 zeros. The counts are set only after this succeeds, so a failure
    // leaves NSUBST at 0 and the look-ups empty.
    s.M_R4STOFF2D.assign(static_cast<size_t>(nsubst) * kPerSubstance, 0.0f);
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, "ZUSTAND", "    ", 0);
    return false;
  }
  // NZUST must be known before the loop and before the search for VOL, which scans the codes up to
  // it.
  s.NZUST = std::max(count, 0);
  s.NSUBST = nsubst;
  s.NFKT = 0;
  s.fkt_used = 0;
  // The catalogue positions of the inflow codes (left 0 when absent).
  SYSZUST_ID("1ZU", &s.slot_1zu);
  SYSZUST_ID("T1Z", &s.slot_t1z);
  for (int32_t i = 1; i <= s.NZUST; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    s.M_CSTD[k] = SYSZUST_KEY(i);
    // Above 0 this is the value number k in the substance block, and the readers by key take the
    // state from there instead of from M_R4STD.
    s.M_ISTOFF[k] = SYSZUST_SUBID(0, i);
    s.cstd_word[k] = code_word(s.M_CSTD[k].full());
  }
  // Where the pass takes the volume of a reach, basin or reservoir from.
  s.slot_vol = find_state(kVolWord);
  s.allocated = true;
  return true;
}

// Names go in after ZUST_ALLOCATE, which clears them; before it NSUBST is 0 and J is refused.
void ZUST_SETSTOFF(int32_t J, std::string_view CKEY) {
  if (J < 1 || J > g_zust.NSUBST) return;
  g_zust.M_CSTOFF[static_cast<size_t>(J - 1)] = CKEY;
}

void ZUST_DEALLOCATE() { state_vector_reset(); }

// Replaces the whole vector, so an inflow or T1Z value set earlier for the element is overwritten;
// those setters have to run afterwards to take effect.
void ZUST_PUT(std::span<const float> V) {
  StateVectorState& s = g_zust;
  if (!s.allocated) return;
  const size_t n = std::min(V.size(), kCodes);
  std::copy_n(V.begin(), n, s.M_R4STD.begin());
  std::fill(s.M_R4STD.begin() + static_cast<std::ptrdiff_t>(n), s.M_R4STD.end(), 0.0f);
}

void ZUST_SETFKT(int32_t N, std::span<const double> R8ZUST, std::span<const FixedText<3>> CZUST) {
  StateVectorState& s = g_zust;
  if (!s.allocated) return;
  // The shortest of the three lengths decides: N = 45 with 10 values and 8 keys stores 8. A
  // negative N stores none and clears the old entries.
  const size_t n = std::min({static_cast<size_t>(std::clamp(N, 0, ZUST_FUNCTIONS_MAX)), R8ZUST.size(), CZUST.size()});
  for (size_t i = 0; i < n; ++i) {
    s.M_R8FKT[i] = R8ZUST[i];
    s.M_CFKT[i] = CZUST[i];
    s.cfkt_word[i] = code_word(CZUST[i].full());
  }
  // Going from 5 functions to 2 clears entries 3 to 5, so an index kept from the earlier element
  // reads 0.0 and not a stale value.
  for (size_t i = n; i < static_cast<size_t>(s.fkt_used); ++i) {
    s.M_R8FKT[i] = 0.0;
    s.M_CFKT[i].clear();
    s.cfkt_word[i] = kBlankWord;
  }
  s.NFKT = static_cast<int32_t>(n);
  s.fkt_used = s.NFKT;
}

void ZUST_SETSUBST(int32_t J, std::span<const float> R4ZUST) {
  StateVectorState& s = g_zust;
  if (J < 1 || J > s.NSUBST) return;
  // A short input replaces only the first values of the column; the others keep what they held,
  // unlike in ZUST_PUT.
  const size_t n = std::min(R4ZUST.size(), kPerSubstance);
  const size_t column = static_cast<size_t>(J - 1) * kPerSubstance;
  std::copy_n(R4ZUST.begin(), n, s.M_R4STOFF2D.begin() + static_cast<std::ptrdiff_t>(column));
}

int32_t ZUST_FINDKEY(std::string_view CKEY, std::optional<int32_t> IOPT) {
  const uint32_t word = code_word(CKEY);
  // State codes win here, whereas ZUST_FINDANY and ZUST_GETBYKEY try the function keys first. With
  // IOPT 1 a code that is found can still give 0, when its SUBID is 0.
  const int32_t slot = find_state(word);
  if (slot > 0) return IOPT == 1 ? g_zust.M_ISTOFF[static_cast<size_t>(slot - 1)] : slot;
  return find_function(word);
}

void ZUST_FINDANY(std::string_view CKEY, std::string_view CSUBST, int32_t& ISTD, int32_t& IFKT, int32_t& ISUB) {
  ISTD = IFKT = ISUB = 0;
  const uint32_t word = code_word(CKEY);
  IFKT = find_function(word);
  if (IFKT > 0) return;
  ISTD = find_state(word);
  if (ISTD > 0 && g_zust.M_ISTOFF[static_cast<size_t>(ISTD - 1)] > 0) ISUB = find_substance(CSUBST);
}

float ZUST_GETBYINDEX(int32_t ISTD, int32_t IFKT, int32_t ISUB) {
  const StateVectorState& s = g_zust;
  if (IFKT > 0) return IFKT <= ZUST_FUNCTIONS_MAX ? static_cast<float>(s.M_R8FKT[static_cast<size_t>(IFKT - 1)]) : 0.0f;
  if (ISTD <= 0 || ISTD > STATE_VECTOR_SIZE) return 0.0f;
  // ISUB 0 reads the plain slot even for a substance state whose substance was not found, where
  // ZUST_GETBYKEY gives ZUST_NOT_FOUND.
  if (ISUB == 0) return s.M_R4STD[static_cast<size_t>(ISTD - 1)];
  if (ISUB < 0) return 0.0f;
  return substance_value(s.M_ISTOFF[static_cast<size_t>(ISTD - 1)], ISUB).value_or(0.0f);
}

float ZUST_GETBYKEY(std::string_view CKEY, std::optional<std::string_view> CSUBST) {
  const StateVectorState& s = g_zust;
  const uint32_t word = code_word(CKEY);
  const int32_t f = find_function(word);
  if (f > 0) return static_cast<float>(s.M_R8FKT[static_cast<size_t>(f - 1)]);
  const int32_t slot = find_state(word);
  if (slot == 0) return ZUST_NOT_FOUND;
  const int32_t sub = s.M_ISTOFF[static_cast<size_t>(slot - 1)];
  if (sub <= 0) return s.M_R4STD[static_cast<size_t>(slot - 1)];
  if (!CSUBST) return ZUST_NOT_FOUND;
  return substance_value(sub, find_substance(*CSUBST)).value_or(ZUST_NOT_FOUND);
}

int32_t ZUST_GET(std::span<float> V) {
  std::copy_n(g_zust.M_R4STD.begin(), std::min(V.size(), kCodes), V.begin());
  return STATE_VECTOR_SIZE;
}

int32_t ZUST_GETFKT(std::span<double> R8ZUST, std::span<FixedText<3>> CZUST) {
  const StateVectorState& s = g_zust;
  // The count returned can exceed the number copied: 5 functions into spans of 3 copy 3 and return
  // 5.
  const size_t n = std::min({static_cast<size_t>(s.NFKT), R8ZUST.size(), CZUST.size()});
  for (size_t i = 0; i < n; ++i) {
    R8ZUST[i] = s.M_R8FKT[i];
    CZUST[i] = s.M_CFKT[i];
  }
  return s.NFKT;
}

bool ZUST_ISINFLOWCODE(std::string_view CODE, int32_t IFLAG) {
  const uint32_t word = code_word(CODE);
  for (const uint32_t w : kInflowWords)
    if (word == w) return true;
  return word == kQQQWord && IFLAG == 0;
}

bool ZUST_ISVALID(std::string_view CKEY, std::optional<int32_t> IKIND, std::optional<std::string_view> CKNG,
                  std::optional<int32_t> IAB) {
  std::string_view kind;
  // A positive IKIND takes precedence; CKNG is used only if that yields no name.
  if (IKIND && *IKIND > 0) kind = trim_right_blanks(KIND_NAME(*IKIND));
  if (kind.empty() && CKNG) kind = trim_right_blanks(CKNG->substr(0, 3));
  if (kind.empty()) return false;
  if (kind == "TAL" || kind == "BEK") {
    const StateVectorState& s = g_zust;
    const std::string_view key = trim_right_blanks(CKEY);
    for (int32_t i = 0; i < s.NFKT; ++i)
      if (s.M_CFKT[static_cast<size_t>(i)].view() == key) return true;
  }
  // The catalogue gets the arguments as they came, not the kind worked out above.
  return SYSZUST_ISVALID(CKEY, IKIND, CKNG, IAB);
}

int32_t ZUST_ABLAUF(std::string_view CKEY, TextOut CBASEKEY) { return SYSZUST_ABLAUF(CKEY, CBASEKEY); }

int32_t ZUST_SELECT(std::string_view CKEY, std::optional<bool> LSUM) { return SYSZUST_SELECT(CKEY, LSUM); }

void ZUST_UNIT(std::string_view CKEY, TextOut CUNIT) { SYSZUST_UNIT(CKEY, CUNIT); }

float ZUST_CALCFACTOR(int32_t ITYP) { return SYSZUSTTYP_SUMFACTOR(ITYP); }

bool ZUST_TYPID(int32_t ITYP) { return SYSZUSTTYP_ISINTENS(ITYP); }

void ZUST_SETT1Z(float T) {
  StateVectorState& s = g_zust;
  // ZUST_FINDINFLOWSLOTS sets the slot without tables too, hence the test of allocated besides the
  // range.
  if (s.allocated && s.slot_t1z > 0 && s.slot_t1z <= STATE_VECTOR_SIZE)
    s.M_R4STD[static_cast<size_t>(s.slot_t1z - 1)] = T;
}

int32_t ZUST_FINDINFLOWSLOTS() {
  StateVectorState& s = g_zust;
  // Zeroed first, so a code the catalogue does not have ends at 0 and does not keep its old slot;
  // slot_vol is left alone.
  s.slot_1zu = 0;
  s.slot_t1z = 0;
  SYSZUST_ID("1ZU", &s.slot_1zu);
  SYSZUST_ID("T1Z", &s.slot_t1z);
  return s.slot_t1z;
}

int32_t ZUST_GETSUBST(int32_t J, std::span<float> R4ZUST) {
  const StateVectorState& s = g_zust;
  if (J >= 1 && J <= s.NSUBST) {
    const size_t n = std::min(kPerSubstance, R4ZUST.size());
    for (size_t k = 0; k < n; ++k) R4ZUST[k] = s.M_R4STOFF2D[static_cast<size_t>(J - 1) * kPerSubstance + k];
  }
  return ZUST_SUBSTANCE_VALUES;
}

bool ZUST_ISKEY(std::string_view CKEY) {
  const uint32_t word = code_word(CKEY);
  return find_state(word) > 0 || find_function(word) > 0;
}

int32_t ZUST_FINDSTATE(std::string_view CKEY) { return find_state(code_word(CKEY)); }

int32_t ZUST_FINDFKT(std::string_view CKEY) { return find_function(code_word(CKEY)); }

int32_t ZUST_FINDSTOFF(std::string_view CKEY) { return find_substance(CKEY); }

float ZUST_CALCFACTOR_BYKEY(std::string_view CKEY) { return SYSZUST_CALCFACTOR_BYKEY(CKEY); }

void ZUST_TYPETEXT(int32_t ITYP, int32_t width, TextOut CUNIT, int32_t alignment) {
  SYSZUST_TYPETEXT(ITYP, width, CUNIT, alignment);
}

void ZUST_DESCRIPTION(std::string_view CKEY, TextOut DESCRIPTION) { SYSZUST_DESCRIPTION(CKEY, DESCRIPTION); }

}  // namespace qx
