/*
 * Cuts daily series out of the matrix held in MergeModuleState and writes them as binary files.
 * The text header of the row or column gives the start date, and each further value is dated one
 * day later. Row and Col of the job choose between one row, one column and one file per row. The
 * input's header and matrix must have been read before, since counts, types, headers and cells
 * come from there.
 */
#include "tasks/merge/merge_bin_writer.h"

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "core/settings_file.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

enum class Sel { row, col, whole };

bool header_type_ok(std::string_view t, Sel sel) {
  // Only a text header can carry a start date, so number types are refused. sel changes the
  // wording of the message, not the result.
  t = trim_right_blanks(t);
  if (t == "STRING" || t == "DATE") return true;
  if (t == "INT" || t == "SNGL")
    merge_error(sel == Sel::row ? "Invalid date type for date Orvel Binary file!"
                                : "Invalid date type for Orvel Binary file!");
  else
    merge_error("Invalid date Type for Orvel Binary file!");
  return false;
}

bool value_type_ok(std::string_view t, Sel sel) {
  t = trim_right_blanks(t);
  if (t == "INT" || t == "SNGL") return true;
  if (t == "STRING" || t == "DATE")
    merge_error(sel == Sel::col ? "Invalid value type for date Orvel Binary file!"
                                : "Invalid value type for Orvel Binary file!");
  else
    merge_error("Invalid value Type for Orvel Binary file!");
  return false;
}

// The date of a German header DD.MM.YYYY HH:MM (seconds dropped); the error
// value when it gives none.
DATE_VALUE header_date(std::string_view header) {
  std::string h(trim_right_blanks(header));
  // Cuts off the seconds and pads short headers, so that positions up to 15 exist for the tests
  // below.
  h.resize(16, ' ');
  if (h[11] == ' ' && h[12] == ' ') h[11] = h[12] = '0';
  if (h[14] == ' ' && h[15] == ' ') h[14] = h[15] = '0';
  // Needs the zeros set two steps earlier. "01.02.2020" is padded, gets 00 for hour and minute,
  // and here its colon, which makes "01.02.2020 00:00".
  if (h[10] == ' ' && h[13] == ' ' && h[11] == '0') h[13] = ':';
  char intern[14];
  DATE_GER2INTERN(h, MutableText(intern, 14));
  // The buffer has no terminating zero, so its length is given.
  return DATE_TEXT2R8(std::string_view(intern, 14));
}

}  // namespace

bool TMERG_PROCESS_WRITEBIN(MergeJob& job, int32_t k) {
  MergeModuleState& s = merge_state();
  if (s.M_I4ALLOC[k - 1] == -1) return true;
  Sel sel;
  int32_t count = 0;
  // count is the length of one series: a row has CountCol values, a column CountRow. With both Row
  // and Col above 0 there is no series, and the function returns success without writing.
  if (job.Row >= 1 && job.Col == 0) sel = Sel::row, count = job.CountCol;
  else if (job.Row == 0 && job.Col >= 1) sel = Sel::col, count = job.CountRow;
  else if (job.Row == 0 && job.Col == 0) sel = Sel::whole, count = job.CountCol;
  else return true;
  std::vector<double> dates(static_cast<size_t>(std::max(count, 0)));
  std::vector<float> values(dates.size());
  const int32_t series = sel == Sel::whole ? job.CountRow : 1;
  const std::string output(job.Output.view());
  // The files are written one after the other, so when row 3 fails, those of rows 1 and 2 are
  // already there.
  for (int32_t r = 1; r <= series; ++r) {
    const int32_t row = sel == Sel::whole ? r : job.Row;
    std::string header;
    if (sel == Sel::col) {
      if (!header_type_ok(job.ColHeaderType.view(), sel)) return false;
      const size_t c = static_cast<size_t>(job.Col - 1);
      header = c < s.M_CHEADCOL.size() ? s.M_CHEADCOL[c] : std::string();
    } else {
      if (!header_type_ok(job.RowHeaderType.view(), sel)) return false;
      const size_t x = static_cast<size_t>(row - 1);
      header = x < s.M_CHEADROW.size() ? s.M_CHEADROW[x] : std::string();
    }
    const DATE_VALUE start = header_date(header);
    for (int32_t v = 1; v <= count; ++v) {
      if (!value_type_ok(job.MatrixValueType.view(), sel)) return false;
      const int32_t rr = sel == Sel::col ? v : row;
      const int32_t cc = sel == Sel::col ? job.Col : v;
      // A cell outside the array is written as the missing value, which keeps the dates of the
      // values after it right.
      float value = MISSING_VALUE;
      if (job.MatrixValueType.view() == "INT") {
        if (rr <= s.M_I4ERGXY2D.rows && cc <= s.M_I4ERGXY2D.cols) value = static_cast<float>(s.M_I4ERGXY2D.at(rr, cc));
      } else if (rr <= s.M_R4ERGXY2D.rows && cc <= s.M_R4ERGXY2D.cols) {
        value = s.M_R4ERGXY2D.at(rr, cc);
      }
      int32_t weekday = 0;
      // The first value gets the header's own date, the tenth the date nine days later.
      dates[static_cast<size_t>(v - 1)] = DATE_ADD(start, v - 1, "d", weekday);
      values[static_cast<size_t>(v - 1)] = value;
    }
    // Tested after the values, so that a wrong value type is named first.
    if (start == DATE_ERROR_VALUE) {
      merge_error("Invalid date \"" + std::string(trim_right_blanks(header)) + "\" for binary series file!");
      return false;
    }
    std::string name = output;
    if (sel == Sel::whole) {
      // The row number prefixes the file part of the name.
      const size_t slash = name.find_last_of("/\\");
      const size_t at = slash == std::string::npos ? 0 : slash + 1;
      // Row 2 of "out/res.bin" goes to "out/2.res.bin". name is a fresh copy of the output for
      // each row, so the prefixes do not pile up.
      name.insert(at, merge_int(r) + ".");
    }
    if (BIN_WRITESERIES(s.output_unit, name, false, count, dates, values) < 0) {
      merge_error("Error while writing binary series file \"" + name + "\"!");
      return false;
    }
  }
  return true;
}

}  // namespace qx
