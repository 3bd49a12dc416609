#include "app/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Fail(const std::string& doing, int errorNumber) {
  if (error_.empty()) error_ = path_ + ": cannot " + doing + " " + what_ + ": " + std::strerror(errorNumber);
}

bool OutputFile::Open(const std::string& path, std::string what) {
  path_ = path;
  what_ = std::move(what);
  // Opened without blocking: a named pipe with nobody reading it would hold
  // the open (and the game) for ever; it fails with ENXIO instead. Writes
  // block as usual once it is open.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    const int e = errno;
    error_ = path_ + ": cannot open " + what_ + " for writing: " +
             (e == ENXIO ? std::string("a named pipe with nobody reading it") : std::strerror(e));
    return false;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error_ = path_ + ": cannot open " + what_ + " for writing: " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view text) {
  if (fd_ < 0 || Failed()) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ::ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("write", n < 0 ? errno : ENOSPC);
      // Leave no half line for a reader to trip over (a pipe or a device
      // cannot be cut back; the error says what happened).
      struct stat st{};
      if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        if (::ftruncate(fd_, written_) != 0) {
          // Nothing more to do: the error above already fails the run.
        }
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<long long>(text.size());
  return true;
}

bool OutputFile::Close() {
  if (fd_ < 0) return !Failed();
  struct stat st{};
  // A regular file is on the disk only after fsync; devices and pipes have
  // nothing to sync (and refuse it).
  if (!Failed() && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd_) != 0) Fail("write", errno);
  if (::close(fd_) != 0 && !Failed()) Fail("write", errno);
  fd_ = -1;
  return !Failed();
}

}  // namespace app
