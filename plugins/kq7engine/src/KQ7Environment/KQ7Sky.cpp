// The sky's life with the kit: building and tearing down SkyX on the enable flag, its render-target
// listeners, the moon texture and the time multiplier of every frame (see KQ7Sky.h).
#include "KQ7Sky.h"

#include <cmath>
#include <exception>

#include "CallLog.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7SkyAstronomicalModel.h"
#include "KQ7SkyComponent.h"
#include "KQ7ViewPort.h"
#include "SkyX.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// The sky's fixed atmosphere. The constructor stores it once, and SetEnableImpl hands it to each
// new SkyX object; fields not set here keep the defaults of the kit.
SkyX::AtmosphereManager::Options skyOptions() {
  SkyX::AtmosphereManager::Options options;
  options.InnerRadius = 5.92f;
  options.OuterRadius = 6.3311f;
  options.HeightPosition = 0.01f;
  options.RayleighMultiplier = 0.003075f;
  options.MieMultiplier = 0.00125f;
  options.SunIntensity = 15.0f;
  options.WaveLength = Ogre::Vector3(0.57f, 0.54f, 0.44f);
  options.G = -0.991f;
  options.Exposure = 2.0f;
  options.NumberOfSamples = 4;
  return options;
}

// Root, render system or capabilities may each be absent, and every such case counts as no 3D
// textures.
bool hasTextures3D() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  return caps && caps->hasCapability(Ogre::RSC_TEXTURE_3D);
}

}  // namespace

// Takes the scene, sun and moon from the environment, so these must be available before the sky is
// created. No SkyX object is made here; that waits for SetEnableImpl.
SSky::SSky(SEnvironment* environment, const std::string& name)
    : SEnvironmentComponent(environment, name), scene(environment->GetScene()), atmosphereOptions(skyOptions()) {
  controller = new SSkyAstronomicalModel(environment->GetSun(), environment->GetMoon());
  // Stays null without 3D textures, so each use of the volumetric clouds tests for it. The layered
  // clouds always exist and are used untested.
  if (hasTextures3D()) cloudVolumetric = new CloudVolumetric(this);
  cloudLayered = new CloudLayered(this);
}

SSky::~SSky() {
  Cleanup();
  // Takes down a SkyX object that is still there. It goes before the controller, whose pointer it
  // was given at construction.
  if (skyx) {
    skyx->remove();
    delete skyx;
    skyx = nullptr;
  }
  delete cloudLayered;
  cloudLayered = nullptr;
  delete cloudVolumetric;
  cloudVolumetric = nullptr;
  delete controller;
  controller = nullptr;
}

// Asking for the volumetric clouds where there are no 3D textures returns null and does not throw;
// only an unknown type does.
SSky::SkyComponent* SSky::GetComponent(const SkyComponentType& type) const {
  if (type == SKY_COMPONENT_CLOUD_LAYERED) return cloudLayered;
  if (type == SKY_COMPONENT_CLOUD_VOLUMETRIC) return cloudVolumetric;
  OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Invalid sky component type requested!", "SSky::GetComponent");
}

// The mode is stored even while the sky is off, and SetEnableImpl applies it to the next SkyX
// object.
void SSky::SetHDREnable(const bool& enable) {
  lightingMode = enable ? 1 : 0;
  if (skyx) skyx->setLightingMode(enable ? SkyX::SkyX::LM_HDR : SkyX::SkyX::LM_LDR);
}

template <typename Work>
void SSky::OutsideStereo(SViewPort* viewport, Work work) {
  // Remembers whether stereo was registered, so that a viewport without it does not gain it
  // afterwards.
  const bool stereo = viewport->IsStereoViewportRegistered();
  if (stereo) viewport->UnregisterStereoViewport();
  work();
  if (stereo) viewport->RegisterStereoViewport();
}

// Acts only on a change: enabling a sky that has its SkyX object, or disabling one without, does
// nothing. Enabling creates the object, configures it, attaches the viewports and starts the
// clouds last; disabling detaches, stops the clouds and then deletes it.
void SSky::SetEnableImpl(const bool& enable) {
  if (enable && !skyx) {
    skyx = new SkyX::SkyX(scene->GetOgreScenePointer(), controller);
    skyx->setTimeMultiplier(GetEnvironment()->GetTimeSpeedFactor() / 10000.0f);
    skyx->getVCloudsManager()->_updateWindSpeedConfig();
    skyx->create();
    // The entity is there only after create(). The value 3 sets the two lowest bits, so a viewport
    // shows the sky when its visibility mask has either of them.
    skyx->getMeshManager()->getEntity()->setVisibilityFlags(3);
    skyx->getAtmosphereManager()->_update(atmosphereOptions, false);
    if (lightingMode == 1) {
      skyx->setLightingMode(SkyX::SkyX::LM_HDR);
    } else {
      lightingMode = 0;
      skyx->setLightingMode(SkyX::SkyX::LM_LDR);
    }
    skyx->getMeshManager()->setRadiusMultiplier(0.8f);
    skyx->getMoonManager()->setMoonSize(0.12f);
    // Viewports registered while the sky was off were passed over by RegisterViewportImpl, so they
    // are attached now.
    for (SViewPort* viewport : GetRegisteredViewports()) {
      OutsideStereo(viewport, [&] { RegisterViewportImpl(viewport); });
    }
    // Passes on each cloud component's own flag, so clouds switched off on their own stay off when
    // the sky comes back.
    if (cloudVolumetric) cloudVolumetric->SetEnableImpl(cloudVolumetric->GetEnabled());
    cloudLayered->SetEnableImpl(cloudLayered->GetEnabled());
  } else if (!enable && skyx) {
    // Must come before the delete: a render target still holding SkyX as its listener would call
    // into a freed object.
    for (SViewPort* viewport : GetRegisteredViewports()) {
      OutsideStereo(viewport, [&] { UnregisterViewportImpl(viewport); });
    }
    if (cloudVolumetric) cloudVolumetric->SetEnableImpl(false);
    cloudLayered->SetEnableImpl(false);
    skyx->remove();
    delete skyx;
    skyx = nullptr;
  }
}

// Needs a SkyX object, which the caller checks. All values are written each time, not just the
// flag.
void SSky::ApplyLightning() {
  SkyX::VClouds::LightningManager* lightning = skyx->getVCloudsManager()->getVClouds()->getLightningManager();
  lightning->setEnabled(lightningEnabled);
  lightning->setAverageLightningApparitionTime(0.5f);
  lightning->setLightningColor(Ogre::Vector3(1.0f, 0.976f, 0.92f));
  lightning->setLightningTimeMultiplier(2.0f);
}

void SSky::SetLightningEnable(const bool& enable) {
  lightningEnabled = enable;
  if (skyx && cloudVolumetric && cloudVolumetric->GetEnabled()) ApplyLightning();
}

void SSky::AddLightning(Ogre::Vector3 position, Ogre::Vector3 direction, float length) {
  if (!skyx || !cloudVolumetric || !cloudVolumetric->GetEnabled() || !lightningEnabled) return;
  // Gives a bolt a random number of segments from 12 upward: a random value of 0.5 gives
  // floor(21.0), so 21.
  const unsigned int divisions = static_cast<unsigned int>(std::floor(12.0f + 18.0f * Ogre::Math::UnitRandom()));
  skyx->getVCloudsManager()->getVClouds()->getLightningManager()->addLightning(position, direction, length, divisions);
}

void SSky::SetCloudCeiling(const float& ceiling) {
  // The layers move by the difference, not to the new value: with the ceiling going from 100 to
  // 150, a layer at 120 goes to 170 and stays 20 above it. Setting the same ceiling again moves
  // nothing.
  const float change = ceiling - cloudCeiling;
  for (int index : cloudLayered->GetLayerIndexes()) {
    cloudLayered->GetLayerOptions(index).Height += change;
    cloudLayered->ApplyLayerOptions(index);
  }
  cloudCeiling = ceiling;
}

void SSky::Attach(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = viewport->getTarget();
  // Several viewports can share one render target; removing first keeps SkyX from being listed
  // twice and called twice for one event.
  target->removeListener(skyx);
  target->addListener(skyx);
  SkyX::CallLog::call("RenderTarget::addListener", target->getName());
  GetEnvironment()->_NotifyEnvironmentComponentRegisterRenderTarget(viewport);
}

void SSky::Detach(Ogre::Viewport* viewport) {
  if (cloudVolumetric) cloudVolumetric->UnregisterCamera(viewport->getCamera());
  Ogre::RenderTarget* target = viewport->getTarget();
  target->removeListener(skyx);
  SkyX::CallLog::call("RenderTarget::removeListener", target->getName());
  GetEnvironment()->_NotifyEnvironmentComponentUnRegisterRenderTarget(viewport);
}

void SSky::RegisterViewportImpl(SViewPort* viewport) {
  if (skyx) Attach(viewport->GetOgreViewPortPointer());
}

void SSky::UnregisterViewportImpl(SViewPort* viewport) {
  if (skyx) Detach(viewport->GetOgreViewPortPointer());
}

// A viewport passed while the sky is off is not remembered, and SetEnableImpl attaches only
// registered ones, so the caller has to add it again once the sky is on.
void SSky::AddViewport(Ogre::Viewport* viewport) {
  if (skyx && viewport) Attach(viewport);
}

void SSky::RemoveViewport(Ogre::Viewport* viewport) {
  if (skyx && viewport) Detach(viewport);
}

void SSky::UnregisterCameraImpl(Ogre::Camera* camera) {
  if (skyx && cloudVolumetric) cloudVolumetric->UnregisterCamera(camera);
}

void SSky::ApplyMoonTexture() {
  const std::string wanted = GetEnvironment()->GetMoon()->GetTextureName();
  // Compared every frame, so that the material is looked up only when the name differs from the
  // last one applied.
  if (wanted == moonTextureApplied) return;
  // A missing material, technique, pass or unit leaves the texture as it is, tried again next frame.
  try {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        SkyX::MoonManager::MATERIAL, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!material || material->getNumTechniques() == 0) return;
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0) return;
    Ogre::Pass* pass = technique->getPass(0);
    if (pass->getNumTextureUnitStates() == 0) return;
    pass->getTextureUnitState(0)->setTextureName(wanted);
    SkyX::CallLog::call("TextureUnitState::setTextureName", wanted);
    // Recorded only after the unit took the name; an earlier return or exception leaves the old
    // one, which is what causes the retry.
    moonTextureApplied = wanted;
  } catch (const Ogre::Exception&) {
  }
}

void SSky::ApplyTimeMultiplier() {
  SEnvironment* environment = GetEnvironment();
  float multiplier = 0.0f;
  if (!environment->GetPaused()) {
    const float factor = environment->GetTimeSpeedFactor();
    // Factors between -1 and 1 all give 0.0001, the same as a factor of 1, so only a pause brings
    // the sky's time to a stop. Outside that range 250 gives 0.025, and -250 gives -0.025.
    multiplier = (factor > -1.0f && factor < 1.0f) ? 0.0001f : factor / 10000.0f;
  }
  skyx->setTimeMultiplier(multiplier);
  skyx->getVCloudsManager()->_updateWindSpeedConfig();
}

void SSky::Update(const float& seconds) {
  if (!skyx) return;
  // The frame goes on without its sky work when the kit fails.
  try {
    // Clouds, moon and time multiplier are brought up to date first, so that the kit's own update
    // below already works with this frame's values.
    cloudLayered->Update(seconds);
    if (cloudVolumetric) cloudVolumetric->Update(seconds);
    ApplyMoonTexture();
    ApplyTimeMultiplier();
    skyx->update(seconds);
  } catch (const Ogre::Exception& e) {
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
  } catch (const std::exception& e) {
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  }
}

}  // namespace KQ7
