// The tables of "bitmap.pkg" and "listbitmap.pkg", and the rows this platform does not provide
// (they log that they are missing and answer NIL). Registered by ZELMload2D.
#include "bitmap.h"
#include "bitmap_natives.h"
#include "win.h"

namespace {

// Common body of the placeholders. It behaves like any native towards the stack, taking its
// arguments and leaving one result, so a script that calls an unsupported function goes on running
// with NIL.
int warnedPlaceholder(Mmachine* m, int arity, const char* function, int line) {
  ww->MMechostr(2, "[%s:%d] warning: %s is not defined for current platform yet.\n", "bitmap", line, function);
  // The arguments must go before NIL is pushed. With a wrong arity, values would stay on the stack
  // or the caller's own values would be taken, and what the script does next would work on the
  // wrong data.
  dropValues(m, arity);
  // The status of the push is the native's own status, so a failure to push is passed on to the
  // machine.
  return ww->MMpush(m, NIL);
}

// The function name is used twice: as the name of the native and, through #function, as the text
// in the log. __LINE__ is the line where the macro is used, so each log entry points at its own
// row in the list below rather than at this definition.
#define ZELM_BITMAP_PLACEHOLDER(function, arity) \
  int function(Mmachine* m) { return warnedPlaceholder(m, arity, #function, __LINE__); }

// Each arity has to match every table row that uses the function, because it decides how many
// values are dropped. GRCopyWinBitmap, for example, serves both _CPWbitmap and _CPWbitmap8, and
// both rows say 8. The functions live in the unnamed namespace, so only the tables in this source
// can refer to them; replacing one with a real native means removing its line here and declaring
// the new function in a header.
ZELM_BITMAP_PLACEHOLDER(_CAPTUREscreen, 6)
ZELM_BITMAP_PLACEHOLDER(_GETbitmapFromObjWin, 2)
ZELM_BITMAP_PLACEHOLDER(_GETwindowMap, 3)
ZELM_BITMAP_PLACEHOLDER(GRCopyWinBitmap, 8)
ZELM_BITMAP_PLACEHOLDER(GRDrawPoly, 8)
ZELM_BITMAP_PLACEHOLDER(GRDrawRectangleText, 9)
ZELM_BITMAP_PLACEHOLDER(GRStretchBlit, 10)
ZELM_BITMAP_PLACEHOLDER(GRdrawIcon, 6)
ZELM_BITMAP_PLACEHOLDER(GRinfoIcon, 3)
ZELM_BITMAP_PLACEHOLDER(GRCopyWindow, 8)
ZELM_BITMAP_PLACEHOLDER(GRCreateListBitmap, 3)
ZELM_BITMAP_PLACEHOLDER(GRAddBitmapList, 2)
ZELM_BITMAP_PLACEHOLDER(GRRemoveBitmapList, 2)
ZELM_BITMAP_PLACEHOLDER(GRGetBitmapListCount, 1)
ZELM_BITMAP_PLACEHOLDER(GRDestroyBitmapList, 1)

#define ROW(name, arity, type, function) \
  { name, arity, type, NATIVE_FUNCTION(function) }

}  // namespace

// Each row gives the script name, the number of arguments, the type and the function. The arity
// must agree with the type, where a tuple or a table counts as one argument: _SETbitmapBGR takes a
// bitmap and a tuple of three layers, so its arity is 2. Several names share one function when
// only the depth differs, as with _GETpixel8, _GETpixel16 and _GETpixel24, because the function
// reads the depth from the bitmap itself. The extern declaration in bitmap_natives.h is needed as
// well: without it a const table would be private to this source.
const NativeDefinition base_bitmap[] = {
    ROW("_FILLbitmap", 2, "fun [ObjBitmap I] ObjBitmap", GREmptyBuffer),
    ROW("_LDbitmap", 2, "fun [Chn P] ObjBitmap", GRLoadBitmap),
    ROW("_GETbitmapSize", 1, "fun [ObjBitmap] [I I]", GRGetBitmapSize),
    ROW("_CRbitmap", 3, "fun [Chn I I] ObjBitmap", GRCreateBitmap),
    ROW("_BLTbitmap", 4, "fun [ObjWin ObjBitmap I I] ObjWin", GRBlitBitmap),
    ROW("_DRAWrectangle", 10, "fun [ObjBitmap I I I I I I I I I] ObjBitmap", GRDrawRectangle),
    ROW("_DRAWline", 8, "fun [ObjBitmap I I I I I I I] ObjBitmap", GRDrawLine),
    ROW("_DRAWcircle", 9, "fun [ObjBitmap I I I I I I I I] ObjBitmap", GRDrawCircle),
    ROW("_DRAWtext", 7, "fun [ObjBitmap ObjFont I I I I S] ObjBitmap", GRTextOut),
    ROW("_LDbitmap8", 2, "fun [Chn P] ObjBitmap8", GRLoadBitmap8),
    ROW("_BLTbitmap8", 4, "fun [ObjWin ObjBitmap8 I I] ObjWin", GRBlitBitmap),
    ROW("_FILLbitmap8", 2, "fun [ObjBitmap8 I] ObjBitmap8", GREmptyBuffer),
    ROW("_GETbitmap8Size", 1, "fun [ObjBitmap8] [I I]", GRGetBitmapSize),
    ROW("_DRAWrectangle8", 10, "fun [ObjBitmap8 I I I I I I I I I] ObjBitmap8", GRDrawRectangle),
    ROW("_DRAWline8", 8, "fun [ObjBitmap8 I I I I I I I ] ObjBitmap8", GRDrawLine),
    ROW("_DRAWcircle8", 9, "fun [ObjBitmap8 I I I I I I I I] ObjBitmap8", GRDrawCircle),
    ROW("_DRAWtext8", 7, "fun [ObjBitmap8 ObjFont I I I I S] ObjBitmap8", GRTextOut),
    ROW("_CRbitmap8", 3, "fun [Chn I I] ObjBitmap8", GRCreateBitmap8),
    ROW("_DSbitmap8", 1, "fun [ObjBitmap8] I", GRDestroyBitmap),
    ROW("_DSbitmap", 1, "fun [ObjBitmap] I", GRDestroyBitmap),
    ROW("_GETbitmapPalette", 1, "fun [ObjBitmap8] tab I", GRGetBitmapPalette),
    ROW("_SETbitmapPalette", 2, "fun [ObjBitmap8 tab I] ObjBitmap8", GRSetBitmapPalette),
    ROW("_CPbitmap8", 9, "fun [ObjBitmap8 I I ObjBitmap8 I I I I I] ObjBitmap8", GRCopyBitmap),
    ROW("_CPbitmap", 9, "fun [ObjBitmap I I ObjBitmap8 I I I I I] ObjBitmap", GRCopyBitmap),
    ROW("_AFFbitmapPalette", 2, "fun [ObjBitmap8 tab I] ObjBitmap8", GRAffBitmapPalette),
    ROW("_GETbitmap", 1, "fun [ObjBitmap] S", GRGetBitmap),
    ROW("_GETbitmap8", 1, "fun [ObjBitmap8] S", GRGetBitmap),
    ROW("_SETbitmap", 2, "fun [ObjBitmap S] ObjBitmap", GRSetBitmap),
    ROW("_SETbitmap8", 2, "fun [ObjBitmap8 S] ObjBitmap8", GRSetBitmap),
    ROW("_SCPbitmap8", 11, "fun [ObjBitmap8 I I I I ObjBitmap8 I I I I I] ObjBitmap8", GRStretchBitmap),
    ROW("_SCPbitmap", 11, "fun [ObjBitmap I I I I ObjBitmap I I I I I] ObjBitmap", GRStretchBitmap),
    ROW("_MAPbitmap", 15, "fun [ObjBitmap I I I I I I I I ObjBitmap I I I I I] ObjBitmap", GRMapBitmap),
    ROW("_FILEbitmap", 1, "fun [ObjBitmap] S", GRFileBitmap),
    ROW("_FILEbitmap8", 1, "fun [ObjBitmap8] S", GRFileBitmap),
    ROW("_CPWbitmap", 8, "fun [ObjWin I I ObjBitmap I I I I] ObjWin", GRCopyWinBitmap),
    ROW("_CPWbitmap8", 8, "fun [ObjWin I I ObjBitmap8 I I I I] ObjWin", GRCopyWinBitmap),
    ROW("_CPbitmap16", 9, "fun [ObjBitmap I I ObjBitmap I I I I I] ObjBitmap", GRCopyBitmap),
    ROW("_GETpixel8", 3, "fun [ObjBitmap8 I I] I", GRGetPixel),
    ROW("_GETpixel16", 3, "fun [ObjBitmap I I] I", GRGetPixel),
    ROW("_DRAWpoly16", 8, "fun [ObjBitmap I tab [I I] I I I I I] ObjBitmap", GRDrawPoly),
    ROW("_PUTpixel16", 4, "fun [ObjBitmap I I I] ObjBitmap", GRPutPixel),
    ROW("_PUTpixel8", 4, "fun [ObjBitmap8 I I I] ObjBitmap8", GRPutPixel),
    ROW("_ANDbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRAndBitmap),
    ROW("_ORbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GROrBitmap),
    ROW("_XORbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRXorBitmap),
    ROW("_PLUSbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRPlusBitmap),
    ROW("_MINUSbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRMinusBitmap),
    ROW("_SPLUSbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRSPlusBitmap),
    ROW("_SMINUSbitmap", 8, "fun [ObjBitmap I I I I ObjBitmap I I] ObjBitmap", GRSMinusBitmap),
    ROW("_ANDbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRAndBitmap8),
    ROW("_ORbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GROrBitmap8),
    ROW("_XORbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRXorBitmap8),
    ROW("_PLUSbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRPlusBitmap8),
    ROW("_MINUSbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRMinusBitmap8),
    ROW("_SPLUSbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRSPlusBitmap8),
    ROW("_SMINUSbitmap8", 8, "fun [ObjBitmap8 I I I I ObjBitmap8 I I] ObjBitmap8", GRSMinusBitmap8),
    ROW("_NOTbitmap", 5, "fun [ObjBitmap I I I I] ObjBitmap", GRNotBitmap),
    ROW("_MULbitmap", 9, "fun [ObjBitmap I I I I F F F I] ObjBitmap", GRMulBitmap),
    ROW("_DRAWrectangleText", 9, "fun [ObjBitmap ObjFont I I I I I I S] ObjBitmap", GRDrawRectangleText),
    ROW("_DRAWrectangleText8", 9, "fun [ObjBitmap8 ObjFont I I I I I I S] ObjBitmap8", GRDrawRectangleText),
    ROW("_STBLTbitmap", 10, "fun [ObjWin I I I I ObjBitmap I I I I] ObjWin", GRStretchBlit),
    ROW("_STBLTbitmap8", 10, "fun [ObjWin I I I I ObjBitmap8 I I I I] ObjWin", GRStretchBlit),
    ROW("_drawIconExe", 6, "fun [S S ObjBitmap I I I] I", GRdrawIcon),
    ROW("_infoIconExe", 3, "fun [S S I] [I I]", GRinfoIcon),
    ROW("_BLTwindow", 8, "fun [ObjBitmap I I ObjWin I I I I ] ObjBitmap", GRCopyWindow),
    ROW("_SAVEbitmap", 2, "fun [ObjBitmap W] ObjBitmap", GRSaveBitmap),
    ROW("_SAVEbitmapWithMask", 3, "fun [ObjBitmap ObjBitmap8 W] ObjBitmap", GRSaveBitmapWithMask),
    ROW("_SAVEbitmapAsICO", 3, "fun [ObjBitmap ObjBitmap8 W] ObjBitmap", GRSaveBitmapAsICO),
    ROW("_DIBbitmap", 1, "fun [ObjBitmap] ObjBitmap", DIBbitmap),
    ROW("_DRAWgradient", 8, "fun [ObjBitmap I I I I I I I] ObjBitmap", _DRAWgradient),
    ROW("_BLURbitmap", 7, "fun [ObjBitmap I I I I I I] ObjBitmap", _BLURbitmap),
    ROW("_CAPTUREscreen", 6, "fun [ObjBitmap I I I I I] ObjBitmap", _CAPTUREscreen),
    ROW("_CRmaskFromBitmap", 4, "fun [Chn ObjBitmap I I] ObjBitmap8", _CRmaskFromBitmap),
    ROW("_CPbitmap24", 9, "fun [ObjBitmap I I ObjBitmap I I I I I] ObjBitmap", GRCopyBitmap),
    ROW("_DRAWpoly24", 8, "fun [ObjBitmap I tab [I I] I I I I I] ObjBitmap", GRDrawPoly),
    ROW("_GETpixel24", 3, "fun [ObjBitmap I I] I", GRGetPixel),
    ROW("_PUTpixel24", 4, "fun [ObjBitmap I I I] ObjBitmap", GRPutPixel),
    ROW("_GETbitmapBGR", 2, "fun [Chn ObjBitmap] [ObjBitmap8 ObjBitmap8 ObjBitmap8]", _GETbitmapBGR),
    ROW("_SETbitmapBGR", 2, "fun [ObjBitmap [ObjBitmap8 ObjBitmap8 ObjBitmap8]] ObjBitmap", _SETbitmapBGR),
    ROW("_STEREObitmap", 3, "fun [ObjBitmap ObjBitmap ObjBitmap] ObjBitmap", _STEREObitmap),
    ROW("_GETbitmapFromObjWin", 2, "fun [ObjBitmap ObjWin] ObjBitmap", _GETbitmapFromObjWin),
    ROW("_GETwindowMap", 3, "fun [ObjBitmap ObjWin ObjWin] ObjBitmap", _GETwindowMap),
};
// The count is worked out from the table, so it follows when rows are added or removed. It has to
// stand after the table, where the array's size is known.
const int base_bitmap_count = sizeof base_bitmap / sizeof base_bitmap[0];
// The expected number of rows is fixed on purpose: dropping or adding one stops the build until
// this number is changed too, so a row cannot get lost unnoticed.
static_assert(sizeof base_bitmap / sizeof base_bitmap[0] == 82, "the rows of bitmap.pkg");

// All rows lead to placeholders, so the names exist for scripts but each call logs a warning and
// answers NIL. That holds for _DSbitmapList too: its type promises an integer, yet the answer is
// NIL and not 0.
const NativeDefinition base_listbitmap[] = {
    ROW("_CRbitmapList", 3, "fun [Chn I I] ObjBitmapList", GRCreateListBitmap),
    ROW("_ADDbitmapList", 2, "fun [ObjBitmapList ObjBitmap] BitmapIndex", GRAddBitmapList),
    ROW("_DELbitmapFromList", 2, "fun [ObjBitmapList BitmapIndex] ObjBitmapList", GRRemoveBitmapList),
    ROW("_GETbitmapListCount", 1, "fun [ObjBitmapList] I", GRGetBitmapListCount),
    ROW("_DSbitmapList", 1, "fun [ObjBitmapList] I", GRDestroyBitmapList),
};
// Derived from the table in the same way as the count above, but with no fixed number to compare
// it with, so a lost row would not stop the build here.
const int base_listbitmap_count = sizeof base_listbitmap / sizeof base_listbitmap[0];
