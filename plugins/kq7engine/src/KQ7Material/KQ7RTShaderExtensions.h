// The engine's sub-render states for OGRE's shader generator and their factories: the slice plane
// (KQ7::FFPClipPLane), the Cook-Torrance lighting (KQ7::AdvancedCookTorranceLighting), the light of
// an environment cube (KQ7::SImageBasedLighting), the lighting of back faces
// (KQ7::STwoSidedLighting) and the texturing that leaves lighting maps out of
// the colour (KQ7::SEngineTexturing). The root registers the factories when it starts the run-time
// shader system; the shader set-up of a pass (KQ7ShaderGenerator.cpp) adds the states.
#pragma once

#include "KQ7Prerequisites.h"

#include <RTShaderSystem/OgreShaderFFPTexturing.h>

#include <map>
#include <set>

namespace KQ7 {

extern const Ogre::String SRS_CLIP_PLANE;
extern const Ogre::String SRS_ADV_COOK_TORRANCE_LIGHTING;
extern const Ogre::String SRS_ENGINE_TEXTURING;
extern const Ogre::String SRS_IMAGE_BASED_LIGHTING;
extern const Ogre::String SRS_TWO_SIDED_LIGHTING;

// Drops fragments on the positive side of the root's slice plane, read at every parameter update
// so that a new plane needs no rebuild. Only passes of engine materials that heed the plane get it.
class FFPClipPLane : public Ogre::RTShader::SubRenderState {
 public:
  const Ogre::String& getType() const override { return SRS_CLIP_PLANE; }
  int getExecutionOrder() const override { return 1000; }
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}
  void updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                               const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights) override;
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* destinationPass) override;

 protected:
  bool resolveParameters(Ogre::RTShader::ProgramSet* programSet) override;
  bool resolveDependencies(Ogre::RTShader::ProgramSet* programSet) override;
  bool addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) override;

 private:
  Ogre::RTShader::UniformParameterPtr worldMatrix;
  Ogre::RTShader::UniformParameterPtr slicePlane;
  Ogre::RTShader::ParameterPtr objectPosition;
  Ogre::RTShader::ParameterPtr worldPositionOut;
  Ogre::RTShader::ParameterPtr worldPositionIn;
};

class FFPClipPLaneFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  const Ogre::String& getType() const override { return SRS_CLIP_PLANE; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

// Physically based lighting of a pass with the metal-roughness model (engine library
// "SGXLib_CookTorrance"): it takes the place of OGRE's lighting stage. The roughness and metal come
// from the green and blue channels of a metal-roughness map ("texture"), or from the red and green
// of the pass's specular colour without one; "occlusion" lets the map's red darken the ambient.
class AdvancedCookTorranceLighting : public Ogre::RTShader::SubRenderState {
 public:
  const Ogre::String& getType() const override { return SRS_ADV_COOK_TORRANCE_LIGHTING; }
  int getExecutionOrder() const override;
  void copyFrom(const Ogre::RTShader::SubRenderState& other) override;
  bool createCpuSubPrograms(Ogre::RTShader::ProgramSet* programSet) override;
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* destinationPass) override;
  bool setParameter(const Ogre::String& name, const Ogre::String& value) override;
  void updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                               const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights) override;

  const Ogre::String& GetMetalRoughnessMap() const { return metalRoughnessMap; }
  bool GetOcclusion() const { return occlusion; }
  int GetLightCount() const { return lightCount; }
  Ogre::uint8 GetMetalRoughnessSampler() const { return metalRoughnessSampler; }
  Ogre::int8 GetAreaLightSampler() const { return areaLightSampler; }

 private:
  Ogre::String metalRoughnessMap;
  bool occlusion = false;
  int lightCount = 0;
  Ogre::uint8 metalRoughnessSampler = 0;
  // OGRE 1.12 has no area lights, so no look-up texture is ever added.
  Ogre::int8 areaLightSampler = -1;
  // 1.12 binds a light array's auto constant for no light at all; the pass's parameters are bound
  // again for the light count, once for each parameter set.
  std::vector<Ogre::RTShader::UniformParameterPtr> lightArrays;
  const Ogre::GpuProgramParameters* boundParameters = nullptr;
};

class AdvancedCookTorranceLightingFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  const Ogre::String& getType() const override { return SRS_ADV_COOK_TORRANCE_LIGHTING; }
  // "lighting_stage metal_roughness [texture <file>]" in a pass's rtshader_system block.
  Ogre::RTShader::SubRenderState* createInstance(Ogre::ScriptCompiler* compiler, Ogre::PropertyAbstractNode* prop,
                                                 Ogre::Pass* pass, Ogre::RTShader::SGScriptTranslator* translator) override;
  void writeInstance(Ogre::MaterialSerializer* serializer, Ogre::RTShader::SubRenderState* state,
                     Ogre::Pass* sourcePass, Ogre::Pass* destinationPass) override;

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

// Light from an environment cube ("texture") on top of the metal-roughness lighting: the cube is
// sampled along the reflected view at a level chosen by roughness, weighted by an analytic
// environment BRDF and by "luminance". A pass without that lighting gets nothing from it.
class SImageBasedLighting : public Ogre::RTShader::SubRenderState {
 public:
  const Ogre::String& getType() const override { return SRS_IMAGE_BASED_LIGHTING; }
  int getExecutionOrder() const override;
  void copyFrom(const Ogre::RTShader::SubRenderState& other) override;
  bool createCpuSubPrograms(Ogre::RTShader::ProgramSet* programSet) override;
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* destinationPass) override;
  bool setParameter(const Ogre::String& name, const Ogre::String& value) override;

  const Ogre::String& GetEnvironmentMap() const { return environmentMap; }
  float GetLuminance() const { return luminance; }

 private:
  Ogre::String environmentMap;
  float luminance = 1.0f;
  Ogre::uint8 environmentSampler = 0;
};

class SImageBasedLightingFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  const Ogre::String& getType() const override { return SRS_IMAGE_BASED_LIGHTING; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

// Lighting for both sides of a pass drawn without culling: on a vertex whose normal faces away
// from the viewer, the normal handed to the lighting is turned round, so that a back face is lit
// as its front would be. 1.12's per-pixel lighting reads the normal from the vertex program's
// output, which is the last place it can be changed.
class STwoSidedLighting : public Ogre::RTShader::SubRenderState {
 public:
  const Ogre::String& getType() const override { return SRS_TWO_SIDED_LIGHTING; }
  int getExecutionOrder() const override;
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}
  bool createCpuSubPrograms(Ogre::RTShader::ProgramSet* programSet) override;
};

class STwoSidedLightingFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  const Ogre::String& getType() const override { return SRS_TWO_SIDED_LIGHTING; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

// OGRE's texturing stage without the units that only feed lighting (normal, shininess, reflection
// mask and roughness maps), so that they never tint the colour of the generated pass, and with the
// reflection added to the lit colour, as the engine's own programs do, where OGRE's layer would
// multiply it; the source pass, which scripts see and export, keeps its units as they are.
class SEngineTexturing : public Ogre::RTShader::FFPTexturing {
 public:
  const Ogre::String& getType() const override { return SRS_ENGINE_TEXTURING; }
  void copyFrom(const Ogre::RTShader::SubRenderState& other) override;
  // Leaves the source pass's unit at `index` out of the colour layers.
  void SkipUnit(unsigned short index) { skipped.insert(index); }
  // Adds the colour of the source pass's unit at `index`, times `factor`, to what the layers before
  // it made; the alpha stays theirs.
  void AddUnit(unsigned short index, float factor) { added[index] = factor; }

 protected:
  bool isProcessingNeeded(Ogre::TextureUnitState* unit) override;
  void addPSBlendInvocations(Ogre::RTShader::Function* psMain, Ogre::RTShader::ParameterPtr arg1,
                             Ogre::RTShader::ParameterPtr arg2, Ogre::RTShader::ParameterPtr texel, int samplerIndex,
                             const Ogre::LayerBlendModeEx& blendMode, const int groupOrder,
                             Ogre::RTShader::Operand::OpMask targetChannels) override;

 private:
  std::set<unsigned short> skipped;
  std::map<unsigned short, float> added;
};

class SEngineTexturingFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  const Ogre::String& getType() const override { return SRS_ENGINE_TEXTURING; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

}  // namespace KQ7
