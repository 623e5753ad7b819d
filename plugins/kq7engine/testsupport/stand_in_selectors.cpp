// The stand-in picking buffers of the render tests (see stand_in_selectors.h).
#include "stand_in_selectors.h"

namespace {

// Answers picking queries from the public fields of the StandInSelectors that made the buffer,
// read at the moment of the query, so a test may change the picked sub-entity or depth after the
// buffer exists. Each sub-entity query writes its pixel back into that shared owner, so the last
// one wins across window and camera buffers alike. The owner is a plain pointer: no query may come
// once it is destroyed.
class WindowBuffer : public KQ7::SSubEntitySelectorBuffer {
 public:
  WindowBuffer(KQ7::SWindow* window, bool depth, StandInSelectors* owner)
      : SSubEntitySelectorBuffer(window, depth, nullptr), owner(owner) {}
  Ogre::SubEntity* GetSelectedSubEntity(int x, int y) override {
    owner->askedX = x;
    owner->askedY = y;
    return owner->picked;
  }
  // Leaves askedX and askedY alone: only sub-entity queries are recorded.
  float GetSelectedZdepth(int, int) override { return WantsDepth() ? owner->depth : 0.0f; }
  bool UseDepthBuffer() const override { return WantsDepth(); }

 private:
  StandInSelectors* owner;
};

class CameraBuffer : public KQ7::SSubEntityCameraSelectorBuffer {
 public:
  CameraBuffer(Ogre::Camera* camera, unsigned width, unsigned height, bool depth, StandInSelectors* owner)
      : SSubEntityCameraSelectorBuffer(camera, width, height, depth, nullptr), depth(depth), owner(owner) {}
  Ogre::SubEntity* GetSelectedSubEntity(int x, int y) override {
    owner->askedX = x;
    owner->askedY = y;
    return owner->picked;
  }
  float GetSelectedZdepth(int, int) override { return depth ? owner->depth : 0.0f; }
  bool UseDepthBuffer() const override { return depth; }

 private:
  // Own copy of the constructor's flag; WindowBuffer asks its base's WantsDepth() instead.
  bool depth;
  StandInSelectors* owner;
};

}  // namespace

KQ7::SSubEntitySelectorBuffer* StandInSelectors::MakeWindowBuffer(KQ7::SWindow* window, bool withDepth) {
  made++;
  return new WindowBuffer(window, withDepth, this);
}

KQ7::SSubEntityCameraSelectorBuffer* StandInSelectors::MakeCameraBuffer(Ogre::Camera* camera, const std::string&,
                                                                        unsigned width, unsigned height,
                                                                        bool withDepth) {
  // Counts together with the window buffers; the name is ignored.
  made++;
  return new CameraBuffer(camera, width, height, withDepth, this);
}
