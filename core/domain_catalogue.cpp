/*
 * Loads the domain catalogue, a text file of named sections, into one state object that the rest
 * of the program reads through catalogue_state. DOMAIN_READ finds and opens the file, then runs
 * the section readers in a fixed order on the same unit and stops at the first that fails. Each
 * reader describes its section with a column table and passes it to catalogue_read_section with
 * the matching container of g_catalogue. The tables tie a column name and cell kind to a small
 * function that stores the cell in a record field. When no folder is set, the installed copy is
 * searched for relative to the executable.
 */
#include "core/domain_catalogue.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/catalogue_sections.h"
#include "core/file_units.h"
#include "core/output_files.h"
#include "core/platform/file_names.h"
#include "core/result_codes.h"

namespace qx {

namespace {

// The one catalogue state, shared by the readers, the folder search and the callers of
// catalogue_state.
CatalogueState g_catalogue;

// --- Column stores ---------------------------------------------------------

template <typename R, auto M>
void put_int(R& r, const CellValue& v) {
  // The field M is a template argument, so each instance is a plain function whose address can
  // stand in a constexpr column table.
  r.*M = v.integer;
}
template <typename R, auto M>
void put_i16(R& r, const CellValue& v) {
  // The cast keeps the low 16 bits: 70000 would be stored as 4464. The tables pair this store with
  // the Int16 kind.
  r.*M = static_cast<int16_t>(v.integer);
}
template <typename R, auto M>
void put_real(R& r, const CellValue& v) {
  r.*M = v.real;
}
template <typename R, auto M>
void put_text(R& r, const CellValue& v) {
  r.*M = v.text;
}
// A logical column: true for the text "TRUE" exactly.
template <typename R, auto M>
void put_true_word(R& r, const CellValue& v) {
  // The comparison respects case, so "True" gives false.
  r.*M = v.text == "TRUE";
}
// Element K (0-based) of a layer array.
template <typename R, auto M, size_t K>
void put_layer(R& r, const CellValue& v) {
  (r.*M)[K] = v.real;
}

using CK = CellKind;

// --- "SystemobjectType" ---
using SO = SysobjRecord;
// In each row the kind must suit the store function: put_int reads the integer of the cell,
// put_real its real and put_text its text. A mismatch still compiles, because the store functions
// all have the same signature.
constexpr CatalogueColumn<SO> kSysobjColumns[] = {
    {"ID", CK::Int32, put_int<SO, &SO::ID>},
    {"KEY", CK::Text, put_text<SO, &SO::KEY>},
    {"BEZ", CK::Text, put_text<SO, &SO::BEZ>},
    {"MAXOUTPUT", CK::Int32, put_int<SO, &SO::MAXOUTPUT>},
};

// --- "VariationType" ---
using VT = VariatypeRecord;
constexpr CatalogueColumn<VT> kVariatypeColumns[] = {
    {"ID", CK::Int32, put_int<VT, &VT::ID>},
    {"KEY", CK::Text, put_text<VT, &VT::KEY>},
    {"DESCRIPTION", CK::Text, put_text<VT, &VT::DESCRIPTION>},
    {"ACTIVE", CK::Int16, put_i16<VT, &VT::ACTIVE>},
};

// --- "VariationOption" ---
using VO = VariaoptionRecord;
// This table has no KEY column. Its reader therefore names PARKEY as the key, and renaming that
// row means changing the reader too.
constexpr CatalogueColumn<VO> kVariaoptionColumns[] = {
    {"ID", CK::Int32, put_int<VO, &VO::ID>},
    {"ACTIVE", CK::Int16, put_i16<VO, &VO::ACTIVE>},
    {"TYPE", CK::Text, put_text<VO, &VO::TYPE>},
    {"KENSYS", CK::Text, put_text<VO, &VO::KENSYS>},
    {"IDOBJ", CK::Text, put_text<VO, &VO::IDOBJ>},
    {"IDDATABASE", CK::Text, put_text<VO, &VO::IDDATABASE>},
    {"PARKEY", CK::Text, put_text<VO, &VO::PARKEY>},
    {"PARNAME", CK::Text, put_text<VO, &VO::PARNAME>},
    {"PARTYPE", CK::Text, put_text<VO, &VO::PARTYPE>},
    {"FORMAT", CK::Text, put_text<VO, &VO::FORMAT>},
    {"NUMBER", CK::Int32, put_int<VO, &VO::NUMBER>},
    {"UNIT", CK::Text, put_text<VO, &VO::UNIT>},
    {"ISMAPPING", CK::Int16, put_i16<VO, &VO::ISMAPPING>},
    {"DESCRIPTION", CK::Text, put_text<VO, &VO::DESCRIPTION>},
};

// --- "SystemzustandTyp" ---
using ST = SyszusttypRecord;
// The cell is read as a number but kept as a flag: 1 gives true, while 0 and negative numbers such
// as -9999 give false.
void put_isintens(ST& r, const CellValue& v) { r.ISINTENS = v.integer > 0; }
constexpr CatalogueColumn<ST> kSyszusttypColumns[] = {
    {"ID", CK::Int32, put_int<ST, &ST::ID>},
    {"KEY", CK::Text, put_text<ST, &ST::KEY>},
    {"DESCRIPTION", CK::Text, put_text<ST, &ST::DESCRIPTION>},
    {"SUMFACTOR", CK::Real, put_real<ST, &ST::SUMFACTOR>},
    {"ISINTENS", CK::Int32, put_isintens},
};

// --- "Systemzustand" ---
using SZ = SyszustRecord;
constexpr CatalogueColumn<SZ> kSyszustColumns[] = {
    {"ID", CK::Int32, put_int<SZ, &SZ::ID>},
    {"KEY", CK::Text, put_text<SZ, &SZ::KEY>},
    {"BASEKEY", CK::Text, put_text<SZ, &SZ::BASEKEY>},
    {"DESCRIPTION", CK::Text, put_text<SZ, &SZ::DESCRIPTION>},
    {"UNIT", CK::Text, put_text<SZ, &SZ::UNIT>},
    {"MASSUNIT", CK::Text, put_text<SZ, &SZ::MASSUNIT>},
    {"TYPID", CK::Int32, put_int<SZ, &SZ::TYPID>},
    {"SUMTYPID", CK::Int32, put_int<SZ, &SZ::SUMTYPID>},
    {"CALCFACTOR", CK::Real, put_real<SZ, &SZ::CALCFACTOR>},
    {"UNITTYPE", CK::Int32, put_int<SZ, &SZ::UNITTYPE>},
    {"ABLAUF", CK::Int32, put_int<SZ, &SZ::ABLAUF>},
    {"ZULAUF", CK::Int32, put_int<SZ, &SZ::ZULAUF>},
    {"SUBID", CK::Int32, put_int<SZ, &SZ::SUBID>},
    {"VALIDSYSELEM", CK::Text, put_text<SZ, &SZ::VALIDSYSELEM>},
    {"TSTYPE", CK::Text, put_text<SZ, &SZ::TSTYPE>},
};

// --- "Unit" ---
using UN = UnitRecord;
// ISTIME and SIMTIMESTEP are read as text and turned into flags by put_true_word. ISSIMFACTOR has
// no row here, as derive_unit computes it.
constexpr CatalogueColumn<UN> kUnitColumns[] = {
    {"ID", CK::Int32, put_int<UN, &UN::ID>},
    {"KEY", CK::Text, put_text<UN, &UN::KEY>},
    {"TYPE", CK::Text, put_text<UN, &UN::TYPE>},
    {"UNITINTEG", CK::Text, put_text<UN, &UN::UNITINTEG>},
    {"UNITDIFF", CK::Text, put_text<UN, &UN::UNITDIFF>},
    {"FACTORBASEUNIT", CK::Real, put_real<UN, &UN::FACTORBASEUNIT>},
    {"FACTORBASEUNIT_Z", CK::Real, put_real<UN, &UN::FACTORBASEUNIT_Z>},
    {"FACTORBASEUNIT_N", CK::Real, put_real<UN, &UN::FACTORBASEUNIT_N>},
    {"TIMEFACTOR_N", CK::Real, put_real<UN, &UN::TIMEFACTOR_N>},
    {"IDINTEG", CK::Int32, put_int<UN, &UN::IDINTEG>},
    {"IDDIFF", CK::Int32, put_int<UN, &UN::IDDIFF>},
    {"QUELIXSIMFACTOR", CK::Real, put_real<UN, &UN::QUELIXSIMFACTOR>},
    {"ISTIME", CK::Text, put_true_word<UN, &UN::ISTIME>},
    {"SIMTIMESTEP", CK::Text, put_true_word<UN, &UN::SIMTIMESTEP>},
};
// Needs QUELIXSIMFACTOR to be stored in the record already, so it belongs after the stores of a
// row.
void derive_unit(UN& r) { r.ISSIMFACTOR = unit_has_simfactor(r.QUELIXSIMFACTOR); }

// --- "DataType" and the four keyword lists ---
using KW = KeywordRecord;
// One table for all sections that consist of a number, a key and a description. A column added
// here applies to each of them, from "DataType" to "TimeSeriesType".
constexpr CatalogueColumn<KW> kKeywordColumns[] = {
    {"ID", CK::Int32, put_int<KW, &KW::ID>},
    {"KEY", CK::Text, put_text<KW, &KW::KEY>},
    {"DESCRIPTION", CK::Text, put_text<KW, &KW::DESCRIPTION>},
};

// --- "SoilProperties" and "SoilRatios" ---
#define QX_LAYER_COLUMNS(R)                                                                         \
  {"WP1", CK::Real, put_layer<R, &R::R4WP, 0>}, {"WP2", CK::Real, put_layer<R, &R::R4WP, 1>},       \
      {"WP3", CK::Real, put_layer<R, &R::R4WP, 2>}, {"WP4", CK::Real, put_layer<R, &R::R4WP, 3>},   \
      {"WP5", CK::Real, put_layer<R, &R::R4WP, 4>}, {"FC1", CK::Real, put_layer<R, &R::R4FC, 0>},   \
      {"FC2", CK::Real, put_layer<R, &R::R4FC, 1>}, {"FC3", CK::Real, put_layer<R, &R::R4FC, 2>},   \
      {"FC4", CK::Real, put_layer<R, &R::R4FC, 3>}, {"FC5", CK::Real, put_layer<R, &R::R4FC, 4>},   \
      {"SAT1", CK::Real, put_layer<R, &R::R4SAT, 0>}, {"SAT2", CK::Real, put_layer<R, &R::R4SAT, 1>}, \
      {"SAT3", CK::Real, put_layer<R, &R::R4SAT, 2>}, {"SAT4", CK::Real, put_layer<R, &R::R4SAT, 3>}, \
      {"SAT5", CK::Real, put_layer<R, &R::R4SAT, 4>}, {"KF1", CK::Real, put_layer<R, &R::R4KF, 0>},   \
      {"KF2", CK::Real, put_layer<R, &R::R4KF, 1>}, {"KF3", CK::Real, put_layer<R, &R::R4KF, 2>},     \
      {"KF4", CK::Real, put_layer<R, &R::R4KF, 3>}, {"KF5", CK::Real, put_layer<R, &R::R4KF, 4>}

using SP = SoilpropRecord;
// The macro adds twenty layer columns, five each for WP, FC, SAT and KF. The column names count
// from 1 and the array elements from 0, so "WP1" goes to R4WP[0].
constexpr CatalogueColumn<SP> kSoilpropColumns[] = {
    {"ID", CK::Int32, put_int<SP, &SP::ID>},
    {"KEY", CK::Text, put_text<SP, &SP::KEY>},
    {"TYPE", CK::Int32, put_int<SP, &SP::TYPE>},
    QX_LAYER_COLUMNS(SP),
};

using SR = SoilratioRecord;
constexpr CatalogueColumn<SR> kSoilratioColumns[] = {
    {"ID", CK::Int32, put_int<SR, &SR::ID>},
    {"KEY", CK::Text, put_text<SR, &SR::KEY>},
    QX_LAYER_COLUMNS(SR),
};
#undef QX_LAYER_COLUMNS

// --- "SoilTexture": its type is tested, not kept ---
using TX = SoiltextureRecord;
// The percent sign is part of the column names. The null store function marks a column without a
// field in the record, so code that walks the columns has to test for it before calling.
constexpr CatalogueColumn<TX> kSoiltextureColumns[] = {
    {"ID", CK::Int32, put_int<TX, &TX::ID>},
    {"KEY", CK::Text, put_text<TX, &TX::KEY>},
    {"TYPE", CK::Int32, nullptr},
    {"SAND%", CK::Real, put_real<TX, &TX::R4SAND>},
    {"SILT%", CK::Real, put_real<TX, &TX::R4SILT>},
    {"CLAY%", CK::Real, put_real<TX, &TX::R4CLAY>},
};

// The section "SystemzustandTyp" has no save failure of its own.
constexpr SectionTexts kSyszusttypTexts{"Fehler beim Lesen von ", "Fehler beim Lesen von ",
                                        "Fehler beim Allokieren: ", "Dateiende beim Lesen erreicht: ", ""};
// The soil sections report in English, apart from the key texts of
// properties and ratios and the line text.
constexpr SectionTexts kSoilTexts{"Fehler beim Lesen von ", "Fehler beim Lesen von ",
                                  "Error while allocating: ", "End of file reached: ", "Fehler beim Speichern: "};
constexpr SectionTexts kSoiltextureTexts{"Error while reading  ", "Error while reading ",
                                         "Error while allocating: ", "End of file reached: ",
                                         "Error while saving : "};

// Builds the description of a section. N is deduced from the table, so the span covers exactly its
// rows. A section that gives no further arguments gets the German texts, the key column "KEY" and
// no derive step.
template <typename R, size_t N>
CatalogueSection<R> section(std::string_view name, int32_t slots, const CatalogueColumn<R> (&cols)[N],
                            const SectionTexts& texts = kSectionTextsGerman, std::string_view key = "KEY",
                            void (*derive)(R&) = nullptr) {
  // The span and the name are views. They stay valid because the tables and the name literals live
  // as long as the program; a local table would not do. The slot count is passed by hand and not
  // taken from N: "SystemobjectType" gives 7 with four columns.
  return CatalogueSection<R>{name, slots, std::span<const CatalogueColumn<R>>(cols, N), key, texts, derive};
}

}  // namespace

// The value -9999 means that there is no factor; 0 and 1 both count as one. The negated comparison
// makes a NaN count as a factor as well.
bool unit_has_simfactor(float quelixsimfactor) { return !(std::fabs(quelixsimfactor + 9999.0f) < 1.0e-6f); }

// Hands out the state itself and not a copy, so changes by a caller, such as setting
// installed_folder, take effect here.
CatalogueState& catalogue_state() { return g_catalogue; }

// Assigns a new state over the old one. References from catalogue_state still refer to the same
// object, but installed_folder is reset with the rest and has to be set again afterwards.
void catalogue_reset() { g_catalogue = CatalogueState{}; }

bool DOMAIN_READ_SYSOBJ(int32_t unit) {
  return catalogue_read_section(unit, section("SystemobjectType", 7, kSysobjColumns), g_catalogue.SYSOBJCONT);
}

bool DOMAIN_READ_VARIATYPE(int32_t unit) {
  return catalogue_read_section(unit, section("VariationType", 4, kVariatypeColumns), g_catalogue.VARIATYPECONT);
}

bool DOMAIN_READ_VARIAOPTION(int32_t unit) {
  // The key column must be given here, since the default "KEY" does not occur in this table.
  return catalogue_read_section(
      unit, section("VariationOption", 14, kVariaoptionColumns, kSectionTextsGerman, "PARKEY"),
      g_catalogue.VARIAOPTIONCONT);
}

bool DOMAIN_READ_SYSZUSTTYP(int32_t unit) {
  return catalogue_read_section(unit, section("SystemzustandTyp", 5, kSyszusttypColumns, kSyszusttypTexts),
                                g_catalogue.SYSZUSTTYPCONT);
}

bool DOMAIN_READ_SYSZUST(int32_t unit) {
  return catalogue_read_section(unit, section("Systemzustand", 15, kSyszustColumns), g_catalogue.SYSZUSTCONT);
}

bool DOMAIN_READ_UNIT(int32_t unit) {
  // derive_unit is passed so that each unit record can get its ISSIMFACTOR flag.
  return catalogue_read_section(unit, section("Unit", 14, kUnitColumns, kSectionTextsGerman, "KEY", derive_unit),
                                g_catalogue.UNITCONT);
}

bool DOMAIN_READ_PARTYPE(int32_t unit) {
  return catalogue_read_section(unit, section("DataType", 3, kKeywordColumns), g_catalogue.PARTYPECONT);
}

bool DOMAIN_READ_PARKEY(int32_t unit) {
  return catalogue_read_section(unit, section("VariationParKey", 3, kKeywordColumns), g_catalogue.PARKEYCONT);
}

bool DOMAIN_READ_PARNAME(int32_t unit) {
  return catalogue_read_section(unit, section("VariationParName", 3, kKeywordColumns), g_catalogue.PARNAMECONT);
}

bool DOMAIN_READ_ORIGIN(int32_t unit) {
  return catalogue_read_section(unit, section("Origin", 3, kKeywordColumns), g_catalogue.ORIGINCONT);
}

bool DOMAIN_READ_TSTYPE(int32_t unit) {
  return catalogue_read_section(unit, section("TimeSeriesType", 3, kKeywordColumns), g_catalogue.TSTYPECONT);
}

bool DOMAIN_READ_SOILPROP(int32_t unit) {
  return catalogue_read_section(unit, section("SoilProperties", 23, kSoilpropColumns, kSoilTexts),
                                g_catalogue.SOILPROPCONT);
}

bool DOMAIN_READ_SOILRATIO(int32_t unit) {
  return catalogue_read_section(unit, section("SoilRatios", 23, kSoilratioColumns, kSoilTexts),
                                g_catalogue.SOILRATIOCONT);
}

bool DOMAIN_READ_SOILTEXTURE(int32_t unit) {
  return catalogue_read_section(unit, section("SoilTexture", 5, kSoiltextureColumns, kSoiltextureTexts),
                                g_catalogue.SOILTEXTURECONT);
}

// Lists the folders to search, in order of preference. The result is worked out anew on each call,
// so a change of installed_folder counts at once.
std::vector<std::string> domain_install_folders() {
  std::vector<std::string> folders;
  // A folder that was set replaces the search around the executable completely; it is not merely
  // tried first.
  if (!g_catalogue.installed_folder.empty()) {
    folders.push_back(g_catalogue.installed_folder);
    return folders;
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without the path of the executable the list stays empty, and just the working folder is left
  // to search.
  if (ec || exe.empty()) return folders;
  std::filesystem::path dir = exe.parent_path();
  // For an executable in /opt/q/bin this is a folder under /opt/q/share. An executable in the root
  // folder has no parent to look in, so the entry is left out.
  if (!dir.empty() && dir != dir.parent_path()) folders.push_back((dir.parent_path() / "share" / "quelix").string());
  // Climbs at most four levels. From /opt/q/bin it adds /opt/q/bin/data, /opt/q/data, /opt/data
  // and /data.
  for (int level = 0; level < 4 && !dir.empty(); ++level) {
    folders.push_back((dir / "data").string());
    // The root is its own parent, so without this test an executable near the root would add /data
    // several times.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return folders;
}

// The first folder that holds the file wins, so the order of domain_install_folders decides
// between several copies.
std::optional<std::string> domain_installed_copy(std::string_view name) {
  std::error_code ec;
  for (const std::string& folder : domain_install_folders()) {
    std::string candidate = folder;
    candidate += '/';
    candidate += name;
    if (std::optional<std::string> found = resolve_existing_path(candidate)) {
      // A folder of the same name is passed over and the search goes on. The error code overload
      // keeps a failing file query from throwing. The path returned is the one built here, not the
      // resolved one.
      if (std::filesystem::is_regular_file(*found, ec)) return candidate;
    }
  }
  return std::nullopt;
}

std::string domain_not_found_text(std::string_view name) {
  std::string text = "The domain catalogue " + std::string(name) + " was not found; searched: the working folder";
  // Uses the same list as the search, so the message names the folders in the order they are
  // tried, after the working folder.
  for (const std::string& folder : domain_install_folders()) text += ", " + folder;
  return text;
}

// Returns true when the file was opened and all sections were read. It does not reset the state
// first; a caller that wants to start from an empty catalogue calls catalogue_reset before.
bool DOMAIN_READ(std::string_view file_name, std::optional<int32_t> unit) {
  const std::string_view name = trim_right_blanks(file_name);
  const int32_t u = unit.value_or(99);

  // A bare file name that the working folder does not hold is taken from
  // the installed copy.
  std::string path(name);
  // A name with a slash or backslash counts as a deliberate path: "data/x.txt" is opened as given,
  // with no fallback to the installed copy.
  const bool bare = name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
  // The working folder comes first, so a local file takes precedence over the installed one. If
  // neither exists, path keeps the given name and the open below reports the failure.
  if (bare && !name.empty() && !resolve_existing_path(name)) {
    if (std::optional<std::string> installed = domain_installed_copy(name)) path = *installed;
  }

  bool ok = FILE_OPEN_TEXT(u, path, 1) == FILE_RC_OK;
  if (ok) {
    // Recorded after the open succeeded, with the path really used, which may be that of the
    // installed copy. The entry remains even if a section fails later.
    run_input_add(path);
    using Reader = bool (*)(int32_t);
    // All readers share one signature, so a new section needs its reader added here as well as its
    // table and container.
    constexpr Reader kReaders[] = {
        DOMAIN_READ_SYSOBJ,  DOMAIN_READ_VARIATYPE, DOMAIN_READ_VARIAOPTION, DOMAIN_READ_SYSZUSTTYP,
        DOMAIN_READ_SYSZUST, DOMAIN_READ_UNIT,      DOMAIN_READ_PARTYPE,     DOMAIN_READ_PARKEY,
        DOMAIN_READ_PARNAME, DOMAIN_READ_ORIGIN,    DOMAIN_READ_TSTYPE,      DOMAIN_READ_SOILPROP,
        DOMAIN_READ_SOILRATIO, DOMAIN_READ_SOILTEXTURE,
    };
    for (Reader r : kReaders) {
      // The first failure ends the reading. Sections read before it stay in g_catalogue, so after
      // a false result the state may be partly filled.
      if (!r(u)) {
        ok = false;
        break;
      }
    }
  }
  // Reached on every path, also after a failed open or a failed section, so the unit is not left
  // open.
  FILE_CLOSE(u);
  return ok;
}

std::string_view DOMAIN_VERSION() { return "1.0"; }

// The number form of DOMAIN_VERSION; the two are separate constants and must be changed together.
float DOMAIN_VERSION_NUM() { return 1.0f; }

}  // namespace qx
