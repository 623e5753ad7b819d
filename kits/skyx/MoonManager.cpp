// The moon's billboard, its shared material and programs, and its placement (see MoonManager.h).
#include "MoonManager.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

// Keeps one billboard at the dome's distance in the moon's direction and hands its programs the
// phase and both directions. The material and programs have fixed names and are shared between
// skies, while the billboard set and its node belong to one sky and carry its prefix. create()
// builds these once, and updateMoon() has to run again for each camera, because position and size
// depend on that camera's dome radius.
const char* const MoonManager::MATERIAL = "SkyX_Moon";
const char* const MoonManager::TEXTURE = "SkyX_Moon.png";

namespace {
// The custom parameters of the moon's billboard set, as its programs read them.
const size_t PHASE = 0;
// These indices tie the ACT_CUSTOM bindings in ensureMaterial() to the setCustomParameter() calls
// in create() and updateMoon(); both sides must use the same ones.
const size_t SUN = 1;
const size_t MOON = 2;
}  // namespace

// Makes the shared material on first use. remove() leaves it in place, since another sky may still
// draw with it.
void MoonManager::ensureMaterial() {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  if (materials.resourceExists(MATERIAL, SkyX::GROUP)) return;
  Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  const struct {
    const char* name;
    const char* file;
    Ogre::GpuProgramType type;
  } sources[] = {{"SkyX_Moon_vp", "SkyX_Moon_vp.glsl", Ogre::GPT_VERTEX_PROGRAM},
                 {"SkyX_Moon_fp", "SkyX_Moon_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM}};
  for (const auto& source : sources) {
    // Programs are looked up one by one, because either may already exist when the material does
    // not, and creating a second under the same name would fail.
    if (programs.resourceExists(source.name, SkyX::GROUP)) continue;
    Ogre::HighLevelGpuProgramPtr program = programs.createProgram(source.name, SkyX::GROUP, "glsl", source.type);
    program->setSourceFile(source.file);
    program->load();
  }
  Ogre::MaterialPtr material = materials.create(MATERIAL, SkyX::GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setVertexProgram("SkyX_Moon_vp");
  pass->setFragmentProgram("SkyX_Moon_fp");
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthWriteEnabled(false);
  // The moon ignores depth altogether, so it relies on its early render queue group to be covered
  // by the scene drawn later.
  pass->setDepthCheckEnabled(false);
  pass->setLightingEnabled(false);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->createTextureUnitState(TEXTURE)->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  Ogre::GpuProgramParametersSharedPtr vertex = pass->getVertexProgramParameters();
  vertex->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vertex->setNamedAutoConstant("view", Ogre::GpuProgramParameters::ACT_VIEW_MATRIX);
  vertex->setNamedAutoConstant("phase", Ogre::GpuProgramParameters::ACT_CUSTOM, PHASE);
  vertex->setNamedAutoConstant("sunDirection", Ogre::GpuProgramParameters::ACT_CUSTOM, SUN);
  vertex->setNamedAutoConstant("moonDirection", Ogre::GpuProgramParameters::ACT_CUSTOM, MOON);
  pass->getFragmentProgramParameters()->setNamedConstant("moonTexture", 0);
  material->load();
}

void MoonManager::create() {
  if (billboards) return;
  ensureMaterial();
  Ogre::SceneManager* scene = skyx->getSceneManager();
  billboards = scene->createBillboardSet(skyx->resourceName("Moon"), 1);
  billboards->setMaterialName(MATERIAL, SkyX::GROUP);
  billboards->setRenderQueueGroup(MeshManager::RENDER_QUEUE);
  billboards->setCastShadows(false);
  billboards->setBounds(Ogre::AxisAlignedBox::BOX_INFINITE, 0);
  // The billboard sits at the set's origin, so moving the node is enough to move the moon.
  billboards->createBillboard(Ogre::Vector3::ZERO);
  // A draw before the first updateMoon() finds zeros under all three indices.
  for (size_t index : {PHASE, SUN, MOON}) billboards->setCustomParameter(index, Ogre::Vector4::ZERO);
  node = scene->getRootSceneNode()->createChildSceneNode(skyx->resourceName("MoonNode"));
  node->attachObject(billboards);
}

void MoonManager::remove() {
  if (!billboards) return;
  Ogre::SceneManager* scene = skyx->getSceneManager();
  node->detachAllObjects();
  scene->destroySceneNode(node);
  scene->destroyBillboardSet(billboards);
  node = nullptr;
  billboards = nullptr;
}

void MoonManager::setMoonSize(const float& size) {
  CallLog::call("MoonManager::setMoonSize", size);
  moonSize = size;
}

void MoonManager::updateMoon(const Ogre::Camera* camera) {
  if (!billboards) return;
  Controller* controller = skyx->getController();
  // Unit length matters here: it puts the moon exactly one dome radius from the camera and makes
  // moon.y comparable with moonSize below.
  const Ogre::Vector3 moon = controller->getMoonDirection().normalisedCopy();
  const Ogre::Vector3 sun = controller->getSunDirection().normalisedCopy();
  const float radius = skyx->getMeshManager()->getSkydomeRadius(camera);
  node->setPosition(camera->getDerivedPosition() + moon * radius);
  // Size grows with distance, so the moon looks equally large for every far clip: at a radius of
  // 900 the default 0.195 gives 175.5 units.
  const float size = moonSize * radius;
  billboards->setDefaultDimensions(size, size);
  billboards->setCustomParameter(PHASE, Ogre::Vector4(controller->getMoonPhase(), 0, 0, 0));
  billboards->setCustomParameter(SUN, Ogre::Vector4(sun.x, sun.y, sun.z, 0));
  billboards->setCustomParameter(MOON, Ogre::Vector4(moon.x, moon.y, moon.z, 0));
  // Both sides are fractions of the radius. At the default size the moon is hidden once its centre
  // is 0.195 below the horizon; its upper edge, half a size higher, has set by then.
  billboards->setVisible(moon.y > -moonSize);
}

}  // namespace SkyX
