#include "formats/import/import_formats.h"

#include <array>

#include "core/fixed_text.h"
#include "formats/import/aqz_import.h"
#include "formats/import/bin_import.h"
#include "formats/import/dvw_import.h"
#include "formats/import/geo_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/ign_igq_import.h"
#include "formats/import/import_module.h"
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

// --- The header readers on the import's control values --------------------------

int32_t bin_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_BIN_HEADER(unit, 0, 0, control.bin, true, source);
}

int32_t zre_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_ZRE_HEADER(unit, 0, 0, control.zre, true, source);
}

int32_t uvf_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_UVF_HEADER(unit, 0, 0, control.uvf, true, source);
}

int32_t md_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_MD_HEADER(unit, control.md, source);
}

int32_t reg_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_REG_HEADER(unit, control.reg, source);
}

// IGN and IGQ share one header reader and one record.
int32_t ign_igq_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_IGN_IGQ_HEADER(unit, 0, 0, control.ign_igq, true, source);
}

// ZRX and ZRXP: the header record is built around the job's selection; the
// key read without a selection goes back into it.
int32_t zrx_header_of(IMPORT_CONTROL& control, int32_t unit, std::string_view source, bool by_name) {
  ZRXHEADER h;
  h.key = control.zrx;
  const int32_t r = by_name ? TIMPORT_ZRXP_HEADER(unit, 0, 0, h, true, source)
                            : TIMPORT_ZRX_HEADER(unit, 0, 0, h, true, source);
  control.zrx.text = h.key.text.view();
  control.zrx_header = h;
  return r;
}

int32_t zrx_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return zrx_header_of(control, unit, source, false);
}

int32_t zrxp_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return zrx_header_of(control, unit, source, true);
}

int32_t aqz_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_AQZ_HEADER(unit, control.aqz, source);
}

int32_t hmz_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  int32_t column = 0;
  return TIMPORT_HMZ_HEADER(unit, 0, 0, column, control.hmz, true, source);
}

int32_t mr_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_MR_HEADER(unit, 0, 0, control.mr, true, source);
}

int32_t dvw_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_DVW_HEADER(unit, control.dvw, source);
}

int32_t nie_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_NIE_HEADER(unit, control.nie, source);
}

int32_t set_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_SET_HEADER(unit, 0, 0, control.set, true, source);
}

int32_t fews_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_PI_HEADER(unit, 0, 0, control.fews, true, source);
}

// FEWSPARA: the parameter record is built around the job's selection.
int32_t fewspara_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  PIPARAMETER p;
  p.key = control.fewspara;
  return TIMPORT_PI_PARAMETER(unit, 0, 0, p, true, source);
}

// --- The records a selection goes into -------------------------------------------

ImportSelection* zrx_selection(IMPORT_CONTROL& control) { return &control.zrx; }
ImportSelection* fews_selection(IMPORT_CONTROL& control) { return &control.fews.selection; }
ImportSelection* fewspara_selection(IMPORT_CONTROL& control) { return &control.fewspara; }

// --- The table -------------------------------------------------------------------

using P = ImportPrep;
constexpr ImportSource kText = ImportSource::text;
constexpr ImportSource kNoSource = ImportSource::none;
constexpr ImportSkip kLines = ImportSkip::lines;
constexpr ImportSkip kNoSkip = ImportSkip::none;
constexpr ImportSkip kOwnCount = ImportSkip::reset_count;

// keyword, code, value reader, header reader, preparation, selection,
// source, opens target, skip, applies range, whole file.
constexpr ImportFormatRow kFormats[] = {
    {"BIN", TS_FORMAT_BIN, TIMPORT_BIN_READ, bin_header, P::none, nullptr, ImportSource::binary, true, ImportSkip::records, true, false},
    {"ZRE", TS_FORMAT_ZRE, TIMPORT_ZRE_READ, zre_header, P::none, nullptr, kText, true, kLines, true, false},
    {"UVF", TS_FORMAT_UVF, TIMPORT_UVF_READ, uvf_header, P::none, nullptr, kText, true, kOwnCount, true, false},
    {"WEL", TS_FORMAT_WEL, TIMPORT_WEL_READ, nullptr, P::object_key_wel, nullptr, kNoSource, false, kNoSkip, true, true},
    {"WMX", TS_FORMAT_WMX, TIMPORT_WEL_READ, nullptr, P::object_key, nullptr, kNoSource, false, kNoSkip, true, true},
    {"SCO", TS_FORMAT_SCO, TIMPORT_SCO_READ, nullptr, P::object_key_sco, nullptr, kNoSource, false, kNoSkip, true, false},
    {"ZRX", TS_FORMAT_ZRX, TIMPORT_ZRX_READ, zrx_header, P::selection, zrx_selection, kText, true, kLines, true, false},
    {"ZRXP", TS_FORMAT_ZRXP, TIMPORT_ZRX_READ, zrxp_header, P::selection, zrx_selection, kText, true, kLines, true, false},
    {"FEWS", TS_FORMAT_FEWS, TIMPORT_PI_EVENTS, fews_header, P::selection_fews, fews_selection, kText, true, kLines, true, false},
    {"FEWSPARA", TS_FORMAT_FEWSPARA, TIMPORT_PI_PARAMETER_READ, fewspara_header, P::selection, fewspara_selection, kText, true, kLines, true, false},
    {"M_D", TS_FORMAT_M_D, TIMPORT_MD_READ, md_header, P::none, nullptr, kText, true, kOwnCount, true, false},
    {"REG", TS_FORMAT_REG, TIMPORT_REG_READ, reg_header, P::none, nullptr, kText, true, kLines, true, false},
    {"MER", TS_FORMAT_MER, TIMPORT_MER_READ, nullptr, P::none, nullptr, kText, true, kLines, true, false},
    {"DVW", TS_FORMAT_DVW, TIMPORT_DVW_READ, dvw_header, P::none, nullptr, kText, true, kNoSkip, true, false},
    {"AQZ", TS_FORMAT_AQZ, TIMPORT_AQZ_READ, aqz_header, P::none, nullptr, kText, true, kLines, true, false},
    {"GEO", TS_FORMAT_GEO, TIMPORT_GEO_READ, nullptr, P::none, nullptr, kNoSource, true, kNoSkip, true, false},
    {"SET", TS_FORMAT_SET, TIMPORT_SET_READ, set_header, P::exchange_number, nullptr, kText, true, kLines, true, false},
    {"IGN", TS_FORMAT_IGN, TIMPORT_IGN_READ, ign_igq_header, P::none, nullptr, kText, true, kLines, true, false},
    {"IGQ", TS_FORMAT_IGQ, TIMPORT_IGQ_READ, ign_igq_header, P::none, nullptr, kText, true, kLines, true, false},
    {"HMZ", TS_FORMAT_HMZ, TIMPORT_HMZ_READ, hmz_header, P::none, nullptr, kText, true, kLines, true, false},
    {"TSP", TS_FORMAT_TSP, TIMPORT_TSP_READ, nullptr, P::none, nullptr, kText, true, kLines, false, false},
    {"NIE", TS_FORMAT_NIE, TIMPORT_NIE_READ, nie_header, P::none, nullptr, kText, true, kLines, false, false},
    {"KLI", TS_FORMAT_KLI, TIMPORT_KLI_READ, nullptr, P::kli_column, nullptr, kText, true, kLines, false, false},
    {"MR", TS_FORMAT_MR, TIMPORT_MR_READ, mr_header, P::none, nullptr, kText, true, ImportSkip::free_items, true, false},
    // The keyed line format has no keyword of its own.
    {"", TS_FORMAT_STAR_COMMENT, TIMPORT_KEYED_READ, nullptr, P::none, nullptr, kText, true, kLines, false, false},
};

constexpr bool codes_in_range_and_unique() {
  for (size_t i = 0; i < std::size(kFormats); ++i) {
    if (kFormats[i].code < 1 || kFormats[i].code > 99) return false;
    for (size_t j = i + 1; j < std::size(kFormats); ++j)
      if (kFormats[i].code == kFormats[j].code) return false;
  }
  return true;
}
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
  for (auto& i : index) i = -1;
  for (size_t i = 0; i < std::size(kFormats); ++i) index[static_cast<size_t>(kFormats[i].code - 1)] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, 99> kCodeIndex = make_code_index();

}  // namespace

std::span<const ImportFormatRow> import_formats() { return kFormats; }

const ImportFormatRow* import_format_row(int32_t code) {
  if (code < 1 || code > 99) return nullptr;
  const int8_t i = kCodeIndex[static_cast<size_t>(code - 1)];
  return i < 0 ? nullptr : &kFormats[i];
}

const ImportFormatRow* import_keyword_row(std::string_view keyword) {
  keyword = trim_right_blanks(keyword);
  if (keyword.empty()) return nullptr;
  for (const ImportFormatRow& row : kFormats)
    if (row.keyword == keyword) return &row;
  return nullptr;
}

int32_t import_keyword_code(std::string_view keyword) {
  const ImportFormatRow* row = import_keyword_row(keyword);
  return row == nullptr ? 0 : row->code;
}

}  // namespace qx
