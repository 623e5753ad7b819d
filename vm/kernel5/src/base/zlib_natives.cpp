// The zip text over zlib's compress and uncompress, with the 8-byte "_ZIP" header, and the zip
// and unzip natives over it (rows of the base package table).
#include "base/zlib_natives.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "base/base_support.h"
#include "base/mzip_natives.h"
#include "log.h"
#include "machine.h"

namespace {

// Packs a byte string into a zlib stream behind an 8-byte header and unpacks it again. The two
// natives differ only in the packer they hand to runPacker, which reads the top of the stack, lets
// the packer fill a vector outside the machine's heap, and stores the result over the argument. A
// packer's `out` means something only with ZIP_OK; the other codes choose what the native leaves
// behind.
constexpr unsigned char MAGIC[] = {'_', 'Z', 'I', 'P'};

using Packer = int (*)(const unsigned char*, int32_t, std::vector<unsigned char>&);

// NIL stays NIL; a text of its own result stays; exhausted memory leaves NIL and ends the call;
// another failure (already logged) leaves NIL; the packed or unpacked bytes replace the argument.
int runPacker(Mmachine* m, Packer packer, const char* function) {
  int32_t arg = MMget(m, 0);
  if (arg == NIL) return MB_NIL_TOP(m, MB_ERR_NIL_STRING, function);
  const unsigned char* bytes;
  int32_t length;
  std::vector<unsigned char> out;
  if (!MZstringValue(m, arg, &bytes, &length)) return MB_NIL_TOP(m, MB_ERR_INVALID, function);
  int r = packer(bytes, length, out);
  if (r == ZIP_AS_IS) return MB_DONE(m, function);
  if (r == ZIP_FAILED) return MB_NIL_TOP(m, MB_ERR_INVALID, function);
  // The push comes after the packer has finished with `bytes`, so that pointer is not used across
  // an allocation. After ZIP_NO_MEMORY the push is skipped.
  if (r == ZIP_NO_MEMORY || MZpushBytes(m, out) != 0)
    return _scErrSet(m, MB_ERR_MEMORY, __LINE__, __FILE__, function, 2, 2, -1);
  // The result lies above the argument; pulling it first makes slot 0 the argument again, so the
  // stack depth ends unchanged.
  int32_t result = MMpull(m);
  MMset(m, 0, result);
  return MB_DONE(m, function);
}

// Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit an
// int.
uint32_t readLength(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int MGzipBytes(const unsigned char* src, int32_t length, std::vector<unsigned char>& out) {
  uLong bound = compressBound(static_cast<uLong>(length));
  try {
    out.assign(ZIP_HEADER + bound, 0);
  } catch (const std::bad_alloc&) {
    return ZIP_NO_MEMORY;
  }
  memcpy(out.data(), MAGIC, sizeof MAGIC);
  // Low byte first: a length of 300 (0x12C) is stored as 2C 01 00 00.
  for (int i = 0; i < 4; i++) out[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(length) >> (8 * i));
  // Room available on entry to compress, bytes written on return.
  uLongf packed = bound;
  int z = compress(out.data() + ZIP_HEADER, &packed, src, static_cast<uLong>(length));
  if (z == Z_MEM_ERROR) return ZIP_NO_MEMORY;
  if (z != Z_OK) {
    MMechostr(16, "zip error %d\n", z);
    return ZIP_FAILED;
  }
  out.resize(ZIP_HEADER + packed);
  MMechostr(16, "zip %d/%d\n", static_cast<int>(out.size()), static_cast<int>(length));
  return ZIP_OK;
}

int MGunzipBytes(const unsigned char* text, int32_t length, std::vector<unsigned char>& out) {
  // Also guarantees that the magic and the length field below can be read.
  if (length < ZIP_HEADER) return ZIP_AS_IS;
  if (memcmp(text, MAGIC, sizeof MAGIC) != 0) {
    MMechostr(16, "unzip: not a zip file\n");
    return ZIP_FAILED;
  }
  // Kept in 64 bits so that 0xffffffff stays a large positive number. With 10 stream bytes the
  // largest length accepted is 10 * 1032 = 10320.
  int64_t stated = readLength(text + 4);
  if (stated > ZIP_MAX_TEXT || stated > (static_cast<int64_t>(length) - ZIP_HEADER) * ZIP_MAX_RATIO) {
    MMechostr(16, "unzip error %d\n", Z_DATA_ERROR);
    return ZIP_FAILED;
  }
  try {
    // The extra byte keeps the buffer non-empty when the stated length is 0; zlib is not told of
    // it.
    out.assign(static_cast<size_t>(stated) + 1, 0);
  } catch (const std::bad_alloc&) {
    return ZIP_NO_MEMORY;
  }
  uLongf decoded = static_cast<uLongf>(stated);
  int z = uncompress(out.data(), &decoded, text + ZIP_HEADER, static_cast<uLong>(length - ZIP_HEADER));
  if (z == Z_MEM_ERROR) return ZIP_NO_MEMORY;
  if (z != Z_OK) {
    MMechostr(16, "unzip error %d\n", z);
    return ZIP_FAILED;
  }
  out.resize(decoded);
  MMechostr(16, "unzip %d/%d\n", static_cast<int>(decoded), static_cast<int>(length));
  return ZIP_OK;
}

int MGzip(Mmachine* m) { return runPacker(m, MGzipBytes, "MGzip"); }
int MGunzip(Mmachine* m) { return runPacker(m, MGunzipBytes, "MGunzip"); }
