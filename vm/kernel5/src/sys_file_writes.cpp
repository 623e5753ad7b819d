// Whole-file writes through a temporary file and a rename.
#include "sys_file_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <string>

#include "log.h"

namespace {

// New content is written to a temporary in the target's own directory and renamed over the target
// only when every step has succeeded. The umask can only be read by setting it, so it is put back
// at once and the resulting mode is computed a single time, then reused.
mode_t newFileMode() {
  static mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

int SCreplaceFile(const char* path, const std::function<bool(FILE*)>& fill) {
  std::string temporary = std::string(path) + ".XXXXXX";
  // mkstemp writes the chosen name over the X's, so the string must be writable.
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) return SC_REPLACE_NO_TEMPORARY;
  struct stat old;
  // mkstemp creates the file with mode 0600, so the wanted mode has to be set explicitly.
  fchmod(fd, stat(path, &old) == 0 ? (old.st_mode & 07777) : newFileMode());
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    unlink(temporary.c_str());
    return SC_REPLACE_NO_TEMPORARY;
  }
  bool written = fill(out);
  // Buffered bytes may fail only when flushed or closed, so both results count before the rename.
  if (fflush(out) != 0) written = false;
  if (fclose(out) != 0) written = false;
  if (written && rename(temporary.c_str(), path) == 0) return SC_REPLACE_DONE;
  MMechostr(16, "write error on %s : %s\n", path, strerror(errno));
  unlink(temporary.c_str());
  return SC_REPLACE_FAILED;
}
