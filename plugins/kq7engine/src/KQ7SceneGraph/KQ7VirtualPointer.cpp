// The virtual pointer's camera, picking buffer, pick and widget events (see KQ7VirtualPointer.h).
#include "KQ7VirtualPointer.h"

#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"

namespace KQ7 {

// Finds what lies on a node's axis by reading the centre pixel of a small buffer drawn by a camera
// attached to that node, then sends mouse-like events to the widget found there. Update() turns
// the buffer's sub-entity into lastResult through pick(); the getters and event methods work from
// that cached result, so they are only as recent as the last Update(). The cache holds plain
// pointers into the scene, which CheckRayCastValidity() drops once their targets have gone.
int VIRTUAL_POINTER_ID = 128;

namespace {

// 5 degrees: the pointer sees a narrow cone around its axis.
constexpr float kPointerFOVy = 0.0872665f;

// The widget manager, which exists while the root does.
SWidgetManager* widgets() { return SWidgetManager::getSingletonPtr(); }

}  // namespace

// Post-increment gives the first pointer id 128 and the next 129; every event sent to the widget
// manager carries this id.
SVirtualPointer::SVirtualPointer(SScene* scene, const std::string& name, float maximumLength)
    : SNode(scene, name, TYPE_VIRTUAL_POINTER), maxLength(maximumLength), id(VIRTUAL_POINTER_ID++) {
  camera = scene->GetOgreScenePointer()->createCamera("camera_" + name);
  camera->setFOVy(Ogre::Radian(kPointerFOVy));
  camera->setAspectRatio(1.0f);
  camera->setNearClipDistance(0.01f);
  camera->setFarClipDistance(maxLength);
  camera->setCastShadows(false);
  GetOgreSceneNodePointer()->attachObject(camera);
}

SVirtualPointer::~SVirtualPointer() {
  // Disabling comes first because it still needs lastResult and the buffer; the buffer then goes
  // before the camera it was made from.
  SetEnable(false);
  delete selectorBuffer;
  GetOgreSceneNodePointer()->detachObject(camera);
  GetParentScene()->GetOgreScenePointer()->destroyCamera(camera);
}

void SVirtualPointer::makeSelectorBuffer() {
  selectorBuffer = MakeCameraSelectorBuffer(camera, GetName(), static_cast<unsigned>(bufferSize),
                                            static_cast<unsigned>(bufferSize), selectorMode == SWindow::SELECTOR_DEPTH);
}

void SVirtualPointer::SetEnable(const bool& enable) {
  // Also covers disabling a pointer that was never enabled: its selectorBuffer is still null, and
  // the code below uses it unchecked.
  if (enable == enabled) return;
  if (enable) {
    if (!selectorBuffer) makeSelectorBuffer();
    selectorBuffer->SetEnable(true);
    enabled = true;
    return;
  }
  CheckRayCastValidity();
  selectorBuffer->SetEnable(false);
  if (SWidgetManager* manager = widgets()) manager->InjectMouseMove(nullptr, lastResult, 0, id);
  enabled = false;
}

void SVirtualPointer::SetSelectorMode(SWindow::SelectorMode mode) {
  if (mode == selectorMode) return;
  selectorMode = mode;
  // Before the first enable the mode is only stored; makeSelectorBuffer() reads it later.
  if (!selectorBuffer) return;
  delete selectorBuffer;
  selectorBuffer = nullptr;
  makeSelectorBuffer();
  // A new buffer starts off; an enabled pointer's must draw, or the pointer would pick nothing.
  selectorBuffer->SetEnable(enabled);
}

void SVirtualPointer::SetMaxLength(const float& length) {
  maxLength = length;
  camera->setFarClipDistance(length);
}

void SVirtualPointer::Update() {
  if (!enabled) return;
  // With a side of 32 the centre is pixel 16, 16, which lies on the pointer's axis.
  const int centre = bufferSize / 2;
  Ogre::SubEntity* subEntity = selectorBuffer->GetSelectedSubEntity(centre, centre);
  lastResult = subEntity ? pick(subEntity) : SRaycastResult();
}

// Depth mode takes distance and position from the buffer's depth value, entity-ray mode tests a
// ray against the picked entity alone, and the remaining mode uses SRaycast::Cast. A material with
// a widget goes through the cast in every mode.
SRaycastResult SVirtualPointer::pick(Ogre::SubEntity* subEntity) {
  const int centre = bufferSize / 2;
  // Whatever else drew into the buffer (no engine entity behind it) is nothing to pick.
  SEntity* entity = EntityBoundTo(subEntity);
  if (!entity) return SRaycastResult();
  SScene* entityScene = entity->GetParentScene();
  SMaterial* material = PickedMaterial(entity, subEntity);
  const bool widget = material && material->GetAssociatedWidget();
  SRaycastResult r;
  if (selectorMode == SWindow::SELECTOR_DEPTH) {
    SPickDepth depth;
    if (selectorBuffer->UseDepthBuffer()) {
      depth = UnprojectPickDepth(camera, 0.0f, 0.0f, selectorBuffer->GetSelectedZdepth(centre, centre),
                                 GetParentScene()->GetParent()->GetRenderSystem());
    }
    if (widget) {
      r = SRaycast::Cast(camera, 0.5f, 0.5f, subEntity, true);
    } else {
      r.entity = entity;
      r.entityName = entity->GetName();
      r.scene = entityScene;
      r.sceneName = entityScene->GetName();
      r.material = material;
      r.distance = depth.distance;
      r.position = depth.position;
    }
  } else if (selectorMode == SWindow::SELECTOR_ENTITY_RAY) {
    if (widget) {
      r = SRaycast::Cast(camera, 0.5f, 0.5f, subEntity, true);
    } else {
      Ogre::Ray ray = camera->getCameraToViewportRay(0.5f, 0.5f);
      // OGRE starts this ray on the near plane; moving the origin back to the node makes it start
      // at the pointer itself.
      ray.setOrigin(GetGlobalPosition());
      GetParentScene()->GetSimpleRayCast(ray, entity, r);
    }
  } else {
    r = SRaycast::Cast(camera, 0.5f, 0.5f, subEntity, false);
  }
  // The index of what the buffer saw, whichever stage filled the rest.
  r.subEntityIndex = SubEntityIndexOf(subEntity);
  return r;
}

void SVirtualPointer::CheckRayCastValidity() {
  if (!RayCastTargetsExist(lastResult)) lastResult = SRaycastResult();
}

SEntity* SVirtualPointer::GetSelectedObject() {
  CheckRayCastValidity();
  // Disabling keeps lastResult, so the flag has to hide it here.
  return enabled ? lastResult.entity : nullptr;
}

SMaterial* SVirtualPointer::GetSelectedMaterial() {
  CheckRayCastValidity();
  return enabled ? lastResult.material : nullptr;
}

SWidget* SVirtualPointer::widgetUnder() const {
  return lastResult.material ? lastResult.material->GetAssociatedWidget() : nullptr;
}

bool SVirtualPointer::HasWidgetUnder() const {
  SWidget* widget = enabled ? widgetUnder() : nullptr;
  return widget && widget->GetMouseEnable();
}

void SVirtualPointer::Click(const MouseButtonId& button) {
  CheckRayCastValidity();
  SWidget* widget = widgetUnder();
  if (widget && widgets()) widgets()->InjectMouseDown(widget, lastResult, button, id);
}

void SVirtualPointer::UnClick(const MouseButtonId& button) {
  // Needs no widget, unlike Click(): a button pressed over a widget can be released away from it.
  if (widgets()) widgets()->InjectMouseUp(lastResult, button, id);
}

void SVirtualPointer::MoveCursor(const MouseButtonId& button) {
  CheckRayCastValidity();
  // A null widget is passed on too, which tells the manager that the pointer is over nothing.
  if (widgets()) widgets()->InjectMouseMove(widgetUnder(), lastResult, button, id);
}

void SVirtualPointer::Wheel(int delta) {
  CheckRayCastValidity();
  if (widgets()) widgets()->InjectMouseWheel(widgetUnder(), lastResult, delta, id);
}

}  // namespace KQ7
