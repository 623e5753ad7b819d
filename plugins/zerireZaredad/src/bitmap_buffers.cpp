// _BTGETbitmapBuffer and _BTGETbitmapBufferExt (and their 8-bit rows): a bitmap's pixel memory as an
// ObjBuff, registered as a pixel region until the 2D plugin frees the pixels.
#include "bitmap_natives.h"
#include "image_args.h"

namespace {

// Stack: the bitmap. `withLayout` adds its width, height and bytes per pixel.
int bitmapBuffer(Mmachine* m, const char* name, bool withLayout) {
  return bt::guardNative(m, name, 1, [&] {
    ImageArg image;
    if (!readBitmapArg(m, ww->MMget(m, 0), image)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    const ObjBitmap& b = image.colour;
    const int32_t layout[] = {b.width, b.height, b.bytesPerPixel};
    return answerObjBuff(m, b.pixels, size_t(b.byteSize()), layout, withLayout ? 3 : 0);
  });
}

}  // namespace

int BTGETbitmapBuffer(Mmachine* m) { return bitmapBuffer(m, "_BTGETbitmapBuffer", false); }

int BTGETbitmapBufferExt(Mmachine* m) { return bitmapBuffer(m, "_BTGETbitmapBufferExt", true); }
