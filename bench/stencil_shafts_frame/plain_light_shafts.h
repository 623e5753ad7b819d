// The plain OGRE form of a spot light's shafts, for plain_stencil_shafts_frame: a perspective
// camera on the light's node rendering a 128 x 128 depth texture through a scheme listener that
// hands out a copy of the engine's depth material, and 40 billboards along the light with a copy
// of the engine's shaft material, its constants set before every depth update.
#pragma once

#include <Ogre.h>

class PlainLightShafts : public Ogre::RenderTargetListener, public Ogre::MaterialManager::Listener {
 public:
  // False from ok() when the engine's materials are missing.
  PlainLightShafts(Ogre::SceneManager* manager, Ogre::SceneNode* lightNode, float fov, float range);
  ~PlainLightShafts() override;
  bool ok() const { return shaft && depth; }

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override;
  Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String&, Ogre::Material*, unsigned short,
                                        const Ogre::Renderable*) override;

 private:
  void placeQuads();

  Ogre::SceneManager* manager;
  Ogre::SceneNode* node;
  Ogre::Camera* camera = nullptr;
  Ogre::BillboardSet* quads = nullptr;
  Ogre::MaterialPtr shaft, depth;
  Ogre::TexturePtr depthTexture;
};
