// The natives mzip and munzip: the argument string is coded or decoded by the mzip coder and the
// result replaces it on the stack. Rows of the base package table.
#include "base/mzip_natives.h"

#include <vector>

#include "base/base_support.h"
#include "base/mzip.h"
#include "log.h"
#include "machine.h"
#include "string_values.h"
#include "vm/vm_errors.h"

namespace {


using Coder = int (*)(const unsigned char*, int32_t, std::vector<unsigned char>&, int64_t);

int crunch(const unsigned char* src, int32_t length, std::vector<unsigned char>& out, int64_t) {
  return MZcrunch(src, length, out);
}

// The common shape of both natives: NIL stays NIL; a failure restores the stack, logs `failure`
// and leaves NIL; the coded bytes otherwise replace the argument.
int runCoder(Mmachine* m, Coder coder, const char* failure, const char* function) {
  int32_t pp = MMgetPP(m);
  int32_t arg = MMget(m, 0);
  if (arg == NIL) return MB_NIL_TOP(m, MB_ERR_NIL_STRING, function);
  const unsigned char* bytes;
  int32_t length;
  std::vector<unsigned char> out;
  int r = MZstringValue(m, arg, &bytes, &length) ? coder(bytes, length, out, MZ_MAX_TEXT) : -1;
  if (r == MZ_BAD_TAG) merrlog(__LINE__, "base/munzip", MERR_SYNTAX);
  if (r == 0 && MZpushBytes(m, out) == 0) {
    int32_t result = MMpull(m);
    MMset(m, 0, result);
    return MB_DONE(m, function);
  }
  MMsetPP(m, pp);
  MMechostr(16, "%s", failure);
  return MB_NIL_TOP(m, MB_ERR_INVALID, function);
}

}  // namespace

int MZpushBytes(Mmachine* m, const std::vector<unsigned char>& bytes) {
  static const char EMPTY[] = "";
  const char* text = bytes.empty() ? EMPTY : reinterpret_cast<const char*>(bytes.data());
  return Mpushstrblocn(m, text, static_cast<int32_t>(bytes.size()));
}

bool MZstringValue(const Mmachine* m, int32_t ref, const unsigned char** bytes, int32_t* length) {
  int32_t block = MBstring(m, ref);
  if (block < 0) return false;
  *bytes = reinterpret_cast<const unsigned char*>(MMstartstr(m, block));
  *length = MMsizestr(m, block);
  return true;
}

int MZcompress(Mmachine* m) { return runCoder(m, crunch, "mzip: error on crunching\n", "MZcompress"); }

int MZuncompress(Mmachine* m) {
  return runCoder(m, MZdecrunch, "munzip: error on decrunching\n", "MZuncompress");
}
