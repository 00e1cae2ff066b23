/*
 * Finds, reads and writes entries in the catalogue's tables, which sit together in the one state
 * that cat() returns. Reads settle on an entry by position or key through catalogue_address,
 * directly or by way of catalogue_get, and then copy its fields to the caller's outputs. Writes go
 * by position only and need a table that has already been made. Macros produce the accessors that
 * many tables have in common; those with a rule or outputs of their own are written out. The
 * look-ups return references to nothing but single entries, so a table's length changes here only
 * through SYSZUST_RESIZE.
 */
#include "core/catalogue_lookups.h"

#include "core/text_search.h"

namespace qx {

namespace {

CatalogueState& cat() { return catalogue_state(); }

template <typename Record>
bool set_entry(CatalogueTable<Record>& t, int32_t position, const Record& fields) {
  // The whole record is replaced, its key included, and no check is made for a key used elsewhere
  // in the table. Of two entries with equal keys a search finds the one at the lower position; the
  // other can be reached by position only.
  Record* e = t.at(position);
  if (!e) return false;
  *e = fields;
  return true;
}

template <typename Record>
bool new_entry(CatalogueTable<Record>& t, int32_t position) {
  // Positions beyond the count are refused, so this fills places the table already has and does
  // not lengthen it.
  if (!t.made() || position < 1 || position > t.count()) return false;
  return t.new_entry(position) != nullptr;
}

template <typename Record>
bool exists(const CatalogueTable<Record>& t, int32_t position, std::string_view key) {
  if (!t.made()) return false;
  // A positive position is judged by range alone and the key is ignored: with a count of 5,
  // position 5 gives true and 6 gives false.
  if (position > 0) return position <= t.count();
  // The position is a copy here, so the place found by the search does not reach the caller.
  Record* e = nullptr;
  return catalogue_address(t, position, key, e) == Addressed::Found;
}

// Get of the keyword tables, whose entries are ID, KEY and DESCRIPTION.
bool get_keyword(const CatalogueTable<KeywordRecord>& t, int32_t& position, TextOut key, int32_t& ID,
                 TextOut DESCRIPTION) {
  // The key serves as input and output. The search is over before the callback runs, so
  // overwriting the key there cannot disturb the comparison. A key that is not found also returns
  // true, with ID left as the caller set it.
  return catalogue_get(t, position, key.view(), [&](const KeywordRecord& e) {
    key.assign(e.KEY.view());
    ID = e.ID;
    DESCRIPTION.assign(e.DESCRIPTION.view());
  });
}

// The look-up shared by soil properties and ratios: a layer outside 1..5
// becomes 3 (when the table exists); the entry found receives the key and
// that layer's four values. nullptr when nothing was found.
template <typename Record>
const Record* get_soil_layer(const CatalogueTable<Record>& t, int32_t& position, TextOut key, int32_t& layer,
                             float& WP, float& FC, float& SAT, float& KF) {
  if (!t.made()) return nullptr;
  // The layer is corrected before the search, so the caller sees 3 even when no entry is found
  // afterwards.
  if (layer < 1 || layer > 5) layer = 3;
  // Layers count from 1 and the arrays from 0: layer 4 reads index 3. The range check above keeps
  // the index within 0..4.
  const size_t k = static_cast<size_t>(layer - 1);
  Record* e = nullptr;
  if (catalogue_address(t, position, key.view(), e) != Addressed::Found) return nullptr;
  key.assign(e->KEY.view());
  WP = e->R4WP[k];
  FC = e->R4FC[k];
  SAT = e->R4SAT[k];
  KF = e->R4KF[k];
  return e;
}

}  // namespace

// --- Look-ups the system calls ------------------------------------------------

bool VARIAOPTION_ALLOWED(std::string_view parkey, std::string_view parname, std::string_view partype) {
  const CatalogueTable<VariaoptionRecord>& t = cat().VARIAOPTIONCONT;
  if (!t.made() || t.count() <= 0) return false;
  const size_t name_len = trim_right_blanks(parname).size();
  // Several options may share a key and type, so a mismatch in the name moves on to the next
  // option instead of ending the search.
  for (int32_t i = 1; i <= t.count(); ++i) {
    const VariaoptionRecord* o = t.at(i);
    if (!o) continue;
    if (!catalogue_key_equal(o->PARKEY.view(), parkey) || !catalogue_key_equal(o->PARTYPE.view(), partype)) continue;
    if (catalogue_key_equal(o->PARNAME.view(), parname)) return true;
    if (name_len == 0 && STR_INDEX_FROM(o->PARNAME.view(), "<>") > 0) return true;
    // The length is taken without trailing blanks: "AB1  " counts as three characters and passes
    // with "<Kenfun>", while "AB12" needs an option of exactly that name.
    if (name_len == 3 && STR_INDEX_FROM(o->PARNAME.view(), "<Kenfun>") > 0) return true;
  }
  return false;
}

bool UNIT_GET(int32_t& position, std::string_view key, int32_t& ID, TextOut TYPE, TextOut KEY, TextOut UNITINTEG,
              TextOut UNITDIFF, float& FACTORBASEUNIT, float& FACTORBASEUNIT_Z, float& FACTORBASEUNIT_N,
              float& TIMEFACTOR_N, int32_t& IDINTEG, int32_t& IDDIFF, float& QUELIXSIMFACTOR, bool& ISTIME,
              bool& SIMTIMESTEP) {
  // KEY is filled from the entry, so a caller that addresses a unit by position learns its key.
  // ISSIMFACTOR is not handed out; whether the factor may be used is decided in UNIT_SIMFACTOR.
  return catalogue_get(cat().UNITCONT, position, key, [&](const UnitRecord& e) {
    ID = e.ID;
    TYPE.assign(e.TYPE.view());
    KEY.assign(e.KEY.view());
    UNITINTEG.assign(e.UNITINTEG.view());
    UNITDIFF.assign(e.UNITDIFF.view());
    FACTORBASEUNIT = e.FACTORBASEUNIT;
    FACTORBASEUNIT_Z = e.FACTORBASEUNIT_Z;
    FACTORBASEUNIT_N = e.FACTORBASEUNIT_N;
    TIMEFACTOR_N = e.TIMEFACTOR_N;
    IDINTEG = e.IDINTEG;
    IDDIFF = e.IDDIFF;
    QUELIXSIMFACTOR = e.QUELIXSIMFACTOR;
    ISTIME = e.ISTIME;
    SIMTIMESTEP = e.SIMTIMESTEP;
  });
}

bool UNIT_EXISTS(int32_t position, std::string_view key) { return exists(cat().UNITCONT, position, key); }
bool ORIGIN_EXISTS(int32_t position, std::string_view key) { return exists(cat().ORIGINCONT, position, key); }
bool TSTYPE_EXISTS(int32_t position, std::string_view key) { return exists(cat().TSTYPECONT, position, key); }

float UNIT_SIMFACTOR(int32_t& position, std::string_view key, std::optional<int32_t> step) {
  UnitRecord* e = nullptr;
  // A missing table and a position above the count also end here, so 1.0 does not prove that the
  // unit exists.
  if (catalogue_address(cat().UNITCONT, position, key, e) != Addressed::Found) return 1.0f;
  if (!e->ISSIMFACTOR) return -9999.0f;
  const float s = static_cast<float>(step.value_or(1));
  if (!e->SIMTIMESTEP) return e->QUELIXSIMFACTOR;
  // With a factor of 2 and a step of 60, a time unit gives 2 * 60 = 120 and another step-dependent
  // unit 2 / 60 = 0.0333. A time unit with step 0 gives 0, because it returns before the zero
  // check that guards the division.
  if (e->ISTIME) return e->QUELIXSIMFACTOR * s;
  if (s == 0.0f) return -9999.0f;
  return e->QUELIXSIMFACTOR / s;
}

bool SOILPROP_GET(int32_t& position, TextOut key, int32_t& layer, int32_t& TYPE, int32_t& ID, float& WP, float& FC,
                  float& SAT, float& KF) {
  // The shared look-up has already written the key, the layer and the four values when it returns
  // an entry; only the columns particular to this table remain.
  const SoilpropRecord* e = get_soil_layer(cat().SOILPROPCONT, position, key, layer, WP, FC, SAT, KF);
  if (!e) return false;
  TYPE = e->TYPE;
  ID = e->ID;
  return true;
}

bool SOILRATIO_GET(int32_t& position, TextOut key, int32_t& layer, int32_t& ID, float& WP, float& FC, float& SAT,
                   float& KF) {
  const SoilratioRecord* e = get_soil_layer(cat().SOILRATIOCONT, position, key, layer, WP, FC, SAT, KF);
  if (!e) return false;
  ID = e->ID;
  return true;
}

bool TSTYPE_FIND(std::string_view description, int32_t& ID, TextOut KEY) {
  const CatalogueTable<KeywordRecord>& t = cat().TSTYPECONT;
  if (!t.made()) return false;
  const KeywordRecord* taken = catalogue_find(
      t, [&](const KeywordRecord& e) { return catalogue_key_equal(e.DESCRIPTION.view(), description); });
  // The fallback starts only after the whole table has shown no equal description, so a "?" entry
  // at a low position does not win over a later match.
  if (!taken) taken = catalogue_find(t, [](const KeywordRecord& e) { return e.KEY.view() == "?"; });
  if (!taken) return false;
  ID = taken->ID;
  KEY.assign(taken->KEY.view());
  return true;
}

// --- Accessor families ----------------------------------------------------------

// New entry and entry reference of a table; with set and count the four
// accessors that most tables have.
#define QX_TABLE_ENTRIES(PREFIX, TABLE, RECORD)                                               \
  bool PREFIX##_NEWENTRY(int32_t position) { return new_entry(cat().TABLE, position); }     \
  RECORD* PREFIX##_ENTRY(int32_t position) { return cat().TABLE.at(position); }
// The reference accessor hands out a pointer into the table, so a change made through it takes
// effect at once and bypasses the set function.
#define QX_TABLE_ACCESSORS(PREFIX, TABLE, RECORD)                                             \
  bool PREFIX##_SET(int32_t position, const RECORD& fields) {                               \
    return set_entry(cat().TABLE, position, fields);                                        \
  }                                                                                         \
  QX_TABLE_ENTRIES(PREFIX, TABLE, RECORD)                                                   \
  int32_t PREFIX##_COUNT() { return catalogue_count(cat().TABLE); }
// The keyword tables add their Get.
#define QX_KEYWORD_ACCESSORS(PREFIX, TABLE)                                                   \
  QX_TABLE_ACCESSORS(PREFIX, TABLE, KeywordRecord)                                          \
  bool PREFIX##_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION) {     \
    return get_keyword(cat().TABLE, position, key, ID, DESCRIPTION);                        \
  }

// Tables listed with QX_TABLE_ENTRIES alone get no set or count from the macros; where they have
// one, it is written out below. UNIT is among them because its set must also derive a flag.
QX_TABLE_ACCESSORS(SYSOBJ, SYSOBJCONT, SysobjRecord)
QX_TABLE_ACCESSORS(VARIATYPE, VARIATYPECONT, VariatypeRecord)
QX_TABLE_ENTRIES(VARIAOPTION, VARIAOPTIONCONT, VariaoptionRecord)
QX_TABLE_ENTRIES(SYSZUSTTYP, SYSZUSTTYPCONT, SyszusttypRecord)
QX_TABLE_ENTRIES(SYSZUST, SYSZUSTCONT, SyszustRecord)
QX_TABLE_ENTRIES(UNIT, UNITCONT, UnitRecord)
QX_KEYWORD_ACCESSORS(PARTYPE, PARTYPECONT)
QX_KEYWORD_ACCESSORS(PARKEY, PARKEYCONT)
QX_KEYWORD_ACCESSORS(PARNAME, PARNAMECONT)
QX_KEYWORD_ACCESSORS(ORIGIN, ORIGINCONT)
QX_KEYWORD_ACCESSORS(TSTYPE, TSTYPECONT)
QX_TABLE_ACCESSORS(SOILPROP, SOILPROPCONT, SoilpropRecord)
QX_TABLE_ACCESSORS(SOILRATIO, SOILRATIOCONT, SoilratioRecord)
QX_TABLE_ACCESSORS(SOILTEXTURE, SOILTEXTURECONT, SoiltextureRecord)
#undef QX_KEYWORD_ACCESSORS
#undef QX_TABLE_ACCESSORS
#undef QX_TABLE_ENTRIES

bool SYSOBJ_GET(int32_t& position, TextOut key, int32_t& ID, TextOut BEZ, int32_t& MAXOUTPUT) {
  // True does not prove a hit: an unknown key also gives true with the outputs untouched, so the
  // caller needs a preset ID to tell the two apart.
  return catalogue_get(cat().SYSOBJCONT, position, key.view(), [&](const SysobjRecord& e) {
    key.assign(e.KEY.view());
    ID = e.ID;
    BEZ.assign(e.BEZ.view());
    MAXOUTPUT = e.MAXOUTPUT;
  });
}

bool VARIATYPE_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION, int16_t& ACTIVE) {
  return catalogue_get(cat().VARIATYPECONT, position, key.view(), [&](const VariatypeRecord& e) {
    key.assign(e.KEY.view());
    ID = e.ID;
    DESCRIPTION.assign(e.DESCRIPTION.view());
    ACTIVE = e.ACTIVE;
  });
}

bool VARIAOPTION_SET(int32_t position, const VariaoptionRecord& fields) {
  return set_entry(cat().VARIAOPTIONCONT, position, fields);
}

int32_t SYSZUSTTYP_COUNT() { return catalogue_count(cat().SYSZUSTTYPCONT); }

bool SYSZUST_SET(int32_t position, const SyszustRecord& fields) {
  return set_entry(cat().SYSZUSTCONT, position, fields);
}
bool SYSZUSTTMP_NEWENTRY(int32_t position) { return new_entry(cat().SYSZUSTCONTTMP, position); }

// Entries are saved in the temporary table, the main table is made anew with m positions, and the
// entries are copied back. Pointers obtained from SYSZUST_ENTRY before the call must be fetched
// again after it.
bool SYSZUST_RESIZE(int32_t m) {
  CatalogueState& s = cat();
  CatalogueTable<SyszustRecord>& t = s.SYSZUSTCONT;
  const int32_t n = t.made() ? t.count() : 0;
  // m equal to the count is accepted and rebuilds the table at the same length; a smaller m is
  // refused because entries would be lost.
  if (n <= 0 || m < n) return false;
  CatalogueTable<SyszustRecord>& tmp = s.SYSZUSTCONTTMP;
  // The main table has not been touched up to the end of the copying loop, so a failure until then
  // leaves it as it was.
  if (!tmp.make(n)) return false;
  for (int32_t i = 1; i <= n; ++i) {
    SyszustRecord* copy = tmp.new_entry(i);
    if (!copy) {
      tmp.release();
      return false;
    }
    // A position without an entry keeps the fresh record in the copy, so the copy has an entry at
    // each position 1..n for the way back.
    if (const SyszustRecord* e = t.at(i)) *copy = *e;
  }
  if (!t.make(m)) {
    tmp.release();
    return false;
  }
  for (int32_t i = 1; i <= m; ++i) {
    SyszustRecord* e = t.new_entry(i);
    if (!e) {
      // Cuts the count to the positions that did get an entry: a failure at position 4 leaves a
      // count of 3.
      t.set_count(i - 1);
      tmp.release();
      return false;
    }
    // Growing from 3 to 5 copies positions 1 to 3 back and leaves 4 and 5 as fresh entries.
    if (i <= n) *e = *tmp.at(i);
  }
  tmp.release();
  return true;
}

bool UNIT_SET(int32_t position, const UnitRecord& fields) {
  UnitRecord* e = cat().UNITCONT.at(position);
  if (!e) return false;
  *e = fields;
  // The flag is worked out from the factor just stored, whatever the caller's record held, because
  // UNIT_SIMFACTOR relies on it. A factor changed through UNIT_ENTRY does not pass here, so the
  // flag must then be kept in step separately.
  e->ISSIMFACTOR = unit_has_simfactor(e->QUELIXSIMFACTOR);
  return true;
}
int32_t UNIT_COUNT() { return catalogue_count(cat().UNITCONT); }

bool SOILRATIO_SCALE(int32_t position, std::string_view key, int32_t layer, int32_t /*unused*/, float& WP,
                     float& FC, float& SAT, float& KF, int32_t reference_layer) {
  if (reference_layer == 3) return false;
  // SOILRATIO_GET writes to its key, position and layer arguments, so it works on local copies and
  // the caller's arguments stay as they are.
  FixedText<3> k(key);
  int32_t pos = position;
  int32_t ref = reference_layer;
  int32_t id = 0;
  float r_wp = 0.0f, r_fc = 0.0f, r_sat = 0.0f, r_kf = 0.0f;
  if (!SOILRATIO_GET(pos, k, ref, id, r_wp, r_fc, r_sat, r_kf)) return false;
  int32_t lay = layer;
  float l_wp = 0.0f, l_fc = 0.0f, l_sat = 0.0f, l_kf = 0.0f;
  // The first call has set pos to the entry it found, so this one addresses the same entry
  // directly, without a second search. Both look-ups succeed before a value is changed.
  if (!SOILRATIO_GET(pos, k, lay, id, l_wp, l_fc, l_sat, l_kf)) return false;
  // With a ratio of 0.8 for the reference layer and 0.6 for the target, a WP of 0.2 becomes 0.2 *
  // 0.75 = 0.15. Each value has its own zero check, so one missing ratio does not stop the others
  // from being scaled.
  if (r_wp != 0.0f) WP *= l_wp / r_wp;
  if (r_fc != 0.0f) FC *= l_fc / r_fc;
  if (r_sat != 0.0f) SAT *= l_sat / r_sat;
  if (r_kf != 0.0f) KF *= l_kf / r_kf;
  return true;
}

bool SOILTEXTURE_GET(int32_t& position, TextOut key, float& R4SAND, float& R4SILT, float& R4CLAY) {
  SoiltextureRecord* e = nullptr;
  // Uses the addressing rule directly instead of catalogue_get, because here an unknown key must
  // give false, not true.
  if (catalogue_address(cat().SOILTEXTURECONT, position, key.view(), e) != Addressed::Found) return false;
  key.assign(e->KEY.view());
  R4SAND = e->R4SAND;
  R4SILT = e->R4SILT;
  R4CLAY = e->R4CLAY;
  return true;
}

}  // namespace qx
