// Plugin-wide state of the 2D plugin: the object type numbers and window message numbers that
// registration takes, the current window, the last mouse position and the modifier keys. Every
// file of the plugin reads them; the load function and the window code set them.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

class ZelmSDLWindow;

// Object type numbers, in registration order.
extern int OBJTYPWINDOW, OBJTYPTEXT, OBJTYPFONT, OBJTYPBUTTON, OBJTYPCHECK, OBJTYPMENU, OBJTYPMENUITEM,
    OBJTYPCOMBOBOX, OBJTYPBITMAP, OBJTYPCURSOR, OBJTYPLISTBOX, OBJTYPRICHTEXT, OBJTYPTREE, OBJTYPTREEITEM,
    OBJTYPLISTBITMAP, OBJTYPLISTTAB, OBJTYPHEADER, OBJTYPETAB, OBJTYPETIP;

// Window message numbers, ascending in this order.
extern int WM_KEYDOWN, WM_KEYUP, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONDOWN,
    WM_RBUTTONDBLCLK, WM_MBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MOUSEMOVE, WM_MOUSEWHEEL,
    WM_ORIENTATION_CHANGED, WM_DROPFILES, WM_CLOSE, WM_DESTROY, WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT, WM_TOUCH_ADD,
    WM_TOUCH_UPDATE, WM_TOUCH_REMOVE, WM_SUSPEND, WM_RESUME, WM_SIZE, WM_MOVE, WM_BUTTONEVENT, WM_BUTTONDROP,
    WM_CHECKEVENT, WM_TEXTEVENT, WM_TEXTMOVE, WM_TEXTDROP, WM_TEXTSIZE, WM_TEXTLINEOK, WM_ZELMDRAWMENU;

// The one window of the plugin, or null.
extern ZelmSDLWindow* hLastWindow;
// The position of the last mouse motion; (-1, -1) until one came.
struct MousePosition {
  int32_t x, y;
};
extern MousePosition lastMousePos;
// 1 shift + 2 control + 4 alt, refreshed by every window event.
extern int32_t SysKeyState;

// The registration run by the load function.
int ZELMload2D(Mmachine* m);
// True when the window message number has its handler (a number whose binding failed is never posted).
bool isBoundMessage(int number);
