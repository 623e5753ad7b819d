// The plain OGRE form of a spot light's shafts (see plain_light_shafts.h).
#include "plain_light_shafts.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>

namespace {

const char* const GROUP = "KQ7/Internal";
const char* const SCHEME = "plain/LightShafts";
// Kept below the pool of 60 given to the billboard set, so createBillboard does not have to
// enlarge it.
constexpr int QUADS = 40;
constexpr float MIN_STEP = 0.0001f;

// Clones the material so that constants set here leave the engine's own untouched. A missing
// source comes back as a null pointer, which ok() reports. The clone's name is fixed, so two live
// objects of this class would clash.
Ogre::MaterialPtr copyOf(const std::string& name) {
  Ogre::MaterialPtr source = Ogre::MaterialManager::getSingleton().getByName(name, GROUP);
  if (!source) return source;
  Ogre::MaterialPtr copy = source->clone("plain/" + name, true, GROUP);
  copy->load();
  return copy;
}

}  // namespace

PlainLightShafts::PlainLightShafts(Ogre::SceneManager* manager, Ogre::SceneNode* lightNode, float fov, float range)
    : manager(manager), node(lightNode) {
  shaft = copyOf("KQ7/LightShafts");
  depth = copyOf("KQ7/LightShaftsDepth");
  // Leaves camera, quads and depthTexture null, which the destructor checks before using them.
  if (!ok()) return;
  // With a range of 5 the far plane is at 50 and the near one at 0.5, so both materials below get
  // 50.5. They must agree for their depths to be comparable.
  const float farDistance = 10 * range, nearDistance = farDistance * 0.01f;
  camera = manager->createCamera("plain/LightCamera");
  camera->setFOVy(Ogre::Radian(fov));
  camera->setNearClipDistance(nearDistance);
  camera->setFarClipDistance(farDistance);
  camera->setAspectRatio(1);
  node->attachObject(camera);
  quads = manager->createBillboardSet("plain/LightBillboards", 60);
  quads->setCastShadows(false);
  quads->setBillboardRotationType(Ogre::BBR_VERTEX);
  quads->setBillboardType(Ogre::BBT_POINT);
  quads->setSortingEnabled(false);
  quads->setDefaultDimensions(1, 1);
  quads->setMaterial(shaft);
  node->attachObject(quads);
  Ogre::GpuProgramParametersSharedPtr shaftConstants = shaft->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  shaftConstants->setNamedConstant("uLightFarClipDistance", nearDistance + farDistance);
  // A range of 5 gives (5, 0.1, 0.9, 0.3).
  shaftConstants->setNamedConstant("uAttenuation", Ogre::Vector4(range, 0.1f, 4.5f / range, 7.5f / (range * range)));
  shaftConstants->setNamedConstant("uLightColor", Ogre::ColourValue::White);
  depth->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->setNamedConstant("uLightFarClipDistance",
                                                                                      nearDistance + farDistance);
  const bool floating = Ogre::TextureManager::getSingleton().isFormatSupported(Ogre::TEX_TYPE_2D, Ogre::PF_FLOAT32_RGB,
                                                                                Ogre::TU_RENDERTARGET);
  depthTexture = Ogre::TextureManager::getSingleton().createManual(
      "plain/LightDepthMap", GROUP, Ogre::TEX_TYPE_2D, 128, 128, 1, 0,
      floating ? Ogre::PF_FLOAT32_RGB : Ogre::PF_R8G8B8, Ogre::TU_RENDERTARGET);
  Ogre::RenderTarget* target = depthTexture->getBuffer()->getRenderTarget();
  Ogre::Viewport* viewport = target->addViewport(camera);
  // Texels that no object covers keep the largest value, 1, as if the nearest surface were far
  // away.
  viewport->setBackgroundColour(Ogre::ColourValue::White);
  viewport->setOverlaysEnabled(false);
  viewport->setSkiesEnabled(false);
  viewport->setShadowsEnabled(false);
  viewport->setMaterialScheme(SCHEME);
  target->addListener(this);
  shaft->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(depthTexture);
  Ogre::MaterialManager::getSingleton().addListener(this, SCHEME);
  // Comes last because it reads the frustum of the finished, attached camera and fills the
  // billboard set.
  placeQuads();
}

PlainLightShafts::~PlainLightShafts() {
  if (depthTexture) {
    // Callbacks and viewports go before the camera and quads they use.
    Ogre::MaterialManager::getSingleton().removeListener(this, SCHEME);
    Ogre::RenderTarget* target = depthTexture->getBuffer()->getRenderTarget();
    target->removeListener(this);
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(depthTexture->getHandle());
  }
  if (quads) manager->destroyBillboardSet(quads);
  if (camera) manager->destroyCamera(camera);
  for (Ogre::MaterialPtr* m : {&shaft, &depth}) {
    // Frees the fixed names, so a later object can clone the materials again.
    if (*m) Ogre::MaterialManager::getSingleton().remove((*m)->getHandle());
  }
}

// The quads the engine places: distances minStep x n^2 x widening / 2, sizes growing with them.
void PlainLightShafts::placeQuads() {
  const Ogre::Vector3* corners = camera->getWorldSpaceCorners();
  // Corners 0 and 1 span the near plane's top edge, 4 and 5 the far plane's. For a field of view
  // of 0.5 and a range of 5 this is about 25.53 - 0.26 = 25.28.
  const float widening = corners[4].distance(corners[5]) - corners[0].distance(corners[1]);
  const float length = camera->getFarClipDistance() - camera->getNearClipDistance();
  float distance = 0;
  for (int n = 0; n < QUADS && camera->getFarClipDistance() > distance; n++) {
    // Squaring n packs the quads densely near the light. With the same numbers, quad 10 is at
    // about 0.126 and the last, 39, at about 1.92, far short of the far plane. Quad 0 has no
    // distance and no size.
    distance = MIN_STEP * n * n * widening * 0.5f;
    // Equals the frustum's width at that distance, so the quads fill the cone: about 0.98 at 1.92.
    const float size = distance / length * widening;
    quads->createBillboard(Ogre::Vector3::NEGATIVE_UNIT_Z * distance)->setDimensions(size, size);
  }
}

void PlainLightShafts::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  // Read anew before each depth update, so the shafts follow the light's node when it moves.
  const Ogre::Vector3 position = node->_getDerivedPosition();
  shaft->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->setNamedConstant("uLightPosition", position);
  depth->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->setNamedConstant("uLightPosition", position);
  // Maps clip coordinates from -1..1 to texture coordinates 0..1 and flips y: x = -1 becomes 0, y
  // = 1 becomes 0 and y = -1 becomes 1. Depth passes through unchanged.
  const Ogre::Matrix4 bias(0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
  shaft->getTechnique(0)->getPass(0)->getVertexProgramParameters()->setNamedConstant(
      "uTexViewProj", bias * camera->getProjectionMatrixWithRSDepth() * camera->getViewMatrix());
  // The quads sample the texture being drawn and would also cover the scene in it.
  // postRenderTargetUpdate shows them again for the main view.
  quads->setVisible(false);
}

void PlainLightShafts::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) { quads->setVisible(true); }

Ogre::Technique* PlainLightShafts::handleSchemeNotFound(unsigned short, const Ogre::String&, Ogre::Material*,
                                                        unsigned short, const Ogre::Renderable*) {
  // Hands out the one shared technique instead of a copy per material, so setting uLightPosition
  // once before the update reaches all objects drawn with it.
  return depth->getTechnique(0);
}
