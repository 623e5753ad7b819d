// Window messages: the record that event translation posts to the VM thread, the message kinds
// with their reflex slots, the dispatcher bound to every window message number and its per-kind
// actions, the key table and the reflex test. The plugin entry, the window natives and the
// controls that post window messages use them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_kernel.h"

class ZelmSDLWindow;

// The kind posted beside each message; it is also the reflex slot the message calls.
enum MessageKind : int32_t {
  KIND_PAINT = 0,
  KIND_MOVE = 1,
  KIND_SIZE = 2,
  KIND_CLICK = 3,
  KIND_UNCLICK = 4,
  KIND_KEYDOWN = 5,
  KIND_KEYUP = 6,
  KIND_DESTROY = 7,
  KIND_CURSOR_MOVE = 8,
  KIND_FOCUS = 9,
  KIND_KILL_FOCUS = 10,
  KIND_DOUBLE_CLICK = 11,
  KIND_DROP_FILE = 12,
  KIND_CLOSE = 13,
  KIND_WHEEL = 14,
  KIND_SUSPEND = 15,
  KIND_RESUME = 16,
  KIND_TOUCH_ADD = 17,
  KIND_TOUCH_REMOVE = 18,
  KIND_TOUCH_UPDATE = 19,
  KIND_ORIENTATION = 20,
  MESSAGE_KINDS = 21,
};

// One message for a window. Whoever posts it gives it up; the dispatcher frees it.
struct WindowMessage {
  ZelmSDLWindow* window = nullptr;  // the native handle the window object is found by
  int32_t orientation = 0;
  int32_t x = 0, y = 0;  // or the new width and height of a size message
  int32_t dx = 0, dy = 0;
  int32_t buttons = 0;  // or the finger id of a touch message
  int32_t wheel = 0;
  int32_t character = 0;
  int32_t key = 0;
  std::vector<std::string> files;
  // The window's serial: a message that outlives its window finds nothing, even when a later
  // window took the same address.
  uint64_t windowSerial = 0;
};

// A zero-filled message for the window.
std::unique_ptr<WindowMessage> newWindowMessage(ZelmSDLWindow* window);
// Posts the message with its number and kind; 0, or -1 when nothing was queued (it is freed then).
int postWindowMessage(int number, MessageKind kind, std::unique_ptr<WindowMessage> message);

// The handler bound to every window message number.
int D2events(Mmachine* m, intptr_t record, intptr_t kind);

// True when the object of that type and handle exists and its reflex slot holds a callback.
bool OBJHasReflex(Mmachine* m, int type, intptr_t handle, int slot);
// The key code scripts receive for an SDL scancode.
int32_t convertkeymap(int32_t scancode);
// The button flags of an SDL button number (1 left, 2 right, 16 middle), and of SDL's button state.
int32_t buttonFlags(int32_t sdlButton);
int32_t buttonStateFlags(uint32_t sdlState);

// The per-kind actions, for the dispatcher and the controls.
int ZELMEventMoveWindow(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y);
int ZELMEventSizeWindow(Mmachine* m, ZelmSDLWindow* w, int32_t width, int32_t height);
int ZELMEventClickMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons, int type, int slot);
int ZELMEventDClickMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons);
int ZELMEventMoveMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons);
int ZELMEventMouseWheel(Mmachine* m, ZelmSDLWindow* w, int32_t wheel, int32_t x, int32_t y, int32_t buttons);
int ZELMKeyDownEvent(Mmachine* m, ZelmSDLWindow* w, int32_t key, int32_t character);
int ZELMKeyUpEvent(Mmachine* m, ZelmSDLWindow* w, int32_t key);
int ZELMDropFiles(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, const std::vector<std::string>& files, int type,
                  int slot);
int ZELMDestroyEvent(Mmachine* m, ZelmSDLWindow* w);
int ZELMCloseEvent(Mmachine* m, ZelmSDLWindow* w);
int ZELMFocusWindow(Mmachine* m, ZelmSDLWindow* w);
int ZELMKillFocusWindow(Mmachine* m, ZelmSDLWindow* w);

// The window natives that set reflexes: rows of "window.pkg".
int GRReflexWinPaint(Mmachine* m);
int GRReflexWinMove(Mmachine* m);
int GRReflexWinSize(Mmachine* m);
int GRReflexWinClick(Mmachine* m);
int GRReflexWinUnclick(Mmachine* m);
int GRReflexWinKeyDown(Mmachine* m);
int GRReflexWinKeyUp(Mmachine* m);
int GRReflexWinDestroy(Mmachine* m);
int GRReflexCursorMove(Mmachine* m);
int GRReflexWinFocus(Mmachine* m);
int GRReflexWinKillFocus(Mmachine* m);
int GRReflexWinDClick(Mmachine* m);
int GRReflexWinDropFile(Mmachine* m);
int GRReflexWinClose(Mmachine* m);
int GRReflexWinWheel(Mmachine* m);
int GRReflexWinSuspend(Mmachine* m);
int GRReflexWinResume(Mmachine* m);
int GRReflexWinTouchPointAdd(Mmachine* m);
int GRReflexWinTouchPointRemove(Mmachine* m);
int GRReflexWinTouchPointUpdate(Mmachine* m);
int GRReflexWinOrientationChanged(Mmachine* m);
