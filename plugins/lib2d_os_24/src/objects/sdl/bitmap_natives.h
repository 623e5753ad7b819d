// The natives of "bitmap.pkg" and "listbitmap.pkg", by the file that holds them; the tables are in
// bitmap_package.cpp and ZELMload2D registers them.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

extern const NativeDefinition base_bitmap[];
extern const int base_bitmap_count;
extern const NativeDefinition base_listbitmap[];
extern const int base_listbitmap_count;

// bitmap_natives.cpp
int GRCreateBitmap(Mmachine* m);
int GRCreateBitmap8(Mmachine* m);
int GRLoadBitmap(Mmachine* m);
int GRLoadBitmap8(Mmachine* m);
int GRDestroyBitmap(Mmachine* m);
int GRGetBitmapSize(Mmachine* m);
int GREmptyBuffer(Mmachine* m);
int GRCopyBitmap(Mmachine* m);
int GRStretchBitmap(Mmachine* m);
int GRGetBitmap(Mmachine* m);
int GRSetBitmap(Mmachine* m);
int GRGetPixel(Mmachine* m);
int GRPutPixel(Mmachine* m);
int GRBlitBitmap(Mmachine* m);
int DIBbitmap(Mmachine* m);
int D2LISTBITMAP(Mmachine* m, intptr_t handle, int32_t value);

// bitmap_images.cpp: palettes, file images, channels and masks.
int GRGetBitmapPalette(Mmachine* m);
int GRSetBitmapPalette(Mmachine* m);
int GRAffBitmapPalette(Mmachine* m);
int GRFileBitmap(Mmachine* m);
int _GETbitmapBGR(Mmachine* m);
int _SETbitmapBGR(Mmachine* m);
int _CRmaskFromBitmap(Mmachine* m);

// bitmap_ops.cpp
int GRAndBitmap(Mmachine* m);
int GROrBitmap(Mmachine* m);
int GRXorBitmap(Mmachine* m);
int GRPlusBitmap(Mmachine* m);
int GRMinusBitmap(Mmachine* m);
int GRSPlusBitmap(Mmachine* m);
int GRSMinusBitmap(Mmachine* m);
int GRAndBitmap8(Mmachine* m);
int GROrBitmap8(Mmachine* m);
int GRXorBitmap8(Mmachine* m);
int GRPlusBitmap8(Mmachine* m);
int GRMinusBitmap8(Mmachine* m);
int GRSPlusBitmap8(Mmachine* m);
int GRSMinusBitmap8(Mmachine* m);
int GRNotBitmap(Mmachine* m);
int GRMulBitmap(Mmachine* m);
int GRMapBitmap(Mmachine* m);

// bitmap_filters.cpp
int _BLURbitmap(Mmachine* m);
int _DRAWgradient(Mmachine* m);
int _STEREObitmap(Mmachine* m);

// The colour conversion table and the body of "_color_convert".
void _color_init();
int _color_convert(Mmachine* m);
