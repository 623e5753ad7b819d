// Window events: SDL events made window messages (ZelmSDLWindow::handleEvent, VM thread, from the
// window-event hook), posted, and dispatched by D2events to the window's reflexes; the reflex
// natives of "window.pkg". Translation asks SDL's video nothing: the window keeps its geometry.
#include "events.h"

#include <initializer_list>

#include "lib2d.h"
#include "lib2d/window_record.h"
#include "posted_records.h"
#include "sdl_window.h"
#include "utf8_text.h"
#include "value_builders.h"

namespace {

// Carries window input from SDL to the script in two steps. handleEvent() translates an SDL event
// into a WindowMessage, and postWindowMessage() queues it under the message's number with its
// MessageKind. D2events later takes the message back, checks that its window is still alive and
// calls the function for the kind, which updates the window record where needed and runs the
// script's reflex. The kind is also the reflex slot, so the natives at the end must register under
// the same numbers that D2events calls.
constexpr int32_t STYLE_MOUSE_DISABLED = 0x200;
constexpr uint32_t NO_CODEPOINT = 0xFFFFFFFFu;

// Keys whose key-down is a message of its own; the others come as text input.
bool keyDownPosted(int32_t scancode) {
  // Covers F1 to F12 and the scancodes from Return to Backspace, which are Return, Escape and
  // Backspace.
  return (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) ||
         (scancode >= SDL_SCANCODE_RETURN && scancode <= SDL_SCANCODE_BACKSPACE);
}

// Adds up 1 for Shift, 2 for Ctrl and 4 for Alt, left or right: Shift with Alt gives 5.
int32_t modifierState() {
  SDL_Keymod mod = SDL_GetModState();
  return ((mod & KMOD_SHIFT) ? 1 : 0) + ((mod & KMOD_CTRL) ? 2 : 0) + ((mod & KMOD_ALT) ? 4 : 0);
}

// Keeps the low 16 bits and reads them as signed, so 65535 becomes -1 and -5 stays -5.
int32_t low16(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

// Calls reflex `slot` of the window with integer arguments. A window without its object, or an
// empty slot, calls nothing; a failed push leaves the stack as it was and answers -1.
int callReflex(Mmachine* m, ZelmSDLWindow* w, int slot, std::initializer_list<int32_t> args) {
  // The stack position is noted before OBJbeginreflex, so that a failure at any later point can
  // drop whatever was pushed since.
  int32_t pp = ww->MMgetPP(m);
  if (ww->OBJbeginreflex(m, OBJTYPWINDOW, reinterpret_cast<intptr_t>(w), slot)) {
    ww->MMsetPP(m, pp);
    return 0;
  }
  for (int32_t a : args) {
    if (ww->MMpush(m, ITOO(a))) {
      ww->MMsetPP(m, pp);
      return -1;
    }
  }
  return ww->OBJcallreflex(m, static_cast<int>(args.size()));
}

// The window's object record, or -1.
int32_t windowObject(Mmachine* m, ZelmSDLWindow* w) {
  return w ? ww->OBJfindTH(m, OBJTYPWINDOW, reinterpret_cast<intptr_t>(w)) : -1;
}

// The payload of the record of the window's object; null when there is none.
int32_t* objectRecord(Mmachine* m, int32_t object) {
  // Goes from the object to its script value, and from that to the record block. The pointer leads
  // into the machine's memory, so callers use it at once and look it up again each time.
  int32_t block = lib2d::windowRecordBlock(m, ww->MMfetch(m, object, 0));
  return block < 0 ? nullptr : lib2d::windowRecord(m, block);
}

bool mouseDisabled(Mmachine* m, int32_t object) {
  const int32_t* record = objectRecord(m, object);
  return record && (record[lib2d::WINREC_STYLE] & STYLE_MOUSE_DISABLED);
}

// Tells every plugin that the window changed; the 3D engine resizes its render windows there.
void sendWindowConfiguration(ZelmSDLWindow* w) {
  // The sender is looked up by name on each call; when none is registered, nothing is sent.
  auto send = reinterpret_cast<void (*)(intptr_t)>(ww->SCgetExtra("sendWinEvent"));
  if (send) send(reinterpret_cast<intptr_t>(w));
}

}  // namespace

std::unique_ptr<WindowMessage> newWindowMessage(ZelmSDLWindow* window) {
  auto message = std::make_unique<WindowMessage>();
  message->window = window;
  // The serial goes along with the pointer because the window may be destroyed while the message
  // waits, and its address may then be used again. D2events needs both to recognise the window.
  message->windowSerial = window ? window->serial() : 0;
  return message;
}

// Ownership passes to the queue only when the post succeeds. For an unbound number or a failed
// post the unique_ptr frees the message, and the answer is -1.
int postWindowMessage(int number, MessageKind kind, std::unique_ptr<WindowMessage> message) {
  if (!isBoundMessage(number)) return -1;
  if (ww->OBJpostEvent(number, reinterpret_cast<intptr_t>(message.get()), kind)) return -1;
  message.release();
  return 0;
}

// Maps SDL's button numbers to the script's flags: right (3) gives 2, middle (2) gives 16, and
// left (1) stays 1, like other numbers stay as they are.
int32_t buttonFlags(int32_t sdlButton) {
  if (sdlButton == SDL_BUTTON_RIGHT) return 2;
  if (sdlButton == SDL_BUTTON_MIDDLE) return 16;
  return sdlButton;
}

int32_t buttonStateFlags(uint32_t sdlState) { return buttonFlags(static_cast<int32_t>(sdlState)); }

void ZelmSDLWindow::handleEvent(const SDL_Event& e) {
  // Made before the event is known to matter; on the paths that post nothing it is freed on
  // return.
  auto message = newWindowMessage(this);
  // Refreshed for each event, including those that post no message.
  SysKeyState = modifierState();
  const Geometry& g = geometry_;
  float sx = 1.0f, sy = 1.0f;
  // In full screen, mouse positions are scaled from the window's size to the mode's: with a width
  // of 960 and a mode width of 1920, x 100 becomes 200. Testing all four sizes keeps a zero from
  // reaching the divisions; otherwise the factors stay 1.
  if (g.fullScreen && g.width > 0 && g.height > 0 && g.modeWidth > 0 && g.modeHeight > 0) {
    sx = static_cast<float>(g.modeWidth) / static_cast<float>(g.width);
    sy = static_cast<float>(g.modeHeight) / static_cast<float>(g.height);
  }
  auto scaleX = [sx](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * sx); };
  auto scaleY = [sy](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * sy); };
  WindowMessage& msg = *message;
  switch (e.type) {
    case SDL_KEYUP:
      msg.key = convertkeymap(e.key.keysym.scancode);
      msg.character = e.key.keysym.sym;
      postWindowMessage(WM_KEYUP, KIND_KEYUP, std::move(message));
      return;
    case SDL_KEYDOWN:
      // Stored before the test below, because SDL's text events carry no scancode: the
      // SDL_TEXTINPUT case takes the key from here. A letter is therefore posted once, as text,
      // and not a second time as a key.
      lastKeyScancode_ = e.key.keysym.scancode;
      if (!keyDownPosted(e.key.keysym.scancode)) return;
      msg.key = convertkeymap(e.key.keysym.scancode);
      msg.character = e.key.keysym.sym;
      postWindowMessage(WM_KEYDOWN, KIND_KEYDOWN, std::move(message));
      return;
    case SDL_TEXTINPUT: {
      uint32_t c = utf8ToCodepoint(e.text.text);
      // Characters above 255 are dropped, so "é" (233) is posted and "€" (8364) is not.
      if (c == NO_CODEPOINT || c > 255) return;
      msg.character = static_cast<int32_t>(c);
      msg.key = convertkeymap(lastKeyScancode_);
      postWindowMessage(WM_KEYDOWN, KIND_KEYDOWN, std::move(message));
      return;
    }
    case SDL_MOUSEMOTION:
      msg.x = scaleX(e.motion.x);
      msg.y = scaleY(e.motion.y);
      msg.buttons = buttonStateFlags(e.motion.state);
      // Keeps the scaled position, the same one the message carries.
      lastMousePos = {msg.x, msg.y};
      postWindowMessage(WM_MOUSEMOVE, KIND_CURSOR_MOVE, std::move(message));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      msg.x = scaleX(e.button.x);
      msg.y = scaleY(e.button.y);
      msg.buttons = buttonFlags(e.button.button);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      postWindowMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? KIND_CLICK : KIND_UNCLICK, std::move(message));
      return;
    }
    case SDL_MOUSEWHEEL:
      msg.wheel = e.wheel.y;
      msg.x = scaleX(e.wheel.mouseX);
      msg.y = scaleY(e.wheel.mouseY);
      postWindowMessage(WM_MOUSEWHEEL, KIND_WHEEL, std::move(message));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so 0.5 in a window 800 wide is x
      // 400. The full-screen factors aren't applied here.
      msg.x = static_cast<int32_t>(static_cast<float>(g.width) * e.tfinger.x);
      msg.y = static_cast<int32_t>(static_cast<float>(g.height) * e.tfinger.y);
      // The low 32 bits of the finger's id travel in the buttons field, and D2events passes them
      // as the first argument of the touch reflexes.
      msg.buttons = static_cast<int32_t>(static_cast<uint64_t>(e.tfinger.fingerId) & 0xFFFFFFFFu);
      if (e.type == SDL_FINGERDOWN) {
        postWindowMessage(WM_TOUCH_ADD, KIND_TOUCH_ADD, std::move(message));
      } else if (e.type == SDL_FINGERUP) {
        postWindowMessage(WM_TOUCH_REMOVE, KIND_TOUCH_REMOVE, std::move(message));
      } else {
        msg.dx = static_cast<int32_t>(static_cast<float>(g.width) * e.tfinger.dx);
        msg.dy = static_cast<int32_t>(static_cast<float>(g.height) * e.tfinger.dy);
        postWindowMessage(WM_TOUCH_UPDATE, KIND_TOUCH_UPDATE, std::move(message));
      }
      return;
    }
    case SDL_DROPFILE:
      // The event and its text belong to the kernel; the path is copied.
      if (e.drop.file) msg.files.emplace_back(e.drop.file);
      postWindowMessage(WM_DROPFILES, KIND_DROP_FILE, std::move(message));
      return;
    case SDL_WINDOWEVENT:
      // Events meant for another SDL window are ignored.
      if (e.window.windowID != g.sdlId) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          msg.x = e.window.data1;
          msg.y = e.window.data2;
          postWindowMessage(WM_MOVE, KIND_MOVE, std::move(message));
          return;
        case SDL_WINDOWEVENT_RESIZED:
          // The kept geometry is updated right away, not when the message is handled, so the
          // events translated next already use the new size.
          keepSize(e.window.data1, e.window.data2);
          msg.x = e.window.data1;
          msg.y = e.window.data2;
          postWindowMessage(WM_SIZE, KIND_SIZE, std::move(message));
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // SDL sends this for any change of size, and adds SDL_WINDOWEVENT_RESIZED when the
          // change came from outside the program. Only the latter posts a message, so one resize
          // isn't reported twice.
          keepSize(e.window.data1, e.window.data2);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          postWindowMessage(WM_SETFOCUS, KIND_FOCUS, std::move(message));
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          postWindowMessage(WM_KILLFOCUS, KIND_KILL_FOCUS, std::move(message));
          return;
        case SDL_WINDOWEVENT_CLOSE:
          // A script with a close reflex decides for itself what closing does. Without one, the
          // close button destroys the window.
          if (OBJHasReflex(machine_, OBJTYPWINDOW, reinterpret_cast<intptr_t>(this), KIND_CLOSE)) {
            postWindowMessage(WM_CLOSE, KIND_CLOSE, std::move(message));
          } else {
            postWindowMessage(WM_DESTROY, KIND_DESTROY, std::move(message));
          }
          return;
        default:
          return;
      }
    default:
      return;
  }
}

bool OBJHasReflex(Mmachine* m, int type, intptr_t handle, int slot) {
  // Only the answer is wanted: the prepared call is dropped, and the channel it made current
  // goes back to what it was.
  int32_t pp = ww->MMgetPP(m);
  int32_t channel = ww->MMgetglobal(m, 0);
  bool has = ww->OBJbeginreflex(m, type, handle, slot) == 0;
  ww->MMsetPP(m, pp);
  ww->MMsetglobal(m, 0, channel);
  return has;
}

int ZELMEventMoveWindow(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y) {
  int32_t object = windowObject(m, w);
  if (object < 0) {
    ww->MMechostr(2, "\nZELMEvent: Error: ObjWindow is NIL");
    return 0;
  }
  // The record is written before the reflex runs, so a callback that reads the window's position
  // gets the new one.
  if (int32_t* record = objectRecord(m, object)) {
    record[lib2d::WINREC_X] = x;
    record[lib2d::WINREC_Y] = y;
  }
  sendWindowConfiguration(w);
  return callReflex(m, w, KIND_MOVE, {x, y});
}

int ZELMEventSizeWindow(Mmachine* m, ZelmSDLWindow* w, int32_t width, int32_t height) {
  int32_t object = windowObject(m, w);
  if (object < 0) {
    ww->MMechostr(2, "\nZELMEvent: Error: ObjWindow is NIL");
    return 0;
  }
  if (int32_t* record = objectRecord(m, object)) {
    record[lib2d::WINREC_WIDTH] = width;
    record[lib2d::WINREC_HEIGHT] = height;
  }
  // Comes after the record is updated and before the script's callback, so other plugins have
  // handled the new size by the time the script reacts.
  sendWindowConfiguration(w);
  return callReflex(m, w, KIND_SIZE, {width, height});
}

// Object type and slot are parameters, so one function serves both press and release. A window
// whose style disables the mouse gets neither.
int ZELMEventClickMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons, int type, int slot) {
  int32_t object = w ? ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(w)) : -1;
  if (object < 0) {
    ww->MMechostr(16, "couldn't find objwindow (p = OBJfindTH(m, OBJTYPWINDOW, ZELM_PTR(h)))");
    return 0;
  }
  if (mouseDisabled(m, object)) return 0;
  return callReflex(m, w, slot, {low16(x), low16(y), buttons});
}

int ZELMEventDClickMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons) {
  return callReflex(m, w, KIND_DOUBLE_CLICK, {low16(x), low16(y), buttons});
}

int ZELMEventMoveMouse(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, int32_t buttons) {
  int32_t object = windowObject(m, w);
  // A missing window is passed over without a log line here, unlike in the click handler.
  if (object < 0 || mouseDisabled(m, object)) return 0;
  return callReflex(m, w, KIND_CURSOR_MOVE, {low16(x), low16(y), buttons});
}

int ZELMEventMouseWheel(Mmachine* m, ZelmSDLWindow* w, int32_t wheel, int32_t x, int32_t y, int32_t) {
  // The reflex takes the position first, then the wheel step, then a constant 0; the buttons
  // argument isn't used.
  return callReflex(m, w, KIND_WHEEL, {x, y, wheel, 0});
}

int ZELMKeyDownEvent(Mmachine* m, ZelmSDLWindow* w, int32_t key, int32_t character) {
  return callReflex(m, w, KIND_KEYDOWN, {key, character});
}

int ZELMKeyUpEvent(Mmachine* m, ZelmSDLWindow* w, int32_t key) { return callReflex(m, w, KIND_KEYUP, {key}); }

int ZELMDropFiles(Mmachine* m, ZelmSDLWindow* w, int32_t x, int32_t y, const std::vector<std::string>& files, int type,
                  int slot) {
  int32_t pp = ww->MMgetPP(m);
  if (ww->OBJbeginreflex(m, type, reinterpret_cast<intptr_t>(w), slot)) {
    ww->MMsetPP(m, pp);
    return 0;
  }
  // The list holds the names last first, as each was put in front of the ones before it.
  int k = ww->MMpush(m, ITOO(x));
  // Each push runs only if those before it succeeded, so k holds the first failure and a single
  // check afterwards can restore the stack.
  if (!k) k = ww->MMpush(m, ITOO(y));
  // Walks the names backwards: files a, b and c are listed as c, b, a. No files give an empty
  // list.
  if (!k) k = zelm::pushList(m, files.size(), [&](size_t i) { return zelm::pushString(m, files[files.size() - 1 - i]); });
  if (k) {
    ww->MMsetPP(m, pp);
    return -1;
  }
  return ww->OBJcallreflex(m, 3);
}

int ZELMDestroyEvent(Mmachine* m, ZelmSDLWindow* w) {
  // The callback runs while the object still exists, so the script can use the window a last time.
  int k = callReflex(m, w, KIND_DESTROY, {});
  // The reflex may have destroyed the window itself.
  int32_t object = windowObject(m, w);
  if (object >= 0) ww->OBJdel(m, object, 1);
  return k;
}

int ZELMCloseEvent(Mmachine* m, ZelmSDLWindow* w) { return callReflex(m, w, KIND_CLOSE, {}); }
int ZELMFocusWindow(Mmachine* m, ZelmSDLWindow* w) { return callReflex(m, w, KIND_FOCUS, {}); }
int ZELMKillFocusWindow(Mmachine* m, ZelmSDLWindow* w) { return callReflex(m, w, KIND_KILL_FOCUS, {}); }

int D2events(Mmachine* m, intptr_t record, intptr_t kind) {
  if (!record) return 0;
  // Takes back the ownership given up in postWindowMessage(), so the message is freed on each way
  // out, including the early return for a bad kind.
  std::unique_ptr<WindowMessage> message(reinterpret_cast<WindowMessage*>(record));
  if (!message->window || kind < 0 || kind >= MESSAGE_KINDS) return 0;
  const WindowMessage& msg = *message;
  // A window destroyed since the message was posted is looked up as no window at all.
  bool live = zelm::LiveObjects::instance().find(msg.windowSerial) == msg.window;
  // The pointer in the message has only been compared so far, never followed. A dead window
  // becomes null, and the functions below then find no object for it.
  ZelmSDLWindow* w = live ? msg.window : nullptr;
  switch (static_cast<MessageKind>(kind)) {
    case KIND_MOVE: ZELMEventMoveWindow(m, w, msg.x, msg.y); break;
    case KIND_SIZE: ZELMEventSizeWindow(m, w, msg.x, msg.y); break;
    case KIND_CLICK:
    case KIND_UNCLICK:
      // Press and release differ only in their kind, which is passed on as the slot.
      ZELMEventClickMouse(m, w, msg.x, msg.y, msg.buttons, OBJTYPWINDOW, static_cast<int>(kind));
      break;
    case KIND_KEYDOWN: ZELMKeyDownEvent(m, w, msg.key, msg.character); break;
    case KIND_KEYUP: ZELMKeyUpEvent(m, w, msg.key); break;
    case KIND_DESTROY: ZELMDestroyEvent(m, w); break;
    case KIND_CURSOR_MOVE: ZELMEventMoveMouse(m, w, msg.x, msg.y, msg.buttons); break;
    case KIND_DOUBLE_CLICK: ZELMEventDClickMouse(m, w, msg.x, msg.y, msg.buttons); break;
    case KIND_DROP_FILE: ZELMDropFiles(m, w, msg.x, msg.y, msg.files, OBJTYPWINDOW, KIND_DROP_FILE); break;
    case KIND_WHEEL: ZELMEventMouseWheel(m, w, msg.wheel, msg.x, msg.y, msg.buttons); break;
    case KIND_TOUCH_ADD: callReflex(m, w, KIND_TOUCH_ADD, {msg.buttons, msg.x, msg.y}); break;
    case KIND_TOUCH_REMOVE: callReflex(m, w, KIND_TOUCH_REMOVE, {msg.buttons}); break;
    case KIND_TOUCH_UPDATE: callReflex(m, w, KIND_TOUCH_UPDATE, {msg.buttons, msg.x, msg.y, msg.dx, msg.dy}); break;
    case KIND_ORIENTATION: callReflex(m, w, KIND_ORIENTATION, {msg.orientation}); break;
    default:  // paint, focus, kill focus, close, suspend, resume: the reflex alone
      callReflex(m, w, static_cast<int>(kind), {});
      break;
  }
  // Results of the reflex calls are not passed on: a callback that fails doesn't make the event
  // itself fail.
  return 0;
}

namespace {

// A reflex native: (window, callback, user value) -> window. A window without its object drops
// the callback and the user value.
int setWindowReflex(Mmachine* m, int slot) {
  // On failure the callback and the user value are still on the stack; pulling both leaves the
  // window as the result, the same shape as on success.
  if (ww->OBJaddreflex(m, OBJTYPWINDOW, slot) != 0) {
    ww->MMpull(m);
    ww->MMpull(m);
  }
  return 0;
}

}  // namespace

int GRReflexWinPaint(Mmachine* m) { return setWindowReflex(m, KIND_PAINT); }
int GRReflexWinMove(Mmachine* m) { return setWindowReflex(m, KIND_MOVE); }
int GRReflexWinSize(Mmachine* m) {
  // The window lies at depth 2, under the callback and the user value. For NIL those two are
  // removed here, with a log line, and the result is NIL.
  if (ww->MMget(m, 2) == NIL) {
    ww->MMechostr(16, "_CBwinSize : Window is NIL\n");
    ww->MMpull(m);
    ww->MMpull(m);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  return setWindowReflex(m, KIND_SIZE);
}
int GRReflexWinClick(Mmachine* m) { return setWindowReflex(m, KIND_CLICK); }
int GRReflexWinUnclick(Mmachine* m) { return setWindowReflex(m, KIND_UNCLICK); }
int GRReflexWinKeyDown(Mmachine* m) { return setWindowReflex(m, KIND_KEYDOWN); }
int GRReflexWinKeyUp(Mmachine* m) { return setWindowReflex(m, KIND_KEYUP); }
int GRReflexWinDestroy(Mmachine* m) { return setWindowReflex(m, KIND_DESTROY); }
int GRReflexCursorMove(Mmachine* m) { return setWindowReflex(m, KIND_CURSOR_MOVE); }
int GRReflexWinFocus(Mmachine* m) { return setWindowReflex(m, KIND_FOCUS); }
int GRReflexWinKillFocus(Mmachine* m) { return setWindowReflex(m, KIND_KILL_FOCUS); }
int GRReflexWinDClick(Mmachine* m) { return setWindowReflex(m, KIND_DOUBLE_CLICK); }
int GRReflexWinDropFile(Mmachine* m) { return setWindowReflex(m, KIND_DROP_FILE); }
int GRReflexWinClose(Mmachine* m) { return setWindowReflex(m, KIND_CLOSE); }
int GRReflexWinWheel(Mmachine* m) { return setWindowReflex(m, KIND_WHEEL); }
int GRReflexWinSuspend(Mmachine* m) { return setWindowReflex(m, KIND_SUSPEND); }
int GRReflexWinResume(Mmachine* m) { return setWindowReflex(m, KIND_RESUME); }
int GRReflexWinTouchPointAdd(Mmachine* m) { return setWindowReflex(m, KIND_TOUCH_ADD); }
int GRReflexWinTouchPointRemove(Mmachine* m) { return setWindowReflex(m, KIND_TOUCH_REMOVE); }
int GRReflexWinTouchPointUpdate(Mmachine* m) { return setWindowReflex(m, KIND_TOUCH_UPDATE); }
int GRReflexWinOrientationChanged(Mmachine* m) { return setWindowReflex(m, KIND_ORIENTATION); }
