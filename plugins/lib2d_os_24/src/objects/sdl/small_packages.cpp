// The set-ups of sound, multimedia, video and the printer, which ZELMload2D runs before it registers
// the small packages (their rows are in small_packages.txt).
#include "more_packages.h"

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
