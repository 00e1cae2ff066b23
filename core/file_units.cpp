#include "core/file_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "core/fixed_text.h"
#include "core/output_files.h"
#include "core/platform/file_names.h"
#include "core/result_codes.h"
#include "core/text_clean.h"
#include "core/unit_table.h"

namespace qx {
namespace {

constexpr int kPeekBytes = 3;

struct ModeRow {
  std::string_view status, action, position;
  bool header;
};

ModeRow mode_row(int32_t mode) {
  switch (mode) {
    case 1: return {"OLD", "READ", "REWIND", false};
    case 2:
    case 3: return {"UNKNOWN", "READWRITE", "REWIND", true};
    case 4: return {"UNKNOWN", "WRITE", "APPEND", true};
    default: return {"UNKNOWN", "READ", "REWIND", false};
  }
}

std::string_view access_text(int32_t access) {
  switch (access) {
    case 2: return "DIRECT";
    case 3: return "STREAM";
    default: return "SEQUENTIAL";
  }
}

std::string_view share_text(int32_t share) {
  switch (share) {
    case 1: return "DENYRW";
    case 3: return "DENYRD";
    case 4: return "DENYNONE";
    default: return "DENYWR";
  }
}

bool is_marker(unsigned b1) { return (b1 & 0xF4u) == 0xF4u || (b1 & 0xF8u) == 0xF8u; }

// Reads up to three bytes from the start of the named file without a unit;
// the number read (0 when the file cannot be read).
int read_first_bytes(std::string_view name, unsigned char* out) {
  unit_flush_file(name);
  std::optional<std::string> path = resolve_existing_path(trim_right_blanks(name));
  if (!path) return 0;
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = ::pread(fd, out, kPeekBytes, 0);
  ::close(fd);
  return n < 0 ? 0 : static_cast<int>(n);
}

// Step 5 of the kind check: the header length of a file that no unit holds,
// peeked through `unit` when that is free. `connected` tells whether the
// peek left `unit` connected.
int32_t peek_header(int32_t unit, std::string_view name, bool& connected) {
  unsigned char b[kPeekBytes] = {0, 0, 0};
  connected = false;
  if (!unit_is_connected(unit)) {
    if (unit_connect_keywords(unit, name, "old", "READ", "stream", "DENYNONE", "") != UnitError::None)
      return 0;
    connected = true;
    int64_t n = unit_stream_read(unit, 1, std::span<char>(reinterpret_cast<char*>(b), 1));
    int got = n == 1 ? 1 : 0;
    // The second and third byte are read only for a marker with k = 3.
    if (got == 1 && is_marker(b[0]) && (b[0] & 3u) == 3u) {
      n = unit_stream_read(unit, 2, std::span<char>(reinterpret_cast<char*>(b) + 1, 2));
      got += n > 0 ? static_cast<int>(n) : 0;
    }
    return file_header_length(b, got);
  }
  // The unit is taken (by this file after an earlier peek, or by another
  // one): read the named file itself and leave the unit as it is.
  return file_header_length(b, read_first_bytes(name, b));
}

// The cleaned working name, empty when the name cannot be used.
std::string working_name(std::string_view name) {
  Text512 work;
  if (STR_NO_CTRL(name, work) == 0) return {};
  return work.str();
}

// Opening an existing file for reading on a free unit when no unit holds
// the file: the unit is connected once with the connection the open asks
// for, and the kind check peeks the header's bytes through it without the
// read-ahead, where the general path connects it a second time for the
// peek. The outcome is the general path's: OK with the unit connected, or
// CANNOT_OPEN with it free. Empty when the general path must decide (a name
// the cleaning changes, a file another unit holds).
std::optional<int32_t> open_binary_for_reading(int32_t unit, std::string_view name) {
  const std::string work = working_name(name);
  if (work.empty() || work != trim_right_blanks(name)) return std::nullopt;
  if (unit_of_file(work)) return std::nullopt;
  if (unit_connect_keywords(unit, work, "OLD", "READ", "DIRECT", "DENYWR", "", FILE_DEFAULT_RECL) !=
      UnitError::None)
    return FILE_RC_CANNOT_OPEN;
  unsigned char b[kPeekBytes] = {0, 0, 0};
  const int64_t got = unit_peek_bytes(unit, 1, std::span<char>(reinterpret_cast<char*>(b), kPeekBytes));
  if (file_header_length(b, got < 0 ? 0 : static_cast<int>(got)) > 0) return FILE_RC_OK;
  unit_disconnect(unit);
  return FILE_RC_CANNOT_OPEN;
}

}  // namespace

int32_t file_header_length(const unsigned char* bytes, int available) {
  if (available < 1) return 0;
  const unsigned b1 = bytes[0];
  if (!is_marker(b1)) return 0;
  const unsigned k = b1 & 3u;
  if (k != 3) return static_cast<int32_t>(k);
  if (available < 3) return 0;  // too short for the length: a text file
  return static_cast<int32_t>(bytes[1] + 256u * bytes[2]);
}

int32_t FILE_OPEN_SPEC(int32_t unit, std::string_view name, bool write_header, std::string_view access,
                       std::string_view action, std::string_view share, std::string_view status,
                       std::string_view position, bool with_recl, int32_t recl) {
  if (!with_recl) {
    return unit_connect_keywords(unit, name, status, action, access, share, position) == UnitError::None
               ? FILE_RC_OK
               : FILE_RC_CANNOT_OPEN;
  }
  if (unit_connect_keywords(unit, name, status, action, access, share, "", recl) != UnitError::None)
    return FILE_RC_CANNOT_OPEN;
  if (!write_header) return FILE_RC_OK;
  return FILE_HEADER_WRITE(unit, recl) ? FILE_RC_OK : FILE_RC_HEADER_NOT_WRITTEN;
}

int32_t FILE_OPEN_UNIT(int32_t unit, std::string_view name, int32_t mode, int32_t access, int32_t share,
                       bool with_recl, std::optional<int32_t> recl) {
  const std::string work = working_name(name);
  if (work.empty()) return FILE_RC_CANNOT_OPEN;
  const int32_t length = with_recl ? recl.value_or(FILE_DEFAULT_RECL) : 0;
  const ModeRow row = mode_row(mode);
  bool header = row.header;
  if (mode == 3) {
    FILE_DELETE(work);
    // A file of another spelling stays and is the one the open finds: it is
    // replaced, so it starts empty (unless a unit holds it or the run reads it).
    const std::optional<std::string> left = resolve_existing_path(work);
    struct stat st;
    if (left && ::stat(left->c_str(), &st) == 0 && S_ISREG(st.st_mode) && !unit_holds_file(st.st_dev, st.st_ino) &&
        !run_input_named(work) && ::truncate(left->c_str(), 0) != 0)
      return FILE_RC_CANNOT_OPEN;
  }
  if (mode == 4) header = !unit_file_exists(work);
  const std::string_view acc = access_text(access);
  if (with_recl && (acc != "DIRECT" || length < 1)) return FILE_RC_ACCESS_MISMATCH;
  const int32_t rc = FILE_OPEN_SPEC(unit, work, header, acc, row.action, share_text(share), row.status,
                                    row.position, with_recl, length);
  return rc < 0 ? rc : FILE_RC_OK;
}

int32_t FILE_OPEN_TEXT(int32_t unit, std::string_view name, int32_t mode) {
  return FILE_OPEN_UNIT(unit, name, mode, 1, 2);
}

int32_t FILE_OPEN_TEXT_ONCE(int32_t unit, std::string_view name, int32_t mode, bool check_only) {
  const bool connected = unit_is_connected(unit);
  if (check_only) return connected ? FILE_RC_OK : FILE_RC_CANNOT_OPEN;
  if (connected) return FILE_RC_OK;
  if (unit_of_file(name)) return FILE_RC_ALREADY_OPEN;
  return FILE_OPEN_TEXT(unit, name, mode);
}

int32_t FILE_OPEN_EXISTING(int32_t unit, std::string_view name, int32_t mode, bool* is_binary,
                           std::optional<int32_t> hint, std::optional<int32_t> recl) {
  if (is_binary) *is_binary = false;
  const bool exists = unit_file_exists(name);
  const bool connected = unit_of_file(name).has_value();
  if (!exists && mode == 1) return FILE_RC_NOT_FOUND;
  if (connected) return FILE_RC_ALREADY_OPEN;
  bool is_direct = false;
  if (is_binary || hint || recl) {
    std::string kind, caccess, action;
    bool ex = false, open = false;
    int32_t status = 0;
    FILE_KIND(unit, name, kind, ex, open, is_direct, caccess, action, status);
    if (is_binary) *is_binary = is_direct;
  }
  const int32_t rc = is_direct ? FILE_OPEN_UNIT(unit, name, mode, 2, 2, true, recl)
                               : FILE_OPEN_UNIT(unit, name, mode, 1, 2);
  return rc < 0 ? rc : FILE_RC_OK;
}

void FILE_KIND(int32_t unit, std::string_view name, std::string& kind, bool& exists, bool& is_open,
               bool& is_direct, std::string& CACCESS, std::string& action, int32_t& status) {
  exists = is_open = is_direct = false;
  status = 0;
  kind.clear();
  CACCESS.clear();
  action.clear();
  exists = unit_file_exists(name);
  if (!exists) return;
  const std::optional<int32_t> holder = unit_of_file(name);
  is_open = holder.has_value();
  if (is_open) {
    const UnitInfo* info = unit_connection(*holder);
    CACCESS = std::string(unit_access_text(info->props.access));
    action = std::string(unit_action_text(info->props.action));
  } else {
    bool connected = false;
    const int32_t len = peek_header(unit, name, connected);
    if (connected) unit_disconnect(unit);
    CACCESS = len > 0 ? "DIRECT" : "SEQUENTIAL";
  }
  if (CACCESS == "SEQUENTIAL") {
    kind = "TXT";
  } else if (CACCESS.compare(0, 6, "DIRECT") == 0) {
    is_direct = true;
  } else {
    status = FILE_RC_ACCESS_MISMATCH;
  }
}

int32_t FILE_HEADER_PEEK(int32_t unit, std::string_view name, bool close_after) {
  bool connected = false;
  const int32_t len = peek_header(unit, name, connected);
  if (connected && close_after) unit_disconnect(unit);
  return len;
}

int32_t FILE_QUERY(int32_t unit, std::string_view name, bool want_direct, int32_t mode, bool& was_open) {
  std::string kind, caccess, action;
  bool exists = false, is_direct = false;
  int32_t status = 0;
  FILE_KIND(unit, name, kind, exists, was_open, is_direct, caccess, action, status);
  int32_t rc = FILE_RC_OK;
  if (exists) {
    const bool fits = (caccess == "SEQUENTIAL" && !want_direct) ||
                      (caccess.compare(0, 6, "DIRECT") == 0 && want_direct);
    if (!fits) {
      rc = FILE_RC_ACCESS_MISMATCH;
    } else if (action.compare(0, 4, "READ") == 0 && mode == 2) {
      rc = FILE_RC_OPEN_FOR_READ;
    }
  } else if (mode == 1) {
    rc = FILE_RC_NOT_FOUND;
  } else {
    FILE_OPEN_UNIT(unit, name, mode, want_direct ? 2 : 1, 2, want_direct);  // outcome not used
  }
  // A file that no unit held when the query began is left closed; a unit that
  // holds another file of the caller's is left alone.
  if (!was_open && unit_is_connected(unit)) {
    if (unit_of_file(name) == std::optional<int32_t>(unit)) unit_disconnect(unit);
  }
  return rc;
}

int32_t FILE_OPEN_BINARY(int32_t unit, std::string_view name, int32_t mode) {
  if (mode == 1 && !unit_is_connected(unit)) {
    if (const std::optional<int32_t> rc = open_binary_for_reading(unit, name)) return *rc;
  }
  if (mode == 3) FILE_DELETE(name);
  bool was_open = false;
  if (FILE_QUERY(unit, name, true, mode, was_open) < 0) return FILE_RC_CANNOT_OPEN;
  int32_t rc;
  if (mode == 1) {
    if (!unit_file_exists(name)) return FILE_RC_CANNOT_OPEN;
    rc = FILE_OPEN_UNIT(unit, name, 1, 2, 2, true);
  } else {
    rc = FILE_OPEN_UNIT(unit, name, mode, 2, 1, true);
  }
  if (rc < 0) return rc;
  return unit_is_connected(unit) ? FILE_RC_OK : FILE_RC_CANNOT_OPEN;
}

int32_t FILE_OPEN_CHECKED(int32_t unit, std::string_view name, int32_t mode, bool must_be_open) {
  const bool connected = unit_is_connected(unit);
  if (must_be_open) return connected ? FILE_RC_OK : FILE_RC_CANNOT_OPEN;
  if (connected) return FILE_RC_ALREADY_OPEN;
  if (unit_of_file(name) && mode != 1) return FILE_RC_ALREADY_OPEN;
  return FILE_OPEN_BINARY(unit, name, mode);
}

bool FILE_HEADER_WRITE(int32_t unit, int32_t recl) {
  if (recl < 1) return false;
  std::vector<char> buf;
  try {
    buf.assign(static_cast<size_t>(recl), '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto l = static_cast<uint32_t>(recl);
  const unsigned char head[4] = {247, static_cast<unsigned char>(l & 0xFFu),
                                 static_cast<unsigned char>((l >> 8) & 0xFFu),
                                 static_cast<unsigned char>((l >> 16) & 0xFFu)};
  for (size_t i = 0; i < 4 && i < buf.size(); ++i) buf[i] = static_cast<char>(head[i]);
  if (!unit_is_connected(unit)) return false;
  if (unit_write_record(unit, 1, std::string_view(buf.data(), buf.size())) != UnitError::None) return false;
  return unit_flush(unit) == UnitError::None;
}

void FILE_CLOSE(int32_t unit) { unit_disconnect(unit); }

void FILE_DELETE(std::string_view name) { remove_output_file(name); }

}  // namespace qx
