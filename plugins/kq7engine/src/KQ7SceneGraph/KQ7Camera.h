// The camera node (KQ7::SCamera, node type 2) over its OGRE camera; the scene's CreateCamera makes
// it and a viewport shows it. Clip, field-of-view and focal settings also keep the root's shader
// camera parameters and the stereo cameras in step while a viewport shows the camera.
#pragma once

#include "KQ7Node.h"
#include "KQ7Point.h"

namespace KQ7 {

class SViewPort;

class SCamera : public SNode {
 public:
  SCamera(SScene* scene, const std::string& name);
  ~SCamera() override;

  void SetRenderingDistance(float distance) override;
  float GetRenderingDistance() override;
  Ogre::Vector3 GetBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetBoundingBoxCenter(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxCenter(bool children) override;

  SViewPort* getCurrentViewPort() const { return viewport; }
  // Called by the viewport when it takes or gives up the camera.
  void SetCurrentViewPort(SViewPort* viewport);

  void SetNearClipDistance(float distance);
  float GetNearClipDistance() const { return camera->getNearClipDistance(); }
  void SetFarClipDistance(float distance);
  float GetFarClipDistance() const { return camera->getFarClipDistance(); }
  void SetFOVy(float radians);
  float GetFOVy() const { return camera->getFOVy().valueRadians(); }
  void SetFocalLength(float length);
  float GetFocalLength() const { return camera->getFocalLength(); }
  void SetAspectRatio(float ratio);
  float GetAspectRatio() const { return camera->getAspectRatio(); }
  void SetAutoAspectRatio(bool on);
  void SetFrustumOffset(float horizontal, float vertical) { camera->setFrustumOffset(horizontal, vertical); }
  Ogre::Vector2 GetFrustumOffset() const { return camera->getFrustumOffset(); }
  void SetCustomProjectionMatrix(bool enable, Ogre::Matrix4 matrix);
  void SetLODbias(float bias);
  float GetLODbias() const { return camera->getLodBias(); }
  void SetProjectionType(const Ogre::ProjectionType& type);
  Ogre::ProjectionType GetProjectionType() const { return camera->getProjectionType(); }
  void SetOrthoWindow(const SPoint<float>& size) { camera->setOrthoWindow(size.x, size.y); }
  SPoint<float> GetOrthoWindow() const {
    return SPoint<float>(camera->getOrthoWindowWidth(), camera->getOrthoWindowHeight());
  }
  Ogre::Matrix4 GetProjectionMatrix() const { return camera->getProjectionMatrix(); }
  Ogre::Matrix4 GetViewMatrix() const { return camera->getViewMatrix(); }
  int GetNumRenderedFaces() const { return camera ? static_cast<int>(camera->_getNumRenderedFaces()) : 0; }
  int GetNumRenderedBatches() const { return camera ? static_cast<int>(camera->_getNumRenderedBatches()) : 0; }
  Ogre::Camera* GetOgreCameraPointer() const { return camera; }

  // True when the point lies behind the camera or on its plane (OGRE cameras look along -Z).
  bool IsFacingPoint(const Ogre::Vector3& point) const;
  // The point in normalised device coordinates: x and y in -1 ... 1 across the viewport.
  Ogre::Vector3 ToScreenSpace(const Ogre::Vector3& point) const;

 private:
  void pushCameraParameters(float focalLength);
  void updateStereoCameras();
  void refreshViewportDimensions();

  SViewPort* viewport = nullptr;
  Ogre::Camera* camera;
};

}  // namespace KQ7
