/*
 * Keeps one process-wide table of numbered file connections and serves them as text lines,
 * fixed-length records or stream bytes. unit_connect creates an entry, later calls find it by its
 * number, and buffered output reaches the file when a buffer fills, on a flush, or when the entry
 * is closed. Sequential input is either held whole with an index of line starts or passed through
 * a moving window, and both forms share the same line and column position. Direct and stream
 * access share one run of pending bytes and one read cache. Data is read and written at explicit
 * offsets, so the descriptor's own position plays no part.
 */
#include "core/unit_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>

#include "core/fixed_text.h"
#include "core/platform/file_names.h"

namespace qx {
namespace {

// 64 KiB: a buffer that stays in the cache; a megabyte made the copies into
// the kernel cost more than the formatting of a whole result file.
constexpr size_t kWriteBufferLimit = size_t{64} << 10;  // flush sequential/direct output beyond
constexpr size_t kReadCacheSize = size_t{64} << 10;   // bytes read ahead on direct/stream units
// Text files up to this size are held whole from the connect on; larger ones
// are read through a window as their lines are taken, and held whole only
// when a caller asks for random access to their lines.
constexpr int64_t kDefaultHoldLimit = int64_t{8} << 20;
constexpr size_t kDefaultWindowSize = size_t{256} << 10;

// One connected file with its position and buffers. Which fields are in use depends on the access
// and the reading mode: text and starts for held lines, the win fields while streamed is set, out
// for sequential output, pend and cache for direct and stream access.
struct Connection {
  UnitInfo info;
  int fd = -1;

  // Sequential reading: the file's bytes and the start of every line;
  // starts has one entry more than there are lines (the end of the text).
  std::unique_ptr<char[]> text;
  size_t text_size = 0;
  std::vector<size_t> starts;
  size_t line_pos = 0;  // next line to read
  size_t col = 0;       // characters of that line already taken by unit_read_char
  std::unique_ptr<std::vector<std::string>> lines_view;
  uint64_t lines_build = 0;  // which build of lines_view it is (unique in the process)

  // Sequential reading of a large file through a window: win[0] is the
  // file's byte win_file_off, the next line starts at win[win_pos].
  bool streamed = false;
  std::vector<char> win;
  // Only win[win_pos] up to win[win_len - 1] is still to be read; the vector itself may be larger
  // than the bytes it holds.
  size_t win_len = 0;
  size_t win_pos = 0;
  int64_t win_file_off = 0;
  // Set once a read brings no more bytes; what is left in the window is then the last line, even
  // without a line end.
  bool win_eof = false;
  // The file offset where the line read last begins (-1: not known), so
  // that a step back costs no rescan.
  int64_t last_line_off = -1;

  // Sequential writing.
  bool write_started = false;
  bool written = false;  // held lines no longer match the file
  bool need_lf = false;  // the file ends in an unterminated line
  // File offset at which the first byte of out belongs; it moves on by the number of bytes handed
  // over at each flush.
  int64_t write_base = 0;
  std::string out;

  // Direct and stream: one run of pending bytes and a read cache.
  int64_t pend_base = 0;
  std::string pend;
  int64_t cache_base = 0;
  std::vector<char> cache;

  bool reads() const { return info.props.action != UnitAction::Write; }
  bool writes() const { return info.props.action != UnitAction::Read; }
  bool sequential() const { return info.props.access == UnitAccess::Sequential; }
  // An empty file has starts {0} and so no lines, while a connection that has loaded nothing has
  // no starts at all; both cases give 0.
  size_t line_count() const { return starts.empty() ? 0 : starts.size() - 1; }

  // Gives line i without its line end, or an empty view past the last line. With the bytes
  // "ab\r\n" and starts {0, 4}, the end goes from 4 to 3 for the line feed and to 2 for the
  // carriage return, leaving "ab". The view points into text and ends with the next load_lines.
  std::string_view line(size_t i) const {
    if (i >= line_count()) return {};
    size_t b = starts[i];
    size_t e = starts[i + 1];
    if (e > b && text[e - 1] == '\n') --e;
    if (e > b && text[e - 1] == '\r') --e;
    return std::string_view(text.get() + b, e - b);
  }
};

struct UnitTableState {
  // Owns the connections, ordered by unit number. The Connection objects stay where they are while
  // other units come and go, so pointers from find hold until their own unit is removed.
  std::map<int32_t, std::unique_ptr<Connection>> units;
  std::string write_fault;  // the first file a write to which failed, "" for none
  int64_t hold_limit = kDefaultHoldLimit;
  size_t window_size = kDefaultWindowSize;
  uint64_t last_serial = 0;  // kept by the reset, so that a serial is never given twice
  uint64_t last_lines_build = 0;  // kept by the reset as well
  ~UnitTableState();
};

// The calls on the table take no lock, so callers on several threads have to put them in order
// themselves.
UnitTableState g_unit_table;

UnitTableState& unit_table_state() { return g_unit_table; }

Connection* find(int32_t unit) {
  auto& units = unit_table_state().units;
  auto it = units.find(unit);
  return it == units.end() ? nullptr : it->second.get();
}

// pwrite may take fewer bytes than asked for, so the loop goes on behind the part written; an
// interrupted call is repeated.
bool write_all(int fd, const char* p, size_t n, int64_t off) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(off));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    off += w;
  }
  return true;
}

// The first failed write of the table is kept with its file's name.
void note_write_fault(const Connection& c) {
  // An empty text means that no write has failed, so a file without a known path is recorded as
  // "?".
  std::string& fault = unit_table_state().write_fault;
  if (fault.empty()) fault = c.info.path.empty() ? std::string("?") : c.info.path;
}

// write_all on the connection's file; a failure or a write cut short (a
// full disk, a file-size limit) is noted as the table's write fault.
bool write_out(Connection& c, const char* p, size_t n, int64_t off) {
  if (write_all(c.fd, p, n, off)) return true;
  note_write_fault(c);
  return false;
}

// Reads up to n bytes at off; the number read, -1 on error.
int64_t read_at(int fd, char* p, size_t n, int64_t off) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(off + static_cast<int64_t>(got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

int64_t os_file_size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Reads the whole file into the connection and finds its lines.
bool load_lines(Connection& c) {
  c.text.reset();
  c.text_size = 0;
  c.starts.clear();
  c.lines_view.reset();
  c.line_pos = 0;
  c.col = 0;
  c.written = false;
  c.write_started = false;
  c.need_lf = false;
  int64_t size = os_file_size(c.fd);
  if (size < 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max() / 2) return false;
  auto n = static_cast<size_t>(size);
  // The extra byte keeps the array from having length zero for an empty file.
  c.text = std::make_unique_for_overwrite<char[]>(n + 1);
  int64_t got = read_at(c.fd, c.text.get(), n, 0);
  if (got < 0) return false;
  // The count really read is used from here on, because the file may have become shorter since its
  // size was taken.
  c.text_size = static_cast<size_t>(got);
  const char* base = c.text.get();
  const char* end = base + c.text_size;
  // Room for lines of 32 bytes on average; shorter lines only make the vector grow.
  c.starts.reserve(c.text_size / 32 + 2);
  c.starts.push_back(0);
  const char* p = base;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (hit == nullptr) {
      // The last line has no line feed; the end of the text closes it, so that it counts as a line
      // too.
      c.starts.push_back(c.text_size);
      break;
    }
    p = static_cast<const char*>(hit) + 1;
    c.starts.push_back(static_cast<size_t>(p - base));
  }
  return true;
}

// The next line of a streamed connection (CR dropped), without taking it;
// `span` is its length with the line end. False at the end of the file.
bool stream_peek_line(Connection& c, std::string_view& line, size_t& span) {
  // Bytes before searched are known to hold no line feed, so a long line is not searched from its
  // start again after each read.
  size_t searched = c.win_pos;
  for (;;) {
    const char* base = c.win.data();
    if (searched < c.win_len) {
      const void* hit = std::memchr(base + searched, '\n', c.win_len - searched);
      if (hit != nullptr) {
        size_t nl = static_cast<size_t>(static_cast<const char*>(hit) - base);
        size_t e = nl;
        if (e > c.win_pos && base[e - 1] == '\r') --e;
        line = std::string_view(base + c.win_pos, e - c.win_pos);
        // The span counts the dropped line end as well: "ab\r\n" gives a line of 2 characters and
        // a span of 4.
        span = nl + 1 - c.win_pos;
        return true;
      }
    }
    if (c.win_eof) {
      if (c.win_pos >= c.win_len) return false;
      size_t e = c.win_len;
      if (e > c.win_pos && base[e - 1] == '\r') --e;
      line = std::string_view(base + c.win_pos, e - c.win_pos);
      span = c.win_len - c.win_pos;
      return true;
    }
    // Keep the unfinished line, move it to the front and read on.
    size_t keep = c.win_len - c.win_pos;
    if (c.win_pos > 0) {
      std::memmove(c.win.data(), c.win.data() + c.win_pos, keep);
      // The file offset of win[0] grows by exactly what was dropped from the front, so
      // win_file_off + win_pos still names the same byte of the file.
      c.win_file_off += static_cast<int64_t>(c.win_pos);
      c.win_pos = 0;
      c.win_len = keep;
    }
    // Without room the next read would ask for zero bytes and be taken for the end of the file. A
    // window of 4 bytes on the line "abcdefg\n" grows to 8 and then holds the line end.
    if (c.win_len == c.win.size()) c.win.resize(c.win.size() * 2);  // a line longer than the window
    searched = c.win_len;
    int64_t got = read_at(c.fd, c.win.data() + c.win_len, c.win.size() - c.win_len,
                          c.win_file_off + static_cast<int64_t>(c.win_len));
    if (got <= 0) c.win_eof = true;
    else c.win_len += static_cast<size_t>(got);
  }
}

// Emptying the window is enough: the next peek reads from file offset 0 again.
void stream_rewind(Connection& c) {
  c.last_line_off = -1;
  c.win_pos = 0;
  c.win_len = 0;
  c.win_file_off = 0;
  c.win_eof = false;
  c.line_pos = 0;
  c.col = 0;
}

// Turns a streamed connection into one that holds the whole file, at the same
// line and column.
bool hold_whole_file(Connection& c) {
  if (!c.streamed) return true;
  // load_lines sets both to zero, so the position is saved here and put back afterwards. The
  // change is lasting, as streamed is set only when a unit is connected.
  size_t pos = c.line_pos, col = c.col;
  if (!load_lines(c)) return false;
  c.streamed = false;
  c.win.clear();
  c.win.shrink_to_fit();
  c.line_pos = std::min(pos, c.line_count());
  c.col = col;
  return true;
}

// Empties both buffers whether or not the writes succeed; a failure shows in the result and in the
// table's write fault, and the bytes are not offered again. write_base moves on in either case, so
// later output keeps its place in the file.
bool flush_connection(Connection& c) {
  bool ok = true;
  if (!c.out.empty()) {
    ok = write_out(c, c.out.data(), c.out.size(), c.write_base);
    c.write_base += static_cast<int64_t>(c.out.size());
    c.out.clear();
  }
  if (!c.pend.empty()) {
    ok = write_out(c, c.pend.data(), c.pend.size(), c.pend_base) && ok;
    c.pend.clear();
  }
  return ok;
}

// Writes the output of a sequential connection up to the last boundary of a
// block of kWriteBufferLimit bytes in the file and keeps the rest for the
// next write: writes that begin and end on block boundaries cost the kernel
// far less than writes that begin or end within a page. The part written is
// never empty when the buffer holds a whole block.
bool flush_whole_blocks(Connection& c) {
  const auto block = static_cast<int64_t>(kWriteBufferLimit);
  const int64_t end = c.write_base + static_cast<int64_t>(c.out.size());
  // With write_base 10 and 70000 bytes held, end is 70010 and the last boundary 65536, so 65526
  // bytes are written and 4474 stay for the next write, which then begins on the boundary.
  const auto n = static_cast<size_t>(end / block * block - c.write_base);
  // With no boundary inside the buffer the result is zero, or negative and therefore huge as an
  // unsigned number; everything is then written at once.
  if (n == 0 || n > c.out.size()) return flush_connection(c);
  const bool ok = write_out(c, c.out.data(), n, c.write_base);
  c.write_base += static_cast<int64_t>(n);
  c.out.erase(0, n);
  return ok;
}

// A sequential reading connection whose held lines are stale after writes
// is read again from the file.
void refresh_lines(Connection& c) {
  if (c.sequential() && c.reads() && c.written) {
    // The output has to be in the file before load_lines reads it back.
    flush_connection(c);
    if (load_lines(c)) c.line_pos = c.line_count();  // still after the last line written
  }
}

// Only the text is upper-cased, so word has to be passed in capitals. Trailing blanks are ignored
// but leading ones are not: "old  " matches "OLD", " old" does not.
bool keyword_is(std::string_view text, std::string_view word) {
  text = trim_right_blanks(text);
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ascii_upper(text[i]) != word[i]) return false;
  }
  return true;
}

bool denies_read(UnitShare s) { return s == UnitShare::DenyRW || s == UnitShare::DenyRD; }
bool denies_write(UnitShare s) { return s == UnitShare::DenyRW || s == UnitShare::DenyWR; }

// Tested in both directions, since either side may refuse what the other does. Two readers with
// DenyWR get along; a reader with DenyWR and a ReadWrite request conflict, whichever came first.
bool sharing_conflict(const UnitRequest& a, const UnitRequest& b) {
  bool a_reads = a.action != UnitAction::Write, a_writes = a.action != UnitAction::Read;
  bool b_reads = b.action != UnitAction::Write, b_writes = b.action != UnitAction::Read;
  return (denies_read(a.share) && b_reads) || (denies_write(a.share) && b_writes) ||
         (denies_read(b.share) && a_reads) || (denies_write(b.share) && a_writes);
}

void close_connection(Connection& c) {
  flush_connection(c);
  // A file system may report a failed write only at the close.
  if (c.fd >= 0 && ::close(c.fd) != 0 && c.written && errno != EINTR) note_write_fault(c);
  // Marks the file as closed, so that a second call finds empty buffers and does not close the
  // descriptor number again.
  c.fd = -1;
}

// Sets up the write position of a sequential connection at its first write.
bool start_sequential_write(Connection& c) {
  if (c.write_started) return true;
  int64_t file_size = os_file_size(c.fd);
  if (c.reads()) {
    // The cut needs the byte offset of the current line, which only the index of held lines gives.
    if (!hold_whole_file(c)) return false;
    // Writing after the lines read so far ends the file there.
    size_t p = std::min(c.line_pos + (c.col > 0 ? 1 : 0), c.line_count());
    size_t base = c.line_count() == 0 ? 0 : c.starts[p];
    // Only the last line of a file can lack its line feed. After both lines of "a\nb" are read,
    // base is 3 and the byte before it is "b", so the first output is preceded by a line feed.
    c.need_lf = base > 0 && base == c.text_size && c.text[base - 1] != '\n';
    if (static_cast<int64_t>(base) < file_size && ::ftruncate(c.fd, static_cast<off_t>(base)) != 0) {
      note_write_fault(c);
      return false;
    }
    // The index is cut along with the file: p + 1 entries describe p lines, and reading then meets
    // the end of the file at once.
    if (!c.starts.empty()) c.starts.resize(p + 1);
    c.text_size = base;
    c.lines_view.reset();
    c.line_pos = p;
    c.col = 0;
    c.write_base = static_cast<int64_t>(base);
  } else if (c.info.props.position == UnitPosition::Append) {
    c.write_base = file_size;
    // The starting value means that no line feed is needed; it stays for an empty file and for one
    // that cannot be opened for reading.
    char last = '\n';
    if (file_size > 0) {
      // A write-only descriptor cannot read: look at the last byte separately.
      int rfd = ::open(c.info.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (rfd >= 0) {
        if (read_at(rfd, &last, 1, file_size - 1) != 1) last = '\n';
        ::close(rfd);
      }
    }
    c.need_lf = last != '\n';
  } else {
    if (file_size > 0 && ::ftruncate(c.fd, 0) != 0) {
      note_write_fault(c);
      return false;
    }
    c.write_base = 0;
  }
  c.write_started = true;
  c.written = true;
  return true;
}

// Without line_end the line stays open and the next text continues it. The text is only buffered
// here, so a full disk may be reported by a later write, a flush or the disconnect.
UnitError sequential_write(int32_t unit, std::string_view text, bool line_end) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  if (!c->sequential() || !c->writes()) return UnitError::WrongAccess;
  if (!start_sequential_write(*c)) return UnitError::System;
  if (c->need_lf) {
    c->out.push_back('\n');
    c->need_lf = false;
  }
  c->out.append(text);
  if (line_end) c->out.push_back('\n');
  if (c->out.size() >= kWriteBufferLimit && !flush_whole_blocks(*c)) return UnitError::System;
  return UnitError::None;
}

int64_t byte_size(const Connection& c) {
  int64_t size = os_file_size(c.fd);
  // Pending bytes may reach past the end of the file: with 100 bytes on disk and 50 pending from
  // offset 100, the size is 150.
  if (!c.pend.empty()) size = std::max(size, c.pend_base + static_cast<int64_t>(c.pend.size()));
  return size;
}

// Reads bytes of a direct or stream connection; the number read or -1.
int64_t read_bytes(Connection& c, int64_t off, char* dst, size_t n) {
  if (n == 0) return 0;
  int64_t end = off + static_cast<int64_t>(n);
  if (!c.pend.empty() && off < c.pend_base + static_cast<int64_t>(c.pend.size()) && end > c.pend_base) {
    if (!flush_connection(c)) return -1;
  }
  // A request as large as the cache would gain nothing from it, so it is read straight into the
  // target and the cache is left alone.
  if (n >= kReadCacheSize) return read_at(c.fd, dst, n, off);
  int64_t cache_end = c.cache_base + static_cast<int64_t>(c.cache.size());
  if (off < c.cache_base || end > cache_end) {
    c.cache.resize(kReadCacheSize);
    int64_t got = read_at(c.fd, c.cache.data(), kReadCacheSize, off);
    if (got < 0) {
      c.cache.clear();
      return -1;
    }
    // The cache is cut to the bytes really read, so its size always tells how far its content is
    // valid, also near the end of the file.
    c.cache.resize(static_cast<size_t>(got));
    c.cache_base = off;
    cache_end = off + got;
  }
  // Fewer bytes than asked for are given when the file ends inside the range, and 0 when it ends
  // before it.
  int64_t avail = std::min(end, cache_end) - off;
  if (avail <= 0) return 0;
  std::memcpy(dst, c.cache.data() + (off - c.cache_base), static_cast<size_t>(avail));
  return avail;
}

bool write_bytes(Connection& c, int64_t off, std::string_view data) {
  if (data.empty()) return true;
  int64_t end = off + static_cast<int64_t>(data.size());
  // Keep the read cache equal to what the file will hold.
  int64_t cache_end = c.cache_base + static_cast<int64_t>(c.cache.size());
  // Only the part shared with the cache is copied. With the cache at 0 to 100 and a write at 90 to
  // 120, these are the 10 bytes from 90 to 100.
  int64_t lo = std::max(off, c.cache_base), hi = std::min(end, cache_end);
  if (lo < hi)
    std::memcpy(c.cache.data() + (lo - c.cache_base), data.data() + (lo - off), static_cast<size_t>(hi - lo));
  int64_t pend_end = c.pend_base + static_cast<int64_t>(c.pend.size());
  // A write that begins inside the pending run or exactly at its end is merged into it. With 100
  // to 150 pending, a write at 150 extends the run, while one at 200 or at 90 flushes it and
  // starts a new one.
  if (!c.pend.empty() && (off < c.pend_base || off > pend_end)) {
    if (!flush_connection(c)) return false;
  }
  if (c.pend.empty()) {
    c.pend_base = off;
    c.pend.assign(data);
  } else {
    auto at = static_cast<size_t>(off - c.pend_base);
    // The run grows only when the data reaches past its end; otherwise the bytes are overwritten
    // in place, so records written repeatedly take no extra room.
    if (at + data.size() > c.pend.size()) c.pend.resize(at + data.size());
    std::memcpy(c.pend.data() + at, data.data(), data.size());
  }
  if (c.pend.size() >= kWriteBufferLimit) return flush_connection(c);
  return true;
}

// Runs for the global table at the normal end of the process, so that units left connected still
// get their buffered output written.
UnitTableState::~UnitTableState() {
  for (auto& [unit, c] : units) close_connection(*c);
}

}  // namespace

// --- Connection ---------------------------------------------------------

UnitError unit_connect(int32_t unit, std::string_view name, const UnitRequest& props) {
  if (unit < 0) return UnitError::BadUnit;
  name = trim_right_blanks(name);
  if (name.empty()) return UnitError::BadName;
  // Direct access needs a positive record length, which the record calls later divide by; the
  // other kinds have to leave it at 0.
  if (props.access == UnitAccess::Direct ? props.recl <= 0 : props.recl != 0) return UnitError::BadSpec;

  std::optional<std::string> existing = resolve_existing_path(name);
  struct stat st;
  bool exists = false;
  if (existing && ::stat(existing->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return UnitError::BadName;
    exists = true;
  }

  // Connecting a unit again to its own file with the same action, access and record length
  // succeeds and changes nothing: position and buffers stay. Another file replaces the old one,
  // which is closed even if the new connect then fails.
  if (Connection* old = find(unit)) {
    if (exists && old->info.dev == st.st_dev && old->info.ino == st.st_ino) {
      const UnitRequest& o = old->info.props;
      bool same = o.action == props.action && o.access == props.access && o.recl == props.recl;
      return same ? UnitError::None : UnitError::BadSpec;
    }
    unit_disconnect(unit);
  }

  if (exists) {
    for (auto& [u, c] : unit_table_state().units) {
      // Device and inode identify the file, so different names or links that lead to the same file
      // are recognised.
      if (c->info.dev == st.st_dev && c->info.ino == st.st_ino && sharing_conflict(c->info.props, props))
        return UnitError::Sharing;
    }
  } else if (props.status == UnitStatus::Old || props.action == UnitAction::Read) {
    return UnitError::Missing;
  }

  std::string path = exists ? *existing : resolve_new_path(name);
  int flags = O_CLOEXEC;
  switch (props.action) {
    case UnitAction::Read: flags |= O_RDONLY; break;
    case UnitAction::Write: flags |= O_WRONLY; break;
    case UnitAction::ReadWrite: flags |= O_RDWR; break;
  }
  // A file is created only where none was found; an existing one is opened without being emptied.
  if (!exists) flags |= O_CREAT;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return exists ? UnitError::System : UnitError::Missing;
  struct stat fst;
  if (::fstat(fd, &fst) != 0 || S_ISDIR(fst.st_mode)) {
    ::close(fd);
    return UnitError::BadName;
  }

  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->info.unit = unit;
  c->info.name = std::string(name);
  c->info.path = path;
  // Taken from the open descriptor, because a file just created was not there for the earlier
  // stat.
  c->info.dev = fst.st_dev;
  c->info.ino = fst.st_ino;
  c->info.props = props;
  // Each successful new connection gets a higher number, so a caller can tell that a unit has been
  // connected anew under the same unit number.
  c->info.serial = ++unit_table_state().last_serial;
  // Only units that begin at the first line are streamed. Appending needs the number of lines for
  // its position, so such a file is loaded whole whatever its size.
  if (c->sequential() && c->reads() && props.position == UnitPosition::Rewind &&
      os_file_size(fd) > unit_table_state().hold_limit) {
    c->streamed = true;
    c->win.resize(unit_table_state().window_size);
  } else if (c->sequential() && c->reads()) {
    if (!load_lines(*c)) {
      ::close(fd);
      return UnitError::System;
    }
    if (props.position == UnitPosition::Append) c->line_pos = c->line_count();
  }
  unit_table_state().units[unit] = std::move(c);
  return UnitError::None;
}

// Turns keyword texts into a request. A blank text selects the default: UNKNOWN, READWRITE,
// SEQUENTIAL, DENYWR and REWIND; an unknown word gives BadSpec before any file is touched.
UnitError unit_connect_keywords(int32_t unit, std::string_view name, std::string_view status,
                                std::string_view action, std::string_view access,
                                std::string_view share, std::string_view position,
                                std::optional<int32_t> recl) {
  UnitRequest props;
  if (trim_right_blanks(status).empty() || keyword_is(status, "UNKNOWN")) props.status = UnitStatus::Unknown;
  else if (keyword_is(status, "OLD")) props.status = UnitStatus::Old;
  else return UnitError::BadSpec;

  if (trim_right_blanks(action).empty() || keyword_is(action, "READWRITE")) props.action = UnitAction::ReadWrite;
  else if (keyword_is(action, "READ")) props.action = UnitAction::Read;
  else if (keyword_is(action, "WRITE")) props.action = UnitAction::Write;
  else return UnitError::BadSpec;

  if (trim_right_blanks(access).empty() || keyword_is(access, "SEQUENTIAL")) props.access = UnitAccess::Sequential;
  else if (keyword_is(access, "DIRECT")) props.access = UnitAccess::Direct;
  else if (keyword_is(access, "STREAM")) props.access = UnitAccess::Stream;
  else return UnitError::BadSpec;

  if (trim_right_blanks(share).empty() || keyword_is(share, "DENYWR")) props.share = UnitShare::DenyWR;
  else if (keyword_is(share, "DENYRW")) props.share = UnitShare::DenyRW;
  else if (keyword_is(share, "DENYRD")) props.share = UnitShare::DenyRD;
  else if (keyword_is(share, "DENYNONE")) props.share = UnitShare::DenyNone;
  else return UnitError::BadSpec;

  if (trim_right_blanks(position).empty() || keyword_is(position, "REWIND")) props.position = UnitPosition::Rewind;
  else if (keyword_is(position, "APPEND")) props.position = UnitPosition::Append;
  else return UnitError::BadSpec;

  props.recl = recl.value_or(0);
  // A record length that is passed at all, even 0, is refused here for sequential and stream
  // access; a missing one for direct access becomes 0 and is refused by unit_connect.
  if (recl && props.access != UnitAccess::Direct) return UnitError::BadSpec;
  return unit_connect(unit, name, props);
}

UnitError unit_disconnect(int32_t unit, bool delete_file) {
  auto& units = unit_table_state().units;
  auto it = units.find(unit);
  // Disconnecting a unit that is not connected counts as success, so callers need not check first.
  if (it == units.end()) return UnitError::None;
  Connection& c = *it->second;
  // Flushed here although close_connection does so too, because only this call's result can be
  // returned; a failure at the close itself goes to the write fault alone.
  bool ok = flush_connection(c);
  // Copied, because erasing the entry destroys the connection before the file is deleted.
  std::string path = c.info.path;
  close_connection(c);
  units.erase(it);
  if (delete_file && ::unlink(path.c_str()) != 0) ok = false;
  return ok ? UnitError::None : UnitError::System;
}

bool unit_is_connected(int32_t unit) { return find(unit) != nullptr; }

// The pointer leads into the table and ends with the disconnect of the unit, a connect to another
// file, or the reset.
const UnitInfo* unit_connection(int32_t unit) {
  Connection* c = find(unit);
  return c ? &c->info : nullptr;
}

uint64_t unit_serial(int32_t unit) {
  const Connection* c = find(unit);
  return c ? c->info.serial : 0;
}

bool unit_file_exists(std::string_view name) {
  name = trim_right_blanks(name);
  std::optional<std::string> p = resolve_existing_path(name);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// If several units hold the same file, the lowest unit number is returned, since the map is walked
// in order.
std::optional<int32_t> unit_of_file(std::string_view name) {
  name = trim_right_blanks(name);
  std::optional<std::string> p = resolve_existing_path(name);
  struct stat st;
  if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
  for (auto& [unit, c] : unit_table_state().units) {
    if (c->info.dev == st.st_dev && c->info.ino == st.st_ino) return unit;
  }
  return std::nullopt;
}

bool unit_holds_file(dev_t dev, ino_t ino) {
  for (auto& [unit, c] : unit_table_state().units)
    if (c->info.dev == dev && c->info.ino == ino) return true;
  return false;
}

std::string_view unit_access_text(UnitAccess a) {
  switch (a) {
    case UnitAccess::Direct: return "DIRECT";
    case UnitAccess::Stream: return "STREAM";
    default: return "SEQUENTIAL";
  }
}

std::string_view unit_action_text(UnitAction a) {
  switch (a) {
    case UnitAction::Read: return "READ";
    case UnitAction::Write: return "WRITE";
    default: return "READWRITE";
  }
}

// --- Sequential text ------------------------------------------------------

const std::vector<std::string>* unit_text_lines(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr || !c->sequential() || !c->reads()) return nullptr;
  refresh_lines(*c);
  if (!hold_whole_file(*c)) return nullptr;
  // The list is built once and kept until the lines are loaded again or the first write cuts them;
  // the pointer given out ends at the same moment. A new build number tells callers that the
  // content may differ.
  if (!c->lines_view) {
    auto v = std::make_unique<std::vector<std::string>>();
    v->reserve(c->line_count());
    for (size_t i = 0; i < c->line_count(); ++i) v->emplace_back(c->line(i));
    c->lines_view = std::move(v);
    c->lines_build = ++unit_table_state().last_lines_build;
  }
  return c->lines_view.get();
}

uint64_t unit_text_lines_build(int32_t unit) {
  const Connection* c = find(unit);
  return c != nullptr && c->lines_view ? c->lines_build : 0;
}

// Asking for the count or for a line by its index loads a streamed file whole and leaves it held,
// which costs memory on large files; reading line by line avoids that.
size_t unit_line_count(int32_t unit) {
  Connection* c = find(unit);
  return c && c->sequential() && hold_whole_file(*c) ? c->line_count() : 0;
}

std::string_view unit_line(int32_t unit, size_t i) {
  Connection* c = find(unit);
  return c && c->sequential() && hold_whole_file(*c) ? c->line(i) : std::string_view();
}

size_t unit_line_pos(int32_t unit) {
  Connection* c = find(unit);
  return c ? c->line_pos : 0;
}

void unit_set_line_pos(int32_t unit, size_t pos) {
  Connection* c = find(unit);
  if (c == nullptr || !c->sequential()) return;
  if (c->streamed) {
    // A window has no index of earlier lines, so going back starts at the beginning of the file
    // and skips forward to pos.
    if (pos < c->line_pos) stream_rewind(*c);
    c->col = 0;
    std::string_view line;
    size_t span = 0;
    // Stops at the end of the file, so a position past the last line ends up just behind it, as it
    // does for held lines.
    while (c->line_pos < pos && stream_peek_line(*c, line, span)) {
      c->win_pos += span;
      ++c->line_pos;
    }
    return;
  }
  refresh_lines(*c);
  c->line_pos = std::min(pos, c->line_count());
  c->col = 0;
}

UnitError unit_backspace(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  if (!c->sequential() || !c->reads()) return UnitError::WrongAccess;
  // At the first line there is nothing to step back over, and this counts as success.
  if (c->line_pos == 0) return UnitError::None;
  if (!c->streamed) {
    --c->line_pos;
    c->col = 0;
    return UnitError::None;
  }
  const int64_t o = c->last_line_off;
  if (o < 0) {
    // The target lies before the current line, so this rewinds and skips forward through the file
    // again.
    unit_set_line_pos(unit, c->line_pos - 1);
    return UnitError::None;
  }
  if (o >= c->win_file_off && o <= c->win_file_off + static_cast<int64_t>(c->win_len)) {
    c->win_pos = static_cast<size_t>(o - c->win_file_off);
  } else {
    // The window has moved on: it starts again at the line.
    c->win_file_off = o;
    c->win_len = 0;
    c->win_pos = 0;
    c->win_eof = false;
  }
  // The stored offset serves one step only; a second backspace in a row has to go through the file
  // from its start.
  c->last_line_off = -1;
  --c->line_pos;
  c->col = 0;
  return UnitError::None;
}

UnitError unit_rewind(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  // The buffered output has to reach the file first, since the lines may be read again from there.
  if (!flush_connection(*c)) return UnitError::System;
  if (c->streamed) {
    stream_rewind(*c);
  } else if (c->sequential()) {
    if (c->reads()) {
      if (c->written && !load_lines(*c)) return UnitError::System;
    } else {
      c->write_started = false;  // the next write starts the file again
    }
    c->line_pos = 0;
    c->col = 0;
  }
  return UnitError::None;
}

// Gives what is left of the current line and moves to the next. If unit_read_char has taken 2
// characters of "abcd", the line is "cd". The view points into the unit's own memory, so use or
// copy it before the next call on the unit.
bool unit_read_line_view(int32_t unit, std::string_view& line) {
  Connection* c = find(unit);
  if (c == nullptr || !c->sequential() || !c->reads()) return false;
  if (c->streamed) {
    size_t span = 0;
    if (!stream_peek_line(*c, line, span)) return false;
    line.remove_prefix(std::min(c->col, line.size()));
    c->last_line_off = c->win_file_off + static_cast<int64_t>(c->win_pos);
    // Only marks the bytes as taken; they stay in the window until the next peek, which keeps the
    // returned view readable.
    c->win_pos += span;
    ++c->line_pos;
    c->col = 0;
    return true;
  }
  if (c->line_pos >= c->line_count()) return false;
  line = c->line(c->line_pos);
  line.remove_prefix(std::min(c->col, line.size()));
  ++c->line_pos;
  c->col = 0;
  return true;
}

bool unit_read_line(int32_t unit, std::string& line) {
  std::string_view v;
  if (!unit_read_line_view(unit, v)) return false;
  // The copy stays valid after further reads, unlike the view.
  line.assign(v);
  return true;
}

// Takes one character, or reports the end of the line and moves on, leaving c unchanged then. The
// text "ab" without a line feed gives Char, Char, EndOfRecord and after that EndOfFile.
UnitCharRead unit_read_char(int32_t unit, char& c) {
  Connection* con = find(unit);
  if (con == nullptr || !con->sequential() || !con->reads()) return UnitCharRead::Error;
  std::string_view line;
  size_t span = 0;
  if (con->streamed) {
    if (!stream_peek_line(*con, line, span)) return UnitCharRead::EndOfFile;
  } else {
    if (con->line_pos >= con->line_count()) return UnitCharRead::EndOfFile;
    line = con->line(con->line_pos);
  }
  // While characters are taken only col moves; win_pos and line_pos stay at the start of the line
  // until its end is reported.
  if (con->col < line.size()) {
    c = line[con->col++];
    return UnitCharRead::Char;
  }
  // For held lines span is still 0, so this changes nothing there.
  con->win_pos += span;
  ++con->line_pos;
  con->col = 0;
  return UnitCharRead::EndOfRecord;
}

UnitError unit_write_line(int32_t unit, std::string_view text) { return sequential_write(unit, text, true); }

UnitError unit_write_text(int32_t unit, std::string_view text) { return sequential_write(unit, text, false); }

// --- Direct records ---------------------------------------------------------

UnitError unit_read_record(int32_t unit, int64_t rec, std::span<char> out) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  if (c->info.props.access != UnitAccess::Direct || !c->reads()) return UnitError::WrongAccess;
  int64_t recl = c->info.props.recl;
  // Records count from 1. The division keeps rec * recl within int64_t, so neither the offset nor
  // the record's end can overflow below.
  if (rec < 1 || rec > std::numeric_limits<int64_t>::max() / recl) return UnitError::OutOfRange;
  int64_t off = (rec - 1) * recl;
  // A record has to be there in full: with 250 bytes and a length of 100, record 2 covers 100 to
  // 200 and is read, while record 3 would end at 300 and is out of range.
  if (off + recl > byte_size(*c)) return UnitError::OutOfRange;
  // A shorter target gets only the front of the record; a longer one keeps its old content behind
  // it.
  size_t n = std::min(out.size(), static_cast<size_t>(recl));
  int64_t got = read_bytes(*c, off, out.data(), n);
  if (got < 0) return UnitError::System;
  if (got < static_cast<int64_t>(n)) return UnitError::OutOfRange;
  return UnitError::None;
}

UnitError unit_write_record(int32_t unit, int64_t rec, std::string_view data) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  if (c->info.props.access != UnitAccess::Direct || !c->writes()) return UnitError::WrongAccess;
  int64_t recl = c->info.props.recl;
  if (rec < 1 || rec > std::numeric_limits<int64_t>::max() / recl) return UnitError::OutOfRange;
  // Data longer than a record is refused, not cut, as it would run into the next record.
  if (static_cast<int64_t>(data.size()) > recl) return UnitError::OutOfRange;
  int64_t off = (rec - 1) * recl;
  bool ok;
  if (static_cast<int64_t>(data.size()) == recl) {
    ok = write_bytes(*c, off, data);
  } else {
    // Shorter data is filled up with zero bytes, so the whole record is replaced and nothing of
    // its old content remains behind the data.
    std::string padded(static_cast<size_t>(recl), '\0');
    std::memcpy(padded.data(), data.data(), data.size());
    ok = write_bytes(*c, off, padded);
  }
  return ok ? UnitError::None : UnitError::System;
}

int64_t unit_record_count(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr || c->info.props.access != UnitAccess::Direct) return 0;
  // An incomplete record at the end is not counted, which agrees with unit_read_record refusing
  // it.
  return byte_size(*c) / c->info.props.recl;
}

// --- Stream bytes -----------------------------------------------------------

int64_t unit_stream_read(int32_t unit, int64_t pos, std::span<char> out) {
  Connection* c = find(unit);
  // Positions count from 1. Direct units are accepted as well as stream units; only sequential
  // ones are refused.
  if (c == nullptr || c->sequential() || !c->reads() || pos < 1) return -1;
  return read_bytes(*c, pos - 1, out.data(), out.size());
}

int64_t unit_peek_bytes(int32_t unit, int64_t pos, std::span<char> out) {
  Connection* c = find(unit);
  if (c == nullptr || c->sequential() || !c->reads() || pos < 1) return -1;
  // This read goes past the cache straight to the file, so pending bytes have to be written before
  // it.
  if (!c->pend.empty() && !flush_connection(*c)) return -1;
  if (out.empty()) return 0;
  return read_at(c->fd, out.data(), out.size(), pos - 1);
}

UnitError unit_stream_write(int32_t unit, int64_t pos, std::string_view data) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  if (c->info.props.access != UnitAccess::Stream || !c->writes()) return UnitError::WrongAccess;
  if (pos < 1) return UnitError::OutOfRange;
  return write_bytes(*c, pos - 1, data) ? UnitError::None : UnitError::System;
}

int64_t unit_file_size(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr) return -1;
  int64_t size = byte_size(*c);
  // Sequential output still in the buffer counts too, so the size does not depend on when the last
  // flush took place.
  if (c->write_started) size = std::max(size, c->write_base + static_cast<int64_t>(c->out.size()));
  return size;
}

// --- Buffers and state ----------------------------------------------------

UnitError unit_flush(int32_t unit) {
  Connection* c = find(unit);
  if (c == nullptr) return UnitError::NotConnected;
  return flush_connection(*c) ? UnitError::None : UnitError::System;
}

void unit_flush_file(std::string_view name) {
  name = trim_right_blanks(name);
  std::optional<std::string> p = resolve_existing_path(name);
  struct stat st;
  if (!p || ::stat(p->c_str(), &st) != 0) return;
  for (auto& [unit, c] : unit_table_state().units) {
    // Each unit on the file is flushed, whatever name it was connected by. The result is not
    // passed on, but a failed write is kept for unit_write_fault.
    if (c->info.dev == st.st_dev && c->info.ino == st.st_ino) flush_connection(*c);
  }
}

std::string unit_write_fault() { return unit_table_state().write_fault; }

void unit_table_reset() {
  auto& units = unit_table_state().units;
  for (auto& [unit, c] : units) close_connection(*c);
  units.clear();
  // Cleared after the connections are closed, so a fault noted during that closing is gone as
  // well; a caller that needs it flushes the units and asks for it before the reset.
  unit_table_state().write_fault.clear();
  unit_table_state().hold_limit = kDefaultHoldLimit;
  unit_table_state().window_size = kDefaultWindowSize;
}

void unit_table_set_streaming(int64_t hold_limit, size_t window_size) {
  // With a limit of 0 every file that is not empty is streamed, provided the unit is sequential,
  // readable and starts at the first line. Units already connected keep their mode.
  unit_table_state().hold_limit = std::max<int64_t>(hold_limit, 0);
  // At least one byte, because the window grows by doubling and would stay at zero, making every
  // streamed file look empty.
  unit_table_state().window_size = std::max<size_t>(window_size, 1);
}

}  // namespace qx
