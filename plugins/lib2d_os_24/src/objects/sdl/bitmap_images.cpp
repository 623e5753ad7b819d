// "bitmap.pkg" natives that read and change palettes, make the in-memory BMP file image, split a
// colour bitmap into channel layers and back, and build a mask from a colour.
#include <cstring>
#include <string>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "blit_kernels.h"
#include "value_builders.h"

using lib2d::BitmapFields;

namespace {

// The 768 integers of a palette array, or false for an array of another size (its size in `size`).
bool paletteFromArray(Mmachine* m, int32_t array, Palette& out, int32_t& size) {
  // Element 3 * i + c goes to entry i of plane c, so element 5 lands in plane 2 of entry 1. Each
  // value keeps only its low 8 bits: 256 becomes 0. The palette is written only when the size is
  // 768; otherwise it stays uninitialised and the caller must not read it.
  const int32_t block = zelm::tupleBlock(m, array, 0);
  size = block < 0 ? -1 : ww->MMsize(m, block);
  if (size != 768) return false;
  for (int i = 0; i < 256; i++) {
    for (int c = 0; c < 3; c++) out.plane[c][i] = static_cast<uint8_t>(OTOI(ww->MMfetch(m, block, 3 * i + c)));
  }
  return true;
}

// Tests nothing: a negative block would go straight on to bitmapRecord. Callers must have had Live
// from lookupBitmap for the same value.
int32_t* recordOf(Mmachine* m, int32_t value) { return lib2d::bitmapRecord(m, lib2d::bitmapRecordBlock(m, value)); }

// Writes the low byte first: 1076 (0x434) is stored as 34 04 00 00 in hexadecimal. The string must
// already reach at + 3, since nothing is appended.
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

// Answers the palette as an array of 768 integers, three in a row for each entry, the layout
// paletteFromArray takes back.
int GRGetBitmapPalette(Mmachine* m) {
  BitmapFields f;
  switch (lookupBitmap(m, ww->MMget(m, 0), f)) {
    case BitmapState::Nil:
      return answer(m, 1, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "_GETbitmapPalette : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 1, NIL);
    case BitmapState::Live:
      break;
  }
  Palette p;
  // The pull takes the bitmap off the stack, so the array built below takes its place. The palette
  // is held in a local, and the pushes no longer need the record.
  GetBitmapPalette(recordOf(m, ww->MMpull(m)), &p);
  for (int i = 0; i < 256; i++) {
    for (int c = 0; c < 3; c++) {
      if (ww->MMpush(m, ITOO(p.plane[c][i]))) return -1;
    }
  }
  // The count goes on top of the 768 values, where MBdeftab expects it.
  if (ww->MMpush(m, ITOO(768))) return -1;
  return ww->MBdeftab(m);
}

// The array is checked before the bitmap, so a NIL or wrongly sized array hands back the bitmap
// value unchanged, whatever its state. After that a NIL bitmap gives the integer 0 and a destroyed
// one gives NIL.
int GRSetBitmapPalette(Mmachine* m) {
  int32_t array = ww->MMget(m, 0), bitmap = ww->MMget(m, 1);
  if (array == NIL) return answer(m, 2, bitmap);
  Palette p;
  int32_t size;
  if (!paletteFromArray(m, array, p, size)) {
    ww->MMechostr(1, "The Palette Array haven't the good size\n");
    return answer(m, 2, bitmap);
  }
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, 2, ITOO(0));
    case BitmapState::Destroyed:
      ww->MMechostr(8, "_SETbitmapPalette : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 2, NIL);
    case BitmapState::Live:
      break;
  }
  SetBitmapPalette(recordOf(m, bitmap), &p);
  return answer(m, 2, bitmap);
}

// Rewrites the pixels of an 8-bit bitmap as indices chosen against the target palette. The
// bitmap's own palette is only read here, not replaced.
int GRAffBitmapPalette(Mmachine* m) {
  int32_t array = ww->MMget(m, 0), bitmap = ww->MMget(m, 1);
  if (array == NIL) return answer(m, 2, bitmap);
  Palette target;
  int32_t size;
  if (!paletteFromArray(m, array, target, size)) {
    ww->MMechostr(1, "The Palette Array haven't the good size == %d\n", size);
    return answer(m, 2, bitmap);
  }
  BitmapFields f;
  switch (lookupBitmap(m, bitmap, f)) {
    case BitmapState::Nil:
      return answer(m, 2, ITOO(0));
    case BitmapState::Destroyed:
      ww->MMechostr(8, "AffBitmapPalette : Bitmap already destroyed %x\n", hexHandle(f));
      return answer(m, 2, ITOO(0));
    case BitmapState::Live:
      break;
  }
  // The table is indexed by a pixel byte, which is a palette index only at 8 bits; a bitmap of
  // another depth goes back untouched.
  if (f.bitsPerPixel != 8) return answer(m, 2, bitmap);
  Palette current;
  GetBitmapPalette(recordOf(m, bitmap), &current);
  int table[256];
  ProjectionPalette(target, current, table);
  // Going by row and width leaves the padding at the end of each line alone.
  for (int32_t y = 0; y < f.height; y++) {
    uint8_t* row = f.row(y);
    for (int32_t x = 0; x < f.width; x++) row[x] = static_cast<uint8_t>(table[row[x]]);
  }
  return answer(m, 2, bitmap);
}

int GRFileBitmap(Mmachine* m) {
  BitmapFields f;
  if (lookupBitmap(m, ww->MMget(m, 0), f) != BitmapState::Live) return answer(m, 1, NIL);
  bool eight = f.bitsPerPixel == 8;
  int64_t pixelBytes = f.byteSize();
  // The header takes 52 bytes, the 256 palette entries 1024 more, and one zero byte closes the
  // image. With 16 bytes of pixels at 24 bits the length is 69: rows from 52 to 67, then the last
  // byte at 68.
  int64_t length = pixelBytes + (eight ? 1077 : 53);
  uint32_t rowsAt = eight ? 1076 : 52;
  ww->MMechostr(16, "Taille de base l = %d, l2 = %d\n", static_cast<int32_t>(length),
                static_cast<int32_t>((length + 4) / 4));
  // Filled with zeros first, so header bytes that no line below sets, and the fourth byte of each
  // palette entry, are 0.
  std::string image(size_t(length), '\0');
  image[0] = 'B';
  image[1] = 'M';
  put32(image, 4, uint32_t(length));
  put32(image, 12, rowsAt);
  put32(image, 16, 36);
  put32(image, 20, uint32_t(f.width));
  put32(image, 24, uint32_t(f.height));
  put32(image, 36, uint32_t(pixelBytes));
  put32(image, 40, uint32_t(f.bitsPerPixel));
  put32(image, 44, 1);
  if (eight) {
    // Two 16-bit values of 256 side by side, at 48 and at 50.
    put32(image, 48, 256 | (256u << 16));
    // Blue, green, red, 0 for each entry, ending where the rows begin.
    for (int i = 0; i < 256; i++) {
      image[52 + 4 * i] = static_cast<char>(f.palette[4 * i + 2]);
      image[52 + 4 * i + 1] = static_cast<char>(f.palette[4 * i + 1]);
      image[52 + 4 * i + 2] = static_cast<char>(f.palette[4 * i]);
    }
  }
  // Rows are stored bottom up: with a height of 3, the first row of the image is row 2 of the
  // bitmap. Whole lines are copied, padding included.
  for (int32_t y = 0; y < f.height; y++) {
    memcpy(&image[rowsAt + size_t(y) * size_t(f.bytesPerLine)], f.row(f.height - 1 - y), size_t(f.bytesPerLine));
  }
  // The image is complete in local memory by now, so the argument can leave the stack and the
  // string takes its place.
  ww->MMpull(m);
  if (ww->Mpushstrblocn(m, image.data(), static_cast<int32_t>(length))) {
    ww->MMechostr(1, "Not enough memory to create the bitmap file of size %d", static_cast<int32_t>(length));
    return -1;
  }
  return 0;
}

int _GETbitmapBGR(Mmachine* m) {
  BitmapFields s;
  BitmapState state = lookupBitmap(m, ww->MMget(m, 0), s);
  if (state == BitmapState::Nil) ww->MMechostr(8, "\n_GETbitmapBGR : bitmap is NIL!\n");
  if (state != BitmapState::Live) return answer(m, 2, NIL);
  // Stack: channel, source; the three layers come above them, each made on the channel.
  for (int i = 0; i < 3; i++) {
    // The channel starts at depth 1, under the source, and each finished layer pushes it one
    // deeper, hence 1 + i.
    if (ww->MMpush(m, ww->MMget(m, 1 + i))) return -1;
    if (newBitmapOnChannel(m, 8, s.width, s.height)) return -1;
    if (ww->MMget(m, 0) == NIL) {
      // Takes off the NIL and the i layers made before it, so that just the two arguments are left
      // for the answer.
      dropValues(m, 1 + i);
      return answer(m, 2, NIL);
    }
  }
  BitmapFields layer[3];
  // The layer made first lies deepest: layer[0] is at depth 2 and layer[2] on top.
  for (int i = 0; i < 3; i++) lookupBitmap(m, ww->MMget(m, 2 - i), layer[i]);
  for (int32_t y = 0; y < s.height; y++) {
    const uint8_t* in = s.row(y);
    uint8_t* out[3] = {layer[0].row(y), layer[1].row(y), layer[2].row(y)};
    for (int32_t x = 0; x < s.width; x++, in += 3) {
      out[0][x] = in[0];
      out[1][x] = in[1];
      out[2][x] = in[2];
    }
  }
  // The tuple replaces the three layers, leaving three values on the stack: tuple, source and
  // channel.
  if (zelm::pushTuple(m, 3)) return -1;
  return answer(m, 3, ww->MMget(m, 0));
}

// Writes three 8-bit layers into the channels of an existing 24-bit bitmap and answers that same
// bitmap; no new one is made.
int _SETbitmapBGR(Mmachine* m) {
  int32_t tuple = ww->MMget(m, 0), bitmap = ww->MMget(m, 1);
  if (tuple == NIL) {
    ww->MMechostr(8, "\n_SETbitmapBGR : ObjBitmap8 tuple is NIL!\n");
    return answer(m, 2, NIL);
  }
  int32_t values[3];
  for (int i = 0; i < 3; i++) values[i] = lib2d::tupleField(m, tuple, i);
  if (values[0] == NIL || values[1] == NIL || values[2] == NIL) {
    ww->MMechostr(8, "\n_SETbitmapBGR : at least one of the ObjBitmap8 objects is NIL!\n");
    return answer(m, 2, NIL);
  }
  BitmapFields d, layer[3];
  BitmapState ds = lookupBitmap(m, bitmap, d);
  if (ds == BitmapState::Nil) {
    ww->MMechostr(0, "\n_SETbitmapBGR : ObjBitmap object is NIL!\n");
    return answer(m, 2, NIL);
  }
  bool live = ds == BitmapState::Live;
  // The lookup stands before "&& live" so that it runs for every layer. The other way round, one
  // dead bitmap would leave the later layers unread, and the size test below uses them all.
  for (int i = 0; i < 3; i++) live = lookupBitmap(m, values[i], layer[i]) == BitmapState::Live && live;
  auto sameSize = [&](const BitmapFields& f) { return f.width == d.width && f.height == d.height; };
  // Sizes are compared before the states are acted on, so a mismatch is logged even if one of the
  // bitmaps is destroyed.
  if (!sameSize(layer[0]) || !sameSize(layer[1]) || !sameSize(layer[2])) {
    ww->MMechostr(8,
                  "\n_SETbitmapBGR error : all bitmap objects must have the same size!! \n sizes : (%d x %d) [(%d x %d) "
                  "(%d x %d) (%d x %d)]\n",
                  d.width, d.height, layer[0].width, layer[0].height, layer[1].width, layer[1].height, layer[2].width,
                  layer[2].height);
    return answer(m, 2, NIL);
  }
  // Layers of another depth than 8 bits are refused like destroyed ones.
  if (!live || d.bitsPerPixel != 24 || layer[0].bitsPerPixel != 8 || layer[1].bitsPerPixel != 8 ||
      layer[2].bitsPerPixel != 8) {
    return answer(m, 2, NIL);
  }
  for (int32_t y = 0; y < d.height; y++) {
    uint8_t* out = d.row(y);
    const uint8_t* in[3] = {layer[0].row(y), layer[1].row(y), layer[2].row(y)};
    for (int32_t x = 0; x < d.width; x++, out += 3) {
      out[0] = in[0][x];
      out[1] = in[1][x];
      out[2] = in[2][x];
    }
  }
  return answer(m, 2, bitmap);
}

int _CRmaskFromBitmap(Mmachine* m) {
  int32_t reference = intArg(ww->MMget(m, 0)), colour = intArg(ww->MMget(m, 1));
  BitmapFields s;
  switch (lookupBitmap(m, ww->MMget(m, 2), s)) {
    case BitmapState::Nil:
      ww->MMechostr(8, "_CRmaskFromBitmap : Bitmap object is NIL\n");
      return answer(m, 4, NIL);
    case BitmapState::Destroyed:
      ww->MMechostr(8, "_CRmaskFromBitmap : Bitmap already destroyed %x\n", hexHandle(s));
      return answer(m, 4, NIL);
    case BitmapState::Live:
      break;
  }
  // Stack: channel, bitmap, and the mask made on the channel above them.
  dropValues(m, 2);
  if (ww->MMpush(m, ww->MMget(m, 1)) || newBitmapOnChannel(m, 8, s.width, s.height)) return -1;
  BitmapFields mask;
  // A mask that could not be made ends the call with -1, while _GETbitmapBGR answers NIL in that
  // case.
  if (lookupBitmap(m, ww->MMget(m, 0), mask) != BitmapState::Live) {
    ww->MMechostr(1, "_CRmaskFromBitmap creation of Bitmap8 failed!\n");
    return -1;
  }
  // For an 8-bit source this is the palette index, not the colour it stands for, so both integer
  // arguments are then compared as indices.
  auto colourAt = [&](int32_t x, int32_t y) {
    const uint8_t* p = s.row(y) + int64_t(x) * s.bytesPerPixel;
    return s.bitsPerPixel == 24 ? pixelColour(p) : int(p[0]);
  };
  // A colour of 0 or more marks its own pixels with 255 and ignores the reference. A negative one
  // turns the test round: pixels equal to the reference, or to the top left pixel if that is
  // negative too, get 0 and the others 255. With both at -1 and a top left pixel of 7, a 7 gives 0
  // and a 9 gives 255.
  bool equalMarks = colour >= 0;
  int32_t wanted = equalMarks ? colour : (reference >= 0 ? reference : colourAt(0, 0));
  for (int32_t y = 0; y < s.height; y++) {
    uint8_t* out = mask.row(y);
    for (int32_t x = 0; x < s.width; x++) out[x] = ((colourAt(x, y) == wanted) == equalMarks) ? 255 : 0;
  }
  return answer(m, 3, ww->MMget(m, 0));
}
