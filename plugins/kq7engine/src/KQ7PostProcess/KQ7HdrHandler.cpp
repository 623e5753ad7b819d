// The HDR handler of a viewport (see KQ7HdrHandler.h): the support test, the shared definition of
// "KQ7/Internal/Hdr" made once with its logic, the viewport's instance, the switch and Reset.
#include "KQ7HdrHandler.h"

#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositorChain.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>

#include "KQ7HdrLogic.h"
#include "KQ7Root.h"
#include "KQ7ViewPort.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

// Builds one compositor definition from the two tables below and hangs an instance of it on the
// chain of each viewport that gets a handler. The constructor runs the support test, makes the
// definition and its logic if no earlier handler did, and then adds the instance; SetEnable
// switches that instance and the destructor takes it off the chain again. The created flag, the
// failed flag and the logic are static, so handlers share them until Reset clears them. The logic
// has to be registered before an instance is added, because OGRE looks it up by name at that
// moment.
const std::string GROUP = "KQ7/Internal";
const std::string LOGIC = "KQ7/Internal/Hdr/Logic";
const std::string TEXTURE = "KQ7/Internal/Hdr/Input/Texture/";
const std::string MATERIAL = "Ogre/Compositor/HDR/";

// A size of 0 makes OGRE follow the viewport's size; the others are fixed squares. The luminance
// textures shrink step by step, 128, 64, 16, 4 and 1, until a single texel stands for the whole
// picture.
const struct {
  const char* name;
  size_t size;
} TEXTURES[] = {{"Previous", 0}, {"lum4", 128}, {"lum3", 64},         {"lum2", 16},
                {"lum1", 4},     {"lum0", 1},   {"adaptLastLum", 1}, {"adaptedLum", 1},
                {"key", 1},      {"brightpass", 128}, {"bloom0", 128},  {"bloom1", 128}};

// The target passes after "Previous", in their order; an empty output is the chain's output and an
// identifier of 0 sets none.
const struct {
  // Row order is execution order. "adaptLastLum" copies "adaptedLum" before the next row
  // overwrites it, so the adaptation reads the value of the frame before; swapping the two rows
  // would lose it.
  const char* output;
  const char* material;
  // Unused places are null, and setPass stops at the first one, so a row may not leave a gap
  // between its inputs.
  const char* inputs[4];
  // The HDR listener recognises its passes by 701, 700 and 1000; a change here needs the same
  // change in KQ7HdrLogic.cpp.
  Ogre::uint32 id;
} PASSES[] = {
    {"lum4", "Downsample2x2Luminence", {"Previous"}, 994},
    {"lum3", "Downsample3x3", {"lum4"}, 993},
    {"lum2", "Downsample3x3", {"lum3"}, 992},
    {"lum1", "Downsample3x3", {"lum2"}, 991},
    {"lum0", "FinalLuminance", {"lum1"}, 990},
    {"adaptLastLum", "Copy", {"adaptedLum"}, 0},
    {"adaptedLum", "AdaptLuminance", {"lum0", "adaptLastLum"}, 0},
    {"key", "AutoKey", {"lum0"}, 0},
    {"brightpass", "Brightpass", {"Previous", "adaptedLum", "key"}, 800},
    {"bloom1", "GaussianBloom", {"brightpass"}, 701},
    {"bloom0", "GaussianBloom", {"bloom1"}, 700},
    {"", "ToneMapping", {"Previous", "bloom0", "adaptedLum", "key"}, 1000},
};

// Answers false when there is no engine root, render system or capabilities yet, so a handler made
// too early is merely unsupported.
bool supportTest() {
  SRoot* root = SRoot::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->GetOgreRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  if (!caps || !caps->hasCapability(Ogre::RSC_VERTEX_PROGRAM) || !caps->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES) ||
      !OgreBridge::MultiTargetSurfacesMayDiffer(*caps)) {
    return false;
  }
  // One supported profile out of the list is enough.
  for (const char* profile : {"ps_3_0", "ps_4_0", "arbfp1", "glsles", "glsl300es", "glsl150"}) {
    if (caps->isShaderProfileSupported(profile)) return true;
  }
  return false;
}

// Floating point where the render system draws into it: in bytes the adapted luminance stops short
// of the measured one and everything above 1 clips.
Ogre::PixelFormat textureFormat() {
  // The second request is made only when the first one, with the last flag set, fails.
  Ogre::PixelFormat format = Ogre::PF_B8G8R8;
  SRoot& root = SRoot::getSingleton();
  if (!root.GetRttPixelFormat(format, false, true)) root.GetRttPixelFormat(format, false, false);
  return format;
}

// Appends one full-screen quad to the target. A missing material throws; GenerateHdrCompositor
// then removes the half-built definition and the constructor marks the creation as failed.
void setPass(Ogre::CompositionTargetPass* target, const std::string& material, const char* const* inputs,
             Ogre::uint32 id) {
  target->setShadowsEnabled(false);
  Ogre::CompositionPass* pass = target->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
  Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(MATERIAL + material, GROUP);
  if (!found) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "material \"" + MATERIAL + material + "\" not found",
                "SHdrHandler::GenerateHdrCompositor");
  }
  pass->setMaterial(found);
  // The position in the row is the texture unit: "AdaptLuminance" reads "lum0" from unit 0 and
  // "adaptLastLum" from unit 1.
  for (size_t i = 0; i < 4 && inputs[i]; i++) pass->setInput(i, TEXTURE + inputs[i]);
  if (id) pass->setIdentifier(id);
}

}  // namespace

const std::string SHdrHandler::COMPOSITOR = "KQ7/Internal/Hdr";
// The listener reads these three amounts before each tone-mapping pass, so a new value shows
// without rebuilding anything, and on every viewport.
float SHdrHandler::mBlurAmount = 0.2f;
float SHdrHandler::mEffectAmount = 0.3f;
float SHdrHandler::mGamma = 1.0f;
bool SHdrHandler::compositorCreated = false;
bool SHdrHandler::creationFailed = false;
SHdrLogic* SHdrHandler::logic = nullptr;

// An unsupported handler stays inert: it has no instance, and SetEnable and the destructor return
// at once.
SHdrHandler::SHdrHandler(SViewPort* viewport) : viewport(viewport) {
  compositorManager = Ogre::CompositorManager::getSingletonPtr();
  supported = !creationFailed && supportTest();
  if (!supported) return;
  try {
    CreateCompositors();
  } catch (const Ogre::Exception& e) {
    creationFailed = true;
    supported = false;
    Ogre::LogManager::getSingleton().logMessage("HDR resources could not be created: " + e.getDescription(),
                                                Ogre::LML_CRITICAL);
    return;
  }
  // Position -1 appends the instance behind the compositors already on the chain. OGRE adds it
  // disabled, matching the initial value of enabled.
  instance = compositorManager->addCompositor(viewport->GetOgreViewPortPointer(), COMPOSITOR, -1);
  // Target passes are indexed in the order of their creation: 0 is "Previous" and 1 is the "lum4"
  // downsample. A target created ahead of them would shift this index.
  if (instance) instance->getTechnique()->getTargetPasses()[1]->getPass(0)->setAutomaticColour(true);
}

SHdrHandler::~SHdrHandler() {
  if (!supported) return;
  // Switching off comes first, while the instance is still on the chain, and also tells the stereo
  // output.
  SetEnable(false);
  Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
  if (instance) {
    compositorManager->removeCompositor(ogre, COMPOSITOR);
    instance = nullptr;
  }
  // Asking for the chain of a viewport that has none would create one, hence the test before it.
  // The chain goes only when no other compositor is left on it.
  if (compositorManager->hasCompositorChain(ogre) && compositorManager->getCompositorChain(ogre)->getNumCompositors() == 0) {
    compositorManager->removeCompositorChain(ogre);
  }
  compositorManager = nullptr;
}

void SHdrHandler::CreateCompositors() {
  if (compositorCreated) return;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // Reset leaves the resource group in place, so it may already exist when the definition is made
  // a second time.
  if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP, true);
  GenerateHdrCompositor();
  // Set only after the generation has returned; an exception leaves it false.
  compositorCreated = true;
}

void SHdrHandler::GenerateHdrCompositor() {
  Ogre::CompositorPtr compositor = compositorManager->create(COMPOSITOR, GROUP);
  try {
    Ogre::CompositionTechnique* technique = compositor->createTechnique();
    // Only a name is stored here, so the logic itself may be registered further down.
    technique->setCompositorLogicName(LOGIC);
    const Ogre::PixelFormat format = textureFormat();
    for (const auto& row : TEXTURES) {
      Ogre::CompositionTechnique::TextureDefinition* definition = technique->createTextureDefinition(TEXTURE + row.name);
      definition->width = row.size;
      definition->height = row.size;
      definition->formatList.assign(1, format);
    }
    // Fetches the picture drawn so far into "Previous", which later rows read. It must stay the
    // first target pass.
    Ogre::CompositionTargetPass* previous = technique->createTargetPass();
    previous->setOutputName(TEXTURE + "Previous");
    previous->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
    previous->setShadowsEnabled(false);
    for (const auto& row : PASSES) {
      const bool output = row.output[0] == '\0';
      // The technique already owns its output target pass, so the last row, with its empty output,
      // fetches that one instead of creating another.
      Ogre::CompositionTargetPass* target = output ? technique->getOutputTargetPass() : technique->createTargetPass();
      if (!output) target->setOutputName(TEXTURE + row.output);
      target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
      setPass(target, row.material, row.inputs, row.id);
    }
    logic = new SHdrLogic;
    compositorManager->registerCompositorLogic(LOGIC, logic);
  } catch (...) {
    // Nothing of a failed attempt stays behind.
    compositorManager->remove(compositor->getHandle());
    // The pointer is still null if the failure came before the logic was made, and deleting null
    // does nothing. The exception goes on to the constructor.
    delete logic;
    logic = nullptr;
    throw;
  }
}

// Asking for the current state does nothing, so the textures are not dropped and made again
// needlessly.
void SHdrHandler::SetEnable(bool enable) {
  if (!supported || enable == enabled) return;
  enabled = enable;
  // When the stereo output takes the switch over, the instance on the viewport's own chain is left
  // untouched.
  if (viewport->UpdateStereoCompositorState(COMPOSITOR, enable)) return;
  if (!instance) return;
  compositorManager->setCompositorEnabled(viewport->GetOgreViewPortPointer(), COMPOSITOR, enabled);
  // Disabled, an instance keeps its twelve textures until it is killed, and the compositors behind
  // it on the chain draw slower beside them; enabling makes them again (and adaptation restarts).
  if (!enabled) instance->setAlive(false);
}

void SHdrHandler::Reset() {
  // The logic would outlive the compositor manager it is registered with otherwise.
  if (auto* manager = Ogre::CompositorManager::getSingletonPtr()) {
    // The logic is unregistered before it is deleted, so the manager never holds a dangling
    // pointer. The tests let Reset run when nothing was created, or twice in a row.
    if (manager->hasCompositorLogic(LOGIC)) manager->unregisterCompositorLogic(LOGIC);
    if (compositorCreated && manager->resourceExists(COMPOSITOR, GROUP)) manager->remove(COMPOSITOR, GROUP);
  }
  delete logic;
  logic = nullptr;
  compositorCreated = false;
  // With this flag cleared as well, the next handler tries the creation again even after a
  // failure.
  creationFailed = false;
}

}  // namespace KQ7
