// Path checks through the kernel's "hostPathAccess" extra, and the atomic file writer (see
// plugin_files.h).
#include "plugin_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_paths.h"
#include "plugin_kernel.h"

namespace zelm {

namespace {

int access(const std::string& path) {
  static const auto ask = reinterpret_cast<int (*)(const char*)>(ww->SCgetExtra("hostPathAccess"));
  return ask(path.c_str());
}

}  // namespace

bool pathInside(const std::string& path) { return (access(path) & HOST_PATH_INSIDE) != 0; }

bool pathWritable(const std::string& path) { return (access(path) & HOST_PATH_WRITABLE) != 0; }

AtomicFile::AtomicFile(std::string destination) : destination_(std::move(destination)) {
  std::string pattern = destination_ + ".XXXXXX";
  fd_ = mkstemp(&pattern[0]);
  if (fd_ < 0) {
    error_ = strerror(errno);
    return;
  }
  temporary_ = pattern;
  // mkstemp makes the file 0600; a finished file gets the usual mode under the umask.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool AtomicFile::fail() {
  error_ = strerror(errno);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  return false;
}

bool AtomicFile::write(const void* data, size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail();
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (temporary_.empty()) return false;
  // A library may have written the temporary by name and closed its own descriptor: ours still
  // refers to the same file, so its data reaches the disk through fsync either way.
  if (fsync(fd_) != 0) return fail();
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 || rename(temporary_.c_str(), destination_.c_str()) != 0) return fail();
  temporary_.clear();
  return true;
}

bool writeFileAtomically(const std::string& destination, const std::string& bytes, std::string& error) {
  AtomicFile file(destination);
  bool ok = file.write(bytes.data(), bytes.size()) && file.commit();
  if (!ok) error = file.error().empty() ? "cannot write" : file.error();
  return ok;
}

}  // namespace zelm
