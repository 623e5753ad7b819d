// The per-pass shader builder (see KQ7ShaderGenerator.h); the resolver of the root builds one per
// pass of a technique it converts.
#include "KQ7ShaderGenerator.h"

#include "KQ7Root.h"

namespace KQ7 {

std::list<Ogre::GpuProgramPtr> SShaderGenerator::mGeneratedShaders;

SShaderGenerator::SShaderGenerator(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass, ShaderType type,
                                   bool ignoreSlicePlane)
    : scene(scene), technique(technique), pass(pass), type(type), ignoreSlicePlane(ignoreSlicePlane) {}

void SShaderGenerator::ApplyShader() {
  if (type != SHADER_RTSS || !technique) return;
  if (SRoot* root = SRoot::getSingletonPtr()) root->InvalidateGeneratedMaterial(technique->getParent());
}

}  // namespace KQ7
