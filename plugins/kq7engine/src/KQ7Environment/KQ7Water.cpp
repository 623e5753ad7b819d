// The water component's life with the water renderer: construction, building and tearing down the
// Hydrax object on the enable flag and the viewport, each frame's colour, time and wind, the sky's
// parts hidden around the water's own passes, and the stored settings (see KQ7Water.h).
#include "KQ7Water.h"

#include <OgreBillboardSet.h>
#include <OgreEntity.h>

#include <cmath>
#include <exception>

#include "Hydrax.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7ViewPort.h"
#include "KQ7WaterComponent.h"
#include "RadialGrid.h"
#include "Real.h"
#include "SimpleGrid.h"
#include "SkyX.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// These names serve as type tags: the casts to Perlin, FFT and Real noise further down rest on
// what getName returns, so a string here must match its noise class exactly.
const std::string PERLIN = "Perlin";
const std::string FFT_NOISE = "FFT";
const std::string REAL = "Real";

// A null noise matches no name, so the setters may ask while no water is built and then skip their
// cast.
bool named(const Hydrax::Noise::Noise* noise, const std::string& name) { return noise && noise->getName() == name; }

// The planes error follows the wave strength, computed in double precision as the shaders expect.
float planesError(const float& strength) {
  // The default strength of 0.35 gives 0.35 * 0.5 + 0.02 = 0.195.
  return static_cast<float>(static_cast<double>(strength) * 0.5 + static_cast<double>(0.02f));
}

}  // namespace

SWater::SWater(SEnvironment* environment, const std::string& name) : SEnvironmentComponent(environment, name) {
  CommonConstructorsSequence(WATER_GEOMETRY_INFINITE_PLANE);
}

SWater::SWater(SEnvironment* environment, const std::string& name, const int& width, const int& height)
    : SEnvironmentComponent(environment, name) {
  // The shared sequence zeroes the size fields, so the size has to be stored after it.
  CommonConstructorsSequence(WATER_GEOMETRY_FINITE_PLANE);
  finiteWidth = width;
  finiteHeight = height;
}

SWater::SWater(SEnvironment* environment, const std::string& name, const float& radius)
    : SEnvironmentComponent(environment, name) {
  CommonConstructorsSequence(WATER_GEOMETRY_RADIAL_PLANE);
  radialRadius = radius;
}

SWater::~SWater() {
  Cleanup();
  delete sun;
  sun = nullptr;
  delete foam;
  foam = nullptr;
  delete depth;
  depth = nullptr;
  delete smooth;
  smooth = nullptr;
  delete caustics;
  caustics = nullptr;
  delete underwater;
  underwater = nullptr;
  delete underwaterReflections;
  underwaterReflections = nullptr;
  delete godRays;
  godRays = nullptr;
  if (hydrax) TearDown();
}

// Fills in every setting before any water object exists. The water itself is built later, when the
// component is enabled or gets a viewport, and Initialize then reads the values stored here.
void SWater::CommonConstructorsSequence(const WaterGeometryType& type) {
  scene = GetEnvironment()->GetScene();
  hydrax = nullptr;
  module = nullptr;
  noise = nullptr;
  viewport = nullptr;
  geometryType = type;
  position = Ogre::Vector3::ZERO;
  finiteWidth = 0;
  finiteHeight = 0;
  radialRadius = 0.0f;
  animationSpeed = 1.0f;
  lastWind = Ogre::Vector2::ZERO;
  colour = Ogre::ColourValue(0.025f, 0.2f, 0.35f, 1.0f);
  // The gradient is computed from the colour, so it comes after the colour is set.
  RefreshWaterColourGradient();
  perlinOptions = Hydrax::Noise::Perlin::Options(8, 0.85f, 0.49f, 1.4f, 1.27f, 0.2f, Ogre::Vector3(0.5f, 50, 150000));
  fftOptions = Hydrax::Noise::FFT::Options(128, 32, 0.25f, Ogre::Vector2(4, 5), 0.1f, 6, 1, 0.2f,
                                           Ogre::Vector3(0.5f, 50, 150000));
  godRays = new WaterComponentGodRays(this);
  underwaterReflections = new WaterComponentUnderwaterReflections(this);
  underwater = new WaterComponentUnderwater(this);
  caustics = new WaterComponentCaustics(this);
  smooth = new WaterComponentSmooth(this);
  depth = new WaterComponentDepth(this);
  foam = new WaterComponentFoam(this);
  sun = new WaterComponentSun(this);
  // Components() reads the eight pointers, so all of them must be created before this loop.
  for (WaterComponent* component : Components()) {
    component->SetEnabled(true);
  }
  gridOptions = Hydrax::Module::ProjectedGrid::Options(256, 0.35f, 1.0f, false, false, true, 0.0375f);
}

std::array<SWater::WaterComponent*, 8> SWater::Components() const {
  return {sun, foam, depth, smooth, caustics, underwater, underwaterReflections, godRays};
}

SWater::WaterComponent* SWater::GetComponent(const WaterComponentType& type) const {
  switch (type) {
    case WATER_COMPONENT_SUN:
      return sun;
    case WATER_COMPONENT_FOAM:
      return foam;
    case WATER_COMPONENT_DEPTH:
      return depth;
    case WATER_COMPONENT_SMOOTH:
      return smooth;
    case WATER_COMPONENT_CAUSTICS:
      return caustics;
    case WATER_COMPONENT_UNDERWATER:
      return underwater;
    case WATER_COMPONENT_UNDERWATER_REFLECTIONS:
      return underwaterReflections;
    case WATER_COMPONENT_GODRAYS:
      return godRays;
  }
  OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Invalid water component type requested!", "SWater::GetComponent");
}

void SWater::RefreshWaterColourGradient() {
  // Starts from an empty gradient, as the frames of the old colour would otherwise stay among the
  // new ones.
  colourGradient = SColourGradient(true);
  // Each pair is a position, matched in Update against the height of the sun's direction, and a
  // brightness factor. With the default blue of 0.35, the frame at 1.0 holds 0.35 and the one at
  // 0.0 holds 0.35 * 0.4 = 0.14.
  for (const auto& frame : {std::make_pair(1.0f, 1.0f), std::make_pair(0.8f, 0.75f), std::make_pair(0.6f, 0.625f),
                            std::make_pair(0.5f, 0.5f), std::make_pair(0.0f, 0.4f)}) {
    colourGradient.AddColourFrame(frame.first, colour * frame.second);
  }
}

// Recomputes the whole mask from the enabled flags instead of switching single bits, so it can be
// called after any change. Without a water object it does nothing, the flags being kept in the
// sub-components.
void SWater::ApplyHydraxComponentTypes() {
  if (!hydrax) return;
  uint32_t mask = Hydrax::HYDRAX_COMPONENTS_NONE;
  for (const WaterComponent* component : Components()) {
    if (component && component->GetEnabled()) mask |= component->GetBit();
  }
  hydrax->setComponents(static_cast<Hydrax::HydraxComponent>(mask));
}

// Building.

bool SWater::Initialize() {
  // Without a viewport this is no error: Build returns quietly and the component waits for one to
  // be registered.
  if (!viewport) return false;
  // Stored in the field at once, so that TearDown can find and delete a half-built water if a
  // later step throws.
  hydrax = new Hydrax::Hydrax(scene->GetOgreScenePointer(), viewport->GetOgreViewPortPointer());
  hydrax->setRttVisibilityMask(2);
  // A rebuilt water starts on Perlin noise, whichever kind was installed before; the geometry type
  // does survive the rebuild.
  noise = CreatePerlinNoise();
  if (!module) {
    switch (geometryType) {
      case WATER_GEOMETRY_INFINITE_PLANE:
        CreateInfinitePlaneGeometry();
        break;
      case WATER_GEOMETRY_FINITE_PLANE:
        // The arguments refer to the very fields the function writes, so storing them again
        // changes nothing.
        CreateFinitePlaneGeometry(finiteWidth, finiteHeight);
        break;
      case WATER_GEOMETRY_RADIAL_PLANE:
        CreateRadialPlaneGeometry(radialRadius);
        break;
    }
  }
  // SetInfinitePlaneStrength updates this value on a living water; here a strength stored earlier
  // reaches the new one.
  hydrax->setPlanesError(planesError(gridOptions.Strength));
  hydrax->_setUnderwaterCameraSwitchDelta(0.0f);
  hydrax->setGlobalTransparency(0.05f);
  hydrax->setFullReflectionDistance(1e11f);
  hydrax->setPosition(position);
  // The script's speed from the first frame on, not the renderer's own default.
  hydrax->setTimeMultiplier(animationSpeed);
  for (WaterComponent* component : Components()) {
    component->ApplyEnable();
  }
  return true;
}

template <typename Work>
void SWater::OutsideStereo(Work work) {
  // Read before the work, because unregistering changes the answer: a viewport that was not in
  // stereo must not be put into it afterwards. The viewport must not be null.
  const bool stereo = viewport->IsStereoViewportRegistered();
  if (stereo) viewport->UnregisterStereoViewport();
  work();
  if (stereo) viewport->RegisterStereoViewport();
}

void SWater::Build() {
  // One water object exists in the program at a time, and OGRE may refuse any of its resources:
  // the half-built water goes, the component stays without one and tries again when touched.
  try {
    if (!Initialize()) return;
    // The module has to be installed by now, since Hydrax builds its mesh from it; Initialize sees
    // to that.
    hydrax->create();
    // The render textures were given visibility mask 2 in Initialize. As 1 & 2 is 0, a pass that
    // applies that mask leaves the water's own mesh out.
    hydrax->getMesh()->getEntity()->setVisibilityFlags(1);
    hydrax->getRttManager()->addRttListener(this);
  } catch (const Ogre::Exception& e) {
    TearDown();
    if (ww) ww->MMechostr(2, "SWater: water not built: %s\n", e.getDescription().c_str());
    return;
  } catch (const std::exception& e) {
    TearDown();
    if (ww) ww->MMechostr(2, "SWater: water not built: %s\n", e.what());
    return;
  }
  Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
  OutsideStereo([&] {
    Ogre::RenderTarget* target = ogre->getTarget();
    // Removing first keeps this listener on the target once, even if it was already there.
    target->removeListener(this);
    target->addListener(this);
    GetEnvironment()->_NotifyEnvironmentComponentRegisterRenderTarget(ogre);
  });
}

// Undoes Build and Initialize from whatever point they reached, and does nothing when there is no
// water object. The stored settings stay for the next build.
void SWater::TearDown() {
  if (!hydrax) return;
  // The listeners are added only after create(), so an object that never got that far has none to
  // remove.
  if (hydrax->isCreated()) {
    Ogre::Viewport* ogre = viewport ? viewport->GetOgreViewPortPointer() : nullptr;
    // The viewport field must still name the viewport the water was built on; callers therefore
    // tear down before they change it.
    if (ogre && ogre->getTarget()) OutsideStereo([&] { ogre->getTarget()->removeListener(this); });
    // The false keeps Hydrax from deleting the listener, which is this component.
    hydrax->getRttManager()->removeRttListener(this, false);
  }
  delete hydrax;
  hydrax = nullptr;
  // A noise no module took (its building failed) is still the component's.
  if (!module) delete noise;
  module = nullptr;
  noise = nullptr;
}

void SWater::SetEnableImpl(const bool& enable) {
  if (enable) {
    // Enabling again leaves a standing water alone, but tries anew after a build that failed or
    // found no viewport.
    if (!hydrax) Build();
  } else {
    TearDown();
  }
}

void SWater::RegisterViewportImpl(SViewPort* newViewport) {
  // Must run before the new viewport is stored, since it takes the listener off the old viewport's
  // target. The water is then rebuilt only if the component is enabled.
  TearDown();
  viewport = newViewport;
  SetEnableImpl(GetEnable());
}

void SWater::UnregisterViewportImpl(SViewPort* gone) {
  if (gone != viewport) return;
  TearDown();
  viewport = nullptr;
}

void SWater::UpdateCamera(SViewPort* changed) {
  if (changed != viewport) return;
  // The Hydrax object receives its viewport on construction, so a camera change is met by building
  // a new one.
  TearDown();
  SetEnableImpl(GetEnable());
}

void SWater::AddViewport(Ogre::Viewport* extra) {
  // Extra viewports are not remembered here: after a rebuild they have to be added again to reach
  // the new water object.
  if (hydrax && extra) hydrax->registerViewport(extra);
}

void SWater::RemoveViewport(Ogre::Viewport* extra) {
  if (hydrax && extra) hydrax->unregisterViewport(extra);
}

// Geometry.

Hydrax::Noise::Noise* SWater::CreatePerlinNoise() const { return new Hydrax::Noise::Perlin(perlinOptions); }
Hydrax::Noise::Noise* SWater::CreateFftNoise() const { return new Hydrax::Noise::FFT(fftOptions); }
Hydrax::Noise::Noise* SWater::CreateRealNoise() const { return new Hydrax::Noise::Real(); }

// Called before the new module is constructed, while the module field still tells whether the
// current noise has an owner. During Initialize there is no module yet, and the noise just made is
// handed over as it is.
Hydrax::Noise::Noise* SWater::NoiseForNewModule() const {
  // The old module owns the current noise and goes with it: the new module gets a noise of its own.
  if (!module) return noise;
  if (named(noise, FFT_NOISE)) return CreateFftNoise();
  if (named(noise, REAL)) return CreateRealNoise();
  // Also the answer for a noise of any other name.
  return CreatePerlinNoise();
}

void SWater::InstallModule(Hydrax::Module::Module* newModule, const WaterGeometryType& type) {
  // The true lets Hydrax delete the module being replaced, and its noise with it. Both pointers
  // kept here are stale from then on and are renewed right below.
  hydrax->setModule(newModule, true);
  module = newModule;
  noise = newModule->getNoise();
  // Set together with the module, because ApplyGridOptions relies on this type to cast the module.
  geometryType = type;
}

void SWater::CreateInfinitePlaneGeometry() {
  if (!hydrax) return;
  Hydrax::Noise::Noise* moduleNoise = NoiseForNewModule();
  InstallModule(new Hydrax::Module::ProjectedGrid(hydrax, moduleNoise, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
                                                  Hydrax::MaterialManager::NM_VERTEX, gridOptions),
                WATER_GEOMETRY_INFINITE_PLANE);
}

void SWater::CreateFinitePlaneGeometry(const int& width, const int& height) {
  if (!hydrax) return;
  finiteWidth = width;
  finiteHeight = height;
  Hydrax::Noise::Noise* moduleNoise = NoiseForNewModule();
  // Only the size varies: the grid settings a script stores belong to the infinite plane and do
  // not reach this module.
  const Hydrax::Module::SimpleGrid::Options options(256, Hydrax::Size(width, height), 32.5f, false, true, 0.065f);
  InstallModule(new Hydrax::Module::SimpleGrid(hydrax, moduleNoise, Hydrax::MaterialManager::NM_VERTEX, options),
                WATER_GEOMETRY_FINITE_PLANE);
}

void SWater::CreateRadialPlaneGeometry(const float& radius) {
  if (!hydrax) return;
  radialRadius = radius;
  Hydrax::Noise::Noise* moduleNoise = NoiseForNewModule();
  const Hydrax::Module::RadialGrid::Options options(250, 250, radius, false, true, 3.5f, 0.00001f, 0.0f, 0.1f, 32.5f);
  InstallModule(new Hydrax::Module::RadialGrid(hydrax, moduleNoise, Hydrax::MaterialManager::NM_VERTEX, options),
                WATER_GEOMETRY_RADIAL_PLANE);
}

// Frames.

void SWater::ApplyWind() {
  SEnvironment* environment = GetEnvironment();
  const Ogre::Vector2 direction = environment->GetWindDirection();
  // The FFT noise takes direction times speed, the Real noise the bare direction: (1, 0) at speed
  // 8 gives wind (8, 0).
  const Ogre::Vector2 wind = direction * environment->GetWindSpeed();
  // A NaN never equals itself, so it always counts as a change.
  if (wind.x == lastWind.x && wind.y == lastWind.y) return;
  if (named(noise, REAL)) static_cast<Hydrax::Noise::Real*>(noise)->modifyWave(0, direction, 0.01f, 4.0f, 0.5f);
  // Stored whatever the current noise is, so that an FFT noise created later starts with this
  // wind.
  fftOptions.WindDirection = wind;
  // Recorded before the noise is told, so a wind it refuses is not tried again on every frame.
  lastWind = wind;
  if (named(noise, FFT_NOISE)) {
    try {
      static_cast<Hydrax::Noise::FFT*>(noise)->setOptions(fftOptions);
    } catch (const Ogre::Exception&) {
    }
  }
}

void SWater::Update(const float& seconds) {
  if (!hydrax || !hydrax->isCreated()) return;
  // The frame goes on without its water work when the renderer fails.
  try {
    hydrax->update(seconds);
    SEnvironment* environment = GetEnvironment();
    const Ogre::Vector3 towardSun =
        environment->GetSun() ? environment->GetSun()->GetLightDirection() : Ogre::Vector3::ZERO;
    // A sun below the horizon, or none, counts as height 0 and gives the darkest frame. A height
    // of 0.8 falls on the frame of factor 0.75, where the default green of 0.2 becomes 0.15.
    const Ogre::ColourValue c = colourGradient.GetColour(towardSun.y < 0 ? 0.0f : towardSun.y);
    hydrax->setWaterColor(Ogre::Vector3(c.r, c.g, c.b));
    // Written each frame, so pausing and resuming need no call of their own. It follows
    // hydrax->update and so takes effect with the next frame's step.
    hydrax->setTimeMultiplier(environment->GetPaused() ? 0.0f : animationSpeed);
    ApplyWind();
    for (WaterComponent* component : Components()) {
      if (component->GetEnabled()) component->Update(seconds);
    }
  } catch (const Ogre::Exception& e) {
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.getDescription().c_str());
  } catch (const std::exception& e) {
    if (ww) ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  }
}

void SWater::SetSkyVisibleInDepth(const bool& visible) {
  SSky* sky = GetEnvironment()->GetSky();
  SkyX::SkyX* skyx = sky ? sky->GetSkyX() : nullptr;
  // With the camera underwater, neither hiding nor showing is done.
  if (!skyx || !hydrax || hydrax->_isCurrentFrameUnderwater()) return;
  if (Ogre::Entity* dome = skyx->getMeshManager()->getEntity()) dome->setVisible(visible);
  if (Ogre::BillboardSet* moon = skyx->getMoonManager()->getMoonBillboard()) moon->setVisible(visible);
}

// Each change made here for a pass is reversed in postRenderTargetUpdate. A type added to one must
// be added to the other, or that part of the sky stays hidden after the pass.
void SWater::preRenderTargetUpdate(const Hydrax::RttManager::RttType& type) {
  SSky* sky = GetEnvironment()->GetSky();
  SkyX::SkyX* skyx = sky ? sky->GetSkyX() : nullptr;
  if (!skyx) return;
  if (type == Hydrax::RttManager::RTT_REFLECTION) {
    skyx->setStarfieldEnabled(false);
  } else if (type == Hydrax::RttManager::RTT_DEPTH || type == Hydrax::RttManager::RTT_DEPTH_REFLECTION) {
    SetSkyVisibleInDepth(false);
  }
}

void SWater::postRenderTargetUpdate(const Hydrax::RttManager::RttType& type) {
  SSky* sky = GetEnvironment()->GetSky();
  SkyX::SkyX* skyx = sky ? sky->GetSkyX() : nullptr;
  if (!skyx) return;
  if (type == Hydrax::RttManager::RTT_REFLECTION) {
    skyx->setStarfieldEnabled(true);
  } else if (type == Hydrax::RttManager::RTT_DEPTH || type == Hydrax::RttManager::RTT_DEPTH_REFLECTION) {
    SetSkyVisibleInDepth(true);
  }
}

// Stored settings.

void SWater::ApplyGridOptions() {
  // The cast below holds only for the infinite plane's module. Otherwise the options just stay
  // stored, and the next infinite plane is created with them.
  if (!module || geometryType != WATER_GEOMETRY_INFINITE_PLANE) return;
  try {
    static_cast<Hydrax::Module::ProjectedGrid*>(module)->setOptions(gridOptions);
  } catch (const Ogre::Exception&) {
  }
}

void SWater::SetInfinitePlaneStrength(const float& strength) {
  gridOptions.Strength = strength;
  // A module exists only along with a water object, as TearDown clears both, so hydrax needs no
  // check of its own here.
  if (module && geometryType == WATER_GEOMETRY_INFINITE_PLANE) hydrax->setPlanesError(planesError(strength));
  ApplyGridOptions();
}

void SWater::SetInfinitePlaneElevation(const float& elevation) {
  gridOptions.Elevation = elevation;
  ApplyGridOptions();
}

void SWater::SetInfinitePlaneChoppyStrength(const float& strength) {
  gridOptions.ChoppyStrength = strength;
  ApplyGridOptions();
}

void SWater::SetInfinitePlaneComplexity(const float& complexity) {
  // A complexity of 255.9 is stored as 255.
  gridOptions.Complexity = static_cast<int>(complexity);
  ApplyGridOptions();
}

void SWater::SetPerlinOptions(const Hydrax::Noise::Perlin::Options& options) {
  // Kept even while another noise runs: the next Perlin noise is created from these options.
  perlinOptions = options;
  if (!named(noise, PERLIN)) return;
  try {
    static_cast<Hydrax::Noise::Perlin*>(noise)->setOptions(options);
  } catch (const Ogre::Exception&) {
  }
}

void SWater::SetFFTOptions(const Hydrax::Noise::FFT::Options& options) {
  // The wind direction inside these options replaces the one ApplyWind stored, and holds until the
  // environment's wind next changes.
  fftOptions = options;
  if (!named(noise, FFT_NOISE)) return;
  try {
    static_cast<Hydrax::Noise::FFT*>(noise)->setOptions(options);
  } catch (const Ogre::Exception&) {
  }
}

Ogre::Vector3 SWater::GetPosition() {
  // Reading also refreshes the stored copy, so a later rebuild puts the water where the renderer
  // last had it.
  if (hydrax) position = hydrax->getPosition();
  return position;
}

void SWater::SetPosition(const Ogre::Vector3& newPosition) {
  // Compared with the stored copy, not with the renderer's current position.
  if (newPosition.x == position.x && newPosition.y == position.y && newPosition.z == position.z) return;
  position = newPosition;
  if (hydrax) hydrax->setPosition(newPosition);
}

void SWater::SetColor(const Ogre::ColourValue& newColour) {
  colour = newColour;
  RefreshWaterColourGradient();
}

void SWater::SetAnimationSpeed(const float& speed) {
  animationSpeed = speed;
  // Takes effect at once, but while the environment is paused the next Update sets the multiplier
  // back to 0.
  if (hydrax) hydrax->setTimeMultiplier(speed);
}

}  // namespace KQ7
