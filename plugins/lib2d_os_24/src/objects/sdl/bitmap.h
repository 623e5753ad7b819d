// The bitmap objects of the 2D plugin: palettes, the record's allocation and release, creating
// and loading bitmap values, and the lookups every bitmap native starts with.
#pragma once

#include <cstdint>

#include "lib2d/bitmap_record.h"
#include "plugin_kernel.h"

// A planar palette: 256 red values, then 256 green, then 256 blue.
struct Palette {
  uint8_t plane[3][256];
};

// Allocates pixels (and the palette for 8 bits) for a record whose width, height and depth are set;
// the new handle, or 0 with `pixels` null when memory is lacking or the size is refused.
int32_t ObjBitmap_New(int32_t* record, const Palette* palette);
void SetBitmapPalette(int32_t* record, const Palette* palette);
void GetBitmapPalette(const int32_t* record, Palette* palette);
// Stack: channel, width, height → the bitmap or NIL.
int GenericCreateBitmap(Mmachine* m, int bitsPerPixel);
// Stack: channel, file name → the bitmap or NIL.
int GenericLoadBitmap(Mmachine* m, char bitsPerPixel);
int D2BITMAP(Mmachine* m, intptr_t handle, int32_t value);

// Replaces the channel on top by a new bitmap of that size and depth (grey ramp for 8 bits), or by
// NIL after the creation-failed lines. 0, or -1 when the heap is exhausted.
int newBitmapOnChannel(Mmachine* m, int bitsPerPixel, int32_t width, int32_t height);

enum class BitmapState { Nil, Destroyed, Live };
// What a bitmap argument is; the fields are filled for a live bitmap (handle for a destroyed one).
BitmapState lookupBitmap(Mmachine* m, int32_t value, lib2d::BitmapFields& out);
// The record handle in the form the "already destroyed %x" lines print it.
inline unsigned hexHandle(const lib2d::BitmapFields& f) { return static_cast<unsigned>(f.handle); }

// Pops n values.
inline void dropValues(Mmachine* m, int n) {
  for (int i = 0; i < n; i++) ww->MMpull(m);
}
// A native's answer: drops every argument but the first and leaves `result` in its place.
inline int answer(Mmachine* m, int arity, int32_t result) {
  dropValues(m, arity - 1);
  ww->MMset(m, 0, result);
  return 0;
}
// Argument i (0 first) of a native of `arity` arguments, still on the stack.
inline int32_t arg(Mmachine* m, int arity, int i) { return ww->MMget(m, arity - 1 - i); }
// The integer of an argument; NIL gives `nilValue`.
inline int32_t intArg(int32_t value, int32_t nilValue = -1) { return value == NIL ? nilValue : OTOI(value); }

// Nearest entry of a palette to (r, g, b): the lowest index wins ties.
int nearestPaletteEntry(const Palette& palette, int r, int g, int b);
void ProjectionPalette(const Palette& target, const Palette& source, int table[256]);
void greyRamp(Palette& palette);

// The BMP reader (fills the record and allocates it) and the file natives.
void LoadBMP(const char* path, int32_t* record, int targetBits);
// True unless the BMP file's header declares more pixels than imagemaxpixels or plain rows beyond
// the file's end (logged for the native): checked before a loader that believes the header runs.
bool BMPheaderBelieved(const char* native, const char* path);
int GRSaveBitmap(Mmachine* m);
int GRSaveBitmapWithMask(Mmachine* m);
int GRSaveBitmapAsICO(Mmachine* m);

// The recursive Gaussian blur of a rectangle inside a live 24-bit bitmap, and its coefficients.
void gauss_iir(const lib2d::BitmapFields& bitmap, int x, int y, int width, int height, double horizontal,
               double vertical);
void find_constants(double* n_p, double* n_m, double* d_p, double* d_m, double* bd_p, double* bd_m, double sigma);

// Clipping of copies, stretches and rectangles; all arithmetic in 64 bits.
bool ClipBlit(int32_t dw, int32_t dh, int32_t sw, int32_t sh, int64_t* dx, int64_t* dy, int64_t* sx, int64_t* sy,
              int64_t* w, int64_t* h);
bool ClipStretch(int32_t dw, int32_t dh, int32_t sw, int32_t sh, int64_t* dx1, int64_t* dy1, int64_t* dx2,
                 int64_t* dy2, int64_t* sx1, int64_t* sy1, int64_t* sx2, int64_t* sy2);
bool ClipSimple(int32_t width, int32_t height, int64_t* x, int64_t* y, int64_t* w, int64_t* h);
