// The script-compiler listener that wraps materials while OGRE compiles a material script that a
// scene parses (KQ7::SResourceLoader): the root installs the one loader, the scene's
// ParseResourceScript sets the scene for one parse and syncs the wrappers afterwards.
#pragma once

#include "KQ7Prerequisites.h"

#include <vector>

namespace KQ7 {

class SScene;
class SMaterial;

class SResourceLoader : public Ogre::Singleton<SResourceLoader>, public Ogre::ScriptCompilerListener {
 public:
  SResourceLoader() = default;
  ~SResourceLoader() override = default;

  void SetResourceScene(SScene* scene) { resourceScene = scene; }
  SScene* GetResourceScene() const { return resourceScene; }
  // A material the script declares gets its wrapper in the resource scene: an existing wrapper is
  // collected and OGRE compiles its own material, a new one hands OGRE the material to fill.
  bool handleEvent(Ogre::ScriptCompiler* compiler, Ogre::ScriptCompilerEvent* event, void* returnValue) override;
  // Points the wrappers collected since the last call at what OGRE compiled and binds their
  // techniques, then forgets them.
  void SyncParsedMaterials();
  // A wrapper being deleted leaves the collection, which must never point at it afterwards.
  void ForgetMaterial(SMaterial* material);

 private:
  SScene* resourceScene = nullptr;
  std::vector<SMaterial*> parsedMaterials;
};

}  // namespace KQ7
