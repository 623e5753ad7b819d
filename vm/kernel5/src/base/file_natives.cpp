// File natives of the base package "Zelm": file objects over read-only streams, _CopyFile,
// the last component of a reference and its path inside a partition. Scripts call them.
#include "base/file_natives.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/base_support.h"
#include "log.h"
#include "machine.h"
#include "objects.h"
#include "partitions.h"
#include "string_values.h"

int OBJ_TYPFILE_ZELM = -1;

namespace {

namespace fs = std::filesystem;

constexpr int ERR_FILE = 5;
// The largest integer a value word holds: positions and sizes beyond it have no script value.
constexpr int64_t LARGEST_INTEGER = 0x3FFFFFFF;
// _PtoZelm leaves paths of this length or more alone.
constexpr size_t PATH_LIMIT = SP_PATH_SIZE - 1;
// Reads of unknown extent grow their buffer by this much at a time.
constexpr size_t READ_CHUNK = 1 << 20;

// The open stream of a File value; null for NIL and for a closed file.
FILE* streamOf(const Mmachine* m, int32_t value) {
  if (!ISREF(value)) return nullptr;
  return static_cast<FILE*>(MMreadPointer(m, OTOP(value)));
}

// An offset as an integer word, NIL when it is out of the words' range.
int32_t offsetWord(off_t offset) {
  if (offset > LARGEST_INTEGER) return NIL;
  return ITOO(static_cast<int32_t>(offset));
}

// The size of the stream's file, its position kept; -1 when the stream cannot seek.
off_t measure(FILE* f) {
  off_t at = ftello(f);
  if (at < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
  off_t size = ftello(f);
  if (fseeko(f, at, SEEK_SET) != 0) return -1;
  return size;
}

std::string normalised(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool isEmptyPath(const std::string& path) { return path.empty() || path == "."; }

// Copies through a fresh file beside the destination, so that a failed copy never leaves a
// truncated file where a good one stood.
std::error_code copyInPlace(const std::string& source, const std::string& destination) {
  std::string temporary = destination + ".XXXXXX";
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) return std::error_code(errno, std::generic_category());
  close(fd);
  std::error_code ec;
  fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temporary, destination, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return ec;
}

}  // namespace

void ZELMregisterFile() { OBJ_TYPFILE_ZELM = OBJregister(0, 0, FILEdelete2, "OBJTYPFILE"); }

int FILEdelete2(Mmachine* m, intptr_t, int32_t value) {
  if (FILE* f = static_cast<FILE*>(MMtakePointer(m, value))) fclose(f);
  return 0;
}

int FILEOpen(Mmachine* m) {
  std::string path;
  bool named = MBreadString(m, MMget(m, 0), &path);
  int32_t channel = MMget(m, 1);
  m->pp++;
  if (channel == NIL || !named) {
    MMset(m, 0, NIL);
    return _scErrSet(m, MB_ERR_NIL, __LINE__, __FILE__, "FILEOpen", 16, 0, 0);
  }
  FILE* f = zelm_fopen(path.c_str(), "rb");
  if (!f) return MB_NIL_TOP(m, ERR_FILE, "FILEOpen");
  if (measure(f) < 0) {
    MMechostr(2, "Error opening the file %s : the file is too large\n\n", path.c_str());
    fclose(f);
    return MB_NIL_TOP(m, ERR_FILE, "FILEOpen");
  }
  MMechostr(16, "\nOpening the file %s : %d\n\n", path.c_str(), fileno(f));
  int32_t block = MMstorePointer(m, f);
  if (block < 0) {
    fclose(f);
    MMset(m, 0, NIL);
    return -1;
  }
  if (MMpush(m, PTOO(block))) {
    fclose(f);
    m->pp++;
    MMset(m, 0, NIL);
    return -1;
  }
  int k = OBJcreate(m, OBJ_TYPFILE_ZELM, reinterpret_cast<intptr_t>(f), -1, 0);
  if (k && OBJfindTH(m, OBJ_TYPFILE_ZELM, reinterpret_cast<intptr_t>(f)) < 0) fclose(f);
  return k;
}

int FILEClose(Mmachine* m) {
  int32_t value = MMget(m, 0);
  if (!streamOf(m, value)) return MB_NIL_TOP(m, MB_ERR_NIL, "FILEClose");
  OBJdelTM(m, OBJ_TYPFILE_ZELM, value);
  // An object that the kernel already let go without its callback still holds an open stream.
  FILEdelete2(m, 0, MMget(m, 0));
  MMset(m, 0, ITOO(0));
  return MB_DONE(m, "FILEClose");
}

int FILESeek(Mmachine* m) {
  int32_t origin = MMpull(m);
  int32_t offset = MMpull(m);
  FILE* f = streamOf(m, MMget(m, 0));
  if (!f) return MB_NIL_TOP(m, MB_ERR_NIL, "FILESeek");
  off_t distance = offset == NIL ? -1 : OTOI(offset);
  int whence = origin == ITOO(0) ? SEEK_SET : origin == ITOO(1) ? SEEK_CUR : SEEK_END;
  MMset(m, 0, ITOO(fseeko(f, distance, whence) == 0 ? 0 : -1));
  return MB_DONE(m, "FILESeek");
}

int FILETell(Mmachine* m) {
  FILE* f = streamOf(m, MMget(m, 0));
  if (!f) return MB_NIL_TOP(m, MB_ERR_NIL, "FILETell");
  off_t at = ftello(f);
  MMset(m, 0, at < 0 ? ITOO(-1) : offsetWord(at));
  return MB_DONE(m, "FILETell");
}

int FILESize(Mmachine* m) {
  FILE* f = streamOf(m, MMget(m, 0));
  if (!f) return MB_NIL_TOP(m, MB_ERR_NIL, "FILESize");
  off_t size = measure(f);
  MMset(m, 0, size < 0 ? NIL : offsetWord(size));
  return MB_DONE(m, "FILESize");
}

int FILERead(Mmachine* m) {
  int32_t count = MMpull(m);
  FILE* f = streamOf(m, MMget(m, 0));
  if (!f) return MB_NIL_TOP(m, MB_ERR_NIL, "FILERead");
  if (count == NIL || OTOI(count) < 0) return MB_NIL_TOP(m, MB_ERR_INVALID, "FILERead");
  // The buffer grows with what is really read, so a large count on a short file costs nothing.
  size_t wanted = static_cast<size_t>(OTOI(count));
  std::string bytes;
  while (bytes.size() < wanted) {
    size_t at = bytes.size();
    size_t step = std::min(READ_CHUNK, wanted - at);
    bytes.resize(at + step);
    size_t got = fread(&bytes[at], 1, step, f);
    bytes.resize(at + got);
    if (got < step) break;
  }
  if (Mpushstrblocn(m, bytes.data(), static_cast<int32_t>(bytes.size()))) {
    return MB_NOMEM(m, "FILERead");
  }
  MMset(m, 1, MMget(m, 0));
  m->pp++;
  return MB_DONE(m, "FILERead");
}

int ZELMCopyFile(Mmachine* m) {
  std::string source, destination;
  bool hasSource = MBreadString(m, MMget(m, 1), &source);
  bool hasDestination = MBreadString(m, MMget(m, 0), &destination);
  m->pp += 2;
  if (!hasSource) MMechostr(2, "_CopyFile : source is NIL\n");
  if (!hasDestination) MMechostr(2, "_CopyFile : destination is NIL\n");
  if (!hasSource || !hasDestination) return MB_NIL(m, MB_ERR_NIL, "ZELMCopyFile");
  bool refused = false;
  if (isEmptyPath(source)) {
    MMechostr(2, "_CopyFile : source is empty\n");
    refused = true;
  }
  if (isEmptyPath(destination)) {
    MMechostr(2, "_CopyFile : destination is empty\n");
    refused = true;
  }
  if (refused) return MB_NIL(m, ERR_FILE, "ZELMCopyFile");

  fs::path target(destination);
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) MMechostr(2, "_CopyFile : directory creation error %s\n", target.generic_string().c_str());
  }
  std::error_code ec = copyInPlace(source, destination);
  if (ec) {
    MMechostr(2, "_CopyFile : error %s\n", ec.message().c_str());
    return MB_NIL(m, ERR_FILE, "ZELMCopyFile");
  }
  if (MMpush(m, ITOO(1))) return -1;
  return MB_DONE(m, "ZELMCopyFile");
}

int GetFileNameFromP(Mmachine* m) {
  std::string path;
  if (!MBreadString(m, MMget(m, 0), &path)) return MB_NIL_TOP(m, MB_ERR_NIL, "GetFileNameFromP");
  size_t cut = path.find_last_of("/\\");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (Mpushstrblocn(m, name.data(), static_cast<int32_t>(name.size()))) {
    return MB_NOMEM(m, "GetFileNameFromP");
  }
  MMset(m, 1, MMget(m, 0));
  m->pp++;
  return MB_DONE(m, "GetFileNameFromP");
}

int PtoZelm(Mmachine* m) {
  std::string path;
  if (!MBreadString(m, MMget(m, 0), &path) || path.size() >= PATH_LIMIT) {
    return MB_NIL_TOP(m, MB_ERR_NIL, "PtoZelm");
  }
  std::string key = normalised(path);
  for (Packdir* p = Firstpack; p; p = p->next) {
    std::string root = normalised(std::string(p->path, strnlen(p->path, sizeof p->path)));
    if (root.size() > key.size() || key.compare(0, root.size(), root) != 0) continue;
    std::string inside = path.substr(root.size());
    for (char& c : inside) {
      if (c == '\\') c = '/';
    }
    if (Mpushstrblocn(m, inside.data(), static_cast<int32_t>(inside.size()))) {
      return MB_NOMEM(m, "PtoZelm");
    }
    MMset(m, 1, MMget(m, 0));
    m->pp++;
    return MB_DONE(m, "PtoZelm");
  }
  return MB_NIL_TOP(m, ERR_FILE, "PtoZelm");
}
