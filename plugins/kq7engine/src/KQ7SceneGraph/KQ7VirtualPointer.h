// The virtual pointer (KQ7::SVirtualPointer, node type 11): a node with a narrow camera of its own
// that picks what lies along its axis, for scripts that drive the 3D widgets as with a mouse. The
// scene's CreateVirtualPointer makes it; the pointer natives update it and send its events.
#pragma once

#include "KQ7Node.h"
#include "KQ7Raycast.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"

namespace KQ7 {

class SMaterial;
class SSubEntityCameraSelectorBuffer;

// The identifier the next pointer takes; pointers number from 128, apart from the mouse and touches.
extern int VIRTUAL_POINTER_ID;

class SVirtualPointer : public SNode {
 public:
  SVirtualPointer(SScene* scene, const std::string& name, float maximumLength);
  ~SVirtualPointer() override;

  // Enabling makes the picking buffer (once) and switches it on; disabling switches it off, keeps
  // it, and moves the widgets' pointer over nothing so that no widget stays hovered.
  void SetEnable(const bool& enable);
  bool GetEnable() const { return enabled; }
  // Another mode makes an existing buffer again, switched on while the pointer is enabled.
  void SetSelectorMode(SWindow::SelectorMode mode);
  void SetMaxLength(const float& length);
  float GetMaxLength() const { return maxLength; }
  int GetID() const { return id; }
  Ogre::Camera* GetOgreCameraPointer() const { return camera; }
  SSubEntityCameraSelectorBuffer* GetSelectorBuffer() const { return selectorBuffer; }

  // Picks under the centre of the pointer's view into the last result; nothing while disabled.
  void Update();
  // Empties the last result when its scene or entity has gone.
  void CheckRayCastValidity();

  // The last result's parts; neutral values while disabled.
  float GetLength() const { return enabled ? lastResult.distance : 0.0f; }
  Ogre::Vector3 GetTargetPosition() const { return enabled ? lastResult.position : Ogre::Vector3::ZERO; }
  int GetSelectedSubEntity() const { return enabled ? lastResult.subEntityIndex : 0; }
  SEntity* GetSelectedObject();
  SMaterial* GetSelectedMaterial();
  bool HasWidgetUnder() const;
  const SRaycastResult& GetRaycastResult() const { return lastResult; }

  // Mouse-like events of the pointer for the widget under its last result.
  void Click(const MouseButtonId& button);
  void UnClick(const MouseButtonId& button);
  void MoveCursor(const MouseButtonId& button);
  void Wheel(int delta);

 private:
  void makeSelectorBuffer();
  // The pick's stage after the buffer found `subEntity` at the centre pixel.
  SRaycastResult pick(Ogre::SubEntity* subEntity);
  SWidget* widgetUnder() const;

  Ogre::Camera* camera = nullptr;
  bool enabled = false;
  int bufferSize = 32;
  float maxLength;
  SWindow::SelectorMode selectorMode = SWindow::SELECTOR_DEPTH;
  SSubEntityCameraSelectorBuffer* selectorBuffer = nullptr;
  SRaycastResult lastResult;
  int id;
};

}  // namespace KQ7
