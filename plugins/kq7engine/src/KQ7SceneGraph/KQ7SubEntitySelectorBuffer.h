// The GPU picking buffer of a render window (KQ7::SSubEntitySelectorBuffer). The window makes and
// keeps one; its selection targets and picking arrive with the engine's selection subsystem, so
// for now it holds no target and finds nothing under any pixel.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SWindow;
class SViewPort;

class SSubEntitySelectorBuffer {
 public:
  SSubEntitySelectorBuffer(SWindow* window, bool depth) : window(window), depth(depth) {}
  virtual ~SSubEntitySelectorBuffer() = default;

  void AddViewport(SViewPort*) {}
  void RemoveViewport(SViewPort*) {}
  void UpdateBufferSize(const bool&) {}
  void DestroyBuffers() {}
  void CreateBuffers() {}
  Ogre::SubEntity* GetSelectedSubEntity(int, int) { return nullptr; }
  float GetSelectedZdepth(int, int) { return 0.0f; }
  bool UseDepthBuffer() const { return false; }
  bool WantsDepth() const { return depth; }

 private:
  SWindow* window;
  bool depth;
};

}  // namespace KQ7
