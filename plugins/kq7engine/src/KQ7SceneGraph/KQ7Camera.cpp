// The camera node's OGRE camera and its settings (see KQ7Camera.h).
#include "KQ7Camera.h"

#include <algorithm>

#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"

namespace KQ7 {

namespace {

// 179 degrees: OGRE's projection degenerates at 180.
constexpr float kWidestFOVy = 3.1241393f;

// Infinite and null boxes are answered first because they have no corners to subtract.
Ogre::Vector3 boxSize(const Ogre::AxisAlignedBox& box) {
  if (box.isInfinite()) return Ogre::Vector3(Ogre::Math::POS_INFINITY);
  if (box.isNull()) return Ogre::Vector3::ZERO;
  return box.getMaximum() - box.getMinimum();
}

Ogre::Vector3 boxCenter(const Ogre::AxisAlignedBox& box) { return (box.getMinimum() + box.getMaximum()) * 0.5f; }

}  // namespace

// The OGRE camera is created under the node's name in the scene's manager, so the scene must not
// be null and the name must be free among its cameras. No shader parameters are pushed yet, as no
// viewport shows the camera.
SCamera::SCamera(SScene* scene, const std::string& name)
    : SNode(scene, name, TYPE_CAMERA), camera(scene->GetOgreScenePointer()->createCamera(name)) {
  camera->setNearClipDistance(0.1f);
  camera->setFarClipDistance(1000.0f);
  SetMovableObject(camera);
  camera->setAutoAspectRatio(true);
  GetOgreSceneNodePointer()->attachObject(camera);
  camera->setUseMinPixelSize(true);
  // OGRE leaves a new camera's counts of the last frame unset: none was drawn yet.
  camera->_notifyRenderedFaces(0);
  camera->_notifyRenderedBatches(0);
}

// The OGRE camera is destroyed last, because the environment and the viewports are still given or
// still hold it until they let go.
SCamera::~SCamera() {
  SScene* scene = GetParentScene();
  if (scene->GetEnvironment()) scene->GetEnvironment()->UnregisterCamera(camera);
  // Every viewport showing the camera lets go of it, not only the last one that took it.
  if (SRoot* root = SRoot::getSingletonPtr()) {
    for (const auto& window : root->GetRenderWindowList()) {
      for (const auto& entry : window.second->GetViewportList()) {
        if (entry.second->GetCamera() == this) entry.second->SetCamera(nullptr);
      }
    }
  }
  camera->detachFromParent();
  scene->GetOgreScenePointer()->destroyCamera(camera);
}

// Tells the OGRE camera about its viewport, then pushes the settings made while it had none, since
// the setters skip that push without a viewport.
void SCamera::SetCurrentViewPort(SViewPort* shown) {
  viewport = shown;
  if (viewport) {
    camera->_notifyViewport(viewport->GetOgreViewPortPointer());
    pushCameraParameters(camera->getFocalLength());
  } else {
    camera->_notifyViewport(nullptr);
  }
}

// Only the focal length is passed in. The other values are read from the OGRE camera, so a setter
// must change the camera before it calls this.
void SCamera::pushCameraParameters(float focalLength) {
  SRoot::getSingleton().SetProgramCameraParameter(camera->getFOVy().valueRadians(), camera->getNearClipDistance(),
                                                  camera->getFarClipDistance(), focalLength);
}

void SCamera::updateStereoCameras() {
  if (viewport && viewport->IsStereoViewportRegistered()) viewport->UpdateStereoCamera(camera);
}

void SCamera::refreshViewportDimensions() {
  // With automatic aspect ratio on, OGRE recomputes the ratio from the viewport's size here, so a
  // change shows at once instead of at the next resize.
  if (Ogre::Viewport* shown = camera->getViewport()) shown->_updateDimensions();
}

void SCamera::SetNearClipDistance(float distance) {
  // OGRE throws for a near distance of zero or less, so 0 and -5 both become 0.001.
  camera->setNearClipDistance(std::max(distance, 0.001f));
  if (!viewport) return;
  pushCameraParameters(camera->getFocalLength());
  updateStereoCameras();
}

void SCamera::SetFarClipDistance(float distance) {
  // The later tests override the first: 0.001 becomes 0.002, 0 and negative values become 10000,
  // and 20000000 is cut to 10000000. Zero must not reach OGRE as it is, because there it means an
  // infinite far plane.
  float d = std::max(distance, 0.002f);
  if (distance <= 0) d = 10000.0f;
  if (distance >= 10000000.0f) d = 10000000.0f;
  camera->setFarClipDistance(d);
  if (!viewport) return;
  pushCameraParameters(camera->getFocalLength());
  updateStereoCameras();
}

void SCamera::SetFOVy(float radians) {
  // The comparison is in degrees: 3.2 radians are about 183.3 and are replaced, while 1.0 passes
  // unchanged.
  camera->setFOVy(Ogre::Radian(radians * 57.295776f >= 180.0f ? kWidestFOVy : radians));
  if (!viewport) return;
  pushCameraParameters(camera->getFocalLength());
  updateStereoCameras();
}

// A length of zero or less leaves the camera as it was, though the stereo cameras are still
// updated.
void SCamera::SetFocalLength(float length) {
  if (length > 0) {
    camera->setFocalLength(length);
    if (viewport) pushCameraParameters(length);
  }
  updateStereoCameras();
}

void SCamera::SetAspectRatio(float ratio) {
  // The automatic ratio must go off first, or the refresh below would overwrite the given ratio
  // with the viewport's.
  camera->setAutoAspectRatio(false);
  camera->setAspectRatio(ratio);
  refreshViewportDimensions();
  updateStereoCameras();
}

void SCamera::SetAutoAspectRatio(bool on) {
  camera->setAutoAspectRatio(on);
  refreshViewportDimensions();
  updateStereoCameras();
}

void SCamera::SetCustomProjectionMatrix(bool enable, Ogre::Matrix4 matrix) {
  camera->setCustomProjectionMatrix(enable, matrix);
  // A custom matrix goes to the stereo cameras by a call of its own, not by updateStereoCameras.
  if (viewport && viewport->IsStereoViewportRegistered()) viewport->UpdateStereoCameraMatrix(camera);
}

void SCamera::SetLODbias(float bias) {
  // Zero and negative factors are ignored and the previous bias stays.
  if (bias <= 0) return;
  camera->setLodBias(bias);
  updateStereoCameras();
}

void SCamera::SetProjectionType(const Ogre::ProjectionType& type) {
  camera->setProjectionType(type);
  updateStereoCameras();
}

void SCamera::SetRenderingDistance(float distance) { camera->setRenderingDistance(distance); }
float SCamera::GetRenderingDistance() { return camera->getRenderingDistance(); }

Ogre::Vector3 SCamera::GetBoundingBoxSize(bool children) {
  return children ? GetSonsBoundingBox() : boxSize(camera->getBoundingBox());
}

// With children the answer is the same as that of GetBoundingBoxSize. Without them the box is
// derived afresh from the camera's current transform.
Ogre::Vector3 SCamera::GetWorldBoundingBoxSize(bool children) {
  return children ? GetSonsBoundingBox() : boxSize(camera->getWorldBoundingBox(true));
}

// The flag is ignored in both centre methods; they answer for the camera alone.
Ogre::Vector3 SCamera::GetBoundingBoxCenter(bool) { return boxCenter(camera->getBoundingBox()); }
Ogre::Vector3 SCamera::GetWorldBoundingBoxCenter(bool) { return boxCenter(camera->getWorldBoundingBox(true)); }

bool SCamera::IsFacingPoint(const Ogre::Vector3& point) const {
  // This axis points backwards from the view, so comparing positions along it tells the side. For
  // an unrotated camera at the origin, (0, 0, 5) gives 5 and true, and (0, 0, -5) gives -5 and
  // false.
  const Ogre::Vector3 z = camera->getDerivedOrientation().zAxis();
  return z.dotProduct(point) - z.dotProduct(camera->getDerivedPosition()) >= 0;
}

Ogre::Vector3 SCamera::ToScreenSpace(const Ogre::Vector3& point) const {
  const Ogre::Vector3 view = camera->getViewMatrix() * point;
  const Ogre::Vector4 clip = camera->getProjectionMatrix() * Ogre::Vector4(view.x, view.y, view.z, 1.0f);
  // The division by w makes the perspective: w is the distance in front of the camera, so a point
  // 10 units ahead has its clip coordinates divided by 10. In an orthographic projection w stays
  // 1.
  return Ogre::Vector3(clip.x, clip.y, clip.z) / clip.w;
}

}  // namespace KQ7
