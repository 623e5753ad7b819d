// The volumetric clouds' noise volume, shell, weather, wind and cameras (see VClouds.h).
#include "VClouds.h"

#include <algorithm>
#include <cmath>

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreRenderTarget.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include "CallLog.h"
#include "SkyX.h"
#include "TileableNoise.h"

namespace SkyX {
namespace VClouds {

namespace {

// The volume is the same for every sky; it is computed once in the process.
const std::vector<unsigned char>& noiseVolume() {
  // Four octaves of 4, 8, 16 and 32 cells span the cube, and each wraps at its edge, so the volume
  // tiles. The static is filled on the first call and then shared by later ones.
  static const std::vector<unsigned char> voxels = TileableNoise::image(VClouds::NOISE_SIZE, 4, 4, true);
  return voxels;
}

// The finiteness test comes first, so NaN and both infinities give 0; positive infinity does not
// become 1.
float clamp01(float value) { return std::isfinite(value) ? std::min(1.0f, std::max(0.0f, value)) : 0.0f; }

// The seconds over which a delayed response reaches the new weather.
const float RESPONSE_TIME = 10.0f;

}  // namespace

void DataManager::setUpdateTime(const float& seconds) {
  CallLog::call("DataManager::setUpdateTime", seconds);
  updateTime = seconds;
}

VClouds::VClouds(SkyX* skyx) : skyx(skyx), lightningManager(skyx, this) {}

VClouds::~VClouds() { remove(); }

// The dome must exist already: its mesh, node and programs are used here. The radius is fixed
// until the next remove() and create(), and sets both the shell passed to the shader and the
// distance after which the drift repeats.
void VClouds::create(const float& shellRadius) {
  if (entity) return;
  radius = shellRadius;
  const std::vector<unsigned char>& voxels = noiseVolume();
  noise = Ogre::TextureManager::getSingleton().createManual(skyx->resourceName("VCloudsNoise"), SkyX::GROUP,
                                                            Ogre::TEX_TYPE_3D, NOISE_SIZE, NOISE_SIZE, NOISE_SIZE, 0,
                                                            Ogre::PF_L8);
  // PixelBox takes a non-const pointer, but the blit only reads from it, so the shared volume
  // stays unchanged.
  const Ogre::PixelBox box(NOISE_SIZE, NOISE_SIZE, NOISE_SIZE, Ogre::PF_L8, const_cast<unsigned char*>(voxels.data()));
  noise->getBuffer()->blitFromMemory(box);
  material = Ogre::MaterialManager::getSingleton().create(skyx->resourceName("VClouds"), SkyX::GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setVertexProgram(skyx->resourceName("Dome_vp"));
  pass->setFragmentProgram(skyx->resourceName("VClouds_fp"));
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->createTextureUnitState()->setTexture(noise);
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  pass->getFragmentProgramParameters()->setNamedConstant("noise", 0);
  // Alpha blending multiplies the colour by its coverage when this material draws; the clone in
  // createHalfScene() replaces instead of blending and sets this to 1.
  pass->getFragmentProgramParameters()->setNamedConstant("premultiply", 0.0f);
  material->load();
  entity = skyx->getSceneManager()->createEntity(skyx->resourceName("VClouds"), skyx->getMeshManager()->getMeshName(),
                                                 SkyX::GROUP);
  entity->setMaterial(material);
  entity->setRenderQueueGroup(MeshManager::RENDER_QUEUE);
  entity->setCastShadows(false);
  // As listener, this object is asked in objectRendering() before each draw of the entity whether
  // it should show.
  entity->setListener(this);
  skyx->getMeshManager()->getSceneNode()->attachObject(entity);
  createComposite();
  // Clones the material above, so it must come after that material's programs, texture and
  // constants are set.
  createHalfScene();
  lightningManager.create();
  writeConstants();
}

// Adds a second entity with the dome's mesh on the dome's node. Its texture unit stays empty until
// notifyCameraRender() gives it the picture drawn for the current camera.
void VClouds::createComposite() {
  compositeMaterial = Ogre::MaterialManager::getSingleton().create(skyx->resourceName("VCloudsComposite"), SkyX::GROUP);
  Ogre::Pass* pass = compositeMaterial->getTechnique(0)->getPass(0);
  pass->setVertexProgram(skyx->resourceName("VCloudsComposite_vp"));
  pass->setFragmentProgram(skyx->resourceName("VCloudsComposite_fp"));
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  pass->setCullingMode(Ogre::CULL_NONE);
  Ogre::TextureUnitState* unit = pass->createTextureUnitState();
  // Clamping keeps the bilinear filter from mixing in texels of the opposite edge at the picture's
  // border.
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  unit->setTextureFiltering(Ogre::TFO_BILINEAR);
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  pass->getFragmentProgramParameters()->setNamedConstant("clouds", 0);
  compositeMaterial->load();
  composite = skyx->getSceneManager()->createEntity(skyx->resourceName("VCloudsComposite"),
                                                    skyx->getMeshManager()->getMeshName(), SkyX::GROUP);
  composite->setMaterial(compositeMaterial);
  composite->setRenderQueueGroup(MeshManager::RENDER_QUEUE);
  composite->setCastShadows(false);
  composite->setListener(this);
  skyx->getMeshManager()->getSceneNode()->attachObject(composite);
}

// A scene manager of its own holds nothing but a cloud dome, so drawing a camera's picture does
// not render the main scene again. The mirror camera gets its matrices anew for each picture.
void VClouds::createHalfScene() {
  halfScene = Ogre::Root::getSingleton().createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME,
                                                            skyx->resourceName("VCloudsHalf"));
  mirror = halfScene->createCamera(skyx->resourceName("VCloudsHalfCamera"));
  Ogre::Entity* clouds = halfScene->createEntity(skyx->resourceName("VCloudsHalf"),
                                                 skyx->getMeshManager()->getMeshName(), SkyX::GROUP);
  // The half-resolution picture takes the clouds' colour times their coverage as it is, over its
  // clear background, for the composite to filter and lay over the sky.
  halfMaterial = material->clone(skyx->resourceName("VCloudsHalf"));
  Ogre::Pass* pass = halfMaterial->getTechnique(0)->getPass(0);
  pass->setSceneBlending(Ogre::SBT_REPLACE);
  pass->getFragmentProgramParameters()->setNamedConstant("premultiply", 1.0f);
  halfMaterial->load();
  clouds->setMaterial(halfMaterial);
  clouds->setCastShadows(false);
  halfNode = halfScene->getRootSceneNode()->createChildSceneNode();
  halfNode->attachObject(clouds);
}

void VClouds::remove() {
  if (!entity) return;
  lightningManager.remove();
  for (Ogre::Entity* each : {entity, composite}) {
    // The entities hang on the dome's node, which the mesh manager owns and which outlives them,
    // so they are detached before they are destroyed.
    each->detachFromParent();
    skyx->getSceneManager()->destroyEntity(each);
  }
  entity = nullptr;
  composite = nullptr;
  shownCamera = nullptr;
  // The pictures' viewports see through the mirror camera: they go first.
  cameras.clear();
  Ogre::Root::getSingleton().destroySceneManager(halfScene);
  halfScene = nullptr;
  mirror = nullptr;
  halfNode = nullptr;
  for (Ogre::MaterialPtr* each : {&material, &halfMaterial, &compositeMaterial}) {
    Ogre::MaterialManager::getSingleton().remove(*each);
    each->reset();
  }
  // The noise goes last, after the materials whose texture units refer to it.
  Ogre::TextureManager::getSingleton().remove(noise);
  noise.reset();
}

void VClouds::setWindDirection(const Ogre::Radian& direction) {
  CallLog::call("VClouds::setWindDirection", direction.valueRadians());
  windDirection = direction;
}

// The cloud size applies at once, but humidity either jumps to its target or is left for update()
// to move by 0.1 a second: from 0.2 to 0.7 takes 5 seconds. The materials see either change at the
// next update().
void VClouds::setWheater(const float& wantedHumidity, const float& averageCloudSize, const bool& delayedResponse) {
  CallLog::call("VClouds::setWheater", wantedHumidity, averageCloudSize, delayedResponse ? "true" : "false");
  targetHumidity = clamp01(wantedHumidity);
  cloudSize = clamp01(averageCloudSize);
  if (!delayedResponse) humidity = targetHumidity;
}

void VClouds::notifyCameraRender(Ogre::Camera* camera, const Ogre::Viewport* viewport, const float& domeRadius) {
  const Ogre::Vector3 position = camera->getDerivedPosition();
  auto known = std::find_if(cameras.begin(), cameras.end(), [camera](const CameraData& data) { return data.camera == camera; });
  // A camera seen for the first time gets a render target of its own. The serial only counts up,
  // so a camera that is unregistered and comes back gets a new texture name.
  if (known == cameras.end()) {
    const std::string name = skyx->resourceName("VCloudsTarget/" + std::to_string(targetSerial++));
    cameras.push_back({camera, position, std::make_unique<CloudTarget>(name, SkyX::GROUP)});
    known = cameras.end() - 1;
  } else {
    known->lastPosition = position;
  }
  // Stands before the entity test, so the camera is recorded and the lightning updated even while
  // there are no clouds.
  lightningManager.updateForCamera(camera, domeRadius);
  if (!entity) return;
  Ogre::SceneNode* dome = skyx->getMeshManager()->getSceneNode();
  // Copies the placement the dome has just received for this camera, so the clouds in the half
  // scene line up with the sky they will be laid over.
  halfNode->setPosition(dome->_getDerivedPosition());
  halfNode->setScale(dome->_getDerivedScale());
  // Handing over whole matrices, rather than position and orientation, carries a custom or
  // off-centre projection across unchanged.
  mirror->setCustomViewMatrix(true, camera->getViewMatrix(true));
  mirror->setCustomProjectionMatrix(true, camera->getProjectionMatrix());
  known->target->draw(mirror, viewport);
  Ogre::Pass* pass = compositeMaterial->getTechnique(0)->getPass(0);
  // One composite material serves all cameras, so its picture is exchanged here, right before the
  // viewport that shows it is drawn.
  pass->getTextureUnitState(0)->setTexture(known->target->getTexture());
  // The sign depends on the target being drawn into, so it is set again for each viewport.
  pass->getFragmentProgramParameters()->setNamedConstant(
      "rowsUp", viewport->getTarget()->requiresTextureFlipping() ? -1.0f : 1.0f);
  shownCamera = camera;
}

void VClouds::unregisterCamera(Ogre::Camera* camera) {
  // The composite may still hold this camera's picture, whose target is destroyed by the erase
  // below, so the unit is blanked first. The null test keeps a null camera from matching when none
  // is shown.
  if (shownCamera && camera == shownCamera) {
    compositeMaterial->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setBlank();
    shownCamera = nullptr;
  }
  cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                               [camera](const CameraData& data) { return data.camera == camera; }),
                cameras.end());
}

// For the shown camera the composite draws and the full-resolution clouds do not; for any other
// camera it is the other way round. A camera that was not announced thus never gets another
// camera's picture.
bool VClouds::objectRendering(const Ogre::MovableObject* object, const Ogre::Camera* camera) {
  return (object == composite) == (camera == shownCamera);
}

void VClouds::update(const float& seconds) {
  if (!entity) return;
  // A step that is not finite counts as 0, because a NaN added to the drift or humidity would stay
  // there for good.
  const float step = std::isfinite(seconds) ? seconds : 0.0f;
  const float change = step / RESPONSE_TIME;
  // Moves toward the target by at most change and lands on it exactly: with a step of 0.5 the
  // limit is 0.05, so 0.2 heading for 0.7 becomes 0.25, while 0.68 becomes 0.7.
  humidity += std::max(-change, std::min(change, targetHumidity - humidity));
  // The wind's angle is measured from the world's z toward its x.
  const float angle = windDirection.valueRadians();
  const float speed = std::isfinite(windSpeed) ? windSpeed : 0.0f;
  // An angle of 0 drifts along z, a quarter turn along x.
  drift.x += std::sin(angle) * speed * step;
  drift.z += std::cos(angle) * speed * step;
  // The shape changes by one noise cell, a quarter of the volume's repeat, per update time.
  const float repeat = radius * 0.5f;
  // The floor keeps the divisor below positive for an update time of zero or less.
  const float update = std::max(dataManager.getUpdateTime(), 0.001f);
  drift.y += repeat * 0.25f * step * skyx->getTimeMultiplier() * 10000.0f / update;
  // The noise tiles, so dropping whole repeats changes nothing visible and keeps the floats small
  // enough to stay precise: at a radius of 1000 the repeat is 500 and a drift of 510 becomes 10. A
  // repeat of 0 is left out because fmod would return NaN.
  if (repeat > 0) {
    drift.x = std::fmod(drift.x, repeat);
    drift.y = std::fmod(drift.y, repeat);
    drift.z = std::fmod(drift.z, repeat);
  }
  lightningManager.update(step);
  writeConstants();
}

// Both cloud materials get the same values, so the clouds match whether they are drawn directly or
// through the half-resolution picture.
void VClouds::writeConstants() {
  for (const Ogre::MaterialPtr& each : {material, halfMaterial}) {
    if (!each) continue;
    Ogre::GpuProgramParametersSharedPtr params = each->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    params->setNamedConstant("sunDirection", skyx->getController()->getSunDirection().normalisedCopy());
    params->setNamedConstant("sunColour", skyx->_getSunColour());
    params->setNamedConstant("drift", drift);
    // A radius of 1000 gives 75, 1000 and 0.002. The third is the inverse of the repeat in
    // update(), so the two factors of 0.5 must change together or the wrapped drift would make the
    // clouds jump.
    params->setNamedConstant("shell", Ogre::Vector4(radius * 0.075f, radius, 1.0f / (radius * 0.5f), 0.0f));
    params->setNamedConstant("weather", Ogre::Vector4(humidity, cloudSize, 0.0f, 0.0f));
    params->setNamedConstant("flash", lightningManager.getFlash());
    params->setNamedConstant("flashColour", lightningManager.getLightningColor());
  }
}

}  // namespace VClouds
}  // namespace SkyX
