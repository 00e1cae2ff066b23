// Files by unit and mode: opening, checking, closing and deleting files on
// unit numbers with the FILE_RC result codes (core/result_codes.h), and the
// header record by which the system's direct-access files are recognised.
//
// Codes the callers pass:
//   mode    1 read an existing file, 2 read and write, 3 replace (delete,
//           then as 2), 4 append, any other: read
//   access  1 sequential text, 2 direct (records of a fixed length), 3 stream,
//           any other: sequential
//   share   1 deny read and write, 3 deny read, 4 deny nothing, 2 and any
//           other: deny write
//
// Direct-access header record (record 1, record length L): byte 1 is 247,
// bytes 2 to 4 hold L little-endian, the rest is 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// Record length of the binary time-series file, the default of every
// connection with a record length.
inline constexpr int32_t FILE_DEFAULT_RECL = 12;

// The core open. `recl` absent is 12 when `with_recl` is true.
int32_t FILE_OPEN_UNIT(int32_t unit, std::string_view name, int32_t mode, int32_t access, int32_t share,
                       bool with_recl = false, std::optional<int32_t> recl = std::nullopt);

// Connects with the keyword texts given and, for a direct connection with
// `write_header`, writes the header record. 1, -101 or -115.
int32_t FILE_OPEN_SPEC(int32_t unit, std::string_view name, bool write_header, std::string_view access,
                       std::string_view action, std::string_view share, std::string_view status,
                       std::string_view position, bool with_recl, int32_t recl);

// A sequential text connection with share "DENYWR". 1 or -101.
int32_t FILE_OPEN_TEXT(int32_t unit, std::string_view name, int32_t mode);

// As FILE_OPEN_TEXT, but 1 without anything done when the unit is already
// connected, -109 when the file is connected to another unit; with
// `check_only` only whether the unit is connected (1 or -101).
int32_t FILE_OPEN_TEXT_ONCE(int32_t unit, std::string_view name, int32_t mode, bool check_only = false);

// Opens an existing file (or, for modes other than 1, a new one). When any of
// `is_binary`, `hint` and `recl` is given the file's first bytes decide
// between a direct and a text connection; else it is opened as text.
int32_t FILE_OPEN_EXISTING(int32_t unit, std::string_view name, int32_t mode, bool* is_binary = nullptr,
                           std::optional<int32_t> hint = std::nullopt,
                           std::optional<int32_t> recl = std::nullopt);

// A direct-access connection with record length 12.
int32_t FILE_OPEN_BINARY(int32_t unit, std::string_view name, int32_t mode = 1);

// FILE_OPEN_BINARY after checks of the unit and the file; with
// `must_be_open` only whether the unit is connected (1 or -101).
int32_t FILE_OPEN_CHECKED(int32_t unit, std::string_view name, int32_t mode = 1, bool must_be_open = false);

// Whether the file can be connected as asked (1, -107, -108 or -110); a
// missing file is created for the modes that write and left closed.
// `was_open`: the file was connected to some unit when the query began.
int32_t FILE_QUERY(int32_t unit, std::string_view name, bool want_direct, int32_t mode, bool& was_open);

// What kind of file `name` is: `kind` "TXT" for a sequential file (else
// empty), `CACCESS` "SEQUENTIAL", "DIRECT" or the access of the connection
// that holds it, `action` the action of that connection (else empty),
// `status` 0, or -107 for a file held by a stream connection.
void FILE_KIND(int32_t unit, std::string_view name, std::string& kind, bool& exists, bool& is_open,
               bool& is_direct, std::string& CACCESS, std::string& action, int32_t& status);

// Writes the header record for `recl` as record 1 of the direct connection on
// `unit` (and flushes it); true when it was written.
bool FILE_HEADER_WRITE(int32_t unit, int32_t recl = FILE_DEFAULT_RECL);

// The header length of the file by its first bytes (0 for a text file).
// Connects `unit` for the peek when it is free, and leaves it connected only
// when `close_after` is false.
int32_t FILE_HEADER_PEEK(int32_t unit, std::string_view name, bool close_after);

// Disconnects the unit; the file stays.
void FILE_CLOSE(int32_t unit);

// Deletes the file when it exists and no unit is connected to it, by the one
// rule of remove_output_file (core/output_files.h): only the regular file
// under exactly the name a writer creates, never one of another spelling, a
// folder, a special file or a file the run reads; nothing is reported.
void FILE_DELETE(std::string_view name);

// The recognition rule on the first three bytes (`available` of them read):
// the header length, 0 for a text file. A file too short for the rule is a
// text file.
int32_t file_header_length(const unsigned char* bytes, int available);

}  // namespace qx
