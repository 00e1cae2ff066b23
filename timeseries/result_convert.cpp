/*
 * Turns the text rows of a result file into a binary series file with fixed-length records, writes
 * the descriptive header for one series of such a result, and opens a binary file for direct
 * access by record. The text conversion writes under a work name and replaces the output only on
 * success. Its row buffers and the header being filled live in one module-wide state, so a later
 * call overwrites what an earlier one left there. Record 1 is kept apart from the data throughout:
 * rows are written from record 2 on, and the count of an opened file leaves the first record out.
 */
#include "timeseries/result_convert.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/raw_file_io.h"
#include "core/result_codes.h"
#include "core/system_states.h"
#include "core/text_items.h"
#include "core/text_search.h"
#include "core/text_clean.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/result_layout.h"
#include "timeseries/result_reader.h"

namespace qx {

namespace {

ResultConvertState g_result_convert;

// The work file beside the output, renamed onto it when complete.
constexpr std::string_view kWorkSuffix = ".new$";

// An empty result means there is no usable name; the callers test for it and return an error code
// before they open anything under that name.
std::string clean_name(std::string_view text) {
  Text512 out;
  if (STR_NO_CTRL(text, out) == 0) return {};
  return out.str();
}

// clear() alone keeps the capacity in the module state between calls, so shrink_to_fit() follows
// to ask for the memory back.
void free_work_arrays() {
  auto& s = result_convert_state();
  s.M_R4TMPARR.clear();
  s.M_R4TMPARR.shrink_to_fit();
  s.M_CARR.clear();
  s.M_CARR.shrink_to_fit();
}

// True when the heading's date cell, without leading blanks, reads "Datum_Zeit".
bool is_heading(std::string_view line) {
  if (!line.empty() && line[0] == '#') return false;
  std::string_view cell = trim_right_blanks(field_at(line, 2, WEL_DATE_CELL));
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  return cell == WEL_HEADING_WORD;
}

// The value of a raw cell: the missing value for an overflowed cell ("*")
// and for one that is no number; a blank cell reads 0.
float cell_value(std::string_view cell) {
  if (!cell.empty() && cell[0] == '*') return MISSING_VALUE;
  float v = 0.0f;
  if (read_F(cell, 0, v) != EDIT_OK) return MISSING_VALUE;
  return v;
}

// The interpretation of a series by the series type of its state.
std::string_view interpretation_of(std::string_view tstype) {
  // The comparison is exact apart from trailing blanks, so an empty or unknown type ends up as
  // "INTERPOL".
  const std::string_view t = trim_right_blanks(tstype);
  if (t == "NIE" || t == "ETP" || t == "BODEN") return "SUMDT";
  if (t == "QQQ") return "BLOCKR";
  return "INTERPOL";
}

}  // namespace

ResultConvertState& result_convert_state() { return g_result_convert; }
void result_convert_reset() { g_result_convert = ResultConvertState{}; }

// Converts every dated row and returns the number of records written, or an error code. The
// columns are listed first because their number fixes the record length. The checks run before the
// work file is created, so a refused call leaves an existing output untouched.
int32_t WEL_TEXT2BIN(int32_t unit_in, std::string_view name_in, int32_t unit_out, std::string_view name_out) {
  const std::string in = clean_name(name_in);
  const std::string out = clean_name(name_out);
  std::vector<FixedText<8>> keys;
  if (!in.empty()) wel_column_list(unit_in, in, keys);
  const size_t n = keys.size();

  bool binary = false;
  if (in.empty() || FILE_OPEN_EXISTING(unit_in, in, 1, &binary) < 0 || binary) {
    FILE_CLOSE(unit_in);
    return FILE_RC_CANNOT_OPEN;
  }
  const int64_t recl64 = wbl_record_length(static_cast<int64_t>(n), 4);
  // The output must not be open on any unit and unit_out must be free, since the work file is
  // later renamed onto that name.
  if (out.empty() || unit_of_file(out) || unit_is_connected(unit_out) || recl64 > INT32_MAX) {
    FILE_CLOSE(unit_in);
    return FILE_RC_WRITE_FAILED;
  }
  const int32_t recl = static_cast<int32_t>(recl64);
  const std::string work = out + std::string(kWorkSuffix);
  if (FILE_OPEN_UNIT(unit_out, work, 3, 2, 2, true, recl) < 0) {
    FILE_CLOSE(unit_in);
    FILE_DELETE(work);
    return FILE_RC_WRITE_FAILED;
  }
  // Every return from here closes the input and either renames the work file
  // onto the output or removes it.
  auto finish = [&](int32_t code) {
    // The sign of the code decides between renaming and removing. A failed rename turns a success
    // into FILE_RC_WRITE_FAILED, while an earlier error code is passed on unchanged.
    FILE_CLOSE(unit_in);
    free_work_arrays();
    const int32_t rc = bin_replace_commit(unit_out, out, code >= 0);
    return code >= 0 && rc < 0 ? FILE_RC_WRITE_FAILED : code;
  };

  auto& st = result_convert_state();
  std::string record;
  try {
    // All buffers get their size once, before the first row, so a lack of memory ends the call
    // through finish() and the row loop needs no allocation of its own for them.
    st.M_R4TMPARR.assign(n, 0.0f);
    st.M_CARR.assign(n, FixedText<15>());
    record.resize(static_cast<size_t>(recl));
  } catch (const std::bad_alloc&) {
    return finish(FILE_RC_NO_MEMORY);
  }

  std::string_view line;
  if (!unit_read_line_view(unit_in, line)) return finish(FILE_RC_SEARCH_READ);
  if (wel_first_line_kind(line) == 0) return finish(FILE_RC_BAD_ARGUMENT);
  bool heading = false;
  while (!heading && unit_read_line_view(unit_in, line)) heading = is_heading(line);
  if (!heading) return finish(WEL_RC_NO_HEADING);
  // The heading search has consumed lines, so the search for the first dated row starts again at
  // the top. It stops with that row still in `line`, which the conversion loop takes before it
  // reads any further.
  unit_rewind(unit_in);
  bool dated = false;
  while (!dated && unit_read_line_view(unit_in, line)) {
    dated = (line.empty() || line[0] != '#') && wel_row_date(line).has_value();
  }
  if (!dated) return finish(FILE_RC_WRITE_FAILED);

  // k counts the records written, part the continuation parts tried so far.
  int32_t k = 0;
  int32_t part = 0;
  Text512 part_name;
  for (bool have = true; have;) {
    // `line` holds the row to convert.
    if (line.empty() || line[0] != '#') {
      if (std::optional<DATE_VALUE> date = wel_row_date(line)) {
        for (size_t i = 0; i < n; ++i) {
          st.M_CARR[i] = field_at(line, wel_value_pos(i + 1), WEL_VALUE_CELL);
          st.M_R4TMPARR[i] = cell_value(field_at(line, wel_value_pos(i + 1), WEL_VALUE_CELL));
        }
        const double d = *date;
        // The record is the 8-byte date followed by one 4-byte value per column: with 3 columns
        // the values take bytes 8 to 19. With no columns only the date is stored.
        std::memcpy(record.data(), &d, 8);
        if (n > 0) std::memcpy(record.data() + 8, st.M_R4TMPARR.data(), n * 4);
        ++k;
        // k is already raised here, so the first row (k = 1) goes to record 2.
        if (unit_write_record(unit_out, static_cast<int64_t>(k) + 1, record) != UnitError::None)
          return finish(FILE_RC_WRITE_FAILED);
      }
    }
    have = unit_read_line_view(unit_in, line);
    // At the end of one part the next is opened on the same unit and reading goes on as if the
    // rows were continuous. A part that opens but yields no line is passed over; the loop ends at
    // the first part that cannot be opened, or after number 99.
    while (!have && part < 99 && WEL_OPENPART(unit_in, in, ++part, 0, part_name)) {
      have = unit_read_line_view(unit_in, line);
    }
  }
  return finish(k);
}

// Collects the header of one series from the info file and the system state tables, then returns
// the code of BININFO_WRITE. The key is split into element and state, and the state selects
// description, unit and series type.
int32_t WEL_CONVERT(int32_t unit_info, std::string_view result_name, int32_t unit_header,
                    std::string_view series_name, std::string_view key, std::optional<bool> close,
                    std::optional<bool> is_sidecar_name, std::optional<float> minimum,
                    std::optional<float> maximum) {
  // These texts stay in place when the key has no separator, and then appear in the header fields
  // built from them.
  Text512 element("no valid element"), state("no valid systemstate");
  for (std::string_view sep : {"_", "|"}) {
    // "_" is tried before "|", so a key holding both is split at the underscore. "A_B" gives
    // element "A" and state "B".
    if (key.find(sep) != std::string_view::npos) {
      element = STR_ITEM(key, sep, 1).view();
      state = STR_ITEM(key, sep, 2).view();
      break;
    }
  }
  const Text512 station = WELINFO_FIELD(unit_info, result_name, key, 3);
  const FixedText<19> from(WELINFO_FIELD(unit_info, result_name, WELINFO_KEY_FROM, 0, true).view());
  const FixedText<19> to(WELINFO_FIELD(unit_info, result_name, WELINFO_KEY_TO, 0, true).view());
  const Text512 step_text = WELINFO_FIELD(unit_info, result_name, WELINFO_KEY_STEP_MINUTES, 0, true);
  Text512 description, unit, tstype;
  SYSZUST_DESCRIPTION(state.view(), description);
  SYSZUST_UNIT(state.view(), unit);
  SYSZUST_TSTYPE(state.view(), tstype);

  // Every call starts from the defaults: nothing of an earlier series stays.
  BININFO& h = result_convert_state().header;
  BININFO_DEFAULTS(h);
  BININFO_SETREAL(h, "ErrorValue", MISSING_VALUE);
  BININFO_SETTEXT(h, "StartDate", from.view());
  BININFO_SETTEXT(h, "EndDate", to.view());
  int32_t step = 0;
  // A step that cannot be read or is negative leaves TimeStepMin at its default.
  if (read_I(step_text.full().substr(0, 100), step) == EDIT_OK && step >= 0) BININFO_SETINT(h, "TimeStepMin", step);
  // The two parts are joined with "|" whichever separator the key used: "A_B" becomes "A|B" here,
  // while the Key field keeps "A_B".
  BININFO_SETTEXT(h, "ExchangeId", std::string(element.view()) + "|" + std::string(state.view()));
  BININFO_SETTEXT(h, "Interpretation", interpretation_of(tstype.view()));
  BININFO_SETTEXT(h, "Description", std::string(station.view()) + ", " + std::string(element.view()) + ", " +
                                        std::string(description.view()));
  BININFO_SETTEXT(h, "Unit", unit.view());
  BININFO_SETTEXT(h, "Key", key);
  BININFO_SETTEXT(h, "Origin", "SIM");
  BININFO_SETTEXT(h, "Station", station.view());
  BININFO_SETTEXT(h, "TimeSeriesType", tstype.view());
  BININFO_SETTEXT(h, "Systemzustand", state.view());
  if (minimum) BININFO_SETREAL(h, "Min", *minimum);
  if (maximum) BININFO_SETREAL(h, "Max", *maximum);
  return BININFO_WRITE(unit_header, series_name, h, close, is_sidecar_name);
}

// The caller sets descriptor.columns beforehand, as the record length follows from it; a negative
// number counts as 0. Without `count` the call ends once the file is open, or with
// FILE_RC_ALREADY_OPEN if it was open before. With `count` the file is opened once more through
// FILE_OPEN_CHECKED and its size measured.
int32_t BIN_OPENDIRECT(int32_t unit, bool count, bool delete_file, BinDirect& descriptor, DATE_VALUE first_date,
                       DATE_VALUE last_date, std::string_view name) {
  descriptor.count = 0;
  descriptor.first_date = first_date;
  descriptor.last_date = last_date;
  const std::string nm = clean_name(name);
  const int64_t recl64 = wbl_record_length(std::max(descriptor.columns, 0), 4);
  if (nm.empty() || recl64 > INT32_MAX) return FILE_RC_CANNOT_OPEN;
  const int32_t recl = static_cast<int32_t>(recl64);
  const bool open = unit_of_file(nm).has_value();
  if (delete_file) FILE_DELETE(nm);
  if (!open) {
    if (FILE_OPEN_UNIT(unit, nm, 2, 2, 2, true, recl) < 0) return FILE_RC_CANNOT_OPEN;
    if (!count) return FILE_RC_OK;
  } else if (!count) {
    return FILE_RC_ALREADY_OPEN;
  }
  if (FILE_OPEN_CHECKED(unit, nm, 1, true) < 0) return FILE_RC_CANNOT_OPEN;
  // With records of 20 bytes, a file of 100 bytes gives (100 - 20) / 20 = 4; an incomplete record
  // at the end is not counted. A file no longer than its first record puts FILE_RC_NO_DATA into
  // the count while the call still returns FILE_RC_OK, so callers have to look at both.
  const int64_t size = unit_file_size(unit);
  // Records counted by the file's own record length.
  descriptor.count = size <= recl ? FILE_RC_NO_DATA
                                  : static_cast<int32_t>(std::min<int64_t>((size - recl) / recl, INT32_MAX));
  return FILE_RC_OK;
}

}  // namespace qx
