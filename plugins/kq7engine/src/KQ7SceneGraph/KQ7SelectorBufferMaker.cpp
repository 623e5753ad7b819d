// The installed maker of picking buffers (see KQ7SubEntitySelectorBuffer.h), asked by windows and
// virtual pointers whenever they build a buffer; without one they get the GPU buffers.
#include "KQ7SubEntitySelectorBuffer.h"

namespace KQ7 {

namespace {

SSelectorBufferMaker* installedMaker = nullptr;

}  // namespace

void SetSelectorBufferMaker(SSelectorBufferMaker* maker) { installedMaker = maker; }

SSubEntitySelectorBuffer* MakeSelectorBuffer(SWindow* window, bool depth) {
  return installedMaker ? installedMaker->MakeWindowBuffer(window, depth) : new SSubEntitySelectorBuffer(window, depth);
}

SSubEntityCameraSelectorBuffer* MakeCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width,
                                                         unsigned height, bool depth) {
  return installedMaker ? installedMaker->MakeCameraBuffer(camera, name, width, height, depth)
                        : new SSubEntityCameraSelectorBuffer(camera, name, width, height, depth);
}

}  // namespace KQ7
