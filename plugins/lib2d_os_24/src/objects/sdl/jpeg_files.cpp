// The JPEG file natives of "JPEG.pkg": _LDjpeg reads a file into a new 24-bit bitmap and
// _SAVEjpeg writes a bitmap, replacing the file only once the whole image was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bitmap.h"
#include "image_files.h"
#include "jpeg_coder.h"
#include "lib2d.h"
#include "plugin_files.h"
#include "value_builders.h"

using lib2d::BitmapFields;

int _LDjpeg(Mmachine* m) {
  constexpr int ARITY = 2;  // channel, file
  std::string path;
  if (ww->MMget(m, 0) == NIL || ww->MMget(m, 1) == NIL || !zelm::stringArg(m, ww->MMget(m, 0), path)) {
    return answer(m, ARITY, NIL);
  }
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    ww->MMechostr(16, "jpeg : %s introuvable\n", path.c_str());
    return answer(m, ARITY, NIL);
  }
  JpegDecoder d;
  d.native = "_LDjpeg";
  bool ready = jpegBeginFile(d, file) && jpegChooseOutput(d) && jpegSizeAllowed(d) && jpegStart(d);
  if (!ready) {
    jpegEnd(d);
    fclose(file);
    return answer(m, ARITY, NIL);
  }
  int32_t handle = 0;
  BitmapFields f;
  int k = pushLoadedBitmap(m, d.cinfo.output_width, d.cinfo.output_height, f, handle);
  if (k || !handle) {
    jpegEnd(d);
    fclose(file);
    return k ? k : -1;
  }
  bool read = jpegReadRows(d, f.pixels, f.bytesPerLine);
  jpegEnd(d);
  fclose(file);
  return finishLoadedBitmap(m, ARITY, read, handle);
}

int _SAVEjpeg(Mmachine* m) {
  constexpr int ARITY = 3;  // bitmap, file, quality
  int32_t quality = intArg(ww->MMget(m, 0), 0);
  std::string path;
  int32_t bitmap = arg(m, ARITY, 0);
  if (bitmap == NIL || !zelm::stringArg(m, arg(m, ARITY, 1), path)) return answer(m, ARITY, NIL);
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, ARITY, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "_SAVEjpeg : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, ARITY, NIL);
    case BitmapState::Live:
      break;
  }
  if (f.bitsPerPixel != 24) return answer(m, ARITY, NIL);
  uint8_t* row = static_cast<uint8_t*>(malloc(size_t(f.width) * 3));
  if (!row) return -1;
  zelm::AtomicFile out(path);
  FILE* file = out.temporaryPath().empty() ? nullptr : fopen(out.temporaryPath().c_str(), "wb");
  if (!file) {
    free(row);
    ww->MMechostr(16, "jpeg : %s introuvable\n", path.c_str());
    return answer(m, ARITY, NIL);
  }
  JpegTarget target = {file, nullptr, 0};
  bool written = jpegEncode(target, f.pixels, f.bytesPerLine, f.width, f.height, quality, row);
  free(row);
  bool closed = fclose(file) == 0;
  if (!written) return answer(m, ARITY, NIL);
  if (!closed || !out.commit()) {
    ww->MMechostr(16, "jpeg : %s introuvable\n", path.c_str());
    return answer(m, ARITY, NIL);
  }
  return answer(m, ARITY, ITOO(0));
}
