// The bitmap toolkit's loader, LoadZerireZareDad, and the table of the package "ZerireZaredadEngine"
// in the package's order.
#include "bitmap_natives.h"
#include "toolkits.h"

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
