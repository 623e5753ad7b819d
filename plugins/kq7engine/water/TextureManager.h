// The textures the water fills on the processor (the normal map of the texture normal mode); for
// now the seam the water object calls: it makes none yet. Owned by the water object.
#pragma once

namespace Hydrax {

class Hydrax;

class TextureManager {
 public:
  explicit TextureManager(Hydrax* hydrax) : mHydrax(hydrax), mCreated(false) {}

  void remove() { mCreated = false; }
  bool isCreated() const { return mCreated; }

 private:
  Hydrax* mHydrax;
  bool mCreated;
};

}  // namespace Hydrax
