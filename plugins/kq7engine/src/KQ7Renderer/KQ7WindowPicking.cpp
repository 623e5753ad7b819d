// Picking in a render window (see KQ7Window.h): the selector buffer's switches and mode, the
// window's ray casts with the stored last result and its validity test, and the viewport's ray
// cast through its camera. The buffer natives and the post-render mouse pick call them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KQ7Camera.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"

namespace KQ7 {

void SWindow::createSelectorBuffer() {
  Ogre::PixelFormat format;
  if (!root->GetRttPixelFormat(format, true, false)) return;
  selectorBuffer = new SSubEntitySelectorBuffer(this, selectorMode == SELECTOR_DEPTH);
  for (const auto& entry : viewports) selectorBuffer->AddViewport(entry.second);
  selectorBuffer->UpdateBufferSize(true);
}

void SWindow::SetSelectorEnable(bool const& on) {
  if (on && !selectorBuffer) {
    createSelectorBuffer();
  } else if (!on && selectorBuffer) {
    delete selectorBuffer;
    selectorBuffer = nullptr;
  }
}

void SWindow::SetSelectorMode(SelectorMode mode) {
  if (mode == selectorMode) return;
  selectorMode = mode;
  // The buffer reads depth for one mode only: a running buffer is made again for the new one.
  if (!selectorBuffer) return;
  delete selectorBuffer;
  selectorBuffer = nullptr;
  createSelectorBuffer();
}

SRaycastResult SWindow::RayCast(int const& x, int const& y) {
  if (SViewPort* viewport = GetViewport(x, y)) lastRayCast = viewport->RayCast(x, y, selectorBuffer);
  return lastRayCast;
}

SRaycastResult SWindow::IndRayCast(int const& x, int const& y) {
  SViewPort* viewport = GetViewport(x, y);
  return viewport ? viewport->RayCast(x, y, selectorBuffer) : SRaycastResult();
}

const SRaycastResult& SWindow::GetLastRayCast() {
  if (lastRayCast.sceneName.empty()) {
    lastRayCast = SRaycastResult();
    return lastRayCast;
  }
  // The scene or the entity may have gone since the pick: the result then names nothing.
  try {
    Ogre::SceneManager* manager = root->GetOgreRootPointer()->getSceneManager(lastRayCast.sceneName);
    manager->getEntity(lastRayCast.entityName);
  } catch (const Ogre::Exception&) {
    lastRayCast = SRaycastResult();
  }
  return lastRayCast;
}

void SWindow::pickUnderMouse() {
  const auto x = static_cast<int32_t>(static_cast<uint64_t>(iLastMousePos) & 0xffffffffu);
  const auto y = static_cast<int32_t>(static_cast<uint64_t>(iLastMousePos) >> 32);
  // The leftmost column picks too; the position of no mouse yet, (-1, -1), does not.
  if (x >= 0) RayCast(x, y);
}

SRaycastResult SViewPort::RayCast(int const& x, int const& y) {
  return window->RayCast(GetLeftPixels() + x, GetTopPixels() + y);
}

SRaycastResult SViewPort::RayCast(int const& x, int const& y, SSubEntitySelectorBuffer* buffer) {
  SRaycastResult result;
  // The selection subsystem's buffer names the sub-entity under the pixel; the stages after its
  // pick arrive with that subsystem, and until then a buffer that finds nothing answers nothing.
  if (buffer) return result;
  if (!camera || !camera->GetOgreCameraPointer()) return result;
  const float nx = static_cast<float>(x - GetLeftPixels()) / static_cast<float>(std::max(GetWidthPixels(), 1));
  const float ny = static_cast<float>(y - GetTopPixels()) / static_cast<float>(std::max(GetHeightPixels(), 1));
  Ogre::Ray ray = camera->GetOgreCameraPointer()->getCameraToViewportRay(std::fabs(nx), std::fabs(ny));
  ray.setOrigin(camera->GetGlobalPosition());
  result.viewport = this;
  camera->GetParentScene()->GetSimpleRayCast(ray, result);
  return result;
}

}  // namespace KQ7
