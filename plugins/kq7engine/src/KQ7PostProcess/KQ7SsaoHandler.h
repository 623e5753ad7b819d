// A viewport's screen-space ambient occlusion: KQ7::SSsaoHandler keeps the SSAO compositors on the
// viewport's chain and switches them for the selected method, filter and debug view. Made and
// deleted by KQ7::SViewPort; the engine root calls Reset at its end.
#pragma once

#include <OgreCompositorManager.h>
#include <OgreGpuProgram.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace KQ7 {

class SViewPort;
struct SsaoProgramRow;

class SSsaoHandler : public Ogre::MaterialManager::Listener {
 public:
  // Each holds -1 as well, the handler's mark for a selection not made yet.
  enum SsaoTechnique : int { SSAO_TECHNIQUE_NONE = -1, SSAO_TECHNIQUE_CRYTEK = 0, SSAO_TECHNIQUE_HEMISPHERIC = 1,
                       SSAO_TECHNIQUE_CREASE_SHADING = 2 };
  enum SsaoFilter : int { SSAO_FILTER_NONE = 0, SSAO_FILTER_BOX = 1, SSAO_FILTER_BOX_SMART = 2 };
  enum SsaoDebugMode : int { SSAO_DEBUG_MODE_NONE = 0, SSAO_DEBUG_MODE_DEPTH = 1, SSAO_DEBUG_MODE_NORMAL = 2,
                       SSAO_DEBUG_MODE_POSITION = 3, SSAO_DEBUG_MODE_SSAO_ONLY = 4 };

  struct SsaoTechniqueParameter {
    std::string text;
    float minimum;
    float maximum;
    float value;
  };
  using SsaoParameters = std::map<std::string, SsaoTechniqueParameter>;

  explicit SSsaoHandler(SViewPort* viewport);
  ~SSsaoHandler() override;

  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  bool GetEnable() const { return enabled; }
  bool GetSupported() const { return supported; }
  bool GetGBufferAvailable() const { return gbufferAvailable; }
  SsaoTechnique GetTechnique() const { return technique; }
  SsaoFilter GetFilter() const { return filter; }
  SsaoDebugMode GetDebugMode() const { return debugMode; }
  SViewPort* GetViewport() const { return viewport; }
  void SetEnable(bool on);
  void SetTechnique(SsaoTechnique value);
  void SetFilter(const SsaoFilter& value);
  void SetDebugMode(const SsaoDebugMode& value);
  static int GetGBufferLayout(const SsaoTechnique& value);

  SsaoParameters GetTechniqueParameters(const SsaoTechnique& value) const;
  float GetTechniqueParameterValue(const SsaoTechnique& value, const std::string& name) const;
  void SetTechniqueParameterValue(const SsaoTechnique& value, const std::string& name, const float& parameter);
  void SetTechniqueParameters(const SsaoTechnique& value, const SsaoParameters& given);

  // The program of that name in "KQ7/Internal", made in the render system's language when absent.
  Ogre::GpuProgramPtr createGpuProgram(const std::string& name, const bool& fragment, const std::string& source);

  // Forgets the shared resources and parameter tables: the next handler makes them again.
  static void Reset();
  static bool IsCompositorCreated() { return compositorCreated; }

  // Where a switch that the stereo output does not take goes; tests record the switches here.
  using ChainSwitch = std::function<void(Ogre::Viewport*, const std::string&, bool)>;
  static void SetChainSwitch(ChainSwitch replacement);

 private:
  void CreateCompositors();
  void appendChain();
  void switchCompositor(const std::string& name, bool on);
  void switchTechnique(int value, bool on);
  void switchFilter(int value, bool on);
  void switchDebugMode(int value, bool on);
  Ogre::Pass* parameterPass(const SsaoTechnique& value, const char* source) const;
  const SsaoParameters& storedParameters(const SsaoTechnique& value, const char* source) const;

  void GenerateRenderQuadVertexShader();
  void GenerateSsaoCompositor();
  void GenerateNormalPositionCompositor();
  void generateQuadCompositor(const SsaoProgramRow& row);
  // The rows a method's table starts from, its material's name and the handler's reference to it.
  static SsaoParameters DefaultTechniqueParameters(SsaoTechnique value);
  static std::string methodMaterialName(SsaoTechnique value);
  Ogre::MaterialPtr& methodMaterial(SsaoTechnique value);
  void registerParameters(SsaoTechnique value, const SsaoParameters& table);
  Ogre::GpuProgramPtr generateFragmentProgram(const SsaoProgramRow& row);
  Ogre::MaterialPtr makeMaterial(const std::string& name);
  // Removes what the creation made after the given counts of compositors, materials, programs.
  void removeCreatedFrom(size_t compositors, size_t materials, size_t made);

  bool enabled = false;
  bool supported = false;
  SViewPort* viewport;
  std::string viewportScheme;
  Ogre::CompositorManager* compositorManager = nullptr;
  Ogre::MaterialManager* materialManager = nullptr;
  Ogre::GpuProgramManager* gpuProgramManager = nullptr;
  Ogre::CompositorInstance* inputInstance = nullptr;
  Ogre::CompositorInstance* gbufferInstance = nullptr;
  Ogre::MaterialPtr gbufferSolid, gbufferAlphaRejection, gbufferTransparent;
  Ogre::MaterialPtr crytekMaterial, hemisphericMaterial, creaseShadingMaterial;
  // The generated programs, by name, kept alive as long as the handler.
  std::map<std::string, Ogre::GpuProgramPtr> programs;
  int gbufferLayout = -1;
  SsaoTechnique technique = SSAO_TECHNIQUE_CRYTEK;
  SsaoFilter filter = SSAO_FILTER_BOX;
  SsaoDebugMode debugMode = SSAO_DEBUG_MODE_NONE;
  bool gbufferAvailable = true;
  // What this handler's one-time creation made, so that a failure takes it all back.
  std::vector<std::string> createdCompositors, createdMaterials, createdPrograms;

  static bool compositorCreated;
  // Kept for the process beside the created flag: a failed creation is not tried again, and a
  // failed layout-2 generation is known to every later handler.
  static bool creationFailed;
  static bool layout2Available;
  static std::map<SsaoTechnique, SsaoParameters> ssaoTechniquesParameters;
  static ChainSwitch chainSwitch;
};

}  // namespace KQ7
