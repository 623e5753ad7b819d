// The script value of a 2D-plugin bitmap and the record behind it, as the 2D plugin lays them out
// and the other plugins (PDF, toolkits, 3D engine, media) read them: word offsets and helpers.
// Heap payloads are only 4-byte aligned, so pointer-wide fields are copied, never overlaid.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugin_kernel.h"

namespace lib2d {

constexpr int32_t BITMAP_POINTER_WORDS = static_cast<int32_t>(sizeof(void*) / sizeof(int32_t));

// The bitmap value: a scanned block of four words.
constexpr int32_t BITMAP_VALUE_WORDS = 4;
constexpr int32_t BITMAP_VALUE_MARK = 22;  // raw word 0 of every bitmap value
enum BitmapValueWord : int32_t {
  BMVALUE_MARK = 0,
  BMVALUE_SPARE = 1,   // NIL
  BMVALUE_RECORD = 2,  // reference to the record
  BMVALUE_FILE = 3,    // the file name a loaded bitmap came from, or NIL
};

// The record: a raw block of 32-bit words; the two pointers take the full pointer width.
enum BitmapRecordWord : int32_t {
  BMREC_RESERVED0 = 0,
  BMREC_RESERVED1 = 1,
  BMREC_WIDTH = 2,
  BMREC_HEIGHT = 3,
  BMREC_BITS_PER_PIXEL = 4,   // 24 or 8
  BMREC_BYTES_PER_PIXEL = 5,  // 3 (blue, green, red) or 1
  BMREC_BYTES_PER_LINE = 6,   // a multiple of 4
  BMREC_RESERVED7 = 7,
  BMREC_RESERVED8 = 8,
  BMREC_PALETTE_SIZE = 9,
  BMREC_HANDLE = 10,
  BMREC_PIXELS = 11,                                      // uint8_t*, null once destroyed
  BMREC_PALETTE = BMREC_PIXELS + BITMAP_POINTER_WORDS,    // 256 × (red, green, blue, 0), 8 bits only
  BMREC_RESERVED13 = BMREC_PALETTE + BITMAP_POINTER_WORDS,
  BITMAP_RECORD_WORDS = BMREC_RESERVED13 + 1,
};

// The largest pixel memory a bitmap may have.
constexpr int64_t BITMAP_MAX_BYTES = int64_t(1) << 30;

// The fields of a record, copied out of the heap.
struct BitmapFields {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t bytesPerPixel = 0;
  int32_t bytesPerLine = 0;
  int32_t handle = 0;
  uint8_t* pixels = nullptr;
  uint8_t* palette = nullptr;

  uint8_t* row(int32_t y) const { return pixels + int64_t(y) * bytesPerLine; }
  int64_t byteSize() const { return int64_t(bytesPerLine) * height; }
};

inline uint8_t* readBitmapPointer(const int32_t* record, int32_t word) {
  uint8_t* p;
  memcpy(&p, record + word, sizeof p);
  return p;
}
inline void writeBitmapPointer(int32_t* record, int32_t word, const void* p) { memcpy(record + word, &p, sizeof p); }

inline BitmapFields readBitmapFields(const int32_t* record) {
  BitmapFields f;
  f.width = record[BMREC_WIDTH];
  f.height = record[BMREC_HEIGHT];
  f.bitsPerPixel = record[BMREC_BITS_PER_PIXEL];
  f.bytesPerPixel = record[BMREC_BYTES_PER_PIXEL];
  f.bytesPerLine = record[BMREC_BYTES_PER_LINE];
  f.handle = record[BMREC_HANDLE];
  f.pixels = readBitmapPointer(record, BMREC_PIXELS);
  f.palette = readBitmapPointer(record, BMREC_PALETTE);
  return f;
}

// True when the fields describe pixel memory that may be read and written as they say: sizes of at
// least 1, a known depth, rows long enough, the size within BITMAP_MAX_BYTES, pixels present and a
// palette exactly for 8 bits.
inline bool bitmapFieldsValid(const BitmapFields& f) {
  if (f.width < 1 || f.height < 1 || !f.pixels) return false;
  if (!((f.bitsPerPixel == 24 && f.bytesPerPixel == 3) || (f.bitsPerPixel == 8 && f.bytesPerPixel == 1))) return false;
  if ((f.bitsPerPixel == 8) != (f.palette != nullptr)) return false;
  return int64_t(f.bytesPerLine) >= int64_t(f.width) * f.bytesPerPixel && f.byteSize() <= BITMAP_MAX_BYTES;
}

// The record block of a bitmap value, or -1 for NIL or a value of another shape. Valid until the
// next allocation.
inline int32_t bitmapRecordBlock(Mmachine* m, int32_t value) {
  const int32_t block = zelm::tupleBlock(m, value, BITMAP_VALUE_WORDS);
  if (block < 0 || ww->MMfetch(m, block, BMVALUE_MARK) != BITMAP_VALUE_MARK) return -1;
  int32_t record = ww->MMfetch(m, block, BMVALUE_RECORD);
  if (!ISREF(record)) return -1;
  int32_t r = OTOP(record);
  if (ww->MMtype(m, r) != 0 || ww->MMsize(m, r) < BITMAP_RECORD_WORDS) return -1;
  return r;
}
inline int32_t* bitmapRecord(Mmachine* m, int32_t recordBlock) {
  return reinterpret_cast<int32_t*>(ww->MMstart(m, recordBlock));
}

// Reads a live bitmap: false for NIL, another shape, a destroyed bitmap or invalid fields.
inline bool readLiveBitmap(Mmachine* m, int32_t value, BitmapFields& out) {
  int32_t block = bitmapRecordBlock(m, value);
  if (block < 0) return false;
  BitmapFields f = readBitmapFields(bitmapRecord(m, block));
  if (!bitmapFieldsValid(f)) return false;
  out = f;
  return true;
}

// The alpha bitmap tuple [colour bitmap, alpha layer or NIL, background, transparency].
constexpr int32_t ALPHA_COLOUR = 0;
constexpr int32_t ALPHA_LAYER = 1;
constexpr int32_t ALPHA_TUPLE_FIELDS = 4;
// Field `index` of a tuple value, or NIL for NIL or a tuple too short.
inline int32_t tupleField(Mmachine* m, int32_t tuple, int32_t index) {
  const int32_t block = zelm::tupleBlock(m, tuple, index + 1);
  return block < 0 ? NIL : ww->MMfetch(m, block, index);
}
// The colour bitmap (ALPHA_COLOUR) or the layer (ALPHA_LAYER) of an alpha bitmap.
inline int32_t alphaComponent(Mmachine* m, int32_t tuple, int32_t index) {
  if (!ISREF(tuple) || ww->MMsize(m, OTOP(tuple)) < ALPHA_TUPLE_FIELDS) return NIL;
  return tupleField(m, tuple, index);
}

}  // namespace lib2d
