// The bitmap toolkit's loader, LoadZerireZareDad, and the table of the package "ZerireZaredadEngine"
// in the package's order.
#include "bitmap_natives.h"
#include "text_layout.h"
#include "toolkits.h"

// Describes the package to the VM as one array and registers it in one step. A function row gives
// the script name, the argument count, the signature and the native; a tuple counts as one
// argument, so [ObjBitmap ObjBTFont [I I] I I S] makes 6, and count and signature must change
// together. The 24-bit and 8-bit rows of an operation share one native and differ in name and
// signature. The loader first obtains the type numbers of the two object types, then passes the
// array and its row count on.
const NativeDefinition zerireZaredadEngine[] = {
    {"_BTGETbitmapBuffer", 1, "fun [ObjBitmap] ObjBuff", NATIVE_FUNCTION(BTGETbitmapBuffer)},
    {"_BTGETbitmapBuffer8", 1, "fun [ObjBitmap8] ObjBuff", NATIVE_FUNCTION(BTGETbitmapBuffer)},
    {"_BTGETbitmapBufferExt", 1, "fun [ObjBitmap] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETbitmapBufferExt)},
    {"_BTGETbitmapBuffer8Ext", 1, "fun [ObjBitmap8] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETbitmapBufferExt)},
    {"ObjBTMat", NATIVE_TYPE, nullptr, 0},
    {"_CRBTmat", 2, "fun [Chn AlphaBitmap] ObjBTMat", NATIVE_FUNCTION(CRBTmat)},
    {"_DSBTmat", 1, "fun [ObjBTMat] I", NATIVE_FUNCTION(DSBTmat)},
    {"_BTGETmatBuffer", 1, "fun [ObjBTMat] ObjBuff", NATIVE_FUNCTION(BTGETmatBuffer)},
    {"_BTGETmatBufferEx", 1, "fun [ObjBTMat] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETmatBufferEx)},
    {"ObjBTFont", NATIVE_TYPE, nullptr, 0},
    {"_CRBTfont", 5, "fun [Chn S I I F] ObjBTFont", NATIVE_FUNCTION(CRBTfont)},
    {"_CRBTfontFromFile", 5, "fun [Chn P I I F] ObjBTFont", NATIVE_FUNCTION(CRBTfontFromFile)},
    {"_DSBTfont", 1, "fun [ObjBTFont] I", NATIVE_FUNCTION(DSBTfont)},
    {"BT_FONT_BOLD", NATIVE_CONSTANT, "I", ITOO(BT_FONT_BOLD)},
    {"BT_FONT_ITALIC", NATIVE_CONSTANT, "I", ITOO(BT_FONT_ITALIC)},
    {"BT_FONT_ANTIALIAS", NATIVE_CONSTANT, "I", ITOO(BT_FONT_ANTIALIAS)},
    {"BT_FONT_FILLED", NATIVE_CONSTANT, "I", ITOO(BT_FONT_FILLED)},
    {"BT_FONT_HOLLOW", NATIVE_CONSTANT, "I", ITOO(BT_FONT_HOLLOW)},
    {"BT_FONT_SANS", NATIVE_CONSTANT, "I", ITOO(BT_FONT_SANS)},
    {"BT_FONT_SERIF", NATIVE_CONSTANT, "I", ITOO(BT_FONT_SERIF)},
    {"BT_FONT_SCRIPT", NATIVE_CONSTANT, "I", ITOO(BT_FONT_SCRIPT)},
    {"BT_TEXT_HORIZ_MASK", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_HORIZ_MASK)},
    {"BT_TEXT_HORIZ_LEFT", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_HORIZ_LEFT)},
    {"BT_TEXT_HORIZ_RIGHT", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_HORIZ_RIGHT)},
    {"BT_TEXT_HORIZ_CENTERED", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_HORIZ_CENTERED)},
    {"BT_TEXT_HORIZ_JUSTIFIED", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_HORIZ_JUSTIFIED)},
    {"BT_TEXT_VERT_MASK", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_VERT_MASK)},
    {"BT_TEXT_VERT_TOP", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_VERT_TOP)},
    {"BT_TEXT_VERT_CENTER", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_VERT_CENTER)},
    {"BT_TEXT_VERT_BOTTOM", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_VERT_BOTTOM)},
    {"BT_TEXT_WORD_WRAP", NATIVE_CONSTANT, "I", ITOO(BT_TEXT_WORD_WRAP)},
    {"_BTDRAWtextBitmap", 6, "fun [ObjBitmap ObjBTFont [I I] I I S] ObjBitmap", NATIVE_FUNCTION(BTDRAWtextBitmap)},
    {"_BTDRAWtextBitmap8", 6, "fun [ObjBitmap8 ObjBTFont [I I] I I S] ObjBitmap8", NATIVE_FUNCTION(BTDRAWtextBitmap)},
    {"_BTDRAWtextAreaBitmap", 7, "fun [ObjBitmap ObjBTFont [I I I I] [I I] I I S] ObjBitmap",
     NATIVE_FUNCTION(BTDRAWtextAreaBitmap)},
    {"_BTDRAWtextAreaBitmap8", 7, "fun [ObjBitmap8 ObjBTFont [I I I I] [I I] I I S] ObjBitmap8",
     NATIVE_FUNCTION(BTDRAWtextAreaBitmap)},
    {"_BTDRAWtextAlphaBitmap", 7, "fun [AlphaBitmap ObjBTFont [I I] I I I S] AlphaBitmap",
     NATIVE_FUNCTION(BTDRAWtextAlphaBitmap)},
    {"_BTDRAWtextAreaAlphaBitmap", 8, "fun [AlphaBitmap ObjBTFont [I I I I] [I I] I I I S] AlphaBitmap",
     NATIVE_FUNCTION(BTDRAWtextAreaAlphaBitmap)},
    {"_BTGETtextSize", 2, "fun [ObjBTFont S] [I I]", NATIVE_FUNCTION(BTGETtextSize)},
    {"_BTGETtextAreaHeight", 4, "fun [ObjBTFont S I I] I", NATIVE_FUNCTION(BTGETtextAreaHeight)},
};
// Counted here because the header declares the array without a bound, so sizeof cannot be applied
// to it elsewhere. A row added above is counted without further change.
const size_t zerireZaredadEngineRowCount = sizeof zerireZaredadEngine / sizeof zerireZaredadEngine[0];

int LoadZerireZareDad(Mmachine* m) {
  logToolkitLoading("ZerireZaredad");
  // Each type is registered with its destroy callback. The numbers are kept in the globals that
  // the header shares with the other sources.
  SObjBTFont = ww->OBJregister(0, 0, destroyCVFont, "ObjBTFont");
  SObjBTMat = ww->OBJregister(0, 0, destroyCVMat, "ObjBTMat");
  // The package goes in after both types, so that on the first load its natives become available
  // when SObjBTFont and SObjBTMat no longer hold -1.
  int k =
      ww->PKhardpak2(m, "ZerireZaredadEngine", static_cast<int32_t>(zerireZaredadEngineRowCount), zerireZaredadEngine);
  logToolkitLoaded();
  // The answer of PKhardpak2 is passed on unchanged, so a failed registration reaches the caller;
  // the line logged just before does not depend on it.
  return k;
}
