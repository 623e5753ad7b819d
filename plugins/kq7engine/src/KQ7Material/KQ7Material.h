// What the root's technique resolver reads of the engine's material, technique and pass wrappers
// (KQ7::SMaterial, KQ7::STechnique, KQ7::SPass). OGRE techniques and passes carry their wrapper
// under the user keys "STechnique" and "SPass"; the wrappers themselves arrive with the engine's
// material subsystem, so no OGRE object carries one yet.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SScene;
class SWidget;

class SMaterial : public SData {
 public:
  explicit SMaterial(const std::string& name) : SData(name) {}
  SScene* GetScene() const { return scene; }
  bool GetIgnoreSlicePlane() const { return ignoreSlicePlane; }
  SWidget* GetAssociatedWidget() const { return nullptr; }

 private:
  SScene* scene = nullptr;
  bool ignoreSlicePlane = false;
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
