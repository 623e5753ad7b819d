// The tables of the image packages: "AlphaBitmap.pkg-1.1". Registered by ZELMload2D.
#include "alpha_bitmap.h"

namespace {

// Builds one native's entry; NATIVE_FUNCTION wraps the function, so rows name it bare.
#define ROW(name, arity, type, function) \
  { name, arity, type, NATIVE_FUNCTION(function) }

}  // namespace

// The first entry declares the type AlphaBitmap that the signatures below use. In each other row
// the arity must equal the number of types between the outer brackets of its arguments:
// _CPalphaBitmap has 8, from ObjBitmap to the last I. A native's arity and signature therefore
// change together.
const NativeDefinition base_abmp[] = {
    {"AlphaBitmap", NATIVE_TYPE, nullptr, 0},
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
// Taken from the array, so an added row is counted by itself; the type's entry counts too.
const int base_abmp_count = sizeof base_abmp / sizeof base_abmp[0];
