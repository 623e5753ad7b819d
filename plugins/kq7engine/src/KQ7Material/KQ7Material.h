// The engine's wrappers of OGRE materials, techniques and passes (KQ7::SMaterial, KQ7::STechnique,
// KQ7::SPass), as the scene's material registry and the root's technique resolver use them. OGRE
// techniques and passes carry their wrapper under the user keys "STechnique" and "SPass".
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>
#include <vector>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SScene;
class SWidget;
class STechnique;

class SMaterial : public SData {
 public:
  // Wraps OGRE's material of that name in the group, created there when the group has none
  // ("BaseWhite" is cloned: OGRE's own stays untouched). Unless `parsing`, the techniques are
  // wrapped at once; the script-compiler listener binds those of parsed materials later.
  // OGRE exceptions pass to the caller.
  SMaterial(SScene* scene, const std::string& group, const std::string& name, const bool& parsing);
  // Unbinds the technique wrappers, then unloads OGRE's material and removes it from its manager.
  ~SMaterial() override;

  SScene* GetScene() const { return scene; }
  std::string GetGroupName() const { return groupName; }
  Ogre::MaterialPtr getOgreMaterialPointer() const { return material; }
  bool GetIgnoreSlicePlane() const { return ignoreSlicePlane; }
  // The widget that renders into this material, or null. A material carries one widget at most:
  // another one while one is set throws OGRE's internal error; null always clears it.
  SWidget* GetAssociatedWidget() const { return associatedWidget; }
  void SetAssociatedWidget(SWidget* widget);
  // Sets the point size of every pass drawn as points and refreshes the generated shaders.
  void SetPointSize(float size);
  // After a material script was parsed: holds OGRE's material of the name now, and the scene's
  // entities that drew the one held so far draw it. Techniques are bound by the caller.
  void _UpdateOgreMaterialPointer();
  // Drops the generated shader techniques and this wrapper's technique wrappers, then wraps the
  // material's techniques again.
  void _BindTechniquesToOgre();

 private:
  // Wraps the techniques that carry no wrapper yet (another scene's wrapper of the same OGRE
  // material keeps its own).
  void wrapTechniques();
  void unbindTechniques();

  SScene* scene;
  std::string groupName;
  Ogre::MaterialPtr material;
  bool ignoreSlicePlane = false;
  SWidget* associatedWidget = nullptr;
  std::vector<std::unique_ptr<STechnique>> techniques;
};

class STechnique : public SData {
 public:
  STechnique(const std::string& name, SMaterial* parent, const std::string& originalScheme)
      : SData(name), parent(parent), originalScheme(originalScheme) {}
  std::string GetOriginalScheme() const { return originalScheme; }
  SMaterial* GetParentMaterial() const { return parent; }
  // Regenerates the engine's shaders of the technique's passes; none are made yet.
  void UpdateGeneratedTech(bool) {}

 private:
  SMaterial* parent;
  std::string originalScheme;
};

class SPass : public SData {
 public:
  explicit SPass(const std::string& name) : SData(name) {}
  bool IsShaderGenerated() const { return false; }
};

// The wrapper an OGRE technique or pass carries, or null.
STechnique* TechniqueWrapperOf(Ogre::Technique* technique);
SPass* PassWrapperOf(Ogre::Pass* pass);

}  // namespace KQ7
