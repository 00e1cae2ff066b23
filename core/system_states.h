// Look-ups on the system-state variables of the object-type catalogue (the
// three-character state codes such as "1ZU" or "VOL") and on their types.
//
// Searches run over positions 1..count and take the first entry whose KEY
// equals the given key (both without trailing blanks, otherwise exact).
// SYSZUST_ABLAUF and SYSZUST_UNIT cut the key to three characters first,
// and look a missing key that begins with "Q" up once more as "QQQ".
//
// Nothing here reports anything: a missing table, key or position gives the
// operation's not-found result.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/domain_catalogue.h"
#include "core/fixed_text.h"
#include "core/text_out.h"

namespace qx {

// The element kinds 1..12 by their words; item 9 is blank.
inline constexpr std::string_view kElementKindList = "FKA|EZG|TRS|RUE|BEK|EIN|VER|URB| |TAL|GRW|Z";
// The largest outlet number for which a state variable is valid, by element
// kind 1..10.
inline constexpr std::array<int32_t, 10> G_SYS_NAB = {3, 3, 1, 2, 3, 1, 2, 1, 0, 3};

// The number of state variables (0 before the catalogue is read).
int32_t SYSZUST_COUNT();
bool SYSZUST_EXISTS(std::string_view key);
// The ID of the first entry with the key and its position; 0 (position not
// written) when none.
int32_t SYSZUST_ID(std::string_view key, int32_t* position = nullptr);
// The KEY at the position; blank outside 1..count.
FixedText<3> SYSZUST_KEY(int32_t position);
void SYSZUST_DESCRIPTION(std::string_view key, TextOut description);
void SYSZUST_TSTYPE(std::string_view key, TextOut tstype);
void SYSZUST_UNIT(std::string_view CKEY, TextOut unit);
// The ABLAUF of the entry; its BASEKEY into `basekey`. 0 (basekey not
// written) when none.
int32_t SYSZUST_ABLAUF(std::string_view CZUSTKEY, TextOut basekey);
// The TYPID of the entry, its SUMTYPID with `sum` true; 0 when none.
int32_t SYSZUST_SELECT(std::string_view key, std::optional<bool> sum = std::nullopt);
float SYSZUST_CALCFACTOR_BYKEY(std::string_view key);
// With a position: the SUBID there (0 outside 1..count). Without: the SUBID
// of the first entry with this ID whose BASEKEY is "FRA" or "CON".
int32_t SYSZUST_SUBID(int32_t ID, std::optional<int32_t> position = std::nullopt);
// As SYSZUST_SUBID, searching by ID for the BASEKEY "TEM".
int32_t SYSZUST_SUBID_TEM(int32_t ID, std::optional<int32_t> position = std::nullopt);
// Whether the state variable may be used for the element kind (by number
// or word) and, with an outlet, whether the kind has that many outlets.
bool SYSZUST_ISVALID(std::string_view key, std::optional<int32_t> kind_number = std::nullopt,
                     std::optional<std::string_view> kind_word = std::nullopt,
                     std::optional<int32_t> outlet = std::nullopt);
// The SUMFACTOR of the first type with the ID; 1.0 when none.
float SYSZUSTTYP_SUMFACTOR(int32_t type_id);
// The ISINTENS of the first type with the ID; true when none.
bool SYSZUSTTYP_ISINTENS(int32_t type_id);

// The Get of the state table under the addressing rule: found writes the
// key and every output (true); no table or a position above the count:
// false; key not found: true, nothing written.
bool SYSZUST_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION, TextOut UNIT, TextOut MASSUNIT,
                 TextOut BASEKEY, TextOut VALIDSYSELEM, int32_t& TYPID, int32_t& SUMTYPID, int32_t& ABLAUF,
                 int32_t& ZULAUF, int32_t& SUBID, int32_t& UNITTYPE, float& CALCFACTOR, TextOut TSTYPE);

// The position of the first entry with the ID; 0 when none.
int32_t SYSZUST_INDEX(int32_t ID);

// Blanks places 1..width of CUNIT and places the trimmed UNIT of the first
// entry whose TYPID is the type there: left (0), right (1) or centred (2);
// another code takes the places of the previous call. Nothing is placed
// when no entry has the type or the unit is longer than the width.
void SYSZUST_TYPETEXT(int32_t type_id, int32_t width, TextOut CUNIT, int32_t alignment);

// The current value of a state code from the values passed: a function
// value whose code equals the key; else, for the entry with the key, the
// inflow (ZULAUF above 0), the outflow of `outlet` (ABLAUF above 0, the
// outlet within 1 and the outflows passed, at most 3) or the state value at
// position ID (within the values passed, at most 150); -777.0 when none
// applies.
double SYSZUST_VALUE(std::string_view key, std::span<const double> function_values,
                     std::span<const FixedText<3>> function_codes, float inflow, std::span<const float> outflows,
                     int32_t outlet, std::span<const float> state_values);

// The length of a time unit in seconds; false and 1.0 for a word that is
// not a time unit. Months depend on the month number (absent: 30 days).
bool UNIT_SECONDS(std::string_view word, double& seconds, std::optional<int32_t> month = std::nullopt);

}  // namespace qx
