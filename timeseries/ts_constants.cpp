#include "timeseries/ts_constants.h"

#include "core/missing_values.h"
#include "core/text_util.h"

namespace qx {

namespace {

TsConstantsState g_ts;

// The keywords of export and conversion. The import's keywords are the rows
// of its format table (formats/import/import_formats.cpp).
struct Keyword {
  std::string_view word;
  int32_t code;
};

constexpr Keyword KEYWORDS[] = {
    {"ZRE", TS_FORMAT_ZRE},
    {"UVF", TS_FORMAT_UVF},
    {"ZRX", TS_FORMAT_ZRX},
    {"WEL", TS_FORMAT_WEL},
    {"M_D", TS_FORMAT_M_D},
    {"REG", TS_FORMAT_REG},
    {"MER", TS_FORMAT_MER},
    {"DVW", TS_FORMAT_DVW},
    {"AQZ", TS_FORMAT_AQZ},
    {"GEO", TS_FORMAT_GEO},
    {"SET", TS_FORMAT_SET},
    {"IGN", TS_FORMAT_IGN},
    {"IGQ", TS_FORMAT_IGQ},
    {"HMZ", TS_FORMAT_HMZ},
    {"MR", TS_FORMAT_MR},
    {"SCO", TS_FORMAT_SCO},
    {"FEWS", TS_FORMAT_FEWS},
    {"QUELIXVAR", TS_FORMAT_QUELIXVAR},
    {"URBS", TS_FORMAT_URBS},
    {"WEB", TS_FORMAT_WEB},
    {"HYD", TS_FORMAT_BIN},
};

constexpr std::string_view GAP_WORDS[] = {"ORIGINAL", "IGNORE", "REPLACE", "INTERPOLATION",
                                          "CANCEL"};

std::string_view comment_mark(int32_t code) {
  switch (code) {
    case TS_FORMAT_UVF: return "$";
    case TS_FORMAT_ZRX: return "##";
    case TS_FORMAT_STAR_COMMENT: return "*";
    case TS_FORMAT_IGN: return "=";
    case TS_FORMAT_IGQ: return " ";
    default: return "#";
  }
}

}  // namespace

TsConstantsState& ts_constants_state() { return g_ts; }
void ts_constants_reset() { g_ts = TsConstantsState{}; }

int32_t TS_FILETYPE_CODE(std::string_view keyword) {
  const std::string_view k = trim_right_blanks(keyword);
  for (const Keyword& w : KEYWORDS)
    if (w.word == k) return w.code;
  return TS_FORMAT_NONE;
}

bool TS_COMMENT_MARK(std::string_view czeile, int32_t code) {
  const std::string_view mark = comment_mark(code);
  // The first characters of the line, a short line padded with blanks.
  char head[2] = {' ', ' '};
  for (size_t i = 0; i < mark.size() && i < czeile.size(); ++i) head[i] = czeile[i];
  char want[2] = {' ', ' '};
  STR_UPPER(std::string_view(head, mark.size()), std::span<char>(head, mark.size()));
  STR_UPPER(mark, std::span<char>(want, mark.size()));
  return std::string_view(head, mark.size()) == std::string_view(want, mark.size());
}

bool TS_IS_COMMENT(std::string_view czeile, int32_t code) {
  if (code == TS_FORMAT_ZRX) return !czeile.empty() && czeile[0] == '#';
  return TS_COMMENT_MARK(czeile, code);
}

void TS_SET_DECIMALS(int32_t n) {
  if (n >= 0) g_ts.decimals = n;
}

int32_t TS_VALUE_BYTES(int32_t n, int32_t value_type) {
  int64_t per_value = 0;
  switch (value_type) {
    case 1:
    case 2: per_value = 4; break;
    case 3: per_value = 8; break;
    case 4: per_value = 1; break;
    default: return 0;
  }
  if (n < 0) return 0;
  const int64_t bytes = 8 + per_value * n;
  return bytes > INT32_MAX ? 0 : static_cast<int32_t>(bytes);
}

void TS_CLEARSTATE() {
  g_ts.file_value64 = 0;
  g_ts.file_int = 0;
  g_ts.file_decimals = 0;
  g_ts.file_value16 = 0;
}

int32_t TS_GAP_MODE(std::string_view keyword) {
  const std::string_view k = trim_right_blanks(keyword);
  for (int32_t code = GAP_MODE_ORIGINAL; code <= GAP_MODE_CANCEL; ++code)
    if (GAP_WORDS[code] == k) return code;
  return -1;
}

bool TS_GAP_MODE_OK(int16_t code) { return code >= GAP_MODE_ORIGINAL && code <= GAP_MODE_CANCEL; }

void ts_ints_to_record6(int32_t i1, int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6, IntRecord6& record) {
  record = {i1, i2, i3, i4, i5, i6};
}

void ts_record6_to_ints(const IntRecord6& record, int32_t& i1, int32_t& i2, int32_t& i3, int32_t& i4, int32_t& i5,
                        int32_t& i6) {
  i1 = record[0], i2 = record[1], i3 = record[2], i4 = record[3], i5 = record[4], i6 = record[5];
}

}  // namespace qx
