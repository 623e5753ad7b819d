// The render-buffer natives of "KQ7Zelm.pkg": a buffer is the script's KQ7_BUFFER object of a render
// window that the engine makes inside a VM window of the 2D plugin (see KQ7Natives.h).
#include <algorithm>
#include <string>

#include "KQ7EnginePaths.h"
#include "KQ7Natives.h"
#include "KQ7Root.h"
#include "KQ7VmObjects.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "lib2d/window_record.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// Resolves a script value to its render window; the natives here treat null as the sign to answer
// NIL. The default argument supplies the name of the calling function.
SWindow* bufferOf(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  return zelm::objectArg<SWindow>(m, value, native);
}

// The render window and its VM object under the VM window's object; the channel is on top.
int createKQ7Buffer(Mmachine* m, intptr_t parentHandle, const void* nativeHandle, int width, int height,
                    const std::string& name) {
  ww->MMechostr(16, " > Initializing KQ7Engine Window\n");
  ww->MMechostr(16, " > Create Render Window\n");
  if (!zelmRoot) {
    ww->MMechostr(2, "KQ7BufferCreate error : the engine did not start: %s\n", EngineStartFailure().c_str());
    // The early exits overwrite the channel in place, so the stack keeps its depth and the NIL is
    // the native's answer. They return 0 because a window that could not be made is an ordinary
    // result for the script; -1 is kept for a failed push.
    ww->MMset(m, 0, NIL);
    return 0;
  }
  SWindow* window = nullptr;
  if (!engineCall(2, "KQ7BufferCreate error : %s\n", [&] {
        window = zelmRoot->CreateRenderWindow(nativeHandle, name, width, height, "default");
      })) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  ww->MMechostr(16, " > Window is created\n");
  // Until OBJcreate has run, no VM object refers to the new window, so a failed push has to delete
  // it here or it would stay in the root with nothing to release it.
  if (zelm::pushPointer(m, window)) {
    zelmRoot->DeleteRenderWindow(window);
    ww->MMset(m, 0, NIL);
    return -1;
  }
  // Passing the window type and the parent's handle ties the buffer to the VM window's object.
  return ww->OBJcreate(m, KQ7BUFFER, reinterpret_cast<intptr_t>(window), ww->OBJtypebyname("OBJTYPWINDOW"),
                       parentHandle);
}

// Stores the callback and user value on top in reflex `Slot` of the buffer under them.
template <int Slot>
int setBufferReflex(Mmachine* m) {
  // The user value is at 0, the callback at 1 and the buffer at 2. The buffer is checked before
  // OBJaddreflex, so a dead one answers NIL and stores nothing.
  if (!bufferOf(m, ww->MMget(m, 2))) return leaveResult(m, 3, NIL);
  return ww->OBJaddreflex(m, KQ7BUFFER, Slot);
}

}  // namespace

int KQ7BufferCreate(Mmachine* m) {
  // The arguments come off in reverse order: height, width, two that are dropped, then the window.
  // The channel stays on the stack, where createKQ7Buffer expects it, and this is why the failures
  // below leave a result for one argument and not six.
  const int32_t height = ww->MMpull(m);
  const int32_t width = ww->MMpull(m);
  ww->MMpull(m);
  ww->MMpull(m);
  const int32_t windowValue = ww->MMpull(m);
  if (ww->MMget(m, 0) == NIL || windowValue == NIL) return leaveResult(m, 1, NIL);
  const int32_t block = lib2d::windowRecordBlock(m, windowValue);
  if (block < 0) return leaveResult(m, 1, NIL);
  const int32_t* record = lib2d::windowRecord(m, block);
  const void* sdlWindow = lib2d::readRecordPointer(record, lib2d::WINREC_SDL_WINDOW);
  // The VM window object is registered under the 2D plugin's window wrapper.
  const intptr_t parentHandle = reinterpret_cast<intptr_t>(lib2d::readRecordPointer(record, lib2d::WINREC_WINDOW));
  if (!sdlWindow || !parentHandle) {
    ww->MMechostr(2, "KQ7BufferCreate : Parent windows is NULL\n");
    return leaveResult(m, 1, NIL);
  }
  // A NIL side takes the VM window's own, each independently: NIL and 300 in a window of 800 by
  // 600 give 800 by 300.
  const int w = width == NIL ? record[lib2d::WINREC_WIDTH] : OTOI(width);
  const int h = height == NIL ? record[lib2d::WINREC_HEIGHT] : OTOI(height);
  return createKQ7Buffer(m, parentHandle, sdlWindow, w, h, "ZELM_buffer");
}

int KQ7DestroyBuffer(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  if (!bufferOf(m, value)) return leaveResult(m, 1, NIL);
  // The window draws the frame a render callback runs in: it goes after the frame or not at all.
  if (zelmRoot && zelmRoot->IsRendering()) {
    ww->MMechostr(2, "KQ7DestroyBuffer: Can not be called in a render callback\n");
    return leaveResult(m, 1, NIL);
  }
  // Deletion goes through the VM object; the window is not deleted directly here.
  ww->OBJdelTM(m, KQ7BUFFER, value);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7BufferSetProperties(Mmachine* m) {
  const int32_t height = ww->MMget(m, 0), width = ww->MMget(m, 1), fullScreen = ww->MMget(m, 2);
  SWindow* window = bufferOf(m, ww->MMget(m, 3));
  // A NIL full-screen flag is not refused, unlike a NIL side: only 1 asks for full screen, and
  // every other value means windowed.
  if (!window || width == NIL || height == NIL) return leaveResult(m, 4, NIL);
  bool changed = false;
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        // Sides are raised to at least 1, so 0 or -5 asks for one pixel.
        changed = window->SetFullScreen(fullScreen == ITOO(1), std::max(OTOI(width), 1), std::max(OTOI(height), 1));
      })) {
    return leaveResult(m, 4, NIL);
  }
  // The answer tells three cases apart: 1 when SetFullScreen reports a change, 0 when it reports
  // none, NIL when the call failed or an argument was missing.
  return leaveResult(m, 4, ITOO(changed ? 1 : 0));
}

int KQ7BufferUpdate(Mmachine* m) {
  SWindow* window = bufferOf(m, ww->MMget(m, 0));
  if (!window || !engineCall(16, EXCEPTION_LINE, [&] { window->Update(); })) return leaveResult(m, 1, NIL);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7BufferWriteContent(Mmachine* m) {
  std::string path;
  const bool named = zelm::stringArg(m, ww->MMget(m, 0), path) && !path.empty();
  SWindow* window = bufferOf(m, ww->MMget(m, 1));
  // Window, name and path are all checked before the engine is called, and WritablePath is asked
  // only when the first two are good.
  if (!window || !named || !WritablePath("KQ7BufferWriteContent", path)) return leaveResult(m, 2, NIL);
  if (!engineCall(2, "KQ7BufferWriteContent failed :%s\n", [&] { window->WriteContentsToFile(path); })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferGetFSAA(Mmachine* m) {
  SWindow* window = bufferOf(m, ww->MMget(m, 0));
  return leaveResult(m, 1, window ? ITOO(static_cast<int32_t>(window->GetFSAA())) : NIL);
}

// Makes nothing: it logs the call and hands back the channel it was given, or NIL if either
// argument is NIL, so that scripts testing the result go on working.
int KQ7OverlayCreate(Mmachine* m) {
  ww->MMechostr(2, "DEPRECATED FUNCTION Call: KQ7OverlayCreate\n");
  const int32_t name = ww->MMget(m, 0), channel = ww->MMget(m, 1);
  return leaveResult(m, 2, name == NIL || channel == NIL ? NIL : channel);
}

// The numbers are the reflex slots of the buffer object. Each has to match the slot that the code
// raising the event uses.
int KQ7CbBufferPreRender(Mmachine* m) { return setBufferReflex<0>(m); }
int KQ7CbBufferPostRender(Mmachine* m) { return setBufferReflex<1>(m); }
int KQ7CbStereoBeforeUpdate(Mmachine* m) { return setBufferReflex<2>(m); }
int KQ7CbStereoUpdateParameters(Mmachine* m) { return setBufferReflex<3>(m); }
int KQ7CbStereoUpdated(Mmachine* m) { return setBufferReflex<4>(m); }

}  // namespace KQ7
