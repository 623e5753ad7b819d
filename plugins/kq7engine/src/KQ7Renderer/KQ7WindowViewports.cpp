// The render window's viewports and their stereo forwards (see KQ7Window.h): creation, the
// priority map, deletion deferred past a running frame, picking by pixel and size fitting.
#include <algorithm>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"

namespace KQ7 {

// The window owns the viewport it returns and frees it through DeleteViewport or its destructor.
// If the priority is already taken, AddViewport throws; the new viewport is then deleted before
// the root or the stereo manager has heard of it.
SViewPort* SWindow::CreateViewport(SCamera* camera, int priority, float const& left, float const& top,
                                   float const& width, float const& height) {
  auto* viewport = new SViewPort(this, camera, priority, left, top, width, height);
  try {
    AddViewport(viewport);
  } catch (...) {
    delete viewport;
    throw;
  }
  root->RegisterViewport(viewport);
  stereo->RegisterViewport(viewport);
  // The buffer makes the new viewport's selection viewport only when it builds its targets.
  if (selectorBuffer) selectorBuffer->UpdateBufferSize(true);
  return viewport;
}

void SWindow::AddViewport(SViewPort* viewport) {
  // Tested before storing, since the assignment below would otherwise overwrite the entry and lose
  // the only owning pointer to the older viewport.
  if (viewports.count(viewport->GetPriority())) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add Viewport, an identical element with the same priority already exist!",
                "SWindow::AddViewport");
  }
  // The key is the priority at this moment. RemoveViewport reads the priority again to find the
  // entry, so it must not change while the viewport is in the map.
  viewports[viewport->GetPriority()] = viewport;
  if (selectorBuffer) selectorBuffer->AddViewport(viewport);
}

// Takes the viewport out of the map and the selector buffer without deleting it; deleteViewportNow
// does that afterwards.
void SWindow::RemoveViewport(SViewPort* viewport) {
  if (!viewports.erase(viewport->GetPriority())) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Viewport, element not found!",
                "SWindow::RemoveViewport");
  }
  if (selectorBuffer) selectorBuffer->RemoveViewport(viewport);
}

void SWindow::DeleteViewport(SViewPort* viewport) {
  if (root->IsUpdating()) {
    // Queued once however often it is asked for, so that CleanViewports does not delete the same
    // viewport twice.
    if (std::find(pendingDeletions.begin(), pendingDeletions.end(), viewport) == pendingDeletions.end()) {
      pendingDeletions.push_back(viewport);
    }
    return;
  }
  deleteViewportNow(viewport);
}

// Everything that holds the viewport lets go of it before the delete: stereo manager, scenes,
// window map with selector buffer, then root. The buffer is rebuilt last, when the viewport is no
// longer among its own.
void SWindow::deleteViewportNow(SViewPort* viewport) {
  stereo->UnregisterViewport(viewport);
  std::vector<SScene*> scenes;
  // The scenes are copied out first, so the loop below does not depend on the root's list staying
  // unchanged while they are called.
  for (const auto& entry : root->GetSceneList()) scenes.push_back(entry.second);
  for (SScene* scene : scenes) scene->UnregisterViewport(viewport);
  RemoveViewport(viewport);
  root->UnregisterViewport(viewport);
  delete viewport;
  if (selectorBuffer) selectorBuffer->UpdateBufferSize(true);
}

void SWindow::CleanViewports() {
  std::list<SViewPort*> pending;
  // Swapping empties the member before the loop. If the root is still updating, DeleteViewport
  // queues the viewport again in the fresh list, not in the one being walked, so the loop ends and
  // the deletion waits for the next call.
  pending.swap(pendingDeletions);
  for (SViewPort* viewport : pending) DeleteViewport(viewport);
}

// An unknown priority throws here, unlike the lookup by pixel below, which answers null.
SViewPort* SWindow::GetViewport(int const& priority) const {
  auto found = viewports.find(priority);
  if (found == viewports.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Can not find Viewport with this priority, windows do not have such element!", "SWindow::GetViewport");
  }
  return found->second;
}

SViewPort* SWindow::GetViewport(int const& x, int const& y) const {
  SViewPort* best = nullptr;
  for (const auto& entry : viewports) {
    SViewPort* v = entry.second;
    const bool inside = x >= v->GetLeftPixels() && x <= v->GetLeftPixels() + v->GetWidthPixels() &&
                        y >= v->GetTopPixels() && y <= v->GetTopPixels() + v->GetHeightPixels();
    // The map has no order, so priorities are compared; they are unique within the window, so
    // there are no ties. With viewports at 0 to 400 and 400 to 800, a point at x = 400 is inside
    // both and the higher priority gets it.
    if (inside && (!best || v->GetPriority() > best->GetPriority())) best = v;
  }
  return best;
}

int SWindow::GetBatchCount() const {
  int count = 0;
  for (const auto& entry : viewports) count += entry.second->GetNumRenderedBatches();
  return count;
}

int SWindow::GetTriangleCount() const {
  int count = 0;
  for (const auto& entry : viewports) count += entry.second->GetNumRenderedFaces();
  return count;
}

void SWindow::RefreshSelector(bool const& force) {
  if (selectorBuffer) selectorBuffer->UpdateBufferSize(force);
}

// A viewport without a camera only has its pixel rectangle updated. A camera must have a parent
// scene, which is used without a test.
void SWindow::fitViewports(bool environments) {
  for (const auto& entry : viewports) {
    SViewPort* viewport = entry.second;
    Ogre::Viewport* ogreViewport = viewport->GetOgreViewPortPointer();
    if (SCamera* camera = viewport->GetCamera()) {
      Ogre::Camera* ogreCamera = camera->GetOgreCameraPointer();
      // With automatic aspect the ratio comes from the pixels: 1920 by 1080 gives about 1.78. A
      // height of 0 counts as 1, which avoids a division by zero. Otherwise the ratio set on the
      // engine camera is kept.
      const float ratio = ogreCamera->getAutoAspectRatio()
                              ? static_cast<float>(viewport->GetWidthPixels()) /
                                    static_cast<float>(std::max(viewport->GetHeightPixels(), 1))
                              : camera->GetAspectRatio();
      ogreCamera->setAspectRatio(ratio);
      // OGRE does not recompute custom matrices when the aspect ratio changes, so they are handed
      // over again from the engine camera.
      if (ogreCamera->isCustomViewMatrixEnabled()) {
        ogreCamera->setCustomViewMatrix(true, Ogre::Affine3(camera->GetViewMatrix()));
      }
      if (ogreCamera->isCustomProjectionMatrixEnabled()) {
        ogreCamera->setCustomProjectionMatrix(true, camera->GetProjectionMatrix());
      }
      SEnvironment* environment = camera->GetParentScene()->GetEnvironment();
      // Only the full refit of WindowMovedOrResized asks for this; Size passes false and leaves
      // the environments alone.
      if (environments && environment && environment->IsRegisteredViewport(viewport)) {
        environment->UnregisterViewport(viewport);
        environment->RegisterViewport(viewport);
      }
    }
    ogreViewport->_updateDimensions();
  }
}

void SWindow::RegisterStereoViewport(SViewPort* viewport) {
  // The manager is null until late in the constructor, after InitRenderer has already been given
  // this window, so these forwards do nothing before then.
  if (stereo) stereo->RegisterViewport(viewport);
}

void SWindow::UnregisterStereoViewport(SViewPort* viewport) {
  if (stereo) stereo->UnregisterViewport(viewport);
}

void SWindow::SynchStereoViewportSetup(SViewPort* viewport, bool overlays, bool shadows) {
  if (stereo) stereo->SynchViewportSetup(viewport, overlays, shadows);
}

bool SWindow::IsStereoViewportRegistered(SViewPort* viewport) const {
  // From here on the manager is asked by OGRE viewport, while registering and synchronising pass
  // the engine's own. Without a manager the answer is false.
  return stereo && stereo->IsViewportRegistered(viewport->GetOgreViewPortPointer());
}

void SWindow::RestoreStereoCamera(SViewPort* viewport) {
  if (stereo) stereo->RestoreStereoCamera(viewport->GetOgreViewPortPointer());
}

void SWindow::UpdateStereoCamera(SViewPort* viewport, Ogre::Camera* camera) {
  if (stereo) stereo->UpdateStereoCamera(viewport->GetOgreViewPortPointer(), camera);
}

void SWindow::UpdateStereoCameraMatrix(SViewPort* viewport, Ogre::Camera* camera) {
  if (stereo) stereo->UpdateStereoCameraMatrix(viewport->GetOgreViewPortPointer(), camera);
}

bool SWindow::UpdateStereoCompositorState(SViewPort* viewport, std::string name, bool enabled) {
  return stereo && stereo->UpdateStereoCompositorState(viewport->GetOgreViewPortPointer(), name, enabled);
}

}  // namespace KQ7
