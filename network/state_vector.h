// The state vector of the current element: the values of the element that
// was published last, so that controls, balances and objectives read them
// without knowing the element's kind.
//
// One table of 150 single-precision values whose slots are the catalogue
// positions of the three-character state codes ("1ZU", "VOL", ...), up to 40
// double-precision function values with their three-character keys (the
// release functions of a basin or a reservoir) and a block of 22 values per
// substance. The set-up sizes it once the substances are known; the element
// pass and the start conditions publish every element into it; the kinds
// and the controls resolve their keys to slots once, so a step publishes by
// copies and reads by index.
//
// Keys compare as text without trailing blanks, case included. The look-ups
// by state code or function key take the first three characters of the key;
// ZUST_ISVALID compares the whole key with the function keys; a substance key
// is compared whole with the four-character substance keys. Look-ups on a
// vector that is not allocated find nothing, and publishing into it changes
// nothing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/text_out.h"
#include "network/element_kinds.h"

namespace qx {

// Function values of one element.
inline constexpr int32_t ZUST_FUNCTIONS_MAX = 40;
// Substances of a run, and values per substance.
inline constexpr int32_t ZUST_SUBSTANCES_MAX = 50;
inline constexpr int32_t ZUST_SUBSTANCE_VALUES = 22;
// What ZUST_GETBYKEY gives for a key it does not find (not the missing value).
inline constexpr float ZUST_NOT_FOUND = -9999.0f;

struct StateVectorState {
  bool allocated = false;
  int32_t NZUST = 0;   // state variables of the catalogue (0..150)
  int32_t NFKT = 0;    // function values set for the current element (0..40)
  int32_t NSUBST = 0;  // substances (0..50)
  // Function entries 1..fkt_used may hold values or keys; the rest are 0.0
  // and blank, so that clearing them costs nothing when they already are.
  int32_t fkt_used = 0;
  // Slots of the inflow "1ZU", the inflow temperature "T1Z" and the volume
  // "VOL" (0 when the catalogue has no such code).
  int32_t slot_1zu = 0;
  int32_t slot_t1z = 0;
  int32_t slot_vol = 0;
  std::array<FixedText<3>, STATE_VECTOR_SIZE> M_CSTD{};
  std::array<float, STATE_VECTOR_SIZE> M_R4STD{};
  std::array<int32_t, STATE_VECTOR_SIZE> M_ISTOFF{};
  std::array<double, ZUST_FUNCTIONS_MAX> M_R8FKT{};
  std::array<FixedText<3>, ZUST_FUNCTIONS_MAX> M_CFKT{};
  std::array<FixedText<4>, ZUST_SUBSTANCES_MAX> M_CSTOFF{};
  // Column j (substance j) holds 22 values: [(j-1)*22 + (k-1)] is value k.
  std::vector<float> M_R4STOFF2D;
  // The codes as packed blank-padded three-character words, for look-ups by
  // integer compare.
  std::array<uint32_t, STATE_VECTOR_SIZE> cstd_word{};
  std::array<uint32_t, ZUST_FUNCTIONS_MAX> cfkt_word{};
};
StateVectorState& state_vector_state();
// Back to no tables (as ZUST_DEALLOCATE).
void state_vector_reset();

// --- Set-up and release ------------------------------------------------------

// Builds the tables for NSUBST substances from the catalogue's state
// variables. False after an allocation failure (message 50 "ZUSTAND"), and
// with an ERROR entry of the log when the catalogue holds more than 150 state
// variables or NSUBST is above 50; `substance_file` names the input the
// substances come from in that entry.
bool ZUST_ALLOCATE(int32_t NSUBST, std::string_view substance_file = "the water-quality input");
// The four-character key of substance J (1..NSUBST; other J change nothing).
void ZUST_SETSTOFF(int32_t J, std::string_view CKEY);
void ZUST_DEALLOCATE();
// Whether the tables are allocated: the element pass publishes exactly then.
inline bool ZUST_INUSE() { return state_vector_state().allocated; }

// --- Publishing the current element ------------------------------------------

// The summed inflow into the slot of "1ZU" (nothing without that code).
inline void ZUST_SETINFLOW(float Q) {
  StateVectorState& s = state_vector_state();
  if (s.slot_1zu > 0) s.M_R4STD[static_cast<size_t>(s.slot_1zu - 1)] = Q;
}
// The inflow temperature into the slot of "T1Z" (nothing without that code).
void ZUST_SETT1Z(float T);
// Takes the slots of "1ZU" and "T1Z" from the catalogue again; the slot of
// "T1Z" (0 when the catalogue has no such code).
int32_t ZUST_FINDINFLOWSLOTS();
// The caller's whole vector replaces the module's (missing values are 0).
void ZUST_PUT(std::span<const float> V);
// N function values and keys (N taken within 0..40 and the lengths given);
// the entries after N become 0.0 and blank.
void ZUST_SETFKT(int32_t N, std::span<const double> R8ZUST, std::span<const FixedText<3>> CZUST);
// The 22 values of substance J (1..NSUBST; other J change nothing).
void ZUST_SETSUBST(int32_t J, std::span<const float> R4ZUST);

// --- Reading -------------------------------------------------------------------

// The slot of a state code (1..150); with IOPT 1 the SUBID of that slot; a
// key that is no state code gives its index among the current function
// keys; 0 when neither.
int32_t ZUST_FINDKEY(std::string_view CKEY, std::optional<int32_t> IOPT = std::nullopt);
// Resolves a key: IFKT the index of a current function key; else ISTD the
// slot of a state code and, for a substance state, ISUB the substance named
// by CSUBST (0 when none); all 0 when nothing matches.
void ZUST_FINDANY(std::string_view CKEY, std::string_view CSUBST, int32_t& ISTD, int32_t& IFKT, int32_t& ISUB);
// The value by the indices of ZUST_FINDANY (0.0 where they address nothing).
float ZUST_GETBYINDEX(int32_t ISTD, int32_t IFKT, int32_t ISUB);
// The value by key, function keys first; ZUST_NOT_FOUND when nothing is found.
float ZUST_GETBYKEY(std::string_view CKEY, std::optional<std::string_view> CSUBST = std::nullopt);
// Copies the 22 values of substance J out (as many as R4ZUST holds) and
// returns 22; J outside 1..NSUBST copies nothing.
int32_t ZUST_GETSUBST(int32_t J, std::span<float> R4ZUST);
// Whether the key is a state code or a current function key.
bool ZUST_ISKEY(std::string_view CKEY);
// The index among the state codes, the current function keys or the
// substance keys; 0 when absent.
int32_t ZUST_FINDSTATE(std::string_view CKEY);
int32_t ZUST_FINDFKT(std::string_view CKEY);
int32_t ZUST_FINDSTOFF(std::string_view CKEY);
// Copies the 150 values out (as many as V holds); returns 150.
int32_t ZUST_GET(std::span<float> V);
// Copies the current function values and keys out; returns their count.
int32_t ZUST_GETFKT(std::span<double> R8ZUST, std::span<FixedText<3>> CZUST);
// True for "1ZU", "F1Z", "C1Z" and "T1Z", and for "QQQ" when IFLAG is 0.
bool ZUST_ISINFLOWCODE(std::string_view CODE, int32_t IFLAG);
// Whether the state key may be used for the element kind IKIND (or the kind
// name CKNG) with outlet IAB: a current function key for reservoirs and
// basins, else as the catalogue allows.
bool ZUST_ISVALID(std::string_view CKEY, std::optional<int32_t> IKIND = std::nullopt,
                  std::optional<std::string_view> CKNG = std::nullopt, std::optional<int32_t> IAB = std::nullopt);

// --- Questions to the state-variable catalogue ---------------------------------

int32_t ZUST_ABLAUF(std::string_view CKEY, TextOut CBASEKEY);
int32_t ZUST_SELECT(std::string_view CKEY, std::optional<bool> LSUM = std::nullopt);
void ZUST_UNIT(std::string_view CKEY, TextOut CUNIT);
// The sum factor of the state-variable type ITYP (1.0 when none).
float ZUST_CALCFACTOR(int32_t ITYP);
// Whether the type ITYP is a rate (its ISINTENS; true when there is none).
bool ZUST_TYPID(int32_t ITYP);
// The calculation factor of the state variable with the key.
float ZUST_CALCFACTOR_BYKEY(std::string_view CKEY);
// The unit of the type ITYP placed in `width` places of CUNIT.
void ZUST_TYPETEXT(int32_t ITYP, int32_t width, TextOut CUNIT, int32_t alignment);
// The description of the state variable with the key.
void ZUST_DESCRIPTION(std::string_view CKEY, TextOut DESCRIPTION);

}  // namespace qx
