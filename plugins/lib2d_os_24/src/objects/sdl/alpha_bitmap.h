// The natives of "AlphaBitmap.pkg-1.1" (alpha_bitmap.cpp, and the PNG loader of png_read.cpp);
// the table base_abmp is in image_packages.txt and ZELMload2D registers it.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

extern const NativeDefinition base_abmp[];
extern const int base_abmp_count;

// png_read.cpp: the PNG loader, and the native that is it.
int LDpngBitmap(Mmachine* m);
int _LDalphaBitmap(Mmachine* m);
// alpha_bitmap.cpp
int _CRalphaBitmap(Mmachine* m);
int _DSalphaBitmap(Mmachine* m);
int _CPalphaBitmap(Mmachine* m);
int _SCPalphaBitmap(Mmachine* m);
int _MGalphaBitmap(Mmachine* m);
int _SMGalphaBitmap(Mmachine* m);
int _GETalphaBitmaps(Mmachine* m);
int _GETalphaBitmapSize(Mmachine* m);
int _GETalphaBitmapBackground(Mmachine* m);
int _GETalphaBitmapTransparency(Mmachine* m);
int _SETalphaBitmapBackground(Mmachine* m);
int _SETalphaBitmapTransparency(Mmachine* m);
