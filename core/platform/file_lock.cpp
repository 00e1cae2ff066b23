#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/file_names.h"

namespace qx {

FileLockResult file_lock_acquire(std::string_view name, FileLock& lock) {
  file_lock_release(lock, false);
  lock.error = 0;
  // A holder that deletes the file releases the lock after the delete; an
  // attempt that opened the old file meanwhile tries again on the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::optional<std::string> existing = resolve_existing_path(name);
    const std::string path = existing ? *existing : resolve_new_path(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      lock.error = errno;
      return FileLockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return FileLockResult::Busy;
      lock.error = err;
      return FileLockResult::Failed;
    }
    struct stat by_fd{}, by_name{};
    if (::fstat(fd, &by_fd) == 0 && ::stat(path.c_str(), &by_name) == 0 &&
        by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino) {
      if (::ftruncate(fd, 0) != 0) {
        lock.error = errno;
        ::close(fd);
        return FileLockResult::Failed;
      }
      lock.fd = fd;
      lock.path = path;
      return FileLockResult::Held;
    }
    ::close(fd);  // the file was replaced after the open: try again
  }
  return FileLockResult::Failed;
}

void file_lock_release(FileLock& lock, bool remove) {
  if (!lock.held()) return;
  if (remove) ::unlink(lock.path.c_str());
  ::close(lock.fd);
  lock.fd = -1;
  lock.path.clear();
}

}  // namespace qx
