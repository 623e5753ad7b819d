// The window's script object (see window_object.h): a value block {2, parent, record, NIL} over a
// raw record that other plugins read (lib2d/window_record.h), and the one ZelmSDLWindow behind it.
#include "window_object.h"

#include <memory>
#include <string>

#include "lib2d.h"
#include "lib2d/window_record.h"
#include "sdl_window.h"
#include "utf8_text.h"
#include "value_builders.h"

namespace {

// Creation builds the native window first, then the value block and the record, and finally
// registers them as one kernel object whose handle is the native pointer. Lookups go from the
// value to its record and on to that pointer. Destruction runs through the kernel to `D2WINDOW`,
// which deletes the native window and clears the record's pointers, so values still held by
// scripts find nothing. `hLastWindow` ties these together: while it is set and its object is
// found, creation answers the existing window.
constexpr int32_t STYLE_NOBORDER = 0x2;
constexpr int32_t STYLE_SIZEBOX = 0x80;
constexpr int32_t STYLE_HIDDEN = 0x2000;
// Has no SDL creation flag in `sdlFlagsOf`; it is applied as a window state once the object
// exists.
constexpr int32_t STYLE_MINIMIZE = 0x1;
constexpr int32_t STYLE_NOZELM = 0x1000000;
// Added to the window's own flags at creation, but not to the style kept in the record.
constexpr int32_t STYLE_EX_LAYERED = 0x2000000;
constexpr int DEFAULT_WIDTH = 800, DEFAULT_HEIGHT = 600;

// The window being destroyed, while its destroy callback runs.
ZelmSDLWindow* ptrLastWindowDestroy = nullptr;

// The name "Main" gives "(ZELM)Main", or plain "Main" with STYLE_NOZELM; a NIL name gives "(ZELM)"
// or an empty title.
std::string windowTitle(bool named, const std::string& name, int32_t style) {
  bool bare = (style & STYLE_NOZELM) != 0;
  if (!named) return bare ? "" : "(ZELM)";
  return bare ? name : "(ZELM)" + name;
}

// Bits without a counterpart are ignored: 0x83 gives borderless and resizable, and the 0x1 is
// dropped.
uint32_t sdlFlagsOf(int32_t style) {
  uint32_t flags = 0;
  if (style & STYLE_NOBORDER) flags |= SDL_WINDOW_BORDERLESS;
  if (style & STYLE_SIZEBOX) flags |= SDL_WINDOW_RESIZABLE;
  if (style & STYLE_HIDDEN) flags |= SDL_WINDOW_HIDDEN;
  return flags;
}

// NIL must be tested before untagging, or it would pass for an ordinary number.
int intArg(int32_t value, int fallback) { return value == NIL ? fallback : OTOI(value); }

void fillRecord(int32_t* record, ZelmSDLWindow* w, int32_t style) {
  WindowRect size = w->getPixelSizeNoFrame();
  record[lib2d::WINREC_X] = size.x;
  record[lib2d::WINREC_Y] = size.y;
  record[lib2d::WINREC_WIDTH] = size.width;
  record[lib2d::WINREC_HEIGHT] = size.height;
  record[lib2d::WINREC_STYLE] = style;
  lib2d::writeRecordPointer(record, lib2d::WINREC_SDL_WINDOW, w->getSdlWindow());
  lib2d::writeRecordPointer(record, lib2d::WINREC_WINDOW, w);
  const int32_t reserved[] = {16, 16, 1920, 1080, 0, 0};
  for (int i = 0; i < 6; i++) record[lib2d::WINREC_RESERVED + i] = reserved[i];
  // The record is allocated with MMmalloc, not MMmallocCLR, so the tail is zeroed by hand. This
  // has to come before the X11 window is written, since the loop covers that field too.
  for (int i = lib2d::WINREC_X11_WINDOW; i < lib2d::WINDOW_RECORD_WORDS; i++) record[i] = 0;
  lib2d::writeRecordX11Window(record, w->getX11Window());
}

}  // namespace

ZelmSDLWindow* getWindowHandle(Mmachine* m, int32_t value) {
  if (value == NIL) {
    ww->MMechostr(2, "getWindowHandle : window is NIL\n");
    return nullptr;
  }
  ZelmSDLWindow* w = nullptr;
  int32_t record = lib2d::windowRecordBlock(m, value);
  if (record >= 0) {
    w = static_cast<ZelmSDLWindow*>(lib2d::readRecordPointer(lib2d::windowRecord(m, record), lib2d::WINREC_WINDOW));
  } else if (ISREF(value) && ww->MMtype(m, OTOP(value)) == 0) {
    // Values of other kinds hold their object's pointer; only the live window counts as one.
    void* p = zelm::pointerOf(m, value);
    // The pointer is only compared, not followed, so one belonging to another kind of object is
    // harmless here.
    if (p && p == hLastWindow) w = hLastWindow;
  }
  if (!w) ww->MMechostr(2, "getWindowHandle : window doesn't exist: %d\n", ISREF(value) ? OTOP(value) : value);
  return w;
}

int GRCreateWindow(Mmachine* m) {
  // Arguments: channel (7), parent (6), x, y, width, height, style, name (0).
  std::string name;
  bool named = zelm::stringArg(m, ww->MMget(m, 0), name);
  int32_t styleValue = ww->MMget(m, 1);
  // -1 has every bit set, so with a NIL style the tests in `windowTitle` and `sdlFlagsOf` all
  // succeed.
  int32_t style = styleValue == NIL ? -1 : OTOI(styleValue);
  int height = intArg(ww->MMget(m, 2), DEFAULT_HEIGHT);
  int width = intArg(ww->MMget(m, 3), DEFAULT_WIDTH);
  int y = intArg(ww->MMget(m, 4), SDL_WINDOWPOS_CENTERED);
  int x = intArg(ww->MMget(m, 5), SDL_WINDOWPOS_CENTERED);
  // The parent stays on the stack while blocks are made: a collection may move it.
  for (int i = 0; i < 6; i++) ww->MMpull(m);
  // Six arguments are gone: the parent is now at 0 and the channel at 1.
  if (ww->MMget(m, 1) == NIL) {
    ww->MMechostr(2, "_CRwindow : channel is NIL\n");
    ww->MMpull(m);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (hLastWindow) {
    int32_t object = ww->OBJfindTH(m, OBJTYPWINDOW, reinterpret_cast<intptr_t>(hLastWindow));
    if (object >= 0) {
      ww->MMechostr(2,
                    "Window already set, on mobile/embedded only one window is allowed, the existing window is "
                    "returned\n");
      ww->MMpull(m);
      // With the parent pulled, the channel's slot takes the window value, leaving one result for
      // the eight arguments.
      ww->MMset(m, 0, ww->MMfetch(m, object, 0));
      return 0;
    }
  }
  std::string title = textForSdl(windowTitle(named, name, style));
  ww->MMechostr(2, "Create SDL Window %s\n", title.c_str());
  // The unique_ptr destroys the native window if one of the allocations below fails.
  auto window = std::make_unique<ZelmSDLWindow>(m, title, x, y, width, height, sdlFlagsOf(style));

  int32_t value = ww->MMmallocCLR(m, lib2d::WINDOW_VALUE_WORDS, 1);
  if (value < 0) {
    ww->MMechostr(16, "_CRwindow : Error in Alloc Zelm memory\n");
    return -1;
  }
  if (ww->MMpush(m, PTOO(value))) return -1;
  // This allocation may move the value block, so its index is read back from the stack afterwards.
  int32_t record = ww->MMmalloc(m, lib2d::WINDOW_RECORD_WORDS, 0);
  if (record < 0) {
    ww->MMechostr(16, "_CRwindow: Error in Alloc Zelm MEmory\n");
    return -1;
  }
  // Stack: channel, parent, value. Nothing below allocates until OBJcreate.
  value = OTOP(ww->MMget(m, 0));
  ww->MMstore(m, value, lib2d::WINVALUE_MARK, lib2d::WINDOW_VALUE_MARK);
  ww->MMstore(m, value, lib2d::WINVALUE_PARENT, ww->MMget(m, 1));
  ww->MMstore(m, value, lib2d::WINVALUE_RECORD, PTOO(record));
  ww->MMstore(m, value, lib2d::WINVALUE_SPARE, NIL);
  window->setZelmWindowFlags(styleValue == NIL ? STYLE_EX_LAYERED : style | STYLE_EX_LAYERED);
  fillRecord(lib2d::windowRecord(m, record), window.get(), style);
  // Channel, parent, value becomes channel, value, value, and the pull leaves channel, value for
  // OBJcreate.
  ww->MMset(m, 1, ww->MMget(m, 0));
  ww->MMpull(m);

  // From here the kernel object answers for the window, and `D2WINDOW` deletes it.
  ZelmSDLWindow* w = window.release();
  int k = ww->OBJcreate(m, OBJTYPWINDOW, reinterpret_cast<intptr_t>(w), OBJTYPWINDOW, 0);
  if (k == 0 && styleValue != NIL) {
    if (style & STYLE_MINIMIZE) w->setZelmWindowState(1);
    // Runs after the minimize step: style 0x2001 sets state 1, then state 4.
    w->setZelmWindowState((style & STYLE_HIDDEN) ? 4 : 5);
  }
  ww->SCsetExtra("nativeWindow", reinterpret_cast<void*>(static_cast<uintptr_t>(w->getNativeHandle())));
  hLastWindow = w;
  return k;
}

int GRDestroyObjWin(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // The lookup keeps an already destroyed window from being deleted again; NIL skips it and logs
  // nothing.
  if (value != NIL && getWindowHandle(m, value)) ww->OBJdelTM(m, OBJTYPWINDOW, value);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

int D2WINDOW(Mmachine* m, intptr_t handle, int32_t value) {
  ptrLastWindowDestroy = reinterpret_cast<ZelmSDLWindow*>(handle);
  if (ptrLastWindowDestroy) delete ptrLastWindowDestroy;
  int32_t record = lib2d::windowRecordBlock(m, value);
  // The value block can outlive the window, so both pointers are cleared for later lookups.
  if (record >= 0) {
    int32_t* r = lib2d::windowRecord(m, record);
    lib2d::writeRecordPointer(r, lib2d::WINREC_SDL_WINDOW, nullptr);
    lib2d::writeRecordPointer(r, lib2d::WINREC_WINDOW, nullptr);
  }
  // Clearing this lets the next `_CRwindow` make a new window.
  if (hLastWindow == ptrLastWindowDestroy) hLastWindow = nullptr;
  ptrLastWindowDestroy = nullptr;
  return 0;
}
