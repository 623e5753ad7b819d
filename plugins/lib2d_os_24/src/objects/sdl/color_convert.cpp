// The colour-format conversions behind "_color_convert": palette indexes, 15-bit and 24-bit
// values in RGB and BGR order, through a table filled once when the plugin starts.
#include <cstdint>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "plugin_kernel.h"

namespace {

using Conversion = int (*)(Mmachine* m, int value);
// The index order, as the table in _color_init shows, is 0 for palette indexes, 1 for RGB16, 2 for
// RGB24, 3 for BGR16 and 4 for BGR24.
constexpr int FORMATS = 5;
// First index is the source format, second the target. Entries are null until _color_init has run,
// and _color_convert then answers NIL.
Conversion _convertMat[FORMATS][FORMATS];

int _COLOR_CONVERT_IDENTITY(Mmachine*, int v) { return v; }
// Shifts are done on the value's bits, so that no field shifted out of range is undefined.
int bits(uint32_t v) { return static_cast<int>(v & 0xFFFFFF); }
// Each 5-bit field moves to the top of its byte and the low three bits stay 0, so 0x7FFF becomes
// 0xF8F8F8 and not full white.
int conv16to24(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v << 9) & 0xF80000) | ((v << 6) & 0xF800) | ((v << 3) & 0xF8));
}
int conv24to16(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v >> 9) & 0x7C00) | ((v >> 6) & 0x3E0) | ((v >> 3) & 0x1F));
}
// Exchanges the outer fields and leaves the middle one: 0x7C00 becomes 0x001F. It is its own
// inverse, so the table uses it in both directions.
int swap16(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v << 10) & 0x7C00) | ((v >> 10) & 0x1F) | (v & 0x3E0));
}
int swap24(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v >> 16) & 0xFF) | ((v << 16) & 0xFF0000) | (v & 0xFF00));
}
// Reduces and swaps in one step: 0xFF0000 becomes 0x001F. The same shifts serve BGR24 to RGB16.
int rgb24ToBgr16(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v >> 19) & 0x1F) | ((v >> 6) & 0x3E0) | ((v << 7) & 0x7C00));
}
int rgb16ToBgr24(int s) {
  uint32_t v = uint32_t(s);
  return bits(((v >> 7) & 0xF8) | ((v << 6) & 0xF800) | ((v << 19) & 0xF80000));
}

int _COLOR_CONVERT_16_24(Mmachine*, int v) { return conv16to24(v); }
int _COLOR_CONVERT_24_16(Mmachine*, int v) { return conv24to16(v); }
int _COLOR_CONVERT_RGB_BGR_16(Mmachine*, int v) { return swap16(v); }
int _COLOR_CONVERT_RGB_BGR_24(Mmachine*, int v) { return swap24(v); }
int _COLOR_CONVERT_RGB24_BGR16(Mmachine*, int v) { return rgb24ToBgr16(v); }
int _COLOR_CONVERT_RGB16_BGR24(Mmachine*, int v) { return rgb16ToBgr24(v); }

// The palette argument (on top of the stack) as a block of 768 values, or -1 after its message.
int32_t paletteBlock(Mmachine* m) {
  int32_t palette = ww->MMget(m, 0);
  if (palette == NIL) {
    ww->MMechostr(1, "\n!! _color_convert : 8 bits conversions need a 256 RGB palette !!\n");
    return -1;
  }
  const int32_t block = zelm::tupleBlock(m, palette, 768);
  // 768 is 256 entries of three values, so the callers may read 3 * i to 3 * i + 2 for any i from
  // 0 to 255 without further checks.
  if (block < 0 || ww->MMsize(m, block) != 768) {
    ww->MMechostr(1,
                  "\n!! _color_convert : The Palette Array haven't the good size (need a 256 RGB palette <=> 768 "
                  "values)!!\n");
    return -1;
  }
  return block;
}
int element(Mmachine* m, int32_t block, int i) { return OTOI(ww->MMfetch(m, block, i)) & 0xFF; }

// The palette is checked before the index, so a bad palette gives its message even when v is out
// of range. Index 2 reads elements 6, 7 and 8, the first going into the high byte.
int _COLOR_GET_RGB24_FROM_8(Mmachine* m, int v) {
  int32_t block = paletteBlock(m);
  if (block < 0 || v < 0 || v > 255) return -1;
  return element(m, block, 3 * v) * 65536 + element(m, block, 3 * v + 1) * 256 + element(m, block, 3 * v + 2);
}

// Looks for an exact match over the whole palette first, then for one in the top five bits of each
// component, where 250 and 255 both count as 31. The lowest matching index wins. With no match it
// prints a message and returns 0, a valid index, whereas a bad palette returns -1.
int _COLOR_GET_8_FROM_RGB(Mmachine* m, int a, int b, int c) {
  int32_t block = paletteBlock(m);
  if (block < 0) return -1;
  for (int shift : {0, 3}) {
    for (int i = 0; i < 256; i++) {
      if ((element(m, block, 3 * i) >> shift) == ((a & 0xFF) >> shift) &&
          (element(m, block, 3 * i + 1) >> shift) == ((b & 0xFF) >> shift) &&
          (element(m, block, 3 * i + 2) >> shift) == ((c & 0xFF) >> shift)) {
        return i;
      }
    }
  }
  ww->MMechostr(1,
                "\n!! _color_convert : couldn't find ant correspondance between the color value and the palette given "
                "as parameter!!\n");
  return 0;
}

int _COLOR_CONVERT_8_RGB24(Mmachine* m, int v) { return _COLOR_GET_RGB24_FROM_8(m, v); }
int _COLOR_CONVERT_8_BGR24(Mmachine* m, int v) {
  int c = _COLOR_GET_RGB24_FROM_8(m, v);
  // The failure value must bypass the swap: swap24(-1) would give 0xFFFFFF, a valid colour, and
  // the error would be lost.
  return c < 0 ? c : swap24(c);
}
int _COLOR_CONVERT_8_RGB16(Mmachine* m, int v) {
  int c = _COLOR_GET_RGB24_FROM_8(m, v);
  return c < 0 ? c : conv24to16(c);
}
int _COLOR_CONVERT_8_BGR16(Mmachine* m, int v) {
  int c = _COLOR_GET_RGB24_FROM_8(m, v);
  return c < 0 ? c : rgb24ToBgr16(c);
}
int _COLOR_CONVERT_RGB24_8(Mmachine* m, int v) { return _COLOR_GET_8_FROM_RGB(m, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
int _COLOR_CONVERT_BGR24_8(Mmachine* m, int v) { return _COLOR_GET_8_FROM_RGB(m, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
int _COLOR_CONVERT_RGB16_8(Mmachine* m, int v) {
  // Widened fields end in three zero bits, so 31 arrives as 248; a palette value of 255 is then
  // found only in the second pass.
  return _COLOR_GET_8_FROM_RGB(m, (v & 31) << 3, ((v >> 5) & 31) << 3, ((v >> 10) & 31) << 3);
}
int _COLOR_CONVERT_BGR16_8(Mmachine* m, int v) {
  return _COLOR_GET_8_FROM_RGB(m, ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
}

}  // namespace

void _color_init() {
  const Conversion table[FORMATS][FORMATS] = {
      {_COLOR_CONVERT_IDENTITY, _COLOR_CONVERT_8_RGB16, _COLOR_CONVERT_8_RGB24, _COLOR_CONVERT_8_BGR16,
       _COLOR_CONVERT_8_BGR24},
      {_COLOR_CONVERT_RGB16_8, _COLOR_CONVERT_IDENTITY, _COLOR_CONVERT_16_24, _COLOR_CONVERT_RGB_BGR_16,
       _COLOR_CONVERT_RGB16_BGR24},
      {_COLOR_CONVERT_RGB24_8, _COLOR_CONVERT_24_16, _COLOR_CONVERT_IDENTITY, _COLOR_CONVERT_RGB24_BGR16,
       _COLOR_CONVERT_RGB_BGR_24},
      {_COLOR_CONVERT_BGR16_8, _COLOR_CONVERT_RGB_BGR_16, _COLOR_CONVERT_RGB16_BGR24, _COLOR_CONVERT_IDENTITY,
       _COLOR_CONVERT_16_24},
      {_COLOR_CONVERT_BGR24_8, _COLOR_CONVERT_RGB24_BGR16, _COLOR_CONVERT_RGB_BGR_24, _COLOR_CONVERT_24_16,
       _COLOR_CONVERT_IDENTITY},
  };
  for (int i = 0; i < FORMATS; i++) {
    for (int j = 0; j < FORMATS; j++) _convertMat[i][j] = table[i][j];
  }
}

int _color_convert(Mmachine* m) {
  // The palette stays in slot 0, where paletteBlock reads it. Conversions that involve no palette
  // index never look at it, so it may be NIL for them.
  int32_t value = ww->MMget(m, 3), from = ww->MMget(m, 2), to = ww->MMget(m, 1);
  auto bad = [](int32_t w, bool format) {
    // An untagged -1 is refused just like NIL, for the value as well as for the formats.
    return w == NIL || OTOI(w) == -1 || (format && (OTOI(w) < 0 || OTOI(w) >= FORMATS));
  };
  int answer = -1;
  if (!bad(value, false) && !bad(from, true) && !bad(to, true) && _convertMat[OTOI(from)][OTOI(to)]) {
    answer = _convertMat[OTOI(from)][OTOI(to)](m, OTOI(value));
  }
  // Must follow the conversion, which still reads the palette from the top of the stack. The
  // result then overwrites the one argument left.
  dropValues(m, 3);
  ww->MMset(m, 0, answer < 0 ? NIL : ITOO(answer));
  return 0;
}
