// The tables of the control, widget, container, small and sound-compression packages, the real
// natives among their rows, and the set-ups that ZELMload2D runs before registering them.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

// Control packages: buttons, menus, combo boxes, fonts, cursors, lists, list tabs, headers.
extern const NativeDefinition base_button[];
extern const int base_button_count;
extern const NativeDefinition base_menu[];
extern const int base_menu_count;
extern const NativeDefinition base_box[];
extern const int base_box_count;
extern const NativeDefinition base_font[];
extern const int base_font_count;
extern const NativeDefinition base_cursor[];
extern const int base_cursor_count;
extern const NativeDefinition base_listbox[];
extern const int base_listbox_count;
extern const NativeDefinition base_listtab[];
extern const int base_listtab_count;
extern const NativeDefinition base_iwnhead[];
extern const int base_iwnhead_count;

// Widget packages: texts, rich texts, trees, tabs, tips, task-bar icons, remote control.
extern const NativeDefinition base_text[];
extern const int base_text_count;
extern const NativeDefinition base_richtext[];
extern const int base_richtext_count;
extern const NativeDefinition base_wtree[];
extern const int base_wtree_count;
extern const NativeDefinition tab2dos[];
extern const int tab2dos_count;
extern const NativeDefinition tip2dos[];
extern const int tip2dos_count;
extern const NativeDefinition base_taskicon[];
extern const int base_taskicon_count;
extern const NativeDefinition base_rmtctrl[];
extern const int base_rmtctrl_count;

// Small packages: multimedia, sound, video, printer, colours, help, ActiveX, keyboard and pointer.
extern const NativeDefinition base_wave[];
extern const int base_wave_count;
extern const NativeDefinition base_sound[];
extern const int base_sound_count;
extern const NativeDefinition base_video[];
extern const int base_video_count;
extern const NativeDefinition base_printer[];
extern const int base_printer_count;
extern const NativeDefinition base_colors[];
extern const int base_colors_count;
extern const NativeDefinition base_help[];
extern const int base_help_count;
extern const NativeDefinition base_ax[];
extern const int base_ax_count;
extern const NativeDefinition base_div[];
extern const int base_div_count;

// Container and component packages, registered by ZELMloadlib2d.
extern const NativeDefinition lib2d_container[];
extern const int lib2d_container_count;
extern const NativeDefinition lib2d_node[];
extern const int lib2d_node_count;
extern const NativeDefinition lib2d_cbitmap[];
extern const int lib2d_cbitmap_count;
extern const NativeDefinition lib2d_crollover[];
extern const int lib2d_crollover_count;
extern const NativeDefinition lib2d_ccheck[];
extern const int lib2d_ccheck_count;
extern const NativeDefinition lib2d_ctext[];
extern const int lib2d_ctext_count;
extern const NativeDefinition lib2d_cslidebar[];
extern const int lib2d_cslidebar_count;
extern const NativeDefinition lib2d_clist[];
extern const int lib2d_clist_count;
extern const NativeDefinition lib2d_ccombo[];
extern const int lib2d_ccombo_count;
extern const NativeDefinition lib2d_ctree[];
extern const int lib2d_ctree_count;
extern const NativeDefinition lib2d_csizebar[];
extern const int lib2d_csizebar_count;
extern const NativeDefinition lib2d_clink[];
extern const int lib2d_clink_count;

// Sound compression.
extern const NativeDefinition base_audiocmp[];
extern const int base_audiocmp_count;

// The mouse pointer in the window and on the desktop, the modifier keys ("cursor.pkg", "DIVERS.pkg").
int GRSetCursorPos(Mmachine* m);
int GRGetCursorPos(Mmachine* m);
int GRShowCursor(Mmachine* m);
int DIVkeybdState(Mmachine* m);
int DIVgetScreenPos(Mmachine* m);
int DIVsetScreenPos(Mmachine* m);
// Synthetic mouse input posted into the window's message path ("rmtctrl.pkg").
int RMTCTRLMouseMove(Mmachine* m);
int RMTCTRLMouseClick(Mmachine* m);
int RMTCTRLMouseUnClick(Mmachine* m);
int RMTCTRLMouseDClick(Mmachine* m);
// The line printer ("PRINTER.pkg").
int PRTlinePrint(Mmachine* m);
int PRTlinePrintFF(Mmachine* m);

// The packages ZELMload2D registers, in their order: the name, its rows and their count.
int lib2dPackageCount();
const char* lib2dPackage(int i, const NativeDefinition*& rows, int& count);

// The container packages and their object types; 0, or the first failing registration's code.
int ZELMloadlib2d(Mmachine* m);
// The object types and message numbers of sound, multimedia, video and the printer.
extern int OBJTYPSOUND, OBJTYPMMEDIA, OBJTYPVIDEO, WM_VIDEO_FRAME, WM_PRINTER;
void IniSound();
void IniMMEDIA();
void IniVIDEO();
void IniPrinter();
