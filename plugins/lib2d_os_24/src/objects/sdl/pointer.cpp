// The mouse pointer: moved, read and shown in the window ("cursor.pkg"), read and moved on the
// desktop with the modifier keys ("DIVERS.pkg"), and synthetic mouse input posted into the
// window's message path as if SDL had reported it ("rmtctrl.pkg"). Every SDL call runs on the
// main thread.
#include <SDL.h>

#include "events.h"
#include "lib2d.h"
#include "lib2d/window_record.h"
#include "main_thread.h"
#include "more_packages.h"
#include "sdl_window.h"
#include "value_builders.h"

namespace {

// The window of a window value without the lookup's log lines: these natives have their own.
ZelmSDLWindow* quietWindow(Mmachine* m, int32_t value) {
  int32_t record = lib2d::windowRecordBlock(m, value);
  if (record < 0) return nullptr;
  return static_cast<ZelmSDLWindow*>(lib2d::readRecordPointer(lib2d::windowRecord(m, record), lib2d::WINREC_WINDOW));
}

int pushPair(Mmachine* m, int32_t x, int32_t y) {
  if (ww->MMpush(m, ITOO(x)) || ww->MMpush(m, ITOO(y))) return -1;
  return zelm::pushTuple(m, 2);
}

int32_t intOr(int32_t value, int32_t fallback) { return value == NIL ? fallback : OTOI(value); }

// The modes of _RMTCTRL_MouseMove, as "const.pkg" names them.
constexpr int32_t RMTCTRL_RELATIVEMOVE = 0;

// Posts a mouse message at (x, y) for the current window. Without one the message names no window
// and the dispatcher drops it.
void postMouse(int number, MessageKind kind, int32_t x, int32_t y, int32_t buttons) {
  auto message = newWindowMessage(hLastWindow);
  message->x = x;
  message->y = y;
  message->buttons = buttons;
  postWindowMessage(number, kind, std::move(message));
}

int postClick(Mmachine* m, int number, MessageKind kind) {
  int32_t buttons = intOr(ww->MMget(m, 0), 0);
  postMouse(number, kind, lastMousePos.x, lastMousePos.y, buttons);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

}  // namespace

int GRSetCursorPos(Mmachine* m) {
  int32_t y = intOr(ww->MMpull(m), 0), x = intOr(ww->MMpull(m), 0);
  int32_t window = ww->MMget(m, 0);
  if (window == NIL) return 0;
  lastMousePos = {x, y};
  ZelmSDLWindow* w = quietWindow(m, window);
  if (!w) {
    ww->MMechostr(2, "\nGRSetCursorPos window is null");
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (SDL_Window* sdl = w->getSdlWindow()) zelm::onMain("GRSetCursorPos", [&] { SDL_WarpMouseInWindow(sdl, x, y); });
  return 0;
}

int GRGetCursorPos(Mmachine* m) {
  int32_t window = ww->MMpull(m);
  if (window == NIL) return ww->MMpush(m, NIL);
  ZelmSDLWindow* w = quietWindow(m, window);
  if (!w) {
    ww->MMechostr(2, "\nGRGetCursorPos window is null");
    return ww->MMpush(m, NIL);
  }
  int px = 0, py = 0, wx = 0, wy = 0;
  if (SDL_Window* sdl = w->getSdlWindow()) {
    zelm::onMain("GRGetCursorPos", [&] {
      SDL_GetGlobalMouseState(&px, &py);
      SDL_GetWindowPosition(sdl, &wx, &wy);
    });
  }
  return pushPair(m, px - wx, py - wy);
}

int GRShowCursor(Mmachine* m) {
  int32_t flag = ww->MMpull(m);
  if (ww->MMget(m, 0) == NIL) {
    ww->MMechostr(2, "_GetShowCursor : window is NIL\n");
    return 0;
  }
  // NIL reads as -1, so it shows the pointer.
  int toggle = OTOI(flag) != 0 ? SDL_ENABLE : SDL_DISABLE;
  zelm::onMain("GRShowCursor", [&] { SDL_ShowCursor(toggle); });
  return 0;
}

int DIVkeybdState(Mmachine* m) { return ww->MMpush(m, ITOO(SysKeyState)); }

int DIVgetScreenPos(Mmachine* m) {
  int x = 0, y = 0;
  zelm::onMain("DIVgetScreenPos", [&] { SDL_GetGlobalMouseState(&x, &y); });
  return pushPair(m, x, y);
}

int DIVsetScreenPos(Mmachine* m) {
  int32_t y = intOr(ww->MMpull(m), 0), x = intOr(ww->MMget(m, 0), 0);
  zelm::onMain("DIVsetScreenPos", [&] { SDL_WarpMouseGlobal(x, y); });
  ww->MMset(m, 0, NIL);
  return 0;
}

int RMTCTRLMouseMove(Mmachine* m) {
  int32_t mode = ww->MMpull(m), y = intOr(ww->MMpull(m), 0), x = intOr(ww->MMget(m, 0), 0);
  if (mode != NIL && OTOI(mode) == RMTCTRL_RELATIVEMOVE) {
    x += lastMousePos.x;
    y += lastMousePos.y;
  }
  lastMousePos = {x, y};
  postMouse(WM_MOUSEMOVE, KIND_CURSOR_MOVE, x, y, 0);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int RMTCTRLMouseClick(Mmachine* m) { return postClick(m, WM_LBUTTONDOWN, KIND_CLICK); }
int RMTCTRLMouseUnClick(Mmachine* m) { return postClick(m, WM_LBUTTONUP, KIND_UNCLICK); }
int RMTCTRLMouseDClick(Mmachine* m) { return postClick(m, WM_LBUTTONDBLCLK, KIND_DOUBLE_CLICK); }
