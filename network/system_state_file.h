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

// Opens `name` on `unit` and makes it the module's unit. Mode 1 reads an
// existing file; mode 3 replaces the file (an existing one is deleted
// first); any other mode opens the file for writing, creating it when it is
// missing. 1 when the unit is open afterwards, else -107.
int32_t STATE_OPEN(int32_t unit, std::string_view name, int32_t mode = 1);

// Lines 1 to 6 of the header: "*ABZ " + stamp (16 characters), "*" + base
// name, [SETTINGS], Version=1.2, DATE= + date (DD.MM.YYYY HH:MM), [MODULES].
// A write error reports 9000 with the base name and gives false.
bool STATE_WRITE_HEADER(std::string_view stamp, std::string_view base_name, std::string_view date16);
// KEY=I (I right-justified in 10 columns) and KEY=trimmed text, whatever the
// direction; a write error reports 9001 with the key.
bool STATE_KEY_INT(std::string_view key, int32_t value);
bool STATE_KEY_TEXT(std::string_view key, std::string_view text);
// Checks the header of the file open for reading: [SETTINGS] Version must
// begin with "1.2" (else 9006), [MODULES] Count must be 1 to 99 (else 9003);
// the Count lines after it are kept as the module list.
bool STATE_READ_HEADER(std::string_view file_name);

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
// An array of n1 x n2 values stored column by column (the n1 values of
// column j together): n2 lines, line j holding column j.
bool STATE_R8ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<double> values);
bool STATE_R4ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<float> values);

// The 20-column scientific field of a value (ES20.13), appended to `out`.
void state_put_real(std::string& out, double value);

}  // namespace qx
