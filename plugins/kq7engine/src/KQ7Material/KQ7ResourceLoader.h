// The script-compiler listener that wraps materials while OGRE compiles material scripts
// (KQ7::SResourceLoader). Here it is installed and answers nothing yet: the material wrappers and
// their parsing arrive with the engine's material subsystem.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SScene;

class SResourceLoader : public Ogre::Singleton<SResourceLoader>, public Ogre::ScriptCompilerListener {
 public:
  SResourceLoader() = default;
  ~SResourceLoader() override = default;

  void SetResourceScene(SScene* scene) { resourceScene = scene; }
  SScene* GetResourceScene() const { return resourceScene; }
  // Binds the wrappers of the materials parsed since the last call; none are collected yet.
  void SyncParsedMaterials() {}

 private:
  SScene* resourceScene = nullptr;
};

}  // namespace KQ7
