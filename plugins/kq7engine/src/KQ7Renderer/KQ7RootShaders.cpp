// The root's share of OGRE's run-time shader system: start and stop, the technique resolver, the
// operations that drop or rebuild generated techniques, and the global shader parameters (slice
// plane, camera values). See KQ7Root.h and KQ7RootShaders.h.
#include "KQ7RootShaders.h"

#include "KQ7Scene.h"

#include "KQ7Material.h"
#include "KQ7RTShaderExtensions.h"
#include "KQ7Root.h"
#include "KQ7ShaderGenerator.h"
#include "OgreBridge.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The scheme a technique was made for: its engine wrapper's, else its own.
std::string originalScheme(Ogre::Technique* technique) {
  // The technique's own name can't be relied on, since handleSchemeNotFound renames techniques to
  // the scheme that was asked for; the wrapper keeps the first name.
  STechnique* wrapper = TechniqueWrapperOf(technique);
  return wrapper ? wrapper->GetOriginalScheme() : technique->getSchemeName();
}

// True when a pass brings both programs, this hardware supports them, and the engine's generator
// didn't write them. A pass without a wrapper counts as hand-written. The presence test comes
// first because the next line dereferences both programs.
bool passUsableAsIs(Ogre::Pass* pass) {
  if (!pass->hasVertexProgram() || !pass->hasFragmentProgram()) return false;
  if (!pass->getVertexProgram()->isSupported() || !pass->getFragmentProgram()->isSupported()) return false;
  SPass* wrapper = PassWrapperOf(pass);
  return !wrapper || !wrapper->IsShaderGenerated();
}

// A pass that lights once per light becomes one pass for up to three lights.
void prepareForGeneration(Ogre::Pass* pass) {
  // Ambient passes and passes that don't iterate per light stay as they are.
  if (pass->getIlluminationStage() == Ogre::IS_AMBIENT) return;
  if (pass->getIlluminationStage() != Ogre::IS_PER_LIGHT && !pass->getIteratePerLight()) return;
  // The merged pass may no longer rely on an earlier pass for depth, so it tests and writes depth
  // itself.
  pass->setDepthCheckEnabled(true);
  pass->setDepthWriteEnabled(true);
  pass->setIlluminationStage(Ogre::IS_UNKNOWN);
  // An empty name removes the program, leaving the pass free for a generated one.
  pass->setVertexProgram("", true);
  pass->setFragmentProgram("", true);
  pass->setMaxSimultaneousLights(3);
  // With iteration off, an object lit by three lights is drawn once by this pass instead of three
  // times.
  pass->setIteratePerLight(false, true, Ogre::Light::LT_POINT);
}

// Whether a scene's shadow manager knows the pass as one of its shadow materials'.
bool isShadowPass(SRoot& root, Ogre::Pass* pass) {
  // Asks the scenes in turn and stops at the first match; a scene without a shadow manager is
  // skipped.
  const auto scenes = root.GetSceneList();
  for (const auto& entry : scenes) {
    SShadowManager* shadows = entry.second->GetShadowManager();
    if (shadows && shadows->IsShadowMaterialPass(pass)) return true;
  }
  return false;
}

// A shadow manager's passes, set aside while the run-time shader system builds a technique: given
// every pass, it would write programs of its own into them. They go back at the end of the source
// technique when this goes, and at the end of the generated technique when asked.
class ShadowPassesAside {
 public:
  // The copies live in a technique that has the same parent material but is not in that material's
  // list, so the generator doesn't meet them.
  ShadowPassesAside(SRoot& root, Ogre::Technique* source) : source(source), held(source->getParent()) {
    // The list is copied because removePass changes the original during the loop.
    const Ogre::Technique::Passes passes = source->getPasses();
    for (Ogre::Pass* pass : passes) {
      if (!isShadowPass(root, pass)) continue;
      *held.createPass() = *pass;
      // The index is read at the moment of removal, as OGRE renumbers the passes that follow: with
      // shadow passes at 1 and 2, removing the first moves the second to 1.
      source->removePass(pass->getIndex());
    }
  }
  // Runs on every way out of the resolver, including early returns and exceptions. The shadow
  // passes return behind the others: passes A, S, B come back as A, B, S.
  ~ShadowPassesAside() { appendTo(source); }
  ShadowPassesAside(const ShadowPassesAside&) = delete;
  ShadowPassesAside& operator=(const ShadowPassesAside&) = delete;
  // Appends copies and keeps the held ones, so the generated technique and the source can both
  // receive them. Null is ignored.
  void appendTo(Ogre::Technique* technique) {
    if (!technique) return;
    for (Ogre::Pass* pass : held.getPasses()) *technique->createPass() = *pass;
  }

 private:
  Ogre::Technique* source;
  Ogre::Technique held;
};

}  // namespace

// Called from InitRenderer before the scripts are parsed. If OGRE's generator can't start,
// shaderGenerator is not set here; the methods below test it before use.
bool SRoot::initialiseRTShaderSystem() {
  if (!Ogre::RTShader::ShaderGenerator::initialize()) return true;
  shaderGenerator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  // Made with OGRE_NEW and kept in shaderFactories, because destroyRTShaderSystem has to release
  // them with OGRE_DELETE after the generator is gone.
  shaderFactories = {OGRE_NEW FFPClipPLaneFactory(), OGRE_NEW AdvancedCookTorranceLightingFactory(),
                     OGRE_NEW SImageBasedLightingFactory(), OGRE_NEW STwoSidedLightingFactory(),
                     OGRE_NEW SEngineTexturingFactory()};
  for (Ogre::RTShader::SubRenderStateFactory* factory : shaderFactories) shaderGenerator->addSubRenderStateFactory(factory);
  if (!techniqueResolver) {
    techniqueResolver = new ShaderGeneratorTechniqueResolverListener();
    Ogre::MaterialManager::getSingleton().addListener(techniqueResolver);
  }
  // An empty scene that gives the generator a scene manager before any SScene exists. The box and
  // the depth of 0 keep its spatial tree minimal; setOption takes their addresses.
  shaderDummyScene = ogreRoot->createSceneManager(OgreBridge::DefaultSceneManagerType(), "DummyScene");
  const Ogre::AxisAlignedBox box(-1, -1, -1, 1, 1, 1);
  const int depth = 0;
  shaderDummyScene->setOption("Size", &box);
  shaderDummyScene->setOption("Depth", &depth);
  for (Ogre::uint8 group : {Ogre::uint8(25), Ogre::uint8(75), Ogre::uint8(50)}) {
    shaderDummyScene->getRenderQueue()->getQueueGroup(group)->setShadowsEnabled(false);
  }
  shaderGenerator->addSceneManager(shaderDummyScene);
  const std::string& scheme = OgreBridge::ShaderGeneratorScheme();
  Ogre::RTShader::RenderState* state = shaderGenerator->getRenderState(scheme);
  // The scheme's shared state is emptied before the lighting template is added; in the other order
  // the reset would drop the template. Invalidating afterwards makes techniques of the scheme pick
  // up the new state.
  OgreBridge::SetNoLights(*state);
  OgreBridge::ResetRenderState(*state);
  state->addTemplateSubRenderState(shaderGenerator->createSubRenderState(OgreBridge::PerVertexLightingType()));
  shaderGenerator->invalidateScheme(scheme);
  // From here on, a material without a technique for this scheme leads OGRE to call
  // handleSchemeNotFound, so the resolver has to be registered by now.
  Ogre::MaterialManager::getSingleton().setActiveScheme(scheme);
  return true;
}

// Undoes the start in dependency order. The default scheme comes back first, so that no lookup
// asks for generated techniques while the resolver is going away. Each pointer is tested and then
// cleared, so the method also copes with a start that never happened. While the dummy scene
// exists, ogreRoot must still be alive.
void SRoot::destroyRTShaderSystem() {
  if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr()) {
    materials->setActiveScheme(OgreBridge::DefaultScheme());
  }
  if (shaderDummyScene) {
    // The generator must forget the scene manager before it is destroyed, or it would keep a
    // dangling pointer.
    if (shaderGenerator) shaderGenerator->removeSceneManager(shaderDummyScene);
    ogreRoot->destroySceneManager(shaderDummyScene);
    shaderDummyScene = nullptr;
  }
  if (techniqueResolver) {
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr()) {
      materials->removeListener(techniqueResolver);
    }
    delete techniqueResolver;
    techniqueResolver = nullptr;
  }
  if (shaderGenerator) {
    // Goes before the factories, since its render states hold objects that those factories made.
    Ogre::RTShader::ShaderGenerator::destroy();
    shaderGenerator = nullptr;
  }
  for (Ogre::RTShader::SubRenderStateFactory* factory : shaderFactories) {
    factory->destroyAllInstances();
    OGRE_DELETE factory;
  }
  shaderFactories.clear();
}

// Deletes the generated techniques outright; the next lookup for the scheme goes through the
// resolver and builds them anew. Null materials are ignored, as is a call without a generator.
void SRoot::RemoveGeneratedMaterial(Ogre::Material* material) {
  if (material && shaderGenerator) shaderGenerator->removeAllShaderBasedTechniques(material->getName(), material->getGroup());
}

// Milder than RemoveGeneratedMaterial: the techniques stay registered but are marked out of date,
// and the generator rebuilds them when it next validates the material.
void SRoot::InvalidateGeneratedMaterial(Ogre::Material* material) {
  if (material && shaderGenerator) {
    shaderGenerator->invalidateMaterial(OgreBridge::ShaderGeneratorScheme(), material->getName(), material->getGroup());
  }
}

// Goes through every material OGRE holds, so it is costly and meant for changes that affect the
// generated code itself, such as switching the slice plane.
void SRoot::RebuildAllShaders() {
  const std::string& generated = OgreBridge::ShaderGeneratorScheme();
  auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) {
    Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(it.getNext());
    if (shaderGenerator) shaderGenerator->removeAllShaderBasedTechniques(material->getName(), material->getGroup());
    // Copied after the removal above, so the list holds no deleted technique and stays valid while
    // wrappers rebuild.
    const Ogre::Material::Techniques techniques = material->getTechniques();
    for (Ogre::Technique* technique : techniques) {
      const std::string& scheme = technique->getSchemeName();
      // The engine's own materials keep their shaders, whether the marker is in the scheme or in
      // the group name.
      if (contains(scheme, "KQ7/Internal") || contains(material->getGroup(), "KQ7/Internal")) continue;
      if (scheme != generated && scheme != "KQ7_LEGACY" && scheme != "Default" && scheme != "default" &&
          scheme != "basic_mat") {
        continue;
      }
      STechnique* wrapper = TechniqueWrapperOf(technique);
      if (!wrapper) continue;
      // The resolver may have renamed the technique to the generated scheme; the original name is
      // restored before the wrapper rebuilds from it.
      technique->setSchemeName(wrapper->GetOriginalScheme());
      wrapper->UpdateGeneratedTech(true);
    }
  }
}

// The plane is always remembered but sent to the shaders only while slicing is on, so it can be
// set first and enabled later. Moving it changes a constant and needs no rebuild.
void SRoot::SetSlicePlane(Ogre::Vector4 plane) {
  slicePlane = plane;
  if (slicePlaneParams && slicePlaneEnabled) slicePlaneParams->setNamedConstant("slicePlane", plane);
}

void SRoot::SetSlicePlaneState(bool state) {
  // Before InitRenderer has made the shared parameters the request is dropped, not stored.
  if (!slicePlaneParams || state == slicePlaneEnabled) return;
  // Stored before the rebuild, because generation asks the root for this state to decide whether a
  // material ignores the plane.
  slicePlaneEnabled = state;
  slicePlaneParams->setNamedConstant("slicePlane", state ? slicePlane : Ogre::Vector4::ZERO);
  RebuildAllShaders();
}

// Both clip distances enter divisions: farClip must not be zero or equal to nearClip. Before
// InitRenderer the call has no effect.
void SRoot::SetProgramCameraParameter(float fovY, float nearClip, float farClip, float focal) {
  if (!cameraParams) return;
  const float d = farClip - nearClip;
  Ogre::Vector4 projection;
  if (!ogreRenderSystem || !ogreRenderSystem->isReverseDepthBufferEnabled()) {
    // With near 1 and far 101, d is 100 and the pair is (1.01, -0.01). For a distance z given as a
    // fraction of far, x + y / z is 0 at the near plane and 1 at the far plane.
    projection = Ogre::Vector4(farClip / d, (-farClip * nearClip) / d / farClip, 0, 0);
  } else {
    // The reversed buffer swaps the ends: the same distances give (-0.01, 0.01), hence 1 at the
    // near plane and 0 at the far plane.
    projection = Ogre::Vector4(-nearClip / d, (nearClip * farClip) / d / farClip, 0, 0);
  }
  cameraParams->setNamedConstant("cameraProjection", projection);
  cameraParams->setNamedConstant("cameraParams", Ogre::Vector4(nearClip, farClip, focal, fovY));
}

// OGRE calls this when a material has no technique for the active scheme. It picks a source
// technique, hands it back under the requested name if its own programs will do, and otherwise
// generates a new technique from it. Null means no technique was produced here.
Ogre::Technique* ShaderGeneratorTechniqueResolverListener::handleSchemeNotFound(unsigned short,
                                                                                const Ogre::String& schemeName,
                                                                                Ogre::Material* material,
                                                                                unsigned short,
                                                                                const Ogre::Renderable*) {
  SRoot* root = SRoot::getSingletonPtr();
  Ogre::RTShader::ShaderGenerator* generator = root ? root->GetShaderGenerator() : nullptr;
  if (!generator || !material) return nullptr;
  const Ogre::Material::Techniques techniques = material->getTechniques();
  Ogre::Technique* source = nullptr;
  // Stays true while the source may be used as it is; a source picked by scheme name in the last
  // search can only feed generation.
  bool check = true;
  for (Ogre::Technique* technique : techniques) {
    const std::string original = originalScheme(technique);
    if (original == schemeName) {
      technique->setSchemeName(original);
      source = technique;
      break;
    }
  }
  if (!source) {
    const Ogre::Material::Techniques supported = material->getSupportedTechniques();
    // Second choice: the first technique the hardware supports, whatever its scheme.
    if (!supported.empty() && supported.front()) source = supported.front();
  }
  if (!source) {
    check = false;
    for (Ogre::Technique* technique : techniques) {
      const std::string& scheme = technique->getSchemeName();
      if (scheme == OgreBridge::DefaultScheme() || scheme == "basic_mat" || scheme == "KQ7_LEGACY") {
        source = technique;
        break;
      }
    }
  }
  if (!source) return nullptr;

  const Ogre::Technique::Passes passes = source->getPasses();
  if (check) {
    bool usable = true;
    for (Ogre::Pass* pass : passes) usable = usable && passUsableAsIs(pass);
    if (usable) {
      // Renaming and recompiling enters the technique under the requested scheme, so later lookups
      // find it without coming here.
      source->setSchemeName(schemeName);
      material->compile(true);
      return source;
    }
  }
  // Lives until the function returns, so the source has its shadow passes back whichever return is
  // taken.
  ShadowPassesAside shadowPasses(*root, source);
  // Read again because the earlier list still points at the shadow passes just removed.
  const Ogre::Technique::Passes generatedFrom = source->getPasses();
  for (Ogre::Pass* pass : generatedFrom) prepareForGeneration(pass);

  const std::string sourceScheme = source->getSchemeName();
  // The first attempt, with true, also converts passes that have programs of their own. Only if it
  // fails is "basic_mat" tried, for fixed-function passes alone.
  if (!generator->createShaderBasedTechnique(*material, sourceScheme, schemeName, true) &&
      !generator->createShaderBasedTechnique(*material, "basic_mat", schemeName, false)) {
    Ogre::LogManager::getSingleton().logMessage("Material scheme conversion failed from " + sourceScheme + " to " +
                                                    schemeName + " on material : " + material->getName(),
                                                Ogre::LML_NORMAL);
    return nullptr;
  }
  STechnique* wrapper = TechniqueWrapperOf(source);
  SScene* scene = nullptr;
  // Without an engine material there is nothing to ask, so the plane is ignored; otherwise the
  // material's own setting or a switched-off plane decides.
  bool ignoreSlicePlane = true;
  if (wrapper && wrapper->GetParentMaterial()) {
    scene = wrapper->GetParentMaterial()->GetScene();
    ignoreSlicePlane = wrapper->GetParentMaterial()->GetIgnoreSlicePlane() || !root->GetSlicePlaneState();
  }
  // Has to precede validateMaterial, which builds the programs from the render states as they are
  // by then.
  for (Ogre::Pass* pass : generatedFrom) {
    SShaderGenerator builder(scene, source, pass, SShaderGenerator::SHADER_RTSS, ignoreSlicePlane);
    builder.ApplyShader();
  }
  try {
    generator->validateMaterial(schemeName, material->getName(), material->getGroup());
    if (material->getLoadingState() == Ogre::Resource::LOADSTATE_UNLOADED) material->compile(true);
  } catch (const Ogre::Exception&) {
    // If building fails, the object is drawn with the default white material instead of stopping
    // the frame.
    Ogre::MaterialPtr fallback = Ogre::MaterialManager::getSingleton().getByName("BaseWhite", Ogre::RGN_INTERNAL);
    return fallback ? fallback->getBestTechnique(0) : nullptr;
  }
  const Ogre::Material::Techniques now = material->getTechniques();
  for (Ogre::Technique* technique : now) {
    ww->MMechostr(16, ">>>> Material %s technique scheme name : %s > %s\n", material->getName().c_str(),
                  schemeName.c_str(), technique->getSchemeName().c_str());
  }
  for (Ogre::Technique* technique : now) {
    if (technique->getSchemeName() != schemeName) continue;
    // When the result is the source itself, the destructor alone restores the passes; appending
    // here too would leave each of them in it twice.
    if (technique != source) shadowPasses.appendTo(technique);
    return technique;
  }
  return nullptr;
}

// OGRE splits a technique into passes per lighting stage for some shadow techniques, and these new
// passes need generated programs too. True tells OGRE the event was handled; schemes the generator
// doesn't know return false.
bool ShaderGeneratorTechniqueResolverListener::afterIlluminationPassesCreated(Ogre::Technique* technique) {
  Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (generator && generator->hasRenderState(technique->getSchemeName())) {
    Ogre::Material* material = technique->getParent();
    generator->validateMaterialIlluminationPasses(technique->getSchemeName(), material->getName(), material->getGroup());
    return true;
  }
  return false;
}

// Counterpart of the method above: the generator drops what it holds for the split passes while
// they still exist, so that it keeps no pointers to destroyed ones.
bool ShaderGeneratorTechniqueResolverListener::beforeIlluminationPassesCleared(Ogre::Technique* technique) {
  Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (generator && generator->hasRenderState(technique->getSchemeName())) {
    Ogre::Material* material = technique->getParent();
    generator->invalidateMaterialIlluminationPasses(technique->getSchemeName(), material->getName(),
                                                    material->getGroup());
    return true;
  }
  return false;
}

}  // namespace KQ7
