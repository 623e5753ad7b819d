// The shadow-map techniques (see KQ7ShadowMaps.h).
#include "KQ7ShadowMaps.h"

#include <algorithm>

#include "KQ7CSMGpuConstants.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ShadowCameraSetups.h"

namespace KQ7 {

namespace {

// The last values of a row decide where the alpha texture goes: true and 1 here mean one unit
// after the shadow textures plus one, so unit 3 + 1 = 4 with three textures. The fields are filled
// by position, so their order has to match ShadowMapRow.
const ShadowMapRow CSM_ROW = {"CSM", SShadowManager::SHADOW_CSM, "[SShadowCSM] is supported!",
                              "[SShadowCSM] is not supported!", "CSM/PASS", "KQ7/CSM/ShadowCaster",
                              "KQ7/CSM/ShadowCaster/Alpha",
                              {"KQ7/CSM/ShadowReceiver2", "KQ7/CSM/ShadowReceiver3", "KQ7/CSM/ShadowReceiver"},
                              true, 1, true, false, SShadowMap::configureCSM, nullptr};
// Indexed by the number of maps in use minus one, so the entries must stay in rising order and
// number MAX_MAPS_IN_USE. In each entry the alpha-tested fragment program comes before the basic
// one.
const ReceiverPrograms LISPSM_PROGRAMS[SShadowMap::MAX_MAPS_IN_USE] = {
    {"KQ7/VS/ShadowReceiver1", "KQ7/FP/LISPSMReceiver1", "KQ7/FP/LISPSMReceiver1/basic"},
    {"KQ7/VS/ShadowReceiver2", "KQ7/FP/LISPSMReceiver2", "KQ7/FP/LISPSMReceiver2/basic"},
    {"KQ7/VS/ShadowReceiver3", "KQ7/FP/LISPSMReceiver3", "KQ7/FP/LISPSMReceiver3/basic"},
    {"KQ7/VS/ShadowReceiver4", "KQ7/FP/LISPSMReceiver4", "KQ7/FP/LISPSMReceiver4/basic"}};
// The alpha unit is not counted from the shadow textures here: it is unit 4 whatever their number.
// The three receiver names are the same, so the texture count does not change the template either.
const ShadowMapRow LISPSM_ROW = {"LiSPSM", SShadowManager::SHADOW_LISPSM, "[SShadowLiSPSM] is supported!",
                                 "[SShadowLiSPSM] is not supported!", "LISPSM/PASS", "KQ7/LISPSM/ShadowCaster",
                                 "KQ7/LISPSM/ShadowCaster/Alpha",
                                 {"KQ7/LISPSM/ShadowReceiver", "KQ7/LISPSM/ShadowReceiver", "KQ7/LISPSM/ShadowReceiver"},
                                 false, 4, false, false, SShadowMap::configureLiSPSM, LISPSM_PROGRAMS};
// A counted alpha unit with offset 0: it directly follows the shadow textures, which is unit 2
// with two textures and unit 3 with three.
const ShadowMapRow PSSM_ROW = {"PSSM", SShadowManager::SHADOW_PSSM, "[SShadowPSSM] is supported!",
                               "[SShadowPSSM] is not supported!", "PSSM/PASS", "KQ7/PSSM/ShadowCaster",
                               "KQ7/PSSM/ShadowCaster/Alpha",
                               {"KQ7/PSSM/ShadowReceiver2", "KQ7/PSSM/ShadowReceiver", "KQ7/PSSM/ShadowReceiver"},
                               true, 0, false, true, SShadowMap::configurePSSM, nullptr};

const char* const DEBUG_LINES = "Ogre/Debug/LinesMat";
const char* const LIGHTSHAFT_SCHEME = "KQ7/LIGHTSHAFT";
// The comparison with this value is strict: a pass with an alpha reject value of 120 counts as
// opaque, one with 121 as alpha-tested.
const float ALPHA_TESTED_ABOVE = 120;

const char* const SHADER_PROFILES[] = {"ps_3_0", "ps_4_0", "arbfp1", "glsles", "glsl300es", "glsl150"};

Ogre::MaterialPtr anyGroup(const std::string& name) {
  return Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
}

// Null comes back for a missing material, one without techniques or one without passes, so callers
// can chain a lookup or a clone straight into this and test once.
Ogre::Pass* firstPass(const Ogre::MaterialPtr& material) {
  if (!material || material->getNumTechniques() == 0) return nullptr;
  Ogre::Technique* technique = material->getTechnique(0);
  return technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
}

// The first unit of the pass showing a 2D texture with alpha.
Ogre::TextureUnitState* alphaUnitOf(Ogre::Pass* pass) {
  if (!pass || !(pass->getAlphaRejectValue() > ALPHA_TESTED_ABOVE)) return nullptr;
  for (unsigned short i = 0; i < pass->getNumTextureUnitStates(); i++) {
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(i);
    Ogre::TexturePtr texture = unit->_getTexturePtr();
    if (texture && texture->hasAlpha() && texture->getTextureType() == Ogre::TEX_TYPE_2D) return unit;
  }
  return nullptr;
}

// The scene manager's caster and receiver materials; OGRE may refuse a material it cannot use.
void setSceneMaterials(Ogre::SceneManager* scene, const Ogre::MaterialPtr& caster) {
  try {
    scene->setShadowTextureCasterMaterial(caster);
    scene->setShadowTextureReceiverMaterial(Ogre::MaterialPtr());
  } catch (const Ogre::Exception&) {
  }
}

// Visits every material of the scene once with no technique, then with each of its techniques, over
// copies of the registry and the lists, which the visits may change.
template <class Visit>
void forEachTechnique(SScene* scene, Visit visit) {
  const SScene::MaterialRegistry registry = scene->GetMaterials();
  for (const auto& group : registry) {
    const SScene::MaterialMap materials = *group.second;
    for (const auto& entry : materials) {
      Ogre::MaterialPtr material = entry.second->getOgreMaterialPointer();
      if (!material) continue;
      visit(material, nullptr);
      const Ogre::Material::Techniques techniques = material->getTechniques();
      for (Ogre::Technique* technique : techniques) visit(material, technique);
    }
  }
}

}  // namespace

// The order matters. The row's set-up fixes the number of shadow textures and the split points,
// and decorating the materials reads both: the number chooses the receiver template, and the
// points go into its constants. The scene listener is added just for a row with programs by map
// count, because shadowTexturesUpdated reads that table without testing it for null.
SShadowMap::SShadowMap(SShadowManager* manager, const ShadowMapRow& row)
    : SShadow(manager, row.name, row.type), row(row) {
  UpdateShadowTechnique();
  row.configure(*this);
  CreateMaterialsPass();
  if (row.programsByMaps) ogreScene->addListener(this);
}

// The listener goes first, so that no shadow update calls back into an object being taken down.
// Then the scene's casters and the receiver passes are removed, and the settings that the
// configure functions changed on the scene manager are set to plain values, with the shadow
// technique switched off last.
SShadowMap::~SShadowMap() {
  if (row.programsByMaps) ogreScene->removeListener(this);
  setSceneMaterials(ogreScene, Ogre::MaterialPtr());
  CleanMaterials();
  ogreScene->setShadowTextureCount(1);
  for (Ogre::Light::LightTypes type : {Ogre::Light::LT_POINT, Ogre::Light::LT_DIRECTIONAL, Ogre::Light::LT_SPOTLIGHT}) {
    ogreScene->setShadowTextureCountPerLightType(type, 1);
  }
  ogreScene->setShadowTexturePixelFormat(Ogre::PF_X8R8G8B8);
  ogreScene->setShadowCasterRenderBackFaces(false);
  ogreScene->setShadowTextureSelfShadow(true);
  ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// Needs a render-target format, vertex programs, textures whose sizes are not powers of two, and
// at least one of the listed shader profiles. A missing render system or missing capabilities
// count as unsupported. It is static, so the answer can be had before a technique is built and
// touches the scene.
bool SShadowMap::CheckSystemCompatibility(const ShadowMapRow& row) {
  Ogre::RenderSystem* system = SRoot::getSingleton().GetOgreRenderSystem();
  const Ogre::RenderSystemCapabilities* capabilities = system ? system->getCapabilities() : nullptr;
  Ogre::PixelFormat format = Ogre::PF_UNKNOWN;
  bool supported = capabilities && SRoot::getSingleton().GetRttPixelFormat(format, false, true) &&
                   capabilities->hasCapability(Ogre::RSC_VERTEX_PROGRAM) &&
                   capabilities->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES);
  if (supported) {
    supported = false;
    for (const char* profile : SHADER_PROFILES) {
      if (capabilities->isShaderProfileSupported(profile)) {
        supported = true;
        break;
      }
    }
  }
  // The cascaded receivers take their matrices from a shared parameter set, so this technique also
  // depends on that set being there.
  if (supported && row.type == SShadowManager::SHADOW_CSM) {
    supported = CSMGpuConstants::getSingleton().HasSharedParameters();
  }
  Ogre::LogManager::getSingleton().logMessage(supported ? row.supportedLine : row.unsupportedLine, Ogre::LML_NORMAL);
  return supported;
}

void SShadowMap::configureCSM(SShadowMap& t) {
  Ogre::SceneManager* sm = t.ogreScene;
  const unsigned short q = static_cast<unsigned short>(t.shadowManager->GetShadowQuality());
  // The shadow quality is the texture size in pixels and also sets the number of cascades: 768 or
  // less gives 2, exactly 1024 gives 3, and any other value above 768 gives 4. The result is never
  // below the 2 that calculateSplitPoints asks for.
  const size_t n = q <= 768 ? 2 : q == 1024 ? 3 : 4;
  sm->setShadowCasterRenderBackFaces(true);
  sm->setShadowTextureSelfShadow(false);
  sm->setShadowTextureCount(n);
  sm->setShadowDirLightTextureOffset(0.1f);
  sm->setShadowTextureFadeStart(t.fadeStart);
  sm->setShadowTextureFadeEnd(t.fadeEnd);
  setSceneMaterials(sm, anyGroup(t.row.caster));
  // All the textures go to the directional light, one per cascade; point and spot lights get none
  // and so cast no shadows under this technique.
  sm->setShadowTextureCountPerLightType(Ogre::Light::LT_DIRECTIONAL, n);
  sm->setShadowTextureCountPerLightType(Ogre::Light::LT_POINT, 0);
  sm->setShadowTextureCountPerLightType(Ogre::Light::LT_SPOTLIGHT, 0);
  SRoot::getSingleton().GetRttPixelFormat(t.rttFormat, false, true);
  // The sizes from the nearest cascade to the farthest. With a quality of 1024 the three used are
  // 1024, 1024 and 768; with 2048 the four are 2048, 2048, 1536 and 1024. The list must be at
  // least as long as the largest cascade count.
  const unsigned short sizes[] = {q, q, static_cast<unsigned short>(q * 0.75f), static_cast<unsigned short>(q / 2)};
  for (size_t i = 0; i < n; i++) sm->setShadowTextureConfig(i, sizes[i], sizes[i], t.rttFormat, 0, 1);

  auto setup = std::make_shared<StableCSMShadowCameraSetup>(sm, &CSMGpuConstants::getSingleton());
  setup->calculateSplitPoints(static_cast<unsigned int>(n), 1.01f, sm->getShadowFarDistance() + 1, 0.9999f);
  const std::vector<float> points = setup->getSplitPoints();
  setup->setSplitPoints(points);
  setup->setSplitPadding(0.5f);
  t.SetCameraSetup(setup);
}

void SShadowMap::configureLiSPSM(SShadowMap& t) {
  Ogre::SceneManager* sm = t.ogreScene;
  const unsigned short q = static_cast<unsigned short>(t.shadowManager->GetShadowQuality());
  sm->setShadowTextureSelfShadow(false);
  sm->setShadowCasterRenderBackFaces(true);
  // Four textures at one per light, whatever its type, so up to four lights can cast at a time,
  // each into a map of its own. This matches MAX_MAPS_IN_USE and the length of LISPSM_PROGRAMS.
  sm->setShadowTextureCount(4);
  sm->setShadowTextureFSAA(2);
  for (Ogre::Light::LightTypes type : {Ogre::Light::LT_POINT, Ogre::Light::LT_DIRECTIONAL, Ogre::Light::LT_SPOTLIGHT}) {
    sm->setShadowTextureCountPerLightType(type, 1);
  }
  SRoot::getSingleton().GetRttPixelFormat(t.rttFormat, false, true);
  sm->setShadowTextureSize(q);
  sm->setShadowTexturePixelFormat(t.rttFormat);
  sm->setShadowDirLightTextureOffset(0.6f);
  sm->setShadowTextureFadeStart(t.fadeStart);
  sm->setShadowTextureFadeEnd(t.fadeEnd);
  setSceneMaterials(sm, anyGroup(t.row.caster));
  auto setup = std::make_shared<StableLISPSMShadowCameraSetup>();
  setup->setOptimalAdjustFactor(10);
  setup->setCameraLightDirectionThreshold(Ogre::Degree(25));
  t.SetCameraSetup(setup);
}

void SShadowMap::configurePSSM(SShadowMap& t) {
  Ogre::SceneManager* sm = t.ogreScene;
  const unsigned short q = static_cast<unsigned short>(t.shadowManager->GetShadowQuality());
  // A quality of 1024 or more gives three splits, anything less two. Both sizes and factors below
  // hold three entries, so a higher count would need longer lists.
  const size_t n = q >= 1024 ? 3 : 2;
  sm->setShadowTextureSelfShadow(false);
  sm->setShadowCasterRenderBackFaces(true);
  for (Ogre::Light::LightTypes type : {Ogre::Light::LT_POINT, Ogre::Light::LT_DIRECTIONAL, Ogre::Light::LT_SPOTLIGHT}) {
    sm->setShadowTextureCountPerLightType(type, n);
  }
  sm->setShadowTextureCount(n);
  SRoot::getSingleton().GetRttPixelFormat(t.rttFormat, false, true);
  // The nearest split gets more than the chosen quality and the farthest less: 1024 gives 1536,
  // 1024 and 768, while 512 gives just 768 and 512.
  const unsigned short sizes[] = {static_cast<unsigned short>(q * 1.5f), q, static_cast<unsigned short>(q * 0.75f)};
  for (size_t i = 0; i < n; i++) sm->setShadowTextureConfig(i, sizes[i], sizes[i], t.rttFormat, 0, 1);
  sm->setShadowTextureFSAA(2);
  sm->setShadowDirLightTextureOffset(0.6f);
  sm->setShadowTextureFadeStart(t.fadeStart);
  sm->setShadowTextureFadeEnd(t.fadeEnd);
  setSceneMaterials(sm, anyGroup(t.row.caster));

  auto setup = std::make_shared<StablePSSMShadowCameraSetup>();
  t.SetCameraSetup(setup);
  // OGRE returns one point more than there are splits. For two splits and a far distance of 1000,
  // the middle point is 0.99 * 31.6 + 0.01 * 500.5, about 36.3, so the points are 1, 36.3 and
  // 1000.
  setup->calculateSplitPoints(static_cast<Ogre::uint>(n), 1, sm->getShadowFarDistance(), 0.99f);
  setup->setSplitPadding(0.2f);
  const float factors[] = {10, 1, 0};
  for (size_t i = 0; i < n; i++) setup->setOptimalAdjustFactor(i, factors[i]);
  Ogre::PSSMShadowCameraSetup::SplitPointList points = setup->getSplitPoints();
  // Only the start of the first split moves towards the camera; the other points keep the values
  // worked out from a near distance of 1. Computing with 0.01 from the start would pull the middle
  // point of the example above from 36.3 down to about 8.1.
  points[0] = 0.01f;
  setup->setSplitPoints(points);
}

void SShadowMap::UpdateShadowTechnique() {
  // The bits are ORed in, so whatever the manager's lighting technique sets stays in the value
  // given to OGRE. Calling this again after the manager's choice changes replaces the scene's
  // technique.
  ogreScene->setShadowTechnique(static_cast<Ogre::ShadowTechnique>(shadowManager->GetLightingTechnique() | 0x24));
}

void SShadowMap::CreateMaterialsPass() {
  forEachTechnique(scene, [this](const Ogre::MaterialPtr&, Ogre::Technique* technique) {
    if (technique) UpdateShadowMaterial(technique);
  });
}

// The caster template is shared by the whole scene, so its units are cleared once, before the walk
// over the materials, and one blank unit is left in their place. For each material the visit
// without a technique comes first and drops the generated material; the visits with a technique
// then undo what UpdateShadowMaterial added and reload the material.
void SShadowMap::CleanMaterials() {
  if (Ogre::Pass* casterPass = firstPass(anyGroup(row.caster))) {
    if (casterPass->getNumTextureUnitStates() > 0) {
      casterPass->removeAllTextureUnitStates();
      casterPass->createTextureUnitState();
    }
  }
  forEachTechnique(scene, [this](const Ogre::MaterialPtr& material, Ogre::Technique* technique) {
    if (!technique) {
      SRoot::getSingleton().RemoveGeneratedMaterial(material.get());
      return;
    }
    RemoveMaterialPass(technique);
    material->reload();
  });
}

void SShadowMap::RemoveMaterialPass(Ogre::Technique* technique) {
  if (!technique) return;
  // The loop runs over a copy because removePass changes the technique's own list. It stops at the
  // first match, which is enough as long as UpdateShadowMaterial removes the earlier receiver
  // before it adds one. The caster and receiver materials are reset even when no pass matched.
  const Ogre::Technique::Passes passes = technique->getPasses();
  for (Ogre::Pass* pass : passes) {
    if (pass->getName() == row.passName) {
      technique->removePass(pass->getIndex());
      break;
    }
  }
  technique->setShadowCasterMaterial("");
  technique->setShadowReceiverMaterial("");
}

bool SShadowMap::IsShadowMaterialPass(Ogre::Pass* pass) { return pass && pass->getName() == row.passName; }

Ogre::Pass* SShadowMap::templatePass(const std::string& name) {
  Ogre::Pass* pass = firstPass(anyGroup(name));
  // Inserting into the set succeeds once per name, so a template missing for hundreds of materials
  // still logs a single line.
  if (!pass && warnedTemplates.insert(name).second) {
    // At the critical level, which reaches the machine's log.
    Ogre::LogManager::getSingleton().logMessage("WARNING: [SShadow" + std::string(row.name) + "] template material " +
                                                    name + " has no first pass: no shadow receiver",
                                                Ogre::LML_CRITICAL);
  }
  return pass;
}

// The clone is named after the template and the material together: "KQ7/PSSM/ShadowCaster" for a
// material "Wood" becomes "KQ7/PSSM/ShadowCasterWood". When that name is taken, cloning throws and
// the existing material is fetched instead. It may carry settings from an earlier call, so the
// caller writes colours and units again each time. The template must exist, which
// UpdateShadowMaterial checks beforehand, and the result can be null.
Ogre::MaterialPtr SShadowMap::casterFor(const std::string& templateName, Ogre::Material* material) {
  const std::string name = templateName + material->getName();
  Ogre::MaterialPtr caster;
  try {
    caster = anyGroup(templateName)->clone(name, true, material->getGroup());
  } catch (const Ogre::Exception&) {
    caster = Ogre::MaterialManager::getSingleton().getByName(name, material->getGroup());
  }
  return caster;
}

// Decorates one technique and can be repeated: the old receiver is removed, the technique is
// judged by its first pass, and the receiver is copied from a template, fitted to that pass and
// given its constants. An early return leaves the technique without a receiver.
void SShadowMap::UpdateShadowMaterial(Ogre::Technique* t) {
  if (!t) return;
  // An earlier receiver pass goes in every case, also from the debug lines.
  RemoveMaterialPass(t);
  Ogre::Material* material = t->getParent();
  if (material->getName() == DEBUG_LINES || t->hasColourWriteDisabled() || !material->getReceiveShadows() || t->getSchemeName() == LIGHTSHAFT_SCHEME) return;
  const Ogre::Technique::Passes passes = t->getPasses();
  if (passes.empty()) return;
  Ogre::Pass* first = passes.front();
  Ogre::TextureUnitState* alpha = alphaUnitOf(first);

  const size_t n = ogreScene->getShadowTextureConfigList().size();
  // The texture count and the alpha test choose the template. For PSSM, an opaque material with
  // two textures uses "KQ7/PSSM/ShadowReceiver2/basic", and an alpha-tested one with three uses
  // "KQ7/PSSM/ShadowReceiver".
  const std::string receiverName =
      std::string(row.receivers[n <= 2 ? 0 : n == 3 ? 1 : 2]) + (alpha ? "" : "/basic");
  Ogre::Pass* receiverTemplate = templatePass(receiverName);
  // Alpha-tested materials and those that write no depth get a caster clone; others need no caster
  // template. Both templates are checked before anything is created, so a missing one never leaves
  // a receiver without its caster, and casterFor never clones a null template.
  const bool ownCaster = alpha || !first->getDepthWriteEnabled();
  if (!receiverTemplate || (ownCaster && !templatePass(alpha ? row.alphaCaster : row.caster))) return;

  Ogre::Pass* receiver = t->createPass();
  *receiver = *receiverTemplate;
  useReceiverPrograms(receiver, alpha != nullptr);
  // Set after the copy, since assigning a pass brings the template's name along.
  // RemoveMaterialPass, IsShadowMaterialPass and shadowTexturesUpdated recognise the receiver by
  // this name alone.
  receiver->setName(row.passName);
  receiver->setLightingEnabled(false);
  receiver->setIlluminationStage(Ogre::IS_DECAL);
  // A surface forced to draw as points needs a receiver of the same points and size, or the shadow
  // would be drawn over filled triangles.
  if (!first->getPolygonModeOverrideable() && first->getPolygonMode() == Ogre::PM_POINTS) {
    receiver->setPolygonMode(Ogre::PM_POINTS);
    receiver->setPointSize(first->getPointSize());
  }
  receiver->setAmbient(first->getAmbient());
  receiver->setDiffuse(first->getDiffuse());
  receiver->setDepthWriteEnabled(false);
  // The same rejection as in the surface's own pass, so that texels cut out there receive no
  // shadow either.
  receiver->setAlphaRejectSettings(first->getAlphaRejectFunction(), first->getAlphaRejectValue(),
                                   first->isAlphaToCoverageEnabled());
  // Units are numbered from zero, so unit n is the first after the n shadow textures; the test
  // keeps a template with fewer units from being read past its end.
  if (row.loadsTemplateUnit && n < receiverTemplate->getNumTextureUnitStates()) {
    Ogre::TextureUnitState* unit = receiverTemplate->getTextureUnitState(static_cast<unsigned short>(n));
    if (!unit->isLoaded()) unit->_load();
  }

  if (alpha) {
    // With three shadow textures this gives unit 4 for CSM, 3 for PSSM and 4 for LiSPSM. A
    // template without that unit is left as it is.
    const size_t unit = (row.alphaUnitCounted ? n : 0) + static_cast<size_t>(row.alphaUnitOffset);
    if (unit < receiver->getNumTextureUnitStates()) *receiver->getTextureUnitState(static_cast<unsigned short>(unit)) = *alpha;
    Ogre::MaterialPtr caster = casterFor(row.alphaCaster, material);
    // The caster shows the same alpha texture as the surface, so holes in the texture become holes
    // in the shadow.
    if (Ogre::Pass* casterPass = firstPass(caster)) {
      casterPass->setAmbient(first->getAmbient());
      casterPass->setDiffuse(first->getDiffuse());
      if (casterPass->getNumTextureUnitStates() == 0) casterPass->createTextureUnitState();
      *casterPass->getTextureUnitState(0) = *alpha;
    }
    t->setShadowCasterMaterial(caster);
  } else if (first->getDepthWriteEnabled()) {
    t->setShadowCasterMaterial("");
  } else {
    // No alpha texture is involved here, so the clone of the plain caster keeps the surface's
    // colours but loses every texture unit.
    Ogre::MaterialPtr caster = casterFor(row.caster, material);
    if (Ogre::Pass* casterPass = firstPass(caster)) {
      casterPass->setAmbient(first->getAmbient());
      casterPass->setDiffuse(first->getDiffuse());
      casterPass->removeAllTextureUnitStates();
    }
    t->setShadowCasterMaterial(caster);
  }
  // The reload comes before the constants, so that they are written to the parameters of the
  // programs as loaded.
  material->reload();
  bindSharedConstants(receiver);
  setReceiverConstants(receiver);
}

void SShadowMap::bindSharedConstants(Ogre::Pass* receiver) const {
  if (row.type != SShadowManager::SHADOW_CSM) return;
  Ogre::GpuSharedParametersPtr shared = CSMGpuConstants::getSingleton().GetSharedParameters();
  if (!shared) return;
  for (bool vertex : {true, false}) {
    if (vertex ? !receiver->hasVertexProgram() : !receiver->hasFragmentProgram()) continue;
    Ogre::GpuProgramParametersSharedPtr params =
        vertex ? receiver->getVertexProgramParameters() : receiver->getFragmentProgramParameters();
    // The presence of this constant is the sign that a program reads the cascade data; vertex and
    // fragment programs are tested separately, and either may lack it. The second test keeps the
    // shared set from being added twice when parameters are met again.
    if (params->_findNamedConstantDefinition("texMatrixScaleBias1") &&
        !params->isUsingSharedParameters(CSMGpuConstants::SHARED_SET)) {
      params->addSharedParameters(shared);
    }
  }
}

void SShadowMap::setReceiverConstants(Ogre::Pass* receiver) const {
  if (!receiver->hasFragmentProgram()) return;
  Ogre::GpuProgramParametersSharedPtr params = receiver->getFragmentProgramParameters();
  if (row.splitPoints && params->_findNamedConstantDefinition("pssmSplitPoints")) {
    auto* setup = dynamic_cast<Ogre::PSSMShadowCameraSetup*>(cameraSetup.get());
    if (setup && !setup->getSplitPoints().empty()) {
      const Ogre::PSSMShadowCameraSetup::SplitPointList& points = setup->getSplitPoints();
      float v[4];
      // The shader takes four values, but two splits have only three points, so the last one is
      // repeated: 0.01, 36.3 and 1000 become 0.01, 36.3, 1000 and 1000. Three splits fill all
      // four.
      for (size_t k = 0; k < 4; k++) v[k] = points[std::min(k, points.size() - 1)];
      params->setNamedConstant("pssmSplitPoints", Ogre::Vector4(v[0], v[1], v[2], v[3]));
    }
  }
  // Start, end and the inverse of the fade's length, so the shader can scale a distance without
  // dividing. With a far distance of 1000 and fades of 0.7 and 0.9 the values are 0, 700, 900 and
  // 1 / 200 = 0.005. The two fades must differ and the far distance must not be zero.
  if (params->_findNamedConstantDefinition("fogParams")) {
    const float far = ogreScene->getShadowFarDistance();
    params->setNamedConstant("fogParams", Ogre::Vector4(0, fadeStart * far, fadeEnd * far,
                                                       1 / (fadeEnd * far - fadeStart * far)));
  }
}

void SShadowMap::useReceiverPrograms(Ogre::Pass* receiver, bool alphaTested) const {
  if (!row.programsByMaps) return;
  // The index stays in range because mapsInUse starts at MAX_MAPS_IN_USE and is changed only to a
  // count from 1 to that maximum.
  const ReceiverPrograms& programs = row.programsByMaps[mapsInUse - 1];
  const std::pair<Ogre::GpuProgramType, const char*> wanted[] = {
      {Ogre::GPT_VERTEX_PROGRAM, programs.vertex},
      {Ogre::GPT_FRAGMENT_PROGRAM, alphaTested ? programs.alphaFragment : programs.basicFragment}};
  for (const auto& [type, name] : wanted) {
    // A receiver that already has the wanted program is left alone, which spares it a needless
    // recompile.
    if (receiver->getGpuProgramName(type) == name) continue;
    Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
    // Without it the template's programs stay: they read every map, which is right, only slower.
    if (!program) continue;
    program->load();
    receiver->setGpuProgram(type, program);
  }
}

// Called for each shadow texture as its light camera is set up, so by the end of the update the
// counter holds the number of maps cast into.
void SShadowMap::shadowTextureCasterPreViewProj(Ogre::Light*, Ogre::Camera*, size_t) { mapsCast++; }

// The receivers follow the number of maps rendered, not the number of textures passed in. When two
// of four textures are cast into, mapsInUse becomes 2 and each receiver takes the second row of
// programs. The counter is cleared before the early return, so every frame counts from zero.
void SShadowMap::shadowTexturesUpdated(size_t) {
  const size_t cast = std::min(mapsCast, MAX_MAPS_IN_USE);
  mapsCast = 0;
  // A frame in which no light casts leaves the receivers as they are.
  if (cast == 0 || cast == mapsInUse) return;
  mapsInUse = cast;
  forEachTechnique(scene, [this](const Ogre::MaterialPtr& material, Ogre::Technique* technique) {
    if (!technique) return;
    for (Ogre::Pass* pass : technique->getPasses()) {
      if (pass->getName() != row.passName) continue;
      const std::string fragment = pass->getFragmentProgramName();
      // The pass does not record whether it was made for an alpha-tested surface, so this is read
      // back from its fragment program. The name is looked up in the whole table because the
      // program may belong to any earlier map count.
      const bool alphaTested =
          std::any_of(row.programsByMaps, row.programsByMaps + MAX_MAPS_IN_USE,
                      [&fragment](const ReceiverPrograms& p) { return fragment == p.alphaFragment; });
      useReceiverPrograms(pass, alphaTested);
      setReceiverConstants(pass);
    }
    // Changing a pass's programs makes OGRE mark the material for recompiling, which can unload
    // it, so it is loaded again here.
    if (!material->isLoaded()) material->load();
  });
}

// The constructor and the compatibility check of each technique share one row, so what is tested
// is what gets built. The row is held by reference, which its static lifetime allows.
SShadowCSM::SShadowCSM(SShadowManager* manager) : SShadowMap(manager, CSM_ROW) {}
bool SShadowCSM::CheckSystemCompatibility() { return SShadowMap::CheckSystemCompatibility(CSM_ROW); }

SShadowLiSPSM::SShadowLiSPSM(SShadowManager* manager) : SShadowMap(manager, LISPSM_ROW) {}
bool SShadowLiSPSM::CheckSystemCompatibility() { return SShadowMap::CheckSystemCompatibility(LISPSM_ROW); }

SShadowPSSM::SShadowPSSM(SShadowManager* manager) : SShadowMap(manager, PSSM_ROW) {}
bool SShadowPSSM::CheckSystemCompatibility() { return SShadowMap::CheckSystemCompatibility(PSSM_ROW); }

}  // namespace KQ7
