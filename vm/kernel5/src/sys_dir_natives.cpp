// Directory listing natives of the system package (see sys_dir_natives.h): one walk that keeps
// files or directories, lowercasing the names found under partitions or not.
#include "sys_dir_natives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "base/base_support.h"
#include "partitions.h"
#include "sys_pack_natives_io.h"

const NativeDefinition SCdirNatives[SC_DIR_NATIVE_COUNT] = {
    {"_listoffiles", 1, "fun [S] [S r1]", NATIVE_FUNCTION(SClistoffiles)},
    {"_listoffiles2", 1, "fun [S] [S r1]", NATIVE_FUNCTION(SClistoffiles2)},
    {"_listofsubdir", 1, "fun [S] [S r1]", NATIVE_FUNCTION(SClistofsubdir)},
    {"_listofsubdir2", 1, "fun [S] [S r1]", NATIVE_FUNCTION(SClistofsubdir2)},
};

namespace {

constexpr size_t NAME_MAX_BYTES = 512;

enum class Keep { FILES, DIRECTORIES };

struct Listing {
  Keep keep;
  bool lowercase;
  const char* function;
};

// The names of a virtual directory that no listing accepts: too long, outside what cache mode
// grants, or holding a special character or a step out of its folder.
bool refused(const std::string& name) {
  if (name.size() > NAME_MAX_BYTES || !IsZelmAccesGranted(name.c_str())) return true;
  if (Firstpack == Cachepack && name[0] == '/') return true;
  for (char c : name) {
    if (!SPisname(static_cast<unsigned char>(c), 0)) return true;
  }
  return SChasParentStep(name);
}

// Adds prefix + "/" + entry for every entry of `dir` of the kind kept; links are followed and
// dangling ones skipped. A missing or unreadable directory adds nothing.
void collect(const std::string& dir, const std::string& prefix, const Listing& how, bool lower,
             std::set<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    std::string full = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
    if (stat(full.c_str(), &st) != 0) continue;
    bool kept = how.keep == Keep::FILES ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
    if (!kept) continue;
    std::string entry = e->d_name;
    if (lower) {
      for (char& c : entry) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    out.insert(prefix + "/" + entry);
  }
  closedir(d);
}

int list(Mmachine* m, const Listing& how) {
  std::string name;
  if (!MBreadName(m, MMget(m, 0), &name) || refused(name)) {
    MMset(m, 0, NIL);
    return MB_DONE(m, how.function);
  }
  if (!name.empty() && name.back() == '/') name.pop_back();
  std::set<std::string> found;
  char expanded[SP_PATH_SIZE];
  int folder = GetSystemDirFromZelmPath(name.c_str(), expanded);
  if (folder > 0) {
    collect(expanded, name, how, false, found);
  } else if (folder == 0) {
    for (Packdir* p = Firstpack; p; p = p->next) {
      std::string dir = name.empty() ? std::string(p->path) : std::string(p->path) + name + "/";
      if (SCdirInside(p->path, dir)) collect(dir, name, how, how.lowercase, found);
    }
  }
  if (found.empty()) {
    MMset(m, 0, NIL);
    return MB_DONE(m, how.function);
  }
  for (const std::string& text : found) {
    if (Mpushstrblocn(m, text.data(), static_cast<int32_t>(text.size()))) return MB_NOMEM(m, how.function);
  }
  if (MMpush(m, NIL) || MBmakeList(m, static_cast<int32_t>(found.size()))) return MB_NOMEM(m, how.function);
  MBreplaceArgs(m, 1);
  return MB_DONE(m, how.function);
}

}  // namespace

int SClistoffiles(Mmachine* m) { return list(m, {Keep::FILES, true, "SClistoffiles"}); }

int SClistoffiles2(Mmachine* m) { return list(m, {Keep::FILES, false, "SClistoffiles2"}); }

int SClistofsubdir(Mmachine* m) { return list(m, {Keep::DIRECTORIES, true, "SClistofsubdir"}); }

int SClistofsubdir2(Mmachine* m) { return list(m, {Keep::DIRECTORIES, false, "SClistofsubdir2"}); }
