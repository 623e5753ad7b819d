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
    placeholderRow("_CBbutton", 3, "fun [ObjButton fun [ObjButton u0] u1 u0] ObjButton"),
    placeholderRow("_DSbutton", 1, "fun [ObjButton] I"),
    placeholderRow("_DScheck", 1, "fun [ObjCheck] I"),
    placeholderRow("_CBcheck", 3, "fun [ObjCheck fun [ObjCheck u0 I] u1 u0] ObjCheck"),
    placeholderRow("_PAINTcheck", 1, "fun [ObjCheck] ObjCheck"),
    functionRow("_GETbuttonSizePosition", 1, "fun [ObjButton] [I I I I]", GRGetSizePositionWindow),
    functionRow("_SIZEbutton", 5, "fun [ObjButton I I I I ] ObjButton", GRResizeWindow),
    functionRow("_GETcheckSizePosition", 1, "fun [ObjCheck] [I I I I]", GRGetSizePositionWindow),
    functionRow("_SIZEcheck", 5, "fun [ObjCheck I I I I] ObjCheck", GRResizeWindow),
    functionRow("_SETbuttonName", 2, "fun [ObjButton S] ObjButton", GRSetWindowName),
    functionRow("_SETcheckName", 2, "fun [ObjCheck S] ObjCheck", GRSetWindowName),
    functionRow("_GETbuttonPositionSize", 1, "fun [ObjButton] [I I I I]", GRGetPositionSizeWindow),
    functionRow("_POSITIONbutton", 5, "fun [ObjButton I I I I] ObjButton", GRReposWindow),
    functionRow("_GETcheckPositionSize", 1, "fun [ObjCheck] [I I I I]", GRGetPositionSizeWindow),
    functionRow("_POSITIONcheck", 5, "fun [ObjCheck I I I I] ObjCheck", GRReposWindow),
    placeholderRow("_SETbuttonBitmap", 2, "fun [ObjButton ObjBitmap] ObjButton"),
    functionRow("_SHOWbutton", 2, "fun [ObjButton I] ObjButton", GRShowWindow),
    functionRow("_SHOWcheck", 2, "fun [ObjCheck I] ObjCheck", GRShowWindow),
    placeholderRow("_CBbuttonDropFile", 3, "fun [ObjButton fun[ObjButton u0 I I [P r1]] u1 u0] ObjButton"),
    functionRow("_ENbutton", 2, "fun [ObjButton I] ObjButton", GREnableWindow),
    functionRow("_ENcheck", 2, "fun [ObjCheck I] ObjCheck", GREnableWindow),
    placeholderRow("_TIPbutton", 2, "fun [ObjButton S] ObjButton"),
    placeholderRow("_CRbuttonTab", 8, "fun [Chn ObjTab I I I I I S] ObjButton"),
};
const int base_button_count = sizeof base_button / sizeof base_button[0];

const NativeDefinition base_menu[] = {
    placeholderRow("_CRmenu", 2, "fun [Chn ObjWin] ObjMenu"),
    placeholderRow("_APPitem", 4, "fun [Chn ObjMenu I S] ObjMenuItem"),
    placeholderRow("_APPpopup", 3, "fun [Chn ObjMenu S] ObjMenu"),
    placeholderRow("_PAINTmenu", 1, "fun [ObjMenu] ObjMenu"),
    placeholderRow("_ENmenuItem", 1, "fun [ObjMenuItem] ObjMenuItem"),
    placeholderRow("_DImenuItem", 1, "fun [ObjMenuItem] ObjMenuItem"),
    placeholderRow("_APPitemBitmap", 4, "fun [Chn ObjMenu I ObjBitmap] ObjMenuItem"),
    placeholderRow("_APPpopupBitmap", 3, "fun [Chn ObjMenu ObjBitmap] ObjMenu"),
    placeholderRow("_CBmenu", 3, "fun [ObjMenuItem fun [ObjMenuItem u0] u1 u0] ObjMenuItem"),
    placeholderRow("_CBmenuHighlight", 3, "fun [ObjMenuItem fun [ObjMenuItem u0] u1 u0] ObjMenuItem"),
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
    functionRow("_GETcomboSizePosition", 1, "fun [ObjBox] [I I I I]", GRGetSizePositionWindow),
    functionRow("_SIZEcombo", 5, "fun [ObjBox I I I I] ObjBox", GRResizeWindow),
    placeholderRow("_SDELcombo", 2, "fun [ObjBox S] ObjBox"),
    placeholderRow("_SELcombo", 2, "fun [ObjBox I] ObjBox"),
    placeholderRow("_POScombo", 2, "fun [ObjBox S] I"),
    placeholderRow("_CBcombo", 3, "fun [ObjBox fun [ObjBox u0 I S] u1 u0] ObjBox"),
    functionRow("_GETcomboPositionSize", 1, "fun [ObjBox] [I I I I]", GRGetPositionSizeWindow),
    functionRow("_POSITIONcombo", 5, "fun [ObjBox I I I I] ObjBox", GRReposWindow),
    functionRow("_SHOWcombo", 2, "fun [ObjBox I] ObjBox", GRShowWindow),
    functionRow("_ENcombo", 2, "fun [ObjBox I] ObjBox", GREnableWindow),
};
const int base_box_count = sizeof base_box / sizeof base_box[0];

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
    functionRow("_GETlistSizePosition", 1, "fun [ObjList] [I I I I]", GRGetSizePositionWindow),
    functionRow("_SIZElist", 5, "fun [ObjList I I I I] ObjList", GRResizeWindow),
    placeholderRow("_GETlistCount", 1, "fun [ObjList] I"),
    placeholderRow("_PAINTlist", 1, "fun [ObjList] ObjList"),
    placeholderRow("_SETlistColumn", 2, "fun [ObjList I] ObjList"),
    placeholderRow("_GETlist", 1, "fun [ObjList] [I S]"),
    placeholderRow("_RSTlist", 1, "fun [ObjList] ObjList"),
    functionRow("_GETlistPositionSize", 1, "fun [ObjList] [I I I I]", GRGetPositionSizeWindow),
    functionRow("_POSITIONlist", 5, "fun [ObjList I I I I ] ObjList", GRReposWindow),
    functionRow("_SHOWlist", 2, "fun [ObjList I] ObjList", GRShowWindow),
    placeholderRow("_GETlistMSel", 1, "fun [ObjList] [[I S] r1]"),
    placeholderRow("_CBlistDropFile", 3, "fun [ObjList fun[ObjList u0 I I [P r1]] u1 u0] ObjList"),
    functionRow("_ENlist", 2, "fun [ObjList I] ObjList", GREnableWindow),
    placeholderRow("_CBlistKeyDown", 3, "fun [ObjList fun [ObjList u0 I I] u1 u0] ObjList"),
    placeholderRow("_CBlistKeyUp", 3, "fun [ObjList fun [ObjList u0 I] u1 u0] ObjList"),
};
const int base_listbox_count = sizeof base_listbox / sizeof base_listbox[0];

const NativeDefinition base_listtab[] = {
    placeholderRow("_CRlistTab", 7, "fun [Chn ObjWin I I I I I] ObjListTab"),
    placeholderRow("_ADDlistTabColumn", 5, "fun [ObjListTab I I I S] ObjListTab"),
    placeholderRow("_DELlistTabColumn", 2, "fun [ObjListTab I] ObjListTab"),
    placeholderRow("_ADDlistTabItem", 4, "fun [ObjListTab I I S] ObjListTab"),
    placeholderRow("_SETlistTabItem", 4, "fun [ObjListTab I I S] ObjListTab"),
    functionRow("_GETlistTabSizePosition", 1, "fun [ObjListTab] [I I I I]", GRGetSizePositionWindow),
    functionRow("_SIZElistTab", 5, "fun [ObjListTab I I I I] ObjListTab", GRResizeWindow),
    functionRow("_GETlistTabPositionSize", 1, "fun [ObjListTab] [I I I I]", GRGetPositionSizeWindow),
    functionRow("_POSITIONlistTab", 5, "fun [ObjListTab I I I I] ObjListTab", GRReposWindow),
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
    functionRow("_ENlistTab", 2, "fun [ObjListTab I] ObjListTab", GREnableWindow),
};
const int base_listtab_count = sizeof base_listtab / sizeof base_listtab[0];

const NativeDefinition base_iwnhead[] = {
    placeholderRow("_CRheader", 7, "fun [Chn ObjWin I I I I I] ObjHead"),
    placeholderRow("_ADDheaderColumn", 5, "fun [ObjHead I I I S] ObjHead"),
};
const int base_iwnhead_count = sizeof base_iwnhead / sizeof base_iwnhead[0];
