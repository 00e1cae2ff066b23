// The generic import driver: one foreign time-series file turned into a
// binary series, one block of lines per call. The first call of an import
// deletes the old target, logs the file names, opens source and target and
// skips the header lines that the format's header reader counted; every call
// then reads the lines of the block and hands each to the parser of the
// format code (or hands the files to the value reader of a format that is not
// read line by line), and appends the values accepted to the target. The
// caller repeats the call while the state record says the import is not
// finished. The date parts are those of the last record written.
//
// Every value reader is one function on an ImportCall: the driver's
// arguments, the import object and the date-order switch, and the frame that
// every line reader keeps to (the next line counted against the block size, a
// step back, a value written as the next data record, the format error).
#pragma once
#include <array>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

// The state record of one import, carried between the driver's calls.
struct TIMPORT_STATE {
  double time_step_unit = 0.0;   // SCO: the time unit's code
  double time_step_count = 0.0;  // SCO: units per step
  DATE_VALUE last_date = 0.0;    // date of the last value written
  DATE_VALUE range_start = 0.0;  // first date to import; 0: no lower bound
  DATE_VALUE range_end = 0.0;    // last date to import; 0: no upper bound
  int32_t count = 0;             // values written; the last is data record `count`
  int32_t series_flag = 0;       // UVF: within a block of the wanted series
  int32_t finished = 0;          // 1 when the import is over
  int32_t column = 0;            // KLI: the column to import
  FixedText<513> TYPRESP;        // the wanted key of the import
};

// The selection fields of the readers that pick one series of a file by its
// key (ZRX and ZRXP, the PI XML series and parameters).
struct ImportSelection {
  int32_t flag = 0;
  FixedText<256> text;
};

// What a line reader gets of one next-line request.
enum class ImportLine : uint8_t { line, block_full, end };

// One call of a value reader.
struct ImportCall {
  bool& first_call;
  int32_t& header_lines;
  int32_t block_size;
  std::array<int32_t, 6>& date_parts;
  int32_t source_unit;
  std::string_view source_path;
  int32_t format_code;
  int32_t target_unit;
  std::string_view target_path;
  bool option;
  TIMPORT_STATE& state;
  std::string_view import_object;  // empty when no import object is set
  bool error_equal_date;           // the date-order switch
  void* running = nullptr;         // the reader's running values: the slot the format's row sizes
  // How a line of the source is read; nullptr: the unit's lines as they are.
  bool (*read_line)(int32_t unit, std::string_view& line) = nullptr;
  int32_t lines = 0;               // lines counted by this call
  int32_t unread = 0;              // value fields of this call empty or unreadable, logged as it ends
  DATE_VALUE written = 0.0;        // the date of the last record this call wrote
  bool any_written = false;

  // Counts the next line and reads it (a view valid until the next read);
  // block_full, unread, when the count reaches the block size.
  ImportLine next_line(std::string_view& line);
  // The line before the next one becomes the next one again.
  void step_back();
  // The next line without counting it; false at the end of the source.
  bool read_more(std::string_view& line);
  // Raises count by one and writes the value as data record `count`; its
  // date becomes the last date.
  bool write_value(DATE_VALUE date, float value);
  // As write_value for the data record `count` as it stands.
  bool write_record(DATE_VALUE date, float value);
  // Writes data record `record` without touching the count or last date.
  bool write_at(int32_t record, DATE_VALUE date, float value);
  // The ERROR entry of a message followed by the line (cut at 200
  // characters), finished set: -107.
  int32_t format_error(std::string_view message, std::string_view line);
  // The ERROR entry of a message followed by the line before the next one,
  // read again (cut at `again_cut` characters), the entry cut at `cut`
  // characters and without trailing blanks; finished set. The code, without
  // an entry when that line cannot be read.
  int32_t abort(std::string_view message, int32_t code, size_t cut = 512, size_t again_cut = 512);
  // The ERROR or WARNING entry of a message directly followed by the line,
  // cut at `cut` characters, without trailing blanks.
  static void log_line(std::string_view message, std::string_view line, std::string_view kind, size_t cut = 512);
};

using ImportReader = int32_t (*)(ImportCall&);

// --- The readers that parse one line at a time ------------------------------------
//
// The driver reads the lines: it counts them against the block, ends the
// import at the end of the source, cuts each line, passes over the format's
// comments and hands every other line to the format's parser. A value the
// parser finds is counted, checked against the date order, kept to the
// import's period and written by the driver.

// What a parser makes of one line.
enum class ImportKind : uint8_t {
  skip,     // nothing to write
  value,    // the record's date and value: one value for the driver
  fail,     // the import ends with the record's code
  finished  // the import is over before the end of the source
};

// What the driver does with a value whose date is not later than the last one.
enum class ImportOrder : uint8_t {
  parser,     // nothing: the parser sees to the order itself
  skip,       // passed over without an entry
  abort,      // the ERROR entry with the line read again, -120
  by_switch,  // abort with the date-order switch on, else a WARNING with the line and passed over
  log_skip    // an ERROR entry with the line, and passed over
};

// How a format's lines are read: its cut, comments and date order.
struct ImportLines {
  size_t cut = 512;                                    // the length a line is cut to
  bool (*comment)(std::string_view line) = nullptr;    // true: the line is passed over
  ImportOrder order = ImportOrder::parser;
  std::string_view order_text = "Datum nicht aufsteigend [ABBRUCH]! Zeile: ";  // the ERROR entry's text
  std::string_view warning_text = "Datum nicht aufsteigend in Zeile: ";         // the WARNING entry's text
  size_t entry_cut = 512;                              // the length of an entry of the date order
  size_t again_cut = 512;                              // the length of the line read again for it
  // How a line of the source is read (a decoding of the format's own);
  // nullptr: the unit's lines as they are.
  bool (*read)(int32_t unit, std::string_view& line) = nullptr;
};

// The running values of a reader, kept between the driver's calls in a slot
// of the import that the format's row sizes.
struct ImportRunning {
  size_t size;
  size_t align;
  void (*make)(void* at);
  void (*drop)(void* at);
};
template <class T>
inline constexpr ImportRunning running_of = {sizeof(T), alignof(T), [](void* at) { ::new (at) T(); },
                                             [](void* at) { static_cast<T*>(at)->~T(); }};

// The slot of the running values: made for a kind on its first use and held
// until another kind is asked for or the import module is reset.
class ImportSlot {
 public:
  ImportSlot() = default;
  ImportSlot(const ImportSlot&) = delete;
  ImportSlot& operator=(const ImportSlot&) = delete;
  ImportSlot(ImportSlot&& other) noexcept { *this = std::move(other); }
  ImportSlot& operator=(ImportSlot&& other) noexcept;
  ~ImportSlot() { release(); }
  void* get(const ImportRunning& kind);
  // Empty again: the next get makes its kind anew.
  void reset() { release(); }
  template <class T>
  T& get() {
    return *static_cast<T*>(get(running_of<T>));
  }

 private:
  void release();
  const ImportRunning* kind_ = nullptr;
  void* at_ = nullptr;
};

struct ImportFormatRow;

// One line handed to a parser, and what it found.
struct ImportRecord {
  ImportCall& call;
  const ImportFormatRow& row;
  void* running;
  DATE_VALUE date = 0.0;
  float value = 0.0f;
  int32_t code = 0;
  // The line that an entry of the date order shows; empty: the line itself.
  std::string_view shown = {};

  template <class T>
  T& run() const {
    return *static_cast<T*>(running);
  }
  ImportKind fail(int32_t result) {
    code = result;
    return ImportKind::fail;
  }
  // A value of a line that holds several: counted, checked, kept to the
  // period and written as the driver does with a line's value; fail when it
  // ends the import, else skip.
  ImportKind put(DATE_VALUE at, float v, std::string_view line);
};

using ImportParser = ImportKind (*)(std::string_view line, ImportRecord& record);
// The first call's hook before the first line, and the hook at the end of
// the source: a negative code ends the import.
using ImportHook = int32_t (*)(ImportCall& call, void* running);

int32_t TIMPORT_DRIVER(bool& first_call, int32_t& header_lines, int32_t block_size,
                       std::array<int32_t, 6>& date_parts, int32_t source_unit, std::string_view source_path,
                       int32_t format_code, int32_t target_unit, std::string_view target_path, bool option,
                       TIMPORT_STATE& state);

// The running values of a row's reader in the import's slot, made on their
// first use within the import; nullptr for a row without.
void* import_running(const ImportFormatRow& row);

// The import object: empty (no object) or the trimmed name.
void TIMPORT_SETFILE(std::string_view name);
// The date-order switch: abort when a date does not ascend.
void TIMPORT_SET_ERROREQUALDATE(int32_t on);
// The text of the delimited-file import's last message.
Text512 TIMPORT_CSV_MESSAGE();

}  // namespace qx
