// A viewport's high-dynamic-range look (KQ7::SHdrHandler): one instance of the shared compositor
// "KQ7/Internal/Hdr" on the viewport's chain, switched through the stereo output first, and the
// three tone-mapping amounts every viewport shares. Made and deleted by KQ7::SViewPort; the engine
// root calls Reset at its end.
#pragma once

#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>

#include <string>

namespace KQ7 {

class SViewPort;
class SHdrLogic;

class SHdrHandler {
 public:
  explicit SHdrHandler(SViewPort* viewport);
  ~SHdrHandler();
  SHdrHandler(const SHdrHandler&) = delete;
  SHdrHandler& operator=(const SHdrHandler&) = delete;

  bool GetEnable() const { return enabled; }
  bool GetSupported() const { return supported; }
  void SetEnable(bool enable);
  void SetBlurAmount(float amount) { mBlurAmount = amount; }
  void SetEffectAmount(float amount) { mEffectAmount = amount; }
  void SetGamma(float value) { mGamma = value; }
  SViewPort* GetViewport() const { return viewport; }
  Ogre::CompositorInstance* GetInstance() const { return instance; }

  // Forgets the shared definition and takes its logic back from OGRE: the next handler makes them
  // again.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }
  static SHdrLogic* GetLogic() { return logic; }

  static const std::string COMPOSITOR;
  static float mBlurAmount;
  static float mEffectAmount;
  static float mGamma;

 private:
  void CreateCompositors();
  void GenerateHdrCompositor();

  bool enabled = false;
  bool supported = false;
  SViewPort* viewport;
  Ogre::CompositorManager* compositorManager = nullptr;
  Ogre::CompositorInstance* instance = nullptr;

  static bool compositorCreated;
  // Kept for the process beside the created flag: a failed creation is not tried again.
  static bool creationFailed;
  static SHdrLogic* logic;
};

}  // namespace KQ7
