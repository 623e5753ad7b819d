// The platform directories of the process, worked out from /proc, HOME, TMPDIR and the password
// database; and the creation of this user's private directories under the temporary base.
#include "paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log.h"

char execpath[ZELM_PATH_SIZE];
char execpath2[ZELM_PATH_SIZE];
char cachepath[ZELM_PATH_SIZE];
char lappdatapath[ZELM_PATH_SIZE];
char mydcmtspath[ZELM_PATH_SIZE];
char mydcmtspathsub2[ZELM_PATH_SIZE];
char logfilespath[ZELM_PATH_SIZE];
char logfilespath2[ZELM_PATH_SIZE];
char tempbasepath[ZELM_PATH_SIZE];

std::string GetApplicationResourcesDir(std::string suffix) {
  char link[64];
  snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
  char target[ZELM_PATH_SIZE] = {};
  if (readlink(link, target, sizeof target - 1) < 0) {
    perror("readlink");
    return suffix;
  }
  std::string dir(target);
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return suffix;
  dir.erase(slash == 0 ? 1 : slash);
  return dir + suffix;
}

std::string GetApplicationSupportDir(std::string suffix) { return GetApplicationResourcesDir(suffix); }

std::string GetLibraryDir(std::string suffix) { return GetApplicationResourcesDir(suffix); }

// HOME, else the account's home directory; an account without one falls back on the temporary
// directory, so that the settings files still have a place this user can write.
std::string GetHomeDir() {
  if (const char* home = getenv("HOME")) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return found->pw_dir;
  }
  return GetTempDir("");
}

std::string GetDocumentsDir(std::string suffix) { return GetHomeDir() + "/Documents" + suffix; }

std::string GetTempDir(std::string suffix) {
  const char* tmp = getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + suffix;
}

static const char kNoBundle[] =
    "Error : Could not get the path to the application bundle. Please make sure you are running the "
    "application from the bundle it was exported into.";

int FindPaths() { return FindPathsIn(GetApplicationResourcesDir("")); }

int FindPathsIn(const std::string& resources) {
  if (resources.empty()) {
    MMechostr(2, "%s", kNoBundle);
    return -1;
  }
  std::string name = "/" + resources.substr(resources.rfind('/') + 1);
  // Application data lives beside the executable on this platform.
  const std::string& support = resources;
  std::string base = GetTempDir(name);
  std::string documents = GetDocumentsDir("");

  struct Row {
    char* global;
    std::string value;
  };
  const Row rows[] = {
      {execpath, resources},       {execpath2, resources + "/"},    {cachepath, base + "/cache"},
      {lappdatapath, support},     {mydcmtspath, documents},        {mydcmtspathsub2, documents + "/"},
      {logfilespath, base + "/logs"}, {logfilespath2, base + "/logs/"}, {tempbasepath, base},
  };
  for (const Row& row : rows) {
    if (row.value.size() >= ZELM_PATH_SIZE) {
      MMechostr(2, "%s", kNoBundle);
      return -1;
    }
  }
  for (const Row& row : rows) memcpy(row.global, row.value.c_str(), row.value.size() + 1);
  return 0;
}

bool PTisUnderTempBase(const char* path) {
  size_t n = strlen(tempbasepath);
  return n > 0 && strncmp(path, tempbasepath, n) == 0 && (path[n] == 0 || path[n] == '/');
}

// A component at or below the temporary base must be our own real directory.
static bool isOwnDirectory(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return false;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == geteuid();
}

int PTmakePrivateDirs(const char* path) {
  std::string full(path);
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = full.find('/', pos + 1);
    std::string prefix = full.substr(0, pos);
    if (prefix.empty()) continue;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    if (PTisUnderTempBase(prefix.c_str()) && !isOwnDirectory(prefix.c_str())) return -1;
  }
  return 0;
}
