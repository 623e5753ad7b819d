// "bitmap.pkg" natives that make, destroy, measure, fill, copy, stretch and address bitmaps pixel
// by pixel or as raw memory; the copy loops are those of blit_kernels.cpp.
#include <algorithm>
#include <cstring>
#include <string>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "blit_kernels.h"
#include "lib2d.h"
#include "value_builders.h"

using lib2d::BitmapFields;

namespace {

// Argument i (0 first) of a native of `arity` arguments.

// The source line of a copy whose source is destroyed names where it came from.
void logDestroyedSource(Mmachine* m, int32_t value, const BitmapFields& f) {
  // The file name is kept in the bitmap's value rather than its record. The value must not be NIL;
  // GRCopyBitmap has ruled that out before calling.
  int32_t file = ww->MMfetch(m, OTOP(value), lib2d::BMVALUE_FILE);
  std::string name;
  if (file == NIL || !zelm::stringArg(m, file, name)) {
    ww->MMechostr(16, "bitmap is _CRbitmap\n");
  } else {
    ww->MMechostr(16, "bitmap is _LDbitmap : %s\n", name.c_str());
  }
  ww->MMechostr(8, "COPYbitmap : Source Bitmap already destroyed %x\n", hexHandle(f));
}

// 24-bit pixels from an 8-bit source through its palette.
void paletteBlit(const BitmapFields& d, const BitmapFields& s, int dx, int dy, int sx, int sy, int w, int h,
                 int transparency) {
  // Nothing is checked against the bitmap sizes here, so the rectangle must already be clipped.
  // Transparency is compared with the index, not the colour; -1 matches no byte and so copies
  // every pixel.
  for (int j = 0; j < h; j++) {
    uint8_t* out = d.row(dy + j) + 3 * dx;
    const uint8_t* in = s.row(sy + j) + sx;
    for (int i = 0; i < w; i++, out += 3) {
      if (in[i] == transparency) continue;
      // Entries are four bytes with red first, while pixels are stored blue first, hence the
      // reversed order. Index 5 starts at byte 20, and its blue comes from byte 22.
      const uint8_t* entry = s.palette + 4 * in[i];
      out[0] = entry[2];
      out[1] = entry[1];
      out[2] = entry[0];
    }
  }
}

bool insideBitmap(const BitmapFields& f, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < f.width && y < f.height;
}

}  // namespace

int GRCreateBitmap(Mmachine* m) { return GenericCreateBitmap(m, 24); }
int GRCreateBitmap8(Mmachine* m) { return GenericCreateBitmap(m, 8); }
int GRLoadBitmap(Mmachine* m) { return GenericLoadBitmap(m, 24); }
int GRLoadBitmap8(Mmachine* m) { return GenericLoadBitmap(m, 8); }

// A NIL value or a handle of 0 skips the deletion. The answer is the integer 0 in every case,
// written over the argument in place.
int GRDestroyBitmap(Mmachine* m) {
  BitmapFields f;
  if (lookupBitmap(m, ww->MMget(m, 0), f) != BitmapState::Nil && f.handle != 0) {
    ww->OBJdelTH(m, OBJTYPBITMAP, f.handle);
  }
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// Reads the record without asking whether the bitmap is live, so a destroyed one is not reported
// here as it is in the other natives.
int GRGetBitmapSize(Mmachine* m) {
  int32_t block = lib2d::bitmapRecordBlock(m, ww->MMpull(m));
  if (block < 0) {
    ww->MMechostr(8, "GetBitmapWSize : Bitmap object is NIL\n");
    // A NIL bitmap still gives a tuple of two fields, both NIL, so a caller can take it apart as
    // usual.
    if (ww->MMpush(m, NIL) || ww->MMpush(m, NIL)) return -1;
    return zelm::pushTuple(m, 2);
  }
  const int32_t* r = lib2d::bitmapRecord(m, block);
  // Both numbers are copied out before the first push, so the record pointer is not used once the
  // stack changes.
  int32_t width = r[lib2d::BMREC_WIDTH], height = r[lib2d::BMREC_HEIGHT];
  if (ww->MMpush(m, ITOO(width)) || ww->MMpush(m, ITOO(height))) return -1;
  return zelm::pushTuple(m, 2);
}

int GREmptyBuffer(Mmachine* m) {
  int32_t colour = intArg(ww->MMget(m, 0));
  BitmapFields f;
  switch (lookupBitmap(m, arg(m, 2, 0), f)) {
    case BitmapState::Nil:
      ww->MMechostr(8, "_FILLbitmap : Buffer object is NIL\n");
      return answer(m, 2, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "FILLbitmap : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 2, NIL);
    case BitmapState::Live:
      break;
  }
  unsigned char b, g, r;
  _COLOR_I_TO_BGR(colour, &b, &g, &r);
  if (f.bitsPerPixel == 8) {
    // At 8 bits the low byte of the colour is the palette index: 300 fills with 44. Padding is
    // filled along with the pixels.
    memset(f.pixels, colour & 0xFF, size_t(f.byteSize()));
  } else if (b == g && g == r) {
    // A grey has three equal bytes, so the whole block, padding included, can be set at once.
    memset(f.pixels, b, size_t(f.byteSize()));
  } else {
    // One row filled pixel by pixel, then copied down: padding stays as it was.
    uint8_t* first = f.row(0);
    for (int32_t x = 0; x < f.width; x++) {
      first[3 * x] = b;
      first[3 * x + 1] = g;
      first[3 * x + 2] = r;
    }
    for (int32_t y = 1; y < f.height; y++) memcpy(f.row(y), first, 3 * size_t(f.width));
  }
  return answer(m, 2, arg(m, 2, 0));
}

// Copies a rectangle at its own size and answers the destination, even when clipping leaves
// nothing to draw. A NIL or destroyed bitmap on either side gives NIL.
int GRCopyBitmap(Mmachine* m) {
  constexpr int ARITY = 9;
  int32_t destination = arg(m, ARITY, 0), source = arg(m, ARITY, 3);
  // Held in 64 bits so that sums of two 32-bit arguments cannot overflow during clipping.
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t sx = intArg(arg(m, ARITY, 4)), sy = intArg(arg(m, ARITY, 5));
  int64_t w = intArg(arg(m, ARITY, 6)), h = intArg(arg(m, ARITY, 7));
  int32_t transparency = intArg(arg(m, ARITY, 8));
  BitmapFields d, s;
  BitmapState ds = lookupBitmap(m, destination, d), ss = lookupBitmap(m, source, s);
  if (ss == BitmapState::Nil || ds == BitmapState::Nil) {
    ww->MMechostr(1, ss == BitmapState::Nil ? "PaintBuffer : Buffer object is NIL\n"
                                            : "PaintBuffer : Window object is NIL\n");
    return answer(m, ARITY, NIL);
  }
  if (ss == BitmapState::Destroyed) {
    logDestroyedSource(m, source, s);
    return answer(m, ARITY, NIL);
  }
  if (ds == BitmapState::Destroyed) {
    ww->MMechostr(8, "COPYbitmap : Dest Bitmap already destroyed %x\n", hexHandle(d));
    return answer(m, ARITY, NIL);
  }
  // One block copy is right only when both bitmaps share size, depth and line length and the
  // rectangle covers them entirely; with different line lengths the rows would shift.
  bool whole = s.width == d.width && s.height == d.height && x == 0 && y == 0 && sx == 0 && sy == 0 &&
               w == d.width && h == d.height && s.bitsPerPixel == d.bitsPerPixel && s.bytesPerLine == d.bytesPerLine;
  // Any other transparency value, even another negative one, goes through the pixel loops.
  if (whole && transparency == -1) {
    memcpy(d.pixels, s.pixels, size_t(d.byteSize()));
    return answer(m, ARITY, destination);
  }
  // Clipping adjusts the positions and sizes through the pointers, so the narrowing to int has to
  // come after it.
  if (!ClipBlit(d.width, d.height, s.width, s.height, &x, &y, &sx, &sy, &w, &h)) return answer(m, ARITY, destination);
  int ix = int(x), iy = int(y), isx = int(sx), isy = int(sy), iw = int(w), ih = int(h);
  // The depth pair picks the loop. A 24-bit source on an 8-bit destination matches none of them:
  // nothing is drawn and the destination is answered as it was.
  if (d.bitsPerPixel == 8 && s.bitsPerPixel == 8) {
    indexBlit(d.pixels, s.pixels, d.bytesPerLine, s.bytesPerLine, ix, iy, isx, isy, iw, ih, transparency);
  } else if (d.bitsPerPixel == 24 && s.bitsPerPixel == 8) {
    paletteBlit(d, s, ix, iy, isx, isy, iw, ih, transparency);
  } else if (d.bitsPerPixel == 24 && s.bitsPerPixel == 24) {
    classicBlit(d.pixels, s.pixels, d.bytesPerLine, s.bytesPerLine, ix, iy, isx, isy, iw, ih, transparency);
  }
  return answer(m, ARITY, destination);
}

// Draws a source rectangle, given by two corners, into a destination rectangle given the same way.
// Unlike GRCopyBitmap, a NIL bitmap here answers the destination, and depths are never converted.
int GRStretchBitmap(Mmachine* m) {
  constexpr int ARITY = 11;
  int32_t destination = arg(m, ARITY, 0), source = arg(m, ARITY, 5);
  int64_t x1 = intArg(arg(m, ARITY, 1)), y1 = intArg(arg(m, ARITY, 2));
  int64_t x2 = intArg(arg(m, ARITY, 3)), y2 = intArg(arg(m, ARITY, 4));
  int64_t sx1 = intArg(arg(m, ARITY, 6)), sy1 = intArg(arg(m, ARITY, 7));
  int64_t sx2 = intArg(arg(m, ARITY, 8)), sy2 = intArg(arg(m, ARITY, 9));
  int32_t transparency = intArg(arg(m, ARITY, 10));
  BitmapFields d, s;
  BitmapState ds = lookupBitmap(m, destination, d), ss = lookupBitmap(m, source, s);
  if (ss == BitmapState::Nil || ds == BitmapState::Nil) {
    ww->MMechostr(1, "stretch _bitmap source or destination bitrmap is NIL\n");
    return answer(m, ARITY, destination);
  }
  if (ss == BitmapState::Destroyed || ds == BitmapState::Destroyed) {
    // When both are destroyed, the message names the source.
    bool src = ss == BitmapState::Destroyed;
    ww->MMechostr(8, src ? "STRETCHbitmap : Source Bitmap already destroyed %x\n"
                         : "STRETCHbitmap : Dest Bitmap already destroyed %x\n",
                  hexHandle(src ? s : d));
    return answer(m, ARITY, NIL);
  }
  // Depths are compared first, so clipping runs only for a pair that can be drawn. Past this point
  // both depths are equal, and testing the destination's is enough to choose the loop.
  if (s.bitsPerPixel != d.bitsPerPixel ||
      !ClipStretch(d.width, d.height, s.width, s.height, &x1, &y1, &x2, &y2, &sx1, &sy1, &sx2, &sy2)) {
    return answer(m, ARITY, destination);
  }
  if (d.bitsPerPixel == 24) {
    classicStretchBlit(d.pixels, s.pixels, d.bytesPerLine, s.bytesPerLine, int(x1), int(y1), int(x2), int(y2),
                       int(sx1), int(sy1), int(sx2), int(sy2), transparency);
  } else {
    indexStretchBlit(d.pixels, s.pixels, d.bytesPerLine, s.bytesPerLine, int(x1), int(y1), int(x2), int(y2),
                     int(sx1), int(sy1), int(sx2), int(sy2), transparency);
  }
  return answer(m, ARITY, destination);
}

// Answers the pixel memory as a string of byteSize() bytes, exactly the length GRSetBitmap
// requires.
int GRGetBitmap(Mmachine* m) {
  BitmapFields f;
  switch (lookupBitmap(m, ww->MMget(m, 0), f)) {
    case BitmapState::Nil:
      return answer(m, 1, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "GETnitmap : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 1, NIL);
    case BitmapState::Live:
      break;
  }
  // The bitmap leaves the stack first, so the string ends up in its place; the pixel address and
  // size are already held in f.
  ww->MMpull(m);
  if (ww->Mpushstrblocn(m, reinterpret_cast<const char*>(f.pixels), static_cast<int32_t>(f.byteSize()))) {
    ww->MMechostr(1, "Not enough memory to store the bitmap of size %d", static_cast<int32_t>(f.byteSize()));
    return -1;
  }
  return 0;
}

int GRSetBitmap(Mmachine* m) {
  int32_t text = ww->MMget(m, 0), bitmap = ww->MMget(m, 1);
  BitmapFields f;
  BitmapState state = lookupBitmap(m, bitmap, f);
  if (text == NIL || state == BitmapState::Nil) {
    ww->MMechostr(1, "Bitmap or Buffer is NIL\n");
    return answer(m, 2, bitmap);
  }
  if (state == BitmapState::Destroyed) {
    ww->MMechostr(8, "SETbitmap : Bitmap already destroyed %x\n", hexHandle(f));
    return answer(m, 2, NIL);
  }
  int32_t block = OTOP(text);
  int32_t length = ww->MMsizestr(m, block);
  // The length must match exactly: with a shorter string the copy would read past its end, with a
  // longer one it would write past the pixels. On a mismatch the bitmap is answered unchanged.
  if (length != f.byteSize()) {
    ww->MMechostr(1, "Wrong size for the string. (bmp %d!= str %d)\n", static_cast<int32_t>(f.byteSize()), length);
  } else {
    memcpy(f.pixels, ww->MMstartstr(m, block), size_t(length));
  }
  return answer(m, 2, bitmap);
}

int GRGetPixel(Mmachine* m) {
  int32_t x = intArg(arg(m, 3, 1)), y = intArg(arg(m, 3, 2));
  BitmapFields f;
  switch (lookupBitmap(m, arg(m, 3, 0), f)) {
    case BitmapState::Nil:
      ww->MMechostr(1, "Bitmap is NIL in _GETPixel\n");
      return answer(m, 3, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "GETpixel : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 3, NIL);
    case BitmapState::Live:
      break;
  }
  // A position outside answers NIL here, whereas GRPutPixel answers the bitmap and leaves it
  // unchanged.
  if (!insideBitmap(f, x, y)) {
    ww->MMechostr(1, "Coordonates outside bitmap in _GETpixel\n");
    return answer(m, 3, NIL);
  }
  const uint8_t* p = f.row(y) + int64_t(x) * f.bytesPerPixel;
  if (f.bitsPerPixel == 24) return answer(m, 3, ITOO(pixelColour(p)));
  // At 8 bits the answer is the colour of the palette entry, red in the low byte, and not the
  // index. An entry of 255, 128, 0 gives 255 + 128 * 256 = 33023.
  const uint8_t* entry = f.palette + 4 * p[0];
  return answer(m, 3, ITOO(entry[0] + entry[1] * 256 + entry[2] * 65536));
}

// Changes one pixel in place and answers the bitmap, so calls can be chained.
int GRPutPixel(Mmachine* m) {
  int32_t x = intArg(arg(m, 4, 1)), y = intArg(arg(m, 4, 2)), colour = intArg(arg(m, 4, 3));
  int32_t bitmap = arg(m, 4, 0);
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, 4, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "PUTpixel : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 4, NIL);
    case BitmapState::Live:
      break;
  }
  if (!insideBitmap(f, x, y)) {
    ww->MMechostr(1, "Coordonates outside bitmap in _PUTpixel\n");
    return answer(m, 4, bitmap);
  }
  uint8_t* p = f.row(y) + int64_t(x) * f.bytesPerPixel;
  if (f.bitsPerPixel == 24) {
    // The three channels are written straight into the pixel's bytes, blue first.
    _COLOR_I_TO_BGR(colour, &p[0], &p[1], &p[2]);
  } else {
    // The low byte is stored as a palette index, so GRGetPixel on the same spot returns that
    // entry's colour, not the number given here.
    p[0] = static_cast<uint8_t>(colour);
  }
  return answer(m, 4, bitmap);
}

int GRBlitBitmap(Mmachine* m) {
  // The NIL test only logs; the four arguments are replaced by the first one either way.
  if (arg(m, 4, 1) == NIL || arg(m, 4, 0) == NIL) ww->MMechostr(16, "error: parameters missing !");
  return answer(m, 4, arg(m, 4, 0));
}

int DIBbitmap(Mmachine*) { return 0; }

int D2LISTBITMAP(Mmachine*, intptr_t, int32_t) { return 0; }
