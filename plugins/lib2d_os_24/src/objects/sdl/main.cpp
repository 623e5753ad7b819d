// The 2D plugin's entry points for the kernel's plugin loader (key "vuviz2a24") and ZELMload2D,
// which registers the object types, the window message numbers and the natives packages in their
// fixed order. The plugin-wide state of lib2d.h lives here.
#include <SDL.h>

#include "alpha_bitmap.h"
#include "bitmap.h"
#include "bitmap_natives.h"
#include "dialog.h"
#include "entry_points.h"
#include "events.h"
#include "lib2d.h"
#include "packages.h"
#include "sdl_window.h"
#include "win.h"
#include "window_object.h"

int OBJTYPWINDOW = -1, OBJTYPTEXT = -1, OBJTYPFONT = -1, OBJTYPBUTTON = -1, OBJTYPCHECK = -1, OBJTYPMENU = -1,
    OBJTYPMENUITEM = -1, OBJTYPCOMBOBOX = -1, OBJTYPBITMAP = -1, OBJTYPCURSOR = -1, OBJTYPLISTBOX = -1,
    OBJTYPRICHTEXT = -1, OBJTYPTREE = -1, OBJTYPTREEITEM = -1, OBJTYPLISTBITMAP = -1, OBJTYPLISTTAB = -1,
    OBJTYPHEADER = -1, OBJTYPETAB = -1, OBJTYPETIP = -1;

int WM_KEYDOWN = -1, WM_KEYUP = -1, WM_LBUTTONUP = -1, WM_LBUTTONDOWN = -1, WM_LBUTTONDBLCLK = -1,
    WM_RBUTTONUP = -1, WM_RBUTTONDOWN = -1, WM_RBUTTONDBLCLK = -1, WM_MBUTTONUP = -1, WM_MBUTTONDOWN = -1,
    WM_MBUTTONDBLCLK = -1, WM_MOUSEMOVE = -1, WM_MOUSEWHEEL = -1, WM_ORIENTATION_CHANGED = -1, WM_DROPFILES = -1,
    WM_CLOSE = -1, WM_DESTROY = -1, WM_SETFOCUS = -1, WM_KILLFOCUS = -1, WM_PAINT = -1, WM_TOUCH_ADD = -1,
    WM_TOUCH_UPDATE = -1, WM_TOUCH_REMOVE = -1, WM_SUSPEND = -1, WM_RESUME = -1, WM_SIZE = -1, WM_MOVE = -1,
    WM_BUTTONEVENT = -1, WM_BUTTONDROP = -1, WM_CHECKEVENT = -1, WM_TEXTEVENT = -1, WM_TEXTMOVE = -1,
    WM_TEXTDROP = -1, WM_TEXTSIZE = -1, WM_TEXTLINEOK = -1, WM_ZELMDRAWMENU = -1;

ZelmSDLWindow* hLastWindow = nullptr;
MousePosition lastMousePos = {-1, -1};
int32_t SysKeyState = 0;

namespace {

// Destroy callbacks of the control types: nothing of theirs exists on this platform.
int destroyNothing(Mmachine*, intptr_t, int32_t) { return 0; }
// A tree item's value is marked gone in its first word.
int D2TREEITEM(Mmachine* m, intptr_t, int32_t value) {
  if (ISREF(value) && ww->MMsize(m, OTOP(value)) > 0) ww->MMstore(m, OTOP(value), 0, 0);
  return 0;
}

struct TypeRow {
  int* number;
  int reflexes;
  int destroyAlsoInMode0;
  ObjDestroyCallback destroy;
  const char* name;
};

const TypeRow typeRows[] = {
    {&OBJTYPWINDOW, 21, 1, D2WINDOW, "OBJTYPWINDOW"},
    {&OBJTYPTEXT, 5, 0, destroyNothing, "OBJTYPTEXT"},
    {&OBJTYPFONT, 0, 0, destroyNothing, "OBJTYPFONT"},
    {&OBJTYPBUTTON, 2, 1, destroyNothing, "OBJTYPBUTTON"},
    {&OBJTYPCHECK, 1, 0, destroyNothing, "OBJTYPCHECK"},
    {&OBJTYPMENU, 0, 0, destroyNothing, "OBJTYPMENU"},
    {&OBJTYPMENUITEM, 2, 0, destroyNothing, "OBJTYPMENUITEM"},
    {&OBJTYPCOMBOBOX, 1, 0, destroyNothing, "OBJTYPCOMBOBOX"},
    {&OBJTYPBITMAP, 0, 0, D2BITMAP, "OBJTYPBITMAP"},
    {&OBJTYPCURSOR, 0, 0, destroyNothing, "OBJTYPCURSOR"},
    {&OBJTYPLISTBOX, 5, 0, destroyNothing, "OBJTYPLISTBOX"},
    {&OBJTYPRICHTEXT, 2, 0, destroyNothing, "OBJTYPRICHTEXT"},
    {&OBJTYPTREE, 8, 0, destroyNothing, "OBJTYPTREE"},
    {&OBJTYPTREEITEM, 0, 1, D2TREEITEM, "OBJTYPTREEITEM"},
    {&OBJTYPLISTBITMAP, 0, 0, D2LISTBITMAP, "OBJTYPLISTBITMAP"},
    {&OBJTYPLISTTAB, 5, 0, destroyNothing, "OBJTYPLISTTAB"},
    {&OBJTYPHEADER, 0, 0, destroyNothing, "OBJTYPHEADER"},
    {&OBJTYPETAB, 4, 0, destroyNothing, "OBJTYPETAB"},
    {&OBJTYPETIP, 0, 0, destroyNothing, "OBJTYPETIP"},
};

// A button's reflex 0 takes no argument; a check box's takes its new state.
int BTNevent(Mmachine* m, intptr_t handle, intptr_t) {
  if (!handle || ww->OBJbeginreflex(m, OBJTYPBUTTON, handle, 0)) return 0;
  return ww->OBJcallreflex(m, 0);
}
int CHECKBOXevent(Mmachine* m, intptr_t handle, intptr_t state) {
  if (!handle || ww->OBJbeginreflex(m, OBJTYPCHECK, handle, 0)) return 0;
  if (ww->MMpush(m, ITOO(static_cast<int32_t>(state)))) return -1;
  return ww->OBJcallreflex(m, 1);
}
// Nothing posts these on this platform.
int ignoreEvent(Mmachine*, intptr_t, intptr_t) { return 0; }

struct MessageRow {
  int* number;
  ObjEventGetter handler;
  bool bound;
};

MessageRow messageRows[] = {
    {&WM_KEYDOWN, D2events, false},        {&WM_KEYUP, D2events, false},
    {&WM_LBUTTONUP, D2events, false},      {&WM_LBUTTONDOWN, D2events, false},
    {&WM_LBUTTONDBLCLK, D2events, false},  {&WM_RBUTTONUP, D2events, false},
    {&WM_RBUTTONDOWN, D2events, false},    {&WM_RBUTTONDBLCLK, D2events, false},
    {&WM_MBUTTONUP, D2events, false},      {&WM_MBUTTONDOWN, D2events, false},
    {&WM_MBUTTONDBLCLK, D2events, false},  {&WM_MOUSEMOVE, D2events, false},
    {&WM_MOUSEWHEEL, D2events, false},     {&WM_ORIENTATION_CHANGED, D2events, false},
    {&WM_DROPFILES, D2events, false},      {&WM_CLOSE, D2events, false},
    {&WM_DESTROY, D2events, false},        {&WM_SETFOCUS, D2events, false},
    {&WM_KILLFOCUS, D2events, false},      {&WM_PAINT, D2events, false},
    {&WM_TOUCH_ADD, D2events, false},      {&WM_TOUCH_UPDATE, D2events, false},
    {&WM_TOUCH_REMOVE, D2events, false},   {&WM_SUSPEND, D2events, false},
    {&WM_RESUME, D2events, false},         {&WM_SIZE, D2events, false},
    {&WM_MOVE, D2events, false},           {&WM_BUTTONEVENT, BTNevent, false},
    {&WM_BUTTONDROP, ignoreEvent, false},  {&WM_CHECKEVENT, CHECKBOXevent, false},
    {&WM_TEXTEVENT, ignoreEvent, false},   {&WM_TEXTMOVE, ignoreEvent, false},
    {&WM_TEXTDROP, ignoreEvent, false},    {&WM_TEXTSIZE, ignoreEvent, false},
    {&WM_TEXTLINEOK, ignoreEvent, false},  {&WM_ZELMDRAWMENU, nullptr, false},
};

struct PackageRow {
  const char* name;
  const NativeDefinition* rows;
  const int* count;
};

// In registration order: every 2D package's types name those of "types.pkg".
const PackageRow packageRows[] = {
    {"types.pkg", base_types, &base_types_count},
    {"const.pkg", base_const, &base_const_count},
    {"window.pkg", base_window, &base_window_count},
    {"bitmap.pkg", base_bitmap, &base_bitmap_count},
    {"listbitmap.pkg", base_listbitmap, &base_listbitmap_count},
    {"AlphaBitmap.pkg-1.1", base_abmp, &base_abmp_count},
    {"DLG.pkg", base_dlg, &base_dlg_count},
    {"osversion.pkg", base_osversion, &base_osversion_count},
};

void registerTypes() {
  for (const TypeRow& row : typeRows) {
    *row.number = ww->OBJregister(row.reflexes, row.destroyAlsoInMode0, row.destroy, row.name);
    if (*row.number < 0) ww->MMechostr(2, "Lib2DOS : object type %s not registered\n", row.name);
  }
}

void registerMessages() {
  for (MessageRow& row : messageRows) {
    *row.number = ww->OBJgetUserEvent();
    row.bound = row.handler && ww->OBJdefEvent(*row.number, row.handler) == 0;
  }
}

void registerPackages(Mmachine* m) {
  for (const PackageRow& row : packageRows) {
    int k = ww->PKhardpak2(m, row.name, *row.count, row.rows);
    if (k == 0) continue;
    ww->MMechostr(2, "Lib2DOS : package %s not registered (%d)\n", row.name, k);
    // Out of memory, nothing further can be registered.
    if (k == -1) return;
  }
}

// Suspend and resume messages name the current window.
void postToCurrentWindow(int number, MessageKind kind) {
  if (hLastWindow) postWindowMessage(number, kind, newWindowMessage(hLastWindow));
}

}  // namespace

bool isBoundMessage(int number) {
  for (const MessageRow& row : messageRows) {
    if (*row.number == number) return row.bound;
  }
  return false;
}

int ZELMload2D(Mmachine* m) {
  prepareSdlVideo();
  registerTypes();
  registerMessages();
  // The set-ups of the containers, sound, multimedia, dialogs, video, printer and colour tables
  // take their type and event numbers here, in that order; the colour tables come last.
  ZELMloadDialog(m);
  _color_init();
  registerPackages(m);
  return 0;
}

int ZelmLib2DOSLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading Lib2DOS Support\n");
  lastMousePos = {-1, -1};
  return ZELMload2D(m);
}

// The window and the plugin's objects live until the process ends; dialogs still shown are
// cancelled, and their workers get a second to end.
int ZelmLib2DOSUnloadPlugin() {
  unloadDialogs();
  return 0;
}

// The event copy belongs to the kernel; the window only reads it.
int ZelmLib2DOSHandleWindowEventPlugin(Mmachine*, void* event, int, int) {
  if (hLastWindow && event) hLastWindow->handleEvent(*static_cast<const SDL_Event*>(event));
  return 0;
}

int ZelmLib2DOSHandleWindowConfigurationPlugin(Mmachine*, intptr_t) { return 0; }
int ZelmLib2DOSInitWindowPlugin(Mmachine*) { return 0; }

int ZelmLib2DOSPauseWindowPlugin(Mmachine*) {
  postToCurrentWindow(WM_SUSPEND, KIND_SUSPEND);
  return 0;
}

int ZelmLib2DOSResumeWindowPlugin(Mmachine*) {
  postToCurrentWindow(WM_RESUME, KIND_RESUME);
  return 0;
}
