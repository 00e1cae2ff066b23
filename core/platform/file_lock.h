// Advisory file locks held across processes.
//
// A lock is taken on a file that is created when missing and never
// truncated or replaced by the attempt itself, so a second process that
// fails to get the lock leaves the holder's file alone. The lock lasts until
// it is released or the process ends.
#pragma once
#include <string>
#include <string_view>

namespace qx {

struct FileLock {
  int fd = -1;
  std::string path;  // the operating-system path of the locked file
  int error = 0;     // after Failed: the system's error number of the attempt
  bool held() const { return fd >= 0; }
};

enum class FileLockResult { Held, Busy, Failed };

// Opens (or creates) the file and takes an exclusive lock without waiting.
// Busy when another process holds it, Failed when the file cannot be opened
// (`error` tells why).
// When the lock is held the file is emptied.
FileLockResult file_lock_acquire(std::string_view name, FileLock& lock);

// With `remove` the file is deleted while the lock is still held; then the
// lock is released. Nothing happens for a lock that is not held.
void file_lock_release(FileLock& lock, bool remove);

}  // namespace qx
