// The small packages ("wave.pkg", "sound.pkg", "VIDEO.pkg", "PRINTER.pkg", "COLORS.pkg",
// "help.pkg", "ACTIVEX.pkg", "DIVERS.pkg") and the set-ups of sound, multimedia, video and the
// printer. Registered and run by ZELMload2D.
#include "bitmap_natives.h"
#include "more_packages.h"
#include "placeholders.h"

int OBJTYPSOUND = -1, OBJTYPMMEDIA = -1, OBJTYPVIDEO = -1, WM_VIDEO_FRAME = -1, WM_PRINTER = -1;

namespace {

int destroyNothing(Mmachine*, intptr_t, int32_t) { return 0; }
// A video value is marked gone in its first word.
int destroyVideo(Mmachine* m, intptr_t, int32_t value) {
  if (ISREF(value) && ww->MMsize(m, OTOP(value)) > 0) ww->MMstore(m, OTOP(value), 0, 0);
  return 0;
}

}  // namespace

void IniSound() { OBJTYPSOUND = ww->OBJregister(6, 0, destroyNothing, "OBJTYPSOUND"); }
void IniMMEDIA() { OBJTYPMMEDIA = ww->OBJregister(1, 1, destroyNothing, "OBJTYPMMEDIA"); }
// Nothing is bound to the video frame and printer numbers: they are only reserved.
void IniVIDEO() {
  OBJTYPVIDEO = ww->OBJregister(1, 0, destroyVideo, "OBJTYPVIDEO");
  WM_VIDEO_FRAME = ww->OBJgetUserEvent();
}
void IniPrinter() { WM_PRINTER = ww->OBJgetUserEvent(); }

const NativeDefinition base_wave[] = {
    typeRow("Multi"),
    typeRow("Media"),
    placeholderRow("_CRmulti", 8, "fun [Chn ObjWin I I I I P Media] Multi"),
    placeholderRow("_PLAYmulti", 1, "fun [Multi] Multi"),
    placeholderRow("_PAUSEmulti", 1, "fun [Multi] Multi"),
    placeholderRow("_DSmulti", 1, "fun [Multi] I"),
    placeholderRow("_SETmultiXYsource", 5, "fun [Multi I I I I] Multi"),
    placeholderRow("_GETmultiXYsource", 1, "fun [Multi] [I I I I]"),
    placeholderRow("_SETmultiXYdest", 5, "fun [Multi I I I I] Multi"),
    placeholderRow("_GETmultiXYdest", 1, "fun [Multi] [I I I I]"),
    placeholderRow("_SETmultiXYwin", 5, "fun [Multi I I I I] Multi"),
    placeholderRow("_GETmultiXYwin", 1, "fun [Multi] [I I I I]"),
    placeholderRow("_EJECTmulti", 1, "fun [Multi] Multi"),
    placeholderRow("_PLAYmultiFrom", 2, "fun [Multi I] Multi"),
    placeholderRow("_PLAYmultiFromTo", 3, "fun [Multi I I] Multi"),
    placeholderRow("_PLAYmultiReverse", 1, "fun [Multi] Multi"),
    placeholderRow("_PLAYmultiTo", 2, "fun [Multi I] Multi"),
    placeholderRow("_SETmultiRepeat", 2, "fun [Multi I] Multi"),
    placeholderRow("_GETmultiRepeat", 1, "fun [Multi] I"),
    placeholderRow("_SETmultiEnd", 1, "fun [Multi] Multi"),
    placeholderRow("_GETmultiEnd", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiLength", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiPosition", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiStart", 1, "fun [Multi] I"),
    placeholderRow("_SETmultiHome", 1, "fun [Multi] Multi"),
    placeholderRow("_SEEKmulti", 2, "fun [Multi I] Multi"),
    placeholderRow("_STEPmulti", 2, "fun [Multi I] Multi"),
    placeholderRow("_GETmultiSpeed", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiVolume", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiZoom", 1, "fun [Multi] I"),
    placeholderRow("_SETmultiSpeed", 2, "fun [Multi I] Multi"),
    placeholderRow("_SETmultiVolume", 2, "fun [Multi I] Multi"),
    placeholderRow("_SETmultiZoom", 2, "fun [Multi I] Multi"),
    placeholderRow("_GETmultiTimeFormat", 1, "fun [Multi] I"),
    placeholderRow("_SETmultiUseFrames", 1, "fun [Multi] Multi"),
    placeholderRow("_SETmultiUseTime", 1, "fun [Multi] Multi"),
    placeholderRow("_SETmultiUseTracks", 1, "fun [Multi] Multi"),
    placeholderRow("_SETmultiUseSamples", 1, "fun [Multi] Multi"),
    placeholderRow("_SETmultiUseBytes", 1, "fun [Multi] Multi"),
    placeholderRow("_GETmultiCanEject", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiCanPlay", 1, "fun [Multi] I"),
    placeholderRow("_GETmultiMode", 1, "fun [Multi] I"),
    callbackRow("_SETmultiReflexMode", "Multi", "I"),
    placeholderRow("_CDAUDIO", 0, "fun [] Media"),
    placeholderRow("_DIGITALVIDEO", 0, "fun [] Media"),
    placeholderRow("_VCR", 0, "fun [] Media"),
    placeholderRow("_VIDEODISC", 0, "fun [] Media"),
    constantRow("MEDIA_MODE_NOTREADY", 524),
    constantRow("MEDIA_MODE_STOP", 525),
    constantRow("MEDIA_MODE_PLAY", 526),
    constantRow("MEDIA_MODE_SEEK", 528),
    constantRow("MEDIA_MODE_PAUSE", 529),
    constantRow("MEDIA_MODE_OPEN", 530),
    constantRow("FORMAT_BYTES", 8),
    constantRow("FORMAT_FRAMES", 3),
    constantRow("FORMAT_MILLISECONDS", 0),
    constantRow("FORMAT_SAMPLES", 9),
    constantRow("FORMAT_TRACKS", 10),
};
const int base_wave_count = sizeof base_wave / sizeof base_wave[0];

const NativeDefinition base_sound[] = {
    placeholderRow("_sndPlayStart", 5, "fun [Chn I I I I] SoundPlay"),
    placeholderRow("_sndPlayStop", 0, "fun [] I"),
    placeholderRow("_sndRecStart", 5, "fun [Chn I I I I] SoundRec"),
    placeholderRow("_sndRecStop", 0, "fun [] I"),
    placeholderRow("_sndSetPending", 0, "fun [] I"),
    placeholderRow("_sndUnsetPending", 0, "fun [] I"),
    placeholderRow("_sndSetPlayBuffersN", 1, "fun [I] I"),
    placeholderRow("_sndSetRecBuffersN", 1, "fun [I] I"),
    callbackRow("_sndSetRflxRecOpen", "SoundRec", ""),
    callbackRow("_sndSetRflxRecClose", "SoundRec", ""),
    callbackRow("_sndSetRflxRecBuf", "SoundRec", "S I"),
    callbackRow("_sndSetRflxPlayOpen", "SoundPlay", ""),
    callbackRow("_sndSetRflxPlayClose", "SoundPlay", ""),
    placeholderRow("_sndSetRflxPlayBuf", 3, "fun [SoundPlay fun [SoundPlay u0 I] S u0] SoundPlay"),
    typeRow("SoundRec"),
    typeRow("SoundPlay"),
};
const int base_sound_count = sizeof base_sound / sizeof base_sound[0];

const NativeDefinition base_video[] = {
    placeholderRow("_CRcapWindow", 9, "fun [Chn ObjWin I I I I I I I] Video"),
    placeholderRow("_DScapWindow", 1, "fun [Video] Video"),
    placeholderRow("_ENUMcapDevices", 1, "fun [I] S"),
    typeRow("Video"),
    callbackRow("_SETcapVideoStart", "Video", "S"),
    placeholderRow("_SETcapVideoStop", 1, "fun [Video] Video"),
    placeholderRow("_InvertCapBitmap", 2, "fun [S I] S"),
    placeholderRow("_c15to24", 1, "fun [S] S"),
    placeholderRow("_c24to15", 1, "fun [S] S"),
    placeholderRow("_DifStr", 2, "fun [S S] S"),
    placeholderRow("_AddStr", 2, "fun [S S] S"),
    placeholderRow("_c15to32", 1, "fun [S] S"),
    placeholderRow("_c32to15", 1, "fun [S] S"),
    placeholderRow("_DLGcapSource", 1, "fun [Video] Video"),
    placeholderRow("_DLGcapFormat", 1, "fun [Video] Video"),
};
const int base_video_count = sizeof base_video / sizeof base_video[0];

const NativeDefinition base_printer[] = {
    placeholderRow("_printBitmap", 6, "fun [ObjBitmap S I I I I] ObjBitmap"),
    placeholderRow("_printBitmapDlg", 6, "fun [ObjBitmap ObjWin I I I I] ObjBitmap"),
    functionRow("_lineprint", 1, "fun [S] S", PRTlinePrint),
    functionRow("_lineprintff", 1, "fun [S] S", PRTlinePrintFF),
};
const int base_printer_count = sizeof base_printer / sizeof base_printer[0];

const NativeDefinition base_colors[] = {
    constantRow("COLOR_8", 0),
    constantRow("COLOR_RGB16", 1),
    constantRow("COLOR_RGB24", 2),
    constantRow("COLOR_BGR16", 3),
    constantRow("COLOR_BGR24", 4),
    functionRow("_color_convert", 4, "fun [I I I tab I] I", _color_convert),
};
const int base_colors_count = sizeof base_colors / sizeof base_colors[0];

const NativeDefinition base_help[] = {
    placeholderRow("_OPENhelp", 2, "fun [ObjWin P] ObjHelp"),
};
const int base_help_count = sizeof base_help / sizeof base_help[0];

const NativeDefinition base_ax[] = {
    placeholderRow("_GETactiveXWindow", 3, "fun [Chn I S] ObjWin"),
};
const int base_ax_count = sizeof base_ax / sizeof base_ax[0];

const NativeDefinition base_div[] = {
    functionRow("_keybdstate", 0, "fun [] I", DIVkeybdState),
    functionRow("_GETscreenPos", 0, "fun [] [I I]", DIVgetScreenPos),
    placeholderRow("_joystick", 1, "fun [I] [I I I I]"),
    placeholderRow("_joystickExt", 1, "fun [I] [I I I I I]"),
    functionRow("_SETscreenPos", 2, "fun [I I] I", DIVsetScreenPos),
};
const int base_div_count = sizeof base_div / sizeof base_div[0];
