// Replacements, appends with roll-back and containment tests (see sys_pack_natives_io.h).
#include "sys_pack_natives_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Puts bytes on disk in two ways. A replacement gathers them in a temporary file and renames it
// over the destination at commit, while an append writes in place and is undone on failure. A
// write or commit that fails abandons the replacement itself, so the caller just stops at the
// first false. The containment tests resolve links before comparing paths. This counter, together
// with the process id, keeps the names of simultaneous temporaries apart.
std::atomic<unsigned> replacementCounter{0};

// "a/b.txt" gives "a", "/x" gives "/" and a bare "x" gives ".".
std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const char* data, size_t n, int& error) {
  while (n > 0) {
    ssize_t done = write(fd, data, n);
    if (done < 0) {
      // A signal may interrupt the call before any byte is written; the same bytes are then tried
      // again.
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Cuts a failed append back; the error that made it fail is the one reported.
void cutBack(int fd, off_t length) {
  int ignored = ftruncate(fd, length);
  (void)ignored;
}

bool resolved(const std::string& path, std::string& out) {
  char buffer[PATH_MAX];
  // realpath fails on a path that doesn't exist, so the containment tests refuse missing
  // directories.
  if (!realpath(path.c_str(), buffer)) return false;
  out = buffer;
  return true;
}

}  // namespace

bool SCbeginReplacement(const std::string& destination, SCreplacement& r, int& error) {
  r.destination = destination;
  std::string dir = parentOf(destination);
  size_t slash = destination.find_last_of('/');
  std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  // O_EXCL on a name of our own: the umask applies as it does to any new file.
  for (int tries = 0; tries < 100; tries++) {
    // The temporary sits in the destination's own directory because rename can't cross file
    // systems. For "/p/data.txt", process 42 and counter 0 it is "/p/.data.txt.42.0.part".
    r.temporary = dir + "/." + base + "." + std::to_string(getpid()) + "." +
                  std::to_string(replacementCounter.fetch_add(1)) + ".part";
    r.fd = open(r.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (r.fd >= 0) break;
    // Only a taken name is worth another try.
    if (errno != EEXIST) break;
  }
  if (r.fd < 0) {
    error = errno;
    // Without a file of our own, a later abandon must find no name to unlink.
    r.temporary.clear();
    return false;
  }
  // A replaced file keeps its permissions.
  struct stat st;
  // fchmod isn't subject to the umask, so the old mode is kept exactly.
  if (stat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(r.fd, st.st_mode & 07777);
  return true;
}

bool SCwriteReplacement(SCreplacement& r, const char* data, size_t n, int& error) {
  if (writeAll(r.fd, data, n, error)) return true;
  SCabandonReplacement(r);
  return false;
}

bool SCcommitReplacement(SCreplacement& r, int& error) {
  // The data reaches the disk before the rename, so a crash leaves either file whole.
  if (fdatasync(r.fd) != 0) {
    // errno is saved first, since the close and unlink of the abandon may change it.
    error = errno;
    SCabandonReplacement(r);
    return false;
  }
  int fd = r.fd;
  // The descriptor is forgotten before close, so the abandon can't close the same number twice.
  r.fd = -1;
  if (close(fd) != 0 || rename(r.temporary.c_str(), r.destination.c_str()) != 0) {
    error = errno;
    SCabandonReplacement(r);
    return false;
  }
  r.temporary.clear();
  return true;
}

void SCabandonReplacement(SCreplacement& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  if (!r.temporary.empty()) unlink(r.temporary.c_str());
  r.temporary.clear();
}

bool SCreplaceFile(const std::string& destination, const char* data, size_t n, int& error) {
  SCreplacement r;
  return SCbeginReplacement(destination, r, error) && SCwriteReplacement(r, data, n, error) &&
         SCcommitReplacement(r, error);
}

bool SCappendFile(const std::string& path, const char* data, size_t n, int attempts, int& error) {
  struct stat before;
  // Asked before the open, because O_CREAT would make the answer true in every case.
  bool existed = stat(path.c_str(), &before) == 0;
  int fd = -1;
  for (int i = 0; i < attempts; i++) {
    // Only retries wait: three attempts pause at most twice.
    if (i > 0) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    error = errno;
  }
  if (fd < 0) return false;
  struct stat st;
  off_t length = fstat(fd, &st) == 0 ? st.st_size : 0;
  bool ok = writeAll(fd, data, n, error);
  if (ok && fdatasync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) cutBack(fd, length);
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
    // The descriptor is gone after close, so the file is cut back by its path.
    int ignored = truncate(path.c_str(), length);
    (void)ignored;
  }
  if (!ok && !existed) unlink(path.c_str());
  return ok;
}

bool SChasParentStep(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    // Whole components are compared: "a/../b" matches, "a/..b" doesn't.
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

namespace {

// True when the resolved path `real` is `realRoot` or lies below it.
bool underRoot(const std::string& realRoot, const std::string& real) {
  if (realRoot == "/") return true;
  // The slash test keeps "/data/ab" out of the root "/data/a".
  return real == realRoot || (real.compare(0, realRoot.size(), realRoot) == 0 && real[realRoot.size()] == '/');
}

}  // namespace

bool SCpathInside(const std::string& root, const std::string& path) {
  std::string realRoot, realParent;
  if (SChasParentStep(path) || !resolved(root, realRoot) || !resolved(parentOf(path), realParent)) return false;
  return underRoot(realRoot, realParent);
}

bool SCdirInside(const std::string& root, const std::string& dir) {
  std::string realRoot, realDir;
  if (SChasParentStep(dir) || !resolved(root, realRoot) || !resolved(dir, realDir)) return false;
  return underRoot(realRoot, realDir);
}
