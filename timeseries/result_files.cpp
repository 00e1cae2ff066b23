/*
 * Turns the column values of each step into text rows or fixed-length binary records, and writes
 * the description file that goes with a series. The two step functions only choose the float or
 * double buffers; write_step adds the object's input buffer to its sums and calls write_record
 * once the record is full. Objects, project path and project name sit in one global state. Opening
 * an object fixes its column count and, for binary files, its record length; RESULT_START sizes
 * the buffers from these, so it has to run after the opens and before the first step.
 */
#include "timeseries/result_files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"

namespace qx {

// write_record copies the date and the values with memcpy and swaps no bytes, so the byte order of
// the machine becomes that of the file.
static_assert(std::endian::native == std::endian::little, "binary series records are little-endian");

namespace {

ResultState g_result;  // the module's one state, reached through result_state()

// The object number takes precedence and the unit is only the fallback: with number 0, or one
// beyond the list, the object is looked up by its unit. The result may be null, which write_step
// tests first.
RESULT* select_object(int32_t object, int32_t unit) {
  auto& list = result_state().RESULTCONT;
  if (object >= 1 && object <= static_cast<int32_t>(list.size())) return list[object - 1].get();
  return RESULT_FIND(unit);
}

bool open_text_for_writing(int32_t unit, std::string_view name) {
  UnitRequest props;
  props.status = UnitStatus::Unknown;
  props.action = UnitAction::Write;
  props.access = UnitAccess::Sequential;
  props.share = UnitShare::DenyWR;
  props.position = UnitPosition::Rewind;
  return unit_connect(unit, name, props) == UnitError::None;
}

// The record length comes first because the open needs it and write_record and alloc_values use it
// later: 3 columns of 4 bytes give 8 + 3 * 4 = 20 bytes. The old file is deleted before the open,
// so no records of an earlier run, perhaps of another length, remain behind the new ones.
bool open_binary_file(RESULT& obj, const std::string& name) {
  obj.IRECLEN = static_cast<int32_t>(wbl_record_length(obj.INVALUES, obj.IVALUEBYTES));
  FILE_DELETE(name);
  const int32_t rc = FILE_OPEN_UNIT(obj.IUNIT, name, 3, 2, 2, true, obj.IRECLEN);
  return rc >= 1 && unit_is_connected(obj.IUNIT);
}

// Compares the characters exactly and folds no case, so ".wel" does not match ".WEL". The length
// test has to come first, since the subtraction would wrap around for a text shorter than the
// tail.
bool ends_with_upper(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return s.substr(s.size() - tail.size()) == tail;
}

// Writes the record under way: the date and the means of the columns.
template <typename T>
void write_record(RESULT& obj, std::vector<T>& sums) {
  const int32_t n = obj.INVALUES;
  // A record of one step holds its sums as they are (a division by 1 leaves
  // every value as it is, and a record of one step keeps a missing value as
  // the value itself).
  if (obj.INPERRECORD > 1) {
    const T divisor = static_cast<T>(obj.INPERRECORD);
    for (int32_t j = 0; j < n; ++j) {
      // Once added to other values, a missing value can no longer be recognised in the sum, so the
      // flag set by write_step decides. Without a flag the mean is taken: 4 contributions with the
      // sum 10 give 2.5.
      if (obj.missing_in_record[j]) {
        sums[j] = static_cast<T>(MISSING_VALUE);
      } else {
        sums[j] = sums[j] / divisor;
      }
    }
  }
  bool written = true;
  if (obj.LBINARY) {
    // RESULT_START sets the number to 1, the header's record, so counting up before the write puts
    // the first dated record at 2.
    obj.IRECORD += 1;
    std::string& rec = obj.row;
    rec.resize(static_cast<size_t>(obj.IRECLEN));
    std::memcpy(rec.data(), &obj.R8AUSDATUM, 8);
    // The record was sized from IVALUEBYTES. Copying 8-byte sums into a record laid out for 4-byte
    // values would run past its end.
    if (sizeof(T) == static_cast<size_t>(obj.IVALUEBYTES)) {
      std::memcpy(rec.data() + 8, sums.data(), sizeof(T) * static_cast<size_t>(n));
    }
    written = unit_write_record(obj.IUNIT, obj.IRECORD, rec) == UnitError::None;
  } else {
    obj.IRECORD += 1;
    std::string& line = obj.row;
    const std::string_view date = obj.CAUSDATUM.full();
    if constexpr (sizeof(T) == 4) {
      // The row is laid out in place, cell by cell, in a buffer of its length.
      line.resize(1 + date.size() + WEL_COLUMN_STRIDE * static_cast<size_t>(n));
      char* p = line.data();
      *p++ = obj.CSEPARATOR;
      std::memcpy(p, date.data(), date.size());
      p += date.size();
      // Writes 16 characters per column, separator included, which fills exactly what the resize
      // above left after the date: 2 columns make 1 + 16 + 32 = 49 characters. If the two lengths
      // differed, the row would keep characters of the previous row or be overrun.
      wel_put_value_cells(p, std::span<const float>(sums.data(), static_cast<size_t>(n)), obj.DECIMALS,
                          obj.CSEPARATOR);
    } else {
      line.clear();
      line.push_back(obj.CSEPARATOR);
      line.append(date);
      for (int32_t j = 0; j < n; ++j) {
        line.push_back(obj.CSEPARATOR);
        wel_put_value_cell(line, sums[j], obj.DECIMALS);
      }
    }
    written = unit_write_line(obj.IUNIT, line) == UnitError::None;
  }
  (void)written;  // a failed write drops the record; the next one starts afresh
  // A record of one step starts its sums afresh from the next step's values.
  if (obj.INPERRECORD > 1) {
    // With several steps per record write_step adds to the sums and only ever sets flags, so both
    // must be cleared here or they would carry over into the next record.
    std::fill(sums.begin(), sums.end(), T(0));
    std::fill(obj.missing_in_record.begin(), obj.missing_in_record.end(), 0);
  }
  // Zero marks the next contribution as the first of a new record, from which write_step takes the
  // date.
  obj.ICONTRIB = 0;
}

// Shared body of both step functions; the two member pointers name the sums and the input buffer
// of the matching value type. A null object or a column count other than the one given at opening
// is passed over without a message.
template <typename T>
void write_step(RESULT* obj, DATE_VALUE date, std::string_view date_text, int32_t n,
                std::vector<T> RESULT::*sums_of, std::vector<T> RESULT::*extern_of) {
  if (obj == nullptr || n != obj->INVALUES) return;
  std::vector<T>& sums = obj->*sums_of;
  const std::vector<T>& in = obj->*extern_of;
  if (static_cast<int32_t>(sums.size()) < n || static_cast<int32_t>(in.size()) < n ||
      static_cast<int32_t>(obj->missing_in_record.size()) < n)
    return;  // not started
  // A record carries the date of its first contribution, not of its last: three hourly steps from
  // 01:00 are written under 01:00.
  if (obj->ICONTRIB == 0) {
    obj->R8AUSDATUM = date;
    obj->CAUSDATUM = date_text.substr(0, std::min<size_t>(16, date_text.size()));
  }
  obj->ICONTRIB += 1;
  T* sum = sums.data();
  const T* value = in.data();
  if (obj->INPERRECORD == 1) {
    // The record is this step's values; only records of several steps read
    // the missing flags. Added to zero as a sum of one value is, so that a
    // negative zero is written as a zero.
    for (int32_t j = 0; j < n; ++j) sum[j] = T(0) + value[j];
  } else {
    unsigned char* missing_in = obj->missing_in_record.data();
    for (int32_t j = 0; j < n; ++j) {
      const T v = value[j];
      bool missing;
      if constexpr (sizeof(T) == 4) {
        missing = is_missing_real(v);
      } else {
        missing = is_missing_dble(v);
      }
      // The flag is only ever raised within a record, so one missing value marks the column
      // whatever the other contributions hold.
      missing_in[j] |= missing ? 1 : 0;
      sum[j] += v;
    }
  }
  // With INPERRECORD 3 the first two steps return here and the third writes the record.
  if (obj->ICONTRIB < obj->INPERRECORD) return;
  write_record(*obj, sums);
}

// Replaces the content of the line instead of appending to it, so one buffer can serve all keys in
// turn.
void put_key_text(std::string& line, std::string_view key, std::string_view value) {
  line.assign(key);
  line.push_back('=');
  line.append(trim_right_blanks(value));
}

// The number is padded to its width: key "Datentyp", value 2 and width 5 give "Datentyp=    2".
void put_key_int(std::string& line, std::string_view key, int64_t value, int width) {
  line.assign(key);
  line.push_back('=');
  put_I(line, value, width);
}

// The text gets its 16 characters, the length of DD.MM.YYYY HH:MM, before the conversion fills it
// in place.
std::string german_date(std::string_view internal) {
  std::string g(16, ' ');
  DATE_INTERN2GER(internal, g);
  return g;
}

}  // namespace

ResultState& result_state() { return g_result; }

void result_reset() { g_result = ResultState(); }

void RESULT_SETPROJECTPATH(std::string_view path) { result_state().M_STRPROJECTPATH = path; }
void RESULT_SETPROJECTNAME(std::string_view name) { result_state().M_STRPROJECTNAME = name; }

// The parts are joined without a separator, so the path must end in its own: "run/", "a" and
// ".WEL" give "run/a.WEL".
std::string result_file_name(std::string_view ending) {
  const ResultState& s = result_state();
  std::string name(s.M_STRPROJECTPATH.view());
  name.append(s.M_STRPROJECTNAME.view());
  name.append(trim_right_blanks(ending));
  return name;
}

// The list holds pointers, so its growth does not move existing objects and a RESULT address stays
// valid while more are allocated. The number returned is the list's new size, which makes numbers
// start at 1 and leaves 0 free for failure.
int32_t RESULT_ALLOCATE() {
  auto& list = result_state().RESULTCONT;
  try {
    list.push_back(std::make_unique<RESULT>());
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, "RESULT", "", 0);
    return 0;
  }
  return static_cast<int32_t>(list.size());
}

bool RESULT_OPEN(int32_t object, int32_t unit, std::string_view ending, std::string_view run_stamp,
                 int32_t per_record, int32_t decimals, bool binary, bool semicolon, int32_t value_bytes,
                 int32_t n, std::span<const ResultText15> heads, std::span<const ResultText15> units) {
  auto& list = result_state().RESULTCONT;
  if (object < 1 || object > static_cast<int32_t>(list.size())) return false;
  RESULT& obj = *list[object - 1];
  // These fields have to be set before the file is opened, because open_binary_file reads the
  // unit, the column count and the value size from the object.
  obj.IUNIT = unit;
  obj.INVALUES = n;
  obj.LBINARY = binary;
  obj.IVALUEBYTES = value_bytes;
  obj.CEXT = ending;
  // A count below 1 becomes 1, so that every step gives a record and write_step takes its
  // single-value path.
  obj.INPERRECORD = std::max<int32_t>(per_record, 1);
  obj.DECIMALS = std::clamp<int32_t>(decimals, 0, 9);

  std::string ext(obj.CEXT.view());
  // Only the last four characters change, so ".BOF.WEL" becomes ".BOF.WBL"; CEXT keeps the ending
  // as it was passed.
  if (binary && ends_with_upper(ext, ".WEL")) ext.replace(ext.size() - 4, 4, ".WBL");
  const std::string name = result_file_name(ext);

  if (binary) return open_binary_file(obj, name);

  if (!open_text_for_writing(unit, name)) return false;
  obj.CSEPARATOR = semicolon ? ';' : ' ';
  result_state().CLEERAUSGABE = WEL_UNIT_DATE_CELL;
  // A negative count would turn into a huge unsigned number and the heading loop would hardly end.
  const size_t cols = static_cast<size_t>(std::max<int32_t>(n, 0));
  std::string& line = obj.row;
  line.assign(WEL_FIRST_LINE_PREFIX);
  line.append(trim_right_blanks(run_stamp));
  bool ok = unit_write_line(unit, line) == UnitError::None;
  // The first pass writes the heading line and the second the unit line; a failed write ends the
  // loop and is returned as false.
  for (int pass = 0; pass < 2 && ok; ++pass) {
    std::span<const ResultText15> texts = pass == 0 ? heads : units;
    line.clear();
    line.push_back(obj.CSEPARATOR);
    line.append(pass == 0 ? WEL_HEADING_DATE_CELL : result_state().CLEERAUSGABE.full().substr(0, 16));
    for (size_t j = 0; j < cols; ++j) {
      line.push_back(obj.CSEPARATOR);
      // A column without a text still gets a blank cell, so both lines keep the 17 + 16 n
      // characters of the value rows.
      wel_put_text_cell(line, j < texts.size() ? texts[j].full() : std::string_view());
    }
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  return ok;
}

bool RESULT_WRITEINFO(int32_t unit, std::string_view ending, std::string_view run_stamp,
                      std::string_view sim_start, std::string_view sim_end, std::string_view zre_start,
                      std::string_view zre_end, int32_t step_minutes, int32_t n, int32_t sysvar_id,
                      int32_t sim_id, std::string_view title, std::string_view comment1,
                      std::string_view comment2, std::string_view system_name,
                      std::string_view variant_name, std::string_view theme_key,
                      std::string_view theme_text, int32_t value_type, bool binary) {
  (void)binary;  // the description is the same for both series kinds
  // The unit may still hold the description of the series before; it is closed so that the unit is
  // free for the new file.
  if (unit_is_connected(unit)) FILE_CLOSE(unit);
  const std::string name = result_file_name(ending);
  if (!open_text_for_writing(unit, name)) return false;

  const int64_t minutes = DATE_TEXTDIFF(sim_start, sim_end, "n");
  // A period of 1440 minutes with a step of 5 gives 288 steps.
  const int64_t steps = welinfo_step_count(minutes, step_minutes);

  std::string line;
  bool ok = true;
  // After the first failed write the later calls do nothing, so the final result covers the whole
  // description without a test after each line.
  auto emit = [&](std::string_view text) {
    if (ok) ok = unit_write_line(unit, text) == UnitError::None;
  };
  emit(WELINFO_MARKER);
  emit(WELINFO_SETTINGS);
  put_key_int(line, WELINFO_KEY_SYSVARID, sysvar_id, WELINFO_ID_WIDTH);
  emit(line);
  put_key_int(line, WELINFO_KEY_SIMID, sim_id, WELINFO_ID_WIDTH);
  emit(line);
  put_key_text(line, WELINFO_KEY_TITLE, title);
  emit(line);
  put_key_text(line, WELINFO_KEY_COMMENT1, comment1);
  emit(line);
  put_key_text(line, WELINFO_KEY_COMMENT2, comment2);
  emit(line);
  put_key_text(line, WELINFO_KEY_STAMP, run_stamp);
  emit(line);
  put_key_text(line, WELINFO_KEY_SYSTEM, system_name);
  emit(line);
  put_key_text(line, WELINFO_KEY_VARIANT, variant_name);
  emit(line);
  put_key_text(line, WELINFO_KEY_FROM, german_date(sim_start));
  emit(line);
  put_key_text(line, WELINFO_KEY_TO, german_date(sim_end));
  emit(line);
  put_key_text(line, WELINFO_KEY_ZRE_FROM, german_date(zre_start));
  emit(line);
  put_key_text(line, WELINFO_KEY_ZRE_TO, german_date(zre_end));
  emit(line);
  put_key_int(line, WELINFO_KEY_STEP_MINUTES, step_minutes, WELINFO_MINUTES_WIDTH);
  emit(line);
  put_key_int(line, WELINFO_KEY_STEPS, steps, WELINFO_STEPS_WIDTH);
  emit(line);
  put_key_int(line, WELINFO_KEY_TYPE, value_type, WELINFO_TYPE_WIDTH);
  emit(line);
  put_key_int(line, WELINFO_KEY_COLUMNS, n, WELINFO_COLUMNS_WIDTH);
  emit(line);
  // The theme section is left out altogether when its key is blank, even if a theme text was
  // passed.
  if (!trim_right_blanks(theme_key).empty()) {
    emit(WELINFO_THEME);
    put_key_text(line, WELINFO_KEY_THEME_KEY, theme_key);
    emit(line);
    put_key_text(line, WELINFO_KEY_THEME_TEXT, theme_text);
    emit(line);
  }
  // This has to be the last line written, because the column lines of RESULT_WRITELINE follow
  // directly below it.
  emit(WELINFO_ELEMENTS);
  return ok;
}

// Text "Q", separator ";" and number 7 give "Q;     7". A separator of blanks only is trimmed
// away, so the number then follows the text directly.
bool RESULT_WRITELINE(int32_t unit, std::string_view text, std::string_view separator, int32_t number) {
  std::string line(trim_right_blanks(text));
  line.append(trim_right_blanks(separator));
  put_I(line, number, WELINFO_LINE_NO_WIDTH);
  return unit_write_line(unit, line) == UnitError::None;
}

// Prepares the objects in list order and stops at the first that has no columns or gets no memory;
// those after it are left as they were. The contribution count is set back, so a record begun
// earlier is not continued.
bool RESULT_START(DATE_VALUE date, std::string_view date_text) {
  for (auto& p : result_state().RESULTCONT) {
    RESULT& obj = *p;
    obj.ICONTRIB = 0;
    obj.R8AUSDATUM = date;
    obj.CAUSDATUM = date_text.substr(0, std::min<size_t>(16, date_text.size()));
    if (obj.LBINARY) obj.IRECORD = 1;
    // Only the buffers of one value type are allocated, chosen by the value size from the opening;
    // the writer has to fill that input buffer and call the step function of the same type.
    const bool ok = obj.IVALUEBYTES == 8 ? RESULT_ALLOCVALUES_R8(obj) : RESULT_ALLOCVALUES_R4(obj);
    if (!ok) return false;
  }
  return true;
}

RESULT* RESULT_FIND(int32_t unit) {
  // A new object has unit 0 until it is opened, so a search for 0 would otherwise find one that
  // has no file yet. If several objects share a unit, the first in the list is returned.
  if (unit < 1) return nullptr;
  for (auto& p : result_state().RESULTCONT) {
    if (p->IUNIT == unit) return p.get();
  }
  return nullptr;
}

RESULT* RESULT_GET(int32_t object) {
  auto& list = result_state().RESULTCONT;
  if (object < 1 || object > static_cast<int32_t>(list.size())) return nullptr;
  return list[object - 1].get();
}

// An object started with 8-byte values has no float buffers, so write_step returns without writing
// anything.
void RESULT_WRITESTEP(int32_t object, int32_t unit, DATE_VALUE date, std::string_view date_text, int32_t n) {
  write_step<float>(select_object(object, unit), date, date_text, n, &RESULT::R4VAL, &RESULT::R4VALEXTERN);
}

void RESULT_WRITESTEP_R8(int32_t object, int32_t unit, DATE_VALUE date, std::string_view date_text,
                         int32_t n) {
  write_step<double>(select_object(object, unit), date, date_text, n, &RESULT::R8VAL, &RESULT::R8VALEXTERN);
}

// Pointers from RESULT_GET and RESULT_FIND are invalid after this, and contributions to a record
// not yet full go with their object. Project path and name stay set, unlike after result_reset,
// and object numbers start again at 1.
void RESULT_FREE() { result_state().RESULTCONT.clear(); }

void RESULT_RESET() { result_state().RESULTCONT.clear(); }

namespace {
template <typename T>
bool alloc_values(RESULT& obj, std::vector<T>& sums, std::vector<T>& in) {
  if (obj.INVALUES < 1) return false;
  const size_t n = static_cast<size_t>(obj.INVALUES);
  try {
    // Assigning rather than resizing also zeroes buffers left from an earlier start, so old sums
    // and flags cannot enter the first record.
    sums.assign(n, T(0));
    in.assign(n, T(0));
    obj.missing_in_record.assign(n, 0);
    // Reserves one full row or record, so that write_record can resize the buffer at each record
    // without a new allocation; 3 text columns need 17 + 48 = 65 characters.
    obj.row.reserve(obj.LBINARY ? static_cast<size_t>(obj.IRECLEN) : wel_row_length(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
}  // namespace

bool RESULT_ALLOCVALUES_R4(RESULT& obj) { return alloc_values(obj, obj.R4VAL, obj.R4VALEXTERN); }
bool RESULT_ALLOCVALUES_R8(RESULT& obj) { return alloc_values(obj, obj.R8VAL, obj.R8VALEXTERN); }

// Sets no field itself: unit, binary flag and, for a binary file, column count and value size must
// already be in the object.
bool RESULT_OPENFILE(RESULT& obj, std::string_view file_name) {
  const std::string name(trim_right_blanks(file_name));
  if (obj.LBINARY) return open_binary_file(obj, name);
  return open_text_for_writing(obj.IUNIT, name);
}

int32_t RESULT_OPENDIRECT(int32_t unit, bool delete_first, std::string_view file_name, int32_t recl) {
  const std::string name(trim_right_blanks(file_name));
  // Deleting has to precede the open; without it an existing file is opened with the records it
  // holds.
  if (delete_first) FILE_DELETE(name);
  const int32_t rc = FILE_OPEN_UNIT(unit, name, 3, 2, 2, true, recl);
  if (rc < 1) return FILE_RC_CANNOT_OPEN;
  return unit_is_connected(unit) ? FILE_RC_OK : FILE_RC_ACCESS_MISMATCH;
}

}  // namespace qx
