// The compositor pass "KQ7/ShadowTextures" (KQ7::ShadowCompositorPass), with which a compositor
// script renders the shadow textures in the middle of its chain; the root registers it at renderer
// start and takes it back before OGRE's root goes.
#pragma once

#include <OgreCompositorInstance.h>
#include <OgreCustomCompositionPass.h>

#include "KQ7Prerequisites.h"

namespace KQ7 {

class ShadowCompositorRenderOperation : public Ogre::CompositorInstance::RenderSystemOperation {
 public:
  explicit ShadowCompositorRenderOperation(Ogre::CompositorInstance* instance) : instance(instance) {}
  // Renders the shadow textures for the chain's camera; nothing without a shadow technique.
  void execute(Ogre::SceneManager* sm, Ogre::RenderSystem* rs) override;

 private:
  Ogre::CompositorInstance* instance;
};

class ShadowCompositorPass : public Ogre::CustomCompositionPass {
 public:
  static const char* const NAME;
  static void Register();
  static void Unregister();

  Ogre::CompositorInstance::RenderSystemOperation* createOperation(Ogre::CompositorInstance* instance,
                                                                   const Ogre::CompositionPass* pass) override;
  ~ShadowCompositorPass() override = default;
};

}  // namespace KQ7
