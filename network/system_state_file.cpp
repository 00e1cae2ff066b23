/*
 * Saves and restores model state as a text file of named value lines, with a separate index of
 * fixed-length records. The value and block functions serve both directions: the same call writes
 * its argument or fills it, depending on the mode flags in the one shared state. STATE_OPEN
 * connects the unit but leaves those flags alone, so STATE_MODE_READ or STATE_MODE_WRITE has to be
 * called as well. Reading is sequential and value lines are checked by name, so a reader must make
 * its calls in the order of the writer. Faults are reported at once and remembered in the error
 * flag.
 */
#include "network/system_state_file.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/module_objects.h"

#include <cstring>
#include <limits>

namespace qx {

namespace {

// Negative, so that a caller can tell it from the 1 of a successful STATE_OPEN.
constexpr int32_t STATE_OPEN_FAILED = -107;

StateFileState g_state_file;

// Reports a message and sets the error status; false for the caller.
bool fault(int32_t number, std::string_view text1, std::string_view text2) {
  // Returning false lets a caller report and leave in one statement. The error flag outlasts later
  // successful calls; of the functions here only state_file_reset clears it.
  MSG_ERROR(number, text1, text2, 0);
  g_state_file.error = true;
  return false;
}

bool fault3(int32_t number, std::string_view text1, std::string_view text2, std::string_view text3) {
  MSG_ERROR(number, text1, text2, 0, text3);
  g_state_file.error = true;
  return false;
}

// Writes the line being built; a write error reports 9001.
bool write_built_line(std::string_view key, std::string_view name) {
  // Counted before the write, so the number also includes a line that failed.
  ++g_state_file.line_number;
  if (unit_write_line(g_state_file.unit, g_state_file.line) != UnitError::None)
    return fault(MSG_STATE_LINE_WRITE, name, key);
  return true;
}

// The next line of the file, or the fault of its absence: 9005 at the end of
// the file, 9002 when the unit cannot be read.
bool read_next_line(std::string_view key, std::string_view name, std::string_view& line) {
  if (unit_read_line_view(g_state_file.unit, line)) {
    ++g_state_file.line_number;
    return true;
  }
  // A failed read on a unit that is still connected can only be taken as the end of the file;
  // otherwise the unit itself is the trouble.
  if (unit_is_connected(g_state_file.unit)) return fault(MSG_STATE_END_OF_FILE, key, name);
  return fault(MSG_STATE_LINE_READ, name, key);
}

// The start (1-based column) of the field of value k of a value line.
constexpr size_t field_column(size_t k) { return STATE_NAME_WIDTH + 2 + (STATE_FIELD_WIDTH + 1) * k; }

// A name too long for its field is never cut.
bool name_fits(std::string_view name) { return trim_right_blanks(name).size() <= STATE_NAME_WIDTH; }

// The fields of one value line, written or read: `put` appends value k's
// field, `take` reads value k from its field (false on a bad field).
template <class Put, class Take>
bool value_line(std::string_view key, std::string_view name, size_t n, Put put, Take take) {
  // With neither flag set the call succeeds and leaves both the file and the values untouched.
  StateFileState& s = g_state_file;
  if (s.writing) {
    if (!name_fits(name)) return fault(MSG_STATE_LINE_WRITE, name, key);
    s.line.clear();
    // The name is padded to its full width, and one blank precedes each field. That puts field 0
    // at column STATE_NAME_WIDTH + 2 and each further one STATE_FIELD_WIDTH + 1 later, which is
    // what field_column computes for reading.
    put_A(s.line, name, static_cast<int>(STATE_NAME_WIDTH));
    for (size_t k = 0; k < n; ++k) {
      s.line += ' ';
      put(s.line, k);
    }
    return write_built_line(key, name);
  }
  if (!s.reading) return true;
  // Tested before a line is fetched, so this fault does not move the read position.
  if (!name_fits(name)) return fault(MSG_STATE_LINE_READ, name, key);
  std::string_view line;
  if (!read_next_line(key, name, line)) return false;
  bool fields_ok = true;
  // The call to take stands left of the &&, so the fields after a bad one are still read and
  // stored.
  for (size_t k = 0; k < n; ++k)
    fields_ok = take(field_at(line, field_column(k), STATE_FIELD_WIDTH), k) && fields_ok;
  if (!fields_ok) return fault(MSG_STATE_LINE_READ, name, key);
  // The name is compared after the fields were stored, so on a mismatch the caller's values are
  // already overwritten and must not be used after a false return. The column behind the name has
  // to be blank, or a longer text starting with the same characters would pass.
  if (trim_right_blanks(field_at(line, 1, STATE_NAME_WIDTH)) != trim_right_blanks(name) ||
      (line.size() > STATE_NAME_WIDTH && line[STATE_NAME_WIDTH] != ' '))
    return fault(MSG_STATE_LINE_READ, name, key);
  return true;
}

template <class Real>
bool real_line(std::string_view key, std::string_view name, std::span<Real> values) {
  // Both precisions are written through double in one format. The 13 given to read_F is the number
  // of decimals in state_put_real, and the two belong together.
  return value_line(
      key, name, values.size(), [&](std::string& out, size_t k) { state_put_real(out, static_cast<double>(values[k])); },
      [&](std::string_view field, size_t k) { return read_F(field, 13, values[k]) == EDIT_OK; });
}

template <class Int>
bool int_line(std::string_view key, std::string_view name, std::span<Int> values) {
  return value_line(
      key, name, values.size(),
      [&](std::string& out, size_t k) { put_I(out, values[k], static_cast<int>(STATE_FIELD_WIDTH)); },
      [&](std::string_view field, size_t k) {
        int32_t v = 0;
        if (read_I(field, v) != EDIT_OK) return false;
        // Matters for the 16-bit case: 40000 reads well as int32_t but is refused for int16_t,
        // where the cast would change it. For int32_t the test cannot fail.
        if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
        values[k] = static_cast<Int>(v);
        return true;
      });
}

template <class Real>
bool real_lines_2d(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<Real> values) {
  // Signs are tested first because a negative extent cast to size_t would become huge. The product
  // may be smaller than the span; the surplus values are then ignored.
  if (n1 < 0 || n2 < 0 || static_cast<size_t>(n1) * static_cast<size_t>(n2) > values.size())
    return fault(g_state_file.reading ? MSG_STATE_LINE_READ : MSG_STATE_LINE_WRITE, name, key);
  // Each j gets its own line of n1 neighbouring values: n1 = 3 and n2 = 2 give one line with
  // elements 0 to 2 and one with 3 to 5. A failed line does not end the loop, so the remaining
  // lines are still attempted and ok keeps the failure.
  bool ok = true;
  for (int32_t j = 0; j < n2; ++j)
    ok = real_line(key, name, values.subspan(static_cast<size_t>(j) * static_cast<size_t>(n1), static_cast<size_t>(n1))) &&
         ok;
  return ok;
}

// A head line: written as open + trimmed key + close; read into the key text
// without the enclosing characters.
bool head_line(std::string_view key, FixedText<17>& ckng, char open, char close) {
  StateFileState& s = g_state_file;
  if (s.writing) {
    // Writing blanks the caller's text as a side effect; the head itself comes from key.
    ckng.clear();
    s.line.clear();
    s.line += open;
    s.line += trim_right_blanks(key);
    s.line += close;
    return write_built_line(key, "");
  }
  if (!s.reading) return true;
  std::string_view line;
  if (!read_next_line(key, ckng.view(), line)) return false;
  std::string_view t = trim_right_blanks(line);
  // Turns [ABC] into ABC by dropping the last character along with the first; a lone opening
  // character gives an empty text. A line with only the closing character loses just that, and one
  // with neither is taken whole. Nothing is compared with key, so the caller has to check which
  // block it got.
  if (!t.empty() && t.front() == open) {
    t = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
  } else if (!t.empty() && t.back() == close) {
    t.remove_suffix(1);
  }
  ckng = t;
  return true;
}

}  // namespace

StateFileState& state_file_state() { return g_state_file; }

// Resets only the bookkeeping; a connected unit is not closed here.
void state_file_reset() { g_state_file = StateFileState{}; }

void STATE_MODE_READ() {
  // Both flags are switched together because the value and head lines test writing first, and a
  // leftover true there would turn a read into a write.
  g_state_file.reading = true;
  g_state_file.writing = false;
}

void STATE_MODE_WRITE() {
  g_state_file.writing = true;
  g_state_file.reading = false;
}

bool STATE_IS_READING() { return g_state_file.reading; }
bool STATE_IS_WRITING() { return g_state_file.writing; }
bool STATE_ERROR() { return g_state_file.error; }

// Looks at the next line without consuming it, so a caller can skip a value that the file may not
// hold; reading it outright would raise a fault. The name test is the same as in value_line.
bool STATE_NEXT_LINE_IS(std::string_view name) {
  const StateFileState& s = g_state_file;
  if (!s.reading) return false;
  const size_t pos = unit_line_pos(s.unit);
  if (pos >= unit_line_count(s.unit)) return false;
  const std::string_view line = unit_line(s.unit, pos);
  return trim_right_blanks(field_at(line, 1, STATE_NAME_WIDTH)) == trim_right_blanks(name) &&
         (line.size() <= STATE_NAME_WIDTH || line[STATE_NAME_WIDTH] == ' ');
}

int32_t STATE_OPEN(int32_t unit, std::string_view name, int32_t mode) {
  StateFileState& s = g_state_file;
  // Unit and mode are kept even if the open fails further down.
  s.unit = unit;
  s.mode = mode;
  const std::string_view file = trim_right_blanks(name);
  UnitRequest props;
  if (mode == 1) {
    // Mode 1 needs an existing file. The other modes connect for writing, and mode 3 deletes the
    // old file beforehand.
    if (!unit_file_exists(file)) return STATE_OPEN_FAILED;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
  } else {
    if (mode == 3) FILE_DELETE(file);
    props = unit_request_write();
  }
  if (unit_connect(unit, file, props) != UnitError::None) return STATE_OPEN_FAILED;
  if (mode == 1) s.read_name = file;
  return unit_is_connected(unit) ? 1 : STATE_OPEN_FAILED;
}

bool STATE_WRITE_HEADER(std::string_view stamp, std::string_view base_name, std::string_view date16) {
  const int32_t unit = g_state_file.unit;
  const std::string base(trim_right_blanks(base_name));
  // The [MODULES] head comes last because the Count key and the module lines have to follow it;
  // STATE_READ_HEADER looks for them there. The stamp and the date are cut to 16 characters.
  const std::string lines[] = {"*ABZ " + std::string(trim_right_blanks(stamp.substr(0, 16))),
                               "*" + base,
                               "[SETTINGS]",
                               "Version=" + std::string(STATE_FILE_VERSION),
                               "DATE=" + std::string(trim_right_blanks(date16.substr(0, 16))),
                               "[MODULES]"};
  for (const std::string& l : lines) {
    ++g_state_file.line_number;
    if (unit_write_line(unit, l) != UnitError::None) return fault(MSG_STATE_HEADER_WRITE, base, "");
  }
  return true;
}

// This and the two key writers below do not look at the mode flags; they write whenever they are
// called.
bool STATE_KEY_INT(std::string_view key, int32_t value) {
  StateFileState& s = g_state_file;
  s.line.assign(trim_right_blanks(key));
  s.line += '=';
  put_I(s.line, value, 10);
  return write_built_line(key, "");
}

bool STATE_KEY_TEXT(std::string_view key, std::string_view text) {
  StateFileState& s = g_state_file;
  s.line.assign(trim_right_blanks(key));
  s.line += '=';
  s.line += trim_right_blanks(text);
  return write_built_line(key, "");
}

bool STATE_KEY_REAL(std::string_view key, double value) {
  StateFileState& s = g_state_file;
  s.line.assign(trim_right_blanks(key));
  s.line += '=';
  state_put_real(s.line, value);
  return write_built_line(key, "");
}

void STATE_SET_UNIT(int32_t unit) { g_state_file.unit = unit; }

void STATE_CLEAR_COUNTERS() { STATE_SET_COUNTERS(0, 0); }

// index_record is the last index record written, and STATE_INDEX_WRITE uses the one after it. At 0
// the next write would therefore land on record 1, the head that STATE_INDEX_BEGIN writes.
void STATE_SET_COUNTERS(int32_t index_record, int32_t line_number) {
  g_state_file.index_record = index_record;
  g_state_file.line_number = line_number;
}

FixedText<17> STATE_MODULE_VERSION(std::string_view name) {
  const std::string_view want = trim_right_blanks(name);
  // The first entry that starts with the name decides: SNOW=1.2 asked for SNOW gives 1.2. Without
  // such an entry the result is blank.
  for (const FixedText<17>& m : g_state_file.modules) {
    const std::string_view line = m.full();
    if (line.substr(0, want.size()) != want) continue;
    // The name, then its "=" sign, then the version.
    return FixedText<17>(want.size() + 1 < line.size() ? line.substr(want.size() + 1) : std::string_view());
  }
  return FixedText<17>();
}

bool STATE_READ_HEADER(std::string_view file_name) {
  StateFileState& s = g_state_file;
  const std::string_view name = trim_right_blanks(file_name);
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(s.unit, "", "SETTINGS", "Version", "", version, status);
  if (status < 0) return fault(MSG_STATE_HEADER_READ, name, "");
  const std::string_view found = version.full().substr(0, 3);
  if (found != STATE_FILE_VERSION) return fault3(MSG_STATE_VERSION, name, found, STATE_FILE_VERSION);
  const int32_t count = INI_GET_INT(s.unit, "", "MODULES", "Count", 0, status);
  // The upper bound keeps a damaged count from sizing the module list.
  if (status < 0 || count < 1 || count > STATE_MODULES_MAX) return fault(MSG_STATE_HEADER_READ, name, "");
  s.modules.assign(static_cast<size_t>(count), FixedText<17>{});
  // The module lines are taken from where the search for Count left the unit, so no other read may
  // come between. If the file ends early while the unit stays connected, the remaining entries
  // stay blank and the header still counts as read.
  for (FixedText<17>& m : s.modules) {
    std::string_view line;
    if (unit_read_line_view(s.unit, line)) {
      m = line;
    } else if (!unit_is_connected(s.unit)) {
      return fault(MSG_STATE_HEADER_READ, name, "");
    }
  }
  return true;
}

bool STATE_TEXT(std::string_view key, std::string_view text) {
  StateFileState& s = g_state_file;
  // When reading, this succeeds without consuming a line, so the reader has to fetch such text by
  // other means. The key serves only for the fault message.
  if (!s.writing) return true;
  s.line.assign(text);
  return write_built_line(key, "");
}

bool STATE_BLOCK(std::string_view key, FixedText<17>& ckng) { return head_line(key, ckng, '[', ']'); }

bool STATE_SUBBLOCK(std::string_view key, FixedText<17>& ckng) { return head_line(key, ckng, '{', '}'); }

// A single value travels as a span of length one, so its line looks exactly like that of an array
// with one element.
bool STATE_R8(std::string_view key, std::string_view name, double& x) {
  return real_line(key, name, std::span<double>(&x, 1));
}

bool STATE_R4(std::string_view key, std::string_view name, float& x) {
  return real_line(key, name, std::span<float>(&x, 1));
}

bool STATE_R8ARR(std::string_view key, std::string_view name, std::span<double> values) {
  return real_line(key, name, values);
}

bool STATE_R4ARR(std::string_view key, std::string_view name, std::span<float> values) {
  return real_line(key, name, values);
}

bool STATE_LARR(std::string_view key, std::string_view name, std::span<bool> values) {
  return value_line(
      key, name, values.size(),
      [&](std::string& out, size_t k) {
        // Blanks fill all but the last place of the field, so the letter is right-aligned and the
        // field keeps the common width.
        put_X(out, static_cast<int>(STATE_FIELD_WIDTH) - 1);
        out += values[k] ? 'T' : 'F';
      },
      [&](std::string_view field, size_t k) {
        // A logical field: blanks, an optional point, then T or F; a blank
        // field (beyond a short line) is false.
        size_t i = 0;
        while (i < field.size() && field[i] == ' ') ++i;
        if (i < field.size() && field[i] == '.') ++i;
        if (i >= field.size()) {
          values[k] = false;
          return true;
        }
        // Only the first letter counts, so T, t and .TRUE. all read as true.
        const char c = field[i];
        if (c == 'T' || c == 't')
          values[k] = true;
        else if (c == 'F' || c == 'f')
          values[k] = false;
        else
          return false;
        return true;
      });
}

bool STATE_I4(std::string_view key, std::string_view name, int32_t& x) {
  return int_line(key, name, std::span<int32_t>(&x, 1));
}

bool STATE_I2(std::string_view key, std::string_view name, int16_t& x) {
  return int_line(key, name, std::span<int16_t>(&x, 1));
}

bool STATE_I4ARR(std::string_view key, std::string_view name, std::span<int32_t> values) {
  return int_line(key, name, values);
}

bool STATE_L(std::string_view key, std::string_view name, bool& x) {
  return STATE_LARR(key, name, std::span<bool>(&x, 1));
}

// The extents are not stored in the file; the reader must pass the same n1 and n2 as the writer.
bool STATE_R8ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<double> values) {
  return real_lines_2d(key, name, n1, n2, values);
}

bool STATE_R4ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<float> values) {
  return real_lines_2d(key, name, n1, n2, values);
}

void state_put_real(std::string& out, double value) {
  put_ES(out, value, static_cast<int>(STATE_FIELD_WIDTH), 13);
}

// --- The block index --------------------------------------------------------

namespace {

// The 72 bytes of an index record, packed field after field.
class IndexBytes {
 public:
  char bytes[STATE_INDEX_RECL] = {};
  // The position moves on with each put or take and is not checked against the buffer, so the
  // field widths together must not exceed STATE_INDEX_RECL.
  size_t at = 0;
  template <class T>
  void put(const T& v) {
    std::memcpy(bytes + at, &v, sizeof v);
    at += sizeof v;
  }
  void put_text(std::string_view t, size_t n) {
    // Blanks go in first, so a short text is padded: KTR in 4 places becomes KTR and one blank. A
    // longer text is cut to n.
    std::memset(bytes + at, ' ', n);
    std::memcpy(bytes + at, t.data(), std::min(n, t.size()));
    at += n;
  }
  template <class T>
  void take(T& v) {
    std::memcpy(&v, bytes + at, sizeof v);
    at += sizeof v;
  }
  std::string_view take_text(size_t n) {
    // The view points into this object's buffer and has to be copied before the object goes away.
    const std::string_view t(bytes + at, n);
    at += n;
    return t;
  }
};

bool index_put(int32_t number, const STATE_INDEX_RECORD& r) {
  // The order and widths here define the record: four texts of 4, record 4, text 30, i2 2, i4 4,
  // r8 8, r4 4 and the flag 4 make 72 bytes. STATE_INDEX_READ takes them in the same order, so
  // both must change together.
  IndexBytes b;
  b.put_text(r.KENSYS.full(), 4);
  b.put_text(r.SUBKENSYS.full(), 4);
  b.put_text(r.KTRKNG.full(), 4);
  b.put_text(r.KNG.full(), 4);
  b.put(r.record);
  b.put_text(r.KENSYSKEY.full(), 30);
  b.put(r.i2);
  b.put(r.i4);
  b.put(r.r8);
  b.put(r.r4);
  const int32_t logical = r.flag ? 1 : 0;
  b.put(logical);
  return unit_write_record(STATE_UNIT_INDEX, number, std::string_view(b.bytes, sizeof b.bytes)) == UnitError::None;
}

}  // namespace

bool STATE_INDEX_BEGIN(int32_t n) {
  // The head holds n plus the counts of the two modules: n = 10 with 4 and 3 gives 17. A module
  // without a COUNT function adds nothing.
  int32_t blocks = n;
  for (ModuleObject m : {ModuleObject::KTR, ModuleObject::SNOW}) {
    const ModuleObjectOps& ops = module_object_ops(m);
    if (ops.COUNT) blocks += ops.COUNT();
  }
  STATE_INDEX_RECORD head;
  head.record = blocks;
  head.i4 = STATE_UNIT_INDEX;
  if (!index_put(1, head)) return false;
  // Record 1 is now taken by the head, so the first STATE_INDEX_WRITE goes to record 2.
  g_state_file.index_record = 1;
  return true;
}

bool STATE_INDEX_WRITE(const STATE_INDEX_RECORD& record) {
  // The counter advances only after a successful write, so a failure leaves no gap in the
  // numbering.
  if (!index_put(g_state_file.index_record + 1, record)) return false;
  ++g_state_file.index_record;
  return true;
}

bool STATE_INDEX_READ(int32_t number, STATE_INDEX_RECORD& r) {
  // The bytes go to a local buffer first; r keeps its contents when the read fails.
  IndexBytes b;
  if (number < 1 || unit_read_record(STATE_UNIT_INDEX, number, std::span<char>(b.bytes, sizeof b.bytes)) !=
                        UnitError::None)
    return false;
  r.KENSYS = b.take_text(4);
  r.SUBKENSYS = b.take_text(4);
  r.KTRKNG = b.take_text(4);
  r.KNG = b.take_text(4);
  b.take(r.record);
  r.KENSYSKEY = b.take_text(30);
  b.take(r.i2);
  b.take(r.i4);
  b.take(r.r8);
  b.take(r.r4);
  int32_t logical = 0;
  b.take(logical);
  // Only the lowest bit decides, so any odd number reads as true.
  r.flag = (logical & 1) != 0;
  return true;
}

void STATE_INDEX_CLEAR(STATE_INDEX_RECORD& record) { record = STATE_INDEX_RECORD{}; }

int32_t STATE_INDEX_COUNT() {
  if (!unit_is_connected(STATE_UNIT_INDEX)) return -101;
  const int64_t size = unit_file_size(STATE_UNIT_INDEX);
  if (size < 0) return -102;
  // The head is included and an incomplete last record is not: 150 bytes give 2. The negative
  // results above make the loop of STATE_INDEX_FIND run zero times.
  return static_cast<int32_t>(size / STATE_INDEX_RECL);
}

int32_t STATE_INDEX_MODE(std::string_view word) {
  const std::string_view w = trim_right_blanks(word);
  constexpr std::string_view words[] = {"KENSYS", "SUBKENSYS", "KTRKNG", "KNG", "KENSYSKEY"};
  for (int32_t i = 0; i < 5; ++i)
    if (w == words[i]) return i;
  // An unknown word gives the same mode as KENSYS.
  return 0;
}

int32_t STATE_INDEX_FIND(int32_t mode, const STATE_INDEX_RECORD& key) {
  const int32_t n = STATE_INDEX_COUNT();
  STATE_INDEX_RECORD r;
  // Starts at 2 to pass over the head. A record that cannot be read ends the search as not found.
  for (int32_t i = 2; i <= n; ++i) {
    if (!STATE_INDEX_READ(i, r)) break;
    bool match = r.KENSYS == key.KENSYS;
    // KENSYS has to match in every mode; the modes add further fields, and mode 1 also compares
    // i2. Any other mode settles for KENSYS alone.
    switch (mode) {
      case 1: match = match && r.SUBKENSYS == key.SUBKENSYS && r.i2 == key.i2; break;
      case 2: match = match && r.SUBKENSYS == key.SUBKENSYS && r.KTRKNG == key.KTRKNG; break;
      case 3: match = match && r.SUBKENSYS == key.SUBKENSYS && r.KTRKNG == key.KTRKNG && r.KNG == key.KNG; break;
      case 4: match = match && r.KENSYSKEY == key.KENSYSKEY; break;
      default: break;
    }
    // Mode 4 returns the number of the index record itself, the other modes the record value
    // stored in it.
    if (match) return mode == 4 ? i : r.record;
  }
  return 0;
}

}  // namespace qx
