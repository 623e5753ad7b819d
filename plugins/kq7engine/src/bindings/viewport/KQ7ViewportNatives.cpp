// The natives of "KQ7Viewport.pkg" and their rows (see KQ7ViewportNatives.h): viewports made in a
// buffer's window for a camera, their rectangle, camera and statistics, what they clear and draw,
// the deferred-rendering natives that the engine answers without effect, and the conversions
// between world positions and pixels. The dispatcher of KQ7ViewportPackage.cpp has checked the
// viewport argument before a body runs.
#include <cmath>
#include <initializer_list>
#include <string>

#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7ViewPort.h"
#include "KQ7ViewportNatives.h"
#include "KQ7VmObjects.h"
#include "KQ7Window.h"

namespace KQ7 {

namespace {

// The three wordings of a destroyed viewport, as each native has logged it from the start.
constexpr const char* VP = "vp is NULL \n";
constexpr const char* LOWER = "viewport is NULL \n";
constexpr const char* UPPER = "Viewport is NULL \n";
constexpr const char* DEFERRED = "Deferred mode is not available.\n";
constexpr const char* DEFAULT_SCHEME = "DefaultScheme";

// Pushes a tuple of script integers. 0 or -1.
int pushInts(Mmachine* m, std::initializer_list<int> values) {
  // Values go on the stack first to last and pushTuple gathers the top ones, so {left, top} reads
  // back as [left top]. A failed push returns -1 at once, with the earlier values still on the
  // stack.
  for (int value : values) {
    if (ww->MMpush(m, ITOO(value))) return -1;
  }
  return zelm::pushTuple(m, static_cast<int>(values.size()));
}

// A relative rectangle of four float arguments from `first` on; false when one is NIL or the size
// is not above 0 (NaN reads as 0): a viewport of no size would divide its camera's aspect by 0.
bool readRectangle(const ViewportCall& call, int first, float (&rect)[4]) {
  // Stops at the first argument that cannot be read, so after false the later elements of rect are
  // unset and must not be used.
  for (int i = 0; i < 4; i++) {
    if (!readFloatArg(call.arg(first + i), rect[i])) return false;
  }
  return rect[2] > 0 && rect[3] > 0;
}

// Arguments in script order: 0 channel, 1 buffer, 2 camera, 3 to 6 left, top, width and height, 7
// priority. The SViewPort parameter is null here, because the row of this native has onViewport
// false.
int create(const ViewportCall& call, SViewPort*) {
  Mmachine* m = call.m;
  // call.arg counts down from the top of the stack (with arity 8, argument 0 is MMget 7 and
  // argument 7 is MMget 0), so arguments are read before the pulls below shift those positions.
  const int32_t channel = call.arg(0), buffer = call.arg(1), cameraValue = call.arg(2), priority = call.arg(7);
  if (channel == NIL) return call.refuse("KQ7ViewportCreate : Channel is NIL\n ");
  if (buffer == NIL) return call.refuse("KQ7ViewportCreate : Buffer is NIL\n ");
  float rect[4];
  if (cameraValue == NIL || !readRectangle(call, 3, rect)) {
    return call.refuse("KQ7ViewportCreate : Invalid parameters \n ");
  }
  SWindow* window = handleArg<SWindow>(m, buffer, "KQ7ViewportCreate");
  SNode* node = handleArg<SNode>(m, cameraValue, "KQ7ViewportCreate");
  // A KQ7_OBJECT can be any kind of node, so the type test is what makes the cast to SCamera below
  // valid. No slot has been pulled yet, so call.answer can still replace all eight arguments.
  if (!window || !node || node->GetNodeType() != SNode::TYPE_CAMERA) return call.answer(NIL);
  SViewPort* viewport = nullptr;
  // A false result means that the engine threw. The arguments are still in place then, and no
  // viewport has to be undone.
  if (!engineCall(16, "Cannot create viewport : %s\n", [&] {
        viewport = window->CreateViewport(static_cast<SCamera*>(node), priority == NIL ? -1 : OTOI(priority), rect[0],
                                          rect[1], rect[2], rect[3]);
      })) {
    return call.answer(NIL);
  }
  // The channel stays, under the block, for the new object.
  for (int i = 1; i < call.arity; i++) ww->MMpull(m);
  // From here a non-zero k means failure, and the object is created only if the push succeeded.
  // The object is typed KQ7VPTYPE and gets the buffer's window as its parent.
  int k = zelm::pushPointer(m, viewport);
  if (!k) {
    k = ww->OBJcreate(m, KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport), KQ7BUFFER,
                      reinterpret_cast<intptr_t>(window));
  }
  // Undoes the engine side when the script object could not be completed, then passes the non-zero
  // code up instead of turning it into an ordinary NIL answer.
  if (k) {
    // A viewport no script can reach goes now, through its object when it got one.
    ww->OBJdelTH(m, KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport));
    // Deleting the object may already have removed the viewport from the window. The list is
    // therefore searched by comparing addresses, without dereferencing the pointer, and
    // DeleteViewport runs only if the window still holds it, which avoids a second deletion.
    bool held = false;
    for (const auto& entry : window->GetViewportList()) held = held || entry.second == viewport;
    if (held) window->DeleteViewport(viewport);
    ww->MMset(m, 0, NIL);
  }
  return k;
}

// Goes through the script object, found by its value, and never touches the SViewPort directly.
// The error path of create uses OBJdelTH instead, because there it knows the viewport's address
// but has no script value.
int destroy(const ViewportCall& call, SViewPort*) {
  ww->OBJdelTM(call.m, KQ7VPTYPE, call.arg(0));
  return call.answer(ITOO(1));
}

// A NIL coordinate, or a width or height not above 0, leaves the current rectangle unchanged. It
// logs the same line as a missing viewport, so that line in the log does not prove that the
// viewport is gone.
int setPositionSize(const ViewportCall& call, SViewPort* viewport) {
  float rect[4];
  if (!readRectangle(call, 1, rect)) return call.refuse(VP);
  viewport->SetPositionAndSize(rect[0], rect[1], rect[2], rect[3]);
  return call.answer(ITOO(1));
}

// Relative values in the order that setPositionSize takes them, so the result can be handed back
// to it unchanged. The pixel variant below answers integers instead.
int getPositionSize(const ViewportCall& call, SViewPort* viewport) {
  return leaveFloats(call.m, call.arity,
                     {viewport->GetLeft(), viewport->GetTop(), viewport->GetWidth(), viewport->GetHeight()});
}

int getPixelPositionSize(const ViewportCall& call, SViewPort* viewport) {
  // The four values are read before anything is pushed, so an engine exception here would find the
  // arguments still untouched.
  const int left = viewport->GetLeftPixels(), top = viewport->GetTopPixels();
  const int width = viewport->GetWidthPixels(), height = viewport->GetHeightPixels();
  return leavePushed(call.m, call.arity, [&] { return pushInts(call.m, {left, top, width, height}); });
}

// The size is that of the window in whole units, not a fraction. Both numbers must be above 0: 800
// and 0 are refused, and the viewport keeps its size.
int resize(const ViewportCall& call, SViewPort* viewport) {
  const int32_t width = call.arg(1), height = call.arg(2);
  if (width == NIL || height == NIL || OTOI(width) <= 0 || OTOI(height) <= 0) return call.refuse(LOWER);
  viewport->ResizeToWindow(static_cast<float>(OTOI(width)), static_cast<float>(OTOI(height)));
  return call.answer(ITOO(1));
}

// One body for the integer getters: the member function is a template argument, so each instance
// is a plain function that fits ViewportBody and can stand in a row.
template <int (SViewPort::*Get)() const>
int getInt(const ViewportCall& call, SViewPort* viewport) {
  return call.answer(ITOO((viewport->*Get)()));
}

// The camera is held as an SNode pointer, the type under which create reads its camera argument,
// before its script object is looked up. A viewport without a camera answers NIL.
int getCamera(const ViewportCall& call, SViewPort* viewport) {
  SNode* camera = viewport->GetCamera();
  return call.answer(camera ? objectValueOf(call.m, KQ7OBJTYPE, camera) : NIL);
}

// NIL is refused without a log line and the colour stays as it was; other integers go to the
// engine unchecked.
int setBackgroundColor(const ViewportCall& call, SViewPort* viewport) {
  const int32_t colour = call.arg(1);
  if (colour == NIL) return call.refuse();
  viewport->SetBackgroundColour(OTOI(colour));
  return call.answer(ITOO(1));
}

// Shadows are on for every flag but 0, NIL included.
bool flagNotZero(int32_t value) { return value != ITOO(0); }

// Set is the engine setter and Rule decides which script values count as on. NIL is not refused
// but goes through Rule like other values: with flagNotZero, both 2 and NIL switch the feature on.
// Changing the Rule in a row changes what scripts get for such values.
template <void (SViewPort::*Set)(bool const&), bool (*Rule)(int32_t)>
int setFlag(const ViewportCall& call, SViewPort* viewport) {
  (viewport->*Set)(Rule(call.arg(1)));
  return call.answer(ITOO(1));
}

template <bool (SViewPort::*Get)() const>
int getFlag(const ViewportCall& call, SViewPort* viewport) {
  return call.answer(flagAnswer((viewport->*Get)()));
}

// A script integer widens to the 32-bit mask by its sign, so -1 (and NIL) set every bit.
int setVisibilityMask(const ViewportCall& call, SViewPort* viewport) {
  // NIL is handled by name, so the result does not depend on how NIL would convert. By sign
  // extension, -2 becomes 0xFFFFFFFE, every bit but bit 0, and 5 sets bits 0 and 2.
  const int32_t mask = call.arg(1);
  viewport->SetVisibilityMask(mask == NIL ? 0xFFFFFFFFu : static_cast<unsigned int>(OTOI(mask)));
  return call.answer(ITOO(1));
}

// The low 31 bits, bit 30 as the sign.
int getVisibilityMask(const ViewportCall& call, SViewPort* viewport) {
  // A mask of 0xFFFFFFFF answers -1, which setVisibilityMask turns back into the full mask.
  // 0x40000000 has only bit 30 set and answers -1073741824.
  return call.answer(ITOO(static_cast<int>(viewport->GetVisibilityMask())));
}

// Changes one entry of the mask by its index. Only a NIL index is refused; the flag goes to
// flagIsOne whatever it holds.
int setVisibilityMaskIndexEnable(const ViewportCall& call, SViewPort* viewport) {
  const int32_t index = call.arg(1);
  if (index == NIL) return call.refuse();
  viewport->SetVisibilityMaskIndexEnable(static_cast<unsigned int>(OTOI(index)), flagIsOne(call.arg(2)));
  return call.answer(ITOO(1));
}

int getVisibilityMaskIndexEnable(const ViewportCall& call, SViewPort* viewport) {
  const int32_t index = call.arg(1);
  if (index == NIL) return call.refuse();
  return call.answer(flagAnswer(viewport->GetVisibilityMaskIndexEnable(static_cast<unsigned int>(OTOI(index)))));
}

// An argument that gives no text leaves the scheme unchanged and answers NIL without a log line.
int setMaterialScheme(const ViewportCall& call, SViewPort* viewport) {
  std::string name;
  if (!textArg(call.m, call.arg(1), name)) return call.refuse();
  viewport->SetMaterialScheme(name);
  return call.answer(ITOO(1));
}

int getMaterialScheme(const ViewportCall& call, SViewPort* viewport) {
  // An empty name is replaced only in this local copy, so asking for the scheme never changes the
  // viewport.
  std::string scheme = viewport->GetMaterialScheme();
  if (scheme.empty()) scheme = DEFAULT_SCHEME;
  return leavePushed(call.m, call.arity, [&] { return zelm::pushString(call.m, scheme); });
}

// The engine draws forward only: the deferred switches say so and change nothing.
template <int Answer>
int deferred(const ViewportCall& call, SViewPort*) {
  // Answer is fixed per row: the setters use 1, so scripts see success, and the getters use 0, so
  // scripts read the feature as off. The argument of a setter is not looked at.
  ww->MMechostr(16, "%s", DEFERRED);
  return call.answer(ITOO(Answer));
}

// Pixels from the viewport's top-left corner, truncated toward zero.
int pixelFromWorld(const ViewportCall& call, SViewPort* viewport) {
  Ogre::Vector3 world;
  if (!readVector(call.m, call.arg(1), world)) return call.refuse();
  Ogre::Vector2 screen;
  // The finite tests must come before the casts below, since converting an infinite or NaN float
  // to int is undefined in C++. They run only once the engine has reported success, so screen is
  // not read unset.
  if (!viewport->GetScreenPosFromWorldPos(world, screen) || !std::isfinite(screen.x) || !std::isfinite(screen.y)) {
    return call.refuse();
  }
  // For example (12.9, -0.5) becomes 12 and 0.
  const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
  return leavePushed(call.m, call.arity, [&] { return pushInts(call.m, {x, y}); });
}

// Render-window pixels; the point at the distance along the camera ray, and the ray's direction.
int worldFromPixel(const ViewportCall& call, SViewPort* viewport) {
  const int32_t x = call.arg(1), y = call.arg(2);
  if (x == NIL || y == NIL) return call.refuse();
  const float distance = readFloat(call.arg(3));
  Ogre::Vector3 point, direction;
  // Point and direction are both filled inside the guarded call, before the stack changes. If the
  // ray cast throws, neither is used and the answer is NIL.
  if (!engineCall(2, "KQ7ViewportGetWorldPosFromPixelPosition : %s\n",
                  [&] { point = viewport->RayCastCamera(OTOI(x), OTOI(y), distance, direction); })) {
    return call.refuse();
  }
  // Each vector becomes one nested tuple, so the outer tuple has 2 elements, not 6, which matches
  // the type [[F F F] [F F F]] in the row.
  return leavePushed(call.m, call.arity, [&] {
    if (pushVector(call.m, point) || pushVector(call.m, direction)) return -1;
    return zelm::pushTuple(call.m, 2);
  });
}

using V = SViewPort;

}  // namespace

// A row's position is its native's index, which viewportRow uses. The arity must match the type
// string, because argument positions are computed from it. Extra rows do not compile, but missing
// ones would silently become null entries, so VIEWPORT_VIEW_COUNT has to follow each change. Being
// constexpr, the table is ready before other files build theirs from it at start-up.
constexpr ViewportRow VIEWPORT_ROWS[VIEWPORT_VIEW_COUNT] = {
    {"KQ7ViewportCreate", 8, "fun [Chn KQ7_BUFFER KQ7_OBJECT F F F F I] KQ7_VIEWPORT", create, false, nullptr,
     nullptr},
    {"KQ7ViewportDestroy", 1, "fun [KQ7_VIEWPORT] I", destroy, true, VP, VP},
    {"KQ7ViewportSetPositionSize", 5, "fun [KQ7_VIEWPORT F F F F] I", setPositionSize, true, VP, VP},
    {"KQ7ViewportGetPositionSize", 1, "fun [KQ7_VIEWPORT] [F F F F]", getPositionSize, true, nullptr, VP},
    {"KQ7ViewportGetPixelPositionSize", 1, "fun [KQ7_VIEWPORT] [I I I I]", getPixelPositionSize, true, nullptr, VP},
    {"KQ7ViewportResize", 3, "fun [KQ7_VIEWPORT I I] I", resize, true, LOWER, VP},
    {"KQ7ViewportGetPriority", 1, "fun [KQ7_VIEWPORT] I", getInt<&V::GetPriority>, true, VP, VP},
    {"KQ7ViewportGetCamera", 1, "fun [KQ7_VIEWPORT] KQ7_OBJECT", getCamera, true, nullptr, VP},
    {"KQ7ViewportGetTriangleCount", 1, "fun [KQ7_VIEWPORT] I", getInt<&V::GetNumRenderedFaces>, true, VP, VP},
    {"KQ7ViewportGetBatchCount", 1, "fun [KQ7_VIEWPORT] I", getInt<&V::GetNumRenderedBatches>, true, VP, VP},
    {"KQ7ViewportSetBackgroundColor", 2, "fun [KQ7_VIEWPORT I] I", setBackgroundColor, true, nullptr, VP},
    {"KQ7ViewportGetBackgroundColor", 1, "fun [KQ7_VIEWPORT] I", getInt<&V::GetBackgroundColor>, true, nullptr,
     UPPER},
    {"KQ7ViewportSetClearDepth", 2, "fun [KQ7_VIEWPORT I] I", setFlag<&V::SetClearDepth, flagIsOne>, true, nullptr,
     UPPER},
    {"KQ7ViewportGetClearDepth", 1, "fun [KQ7_VIEWPORT] I", getFlag<&V::GetClearDepth>, true, nullptr, UPPER},
    {"KQ7ViewportSetClearColor", 2, "fun [KQ7_VIEWPORT I] I", setFlag<&V::SetClearColor, flagIsOne>, true, nullptr,
     UPPER},
    {"KQ7ViewportGetClearColor", 1, "fun [KQ7_VIEWPORT] I", getFlag<&V::GetClearColor>, true, nullptr, UPPER},
    {"KQ7ViewportSetSkyEnable", 2, "fun [KQ7_VIEWPORT I] I", setFlag<&V::SetSkyEnable, flagIsOne>, true, nullptr, VP},
    {"KQ7ViewportGetSkyEnable", 1, "fun [KQ7_VIEWPORT] I", getFlag<&V::GetSkyEnable>, true, nullptr, VP},
    {"KQ7ViewportSetOverlayEnable", 2, "fun [KQ7_VIEWPORT I] I", setFlag<&V::SetOverlayEnable, flagIsOne>, true,
     nullptr, VP},
    {"KQ7ViewportGetOverlayEnable", 1, "fun [KQ7_VIEWPORT] I", getFlag<&V::GetOverlayEnable>, true, nullptr, VP},
    {"KQ7ViewportSetShadowEnabled", 2, "fun [KQ7_VIEWPORT I] I", setFlag<&V::SetShadowsEnabled, flagNotZero>, true,
     nullptr, VP},
    {"KQ7ViewportGetShadowEnabled", 1, "fun [KQ7_VIEWPORT] I", getFlag<&V::GetShadowsEnabled>, true, VP, VP},
    {"KQ7ViewportSetVisibilityMask", 2, "fun [KQ7_VIEWPORT I] I", setVisibilityMask, true, nullptr, VP},
    {"KQ7ViewportGetVisibilityMask", 1, "fun [KQ7_VIEWPORT] I", getVisibilityMask, true, nullptr, VP},
    {"KQ7ViewportSetVisibilityMaskIndexEnable", 3, "fun [KQ7_VIEWPORT I I] I", setVisibilityMaskIndexEnable, true,
     nullptr, VP},
    {"KQ7ViewportGetVisibilityMaskIndexEnable", 2, "fun [KQ7_VIEWPORT I] I", getVisibilityMaskIndexEnable, true,
     nullptr, VP},
    {"KQ7ViewportSetMaterialScheme", 2, "fun [KQ7_VIEWPORT S] I", setMaterialScheme, true, nullptr, UPPER},
    {"KQ7ViewportGetMaterialScheme", 1, "fun [KQ7_VIEWPORT] S", getMaterialScheme, true, nullptr, VP},
    {"KQ7ViewportSetDeferredEnabled", 2, "fun [KQ7_VIEWPORT I] I", deferred<1>, true, nullptr, VP},
    {"KQ7ViewportSetDeferredAntiAliasingMode", 2, "fun [KQ7_VIEWPORT I] I", deferred<1>, true, nullptr, VP},
    {"KQ7ViewportSetDeferredDebugMode", 2, "fun [KQ7_VIEWPORT I] I", deferred<1>, true, nullptr, VP},
    {"KQ7ViewportGetDeferredEnabled", 1, "fun [KQ7_VIEWPORT] I", deferred<0>, true, VP, VP},
    {"KQ7ViewportGetDeferredAntiAliasingMode", 1, "fun [KQ7_VIEWPORT] I", deferred<0>, true, VP, VP},
    {"KQ7ViewportGetDeferredDebugMode", 1, "fun [KQ7_VIEWPORT] I", deferred<0>, true, VP, VP},
    {"KQ7ViewportGetPixelPositionFromWorldPos", 2, "fun [KQ7_VIEWPORT [F F F]] [I I]", pixelFromWorld, true, nullptr,
     VP},
    {"KQ7ViewportGetWorldPosFromPixelPosition", 4, "fun [KQ7_VIEWPORT I I F] [[F F F] [F F F]]", worldFromPixel, true,
     nullptr, VP},
};

}  // namespace KQ7
