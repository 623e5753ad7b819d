// The light shafts of a volumetric light (see KQ7LightShaft.h).
#include "KQ7LightShaft.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreHardwarePixelBuffer.h>

#include <stdexcept>

#include "KQ7Light.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Draws a light's shafts as a stack of quads along its direction, which read a depth map rendered
// from a camera on the light's node. The setters change the camera or the material constants, and
// those that affect the geometry only set the rebuild flag. The work happens in the depth target's
// callbacks: before the map is drawn, the quads are rebuilt if flagged, position and projection
// are refreshed and the quads are hidden; afterwards they are shown again. If the shaft material
// is missing, no depth target is made and these callbacks do not run.
const char* const GROUP = "KQ7/Internal";
const char* const SHAFT_SCHEME = "KQ7/LIGHTSHAFT";
// A light shines along its OGRE node's -z, where the light camera looks: the quads go that way.
const Ogre::Vector3 AHEAD = Ogre::Vector3::NEGATIVE_UNIT_Z;

// Returns null after a log entry; makeMaterials then leaves that material out.
Ogre::MaterialPtr findMaterial(const std::string& name) {
  Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
  if (!found) Ogre::LogManager::getSingleton().logWarning("Light shaft material " + name + " not found");
  return found;
}

// OGRE 1.12 checks these indexes only by assertion.
Ogre::Pass* firstPass(const Ogre::MaterialPtr& material) {
  if (material->getNumTechniques() == 0) throw std::out_of_range(material->getName() + " has no technique");
  Ogre::Technique* technique = material->getTechnique(0);
  if (technique->getNumPasses() == 0) throw std::out_of_range(material->getName() + " has no pass");
  return technique->getPass(0);
}

// Throws like firstPass when there is no unit, so a caller never gets null.
Ogre::TextureUnitState* firstUnit(const Ogre::MaterialPtr& material) {
  Ogre::Pass* pass = firstPass(material);
  if (pass->getNumTextureUnitStates() == 0) throw std::out_of_range(material->getName() + " has no texture unit");
  return pass->getTextureUnitState(0);
}

// Does nothing on null, so it can be called for materials that were never made. The clone must
// leave the global manager too, or its name would stay taken for the next shaft of this light.
void dropMaterial(Ogre::MaterialPtr& material) {
  if (!material) return;
  material->unload();
  Ogre::MaterialManager::getSingleton().remove(material->getHandle());
  material.reset();
}

}  // namespace

SLightShaft::SLightShaft(SNode* lightNode, float minStep, float nearClip, float farClip, Ogre::Radian)
    : scene(lightNode->GetParentScene()),
      sceneManager(scene->GetOgreScenePointer()),
      lightNode(lightNode),
      minStep(minStep) {
  const std::string& name = lightNode->GetName();
  // Texture, materials and scheme live in OGRE's global managers: the scene's name keeps a light
  // of the same name in another scene apart.
  const std::string prefix = scene->GetName() + "/" + name;
  depthScheme = "KQ7/" + prefix + "/LightShafts";
  Ogre::SceneNode* node = lightNode->GetOgreSceneNodePointer();
  lightCamera = sceneManager->createCamera(name + "_LightCamera");
  lightCamera->setProjectionType(Ogre::PT_PERSPECTIVE);
  // Camera and quads hang on the light's own node and so follow its movement and rotation.
  node->attachObject(lightCamera);
  billboards = sceneManager->createBillboardSet(name + "_LightBillboardSet", 60);
  billboards->setCastShadows(false);
  billboards->setBillboardRotationType(Ogre::BBR_VERTEX);
  billboards->setBillboardType(Ogre::BBT_POINT);
  billboards->setSortingEnabled(false);
  billboards->setDefaultDimensions(1, 1);
  node->attachObject(billboards);
  // The order matters from here: the materials are assigned to the billboard set above, the
  // clipping writes constants into them, and the depth texture is bound to the shaft material.
  makeMaterials(prefix);
  SetLightClipping(nearClip, farClip);
  CreateLightCameraRTT(prefix);
  // Listens only for the scheme that the depth viewport uses, so other viewports keep their
  // materials.
  Ogre::MaterialManager::getSingleton().addListener(this, depthScheme);
}

void SLightShaft::makeMaterials(const std::string& prefix) {
  // The node type is tested first because the cast to SLight is valid only for a light node.
  const bool rect = lightNode->GetNodeType() == SNode::TYPE_LIGHT &&
                    static_cast<SLight*>(lightNode)->GetType() == SLight::LT_RECTANGLE;
  try {
    if (Ogre::MaterialPtr source = findMaterial(rect ? "KQ7/LightShaftsRect" : "KQ7/LightShafts")) {
      // Each light needs its own clone, since colour, attenuation, position and depth texture are
      // stored in the material.
      shaftMaterial = source->clone(prefix + "/KQ7/LightShafts", true, GROUP);
      firstPass(shaftMaterial)->getParent()->setSchemeName(SHAFT_SCHEME);
      shaftMaterial->setReceiveShadows(false);
      shaftMaterial->load();
      billboards->setMaterialName(shaftMaterial->getName(), Ogre::RGN_AUTODETECT);
    }
    if (Ogre::MaterialPtr source = findMaterial("KQ7/LightShaftsDepth")) {
      depthMaterial = source->clone(prefix + "/KQ7/LightShaftsDepth", true, GROUP);
      depthMaterial->setReceiveShadows(false);
      depthMaterial->load();
    }
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logWarning("Light shaft materials of " + prefix + ": " + e.getDescription());
    // Both are dropped together: after a failure the shaft has neither material, and the later
    // methods skip their work on null.
    dropMaterial(shaftMaterial);
    dropMaterial(depthMaterial);
  }
}

SLightShaft::~SLightShaft() {
  if (!sceneManager) return;
  Ogre::MaterialManager::getSingleton().removeListener(this, depthScheme);
  billboards->clear();
  sceneManager->destroyMovableObject(billboards->getName(), Ogre::BillboardSetFactory::FACTORY_TYPE_NAME);
  dropMaterial(shaftMaterial);
  dropMaterial(depthMaterial);
  // Null when CreateLightCameraRTT returned early for want of a shaft material.
  if (depthTexture) {
    Ogre::RenderTarget* target = depthTexture->getBuffer()->getRenderTarget();
    // The target must stop calling this object before either of them goes away.
    target->removeListener(this);
    target->removeAllViewports();
    // The texture manager destroys the render target through the render system, which also
    // detaches it from the root.
    Ogre::TextureManager::getSingleton().remove(depthTexture->getHandle());
    depthTexture.reset();
  }
  // The camera goes last because the depth viewport refers to it until its target is gone.
  sceneManager->destroyCamera(lightCamera);
}

// The angle changes the width of the frustum and with it the spacing and size of the quads, so
// they are rebuilt at the next depth update.
void SLightShaft::SetLightFov(Ogre::Radian fov) {
  lightCamera->setFOVy(fov);
  rebuild = true;
}

// Keeps near below far, which the division by their difference in CreateLightShafts relies on.
// Near is raised to at least 0.1 and far held between 0.2 and 1000; if near is still not smaller,
// it becomes an eighth of far. Near 50 with far 8 gives 1 and 8.
void SLightShaft::SetLightClipping(float nearClip, float farClip) {
  float nearDistance = nearClip < 0.1f ? 0.1f : nearClip;
  const float farDistance = farClip < 0.2f ? 0.2f : farClip > 1000.0f ? 1000.0f : farClip;
  if (nearDistance >= farDistance) nearDistance = farDistance * 0.125f;
  lightCamera->setProjectionType(Ogre::PT_PERSPECTIVE);
  lightCamera->setNearClipDistance(nearDistance);
  lightCamera->setFarClipDistance(farDistance);
  lightCamera->setAspectRatio(1.0f);
  lightCamera->setVisible(true);
  lightCamera->setDebugDisplayEnabled(false);
  // Both materials receive the same value, the sum of the two distances: 9 for near 1 and far 8.
  setFragmentConstant(shaftMaterial, "uLightFarClipDistance", nearDistance + farDistance);
  setFragmentConstant(depthMaterial, "uLightFarClipDistance", nearDistance + farDistance);
  rebuild = true;
}

// The four values travel as one vector, with the range in x and the three factors in y, z and w.
void SLightShaft::SetAttenuation(float range, float constant, float linear, float quadratic) {
  setFragmentConstant(shaftMaterial, "uAttenuation", Ogre::Vector4(range, constant, linear, quadratic));
}

void SLightShaft::SetColor(const Ogre::ColourValue& colour) {
  setFragmentConstant(shaftMaterial, "uLightColor", colour);
}

void SLightShaft::SetMinStep(float step) {
  minStep = step;
  rebuild = true;
}

void SLightShaft::Update() {
  if (!rebuild) return;
  CreateLightShafts();
  // Cleared only after the quads were made, so an exception leaves the flag set and the next
  // update tries again.
  rebuild = false;
}

void SLightShaft::CreateLightShafts() {
  if (!shaftMaterial) return;
  const Ogre::Vector3* corners = lightCamera->getWorldSpaceCorners();
  // OGRE lists the four near corners first and then the four far ones, so these pairs are the top
  // edges of the near and the far plane.
  const float nearWidth = corners[0].distance(corners[1]);
  const float farWidth = corners[4].distance(corners[5]);
  const float widening = farWidth - nearWidth;
  billboards->clear();
  const float length = lightCamera->getFarClipDistance() - lightCamera->getNearClipDistance();
  Ogre::Vector2 extra = Ogre::Vector2::ZERO;
  if (lightNode->GetNodeType() == SNode::TYPE_LIGHT) {
    const SLight* light = static_cast<SLight*>(lightNode);
    // A rectangular source has a size of its own, which is added to every quad; other lights start
    // from a point.
    if (light->GetType() == SLight::LT_RECTANGLE) extra = light->GetSourceSize();
  }
  float distance = 0;
  // The condition tests the distance of the previous quad, so the last one may lie beyond the far
  // plane.
  for (int n = 0; n < QUADS && lightCamera->getFarClipDistance() > distance; n++) {
    // The spacing grows with the square of n, packing the quads densely near the light. With a
    // minStep of 0.5 and a widening of 4 the distances are 0, 1, 4 and 9; for a far distance of 8
    // the loop ends after 9, if QUADS allows that many.
    distance = minStep * n * n * widening * 0.5f;
    // The size grows in proportion to the distance: with a length of 7 and a widening of 4, the
    // quad at 4 is about 2.29 wide.
    const float size = distance / length * widening;
    Ogre::Billboard* quad = billboards->createBillboard(AHEAD * distance, Ogre::ColourValue::White);
    quad->setDimensions(size + extra.x, size + extra.y);
  }
}

void SLightShaft::CreateLightCameraRTT(const std::string& prefix) {
  if (!shaftMaterial) return;
  SRoot& root = SRoot::getSingleton();
  Ogre::PixelFormat format = Ogre::PF_R8G8B8;
  if (!root.GetRttPixelFormat(format, false, true) && !root.GetRttPixelFormat(format, true, true)) {
    // Set again because the failed requests were given the variable itself and may have changed
    // it.
    format = Ogre::PF_R8G8B8;
  }
  depthTexture = Ogre::TextureManager::getSingleton().createManual(
      prefix + "_LightDepthMap", GROUP, Ogre::TEX_TYPE_2D, DEPTH_SIZE, DEPTH_SIZE, 1, 0, format, Ogre::TU_RENDERTARGET);
  Ogre::RenderTarget* target = depthTexture->getBuffer()->getRenderTarget();
  Ogre::Viewport* viewport = target->addViewport(lightCamera);
  viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
  // White leaves the largest value in each pixel where nothing is drawn.
  viewport->setBackgroundColour(Ogre::ColourValue::White);
  viewport->setOverlaysEnabled(false);
  viewport->setSkiesEnabled(false);
  viewport->setShadowsEnabled(false);
  // A material without a technique for this scheme makes OGRE call handleSchemeNotFound, which
  // supplies the depth technique in its place.
  viewport->setMaterialScheme(depthScheme);
  target->addListener(this);
  // The shaft material must keep unit 0 of its first pass for the depth map.
  firstUnit(shaftMaterial)->setTexture(depthTexture);
}

void SLightShaft::UpdateTextureProjectionMatrix() {
  if (!shaftMaterial) return;
  // Turns clip coordinates into texture coordinates: x from -1..1 to 0..1, and y likewise but
  // flipped, so that y = 1 becomes 0 and y = -1 becomes 1. Depth passes through unchanged.
  const Ogre::Matrix4 bias(0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
  // Applied from right to left: world to light view, to clip space, to texture.
  const Ogre::Matrix4 projection =
      bias * lightCamera->getProjectionMatrixWithRSDepth() * lightCamera->getViewMatrix();
  firstPass(shaftMaterial)->getVertexProgramParameters()->setNamedConstant("uTexViewProj", projection);
}

// Called before each depth update, so a moved or turned light needs no notice; both materials have
// to see the same position.
void SLightShaft::UpdatePosition() {
  const Ogre::Vector3 position = lightNode->GetGlobalPosition();
  setFragmentConstant(shaftMaterial, "uLightPosition", position);
  setFragmentConstant(depthMaterial, "uLightPosition", position);
  UpdateTextureProjectionMatrix();
}

template <class Value>
void SLightShaft::setFragmentConstant(const Ogre::MaterialPtr& material, const char* name, const Value& value) {
  // A null material is skipped, which lets the setters be called on a shaft whose materials could
  // not be made.
  if (material) firstPass(material)->getFragmentProgramParameters()->setNamedConstant(name, value);
}

// The callbacks run with every depth update, so a lasting error would otherwise fill the log.
void SLightShaft::warnOnce(const std::string& description) {
  if (warned) return;
  warned = true;
  Ogre::LogManager::getSingleton().logWarning("Light shaft of " + lightNode->GetName() + ": " + description);
}

void SLightShaft::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  try {
    // The quads come first, and an exception there also skips the position refresh for this
    // update.
    Update();
    UpdatePosition();
  } catch (const Ogre::Exception& e) {
    warnOnce(e.getDescription());
  } catch (const std::exception& e) {
    warnOnce(e.what());
  }
  // Stands after the handlers so that it also runs on an error; the quads must not be drawn into
  // the depth map they read.
  billboards->setVisible(false);
}

void SLightShaft::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) { billboards->setVisible(true); }

// Lends the first technique of the depth material to an object drawn into the depth map. Null
// leaves the choice to OGRE's normal fallback, as happens when there is no depth material or its
// lookup throws.
Ogre::Technique* SLightShaft::handleSchemeNotFound(unsigned short, const Ogre::String&, Ogre::Material*,
                                                   unsigned short, const Ogre::Renderable*) {
  if (!depthMaterial) return nullptr;
  try {
    return firstPass(depthMaterial)->getParent();
  } catch (const Ogre::Exception& e) {
    warnOnce(e.getDescription());
  } catch (const std::exception& e) {
    warnOnce(e.what());
  }
  return nullptr;
}

}  // namespace KQ7
