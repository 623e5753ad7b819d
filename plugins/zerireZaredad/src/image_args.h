// The four forms of an image argument (ObjBitmap and ObjBitmap8 through one native, AlphaBitmap,
// ObjBuff with width, height and bytes per pixel), the common shape of an image native, and the
// answer of the natives that hand pixel memory out as an ObjBuff.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bt_guard.h"
#include "conversion_tools.h"

// An image argument made ready for OpenCV: `matrix` views its pixels in place. For a bitmap, `colour`
// is its record; for an alpha bitmap, `colour` and `alpha` are the two layers' records and
// `alphaMatrix` views the alpha layer.
struct ImageArg {
  cv::Mat matrix;
  cv::Mat alphaMatrix;
  ObjBitmap colour;
  ObjBitmap alpha;
};

// A bitmap or 8-bit bitmap: false for NIL, a destroyed bitmap or one whose pixels cannot be viewed.
bool readBitmapArg(Mmachine* m, int32_t value, ImageArg& out);
// An alpha bitmap: false unless both layers are usable, of one size, the colour of 3 bytes and the
// alpha of 1 byte per pixel.
bool readAlphaBitmapArg(Mmachine* m, int32_t value, ImageArg& out);

// The bytes-per-pixel word of a buffer: above 128 it is (value − 128) bytes with packed rows,
// otherwise the bytes themselves with rows padded to 4 bytes.
struct BufferRows {
  int32_t bytesPerPixel;
  bool aligned;
};
BufferRows decodeBytesPerPixel(int32_t bytesPerPixel);
// An ObjBuff with its width, height and bytes-per-pixel words: false for a NIL among them, a layout
// other than 1, 3 or 4 bytes per pixel, or a buffer the pixel registry refuses (logged as
// "<native> : invalid ObjBuff\n").
bool readBufferArg(Mmachine* m, const char* native, int32_t buffer, int32_t width, int32_t height,
                   int32_t bytesPerPixel, ImageArg& out);

enum class ImageAnswer { Image, Nil };

// The common shape of an image native of `Arity` arguments, the image first. The arguments stay on
// the stack while `body(args)` runs (args[0] is the image), so a collection moves nothing it relies
// on; the body must leave the stack as it found it. Its answer keeps the image as the result or
// makes it NIL. An exception (OpenCV's among them) is logged with `errorFormat` (one %s, the
// exception's text, level 16) and the result stays the image.
template <int Arity, typename Body>
int runImageNative(Mmachine* m, const char* errorFormat, Body&& body) noexcept {
  static_assert(Arity >= 1, "an image native takes its image first");
  int32_t entry = ww->MMgetPP(m);
  ImageAnswer answer = bt::catching(
      [&] {
        int32_t args[Arity];
        for (int i = 0; i < Arity; i++) args[i] = ww->MMget(m, Arity - 1 - i);
        return body(static_cast<const int32_t*>(args));
      },
      [&](const char* what) {
        ww->MMechostr(16, errorFormat, what);
        return ImageAnswer::Image;
      });
  ww->MMsetPP(m, entry + Arity - 1);
  if (answer == ImageAnswer::Nil) ww->MMset(m, 0, NIL);
  return 0;
}

// Replaces the argument on top by an ObjBuff of `bytes` of memory at `pixels` (registered as a pixel
// region), or by the tuple [ObjBuff extra...] when `extras` are given (integers). NIL when the memory
// cannot be registered or the heap is exhausted.
int answerObjBuff(Mmachine* m, uint8_t* pixels, size_t bytes, const int32_t* extras = nullptr, int extraCount = 0);
