// What the engine root and the viewports use of post-processing: a viewport's ambient-occlusion
// handler (its own header) and HDR handler (its switches and settings) and its named compositors;
// the cascaded-shadow GPU constants come with KQ7CSMGpuConstants.h. The compositors themselves
// arrive with the engine's post-processing subsystem; until then nothing is drawn.
#pragma once

#include <string>

#include "KQ7CSMGpuConstants.h"
#include "KQ7DataZelm.h"
#include "KQ7SsaoHandler.h"

namespace Ogre {
class CompositorInstance;
class Viewport;
}  // namespace Ogre

namespace KQ7 {

class SViewPort;

class SHdrHandler {
 public:
  explicit SHdrHandler(SViewPort* viewport) : viewport(viewport) {}
  void SetEnable(bool on) { enabled = on; }
  bool GetEnable() const { return enabled; }
  void SetBlurAmount(float amount) { blur = amount; }
  float GetBlurAmount() const { return blur; }
  void SetEffectAmount(float amount) { effect = amount; }
  float GetEffectAmount() const { return effect; }
  void SetGamma(float value) { gamma = value; }
  float GetGamma() const { return gamma; }
  SViewPort* GetViewport() const { return viewport; }

  // Marks the HDR compositor as not created.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }

 private:
  static bool compositorCreated;
  SViewPort* viewport;
  bool enabled = false;
  float blur = 0.0f;
  float effect = 0.0f;
  float gamma = 1.0f;
};

// One named compositor with the material scheme it renders in. Made by a viewport, it is kept in
// the viewport's map; made from a name and a scheme, OGRE's compositor of that name renders in the
// chain of the OGRE viewport it is moved onto, keeping its enabled state from one to the next.
class SCompositor : public SData {
 public:
  SCompositor(SViewPort* viewport, const std::string& name, const std::string& scheme)
      : SData(name), viewport(viewport), scheme(scheme) {}
  SCompositor(const std::string& name, const std::string& scheme) : SData(name), scheme(scheme) {}
  virtual ~SCompositor();
  SViewPort* GetViewport() const { return viewport; }
  const std::string& GetScheme() const { return scheme; }

  // Leaves the chain of the OGRE viewport it is on and joins that of `target` (none when null).
  void SetViewport(Ogre::Viewport* target);
  Ogre::Viewport* GetOgreViewport() const { return ogreViewport; }
  void SetEnable(bool enable);
  bool GetEnable() const { return enabled; }

 private:
  SViewPort* viewport = nullptr;
  std::string scheme;
  Ogre::Viewport* ogreViewport = nullptr;
  Ogre::CompositorInstance* instance = nullptr;
  bool enabled = false;
};

}  // namespace KQ7
