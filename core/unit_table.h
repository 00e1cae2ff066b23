// The unit table: files connected to integer unit numbers.
//
// A caller picks a unit number, connects it to a file with status, action,
// access, sharing, position and (for direct access) a record length, reads
// and writes through the unit and disconnects it. The table keeps one
// connection per unit:
//
//   * SEQUENTIAL: formatted text, one line per record. A connection whose
//     action reads holds the whole file in memory from the connect on (one
//     buffer plus line offsets), so rewinding and re-reading costs no disk
//     access. A file above 8 MiB is instead read through a window as its
//     lines are taken (a rewind reads it again); it is held whole from the
//     first call that needs random access to its lines (unit_text_lines,
//     unit_line_count, unit_line) or that writes. A line ends at LF; a CR
//     directly before the LF is dropped. Lines written end in LF.
//   * DIRECT: records of one fixed length in bytes, numbered from 1.
//   * STREAM: bytes addressed by position from 1.
//
// Writes are buffered: unit_flush, unit_disconnect and unit_table_reset
// write them out. Names are resolved by core/platform/file_names.h ("\" and
// "/" separate folders, exact name first, then ignoring letter case); a new
// file gets the name as written. Files are identified by device and inode,
// so two names of one file are one file.
//
// Sharing: a connect is refused when an existing connection of the same
// file denies what the new one does, or the new one denies what an
// existing one does (read or write), as the platform's sharing modes do.
//
// Connecting a unit that is already connected to another file closes that
// connection first (the file is kept). Connecting it again to the same file
// with the same action, access and record length leaves the connection as
// it is; with different ones it is refused.
//
// API summary:
//   connection      unit_connect, unit_connect_keywords, unit_disconnect,
//                   unit_is_connected, unit_connection, unit_file_exists,
//                   unit_of_file, unit_access_text, unit_action_text
//   sequential      unit_text_lines, unit_line_count, unit_line,
//                   unit_line_pos, unit_set_line_pos, unit_rewind,
//                   unit_read_line, unit_read_line_view, unit_read_char,
//                   unit_write_line, unit_write_text
//   direct          unit_read_record, unit_write_record, unit_record_count
//   stream          unit_stream_read, unit_peek_bytes, unit_stream_write,
//                   unit_file_size
//   all             unit_flush, unit_flush_file, unit_table_reset,
//                   unit_write_fault, unit_table_set_streaming
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qx {

enum class UnitStatus { Old, Unknown };
enum class UnitAction { Read, Write, ReadWrite };
enum class UnitAccess { Sequential, Direct, Stream };
enum class UnitShare { DenyRW, DenyWR, DenyRD, DenyNone };
enum class UnitPosition { Rewind, Append };

// Outcome of a unit operation.
enum class UnitError {
  None = 0,
  BadUnit,       // negative unit number
  BadSpec,       // keyword not known, direct without record length, ...
  BadName,       // empty name, or a folder
  Missing,       // status OLD (or reading) and the file does not exist
  Sharing,       // refused by the sharing mode of another connection
  NotConnected,  // the unit is not connected
  WrongAccess,   // operation does not fit the connection's access or action
  OutOfRange,    // record missing, record number below 1, data too long
  System,        // the operating system refused
};

struct UnitRequest {
  UnitStatus status = UnitStatus::Unknown;
  UnitAction action = UnitAction::ReadWrite;
  UnitAccess access = UnitAccess::Sequential;
  UnitShare share = UnitShare::DenyWR;
  UnitPosition position = UnitPosition::Rewind;
  int32_t recl = 0;  // bytes per record; required (> 0) for DIRECT, else 0
};

// The connection of a text file written from its start: the defaults with
// the action WRITE.
inline UnitRequest unit_request_write() {
  UnitRequest s;
  s.action = UnitAction::Write;
  return s;
}

// What the table keeps about a connection (read-only for callers).
struct UnitInfo {
  int32_t unit = 0;
  std::string name;  // the name as the caller gave it
  std::string path;  // the resolved operating-system path
  dev_t dev = 0;
  ino_t ino = 0;
  UnitRequest props;
  // Unique to this connection in the process (never reused, also not after
  // a reset of the table): what a reader's index of the held lines is tied to.
  uint64_t serial = 0;
};

// --- Connection ---------------------------------------------------------

UnitError unit_connect(int32_t unit, std::string_view name, const UnitRequest& props);

// The same with keyword texts, as the platform's unit layer takes them:
// status "OLD"/"UNKNOWN", action "READ"/"WRITE"/"READWRITE", access
// "SEQUENTIAL"/"DIRECT"/"STREAM", share "DENYRW"/"DENYWR"/"DENYRD"/
// "DENYNONE", position "REWIND"/"APPEND". Letter case and trailing blanks do
// not count; an empty text takes the default (UNKNOWN, READWRITE,
// SEQUENTIAL, DENYWR, REWIND). An unknown keyword is refused (BadSpec).
// `recl` absent: no record length (a direct connect is then refused).
UnitError unit_connect_keywords(int32_t unit, std::string_view name, std::string_view status,
                                std::string_view action, std::string_view access,
                                std::string_view share, std::string_view position,
                                std::optional<int32_t> recl = std::nullopt);

// Flushes and disconnects; with `delete_file` the file is removed.
// Disconnecting a unit that is not connected does nothing (None).
UnitError unit_disconnect(int32_t unit, bool delete_file = false);

bool unit_is_connected(int32_t unit);
// The connection of a unit, nullptr when it is not connected. Valid until the
// unit is disconnected.
const UnitInfo* unit_connection(int32_t unit);
// The serial of the unit's connection (UnitInfo::serial), 0 when it is not
// connected.
uint64_t unit_serial(int32_t unit);
// Whether a file (not a folder) of this name exists.
bool unit_file_exists(std::string_view name);
// The lowest unit connected to the file of this name, nullopt when none.
std::optional<int32_t> unit_of_file(std::string_view name);
// Whether a unit is connected to the file of this device and inode.
bool unit_holds_file(dev_t dev, ino_t ino);
// "SEQUENTIAL", "DIRECT", "STREAM"; "READ", "WRITE", "READWRITE".
std::string_view unit_access_text(UnitAccess a);
std::string_view unit_action_text(UnitAction a);

// --- Sequential text ------------------------------------------------------
// Line numbers count from 0 here. The read functions need a connection with
// a reading action; the write functions one with a writing action.

// All lines of the file as read at connect (CR dropped). Built on the first
// call and kept until the unit is disconnected or rewound after a write;
// nullptr when the unit is not a sequential reading connection.
const std::vector<std::string>* unit_text_lines(int32_t unit);
// Which build of those lines the unit holds: a number never given twice in
// the process (also not after a reset of the table), 0 while none is held.
// An index of the lines made by a reader stays valid while it is unchanged.
uint64_t unit_text_lines_build(int32_t unit);
// Number of lines held; line i as a view into the held text ("" outside).
size_t unit_line_count(int32_t unit);
std::string_view unit_line(int32_t unit, size_t i);
// Index of the next line to read (the line count at the end of the file).
size_t unit_line_pos(int32_t unit);
// Sets the next line to read (clamped to the line count), column 1.
void unit_set_line_pos(int32_t unit, size_t pos);
// The line read last becomes the next one again (a step back of one line),
// without a rescan in either mode; nothing at the first line.
UnitError unit_backspace(int32_t unit);
// Back to the first line; for direct and stream units only the write
// buffer is flushed.
UnitError unit_rewind(int32_t unit);

// Reads the next line (the rest of it after single-character reads) and
// advances; false at the end of the file (or on a unit that cannot be read).
bool unit_read_line(int32_t unit, std::string& line);
// The same as a view into the text, valid until the next read, rewind,
// write or disconnect on the unit.
bool unit_read_line_view(int32_t unit, std::string_view& line);

enum class UnitCharRead { Char, EndOfRecord, EndOfFile, Error };
// Reads one character of the current line without advancing to the next
// record. At the end of the line it reports EndOfRecord and moves on to the
// next line; with no line left, EndOfFile.
UnitCharRead unit_read_char(int32_t unit, char& c);

// Writes `text` and a LF.
UnitError unit_write_line(int32_t unit, std::string_view text);
// Writes `text` without a line end.
UnitError unit_write_text(int32_t unit, std::string_view text);

// --- Direct records (numbered from 1) -------------------------------------

// Reads record `rec` into `out` (at most the record length; the rest of
// `out` is left as it is). OutOfRange when the record is not in the file.
UnitError unit_read_record(int32_t unit, int64_t rec, std::span<char> out);
// Writes record `rec`; shorter data is padded with zero bytes, longer data
// is refused (OutOfRange). Writing beyond the end extends the file.
UnitError unit_write_record(int32_t unit, int64_t rec, std::string_view data);
// Number of whole records in the file (pending writes included).
int64_t unit_record_count(int32_t unit);

// --- Stream bytes (positions from 1) --------------------------------------

// Reads up to out.size() bytes from position `pos`; the number read, 0 at or
// beyond the end, -1 when the unit cannot be read.
int64_t unit_stream_read(int32_t unit, int64_t pos, std::span<char> out);
// The same straight from the file, past the connection's read-ahead, which
// neither serves nor keeps these bytes: for a few bytes that are read once
// (a header peek) before the caller reads elsewhere. Pending writes are
// written out first. The number read or -1.
int64_t unit_peek_bytes(int32_t unit, int64_t pos, std::span<char> out);
UnitError unit_stream_write(int32_t unit, int64_t pos, std::string_view data);
// Size in bytes of the connected file, pending writes included; -1 when the
// unit is not connected.
int64_t unit_file_size(int32_t unit);

// --- Buffers and state ----------------------------------------------------

// Writes the unit's buffered output to the file.
UnitError unit_flush(int32_t unit);
// Writes the buffered output of every unit connected to the file `name`.
void unit_flush_file(std::string_view name);
// Flushes and disconnects every unit (files kept); the table is empty after
// and the streaming settings are back at their defaults.
void unit_table_reset();
// The file of the first write that failed or was cut short (a full disk, a
// file-size limit, an error the close reports) since the last reset; empty
// when every write went through.
std::string unit_write_fault();
// Text files larger than `hold_limit` bytes (default 8 MiB) are read through
// a window of `window_size` bytes (default 256 KiB) instead of being held
// whole at the connect. Applies to later connects.
void unit_table_set_streaming(int64_t hold_limit, size_t window_size);

}  // namespace qx
