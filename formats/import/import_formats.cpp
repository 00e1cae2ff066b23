/*
 * Holds a constant table with one row per import format and finds a row by its code or by its
 * keyword. A code goes through an index built at compile time, a keyword through a scan in table
 * order; both give a pointer into the same table, which lives as long as the program. Compile-time
 * checks on codes and keywords keep both ways unambiguous. A row names only what differs from the
 * defaults of ImportFormatRow, so a field left out means a text source, an opened target, skipped
 * header lines and a period kept by the import itself.
 */
#include "formats/import/import_formats.h"

#include <array>

#include "core/fixed_text.h"
#include "formats/import/aqz_import.h"
#include "formats/import/bin_import.h"
#include "formats/import/dvw_import.h"
#include "formats/import/geo_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/ign_igq_import.h"
#include "formats/import/keyed_line_import.h"
#include "formats/import/md_import.h"
#include "formats/import/mer_import.h"
#include "formats/import/mr_import.h"
#include "formats/import/nie_kli_import.h"
#include "formats/import/pi_xml_import.h"
#include "formats/import/reg_import.h"
#include "formats/import/result_file_import.h"
#include "formats/import/sco_import.h"
#include "formats/import/set_import.h"
#include "formats/import/tsp_import.h"
#include "formats/import/uvf_import.h"
#include "formats/import/zre_import.h"
#include "formats/import/zrx_import.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// --- The table -------------------------------------------------------------------

using P = ImportPrep;
// For rows whose reader is called without a source opened by the driver: WEL, WMX, GEO and SCO. It
// has to be written out, because the default is ImportSource::text.
constexpr ImportSource kNoSource = ImportSource::none;
// Also has to be written out, because the default is ImportSkip::lines. DVW uses it although it
// has a header reader: the driver then skips none of its header lines.
constexpr ImportSkip kNoSkip = ImportSkip::none;
// Taken by UVF and M_D, whose value readers get the driver's own header count.
constexpr ImportSkip kOwnCount = ImportSkip::reset_count;

// In the order of the keyword look-up; the labelled rows make the IMPORT
// job's list of formats in this order.
constexpr ImportFormatRow kFormats[] = {
    {.keyword = "BIN", .label = "Orvel-Binaer Format", .code = TS_FORMAT_BIN, .running = &kBinRunning,
     .reader = TIMPORT_BIN_READ, .header = import_bin_header, .source = ImportSource::binary, .skip = ImportSkip::records},
    {.keyword = "ZRE", .label = "Orvel-Ascii Format", .code = TS_FORMAT_ZRE, .parse = TIMPORT_ZRE_LINE,
     .begin = TIMPORT_ZRE_BEGIN, .running = &kZreRunning, .lines = kZreLines, .header = import_zre_header},
    {.keyword = "UVF", .label = "UVF-Ascii Format", .code = TS_FORMAT_UVF, .parse = TIMPORT_UVF_LINE,
     .begin = TIMPORT_UVF_BEGIN, .running = &kUvfRunning, .lines = kUvfLines, .header = import_uvf_header,
     .skip = kOwnCount},
    {.keyword = "WEL", .label = "Quelix Ergebnisse", .code = TS_FORMAT_WEL, .reader = TIMPORT_WEL_READ,
     .prep = P::object_key_wel, .source = kNoSource, .opens_target = false, .skip = kNoSkip, .whole_file = true},
    {.keyword = "WMX", .label = "Quelix Max-Werte", .code = TS_FORMAT_WMX, .reader = TIMPORT_WEL_READ,
     .prep = P::object_key, .source = kNoSource, .opens_target = false, .skip = kNoSkip, .whole_file = true},
    {.keyword = "ZRX", .label = "Kisters WISKI", .code = TS_FORMAT_ZRX, .parse = TIMPORT_ZRX_LINE,
     .begin = TIMPORT_ZRX_BEGIN, .running = &kZrxRunning, .lines = kZrxLines, .header = import_zrx_header,
     .prep = P::selection, .selection = import_zrx_selection, .info_after = import_zrx_info},
    {.keyword = "M_D", .label = "DWD Massendaten", .code = TS_FORMAT_M_D, .parse = TIMPORT_MD_LINE,
     .begin = TIMPORT_MD_BEGIN, .running = &kMdRunning, .header = import_md_header, .skip = kOwnCount},
    {.keyword = "REG", .label = "SMUSI Regenreihe", .code = TS_FORMAT_REG, .parse = TIMPORT_REG_LINE,
     .begin = TIMPORT_REG_BEGIN, .running = &kRegRunning, .header = import_reg_header},
    {.keyword = "MER", .label = "MER Ascii Format", .code = TS_FORMAT_MER, .parse = TIMPORT_MER_LINE,
     .begin = TIMPORT_MER_BEGIN, .lines = kMerLines},
    {.keyword = "DVW", .label = "DVWK Ascii Format", .code = TS_FORMAT_DVW, .parse = TIMPORT_DVW_LINE,
     .begin = TIMPORT_DVW_BEGIN, .running = &kDvwRunning, .lines = kDvwLines, .header = import_dvw_header, .skip = kNoSkip},
    {.keyword = "AQZ", .label = "Aquazis Ascii Format", .code = TS_FORMAT_AQZ, .parse = TIMPORT_AQZ_LINE,
     .begin = TIMPORT_AQZ_BEGIN, .running = &kAqzRunning, .lines = kAqzLines, .header = import_aqz_header},
    {.keyword = "GEO", .label = "GEO Ascii Format", .code = TS_FORMAT_GEO, .running = &kGeoRunning,
     .reader = TIMPORT_GEO_READ, .source = kNoSource, .skip = kNoSkip},
    {.keyword = "SET", .label = "SETHY Ascii Format", .code = TS_FORMAT_SET, .parse = TIMPORT_SET_LINE,
     .begin = TIMPORT_SET_BEGIN, .running = &kSetRunning, .lines = kSetLines, .header = import_set_header,
     .prep = P::exchange_number},
    {.keyword = "IGN", .label = "IGM Niederschlag", .code = TS_FORMAT_IGN, .parse = TIMPORT_IGN_LINE,
     .running = &kIgnIgqRunning, .lines = kIgnLines, .header = import_ign_igq_header},
    {.keyword = "IGQ", .label = "IGM Abfluss", .code = TS_FORMAT_IGQ, .parse = TIMPORT_IGQ_LINE,
     .running = &kIgnIgqRunning, .lines = kIgqLines, .header = import_ign_igq_header},
    {.keyword = "HMZ", .label = "HMZ Ascii Format", .code = TS_FORMAT_HMZ, .parse = TIMPORT_HMZ_LINE,
     .begin = TIMPORT_HMZ_BEGIN, .end = TIMPORT_HMZ_END, .running = &kHmzRunning, .lines = kHmzLines,
     .header = import_hmz_header},
    {.keyword = "TSP", .label = "Aquaplan TSTP", .code = TS_FORMAT_TSP, .parse = TIMPORT_TSP_LINE,
     .begin = TIMPORT_TSP_BEGIN, .running = &kTspRunning, .lines = kTspLines, .applies_range = false},
    {.keyword = "NIE", .label = "WEREX Niederschlag", .code = TS_FORMAT_NIE, .parse = TIMPORT_NIE_LINE,
     .begin = TIMPORT_NIE_BEGIN, .running = &kNieKliRunning, .lines = kNieLines, .header = import_nie_header,
     .applies_range = false},
    {.keyword = "KLI", .label = "WEREX Klima", .code = TS_FORMAT_KLI, .parse = TIMPORT_KLI_LINE,
     .begin = TIMPORT_KLI_BEGIN, .running = &kNieKliRunning, .lines = kKliLines, .prep = P::kli_column,
     .applies_range = false},
    {.keyword = "MR", .label = "MR Ascii Format", .code = TS_FORMAT_MR, .parse = TIMPORT_MR_LINE,
     .begin = TIMPORT_MR_BEGIN, .end = TIMPORT_MR_END, .running = &kMrRunning, .lines = kMrLines,
     .header = import_mr_header, .skip = ImportSkip::free_items},
    {.keyword = "ZRXP", .label = "ZRXP Format", .code = TS_FORMAT_ZRXP, .parse = TIMPORT_ZRX_LINE,
     .begin = TIMPORT_ZRX_BEGIN, .running = &kZrxRunning, .lines = kZrxLines, .header = import_zrxp_header,
     .prep = P::selection, .selection = import_zrx_selection, .info_after = import_zrxp_info},
    {.keyword = "FEWS", .label = "PI XML Zeitreihen", .code = TS_FORMAT_FEWS, .parse = TIMPORT_PI_EVENT_LINE,
     .begin = TIMPORT_PI_BEGIN, .end = TIMPORT_PI_END, .running = &kPiRunning, .lines = kPiLines,
     .header = import_pi_header, .prep = P::selection, .selection = import_pi_selection,
     .info_before = import_pi_info},
    {.keyword = "FEWSPARA", .label = "PI XML Parameter", .code = TS_FORMAT_FEWSPARA, .running = &kPiRunning,
     .reader = TIMPORT_PI_PARAMETER_READ, .header = import_pi_parameter_header, .prep = P::selection,
     .selection = import_pi_parameter_selection},
    {.keyword = "SCO", .label = "Quelix Szenario-Ergebnisse", .code = TS_FORMAT_SCO, .reader = TIMPORT_SCO_READ,
     .prep = P::object_key_sco, .source = kNoSource, .opens_target = false, .skip = kNoSkip},
    // The keyed line format has no keyword of its own.
    {.code = TS_FORMAT_STAR_COMMENT, .parse = TIMPORT_KEYED_LINE, .begin = TIMPORT_KEYED_BEGIN,
     .running = &kKeyedRunning, .lines = kKeyedLines, .applies_range = false},
};

// The code index depends on both conditions. A code outside 1..99 would fall outside its 99
// entries, and of two rows with the same code the later one would replace the earlier, which could
// then no longer be found by code.
constexpr bool codes_in_range_and_unique() {
  for (size_t i = 0; i < std::size(kFormats); ++i) {
    if (kFormats[i].code < 1 || kFormats[i].code > 99) return false;
    // Starting at i + 1 compares each pair of rows once and no row with itself.
    for (size_t j = i + 1; j < std::size(kFormats); ++j)
      if (kFormats[i].code == kFormats[j].code) return false;
  }
  return true;
}
// The scan in import_keyword_row stops at the first match, so a second row with the same keyword
// would be out of its reach. Empty keywords are exempt: they mark rows reached by code alone.
constexpr bool keywords_unique() {
  for (size_t i = 0; i < std::size(kFormats); ++i)
    for (size_t j = i + 1; j < std::size(kFormats); ++j)
      if (!kFormats[i].keyword.empty() && kFormats[i].keyword == kFormats[j].keyword) return false;
  return true;
}
static_assert(codes_in_range_and_unique(), "one row per format code 1..99");
static_assert(keywords_unique(), "one row per keyword");

// The row index of each code 1..99 (at code - 1), -1 for none.
constexpr std::array<int8_t, 99> make_code_index() {
  std::array<int8_t, 99> index{};
  // The value initialisation above leaves zeros, and 0 is a real row index (BIN), so the entries
  // have to be set to -1 before the rows are entered.
  for (auto& i : index) i = -1;
  // An int8_t is wide enough: unique codes in 1..99 allow at most 99 rows, so the highest index is
  // 98. ZRE, the second row, puts a 1 at its code - 1.
  for (size_t i = 0; i < std::size(kFormats); ++i) index[static_cast<size_t>(kFormats[i].code - 1)] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, 99> kCodeIndex = make_code_index();

}  // namespace

// The span refers to the table itself, so it and the row pointers of the look-ups below stay valid
// and need no release.
std::span<const ImportFormatRow> import_formats() { return kFormats; }

const ImportFormatRow* import_format_row(int32_t code) {
  // Has to come before the subtraction: code 0 would turn into -1 and, as a size_t, into a huge
  // index. The 0 that import_keyword_code gives for an unknown word therefore ends here as
  // nullptr.
  if (code < 1 || code > 99) return nullptr;
  const int8_t i = kCodeIndex[static_cast<size_t>(code - 1)];
  return i < 0 ? nullptr : &kFormats[i];
}

const ImportFormatRow* import_keyword_row(std::string_view keyword) {
  keyword = trim_right_blanks(keyword);
  // Without this test an empty or all-blank keyword would equal the empty keyword of the keyed
  // line format and return that row.
  if (keyword.empty()) return nullptr;
  // The whole word is compared, so ZRX does not match ZRXP and FEWS does not match FEWSPARA,
  // whatever their order in the table.
  for (const ImportFormatRow& row : kFormats)
    if (row.keyword == keyword) return &row;
  return nullptr;
}

int32_t import_keyword_code(std::string_view keyword) {
  const ImportFormatRow* row = import_keyword_row(keyword);
  // 0 cannot be mistaken for a format, since the compile-time check keeps codes at 1 or above.
  return row == nullptr ? 0 : row->code;
}

}  // namespace qx
