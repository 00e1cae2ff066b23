// The system-state file: the text file that holds the states of a whole
// system at one simulation date, and the routines that write and read it.
//
// A file is a header (lines 1 to 16: stamp, base name, [SETTINGS] with the
// version and date, [MODULES] with the block layouts, [SYSTEM] with Start),
// then the blocks of the elements and the further owners of states. A block
// starts with a head "[key]"; sub-block heads are "{key}"; every other line
// is a value line: a name field of 17 columns, then per value one blank and
// a field of 20 columns (reals ES20.13, integers right-justified, logicals
// "T"/"F" in the last column).
//
// Every block routine works in the direction the module is set to: writing,
// it writes its line; reading, it reads the next line into the caller's
// values; with neither set it does nothing. So the writer of a block and its
// reader are one code path called in two directions. A routine that meets
// a fault reports its numbered message (9000 to 9006) and sets the error
// status, which stays set until the module is reset: the callers learn of
// a fault through STATE_ERROR(). The block and value routines also return
// false when they reported a fault themselves.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

inline constexpr size_t STATE_NAME_WIDTH = 17;    // name field of a value line
inline constexpr size_t STATE_FIELD_WIDTH = 20;   // one value's field
inline constexpr int32_t STATE_MODULES_MAX = 99;  // module lines kept from a header
inline constexpr std::string_view STATE_FILE_VERSION = "1.2";
struct StateFileState {
  int32_t unit = 0;  // unit of the open state file
  int32_t mode = 0;  // 1 read, 3 write
  bool writing = false;
  bool reading = false;
  bool error = false;
  std::vector<FixedText<17>> modules;  // the module lines of the last header read
  Text512 read_name;                   // the file last opened for reading
  std::string line;                    // the line being written (kept for its capacity)
  // The record counters: the last record written to the block index, and
  // the lines written or read on the state file since its opening.
  int32_t index_record = 0;
  int32_t line_number = 0;
};

StateFileState& state_file_state();
void state_file_reset();

// Direction: reading set and writing cleared, or the other way round.
void STATE_MODE_READ();
void STATE_MODE_WRITE();
bool STATE_IS_READING();
bool STATE_IS_WRITING();
// The error status.
bool STATE_ERROR();
// Reading: whether the next line of the open file is the value line `name`
// (nothing is consumed). A value a block gained later is read only where
// the file holds it, so files written before it still read.
bool STATE_NEXT_LINE_IS(std::string_view name);

// Opens `name` on `unit` and makes it the module's unit. Mode 1 reads an
// existing file; mode 3 replaces the file (an existing one is deleted
// first); any other mode opens the file for writing, creating it when it is
// missing. 1 when the unit is open afterwards, else -107.
int32_t STATE_OPEN(int32_t unit, std::string_view name, int32_t mode = 1);
// Makes `unit` the module's unit without opening anything.
void STATE_SET_UNIT(int32_t unit);
// The record counters: both back to 0, or both set.
void STATE_CLEAR_COUNTERS();
void STATE_SET_COUNTERS(int32_t index_record, int32_t line_number);

// Lines 1 to 6 of the header: "*ABZ " + stamp (16 characters), "*" + base
// name, [SETTINGS], Version=1.2, DATE= + date (DD.MM.YYYY HH:MM), [MODULES].
// A write error reports 9000 with the base name and gives false.
bool STATE_WRITE_HEADER(std::string_view stamp, std::string_view base_name, std::string_view date16);
// KEY=I (I right-justified in 10 columns) and KEY=trimmed text, whatever the
// direction; a write error reports 9001 with the key.
bool STATE_KEY_INT(std::string_view key, int32_t value);
bool STATE_KEY_TEXT(std::string_view key, std::string_view text);
// KEY=X with X in the 20-column scientific field.
bool STATE_KEY_REAL(std::string_view key, double value);
// Checks the header of the file open for reading: [SETTINGS] Version must
// begin with "1.2" (else 9006), [MODULES] Count must be 1 to 99 (else 9003);
// the Count lines after it are kept as the module list.
bool STATE_READ_HEADER(std::string_view file_name);
// The layout version of a block kind from the module list of the last header
// read: in the first line that begins with the trimmed name, the text after
// the name and its "=" sign; blank when no line begins with the name.
FixedText<17> STATE_MODULE_VERSION(std::string_view name);

// The text as one line, at its full length (writing only).
bool STATE_TEXT(std::string_view key, std::string_view text);

// Writing: the head "[key]" ("{key}"), with the key text set blank. Reading:
// the next line into the key text, without its brackets (braces).
bool STATE_BLOCK(std::string_view key, FixedText<17>& ckng);
bool STATE_SUBBLOCK(std::string_view key, FixedText<17>& ckng);

// Value lines. Writing: the name in 17 columns, then every value. Reading:
// the next line's values into the caller's (a missing field at the end of a
// short line reads as 0), then the name field is compared with the name
// (trailing blanks ignored, case significant). A name longer than 17
// characters is a fault in both directions.
bool STATE_R8(std::string_view key, std::string_view name, double& x);
bool STATE_R4(std::string_view key, std::string_view name, float& x);
bool STATE_R8ARR(std::string_view key, std::string_view name, std::span<double> values);
bool STATE_R4ARR(std::string_view key, std::string_view name, std::span<float> values);
bool STATE_LARR(std::string_view key, std::string_view name, std::span<bool> values);
// Integers right-justified in the 20-column fields; a logical is 19 blanks
// and T or F. A 16-bit integer read from a field that does not fit it is a
// fault of the line.
bool STATE_I4(std::string_view key, std::string_view name, int32_t& x);
bool STATE_I2(std::string_view key, std::string_view name, int16_t& x);
bool STATE_L(std::string_view key, std::string_view name, bool& x);
bool STATE_I4ARR(std::string_view key, std::string_view name, std::span<int32_t> values);
// An array of n1 x n2 values stored column by column (the n1 values of
// column j together): n2 lines, line j holding column j.
bool STATE_R8ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<double> values);
bool STATE_R4ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<float> values);

// The 20-column scientific field of a value (ES20.13), appended to `out`.
void state_put_real(std::string& out, double value);

// The index of the blocks of a state file: a direct file of 72-byte records
// on unit 3000, which the caller connects. Record 1 is the head: its record
// number field holds the number of blocks and its second integer the index
// unit; every further record describes one block.
inline constexpr int32_t STATE_UNIT_INDEX = 3000;
inline constexpr int32_t STATE_INDEX_RECL = 72;
struct STATE_INDEX_RECORD {
  FixedText<4> KENSYS;
  FixedText<4> SUBKENSYS;
  FixedText<4> KTRKNG;
  FixedText<4> KNG;
  int32_t record = 0;  // the block's record number
  FixedText<30> KENSYSKEY;
  int16_t i2 = 0;
  int32_t i4 = 0;
  double r8 = 0.0;
  float r4 = 0.0f;
  bool flag = false;
};

// Writes the head record: n plus the numbers of controls and snow objects
// as the number of blocks. False when the record cannot be written.
bool STATE_INDEX_BEGIN(int32_t n);
// Writes the record at the next record number of the index.
bool STATE_INDEX_WRITE(const STATE_INDEX_RECORD& record);
// Reads record `number`; false when there is no such record.
bool STATE_INDEX_READ(int32_t number, STATE_INDEX_RECORD& record);
// Blank texts, zero numbers, false.
void STATE_INDEX_CLEAR(STATE_INDEX_RECORD& record);
// The records of the index file; -101 when the unit is not open, -102 when
// its size cannot be found.
int32_t STATE_INDEX_COUNT();
// The search mode of a key word: 0 "KENSYS", 1 "SUBKENSYS", 2 "KTRKNG",
// 3 "KNG", 4 "KENSYSKEY"; 0 for any other word.
int32_t STATE_INDEX_MODE(std::string_view word);
// The first record from record 2 on that matches `key` by mode: 0 the first
// key, 1 the first two keys and the 16-bit integer, 2 the first three keys,
// 3 all four, 4 the first key and the 30-character text. The record's
// stored number, for mode 4 its position in the index; 0 when none matches.
int32_t STATE_INDEX_FIND(int32_t mode, const STATE_INDEX_RECORD& key);

}  // namespace qx
