// The decoders' bounds of image_limits.h, asked of the kernel through its extras; a kernel without
// them (a test's) bounds images by the default and lets the heap answer for itself.
#include "image_limits.h"

#include "long_natives.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace zelm {

namespace {

constexpr int64_t DEFAULT_MAX_PIXELS = int64_t(64) << 20;

}  // namespace

const char* jpegStopReason(int scanNumber) {
  static const std::string tooManyScans =
      "a progressive JPEG of more than " + std::to_string(JPEG_MAX_SCANS) + " scans";
  if (machineClosing()) return "the machine is closing";
  return scanNumber <= JPEG_MAX_SCANS ? nullptr : tooManyScans.c_str();
}

int64_t imageMaxPixels() {
  // Code that runs without a kernel (a toolkit's unit test) has the default.
  if (!ww) return DEFAULT_MAX_PIXELS;
  static const auto ask = reinterpret_cast<int64_t (*)()>(ww->SCgetExtra("imageMaxPixels"));
  return ask ? ask() : DEFAULT_MAX_PIXELS;
}

bool pngChunksWithinFile(FILE* file) {
  constexpr off_t LARGEST_CHUNK = 0x7FFFFFFF;
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t size = ftello(file);
  bool fits = size >= 0;
  // Past the signature, each chunk: length, type, data, check.
  for (off_t at = 8; fits && at + 8 <= size;) {
    unsigned char header[8];
    if (fseeko(file, at, SEEK_SET) != 0 || fread(header, 1, 8, file) != 8) break;
    const off_t length = off_t(header[0]) << 24 | off_t(header[1]) << 16 | off_t(header[2]) << 8 | off_t(header[3]);
    fits = length <= LARGEST_CHUNK && at + 12 + length <= size;
    if (memcmp(header + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  return fseeko(file, 0, SEEK_SET) == 0 && fits;
}

void logRefusal(const char* native, const char* reason) { ww->MMechostr(2, "%s : refused, %s\n", native, reason); }

bool imageSizeAllowed(const char* native, int64_t width, int64_t height) {
  int64_t limit = imageMaxPixels();
  // Sides are at most 32 bits each: the product can't overflow 64 bits.
  if (width <= 0 || height <= 0 || width * height <= limit) return true;
  char reason[160];
  snprintf(reason, sizeof reason, "an image of %" PRId64 " x %" PRId64 " pixels passes imagemaxpixels (%" PRId64 ")",
           width, height, limit);
  logRefusal(native, reason);
  return false;
}

bool heapCanHoldString(Mmachine* m, const char* native, int64_t bytes) {
  static const auto room = reinterpret_cast<int (*)(Mmachine*, int32_t)>(ww->SCgetExtra("MMroomFor"));
  // A string block holds its length word, the bytes and a final NUL.
  int64_t words = bytes / 4 + 2;
  if (words <= INT32_MAX && (!room || room(m, static_cast<int32_t>(words)))) return true;
  char reason[160];
  snprintf(reason, sizeof reason, "a result of %" PRId64 " bytes does not fit in the machine's memory", bytes);
  logRefusal(native, reason);
  return false;
}

}  // namespace zelm
