// A volumetric light's shafts (KQ7::SLightShaft): a depth map of the scene seen from the light and a
// stack of camera-facing quads along the light's direction drawn with the shaft material, which
// compares each quad's distance to the light with that map. The light node makes, feeds and deletes
// it; OGRE calls its render-target and scheme hooks during the frame.
#pragma once

#include <OgreMaterialManager.h>
#include <OgreRenderTargetListener.h>

#include <functional>

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SNode;
class SScene;

class SLightShaft : public Ogre::RenderTargetListener, public Ogre::MaterialManager::Listener {
 public:
  // Makes the shaft of a light node: (node, minimum step, near clip, far clip, field of view).
  using Factory = std::function<SLightShaft*(SNode*, float, float, float, Ogre::Radian)>;
  // The most quads a shaft draws, and the texel edge of its depth map.
  static constexpr int QUADS = 40;
  static constexpr int DEPTH_SIZE = 128;

  // The field of view waits for SetLightFov.
  SLightShaft(SNode* lightNode, float minStep, float nearClip, float farClip, Ogre::Radian fov);
  ~SLightShaft() override;
  SLightShaft(const SLightShaft&) = delete;
  SLightShaft& operator=(const SLightShaft&) = delete;

  virtual void SetLightFov(Ogre::Radian fov);
  // Near at least 0.1, far from 0.2 to 1000, near below far.
  virtual void SetLightClipping(float nearClip, float farClip);
  virtual void SetColor(const Ogre::ColourValue& colour);
  // The range and the constant, linear and quadratic terms, as OGRE orders a light's attenuation.
  virtual void SetAttenuation(float range, float constant, float linear, float quadratic);
  void SetMinStep(float minStep);
  void Update();
  void CreateLightShafts();

  Ogre::Camera* GetLightCamera() const { return lightCamera; }
  Ogre::BillboardSet* GetBillboardSet() const { return billboards; }
  Ogre::MaterialPtr GetShaftMaterial() const { return shaftMaterial; }
  Ogre::MaterialPtr GetDepthMaterial() const { return depthMaterial; }
  Ogre::TexturePtr GetDepthTexture() const { return depthTexture; }
  const std::string& GetDepthScheme() const { return depthScheme; }

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  // The factory the lights use from now on; an empty one makes the drawing shaft.
  static void SetFactory(Factory factory) { factoryFunction() = std::move(factory); }
  static SLightShaft* Create(SNode* node, float minimumStep, float nearClip, float farClip, Ogre::Radian fov) {
    Factory& factory = factoryFunction();
    return factory ? factory(node, minimumStep, nearClip, farClip, fov)
                   : new SLightShaft(node, minimumStep, nearClip, farClip, fov);
  }

 protected:
  // For stand-ins of tests: a shaft that owns nothing.
  SLightShaft() = default;

 private:
  static Factory& factoryFunction() {
    static Factory factory;
    return factory;
  }
  void makeMaterials(const std::string& prefix);
  void CreateLightCameraRTT(const std::string& prefix);
  void UpdateTextureProjectionMatrix();
  void UpdatePosition();
  // Sets a fragment constant on pass 0 of technique 0 of a material that exists.
  template <class Value>
  static void setFragmentConstant(const Ogre::MaterialPtr& material, const char* name, const Value& value);
  // What OGRE or the standard library threw inside a frame's hook: one warning per shaft.
  void warnOnce(const std::string& description);

  SScene* scene = nullptr;
  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::Camera* lightCamera = nullptr;
  SNode* lightNode = nullptr;
  float minStep = 0;
  Ogre::BillboardSet* billboards = nullptr;
  Ogre::MaterialPtr shaftMaterial;
  Ogre::MaterialPtr depthMaterial;
  Ogre::TexturePtr depthTexture;
  bool rebuild = true;
  bool warned = false;
  std::string depthScheme;
};

}  // namespace KQ7
