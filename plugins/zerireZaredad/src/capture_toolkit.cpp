// The capture toolkit's loader, LoadCaptureToolkit, its object type, and the natives of the package
// "CaptureToolkitEngine.pkg-1.0" in the package's order.
#include <memory>

#include "camera_input.h"
#include "capture_natives.h"
#include "image_args.h"
#include "mm_pointer.h"
#include "toolkits.h"
#include "value_builders.h"

// Gives scripts a camera as a VM object whose value is a pointer to the C++ camera. The loader
// must run first, because registration supplies the type number that creating and destroying
// objects rely on. Each native reads its arguments from the VM stack, last argument on top, and on
// its normal paths leaves one result in their place, with NIL standing for a missing capture or an
// unusable argument. Natives that need pixels take the camera's newest frame, which uses it up for
// the others.
int OBJCAPTUREZELM = -1;

// Runs when the VM gives up the capture object. Deleting the camera waits for a read in progress;
// the stored pointer is then cleared, so that a script still holding the capture gets NIL from the
// natives instead of reaching freed memory.
int destroyCaptureObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyCaptureObj", 0, [&] {
    delete zelm::objectOf<CameraInputOpenCV>(m, value);
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ObjCapture destroyed.\n");
    return 0;
  });
}

bool blitFrame(const cv::Mat& frame, const ObjBitmap& bitmap) {
  // Neither path below converts formats: a 3-channel frame fits only a bitmap of 3 bytes per
  // pixel, and samples must be 8 bits wide.
  if (frame.channels() != bitmap.bytesPerPixel || frame.depth() != CV_8U) return false;
  if (frame.cols == bitmap.width && frame.rows == bitmap.height) {
    ConversionTools::MatToZelmBitmapRGB(frame, &bitmap);
    return true;
  }
  // Scaled straight into the bitmap's rows (their padding untouched), which saves a copy per frame.
  cv::Mat view = ConversionTools::ZelmBitmapToMat(&bitmap);
  if (view.empty()) return false;
  // OpenCV's resize keeps the destination's memory only if its size and type already fit;
  // otherwise it allocates a new matrix and the bitmap would stay unchanged. Hence the size comes
  // from the view, and channels and depth are checked above.
  cv::resize(frame, view, view.size(), 0, 0, cv::INTER_LINEAR);
  return true;
}

namespace {

// Null once the capture has been destroyed; the natives test for that before they use the camera.
CameraInputOpenCV* cameraOf(Mmachine* m, int32_t value) { return zelm::objectOf<CameraInputOpenCV>(m, value); }

// Replaces the `arity` arguments by `value`.
int leave(Mmachine* m, int arity, int32_t value) {
  // Raising the stack position by arity - 1 drops all but the deepest argument, whose slot then
  // takes the result. With three arguments the position moves by 2; with one it stays.
  ww->MMsetPP(m, ww->MMgetPP(m) + arity - 1);
  ww->MMset(m, 0, value);
  return 0;
}

// The newest frame of the camera, empty when there is none or taking it failed.
cv::Mat newestFrame(CameraInputOpenCV* camera) {
  try {
    // Throws when the camera is not open. The callers treat that like having no new frame and
    // answer NIL.
    return camera->UpdateImage();
  } catch (const std::exception&) {
    return cv::Mat();
  }
}

int CRcapture(Mmachine* m) {
  return bt::guardNative(m, "_CRcapture", 2, [&] {
    // Pulling the index leaves the channel on top, in the slot that takes NIL on failure or that
    // OBJcreate works on.
    int32_t index = ww->MMpull(m);
    // NIL and negative numbers select device 0, so -5 opens the same camera as 0.
    int device = index == NIL || OTOI(index) < 0 ? 0 : OTOI(index);
    // The unique_ptr owns the camera until a VM object does, so every early return below deletes
    // it.
    auto camera = std::make_unique<CameraInputOpenCV>(device);
    if (!camera->Initialize()) {
      ww->MMechostr(16, "Failed to open device\n");
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (MMpushPointer(m, camera.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    auto handle = reinterpret_cast<intptr_t>(camera.get());
    int k = ww->OBJcreate(m, OBJCAPTUREZELM, handle, -1, 0);
    // OBJcreate can report an error although the object was registered. The lookup by handle tells
    // the cases apart: a registered object deletes the camera itself, so ownership must be given
    // up here, or it would be deleted twice. If no object exists, the unique_ptr cleans up.
    if (k == 0 || ww->OBJfindTH(m, OBJCAPTUREZELM, handle) >= 0) camera.release();
    return k;
  });
}

int DScapture(Mmachine* m) {
  return bt::guardNative(m, "_DScapture", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    // A NIL capture stays on the stack as the answer.
    if (object == NIL) return 0;
    // Leads to destroyCaptureObj. A second call on the same capture also answers 0, without
    // destroying anything again.
    ww->OBJdelTM(m, OBJCAPTUREZELM, object);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

int BLTcapture(Mmachine* m) {
  return bt::guardNative(m, "_BLTcapture", 2, [&] {
    int32_t bitmap = ww->MMget(m, 0);
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 1));
    if (bitmap == NIL || !camera) return leave(m, 2, NIL);
    // Taken before the bitmap is examined, so the frame is used up even when the bitmap turns out
    // to be unusable and the answer is NIL.
    cv::Mat frame = newestFrame(camera);
    ImageArg image;
    if (frame.empty() || !readBitmapArg(m, bitmap, image) || !blitFrame(frame, image.colour)) return leave(m, 2, NIL);
    return leave(m, 2, bitmap);
  });
}

// Stack: the capture. `withLayout` adds columns, rows and channels + 128 (packed rows).
int frameBuffer(Mmachine* m, const char* name, bool withLayout) {
  return bt::guardNative(m, name, 1, [&] {
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 0));
    cv::Mat frame = camera ? newestFrame(camera) : cv::Mat();
    if (frame.empty()) return leave(m, 1, NIL);
    // A 640 × 480 frame of three channels gives 640, 480 and 131.
    const int32_t layout[] = {frame.cols, frame.rows, frame.channels() + 128};
    // The buffer refers to the frame's own memory, so a later frame of the same size shows through
    // it. The byte count assumes rows without padding: 640 × 480 × 3 is 921600.
    return answerObjBuff(m, frame.data, frame.total() * frame.elemSize(), layout, withLayout ? 3 : 0);
  });
}

int GETcaptureBuffer(Mmachine* m) { return frameBuffer(m, "_GETcaptureBuffer", false); }

int GETcaptureBufferExt(Mmachine* m) { return frameBuffer(m, "_GETcaptureBufferExt", true); }

int GETcaptureDeviceList(Mmachine* m) {
  return bt::guardNative(m, "_GETcaptureDeviceList", 0, [&] {
    std::vector<std::string> names = ICameraInput::GetDevicesList();
    // No device gives NIL instead of a list; -1 reports that even this push failed.
    if (names.empty()) return ww->MMpush(m, NIL) ? -1 : 0;
    return zelm::pushList(m, names.size(), [&](size_t i) { return zelm::pushString(m, names[i]); });
  });
}

// The natives of a capture and one integer that answer 1 once `apply` took the integer.
template <typename Apply>
int withFlag(Mmachine* m, const char* name, Apply&& apply) {
  return bt::guardNative(m, name, 2, [&] {
    int32_t value = ww->MMget(m, 0);
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 1));
    // Tested before `apply` runs, so a refused call leaves the camera as it was.
    if (!camera || value == NIL) return leave(m, 2, NIL);
    apply(camera, OTOI(value));
    return leave(m, 2, ITOO(1));
  });
}

int SETcaptureMirror(Mmachine* m) {
  // Only 1 turns mirroring on. Any other integer, 2 included, turns it off, and the native still
  // answers 1.
  return withFlag(m, "_SETcaptureMirror", [](CameraInputOpenCV* c, int32_t v) { c->SetMirrorMode(v == 1); });
}

int SETcaptureTorchState(Mmachine* m) {
  return withFlag(m, "_SETcaptureTorchState", [](CameraInputOpenCV* c, int32_t v) { c->SetTorchState(v == 1); });
}

// The natives of a capture and two integers, answering 1 once `apply` took them.
template <typename Apply>
int withPair(Mmachine* m, const char* name, Apply&& apply) {
  return bt::guardNative(m, name, 3, [&] {
    // The last argument is on top, so the pair is read in reverse and handed to `apply` in the
    // script's order, such as width before height.
    int32_t second = ww->MMget(m, 0);
    int32_t first = ww->MMget(m, 1);
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 2));
    if (!camera || first == NIL || second == NIL) return leave(m, 3, NIL);
    apply(camera, OTOI(first), OTOI(second));
    return leave(m, 3, ITOO(1));
  });
}

int SETcaptureSize(Mmachine* m) {
  return withPair(m, "_SETcaptureSize", [](CameraInputOpenCV* c, int32_t w, int32_t h) { c->SetSize(w, h); });
}

int SETcaptureFocusPoint(Mmachine* m) {
  // The result of SetFocusPoint is not passed on: an answer of 1 means that the arguments were
  // accepted, not that the camera focused.
  return withPair(m, "_SETcaptureFocusPoint", [](CameraInputOpenCV* c, int32_t x, int32_t y) { c->SetFocusPoint(x, y); });
}

int GETcaptureSize(Mmachine* m) {
  return bt::guardNative(m, "_GETcaptureSize", 1, [&] {
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 0));
    if (!camera) return leave(m, 1, NIL);
    // Remembered because the pushes below may fail after one or two values are already on the
    // stack.
    int32_t entry = ww->MMgetPP(m);
    // The width goes first so that it becomes the tuple's first element, and the chain stops at
    // the first push that fails.
    if (ww->MMpush(m, ITOO(camera->GetWidth())) || ww->MMpush(m, ITOO(camera->GetHeight())) ||
        zelm::pushTuple(m, 2)) {
      // Puts the capture back on top, which is where leave expects the single argument.
      ww->MMsetPP(m, entry);
      return leave(m, 1, NIL);
    }
    int32_t size = ww->MMpull(m);
    return leave(m, 1, size);
  });
}

int SAVEcaptureToFile(Mmachine* m) {
  return bt::guardNative(m, "_SAVEcaptureToFile", 2, [&] {
    std::string path;
    // The NIL test comes first so that stringArg is not called for a missing path. An unusable
    // path answers NIL, while a snapshot that could not be taken or written answers 0.
    bool named = ww->MMget(m, 0) != NIL && zelm::stringArg(m, ww->MMget(m, 0), path) && !path.empty();
    CameraInputOpenCV* camera = cameraOf(m, ww->MMget(m, 1));
    if (!named || !camera) return leave(m, 2, NIL);
    return leave(m, 2, ITOO(camera->TakeSnapshot(path) ? 1 : 0));
  });
}

int AUTORENDERcapture(Mmachine* m) {
  return bt::guardNative(m, "_AUTORENDERcapture", 1, [&] {
    if (!cameraOf(m, ww->MMget(m, 0))) return leave(m, 1, NIL);
    ww->MMechostr(16, "_AUTORENDERcapture is not implemented on this platform\n");
    return leave(m, 1, ITOO(0));
  });
}

}  // namespace

// Each function row gives the script name, the argument count, the type and the function. The
// count must agree with the one the function passes to guardNative and leave, or the stack would
// be left at the wrong depth. Two spellings of the buffer native share one function.
const NativeDefinition sCaptkDef[] = {
    {"ObjCapture", NATIVE_TYPE, nullptr, 0},
    {"_CRcapture", 2, "fun [Chn I] ObjCapture", NATIVE_FUNCTION(CRcapture)},
    {"_DScapture", 1, "fun [ObjCapture] I", NATIVE_FUNCTION(DScapture)},
    {"_BLTcapture", 2, "fun [ObjCapture ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BLTcapture)},
    {"_GETcaptureBuffer", 1, "fun [ObjCapture] ObjBuff", NATIVE_FUNCTION(GETcaptureBuffer)},
    {"_GetcaptureBuffer", 1, "fun [ObjCapture] ObjBuff", NATIVE_FUNCTION(GETcaptureBuffer)},
    {"_GETcaptureBufferExt", 1, "fun [ObjCapture] [ObjBuff I I I]", NATIVE_FUNCTION(GETcaptureBufferExt)},
    {"_GETcaptureDeviceList", 0, "fun [] [S r1]", NATIVE_FUNCTION(GETcaptureDeviceList)},
    {"_SETcaptureMirror", 2, "fun [ObjCapture I] I", NATIVE_FUNCTION(SETcaptureMirror)},
    {"_GETcaptureSize", 1, "fun [ObjCapture][I I]", NATIVE_FUNCTION(GETcaptureSize)},
    {"_SETcaptureSize", 3, "fun [ObjCapture I I] I", NATIVE_FUNCTION(SETcaptureSize)},
    {"_SETcaptureFocusPoint", 3, "fun [ObjCapture I I] I", NATIVE_FUNCTION(SETcaptureFocusPoint)},
    {"_SETcaptureTorchState", 2, "fun [ObjCapture I] I", NATIVE_FUNCTION(SETcaptureTorchState)},
    {"_SAVEcaptureToFile", 2, "fun [ObjCapture W] I", NATIVE_FUNCTION(SAVEcaptureToFile)},
    {"_AUTORENDERcapture", 1, "fun [ObjCapture] I", NATIVE_FUNCTION(AUTORENDERcapture)},
};
// Computed from the table, so an added row is registered without changing a number elsewhere.
const size_t sCaptkDefRowCount = sizeof sCaptkDef / sizeof sCaptkDef[0];

// Registers the object type before the package, so that the type number is valid by the time a
// script can call _CRcapture. The result of the package registration is returned to the caller.
int LoadCaptureToolkit(Mmachine* m) {
  logToolkitLoading("CaptureToolkit");
  OBJCAPTUREZELM = ww->OBJregister(0, 0, destroyCaptureObj, "OBJCAPTUREZELM");
  int k = ww->PKhardpak2(m, "CaptureToolkitEngine.pkg-1.0", static_cast<int32_t>(sCaptkDefRowCount), sCaptkDef);
  logToolkitLoaded();
  return k;
}
