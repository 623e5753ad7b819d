// The engine's per-pass shader analysis (KQ7::SShaderGenerator): what a pass's lighting, vertex
// colours, alpha rejection and texture units ask of a shader, as a feature mask, per-unit lists and
// a variant name; and the list of every program the engine declared, which the root releases. The
// pass wrapper's shader building and the root's technique resolver make one per pass.
#pragma once

#include "KQ7Prerequisites.h"

#include <list>
#include <memory>
#include <sstream>
#include <vector>

namespace KQ7 {

class SScene;

class SShaderGenerator {
 public:
  enum ShaderType { SHADER_VERTEX = 0, SHADER_FRAGMENT = 1, SHADER_RTSS = 2 };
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
  // The feature bit of a reflection map whose texture name says Fresnel.
  static const Ogre::uint32 FEATURE_FRESNEL = 0x200;

  // Runs the analysis; `ignoreSlicePlane` says no slice plane applies to the pass.
  SShaderGenerator(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass, ShaderType type,
                   bool ignoreSlicePlane);
  SShaderGenerator();
  ~SShaderGenerator() = default;

  void ComputePass();
  virtual void ComputeShaderCode() {}
  virtual std::string GetUniformParams() { return ""; }
  virtual std::string GetProgram() { return ""; }
  // Kind 2 has OGRE's shader generator rebuild the material; the program kinds do nothing here.
  virtual void ApplyShader();

  std::string GetShaderName() const { return shaderName; }
  Ogre::uint32 GetConfig() const { return config; }
  bool IsUvAnimated(unsigned int uvSet) const;
  bool IsAlphaRejected() const { return alphaRejected; }

  static std::list<Ogre::GpuProgramPtr> mGeneratedShaders;

 protected:
  bool has(Ogre::uint32 bit) const { return (config & bit) != 0; }
  // The index in the unit lists of the first unit of a role, -1 without one.
  int unitOfRole(ShaderMapType role) const;

  ShaderType type = SHADER_VERTEX;
  Ogre::Pass* pass = nullptr;
  Ogre::Technique* technique = nullptr;
  SScene* scene = nullptr;
  Ogre::uint32 config = 0;
  std::string shaderName;
  std::vector<ShaderMapType> roles;
  std::vector<unsigned int> uvs;
  std::vector<unsigned int> uvSets;
  std::vector<bool> animated;
  std::vector<bool> cubes;
  std::vector<bool> cubeSets;
  // Per unit: shown projectively through its frustum (a mirror's camera) rather than by its UVs.
  std::vector<bool> projectives;
  // The program text, made on its first write: most passes find their variant declared already.
  std::stringstream& programText();
  std::unique_ptr<std::stringstream> programStream;
  std::string lastUniformParams;
  std::string lastProgram;
  float reflectionFactor = 1.0f;
  bool noLighting = false;
  bool vertexColour = false;
  bool ignoreSlicePlane = false;
  bool alphaRejected = false;
  int lightCount = 6;

 private:
  // The role a unit takes: its own while no earlier unit took it, else diffuse-like.
  ShaderMapType assignRole(Ogre::TextureUnitState* unit);
  void computeFragment(std::string& name);
  void computeVertex(std::string& name);
  // Fills OGRE's shader generator's render state of the pass.
  void computeRuntimeShaderState();
  void collectUvSets();
  // Records whether each unit is projected and names the variant after the projected units.
  void collectProjectives(const Ogre::Pass::TextureUnitStates& units, std::string& name);
};

}  // namespace KQ7
