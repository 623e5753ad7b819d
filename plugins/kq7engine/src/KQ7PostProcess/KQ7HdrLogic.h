// The compositor logic of the viewports' HDR effect: KQ7::SCompositorListenerFactoryLogic gives each
// live instance of a compositor a listener of its own; KQ7::SHdrLogic makes KQ7::SHdrListener, which
// fills the bloom passes' kernel and hands the tone-mapping pass the shared amounts. Registered with
// OGRE by KQ7::SHdrHandler and taken back by its Reset.
#pragma once

#include <OgreCompositorInstance.h>
#include <OgreCompositorLogic.h>

#include <map>

namespace KQ7 {

class SCompositorListenerFactoryLogic : public Ogre::CompositorLogic {
 public:
  void compositorInstanceCreated(Ogre::CompositorInstance* instance) override;
  void compositorInstanceDestroyed(Ogre::CompositorInstance* instance) override;
  ~SCompositorListenerFactoryLogic() override;
  // The listener made for a live instance, or null.
  Ogre::CompositorInstance::Listener* GetListener(Ogre::CompositorInstance* instance) const;

 protected:
  virtual Ogre::CompositorInstance::Listener* createListener(Ogre::CompositorInstance* instance) = 0;

 private:
  std::map<Ogre::CompositorInstance*, Ogre::CompositorInstance::Listener*> listeners;
};

class SHdrLogic : public SCompositorListenerFactoryLogic {
 public:
  SHdrLogic() { alive++; }
  ~SHdrLogic() override { alive--; }
  // How many logics exist: each engine root registers one and its end deletes it.
  static int Alive() { return alive; }

 protected:
  Ogre::CompositorInstance::Listener* createListener(Ogre::CompositorInstance* instance) override;

 private:
  static int alive;
};

class SHdrListener : public Ogre::CompositorInstance::Listener {
 public:
  static const int SAMPLES = 15;
  ~SHdrListener() override = default;
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
  void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
  // Computes the bloom kernel from the instance's bloom texture.
  void notifyCompositor(Ogre::CompositorInstance* instance);

  int GetBloomSize() const { return bloomSize; }
  const float* GetSampleWeights() const { return sampleWeights; }
  const float* GetHorizontalOffsets() const { return horizontalOffsets; }
  const float* GetVerticalOffsets() const { return verticalOffsets; }

 private:
  void warnOnce(const std::string& text);

  int bloomSize = 0;
  float sampleWeights[SAMPLES * 4] = {};
  float horizontalOffsets[SAMPLES * 4] = {};
  float verticalOffsets[SAMPLES * 4] = {};
  // One warning from inside OGRE's frame is enough for an instance.
  bool warned = false;
};

}  // namespace KQ7
