// The god rays' life and frame step: the noise, the projector camera and node, the ray object with
// its twelve vertices a ray, the rays' positions on their swaying grid and the projector placed
// where the line from the sun through the camera meets the water. The water object calls it.
#include "GodRaysManager.h"

#include <OgreMaterialManager.h>
#include <OgreRenderTexture.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Hydrax.h"
#include "HydraxLog.h"
#include "MaterialManager.h"
#include "MaterialNames.h"

namespace Hydrax {

namespace {

// The names are fixed and OGRE refuses duplicates, so one scene manager can hold the objects of a
// single created manager at a time.
const char* const kCameraName = "_Hydrax_GodRays_Projector_Camera";
const char* const kManualObjectName = "_Hydrax_GodRays_ManualObject";
const char* const kMaterialName = "_Hydrax_GodRays_Material";
// One above OGRE's queue 80.
constexpr Ogre::uint8 kRenderQueueGroup = Ogre::RENDER_QUEUE_8 + 1;
// Four triangles of three vertices: the sides of a pyramid without a base.
constexpr int kVerticesPerRay = 12;
constexpr float kProjectorOffset = 100;
constexpr float kRayLengthFactor = 0.95f;

}  // namespace

GodRaysManager::GodRaysManager(Hydrax* hydrax)
    : mCreated(false), mManualObject(nullptr), mProjectorCamera(nullptr), mProjectorSceneNode(nullptr),
      mNoiseDerivation(3), mNoisePositionMultiplier(50), mNoiseYNormalMultiplier(10), mNoiseNormalMultiplier(0.175f),
      mSimulationSpeed(5), mNumberOfRays(100), mRaysSize(0.03f), mObjectsIntersections(false), mHydrax(hydrax) {}

GodRaysManager::~GodRaysManager() {
  // Removal goes through the Hydrax's scene manager, so the Hydrax must still be alive when a
  // created manager is destroyed.
  remove();
  mDepthTechniques.clear();
  mDepthMapListener.mMaterials.clear();
  mMaterial.reset();
  mDepthMaterial.reset();
  mProjectorRTT.reset();
}

bool GodRaysManager::_isComponent(const HydraxComponent& list, const HydraxComponent& wanted) {
  return MaterialManager::_isComponent(list, wanted);
}

// The rays are blue whatever the components: the underwater compositor reads them from blue.
void GodRaysManager::create(const HydraxComponent&) {
  if (mCreated) remove();
  try {
    mPerlin.reset(
        new Noise::Perlin(Noise::Perlin::Options(8, 0.085f, 0.49f, 2, 0.672f, 2, Ogre::Vector3(0.5f, 50, 150000))));
    mPerlin->create();

    Ogre::SceneManager* scene = mHydrax->getSceneManager();
    mProjectorCamera = scene->createCamera(kCameraName);
    mProjectorCamera->setProjectionType(Ogre::PT_PERSPECTIVE);
    mProjectorCamera->setNearClipDistance(8);
    mProjectorCamera->setFarClipDistance(40);
    mProjectorCamera->setAspectRatio(1);
    mProjectorCamera->setFOVy(Ogre::Radian(Ogre::Math::PI / 4));
    mProjectorCamera->setVisible(false);

    mProjectorSceneNode = scene->getRootSceneNode()->createChildSceneNode();
    mProjectorSceneNode->setPosition(0, 0, 0);
    mProjectorSceneNode->attachObject(mProjectorCamera);
    // Straight down until the first update aims it. A camera looks along its local negative Z,
    // hence the last argument.
    mProjectorSceneNode->setDirection(0, -1, 0, Ogre::Node::TS_PARENT, Ogre::Vector3::NEGATIVE_UNIT_Z);

    if (mObjectsIntersections) _createDepthRTT();
    _createMaterials();

    mDepthTechniques.erase(std::remove(mDepthTechniques.begin(), mDepthTechniques.end(), nullptr),
                           mDepthTechniques.end());
    // The list outlives remove, so techniques registered for an earlier creation are attached
    // again on each create.
    for (Ogre::Technique* technique : mDepthTechniques) addDepthTechnique(technique, false);

    // This comes last because the ray object names the material made above and is attached to the
    // projector node.
    _createGodRays();
  } catch (...) {
    // What was made before the failure goes, so that a later create starts clean.
    mCreated = true;
    // Removal returns at once unless the flag is set, and it tests each pointer, so it can take
    // down a half-built set.
    remove();
    throw;
  }
  mCreated = true;
}

void GodRaysManager::remove() {
  if (!mCreated) return;
  Ogre::SceneManager* scene = mHydrax->getSceneManager();
  mPerlin.reset();
  // This may be null when create failed before the rays were made.
  if (mManualObject) scene->destroyManualObject(mManualObject);
  mManualObject = nullptr;

  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  // Only a material this manager made goes, with its programs: after a create that failed on a
  // name in use, the other owner's keep theirs.
  const struct {
    // References to the members, not copies, so the rows are valid only while the members still
    // hold their materials; the resets come after the loop.
    const Ogre::MaterialPtr& material;
    const char* programs[2];
  } built[2] = {{mMaterial, {"_Hydrax_GodRays_VP", "_Hydrax_GodRays_FP"}},
                {mDepthMaterial, {"_Hydrax_GodRaysDepth_VP", "_Hydrax_GodRaysDepth_FP"}}};
  for (const auto& row : built) {
    if (!row.material || !materials.resourceExists(row.material->getName(), Ogre::RGN_AUTODETECT)) continue;
    materials.remove(row.material->getName(), Ogre::RGN_AUTODETECT);
    MaterialNames::removeProgramPair(row.programs[0], row.programs[1]);
  }
  mMaterial.reset();
  mDepthMaterial.reset();

  if (mProjectorRTT) {
    Ogre::RenderTarget* target = mProjectorRTT->getBuffer()->getRenderTarget();
    target->removeAllListeners();
    target->removeAllViewports();
    // Dropping the texture destroys its target through the render system; a target detached
    // first would be left alive.
    const std::string name = mProjectorRTT->getName();
    mProjectorRTT.reset();
    Ogre::TextureManager::getSingleton().remove(name, Ogre::RGN_AUTODETECT);
  }

  if (mProjectorCamera) scene->destroyCamera(mProjectorCamera);
  mProjectorCamera = nullptr;
  if (mProjectorSceneNode) {
    // The node goes last, emptied first, so that it holds no attached object when it is destroyed.
    mProjectorSceneNode->detachAllObjects();
    mProjectorSceneNode->getParentSceneNode()->removeAndDestroyChild(mProjectorSceneNode);
  }
  mProjectorSceneNode = nullptr;
  mCreated = false;
}

void GodRaysManager::update(const float& timeSinceLastFrame) {
  // Above water the noise clock stands still as well, so the rays resume from where they stopped.
  if (!mCreated || !mHydrax->_isCurrentFrameUnderwater()) return;
  try {
    mPerlin->update(timeSinceLastFrame);
    // The rays are built from the node position and far distance that the previous projector step
    // left behind; the projector moves on only afterwards.
    _updateRays();
    _updateProjector();
    if (mObjectsIntersections) {
      _updateMaterialsParameters();
      mProjectorRTT->getBuffer()->getRenderTarget()->update(true);
    }
  } catch (const std::exception& error) {
    // An exception during the depth render can leave the listener active, so its changes are
    // undone before the error is logged and the frame goes on.
    if (mDepthMapListener.mActive) mDepthMapListener._restore();
    logError(error);
  }
}

void GodRaysManager::setNumberOfRays(const int& numberOfRays) {
  const int used = std::min(std::max(numberOfRays, kMinRays), kMaxRays);
  if (used != numberOfRays) {
    logMessage("GodRaysManager: number of rays " + std::to_string(numberOfRays) + " out of range, " +
               std::to_string(used) + " used");
  }
  mNumberOfRays = used;
  if (!mCreated) return;
  // The object's buffers are sized for the old count, so it is detached, destroyed and built anew
  // instead of being resized.
  mProjectorSceneNode->detachObject(mManualObject);
  mHydrax->getSceneManager()->destroyManualObject(mManualObject);
  mManualObject = nullptr;
  _createGodRays();
}

// Without rays it only waits for the component to make them: a configuration file may list the
// component without the ones it needs.
void GodRaysManager::setObjectIntersectionsEnabled(const bool& enable) {
  mObjectsIntersections = enable;
  // The flag decides whether a depth target exists and the materials are made under it, so
  // everything is rebuilt; create removes the present set first.
  if (mCreated) create(mHydrax->getComponents());
}

void GodRaysManager::_createGodRays() {
  mManualObject = mHydrax->getSceneManager()->createManualObject(kManualObjectName);
  mManualObject->setDynamic(true);
  mManualObject->setVisible(mHydrax->_isCurrentFrameUnderwater());
  mManualObject->estimateVertexCount(kVerticesPerRay * mNumberOfRays);
  mManualObject->estimateIndexCount(kVerticesPerRay * mNumberOfRays);
  mManualObject->begin(kMaterialName, Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
  mManualObject->setRenderQueueGroup(kRenderQueueGroup);
  for (int k = 0; k < mNumberOfRays; k++) {
    for (int i = 0; i < kVerticesPerRay; i++) {
      // Every vertex starts at the origin, which gives the section its full size but draws nothing
      // visible until an update fills in the real positions.
      mManualObject->position(0, 0, 0);
      mManualObject->index(kVerticesPerRay * k + i);
    }
  }
  mManualObject->end();
  mProjectorSceneNode->attachObject(mManualObject);
}

// Lays the rays out row by row on a square grid of side s = sqrt(count), scaled to run from -1 up
// to just under 1, then shifts each by the slope of the noise. With 100 rays s is 10, and ray 37
// gets column 7 and row 3, so its unshifted position is (0.4, -0.4).
Ogre::Vector2 GodRaysManager::_calculateRayPosition(const int& ray) const {
  const float s = std::sqrt(static_cast<float>(mNumberOfRays));
  float x = static_cast<float>(ray);
  while (x >= s) x -= s;
  const int column = static_cast<int>(x);
  const int row = static_cast<int>((ray + s) / s) - 1;
  const Ogre::Vector2 position(2 * (column * (1 / s) - 0.5f), 2 * (row * (1 / s) - 0.5f));

  const Ogre::Vector3& projector = mProjectorSceneNode->getPosition();
  // The noise is sampled at a place that follows the projector, so the pattern stays tied to the
  // world instead of travelling with the camera.
  const Ogre::Vector2 world(mNoisePositionMultiplier * position.x + projector.x,
                            mNoisePositionMultiplier * position.y + projector.z);
  const float d = mNoiseDerivation, m = mNoiseYNormalMultiplier;
  // The two axes are sampled apart, so the sway along x depends only on the world x and the sway
  // along the other axis only on the world z.
  const float a = mPerlin->getValue(world.x - d, 0), b = mPerlin->getValue(world.x + d, 0);
  const float c = mPerlin->getValue(0, world.y - d), e = mPerlin->getValue(0, world.y + d);
  const Ogre::Vector3 t1((world.x + d) - (world.x - d), m * b - m * a, 0);
  const Ogre::Vector3 t2(0, m * e - m * c, (world.y + d) - (world.y - d));
  // The x part works out as 2 d m (b - a) and the z part as 2 d m (e - c). With the defaults, 60
  // times the difference times 0.175 shifts a ray by 10.5 times the difference: 0.01 moves it
  // 0.105, about half a grid step at 100 rays.
  const Ogre::Vector3 gradient = t1.crossProduct(t2);
  return position + mNoiseNormalMultiplier * Ogre::Vector2(gradient.x, gradient.z);
}

void GodRaysManager::_updateRays() {
  const Ogre::Vector3* corners = mProjectorCamera->getWorldSpaceCorners();
  const float far = mProjectorCamera->getFarClipDistance();
  // Corners 4 and 5 are the two top corners of the far plane, so h is half its width and scales
  // grid positions of -1 to 1 to the edges of the view.
  const float h = (corners[4] - corners[5]).length() / 2;
  const float r = mRaysSize * far;
  const Ogre::Vector3 o(0, 0, 0);
  mManualObject->beginUpdate(0);
  for (int k = 0; k < mNumberOfRays; k++) {
    const Ogre::Vector2 ray = _calculateRayPosition(k);
    // Rays further from the axis reach deeper: one at the centre ends at 0.95 of the far distance,
    // one at (0.4, -0.4) at about 1.52 of it.
    const Ogre::Vector3 a(ray.x * h, ray.y * h, -(ray.length() + kRayLengthFactor) * far);
    const Ogre::Vector3 b = a + Ogre::Vector3(r, 0, 0), c = a + Ogre::Vector3(r, r, 0), d = a + Ogre::Vector3(0, r, 0);
    // All four triangles start at the projector's own position, the local origin, and share the
    // edges of a small square of side r at the far end, which itself stays open.
    for (const Ogre::Vector3* vertex : {&o, &a, &b, &o, &c, &b, &o, &d, &c, &o, &d, &a}) {
      mManualObject->position(*vertex);
    }
    // An update replaces the indices along with the vertices, so the same running numbers are
    // given again.
    for (int i = 0; i < kVerticesPerRay; i++) mManualObject->index(kVerticesPerRay * k + i);
  }
  mManualObject->end();
}

void GodRaysManager::_updateProjector() {
  const Ogre::Vector3 camera = mHydrax->getCamera()->getDerivedPosition();
  const Ogre::Vector3& sun = mHydrax->getSunPosition();
  const float water = mHydrax->getPosition().y;
  const Ogre::Vector3 line = camera - sun;
  // Solves sun + t * line for the water height: a sun at 1000, a camera at -50 and water at 0 give
  // t = 1000 / 1050 = 0.952. A level line never meets the water, so t is 0 and the sun's own
  // position serves as the point.
  const float t = std::fabs(line.y) < std::numeric_limits<float>::epsilon() ? 0 : -(sun.y - water) / line.y;
  const Ogre::Vector3 point = sun + t * line;
  // The vector built from one number has 100 in all three components, so this distance is close
  // to, but not the same as, the projector's real distance from the camera.
  mProjectorCamera->setFarClipDistance((point + Ogre::Vector3(kProjectorOffset) - camera).length());
  Ogre::Vector3 towards = point - camera;
  // A camera exactly at the water point gives a zero vector, which has no direction to normalise;
  // the projector then sits on the point itself.
  if (towards.length() > 0) towards.normalise();
  // The projector stands 100 units beyond the water point as seen from the camera and looks back
  // along the same line, so its rays run down towards the viewer.
  mProjectorSceneNode->setDirection(-towards, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
  mProjectorSceneNode->setPosition(point + kProjectorOffset * towards);
}

}  // namespace Hydrax
