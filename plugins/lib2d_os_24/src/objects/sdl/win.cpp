// "window.pkg": create and destroy the window, move, size and show it, name it, ask about the
// screen, set its reflexes, and the rows this platform does not provide. Registered by ZELMload2D.
#include "win.h"

#include <string>

#include "bitmap.h"
#include "events.h"
#include "lib2d.h"
#include "lib2d/window_record.h"
#include "sdl_window.h"
#include "utf8_text.h"
#include "value_builders.h"
#include "window_object.h"

namespace {

// Gives scripts their window natives. Each takes its arguments from the machine's stack, the last
// one on top, and leaves one answer in their place; a nonzero return passes on a failed push or
// call. Natives on a window usually clear the stack down to the window argument and look it up:
// the value stays as the answer, or turns to NIL when the lookup fails. Shared helpers do the work
// for setters, rectangle and display queries, window tests and placeholders, and the table at the
// end binds script names to them.
constexpr int32_t STYLE_MINIMIZE = 0x1;
// The same bits as WN_MINIMIZE and WN_HIDDEN in const.pkg; GRShowWindow writes them into the
// window's record.
constexpr int32_t STYLE_HIDDEN = 0x2000;
// 0x10 | 0x2, the values of WN_CHILD and WN_NOBORDER in const.pkg.
constexpr int32_t SCROLL_INNER_STYLE = 18;  // no border, child

void drop(Mmachine* m, int n) {
  for (int i = 0; i < n; i++) ww->MMpull(m);
}

// The integer of an argument, or `fallback` for NIL.
int32_t intOr(int32_t value, int32_t fallback) { return value == NIL ? fallback : OTOI(value); }

// Replaces the `count` values on top by the tuple of the integers.
int answerTuple(Mmachine* m, int count, std::initializer_list<int32_t> fields) {
  // The arguments go first, so the tuple takes their place. The fields are plain integers already
  // read by the caller and don't depend on the stack.
  drop(m, count);
  for (int32_t f : fields) {
    if (ww->MMpush(m, ITOO(f))) return -1;
  }
  // The fields were pushed first to last and are now packed into one value, so the stack ends with
  // a single answer.
  return zelm::pushTuple(m, static_cast<int>(fields.size()));
}

// The four setters: (window, a, b, c, d) with a rule per argument for NIL, then the new
// position and size. Current values are SDL's, read before the change.
enum class Nil { Zero, Current };
// Lets one function serve four natives: the argument order, and what NIL means for the position
// and for the size. With position Zero and size Current, (640, nil, nil, nil) in size-first order
// gives width 640, the present height and the place 0, 0.
struct SetterRule {
  bool sizeFirst;  // the arguments are width, height, x, y (else x, y, width, height)
  Nil position, size;
};

int setGeometry(Mmachine* m, const SetterRule& rule) {
  int32_t a = ww->MMget(m, 3), b = ww->MMget(m, 2), c = ww->MMget(m, 1), d = ww->MMget(m, 0);
  // Only the window is left, and it stays there as the answer when the change is made.
  drop(m, 4);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  if (!w) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  WindowRect now;
  w->getPixelSizeWithFrame(now);
  // Sorts the four arguments into x, y, width and height, whichever pair came first.
  int32_t x = rule.sizeFirst ? c : a, y = rule.sizeFirst ? d : b;
  int32_t width = rule.sizeFirst ? a : c, height = rule.sizeFirst ? b : d;
  WindowRect r;
  r.x = intOr(x, rule.position == Nil::Zero ? 0 : now.x);
  r.y = intOr(y, rule.position == Nil::Zero ? 0 : now.y);
  r.width = intOr(width, rule.size == Nil::Zero ? 0 : now.width);
  r.height = intOr(height, rule.size == Nil::Zero ? 0 : now.height);
  w->setPixelSizeWithFrame(r);
  return 0;
}

// The window's position and size, in the given order; NIL when the lookup fails or SDL cannot tell.
int windowRectAnswer(Mmachine* m, bool sizeFirst) {
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  WindowRect r;
  // The window argument is still on the stack here, so a failure overwrites it and a success lets
  // answerTuple pop it.
  if (!w || !w->getPixelSizeWithFrame(r)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (sizeFirst) return answerTuple(m, 1, {r.width, r.height, r.x, r.y});
  return answerTuple(m, 1, {r.x, r.y, r.width, r.height});
}

// Display bounds as [width height] or [x y width height]; NIL when SDL cannot tell.
int displayAnswer(Mmachine* m, int popped, int index, bool withPosition) {
  SDL_Rect b;
  if (!displayBounds(index, b)) {
    // NIL is pushed rather than set in place: with `popped` 0 there is no argument slot to
    // overwrite.
    drop(m, popped);
    return ww->MMpush(m, NIL);
  }
  if (withPosition) return answerTuple(m, popped, {b.x, b.y, b.w, b.h});
  return answerTuple(m, popped, {b.w, b.h});
}

// Natives that only test their window (the first of `arity` arguments): the window, or NIL.
int testWindow(Mmachine* m, int arity) {
  // Leaves the window on top; with an arity of 1 nothing is dropped.
  drop(m, arity - 1);
  if (!getWindowHandle(m, ww->MMget(m, 0))) ww->MMset(m, 0, NIL);
  return 0;
}

// A native this platform lacks: the arguments go, NIL comes.
int placeholder(Mmachine* m, int arity) {
  // Works for an arity of 0 too: nothing goes, and the NIL is still the one answer.
  drop(m, arity);
  return ww->MMpush(m, NIL);
}

// Logs the native's name before answering NIL, so a script's author can see why nothing happened.
int warnedPlaceholder(Mmachine* m, int arity, const char* function, int line) {
  ww->MMechostr(2, "[%s:%d] warning: %s is not defined for current platform yet.\n", "win", line, function);
  return placeholder(m, arity);
}

// Defines a whole native. #function puts its name in the log, and __LINE__ gives the line where
// the macro is used. The arity must match the native's row in base_window: a smaller one would
// leave arguments under the answer, a larger one would eat the caller's values.
#define ZELM_WARNED_PLACEHOLDER(function, arity) \
  int function(Mmachine* m) { return warnedPlaceholder(m, arity, #function, __LINE__); }

}  // namespace

// These stand outside the unnamed namespace, so other source files can link to them; the group
// further down is local to this one.
ZELM_WARNED_PLACEHOLDER(GRDrawCircle, 9)
ZELM_WARNED_PLACEHOLDER(GRDrawLine, 8)
ZELM_WARNED_PLACEHOLDER(GRDrawRectangle, 10)

int GRTextOut(Mmachine* m) { return placeholder(m, 7); }
// Answers NIL without a warning in the log, unlike the natives made by the macro.
int GRSetWindowTransparency(Mmachine* m) { return placeholder(m, 4); }
int GRSimulateWindowTransparency(Mmachine* m) { return placeholder(m, 2); }

namespace {

ZELM_WARNED_PLACEHOLDER(GRClickWindow, 5)
ZELM_WARNED_PLACEHOLDER(GRUnClickWindow, 5)
ZELM_WARNED_PLACEHOLDER(GRDblClickWindow, 5)
ZELM_WARNED_PLACEHOLDER(GRKeyDownWindow, 4)
ZELM_WARNED_PLACEHOLDER(GRKeyUpWindow, 3)
ZELM_WARNED_PLACEHOLDER(GRGetSysColor, 1)
ZELM_WARNED_PLACEHOLDER(GRFullScreenWindow, 3)
ZELM_WARNED_PLACEHOLDER(GRDesktopWindow, 1)
ZELM_WARNED_PLACEHOLDER(GRGetClipBoardData, 0)
ZELM_WARNED_PLACEHOLDER(GRSetClipBoardData, 1)
ZELM_WARNED_PLACEHOLDER(ZELMcrWindowInTab, 4)

int GRCreateScrollWindow(Mmachine* m) {
  // Arguments: channel (9), parent (8), x (7), y (6), width (5), height (4), inner width (3),
  // inner height (2), style (1), name (0). Each push re-reads its word: a call may move blocks.
  const int outerArgs[] = {9, 8, 7, 6, 5, 4, 1, 0};
  // Every push moves the arguments one place deeper, hence the + i: the channel is read at 9, then
  // the parent at 8 + 1 = 9, and the name at 0 + 7 = 7. The inner width and height (3 and 2) are
  // left out.
  for (int i = 0; i < 8; i++) {
    if (ww->MMpush(m, ww->MMget(m, outerArgs[i] + i))) return -1;
  }
  // Takes the eight copies and leaves the outer window on top of the ten arguments, which are now
  // one place deeper.
  if (int k = GRCreateWindow(m)) return k;
  // Stack: the ten arguments, the outer window.
  const int innerArgs[] = {10, 0, 8, 7, 4, 3};
  // In order: channel, the outer window as parent, x, y, inner width and inner height. The outer
  // window is read at 0 + 1, since the channel's copy already lies on it.
  for (int i = 0; i < 6; i++) {
    if (ww->MMpush(m, ww->MMget(m, innerArgs[i] + i))) return -1;
  }
  if (ww->MMpush(m, ITOO(SCROLL_INNER_STYLE))) return -1;
  // The name is at 1 under the outer window, and seven values have been pushed since, so it is
  // read at 8.
  if (ww->MMpush(m, ww->MMget(m, 7 + 1))) return -1;
  if (int k = GRCreateWindow(m)) return k;
  // Packs the outer and the inner window, in that order, into the pair that the script receives.
  if (zelm::pushTuple(m, 2)) return -1;
  // The pair goes into the deepest argument slot, the channel's, before the ten values above it
  // are dropped, so it is on the stack throughout.
  ww->MMset(m, 10, ww->MMget(m, 0));
  drop(m, 10);
  return 0;
}

// The frame is counted here, whatever the name suggests: the answer is the same as that of
// GRGetSizePositionWindow.
int GRGetClientRect(Mmachine* m) { return windowRectAnswer(m, true); }
int GRGetClientRect2(Mmachine* m) { return windowRectAnswer(m, false); }

int GRConvertScreenToWindowCoords(Mmachine* m) {
  int32_t x = ww->MMget(m, 1), y = ww->MMget(m, 0);
  drop(m, 2);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  WindowRect r;
  if (!w || !w->getPixelSizeWithFrame(r)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // The origin is the window's corner with its frame. With the window at (100, 50), the screen
  // point (150, 80) gives [50 30]; a NIL coordinate counts as 0.
  return answerTuple(m, 1, {intOr(x, 0) - r.x, intOr(y, 0) - r.y});
}

// In the two Ex setters NIL keeps the current value, for the position as well as for the size.
int GRPositionEx(Mmachine* m) { return setGeometry(m, {false, Nil::Current, Nil::Current}); }
int GRSizeEx(Mmachine* m) { return setGeometry(m, {true, Nil::Current, Nil::Current}); }

// NIL for a width or a height is passed on as 0. The window stays as the answer.
int setLimitSize(Mmachine* m, bool minimum) {
  int32_t width = intOr(ww->MMget(m, 1), 0), height = intOr(ww->MMget(m, 0), 0);
  drop(m, 2);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  if (!w) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (minimum) {
    w->setMinimumSize(width, height);
  } else {
    w->setMaximumSize(width, height);
  }
  return 0;
}

int GRSetWindowMinSize(Mmachine* m) { return setLimitSize(m, true); }
int GRSetWindowMaxSize(Mmachine* m) { return setLimitSize(m, false); }

// Three rows share this native, so the screen, the desktop and the working area all answer the
// full bounds of display 0.
int GRGetScreenSize(Mmachine* m) { return displayAnswer(m, 0, 0, false); }
int GRGetMonitorInfos(Mmachine* m) {
  int32_t index = ww->MMget(m, 0);
  // Tested before OTOI, because NIL is not a number to convert.
  if (index == NIL) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  return displayAnswer(m, 1, OTOI(index), true);
}
// The window is popped without a lookup: the answer is the bounds of display 0 even for NIL.
int GRGetWindowScreenSize(Mmachine* m) { return displayAnswer(m, 1, 0, true); }

int GRSetWindowStyle(Mmachine* m) {
  // Pulling the style brings the window to the top for the lookup below. A NIL style sets the
  // flags to 0.
  int32_t style = intOr(ww->MMpull(m), 0);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  if (!w) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  w->setZelmWindowFlags(style);
  return 0;
}

int GRSetWindowIcon(Mmachine* m) {
  std::string path;
  // The path is copied into a C++ string at once, since its value has just left the stack.
  bool given = zelm::stringArg(m, ww->MMpull(m), path);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  if (!w || !given) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // SDL's loader believes the header: a file declaring more than it holds is refused first.
  if (BMPheaderBelieved("_SETwindowIcon", path.c_str())) w->setWindowIcon(path);
  // A refused file leaves the icon as it was, yet the script still gets its window back, so NIL
  // means only a bad window or path.
  return 0;
}

int GRShowSoftKeyboard(Mmachine* m) {
  int32_t flag = ww->MMget(m, 0);
  // Acts on hLastWindow, as the script names no window, and does nothing when there is none. A NIL
  // flag means show.
  if (hLastWindow) hLastWindow->showVirtualKeyboard(flag == NIL || OTOI(flag) != 0);
  ww->MMset(m, 0, ITOO(0));
  return 0;
}

// For natives without arguments, so it pushes. Both keyboard queries answer 0, whatever
// _ShowSoftKeyboard did before.
int zeroAnswer(Mmachine* m) { return ww->MMpush(m, ITOO(0)); }
int GRIsSoftKeyboardVisible(Mmachine* m) { return zeroAnswer(m); }
int GRGetSoftKeyboardHeight(Mmachine* m) { return zeroAnswer(m); }

// Checks and logs only: no parent is changed, and the window comes back even when a check fails.
int GRSetWindowParent(Mmachine* m) {
  int32_t parent = ww->MMpull(m);
  int32_t window = ww->MMget(m, 0);
  if (window == NIL) {
    ww->MMechostr(1, "SetWindowParent : Window object is NIL\n");
    return 0;
  }
  auto isWindowValue = [m](int32_t v) {
    // Asks for a tuple long enough to hold the mark's field, so the fetch on the next line stays
    // inside the block. Another kind of value gives a negative block and is not read.
    const int32_t block = zelm::tupleBlock(m, v, lib2d::WINVALUE_MARK + 1);
    return block >= 0 && ww->MMfetch(m, block, lib2d::WINVALUE_MARK) == lib2d::WINDOW_VALUE_MARK;
  };
  if (!isWindowValue(window) || !isWindowValue(parent)) ww->MMechostr(1, "MoveWindow : the object isn't a window\n");
  return 0;
}

// These six natives change nothing on the window: they drop the other arguments and answer the
// window, or NIL if the lookup fails. The number is the arity in base_window.
int GRMoveWindow(Mmachine* m) { return testWindow(m, 3); }
int GRSetFocus(Mmachine* m) { return testWindow(m, 1); }
int GRPaintObjWin(Mmachine* m) { return testWindow(m, 1); }
int GRTopWindow(Mmachine* m) { return testWindow(m, 1); }
int GRTopMostWindow(Mmachine* m) { return testWindow(m, 3); }
int GRClearWindow(Mmachine* m) { return testWindow(m, 1); }

int GRMouseMoveWindow(Mmachine* m) {
  // The first window remains and is answered as it is: a NIL is logged, but no lookup is made.
  drop(m, 4);
  if (ww->MMget(m, 0) == NIL) ww->MMechostr(2, "_MouseMoveWindow : window is NIL\n");
  return 0;
}

}  // namespace

// Here and in GRReposWindow a NIL coordinate moves the window to 0, while a NIL width or height
// keeps the current one. The Ex forms keep both.
int GRResizeWindow(Mmachine* m) { return setGeometry(m, {true, Nil::Zero, Nil::Current}); }
int GRReposWindow(Mmachine* m) { return setGeometry(m, {false, Nil::Zero, Nil::Current}); }
int GRGetSizePositionWindow(Mmachine* m) { return windowRectAnswer(m, true); }
int GRGetPositionSizeWindow(Mmachine* m) { return windowRectAnswer(m, false); }

int GRSetWindowName(Mmachine* m) {
  std::string name;
  bool given = zelm::stringArg(m, ww->MMpull(m), name);
  ZelmSDLWindow* w = getWindowHandle(m, ww->MMget(m, 0));
  if (!w || !given) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // SDL takes titles in UTF-8, while a script's text may be Latin-1: the byte E9 becomes C3 A9.
  w->setTitle(textForSdl(name));
  return 0;
}

int GRShowWindow(Mmachine* m) {
  int32_t state = ww->MMpull(m);
  // Without a state nothing changes, and the window left on the stack is the answer.
  if (state == NIL) {
    ww->MMechostr(2, "_SHOWwindow : flag is NIL\n");
    return 0;
  }
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) return 0;
  // Goes through the record rather than getWindowHandle, because the style word kept in it is
  // needed below.
  int32_t record = lib2d::windowRecordBlock(m, value);
  ZelmSDLWindow* w = nullptr;
  if (record >= 0) {
    w = static_cast<ZelmSDLWindow*>(lib2d::readRecordPointer(lib2d::windowRecord(m, record), lib2d::WINREC_WINDOW));
  }
  if (!w) {
    ww->MMechostr(2, "_SHOWwindow : window doesn't exist: %d\n", ISREF(value) ? OTOP(value) : value);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  int s = OTOI(state);
  // A pointer into the machine's memory, taken just before it is used because blocks may move.
  int32_t* r = lib2d::windowRecord(m, record);
  // 1 and 4 are WINDOW_MINIMIZED and WINDOW_HIDDEN. The bit is added to the style kept in the
  // record; the other states leave that word alone.
  if (s == 1) r[lib2d::WINREC_STYLE] |= STYLE_MINIMIZE;
  if (s == 4) r[lib2d::WINREC_STYLE] |= STYLE_HIDDEN;
  w->setZelmWindowState(s);
  return 0;
}

int GREnableWindow(Mmachine* m) {
  int32_t flag = ww->MMpull(m);
  // Nothing is enabled or disabled: the flag only has to be something other than NIL for the
  // window to be answered.
  if (!getWindowHandle(m, ww->MMget(m, 0)) || flag == NIL) ww->MMset(m, 0, NIL);
  return 0;
}

namespace {

// The type texts of the reflex setters: a window, a callback and a value of type u0 that the
// callback also takes; u1 is the callback's own result. The brackets inside the callback don't
// count, so each of these has 3 arguments.
constexpr const char* REFLEX_PAINT = "fun [ObjWin fun [ObjWin u0] u1 u0] ObjWin";
constexpr const char* REFLEX_XY = "fun [ObjWin fun [ObjWin u0 I I] u1 u0] ObjWin";
constexpr const char* REFLEX_XYB = "fun [ObjWin fun [ObjWin u0 I I I] u1 u0] ObjWin";
constexpr const char* REFLEX_ONE = "fun [ObjWin fun [ObjWin u0 I] u1 u0] ObjWin";
// The text can't show the order: the SIZE natives take width and height first, the POSITION
// natives x and y.
constexpr const char* SETTER = "fun [ObjWin I I I I] ObjWin";
constexpr const char* RECT_QUERY = "fun [ObjWin] [I I I I]";
constexpr const char* SCREEN_QUERY = "fun [] [I I]";
constexpr const char* WINDOW_ONLY = "fun [ObjWin] ObjWin";
constexpr const char* REMOTE_MOUSE = "fun [ObjWin ObjWin I I I] ObjWin";

}  // namespace

// Each row holds the script's name, the argument count, the type text and the function. The count
// must agree with both the text and what the function pops, or the stack is left uneven. The table
// test pins several rows by index, so add new ones with care for the order.
const NativeDefinition base_window[] = {
    {"_CRwindow", 8, "fun [Chn ObjWin I I I I I S] ObjWin", NATIVE_FUNCTION(GRCreateWindow)},
    {"_DSwindow", 1, "fun [ObjWin] I", NATIVE_FUNCTION(GRDestroyObjWin)},
    {"_SETwindowParent", 2, "fun [ObjWin ObjWin] ObjWin", NATIVE_FUNCTION(GRSetWindowParent)},
    {"_SHOWwindow", 2, "fun [ObjWin I] ObjWin", NATIVE_FUNCTION(GRShowWindow)},
    {"_MVwindow", 3, "fun [ObjWin I I] ObjWin", NATIVE_FUNCTION(GRMoveWindow)},
    {"_TXTout", 7, "fun [ObjWin ObjFont I I I I S] ObjWin", NATIVE_FUNCTION(GRTextOut)},
    {"_SETwindowName", 2, "fun [ObjWin S] ObjWin", NATIVE_FUNCTION(GRSetWindowName)},
    {"_SIZEwindow", 5, SETTER, NATIVE_FUNCTION(GRResizeWindow)},
    {"_GETwindowSizePosition", 1, RECT_QUERY, NATIVE_FUNCTION(GRGetClientRect)},
    {"_CBwinPaint", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinPaint)},
    {"_CBwinMove", 3, REFLEX_XY, NATIVE_FUNCTION(GRReflexWinMove)},
    {"_CBcursorMove", 3, REFLEX_XYB, NATIVE_FUNCTION(GRReflexCursorMove)},
    {"_GETwindowExSizePosition", 1, RECT_QUERY, NATIVE_FUNCTION(GRGetSizePositionWindow)},
    {"_CBwinSize", 3, REFLEX_XY, NATIVE_FUNCTION(GRReflexWinSize)},
    {"_CBwinClick", 3, REFLEX_XYB, NATIVE_FUNCTION(GRReflexWinClick)},
    {"_CBwinUnclick", 3, REFLEX_XYB, NATIVE_FUNCTION(GRReflexWinUnclick)},
    {"_CBwinKeydown", 3, REFLEX_XY, NATIVE_FUNCTION(GRReflexWinKeyDown)},
    {"_CBwinKeyup", 3, REFLEX_ONE, NATIVE_FUNCTION(GRReflexWinKeyUp)},
    {"_CBwinDestroy", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinDestroy)},
    {"_CBwinClose", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinClose)},
    {"_SETfocus", 1, WINDOW_ONLY, NATIVE_FUNCTION(GRSetFocus)},
    {"_PAINTwindow", 1, WINDOW_ONLY, NATIVE_FUNCTION(GRPaintObjWin)},
    {"_PAINTcircle", 9, "fun [ObjWin I I I I I I I I] ObjWin", NATIVE_FUNCTION(GRDrawCircle)},
    {"_PAINTline", 8, "fun [ObjWin I I I I I I I ] ObjWin", NATIVE_FUNCTION(GRDrawLine)},
    {"_PAINTrectangle", 10, "fun [ObjWin I I I I I I I I I] ObjWin", NATIVE_FUNCTION(GRDrawRectangle)},
    {"_GETscreenSize", 0, SCREEN_QUERY, NATIVE_FUNCTION(GRGetScreenSize)},
    {"_GETdesktopSize", 0, SCREEN_QUERY, NATIVE_FUNCTION(GRGetScreenSize)},
    {"_GETWorkingAreaSize", 0, SCREEN_QUERY, NATIVE_FUNCTION(GRGetScreenSize)},
    {"_GETmonitorInfos", 1, "fun [I] [I I I I]", NATIVE_FUNCTION(GRGetMonitorInfos)},
    {"_GETwindowScreenSize", 1, RECT_QUERY, NATIVE_FUNCTION(GRGetWindowScreenSize)},
    {"_ShowSoftKeyboard", 1, "fun [I] I", NATIVE_FUNCTION(GRShowSoftKeyboard)},
    {"_IsSoftKeyboardVisible", 0, "fun [] I", NATIVE_FUNCTION(GRIsSoftKeyboardVisible)},
    {"_GetSoftKeyboardHeight", 0, "fun [] I", NATIVE_FUNCTION(GRGetSoftKeyboardHeight)},
    {"_CBwinFocus", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinFocus)},
    {"_CBwinKillFocus", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinKillFocus)},
    {"_POSITIONwindow", 5, SETTER, NATIVE_FUNCTION(GRReposWindow)},
    {"_GETwindowPositionSize", 1, RECT_QUERY, NATIVE_FUNCTION(GRGetClientRect2)},
    {"_GETwindowExPositionSize", 1, RECT_QUERY, NATIVE_FUNCTION(GRGetPositionSizeWindow)},
    {"_CBwinDClick", 3, REFLEX_XYB, NATIVE_FUNCTION(GRReflexWinDClick)},
    {"_CBwinDropFile", 3, "fun [ObjWin fun [ObjWin u0 I I [P r1]] u1 u0] ObjWin", NATIVE_FUNCTION(GRReflexWinDropFile)},
    {"_TOPwindow", 1, WINDOW_ONLY, NATIVE_FUNCTION(GRTopWindow)},
    {"_ConvertScreenToWindowCoords", 3, "fun [ObjWin I I] [I I]", NATIVE_FUNCTION(GRConvertScreenToWindowCoords)},
    {"_TOPMOSTwindow", 3, "fun [ObjWin I I] ObjWin", NATIVE_FUNCTION(GRTopMostWindow)},
    {"_CLICKwindow", 5, REMOTE_MOUSE, NATIVE_FUNCTION(GRClickWindow)},
    {"_UNCLICKwindow", 5, REMOTE_MOUSE, NATIVE_FUNCTION(GRUnClickWindow)},
    {"_DBLCLICKwindow", 5, REMOTE_MOUSE, NATIVE_FUNCTION(GRDblClickWindow)},
    {"_MOUSEMOVEwindow", 5, REMOTE_MOUSE, NATIVE_FUNCTION(GRMouseMoveWindow)},
    {"_KEYDOWNwindow", 4, "fun [ObjWin ObjWin I I] ObjWin", NATIVE_FUNCTION(GRKeyDownWindow)},
    {"_KEYUPwindow", 3, "fun [ObjWin ObjWin I] ObjWin", NATIVE_FUNCTION(GRKeyUpWindow)},
    {"_POSITIONwindowEx", 5, SETTER, NATIVE_FUNCTION(GRPositionEx)},
    {"_SIZEwindowEx", 5, SETTER, NATIVE_FUNCTION(GRSizeEx)},
    {"_SETwindowMinSize", 3, "fun [ObjWin I I] ObjWin", NATIVE_FUNCTION(GRSetWindowMinSize)},
    {"_SETwindowMaxSize", 3, "fun [ObjWin I I] ObjWin", NATIVE_FUNCTION(GRSetWindowMaxSize)},
    {"_ENwindow", 2, "fun [ObjWin I] ObjWin", NATIVE_FUNCTION(GREnableWindow)},
    {"_CLRwindow", 1, WINDOW_ONLY, NATIVE_FUNCTION(GRClearWindow)},
    {"_GETsysColor", 1, "fun [I] I", NATIVE_FUNCTION(GRGetSysColor)},
    {"_CRscrollWindow", 10, "fun [Chn ObjWin I I I I I I I S] [ObjWin ObjWin]", NATIVE_FUNCTION(GRCreateScrollWindow)},
    {"_SETwindowStyle", 2, "fun [ObjWin I] ObjWin", NATIVE_FUNCTION(GRSetWindowStyle)},
    {"_FULLSCREENwindow", 3, "fun [ObjWin I I] I", NATIVE_FUNCTION(GRFullScreenWindow)},
    {"_DESKTOPwindow", 1, "fun [ObjWin] I", NATIVE_FUNCTION(GRDesktopWindow)},
    {"_CBwinWheel", 3, "fun [ObjWin fun [ObjWin u0 I I I I] u1 u0] ObjWin", NATIVE_FUNCTION(GRReflexWinWheel)},
    {"_CBwinSuspend", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinSuspend)},
    {"_CBwinResume", 3, REFLEX_PAINT, NATIVE_FUNCTION(GRReflexWinResume)},
    {"_CBwinTouchPointAdd", 3, REFLEX_XYB, NATIVE_FUNCTION(GRReflexWinTouchPointAdd)},
    {"_CBwinTouchPointRemove", 3, REFLEX_ONE, NATIVE_FUNCTION(GRReflexWinTouchPointRemove)},
    {"_CBwinTouchPointUpdate", 3, "fun [ObjWin fun [ObjWin u0 I I I I I] u1 u0] ObjWin",
     NATIVE_FUNCTION(GRReflexWinTouchPointUpdate)},
    {"_GETclipBoardData", 0, "fun [] S", NATIVE_FUNCTION(GRGetClipBoardData)},
    {"_SETclipBoardData", 1, "fun [S] S", NATIVE_FUNCTION(GRSetClipBoardData)},
    {"_SETwindowTransparency", 4, "fun [ObjWin I I I] ObjWin", NATIVE_FUNCTION(GRSetWindowTransparency)},
    {"_SIMULATEwindowTransparency", 2, "fun [ObjWin I] ObjWin", NATIVE_FUNCTION(GRSimulateWindowTransparency)},
    {"_SETwindowIcon", 2, "fun [ObjWin P] ObjWin", NATIVE_FUNCTION(GRSetWindowIcon)},
    {"_CRwindowInTab", 4, "fun [Chn ObjTab I I] ObjWin", NATIVE_FUNCTION(ZELMcrWindowInTab)},
    {"_CBwinOrientationChanged", 3, REFLEX_ONE, NATIVE_FUNCTION(GRReflexWinOrientationChanged)},
};
// The table test expects 73 rows, so its number changes along with the table.
const int base_window_count = sizeof base_window / sizeof base_window[0];
