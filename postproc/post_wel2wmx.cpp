/*
 * Writes one text file made of a maxima-style heading, a row of column keys, the detail head and a
 * block of quantiles for each fitted column. The result file is used in turns on POST_UNIT_1, for
 * the record range, the first line, the column keys and the fits, while the output stays open on
 * POST_UNIT_2. Both file names come from the shared post-processing state, so the setter has to
 * run before the calculation.
 */
#include "postproc/post_wel2wmx.h"

#include <new>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "postproc/post_extreme.h"
#include "timeseries/result_reader.h"

namespace qx {
namespace {

// The first line of a text result file, or an empty one.
std::string first_line(std::string_view input) {
  std::string line;
  if (FILE_HEADER_PEEK(POST_UNIT_1, input, true) != 0) return line;
  if (FILE_OPEN_TEXT(POST_UNIT_1, input, 1) < 0) return line;
  if (!unit_read_line(POST_UNIT_1, line)) line.clear();
  FILE_CLOSE(POST_UNIT_1);
  return line;
}

}  // namespace

void post_set_wel2wmx_output(std::string_view name) { post_state().wel2wmx_output = name; }

int32_t POST_CALC_WEL2WMX() {
  PostState& s = post_state();
  post_console("Start processing CALC_WEL2WMX ...", 1);
  const std::string input(trim_right_blanks(s.Inputfile.view()));
  auto finish = [&](int32_t r) {
    FILE_CLOSE(POST_UNIT_2);
    FILE_CLOSE(POST_UNIT_1);
    post_console("Finished CALC_EXTREM", 1);
    return r;
  };
  auto element_error = [&](int32_t r) {
    post_console("Error - Last element: " + std::string(s.current_key.view()));
    return finish(r);
  };
  if (s.wel2wmx_output.empty()) return element_error(FILE_RC_CANNOT_OPEN);
  // The record range before the output takes its unit: the reader reads the
  // description on the unit after the result file's.
  int32_t first = 0, last = 0;
  const int32_t range = WEL_READSERIES_RANGE(POST_UNIT_1, input, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
  const std::string head = first_line(input);
  if (FILE_OPEN_TEXT(POST_UNIT_2, s.wel2wmx_output.view(), 3) < 0) return element_error(FILE_RC_CANNOT_OPEN);

  std::vector<FixedText<8>> keys;
  wel_column_list(POST_UNIT_1, input, keys);
  std::vector<FixedText<15>> POST_CVAL_ALLOC;
  try {
    // Room for all keys is taken here, where a failed allocation can still be turned into a result
    // code; the loop below then appends without growing the vector.
    POST_CVAL_ALLOC.reserve(keys.size());
  } catch (const std::bad_alloc&) {
    return element_error(POST_RC_NO_MEMORY);
  }
  for (const FixedText<8>& k : keys) {
    unit_write_line(POST_UNIT_2, post_search_line(k.view()));
    post_console("Searching element: " + std::string(k.view()));
    POST_CVAL_ALLOC.emplace_back(k.view());
  }
  unit_write_line(POST_UNIT_2, post_search_line(""));
  post_console("Searching element: ");

  post_console("Preparing calculation ...", 1);
  // The result file's first line as that of a maxima file.
  std::string marker = head;
  // Padding to five characters keeps positions 1 to 4 valid for a short or empty first line: "*ABC
  // x" becomes "*WMX;x", an empty line " WMX;".
  if (marker.size() < 5) marker.resize(5, ' ');
  marker.replace(1, 3, "WMX");
  marker[4] = ';';
  unit_write_line(POST_UNIT_2, " " + marker);
  std::string row = ";      Datum_Zeit";
  for (const FixedText<15>& k : POST_CVAL_ALLOC) {
    const std::string_view key = k.view();
    row += ';';
    // The keys stem from 8-character texts, so the number of blanks cannot go below zero; a key of
    // 3 characters gets 12.
    row.append(15 - key.size(), ' ');
    row += key;
  }
  unit_write_line(POST_UNIT_2, row);
  post_write_detail_head(POST_UNIT_2, input, keys);
  // Without rows the run ends here with the reader's code, and the output keeps its heads but has
  // no blocks.
  if (range <= 0) return finish(range);

  const int32_t result = post_fit_columns(input, keys, first, last, range, [&](size_t p, const PostColumnFit& fit) {
    post_write_detail_block(POST_UNIT_2, keys[p].view(), fit);
  });
  return finish(result);
}

}  // namespace qx
