// The environment's construction order, frame hook, switches, weather and viewports (see
// KQ7Environment.h).
#include "KQ7Environment.h"

#include <algorithm>
#include <exception>

#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7ViewPort.h"
#include "KQ7Water.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// Builds a scene's clock, sun, moon, sky and water, and drives them from OGRE's frame hook. Each
// frame the clock advances first, then the lights, the water and the sky update. Viewports are
// passed on to the sky and the water, while a count per render target keeps a single environment
// listener on each target. The enable switches remember what the caller wants for sky and water
// and apply it only while the environment itself is on.
const std::string PREFIX = "KQ7/Internal/Environment/";

// Prefers the root held by the engine's own singleton and falls back to OGRE's; the result may be
// null, so callers test it.
Ogre::Root* ogreRoot() {
  SRoot* root = SRoot::getSingletonPtr();
  return root ? root->GetOgreRootPointer() : Ogre::Root::getSingletonPtr();
}

}  // namespace

SEnvironment::SEnvironment(SScene* scene, const std::string& name) : SData(name), scene(scene) {
  clock = new SUniversalClock();
  // Noon on 1 January 2000, which is Julian day 2451545.0.
  clock->SetGregorianDateTime(2000, 1, 1, 12, 0, 0.0);
  // OGRE lists directional lights of one distance by their names, and a material drawn with one
  // light takes the first: the sun's light is named to come before the moon's.
  sun = new SSun(this, PREFIX + name + "/Sun", PREFIX + name + "/Light1/Sun");
  moon = new SMoon(this, PREFIX + name + "/Moon", PREFIX + name + "/Light2/Moon");
  Ogre::SceneManager* sceneManager = scene->GetOgreScenePointer();
  // The casts give both pointers the one type a braced list needs. Both lights start from the
  // scene manager's current shadow distances.
  for (SSkyLight* light : {static_cast<SSkyLight*>(sun), static_cast<SSkyLight*>(moon)}) {
    light->UpdateShadowFarDistance(sceneManager->getShadowFarDistance());
    light->UpdateShadowFarClipDistance(sceneManager->getShadowDirectionalLightExtrusionDistance());
  }
  sky = new SSky(this, PREFIX + name + "/Sky");
  water = new SWater(this, PREFIX + name + "/Water");
  // Hooked up once all the parts exist, since frameStarted uses them. Without an OGRE root no
  // frame hook is registered.
  if (Ogre::Root* root = ogreRoot()) root->addFrameListener(this);
  clock->SetTimeScale(1.0f);
}

SEnvironment::~SEnvironment() {
  // The frame hook goes first so that no frame reaches parts that are being deleted.
  if (Ogre::Root* root = ogreRoot()) root->removeFrameListener(this);
  // Must run while the water and the sky still exist, because each viewport is given back through
  // them.
  UnregisterAllViewports();
  delete water;
  // Each pointer is cleared after its delete, so the null checks in the other methods hold if one
  // is called during the rest of the teardown.
  water = nullptr;
  delete sky;
  sky = nullptr;
  delete moon;
  moon = nullptr;
  delete sun;
  sun = nullptr;
  delete clock;
  clock = nullptr;
}

// The sun and the moon follow the flag directly; the water and the sky also need their own wish.
// With skyWanted true and waterWanted false, enabling turns on the sky and leaves the water off.
void SEnvironment::SetEnable(const bool& enable) {
  enabled = enable;
  if (water) water->SetEnable(enable && waterWanted);
  if (sky) sky->SetEnable(enable && skyWanted);
  if (sun) sun->SetEnable(enable);
  if (moon) moon->SetEnable(enable);
}

// While the environment is off only the wish is stored; SetEnable(true) applies it later.
void SEnvironment::SetSkyEnable(const bool& enable) {
  skyWanted = enable;
  if (enabled && sky) sky->SetEnable(enable);
}

void SEnvironment::SetWaterEnable(const bool& enable) {
  waterWanted = enable;
  if (enabled && water) water->SetEnable(enable);
}

void SEnvironment::SetWindDirection(const Ogre::Vector2& direction) {
  const float length = direction.length();
  // Division only for a positive length avoids dividing by zero. For example (3, 4) has length 5
  // and is stored as (0.6, 0.8).
  windDirection = length > 0 ? direction / length : direction;
}

void SEnvironment::SetHumidity(const float& percent) {
  if (percent < 0) {
    humidity = 0;
  } else if (percent > 100) {
    humidity = 100;
  } else {
    humidity = percent;
  }
}

float SEnvironment::GetTimeSpeedFactor() const { return clock ? clock->GetTimeScale() : 0.0f; }

void SEnvironment::SetTimeSpeedFactor(const float& factor) {
  if (clock) clock->SetTimeScale(factor);
}

SDateTime SEnvironment::GetDateTime() const {
  SDateTime date;
  if (clock) date.FromToJulianDateTime(clock->GetJulianDay());
  return date;
}

void SEnvironment::SetDateTime(const SDateTime& date) {
  if (clock) {
    clock->SetGregorianDateTime(date.year, date.month, date.day, date.hour, date.minute,
                                static_cast<double>(date.second));
  }
}

void SEnvironment::RegisterViewport(SViewPort* viewport) {
  if (IsRegisteredViewport(viewport)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "The viewport already exist in the list of associated viewports!",
                "SEnvironment::RegisterViewport");
  }
  // The sky and the water register before the environment listens to a new target, so its listener
  // is added behind any they attach.
  viewports.push_back(viewport);
  if (sky) sky->RegisterViewport(viewport);
  if (water) water->RegisterViewport(viewport);
  Ogre::RenderTarget* target = viewport->GetOgreViewPortPointer()->getTarget();
  auto count = renderTargetCounts.find(target);
  // Two viewports on one target give a count of 2 but one listener; it is removed only when the
  // second of them is unregistered.
  if (count == renderTargetCounts.end()) {
    target->addListener(this);
    renderTargetCounts[target] = 1;
  } else {
    count->second++;
  }
}

// The viewport must still have its OGRE viewport here, since that leads to the render target whose
// count is lowered.
void SEnvironment::UnregisterViewport(SViewPort* viewport) {
  if (!IsRegisteredViewport(viewport)) return;
  Ogre::RenderTarget* target = viewport->GetOgreViewPortPointer()->getTarget();
  auto count = renderTargetCounts.find(target);
  if (count != renderTargetCounts.end() && --count->second <= 0) {
    target->removeListener(this);
    renderTargetCounts.erase(count);
  }
  if (water) water->UnregisterViewport(viewport);
  if (sky) sky->UnregisterViewport(viewport);
  viewports.erase(std::find(viewports.begin(), viewports.end(), viewport));
}

void SEnvironment::UnregisterAllViewports() {
  // UnregisterViewport erases from the member list, which would invalidate iterators into it, so
  // the loop walks a copy.
  const ViewportList copy = viewports;
  for (SViewPort* viewport : copy) UnregisterViewport(viewport);
}

bool SEnvironment::IsRegisteredViewport(SViewPort* viewport) const {
  return std::find(viewports.begin(), viewports.end(), viewport) != viewports.end();
}

bool SEnvironment::IsRegisteredViewport(Ogre::Viewport* viewport) const {
  return std::any_of(viewports.begin(), viewports.end(),
                     [viewport](SViewPort* registered) { return registered->GetOgreViewPortPointer() == viewport; });
}

void SEnvironment::UnregisterCamera(Ogre::Camera* camera) {
  if (water) water->UnregisterCamera(camera);
  if (sky) sky->UnregisterCamera(camera);
}

// The water is told only while it is enabled; the sky is told in either case.
void SEnvironment::UpdateCamera(SViewPort* viewport) {
  if (water && water->GetEnable()) {
    // The stereo output's eye viewports hold render-target listeners of their own, which the
    // water's rebuild would otherwise reorder.
    if (viewport->IsStereoViewportRegistered()) {
      viewport->UnregisterStereoViewport();
      water->UpdateCamera(viewport);
      viewport->RegisterStereoViewport();
    } else {
      water->UpdateCamera(viewport);
    }
  }
  if (sky) sky->UpdateCamera(viewport);
}

void SEnvironment::_NotifyEnvironmentComponentRegisterRenderTarget(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = viewport->getTarget();
  // A target without a count has no environment listener yet, as during the first registration on
  // it, so there is nothing to move.
  if (renderTargetCounts.count(target) == 0) return;
  // Removing and adding again puts the environment's listener at the end, behind the one the
  // component has just attached.
  target->removeListener(this);
  target->addListener(this);
}

void SEnvironment::_NotifyEnvironmentComponentUnRegisterRenderTarget(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = viewport->getTarget();
  if (renderTargetCounts.count(target) != 0) target->removeListener(this);
}

bool SEnvironment::frameStarted(const Ogre::FrameEvent& event) {
  // OGRE's frame loop is no place for an exception: it is logged and the frame goes on.
  try {
    // Pausing or a zero time scale stops only the clock; the lights, water and sky still update,
    // so a date set meanwhile can take effect.
    if (!paused && clock && clock->GetTimeScale() != 0.0f) clock->Update(event.timeSinceLastFrame);
    if (sun) sun->Update();
    if (moon) moon->Update();
    if (water) water->Update(event.timeSinceLastFrame);
    if (sky) sky->Update(event.timeSinceLastFrame);
  } catch (const Ogre::Exception& e) {
    // Ogre::Exception derives from std::exception, so it has to be caught first. Whatever follows
    // the throwing call is skipped for this frame.
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
  } catch (const std::exception& e) {
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  }
  // Returning false would make OGRE end its rendering loop.
  return true;
}

}  // namespace KQ7
