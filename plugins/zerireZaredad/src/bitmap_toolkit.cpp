// The bitmap toolkit's loader, LoadZerireZareDad, and the table of the package "ZerireZaredadEngine"
// in the package's order.
#include "bitmap_natives.h"
#include "image_natives.h"
#include "toolkits.h"

const NativeDefinition zerireZaredadEngine[] = {
    {"_BTBLURbitmap", 3, "fun [ObjBitmap I I] ObjBitmap", NATIVE_FUNCTION(BTBLURbitmap)},
    {"_BTBLURbitmap8", 3, "fun [ObjBitmap8 I I] ObjBitmap8", NATIVE_FUNCTION(BTBLURbitmap)},
    {"_BTBLURbitmapBuffer", 6, "fun [ObjBuff I I I I I] ObjBuff", NATIVE_FUNCTION(BTBLURbitmapBuffer)},
    {"_BTFILTERbitmap", 2, "fun [ObjBitmap tab tab F] ObjBitmap", NATIVE_FUNCTION(BTFILTERbitmap)},
    {"_BTFILTERbitmap8", 2, "fun [ObjBitmap8 tab tab F] ObjBitmap8", NATIVE_FUNCTION(BTFILTERbitmap)},
    {"_BTFILTERbitmapBuffer", 5, "fun [ObjBuff I I I tab tab F] ObjBuff", NATIVE_FUNCTION(BTFILTERbitmapBuffer)},
    {"_BTBRIGHTNESSbitmap", 3, "fun [ObjBitmap F F] ObjBitmap", NATIVE_FUNCTION(BTBRIGHTNESSbitmap)},
    {"_BTBRIGHTNESSbitmap8", 3, "fun [ObjBitmap8 F F] ObjBitmap8", NATIVE_FUNCTION(BTBRIGHTNESSbitmap)},
    {"_BTBRIGHTNESSbitmapBuffer", 6, "fun [ObjBuff I I I F F] ObjBuff", NATIVE_FUNCTION(BTBRIGHTNESSbitmapBuffer)},
    {"_BTGRAYSCALEbitmap", 1, "fun [ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BTGRAYSCALEbitmap)},
    {"_BTGRAYSCALEbitmapBuffer", 4, "fun [ObjBuff I I I] ObjBuff", NATIVE_FUNCTION(BTGRAYSCALEbitmapBuffer)},
    {"_BTLAPLACEbitmap", 3, "fun [ObjBitmap I I] ObjBitmap", NATIVE_FUNCTION(BTLAPLACEbitmap)},
    {"_BTLAPLACEbitmap8", 3, "fun [ObjBitmap8 I I] ObjBitmap8", NATIVE_FUNCTION(BTLAPLACEbitmap)},
    {"_BTLAPLACEbitmapBuffer", 6, "fun [ObjBuff I I I I I] ObjBuff", NATIVE_FUNCTION(BTLAPLACEbitmapBuffer)},
    {"_BTFLIPbitmap", 1, "fun [ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BTFLIPbitmap)},
    {"_BTFLIPbitmap8", 1, "fun [ObjBitmap8] ObjBitmap8", NATIVE_FUNCTION(BTFLIPbitmap)},
    {"_BTFLIPbuffer", 4, "fun [ObjBuff I I I] ObjBuff", NATIVE_FUNCTION(BTFLIPbuffer)},
    {"_BTINVERTbitmap", 1, "fun [ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BTINVERTbitmap)},
    {"_BTINVERTbitmap8", 1, "fun [ObjBitmap8] ObjBitmap8", NATIVE_FUNCTION(BTINVERTbitmap)},
    {"_BTINVERTbuffer", 4, "fun [ObjBuff I I I] ObjBuff", NATIVE_FUNCTION(BTINVERTbuffer)},
    {"_BTNORMALbitmap", 4, "fun [ObjBitmap F F F] ObjBitmap", NATIVE_FUNCTION(BTNORMALbitmap)},
    {"_BTNORMALbitmapBuffer", 7, "fun [ObjBuff I I I F F F] ObjBuff", NATIVE_FUNCTION(BTNORMALbitmapBuffer)},
    {"_BTDRAWcircle", 7, "fun [ObjBitmap [I I] I I I I I] ObjBitmap", NATIVE_FUNCTION(BTDRAWcircle)},
    {"_BTDRAWcircle8", 7, "fun [ObjBitmap8 [I I] I I I I I] ObjBitmap8", NATIVE_FUNCTION(BTDRAWcircle)},
    {"_BTDRAWcircleBuffer", 10, "fun [ObjBuff I I I [I I] I I I I I] ObjBuff", NATIVE_FUNCTION(BTDRAWcircleBuffer)},
    {"_BTDRAWrect", 6, "fun [ObjBitmap [I I I I] I I I I] ObjBitmap", NATIVE_FUNCTION(BTDRAWrect)},
    {"_BTDRAWrect8", 6, "fun [ObjBitmap8 [I I I I] I I I I] ObjBitmap8", NATIVE_FUNCTION(BTDRAWrect)},
    {"_BTDRAWrectBuffer", 9, "fun [ObjBuff I I I [I I I I] I I I I] ObjBuff", NATIVE_FUNCTION(BTDRAWrectBuffer)},
    {"_BTDRAWline", 5, "fun [ObjBitmap [I I] [I I] I I] ObjBitmap", NATIVE_FUNCTION(BTDRAWline)},
    {"_BTDRAWline8", 5, "fun [ObjBitmap8 [I I] [I I] I I] ObjBitmap8", NATIVE_FUNCTION(BTDRAWline)},
    {"_BTDRAWlineBuffer", 8, "fun [ObjBuff I I I [I I] [I I] I I] ObjBuff", NATIVE_FUNCTION(BTDRAWlineBuffer)},
    {"_BTDRAWpath", 4, "fun [ObjBitmap [[I I] r1] I I] ObjBitmap", NATIVE_FUNCTION(BTDRAWpath)},
    {"_BTDRAWpath8", 4, "fun [ObjBitmap8 [[I I] r1] I I] ObjBitmap8", NATIVE_FUNCTION(BTDRAWpath)},
    {"_BTDRAWpathBuffer", 7, "fun [ObjBuff I I I [[I I] r1] I I] ObjBuff", NATIVE_FUNCTION(BTDRAWpathBuffer)},
    {"_BTDRAWfloodFill", 3, "fun [ObjBitmap [I I] I] ObjBitmap", NATIVE_FUNCTION(BTDRAWfloodFill)},
    {"_BTDRAWfloodFill8", 3, "fun [ObjBitmap8 [I I] I] ObjBitmap8", NATIVE_FUNCTION(BTDRAWfloodFill)},
    {"_BTDRAWfloodFillBuffer", 6, "fun [ObjBuff I I I [I I] I] ObjBuff", NATIVE_FUNCTION(BTDRAWfloodFillBuffer)},
    {"_BTCompBitmap", 2, "fun [ObjBitmap I] S", NATIVE_FUNCTION(BTCompBitmap)},
    {"_BTCompBitmapBuffer", 5, "fun [ObjBuff I I I I] S", NATIVE_FUNCTION(BTCompBitmapBuffer)},
    {"_BTUnCompBitmap", 2, "fun [S ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BTUnCompBitmap)},
    {"_BTMOTIONdetect", 4, "fun [ObjBitmap ObjBitmap I I] I", NATIVE_FUNCTION(BTMOTIONdetect)},
    {"_BTMOTIONdetectBuffer", 10, "fun [ObjBuff I I I ObjBuff I I I I I] I", NATIVE_FUNCTION(BTMOTIONdetectBuffer)},
    {"_BTSCALEbitmap", 3, "fun [ObjBitmap ObjBitmap I] ObjBitmap", NATIVE_FUNCTION(BTSCALEbitmap)},
    {"_BTSCALEalphaBitmap", 3, "fun [AlphaBitmap AlphaBitmap I] AlphaBitmap", NATIVE_FUNCTION(BTSCALEalphaBitmap)},
    {"_BTSCALEbitmap8", 3, "fun [ObjBitmap8 ObjBitmap8 I] ObjBitmap8", NATIVE_FUNCTION(BTSCALEbitmap)},
    {"_BTSCALEbitmapBuffer", 9, "fun [ObjBuff I I I ObjBuff I I I I] ObjBuff", NATIVE_FUNCTION(BTSCALEbitmapBuffer)},
    {"_BTSAVEbitmap", 2, "fun [ObjBitmap W] P", NATIVE_FUNCTION(BTSAVEbitmap)},
    {"_BTSAVEbitmap8", 2, "fun [ObjBitmap8 W] P", NATIVE_FUNCTION(BTSAVEbitmap)},
    {"_BTSAVEalphaBitmap", 2, "fun [AlphaBitmap W] P", NATIVE_FUNCTION(BTSAVEalphaBitmap)},
    {"_BTLOADbitmap", 2, "fun [Chn P] ObjBitmap", NATIVE_FUNCTION(BTLOADbitmap)},
    {"_BTBLENDbitmaps", 5, "fun [ObjBitmap [I I I I] ObjBitmap [I I I I] F] ObjBitmap",
     NATIVE_FUNCTION(BTBLENDbitmaps)},
    {"_BTBLENDbitmaps8", 5, "fun [ObjBitmap8 [I I I I] ObjBitmap8 [I I I I] F] ObjBitmap8",
     NATIVE_FUNCTION(BTBLENDbitmaps)},
    {"_BTBLENDalphaBitmaps", 5, "fun [AlphaBitmap [I I I I] AlphaBitmap [I I I I] F] AlphaBitmap",
     NATIVE_FUNCTION(BTBLENDalphaBitmaps)},
    {"_BTBLENDbitmapsBuffer", 11, "fun [ObjBuff I I I [I I I I] ObjBuff I I I [I I I I] F] ObjBuff",
     NATIVE_FUNCTION(BTBLENDbitmapsBuffer)},
    {"_BTBLENDalphaBitmapsBuffer", 12, "fun [ObjBuff I I I [I I I I] ObjBuff I I I [I I I I] ObjBuff F] ObjBuff",
     NATIVE_FUNCTION(BTBLENDalphaBitmapsBuffer)},
    {"_BTCPbitmapRect", 4, "fun [ObjBitmap [I I I I] ObjBitmap [I I I I]] ObjBitmap", NATIVE_FUNCTION(BTCPbitmapRect)},
    {"_BTCPbitmapRect8", 4, "fun [ObjBitmap8 [I I I I] ObjBitmap8 [I I I I]] ObjBitmap8",
     NATIVE_FUNCTION(BTCPbitmapRect)},
    {"_BTCPalphaBitmapRect", 4, "fun [AlphaBitmap [I I I I] AlphaBitmap [I I I I]] AlphaBitmap",
     NATIVE_FUNCTION(BTCPalphaBitmapRect)},
    {"_BTCPbitmapBufferRect", 10, "fun [ObjBuff I I I [I I I I] ObjBuff I I I [I I I I]] ObjBuff",
     NATIVE_FUNCTION(BTCPbitmapBufferRect)},
    {"_BTGETbitmapBuffer", 1, "fun [ObjBitmap] ObjBuff", NATIVE_FUNCTION(BTGETbitmapBuffer)},
    {"_BTGETbitmapBuffer8", 1, "fun [ObjBitmap8] ObjBuff", NATIVE_FUNCTION(BTGETbitmapBuffer)},
    {"_BTGETbitmapBufferExt", 1, "fun [ObjBitmap] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETbitmapBufferExt)},
    {"_BTGETbitmapBuffer8Ext", 1, "fun [ObjBitmap8] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETbitmapBufferExt)},
    {"ObjBTMat", NATIVE_TYPE, nullptr, 0},
    {"_CRBTmat", 2, "fun [Chn AlphaBitmap] ObjBTMat", NATIVE_FUNCTION(CRBTmat)},
    {"_DSBTmat", 1, "fun [ObjBTMat] I", NATIVE_FUNCTION(DSBTmat)},
    {"_BTGETmatBuffer", 1, "fun [ObjBTMat] ObjBuff", NATIVE_FUNCTION(BTGETmatBuffer)},
    {"_BTGETmatBufferEx", 1, "fun [ObjBTMat] [ObjBuff I I I]", NATIVE_FUNCTION(BTGETmatBufferEx)},
};
const size_t zerireZaredadEngineRowCount = sizeof zerireZaredadEngine / sizeof zerireZaredadEngine[0];

int LoadZerireZareDad(Mmachine* m) {
  logToolkitLoading("ZerireZaredad");
  SObjBTMat = ww->OBJregister(0, 0, destroyCVMat, "ObjBTMat");
  int k =
      ww->PKhardpak2(m, "ZerireZaredadEngine", static_cast<int32_t>(zerireZaredadEngineRowCount), zerireZaredadEngine);
  logToolkitLoaded();
  return k;
}
