// Picking in a render window (see KQ7Window.h): the selector buffer's switches and mode, the
// window's ray casts with the stored last result and its validity test, and the viewport's ray
// cast through its camera or through the selector buffer's pick and the selector mode's stage.
// The buffer natives and the post-render mouse pick call them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Raycast.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// The camera's ray through the viewport point (|nx|, |ny|), starting where the camera node is.
Ogre::Ray cameraRay(SCamera* camera, float nx, float ny) {
  Ogre::Ray ray = camera->GetOgreCameraPointer()->getCameraToViewportRay(std::fabs(nx), std::fabs(ny));
  ray.setOrigin(camera->GetGlobalPosition());
  return ray;
}

// Names the entity, its scene, the material and the viewport in the result.
void nameHit(SRaycastResult& result, SEntity* entity, SMaterial* material, SViewPort* viewport) {
  result.entity = entity;
  result.entityName = entity->GetName();
  result.scene = entity->GetParentScene();
  result.sceneName = result.scene->GetName();
  result.material = material;
  result.viewport = viewport;
}

}  // namespace

void SWindow::createSelectorBuffer() {
  Ogre::PixelFormat format;
  if (!root->GetRttPixelFormat(format, true, false)) return;
  selectorBuffer = MakeSelectorBuffer(this, selectorMode == SELECTOR_DEPTH);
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
  // The scene or the entity may have gone since the pick: the result then names nothing.
  if (!RayCastTargetsExist(lastRayCast)) lastRayCast = SRaycastResult();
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
  const float nx = static_cast<float>(x - GetLeftPixels()) / static_cast<float>(std::max(GetWidthPixels(), 1));
  const float ny = static_cast<float>(y - GetTopPixels()) / static_cast<float>(std::max(GetHeightPixels(), 1));
  Ogre::Camera* ogreCamera = camera ? camera->GetOgreCameraPointer() : nullptr;
  if (!buffer) {
    if (!ogreCamera) return result;
    result.viewport = this;
    camera->GetParentScene()->GetSimpleRayCast(cameraRay(camera, nx, ny), result);
    return result;
  }
  Ogre::SubEntity* subEntity = buffer->GetSelectedSubEntity(x, y);
  if (!subEntity) return result;
  const bool depth = buffer->UseDepthBuffer();
  SPickDepth depthHit;
  if (depth && ogreCamera) {
    depthHit = UnprojectPickDepth(ogreCamera, 2.0f * nx - 1.0f, 1.0f - 2.0f * ny, buffer->GetSelectedZdepth(x, y),
                                  window->GetParentRoot()->GetRenderSystem());
  }
  const int index = SubEntityIndexOf(subEntity);
  if (!ogreCamera) {
    result.subEntityIndex = index;
    return result;
  }
  // Whatever else drew into the buffer (no engine entity behind it) is nothing to pick.
  SEntity* entity = EntityBoundTo(subEntity);
  if (!entity) return SRaycastResult();
  if (depth) {
    SMaterial* material = PickedMaterial(entity, subEntity);
    nameHit(result, entity, material, this);
    if (material && material->GetAssociatedWidget()) result = SRaycast::Cast(camera, nx, ny, subEntity, true);
    result.distance = depthHit.distance;
    result.position = depthHit.position;
  } else if (window->GetSelectorMode() != SWindow::SELECTOR_ENTITY_RAY) {
    result = SRaycast::Cast(camera, nx, ny, subEntity, false);
  } else {
    SMaterial* material = PickedMaterial(entity, subEntity);
    if (material && material->GetAssociatedWidget()) {
      result = SRaycast::Cast(camera, nx, ny, subEntity, true);
    } else {
      entity->GetParentScene()->GetSimpleRayCast(cameraRay(camera, nx, ny), entity, result);
      // The query tests bounds only; the buffer saw the entity, so it is named even when missed.
      if (!result.scene) nameHit(result, entity, material, this);
      result.material = material;
      result.viewport = this;
    }
  }
  result.subEntityIndex = index;
  return result;
}

}  // namespace KQ7
