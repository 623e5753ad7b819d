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

// What the cube map and the render to texture share: their texture rendered once at the frame after
// an update request, or every frame, while it is bound into a material's unit; and resized. The
// nodes name the flag setters and getters themselves: the script bindings take them from the
// node's own class.
class SUpdateOnRequestNode : public SNode, public Ogre::FrameListener {
 public:
  bool frameStarted(const Ogre::FrameEvent&) override;
  bool frameEnded(const Ogre::FrameEvent&) override;
  void windowResized(Ogre::RenderWindow*) { updateRequested = true; }

  unsigned int GetSize() const { return size; }
  void SetSize(unsigned int newSize);
  void Update() { updateRequested = true; }
  void EnableRendering();
  void DisableRendering();

  Ogre::TexturePtr GetTexture() const { return texture; }

 protected:
  // A size that is no render-target edge throws `sizeError` from `sizeSource`.
  SUpdateOnRequestNode(SScene* scene, const std::string& name, NodeType type, const char* sizeError,
                       const char* sizeSource);
  ~SUpdateOnRequestNode() override;

  void setEnable(bool enable);
  // Back in manual mode, `dropRequest` forgets the request left from the enabling (else the next
  // frame still renders once).
  void setAutoUpdate(bool enable, bool dropRequest);

  // Whether the node has what its unit binding needs.
  virtual bool Bindable() const { return true; }
  // The node's targets start and stop rendering (and listening).
  virtual void StartRendering() = 0;
  virtual void StopRendering() = 0;
  virtual void SetTextureUnit() = 0;
  virtual void ResetTextureUnit() = 0;
  // Replaces the texture by one of newSize x newSize.
  virtual void CreateTexture(unsigned int newSize) = 0;

  Ogre::TexturePtr texture;
  unsigned int size = 256;
  bool enabled = false;
  bool autoUpdate = false;
  bool updateRequested = false;
  bool rendering = false;

 private:
  const char* sizeError;
  const char* sizeSource;
};

class SDynamicCubeMap : public SUpdateOnRequestNode,
                        public Ogre::RenderTargetListener,
                        public Ogre::MaterialManager::Listener {
 public:
  SDynamicCubeMap(SScene* scene, const std::string& name);
  virtual ~SDynamicCubeMap();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {}
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  bool GetEnable() const { return enabled; }
  void SetEnable(bool enable) { setEnable(enable); }
  bool GetAutoUpdate() const { return autoUpdate; }
  void SetAutoUpdate(bool enable) { setAutoUpdate(enable, false); }
  void SetMaterial(SMaterial* material, int technique, int pass, int textureUnit);

  const std::string& GetSchemeName() const { return schemeName; }

 private:
  bool Bindable() const override { return static_cast<bool>(targetMaterial); }
  void StartRendering() override;
  void StopRendering() override;
  Ogre::TextureUnitState* targetUnit(Ogre::Pass*& pass) const;
  void SetTextureUnit() override;
  void ResetTextureUnit() override;
  void CreateTexture(unsigned int newSize) override;
  void DeleteTexture();

  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* cameraNode = nullptr;
  std::array<Ogre::RenderTarget*, 6> faces{};
  Ogre::MaterialPtr targetMaterial;
  Ogre::MaterialPtr internalMaterial;
  std::string schemeName;
  Ogre::TexturePtr savedTexture;
  SavedEnvironmentMap savedEnvironmentMap;
  int techniqueIndex = 0;
  int passIndex = 0;
  int unitIndex = 0;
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

class SRenderToTexture : public SUpdateOnRequestNode,
                         public Ogre::ManualResourceLoader,
                         public Ogre::RenderTargetListener {
 public:
  SRenderToTexture(SScene* scene, const std::string& name, SCamera* camera);
  virtual ~SRenderToTexture();

  void loadResource(Ogre::Resource*) override {}
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;
  void postViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;

  bool GetEnable() const { return enabled; }
  void SetEnable(bool enable) { setEnable(enable); }
  bool GetAutoUpdate() const { return autoUpdate; }
  void SetAutoUpdate(bool enable) { setAutoUpdate(enable, true); }
  void SetMaterial(SMaterial* material, int technique, int pass, int textureUnit);
  void SetMaterialScheme(std::string scheme);
  const std::string& GetMaterialScheme() const { return scheme; }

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
  void StartRendering() override;
  void StopRendering() override;
  void SetTextureUnit() override;
  void ResetTextureUnit() override;
  void CreateTexture(unsigned int newSize) override;
  void DeleteTexture();

  Ogre::Camera* camera;
  Ogre::RenderTarget* target = nullptr;
  Ogre::MaterialPtr targetMaterial;
  Ogre::TextureUnitState* targetUnit = nullptr;
  Ogre::TexturePtr savedTexture;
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
// A square texture of size x size in the engine's pool, in the render system's colour format,
// rendered into: one level, as GL3Plus never fills the smaller levels of a render texture after it
// renders (a texture seen smaller would sample those empty levels and show black).
Ogre::TexturePtr CreateTargetTexture(const std::string& name, Ogre::TextureType type, unsigned int size,
                                     Ogre::ManualResourceLoader* loader);
// Removes a node's texture, after the viewports of its `count` targets (which go with it: they
// belong to its buffers) and forgets them.
void DestroyTargetTexture(Ogre::TexturePtr& texture, Ogre::RenderTarget** targets, size_t count);
// The viewport a node renders `camera` through into `target`, which it leaves inactive: the whole
// target, no overlays, under `scheme`; null without camera. Adding it sets the camera's aspect ratio; the camera's other
// viewports keep theirs.
Ogre::Viewport* AddTargetViewport(Ogre::RenderTarget* target, Ogre::Camera* camera, const std::string& scheme);
// The camera a node renders through, on a scene node of its own under the node's: square, named
// "camera_" + scheme, seeing from 0.001 on through fovY. Destroyed with its scene node.
Ogre::Camera* CreateTargetCamera(SNode* node, const std::string& scheme, float fovY, Ogre::SceneNode*& cameraNode);
void DestroyTargetCamera(SNode* node, Ogre::Camera* camera, Ogre::SceneNode* cameraNode);
// A render-target edge: above 0, one bit set and at most 16,384 pixels.
bool IsRenderTargetSize(unsigned int size);
// Gives a unit back the texture (blank without one) and environment mapping it had before the node
// bound it, remakes its pass's programs and drops the material's generated techniques.
void RestoreTargetUnit(Ogre::TextureUnitState* unit, Ogre::Pass* pass, const Ogre::TexturePtr& saved,
                       const SavedEnvironmentMap& environment, const Ogre::MaterialPtr& material);
// A unit's environment mapping before a node changes it, and given back afterwards.
SavedEnvironmentMap EnvironmentMapOf(Ogre::TextureUnitState* unit);
void RestoreEnvironmentMap(Ogre::TextureUnitState* unit, const SavedEnvironmentMap& saved);

}  // namespace KQ7
