// The ambient-occlusion handler of a viewport: the support test, the one-time creation of the
// shared resources, the chain of compositors and the switches that select method, filter and
// debug view. The generators, the scheme listener and the parameters live in files of their own.
#include "KQ7SsaoHandler.h"

#include <OgreCompositorChain.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreViewport.h>

#include <algorithm>

#include "KQ7Root.h"
#include "OgreBridge.h"
#include "KQ7SsaoPrograms.h"
#include "KQ7ViewPort.h"

namespace KQ7 {

namespace {

// Runs a viewport's SSAO by turning compositors of one fixed chain on and off. The constructor
// tests the hardware, creates the shared resources unless an earlier handler did, appends the
// chain disabled and stores a first selection. While the handler is off, the setters just store
// their value; SetEnable(true) replays the stored values through the same setters. The depth view
// and the smart filter have one compositor per G-buffer layout, so the method has to be settled
// before them. The static flags are shared by all handlers, while gbufferAvailable is a handler's
// own copy.
const std::string GROUP = "KQ7/Internal";
const std::string SCHEME = "KQ7/Internal/Ssao/GBuffer/NormalPosition";
const std::string P = "KQ7/Internal/Ssao/";

// The chain in its order; the second column marks the compositors of G-buffer layout 2.
const struct {
  // Kept without the prefix P, which is put in front when Ogre is called; isLayout2 compares this
  // short form.
  const char* name;
  bool layout2;
} CHAIN[] = {
    {"Input", false},           {"GBuffer/NormalPosition", true}, {"Method/Crytek", false},
    {"Method/Hemispheric", true}, {"Method/CreaseShading", true},   {"Output/Merging", false},
    {"Filter/Box", false},        {"Filter/BoxSmart", false},       {"Filter/BoxSmart2", true},
    {"Output/Debug", false},      {"Output/Debug/Depth", false},    {"Output/Debug/Depth2", true},
    {"Output/Debug/Normal", true}, {"Output/Debug/Position", true},
};

// The order in which turning SSAO off switches the chain off, and the order of removal.
const char* const OFF_ORDER[] = {"Output/Merging", "Output/Debug/Position", "Output/Debug/Normal",
                                 "Output/Debug/Depth2", "Output/Debug/Depth", "Output/Debug",
                                 "Filter/BoxSmart2", "Filter/BoxSmart", "Filter/Box",
                                 "Method/CreaseShading", "Method/Hemispheric", "Method/Crytek",
                                 "GBuffer/NormalPosition", "Input"};
// CHAIN read backwards. A compositor added to CHAIN needs an entry here and in OFF_ORDER too:
// without one the destructor leaves it on the viewport, and the chain, not being empty, stays as
// well.
const char* const REMOVE_ORDER[] = {"Output/Debug/Position", "Output/Debug/Normal", "Output/Debug/Depth2",
                                    "Output/Debug/Depth", "Output/Debug", "Filter/BoxSmart2",
                                    "Filter/BoxSmart", "Filter/Box", "Output/Merging",
                                    "Method/CreaseShading", "Method/Hemispheric", "Method/Crytek",
                                    "GBuffer/NormalPosition", "Input"};

// Expects the short name, exactly as in CHAIN. An unknown name counts as not layout 2, so
// switchCompositor passes it on even without a G-buffer.
bool isLayout2(const std::string& part) {
  for (const auto& row : CHAIN) {
    if (part == row.name) return row.layout2;
  }
  return false;
}

// A missing root, render system or capability set counts as unsupported. The float target format,
// vertex programs and non-power-of-two textures are all required, but one of the listed shader
// profiles is enough.
bool supportTest() {
  SRoot* root = SRoot::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->GetOgreRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  if (!caps) return false;
  Ogre::PixelFormat format = Ogre::PF_FLOAT32_RGB;
  if (!root->GetRttPixelFormat(format, false, true)) return false;
  if (!caps->hasCapability(Ogre::RSC_VERTEX_PROGRAM) || !caps->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES)) {
    return false;
  }
  for (const char* profile : {"ps_4_0", "ps_3_0", "arbfp1", "glsles", "glsl300es", "glsl150"}) {
    if (caps->isShaderProfileSupported(profile)) return true;
  }
  return false;
}

void enableOnChain(Ogre::Viewport* viewport, const std::string& name, bool on) {
  Ogre::CompositorManager::getSingleton().setCompositorEnabled(viewport, name, on);
}

// Takes an int because the stored selection may be the mark -1; that gives null, and
// switchTechnique then does nothing.
const char* techniqueCompositor(int value) {
  switch (value) {
    case SSsaoHandler::SSAO_TECHNIQUE_CRYTEK: return "Method/Crytek";
    case SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC: return "Method/Hemispheric";
    case SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING: return "Method/CreaseShading";
    default: return nullptr;
  }
}

}  // namespace

bool SSsaoHandler::compositorCreated = false;
bool SSsaoHandler::creationFailed = false;
bool SSsaoHandler::layout2Available = true;
std::map<SSsaoHandler::SsaoTechnique, SSsaoHandler::SsaoParameters> SSsaoHandler::ssaoTechniquesParameters;
SSsaoHandler::ChainSwitch SSsaoHandler::chainSwitch = enableOnChain;

SSsaoHandler::SSsaoHandler(SViewPort* viewport) : viewport(viewport) {
  viewportScheme = viewport->GetOgreViewPortPointer()->getMaterialScheme();
  compositorManager = Ogre::CompositorManager::getSingletonPtr();
  materialManager = Ogre::MaterialManager::getSingletonPtr();
  gpuProgramManager = Ogre::GpuProgramManager::getSingletonPtr();
  // Must be set before CreateCompositors runs: parameterPass, which registerParameters reaches,
  // refuses while supported is false.
  supported = !creationFailed && supportTest();
  if (!supported) return;
  try {
    CreateCompositors();
  } catch (const Ogre::Exception& e) {
    // The created lists are emptied only when a creation succeeds, so here they still name what
    // was made and starting from zero takes all of it back. The references are dropped afterwards,
    // so the handler holds on to none of the removed resources.
    removeCreatedFrom(0, 0, 0);
    programs.clear();
    gbufferSolid.reset();
    gbufferAlphaRejection.reset();
    gbufferTransparent.reset();
    crytekMaterial.reset();
    hemisphericMaterial.reset();
    creaseShadingMaterial.reset();
    ssaoTechniquesParameters.clear();
    creationFailed = true;
    supported = false;
    Ogre::LogManager::getSingleton().logMessage("SSAO resources could not be created: " + e.getDescription(),
                                                Ogre::LML_CRITICAL);
    return;
  }
  // Read after CreateCompositors, which may have just cleared the shared flag. A handler that
  // found the resources ready gets the result of the earlier creation the same way.
  gbufferAvailable = layout2Available;
  appendChain();
  // With -1 in place the three setters below don't stop at their equality test. The handler is
  // still off, so they store the selection and switch nothing.
  gbufferLayout = -1;
  technique = static_cast<SsaoTechnique>(-1);
  filter = static_cast<SsaoFilter>(-1);
  debugMode = static_cast<SsaoDebugMode>(-1);
  SetTechnique(SSAO_TECHNIQUE_CRYTEK);
  SetFilter(SSAO_FILTER_BOX);
  SetDebugMode(SSAO_DEBUG_MODE_NONE);
}

SSsaoHandler::~SSsaoHandler() {
  if (!supported) return;
  SetEnable(false);
  Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
  // Someone may have removed the chain, or compositors of it, before.
  for (const char* part : REMOVE_ORDER) {
    if (!gbufferAvailable && isLayout2(part)) continue;
    // Asked again for each part because getCompositorChain would create a chain for a viewport
    // that has none.
    if (!compositorManager->hasCompositorChain(ogre)) break;
    Ogre::CompositorChain* chain = compositorManager->getCompositorChain(ogre);
    if (chain->getCompositorPosition(P + part) != Ogre::CompositorChain::NPOS) compositorManager->removeCompositor(ogre, P + part);
  }
  inputInstance = nullptr;
  gbufferInstance = nullptr;
  // The chain belongs to the viewport and may carry compositors that other code added, so it goes
  // only when nothing is left on it. The shared compositor definitions and materials stay for
  // other handlers.
  if (compositorManager->hasCompositorChain(ogre) && compositorManager->getCompositorChain(ogre)->getNumCompositors() == 0) {
    compositorManager->removeCompositorChain(ogre);
  }
  compositorManager = nullptr;
}

// Resets flags and tables but removes nothing from Ogre's managers, and a replaced chain switch
// stays. A handler still alive finds no parameter table afterwards, so its parameter getters and
// setters refuse.
void SSsaoHandler::Reset() {
  compositorCreated = false;
  creationFailed = false;
  layout2Available = true;
  ssaoTechniquesParameters.clear();
}

// Applies to all handlers. An empty function brings back the default, since calling an empty
// std::function would throw.
void SSsaoHandler::SetChainSwitch(ChainSwitch replacement) {
  chainSwitch = replacement ? std::move(replacement) : ChainSwitch(enableOnChain);
}

// Layout 0, given for SSAO_TECHNIQUE_NONE, matches neither variant of the smart filter or the
// depth view, so with it those two selections switch nothing.
int SSsaoHandler::GetGBufferLayout(const SsaoTechnique& value) {
  switch (value) {
    case SSAO_TECHNIQUE_CRYTEK: return 1;
    case SSAO_TECHNIQUE_HEMISPHERIC:
    case SSAO_TECHNIQUE_CREASE_SHADING: return 2;
    default: return 0;
  }
}

void SSsaoHandler::CreateCompositors() {
  // A later handler just looks up the shared materials; both arrays must keep the same order.
  // Where the layout-2 block failed earlier, its materials are gone and the lookups give null,
  // which parameterPass checks for.
  if (compositorCreated) {
    Ogre::MaterialPtr* references[] = {&gbufferSolid, &gbufferAlphaRejection, &gbufferTransparent,
                                       &crytekMaterial, &hemisphericMaterial, &creaseShadingMaterial};
    const char* names[] = {"GBuffer/NormalPosition/Material/Solid", "GBuffer/NormalPosition/Material/Solid/AlphaRejection",
                           "GBuffer/NormalPosition/Material/Transparent", "Method/Crytek/Material",
                           "Method/Hemispheric/Material", "Method/CreaseShading/Material"};
    for (size_t i = 0; i < 6; i++) *references[i] = materialManager->getByName(P + names[i], GROUP);
    return;
  }
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP, true);
  GenerateRenderQuadVertexShader();
  GenerateSsaoCompositor();
  // Failures up to here, and in the four calls after the try block, reach the constructor and cost
  // the whole of SSAO; failures inside the block cost just the layout-2 parts.
  generateQuadCompositor(SsaoProgram(P + "Output/Debug/Depth/Compositor_FP"));
  generateQuadCompositor(SsaoProgram(P + "Method/Crytek/Compositor_FP"));
  const size_t compositorsBefore = createdCompositors.size(), materialsBefore = createdMaterials.size(),
               programsBefore = createdPrograms.size();
  try {
    GenerateNormalPositionCompositor();
    for (const char* part : {"Output/Debug/Normal", "Output/Debug/Position", "Output/Debug/Depth2",
                             "Method/Hemispheric", "Method/CreaseShading"}) {
      generateQuadCompositor(SsaoProgram(P + part + "/Compositor_FP"));
    }
    generateQuadCompositor(SsaoProgram(P + "Filter/BoxSmart2_FP"));
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage("SSAO works without its G-buffer: " + e.getDescription(),
                                                Ogre::LML_NORMAL);
    // What the block made before it failed goes; the rest of the creation does not need it.
    removeCreatedFrom(compositorsBefore, materialsBefore, programsBefore);
    hemisphericMaterial.reset();
    creaseShadingMaterial.reset();
    gbufferSolid.reset();
    gbufferAlphaRejection.reset();
    gbufferTransparent.reset();
    // Without their tables the parameter getters refuse these two methods instead of reporting
    // values for materials that no longer exist.
    ssaoTechniquesParameters.erase(SSAO_TECHNIQUE_HEMISPHERIC);
    ssaoTechniquesParameters.erase(SSAO_TECHNIQUE_CREASE_SHADING);
    layout2Available = false;
  }
  generateQuadCompositor(SsaoProgram(P + "Filter/Box_FP"));
  generateQuadCompositor(SsaoProgram(P + "Filter/BoxSmart_FP"));
  generateQuadCompositor(SsaoProgram(P + "Output/Debug/Compositor_FP"));
  generateQuadCompositor(SsaoProgram(P + "Output/Merging/Compositor_FP"));
  // Set last, so an exception on the way leaves it false. From here on the resources are shared,
  // and the emptied lists keep them out of any later removal.
  compositorCreated = true;
  createdCompositors.clear();
  createdMaterials.clear();
  createdPrograms.clear();
}

// The counts are the first indexes to remove: with 4 compositors listed before a block and 6 after
// it, passing 4 removes entries 4 and 5 and cuts the list back to 4. Cutting the lists keeps a
// second call, such as the constructor's with zeros, from removing a name twice. Compositors go
// before the materials they use, and materials before their programs.
void SSsaoHandler::removeCreatedFrom(size_t compositors, size_t materials, size_t made) {
  for (size_t i = compositors; i < createdCompositors.size(); i++) compositorManager->remove(createdCompositors[i], GROUP);
  for (size_t i = materials; i < createdMaterials.size(); i++) materialManager->remove(createdMaterials[i], GROUP);
  for (size_t i = made; i < createdPrograms.size(); i++) {
    programs.erase(createdPrograms[i]);
    OgreBridge::RemoveGpuProgram(createdPrograms[i]);
  }
  createdCompositors.resize(compositors);
  createdMaterials.resize(materials);
  createdPrograms.resize(made);
}

void SSsaoHandler::appendChain() {
  Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
  for (const auto& row : CHAIN) {
    if (row.layout2 && !gbufferAvailable) continue;
    // Position -1 appends at the end, so the order of CHAIN becomes the order of rendering.
    Ogre::CompositorInstance* instance = compositorManager->addCompositor(ogre, P + row.name, -1);
    if (instance) instance->setEnabled(false);
    if (std::string(row.name) == "Input") inputInstance = instance;
    if (std::string(row.name) == "GBuffer/NormalPosition") gbufferInstance = instance;
  }
}

void SSsaoHandler::switchCompositor(const std::string& part, bool on) {
  if (!gbufferAvailable && isLayout2(part)) return;
  const std::string name = P + part;
  // The viewport's stereo output is asked first; when it takes the switch, the viewport's own
  // chain is left alone.
  if (viewport->UpdateStereoCompositorState(name, on)) return;
  chainSwitch(viewport->GetOgreViewPortPointer(), name, on);
}

void SSsaoHandler::switchTechnique(int value, bool on) {
  if (const char* part = techniqueCompositor(value)) switchCompositor(part, on);
}

// No filter still needs a compositor: SSAO_FILTER_NONE turns Output/Merging on. The smart filter
// is picked by the current gbufferLayout, so it must be switched off before that field changes, or
// the wrong variant would be addressed.
void SSsaoHandler::switchFilter(int value, bool on) {
  if (value == SSAO_FILTER_NONE) switchCompositor("Output/Merging", on);
  if (value == SSAO_FILTER_BOX) switchCompositor("Filter/Box", on);
  if (value == SSAO_FILTER_BOX_SMART && gbufferLayout == 1) switchCompositor("Filter/BoxSmart", on);
  if (value == SSAO_FILTER_BOX_SMART && gbufferLayout == 2) switchCompositor("Filter/BoxSmart2", on);
}

void SSsaoHandler::switchDebugMode(int value, bool on) {
  if (value == SSAO_DEBUG_MODE_DEPTH && gbufferLayout == 1) switchCompositor("Output/Debug/Depth", on);
  if (value == SSAO_DEBUG_MODE_DEPTH && gbufferLayout == 2) switchCompositor("Output/Debug/Depth2", on);
  if (value == SSAO_DEBUG_MODE_NORMAL) switchCompositor("Output/Debug/Normal", on);
  if (value == SSAO_DEBUG_MODE_POSITION) switchCompositor("Output/Debug/Position", on);
  if (value == SSAO_DEBUG_MODE_SSAO_ONLY) switchCompositor("Output/Debug", on);
}

void SSsaoHandler::SetEnable(bool on) {
  if (!supported || on == enabled) return;
  // Set before the setters are called, because they switch compositors only while enabled is true.
  enabled = on;
  if (on) {
    if (gbufferAvailable) materialManager->addListener(this, SCHEME);
    switchCompositor("Input", true);
    const SsaoTechnique keptTechnique = technique;
    const SsaoDebugMode keptDebugMode = debugMode;
    const SsaoFilter keptFilter = filter;
    // Forgetting the selection makes the setters treat the kept values as new. The method comes
    // first since it sets gbufferLayout, by which the depth view and the smart filter choose their
    // compositor.
    gbufferLayout = -1;
    technique = static_cast<SsaoTechnique>(-1);
    filter = static_cast<SsaoFilter>(-1);
    debugMode = static_cast<SsaoDebugMode>(-1);
    SetTechnique(keptTechnique);
    SetDebugMode(keptDebugMode);
    SetFilter(keptFilter);
    return;
  }
  if (gbufferAvailable) materialManager->removeListener(this, SCHEME);
  // Switches off every part whatever the selection was; technique, filter and debugMode keep their
  // values for the next time SSAO is turned on.
  for (const char* part : OFF_ORDER) switchCompositor(part, false);
}

void SSsaoHandler::SetTechnique(SsaoTechnique value) {
  // Falls back to Crytek rather than refusing, before the equality test: asking for Hemispheric
  // while Crytek is active then changes nothing.
  if (!gbufferAvailable && (value == SSAO_TECHNIQUE_HEMISPHERIC || value == SSAO_TECHNIQUE_CREASE_SHADING)) {
    value = SSAO_TECHNIQUE_CRYTEK;
  }
  if (!supported || value > 2 || value == technique) return;
  if (!enabled) {
    technique = value;
    return;
  }
  switchTechnique(technique, false);
  const int layout = GetGBufferLayout(value);
  // Filter and debug view are taken out under the old layout and put back under the new one. From
  // Crytek to Hemispheric with smart filter and depth view, Output/Debug/Depth and Filter/BoxSmart
  // go off, the G-buffer goes on, gbufferLayout turns from 1 to 2, then Output/Debug/Depth2 and
  // Filter/BoxSmart2 go on; Output/Merging is on just in between. Hemispheric to CreaseShading
  // stays at 2 and skips all this.
  if (layout != gbufferLayout) {
    const SsaoDebugMode keptDebugMode = debugMode;
    const SsaoFilter keptFilter = filter;
    SetDebugMode(SSAO_DEBUG_MODE_NONE);
    SetFilter(SSAO_FILTER_NONE);
    if (gbufferLayout == 2) switchCompositor("GBuffer/NormalPosition", false);
    if (layout == 2) switchCompositor("GBuffer/NormalPosition", true);
    gbufferLayout = layout;
    SetDebugMode(keptDebugMode);
    SetFilter(keptFilter);
  }
  switchTechnique(value, true);
  technique = value;
}

void SSsaoHandler::SetFilter(const SsaoFilter& value) {
  if (!supported || value > 2 || value == filter) return;
  if (!enabled) {
    filter = value;
    return;
  }
  switchFilter(filter, false);
  switchFilter(value, true);
  filter = value;
}

// Does not test supported: an unsupported handler can't be enabled, so the mode is merely stored
// there.
void SSsaoHandler::SetDebugMode(const SsaoDebugMode& value) {
  if (value > 4 || value == debugMode) return;
  if (!enabled) {
    debugMode = value;
    return;
  }
  switchDebugMode(debugMode, false);
  switchDebugMode(value, true);
  debugMode = value;
}

}  // namespace KQ7
