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
  // The role of a pass's texture unit, one bit each (512 is no role); see SPass::GetTextureUnitType.
  enum ShaderMapType {
    MAP_OTHER = 1,
    MAP_AMBIENT = 2,
    MAP_DIFFUSE = 4,
    MAP_BUMP = 8,
    MAP_NORMAL = 16,
    MAP_SPECULAR = 32,
    MAP_SHININESS = 64,
    MAP_EMISSIVE = 128,
    MAP_REFLECTION = 256,
    MAP_REFMASK = 1024,
    MAP_OPACITY = 2048,
    MAP_ROUGHNESS = 4096,
  };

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
