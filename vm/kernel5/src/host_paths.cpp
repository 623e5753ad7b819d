// SChostPathAccess (see host_paths.h): the partitions list and the user folders are the roots; the
// write test is the one the pack natives make for a writable reference.
#include "host_paths.h"

#include <string>
#include <sys/stat.h>

#include "partitions.h"
#include "paths.h"
#include "rights.h"
#include "sys_pack_natives_io.h"

namespace {

const char* const userFolders[] = {"/Documents", "/Pictures", "/Downloads"};

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory is inside when it is the root or below it; anything else is judged by its parent, so
// that a file still to be written can be asked about.
bool inside(const std::string& root, const std::string& path) {
  return isDirectory(path) ? SCdirInside(root, path) : SCpathInside(root, path);
}

bool mayWriteName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  int kind = SPgettypsign(last.c_str());
  return kind >= 0 && SChasRights(kind == 1 ? K_RIGHT : W_RIGHT);
}

}  // namespace

int SChostPathAccess(const char* path) {
  if (!path || path[0] != '/' || SChasParentStep(path)) return 0;
  const std::string p(path);
  for (const Packdir* d = Firstpack; d; d = d->next) {
    if (!inside(d->path, p)) continue;
    return HOST_PATH_INSIDE | (d->capacity != -1 && mayWriteName(p) ? HOST_PATH_WRITABLE : 0);
  }
  const std::string home = GetHomeDir();
  for (const char* folder : userFolders) {
    if (isDirectory(home + folder) && inside(home + folder, p)) {
      return HOST_PATH_INSIDE | (mayWriteName(p) ? HOST_PATH_WRITABLE : 0);
    }
  }
  return 0;
}
