// The AR natives: markers, frames handed to the AR manager, poses, pattern bitmaps and camera
// parameters; the package's types, event and loader.
#include "ar_natives.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ar_blob_detector.h"
#include "ar_blob_params.h"
#include "ar_featured_detector.h"
#include "ar_manager.h"
#include "ar_tk_marker.h"
#include "bt_guard.h"
#include "image_args.h"
#include "mm_pointer.h"
#include "plugin_files.h"
#include "toolkits.h"
#include "value_builders.h"

// Lets scripts drive the AR manager. A native reads its arguments from the VM stack, turns script
// objects back into markers, cameras or blob detectors, calls them or the manager, and leaves one
// result in the arguments' place, usually NIL when the input is unusable. Constructors wrap the
// native object in a script object, and the destroy callbacks at the end release it. LoadArToolkit
// must run first, since the type ids and the event number are -1 until then. A training result
// travels as an event, from postArMarkerTrained to getArMarkerTrainnedCb, which calls the script's
// callback.
int ObjArMarkerType = -1;
int ObjArCameraParamType = -1;
int ObjBlobDetectorType = -1;
// Stays negative until LoadArToolkit gets an event number; postArMarkerTrained posts nothing while
// it is.
int AR_MARKER_TRAINNED_CB = -1;

namespace {

// The largest side GETarMarkerBitmap accepts. At 4096 the pattern is first built with 1024 pixels
// per bit, 7168 a side, and then scaled down, so raising this limit costs memory quickly.
constexpr int MAX_PATTERN_SIZE = 4096;

// Expects the other arguments to be pulled already, so that the top slot is the one the result
// belongs in. It returns 0, so bad input reaches the script as NIL and not as a VM error.
int answerNil(Mmachine* m) {
  ww->MMset(m, 0, NIL);
  return 0;
}

// A flag argument is on only when it is exactly 1.
bool flagOn(int32_t word) { return word != NIL && OTOI(word) == 1; }

// Reads `count` float elements of a tuple; false for a NIL tuple or element.
bool floatTuple(Mmachine* m, int32_t tuple, int count, float* out) {
  if (tuple == NIL) return false;
  int32_t block = OTOP(tuple);
  for (int i = 0; i < count; i++) {
    int32_t word = ww->MMfetch(m, block, i);
    // Elements before the NIL are already in `out`, so a caller with defaults must set them all
    // again, as CRarCameraParamIntrinsics does.
    if (word == NIL) return false;
    out[i] = OTOF(word);
  }
  return true;
}

// Pushes a tuple of floats; NIL when the heap is exhausted.
int pushFloats(Mmachine* m, const float* v, int count) {
  // The stack position is kept so that a failure halfway can drop the floats already pushed before
  // NIL goes on.
  int32_t entry = ww->MMgetPP(m);
  bool built = true;
  for (int i = 0; i < count && built; i++) built = ww->MMpush(m, FTOO(v[i])) == 0;
  if (built && zelm::pushTuple(m, count) == 0) return 0;
  ww->MMsetPP(m, entry);
  return ww->MMpush(m, NIL);
}

// Replaces the argument on top by a tuple of floats; NIL when the heap is exhausted (`code` is then
// the native's return).
int answerFloats(Mmachine* m, const float* v, int count, int code = 0) {
  // Taken while the argument is still on the stack: going back to it after a failure restores the
  // slot that NIL is then written into.
  int32_t entry = ww->MMgetPP(m);
  ww->MMpull(m);
  bool built = true;
  for (int i = 0; i < count && built; i++) built = ww->MMpush(m, FTOO(v[i])) == 0;
  if (built && zelm::pushTuple(m, count) == 0) return 0;
  ww->MMsetPP(m, entry);
  ww->MMset(m, 0, NIL);
  return code;
}

// Makes the object of a new native object whose handle block is not pushed yet; `giveBack` undoes
// the object when the script value cannot be made.
template <typename T, typename GiveBack>
int answerObject(Mmachine* m, int type, T* object, GiveBack giveBack) {
  // The handle block goes on top of the channel. If even that fails, the script will never own the
  // object, so it is given back at once.
  if (MMpushPointer(m, object)) {
    giveBack();
    ww->MMset(m, 0, NIL);
    return -1;
  }
  auto handle = reinterpret_cast<intptr_t>(object);
  int k = ww->OBJcreate(m, type, handle, -1, 0);
  // After a failed creation the object is given back only if the VM does not know the handle. If
  // it does, the type's destroy callback releases the object, and giving it back here as well
  // would release it twice.
  if (k != 0 && ww->OBJfindTH(m, type, handle) < 0) giveBack();
  return k;
}

// The destroy callbacks use the forms without a native's name; the natives use markerArg and
// cameraArg, which pass theirs along. All of them can yield null, which the callers test for.
ArMarker* markerOf(Mmachine* m, int32_t value) { return zelm::objectOf<ArMarker>(m, value); }
ArCameraParam* cameraOf(Mmachine* m, int32_t value) { return zelm::objectOf<ArCameraParam>(m, value); }
ArMarker* markerArg(Mmachine* m, int32_t value, const char* native) {
  return zelm::objectArg<ArMarker>(m, value, native);
}
ArCameraParam* cameraArg(Mmachine* m, int32_t value, const char* native) {
  return zelm::objectArg<ArCameraParam>(m, value, native);
}

int CRarMarker(Mmachine* m) {
  return bt::guardNative(m, "_CRarMarker", 3, [&] {
    // Arguments come off in reverse order, last one first. The channel stays on the stack because
    // the new object takes its slot.
    int32_t size = ww->MMpull(m), number = ww->MMpull(m);
    if (number == NIL || size == NIL) return answerNil(m);
    if (ww->MMget(m, 0) == NIL) {
      ww->MMechostr(2, "_CRarMarker : Channel NIL\n");
      return answerNil(m);
    }
    int id = OTOI(number);
    // Ids 0 to 1022 are accepted; 1023 already answers NIL.
    if (id < 0 || id > 1022) return answerNil(m);
    ArMarker* marker = ArManager::GetInstance()->AddMarker(id, OTOF(size));
    if (!marker) {
      ww->MMechostr(16, "Failed to create marker\n");
      return answerNil(m);
    }
    // If the script object cannot be made, the marker leaves the manager again; otherwise it would
    // stay there with no script value to delete it by.
    return answerObject(m, ObjArMarkerType, marker, [&] { ArManager::GetInstance()->RemoveMarker(marker); });
  });
}

// The natural-feature constructors: the path (empty for NIL) and the density (all bits set for NIL,
// as the script's NIL word reads unsigned) of a marker for `native`.
struct NftArgs {
  std::string path;
  float size;
  unsigned int density;
};

// Null means the failure is already logged, so the callers only have to answer NIL.
ArMarker* addNftMarker(const NftArgs& args) {
  ArMarker* marker = ArManager::GetInstance()->AddMarker(args.path, args.size, args.density);
  if (!marker) ww->MMechostr(16, "Failed to create marker\n");
  return marker;
}

// The channel must be on top of the stack; it is replaced by the object. On failure the marker has
// already been removed, so callers must not remove it again.
int answerMarker(Mmachine* m, ArMarker* marker) {
  return answerObject(m, ObjArMarkerType, marker, [&] { ArManager::GetInstance()->RemoveMarker(marker); });
}

int CRarMarkerFromFile(Mmachine* m) {
  return bt::guardNative(m, "_CRarMarkerFromFile", 3, [&] {
    int32_t size = ww->MMpull(m), file = ww->MMpull(m);
    // This form takes no density and uses the default, whereas the two Ex forms turn a NIL density
    // into 0xFFFFFFFF.
    NftArgs args{"", 0, ArTkMarker::DEFAULT_DENSITY};
    if (file == NIL || size == NIL || !zelm::stringArg(m, file, args.path)) return answerNil(m);
    if (ww->MMget(m, 0) == NIL) {
      ww->MMechostr(2, "_CRarMarkerFromFile : Channel NIL\n");
      return answerNil(m);
    }
    args.size = OTOF(size);
    ArMarker* marker = addNftMarker(args);
    return marker ? answerMarker(m, marker) : answerNil(m);
  });
}

int CRarMarkerFromFileEx(Mmachine* m) {
  return bt::guardNative(m, "_CRarMarkerFromFileEx", 4, [&] {
    int32_t density = ww->MMpull(m), size = ww->MMpull(m), file = ww->MMpull(m);
    if (size == NIL) return answerNil(m);
    NftArgs args{"", OTOF(size), density == NIL ? 0xFFFFFFFFu : static_cast<unsigned int>(OTOI(density))};
    // A NIL file keeps the path empty and a marker is still asked for, where the other two file
    // constructors answer NIL.
    if (file != NIL) zelm::stringArg(m, file, args.path);
    ArMarker* marker = addNftMarker(args);
    return marker ? answerMarker(m, marker) : answerNil(m);
  });
}

int CRarMarkerFromFileEx2(Mmachine* m) {
  constexpr const char* native = "_CRarMarkerFromFileEx2";
  // Recorded with all six arguments in place. They are read without being pulled, so the error
  // exits hand this position and the count to zelm::answerNil.
  int32_t entry = ww->MMgetPP(m);
  return bt::guardNative(m, native, 6, [&] {
    // Arguments: user value (top), callback, density, size, file, channel. The callback and the
    // user value stay on the stack while the marker's object is made, where the collector sees them.
    int32_t user = ww->MMget(m, 0), callback = ww->MMget(m, 1), density = ww->MMget(m, 2), size = ww->MMget(m, 3),
            file = ww->MMget(m, 4), channel = ww->MMget(m, 5);
    NftArgs args{"", 0, density == NIL ? 0xFFFFFFFFu : static_cast<unsigned int>(OTOI(density))};
    if (file == NIL || size == NIL || !zelm::stringArg(m, file, args.path)) return zelm::answerNil(m, entry, 6);
    if (channel == NIL) {
      ww->MMechostr(2, "_CRarMarkerFromFileEx2 : Channel NIL\n");
      return zelm::answerNil(m, entry, 6);
    }
    args.size = OTOF(size);
    ArMarker* marker = addNftMarker(args);
    if (!marker) return zelm::answerNil(m, entry, 6);
    // From the top: user value, callback, channel; then the channel again, for the object.
    ww->MMset(m, 4, callback);
    // Slots 4 and 3 held the file and the size, both already read, so the callback and user value
    // can be copied over them. The three pulls then drop the old user value, the old callback and
    // the density.
    ww->MMset(m, 3, user);
    ww->MMpull(m);
    ww->MMpull(m);
    ww->MMpull(m);
    // Slot 2 is the channel. The copy is used up by the object, and the original below keeps a
    // slot free for the reordering that follows. If the push fails, the marker has no object yet
    // and must be removed here.
    if (int k = ww->MMpush(m, ww->MMget(m, 2))) {
      ArManager::GetInstance()->RemoveMarker(marker);
      return k;
    }
    // No removal is needed on this exit, as answerMarker has already given the marker back.
    if (int k = answerMarker(m, marker)) return k;
    // [object user callback channel] becomes [object callback user] for the reflex slot.
    ww->MMset(m, 3, ww->MMget(m, 0));
    // The channel's slot now holds the object, so dropping the upper copy leaves user value,
    // callback and object, counted from the top.
    ww->MMpull(m);
    // Slot 0 is the one getArMarkerTrainnedCb opens when the training result arrives.
    return ww->OBJaddreflex(m, ObjArMarkerType, 0);
  });
}

// Null for a value that holds no marker and for markers of another kind, so the caller needs a
// single test.
ArTkMarker* nftMarkerOf(Mmachine* m, int32_t value, const char* native) {
  ArMarker* marker = markerArg(m, value, native);
  return marker && marker->GetType() == ArMarker::MARKER_NFT ? dynamic_cast<ArTkMarker*>(marker) : nullptr;
}

int SAVEarMarkerTrainnedData(Mmachine* m) {
  return bt::guardNative(m, "_SAVEarMarkerTrainnedData", 2, [&] {
    int32_t file = ww->MMpull(m);
    ArTkMarker* marker = nftMarkerOf(m, ww->MMget(m, 0), "_SAVEarMarkerTrainnedData");
    std::string path;
    if (!marker || file == NIL || !zelm::stringArg(m, file, path)) return answerNil(m);
    // The three files land beside the path the kernel gave, and each must be ours to write.
    for (const char* extension : {".iset", ".fset", ".fset3"})
      if (!zelm::pathWritable(std::filesystem::path(path).replace_extension(extension).string())) {
        ww->MMechostr(16, "_SAVEarMarkerTrainnedData : cannot write %s\n", path.c_str());
        return answerNil(m);
      }
    // Reached only when all three names passed, so a refusal stops the save before anything is
    // written. The check swaps the ending: "card.jpg" is tested as card.iset, card.fset and
    // card.fset3.
    if (!marker->SaveData(path)) return answerNil(m);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

int CRarMarkerFromFace(Mmachine* m) {
  return bt::guardNative(m, "_CRarMarkerFromFace", 2, [&] {
    // Only the channel is left after this pull, ready for answerObject to replace.
    int32_t size = ww->MMpull(m);
    if (size == NIL) return answerNil(m);
    ArMarker* marker = ArManager::GetInstance()->AddFaceMarker(OTOF(size));
    if (!marker) {
      ww->MMechostr(16, "Failed to create marker\n");
      return answerNil(m);
    }
    return answerObject(m, ObjArMarkerType, marker, [&] { ArManager::GetInstance()->RemoveMarker(marker); });
  });
}

// The type id is a reference parameter because LoadArToolkit sets it at run time; the template
// binds to the variable and reads its value at each call.
template <int& Type>
int deleteObject(Mmachine* m) {
  int32_t object = ww->MMget(m, 0);
  // The destroy callbacks clear the pointer, so deleting the same object a second time ends here
  // with NIL.
  if (!zelm::pointerOf(m, object)) return answerNil(m);
  // Nothing is freed directly: the deletion goes through the VM, and the destroy callback
  // registered for the type releases the native object.
  ww->OBJdelTM(m, Type, object);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int DSarMarker(Mmachine* m) {
  return bt::guardNative(m, "_DSarMarker", 1, [&] { return deleteObject<ObjArMarkerType>(m); });
}

int DSarCameraParam(Mmachine* m) {
  return bt::guardNative(m, "_DSarCameraParam", 1, [&] { return deleteObject<ObjArCameraParamType>(m); });
}

int UPDATEarMarkers(Mmachine* m) {
  return bt::guardNative(m, "_UPDATEarMarkers", 4, [&] {
    int32_t draw = ww->MMpull(m), mirror = ww->MMpull(m), camera = ww->MMpull(m);
    ImageArg frame;
    // The bitmap is read in place and not pulled, because it is also what the native answers when
    // the update has run.
    if (camera == NIL || !readBitmapArg(m, ww->MMget(m, 0), frame)) return answerNil(m);
    ArCameraParam* param = cameraArg(m, camera, "_UPDATEarMarkers");
    if (!param) return answerNil(m);
    ArManager::GetInstance()->UpdateMarkers(frame.matrix, *param, flagOn(mirror), flagOn(draw));
    return 0;
  });
}

int UPDATEarMarkersBuff(Mmachine* m) {
  constexpr const char* native = "_UPDATEarMarkersBuff";
  return bt::guardNative(m, native, 7, [&] {
    int32_t draw = ww->MMpull(m), mirror = ww->MMpull(m), camera = ww->MMpull(m), bpp = ww->MMpull(m),
            height = ww->MMpull(m), width = ww->MMpull(m);
    int32_t buffer = ww->MMget(m, 0);
    // NIL is ruled out for every number here because the lines below convert them with OTOI.
    if (buffer == NIL || width == NIL || height == NIL || bpp == NIL || camera == NIL || !zelm::pointerOf(m, buffer))
      return answerNil(m);
    ArCameraParam* param = cameraArg(m, camera, native);
    if (!param) return answerNil(m);
    // Decoded before the buffer is read, so that a layout of 2 bytes per pixel, say, answers the
    // untouched buffer and not NIL.
    int32_t bytes = decodeBytesPerPixel(OTOI(bpp)).bytesPerPixel;
    // Other layouts make no matrix: the manager would ignore the frame as one of the wrong size.
    if (bytes != 1 && bytes != 3 && bytes != 4) return 0;
    ImageArg frame;
    if (!readBufferArg(m, native, buffer, width, height, bpp, frame)) return answerNil(m);
    ArManager::GetInstance()->UpdateMarkers(frame.matrix, *param, flagOn(mirror), flagOn(draw));
    return 0;
  });
}

int GETarMarkerBitmap(Mmachine* m) {
  constexpr const char* native = "_GETarMarkerBitmap";
  return bt::guardNative(m, native, 3, [&] {
    int32_t sizeWord = ww->MMpull(m), markerWord = ww->MMpull(m);
    ArMarker* marker = markerArg(m, markerWord, native);
    if (!marker) return answerNil(m);
    // NIL and sides below 8 become 16, so 7 gives 16 while 8 stays 8. The pattern therefore has at
    // least 2 pixels per bit.
    int size = sizeWord == NIL || OTOI(sizeWord) < 8 ? 16 : OTOI(sizeWord);
    if (size > MAX_PATTERN_SIZE) {
      ww->MMechostr(2, "_GETarMarkerBitmap : size too large\n");
      return answerNil(m);
    }
    cv::Mat pattern = marker->GetMarkerBitmap(size);
    if (pattern.empty()) return answerNil(m);
    // The pattern's own side follows from its bit size, 175 for a request of 100, so it is scaled
    // to the exact side before the bitmap is made.
    cv::resize(pattern, pattern, cv::Size(size, size), 0, 0, cv::INTER_LINEAR);
    // The channel stays below the two sizes; _CRbitmap leaves its bitmap in their place.
    int32_t entry = ww->MMgetPP(m);
    // The bitmap is made by the script system's own constructor, found by name. The stack then
    // holds channel, width, height and function, as a script call would leave them.
    int32_t constructor = ww->Msearchinsyspak(m, "_CRbitmap");
    if (constructor == NIL || ww->MMpush(m, ITOO(size)) || ww->MMpush(m, ITOO(size)) || ww->MMpush(m, constructor)) {
      ww->MMechostr(0, "\n_GETarMarkerBitmap : error interpreting _CRbitmap");
      // Drops whichever of the three values were pushed, so that NIL lands in the channel's slot.
      ww->MMsetPP(m, entry);
      return answerNil(m);
    }
    int k = ww->Minterpreter(m);
    // Only a result of 1 goes on to fill the bitmap; any other is handed on as this native's own
    // return.
    if (k != 1) return k;
    ImageArg bitmap;
    if (ww->MMget(m, 0) == NIL || !readBitmapArg(m, ww->MMget(m, 0), bitmap)) return answerNil(m);
    int channels = bitmap.matrix.channels();
    // Size and channels must match exactly, because cvtColor allocates a new destination when they
    // don't, and the pattern would then miss the script's bitmap.
    if (bitmap.matrix.size() != pattern.size() || (channels != 3 && channels != 4)) return answerNil(m);
    cv::cvtColor(pattern, bitmap.matrix, channels == 3 ? cv::COLOR_GRAY2BGR : cv::COLOR_GRAY2BGRA);
    return 0;
  });
}

int GETarMarkerPosition(Mmachine* m) {
  return bt::guardNative(m, "_GETarMarkerPosition", 1, [&] {
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_GETarMarkerPosition");
    if (!marker) return answerNil(m);
    Vector3 p = marker->GetPosition();
    const float v[3] = {p.x, p.y, p.z};
    // No error code is given, so an exhausted heap shows up as NIL with a return of 0.
    return answerFloats(m, v, 3);
  });
}

int GETarMarkerPixelPosition(Mmachine* m) {
  return bt::guardNative(m, "_GETarMarkerPixelPosition", 1, [&] {
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_GETarMarkerPixelPosition");
    if (!marker) return answerNil(m);
    Vector3 p = marker->GetPixelPosition();
    int32_t entry = ww->MMgetPP(m);
    ww->MMpull(m);
    // The casts truncate toward zero, so 15.9 becomes 15. The third number is the marker's mean
    // side length in pixels when the pose came from ArMarker::Update.
    if (ww->MMpush(m, ITOO(static_cast<int>(p.x))) == 0 && ww->MMpush(m, ITOO(static_cast<int>(p.y))) == 0 &&
        ww->MMpush(m, ITOO(static_cast<int>(p.z))) == 0 && zelm::pushTuple(m, 3) == 0)
      return 0;
    // Brings back the slot of the pulled marker, which answerNil then overwrites.
    ww->MMsetPP(m, entry);
    return answerNil(m);
  });
}

int GETarMarkerOrientation(Mmachine* m) {
  return bt::guardNative(m, "_GETarMarkerOrientation", 1, [&] {
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_GETarMarkerOrientation");
    if (!marker) return answerNil(m);
    BtQuaternion q = marker->GetOrientation();
    // The scalar part comes last, the same order SETcameraSensorsQuat reads.
    const float v[4] = {q.x, q.y, q.z, q.w};
    return answerFloats(m, v, 4);
  });
}

int ISarMarkerVisible(Mmachine* m) {
  return bt::guardNative(m, "_ISarMarkerVisible", 1, [&] {
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_ISarMarkerVisible");
    if (!marker) return answerNil(m);
    ww->MMset(m, 0, ITOO(marker->IsVisible() ? 1 : 0));
    return 0;
  });
}

// The width, height, near and far of the camera constructors, corrected as they are: a side of 0 or
// less is 1, a NIL near 0.01 and a NIL far 10000.
struct CameraShape {
  int width, height;
  float nearPlane, farPlane;
};

// Width and height must not be NIL: only the two planes are tested for it, so both constructors
// check the sides first.
CameraShape cameraShape(int32_t width, int32_t height, int32_t nearPlane, int32_t farPlane) {
  CameraShape s{OTOI(width), OTOI(height), nearPlane == NIL ? 0.01f : OTOF(nearPlane),
                farPlane == NIL ? 10000.0f : OTOF(farPlane)};
  if (s.width <= 0) s.width = 1;
  if (s.height <= 0) s.height = 1;
  return s;
}

// Ownership leaves the unique_ptr here. From now on the script object holds the camera, and it is
// deleted either by the lambda, when the object cannot be made, or by destroyArCameraParamObj.
int answerCamera(Mmachine* m, std::unique_ptr<ArCameraParam> param) {
  ArCameraParam* raw = param.release();
  return answerObject(m, ObjArCameraParamType, raw, [raw] { delete raw; });
}

int CRarCameraParam(Mmachine* m) {
  return bt::guardNative(m, "_CRarCameraParam", 6, [&] {
    int32_t file = ww->MMpull(m), farPlane = ww->MMpull(m), nearPlane = ww->MMpull(m), height = ww->MMpull(m),
            width = ww->MMpull(m);
    if (width == NIL || height == NIL) return answerNil(m);
    CameraShape s = cameraShape(width, height, nearPlane, farPlane);
    std::string path;
    // With a NIL file the camera is still made, from the shape and an empty path.
    if (file != NIL) zelm::stringArg(m, file, path);
    return answerCamera(m, std::make_unique<ArCameraParam>(s.width, s.height, s.nearPlane, s.farPlane, path));
  });
}

int CRarCameraParamIntrinsics(Mmachine* m) {
  return bt::guardNative(m, "_CRarCameraParamIntrinsics", 7, [&] {
    int32_t centre = ww->MMpull(m), focal = ww->MMpull(m), farPlane = ww->MMpull(m), nearPlane = ww->MMpull(m),
            height = ww->MMpull(m), width = ww->MMpull(m);
    if (width == NIL || height == NIL) return answerNil(m);
    CameraShape s = cameraShape(width, height, nearPlane, farPlane);
    float f[2], c[2];
    // Without a usable focal tuple both focal lengths are the longer side, and without a centre
    // the middle of the image is used: 640 by 480 gives 640 and 640, and (320, 240). The sides
    // were raised to at least 1 before, so the focal default is never zero.
    if (!floatTuple(m, focal, 2, f)) f[0] = f[1] = static_cast<float>(std::max(s.width, s.height));
    if (!floatTuple(m, centre, 2, c)) {
      c[0] = s.width * 0.5f;
      c[1] = s.height * 0.5f;
    }
    return answerCamera(m, std::make_unique<ArCameraParam>(s.width, s.height, s.nearPlane, s.farPlane,
                                                           Vector2(f[0], f[1]), Vector2(c[0], c[1])));
  });
}

int SETcameraSensorsQuat(Mmachine* m) {
  return bt::guardNative(m, "_SETcameraSensorsQuat", 2, [&] {
    int32_t tuple = ww->MMpull(m);
    ArCameraParam* param = cameraArg(m, ww->MMget(m, 0), "_SETcameraSensorsQuat");
    float q[4];
    // The camera is left unchanged unless all four numbers are present.
    if (!param || !floatTuple(m, tuple, 4, q)) return answerNil(m);
    param->SetCameraQuat(BtQuaternion(q[0], q[1], q[2], q[3]));
    // The camera is still in the top slot and is the answer, so a script can chain the calls.
    return 0;
  });
}

int AddcameraSensorsImu(Mmachine* m) {
  return bt::guardNative(m, "_AddcameraSensorsImu", 4, [&] {
    int32_t time = ww->MMpull(m), second = ww->MMpull(m), first = ww->MMpull(m);
    ArCameraParam* param = cameraArg(m, ww->MMget(m, 0), "_AddcameraSensorsImu");
    float a[3], b[3];
    // Both vectors must be complete before anything is added, so a sample never goes in with only
    // one of them.
    if (!param || !floatTuple(m, first, 3, a) || !floatTuple(m, second, 3, b)) return answerNil(m);
    // A NIL time is passed on as 0.0.
    param->AddCameraImu(Vector3(a[0], a[1], a[2]), Vector3(b[0], b[1], b[2]), time == NIL ? 0.0 : OTOF(time));
    return 0;
  });
}

int SETcameraOffset(Mmachine* m) {
  return bt::guardNative(m, "_SETcameraOffset", 2, [&] {
    int32_t tuple = ww->MMpull(m);
    ArCameraParam* param = cameraArg(m, ww->MMget(m, 0), "_SETcameraOffset");
    float v[3];
    if (!param || !floatTuple(m, tuple, 3, v)) return answerNil(m);
    // ArMarker::Update adds this offset to the positions it computes; positions already stored in
    // markers stay as they are.
    param->SetCameraOffset(Vector3(v[0], v[1], v[2]));
    return 0;
  });
}

int GETcameraOffset(Mmachine* m) {
  return bt::guardNative(m, "_GETcameraOffset", 1, [&] {
    ArCameraParam* param = cameraArg(m, ww->MMget(m, 0), "_GETcameraOffset");
    if (!param) return answerNil(m);
    Vector3 o = param->GetCameraOffset();
    const float v[3] = {o.x, o.y, o.z};
    // Unlike the marker getters, this one passes -1, so an exhausted heap is reported as an error
    // as well as answered with NIL.
    return answerFloats(m, v, 3, -1);
  });
}

int GETarProjectionMatrix(Mmachine* m) {
  return bt::guardNative(m, "_GETarProjectionMatrix", 3, [&] {
    int32_t height = ww->MMpull(m), width = ww->MMpull(m);
    ArCameraParam* param = cameraArg(m, ww->MMget(m, 0), "_GETarProjectionMatrix");
    if (!param || width == NIL || height == NIL) return answerNil(m);
    // Zeroed first, so the result never holds uninitialised numbers.
    double values[16] = {};
    param->GetProjectionMatrix(values, cv::Size(OTOI(width), OTOI(height)));
    int32_t entry = ww->MMgetPP(m);
    ww->MMpull(m);
    bool built = true;
    for (int r = 0; r < 4 && built; r++) {
      // The values are column-major while the script gets rows: row 0 is made of elements 0, 4, 8
      // and 12. Four floats are folded into one row, and the four rows then into the outer tuple.
      for (int c = 0; c < 4 && built; c++) built = ww->MMpush(m, FTOO(static_cast<float>(values[r + 4 * c]))) == 0;
      built = built && zelm::pushTuple(m, 4) == 0;
    }
    if (built && zelm::pushTuple(m, 4) == 0) return 0;
    // A failure may leave finished rows and loose floats on the stack; all of them are dropped at
    // once and the camera's slot comes back.
    ww->MMsetPP(m, entry);
    ww->MMset(m, 0, NIL);
    return -1;
  });
}

int GETarMarkerSize(Mmachine* m) {
  return bt::guardNative(m, "_GETarMarkerSize", 1, [&] {
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_GETarMarkerSize");
    if (!marker) return answerNil(m);
    ww->MMset(m, 0, FTOO(marker->GetSize()));
    return 0;
  });
}

int SETarMarkerSize(Mmachine* m) {
  return bt::guardNative(m, "_SETarMarkerSize", 2, [&] {
    int32_t size = ww->MMpull(m);
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_SETarMarkerSize");
    if (!marker || size == NIL) return answerNil(m);
    // Written as a negated comparison so that a NaN is refused too; testing for 0 or less would
    // let it through.
    if (!(OTOF(size) > 0)) {
      ww->MMechostr(2, "_SETarMarkerSize : The marker size can not be inferior or equal to 0.\n");
      return answerNil(m);
    }
    marker->SetSize(OTOF(size));
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

// Picture and natural-feature markers have pictures; face markers, though built on picture markers,
// do not offer theirs.
bool hasPicture(const ArMarker* marker) {
  return marker->GetType() == ArMarker::MARKER_PICTURE || marker->GetType() == ArMarker::MARKER_NFT;
}

int SETarMarkerFromPictureZone(Mmachine* m) {
  return bt::guardNative(m, "_SETarMarkerFromPictureZone", 5, [&] {
    int32_t height = ww->MMpull(m), width = ww->MMpull(m), y = ww->MMpull(m), x = ww->MMpull(m);
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_SETarMarkerFromPictureZone");
    // The null test must come before hasPicture, which reads the marker's type.
    if (!marker || x == NIL || y == NIL || width == NIL || height == NIL || !hasPicture(marker)) return answerNil(m);
    // A zone this thin could never be learnt and would keep the marker from following for ever.
    if (OTOI(width) < 2 || OTOI(height) < 2) {
      ww->MMechostr(2, "_SETarMarkerFromPictureZone : zone too small\n");
      return answerNil(m);
    }
    if (!marker->RegisterNextFrame(cv::Point(OTOI(x), OTOI(y)), cv::Size(OTOI(width), OTOI(height))))
      return answerNil(m);
    // 0 means the zone was accepted for the next processed frame, not that the picture has been
    // learnt; training results come through the event.
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

// The view in the bitmap's channel count (1, 3 or 4); false when it cannot be had.
bool toChannels(cv::Mat& view, int channels) {
  struct Conversion {
    int from, to, code;
  };
  static const Conversion conversions[] = {
      {1, 3, cv::COLOR_GRAY2BGR}, {1, 4, cv::COLOR_GRAY2BGRA}, {3, 1, cv::COLOR_BGR2GRAY},
      {3, 4, cv::COLOR_BGR2BGRA}, {4, 1, cv::COLOR_BGRA2GRAY}, {4, 3, cv::COLOR_BGRA2BGR},
  };
  // The conversions below don't change the depth, so only 8-bit views can end up as bitmap pixels.
  if (view.depth() != CV_8U) return false;
  if (view.channels() == channels) return true;
  // The table has a row for each pair of different counts among 1, 3 and 4. Any other pair, such
  // as 2 to 3, finds no row and gives false.
  for (const Conversion& c : conversions)
    if (c.from == view.channels() && c.to == channels) {
      cv::cvtColor(view, view, c.code);
      return true;
    }
  return false;
}

int GETarMarkerWarpedBitmap(Mmachine* m) {
  return bt::guardNative(m, "_GETarMarkerWarpedBitmap", 2, [&] {
    int32_t bitmapWord = ww->MMpull(m);
    ArMarker* marker = markerArg(m, ww->MMget(m, 0), "_GETarMarkerWarpedBitmap");
    ImageArg bitmap;
    if (!marker || !hasPicture(marker) || !readBitmapArg(m, bitmapWord, bitmap)) return answerNil(m);
    cv::Mat view;
    // Covers both a marker that has no view to give and one whose view is empty, so resize never
    // gets an empty matrix.
    if (!marker->GetWarpedMarker(view) || view.empty()) return answerNil(m);
    // The view is fitted to the caller's bitmap, so the script chooses the size and the
    // proportions may change.
    if (view.size() != bitmap.matrix.size())
      cv::resize(view, view, bitmap.matrix.size(), 0, 0, cv::INTER_LINEAR);
    if (!toChannels(view, bitmap.matrix.channels())) return answerNil(m);
    // The view must have the bitmap's size and channel count by now, which the two steps above
    // ensure.
    ConversionTools::MatToZelmBitmapRGB(view, &bitmap.colour);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

// Blob objects hold their detector as the manager's list does, by its loop base.
ArBlobDetector* blobOf(Mmachine* m, int32_t value) {
  // answerObject stored the address of the DetectorLoop base, so it must be read back as that
  // type; the address of the derived object may differ. The cast gives null for another kind of
  // loop and for a value without a detector.
  return dynamic_cast<ArBlobDetector*>(zelm::objectOf<DetectorLoop>(m, value));
}

int CRblobDetector(Mmachine* m) {
  return bt::guardNative(m, "_CRblobDetector", 9, [&] {
    BlobArgs args;
    // The pulls run from the last argument to the first, so their order is the argument order and
    // must not change. Eight pulls leave the channel, the ninth, for answerObject. The words stay
    // raw here, and blobParams interprets them.
    args.inertia = ww->MMpull(m);
    args.convexity = ww->MMpull(m);
    args.colour = ww->MMpull(m);
    args.circularity = ww->MMpull(m);
    args.area = ww->MMpull(m);
    args.thresholds = ww->MMpull(m);
    ww->MMpull(m);  // read and not used
    args.minDistance = ww->MMpull(m);
    DetectorLoop* detector = nullptr;
    try {
      detector = ArManager::GetInstance()->AddBlobDetector(blobParams(m, args));
    } catch (const std::exception&) {
      // A thread that cannot be started: no detector.
    }
    if (!detector) {
      ww->MMechostr(16, "Failed to create blob detector\n");
      return answerNil(m);
    }
    // The detector is passed as its DetectorLoop base, the type that blobOf and destroyBlobObj
    // read back.
    return answerObject(m, ObjBlobDetectorType, detector,
                        [&] { ArManager::GetInstance()->RemoveBlobDetector(detector); });
  });
}

int DSblobDetector(Mmachine* m) {
  return bt::guardNative(m, "_DSblobDetector", 1, [&] { return deleteObject<ObjBlobDetectorType>(m); });
}

// Replaces the argument by the list of the last frame's dots, [x y diameter] each; the VM error -1
// when the heap is exhausted.
int GETdetectedBlobs(Mmachine* m) {
  return bt::guardNative(m, "_GETdetectedBlobs", 1, [&] {
    ArBlobDetector* blob = blobOf(m, ww->MMget(m, 0));
    if (!blob) return answerNil(m);
    // One copy serves both the count and the elements, so the list stays consistent if the
    // detector finishes another frame meanwhile.
    std::vector<BlobDot> dots = blob->GetLastDotList();
    int32_t entry = ww->MMgetPP(m);
    ww->MMpull(m);
    int k = zelm::pushList(m, dots.size(), [&](size_t i) {
      const BlobDot& d = dots[i];
      // Coordinates are cut to whole pixels, 12.8 to 12, while the diameter stays a float.
      if (ww->MMpush(m, ITOO(static_cast<int32_t>(d.x))) || ww->MMpush(m, ITOO(static_cast<int32_t>(d.y))) ||
          ww->MMpush(m, FTOO(d.size)))
        return -1;
      return zelm::pushTuple(m, 3);
    });
    if (k == 0) return 0;
    // Drops the dots and loose numbers already pushed, then NIL takes the argument's slot.
    ww->MMsetPP(m, entry);
    ww->MMset(m, 0, NIL);
    return -1;
  });
}

int GETblobDetectorSize(Mmachine* m) {
  return bt::guardNative(m, "_GETblobDetectorSize", 1, [&] {
    ArBlobDetector* blob = blobOf(m, ww->MMget(m, 0));
    if (!blob) return answerNil(m);
    cv::Size size = blob->GetLastBufferSize();
    int32_t entry = ww->MMgetPP(m);
    ww->MMpull(m);
    if (ww->MMpush(m, ITOO(size.width)) == 0 && ww->MMpush(m, ITOO(size.height)) == 0 && zelm::pushTuple(m, 2) == 0)
      return 0;
    // Goes back to the detector's slot, so that NIL replaces it whichever push failed.
    ww->MMsetPP(m, entry);
    ww->MMset(m, 0, NIL);
    return -1;
  });
}

int SetSlamDetectorState(Mmachine* m) {
  return bt::guardNative(m, "_SetSlamDetectorState", 1, [&] {
    int32_t state = ww->MMget(m, 0);
    // Only 0 switches the detector off. NIL and any other number switch it on, unlike the mirror
    // and draw flags, which need exactly 1.
    ArManager::GetInstance()->EnableSlamDetector(state == NIL || OTOI(state) != 0);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

int GetSlamCameraPosition(Mmachine* m) {
  return bt::guardNative(m, "_GetSlamCameraPosition", 0, [&] {
    Vector3 p = ArManager::GetInstance()->GetSlamCameraPostition();
    const float v[3] = {p.x, p.y, p.z};
    // There is no argument whose slot could take the result, so the tuple is pushed and not put in
    // place of one.
    return pushFloats(m, v, 3);
  });
}

int GetSlamCameraOrientation(Mmachine* m) {
  return bt::guardNative(m, "_GetSlamCameraOrientation", 0, [&] {
    BtQuaternion q = ArManager::GetInstance()->GetSlamCameraOrientation();
    const float v[4] = {q.x, q.y, q.z, q.w};
    return pushFloats(m, v, 4);
  });
}

int IsSlamFound(Mmachine* m) {
  // The native returns the code of the push, so a full heap is reported to the VM.
  return bt::guardNative(m, "_IsSlamFound", 0,
                         [&] { return ww->MMpush(m, ITOO(ArManager::GetInstance()->IsSlamFound() ? 1 : 0)); });
}

int ResetSlamDetector(Mmachine* m) {
  return bt::guardNative(m, "_ResetSlamDetector", 0, [&] {
    ArManager::GetInstance()->ResetSlamDetector();
    // Answers 1, where the other SLAM setters answer 0.
    return ww->MMpush(m, ITOO(1));
  });
}

int SetSlamDetectorParams(Mmachine* m) {
  return bt::guardNative(m, "_SetSlamDetectorParams", 4, [&] {
    // Point density, immature point density, minimum and maximum frames; NIL or -1 is the default.
    static const int defaults[4] = {650, 500, 2, 4};
    int values[4];
    for (int i = 3; i >= 0; i--) {
      // The last argument is on top, so the loop counts down. The first is read in place, which
      // keeps its slot for the answer. The arguments NIL, 300, -1, 6 become 650, 300, 2, 6.
      int32_t word = i == 0 ? ww->MMget(m, 0) : ww->MMpull(m);
      values[i] = word == NIL || OTOI(word) == -1 ? defaults[i] : OTOI(word);
    }
    ArManager::GetInstance()->SetSlamDetectorParams(values[0], values[1], values[2], values[3]);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

int destroyMarkerObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyMarkerObj", 0, [&] {
    // Without a manager the marker went with it.
    ArManager* ar = ArManager::Existing();
    // The manager may have been killed by UnloadArToolkit before the script's objects go, so both
    // pointers are tested before the removal.
    if (ArMarker* marker = markerOf(m, value); marker && ar) ar->RemoveMarker(marker);
    // Later uses of the same script value then find no marker instead of a released address.
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ArMarker destroyed.\n");
    return 0;
  });
}

int destroyArCameraParamObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyArCameraParamObj", 0, [&] {
    // The camera belongs to its script object alone, so it is deleted without asking the manager.
    // Deleting null does nothing.
    delete cameraOf(m, value);
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ArCameraParam destroyed.\n");
    return 0;
  });
}

int destroyBlobObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyBlobObj", 0, [&] {
    // Blob objects hold their detector as the manager's list does; without a manager it is gone.
    ArManager* ar = ArManager::Existing();
    DetectorLoop* detector = zelm::objectOf<DetectorLoop>(m, value);
    // The detector is released through the manager that lists it and is not deleted here.
    if (detector && ar) ar->RemoveBlobDetector(detector);
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "BlobDetector destroyed.\n");
    return 0;
  });
}

}  // namespace

int postArMarkerTrained(const ArMarker& marker, bool trained) {
  if (AR_MARKER_TRAINNED_CB < 0) return -1;
  // The serial travels and not the address, since the marker may be destroyed before the event is
  // handled. The result goes along as 1 or 0.
  return ww->OBJpostEvent(AR_MARKER_TRAINNED_CB, static_cast<intptr_t>(marker.serial()), trained ? 1 : 0);
}

int getArMarkerTrainnedCb(Mmachine* m, intptr_t serial, intptr_t parameter) {
  return bt::guardCall("getArMarkerTrainnedCb", 0, [&] {
    // Found by its serial: a marker destroyed while the event waited (even one whose address a new
    // marker took since) is found no more.
    ArMarker* marker = zelm::LiveObject::find<ArMarker>(static_cast<uint64_t>(serial));
    // The VM knows the object by its address, the handle answerObject gave it, so the marker found
    // by serial is turned back into that. When the reflex cannot be opened, the event is dropped
    // without an error.
    if (!marker || ww->OBJbeginreflex(m, ObjArMarkerType, reinterpret_cast<intptr_t>(marker), 0)) return 0;
    if (ww->MMpush(m, ITOO(static_cast<int32_t>(parameter)))) return -1;
    // One argument was pushed, the training result; the script's callback gets it after the marker
    // and the user value.
    return ww->OBJcallreflex(m, 1);
  });
}

// A row's count must agree with its type string and with the count the native gives to
// guardNative: _CRarMarker has 3 for [Chn I F]. A native that pulls a different number would leave
// the stack out of step.
const NativeDefinition arToolkitRows[] = {
    {"ObjArMarker", NATIVE_TYPE, nullptr, 0},
    {"ObjArCameraParam", NATIVE_TYPE, nullptr, 0},
    {"ObjBlobDetector", NATIVE_TYPE, nullptr, 0},
    {"_CRarMarker", 3, "fun [Chn I F] ObjArMarker", NATIVE_FUNCTION(CRarMarker)},
    {"_CRarMarkerFromFile", 3, "fun [Chn P F] ObjArMarker", NATIVE_FUNCTION(CRarMarkerFromFile)},
    {"_CRarMarkerFromFileEx", 4, "fun [Chn P F I] ObjArMarker", NATIVE_FUNCTION(CRarMarkerFromFileEx)},
    {"_CRarMarkerFromFileEx2", 6, "fun [Chn P F I fun[ObjArMarker u0 I] u1 u0] ObjArMarker",
     NATIVE_FUNCTION(CRarMarkerFromFileEx2)},
    {"_CRarMarkerFromFace", 2, "fun [Chn F] ObjArMarker", NATIVE_FUNCTION(CRarMarkerFromFace)},
    {"_DSarMarker", 1, "fun [ObjArMarker] I", NATIVE_FUNCTION(DSarMarker)},
    {"_SAVEarMarkerTrainnedData", 2, "fun [ObjArMarker W] I", NATIVE_FUNCTION(SAVEarMarkerTrainnedData)},
    {"_UPDATEarMarkers", 4, "fun [ObjBitmap ObjArCameraParam I I] ObjBitmap", NATIVE_FUNCTION(UPDATEarMarkers)},
    {"_UPDATEarMarkersBuff", 7, "fun [ObjBuff I I I ObjArCameraParam I I] ObjBuff",
     NATIVE_FUNCTION(UPDATEarMarkersBuff)},
    {"_GETarMarkerBitmap", 3, "fun [Chn ObjArMarker I] ObjBitmap", NATIVE_FUNCTION(GETarMarkerBitmap)},
    {"_GETarMarkerPosition", 1, "fun [ObjArMarker] [F F F]", NATIVE_FUNCTION(GETarMarkerPosition)},
    {"_GETarMarkerPixelPosition", 1, "fun [ObjArMarker] [I I I]", NATIVE_FUNCTION(GETarMarkerPixelPosition)},
    {"_GETarMarkerOrientation", 1, "fun [ObjArMarker] [F F F F]", NATIVE_FUNCTION(GETarMarkerOrientation)},
    {"_ISarMarkerVisible", 1, "fun [ObjArMarker] I", NATIVE_FUNCTION(ISarMarkerVisible)},
    {"_CRarCameraParam", 6, "fun [Chn I I F F P] ObjArCameraParam", NATIVE_FUNCTION(CRarCameraParam)},
    {"_CRarCameraParamIntrinsics", 7, "fun [Chn I I F F [F F] [F F]] ObjArCameraParam",
     NATIVE_FUNCTION(CRarCameraParamIntrinsics)},
    {"_DSarCameraParam", 1, "fun [ObjArCameraParam] I", NATIVE_FUNCTION(DSarCameraParam)},
    {"_SETcameraSensorsQuat", 2, "fun [ObjArCameraParam [F F F F]] ObjArCameraParam",
     NATIVE_FUNCTION(SETcameraSensorsQuat)},
    {"_AddcameraSensorsImu", 4, "fun [ObjArCameraParam [F F F] [F F F] F] ObjArCameraParam",
     NATIVE_FUNCTION(AddcameraSensorsImu)},
    {"_SETcameraOffset", 2, "fun [ObjArCameraParam [F F F]] ObjArCameraParam", NATIVE_FUNCTION(SETcameraOffset)},
    {"_GETcameraOffset", 1, "fun [ObjArCameraParam] [F F F]", NATIVE_FUNCTION(GETcameraOffset)},
    {"_GETarProjectionMatrix", 3, "fun [ObjArCameraParam I I] [[F F F F] [F F F F] [F F F F] [F F F F]]",
     NATIVE_FUNCTION(GETarProjectionMatrix)},
    {"_GETarMarkerSize", 1, "fun [ObjArMarker] F", NATIVE_FUNCTION(GETarMarkerSize)},
    {"_SETarMarkerSize", 2, "fun [ObjArMarker F] I", NATIVE_FUNCTION(SETarMarkerSize)},
    {"_SETarMarkerFromPictureZone", 5, "fun [ObjArMarker I I I I] I", NATIVE_FUNCTION(SETarMarkerFromPictureZone)},
    {"_GETarMarkerWarpedBitmap", 2, "fun [ObjArMarker ObjBitmap] I", NATIVE_FUNCTION(GETarMarkerWarpedBitmap)},
    {"_CRblobDetector", 9, "fun [Chn I I [I I I] [I I I] [I F F] [I I] [I F F] [I F F]] ObjBlobDetector",
     NATIVE_FUNCTION(CRblobDetector)},
    {"_DSblobDetector", 1, "fun [ObjBlobDetector] I", NATIVE_FUNCTION(DSblobDetector)},
    {"_GETdetectedBlobs", 1, "fun [ObjBlobDetector] [[I I F] r1]", NATIVE_FUNCTION(GETdetectedBlobs)},
    {"_GETblobDetectorSize", 1, "fun [ObjBlobDetector] [I I]", NATIVE_FUNCTION(GETblobDetectorSize)},
    {"_SetSlamDetectorState", 1, "fun [I] I", NATIVE_FUNCTION(SetSlamDetectorState)},
    {"_GetSlamCameraPosition", 0, "fun [] [F F F]", NATIVE_FUNCTION(GetSlamCameraPosition)},
    {"_GetSlamCameraOrientation", 0, "fun [] [F F F F]", NATIVE_FUNCTION(GetSlamCameraOrientation)},
    {"_IsSlamFound", 0, "fun [] I", NATIVE_FUNCTION(IsSlamFound)},
    {"_ResetSlamDetector", 0, "fun [] I", NATIVE_FUNCTION(ResetSlamDetector)},
    {"_SetSlamDetectorParams", 4, "fun [I I I I] I", NATIVE_FUNCTION(SetSlamDetectorParams)},
};
const size_t arToolkitRowCount = sizeof arToolkitRows / sizeof arToolkitRows[0];

int LoadArToolkit(Mmachine* m) {
  logToolkitLoading("ArToolkit");
  ArManager::GetInstance();
  installPictureMarkers();
  // The type ids are stored before the package is installed below, because the natives make and
  // delete objects by them.
  ObjArMarkerType = ww->OBJregister(1, 0, destroyMarkerObj, "OBJMARKERZELM");
  AR_MARKER_TRAINNED_CB = ww->OBJgetUserEvent();
  // The handler is bound to the number just obtained, so these two calls must keep their order.
  ww->OBJdefEvent(AR_MARKER_TRAINNED_CB, getArMarkerTrainnedCb);
  ObjArCameraParamType = ww->OBJregister(0, 0, destroyArCameraParamObj, "OBJARCAMERAPARAMZELM");
  ObjBlobDetectorType = ww->OBJregister(0, 0, destroyBlobObj, "OBJBLOBDETECTORZELM");
  int k = ww->PKhardpak2(m, "Ar_toolkit.pkg", static_cast<int32_t>(arToolkitRowCount), arToolkitRows);
  ww->MMechostr(16, " > Successfully Loaded\n");
  return k;
}

int UnloadArToolkit() {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Unloading ArToolkit\n");
  // From here on the destroy callbacks that ask for the existing manager must expect none.
  ArManager::Kill();
  ww->MMechostr(16, " > Successfully Unloaded\n\n");
  return 0;
}
