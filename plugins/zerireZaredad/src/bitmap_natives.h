// The natives of the package "ZerireZaredadEngine" and its object types, which LoadZerireZareDad
// registers from one table in the package's order.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

// The type numbers of "ObjBTMat" and "ObjBTFont", -1 until the toolkit is loaded.
extern int SObjBTMat;
extern int SObjBTFont;

extern const NativeDefinition zerireZaredadEngine[];
extern const size_t zerireZaredadEngineRowCount;

// Matrix objects (matrix_objects.cpp).
int destroyCVMat(Mmachine* m, intptr_t handle, int32_t value);
int CRBTmat(Mmachine* m);
int DSBTmat(Mmachine* m);
int BTGETmatBuffer(Mmachine* m);
int BTGETmatBufferEx(Mmachine* m);

// The raw memory of a bitmap (bitmap_buffers.cpp), one native for the 24-bit and the 8-bit rows.
int BTGETbitmapBuffer(Mmachine* m);
int BTGETbitmapBufferExt(Mmachine* m);

// Font objects (font_objects.cpp).
int destroyCVFont(Mmachine* m, intptr_t handle, int32_t value);
int CRBTfont(Mmachine* m);
int CRBTfontFromFile(Mmachine* m);
int DSBTfont(Mmachine* m);

// Text natives (text_natives.cpp), one native for the 24-bit and the 8-bit rows.
int BTDRAWtextBitmap(Mmachine* m);
int BTDRAWtextAreaBitmap(Mmachine* m);
int BTDRAWtextAlphaBitmap(Mmachine* m);
int BTDRAWtextAreaAlphaBitmap(Mmachine* m);
int BTGETtextSize(Mmachine* m);
int BTGETtextAreaHeight(Mmachine* m);
