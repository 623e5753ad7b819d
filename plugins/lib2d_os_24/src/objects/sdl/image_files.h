// What the image readers share (JPEG, TGA and PNG): making the bitmap a loader fills, and the
// natives of "JPEG.pkg" and "VDOCODEC.pkg", whose table is in image_packages.txt.
#pragma once

#include <cstdint>

#include "lib2d/bitmap_record.h"
#include "natives.h"
#include "plugin_kernel.h"

extern const NativeDefinition base_jpeg[];
extern const int base_jpeg_count;
extern const NativeDefinition base_vdocodec[];
extern const int base_vdocodec_count;

// With the loader's channel and file on top of the stack, pushes a new 24-bit bitmap of that size
// on the channel whose value remembers the file, and gives its fields and handle. A size refused
// or memory lacking leaves nothing pushed and `handle` 0 (the creation lines are logged). 0, or -1
// when the heap is exhausted.
int pushLoadedBitmap(Mmachine* m, int64_t width, int64_t height, lib2d::BitmapFields& out, int32_t& handle);
// Answers the pushed bitmap once it is filled, or destroys it and answers NIL.
int finishLoadedBitmap(Mmachine* m, int arity, bool filled, int32_t handle);

int _LDjpeg(Mmachine* m);
int _SAVEjpeg(Mmachine* m);
int _LDtga(Mmachine* m);
int _JComp(Mmachine* m);
int _JCompInit(Mmachine* m);
int _JDecomp(Mmachine* m);
