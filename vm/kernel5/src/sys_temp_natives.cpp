// FileTemp natives of the system package (see sys_temp_natives.h). A FileTemp value is a raw block
// holding the FILE pointer at full width; closing clears it, so a closed value stays harmless.
#include "sys_temp_natives.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/base_support.h"
#include "channels.h"
#include "objects.h"
#include "partitions.h"
#include "signatures.h"
#include "sys_pack_natives_io.h"

int OBJTYPFILETEMP = -1;

const NativeDefinition SCtempNatives[SC_TEMP_NATIVE_COUNT] = {
    {"FileTemp", NATIVE_TYPE, nullptr, 0},
    {"SEEK_SET", NATIVE_CONSTANT, "I", ITOO(0)},
    {"SEEK_CUR", NATIVE_CONSTANT, "I", ITOO(1)},
    {"SEEK_END", NATIVE_CONSTANT, "I", ITOO(2)},
    {"_FILEOpenTemp", 1, "fun [Chn] FileTemp", NATIVE_FUNCTION(SCFILEOpenTemp)},
    {"_FILECloseTemp", 1, "fun [FileTemp] I", NATIVE_FUNCTION(SCFILECloseTemp)},
    {"_FILEReadTemp", 2, "fun [FileTemp I] S", NATIVE_FUNCTION(SCFILEReadTemp)},
    {"_FILESizeTemp", 1, "fun [FileTemp] I", NATIVE_FUNCTION(SCFILESizeTemp)},
    {"_FILETellTemp", 1, "fun [FileTemp] I", NATIVE_FUNCTION(SCFILETellTemp)},
    {"_FILESeekTemp", 3, "fun [FileTemp I I] I", NATIVE_FUNCTION(SCFILESeekTemp)},
    {"_FILEWriteTemp", 2, "fun [FileTemp S] I", NATIVE_FUNCTION(SCFILEWriteTemp)},
    {"_FILESignTemp", 1, "fun [FileTemp] S", NATIVE_FUNCTION(SCFILESignTemp)},
    {"_copyFile", 2, "fun [P S] I", NATIVE_FUNCTION(SCcopyFile)},
};

namespace {

constexpr size_t SIGN_BLOCK = 1024;
constexpr size_t COPY_BLOCK = 1024;
// Reads grow their buffer with what the file really holds, by this much at a time.
constexpr size_t READ_CHUNK = 1 << 20;

// The names a native logs under: its entry line, its two refusals, and their level.
struct TempNative {
  const char* name;  // as in "ZELM_%s : entering\n"
  int level;
};
constexpr TempNative kClose{"FILECloseTemp", 16};
constexpr TempNative kRead{"FILEReadTemp", 16};
constexpr TempNative kSize{"FILESizeTemp", 16};
constexpr TempNative kTell{"FILETellTemp", 16};
constexpr TempNative kSeek{"FILESeekTemp", 16};
constexpr TempNative kWrite{"FILEWriteTmp", 16};
constexpr TempNative kSign{"FILESignTemp", 1};

FILE* fileOf(const Mmachine* m, int32_t value) {
  int32_t b = MBblock(m, value);
  if (b < 0 || MMtype(m, b) != TYPEBUF) return nullptr;
  return static_cast<FILE*>(MMreadPointer(m, b));
}

// The open file of the FileTemp at `depth`, after the entry line; null (with the refusal logged)
// for a NIL value or a closed file.
FILE* enter(Mmachine* m, const TempNative& n, int32_t depth) {
  MMechostr(16, "ZELM_%s : entering\n", n.name);
  int32_t value = MMget(m, depth);
  if (value == NIL) {
    MMechostr(n.level, "ZELM_%s error : zelm file object is nil\n", n.name);
    return nullptr;
  }
  FILE* f = fileOf(m, value);
  if (!f) MMechostr(n.level, "ZELM_%s error : file is NULL\n", n.name);
  return f;
}

int refuse(Mmachine* m, int32_t nargs, const char* function) {
  MBresult(m, nargs, NIL);
  return MB_DONE(m, function);
}

int answer(Mmachine* m, int32_t nargs, int32_t word, const char* function) {
  MBresult(m, nargs, word);
  return MB_DONE(m, function);
}

// A size or position as an integer word; NIL beyond what a word holds or after a failure.
int32_t offsetWord(off_t n) { return n < 0 || n > MB_STRING_MAX ? NIL : ITOO(static_cast<int32_t>(n)); }

// Closes the file of a FileTemp value and clears its handle; the fclose result, 0 when none was open.
int closeValue(Mmachine* m, int32_t value) {
  FILE* f = fileOf(m, value);
  if (!f) return 0;
  MMwritePointer(m, OTOP(value), nullptr);
  return fclose(f);
}

// A file name argument, or false for NIL or a name that holds a NUL byte.
bool textArg(const Mmachine* m, int32_t w, std::string& out) { return MBreadName(m, w, &out); }

// A destination of _copyFile: relative to the supervisor's directory, and staying inside it.
bool relativeDestination(const std::string& path) {
  if (path.empty() || path[0] == '.' || path[0] == '/' || path[0] == '\\') return false;
  return !(path.size() > 1 && path[1] == ':') && !SChasParentStep(path);
}

// Copies an open stream into a replacement of `destination`; false after logging why.
bool copyStream(FILE* from, const std::string& destination) {
  SCreplacement r;
  int error = 0;
  if (!SCbeginReplacement(destination, r, error)) {
    MMechostr(2, "_copyFile : the system can not open the destination file\n");
    return false;
  }
  char block[COPY_BLOCK];
  size_t got;
  do {
    got = fread(block, 1, sizeof block, from);
    if (!SCwriteReplacement(r, block, got, error)) break;
  } while (got == sizeof block);
  if (ferror(from)) {
    SCabandonReplacement(r);
    MMechostr(2, "_copyFile : the source file can not be read\n");
    return false;
  }
  if (r.fd < 0 || !SCcommitReplacement(r, error)) {
    MMechostr(2, "_copyFile : the destination file can not be written : %s\n", strerror(error));
    return false;
  }
  return true;
}

}  // namespace

void SCregisterFileTemp() { OBJTYPFILETEMP = OBJregister(0, 1, SCdestroyFileTemp, "OBJTYPFILETEMP"); }

int SCdestroyFileTemp(Mmachine* m, intptr_t, int32_t value) {
  closeValue(m, value);
  return 0;
}

int SCFILEOpenTemp(Mmachine* m) {
  MMechostr(16, "ZELM_FILEOpenTemp : entering\n");
  if (MMget(m, 0) == NIL) {
    MMechostr(16, "ZELM_FILEOpenTemp error : channel is nil\n");
    return MB_DONE(m, "SCFILEOpenTemp");
  }
  if (OBJTYPFILETEMP < 0) {
    MMechostr(16, "ZELM_FILEOpenTemp error : the FileTemp type is not registered\n");
    return refuse(m, 1, "SCFILEOpenTemp");
  }
  FILE* f = tmpfile();
  if (!f) {
    int error = errno;
    MMechostr(16, "ZELM_FILEOpenTemp error : file cannot create : %d : %s\n", error, strerror(error));
    return refuse(m, 1, "SCFILEOpenTemp");
  }
  if (MMpushPointer(m, f)) {
    fclose(f);
    MMechostr(2, "MMstorePointer: MMmalloc failed with size %d\n", MM_POINTER_WORDS);
    MMechostr(16, "ZELM_FILEOpenTemp : memory allocation failed !");
    MMset(m, 0, NIL);
    return MB_NOMEM(m, "SCFILEOpenTemp");
  }
  int k = OBJcreate(m, OBJTYPFILETEMP, reinterpret_cast<intptr_t>(f), -1, 0);
  // Without its object nothing would ever close the file.
  if (k) closeValue(m, MMget(m, 0));
  return k;
}

int SCFILECloseTemp(Mmachine* m) {
  if (!enter(m, kClose, 0)) return refuse(m, 1, "SCFILECloseTemp");
  int32_t value = MMget(m, 0);
  int closed = closeValue(m, value);
  int error = errno;
  OBJdelTM(m, OBJTYPFILETEMP, MMget(m, 0));
  if (closed != 0) {
    MMechostr(16, "ZELM_FILECloseTemp error : file cannot close : %d : %s\n", error, strerror(error));
    return refuse(m, 1, "SCFILECloseTemp");
  }
  return answer(m, 1, ITOO(0), "SCFILECloseTemp");
}

int SCFILEReadTemp(Mmachine* m) {
  FILE* f = enter(m, kRead, 1);
  if (!f) return refuse(m, 2, "SCFILEReadTemp");
  int32_t count = MMget(m, 0);
  if (count == NIL || OTOI(count) < 0) {
    MMechostr(16, "ZELM_FILEReadTemp error : size number is incorrect\n");
    return refuse(m, 2, "SCFILEReadTemp");
  }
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
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  if (Mpushstrblocn(m, bytes.data(), static_cast<int32_t>(bytes.size()))) return MB_NOMEM(m, "SCFILEReadTemp");
  MBreplaceArgs(m, 2);
  return MB_DONE(m, "SCFILEReadTemp");
}

int SCFILESizeTemp(Mmachine* m) {
  FILE* f = enter(m, kSize, 0);
  if (!f) return refuse(m, 1, "SCFILESizeTemp");
  off_t at = ftello(f);
  off_t size = at >= 0 && fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
  if (at >= 0 && fseeko(f, at, SEEK_SET) != 0) size = -1;
  return answer(m, 1, offsetWord(size), "SCFILESizeTemp");
}

int SCFILETellTemp(Mmachine* m) {
  FILE* f = enter(m, kTell, 0);
  if (!f) return refuse(m, 1, "SCFILETellTemp");
  return answer(m, 1, offsetWord(ftello(f)), "SCFILETellTemp");
}

int SCFILESeekTemp(Mmachine* m) {
  FILE* f = enter(m, kSeek, 2);
  if (!f) return refuse(m, 3, "SCFILESeekTemp");
  int32_t origin = MMget(m, 0);
  int32_t offset = MMget(m, 1);
  if (offset == NIL) return refuse(m, 3, "SCFILESeekTemp");
  int whence = origin == ITOO(1) ? SEEK_CUR : origin == ITOO(2) ? SEEK_END : SEEK_SET;
  return answer(m, 3, ITOO(fseeko(f, OTOI(offset), whence) == 0 ? 0 : -1), "SCFILESeekTemp");
}

int SCFILEWriteTemp(Mmachine* m) {
  FILE* f = enter(m, kWrite, 1);
  if (!f) return refuse(m, 2, "SCFILEWriteTemp");
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MMechostr(16, "ZELM_FILEWriteTmp error : string is nil\n");
    return refuse(m, 2, "SCFILEWriteTemp");
  }
  size_t n = static_cast<size_t>(MMsizestr(m, s));
  // A positioning call lets a write follow a read; the flush reports a full disk to the write
  // that hit it.
  struct stat before;
  bool measured = fstat(fileno(f), &before) == 0;
  off_t at = ftello(f);
  if (fseeko(f, 0, SEEK_CUR) != 0 || fwrite(MMstartstr(m, s), 1, n, f) != n || fflush(f) != 0) {
    int error = errno;
    clearerr(f);
    // A write cut short (a full disk, the file size limit) leaves the file as long as it was.
    if (measured && ftruncate(fileno(f), before.st_size) == 0 && at >= 0) fseeko(f, at, SEEK_SET);
    MMechostr(16, "ZELM_FILEWriteTmp error : file cannot write : %d : %s\n", error, strerror(error));
    return refuse(m, 2, "SCFILEWriteTemp");
  }
  return answer(m, 2, ITOO(0), "SCFILEWriteTemp");
}

int SCFILESignTemp(Mmachine* m) {
  FILE* f = enter(m, kSign, 0);
  if (!f) return refuse(m, 1, "SCFILESignTemp");
  off_t at = ftello(f);
  rewind(f);
  SCincSignInit();
  unsigned char block[SIGN_BLOCK];
  size_t got;
  do {
    got = fread(block, 1, sizeof block, f);
    SCincSign(block, static_cast<int>(got), nullptr);
  } while (got == sizeof block);
  char text[SC_SIGN_LENGTH + 2] = "#";
  SCincSign(nullptr, 0, text + 1);
  if (at >= 0) fseeko(f, at, SEEK_SET);
  if (Mpushstrbloc(m, text)) return MB_NOMEM(m, "SCFILESignTemp");
  MBreplaceArgs(m, 1);
  return MB_DONE(m, "SCFILESignTemp");
}

int SCcopyFile(Mmachine* m) {
  std::string source, destination;
  bool given = textArg(m, MMget(m, 1), source) && textArg(m, MMget(m, 0), destination);
  if (!given || !ZelmSuper || !relativeDestination(destination)) return refuse(m, 2, "SCcopyFile");
  FILE* from = zelm_fopen(source.c_str(), "rb");
  if (!from) {
    MMechostr(2, "_copyFile : the system can not open the source file\n");
    return refuse(m, 2, "SCcopyFile");
  }
  bool copied = copyStream(from, destination);
  fclose(from);
  return answer(m, 2, copied ? ITOO(0) : NIL, "SCcopyFile");
}
