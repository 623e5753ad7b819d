// The shadow-map camera set-ups (see KQ7ShadowCameraSetups.h).
#include "KQ7ShadowCameraSetups.h"

#include <cmath>
#include <exception>

#include "KQ7CSMGpuConstants.h"

namespace KQ7 {

namespace {

// The main camera as it was before a set-up clipped it, put back on every way out.
class MainCameraState {
 public:
  // OGRE hands the set-ups a const camera, but the fits have to clip it, hence the cast. Make this
  // object before the first change, since it records the values found at that moment.
  explicit MainCameraState(const Ogre::Camera* camera)
      : camera(const_cast<Ogre::Camera*>(camera)),
        nearClip(camera->getNearClipDistance()),
        farClip(camera->getFarClipDistance()),
        fovY(camera->getFOVy()),
        projection(camera->getProjectionMatrix()),
        custom(camera->isCustomProjectionMatrixEnabled()) {}
  ~MainCameraState() {
    camera->setNearClipDistance(nearClip);
    camera->setFarClipDistance(farClip);
    camera->setFOVy(fovY);
    // The saved matrix matters only if a custom one was in force; otherwise the flag goes back to
    // off and the projection again follows from the clip distances and field of view restored
    // above.
    camera->setCustomProjectionMatrix(custom, custom ? projection : Ogre::Matrix4::IDENTITY);
  }
  // A copy would restore the camera a second time, possibly over later changes.
  MainCameraState(const MainCameraState&) = delete;
  MainCameraState& operator=(const MainCameraState&) = delete;
  Ogre::Camera* get() const { return camera; }

 private:
  Ogre::Camera* camera;
  float nearClip, farClip;
  Ogre::Radian fovY;
  Ogre::Matrix4 projection;
  bool custom;
};

// In a symmetric perspective matrix, element [1][1] is 1 / tan(fovY / 2). A value of 1 gives 2 *
// atan(1), or 90 degrees. The element must not be zero.
Ogre::Radian fovFromProjection(const Ogre::Matrix4& projection) {
  return Ogre::Radian(2.0f * std::atan(1.0f / projection[1][1]));
}

// The light-space perspective fit over the main camera as clipped by the caller: its field of view
// taken from the clipped projection, the culling camera fitted by OGRE's focused set-up first.
void perspectiveFit(const Ogre::LiSPSMShadowCameraSetup& setup, const Ogre::SceneManager* sm, Ogre::Camera* main,
                    const Ogre::Viewport* vp, const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) {
  // Read before the custom matrix is switched off, or its field of view would be lost. With it
  // off, the projection is built from the clip distances again, so the caller's clipping takes
  // effect.
  const Ogre::Radian fov = fovFromProjection(main->getProjectionMatrix());
  main->setCustomProjectionMatrix(false);
  main->setFOVy(fov);
  if (Ogre::Camera* culling = dynamic_cast<Ogre::Camera*>(texCam->getCullingFrustum())) {
    // The qualified name bypasses virtual dispatch; a plain call would land in the derived
    // set-up's own getShadowCamera and recurse. The same holds for the call below and for the
    // fallback in guarded.
    setup.Ogre::FocusedShadowCameraSetup::getShadowCamera(sm, main, vp, light, culling, iteration);
  }
  setup.Ogre::LiSPSMShadowCameraSetup::getShadowCamera(sm, main, vp, light, texCam, iteration);
}

// Runs one computation; what it throws is logged once and OGRE's focused fit takes its place.
template <class Compute>
void guarded(const char* who, bool& logged, const Ogre::FocusedShadowCameraSetup& setup, const Ogre::SceneManager* sm,
             const Ogre::Camera* cam, const Ogre::Viewport* vp, const Ogre::Light* light, Ogre::Camera* texCam,
             size_t iteration, Compute compute) {
  std::string failure;
  try {
    compute();
    return;
  } catch (const Ogre::Exception& e) {
    failure = e.getDescription();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!logged) {
    // The flag belongs to the set-up, so a failure that comes back every frame leaves one line in
    // the log, not thousands.
    logged = true;
    // At the critical level, which reaches the machine's log.
    Ogre::LogManager::getSingleton().logMessage(
        std::string("WARNING: [") + who + "] shadow camera failed, focused fit used: " + failure, Ogre::LML_CRITICAL);
  }
  // By now the computation's MainCameraState has been unwound, so the focused fit sees the main
  // camera as the game left it. If this fit throws a standard exception too, it is dropped and the
  // frame goes on.
  try {
    setup.Ogre::FocusedShadowCameraSetup::getShadowCamera(sm, cam, vp, light, texCam, iteration);
  } catch (const std::exception&) {
  }
}

float squaredRange(const Ogre::Light* light) {
  return light->getAttenuationRange() * light->getAttenuationRange();
}

}  // namespace

StableCSMShadowCameraSetup::StableCSMShadowCameraSetup(Ogre::SceneManager* sm, CSMGpuConstants* constants)
    : Ogre::LiSPSMShadowCameraSetup(0.1f, true, Ogre::Degree(25.840395f)), constants(constants) {
  // Reads the shadow far distance once, here; a later change of it needs a new set-up or another
  // call to calculateSplitPoints.
  calculateSplitPoints(3, 5, sm->getShadowFarDistance(), 0.95f);
}

StableCSMShadowCameraSetup::~StableCSMShadowCameraSetup() = default;

void StableCSMShadowCameraSetup::calculateSplitPoints(unsigned int cascadeCount, float firstSplitDist, float farDist,
                                                      float lambda) {
  if (cascadeCount < 2) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot specify less than 2 cascades",
                "StableCSMShadowCameraSetup::calculateSplitPoints");
  }
  // N cascades need N + 1 bounds: cascade i runs from point i to point i + 1.
  splitPoints.resize(cascadeCount + 1);
  splitCount = cascadeCount;
  // The floor of 1 keeps the division by nearDist below away from zero.
  const float nearDist = std::max(firstSplitDist, 1.0f);
  const float far = 2.0f * farDist / static_cast<float>(cascadeCount + 1);
  // Zero, not nearDist, so that what lies right before the camera falls into the first cascade.
  splitPoints[0] = 0;
  for (unsigned int j = 1; j < cascadeCount; j++) {
    const float f = static_cast<float>(j) / static_cast<float>(cascadeCount);
    // With 3 cascades, a first distance of 5, a far distance of 20 and lambda 0.95, far is 2 * 20
    // / 4 = 10 and the points come out as 0, 6.28, 6.67 and 10.
    splitPoints[j] = nearDist + lambda * std::pow(far / nearDist, f) + (1 - lambda) * f * (far - nearDist);
  }
  splitPoints[cascadeCount] = far;
}

void StableCSMShadowCameraSetup::setSplitPoints(const std::vector<float>& points) {
  // Three points bound two cascades. The check comes before anything is stored, so a refused list
  // leaves the old points in force.
  if (points.size() < 3) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot specify less than 2 splits",
                "StableCSMShadowCameraSetup::setSplitPoints");
  }
  splitCount = static_cast<unsigned int>(points.size() - 1);
  // Taken as given: the points must rise, because the cascade fit divides by far minus near.
  splitPoints = points;
}

void StableCSMShadowCameraSetup::getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam,
                                                 const Ogre::Viewport* vp, const Ogre::Light* light,
                                                 Ogre::Camera* texCam, size_t iteration) const {
  guarded("StableCSMShadowCameraSetup", failureLogged, *this, sm, cam, vp, light, texCam, iteration, [&] {
    // Keeps both reads of splitPoints in range; the throw ends in guarded, which uses the focused
    // fit instead.
    if (iteration >= splitCount) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "no such cascade", "StableCSMShadowCameraSetup::getShadowCamera");
    }
    // A bias below 1 makes OGRE choose coarser levels of detail for what this camera draws.
    texCam->setLodBias(0.25f);
    float nearSplit = splitPoints[iteration];
    float farSplit = splitPoints[iteration + 1];
    // Neighbouring cascades overlap by the padding on both sides of their shared bound; the outer
    // ends, zero and the last point, stay where they are.
    if (iteration > 0) nearSplit -= splitPadding;
    if (iteration + 1 < splitCount) farSplit += splitPadding;
    currentCascade = static_cast<unsigned int>(iteration);
    getShadowCameraForCascade(sm, cam, vp, light, texCam, currentCascade, nearSplit, farSplit);
  });
}

void StableCSMShadowCameraSetup::getShadowCameraForCascade(const Ogre::SceneManager* sm, const Ogre::Camera* cam,
                                                           const Ogre::Viewport*, const Ogre::Light* light,
                                                           Ogre::Camera* texCam, unsigned int cascade, float nearSplit,
                                                           float farSplit) const {
  const bool custom = cam->isCustomProjectionMatrixEnabled();
  const Ogre::Radian fov = custom ? fovFromProjection(cam->getProjectionMatrix()) : cam->getFOVy();
  // Custom matrices left from an earlier fit, such as the focused fallback, would override the
  // node placement and the orthographic window set below.
  texCam->setCustomViewMatrix(false);
  texCam->setCustomProjectionMatrix(false);
  if (light->getType() == Ogre::Light::LT_DIRECTIONAL) {
    texCam->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    texCam->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
    // A light distance of zero means none was set, and the main camera's takes its place; the same
    // goes for the far distance.
    texCam->setNearClipDistance(light->getShadowNearClipDistance() > 0 ? light->getShadowNearClipDistance()
                                                                        : cam->getNearClipDistance());
    texCam->setFarClipDistance(light->getShadowFarClipDistance() > 0 ? light->getShadowFarClipDistance()
                                                                      : cam->getFarClipDistance());

    // The light frame's z points back at the light: the cascade camera looks along the light.
    Ogre::Vector3 z = -light->getDerivedDirection();
    if (z.length() > 0) z.normalise();
    // For a light shining straight down, z is (0, 1, 0), parallel to UNIT_Y, and the cross product
    // below would be zero; UNIT_Z then serves as up.
    const Ogre::Vector3 up =
        std::fabs(z.dotProduct(Ogre::Vector3::UNIT_Y)) >= 1.0f ? Ogre::Vector3::UNIT_Z : Ogre::Vector3::UNIT_Y;
    const Ogre::Vector3 x = up.crossProduct(z).normalisedCopy();
    const Ogre::Vector3 y = z.crossProduct(x);
    Ogre::Matrix3 frame;
    frame.FromAxes(x, y, z);

    const float tanY = std::tan(fov.valueRadians() / 2);
    const float tanX = custom ? tanY : cam->getAspectRatio() * tanY;
    const float n = nearSplit, f = farSplit;
    const float farSide = f * f + (f * tanX) * (f * tanX) + (f * tanY) * (f * tanY);
    const float nearSide = n * n + (n * tanX) * (n * tanX) + (n * tanY) * (n * tanY);
    // Depth of the point equally far from the near and far corners of the slice, the centre of a
    // sphere around it. With n 0, f 10 and both tangents 0.5, the far side is 150, the depth 150 /
    // 20 = 7.5 and the radius also 7.5. For wide views the centre is held at the far plane. The
    // sphere does not depend on where the camera looks, so the window keeps its size as the camera
    // turns.
    const float centreDepth = std::min((farSide - nearSide) / (2 * (f - n)), f);
    const float radius = std::sqrt((f - centreDepth) * (f - centreDepth) + (f * tanX) * (f * tanX) +
                                   (f * tanY) * (f * tanY));

    Ogre::Vector3 centre = cam->getDerivedOrientation() * Ogre::Vector3(0, 0, -centreDepth) + cam->getDerivedPosition();
    // Moves the camera back towards the light by half its depth range, so that casters between the
    // light and the slice are also in view.
    centre += z * 0.5f * (texCam->getFarClipDistance() - texCam->getNearClipDistance());
    // The extra 1% leaves room for the snap below, which shifts the centre by less than a texel
    // along each axis.
    texCam->setOrthoWindowWidth(2 * radius * 1.01f);

    const Ogre::Viewport* texViewport = texCam->getViewport();
    const Ogre::ShadowTextureConfigList& configs = sm->getShadowTextureConfigList();
    // Without a viewport the width comes from the cascade's texture configuration, and 1 keeps the
    // division defined when there is none.
    const float pixels = texViewport ? static_cast<float>(texViewport->getActualWidth())
                                     : static_cast<float>(cascade < configs.size() ? configs[cascade].width : 1);
    const float texel = texCam->getOrthoWindowWidth() / pixels;
    // The frame is orthonormal, so its transpose is its inverse and takes the centre from world
    // into light space.
    Ogre::Vector3 inLight = frame.Transpose() * centre;
    // Moves the centre in whole texels only, so shadow edges do not crawl as the camera moves.
    // With a texel of 0.5, 3.7 becomes 3.5 and -3.7 becomes -3.5. Depth needs no snap, as it does
    // not shift the texel grid.
    inLight.x -= std::fmod(inLight.x, texel);
    inLight.y -= std::fmod(inLight.y, texel);
    centre = frame * inLight;

    Ogre::SceneNode* node = texCam->getParentSceneNode();
    // The placement is written to the node, so a camera without one cannot be fitted; guarded then
    // falls back.
    if (!node) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "the shadow camera has no node",
                  "StableCSMShadowCameraSetup::getShadowCameraForCascade");
    }
    node->setPosition(centre);
    node->setOrientation(Ogre::Quaternion(frame));
  }
  // Last, so that the constants are taken from the camera as finally placed; a set-up made without
  // constants skips it.
  if (constants) constants->updateCascade(*texCam, cascade);
}

StableLISPSMShadowCameraSetup::StableLISPSMShadowCameraSetup()
    : Ogre::LiSPSMShadowCameraSetup(0.1f, true, Ogre::Degree(25.840395f)) {}

StableLISPSMShadowCameraSetup::~StableLISPSMShadowCameraSetup() = default;

void StableLISPSMShadowCameraSetup::getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam,
                                                    const Ogre::Viewport* vp, const Ogre::Light* light,
                                                    Ogre::Camera* texCam, size_t iteration) const {
  guarded("StableLISPSMShadowCameraSetup", failureLogged, *this, sm, cam, vp, light, texCam, iteration, [&] {
    MainCameraState main(cam);
    Ogre::Camera* clipped = main.get();
    // A near distance of zero would make the perspective projection degenerate.
    clipped->setNearClipDistance(std::max(clipped->getNearClipDistance(), 0.1f));
    // Shadow detail is not spent past the shadow distance: a camera seeing to 1000 with a shadow
    // distance of 20 is clipped at 20.
    float farClip = std::min(clipped->getFarClipDistance(), sm->getShadowFarDistance());
    if (light->getType() != Ogre::Light::LT_DIRECTIONAL) {
      farClip = std::min(squaredRange(light), sm->getShadowFarDistance());
    }
    clipped->setFarClipDistance(farClip);
    perspectiveFit(*this, sm, clipped, vp, light, texCam, iteration);
  });
}

StablePSSMShadowCameraSetup::StablePSSMShadowCameraSetup() {
  // Below this angle between view and light direction OGRE flattens the perspective warp, which
  // breaks down when the two line up.
  setCameraLightDirectionThreshold(Ogre::Degree(25));
}

StablePSSMShadowCameraSetup::~StablePSSMShadowCameraSetup() = default;

void StablePSSMShadowCameraSetup::getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam,
                                                  const Ogre::Viewport* vp, const Ogre::Light* light,
                                                  Ogre::Camera* texCam, size_t iteration) const {
  guarded("StablePSSMShadowCameraSetup", failureLogged, *this, sm, cam, vp, light, texCam, iteration, [&] {
    // Adding 1 on the left avoids the unsigned wrap that size() - 1 would give for an empty list;
    // both bounds of the split must exist.
    if (iteration + 1 >= mSplitPoints.size()) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "no such split", "StablePSSMShadowCameraSetup::getShadowCamera");
    }
    float nearSplit = mSplitPoints[iteration];
    float farSplit = mSplitPoints[iteration + 1];
    if (light->getType() != Ogre::Light::LT_DIRECTIONAL) farSplit = std::min(squaredRange(light), farSplit);
    if (iteration > 0) nearSplit -= mSplitPadding;
    if (iteration + 1 < mSplitCount) farSplit += mSplitPadding;
    // OGRE's PSSM base picks the split's adjust factor by this index during the fit, so it has to
    // be set beforehand.
    mCurrentIteration = iteration;
    // Lives for one split: the main camera is restored when the lambda ends, so the next split
    // does not start from this one's clip distances.
    MainCameraState main(cam);
    main.get()->setNearClipDistance(nearSplit);
    main.get()->setFarClipDistance(farSplit);
    perspectiveFit(*this, sm, main.get(), vp, light, texCam, iteration);
  });
}

}  // namespace KQ7
