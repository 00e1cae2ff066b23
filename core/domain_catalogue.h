// The object-type catalogue: the installation's domain file
// "OrvelDomain.ini" read into fourteen tables (system-object types,
// variation types and options, system-state types and variables, units,
// data types, variation parameter keys and names, origins and types of time
// series, soil properties, ratios and textures).
//
// DOMAIN_READ opens the file on a unit (99 unless given), lets the reader
// of each section fill its table in a fixed order and closes the file. The
// first reader that fails ends the reading; each failure is one ERROR entry
// of the log. A file name without a folder is taken from the working folder
// (letter case ignored); when it is not there, the copy installed with the
// program is read: the folder "data" beside the executable or beside one of
// its parent folders (which also finds the repository's data/ from a build
// tree).
//
// The rest of the system reaches the tables through the look-ups of
// core/catalogue_lookups.h and core/system_states.h.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue_table.h"
#include "core/fixed_text.h"

namespace qx {

// --- Entry records --------------------------------------------------------

// "SystemobjectType"
struct SysobjRecord {
  int32_t ID = 0;
  int32_t MAXOUTPUT = 0;
  FixedText<1> KEY;
  FixedText<512> BEZ;
};

// "VariationType"
struct VariatypeRecord {
  int32_t ID = 0;
  int16_t ACTIVE = 0;
  FixedText<3> KEY;
  FixedText<512> DESCRIPTION;
};

// "VariationOption"
struct VariaoptionRecord {
  int32_t ID = 0;
  int32_t NUMBER = 0;
  int16_t ACTIVE = 0;
  int16_t ISMAPPING = 0;
  FixedText<512> TYPE;
  FixedText<512> KENSYS;
  FixedText<512> PARKEY;
  FixedText<512> PARNAME;
  FixedText<512> PARTYPE;
  FixedText<512> FORMAT;
  FixedText<512> UNIT;
  FixedText<512> IDOBJ;
  FixedText<512> IDDATABASE;
  FixedText<512> DESCRIPTION;
};

// "SystemzustandTyp"
struct SyszusttypRecord {
  float SUMFACTOR = 0.0f;
  int32_t ID = 0;
  bool ISINTENS = false;
  FixedText<50> KEY;
  FixedText<512> DESCRIPTION;
};

// "Systemzustand"
struct SyszustRecord {
  float CALCFACTOR = 0.0f;
  int32_t ID = 0;
  int32_t TYPID = 0;
  int32_t SUMTYPID = 0;
  int32_t UNITTYPE = 0;
  int32_t ZULAUF = 0;
  int32_t ABLAUF = 0;
  int32_t SUBID = 0;
  FixedText<3> KEY;
  FixedText<3> BASEKEY;
  FixedText<512> DESCRIPTION;
  FixedText<50> UNIT;
  FixedText<50> MASSUNIT;
  FixedText<512> VALIDSYSELEM;
  FixedText<512> TSTYPE;
};

// "Unit"
struct UnitRecord {
  float FACTORBASEUNIT = 0.0f;
  float FACTORBASEUNIT_Z = 0.0f;
  float FACTORBASEUNIT_N = 0.0f;
  float TIMEFACTOR_N = 0.0f;
  float QUELIXSIMFACTOR = 0.0f;
  int32_t ID = 0;
  int32_t IDINTEG = 0;
  int32_t IDDIFF = 0;
  bool ISTIME = false;
  bool ISSIMFACTOR = false;
  bool SIMTIMESTEP = false;
  FixedText<50> TYPE;
  FixedText<50> KEY;
  FixedText<50> UNITINTEG;
  FixedText<50> UNITDIFF;
};

// "VariationParKey", "VariationParName", "Origin", "TimeSeriesType"
struct KeywordRecord {
  int32_t ID = 0;
  FixedText<50> KEY;
  FixedText<512> DESCRIPTION;
};
// "DataType": the same three columns.
using PartypeRecord = KeywordRecord;

// "SoilProperties": element k of each array is soil layer k+1.
struct SoilpropRecord {
  int32_t ID = 0;
  int32_t TYPE = 0;
  std::array<float, 5> R4WP{};
  std::array<float, 5> R4FC{};
  std::array<float, 5> R4SAT{};
  std::array<float, 5> R4KF{};
  FixedText<3> KEY;
};

// "SoilRatios"
struct SoilratioRecord {
  int32_t ID = 0;
  std::array<float, 5> R4WP{};
  std::array<float, 5> R4FC{};
  std::array<float, 5> R4SAT{};
  std::array<float, 5> R4KF{};
  FixedText<3> KEY;
};

// "SoilTexture"
struct SoiltextureRecord {
  int32_t ID = 0;
  float R4SAND = 0.0f;
  float R4SILT = 0.0f;
  float R4CLAY = 0.0f;
  FixedText<3> KEY;
};

// A unit record's simulation-factor flag: false exactly when the factor lies
// less than 0.000001 away from -9999.0, the mark of a unit without one.
bool unit_has_simfactor(float quelixsimfactor);

// --- Module state -----------------------------------------------------------

struct CatalogueState {
  CatalogueTable<SysobjRecord> SYSOBJCONT;
  CatalogueTable<VariatypeRecord> VARIATYPECONT;
  CatalogueTable<VariaoptionRecord> VARIAOPTIONCONT;
  CatalogueTable<SyszusttypRecord> SYSZUSTTYPCONT;
  CatalogueTable<SyszustRecord> SYSZUSTCONT;
  CatalogueTable<UnitRecord> UNITCONT;
  CatalogueTable<PartypeRecord> PARTYPECONT;
  CatalogueTable<KeywordRecord> PARKEYCONT;
  CatalogueTable<KeywordRecord> PARNAMECONT;
  CatalogueTable<KeywordRecord> ORIGINCONT;
  CatalogueTable<KeywordRecord> TSTYPECONT;
  CatalogueTable<SoilpropRecord> SOILPROPCONT;
  CatalogueTable<SoilratioRecord> SOILRATIOCONT;
  CatalogueTable<SoiltextureRecord> SOILTEXTURECONT;
  // Exists only while SYSZUST_RESIZE runs.
  CatalogueTable<SyszustRecord> SYSZUSTCONTTMP;
  // The places SYSZUST_TYPETEXT used last, for an alignment code it does
  // not know.
  int32_t typetext_first = 1;
  int32_t typetext_last = 0;
  // The folder of the installed copies when one is named (tests name the
  // repository's data/); empty: "data" beside the executable.
  std::string installed_folder;
};

CatalogueState& catalogue_state();
// Back to the state of process start: no table made.
void catalogue_reset();

// --- Reading ----------------------------------------------------------------

// Reads the catalogue file on the unit (99 when none is given); true when
// the file was opened and all fourteen sections were read. The unit is
// closed again in every case.
bool DOMAIN_READ(std::string_view file_name, std::optional<int32_t> unit = std::nullopt);

// The section readers, in the order DOMAIN_READ calls them; each reads its
// section from the catalogue file open on `unit` and fills its table.
bool DOMAIN_READ_SYSOBJ(int32_t unit);
bool DOMAIN_READ_VARIATYPE(int32_t unit);
bool DOMAIN_READ_VARIAOPTION(int32_t unit);
bool DOMAIN_READ_SYSZUSTTYP(int32_t unit);
bool DOMAIN_READ_SYSZUST(int32_t unit);
bool DOMAIN_READ_UNIT(int32_t unit);
bool DOMAIN_READ_PARTYPE(int32_t unit);
bool DOMAIN_READ_PARKEY(int32_t unit);
bool DOMAIN_READ_PARNAME(int32_t unit);
bool DOMAIN_READ_ORIGIN(int32_t unit);
bool DOMAIN_READ_TSTYPE(int32_t unit);
bool DOMAIN_READ_SOILPROP(int32_t unit);
bool DOMAIN_READ_SOILRATIO(int32_t unit);
bool DOMAIN_READ_SOILTEXTURE(int32_t unit);

// "1.0" and 1.0.
std::string_view DOMAIN_VERSION();
float DOMAIN_VERSION_NUM();

// The copy of a catalogue file installed with the program: `name` in the
// first of the folders of domain_install_folders() that holds it, letter
// case ignored. Empty when there is none.
std::optional<std::string> domain_installed_copy(std::string_view name);

// The folders searched for an installed catalogue, in order: the
// installed_folder of the state when it is named; otherwise "share/quelix"
// beside the executable's parent folder (the layout of `make install`), then
// "data" beside the executable and beside each of its first three parent
// folders (a build tree inside the source tree).
std::vector<std::string> domain_install_folders();

// One line for the log when the catalogue `name` is in none of the places
// DOMAIN_READ looks: the working folder, then the folders above.
std::string domain_not_found_text(std::string_view name);

}  // namespace qx
