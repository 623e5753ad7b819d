// The engine's per-pass shader builder (KQ7::SShaderGenerator) and the list of every program it
// declared, which the root releases. The builder's sub-render states arrive with the engine's
// material subsystem; here the run-time shader variant only refreshes the material.
#pragma once

#include "KQ7Prerequisites.h"

#include <list>

namespace KQ7 {

class SScene;

class SShaderGenerator {
 public:
  enum ShaderType { SHADER_NONE = 0, SHADER_PROGRAM = 1, SHADER_RTSS = 2 };

  SShaderGenerator(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass, ShaderType type,
                   bool ignoreSlicePlane);
  ~SShaderGenerator() = default;
  void ApplyShader();

  static std::list<Ogre::GpuProgramPtr> mGeneratedShaders;

 private:
  SScene* scene;
  Ogre::Technique* technique;
  Ogre::Pass* pass;
  ShaderType type;
  bool ignoreSlicePlane;
};

}  // namespace KQ7
