// The stereo manager's listeners (see KQ7StereoListeners.h). OGRE calls them inside a frame, so no
// exception leaves them: a failing step is skipped and said once per viewport.
#include "KQ7StereoListeners.h"

#include <cmath>
#include <exception>

#include "KQ7Window.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

Ogre::Matrix4 shifted(float x) {
  Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
  m[0][3] = x;
  return m;
}

// Runs one step and swallows a std::exception, OGRE's own included. The warned flag sits in the
// viewport's record, so after one logged failure later ones stay silent, even those of another
// step.
template <typename Step>
void guarded(StereoManager::StereoViewportData* data, const char* where, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    if (!data->warned) {
      Ogre::LogManager::getSingleton().logMessage(std::string("StereoManager::") + where + " : " + e.what(),
                                                  Ogre::LML_WARNING);
    }
    data->warned = true;
  }
}

}  // namespace

void StereoManager::StereoCameraListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  guarded(data, "preRenderTargetUpdate", [this] { place(); });
}

// Sets the shared camera up for this eye from the values UpdateStereoCamera saved, not from the
// camera's present ones, so the shifts of successive eyes and frames do not add up. Without a
// camera in the record nothing is placed.
void StereoManager::StereoCameraListener::place() {
  Ogre::Camera* camera = data->camera;
  if (!camera) return;
  const bool mono = manager->current == MONO;
  const SPoint<int>& size = leftEye ? data->leftSize : data->rightSize;
  const float w = static_cast<float>(size.x), h = static_cast<float>(std::max(size.y, 1));
  if (camera->getAutoAspectRatio()) {
    camera->setAspectRatio(w / h);
    if (mono) manager->useAspectRatio = false;
  } else if (manager->applyAspectRatio()) {
    camera->setAspectRatio(manager->aspectRatio);
  }
  // Half the spacing to each side: 0.06 gives -0.03 for the left eye and 0.03 for the right; MONO
  // gives 0.
  const float e = mono ? 0.0f : (leftEye ? -0.5f : 0.5f) * manager->eyesSpacing;
  float focal = camera->getFocalLength();
  Ogre::Radian fov = camera->getFOVy();
  // A custom matrix bypasses the camera's focal length and FOVy, so both values are read back from
  // its [1][1], which is 1 / tan(FOVy / 2): a 1 there gives 90 degrees.
  if (data->customProjection && e != 0.0f) {
    focal = data->monoProjection[1][1];
    fov = Ogre::Radian(2.0f * std::atan(1.0f / focal));
  } else if (manager->customProjection) {
    focal = (leftEye ? manager->customLeft : manager->customRight)[1][1];
    fov = Ogre::Radian(2.0f * std::atan(1.0f / focal));
  }
  manager->placeWidgets(data, leftEye ? data->leftViewport : data->rightViewport, leftEye, e, focal, fov, w, h);
  // The first case that holds wins: the camera's own custom matrix, the script's matrices, the
  // projection offset, then the frustum offset. In MONO e is 0, so the first and last cases drop
  // out.
  if (data->customProjection && e != 0.0f) {
    camera->setCustomProjectionMatrix(true, shifted(-e) * data->stereoProjection);
  } else if (manager->customProjection) {
    camera->setCustomProjectionMatrix(true, leftEye ? manager->customLeft : manager->customRight);
  } else if (manager->useProjectionOffset) {
    const float offset = leftEye ? manager->projectionOffset : -manager->projectionOffset;
    camera->setCustomProjectionMatrix(true, shifted(offset) * data->stereoProjection);
  } else if (e != 0.0f) {
    // OGRE moves the frustum's window with the offset: against the eye's move, the two windows
    // meet at the focal plane, where the eyes then agree.
    camera->setFrustumOffset(data->frustumOffset - Ogre::Vector2(e, 0));
  }
  Ogre::SceneNode* node = camera->getParentSceneNode();
  if (!mono && node) node->setPosition(data->cameraPosition + e * (node->getOrientation() * Ogre::Vector3::UNIT_X));
  camera->resetFrustumExtents();
}

void StereoManager::StereoCameraListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  guarded(data, "postRenderTargetUpdate", [this] { putBack(); });
}

// Returns the node to its saved centre once an eye is drawn, so code that runs between the eyes
// does not see the eye's sideways move.
void StereoManager::StereoCameraListener::putBack() {
  Ogre::Camera* camera = data->camera;
  if (!camera) return;
  if (manager->customProjection) {
    camera->setCustomProjectionMatrix(true, manager->customLeft);
  } else if (manager->useProjectionOffset) {
    camera->setCustomProjectionMatrix(true, data->stereoProjection);
  }
  Ogre::SceneNode* node = camera->getParentSceneNode();
  if (manager->current != MONO && node) node->setPosition(data->cameraPosition);
}

// The eyes are drawn before the window's own target, which shows their textures. Both updates
// share one guarded step, so a failing left eye also skips the right one for that frame.
void StereoManager::StereoViewportListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  guarded(data, "StereoViewportListener", [this] {
    if (data->leftTexture) data->leftTexture->getBuffer()->getRenderTarget()->update(true);
    if (data->rightTexture) data->rightTexture->getBuffer()->getRenderTarget()->update(true);
  });
  getBufferStereoUpdateParametersEvent(mm, reinterpret_cast<intptr_t>(manager->window), 0);
  if (manager->current == OCULUS || manager->current == OCULUS2) {
    guarded(data, "StereoViewportListener", [this] { manager->pushMeshParameters(data); });
  }
}

// Returning true keeps OGRE's rendering loop running; false would end it.
bool StereoManager::StereoFrameListener::frameStarted(const Ogre::FrameEvent&) {
  getBufferStereoBeforeUpdateEvent(mm, reinterpret_cast<intptr_t>(manager->window), 0);
  return true;
}

bool StereoManager::StereoFrameListener::frameEnded(const Ogre::FrameEvent&) {
  getBufferStereoUpdatedEvent(mm, reinterpret_cast<intptr_t>(manager->window), 0);
  return true;
}

void StereoManager::StereoRTTListener::loadingComplete(Ogre::Resource*) {
  guarded(data, "loadingComplete", [this] {
    manager->ReleaseRttTarget(data);
    manager->ConstructRttTarget(data);
  });
}

void StereoManager::StereoRTTListener::unloadingComplete(Ogre::Resource*) {
  guarded(data, "unloadingComplete", [this] { manager->ReleaseRttTarget(data); });
}

void StereoManager::DeviceLostListener::eventOccurred(const Ogre::String&, const Ogre::NameValuePairList*) {}

}  // namespace KQ7
