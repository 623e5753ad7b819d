// The natives of "KQ7Camera.pkg" (see KQ7CameraNatives.h): cameras made in a scene, their
// projection, clipping, viewport and statistics. Every native but the creation takes a camera node.
#include "KQ7CameraNatives.h"

#include <cmath>
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7ObjectNatives.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// An OGRE camera looks along its negative Z axis. LookAt and both direction getters share this
// constant, so the direction read back is the one that was aimed.
const Ogre::Vector3 FORWARD(0, 0, -1);

// The node type is checked before the static_cast, which would accept any node. Callers get null
// for a missing node and for a node of another type.
SCamera* cameraArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, value, native);
  return node && node->GetNodeType() == SNode::TYPE_CAMERA ? static_cast<SCamera*>(node) : nullptr;
}

// fun [KQ7_OBJECT F] I: the camera and the value read by `read` (false refuses) for `apply`.
template <typename Read, typename Apply>
int setFloat(Mmachine* m, Read&& read, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // The camera is the first script argument, at index 1, and the value the last, at index 0.
  // `read` is not called when the camera is missing, and `apply` runs only once both are good.
  SCamera* camera = cameraArg(m, ww->MMget(m, 1), native);
  float value = 0;
  if (!camera || !read(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { apply(camera, value); });
}

// The readings of the float setters: needed with NaN and zero as 0; needed and neither NaN nor zero.
bool neededFloat(int32_t value, float& out) { return readFloatArg(value, out); }
// `out` may have been written even when this refuses, so callers must go by the result.
bool neededNonZero(int32_t value, float& out) { return readFloatArg(value, out) && out != 0.0f; }

// fun [KQ7_OBJECT] <value> computed under the guard.
template <typename Get>
int getCamera(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  // `get` must leave the native's result itself, since its return value is passed straight on. It
  // runs only with a camera that is not null.
  SCamera* camera = cameraArg(m, ww->MMget(m, 0), native);
  if (!camera) return leaveResult(m, 1, NIL);
  return get(camera);
}

// Builds on getCamera for natives that answer one float. `native` is handed down explicitly,
// because the default would name this helper and not the script's native.
template <typename Get>
int getFloat(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  return getCamera(
      m,
      [&](SCamera* camera) {
        // Starting from NIL makes the result of engineCall needless: if `get` throws, the
        // assignment never happens and NIL is left.
        int32_t answer = NIL;
        engineCall(16, EXCEPTION_LINE, [&] { answer = floatAnswer(get(camera)); });
        return leaveResult(m, 1, answer);
      },
      native);
}

// The vector counterpart of getFloat; leaveVectorOf is given the getter to run, not a value
// computed beforehand.
template <typename Get>
int getVector(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  return getCamera(
      m, [&](SCamera* camera) { return leaveVectorOf(m, 1, [&] { return get(camera); }); }, native);
}

int KQ7CameraCreate(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  // The new camera is created on the channel of the scene's own object, so a scene for which no
  // channel is found is refused before anything is made.
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  std::string name;
  if (channel == NIL || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SCamera* camera = nullptr;
  // An exception and a null camera are treated alike. Both arguments are still on the stack here,
  // as leaveResult expects.
  if (!engineCall(16, "An exception has occurred : %s\n", [&] { camera = scene->CreateCamera(name); }) || !camera) {
    return leaveResult(m, 2, NIL);
  }
  // createObject is not given an argument count, so the two arguments are popped first, after the
  // last possible refusal.
  ww->MMpull(m);
  ww->MMpull(m);
  return createObject(m, channel, camera, scene);
}

int KQ7CameraLookAt(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 1));
  Ogre::Vector3 point;
  if (!camera || !readVector(m, ww->MMget(m, 0), point)) return leaveResult(m, 2, NIL);
  // The point is taken in world space, whatever node the camera hangs from.
  return leaveCalled(m, 2, [&] { camera->LookAt(point, SNode::WORLD_TS, FORWARD); });
}

// The flag is the only difference from KQ7CameraGetDerivedDirection, which passes true.
int KQ7CameraGetDirection(Mmachine* m) {
  return getVector(m, [](SCamera* camera) { return camera->GetDirection(false, FORWARD); });
}
int KQ7CameraGetDerivedDirection(Mmachine* m) {
  return getVector(m, [](SCamera* camera) { return camera->GetDirection(true, FORWARD); });
}
// Asks the OGRE camera directly, unlike the two direction getters, which go through SCamera.
int KQ7CameraGetDerivedUp(Mmachine* m) {
  return getVector(m, [](SCamera* camera) { return camera->GetOgreCameraPointer()->getDerivedUp(); });
}

int KQ7CameraSetViewport(Mmachine* m) {
  // The order is reversed compared with the other setters: the viewport comes first, at index 1,
  // and the camera last, at index 0.
  const int32_t viewportValue = ww->MMget(m, 1);
  SViewPort* viewport = handleArg<SViewPort>(m, viewportValue);
  SCamera* camera = cameraArg(m, ww->MMget(m, 0));
  // NIL arguments are refused without a message. The log line below is thus kept for a viewport
  // value that was given but no longer leads to a viewport.
  if (viewportValue == NIL || ww->MMget(m, 0) == NIL) return leaveResult(m, 2, NIL);
  if (!viewport) {
    ww->MMechostr(16, "vp is NULL \n");
    return leaveResult(m, 2, NIL);
  }
  if (!camera) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { viewport->SetCamera(camera); });
}

// Zero is refused here, while a negative length is passed on to the camera.
int KQ7CameraSetFocalLength(Mmachine* m) {
  return setFloat(m, neededNonZero, [](SCamera* camera, float v) { camera->SetFocalLength(v); });
}
int KQ7CameraGetFocalLength(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetFocalLength(); });
}
// Uses the looser reading, so an angle of 0 reaches the camera.
int KQ7CameraSetFOVy(Mmachine* m) {
  return setFloat(m, neededFloat, [](SCamera* camera, float v) { camera->SetFOVy(v); });
}
int KQ7CameraGetFOVy(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetFOVy(); });
}

int KQ7CameraSetLODbias(Mmachine* m) {
  return setFloat(
      m, [](int32_t value, float& out) { return (out = readFloat(value, 1.0f)) > 0.0f; },
      [](SCamera* camera, float v) { camera->SetLODbias(v); });
}
int KQ7CameraGetLODbias(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetLODbias(); });
}
int KQ7CameraSetAspectRatio(Mmachine* m) {
  return setFloat(m, neededFloat, [](SCamera* camera, float v) { camera->SetAspectRatio(v); });
}
int KQ7CameraGetAspectRatio(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetAspectRatio(); });
}

int KQ7CameraSetAutoAspectRatio(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  // 0 and above switch it on, so 0 does not mean off. A negative number, NIL or a reference
  // switches it off. ISREF is tested before OTOI because a reference holds no integer.
  const bool on = value != NIL && !ISREF(value) && OTOI(value) >= 0;
  if (!camera) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { camera->SetAutoAspectRatio(on); });
}

int KQ7CameraSetFrustumOffset(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 2));
  // The offsets are read without a refusal, so only a missing camera makes this native answer NIL.
  const float x = readFloat(ww->MMget(m, 1)), y = readFloat(ww->MMget(m, 0));
  if (!camera) return leaveResult(m, 3, NIL);
  return leaveCalled(m, 3, [&] { camera->SetFrustumOffset(x, y); });
}

int KQ7CameraGetFrustumOffset(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    const Ogre::Vector2 offset = camera->GetFrustumOffset();
    return leaveFloats(m, 1, {offset.x, offset.y});
  });
}

// The script's polygon-mode and projection-type numbers and OGRE's; 0 stands for none.
int polygonModeNumber(Ogre::PolygonMode mode) {
  // The one place that pairs the numbers with the modes: the getter calls it directly and the
  // setter searches through it, so the two cannot drift apart.
  switch (mode) {
    case Ogre::PM_POINTS: return 1;
    case Ogre::PM_SOLID: return 4;
    case Ogre::PM_WIREFRAME: return 8;
  }
  return 0;
}

int KQ7CameraSetPolygonMode(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!camera || value == NIL) return leaveResult(m, 2, NIL);
  const int number = intArg(value);
  // Finds the mode whose number was given: 8 selects wireframe. A number with no mode, such as 2,
  // matches nothing; the camera keeps its mode and the answer is still 1.
  for (Ogre::PolygonMode mode : {Ogre::PM_POINTS, Ogre::PM_SOLID, Ogre::PM_WIREFRAME}) {
    if (polygonModeNumber(mode) == number) camera->GetOgreCameraPointer()->setPolygonMode(mode);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7CameraGetPolygonMode(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    const int number = polygonModeNumber(camera->GetOgreCameraPointer()->getPolygonMode());
    // 0 is turned into NIL, so a script never receives it as a mode.
    return leaveResult(m, 1, number ? ITOO(number) : NIL);
  });
}

// A near distance of 0 is refused, since a perspective projection divides by it.
int KQ7CameraSetNearClipDistance(Mmachine* m) {
  return setFloat(m, neededNonZero, [](SCamera* camera, float v) { camera->SetNearClipDistance(v); });
}
int KQ7CameraGetNearClipDistance(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetNearClipDistance(); });
}
// Zero is let through, unlike for the near plane: in OGRE a far distance of 0 stands for an
// infinite view.
int KQ7CameraSetFarClipDistance(Mmachine* m) {
  return setFloat(m, neededFloat, [](SCamera* camera, float v) { camera->SetFarClipDistance(v); });
}
int KQ7CameraGetFarClipDistance(Mmachine* m) {
  return getFloat(m, [](SCamera* camera) { return camera->GetFarClipDistance(); });
}

int KQ7CameraGetViewport(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    // A camera that is not shown in a viewport answers NIL. Otherwise the script gets the value of
    // the viewport's existing object, not a new one.
    SViewPort* viewport = camera->getCurrentViewPort();
    return leaveResult(m, 1, viewport ? objectValueOf(m, KQ7VPTYPE, viewport) : NIL);
  });
}

// Also registered as KQ7CameraGetTriangleCount, so a change here alters both script functions.
int KQ7CameraGetNumRenderedFaces(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) { return leaveResult(m, 1, ITOO(camera->GetNumRenderedFaces())); });
}
int KQ7CameraGetBatchCount(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) { return leaveResult(m, 1, ITOO(camera->GetNumRenderedBatches())); });
}

int KQ7CameraSetProjectionType(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 1));
  const int type = intArg(ww->MMget(m, 0));
  // -1 is refused. Of the rest, 1 and 4 change the projection; another number, such as 2, leaves
  // it alone and still answers 1.
  if (!camera || type == -1) return leaveResult(m, 2, NIL);
  if (type == 1 || type == 4) {
    const Ogre::ProjectionType projection = type == 1 ? Ogre::PT_PERSPECTIVE : Ogre::PT_ORTHOGRAPHIC;
    if (!engineCall(16, EXCEPTION_LINE, [&] { camera->SetProjectionType(projection); })) return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7CameraGetProjectionType(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    // Uses the same numbers as the setter, 1 for perspective and 4 for orthographic, so a value
    // read here can be passed back.
    switch (camera->GetProjectionType()) {
      case Ogre::PT_PERSPECTIVE: return leaveResult(m, 1, ITOO(1));
      case Ogre::PT_ORTHOGRAPHIC: return leaveResult(m, 1, ITOO(4));
    }
    return leaveResult(m, 1, NIL);
  });
}

int KQ7CameraSetOrthoWindow(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 2));
  float width = 0, height = 0;
  // Both sides are needed: if either cannot be read, the window keeps its former size. Zero is not
  // filtered out here.
  if (!camera || !readFloatArg(ww->MMget(m, 1), width) || !readFloatArg(ww->MMget(m, 0), height)) {
    return leaveResult(m, 3, NIL);
  }
  return leaveCalled(m, 3, [&] { camera->SetOrthoWindow(SPoint<float>(width, height)); });
}

int KQ7CameraGetOrthoWindow(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    const SPoint<float> size = camera->GetOrthoWindow();
    return leaveFloats(m, 1, {size.x, size.y});
  });
}

int KQ7CameraSetProjectionMatrix(Mmachine* m) {
  SCamera* camera = cameraArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!camera) return leaveResult(m, 2, NIL);
  // NIL switches the custom matrix off. The identity then only fills the second parameter, and
  // with a determinant of 1 it passes the check below.
  Ogre::Matrix4 matrix = Ogre::Matrix4::IDENTITY;
  const bool custom = value != NIL;
  if (custom && !readMatrixRows(m, value, matrix)) return leaveResult(m, 2, NIL);
  // The result of engineCall is not used: a matrix refused inside is logged under this text, and
  // the native still answers 1. NIL is left only for a missing camera or unreadable rows.
  engineCall(16, "KQ7CameraSetProjectionMatrix matrix error : %s\n", [&] {
    // OGRE builds the frustum from the projection's inverse: a singular matrix would corrupt it.
    const Ogre::Real determinant = matrix.determinant();
    // A matrix with a row of zeros has determinant 0, and one holding a NaN gives a determinant
    // that is not finite. Throwing here skips the call below, so the camera keeps its current
    // projection.
    if (!std::isfinite(determinant) || determinant == 0) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "the matrix has no inverse", "KQ7CameraSetProjectionMatrix");
    }
    camera->SetCustomProjectionMatrix(custom, matrix);
  });
  return leaveResult(m, 2, ITOO(1));
}

int KQ7CameraGetProjectionMatrix(Mmachine* m) {
  return getCamera(m, [m](SCamera* camera) {
    Ogre::Matrix4 projection;
    // `projection` is filled inside the guard and read after it, so a failed call must return
    // before the rows are built.
    if (!engineCall(16, EXCEPTION_LINE, [&] { projection = camera->GetProjectionMatrix(); })) {
      return leaveResult(m, 1, NIL);
    }
    return leaveMatrixRows(m, 1, projection);
  });
}

}  // namespace

// Some natives appear under two names: both spellings, "Lenght" and "Length", lead to the same
// function, and so do the rendered faces and triangle counts. Scripts look functions up by these
// strings, so renaming or dropping a row breaks those that use it. The count in each row must
// match what the native removes from the stack.
const NativeDefinition natKQ7Camera[] = {
    {"KQ7CameraCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7CameraCreate)},
    {"KQ7CameraLookAt", 2, "fun [KQ7_OBJECT [F F F]] I", NATIVE_FUNCTION(KQ7CameraLookAt)},
    {"KQ7CameraGetDirection", 1, "fun [KQ7_OBJECT] [F F F]", NATIVE_FUNCTION(KQ7CameraGetDirection)},
    {"KQ7CameraGetDerivedDirection", 1, "fun [KQ7_OBJECT] [F F F]", NATIVE_FUNCTION(KQ7CameraGetDerivedDirection)},
    {"KQ7CameraGetDerivedUp", 1, "fun [KQ7_OBJECT] [F F F]", NATIVE_FUNCTION(KQ7CameraGetDerivedUp)},
    {"KQ7CameraSetViewport", 2, "fun [KQ7_VIEWPORT KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraSetViewport)},
    {"KQ7CameraSetFocalLenght", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetFocalLength)},
    {"KQ7CameraSetFocalLength", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetFocalLength)},
    {"KQ7CameraGetFocalLenght", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetFocalLength)},
    {"KQ7CameraGetFocalLength", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetFocalLength)},
    {"KQ7CameraSetFOVy", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetFOVy)},
    {"KQ7CameraGetFOVy", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetFOVy)},
    {"KQ7CameraSetLODbias", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetLODbias)},
    {"KQ7CameraGetLODbias", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetLODbias)},
    {"KQ7CameraSetAspectRatio", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetAspectRatio)},
    {"KQ7CameraGetAspectRatio", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetAspectRatio)},
    {"KQ7CameraSetAutoAspectRatio", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7CameraSetAutoAspectRatio)},
    {"KQ7CameraSetFrustumOffset", 3, "fun [KQ7_OBJECT F F] I", NATIVE_FUNCTION(KQ7CameraSetFrustumOffset)},
    {"KQ7CameraGetFrustumOffset", 1, "fun [KQ7_OBJECT] [F F]", NATIVE_FUNCTION(KQ7CameraGetFrustumOffset)},
    {"KQ7CameraSetPolygonMode", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7CameraSetPolygonMode)},
    {"KQ7CameraGetPolygonMode", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraGetPolygonMode)},
    {"KQ7CameraSetNearClipDistance", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetNearClipDistance)},
    {"KQ7CameraGetNearClipDistance", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetNearClipDistance)},
    {"KQ7CameraSetFarClipDistance", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7CameraSetFarClipDistance)},
    {"KQ7CameraGetFarClipDistance", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7CameraGetFarClipDistance)},
    {"KQ7CameraGetViewport", 1, "fun [KQ7_OBJECT] KQ7_VIEWPORT", NATIVE_FUNCTION(KQ7CameraGetViewport)},
    {"KQ7CameraGetNumRenderedFaces", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraGetNumRenderedFaces)},
    {"KQ7CameraSetProjectionType", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7CameraSetProjectionType)},
    {"KQ7CameraGetProjectionType", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraGetProjectionType)},
    {"KQ7CameraSetOrthoWindow", 3, "fun [KQ7_OBJECT F F] I", NATIVE_FUNCTION(KQ7CameraSetOrthoWindow)},
    {"KQ7CameraGetOrthoWindow", 1, "fun [KQ7_OBJECT] [F F]", NATIVE_FUNCTION(KQ7CameraGetOrthoWindow)},
    {"KQ7CameraSetProjectionMatrix", 2, "fun [KQ7_OBJECT [[F F F F] [F F F F] [F F F F] [F F F F]]] I",
     NATIVE_FUNCTION(KQ7CameraSetProjectionMatrix)},
    {"KQ7CameraGetProjectionMatrix", 1, "fun [KQ7_OBJECT] [[F F F F] [F F F F] [F F F F] [F F F F]]",
     NATIVE_FUNCTION(KQ7CameraGetProjectionMatrix)},
    {"KQ7CameraGetTriangleCount", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraGetNumRenderedFaces)},
    {"KQ7CameraGetBatchCount", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7CameraGetBatchCount)},
};
// Follows the table by itself, so a new row needs no other change to be registered.
const size_t natKQ7CameraCount = sizeof natKQ7Camera / sizeof natKQ7Camera[0];

int ZELMloadCamera(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Camera.pkg", static_cast<int32_t>(natKQ7CameraCount), natKQ7Camera);
}

// Cameras belong to their scenes, and the package itself holds nothing to free.
int ZELMfreeCamera() { return 0; }

}  // namespace KQ7
