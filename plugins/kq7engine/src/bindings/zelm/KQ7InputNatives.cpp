// The input natives of "KQ7Zelm.pkg": mouse and touch input of a VM window injected into a render
// buffer for its 3D widgets, with the remembered mouse position every window picks under after
// rendering, and the buffer's picking switches (see KQ7Natives.h).
#include <cmath>
#include <cstdint>

#include "KQ7Binders.h"
#include "KQ7Entity.h"
#include "KQ7Natives.h"
#include "KQ7VmObjects.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

using MouseOperation = void (SWidgetManager::*)(SWindow*, const int&, const int&, const int&);

// The buffer at `depth`; null, with a log line naming the native, when it is NIL or destroyed.
SWindow* inputBuffer(Mmachine* m, int depth, const char* native) {
  SWindow* window = zelm::objectArg<SWindow>(m, ww->MMget(m, depth), native);
  if (!window) ww->MMechostr(2, "%s: the buffer is NIL or destroyed\n", native);
  return window;
}

int intOrZero(int32_t value) { return value == NIL ? 0 : OTOI(value); }

// The natives answer their buffer, which sits below its `arity - 1` arguments.
int answerBuffer(Mmachine* m, int arity) { return leaveResult(m, arity, ww->MMget(m, arity - 1)); }

// (buffer, x, y, button or delta): the position is remembered for the pick after rendering; a press
// or release picks at once, so that the last ray cast describes the point under it.
int injectMouse(Mmachine* m, const char* native, MouseOperation operation, bool picks) {
  SWindow* window = inputBuffer(m, 3, native);
  if (!window) return leaveResult(m, 4, NIL);
  const int x = OTOI(ww->MMget(m, 2)), y = OTOI(ww->MMget(m, 1));
  const int button = intOrZero(ww->MMget(m, 0));
  iLastMousePos = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) |
                                       static_cast<uint32_t>(x));
  bool done = true;
  if (picks && x >= 0) {
    int px = x, py = y;
    window->ToPixelPos(px, py);
    done = engineCall(16, EXCEPTION_LINE, [&] { window->RayCast(px, py); });
  }
  if (SWidgetManager* widgets = SWidgetManager::getSingletonPtr()) (widgets->*operation)(window, x, y, button);
  if (!done) return leaveResult(m, 4, NIL);
  return answerBuffer(m, 4);
}

// A touch native of `arity`: (buffer, touch identifier, coordinates...), the identifier passed last.
template <typename Call>
int injectTouch(Mmachine* m, const char* native, int arity, Call&& call) {
  SWindow* window = inputBuffer(m, arity - 1, native);
  if (!window) return leaveResult(m, arity, NIL);
  int values[4] = {0, 0, 0, 0};
  for (int i = 0; i < arity - 2; i++) values[i] = OTOI(ww->MMget(m, arity - 3 - i));
  const int touch = intOrZero(ww->MMget(m, arity - 2));
  if (SWidgetManager* widgets = SWidgetManager::getSingletonPtr()) call(*widgets, window, values, touch);
  return answerBuffer(m, arity);
}

// The VM object of an engine object of that type, with its channel; NIL (and NIL) when it has none.
int32_t vmObjectOf(Mmachine* m, int type, const void* object, int32_t* channel = nullptr) {
  if (channel) *channel = NIL;
  if (!object) return NIL;
  const int32_t record = ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object));
  if (record < 0) return NIL;
  const int32_t value = ww->MMfetch(m, record, 0);
  // A record whose block was cleared designated an earlier object at this address.
  if (zelm::pointerOf(m, value) != object) return NIL;
  if (channel) *channel = ww->MMfetch(m, record, 1);
  return value;
}

int pushFloat(Mmachine* m, float f) { return ww->MMpush(m, std::isnan(f) ? NIL : FTOO(f)); }

int pushVector(Mmachine* m, const float* values, int count) {
  for (int i = 0; i < count; i++) {
    if (pushFloat(m, values[i])) return -1;
  }
  return zelm::pushTuple(m, count);
}

// [scene viewport entity material index [flags [[F F F] x3] [[F F] x3]] position coordinates
// distance] of a pick, pushed on the stack. 0, or non-zero when an allocation failed.
int pushMouseInfos(Mmachine* m, const SRaycastResult& hit) {
  int32_t channel = NIL;
  SScene* scene = hit.entity->GetParentScene();
  if (ww->MMpush(m, vmObjectOf(m, KQ7SCENETYPE, scene, &channel))) return -1;
  if (ww->MMpush(m, vmObjectOf(m, KQ7VPTYPE, hit.viewport))) return -1;
  if (ww->MMpush(m, vmObjectOf(m, KQ7OBJTYPE, static_cast<SNode*>(hit.entity)))) return -1;
  if (createOrRetrieveZelmMaterialAndSendToVM(m, channel, hit.scene, hit.material)) return -1;
  if (ww->MMpush(m, ITOO(hit.subEntityIndex))) return -1;
  if (ww->MMpush(m, ITOO(hit.flags))) return -1;
  for (const Ogre::Vector3& vertex : hit.vertices) {
    if (pushVector(m, vertex.ptr(), 3)) return -1;
  }
  if (zelm::pushTuple(m, 3)) return -1;
  for (const Ogre::Vector2& uv : hit.uvs) {
    if (pushVector(m, uv.ptr(), 2)) return -1;
  }
  if (zelm::pushTuple(m, 3) || zelm::pushTuple(m, 3)) return -1;
  if (pushVector(m, hit.position.ptr(), 3) || pushVector(m, hit.coordinates.ptr(), 2)) return -1;
  if (pushFloat(m, hit.distance)) return -1;
  return zelm::pushTuple(m, 9);
}

}  // namespace

int KQ7BufferGetLastMouseInfos(Mmachine* m) {
  SWindow* window = inputBuffer(m, 0, "KQ7BufferGetLastMouseInfos");
  if (!window) return leaveResult(m, 1, NIL);
  const SRaycastResult hit = window->GetLastRayCast();
  if (!hit.entity) return leaveResult(m, 1, NIL);
  ww->MMpull(m);
  const int32_t entry = ww->MMgetPP(m);
  if (pushMouseInfos(m, hit)) {
    ww->MMsetPP(m, entry);
    ww->MMpush(m, NIL);
    return -1;
  }
  return 0;
}

int KQ7BufferInjectMouseMove(Mmachine* m) {
  return injectMouse(m, "KQ7BufferInjectMouseMove", &SWidgetManager::InjectMouseMove, false);
}

int KQ7BufferInjectMouseClick(Mmachine* m) {
  return injectMouse(m, "KQ7BufferInjectMouseClick", &SWidgetManager::InjectMouseDown, true);
}

int KQ7BufferInjectMouseUnClick(Mmachine* m) {
  return injectMouse(m, "KQ7BufferInjectMouseUnClick", &SWidgetManager::InjectMouseUp, true);
}

int KQ7BufferInjectMouseWheel(Mmachine* m) {
  return injectMouse(m, "KQ7BufferInjectMouseWheel", &SWidgetManager::InjectMouseWheel, false);
}

int KQ7BufferInjectTouchAdd(Mmachine* m) {
  return injectTouch(m, "KQ7BufferInjectTouchAdd", 4, [](SWidgetManager& w, SWindow* win, const int* v, int touch) {
    w.InjectTouchAdd(win, v[0], v[1], touch);
  });
}

int KQ7BufferInjectTouchRemove(Mmachine* m) {
  return injectTouch(m, "KQ7BufferInjectTouchRemove", 2, [](SWidgetManager& w, SWindow* win, const int*, int touch) {
    w.InjectTouchRemove(win, touch);
  });
}

int KQ7BufferInjectTouchUpdate(Mmachine* m) {
  return injectTouch(m, "KQ7BufferInjectTouchUpdate", 6, [](SWidgetManager& w, SWindow* win, const int* v, int touch) {
    w.InjectTouchUpdate(win, v[0], v[1], v[2], v[3], touch);
  });
}

int KQ7BufferEnableAdvancedRayCast(Mmachine* m) {
  SWindow* window = inputBuffer(m, 1, "KQ7BufferEnableAdvancedRayCast");
  if (!window) return leaveResult(m, 2, NIL);
  const int32_t state = ww->MMget(m, 0);
  if (!engineCall(16, EXCEPTION_LINE, [&] { window->SetSelectorEnable(state != NIL && OTOI(state) >= 1); })) {
    return leaveResult(m, 2, NIL);
  }
  return answerBuffer(m, 2);
}

int KQ7BufferSetAdvancedRayCastMode(Mmachine* m) {
  SWindow* window = inputBuffer(m, 1, "KQ7BufferSetAdvancedRayCastMode");
  if (!window) return leaveResult(m, 2, NIL);
  const int given = intOrZero(ww->MMget(m, 0));
  const auto mode = static_cast<SWindow::SelectorMode>(given >= 0 && given <= 2 ? given : 0);
  if (!engineCall(16, EXCEPTION_LINE, [&] { window->SetSelectorMode(mode); })) return leaveResult(m, 2, NIL);
  return answerBuffer(m, 2);
}

}  // namespace KQ7
