// The matrix objects "ObjBTMat": 4-channel copies of alpha bitmaps owned by the plugin, their destroy
// callback and the natives that make, destroy and hand out their memory.
#include <memory>

#include "bitmap_natives.h"
#include "image_args.h"
#include "mm_pointer.h"
#include "pixel_regions.h"

// Lets scripts keep a bitmap with its alpha as one matrix and read its memory as a buffer. CRBTmat
// builds the matrix and passes its ownership to a VM object; the buffer natives hand out memory
// that still belongs to the matrix, so destroyCVMat withdraws those regions before it frees the
// pixels.
int SObjBTMat = -1;

int destroyCVMat(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyCVMat", 0, [&] {
    if (auto* matrix = zelm::objectOf<cv::Mat>(m, value)) {
      // This has to come before the delete, since the regions are looked up by the matrix's data
      // address.
      zelm::releasePixelRegionsAt(matrix->data);
      delete matrix;
    }
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ObjBTMat destroyed.\n");
    return 0;
  });
}

int CRBTmat(Mmachine* m) {
  return bt::guardNative(m, "_CRBTmat", 2, [&] {
    int32_t alphaBitmap = ww->MMpull(m);
    ImageArg image;
    if (ww->MMget(m, 0) == NIL || !readAlphaBitmapArg(m, alphaBitmap, image)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    auto matrix = std::make_unique<cv::Mat>();
    ConversionTools::ZelmBitmapToMatRGBA(&image.colour, &image.alpha, *matrix);
    if (matrix->empty()) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (MMpushPointer(m, matrix.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    auto handle = reinterpret_cast<intptr_t>(matrix.get());
    int k = ww->OBJcreate(m, SObjBTMat, handle, -1, 0);
    // Once the registry holds the handle, destroyCVMat will delete the matrix, so ownership is
    // given up even if the create reported a failure.
    if (k == 0 || ww->OBJfindTH(m, SObjBTMat, handle) >= 0) matrix.release();
    return k;
  });
}

int DSBTmat(Mmachine* m) {
  return bt::guardNative(m, "_DSBTmat", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    if (!zelm::objectOf<cv::Mat>(m, object)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ww->OBJdelTM(m, SObjBTMat, object);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

namespace {

// Stack: the matrix object. `withLayout` adds columns, rows and channels + 128 (packed rows).
int matrixBuffer(Mmachine* m, const char* name, bool withLayout) {
  return bt::guardNative(m, name, 1, [&] {
    auto* matrix = zelm::objectOf<cv::Mat>(m, ww->MMget(m, 0));
    if (!matrix || matrix->empty()) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // A matrix of 640 by 480 gives {640, 480, 132} and a buffer of 640 * 480 * 4 = 1228800 bytes.
    const int32_t layout[] = {matrix->cols, matrix->rows, matrix->channels() + 128};
    return answerObjBuff(m, matrix->data, matrix->total() * matrix->elemSize(), layout, withLayout ? 3 : 0);
  });
}

}  // namespace

int BTGETmatBuffer(Mmachine* m) { return matrixBuffer(m, "_BTGETmatBuffer", false); }

int BTGETmatBufferEx(Mmachine* m) { return matrixBuffer(m, "_BTGETmatBufferEx", true); }
