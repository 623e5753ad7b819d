// The nodes that render the scene into textures: the dynamic cube map (KQ7::SDynamicCubeMap,
// type 7), the dynamic reflection map (KQ7::SDynamicReflectionMap, type 8) and the render to
// texture (KQ7::SRenderToTexture, type 9), made and deleted by the scene's factories. The cube map
// renders its six faces, the reflection map its mirror image and the render to texture a camera's
// view, each bound into a material's texture unit.
#pragma once

#include <OgreFrameListener.h>
#include <OgreMaterialManager.h>
#include <OgreMovablePlane.h>
#include <OgreRenderTargetListener.h>
#include <OgreResource.h>

#include <array>
#include <unordered_map>

#include "KQ7Node.h"

namespace KQ7 {

class SCamera;
class SCompositor;
class SMaterial;
class SViewPort;

// Whether a unit is environment mapped, and how, while a node has it look up its own texture.
struct SavedEnvironmentMap {
  bool on = false;
  int type = 0;
};

class SDynamicCubeMap : public SNode,
                        public Ogre::RenderTargetListener,
                        public Ogre::MaterialManager::Listener,
                        public Ogre::FrameListener {
 public:
  SDynamicCubeMap(SScene* scene, const std::string& name);
  virtual ~SDynamicCubeMap();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {}
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;
  bool frameStarted(const Ogre::FrameEvent&) override;
  bool frameEnded(const Ogre::FrameEvent&) override;
  void windowResized(Ogre::RenderWindow*) { updateRequested = true; }

  unsigned int GetSize() const { return size; }
  void SetSize(unsigned int newSize);
  bool GetEnable() const { return enabled; }
  void SetEnable(bool enable);
  bool GetAutoUpdate() const { return autoUpdate; }
  void SetAutoUpdate(bool enable);
  void Update() { updateRequested = true; }
  void SetMaterial(SMaterial* material, int technique, int pass, int textureUnit);
  void EnableRendering();
  void DisableRendering();

  Ogre::TexturePtr GetTexture() const { return texture; }
  const std::string& GetSchemeName() const { return schemeName; }

 private:
  void enableRendering();
  void disableRendering();
  Ogre::TextureUnitState* targetUnit(Ogre::Pass*& pass) const;
  void SetTextureUnit();
  void ResetTextureUnit();
  void _CreateCubeMapTexture(unsigned int newSize);
  void _DeleteCubeMapTexture();

  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* cameraNode = nullptr;
  Ogre::TexturePtr texture;
  std::array<Ogre::RenderTarget*, 6> faces{};
  Ogre::MaterialPtr targetMaterial;
  Ogre::MaterialPtr internalMaterial;
  std::string schemeName;
  Ogre::TexturePtr savedTexture;
  SavedEnvironmentMap savedEnvironmentMap;
  int techniqueIndex = 0;
  int passIndex = 0;
  int unitIndex = 0;
  unsigned int size = 256;
  bool enabled = false;
  bool autoUpdate = false;
  bool updateRequested = false;
  bool rendering = false;
};

class SDynamicReflectionMap : public SNode,
                              public Ogre::RenderTargetListener,
                              public Ogre::MaterialManager::Listener {
 public:
  SDynamicReflectionMap(SScene* scene, SViewPort* viewport, const std::string& name);
  virtual ~SDynamicReflectionMap();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {}
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  SViewPort* GetViewport() const { return viewport; }
  unsigned int GetSize() const { return size; }
  void SetSize(unsigned int newSize);
  bool GetEnable() const { return enabled; }
  void SetEnable(bool enable);
  void SetMaterial(SMaterial* material, int technique, int pass, int textureUnit);
  bool GetRevertClipPlane() const { return revert; }
  void SetRevertClipPlane(bool enable);
  void FlipPlane(bool flip);
  void EnableRendering();
  void DisableRendering();

  Ogre::TexturePtr GetTexture() const { return texture; }
  Ogre::Camera* GetReflectionCamera() const { return camera; }
  bool IsFlipped() const { return flipped; }

 private:
  Ogre::MovablePlane* makePlane(const std::string& name, float normalY);
  void destroyPlane(Ogre::MovablePlane*& plane);
  void SetTextureUnit();
  void ResetTextureUnit();
  void _CreateReflectionMapTexture(unsigned int newSize);
  void _DeleteReflectionMapTexture();

  SViewPort* viewport;
  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* cameraNode = nullptr;
  Ogre::MovablePlane* reflectionPlane = nullptr;
  Ogre::MovablePlane* clipPlane = nullptr;
  Ogre::TexturePtr texture;
  Ogre::RenderTarget* target = nullptr;
  Ogre::MaterialPtr targetMaterial;
  Ogre::MaterialPtr internalMaterial;
  std::string schemeName;
  int techniqueIndex = 0;
  int passIndex = 0;
  int unitIndex = 0;
  Ogre::TextureAddressingMode savedAddressing[3] = {Ogre::TAM_WRAP, Ogre::TAM_WRAP, Ogre::TAM_WRAP};
  SavedEnvironmentMap savedEnvironmentMap;
  Ogre::TexturePtr savedTexture;
  unsigned int size = 256;
  bool enabled = false;
  bool revert = false;
  bool flipped = false;
  bool rendering = false;
};

class SRenderToTexture : public SNode,
                         public Ogre::FrameListener,
                         public Ogre::ManualResourceLoader,
                         public Ogre::RenderTargetListener {
 public:
  SRenderToTexture(SScene* scene, const std::string& name, SCamera* camera);
  virtual ~SRenderToTexture();

  bool frameStarted(const Ogre::FrameEvent&) override;
  bool frameEnded(const Ogre::FrameEvent&) override;
  void loadResource(Ogre::Resource*) override {}
  void windowResized(Ogre::RenderWindow*) { updateRequested = true; }
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;
  void postViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;

  unsigned int GetSize() const { return size; }
  void SetSize(unsigned int newSize);
  bool GetEnable() const { return enabled; }
  void SetEnable(bool enable);
  bool GetAutoUpdate() const { return autoUpdate; }
  void SetAutoUpdate(bool enable);
  void Update() { updateRequested = true; }
  void SetMaterial(SMaterial* material, int technique, int pass, int textureUnit);
  void SetMaterialScheme(std::string scheme);
  const std::string& GetMaterialScheme() const { return scheme; }
  void EnableRendering();
  void DisableRendering();

  Ogre::TexturePtr GetTexture() const { return texture; }
  Ogre::RenderTarget* GetRenderTarget() const { return target; }

  // The node's compositors, kept by name and owned, on the texture's viewport.
  using CompositorMap = std::unordered_map<std::string, SCompositor*>;
  SCompositor* CreateCompositor(const std::string& name, const std::string& scheme);
  void AddCompositor(SCompositor* compositor);
  SCompositor* GetCompositor(const std::string& name) const;
  void RemoveCompositor(const std::string& name);
  void RemoveCompositor(SCompositor* compositor);
  void DeleteCompositor(const std::string& name);
  void DeleteCompositor(SCompositor* compositor);
  void ClearCompositors();
  const CompositorMap& GetCompositorList() const { return compositors; }
  void UpdateCompositorViewport(Ogre::Viewport* viewport);

 private:
  void SetTextureUnit();
  void ResetTextureUnit();
  void _CreateRenderTexture(unsigned int newSize);
  void _DeleteRenderTexture();

  Ogre::Camera* camera;
  Ogre::TexturePtr texture;
  Ogre::RenderTarget* target = nullptr;
  Ogre::MaterialPtr targetMaterial;
  Ogre::TextureUnitState* targetUnit = nullptr;
  Ogre::TexturePtr savedTexture;
  unsigned int size = 256;
  bool enabled = false;
  bool autoUpdate = false;
  bool updateRequested = false;
  bool rendering = false;
  float savedAspectRatio = 1.0f;
  std::string scheme;
  CompositorMap compositors;
};

// The texture unit of a target material that a render-target node binds (the one rule the three
// nodes share), and the pass it lies in; null where an index is out of range.
Ogre::TextureUnitState* RenderTargetUnit(const Ogre::MaterialPtr& material, int technique, int pass, int unit,
                                         Ogre::Pass*& found);
// The material drawn in place of a target material's objects while a node renders, so that what
// shows the texture stays out of it: nothing written, nothing tested, on the engine's default
// programs. Created loaded in "KQ7/Internal/DynResource"; destroyed with its generated techniques.
Ogre::MaterialPtr CreateHidingMaterial(const std::string& name, const std::string& passName);
void DestroyHidingMaterial(Ogre::MaterialPtr& material);
// The hiding material's technique when OGRE asks for the target material, else null.
Ogre::Technique* HidingTechnique(const Ogre::MaterialPtr& hiding, const Ogre::MaterialPtr& target,
                                 const Ogre::Material* asked);
// After a node changed a unit's texture or projection: the engine's programs of the pass are made
// again for the unit's new variant (a cube or a projected look-up), or made as for any wrapped pass.
void RebuildTargetPrograms(Ogre::Pass* pass);
// A render-target edge: above 0, one bit set and at most 16,384 pixels.
bool IsRenderTargetSize(unsigned int size);
// A unit's environment mapping before a node changes it, and given back afterwards.
SavedEnvironmentMap EnvironmentMapOf(Ogre::TextureUnitState* unit);
void RestoreEnvironmentMap(Ogre::TextureUnitState* unit, const SavedEnvironmentMap& saved);

}  // namespace KQ7
