// The natives of "AlphaBitmap.pkg-1.1": alpha bitmaps made from two bitmaps, destroyed, drawn onto
// bitmaps and merged into one another (at size or stretched), and their parts read and changed.
// The PNG loader behind _LDalphaBitmap is in png_read.cpp; the table is in image_packages.txt.
#include "alpha_bitmap.h"

#include "bitmap.h"
#include "bitmap_natives.h"
#include "blit_kernels.h"
#include "lib2d.h"
#include "lib2d/alpha_bitmap_record.h"
#include "value_builders.h"

using lib2d::AlphaBitmapParts;
using lib2d::BitmapFields;

namespace {

// Pushes a copy of the live bitmap `depth` words below the top, made on the channel `channelDepth`
// words below the top with GRCreateBitmap or GRCreateBitmap8 and filled by GRCopyBitmap. The
// copy's handle goes to `handle` (0 when none was made). 0, or the code of a failing native.
int pushCopy(Mmachine* m, int channelDepth, int depth, const BitmapFields& source, int32_t& handle) {
  handle = 0;
  if (ww->MMpush(m, ww->MMget(m, channelDepth)) || ww->MMpush(m, ITOO(source.width)) ||
      ww->MMpush(m, ITOO(source.height))) {
    return -1;
  }
  int k = source.bitsPerPixel == 8 ? GRCreateBitmap8(m) : GRCreateBitmap(m);
  if (k) return k;
  BitmapFields made;
  if (!lib2d::readLiveBitmap(m, ww->MMget(m, 0), made)) return 0;
  handle = made.handle;
  // The source is one word deeper now, and two more below the two origin words.
  if (ww->MMpush(m, ITOO(0)) || ww->MMpush(m, ITOO(0)) || ww->MMpush(m, ww->MMget(m, depth + 3))) return -1;
  for (int32_t w : {ITOO(0), ITOO(0), ITOO(source.width), ITOO(source.height), NIL}) {
    if (ww->MMpush(m, w)) return -1;
  }
  return GRCopyBitmap(m);
}

void destroyHandle(Mmachine* m, int32_t handle) {
  if (handle) ww->OBJdelTH(m, OBJTYPBITMAP, handle);
}

// The component of the alpha bitmap on top destroyed through GRDestroyBitmap, which takes NIL too.
int destroyComponent(Mmachine* m, int32_t index) {
  if (ww->MMpush(m, lib2d::alphaField(m, ww->MMget(m, 0), index))) return -1;
  int k = GRDestroyBitmap(m);
  if (k) return k;
  ww->MMpull(m);
  return 0;
}

}  // namespace

int _CRalphaBitmap(Mmachine* m) {
  constexpr int ARITY = 5;  // channel, colour, layer, background, transparency
  BitmapFields colour, layer;
  bool colourLive = lib2d::readLiveComponent(m, arg(m, ARITY, 1), 24, colour);
  if (arg(m, ARITY, 0) == NIL || !colourLive) return answer(m, ARITY, NIL);
  bool layerLive = lib2d::readLiveComponent(m, arg(m, ARITY, 2), 8, layer);
  // Stack: the five arguments, then the colour copy (channel 5 below, colour 4 below).
  int32_t colourHandle = 0, layerHandle = 0;
  int k = pushCopy(m, 4, 3, colour, colourHandle);
  if (k || ww->MMget(m, 0) == NIL) {
    destroyHandle(m, colourHandle);
    if (k) return k;
    ww->MMpull(m);
    return answer(m, ARITY, NIL);
  }
  if (!layerLive) {
    k = ww->MMpush(m, NIL);
  } else {
    // The layer is now 3 below the top and the channel 5.
    k = pushCopy(m, 5, 3, layer, layerHandle);
    if (!k && ww->MMget(m, 0) == NIL) {
      // A layer was asked for and cannot be made: no half alpha bitmap is answered.
      destroyHandle(m, colourHandle);
      dropValues(m, 2);
      return answer(m, ARITY, NIL);
    }
  }
  if (k || ww->MMpush(m, ww->MMget(m, 3)) || ww->MMpush(m, ww->MMget(m, 3)) || zelm::pushTuple(m, 4)) {
    destroyHandle(m, colourHandle);
    destroyHandle(m, layerHandle);
    return k ? k : -1;
  }
  int32_t tuple = ww->MMpull(m);
  return answer(m, ARITY, tuple);
}

int _DSalphaBitmap(Mmachine* m) {
  int32_t block = lib2d::alphaBitmapBlock(m, ww->MMget(m, 0));
  if (block < 0) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  int k = destroyComponent(m, lib2d::ALPHA_COLOUR);
  if (!k) k = destroyComponent(m, lib2d::ALPHA_LAYER);
  if (k) return k;
  for (int32_t i = 0; i < lib2d::ALPHA_TUPLE_FIELDS; i++) lib2d::setAlphaField(m, ww->MMget(m, 0), i, NIL);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int _CPalphaBitmap(Mmachine* m) {
  constexpr int ARITY = 8;  // destination, x, y, alpha bitmap, source x, source y, width, height
  int32_t destination = arg(m, ARITY, 0);
  AlphaBitmapParts a;
  if (destination == NIL) return answer(m, ARITY, NIL);
  if (!lib2d::readAlphaBitmap(m, arg(m, ARITY, 3), a)) return answer(m, ARITY, destination);
  BitmapFields d;
  if (!lib2d::readLiveComponent(m, destination, 24, d)) return answer(m, ARITY, NIL);
  if (!a.colourLive) return answer(m, ARITY, destination);
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t sx = intArg(arg(m, ARITY, 4)), sy = intArg(arg(m, ARITY, 5));
  int64_t w = intArg(arg(m, ARITY, 6)), h = intArg(arg(m, ARITY, 7));
  if (ClipBlit(d.width, d.height, a.width(), a.height(), &x, &y, &sx, &sy, &w, &h)) {
    int t = a.transparencyColour();
    if (a.layerLive) {
      alphaBlit(d.pixels, a.colour.pixels, a.layer.pixels, d.bytesPerLine, a.colour.bytesPerLine, a.layer.bytesPerLine,
                int(x), int(y), int(sx), int(sy), int(w), int(h), t);
    } else {
      classicBlit(d.pixels, a.colour.pixels, d.bytesPerLine, a.colour.bytesPerLine, int(x), int(y), int(sx), int(sy),
                  int(w), int(h), t);
    }
  }
  return answer(m, ARITY, destination);
}

int _SCPalphaBitmap(Mmachine* m) {
  constexpr int ARITY = 10;  // destination, x1, y1, x2, y2, alpha bitmap, sx1, sy1, sx2, sy2
  int32_t destination = arg(m, ARITY, 0);
  AlphaBitmapParts a;
  if (destination == NIL) return answer(m, ARITY, NIL);
  if (!lib2d::readAlphaBitmap(m, arg(m, ARITY, 5), a)) return answer(m, ARITY, destination);
  BitmapFields d;
  if (!lib2d::readLiveComponent(m, destination, 24, d)) return answer(m, ARITY, NIL);
  if (!a.colourLive) return answer(m, ARITY, destination);
  int64_t c[8];
  for (int i = 0; i < 4; i++) c[i] = intArg(arg(m, ARITY, 1 + i));
  for (int i = 0; i < 4; i++) c[4 + i] = intArg(arg(m, ARITY, 6 + i));
  if (ClipStretch(d.width, d.height, a.width(), a.height(), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
    int t = a.transparencyColour();
    if (a.layerLive) {
      alphaStretchBlit(d.pixels, a.colour.pixels, a.layer.pixels, d.bytesPerLine, a.colour.bytesPerLine,
                       a.layer.bytesPerLine, int(c[0]), int(c[1]), int(c[2]), int(c[3]), int(c[4]), int(c[5]),
                       int(c[6]), int(c[7]), t);
    } else {
      classicStretchBlit(d.pixels, a.colour.pixels, d.bytesPerLine, a.colour.bytesPerLine, int(c[0]), int(c[1]),
                         int(c[2]), int(c[3]), int(c[4]), int(c[5]), int(c[6]), int(c[7]), t);
    }
  }
  return answer(m, ARITY, destination);
}

int _MGalphaBitmap(Mmachine* m) {
  constexpr int ARITY = 8;  // destination, x, y, source, source x, source y, width, height
  int32_t destination = arg(m, ARITY, 0);
  AlphaBitmapParts d, s;
  if (!lib2d::readAlphaBitmap(m, destination, d)) return answer(m, ARITY, NIL);
  if (!lib2d::readAlphaBitmap(m, arg(m, ARITY, 3), s)) return answer(m, ARITY, destination);
  if (!d.colourLive) return answer(m, ARITY, NIL);
  if (!s.colourLive) return answer(m, ARITY, destination);
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t sx = intArg(arg(m, ARITY, 4)), sy = intArg(arg(m, ARITY, 5));
  int64_t w = intArg(arg(m, ARITY, 6)), h = intArg(arg(m, ARITY, 7));
  if (!ClipBlit(d.width(), d.height(), s.width(), s.height(), &x, &y, &sx, &sy, &w, &h)) {
    return answer(m, ARITY, destination);
  }
  int t = s.transparencyColour();
  const BitmapFields& dc = d.colour;
  const BitmapFields& sc = s.colour;
  if (s.layerLive && d.layerLive) {
    alphaBlit2(dc.pixels, d.layer.pixels, sc.pixels, s.layer.pixels, dc.bytesPerLine, d.layer.bytesPerLine,
               sc.bytesPerLine, s.layer.bytesPerLine, int(x), int(y), int(sx), int(sy), int(w), int(h), t);
  } else if (s.layerLive) {
    // A destination without a layer takes the blend onto its colour and keeps no layer.
    alphaBlit(dc.pixels, sc.pixels, s.layer.pixels, dc.bytesPerLine, sc.bytesPerLine, s.layer.bytesPerLine, int(x),
              int(y), int(sx), int(sy), int(w), int(h), t);
  } else {
    classicBlit(dc.pixels, sc.pixels, dc.bytesPerLine, sc.bytesPerLine, int(x), int(y), int(sx), int(sy), int(w),
                int(h), t);
  }
  return answer(m, ARITY, destination);
}

int _SMGalphaBitmap(Mmachine* m) {
  constexpr int ARITY = 10;  // destination, x1, y1, x2, y2, source, sx1, sy1, sx2, sy2
  int32_t destination = arg(m, ARITY, 0);
  AlphaBitmapParts d, s;
  if (!lib2d::readAlphaBitmap(m, destination, d)) return answer(m, ARITY, NIL);
  if (!lib2d::readAlphaBitmap(m, arg(m, ARITY, 5), s)) return answer(m, ARITY, destination);
  if (!d.colourLive) return answer(m, ARITY, NIL);
  if (!s.colourLive) return answer(m, ARITY, destination);
  int64_t c[8];
  for (int i = 0; i < 4; i++) c[i] = intArg(arg(m, ARITY, 1 + i));
  for (int i = 0; i < 4; i++) c[4 + i] = intArg(arg(m, ARITY, 6 + i));
  // A live destination layer is written under every destination pixel: it bounds the rectangle too.
  if (!ClipStretch(d.width(), d.height(), s.width(), s.height(), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6],
                   &c[7])) {
    return answer(m, ARITY, destination);
  }
  int t = s.transparencyColour();
  const BitmapFields& dc = d.colour;
  const BitmapFields& sc = s.colour;
  int x1 = int(c[0]), y1 = int(c[1]), x2 = int(c[2]), y2 = int(c[3]);
  int sx1 = int(c[4]), sy1 = int(c[5]), sx2 = int(c[6]), sy2 = int(c[7]);
  if (s.layerLive && d.layerLive) {
    alphaStretchBlit2(dc.pixels, d.layer.pixels, sc.pixels, s.layer.pixels, dc.bytesPerLine, d.layer.bytesPerLine,
                      sc.bytesPerLine, s.layer.bytesPerLine, x1, y1, x2, y2, sx1, sy1, sx2, sy2, t);
  } else if (s.layerLive) {
    alphaStretchBlit(dc.pixels, sc.pixels, s.layer.pixels, dc.bytesPerLine, sc.bytesPerLine, s.layer.bytesPerLine, x1,
                     y1, x2, y2, sx1, sy1, sx2, sy2, t);
  } else {
    classicStretchBlit(dc.pixels, sc.pixels, dc.bytesPerLine, sc.bytesPerLine, x1, y1, x2, y2, sx1, sy1, sx2, sy2, t);
  }
  return answer(m, ARITY, destination);
}

int _GETalphaBitmaps(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (lib2d::alphaBitmapBlock(m, value) < 0) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (ww->MMpush(m, lib2d::alphaField(m, value, lib2d::ALPHA_COLOUR)) ||
      ww->MMpush(m, lib2d::alphaField(m, ww->MMget(m, 1), lib2d::ALPHA_LAYER)) || zelm::pushTuple(m, 2)) {
    ww->MMset(m, 0, NIL);
    return -1;
  }
  int32_t pair = ww->MMpull(m);
  ww->MMset(m, 0, pair);
  return 0;
}

int _GETalphaBitmapSize(Mmachine* m) {
  AlphaBitmapParts a;
  if (!lib2d::readAlphaBitmap(m, ww->MMget(m, 0), a) || !a.colourLive) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (ww->MMpush(m, ITOO(a.width())) || ww->MMpush(m, ITOO(a.height())) || zelm::pushTuple(m, 2)) return -1;
  int32_t size = ww->MMpull(m);
  ww->MMset(m, 0, size);
  return 0;
}

namespace {

int getField(Mmachine* m, int32_t index) {
  ww->MMset(m, 0, lib2d::alphaField(m, ww->MMget(m, 0), index));
  return 0;
}

int setField(Mmachine* m, int32_t index) {
  int32_t field = ww->MMpull(m);
  bool stored = lib2d::setAlphaField(m, ww->MMget(m, 0), index, field);
  ww->MMset(m, 0, ITOO(stored ? 1 : 0));
  return 0;
}

}  // namespace

int _GETalphaBitmapBackground(Mmachine* m) { return getField(m, lib2d::ALPHA_BACKGROUND); }
int _GETalphaBitmapTransparency(Mmachine* m) { return getField(m, lib2d::ALPHA_TRANSPARENCY); }
int _SETalphaBitmapBackground(Mmachine* m) { return setField(m, lib2d::ALPHA_BACKGROUND); }
int _SETalphaBitmapTransparency(Mmachine* m) { return setField(m, lib2d::ALPHA_TRANSPARENCY); }
