// Pack natives of the system package (see sys_pack_natives.h). Every write goes through a
// replacement or a rolled-back append, so a failed write leaves the previous file whole; a signed
// name is only ever written with content that signs as its name.
#include "sys_pack_natives.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/base_support.h"
#include "partitions.h"
#include "paths.h"
#include "rights.h"
#include "signatures.h"
#include "sys_pack_natives_io.h"
#include "vm/interpreter_records.h"

const NativeDefinition SCpackNatives[SC_PACK_NATIVE_COUNT] = {
    {"_checkpack", 1, "fun [S] P", NATIVE_FUNCTION(SCcheckpack)},
    {"_storepack", 2, "fun [S S] I", NATIVE_FUNCTION(SCstorepack)},
    {"_storepack2", 2, "fun [S S] I", NATIVE_FUNCTION(SCstorepack2)},
    {"_getpack", 1, "fun [P] S", NATIVE_FUNCTION(SCgetpack)},
    {"_deletepack", 1, "fun [P] P", NATIVE_FUNCTION(SCdeletepack)},
    {"_getlongname", 3, "fun [S S S] S", NATIVE_FUNCTION(SCgetlongname)},
    {"_getmodifypack", 1, "fun [S] W", NATIVE_FUNCTION(SCgetmodifypack)},
    {"_createpack", 2, "fun [S W] I", NATIVE_FUNCTION(SCcreatepack)},
    {"_appendpack", 2, "fun [S W] I", NATIVE_FUNCTION(SCappendpack)},
    {"_WtoP", 1, "fun [W] P", NATIVE_FUNCTION(SCWtoP)},
    {"_PtoS", 1, "fun [P] S", NATIVE_FUNCTION(SCPtoS)},
    {"_setCookies", 1, "fun [S] S", NATIVE_FUNCTION(SCsetCookies)},
    {"_fileSize", 1, "fun [P] I", NATIVE_FUNCTION(SCfileSize)},
    {"_getmodifdate", 1, "fun [P] [I I I I I I I I]", NATIVE_FUNCTION(SCgetmodifdate)},
};

namespace {

namespace fs = std::filesystem;

constexpr int APPEND_ATTEMPTS = 33;  // the first open and 32 more, 10 ms apart
constexpr int COOKIE_MAX = SP_COOKIE_SIZE - 2;
constexpr int SIGNED_NAME_SIZE = SP_PATH_SIZE + SC_SIGN_LENGTH + 2;

bool cacheMode() { return Firstpack == Cachepack; }

// The text of a name or path argument; false for NIL, non-strings and texts that no name buffer
// holds.
bool nameArg(const Mmachine* m, int32_t w, std::string& out) {
  return MBreadName(m, w, &out) && out.size() < SP_PATH_SIZE;
}

// The bytes of a string argument in place; valid until the next allocation.
struct Bytes {
  const char* data = nullptr;
  int32_t size = 0;
};
bool bytesArg(const Mmachine* m, int32_t w, Bytes& out) {
  int32_t b = MBstring(m, w);
  if (b < 0) return false;
  out = {MMstartstr(m, b), MMsizestr(m, b)};
  return true;
}

// A relative name that steps out of its folder with "..": user folders and the working directory
// are as closed as partition roots. Absolute names keep their meaning.
bool escapes(const std::string& name) { return name[0] != '/' && SChasParentStep(name); }

// The right that writing under a name of this sign kind needs.
bool mayWrite(int kind) { return SChasRights(kind == 1 ? K_RIGHT : W_RIGHT); }

// The stored name of content under a name: itself for a plain name, the base name, "#" and the
// content's signature for a signed one. False for an invalid name.
bool storedName(Mmachine* m, const std::string& name, int kind, const char* data, int32_t size, std::string& out) {
  char base[SP_PATH_SIZE];
  char composed[SIGNED_NAME_SIZE];
  if (SPgetname(name.c_str(), base) != 0 || SCsign(m, data, size, base, kind, composed, sizeof composed) != 0) {
    return false;
  }
  out = composed;
  return true;
}

int answer(Mmachine* m, int32_t nargs, int32_t word, const char* function) {
  MBresult(m, nargs, word);
  return MB_DONE(m, function);
}

// Leaves a new string in place of the n arguments.
int answerText(Mmachine* m, int32_t nargs, const std::string& text, const char* function) {
  if (Mpushstrblocn(m, text.data(), static_cast<int32_t>(text.size()))) return MB_NOMEM(m, function);
  MBreplaceArgs(m, nargs);
  return MB_DONE(m, function);
}

void logCacheFile(const std::string& path) {
  if (cacheMode()) MMechostr(2, "Cache file : %s\n", path.c_str());
}

void logStoreFailure(int error, const std::string& path) {
  MMechostr(2, "_storepack error (fopen) : %d  %s\nfor file : %s\n", error, strerror(error), path.c_str());
}

int storeWith(Mmachine* m, bool keepCase, const char* function) {
  std::string name;
  if (!nameArg(m, MMget(m, 0), name) || name.empty()) return answer(m, 2, NIL, function);
  int kind = SPgettypsign(name.c_str());
  if (kind < 0 || !mayWrite(kind) || escapes(name)) return answer(m, 2, NIL, function);
  Bytes content;
  if (!bytesArg(m, MMget(m, 1), content)) return answer(m, 2, NIL, function);
  std::string stored;
  if (!storedName(m, name, kind, content.data, content.size, stored) || stored != name) {
    return answer(m, 2, NIL, function);
  }
  char path[SP_PATH_SIZE];
  int placed = keepCase ? SPaddfile2(Firstpack, name.c_str(), content.size, path)
                        : SPaddfile(Firstpack, name.c_str(), content.size, path);
  int error = 0;
  if (placed != 0) {
    logStoreFailure(errno, path);
    if (placed == -2) logCacheFile(path);
    return answer(m, 2, NIL, function);
  }
  // No allocation since the arguments were read: the content is still where it was.
  if (!SCreplaceFile(path, content.data, static_cast<size_t>(content.size), error)) {
    logStoreFailure(error, path);
    logCacheFile(path);
    return answer(m, 2, NIL, function);
  }
  return answer(m, 2, ITOO(0), function);
}

// Checks shared by _createpack and _appendpack; false (nothing written) when the W names a
// directory, or when the file's name is one the machine may not write, or is signed and `after`
// (the whole content once written) does not sign as that name.
bool mayWriteFile(Mmachine* m, const std::string& path, const std::string* after) {
  const char* last = SCGetName(path.c_str());
  if (!*last || strcmp(last, ".") == 0 || strcmp(last, "..") == 0) return false;
  int kind = SPgettypsign(last);
  if (kind < 0 || !mayWrite(kind)) return false;
  if (kind == 0) return true;
  std::string stored;
  return storedName(m, last, kind, after->data(), static_cast<int32_t>(after->size()), stored) &&
         strcasecmp(stored.c_str(), last) == 0;
}

void makeParent(const std::string& path, const char* native) {
  fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) MMechostr(2, "%s : directory creation error %s\n", native, fs::path(path).generic_string().c_str());
}

bool readWhole(const std::string& path, std::string& out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) out.append(block, got);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// Opens a regular file for reading: a P may name a directory, which opens as a stream too but
// holds no bytes to read or measure.
FILE* openRegular(const std::string& path) {
  FILE* f = zelm_fopen(path.c_str(), "rb");
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(f);
    return nullptr;
  }
  return f;
}

// The size of a readable file, or -1.
off_t measure(const std::string& path) {
  FILE* f = openRegular(path);
  if (!f) return -1;
  off_t size = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
  fclose(f);
  return size;
}

std::string comparable(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// True when the comparable form of `path` lies below the folder `root`.
bool below(const std::string& key, const std::string& root) {
  std::string r = comparable(root);
  if (!r.empty() && r.back() != '/') r += '/';
  return key.size() > r.size() && key.compare(0, r.size(), r) == 0;
}

bool existsHere(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Removes the file (or empty directory) when it exists and lies inside `root`.
bool removeInside(const std::string& root, const std::string& path) {
  return existsHere(path) && SCpathInside(root, path) && remove(path.c_str()) == 0;
}

}  // namespace

int SCcheckpack(Mmachine* m) {
  std::string name;
  if (!nameArg(m, MMget(m, 0), name) || name.empty()) return answer(m, 1, NIL, "SCcheckpack");
  int kind = SPgettypsign(name.c_str());
  if ((kind == 0 && !SChasRights(R_RIGHT)) || escapes(name)) return answer(m, 1, NIL, "SCcheckpack");
  char path[SP_PATH_SIZE];
  if (SPfindfile(Firstpack, name.c_str(), nullptr, path) != 0) return answer(m, 1, NIL, "SCcheckpack");
  return answerText(m, 1, path, "SCcheckpack");
}

int SCgetpack(Mmachine* m) {
  std::string path;
  if (!nameArg(m, MMget(m, 0), path)) return answer(m, 1, NIL, "SCgetpack");
  FILE* f = openRegular(path);
  if (!f) return answer(m, 1, NIL, "SCgetpack");
  off_t size = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
  if (size < 0 || size > MB_STRING_MAX) {
    MMechostr(2, "Error opening the file %s : the file is too large\n\n", path.c_str());
    fclose(f);
    return answer(m, 1, NIL, "SCgetpack");
  }
  rewind(f);
  int32_t b = MBnewString(m, size);
  if (b < 0) {
    fclose(f);
    return MB_NOMEM(m, "SCgetpack");
  }
  size_t got = fread(MMstartstr(m, b), 1, static_cast<size_t>(size), f);
  fclose(f);
  // A file that shrank meanwhile gives what it still held.
  MMsetsizestr(m, b, static_cast<int32_t>(got));
  MMstartstr(m, b)[got] = 0;
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "SCgetpack");
}

int SCstorepack(Mmachine* m) { return storeWith(m, false, "SCstorepack"); }

int SCstorepack2(Mmachine* m) { return storeWith(m, true, "SCstorepack2"); }

int SCgetmodifypack(Mmachine* m) {
  std::string name;
  if (!nameArg(m, MMget(m, 0), name) || name.empty()) return answer(m, 1, NIL, "SCgetmodifypack");
  int kind = SPgettypsign(name.c_str());
  // A signed name's content is checked when it is written: the W of one needs the K right.
  if (kind < 0 || !mayWrite(kind) || escapes(name)) return answer(m, 1, NIL, "SCgetmodifypack");
  char path[SP_PATH_SIZE];
  int placed = SPaddfile(Firstpack, name.c_str(), 0, path);
  if (placed == -2) {
    MMechostr(2, "file : %s\n", path);
    MBresult(m, 1, NIL);
    return SC_ERR_CANNOT_WRITE;
  }
  if (placed != 0) return answer(m, 1, NIL, "SCgetmodifypack");
  return answerText(m, 1, path, "SCgetmodifypack");
}

int SCcreatepack(Mmachine* m) {
  std::string path;
  Bytes content;
  if (!nameArg(m, MMget(m, 0), path) || !bytesArg(m, MMget(m, 1), content)) return answer(m, 2, NIL, "SCcreatepack");
  std::string after(content.data, static_cast<size_t>(content.size));
  if (!mayWriteFile(m, path, &after)) return answer(m, 2, NIL, "SCcreatepack");
  makeParent(path, "_createpack");
  SCreplacement r;
  int error = 0;
  if (!SCbeginReplacement(path, r, error)) {
    MMechostr(2, "_createpack : Could not open file : %s\n", path.c_str());
    logCacheFile(path);
    return answer(m, 2, NIL, "SCcreatepack");
  }
  if (!SCwriteReplacement(r, after.data(), after.size(), error) || !SCcommitReplacement(r, error)) {
    MMechostr(2, "_createpack : Could not write file : %s : %s\n", path.c_str(), strerror(error));
    logCacheFile(path);
    return answer(m, 2, NIL, "SCcreatepack");
  }
  return answer(m, 2, ITOO(0), "SCcreatepack");
}

int SCappendpack(Mmachine* m) {
  std::string path;
  Bytes content;
  if (!nameArg(m, MMget(m, 0), path) || !bytesArg(m, MMget(m, 1), content)) return answer(m, 2, NIL, "SCappendpack");
  std::string added(content.data, static_cast<size_t>(content.size));
  const char* last = SCGetName(path.c_str());
  std::string after;
  // Only a signed name needs the content it will hold once the bytes are added.
  if (SPgettypsign(last) == 1 && !readWhole(path, after)) return answer(m, 2, NIL, "SCappendpack");
  after += added;
  if (!mayWriteFile(m, path, &after)) return answer(m, 2, NIL, "SCappendpack");
  makeParent(path, "_appendpack");
  int error = 0;
  if (!SCappendFile(path, added.data(), added.size(), APPEND_ATTEMPTS, error)) {
    MMechostr(2, "_appendpack : Could not open file : %s\n", path.c_str());
    MMechostr(2, "_appendpack : %s\n", strerror(error));
    logCacheFile(path);
    return answer(m, 2, NIL, "SCappendpack");
  }
  return answer(m, 2, ITOO(0), "SCappendpack");
}

int SCdeletepack(Mmachine* m) {
  std::string path;
  bool named = nameArg(m, MMget(m, 0), path) && path.size() < SP_PATH_SIZE - 1 && !path.empty();
  if (!named || cacheMode() || !SChasRights(W_RIGHT)) return MB_DONE(m, "SCdeletepack");
  std::string key = comparable(path);
  std::string folders[] = {GetHomeDir() + "/Pictures", GetHomeDir() + "/Documents"};
  for (const std::string& folder : folders) {
    if (below(key, folder) && removeInside(folder, path)) return answer(m, 1, NIL, "SCdeletepack");
  }
  for (Packdir* p = Firstpack; p; p = p->next) {
    if (p->capacity == -1 || !below(key, p->path)) continue;
    if (removeInside(p->path, path)) return answer(m, 1, NIL, "SCdeletepack");
  }
  return MB_DONE(m, "SCdeletepack");
}

int SCWtoP(Mmachine* m) { return MB_DONE(m, "SCWtoP"); }

int SCPtoS(Mmachine* m) { return MB_DONE(m, "SCPtoS"); }

int SCgetlongname(Mmachine* m) {
  std::string model, name;
  Bytes content;
  bool given = nameArg(m, MMget(m, 0), model) && nameArg(m, MMget(m, 1), name) && bytesArg(m, MMget(m, 2), content);
  if (!given) return answer(m, 3, NIL, "SCgetlongname");
  char composed[SIGNED_NAME_SIZE];
  if (SCsign(m, content.data, content.size, name.c_str(), SPgettypsign(model.c_str()), composed, sizeof composed)) {
    return answer(m, 3, NIL, "SCgetlongname");
  }
  return answerText(m, 3, composed, "SCgetlongname");
}

int SCfileSize(Mmachine* m) {
  std::string path;
  off_t size = nameArg(m, MMget(m, 0), path) ? measure(path) : -1;
  if (size < 0 || size > MB_STRING_MAX) return answer(m, 1, NIL, "SCfileSize");
  return answer(m, 1, ITOO(static_cast<int32_t>(size)), "SCfileSize");
}

int SCgetmodifdate(Mmachine* m) {
  std::string path;
  struct stat st;
  struct tm t;
  if (!nameArg(m, MMget(m, 0), path) || stat(path.c_str(), &st) != 0 || !localtime_r(&st.st_mtime, &t)) {
    return answer(m, 1, NIL, "SCgetmodifdate");
  }
  const int fields[] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min, t.tm_sec, 0};
  for (int v : fields) {
    if (MMpush(m, ITOO(v))) return MB_NOMEM(m, "SCgetmodifdate");
  }
  if (MMpush(m, ITOO(8)) || MBdeftab(m)) return MB_NOMEM(m, "SCgetmodifdate");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "SCgetmodifdate");
}

int SCsetCookies(Mmachine* m) {
  int32_t b = MBstring(m, MMget(m, 0));
  if (b >= 0 && cookies[0] == 0) {
    int32_t n = MBstrlenNul(m, b);
    if (n >= 1 && n <= COOKIE_MAX) {
      memcpy(cookies, MMstartstr(m, b), static_cast<size_t>(n));
      cookies[n] = 0;
    }
  }
  return MB_DONE(m, "SCsetCookies");
}
