// The water's materials and their generated programs, by kind: the water surface, the two depth
// materials, the underwater material and compositor, the depth scheme for the scene's materials.
// Owned by the water object and its managers.
#pragma once

#include <OgreCompositor.h>
#include <OgreCompositorInstance.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreVector.h>
#include <OgreViewport.h>

#include <string>
#include <vector>

#include "HydraxComponent.h"

namespace Hydrax {

class Hydrax;

class MaterialManager : public Ogre::MaterialManager::Listener {
 public:
  enum NormalMode {
    // From a normal-map texture that the water object's texture manager fills on the processor.
    NM_TEXTURE = 0,
    // Per vertex, computed by the module and uploaded with the vertices.
    NM_VERTEX = 1,
    // From a normal map rendered on the graphics card out of the noise's height textures.
    NM_RTT = 2
  };
  enum MaterialType {
    MAT_WATER = 0,
    MAT_DEPTH = 1,
    MAT_DEPTH_TRANS = 2,
    MAT_UNDERWATER = 3,
    MAT_UNDERWATER_COMPOSITOR = 4,
    MAT_SIMPLE_RED = 5,
    MAT_SIMPLE_BLACK = 6
  };
  enum CompositorType { COMP_UNDERWATER = 0 };
  enum GpuProgram { GPUP_VERTEX = 0, GPUP_FRAGMENT = 1 };

  // Feeds the compositor's material its constants every frame it draws.
  class UnderwaterCompositorListener : public Ogre::CompositorInstance::Listener {
   public:
    explicit UnderwaterCompositorListener(MaterialManager* materialManager) : mMaterialManager(materialManager) {}
    void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
    void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
    void notifyResourcesCreated(bool) override {}

   private:
    MaterialManager* mMaterialManager;
  };

  explicit MaterialManager(Hydrax* hydrax);
  ~MaterialManager() override;
  MaterialManager(const MaterialManager&) = delete;
  MaterialManager& operator=(const MaterialManager&) = delete;

  // False when a material or program fails to build; the materials built so far stay until the
  // next removeMaterials.
  bool createMaterials(const HydraxComponent& components, const NormalMode& normalMode);
  // The program of the active render system's language, loaded; false when the name exists.
  // Every program runs "main": the entry point is accepted and not applied.
  bool createGpuProgram(const std::string& name, const GpuProgram& type, const std::string& entryPoint,
                        const std::string& source);
  // Both programs on the pass; false, with neither program left, when one does not compile.
  bool fillGpuProgramsToPass(Ogre::Pass* pass, const std::string names[2], const std::string entryPoints[2],
                             const std::string sources[2]);
  // Whether the two component sets share a component; an empty wanted set asks for an empty list.
  static bool _isComponent(const HydraxComponent& list, const HydraxComponent& wanted);
  // The reciprocal the programs take of a depth or distance limit: one that is not positive (a
  // limit never set is 0) counts as 1, as the water's setters store it.
  static float _reciprocalLimit(const float& limit);
  // The render-system name the program language is chosen by; empty: the active render system's.
  void _setRenderSystemName(const std::string& name) { mRenderSystemName = name; }
  // The language of generated programs for that render system.
  std::string _programLanguage() const;
  // Samplers are bound to their units by name except where the language reads the registers.
  bool _bindsSamplers() const;
  // The technique a scene material draws with into the depth target: its own for surfaces that
  // write no depth, an alpha-tested copy of the transparent depth material for cut-out surfaces,
  // the depth material's otherwise.
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* originalMaterial, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;
  void removeMaterials();
  void reload(const MaterialType& type);
  // Nothing, not even the stored flag, while the compositor does not exist.
  void setCompositorEnable(const CompositorType& type, const bool& enable);
  // Appends an instance to the viewport's chain, once, in the stored enabled state.
  void addCompositor(Ogre::Viewport* viewport);
  void removeCompositor(Ogre::Viewport* viewport);
  // The compositor everywhere, with its material and programs.
  void removeCompositor();
  // Makes a caller's technique draw into the depth target like an opaque scene object; with
  // autoUpdate it receives the depth material's constant changes.
  void addDepthTechnique(Ogre::Technique* technique, const bool& autoUpdate = true);
  // The same for a surface cut out by one channel ("x" to "w", "r" to "a") of a texture.
  void addDepthTextureTechnique(Ogre::Technique* technique, const Ogre::String& textureName,
                                const Ogre::String& alphaChannel = "w", const bool& autoUpdate = true);
  // Constants of a material that is not built change nothing; a constant the program does not
  // declare raises OGRE's invalid-parameters exception.
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const float& value);
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const Ogre::Vector2& value);
  void setGpuProgramParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                              const Ogre::Vector3& value);

  // The techniques made per scene material for its cut-out surfaces.
  const std::vector<Ogre::Technique*>& _depthTransTechniques() const { return mDepthTransTechniques; }
  const Ogre::MaterialPtr& getMaterial(const MaterialType& type) const { return mMaterials[type]; }
  const Ogre::CompositorPtr& getCompositor(const CompositorType& type) const { return mCompositors[type]; }
  bool _compositorNeedsReload(const CompositorType& type) const { return mCompositorsNeedToBeReloaded[type]; }
  UnderwaterCompositorListener* _compositorListener() { return &mCompositorListener; }
  bool isCompositorEnabled(const CompositorType& type) const { return mCompositorsEnable[type]; }
  bool isCreated() const { return mCreated; }
  const HydraxComponent& getComponents() const { return mComponents; }
  const NormalMode& getNormalMode() const { return mNormalMode; }

 private:
  bool _createWaterMaterialUnified(const HydraxComponent& components, const NormalMode& normalMode);
  bool _createDepthMaterialUnified(const HydraxComponent& components, const NormalMode& normalMode);
  bool _createDepthMaterialTransUnified(const HydraxComponent& components, const NormalMode& normalMode);
  // Builds one of the two depth materials; alpha-tested takes the empty alpha unit first.
  bool _createDepthMaterial(const MaterialType& type, const HydraxComponent& components, bool alphaTested);
  bool _createUnderwaterMaterialUnified(const HydraxComponent& components, const NormalMode& normalMode);
  // The compositor's material and programs, then the compositor on every registered viewport.
  bool _createUnderwaterCompositorUnified(const HydraxComponent& components, const NormalMode& normalMode);
  void _createUnderwaterCompositor();
  bool _createDepthTextureGPUProgramsUnified(const HydraxComponent& components, const NormalMode& normalMode,
                                             const Ogre::String& alphaChannel);
  // From the sun to the water's camera in the mesh's space, of length 1; zero where they meet.
  Ogre::Vector3 _lightDirection() const;
  // The depth scheme's answer once the material's own technique is known.
  Ogre::Technique* _depthSchemeTechnique(Ogre::Material* material, Ogre::Technique* best);
  // The underwater material's constants, from the water object's stored values.
  void _setUnderwaterConstants(Ogre::Pass* pass);
  // The depth materials' constants, from the water object's stored values.
  void _setDepthConstants(Ogre::Pass* pass);
  // A technique of the transparent depth material for a scene material cut out by its alpha
  // texture; null when the material has no 2D texture with alpha.
  Ogre::Technique* _alphaTestedDepthTechnique(Ogre::Material* material, Ogre::Technique* best);
  bool _createSimpleColorMaterial(const Ogre::ColourValue& colour, const MaterialType& type, const std::string& name,
                                  const bool& depthCheck, const bool& depthWrite);
  // The water material's constants, from the water object's stored values.
  void _setWaterConstants(Ogre::Pass* pass);
  std::string _renderSystemName() const;
  template <typename T>
  void _setParameter(const GpuProgram& program, const MaterialType& type, const std::string& name, const T& value);

  bool mCreated;
  Ogre::MaterialPtr mMaterials[7];
  Ogre::CompositorPtr mCompositors[1];
  bool mCompositorsNeedToBeReloaded[1];
  bool mCompositorsEnable[1];
  std::vector<Ogre::Technique*> mDepthTechniques;
  std::vector<Ogre::Technique*> mDepthTransTechniques;
  HydraxComponent mComponents;
  NormalMode mNormalMode;
  UnderwaterCompositorListener mCompositorListener;
  Hydrax* mHydrax;
  std::string mRenderSystemName;
  bool mListening;
};

}  // namespace Hydrax
