// "types.pkg" (the plugin's object type names and the colour natives) and "const.pkg" (the integer
// constants its natives take), the first two packages that ZELMload2D registers.
#include "packages.h"

namespace {

// Lays out two tables of rows, each row holding a name, a kind, a type text and a value. Small
// helpers write the type and constant rows, while the colour natives are written out in full, with
// their argument count in the place of the kind. A type row needs only its name, so its text is
// null and its value 0. The count after each table is worked out from the array, and readers walk
// the rows by that pair.
constexpr NativeDefinition type(const char* name) { return {name, NATIVE_TYPE, nullptr, 0}; }
// The value goes through ITOO because a script reads the row's word as it stands: it must already
// be a tagged integer. Callers pass the plain number, so tagging it at the call as well would
// change what scripts see.
constexpr NativeDefinition constant(const char* name, int32_t value) {
  return {name, NATIVE_CONSTANT, "I", ITOO(value)};
}

}  // namespace

// Types first, then natives; the table test checks rows by index, so a new type also moves the
// natives. In a native's row the number must equal the arguments in its type text: make_rgba has 4
// and "fun [I I I I] I". get_rgba takes one integer and answers a tuple of four.
const NativeDefinition base_types[] = {
    type("Obj"),         type("ObjWin"),        type("ObjText"),     type("ObjButton"),     type("ObjFont"),
    type("ObjMenu"),     type("ObjBox"),        type("ObjCheck"),    type("ObjMenuItem"),   type("ObjBitmap"),
    type("ObjBitmap8"),  type("ObjCursor"),     type("ObjList"),     type("ObjRichText"),   type("ObjTree"),
    type("ObjTreeItem"), type("ObjBitmapList"), type("BitmapIndex"), type("ObjListTab"),    type("ObjHelp"),
    type("ObjHead"),     type("ObjTab"),        type("ObjTip"),      type("ObjPtr"),
    {"_FRED", 0, "fun [] I", NATIVE_FUNCTION(GRDebug)},
    {"make_rgb", 3, "fun [I I I] I", NATIVE_FUNCTION(CSTmakeRGB)},
    {"make_rgba", 4, "fun [I I I I] I", NATIVE_FUNCTION(CSTmakeRGBA)},
    {"get_rgba", 1, "fun [I] [I I I I]", NATIVE_FUNCTION(CSTgetRGBA)},
};
// Follows the array by itself, but the table test also holds the number 28 by hand, so a new row
// has to be entered there too.
const int base_types_count = sizeof base_types / sizeof base_types[0];

// Most groups are bits to be combined with OR, and the same numbers recur from group to group, so
// a constant has meaning only in its own group. WN_NORMAL is WN_MAXBOX, WN_MENU, WN_SIZEBOX and
// WN_MINBOX: 0x20000 + 0x100 + 0x80 + 0x40 = 0x201C0. WN_CHILD and WN_CHILDINSIDE share one bit
// and can't be told apart. The WINDOW_ states are plain numbers: WINDOW_RESTORED is 3, which is
// also 1 | 2, so they must not be combined. GRShowWindow in win.cpp compares them with ==.
const NativeDefinition base_const[] = {
    // Window states.
    constant("WINDOW_MINIMIZED", 1), constant("WINDOW_MAXIMIZED", 2), constant("WINDOW_RESTORED", 3),
    constant("WINDOW_HIDDEN", 4), constant("WINDOW_UNHIDDEN", 5),
    // Window styles.
    constant("WN_MINIMIZE", 0x1), constant("WN_NOBORDER", 0x2), constant("WN_NOCAPTION", 0x4),
    constant("WN_NOCLIPCHILDREN", 0x8), constant("WN_CHILDINSIDE", 0x10), constant("WN_CHILD", 0x10),
    constant("WN_MINBOX", 0x40), constant("WN_SIZEBOX", 0x80), constant("WN_MENU", 0x100),
    constant("WN_NOFOCUS", 0x400), constant("WN_DRAGDROP", 0x800), constant("WN_CHILDMENU", 0x1000),
    constant("WN_NORMAL", 0x201C0), constant("WN_HIDDEN", 0x2000), constant("WN_DIALOG", 0x4000),
    constant("WN_DOWN", 0x8000), constant("WN_GROUP", 0x10000), constant("WN_MAXBOX", 0x20000),
    constant("WN_MODAL", 0x40000), constant("WN_HSCROLL", 0x80000), constant("WN_VSCROLL", 0x100000),
    constant("WN_NOBACKGROUND", 0x400000), constant("WN_TRANSPARENCY", 0x800000), constant("WN_TRANS_COLOR", 1),
    constant("WN_TRANS_ALPHA", 2), constant("WN_NOZELM", 0x1000000), constant("WN_EX_LAYERED", 0x2000000),
    constant("WN_TOPMOST", 0x4000000),
    // Window orientations.
    constant("WN_ORIENTATION_ANY", 0), constant("WN_ORIENTATION_PORTRAIT", 1),
    constant("WN_ORIENTATION_LANDSCAPE", 2), constant("WN_ORIENTATION_SQUARE", 3),
    // Text field styles.
    constant("ET_HSCROLL", 0x1), constant("ET_VSCROLL", 0x2), constant("ET_ALIGN_CENTER", 0x4),
    constant("ET_ALIGN_LEFT", 0x8), constant("ET_LOWERCASE", 0x10), constant("ET_NUMBER", 0x20),
    constant("ET_PASSWORD", 0x40), constant("ET_BORDER", 0x80), constant("ET_ALIGN_RIGHT", 0x100),
    constant("ET_AHSCROLL", 0x200), constant("ET_AVSCROLL", 0x400), constant("ET_TABFOCUS", 0x800),
    constant("ET_UPBORDER", 0x1000), constant("ET_TRANSPARENT", 0x2000), constant("ET_SIZEBOX", 0x4000),
    constant("ET_HIDDEN", 0x8000), constant("ET_DOWN", 0x10000), constant("ET_DRAGDROP", 0x20000),
    constant("ET_NOEDIT", 0x40000),
    // Menu item states.
    constant("ME_SEPARATOR", 1), constant("ME_CHECKED", 2), constant("ME_UNCHECKED", 4), constant("ME_ENABLED", 8),
    constant("ME_DISABLED", 16),
    // Push button styles.
    constant("PB_DEFAULT", 1), constant("PB_TABFOCUS", 2), constant("PB_DOWN", 4), constant("PB_DRAGDROP", 8),
    // Combo box styles.
    constant("CB_AHSCROLL", 1), constant("CB_SORT", 2), constant("CB_NOEDIT", 4), constant("CB_TABFOCUS", 8),
    constant("CB_DOWN", 16),
    // Font flags.
    constant("FF_ITALIC", 1), constant("FF_WEIGHT", 2), constant("FF_UNDERLINE", 4), constant("FF_STRIKED", 8),
    constant("FF_PIXEL", 16), constant("FF_CLEARTYPE", 32), constant("FF_HOLLOW", 64),
    // Drawing modes.
    constant("DRAW_SOLID", 1), constant("DRAW_INVISIBLE", 2),
    // Text alignment.
    constant("TD_BASELINE", 1), constant("TD_BOTTOM", 2), constant("TD_TOP", 4), constant("TD_CENTER", 8),
    constant("TD_LEFT", 16), constant("TD_RIGHT", 32),
    // List box styles.
    constant("LB_VSCROLL", 1), constant("LB_NOSELECTION", 2), constant("LB_MULTICOLUMN", 4), constant("LB_BORDER", 8),
    constant("LB_TABFOCUS", 16), constant("LB_HSCROLL", 32), constant("LB_DOWN", 64), constant("LB_MULTIPLE", 128),
    constant("LB_DRAGDROP", 256),
    // Check box styles.
    constant("CH_TABFOCUS", 1), constant("CH_DOWN", 2), constant("CH_RADIO", 4), constant("CH_LEFT", 8),
    // Pop-up menu placement.
    constant("PM_SCREEN", 1), constant("PM_HCENTER_ALIGN", 2), constant("PM_LEFT_ALIGN", 4),
    constant("PM_RIGHT_ALIGN", 8), constant("PM_BOTTOM_ALIGN", 16), constant("PM_TOP_ALIGN", 32),
    constant("PM_VCENTER_ALIGN", 64),
    // Tree insertion.
    constant("TREE_INSERT_FIRST", 1), constant("TREE_INSERT_SORT", 2), constant("TREE_INSERT_LAST", 4),
    constant("TREE_INSERT_AFTER_PARENT", 16),
    // Tree view styles.
    constant("TV_BORDER", 1), constant("TV_DOWN", 2), constant("TV_HSCROLL", 4), constant("TV_VSCROLL", 8),
    constant("TV_BUTTON", 16),
    // List view styles.
    constant("LV_BORDER", 1), constant("LV_DOWN", 2), constant("LV_SINGLESEL", 16),
    // Rich text flags.
    constant("RTF_FLAG_UNDERLINE", 1), constant("RTF_FLAG_BOLD", 4), constant("RTF_FLAG_ITALIC", 8),
    constant("RTF_FLAG_STRIKED", 16), constant("RTF_FLAG_OFFSET", 32),
    // Mouse buttons.
    constant("MB_LBUTTON", 1), constant("MB_RBUTTON", 2), constant("MB_MBUTTON", 16),
    // Remote-control moves.
    constant("RMTCTRL_RELATIVEMOVE", 0), constant("RMTCTRL_ABSOLUTEMOVE", 1),
    // Tab styles.
    constant("TAB_BOTTOM", 1), constant("TAB_FIXEDWIDTH", 2), constant("TAB_FOCUSBYMOUSE", 4),
    constant("TAB_ISMULTILINE", 8), constant("TAB_RIGHT", 16), constant("TAB_VERTICAL", 32), constant("TAB_HIDDEN", 64),
    constant("TAB_SHOWN", 128),
    // Tooltip styles.
    constant("TIP_NOICON", 1), constant("TIP_INFOICON", 2), constant("TIP_WARNICON", 4), constant("TIP_ERRORICON", 8),
    constant("TIP_SMALLICON", 16), constant("TIP_LARGEICON", 32), constant("TIP_ALWAYS", 64),
    constant("TIP_BALLOON", 128), constant("TIP_RELAY", 256), constant("TIP_CENTERBELOW", 512),
};
// The division gives rows, not bytes. A constant added above also changes the 145 that the table
// test expects.
const int base_const_count = sizeof base_const / sizeof base_const[0];
