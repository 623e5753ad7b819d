// The sky kit's colour gradient (SkyX::ColorGradient): colours at positions from 0 to 1, read with
// linear blending between the two nearest frames; the volumetric clouds read their sun colour here.
#pragma once

#include <utility>
#include <vector>

#include <OgreVector.h>

namespace SkyX {

class ColorGradient {
 public:
  typedef std::pair<Ogre::Vector3, float> ColorFrame;

  void clear();
  void addCFrame(const ColorFrame& frame);
  // Marks the gradient malformed unless a frame lies at 0 and one at 1 and none outside them.
  void _checkBounds();
  bool isMalformed() const { return malformed; }
  // The colour at the position, clamped to 0 to 1; black while malformed or empty.
  Ogre::Vector3 getColor(const float& position) const;
  const std::vector<ColorFrame>& getFrames() const { return frames; }

 private:
  std::vector<ColorFrame> frames;
  bool malformed = true;
};

}  // namespace SkyX
