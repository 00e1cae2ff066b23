#include "postproc/post_convert.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_replace.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "timeseries/result_reader.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

constexpr std::string_view kConvertSection = "ZRE_CONVERT";
constexpr int32_t kMaxHeaderLines = 100;
constexpr float kFactorTolerance = 1e-6f;
// The values kept for the calls still to come: about 256 MB.
constexpr size_t kMaxCachedValues = size_t{64} * 1024 * 1024;

// A column key as the result-file reader compares it.
std::string reader_key(std::string_view key) {
  std::string k(trim_right_blanks(key));
  for (char& ch : k) ch = ascii_upper(ch);
  return k;
}

// Reads the record range of the result file and, in one pass, the columns
// of the sections from `from` on, as many as the cache holds. The range's
// number of values (below 1: nothing kept).
int32_t fill_cache(int32_t pop_unit, std::string_view pop, std::string_view input, int32_t from) {
  PostState& s = post_state();
  PostConvertCache& cc = s.convert_cache;
  post_convert_release();
  int32_t first = 0, last = 0;
  const int32_t range = WEL_READSERIES_RANGE(POST_UNIT_2, input, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
  if (range < 1) return range;
  const size_t rows = static_cast<size_t>(range);
  const size_t most = std::max(kMaxCachedValues / rows, size_t{1});
  // A section takes a line of the file at least: no more sections than lines.
  const int64_t sections = static_cast<int64_t>(unit_line_count(pop_unit));
  std::vector<std::string> keys;
  int32_t k = from;
  for (; k <= s.conversion_count && keys.size() < most && k - from <= sections; ++k) {
    Text512 section, key;
    STR_NAME_NUMBER(kConvertSection, k, section);
    int32_t status = 0;
    INI_GET_STRING(pop_unit, pop, section.view(), "Quelix_Kng", " ", key, status);
    // The call of a section without a key fails, and no later call comes.
    if (status < 0 || key.empty()) break;
    const std::string rk = reader_key(key.view());
    if (rk.find('_') == std::string::npos) continue;
    if (std::find(keys.begin(), keys.end(), rk) == keys.end()) keys.push_back(rk);
  }
  cc.input = input;
  cc.first = first;
  cc.last = last;
  cc.range = range;
  cc.last_section = k - 1;
  // A key that the reader rejects is left out and read by its own call,
  // which then fails as it would alone.
  while (!keys.empty()) {
    try {
      cc.dates.assign(rows, 0.0);
      cc.values.assign(rows * keys.size(), 0.0f);
    } catch (const std::bad_alloc&) {
      cc.dates = {};
      cc.values = {};
      keys.clear();
      break;
    }
    int32_t failed = -1;
    const int32_t stored = wel_read_columns(POST_UNIT_2, input, keys, first, last, range, cc.dates, cc.values, {},
                                            {}, &failed);
    if (stored > 0) {
      cc.stored = stored;
      break;
    }
    if (failed < 0 || static_cast<size_t>(failed) >= keys.size()) {
      keys.clear();
      break;
    }
    keys.erase(keys.begin() + failed);
  }
  if (keys.empty()) {
    cc.dates = {};
    cc.values = {};
  }
  cc.keys = std::move(keys);
  cc.filled = true;
  return range;
}

}  // namespace

void post_convert_release() { post_state().convert_cache = PostConvertCache{}; }

int32_t POST_ZRE_CONVERT(int32_t counter, int32_t& run_state) {
  PostState& s = post_state();
  PostConvertSettings& c = s.convert;
  run_state = POST_RUNSTATE_RUNNING;
  if (counter < 1 || counter > s.conversion_count) {
    post_convert_release();
    return 0;
  }
  post_console("Start processing ZRE_CONVERT ...", 1);
  const std::string pop(trim_right_blanks(s.pop_file.view()));
  const std::string input(trim_right_blanks(s.Inputfile.view()));
  int32_t pop_unit = POST_UNIT_1;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(POST_UNIT_3);
    FILE_CLOSE(POST_UNIT_1);
    FILE_CLOSE(POST_UNIT_2);
    if (r <= 0) post_convert_release();
    return r;
  };
  auto element_error = [&](int32_t r) {
    post_console("Error - with Element: " + std::string(c.key.view()));
    return finish(r);
  };

  if (const std::optional<int32_t> open = unit_of_file(pop))
    pop_unit = *open;
  else if (FILE_OPEN_TEXT(pop_unit, pop, 1) < 0)
    return element_error(FILE_RC_CANNOT_OPEN);
  Text512 section;
  STR_NAME_NUMBER(kConvertSection, counter, section);
  int32_t status = 0;
  auto text_key = [&](std::string_view key, Text512& value) {
    INI_GET_STRING(pop_unit, pop, section.view(), key, " ", value, status);
    return status >= 0 && !value.empty();
  };
  if (!text_key("Quelix_Kng", c.key)) return element_error(FILE_RC_LOOKUP_FAILED);
  post_console("Processing element: " + std::string(c.key.view()));
  if (!text_key("Quelix_Descript", c.description) || !text_key("Outputfile", c.output))
    return element_error(FILE_RC_LOOKUP_FAILED);

  // The format: a word gives its code; without one the code of the element
  // before stays; a code below 1 is looked for in ExportType.
  Text512 word;
  INI_GET_STRING(pop_unit, pop, section.view(), "ExportKng", " ", word, status);
  if (status < 0) return element_error(FILE_RC_LOOKUP_FAILED);
  if (!word.empty()) {
    c.format_word = word.view();
    c.code = TS_FILETYPE_CODE(word.view());
  }
  if (c.code < 1) {
    const int32_t code = INI_GET_INT(pop_unit, pop, section.view(), "ExportType", 0, status);
    if (status < 0 || code < 1) return element_error(FILE_RC_LOOKUP_FAILED);
    c.code = code;
  }
  c.factor = INI_GET_REAL(pop_unit, pop, section.view(), "Factor", 1.0f, status);
  c.header_count = INI_GET_INT(pop_unit, pop, section.view(), "HeaderLines", 0, status);
  if (status < 0 || c.header_count < 0 || c.header_count > kMaxHeaderLines)
    return element_error(FILE_RC_LOOKUP_FAILED);
  // The header lines follow the HeaderLines line; a file that ends before
  // them fails the element.
  c.CZEILENARR.clear();
  std::string line;
  for (int32_t i = 0; i < c.header_count; ++i) {
    if (!unit_read_line(pop_unit, line)) return element_error(FILE_RC_LOOKUP_FAILED);
    c.CZEILENARR.emplace_back(line);
  }

  // The series: from the columns kept for this call, else read alone.
  PostConvertCache& cc = s.convert_cache;
  if (!cc.filled || cc.input.view() != input || counter > cc.last_section) {
    const int32_t range = fill_cache(pop_unit, pop, input, counter);
    if (range < 1) return finish(0);
  }
  c.first = cc.first;
  c.last = cc.last;
  c.count = cc.range;
  const size_t rows = static_cast<size_t>(c.count);
  if (!post_alloc_work(rows, rows)) return finish(0);
  const std::span<DATE_VALUE> dates(s.POST_R8DATE_ALLOC);
  const std::span<float> values(s.POST_R4VAL_ALLOC);
  int32_t stored = 0;
  const std::string rk = reader_key(c.key.view());
  const auto kept = std::find(cc.keys.begin(), cc.keys.end(), rk);
  if (kept != cc.keys.end()) {
    const size_t k = static_cast<size_t>(kept - cc.keys.begin());
    stored = cc.stored;
    std::copy_n(cc.dates.begin(), rows, dates.begin());
    std::copy_n(cc.values.begin() + static_cast<std::ptrdiff_t>(k * rows), rows, values.begin());
  } else {
    stored = WEL_READSERIES(POST_UNIT_2, input, c.key.view(), c.first, c.last, c.count, dates, values);
  }
  if (stored < 1) return element_error(FILE_RC_LOOKUP_FAILED);

  if (std::fabs(c.factor - 1.0f) > kFactorTolerance) {
    for (size_t i = 0; i < static_cast<size_t>(stored); ++i) values[i] *= c.factor;
  }
  const PostStepOps& ops = s.ops;
  if (!ops.ZRE_EXPORT_WRITE) {
    post_console("The export writer is not available in this program.");
    return element_error(POST_RC_EXPORT_FAILED);
  }
  if (FILE_OPEN_TEXT(POST_UNIT_3, c.output.view(), 3) < 0) return element_error(FILE_RC_CANNOT_OPEN);
  for (const Text512& header : c.CZEILENARR) unit_write_line(POST_UNIT_3, header.view());
  // Rows without a valid date store nothing: the series is what was stored.
  int32_t last = stored;
  const size_t n = static_cast<size_t>(stored);
  // A file the writer could not complete is not left behind.
  if (ops.ZRE_EXPORT_WRITE(1, last, POST_UNIT_3, c.code, stored, dates.first(n), values.first(n)) < 1) {
    FILE_CLOSE(POST_UNIT_3);
    FILE_DELETE(c.output.view());
    return element_error(POST_RC_EXPORT_FAILED);
  }
  FILE_CLOSE(POST_UNIT_3);
  if (counter >= s.conversion_count) {
    post_console("Finished ZRE_CONVERT", 1);
    run_state = POST_RUNSTATE_FINISHED;
  }
  return finish(counter);
}

}  // namespace qx
