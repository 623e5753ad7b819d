// Reading a 2D-plugin bitmap out of its script value (see bitmap_view.h), through the record
// layout the 2D plugin publishes.
#include "bitmap_view.h"

#include "lib2d/bitmap_record.h"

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
  int32_t record = lib2d::bitmapRecordBlock(m, value);
  if (record < 0) return false;
  lib2d::BitmapFields f = lib2d::readBitmapFields(lib2d::bitmapRecord(m, record));
  BitmapView view;
  view.width = f.width;
  view.height = f.height;
  view.bitsPerPixel = f.bitsPerPixel;
  view.bytesPerPixel = f.bytesPerPixel;
  view.bytesPerLine = f.bytesPerLine;
  view.pixels = f.pixels;
  if (!bitmapViewValid(view)) return false;
  out = view;
  return true;
}
