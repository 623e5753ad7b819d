// The tables of the image packages: "VDOCODEC.pkg", "AlphaBitmap.pkg-1.1" and "JPEG.pkg".
// Registered by ZELMload2D.
#include "alpha_bitmap.h"
#include "image_files.h"

namespace {

#define ROW(name, arity, type, function) \
  { name, arity, type, NATIVE_FUNCTION(function) }

}  // namespace

const NativeDefinition base_vdocodec[] = {
    ROW("_JComp", 3, "fun [S I I] S", _JComp),
    ROW("_JCompInit", 1, "fun [I] I", _JCompInit),
    ROW("_JDecomp", 4, "fun [S I I I] S", _JDecomp),
};
const int base_vdocodec_count = sizeof base_vdocodec / sizeof base_vdocodec[0];

const NativeDefinition base_abmp[] = {
    {"AlphaBitmap", NATIVE_TYPE, nullptr, 0},
    ROW("_LDalphaBitmap", 2, "fun [Chn P] AlphaBitmap", _LDalphaBitmap),
    ROW("_CRalphaBitmap", 5, "fun [Chn ObjBitmap ObjBitmap8 I I] AlphaBitmap", _CRalphaBitmap),
    ROW("_DSalphaBitmap", 1, "fun [AlphaBitmap] I", _DSalphaBitmap),
    ROW("_CPalphaBitmap", 8, "fun [ObjBitmap I I AlphaBitmap I I I I] ObjBitmap", _CPalphaBitmap),
    ROW("_SCPalphaBitmap", 10, "fun [ObjBitmap I I I I AlphaBitmap I I I I] ObjBitmap", _SCPalphaBitmap),
    ROW("_MGalphaBitmap", 8, "fun [AlphaBitmap I I AlphaBitmap I I I I] AlphaBitmap", _MGalphaBitmap),
    ROW("_SMGalphaBitmap", 10, "fun [AlphaBitmap I I I I AlphaBitmap I I I I] AlphaBitmap", _SMGalphaBitmap),
    ROW("_GETalphaBitmaps", 1, "fun [AlphaBitmap] [ObjBitmap ObjBitmap8]", _GETalphaBitmaps),
    ROW("_GETalphaBitmapSize", 1, "fun [AlphaBitmap] [I I]", _GETalphaBitmapSize),
    ROW("_GETalphaBitmapBackground", 1, "fun [AlphaBitmap] I", _GETalphaBitmapBackground),
    ROW("_GETalphaBitmapTransparency", 1, "fun [AlphaBitmap] I", _GETalphaBitmapTransparency),
    ROW("_SETalphaBitmapBackground", 2, "fun [AlphaBitmap I] I", _SETalphaBitmapBackground),
    ROW("_SETalphaBitmapTransparency", 2, "fun [AlphaBitmap I] I", _SETalphaBitmapTransparency),
};
const int base_abmp_count = sizeof base_abmp / sizeof base_abmp[0];

const NativeDefinition base_jpeg[] = {
    ROW("_LDjpeg", 2, "fun [Chn P] ObjBitmap", _LDjpeg),
    ROW("_SAVEjpeg", 3, "fun [ObjBitmap W I] I", _SAVEjpeg),
    ROW("_LDtga", 2, "fun [Chn P] ObjBitmap", _LDtga),
};
const int base_jpeg_count = sizeof base_jpeg / sizeof base_jpeg[0];
