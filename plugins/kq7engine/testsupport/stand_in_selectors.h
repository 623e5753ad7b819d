// Stand-ins for the GPU picking buffers in the engine's render tests: while a StandInSelectors
// lives, every window and virtual pointer gets buffers that answer the sub-entity and depth the test
// set, at any pixel, and it counts the buffers made.
#pragma once

#include "KQ7SubEntitySelectorBuffer.h"

class StandInSelectors : public KQ7::SSelectorBufferMaker {
 public:
  StandInSelectors() { KQ7::SetSelectorBufferMaker(this); }
  ~StandInSelectors() override { KQ7::SetSelectorBufferMaker(nullptr); }
  StandInSelectors(const StandInSelectors&) = delete;
  StandInSelectors& operator=(const StandInSelectors&) = delete;

  KQ7::SSubEntitySelectorBuffer* MakeWindowBuffer(KQ7::SWindow* window, bool depth) override;
  KQ7::SSubEntityCameraSelectorBuffer* MakeCameraBuffer(Ogre::Camera* camera, const std::string& name, unsigned width,
                                                        unsigned height, bool depth) override;

  // What every buffer answers; depth only from buffers built for it.
  Ogre::SubEntity* picked = nullptr;
  float depth = 0.0f;
  // The pixels the last query asked about.
  int askedX = -1, askedY = -1;
  int made = 0;
};
