// What the engine root and the viewports use of post-processing and shadows: the cascaded-shadow
// GPU constants (KQ7::CSMGpuConstants), a viewport's ambient-occlusion and HDR handlers (their
// switches and settings) and its named compositors. The compositors and shadow techniques
// themselves arrive with the engine's post-processing subsystem; until then nothing is drawn.
#pragma once

#include <string>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SViewPort;

// Made on first use by either getter; the root deletes it at its end.
class CSMGpuConstants {
 public:
  static CSMGpuConstants& getSingleton();
  static CSMGpuConstants* getSingletonPtr();
  static void destroy();

 private:
  CSMGpuConstants() = default;
  static CSMGpuConstants* instance;
};

class SSsaoHandler {
 public:
  explicit SSsaoHandler(SViewPort* viewport) : viewport(viewport) {}
  void SetEnable(bool on) { enabled = on; }
  bool GetEnable() const { return enabled; }
  SViewPort* GetViewport() const { return viewport; }

  // Marks the ambient-occlusion compositor as not created and empties the shared technique
  // parameters.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }

 private:
  static bool compositorCreated;
  SViewPort* viewport;
  bool enabled = false;
};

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

// One named compositor of a viewport, with the material scheme it renders in.
class SCompositor : public SData {
 public:
  SCompositor(SViewPort* viewport, const std::string& name, const std::string& scheme)
      : SData(name), viewport(viewport), scheme(scheme) {}
  virtual ~SCompositor() = default;
  SViewPort* GetViewport() const { return viewport; }
  const std::string& GetScheme() const { return scheme; }

 private:
  SViewPort* viewport;
  std::string scheme;
};

}  // namespace KQ7
