// "bitmap.pkg" natives that change a bitmap in place: bytewise operators with another bitmap,
// inversion, channel scaling and the mapping of a source rectangle onto a quadrilateral.
#include <cmath>
#include <cstdlib>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "blit_kernels.h"

using lib2d::BitmapFields;

namespace {

// The codes only travel from the GR functions below to the switch in GenericOp; they are not
// visible to scripts.
enum Operator { OP_AND, OP_OR, OP_XOR, OP_PLUS, OP_MINUS, OP_SPLUS, OP_SMINUS };

// The row loop of one operator: additions and subtractions wrap modulo 256.
template <typename Op>
void combineRows(const BitmapFields& d, const BitmapFields& s, int x, int y, int sx, int sy, int w, int h, Op op) {
  // The width in bytes leaves out the row padding, and it serves both bitmaps, so the caller must
  // have checked that their depths are equal.
  size_t bytes = size_t(w) * size_t(d.bytesPerPixel);
  for (int j = 0; j < h; j++) {
    uint8_t* out = d.row(y + j) + ptrdiff_t(x) * d.bytesPerPixel;
    const uint8_t* in = s.row(sy + j) + ptrdiff_t(sx) * s.bytesPerPixel;
    // The operator works on ints, and the cast keeps the low eight bits: 250 + 10 = 260 becomes 4,
    // and 3 - 4 = -1 becomes 255.
    for (size_t i = 0; i < bytes; i++) out[i] = static_cast<uint8_t>(op(out[i], in[i]));
  }
}

int GenericOp(Mmachine* m, int code) {
  // This has to equal the arity in the rows of base_bitmap, since arg and answer both count stack
  // values with it.
  constexpr int ARITY = 8;
  int32_t destination = arg(m, ARITY, 0), source = arg(m, ARITY, 5);
  // Coordinates are widened to 64 bits so that sums such as x + w cannot overflow while clipping,
  // whatever a script passes.
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t w = intArg(arg(m, ARITY, 3)), h = intArg(arg(m, ARITY, 4));
  int64_t sx = intArg(arg(m, ARITY, 6)), sy = intArg(arg(m, ARITY, 7));
  BitmapFields d, s;
  BitmapState ds = lookupBitmap(m, destination, d), ss = lookupBitmap(m, source, s);
  // NIL on either side answers the destination: unchanged if only the source is NIL, and NIL if
  // the destination itself is. This differs from the destroyed cases, which answer NIL.
  if (ds == BitmapState::Nil || ss == BitmapState::Nil) {
    ww->MMechostr(1, "Source or Destination is NIL in _ANDbitmap\n");
    return answer(m, ARITY, destination);
  }
  // The source is tested first, so when both bitmaps are destroyed only the source line is logged.
  if (ss == BitmapState::Destroyed) {
    ww->MMechostr(8, "OPcopy : Source Bitmap already destroyed %x\n", hexHandle(s));
    return answer(m, ARITY, NIL);
  }
  if (ds == BitmapState::Destroyed) {
    ww->MMechostr(8, "OPcopy : Dest Bitmap already destroyed %x\n", hexHandle(d));
    return answer(m, ARITY, NIL);
  }
  // Bytes are combined pixel for pixel only between bitmaps of one depth.
  if (d.bytesPerPixel != s.bytesPerPixel ||
      !ClipBlit(d.width, d.height, s.width, s.height, &x, &y, &sx, &sy, &w, &h)) {
    // Different depths or an empty intersection are not errors: the destination comes back
    // untouched and nothing is logged.
    return answer(m, ARITY, destination);
  }
  // Narrowing has to wait until ClipBlit has cut the rectangle to both bitmaps; before that the
  // values may not describe real pixels.
  int ix = int(x), iy = int(y), isx = int(sx), isy = int(sy), iw = int(w), ih = int(h);
  switch (code) {
    case OP_AND:
      combineRows(d, s, ix, iy, isx, isy, iw, ih, [](int a, int b) { return a & b; });
      break;
    case OP_OR:
      combineRows(d, s, ix, iy, isx, isy, iw, ih, [](int a, int b) { return a | b; });
      break;
    case OP_XOR:
      combineRows(d, s, ix, iy, isx, isy, iw, ih, [](int a, int b) { return a ^ b; });
      break;
    case OP_PLUS:
    case OP_SPLUS:
      combineRows(d, s, ix, iy, isx, isy, iw, ih, [](int a, int b) { return a + b; });
      break;
    // OP_MINUS and OP_SMINUS end here. A new operator code without its own case would subtract as
    // well.
    default:
      combineRows(d, s, ix, iy, isx, isy, iw, ih, [](int a, int b) { return a - b; });
      break;
  }
  return answer(m, ARITY, destination);
}

// A float factor of _MULbitmap: NIL is 1, zero or not a number 0.
float factorArg(int32_t value) {
  // NIL has to be tested before OTOF, which would otherwise read it as a float. An omitted factor
  // thus leaves its channel as it is.
  if (value == NIL) return 1.0f;
  float f = OTOF(value);
  return std::isnan(f) ? 0.0f : f;
}

uint8_t scaled(uint8_t byte, float factor) {
  float product = float(byte) * factor;
  // Products beyond the integer range keep no defined low bits; they count as 0.
  if (!(std::fabs(product) < 2147483648.0f)) return 0;
  // The product goes through int32_t because converting an out-of-range float straight to a byte
  // is undefined. The fraction is dropped, then the low eight bits stay: 100 * 2.6 = 260 gives 4,
  // and 10 * -1 = -10 gives 246.
  return static_cast<uint8_t>(static_cast<int32_t>(product));
}

}  // namespace

// The plain functions and those ending in 8 run the same code, since GenericOp takes the depth
// from the bitmap records and not from the function called.
int GRAndBitmap(Mmachine* m) { return GenericOp(m, OP_AND); }
int GROrBitmap(Mmachine* m) { return GenericOp(m, OP_OR); }
int GRXorBitmap(Mmachine* m) { return GenericOp(m, OP_XOR); }
int GRPlusBitmap(Mmachine* m) { return GenericOp(m, OP_PLUS); }
int GRMinusBitmap(Mmachine* m) { return GenericOp(m, OP_MINUS); }
int GRSPlusBitmap(Mmachine* m) { return GenericOp(m, OP_SPLUS); }
int GRSMinusBitmap(Mmachine* m) { return GenericOp(m, OP_SMINUS); }
int GRAndBitmap8(Mmachine* m) { return GenericOp(m, OP_AND); }
int GROrBitmap8(Mmachine* m) { return GenericOp(m, OP_OR); }
int GRXorBitmap8(Mmachine* m) { return GenericOp(m, OP_XOR); }
int GRPlusBitmap8(Mmachine* m) { return GenericOp(m, OP_PLUS); }
int GRMinusBitmap8(Mmachine* m) { return GenericOp(m, OP_MINUS); }
int GRSPlusBitmap8(Mmachine* m) { return GenericOp(m, OP_SPLUS); }
int GRSMinusBitmap8(Mmachine* m) { return GenericOp(m, OP_SMINUS); }

int GRNotBitmap(Mmachine* m) {
  constexpr int ARITY = 5;
  int32_t bitmap = arg(m, ARITY, 0);
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t w = intArg(arg(m, ARITY, 3)), h = intArg(arg(m, ARITY, 4));
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, ARITY, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "NOTbitmap : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, ARITY, NIL);
    case BitmapState::Live:
      break;
  }
  if (ClipSimple(f.width, f.height, &x, &y, &w, &h)) {
    for (int64_t j = 0; j < h; j++) {
      // Each row is addressed anew and only w pixels are inverted, so padding and neighbouring
      // columns keep their bytes. With one byte per pixel it is the palette index that is
      // inverted, for example 0 to 255.
      uint8_t* p = f.row(int32_t(y + j)) + x * f.bytesPerPixel;
      for (int64_t i = 0; i < w * f.bytesPerPixel; i++) p[i] = static_cast<uint8_t>(~p[i]);
    }
  }
  return answer(m, ARITY, bitmap);
}

int GRMulBitmap(Mmachine* m) {
  constexpr int ARITY = 9;
  int32_t bitmap = arg(m, ARITY, 0);
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t w = intArg(arg(m, ARITY, 3)), h = intArg(arg(m, ARITY, 4));
  // Scripts pass red, green, blue, but the pixel bytes are stored blue, green, red; the loop below
  // pairs them up again.
  float red = factorArg(arg(m, ARITY, 5)), green = factorArg(arg(m, ARITY, 6)), blue = factorArg(arg(m, ARITY, 7));
  int32_t transparency = intArg(arg(m, ARITY, 8));
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, ARITY, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "MULbitmap : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, ARITY, NIL);
    case BitmapState::Live:
      break;
  }
  // A bitmap that is not 24-bit, or a rectangle wholly outside, is answered unchanged and without
  // a log line.
  if (f.bitsPerPixel == 24 && ClipSimple(f.width, f.height, &x, &y, &w, &h)) {
    for (int64_t j = 0; j < h; j++) {
      uint8_t* p = f.row(int32_t(y + j)) + 3 * x;
      for (int64_t i = 0; i < w; i++, p += 3) {
        // The colour is compared before any byte is scaled. Skipping is fine here because the loop
        // header advances p as well as i.
        if (pixelColour(p) == transparency) continue;
        p[0] = scaled(p[0], blue);
        p[1] = scaled(p[1], green);
        p[2] = scaled(p[2], red);
      }
    }
  }
  return answer(m, ARITY, bitmap);
}
