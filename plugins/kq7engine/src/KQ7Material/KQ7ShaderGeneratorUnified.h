// The engine's own programs (KQ7::SShaderGeneratorUnified): from the analysis of one pass it writes
// a vertex or a fragment program in OGRE's unified dialect, declares it once per variant name and
// puts it on the pass. The pass wrapper's shader building makes one of each kind per pass.
#pragma once

#include "KQ7ProgramSpecialisation.h"
#include "KQ7ShaderGenerator.h"

namespace KQ7 {

class SShaderGeneratorUnified : public SShaderGenerator {
 public:
  // A fragment program of a pass in a scene is specialised for what that scene draws it with;
  // without a scene it is the general one.
  SShaderGeneratorUnified(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass, ShaderType type,
                          bool ignoreSlicePlane);

  void ComputeShaderCode() override;
  // The material-script reference of the pass to its program, and the program's declarations.
  std::string GetUniformParams() override;
  std::string GetProgram() override;
  // Finds or makes the program of the variant and sets it on the pass with the pass's own values;
  // a program that does not compile leaves the pass without a program of its kind.
  void ApplyShader() override;

  void BuildVertexShader();
  void BuildFragmentShader();
  // The program text written so far.
  std::string GetProgramSource() const { return programStream ? programStream->str() : std::string(); }
  // The name OGRE knows the program by: the variant's, with the specialisation's suffix.
  std::string GetProgramName() const;

 private:
  bool lit() const { return !noLighting; }
  // The size of the fragment program's light arrays and the bound of its light loop.
  int lightSlots() const { return specialisation.LightSlots(lightCount); }
  bool tangentFrame() const { return has(MAP_NORMAL) && lit(); }
  bool needsWitMat() const;
  // The TEXCOORD slot of the world position, of the vertex colour, of the first UV set.
  int worldPositionSlot() const { return tangentFrame() ? 3 : 1; }
  int colourSlot() const { return worldPositionSlot() + 1; }
  int firstUvSlot() const { return worldPositionSlot() + (vertexColour ? 2 : 1); }
  // The units shown projectively that find a TEXCOORD slot after the UV sets, in unit order; a
  // projected unit without a slot samples its UVs.
  std::vector<size_t> projectedUnits() const;
  bool isProjected(size_t unit) const;
  int projectionSlot(size_t nth) const { return firstUvSlot() + static_cast<int>(uvSets.size() + nth); }
  // The sampler of a role in the fragment program, null for a role without one.
  static const char* SamplerOf(ShaderMapType role);
  // The look-up of the map of a role at its unit's coordinates ("texture2D(diffuseMap, oUv0.xy)").
  std::string sample(ShaderMapType role) const;
  void bindDefaults(Ogre::GpuProgramParametersSharedPtr params, bool noSamplers) const;
  void setPassValues(Ogre::GpuProgramParametersSharedPtr params) const;
  void writeHeader();
  void writeFog();
  void writeLightLoop();
  void writeAttenuation();
  void writeReflection();

  ProgramSpecialisation specialisation;
};

}  // namespace KQ7
