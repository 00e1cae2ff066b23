// Look-ups on the tables of the object-type catalogue (core/domain_catalogue.h).
//
// An entry is addressed by its position in the table (1..count) or by its
// key. Operations that take both find the entry thus: no table gives the
// not-loaded result; a position above 0 addresses that position (above the
// count: the beyond result); a position of 0 or less searches the entries in
// position order for the first whose key equals the given one, an in/out
// position receiving the position found; no equal key gives the not-found
// result and writes nothing.
//
// Keys and texts compare without their trailing blanks, otherwise exactly
// (letter case and leading blanks count). Text outputs receive the entry's
// field cut or blank-filled to the caller's length.
//
// Nothing here writes a log entry or a message.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/domain_catalogue.h"
#include "core/text_out.h"

namespace qx {

// --- Look-ups the system calls ------------------------------------------------

// True when an option with this parameter key and type allows the name: its
// PARNAME equals the name; or the name is empty and PARNAME contains "<>"; or
// the name has three characters and PARNAME contains "<Kenfun>".
bool VARIAOPTION_ALLOWED(std::string_view parkey, std::string_view parname, std::string_view partype);

// A unit's columns. Found: true, every output written. No table, or a
// position above the count: false. Key not found: true, nothing written (a
// caller presets ID to 0 to tell).
bool UNIT_GET(int32_t& position, std::string_view key, int32_t& ID, TextOut TYPE, TextOut KEY, TextOut UNITINTEG,
              TextOut UNITDIFF, float& FACTORBASEUNIT, float& FACTORBASEUNIT_Z, float& FACTORBASEUNIT_N,
              float& TIMEFACTOR_N, int32_t& IDINTEG, int32_t& IDDIFF, float& QUELIXSIMFACTOR, bool& ISTIME,
              bool& SIMTIMESTEP);

// A position above 0 gives true exactly when it lies within 1..count; else
// whether an entry has the key. False without a table.
bool UNIT_EXISTS(int32_t position, std::string_view key);
bool ORIGIN_EXISTS(int32_t position, std::string_view key);
bool TSTYPE_EXISTS(int32_t position, std::string_view key);

// The factor from the unit into the simulation's unit for a step of `step`
// seconds (absent: 1): 1.0 when the unit is not found; -9999.0 for a unit
// without a factor; the factor itself unless it depends on the step; else
// the factor times the step (a time unit) or divided by it, in single
// precision. A step of 0 that would divide gives -9999.0, as for a unit
// that is not suitable for the simulation.
float UNIT_SIMFACTOR(int32_t& position, std::string_view key, std::optional<int32_t> step = std::nullopt);

// One soil layer's values. A layer outside 1..5 becomes 3 first (when the
// table exists). Found: true, the key receives the entry's key. Otherwise
// false and nothing written.
bool SOILPROP_GET(int32_t& position, TextOut key, int32_t& layer, int32_t& TYPE, int32_t& ID, float& WP, float& FC,
                  float& SAT, float& KF);
bool SOILRATIO_GET(int32_t& position, TextOut key, int32_t& layer, int32_t& ID, float& WP, float& FC, float& SAT,
                   float& KF);

// The series type whose DESCRIPTION equals the text, else the type "?";
// false (nothing written) without a table, and when neither is held.
bool TSTYPE_FIND(std::string_view description, int32_t& ID, TextOut KEY);

// --- Accessor families ----------------------------------------------------------
// Set: overwrites the entry at position 1..count; false without a table or
// outside. Get: the addressing rule; found writes the key and the outputs.
// New entry: a fresh entry at position 1..count. Entry: the entry at the
// position, nullptr when none. Count: the table's count, 0 before reading.

bool SYSOBJ_SET(int32_t position, const SysobjRecord& fields);
bool SYSOBJ_GET(int32_t& position, TextOut key, int32_t& ID, TextOut BEZ, int32_t& MAXOUTPUT);
bool SYSOBJ_NEWENTRY(int32_t position);
SysobjRecord* SYSOBJ_ENTRY(int32_t position);
int32_t SYSOBJ_COUNT();

bool VARIATYPE_SET(int32_t position, const VariatypeRecord& fields);
bool VARIATYPE_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION, int16_t& ACTIVE);
bool VARIATYPE_NEWENTRY(int32_t position);
VariatypeRecord* VARIATYPE_ENTRY(int32_t position);
int32_t VARIATYPE_COUNT();

bool VARIAOPTION_SET(int32_t position, const VariaoptionRecord& fields);
bool VARIAOPTION_NEWENTRY(int32_t position);
VariaoptionRecord* VARIAOPTION_ENTRY(int32_t position);

bool SYSZUSTTYP_NEWENTRY(int32_t position);
SyszusttypRecord* SYSZUSTTYP_ENTRY(int32_t position);
int32_t SYSZUSTTYP_COUNT();

bool SYSZUST_SET(int32_t position, const SyszustRecord& fields);
bool SYSZUST_NEWENTRY(int32_t position);
SyszustRecord* SYSZUST_ENTRY(int32_t position);
// Makes the system-state table m positions long, keeping the entries held;
// the new positions get fresh entries. False when the table holds no
// entries or m is below its count.
bool SYSZUST_RESIZE(int32_t m);
// A fresh entry in the resize's temporary table.
bool SYSZUSTTMP_NEWENTRY(int32_t position);

bool UNIT_SET(int32_t position, const UnitRecord& fields);
bool UNIT_NEWENTRY(int32_t position);
UnitRecord* UNIT_ENTRY(int32_t position);
int32_t UNIT_COUNT();

// The five keyword tables (entries of ID, KEY and DESCRIPTION): PARTYPE
// ("DataType"), PARKEY, PARNAME, ORIGIN and TSTYPE each have
// <PREFIX>_SET, _GET, _NEWENTRY, _ENTRY and _COUNT.
#define QX_KEYWORD_ACCESSORS(PREFIX)                                                         \
  bool PREFIX##_SET(int32_t position, const KeywordRecord& fields);                        \
  bool PREFIX##_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION);     \
  bool PREFIX##_NEWENTRY(int32_t position);                                                \
  KeywordRecord* PREFIX##_ENTRY(int32_t position);                                         \
  int32_t PREFIX##_COUNT();
QX_KEYWORD_ACCESSORS(PARTYPE)
QX_KEYWORD_ACCESSORS(PARKEY)
QX_KEYWORD_ACCESSORS(PARNAME)
QX_KEYWORD_ACCESSORS(ORIGIN)
QX_KEYWORD_ACCESSORS(TSTYPE)
#undef QX_KEYWORD_ACCESSORS

bool SOILPROP_SET(int32_t position, const SoilpropRecord& fields);
bool SOILPROP_NEWENTRY(int32_t position);
SoilpropRecord* SOILPROP_ENTRY(int32_t position);
int32_t SOILPROP_COUNT();

bool SOILRATIO_SET(int32_t position, const SoilratioRecord& fields);
bool SOILRATIO_NEWENTRY(int32_t position);
SoilratioRecord* SOILRATIO_ENTRY(int32_t position);
int32_t SOILRATIO_COUNT();
// Scales soil values of the reference layer to `layer` by the quotient of
// the two layers' ratios (WP by WP, FC by FC, ...). False, values unchanged,
// with a reference layer of 3 or when the ratios are not found. A value
// whose reference ratio is 0 stays as it is.
bool SOILRATIO_SCALE(int32_t position, std::string_view key, int32_t layer, int32_t unused, float& WP, float& FC,
                     float& SAT, float& KF, int32_t reference_layer = 3);

bool SOILTEXTURE_SET(int32_t position, const SoiltextureRecord& fields);
// Not found gives false.
bool SOILTEXTURE_GET(int32_t& position, TextOut key, float& R4SAND, float& R4SILT, float& R4CLAY);
bool SOILTEXTURE_NEWENTRY(int32_t position);
SoiltextureRecord* SOILTEXTURE_ENTRY(int32_t position);
int32_t SOILTEXTURE_COUNT();

// --- Shared by the look-ups -------------------------------------------------------

// The key comparison of the catalogue: both sides without trailing blanks.
inline bool catalogue_key_equal(std::string_view field, std::string_view given) {
  return trim_right_blanks(field) == trim_right_blanks(given);
}

// The table's count, 0 before reading.
template <typename Record>
int32_t catalogue_count(const CatalogueTable<Record>& t) {
  return t.made() && t.count() > 0 ? t.count() : 0;
}

// The first entry in position order (1..count) for which pred(entry) holds,
// nullptr when there is none or no table; `position` receives its position.
template <typename Record, typename Pred>
Record* catalogue_find(const CatalogueTable<Record>& t, Pred pred, int32_t* position = nullptr) {
  if (!t.made()) return nullptr;
  for (int32_t i = 1; i <= t.count(); ++i) {
    Record* e = t.at(i);
    if (e && pred(*e)) {
      if (position) *position = i;
      return e;
    }
  }
  return nullptr;
}

enum class Addressed { Found, NotLoaded, Beyond, NotFound };

// The addressing rule on a table whose entries have a KEY field. On Found
// `entry` is the entry and an in/out position has received a position found
// by search.
template <typename Record>
Addressed catalogue_address(const CatalogueTable<Record>& t, int32_t& position, std::string_view key,
                            Record*& entry) {
  entry = nullptr;
  if (!t.made()) return Addressed::NotLoaded;
  if (position > 0) {
    if (position > t.count()) return Addressed::Beyond;
    entry = t.at(position);
    return entry ? Addressed::Found : Addressed::Beyond;
  }
  entry = catalogue_find(t, [&](const Record& e) { return catalogue_key_equal(e.KEY.view(), key); }, &position);
  return entry ? Addressed::Found : Addressed::NotFound;
}

// The Get rule of the tables: the entry found by the addressing rule goes to
// take(entry) and the result is true; a key that is not found gives true with
// nothing written; no table or a position beyond the count gives false.
template <typename Record, typename Take>
bool catalogue_get(const CatalogueTable<Record>& t, int32_t& position, std::string_view key, Take take) {
  Record* e = nullptr;
  switch (catalogue_address(t, position, key, e)) {
    case Addressed::Found:
      take(*e);
      return true;
    case Addressed::NotFound:
      return true;
    default:
      return false;
  }
}

}  // namespace qx
