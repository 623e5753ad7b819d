// The stereo natives of "KQ7Zelm.pkg" that choose a buffer's stereo mode and its stereo camera's
// eye spacing and view rotation, over the window's stereo forwards (see KQ7Natives.h).
#include <cmath>

#include "KQ7Exception.h"
#include "KQ7Natives.h"
#include "KQ7Root.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// The buffer at `depth`; null, with a log line naming the native, when it is NIL or destroyed.
SWindow* stereoBuffer(Mmachine* m, int depth, const char* native) {
  SWindow* window = zelm::objectOf<SWindow>(m, ww->MMget(m, depth));
  if (!window) ww->MMechostr(2, "%s: the buffer is NIL or destroyed\n", native);
  return window;
}

// The stereo set-up is what the running frame draws with: these settings wait for its end.
bool refusedWhileRendering(const char* native) {
  if (!zelmRoot || !zelmRoot->IsRendering()) return false;
  ww->MMechostr(2, "%s: Can not be called in a render callback\n", native);
  return true;
}

}  // namespace

int KQ7BufferSetStereoVision(Mmachine* m) { return leaveResult(m, 4, NIL); }

int KQ7BufferGetStereoVisionProperties(Mmachine* m) { return leaveResult(m, 1, NIL); }

int KQ7BufferGetStereoMode(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoMode");
  return leaveResult(m, 1, window ? ITOO(static_cast<int32_t>(window->GetStereoMode())) : NIL);
}

int KQ7BufferSetStereoMode(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoMode");
  if (!window || refusedWhileRendering("KQ7BufferSetStereoMode")) return leaveResult(m, 2, NIL);
  const int32_t given = ww->MMget(m, 0);
  const int mode = given == NIL || OTOI(given) > 15 ? 0 : OTOI(given);
  try {
    window->SetStereoMode(static_cast<StereoManager::StereoMode>(mode));
  } catch (const SException& e) {
    ww->MMechostr(2, "KQ7BufferSetStereoMode : %s\n", e.GetDescription().c_str());
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferGetStereoEyeSpacing(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoEyeSpacing");
  if (!window) return leaveResult(m, 1, NIL);
  const float spacing = window->GetStereoEyesSpacing();
  return leaveResult(m, 1, std::isnan(spacing) ? NIL : FTOO(spacing));
}

int KQ7BufferSetStereoEyeSpacing(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoEyeSpacing");
  if (!window) return leaveResult(m, 2, NIL);
  window->SetStereoEyesSpacing(floatArg(ww->MMget(m, 0)));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferSetStereoRotateView(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoRotateView");
  if (!window || refusedWhileRendering("KQ7BufferSetStereoRotateView")) return leaveResult(m, 2, NIL);
  const int32_t state = ww->MMget(m, 0);
  window->SetStereoRotateView(state != NIL && OTOI(state) >= 1);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferGetStereoRotateView(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoRotateView");
  return leaveResult(m, 1, window ? ITOO(window->GetStereoRotateView() ? 1 : 0) : NIL);
}

}  // namespace KQ7
