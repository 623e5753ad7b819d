// The bitmap record's allocation and release, its palettes, and the creation and loading of
// bitmap values (value block, record, object). Every native that makes a bitmap goes through here.
#include <cstdlib>
#include <string>

#include "bitmap.h"
#include "lib2d.h"
#include "pixel_regions.h"
#include "value_builders.h"

using lib2d::BitmapFields;

namespace {

// Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16. The sum is
// made in 64 bits, and a row too long for the record's 32-bit field gives -1, which ObjBitmap_New
// refuses.
int32_t bytesPerLineOf(int32_t width, int32_t bytesPerPixel) {
  int64_t row = int64_t(width) * bytesPerPixel;
  int64_t padded = (row + 3) & ~int64_t(3);
  return padded > INT32_MAX ? -1 : static_cast<int32_t>(padded);
}

void logCreationFailed(int32_t width, int32_t height) {
  ww->MMechostr(1, "Creation of graphical Buffer failed.\n");
  ww->MMechostr(1, "W=%d H=%d\n", width, height);
}

// Allocates the value block and the record with the value pushed; the record block, or -1.
// On success the stack has one more value (the value block) on top.
int32_t allocateValueAndRecord(Mmachine* m) {
  int32_t value = ww->MMmallocCLR(m, lib2d::BITMAP_VALUE_WORDS, TYPETAB);
  // The value is pushed before the record is allocated; callers then read its address back from
  // the stack instead of receiving it.
  if (value < 0 || ww->MMpush(m, PTOO(value))) return -1;
  int32_t record = ww->MMmallocCLR(m, lib2d::BITMAP_RECORD_WORDS, TYPEBUF);
  return record;
}

// The record is a block address and is turned into a value word with PTOO, while fileName must
// already be a value word, NIL included.
void fillValue(Mmachine* m, int32_t value, int32_t record, int32_t fileName) {
  ww->MMstore(m, value, lib2d::BMVALUE_MARK, lib2d::BITMAP_VALUE_MARK);
  ww->MMstore(m, value, lib2d::BMVALUE_SPARE, NIL);
  ww->MMstore(m, value, lib2d::BMVALUE_RECORD, PTOO(record));
  ww->MMstore(m, value, lib2d::BMVALUE_FILE, fileName);
}

// Stack: channel, value (top). Makes the object, or replaces the channel by NIL after a failure.
int finishBitmap(Mmachine* m, int32_t handle, bool live) {
  // The object takes over the stack as it is, and the code from OBJcreate becomes the native's
  // own.
  if (live) return ww->OBJcreate(m, OBJTYPBITMAP, handle, -1, 0);
  ww->MMpull(m);
  ww->MMset(m, 0, NIL);
  return 0;
}

}  // namespace

// Turns the three planes into entries of 4 bytes, so entry i starts at byte 4 * i. Does nothing
// for other depths or before the record has its palette memory.
void SetBitmapPalette(int32_t* record, const Palette* palette) {
  uint8_t* entries = lib2d::readBitmapPointer(record, lib2d::BMREC_PALETTE);
  if (record[lib2d::BMREC_BITS_PER_PIXEL] != 8 || !entries) return;
  for (int i = 0; i < 256; i++) {
    entries[4 * i] = palette->plane[0][i];
    entries[4 * i + 1] = palette->plane[1][i];
    entries[4 * i + 2] = palette->plane[2][i];
    entries[4 * i + 3] = 0;
  }
}

void GetBitmapPalette(const int32_t* record, Palette* palette) {
  const uint8_t* entries = lib2d::readBitmapPointer(record, lib2d::BMREC_PALETTE);
  // A record without a palette yields the grey ramp, so the caller's palette is filled in either
  // case.
  if (!entries) {
    greyRamp(*palette);
    return;
  }
  for (int i = 0; i < 256; i++) {
    palette->plane[0][i] = entries[4 * i];
    palette->plane[1][i] = entries[4 * i + 1];
    palette->plane[2][i] = entries[4 * i + 2];
  }
}

int32_t ObjBitmap_New(int32_t* record, const Palette* palette) {
  // Both pointers are cleared before any check, so each early return leaves null pixels, which is
  // how callers recognise a failure.
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PIXELS, nullptr);
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PALETTE, nullptr);
  int32_t width = record[lib2d::BMREC_WIDTH];
  // Height is held in 64 bits so that even the lowest 32-bit value can be negated. The record
  // keeps the sign; only the allocation uses the absolute value.
  int64_t height = record[lib2d::BMREC_HEIGHT];
  if (height < 0) height = -height;
  int32_t bytesPerLine = bytesPerLineOf(width, record[lib2d::BMREC_BYTES_PER_PIXEL]);
  record[lib2d::BMREC_BYTES_PER_LINE] = bytesPerLine;
  record[lib2d::BMREC_RESERVED7] = 0;
  record[lib2d::BMREC_RESERVED13] = 0;
  // Sizes a script or a file gives are refused before anything is allocated.
  if (width < 1 || height < 1 || bytesPerLine < 0 || int64_t(bytesPerLine) * height > lib2d::BITMAP_MAX_BYTES) {
    return 0;
  }
  uint8_t* entries = nullptr;
  if (record[lib2d::BMREC_BITS_PER_PIXEL] == 8) {
    // 1024 bytes are 256 entries of 4 bytes.
    entries = static_cast<uint8_t*>(malloc(1024));
    if (!entries) return 0;
    lib2d::writeBitmapPointer(record, lib2d::BMREC_PALETTE, entries);
    Palette grey;
    if (!palette) greyRamp(grey);
    SetBitmapPalette(record, palette ? palette : &grey);
  }
  uint8_t* pixels = static_cast<uint8_t*>(malloc(size_t(bytesPerLine) * size_t(height)));
  if (!pixels) {
    // The palette is released and its pointer cleared together, otherwise D2BITMAP would later
    // free the same memory again.
    free(entries);
    lib2d::writeBitmapPointer(record, lib2d::BMREC_PALETTE, nullptr);
    return 0;
  }
  pixels[0] = 0;
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PIXELS, pixels);
  return ww->OBJgetNewHandler();
}

// Releases what ObjBitmap_New allocated. The value and record blocks stay, with null pointers in
// them, so later lookups can tell a destroyed bitmap from NIL and a second call has nothing left
// to free.
int D2BITMAP(Mmachine* m, intptr_t, int32_t value) {
  int32_t block = lib2d::bitmapRecordBlock(m, value);
  if (block < 0) return 0;
  int32_t* record = lib2d::bitmapRecord(m, block);
  // The regions are found by the pixels' address, so they go first: once freed, that address may
  // be given to another allocation.
  zelm::releasePixelRegionsAt(lib2d::readBitmapPointer(record, lib2d::BMREC_PIXELS));
  free(lib2d::readBitmapPointer(record, lib2d::BMREC_PIXELS));
  free(lib2d::readBitmapPointer(record, lib2d::BMREC_PALETTE));
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PIXELS, nullptr);
  lib2d::writeBitmapPointer(record, lib2d::BMREC_PALETTE, nullptr);
  return 0;
}

BitmapState lookupBitmap(Mmachine* m, int32_t value, BitmapFields& out) {
  int32_t block = lib2d::bitmapRecordBlock(m, value);
  // Here out is left untouched; in the other two states it is filled, which lets callers print the
  // handle of a destroyed bitmap.
  if (block < 0) return BitmapState::Nil;
  BitmapFields f = lib2d::readBitmapFields(lib2d::bitmapRecord(m, block));
  out = f;
  return lib2d::bitmapFieldsValid(f) ? BitmapState::Live : BitmapState::Destroyed;
}

int newBitmapOnChannel(Mmachine* m, int bitsPerPixel, int32_t width, int32_t height) {
  int32_t record = allocateValueAndRecord(m);
  if (record < 0) return -1;
  // allocateValueAndRecord returns only the record, so the value is taken from the top of the
  // stack.
  int32_t value = OTOP(ww->MMget(m, 0));
  fillValue(m, value, record, NIL);
  int32_t* r = lib2d::bitmapRecord(m, record);
  r[lib2d::BMREC_WIDTH] = width;
  r[lib2d::BMREC_HEIGHT] = height;
  r[lib2d::BMREC_BITS_PER_PIXEL] = bitsPerPixel;
  // Whole bytes per pixel: 8 bits give 1, 24 give 3.
  r[lib2d::BMREC_BYTES_PER_PIXEL] = bitsPerPixel / 8;
  r[lib2d::BMREC_HANDLE] = ObjBitmap_New(r, nullptr);
  // Success is judged by the pixels, not by the handle. The handle is stored either way, and
  // finishBitmap then makes the object or leaves NIL.
  bool live = lib2d::readBitmapPointer(r, lib2d::BMREC_PIXELS) != nullptr;
  if (!live) logCreationFailed(width, height);
  return finishBitmap(m, r[lib2d::BMREC_HANDLE], live);
}

// Refuses NIL and sizes below 1 before anything is allocated; a NIL size is logged as -1. Both
// paths take width and height off the stack, so that just the channel's slot remains for the
// result.
int GenericCreateBitmap(Mmachine* m, int bitsPerPixel) {
  int32_t height = ww->MMget(m, 0), width = ww->MMget(m, 1);
  if (height == NIL || width == NIL || OTOI(height) < 1 || OTOI(width) < 1) {
    ww->MMechostr(1, "Creation of graphical Buffer impossible.\n");
    ww->MMechostr(1, "W=%d H=%d\n", intArg(width), intArg(height));
    dropValues(m, 2);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  dropValues(m, 2);
  return newBitmapOnChannel(m, bitsPerPixel, OTOI(width), OTOI(height));
}

int GenericLoadBitmap(Mmachine* m, char bitsPerPixel) {
  int32_t name = ww->MMget(m, 0);
  if (name == NIL || ww->MMget(m, 1) == NIL) {
    // Only a missing channel is logged; a NIL file name gives NIL silently.
    if (name != NIL) ww->MMechostr(16, "_LDbitmap generic : Channel NIL\n");
    ww->MMpull(m);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  std::string path;
  // The name is copied into a C++ string before the allocations. If it cannot be read, the path
  // stays empty, LoadBMP is skipped and the call ends as a failed load.
  if (!zelm::stringArg(m, name, path)) path.clear();
  int32_t record = allocateValueAndRecord(m);
  if (record < 0) return -1;
  // Stack: channel, file name, value.
  int32_t value = OTOP(ww->MMpull(m));
  // The inner pull takes the file name off while storing it in the value. Pushing the value again
  // leaves channel and value, the layout finishBitmap expects.
  fillValue(m, value, record, ww->MMpull(m));
  if (ww->MMpush(m, PTOO(value))) return -1;
  value = OTOP(ww->MMget(m, 0));
  record = OTOP(ww->MMfetch(m, value, lib2d::BMVALUE_RECORD));
  int32_t* r = lib2d::bitmapRecord(m, record);
  r[lib2d::BMREC_RESERVED0] = r[lib2d::BMREC_RESERVED1] = 0;
  // Null pixels before the load make a skipped load count as a failure in the test below.
  lib2d::writeBitmapPointer(r, lib2d::BMREC_PIXELS, nullptr);
  if (!path.empty()) LoadBMP(path.c_str(), r, bitsPerPixel);
  bool live = lib2d::readBitmapPointer(r, lib2d::BMREC_PIXELS) != nullptr;
  if (!live) ww->MMechostr(8, "_load_bitmap failed\n");
  return finishBitmap(m, r[lib2d::BMREC_HANDLE], live);
}
