// What the engine root uses of post-processing and shadows: the cascaded-shadow GPU constants
// (KQ7::CSMGpuConstants) and the resets of the ambient-occlusion and HDR handlers. Their
// compositors and shadow techniques arrive with the engine's post-processing subsystem.
#pragma once

namespace KQ7 {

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
  // Marks the ambient-occlusion compositor as not created and empties the shared technique
  // parameters.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }

 private:
  static bool compositorCreated;
};

class SHdrHandler {
 public:
  // Marks the HDR compositor as not created.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }

 private:
  static bool compositorCreated;
};

}  // namespace KQ7
