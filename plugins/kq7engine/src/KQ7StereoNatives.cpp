// The stereo natives of "KQ7Zelm.pkg" that choose a buffer's stereo mode and its stereo camera's
// eye spacing, view rotation, projection and lens corrections, over the window's stereo forwards (see KQ7Natives.h).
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

// (buffer, F): a refusing setting of one float, NIL or NaN read as `nilValue` or `nanValue`.
template <void (SWindow::*Setter)(const float&)>
int setStereoFloat(Mmachine* m, const char* native, float nilValue = 0.0f, float nanValue = 0.0f) {
  SWindow* window = stereoBuffer(m, 1, native);
  if (!window || refusedWhileRendering(native)) return leaveResult(m, 2, NIL);
  const int32_t given = ww->MMget(m, 0);
  float value = given == NIL ? nilValue : OTOF(given);
  if (std::isnan(value)) value = nanValue;
  (window->*Setter)(value);
  return leaveResult(m, 2, ITOO(1));
}

// (buffer, [F F F F]): a refusing lens correction; NIL switches it off.
template <void (SWindow::*Setter)(bool, Ogre::Vector4)>
int setStereoCorrection(Mmachine* m, const char* native) {
  SWindow* window = stereoBuffer(m, 1, native);
  if (!window || refusedWhileRendering(native)) return leaveResult(m, 2, NIL);
  const int32_t tuple = ww->MMget(m, 0);
  if (!ISREF(tuple) || ww->MMtype(m, OTOP(tuple)) != 1 || ww->MMsize(m, OTOP(tuple)) < 4) {
    (window->*Setter)(false, Ogre::Vector4::ZERO);
    return leaveResult(m, 2, ITOO(1));
  }
  Ogre::Vector4 coefficients;
  for (int i = 0; i < 4; i++) coefficients[i] = floatArg(ww->MMfetch(m, OTOP(tuple), i));
  (window->*Setter)(true, coefficients);
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace

int KQ7BufferSetStereoProjectionCenterOffset(Mmachine* m) {
  return setStereoFloat<&SWindow::SetStereoProjectionOffset>(m, "KQ7BufferSetStereoProjectionCenterOffset");
}

int KQ7BufferSetStereoAspectRatio(Mmachine* m) {
  return setStereoFloat<&SWindow::SetStereoAspectRatio>(m, "KQ7BufferSetStereoAspectRatio");
}

int KQ7BufferSetStereoFOVy(Mmachine* m) {
  return setStereoFloat<&SWindow::SetStereoFOVy>(m, "KQ7BufferSetStereoFOVy", 1.0f, 0.0f);
}

int KQ7BufferSetStereoDistortion(Mmachine* m) {
  return setStereoCorrection<&SWindow::SetStereoDistortion>(m, "KQ7BufferSetStereoDistortion");
}

int KQ7BufferSetStereoChromAbCorrection(Mmachine* m) {
  return setStereoCorrection<&SWindow::SetStereoChromaticAbCorrection>(m, "KQ7BufferSetStereoChromAbCorrection");
}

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
