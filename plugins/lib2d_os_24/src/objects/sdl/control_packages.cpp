// The control packages ("button.pkg", "menu.pkg", "box.pkg", "font.pkg", "cursor.pkg",
// "listbox.pkg", "listtab.pkg", "iwnhead.pkg"): placeholders, the window natives registered again
// for the controls' values, and the pointer natives. Registered by ZELMload2D.
#include "more_packages.h"
#include "placeholders.h"
#include "win.h"

const NativeDefinition base_button[] = {
    placeholderRow("_CRbutton", 8, "fun [Chn ObjWin I I I I I S] ObjButton"),
    placeholderRow("_PAINTbutton", 1, "fun [ObjButton] ObjButton"),
    placeholderRow("_CRcheck", 8, "fun [Chn ObjWin I I I I I S] ObjCheck"),
    placeholderRow("_GETcheck", 1, "fun [ObjCheck] I"),
    placeholderRow("_SETcheck", 2, "fun [ObjCheck I] ObjCheck"),
    placeholderRow("_CRbuttonBitmap", 8, "fun [Chn ObjWin ObjBitmap I I I I I] ObjButton"),
    callbackRow("_CBbutton", "ObjButton", ""),
    placeholderRow("_DSbutton", 1, "fun [ObjButton] I"),
    placeholderRow("_DScheck", 1, "fun [ObjCheck] I"),
    callbackRow("_CBcheck", "ObjCheck", "I"),
    placeholderRow("_PAINTcheck", 1, "fun [ObjCheck] ObjCheck"),
    windowRow("_GETbuttonSizePosition", WindowNative::GET_SIZE_POSITION, "ObjButton"),
    functionRow("_SIZEbutton", 5, "fun [ObjButton I I I I ] ObjButton", GRResizeWindow),
    windowRow("_GETcheckSizePosition", WindowNative::GET_SIZE_POSITION, "ObjCheck"),
    windowRow("_SIZEcheck", WindowNative::RESIZE, "ObjCheck"),
    windowRow("_SETbuttonName", WindowNative::SET_NAME, "ObjButton"),
    windowRow("_SETcheckName", WindowNative::SET_NAME, "ObjCheck"),
    windowRow("_GETbuttonPositionSize", WindowNative::GET_POSITION_SIZE, "ObjButton"),
    windowRow("_POSITIONbutton", WindowNative::REPOSITION, "ObjButton"),
    windowRow("_GETcheckPositionSize", WindowNative::GET_POSITION_SIZE, "ObjCheck"),
    windowRow("_POSITIONcheck", WindowNative::REPOSITION, "ObjCheck"),
    placeholderRow("_SETbuttonBitmap", 2, "fun [ObjButton ObjBitmap] ObjButton"),
    windowRow("_SHOWbutton", WindowNative::SHOW, "ObjButton"),
    windowRow("_SHOWcheck", WindowNative::SHOW, "ObjCheck"),
    placeholderRow("_CBbuttonDropFile", 3, "fun [ObjButton fun[ObjButton u0 I I [P r1]] u1 u0] ObjButton"),
    windowRow("_ENbutton", WindowNative::ENABLE, "ObjButton"),
    windowRow("_ENcheck", WindowNative::ENABLE, "ObjCheck"),
    placeholderRow("_TIPbutton", 2, "fun [ObjButton S] ObjButton"),
    placeholderRow("_CRbuttonTab", 8, "fun [Chn ObjTab I I I I I S] ObjButton"),
};
// The element count is worked out at compile time, so rows can be added or removed without
// touching it. This works only where the array itself is visible with its full size; applied to a
// pointer, the same expression would give a wrong number.
const int base_button_count = sizeof base_button / sizeof base_button[0];

// Two types run through this table: ObjMenu for menus and popups, ObjMenuItem for entries.
// _APPpopup answers an ObjMenu, so by its signature the result can be given to _APPitem again,
// which is how nested menus are typed. No row uses a window operation; even _ENmenuItem and
// _DImenuItem are placeholders, while _ENbutton in the button table goes through windowRow.
const NativeDefinition base_menu[] = {
    placeholderRow("_CRmenu", 2, "fun [Chn ObjWin] ObjMenu"),
    placeholderRow("_APPitem", 4, "fun [Chn ObjMenu I S] ObjMenuItem"),
    placeholderRow("_APPpopup", 3, "fun [Chn ObjMenu S] ObjMenu"),
    placeholderRow("_PAINTmenu", 1, "fun [ObjMenu] ObjMenu"),
    placeholderRow("_ENmenuItem", 1, "fun [ObjMenuItem] ObjMenuItem"),
    placeholderRow("_DImenuItem", 1, "fun [ObjMenuItem] ObjMenuItem"),
    placeholderRow("_APPitemBitmap", 4, "fun [Chn ObjMenu I ObjBitmap] ObjMenuItem"),
    placeholderRow("_APPpopupBitmap", 3, "fun [Chn ObjMenu ObjBitmap] ObjMenu"),
    callbackRow("_CBmenu", "ObjMenuItem", ""),
    callbackRow("_CBmenuHighlight", "ObjMenuItem", ""),
    placeholderRow("_CHKmenu", 2, "fun [ObjMenuItem I] ObjMenuItem"),
    placeholderRow("_GETcheckMenu", 1, "fun [ObjMenuItem] I"),
    placeholderRow("_DSmenuItem", 1, "fun [ObjMenuItem] I"),
    placeholderRow("_DSmenu", 1, "fun [ObjMenu] I"),
    placeholderRow("_CRpopupMenu", 1, "fun [Chn] ObjMenu"),
    placeholderRow("_DRAWmenu", 5, "fun [ObjWin ObjMenu I I I] ObjWin"),
    placeholderRow("_SETmenuItemBitmaps", 3, "fun [ObjMenuItem ObjBitmap ObjBitmap] ObjMenuItem"),
    placeholderRow("_CHKpopup", 2, "fun [ObjMenu I] ObjMenu"),
    placeholderRow("_DRAWmenuTree", 5, "fun [ObjTree ObjMenu I I I] ObjTree"),
};
const int base_menu_count = sizeof base_menu / sizeof base_menu[0];

// Names starting with S take the entry's text where their counterparts take its index: _SDELcombo
// has S and _DELcombo has I, and likewise _SSELcombo and _SELcombo. _POScombo leads from a text to
// an I. The callback row lists "I S", the same pair that _GETcombo answers. Size, position,
// showing and enabling go to the window operations with ObjBox as their type.
const NativeDefinition base_box[] = {
    placeholderRow("_CRcombo", 8, "fun [Chn ObjWin I I I I I S] ObjBox"),
    placeholderRow("_ADDcombo", 3, "fun [ObjBox I S] ObjBox"),
    placeholderRow("_DELcombo", 2, "fun [ObjBox I] ObjBox"),
    placeholderRow("_GETcomboCount", 1, "fun [ObjBox] I"),
    placeholderRow("_RSTcombo", 1, "fun [ObjBox] ObjBox"),
    placeholderRow("_GETcombo", 1, "fun [ObjBox] [I S]"),
    placeholderRow("_SSELcombo", 2, "fun [ObjBox S] ObjBox"),
    placeholderRow("_PAINTcombo", 1, "fun [ObjBox] ObjBox"),
    placeholderRow("_DScombo", 1, "fun [ObjBox] I"),
    windowRow("_GETcomboSizePosition", WindowNative::GET_SIZE_POSITION, "ObjBox"),
    windowRow("_SIZEcombo", WindowNative::RESIZE, "ObjBox"),
    placeholderRow("_SDELcombo", 2, "fun [ObjBox S] ObjBox"),
    placeholderRow("_SELcombo", 2, "fun [ObjBox I] ObjBox"),
    placeholderRow("_POScombo", 2, "fun [ObjBox S] I"),
    callbackRow("_CBcombo", "ObjBox", "I S"),
    windowRow("_GETcomboPositionSize", WindowNative::GET_POSITION_SIZE, "ObjBox"),
    windowRow("_POSITIONcombo", WindowNative::REPOSITION, "ObjBox"),
    windowRow("_SHOWcombo", WindowNative::SHOW, "ObjBox"),
    windowRow("_ENcombo", WindowNative::ENABLE, "ObjBox"),
};
const int base_box_count = sizeof base_box / sizeof base_box[0];

// Every row is a placeholder. The _AFFfont rows differ only in the control type they take and give
// back, which ties this table to type names used by other packages: ObjButton, ObjCheck, ObjBox
// and ObjList must be spelled here as in those tables. _GETdefaultFont has count 0 and an empty
// argument list, so it takes nothing from the caller.
const NativeDefinition base_font[] = {
    placeholderRow("_CRfont", 5, "fun [Chn I I I S] ObjFont"),
    placeholderRow("_CRfontExt", 6, "fun [Chn I I I S I] ObjFont"),
    placeholderRow("_AFFfontText", 2, "fun [ObjText ObjFont] ObjText"),
    placeholderRow("_AFFfontButton", 2, "fun [ObjButton ObjFont] ObjButton"),
    placeholderRow("_AFFfontCheck", 2, "fun [ObjCheck ObjFont] ObjCheck"),
    placeholderRow("_DSfont", 1, "fun [ObjFont] I"),
    placeholderRow("_AFFfontCombo", 2, "fun [ObjBox ObjFont] ObjBox"),
    placeholderRow("_AFFfontList", 2, "fun [ObjList ObjFont] ObjList"),
    placeholderRow("_GETstringSize", 2, "fun [ObjFont S] [I I]"),
    placeholderRow("_SETdefaultFont", 1, "fun [ObjFont] ObjFont"),
    placeholderRow("_GETdefaultFont", 0, "fun [] ObjFont"),
    placeholderRow("_AFFfontWindow", 2, "fun [ObjWin ObjFont] ObjWin"),
    placeholderRow("_GETtextRectHeight", 3, "fun [ObjFont S I] I"),
    placeholderRow("_GETfontName", 1, "fun [ObjFont] S"),
};
const int base_font_count = sizeof base_font / sizeof base_font[0];

// Creation, assignment and destruction of cursors are placeholders, but the last three rows name
// real functions, GRSetCursorPos, GRGetCursorPos and GRShowCursor. These work on an ObjWin and
// need no ObjCursor, so a program can use them without having created one. Their counts include
// the window: _SETcursorPos has 3, for ObjWin and two I.
const NativeDefinition base_cursor[] = {
    placeholderRow("_CRcursor", 6, "fun [Chn ObjBitmap I I I I] ObjCursor"),
    placeholderRow("_GETcursorSize", 0, "fun [] [I I]"),
    placeholderRow("_SETwinCursor", 2, "fun [ObjWin ObjCursor] ObjWin"),
    placeholderRow("_DScursor", 1, "fun [ObjCursor] I"),
    placeholderRow("_SETbuttonCursor", 2, "fun [ObjButton ObjCursor] ObjButton"),
    placeholderRow("_GETcursorWin", 1, "fun [ObjWin] ObjCursor"),
    placeholderRow("_GETcursorButton", 1, "fun [ObjButton] ObjCursor"),
    functionRow("_SETcursorPos", 3, "fun [ObjWin I I] ObjWin", GRSetCursorPos),
    functionRow("_GETcursorPos", 1, "fun [ObjWin] [I I]", GRGetCursorPos),
    functionRow("_SHOWcursor", 2, "fun [ObjWin I] ObjWin", GRShowCursor),
};
const int base_cursor_count = sizeof base_cursor / sizeof base_cursor[0];

// Follows the naming of the combo table, with S variants that take a text in place of an index.
// _POSITIONlist names GRReposWindow and spells out its own signature, while the other size,
// position, show and enable rows go through windowRow. In the click rows the count of 3 stands for
// the list, the callback and the u0 value: the nested fun [...] u1 is one argument, however many
// types it holds. _GETlistMSel answers a list of [I S] pairs, where _GETlist answers a single
// pair.
const NativeDefinition base_listbox[] = {
    placeholderRow("_CRlist", 7, "fun [Chn ObjWin I I I I I] ObjList"),
    placeholderRow("_ADDlist", 3, "fun [ObjList I S] ObjList"),
    placeholderRow("_DELlist", 2, "fun [ObjList I] ObjList"),
    placeholderRow("_SDELlist", 2, "fun [ObjList S] ObjList"),
    placeholderRow("_SELlist", 2, "fun [ObjList I] ObjList"),
    placeholderRow("_SSELlist", 2, "fun [ObjList S] ObjList"),
    placeholderRow("_POSlist", 2, "fun [ObjList S] I"),
    placeholderRow("_CBlistClick", 3, "fun [ObjList fun [ObjList u0 I S]u1 u0] ObjList"),
    placeholderRow("_CBlistDclick", 3, "fun [ObjList fun [ObjList u0 I S]u1 u0] ObjList"),
    placeholderRow("_DSlist", 1, "fun [ObjList] I"),
    windowRow("_GETlistSizePosition", WindowNative::GET_SIZE_POSITION, "ObjList"),
    windowRow("_SIZElist", WindowNative::RESIZE, "ObjList"),
    placeholderRow("_GETlistCount", 1, "fun [ObjList] I"),
    placeholderRow("_PAINTlist", 1, "fun [ObjList] ObjList"),
    placeholderRow("_SETlistColumn", 2, "fun [ObjList I] ObjList"),
    placeholderRow("_GETlist", 1, "fun [ObjList] [I S]"),
    placeholderRow("_RSTlist", 1, "fun [ObjList] ObjList"),
    windowRow("_GETlistPositionSize", WindowNative::GET_POSITION_SIZE, "ObjList"),
    functionRow("_POSITIONlist", 5, "fun [ObjList I I I I ] ObjList", GRReposWindow),
    windowRow("_SHOWlist", WindowNative::SHOW, "ObjList"),
    placeholderRow("_GETlistMSel", 1, "fun [ObjList] [[I S] r1]"),
    placeholderRow("_CBlistDropFile", 3, "fun [ObjList fun[ObjList u0 I I [P r1]] u1 u0] ObjList"),
    windowRow("_ENlist", WindowNative::ENABLE, "ObjList"),
    callbackRow("_CBlistKeyDown", "ObjList", "I I"),
    callbackRow("_CBlistKeyUp", "ObjList", "I"),
};
const int base_listbox_count = sizeof base_listbox / sizeof base_listbox[0];

const NativeDefinition base_listtab[] = {
    placeholderRow("_CRlistTab", 7, "fun [Chn ObjWin I I I I I] ObjListTab"),
    placeholderRow("_ADDlistTabColumn", 5, "fun [ObjListTab I I I S] ObjListTab"),
    placeholderRow("_DELlistTabColumn", 2, "fun [ObjListTab I] ObjListTab"),
    placeholderRow("_ADDlistTabItem", 4, "fun [ObjListTab I I S] ObjListTab"),
    placeholderRow("_SETlistTabItem", 4, "fun [ObjListTab I I S] ObjListTab"),
    windowRow("_GETlistTabSizePosition", WindowNative::GET_SIZE_POSITION, "ObjListTab"),
    windowRow("_SIZElistTab", WindowNative::RESIZE, "ObjListTab"),
    windowRow("_GETlistTabPositionSize", WindowNative::GET_POSITION_SIZE, "ObjListTab"),
    windowRow("_POSITIONlistTab", WindowNative::REPOSITION, "ObjListTab"),
    placeholderRow("_DSlistTab", 1, "fun [ObjListTab] I"),
    placeholderRow("_DELlistTabItem", 2, "fun [ObjListTab I] ObjListTab"),
    placeholderRow("_SETlistTabBitmaps", 2, "fun [ObjListTab ObjBitmapList] ObjListTab"),
    placeholderRow("_SETlistTabBitmap", 3, "fun [ObjListTab I BitmapIndex] ObjListTab"),
    placeholderRow("_CBlistTabSort", 3, "fun [ObjListTab fun[ObjListTab u0 I I] I u0] ObjListTab"),
    placeholderRow("_SORTlistTab", 1, "fun [ObjListTab] ObjListTab"),
    placeholderRow("_SETlistTabParam", 3, "fun [ObjListTab I I] ObjListTab"),
    placeholderRow("_CBlistTabColumn", 3, "fun [ObjListTab fun[ObjListTab u0 I] u1 u0] ObjListTab"),
    placeholderRow("_CBlistTabDClick", 3, "fun [ObjListTab fun[ObjListTab u0 I I] u1 u0] ObjListTab"),
    placeholderRow("_CBlistTabSelect", 3, "fun [ObjListTab fun[ObjListTab u0 I] u1 u0] ObjListTab"),
    placeholderRow("_RSTlistTab", 1, "fun [ObjListTab] ObjListTab"),
    placeholderRow("_GETlistTabCount", 1, "fun [ObjListTab] I"),
    windowRow("_ENlistTab", WindowNative::ENABLE, "ObjListTab"),
};
const int base_listtab_count = sizeof base_listtab / sizeof base_listtab[0];

const NativeDefinition base_iwnhead[] = {
    placeholderRow("_CRheader", 7, "fun [Chn ObjWin I I I I I] ObjHead"),
    placeholderRow("_ADDheaderColumn", 5, "fun [ObjHead I I I S] ObjHead"),
};
const int base_iwnhead_count = sizeof base_iwnhead / sizeof base_iwnhead[0];
