#include "postproc/post_extreme.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "stats/stat_extreme.h"
#include "stats/stat_names.h"
#include "timeseries/result_reader.h"

namespace qx {
namespace {

constexpr std::string_view kExtremeSection = "STAT_EXTREM";
constexpr int32_t kDistributions = 12;
// The values of one pass over the result file: about 256 MB.
constexpr size_t kMaxBlockValues = size_t{64} * 1024 * 1024;
constexpr float kFitTolerance = 1e-6f;

// A text in w columns: right-aligned when shorter, its first w characters
// when longer.
void put_text_right(std::string& out, std::string_view s, size_t w) {
  if (s.size() >= w) {
    out.append(s.substr(0, w));
    return;
  }
  out.append(w - s.size(), ' ');
  out.append(s);
}

// "Count=" and the count in four columns, from column 1.
std::string count_line(int32_t count) {
  std::string line = "Count=";
  put_I(line, count, 4);
  return line;
}

// The header row of both files: the column heading " x " in 15 columns and
// per return period ";" and its nearest integer in ten columns.
std::string header_row() {
  std::string line = " ";
  put_text_right(line, "        x      ", 15);
  for (float t : POST_TN) {
    line += ';';
    put_I(line, static_cast<int64_t>(std::lround(t)), 10);
  }
  return line;
}

// The twelve quantiles of distribution id: ";" and F10.3 each.
void put_quantiles(std::string& line, const PostColumnFit& fit, int32_t id) {
  const size_t base = static_cast<size_t>(id - 1) * (POST_NTN + 1);
  for (size_t t = 0; t < static_cast<size_t>(POST_NTN); ++t) {
    line += ';';
    put_F(line, fit.RRESULT[base + t], 10, 3);
  }
}

std::string dist_name(int32_t id) { return std::string(stat_dist_name_text(id)); }

// The summary's selection of a key: its prefix (when ElementType is given),
// then the outlet digit third from the end of the trimmed key.
bool summary_selects(std::string_view key) {
  const PostState& s = post_state();
  const std::string_view prefix = trim_right_blanks(s.POST_CELEMENTTYPE.view());
  key = trim_right_blanks(key);
  if (!prefix.empty() && (key.size() < prefix.size() || key.substr(0, prefix.size()) != prefix)) return false;
  if (key.size() < 3) return false;
  const char digit = key[key.size() - 3];
  return digit >= '0' && digit <= '9' && digit - '0' == s.Outlet;
}

}  // namespace

int32_t POST_READ_STAT_EXTREM(int32_t unit, std::string_view file_name, bool already_open) {
  PostState& s = post_state();
  if (!already_open && FILE_OPEN_TEXT(unit, file_name, 1) < 0) return FILE_RC_CANNOT_OPEN;
  int32_t result = 1;
  const std::pair<std::string_view, Text512*> keys[] = {{"Inputfile", &s.Inputfile},
                                                        {"OutputfileDetail", &s.OutputfileDetail},
                                                        {"OutputfileSum", &s.OutputfileSum},
                                                        {"ElementType", &s.POST_CELEMENTTYPE},
                                                        {"StatFunction", &s.StatFunction}};
  for (const auto& [key, kept] : keys) {
    Text512 value;
    if (INI_FIND_KEY(unit, file_name, kExtremeSection, key, " ", value) < 0) {
      result = FILE_RC_LOOKUP_FAILED;
      break;
    }
    if (!value.empty()) *kept = value.view();
  }
  if (result == 1) {
    int32_t status = 0;
    const int32_t outlet = INI_GET_INT(unit, file_name, kExtremeSection, "Outlet", 1, status);
    if (status < 0 || outlet < 1)
      result = FILE_RC_LOOKUP_FAILED;
    else
      s.Outlet = outlet;
  }
  if (!already_open) FILE_CLOSE(unit);
  return result;
}

std::string post_search_line(std::string_view key) {
  std::string line = " ";
  line += FixedText<15>(key).full();
  return line;
}

void post_write_detail_head(int32_t unit, std::string_view input, std::span<const FixedText<8>> keys) {
  unit_write_line(unit, " [SETTINGS]");
  unit_write_line(unit, " Inputfile=" + std::string(trim_right_blanks(input)));
  unit_write_line(unit, "");
  unit_write_line(unit, " [FUNCTIONS]");
  unit_write_line(unit, count_line(kDistributions));
  for (int32_t id = 1; id <= kDistributions; ++id) unit_write_line(unit, dist_name(id));
  unit_write_line(unit, "");
  unit_write_line(unit, " [TN]");
  unit_write_line(unit, count_line(POST_NTN));
  for (float t : POST_TN) {
    std::string line;
    put_F(line, t, 8, 0);
    unit_write_line(unit, line);
  }
  unit_write_line(unit, "");
  unit_write_line(unit, " [SYSTEMSTATE]");
  unit_write_line(unit, count_line(static_cast<int32_t>(keys.size()) + 1));
  unit_write_line(unit, "");
  for (const FixedText<8>& k : keys) unit_write_line(unit, k.view());
  unit_write_line(unit, "");
  unit_write_line(unit, "  Kennung_Zustand; Wiederkehrintervalle Tn [a]");
  unit_write_line(unit, header_row());
  unit_write_line(unit, "");
}

void post_write_detail_block(int32_t unit, std::string_view key, const PostColumnFit& fit) {
  unit_write_line(unit, "");
  unit_write_line(unit, " [" + std::string(trim_right_blanks(key)) + "]");
  const int32_t fitted = static_cast<int32_t>(
      std::count_if(fit.IPROBFUNCTIONCALC.begin(), fit.IPROBFUNCTIONCALC.end(), [](int16_t f) { return f > 0; }));
  unit_write_line(unit, count_line(fitted));
  std::string line;
  for (int32_t id = 1; id <= kDistributions; ++id) {
    if (fit.IPROBFUNCTIONCALC[static_cast<size_t>(id - 1)] <= 0) continue;
    line.assign(" ");
    put_text_right(line, dist_name(id), 15);
    put_quantiles(line, fit, id);
    unit_write_line(unit, line);
  }
}

int32_t post_fit_columns(std::string_view input, std::span<const FixedText<8>> keys, int32_t first, int32_t last,
                         int32_t n, const std::function<void(size_t p, const PostColumnFit& fit)>& done) {
  PostState& s = post_state();
  const size_t count = keys.size();
  if (count == 0) return 0;
  const size_t rows = static_cast<size_t>(std::max(n, 1));
  const size_t block = std::clamp(kMaxBlockValues / rows, size_t{1}, count);
  if (!post_alloc_work(rows, rows * block)) return 0;
  const std::span<DATE_VALUE> dates(s.POST_R8DATE_ALLOC);
  const std::span<float> values(s.POST_R4VAL_ALLOC);
  std::vector<std::string> names(block);
  std::vector<float> minima(block), maxima(block);
  const std::array<int16_t, kDistributions> requested = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  PostColumnFit fit;
  for (size_t p0 = 0; p0 < count; p0 += block) {
    const size_t b = std::min(block, count - p0);
    for (size_t j = 0; j < b; ++j) names[j] = keys[p0 + j].view();
    const int32_t stored =
        wel_read_columns(POST_UNIT_1, input, std::span<const std::string>(names).first(b), first, last, n, dates,
                         values.first(rows * b), std::span<float>(minima).first(b), std::span<float>(maxima).first(b));
    // A block that cannot be read is read column by column, so that the
    // columns before the failing one are evaluated.
    const bool one_by_one = stored <= 0;
    for (size_t j = 0; j < b; ++j) {
      const size_t p = p0 + j;
      s.current_key = keys[p];
      fit.RRESULT.fill(0.0f);
      post_console("Processing element: " + std::string(keys[p].view()));
      const std::span<float> column = values.subspan(j * rows, rows);
      int32_t m = stored;
      float mn = minima[j], mx = maxima[j];
      if (one_by_one) {
        m = WEL_READSERIES(POST_UNIT_1, input, keys[p].view(), first, last, n, dates, column, &mn, &mx);
        if (m <= 0) return m;
      }
      if (std::fabs(mx) > kFitTolerance && std::fabs(mx - mn) > kFitTolerance) {
        const int32_t rc = STAT_EXTREM_CALC(kDistributions, requested, 0, 1.0f, POST_NTN, POST_TN, m, 0,
                                            column.first(static_cast<size_t>(m)), fit.IPROBFUNCTIONCALC,
                                            POST_NRESULT, fit.RRESULT);
        if (rc < 1) return rc;
      }
      done(p, fit);
      fit.IPROBFUNCTIONCALC.fill(0);
    }
  }
  return static_cast<int32_t>(count);
}

int32_t POST_CALC_EXTREM() {
  PostState& s = post_state();
  post_console("Start processing CALC_EXTREM ...", 1);
  const std::string input(trim_right_blanks(s.Inputfile.view()));
  std::string function;
  if (!s.StatFunction.empty()) {
    for (char c : s.StatFunction.view()) function += ascii_upper(c);
  }
  int32_t result = 0;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(POST_UNIT_2);
    FILE_CLOSE(POST_UNIT_3);
    FILE_CLOSE(POST_UNIT_1);
    post_console("Finished CALC_EXTREM", 1);
    return r;
  };
  auto cannot_open = [&]() {
    post_console("Error - Last element: " + std::string(s.current_key.view()));
    return finish(FILE_RC_CANNOT_OPEN);
  };
  if (s.OutputfileDetail.empty() || s.OutputfileSum.empty()) return cannot_open();
  // The record range is asked for before the output files take their units:
  // the reader reads the description on the unit after the result file's.
  int32_t first = 0, last = 0;
  const int32_t range = WEL_READSERIES_RANGE(POST_UNIT_1, input, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
  if (FILE_OPEN_TEXT(POST_UNIT_2, s.OutputfileDetail.view(), 3) < 0 ||
      FILE_OPEN_TEXT(POST_UNIT_3, s.OutputfileSum.view(), 3) < 0)
    return cannot_open();

  post_console("Searchung elements ...", 1);
  std::vector<FixedText<8>> keys;
  wel_column_list(POST_UNIT_1, input, keys);
  for (const FixedText<8>& k : keys) {
    unit_write_line(POST_UNIT_2, post_search_line(k.view()));
    post_console("Searching element: " + std::string(k.view()));
  }
  unit_write_line(POST_UNIT_2, post_search_line(""));
  post_console("Searching element: ");

  post_console("Preparing calculation ...", 1);
  post_write_detail_head(POST_UNIT_2, input, keys);
  unit_write_line(POST_UNIT_3, "  Kennung_Zustand; Verteilung; Wiederkehrintervalle Tn [a]");
  unit_write_line(POST_UNIT_3, header_row());
  unit_write_line(POST_UNIT_3, "");
  if (range <= 0) return finish(range);

  post_console("Start processing elements...", 1);
  std::string line;
  result = post_fit_columns(input, keys, first, last, range, [&](size_t p, const PostColumnFit& fit) {
    const std::string_view key = keys[p].view();
    post_write_detail_block(POST_UNIT_2, key, fit);
    if (!summary_selects(key)) return;
    for (int32_t id = 1; id <= kDistributions; ++id) {
      if (fit.IPROBFUNCTIONCALC[static_cast<size_t>(id - 1)] <= 0) continue;
      const std::string name = dist_name(id);
      if (!function.empty()) {
        std::string upper;
        for (char c : name) upper += ascii_upper(c);
        if (upper != function) continue;
      }
      line.assign(" ");
      put_text_right(line, key, 15);
      line += ';';
      put_text_right(line, name, 15);
      put_quantiles(line, fit, id);
      unit_write_line(POST_UNIT_3, line);
    }
  });
  return finish(result);
}

}  // namespace qx
