// Reading a 2D-plugin bitmap out of its script value (see bitmap_view.h). The value block is
// {22, NIL, record, file name}; the record is a raw block of 32-bit fields whose pixel pointer takes
// the full pointer width, followed by the palette pointer and one last field.
#include "bitmap_view.h"

#include <cstring>

namespace {

constexpr int32_t BITMAP_MARK = 22;
constexpr int32_t VALUE_WORDS = 4;
constexpr int32_t VALUE_RECORD = 2;

// Word indexes of the record's fields.
constexpr int32_t FIELD_WIDTH = 2;
constexpr int32_t FIELD_HEIGHT = 3;
constexpr int32_t FIELD_BITS_PER_PIXEL = 4;
constexpr int32_t FIELD_BYTES_PER_PIXEL = 5;
constexpr int32_t FIELD_BYTES_PER_LINE = 6;
constexpr int32_t FIELD_PIXELS = 11;
constexpr int32_t POINTER_WORDS = static_cast<int32_t>(sizeof(void*) / sizeof(int32_t));
constexpr int32_t RECORD_WORDS = FIELD_PIXELS + 2 * POINTER_WORDS + 1;

}  // namespace

bool bitmapViewValid(const BitmapView& v) {
  if (v.width < 1 || v.height < 1 || !v.pixels) return false;
  if (!((v.bytesPerPixel == 3 && v.bitsPerPixel == 24) || (v.bytesPerPixel == 1 && v.bitsPerPixel == 8))) return false;
  int64_t row = int64_t(v.width) * v.bytesPerPixel;
  return v.bytesPerLine >= row && row * v.height <= MAX_BITMAP_BYTES &&
         int64_t(v.bytesPerLine) * v.height <= 2 * MAX_BITMAP_BYTES;
}

bool readBitmap(Mmachine* m, int32_t value, BitmapView& out) {
  if (!ISREF(value)) return false;
  // The 2D plugin registers the type; without it no value is a bitmap.
  int type = ww->OBJtypebyname("OBJTYPBITMAP");
  if (type < 0 || ww->OBJfindTM(m, type, value) < 0) return false;
  int32_t block = OTOP(value);
  if (ww->MMtype(m, block) != 1 || ww->MMsize(m, block) < VALUE_WORDS) return false;
  if (ww->MMfetch(m, block, 0) != BITMAP_MARK) return false;
  int32_t record = ww->MMfetch(m, block, VALUE_RECORD);
  if (!ISREF(record)) return false;
  record = OTOP(record);
  if (ww->MMtype(m, record) != 0 || ww->MMsize(m, record) < RECORD_WORDS) return false;
  BitmapView view;
  view.width = ww->MMfetch(m, record, FIELD_WIDTH);
  view.height = ww->MMfetch(m, record, FIELD_HEIGHT);
  view.bitsPerPixel = ww->MMfetch(m, record, FIELD_BITS_PER_PIXEL);
  view.bytesPerPixel = ww->MMfetch(m, record, FIELD_BYTES_PER_PIXEL);
  view.bytesPerLine = ww->MMfetch(m, record, FIELD_BYTES_PER_LINE);
  // Heap payloads are only 4-byte aligned.
  std::memcpy(&view.pixels, reinterpret_cast<const char*>(ww->MMstart(m, record)) + FIELD_PIXELS * sizeof(int32_t),
              sizeof view.pixels);
  if (!bitmapViewValid(view)) return false;
  out = view;
  return true;
}
