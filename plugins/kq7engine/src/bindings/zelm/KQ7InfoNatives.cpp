// The engine and renderer information natives of "KQ7Zelm.pkg" and the slice plane's (see
// KQ7Natives.h): they read the root and OGRE's active render system and its capabilities.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KQ7Natives.h"
#include "KQ7Root.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// Answers null when there is no root, no active render system or no capabilities yet. Every caller
// has to test for it before reading a field.
const Ogre::RenderSystemCapabilities* capabilities() {
  Ogre::RenderSystem* system = zelmRoot ? zelmRoot->GetOgreRenderSystem() : nullptr;
  return system ? system->getCapabilities() : nullptr;
}

// Pushes the strings in order and closes them into one tuple, whose size is the vector's. The
// number of strings a caller passes is therefore part of the native's type. A failed push returns
// -1 at once.
int pushStrings(Mmachine* m, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (zelm::pushString(m, text)) return -1;
  }
  return zelm::pushTuple(m, static_cast<int>(texts.size()));
}

// Unlike pushStrings, builds a list, so the length may vary from call to call and may be 0.
int pushStringList(Mmachine* m, const std::vector<std::string>& texts) {
  return zelm::pushList(m, texts.size(), [&](size_t i) { return zelm::pushString(m, texts[i]); });
}

}  // namespace

// Takes no argument, so the result is pushed directly, with no leaveResult to remove anything.
int KQ7GetAPIVersion(Mmachine* m) { return pushStrings(m, {"1.10", OgreBridge::VersionText()}); }

int KQ7GetGeneralInfo(Mmachine* m) {
  const Ogre::RenderSystemCapabilities* caps = capabilities();
  if (!caps) return ww->MMpush(m, NIL);
  // Scripts read these by position: the device name is the sixth of eight and the driver version
  // the seventh, so places must not be added or removed.
  return pushStrings(m, {"", "", "", "", "", caps->getDeviceName(), caps->getDriverVersion().toString(), ""});
}

int KQ7GetRenderInfo(Mmachine* m) {
  const Ogre::RenderSystemCapabilities* caps = capabilities();
  if (!caps) return ww->MMpush(m, NIL);
  // The order of the array is the order of the tuple. Yes-or-no capabilities become 0 or 1 on
  // conversion to int.
  const int fields[] = {
      caps->getNumTextureUnits(),
      OgreBridge::HasCapability(*caps, 0, 20),
      caps->getNonPOW2TexturesLimited(),
      1,
      1,
      OgreBridge::HasCapability(*caps, 0, 26),
      OgreBridge::HasCapability(*caps, 0, 9),
      OgreBridge::HasCapability(*caps, 0, 9),
      OgreBridge::HasCapability(*caps, 1, 0),
      OgreBridge::HasCapability(*caps, 1, 9),
  };
  for (int field : fields) {
    if (ww->MMpush(m, ITOO(field))) return -1;
  }
  return zelm::pushTuple(m, static_cast<int>(std::size(fields)));
}

int KQ7GetQuadBufferEnable(Mmachine* m) {
  // Without a root the answer is 0, not NIL.
  return ww->MMpush(m, ITOO(zelmRoot && zelmRoot->GetQuadBufferEnable() ? 1 : 0));
}

int KQ7IsShaderProfileSupported(Mmachine* m) {
  std::string profile;
  const Ogre::RenderSystemCapabilities* caps = capabilities();
  if (!zelm::stringArg(m, ww->MMget(m, 0), profile) || !caps) return leaveResult(m, 1, NIL);
  return leaveResult(m, 1, ITOO(caps->isShaderProfileSupported(profile) ? 1 : 0));
}

int KQ7GetFullscreenVideoMode(Mmachine* m) {
  Ogre::RenderSystem* system = zelmRoot ? zelmRoot->GetOgreRenderSystem() : nullptr;
  std::vector<std::string> modes;
  // Without a render system, or without the option, the list stays empty and is still pushed, so
  // the script gets an empty list and not NIL.
  if (system) {
    // A named copy of the options keeps the iterator below valid until the values have been copied
    // into `modes`.
    const Ogre::ConfigOptionMap options = system->getConfigOptions();
    auto option = options.find("Video Mode");
    if (option != options.end()) modes.assign(option->second.possibleValues.begin(), option->second.possibleValues.end());
  }
  return pushStringList(m, modes);
}

int KQ7GetMultisamplingMode(Mmachine* m) {
  // The argument is pulled at once, so every path below pushes its answer instead of calling
  // leaveResult.
  const int32_t renderer = ww->MMpull(m);
  if (renderer == NIL || !zelmRoot) return ww->MMpush(m, NIL);
  std::vector<std::string> modes;
  try {
    modes = zelmRoot->GetMultisamplingMode(static_cast<SRoot::RenderSystem>(OTOI(renderer)));
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
    return ww->MMpush(m, NIL);
  }
  return pushStringList(m, modes);
}

int KQ7GetRendererInfo(Mmachine* m) {
  ww->MMechostr(2, "DEPRECATED FUNCTION Call: KQ7GetRendererInfo\n");
  return ww->MMpush(m, NIL);
}

int KQ7GetRendererList(Mmachine* m) {
  ww->MMechostr(2, "DEPRECATED FUNCTION Call: KQ7GetRendererList\n");
  return pushStringList(m, {""});
}

int KQ7GetActiveRenderer(Mmachine* m) {
  return ww->MMpush(m, zelmRoot ? ITOO(static_cast<int32_t>(zelmRoot->GetRenderSystem())) : NIL);
}

int KQ7EnableSlicePlane(Mmachine* m) {
  const int32_t state = ww->MMget(m, 0);
  if (!zelmRoot) return leaveResult(m, 1, NIL);
  // Only 1 and above switch the plane on. NIL, 0 and negative numbers switch it off, so NIL is a
  // setting here and not a refusal.
  zelmRoot->SetSlicePlaneState(state != NIL && OTOI(state) >= 1);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7SetSlicePlane(Mmachine* m) {
  const float distance = floatArg(ww->MMget(m, 0));
  const int32_t normal = ww->MMget(m, 1);
  // The normal has to be a tuple of three before MMfetch reads its elements below; anything else
  // answers NIL and leaves the plane as it was.
  if (!zelmRoot || zelm::tupleBlock(m, normal, 3) < 0) {
    return leaveResult(m, 2, NIL);
  }
  float n[3];
  for (int i = 0; i < 3; i++) n[i] = floatArg(ww->MMfetch(m, OTOP(normal), i));
  // The normal fills x, y and z and the distance w: [1 0 0] with 5 gives (1, 0, 0, 5). The normal
  // is passed on without being normalised here.
  zelmRoot->SetSlicePlane(Ogre::Vector4(n[0], n[1], n[2], distance));
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace KQ7
