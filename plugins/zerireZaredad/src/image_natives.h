// The image operations of the package "ZerireZaredadEngine": filters and scaling, blends and
// rectangle copies, drawing, motion detection, JPEG strings and image files. The package table
// (bitmap_toolkit.cpp) names them; the 8-bit rows share the 24-bit rows' natives.
#pragma once

#include "plugin_kernel.h"

// Filters and geometry (image_filters.cpp, image_normal_map.cpp, image_scaling.cpp).
int BTBLURbitmap(Mmachine* m);
int BTBLURbitmapBuffer(Mmachine* m);
int BTFILTERbitmap(Mmachine* m);
int BTFILTERbitmapBuffer(Mmachine* m);
int BTBRIGHTNESSbitmap(Mmachine* m);
int BTBRIGHTNESSbitmapBuffer(Mmachine* m);
int BTGRAYSCALEbitmap(Mmachine* m);
int BTGRAYSCALEbitmapBuffer(Mmachine* m);
int BTLAPLACEbitmap(Mmachine* m);
int BTLAPLACEbitmapBuffer(Mmachine* m);
int BTFLIPbitmap(Mmachine* m);
int BTFLIPbuffer(Mmachine* m);
int BTINVERTbitmap(Mmachine* m);
int BTINVERTbuffer(Mmachine* m);
int BTNORMALbitmap(Mmachine* m);
int BTNORMALbitmapBuffer(Mmachine* m);
int BTSCALEbitmap(Mmachine* m);
int BTSCALEalphaBitmap(Mmachine* m);
int BTSCALEbitmapBuffer(Mmachine* m);

// Blends and rectangle copies (image_blits.cpp).
int BTBLENDbitmaps(Mmachine* m);
int BTBLENDalphaBitmaps(Mmachine* m);
int BTBLENDbitmapsBuffer(Mmachine* m);
int BTBLENDalphaBitmapsBuffer(Mmachine* m);
int BTCPbitmapRect(Mmachine* m);
int BTCPalphaBitmapRect(Mmachine* m);
int BTCPbitmapBufferRect(Mmachine* m);

// Drawing (image_drawing.cpp).
int BTDRAWcircle(Mmachine* m);
int BTDRAWcircleBuffer(Mmachine* m);
int BTDRAWrect(Mmachine* m);
int BTDRAWrectBuffer(Mmachine* m);
int BTDRAWline(Mmachine* m);
int BTDRAWlineBuffer(Mmachine* m);
int BTDRAWpath(Mmachine* m);
int BTDRAWpathBuffer(Mmachine* m);
int BTDRAWfloodFill(Mmachine* m);
int BTDRAWfloodFillBuffer(Mmachine* m);

// Motion detection (image_motion.cpp), JPEG strings (image_jpeg.cpp), image files (image_files.cpp).
int BTMOTIONdetect(Mmachine* m);
int BTMOTIONdetectBuffer(Mmachine* m);
int BTCompBitmap(Mmachine* m);
int BTCompBitmapBuffer(Mmachine* m);
int BTUnCompBitmap(Mmachine* m);
int BTLOADbitmap(Mmachine* m);
int BTSAVEbitmap(Mmachine* m);
int BTSAVEalphaBitmap(Mmachine* m);
