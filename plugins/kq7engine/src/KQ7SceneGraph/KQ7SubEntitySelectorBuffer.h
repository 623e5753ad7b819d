// The GPU picking buffers: one per render window (KQ7::SSubEntitySelectorBuffer) and one per
// virtual pointer's camera (KQ7::SSubEntityCameraSelectorBuffer). Windows and pointers get them from
// the installed maker; the selection subsystem installs the one whose buffers render their picking
// targets. Without a maker the buffers hold no target and find nothing under any pixel.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

class SWindow;
class SViewPort;

class SSubEntitySelectorBuffer {
 public:
  SSubEntitySelectorBuffer(SWindow* window, bool depth) : window(window), depth(depth) {}
  virtual ~SSubEntitySelectorBuffer() = default;

  virtual void AddViewport(SViewPort*) {}
  virtual void RemoveViewport(SViewPort*) {}
  virtual void UpdateBufferSize(const bool&) {}
  virtual void DestroyBuffers() {}
  virtual void CreateBuffers() {}
  // The sub-entity drawn at window pixel (x, y), or null.
  virtual Ogre::SubEntity* GetSelectedSubEntity(int, int) { return nullptr; }
  // The depth (0 ... 1) at window pixel (x, y); 0 without depth target.
  virtual float GetSelectedZdepth(int, int) { return 0.0f; }
  // Built for depth and holding its depth target.
  virtual bool UseDepthBuffer() const { return false; }
  bool WantsDepth() const { return depth; }

 private:
  SWindow* window;
  bool depth;
};

class SSubEntityCameraSelectorBuffer {
 public:
  SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width, unsigned height,
                                 bool depth)
      : camera(camera), name(name), width(width), height(height), depth(depth) {}
  virtual ~SSubEntityCameraSelectorBuffer() = default;

  // A new buffer starts switched off.
  virtual void SetEnable(bool on) { enabled = on; }
  bool GetEnable() const { return enabled; }
  virtual Ogre::SubEntity* GetSelectedSubEntity(int, int) { return nullptr; }
  virtual float GetSelectedZdepth(int, int) { return 0.0f; }
  virtual bool UseDepthBuffer() const { return depth; }
  Ogre::Camera* GetCamera() const { return camera; }
  unsigned GetWidth() const { return width; }

 private:
  Ogre::Camera* camera;
  std::string name;
  unsigned width, height;
  bool depth;
  bool enabled = false;
};

// Makes the picking buffers of windows and virtual pointers.
class SSelectorBufferMaker {
 public:
  virtual ~SSelectorBufferMaker() = default;
  virtual SSubEntitySelectorBuffer* MakeWindowBuffer(SWindow* window, bool depth) = 0;
  virtual SSubEntityCameraSelectorBuffer* MakeCameraBuffer(Ogre::Camera* camera, const std::string& name,
                                                           unsigned width, unsigned height, bool depth) = 0;
};

// Installs the maker (not owned; null goes back to the buffers that find nothing).
void SetSelectorBufferMaker(SSelectorBufferMaker* maker);
SSubEntitySelectorBuffer* MakeSelectorBuffer(SWindow* window, bool depth);
SSubEntityCameraSelectorBuffer* MakeCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width,
                                                         unsigned height, bool depth);

}  // namespace KQ7
