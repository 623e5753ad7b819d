// The frame codec of "VDOCODEC.pkg": raw blue-green-red pictures in strings compressed into JPEG
// streams in strings and back, through libjpeg's memory source and destination, at the quality
// that _JCompInit sets for the whole machine.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bitmap.h"
#include "guards.h"
#include "image_files.h"
#include "image_limits.h"
#include "jpeg_coder.h"
#include "lib2d.h"

namespace {

// Touched by the VM thread only.
int codecQuality = 75;

}  // namespace

int _JCompInit(Mmachine* m) {
  int32_t q = intArg(ww->MMget(m, 0), 0);
  codecQuality = q <= 0 ? 1 : q > 99 ? 99 : q;
  return 0;
}

int _JComp(Mmachine* m) {
  constexpr int ARITY = 3;  // raw picture, width, height
  int32_t width = intArg(arg(m, ARITY, 1), 0), height = intArg(arg(m, ARITY, 2), 0);
  int32_t raw = arg(m, ARITY, 0);
  if (raw == NIL || width < 1 || height < 1 || ww->MMtype(m, OTOP(raw)) != 0) return answer(m, ARITY, NIL);
  int64_t bytesPerLine = jpegBytesPerLine(width);
  int32_t length = ww->MMsizestr(m, OTOP(raw));
  // The string must hold every row: nothing past it is read.
  if (length < 0 || bytesPerLine * height > length) return answer(m, ARITY, NIL);
  uint8_t* row = static_cast<uint8_t*>(malloc(size_t(width) * 3));
  if (!row) return answer(m, ARITY, NIL);
  // No allocation of the machine happens while libjpeg reads the string.
  const uint8_t* pixels = reinterpret_cast<const uint8_t*>(ww->MMstartstr(m, OTOP(raw)));
  JpegTarget target = {nullptr, nullptr, 0};
  bool done = jpegEncode(target, pixels, bytesPerLine, width, height, codecQuality, row);
  free(row);
  if (!done) {
    free(target.bytes);
    return answer(m, ARITY, NIL);
  }
  int k = ww->Mpushstrblocn(m, reinterpret_cast<const char*>(target.bytes), static_cast<int32_t>(target.size));
  free(target.bytes);
  if (k) return k;
  int32_t stream = ww->MMpull(m);
  return answer(m, ARITY, stream);
}

namespace {

constexpr int JDECOMP_ARITY = 4;  // stream and three integers that say nothing

int decompress(Mmachine* m) {
  constexpr int ARITY = JDECOMP_ARITY;
  int32_t stream = arg(m, ARITY, 0);
  if (stream == NIL || ww->MMtype(m, OTOP(stream)) != 0) {
    ww->MMechostr(0, "\nJDecomp error : the source is NIL!\n");
    return answer(m, ARITY, NIL);
  }
  // The stream is copied out of the heap: the picture's string is allocated while libjpeg still
  // reads it, and that may move every block.
  int32_t length = ww->MMsizestr(m, OTOP(stream));
  const char* start = ww->MMstartstr(m, OTOP(stream));
  std::vector<uint8_t> bytes(start, start + (length > 0 ? length : 0));
  JpegDecoder d;
  d.native = "_JDecomp";
  bool ready = jpegBeginMemory(d, bytes.data(), bytes.size()) && jpegChooseOutput(d) && jpegSizeAllowed(d) &&
               jpegStart(d);
  if (!ready) {
    jpegEnd(d);
    return answer(m, ARITY, NIL);
  }
  int64_t bytesPerLine = jpegBytesPerLine(d.cinfo.output_width);
  int64_t size = bytesPerLine * d.cinfo.output_height;
  // A picture the heap can't give fails this call, not the machine.
  if (!zelm::heapCanHoldString(m, d.native, size)) {
    jpegEnd(d);
    return answer(m, ARITY, NIL);
  }
  int32_t block = ww->MMmalloc(m, static_cast<int32_t>((size + 4) / 4 + 1), TYPEBUF);
  if (block < 0) {
    jpegEnd(d);
    ww->MMechostr(0, "\nJDecomp error : Creation of graphical Buffer failed.\n");
    return -1;
  }
  ww->MMsetsizestr(m, block, static_cast<int32_t>(size));
  uint8_t* picture = reinterpret_cast<uint8_t*>(ww->MMstartstr(m, block));
  // The padding after each row and the string's final NUL are cleared; libjpeg writes the rest.
  const size_t used = size_t(d.cinfo.output_width) * 3;
  for (JDIMENSION y = 0; y < d.cinfo.output_height; y++) {
    memset(picture + y * bytesPerLine + used, 0, size_t(bytesPerLine) - used);
  }
  picture[size] = 0;
  bool read = jpegReadRows(d, picture, bytesPerLine);
  jpegEnd(d);
  return answer(m, ARITY, read ? PTOO(block) : NIL);
}

}  // namespace

int _JDecomp(Mmachine* m) {
  return zelm::runGuarded(m, "_JDecomp", JDECOMP_ARITY, [&] { return decompress(m); });
}
